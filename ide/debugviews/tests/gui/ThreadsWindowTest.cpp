// The threads window over a threads script on the debugger stopped on the simulator target: a
// small kernel (tests/data/threads.c, built with arm-none-eabi-gcc) parks a task inside outer()
// with its registers saved in its record; the script lists the tasks, and switching to the
// parked task makes the debugger unwind outer <- main from those registers, switching back to
// the running task gives inner <- outer <- main again. Rendered to PNG to be looked at.
#include "debugger/tests/SessionSupport.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/gui/ThreadsWindow.h"
#include "ide/debugviews/tests/gui/WindowsTestSupport.h"
#include "ide/debugviews/tests/support/ViewsSupport.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/listview/OmbrelListView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>

namespace {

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
    views::ThreadsSession s;
    ASSERT_TRUE(s.stopped);
    DebugViewsHost &host = s.host;
    session::SimulatorDebugSession &sim = *s.sim;
    const QStringList running = functions(sim.debugger);
    ASSERT_EQ(running, QStringList({"inner", "outer", "main", "reset_handler"}));
    const QString script = s.script(dir.path());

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
