// A project window over a loaded solution for the explorer's widget tests: environment settings
// in a scratch directory, a project system, and helpers that write solutions and read them
// back with xmllint.
#pragma once

#include "ide/explorer/gui/ProjectItem.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

class ExplorerFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void createSystem();
    // Loads the solution file into the project system and shows it in a new window.
    void open(const QString &solutionFile);
    // Writes a solution of `folders` folders holding `filesPerFolder` files each in one project
    // and returns its path.
    QString writeLargeSolution(int folders, int filesPerFolder);
    void setSetting(EnvironmentPropertyValue *setting, const QString &value);
    ProjectItem *node(const QString &name) const;

    // Set by a derived fixture's constructor: load the shipped GUI definition and make the
    // command table first, as the IDE does.
    bool withCommandTable = false;
    QTemporaryDir scratch;
    std::unique_ptr<GUIBuilder> builder;
    std::unique_ptr<QWidget> mainWindow;
    std::unique_ptr<Actions> table;
    std::unique_ptr<EnvironmentSettings> settings;
    std::unique_ptr<ProjectSystem> system;
    std::unique_ptr<ProjectWindow> window;
};

// The names and kinds of the children of the element at `path` (an XPath from the root), as
// xmllint reads the file: "project:Name", "folder:Name", "file:name.c", in document order per kind.
QStringList xmllintChildren(const QString &file, const QString &path);
