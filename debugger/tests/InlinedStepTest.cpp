// Stepping over through a function inlined into a loop (the primes loop of the hello-serve
// example at -O1: isPrime inlined into main), on the simulator target against gdb-multiarch on
// qemu-system-arm over the same ELF file: from a breakpoint inside the inlined function, each
// "next" stops where gdb's next stops (function, file, line and pc), the stops at the call's
// line where the next inlined call begins among them.
#include "arm/target/tests/SimulatorTargetSupport.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/tests/DebuggerTestSupport.h"
#include "debugger/tests/SessionSupport.h"

#include <gtest/gtest.h>

using namespace session;

namespace {

const QString source = QStringLiteral(DRAVO_TEST_DATA "/session/inlinedstep.c");

QString inlinedProgram()
{
    return sessionProgram(QStringLiteral("session-inlinedstep"),
                          {QStringLiteral("session/inlinedstep.c"), QStringLiteral("session/outermost_start.S")},
                          Core::CortexM3, "-O1");
}

QString text(const FrameRecord &f)
{
    return QStringLiteral("0x%1 %2 %3:%4").arg(f.pc, 0, 16).arg(f.function, f.file).arg(f.line);
}

} // namespace

TEST(InlinedStep, StepOverOutOfAnInlinedFunctionStopsAtTheCallsLineAsGdb)
{
    RegisterModel model(false);
    const QString elf = inlinedProgram();
    ASSERT_FALSE(elf.isEmpty());
    const int test = lineIn(source, "inlined-test");
    const int callLine = lineIn(source, "inlined-call");
    QStringList steps;
    for (int i = 0; i < 24; ++i)
        steps << QStringLiteral("next");
    const std::vector<StopRecord> theirs =
        recordWithGdb(elf, cortexM3Board(), {QStringLiteral("break inlinedstep.c:%1").arg(test)}, 1, steps);
    ASSERT_EQ(theirs.size(), size_t(steps.size()) + 1);
    // gdb's own account: its next leaves the inlined function for the call's line.
    bool atCall = false;
    for (const StopRecord &stop : theirs)
        atCall = atCall || (!stop.frames.empty() && stop.frames.front().line == callLine);
    EXPECT_TRUE(atCall);

    SimulatorDebugSession s("CortexM3", elf);
    ASSERT_NE(s.debugger.setBreakpoint(QString(), Path(source), test, 0, false, false, "Stop", QString()), nullptr);
    ASSERT_TRUE(waitStopped(s.debugger, s.debugger.start(QString(), false)));
    // The breakpoint stops a step that reaches it, for gdb as for us.
    for (size_t n = 0; n < theirs.size(); ++n) {
        SCOPED_TRACE(QStringLiteral("stop %1").arg(n).toStdString());
        if (n > 0) {
            s.debugger.stepover(false);
            ASSERT_TRUE(waitStopped(s.debugger));
        }
        const std::vector<FrameRecord> ours = framesOf(s.debugger);
        ASSERT_FALSE(ours.empty());
        ASSERT_FALSE(theirs[n].frames.empty());
        ASSERT_EQ(text(ours.front()).toStdString(), text(theirs[n].frames.front()).toStdString());
    }
}
