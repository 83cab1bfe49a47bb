// A debug session in a task of the preemptive kernel of the simulator tests (tasks switched by
// SysTick and PendSV on their own stacks, PSP), on the simulator target, against gdb-multiarch
// on qemu-system-arm: a breakpoint in the consumer task stops there with the task's call
// stack, and stepping over goes where gdb's next goes. The program is its project's build
// (loader/tests/data/rtos/rtos.wzp) by dravobuild.
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/tests/SessionSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace session;
using namespace dravo::test;

namespace {

QString where(const FrameRecord &f)
{
    return QStringLiteral("0x%1 %2 %3:%4").arg(f.pc, 0, 16).arg(f.function, f.file).arg(f.line);
}

// The line breakpoint's line has a row without is_stmt in the loop's set-up (0xb2) before its
// statement row: the breakpoint and the steps keep to statement rows, as gdb's do.
TEST(RtosSession, BreakpointInATaskShowsItsStackAndStepsAsGdb)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString elf = buildRtosProject(dir);
    ASSERT_FALSE(elf.isEmpty());
    const QString app = dir.filePath("app.c");
    const int line = lineIn(app, QStringLiteral("sum += v;"));
    ASSERT_GT(line, 0);
    const QStringList steps = {"next", "next"};
    const std::vector<StopRecord> gdb =
        recordWithGdb(elf, cortexM3Board(), {QStringLiteral("break app.c:%1").arg(line)}, 1, steps);
    ASSERT_EQ(gdb.size(), 3u);

    SimulatorDebugSession s("CortexM3", elf);
    ASSERT_NE(s.debugger.setBreakpoint(QString(), Path(app), line, 0, false, false, "Stop",
                                       QString()),
              nullptr);
    ASSERT_TRUE(s.resume(true));
    // where: the task's own frames, as gdb lists them down to the task's entry.
    const std::vector<FrameRecord> frames = framesOf(s.debugger);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(where(frames.front()), where(gdb[0].frames.front()));
    EXPECT_EQ(frames.front().function, QStringLiteral("consumer"));
    QStringList ours, theirs;
    for (const FrameRecord &r : frames)
        ours << r.function;
    // gdb goes on past the task's first frame to an unnamed one (the task's initial return
    // address); the debugger's stack ends at the last frame with code information.
    for (const FrameRecord &r : gdb[0].frames)
        if (r.function != QLatin1String("?"))
            theirs << r.function;
    EXPECT_EQ(ours, theirs);
    for (size_t n = 1; n < gdb.size(); ++n) {
        SCOPED_TRACE(n);
        s.debugger.stepover(false);
        bool stopped = false;
        for (int polls = 0; !stopped && polls < 100; ++polls)
            stopped = s.debugger.isStopped();
        ASSERT_TRUE(stopped);
        const std::vector<FrameRecord> now = framesOf(s.debugger);
        ASSERT_FALSE(now.empty());
        EXPECT_EQ(where(now.front()), where(gdb[n].frames.front()));
    }
}

} // namespace

namespace {

// A write watchpoint on a member of the kernel's queue, set at a stop in the consumer task: the
// next stops are where gdb's watch stops, each with the count gdb shows (the tasks' priorities
// decide who writes it next, whatever the ticks).
TEST(RtosSession, AWatchpointOnTheQueueCountStopsAsGdb)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString elf = buildRtosProject(dir);
    ASSERT_FALSE(elf.isEmpty());
    const QString app = dir.filePath("app.c");
    const int line = lineIn(app, QStringLiteral("sum += v;"));
    ASSERT_GT(line, 0);
    constexpr int stops = 6;
    QStringList steps = {"watch queue.count", "print (unsigned)&queue.count"};
    for (int n = 0; n < stops; ++n)
        steps << "continue" << "print queue.count";
    const std::vector<StopRecord> gdb =
        recordWithGdb(elf, cortexM3Board(), {QStringLiteral("break app.c:%1").arg(line)}, 1, steps);
    ASSERT_EQ(gdb.size(), size_t(stops) + 1);
    ASSERT_EQ(gdb[0].values.size(), 1);
    const unsigned count = gdb[0].values[0].toUInt();
    ASSERT_NE(count, 0u);

    SimulatorDebugSession s("CortexM3", elf);
    DebuggerBreakpoint *inTask =
        s.debugger.setBreakpoint(QString(), Path(app), line, 0, false, false, "Stop", QString());
    ASSERT_NE(inTask, nullptr);
    ASSERT_TRUE(s.resume(true));
    ExpressionContext here;
    here.frame = s.debugger.getFrame(0);
    DebuggerBreakpoint *watch = s.debugger.setBreakpoint(here, QStringLiteral("queue.count"), QStringLiteral("Write"),
                                                         0, false, false, "Stop", QString());
    ASSERT_NE(watch, nullptr);
    for (int n = 1; n <= stops; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(s.resume(false));
        const std::vector<FrameRecord> frames = framesOf(s.debugger);
        ASSERT_FALSE(frames.empty());
        ASSERT_FALSE(gdb[n].frames.empty());
        EXPECT_EQ(where(frames.front()), where(gdb[n].frames.front()));
        ASSERT_EQ(gdb[n].values.size(), 1);
        EXPECT_EQ(QString::number(s.sim.target->peekUint32(count)), gdb[n].values[0]);
        const bool watched = gdb[n].frames.front().file == QLatin1String("kernel.c");
        EXPECT_EQ(s.debugger.lastMatchedBreakpoints(),
                  std::set<DebuggerBreakpoint *>{watched ? watch : inTask});
    }
}

} // namespace
