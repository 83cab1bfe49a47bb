// A solution with one ARM project over the GCC project system and the ARM rules, shown in a
// project window, for the property editor's tests; and small property lists made in memory.
#pragma once

#include "ExplorerFixture.h"

#include "buildsystem/BuildServicesScope.h"
#include "buildsystem/Builder.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"

#include <memory>
#include <vector>

class ARMBuildSystem;

// Keeps each command's words.
class WordsRecorder : public Builder
{
public:
    void beginGroup(ProjectElement *, const QString &, int) override {}
    void endGroup(ProjectElement *) override {}
    void init() override {}
    void setDirectory(const QString &) override {}
    void setCommand(const QStringList &arguments) override { commands.append(arguments); }
    void setEnvironment(const QStringList &) override {}
    void setOutputFiles(const QStringList &) override {}
    void setTemporaryFiles(const QStringList &) override {}
    void doit() override {}
    void error(const QString &text) override { errors << text; }
    QList<QStringList> commands;
    QStringList errors;
};

class PropertyFixture : public ExplorerFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The solution "S" with the public configurations "Debug" and "Release", the private one
    // "Private", and the project "p" holding src/main.c, shown in the window.
    void makeSolution();
    QString solutionPath() const;

    // In-memory values of their own classes; the fixture owns both.
    PropertyValue *value(PropertyClass *cls, const QString &text = QString());
    PropertyClass *cls(const QString &saveName, PropertyClass::Type type, const QString &group = QString(),
                       const QString &shortDescription = QString());

    std::unique_ptr<BuildServicesScope> scope;
    ARMBuildSystem *rules = nullptr;
    ProjectElement *solution = nullptr;
    ProjectElement *project = nullptr;
    ProjectElement *file = nullptr;
    std::vector<std::unique_ptr<PropertyClass>> classes;
    std::vector<std::unique_ptr<PropertyValue>> values;
};
