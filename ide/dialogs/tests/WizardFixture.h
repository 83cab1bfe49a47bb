// The world the wizard and project-dialog tests run in: settings in a temporary directory, the
// ARM project system and build rules, the system macros of the build tree, and main-window
// services that record what the dialogs ask of them.
#pragma once

#include "buildsystem/BuildServicesScope.h"
#include "foundation/UserData.h"
#include "ide/dialogs/WizardServices.h"
#include "ide/dialogs/tests/DialogEnvironment.h"
#include "project/ARMProjectSystem.h"
#include "project/ProjectElement.h"
#include "toolchain/ARMBuildSystem.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

struct RecordingServices : WizardServices
{
    bool closeSolution(const QString &caption) override
    {
        closeRequests.append(caption);
        return closeAnswer && WizardServices::closeSolution(caption);
    }
    QString buildConfiguration() const override { return configuration; }
    void setBuildConfiguration(const QString &name) override { configuration = name; }
    void openFile(const QString &path) override { opened.append(path); }
    bool confirmReplace(QWidget *, const QString &path) override
    {
        replaceQuestions.append(path);
        return replaceAnswer;
    }
    void recordSolution(const QString &path, const QString &title) override { recorded.append(path + '|' + title); }
    void reportError(QWidget *, const QString &, const QString &text) override { errors.append(text); }

    bool closeAnswer = true;
    bool replaceAnswer = false;
    QString configuration = QStringLiteral("THUMB Debug");
    QStringList closeRequests, opened, replaceQuestions, recorded, errors;
};

class WizardFixture : public ::testing::Test
{
protected:
    WizardFixture()
    {
        projects = &world.makeProjects<ARMProjectSystem>();
        world.makeRules<ARMBuildSystem>(QStringList());
        setupDefaultSystemMacros(QStringLiteral(DRAVO_BINARY_DIR));
        setWizardServices(&services);
    }
    ~WizardFixture() override { setWizardServices(nullptr); }

    // A solution in the temporary directory with projects of those names (type Executable).
    ProjectElement *solutionWith(const QStringList &names)
    {
        ProjectElement *solution = projects->createSolution(QStringLiteral("s"), dir.path());
        for (const QString &name : names)
            projects->createProject(solution, name, dir.path(), QStringLiteral("Executable"));
        return solution;
    }

    DialogEnvironment environment;
    QTemporaryDir dir;
    BuildServicesScope world;
    ARMProjectSystem *projects = nullptr;
    RecordingServices services;
};
