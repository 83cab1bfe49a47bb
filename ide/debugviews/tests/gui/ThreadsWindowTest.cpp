// The threads window over a threads script on the debugger stopped on the simulator target: a
// small kernel (tests/data/threads.c, built with arm-none-eabi-gcc) parks a task inside outer()
// with its registers saved in its record; the script lists the tasks, and switching to the
// parked task makes the debugger unwind outer <- main from those registers, switching back to
// the running task gives inner <- outer <- main again. Rendered to PNG to be looked at.
#include "debugger/tests/DebuggerTestSupport.h"
#include "debugger/tests/FixtureSupport.h"
#include "debugger/tests/SessionSupport.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/gui/ThreadsWindow.h"
#include "ide/debugviews/tests/gui/WindowsTestSupport.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/listview/OmbrelListView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>

namespace {

const QString source = QStringLiteral(DRAVO_SOURCE_DIR "/ide/debugviews/tests/data/threads.c");

QString buildKernel()
{
    fixtures::Fixture f;
    f.name = QStringLiteral("debugviews-threads");
    f.sources = {QStringLiteral("../../../ide/debugviews/tests/data/threads.c")};
    f.flags = {"-mcpu=cortex-m3", "-mthumb", "-O0", "-gdwarf-4", "-nostartfiles"};
    f.linkFlags = {"-T", QStringLiteral(DRAVO_SOURCE_DIR "/debugger/tests/data/session/cm3.ld")};
    return fixtures::build(f);
}

QStringList functions(ARMDebugger &debugger)
{
    QStringList names;
    for (const session::FrameRecord &f : session::framesOf(debugger))
        names << f.function;
    return names;
}

QStringList recorded(DebugViewsHost &host, const QString &what)
{
    QStringList out;
    for (const DebugViewsHost::Record &r : std::as_const(host.records))
        if (r.what == what)
            out << r.arguments.value(0);
    host.records.clear();
    return out;
}

class ThreadsWindowTest : public WindowsTest
{
};

TEST_F(ThreadsWindowTest, SwitchingToAParkedTaskUnwindsItsSavedRegisters)
{
    const QString elf = buildKernel();
    ASSERT_FALSE(elf.isEmpty());
    session::SimulatorDebugSession sim("CortexM3", elf);
    const int stopLine = session::lineIn(source, QStringLiteral("stop here"));
    ASSERT_NE(sim.debugger.setBreakpoint(QString(), Path(source), stopLine, 0, false, false, "Stop", QString()), nullptr);
    ASSERT_TRUE(sim.resume(true));
    DebugViewsHost host;
    host.setDebugger(&sim.debugger);
    host.setTargetConnected(true);
    host.setState(DebugViewsHost::Stopped);
    host.setCall(0);
    const QStringList running = functions(sim.debugger);
    ASSERT_EQ(running, QStringList({"inner", "outer", "main", "reset_handler"}));

    // The parked task's record as the kernel wrote it: r0-r15 and xPSR.
    const unsigned tasks = sim.symbol("tasks");
    const unsigned recordSize = 3 * 4 + 17 * 4;
    QStringList saved;
    for (unsigned i = 0; i < 17; ++i)
        saved << QStringLiteral("0x%1").arg(sim.sim.word(tasks + recordSize + 12 + 4 * i), 0, 16);
    const QString script = dir.filePath(QStringLiteral("threads.js"));
    dravo::test::writeFile(script, QStringLiteral(
        "var worker = [%1];\n"
        "function init() { Threads.setColumns('Name', 'Priority', 'State', 'Id'); Threads.setSortByNumber('Priority'); }\n"
        "function update() {\n"
        "  Threads.clear();\n"
        "  Threads.newqueue('Ready');\n"
        "  Threads.add('main', 10, 'executing', 0);\n"
        "  Threads.add('worker', 9, 'runnable', 7);\n"
        "  Threads.newqueue('Waiting');\n"
        "  Threads.add('saved', 2, 'waiting', worker);\n"
        "  Threads.add('short', 3, 'waiting on a queue', 8);\n"
        "}\n"
        "function getregs(id) { return id == 7 ? worker : [1, 2, 3]; }\n"
        "function gettls(id) { return id == null ? '&tasks[0]' : '&tasks[' + (id == 7 ? 1 : 0) + ']'; }\n")
                                           .arg(saved.join(QStringLiteral(", ")))
                                           .toUtf8());

    ThreadsWindow window(nullptr, &host);
    EXPECT_EQ(window.dockSite(QStringLiteral("Debug")), "DockRightMiddle");
    window.findScript = [&](ProjectElement *, const QString &) { return script; };
    window.start(nullptr, QStringLiteral("Debug"));
    EXPECT_EQ(window.list()->columnCount(), 4);
    window.update();
    EXPECT_TRUE(window.reloadAction()->isEnabled());
    EXPECT_TRUE(window.editScriptAction()->isEnabled());
    EXPECT_EQ(recorded(host, QStringLiteral("setThreadLocalStorageExpression")).last(), "&tasks[0]");

    OmbrelListView *list = window.list();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    QTreeWidgetItem *ready = list->topLevelItem(0), *waiting = list->topLevelItem(1);
    EXPECT_EQ(ready->text(0), "Ready");
    EXPECT_FALSE(ready->flags() & Qt::ItemIsSelectable) << "a heading";
    ASSERT_EQ(ready->childCount(), 2);
    ASSERT_EQ(waiting->childCount(), 2);
    // Priority sorts by number: 9 before 10.
    list->sortItems(1, Qt::AscendingOrder);
    EXPECT_EQ(ready->child(0)->text(0), "worker");
    list->sortItems(0, Qt::AscendingOrder);
    EXPECT_EQ(ready->child(0)->text(0), "main") << "column 0 keeps the script's order";
    window.resize(420, 220);
    render(&window, QStringLiteral("threads-window"), QSize(420, 220));

    // The parked task through getregs: the debugger unwinds outer <- main from its registers.
    list->setCurrentItem(ready->child(1));
    window.switchToThread();
    EXPECT_EQ(functions(sim.debugger), QStringList({"outer", "main", "reset_handler"}));
    EXPECT_EQ(recorded(host, QStringLiteral("setThreadLocalStorageExpression")), QStringList{"&tasks[1]"});
    auto *worker = static_cast<ThreadsWindowListViewItem *>(ready->child(1));
    EXPECT_TRUE(window.isSelectedItem(worker));
    // The same registers given by add need no getregs.
    list->setCurrentItem(waiting->child(0));
    window.switchToThread();
    EXPECT_EQ(functions(sim.debugger), QStringList({"outer", "main", "reset_handler"}));
    // A getregs answer of three words is refused with a row, and nothing changes.
    list->setCurrentItem(waiting->child(1));
    window.switchToThread();
    EXPECT_EQ(functions(sim.debugger), QStringList({"outer", "main", "reset_handler"}));
    EXPECT_EQ(list->topLevelItem(list->topLevelItemCount() - 1)->text(0), "getregs: 17 registers expected");
    // Id 0: the processor's own registers again.
    list->setCurrentItem(list->topLevelItem(0)->child(0));
    window.switchToThread();
    EXPECT_EQ(functions(sim.debugger), running);
    // A heading does nothing.
    host.records.clear();
    list->setCurrentItem(list->topLevelItem(1));
    window.switchToThread();
    EXPECT_TRUE(host.records.isEmpty());

    window.reset();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(window.model().numericSortMask(), 0u);
}

TEST_F(ThreadsWindowTest, ScriptsThatCannotRunSayWhy)
{
    DebugViewsHost host;
    host.setState(DebugViewsHost::Idle);
    ThreadsWindow window(nullptr, &host);
    window.findScript = [&](ProjectElement *, const QString &) { return dir.filePath(QStringLiteral("missing.js")); };
    window.start(nullptr, QString());
    ASSERT_EQ(window.list()->topLevelItemCount(), 1);
    EXPECT_EQ(window.list()->topLevelItem(0)->text(0), "Cannot open: " + dir.filePath(QStringLiteral("missing.js")));
    window.update();
    EXPECT_FALSE(window.reloadAction()->isEnabled());
    EXPECT_FALSE(window.editScriptAction()->isEnabled());
    render(&window, QStringLiteral("threads-window-no-script"), QSize(420, 160));

    window.findScript = [](ProjectElement *, const QString &) { return QString(); };
    window.reset();
    window.start(nullptr, QString());
    EXPECT_EQ(window.list()->topLevelItemCount(), 0);
    EXPECT_TRUE(window.scriptPath().isEmpty());
}

} // namespace
