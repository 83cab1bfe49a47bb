// The main window over the shipped GUI definition and the IDE's settings in a temporary user
// directory, made the way start-up makes it (settings first, then the window, then the event
// filter and the connections).
#pragma once

#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/WindowPeers.h"
#include "ide/mainwindow/core/DravoOmbrelEnvironmentSettings.h"
#include "project/ProjectSystem.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>

class HelpView;

namespace dravo::test {

class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Settings changed before the window is made (the store of a first run is empty).
    virtual void beforeWindow() {}
    // Makes the window; connected: installs the event filter and calls makeConnections.
    void makeWindow(bool connected = true);
    // The window made and destroyed again, to see what the constructor does with settings.
    void remakeWindow();
    // A help browser beside the window, as the help part makes it (helpBrowser); its view.
    HelpView *makeHelpBrowser();
    // A solution named `name` in the temporary directory.
    void openSolution(const QString &name);
    // A build runs on while the event loop turns (BuildRun): with started true, waits for the
    // window's build to end, as the event loop of the program would run it; then built() is
    // whether it built (up to date or complete), ended() whether it had started.
    bool built(bool started);
    bool ended(bool started);

    QTemporaryDir dir;
    std::unique_ptr<GUIBuilder> builder;
    std::unique_ptr<DravoOmbrelEnvironmentSettings> settings;
    std::unique_ptr<ProjectSystem> system;
    std::unique_ptr<ARMDravoOmbrelWindow> window;
};

// The explorer's answers as a test gives them: the elements pointed at (null pointers: none)
// and the package install it records.
struct ElementPeers : mainwindow::WindowPeers
{
    ProjectElement **project = nullptr;
    ProjectElement **selected = nullptr;
    std::function<void(const QString &path, const QString &name)> install;

    ProjectElement *activeProjectElement() override { return project ? *project : nullptr; }
    ProjectElement *selectedElement() override { return selected ? *selected : nullptr; }
    void installPackageFile(const QString &path, const QString &name) override
    {
        if (install)
            install(path, name);
    }
};

// The on-screen pixels of a widget, painted now.
QImage grabImage(QWidget *widget);

} // namespace dravo::test
