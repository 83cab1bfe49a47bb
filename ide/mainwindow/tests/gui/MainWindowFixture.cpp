/*
 * Builds and takes down the program state that a main-window test runs against. Set-up points user
 * data at a temporary directory, then makes the GUI builder, the settings and the project system
 * in turn, and publishes each through its global pointer before the next is made. It ends with the
 * beforeWindow hook, where a derived fixture may make the window. Teardown goes the other way,
 * window first.
 */
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"

#include <QCoreApplication>

#include "foundation/ServiceScope.h"
#include "foundation/UserData.h"
#include "ide/mainwindow/WindowServices.h"
#include "ide/mainwindow/tests/WindowHostsEnvironment.h"
#include "ide/help/HelpView.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/docking/WindowGroup.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Every test here finds the lower layers' hosts over the main window.
[[maybe_unused]] ::testing::Environment *const windowHosts =
    ::testing::AddGlobalTestEnvironment(new WindowHostsEnvironment);

} // namespace

namespace dravo::test {

void MainWindowFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    setRootUserDataDir(dir.filePath(QStringLiteral("user")));
    builder = std::make_unique<GUIBuilder>();
    ASSERT_TRUE(builder->load(QStringLiteral(DRAVO_SOURCE_DIR "/ui/toolkit/data/ombrel.xml")))
        << builder->errorText().toStdString();
    guiBuilder = builder.get();
    settings = std::make_unique<DravoOmbrelEnvironmentSettings>();
    environment = settings.get();
    dravoOmbrelEnvironmentSettings = settings.get();
    settings->setSaveSettings(false);
    settings->createEntries();
    system = std::make_unique<ProjectSystem>();
    projectSystem = system.get();
    beforeWindow();
}

void MainWindowFixture::makeWindow(bool connected)
{
    window = std::make_unique<ARMDravoOmbrelWindow>();
    if (connected) {
        qApp->installEventFilter(window.get());
        window->makeConnections();
        window->setDisplayEnabled(true);
    }
}

void MainWindowFixture::remakeWindow()
{
    // Destroyed first because the assignment in makeWindow would build the new window while the
    // old one still lived.
    window.reset();
    ::actions = nullptr;
    WindowGroup::forgetSettings();
    makeWindow();
}

bool MainWindowFixture::ended(bool started)
{
    // Each turn sleeps until an event arrives. A build that never started returns at once.
    while (started && window && window->buildRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return started;
}

bool MainWindowFixture::built(bool started)
{
    // The order matters: builtOk is read only once the build has ended.
    return ended(started) && window->builtOk();
}

void MainWindowFixture::openSolution(const QString &name)
{
    system->createSolution(name, dir.filePath(QStringLiteral("solutions")));
    system->loadedSolution();
}

HelpView *MainWindowFixture::makeHelpBrowser()
{
    helpBrowser = new HelpBrowser(window.get());
    return helpBrowser->helpView();
}

void MainWindowFixture::TearDown()
{
    helpBrowser = nullptr;
    window.reset();
    ::actions = nullptr;
    WindowGroup::forgetSettings();
    // Googletest runs TearDown even after a failed assertion in SetUp, so system may still be
    // null.
    if (system)
        system->closeSolution();
    // Each global is cleared before its owner is reset, so none is left dangling.
    projectSystem = nullptr;
    system.reset();
    dravoOmbrelEnvironmentSettings = nullptr;
    environment = nullptr;
    settings.reset();
    guiBuilder = nullptr;
    builder.reset();
    setRootUserDataDir(QString());
}

QImage grabImage(QWidget *widget)
{
    // One fixed format without alpha lets grabbed images be compared directly.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace dravo::test
