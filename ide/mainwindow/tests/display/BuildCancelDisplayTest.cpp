// Cancelling on a virtual X display with a window manager: a click on the status bar's Stop
// button ends a build whose step is still running ("Build terminated", the step killed, no
// program left).
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"
#include "ide/mainwindow/WindowPeers.h"

#include "buildsystem/BuildServicesScope.h"
#include "buildsystem/GCCDiagnosticParser.h"
#include "buildsystem/gui/BuildLog.h"
#include "foundation/MacroSystem.h"
#include "project/ARMProjectSystem.h"
#include "toolchain/ARMBuildSystem.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"

#include "tests/common/TestUtil.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace dravo::test;

namespace {

class BuildCancelDisplay : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        macroTable().setSystemMacro(QStringLiteral("OmbrelDir"), QStringLiteral(DRAVO_BINARY_DIR), QString());
        world = std::make_unique<BuildServicesScope>();
        world->makeProjects<ARMProjectSystem>();
        world->makeRules<ARMBuildSystem>(QStringList());
        log = std::make_unique<BuildLog>(nullptr, "#Build_Log");
        log->setParser(new GCCDiagnosticParser());
        ::buildLog = log.get();
        makeWindow();
        window->buildConfigurationCombo()->addItem(QStringLiteral("THUMB Debug"));
        peers.project = &project;
        mainwindow::setWindowPeers(&peers);
        window->resize(800, 500);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        mainwindow::setWindowPeers(nullptr);
        qApp->removeEventFilter(window.get());
        window.reset();
        ::buildLog = nullptr;
        log.reset();
        world.reset();
        macroTable().setSystemMacro(QStringLiteral("OmbrelDir"), QString(), QString());
        MainWindowFixture::TearDown();
    }

    std::unique_ptr<BuildServicesScope> world;
    std::unique_ptr<BuildLog> log;
    ProjectElement *project = nullptr;
    ElementPeers peers;
};

TEST_F(BuildCancelDisplay, StopButtonEndsTheRunningBuild)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const QString work = dir.filePath(QStringLiteral("work"));
    const QString from = QStringLiteral(DRAVO_SOURCE_DIR "/examples/hello-cm3");
    for (const QString &name : QDir(from).entryList(QDir::Files)) {
        QByteArray text = readFile(from + "/" + name);
        // A step before the link that would run for a minute.
        if (name.endsWith(u".wzp"))
            text.replace("project_type=\"Executable\"", "project_type=\"Executable\" linker_pre_build_command=\"sleep 60\"");
        writeFile(work + "/" + name, text);
    }
    world->projects()->loadSolution(work + QStringLiteral("/hello-cm3.wzp"));
    world->projects()->loadedSolution();
    project = world->projects()->findProject(world->projects()->solutionElement(), QStringLiteral("hello"));
    ASSERT_TRUE(project);

    window->showOperationCancelButton();
    QPointer<QToolButton> button = window->operationCancelButton();
    ASSERT_TRUE(button);
    bool clicked = false;
    QTimer::singleShot(2000, window.get(), [&] {
        ASSERT_TRUE(button && button->isVisible());
        ASSERT_EQ(window->state(), Building);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        clicked = true;
    });
    EXPECT_FALSE(built(window->build(7, false)));
    EXPECT_TRUE(clicked);
    // (The build failing is what shows the sleeping step killed: left to run, it would end and
    // the link after it would succeed. No time is measured, which a loaded machine stretches.)
    QTreeWidget *list = log->taskListView();
    ASSERT_GT(list->topLevelItemCount(), 0);
    EXPECT_EQ(list->topLevelItem(list->topLevelItemCount() - 1)->text(0), QStringLiteral("Build terminated"));
    EXPECT_FALSE(QFileInfo::exists(work + "/THUMB Debug/hello.elf"));
    EXPECT_EQ(window->state(), Idle);
    QApplication::processEvents();
    EXPECT_FALSE(button) << "the cancel removes the button";
}

} // namespace
