// The debug views over the debugger stopped on the simulator target, beside gdb-multiarch on
// qemu-system-arm at the same stop of the same program (ide/debugviews/tests/data/views.c):
// - expanding the 10,000-element int array in the headless value tree and in the shown tree
//   list (one row per element), anchored by gdb's "print big" (timed inside gdb);
// - the call stack window at the bottom of a 500-call recursion (the frames the debugger lists)
//   painted, each paint asking the debugger for every shown row's parameters, anchored by
//   gdb's "bt" (timed inside gdb).
#include "debugger/symdbgif.h"
#include "ide/debugviews/VariableTrees.h"
#include "ide/debugviews/gui/CallsWindow.h"
#include "ide/debugviews/gui/DebugViewIcons.h"
#include "ide/debugviews/gui/VariableWindows.h"
#include "ide/debugviews/tests/support/ViewsSupport.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/listview/OmbrelListView.h"

#include "bench/BenchGuiMain.h"

#include <QProcess>

#include <cstdio>

namespace {

// gdb's own time for a command at the marked line's first arrival, in seconds (-1 on failure).
double gdbSeconds(const QString &marker, const QString &command)
{
    const QString elf = views::program(QStringLiteral("c"));
    const QString qemu = dravo::test::qemuRemoteTarget(
        QStringLiteral("-M lm3s6965evb -icount shift=0 -kernel ") + elf +
        QStringLiteral(" -S -gdb stdio -nographic -monitor none -serial none"));
    QProcess gdb;
    gdb.start("gdb-multiarch",
              {"-q", "-batch", "-nx", "-ex", "set remotetimeout 60", "-ex", "set pagination off", "-ex",
               "set print elements unlimited", "-ex", qemu, "-ex",
               QStringLiteral("break views.c:%1").arg(views::lineOf(QStringLiteral("c"), marker)), "-ex", "continue",
               "-ex", "python import time; t0 = time.perf_counter()", "-ex", command, "-ex",
               "python print('GDBTIME %.6f' % (time.perf_counter() - t0))", "-ex", "kill", elf});
    if (!gdb.waitForFinished(120000))
        return -1;
    for (const QByteArray &line : gdb.readAllStandardOutput().split('\n'))
        if (line.startsWith("GDBTIME "))
            return line.mid(8).toDouble();
    return -1;
}

void BM_ExpandArrayHeadless(benchmark::State &state)
{
    views::StoppedSession s{QStringLiteral("c"), QStringLiteral("inspect-body")};
    GlobalsTree tree;
    tree.update(s.host.selectedFrame());
    for (auto _ : state) {
        VariableNode *big = tree.findDisplayed(QStringLiteral("big"));
        tree.expand(big, [](int &) { return true; });
        state.PauseTiming();
        if (tree.findDisplayed(QStringLiteral("big"))->children.size() != 10000)
            state.SkipWithError("not 10,000 rows");
        tree.setInterpretation(QStringLiteral("big"), VariableTree::Array, 0, 10000);
        tree.clear();
        tree.update(s.host.selectedFrame());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExpandArrayHeadless)->Unit(benchmark::kMillisecond);

void BM_ExpandArrayView(benchmark::State &state)
{
    views::StoppedSession s{QStringLiteral("c"), QStringLiteral("inspect-body")};
    GlobalsWindow window(QStringLiteral("&Globals"), debugicons::window("globals"), QStringLiteral("GlobalsWindow"),
                         nullptr, QStringLiteral("$ide_globals_window"));
    window.resize(500, 600);
    window.show();
    VariableView *view = window.view();
    view->askCount = [](int &) { return true; };
    for (auto _ : state) {
        state.PauseTiming();
        view->tree().clear();
        window.invalidate();
        VariableViewItem *big = view->itemOf(view->tree().findDisplayed(QStringLiteral("big")));
        state.ResumeTiming();
        big->setExpanded(true);
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.grab());
        if (big->childCount() != 10000)
            state.SkipWithError("not 10,000 rows");
    }
}
BENCHMARK(BM_ExpandArrayView)->Unit(benchmark::kMillisecond);

void BM_CallStackPaint(benchmark::State &state)
{
    views::StoppedSession s{QStringLiteral("c"), QStringLiteral("recurse-base")};
    CallsWindow calls(QStringLiteral("Call &Stack"), debugicons::window("calls"), QStringLiteral("CallStackWindow"),
                      nullptr, QStringLiteral("$ide_call_stack_window"));
    calls.resize(600, 2000); // every listed frame on screen at once
    calls.show();
    calls.invalidate();
    state.counters["frames"] = calls.list()->topLevelItemCount();
    for (auto _ : state) {
        calls.list()->viewport()->repaint();
        benchmark::DoNotOptimize(calls.list()->viewport()->grab());
    }
}
BENCHMARK(BM_CallStackPaint)->Unit(benchmark::kMillisecond);

void BM_GdbAnchors(benchmark::State &state)
{
    double print = 0, bt = 0;
    for (auto _ : state) {
        print = gdbSeconds(QStringLiteral("inspect-body"), QStringLiteral("print big"));
        bt = gdbSeconds(QStringLiteral("recurse-base"), QStringLiteral("bt"));
    }
    state.counters["gdb_print_big_ms"] = print * 1000;
    state.counters["gdb_bt_ms"] = bt * 1000;
}
BENCHMARK(BM_GdbAnchors)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
