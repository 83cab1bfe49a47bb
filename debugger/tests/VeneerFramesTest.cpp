// Calls through linker veneers and frames without call-frame information, on the simulator
// target against gdb-multiarch on qemu-system-arm over the same ELF file:
// - step into a call that ARM code makes to a Thumb function on an ARMv4T core (the linker's
//   __f_from_arm veneer, no line information) stops where gdb's step stops, in the function;
// - a stop inside the veneer names it, as gdb's bt does, with no source position;
// (the step's oracle is where gdb's breakpoint on the function stops: gdb's own step ends in
// the veneer);
// - at a routine without call-frame information reached by a branch after main returned (lr
//   still holds main's last return address), the stack ends there as gdb's bt ends.
#include "arm/target/tests/SimulatorTargetSupport.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/tests/DebuggerTestSupport.h"
#include "debugger/tests/SessionSupport.h"

#include <gtest/gtest.h>

using namespace session;

namespace {

const QString veneerSource = QStringLiteral(DRAVO_TEST_DATA "/session/veneer.c");
const QString outermostSource = QStringLiteral(DRAVO_TEST_DATA "/session/outermost.c");

QString veneerProgram()
{
    return sessionProgram(QStringLiteral("session-veneer"),
                          {QStringLiteral("session/veneer.c"), QStringLiteral("session/arm7_vectors.S")}, Core::Arm7, "-O0");
}

QString outermostProgram()
{
    return sessionProgram(QStringLiteral("session-outermost"),
                          {QStringLiteral("session/outermost.c"), QStringLiteral("session/outermost_start.S")},
                          Core::CortexM3, "-O1");
}

QString functions(const std::vector<FrameRecord> &frames)
{
    QStringList names;
    for (const FrameRecord &f : frames)
        names << f.function;
    return names.join(QLatin1Char(' '));
}

// A breakpoint at the address itself (gdb's "break *address").
DebuggerBreakpoint *plantAt(SimulatorDebugSession &s, unsigned address)
{
    return s.debugger.createBreakpoint(false, ARMDebugger::Execute, address & ~1u, 1, 0, 0xFFFFFFFF, false, 0, false,
                                       QString());
}

QString text(const FrameRecord &f)
{
    return QStringLiteral("0x%1 %2 %3:%4").arg(f.pc, 0, 16).arg(f.function, f.file).arg(f.line);
}

} // namespace

// gdb: the stop at the call, then where its breakpoint on copy_text stops (past the prologue,
// where a step into a direct call ends; gdb's own step ends in the veneer, 0x16c
// __copy_text_from_arm, from which its stepi lead into copy_text); and gdb's step from the second
// call, which stops in that call's veneer and names it without a source position.
TEST(VeneerFrames, StepIntoThroughAnInterworkingVeneerStopsInTheFunctionAsGdbDoes)
{
    RegisterModel model(true);
    const QString elf = veneerProgram();
    ASSERT_FALSE(elf.isEmpty());
    const int call = lineIn(veneerSource, "veneer-call");
    const int lengthCall = lineIn(veneerSource, "veneer-length-call");
    const std::vector<StopRecord> theirs =
        recordWithGdb(elf, arm7Board(), {QStringLiteral("break veneer.c:%1").arg(call), QStringLiteral("break copy_text"),
                                         QStringLiteral("break veneer.c:%1").arg(lengthCall)},
                      3, {QStringLiteral("step")});
    ASSERT_EQ(theirs.size(), 4u);
    for (const StopRecord &stop : theirs)
        ASSERT_FALSE(stop.frames.empty());
    EXPECT_EQ(theirs[1].frames.front().function, QStringLiteral("copy_text"));
    EXPECT_EQ(theirs[3].frames.front().function, QStringLiteral("__text_length_from_arm"));

    SimulatorDebugSession s("ARM7TDMI", elf);
    ASSERT_NE(s.debugger.setBreakpoint(QString(), Path(veneerSource), call, 0, false, false, "Stop", QString()), nullptr);
    ASSERT_TRUE(waitStopped(s.debugger, s.debugger.start(QString(), false)));
    EXPECT_EQ(text(framesOf(s.debugger).front()), text(theirs[0].frames.front()));
    s.debugger.stepinto(false);
    ASSERT_TRUE(waitStopped(s.debugger));
    EXPECT_EQ(text(framesOf(s.debugger).front()), text(theirs[1].frames.front()));
    EXPECT_EQ(functions(framesOf(s.debugger)), QStringLiteral("copy_text main"));

    // In the second call's veneer: its symbol, no source position (the Call Stack's "name()").
    ASSERT_NE(plantAt(s, s.symbol("__text_length_from_arm")), nullptr);
    s.debugger.go();
    ASSERT_TRUE(waitStopped(s.debugger));
    const FrameRecord veneer = framesOf(s.debugger).front();
    EXPECT_EQ(text(veneer), text(theirs[3].frames.front()));
    EXPECT_EQ(veneer.file, QStringLiteral("?"));
}

// gdb: break exit_with (its first instruction: no prologue to pass without debugging
// information), bt.
TEST(VeneerFrames, ARoutineReachedByABranchAfterMainReturnedIsTheOutermostFrameAsInGdb)
{
    RegisterModel model(false);
    const QString elf = outermostProgram();
    ASSERT_FALSE(elf.isEmpty());
    const std::vector<StopRecord> theirs = recordWithGdb(elf, cortexM3Board(), {QStringLiteral("break *exit_with")}, 1);
    ASSERT_EQ(theirs.size(), 1u);

    SimulatorDebugSession s("CortexM3", elf);
    ASSERT_NE(plantAt(s, s.symbol("exit_with")), nullptr);
    ASSERT_TRUE(waitStopped(s.debugger, s.debugger.start(QString(), false)));
    // lr still points into main, after its last call: no call reached exit_with from there.
    const unsigned lr = s.sim.target->registers2()->getRegister(ARMRegisters::r14);
    EXPECT_GT(lr, s.symbol("main"));
    EXPECT_LT(lr, s.symbol("reset_handler"));
    EXPECT_EQ(functions(framesOf(s.debugger)).toStdString(), functions(theirs[0].frames).toStdString());
    EXPECT_EQ(functions(framesOf(s.debugger)), QStringLiteral("exit_with"));

    // A real call of a routine without call-frame information keeps its caller: at touch's
    // first instruction, called from main, the caller is main. (gdb's bt ends at touch, the
    // deliberate "no-cfi-caller" difference of the session comparisons.)
    SimulatorDebugSession t("CortexM3", elf);
    ASSERT_NE(plantAt(t, t.symbol("touch")), nullptr);
    ASSERT_TRUE(waitStopped(t.debugger, t.debugger.start(QString(), false)));
    const QString ours = functions(framesOf(t.debugger));
    EXPECT_TRUE(ours.startsWith(QStringLiteral("touch main"))) << ours.toStdString();
}
