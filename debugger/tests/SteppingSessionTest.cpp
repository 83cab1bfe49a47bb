// Stepping on the simulator target against gdb-multiarch on qemu-system-arm: the stepping
// program at -O0 stopped at the first line of main, then the same list of 114 step, next,
// stepi, nexti and finish commands through calls, returns, loops, a recursion, a switch and a
// call through a function pointer; after each, the pc, function, file and line of both must
// agree (a step ends where gdb's does: past a function's first line on entry, at the start of
// a new line after a return into the middle of the caller's line).
// Then stepping over a one-line loop of 100,000 iterations.
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "arm/target/tests/SimulatorTargetSupport.h"
#include "debugger/ARMDebugger.h"
#include "debugger/tests/SessionSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace session;

namespace {

const QString steppingSource = QStringLiteral(DRAVO_TEST_DATA "/session/stepping.c");

QStringList steppingCommands()
{
    return QStringLiteral("step step next step finish next stepi stepi nexti step "
                          "step step next step finish next stepi stepi nexti step "
                          "step step next step finish next stepi stepi nexti step "
                          "step step next step finish next stepi stepi nexti step "
                          "step step next step finish next stepi stepi nexti step "
                          "step step next step finish next stepi stepi nexti step "
                          "step step next step finish next stepi stepi nexti step "
                          "step next step next step step step next next step "
                          "finish next next next step next step step step next "
                          "next step next stepi stepi stepi stepi stepi stepi nexti "
                          "nexti step step finish next step next next next next "
                          "step step step next")
        .split(QLatin1Char(' '));
}

// The debugger, on the simulator, stopped at the first line of main.
struct SteppingSession {
    SimSession sim;
    RecordingDebuggerHelper helper;
    ARMDebugger debugger{&helper};

    SteppingSession(const SimCore &core, const QString &elf) : sim(core)
    {
        sim.connect();
        download(*sim.target, elf);
        debugger.setTargetInterface(sim.target.get());
        debugger.loadSymbols(Path(elf), 0);
        const int first = lineOf("stepping.c", "main-start");
        EXPECT_NE(debugger.setBreakpoint(QString(), Path(steppingSource), first, 0, false, false, "Stop", QString()),
                  nullptr);
        EXPECT_TRUE(wait(debugger.start(QString(), false)));
    }

    // Polls until the program stops; false when it does not within the limit.
    bool wait(bool stopped = false, int limit = 100)
    {
        for (int polls = 0; !stopped && polls < limit; ++polls)
            stopped = debugger.isStopped();
        return stopped;
    }

    bool run(const QString &command, int limit = 100)
    {
        if (command == QLatin1String("step"))
            debugger.stepinto(false);
        else if (command == QLatin1String("next"))
            debugger.stepover(false);
        else if (command == QLatin1String("stepi"))
            debugger.stepinto(true);
        else if (command == QLatin1String("nexti"))
            debugger.stepover(true);
        else if (command != QLatin1String("finish")) {
            ADD_FAILURE() << "unknown command " << command.toStdString();
        } else if (debugger.numcalls() > 1) {
            debugger.stepout(debugger.getFrame(1));
        } else {
            ADD_FAILURE() << "no caller frame to finish to";
        }
        return wait(false, limit);
    }
};

void compareSteps(const SimCore &core, const QString &elf, const Board &board)
{
    const QStringList commands = steppingCommands();
    const int first = lineOf("stepping.c", "main-start");
    const std::vector<StopRecord> theirs =
        recordWithGdb(elf, board, {QStringLiteral("break stepping.c:%1").arg(first)}, 1, commands);
    ASSERT_EQ(theirs.size(), size_t(commands.size()) + 1);

    SteppingSession session(core, elf);
    for (size_t n = 0; n < theirs.size(); ++n) {
        const QString command = n == 0 ? QStringLiteral("start") : commands[int(n) - 1];
        SCOPED_TRACE(QStringLiteral("step %1 (%2, gdb at 0x%3)").arg(n).arg(command).arg(theirs[n].pc, 0, 16)
                         .toStdString());
        if (n > 0) {
            ASSERT_TRUE(session.run(command));
        }
        const std::vector<FrameRecord> ours = framesOf(session.debugger);
        ASSERT_FALSE(ours.empty());
        const FrameRecord &gdb = theirs[n].frames.front();
        EXPECT_EQ(ours[0].pc, gdb.pc);
        EXPECT_EQ(ours[0].function, gdb.function);
        EXPECT_EQ(ours[0].file, gdb.file);
        EXPECT_EQ(ours[0].line, gdb.line);
        if (::testing::Test::HasFailure())
            return;
    }
}

// After stepping over the loop the program is at the line that follows it, with the loop's sum.
void stepOverLongLoop(const SimCore &core, const QString &elf)
{
    SteppingSession session(core, elf);
    const int loop = lineOf("stepping.c", "long-loop");
    std::vector<unsigned long> rows;
    ASSERT_TRUE(session.debugger.mapSourceLine(QString(), Path(steppingSource), loop, rows));
    const auto address = unsigned(*std::min_element(rows.begin(), rows.end()));
    ASSERT_NE(session.debugger.setBreakpoint(QString(), Path(steppingSource), loop, 0, false, true, "Stop", QString()),
              nullptr);
    session.debugger.go();
    ASSERT_TRUE(session.wait());
    ASSERT_EQ(session.sim.target->registers2()->getPC(), address);
    ASSERT_TRUE(session.run(QStringLiteral("next"), 10000000));
    const std::vector<FrameRecord> ours = framesOf(session.debugger);
    ASSERT_FALSE(ours.empty());
    EXPECT_EQ(ours[0].function, QStringLiteral("long_loop"));
    EXPECT_EQ(ours[0].line, loop + 1);

    // Back to the loop's first address; a line without code changes nothing.
    const unsigned after = session.sim.target->registers2()->getPC();
    EXPECT_FALSE(session.debugger.setNextStatement(nullptr, Path(steppingSource), 1));
    EXPECT_EQ(session.sim.target->registers2()->getPC(), after);
    EXPECT_TRUE(session.debugger.setNextStatement(nullptr, Path(steppingSource), loop));
    EXPECT_EQ(session.sim.target->registers2()->getPC(), address);
}

} // namespace

TEST(SteppingSession, CortexM3StepsAgreeWithGdbOnQemu)
{
    RegisterModel model(false);
    const QString elf = program("stepping-cm3");
    ASSERT_FALSE(elf.isEmpty());
    compareSteps(simCore("CortexM3"), elf, cortexM3Board());
}

TEST(SteppingSession, ARM7StepsAgreeWithGdbOnQemu)
{
    RegisterModel model(true);
    const QString elf = program("stepping-arm7");
    ASSERT_FALSE(elf.isEmpty());
    compareSteps(simCore("ARM7TDMI"), elf, arm7Board());
}

TEST(SteppingSession, SteppingOverAOneLineLoopOf100000IterationsFinishes)
{
    {
        RegisterModel model(false);
        const QString elf = program("stepping-cm3");
        ASSERT_FALSE(elf.isEmpty());
        stepOverLongLoop(simCore("CortexM3"), elf);
    }
    {
        RegisterModel model(true);
        const QString elf = program("stepping-arm7");
        ASSERT_FALSE(elf.isEmpty());
        stepOverLongLoop(simCore("ARM7TDMI"), elf);
    }
}
