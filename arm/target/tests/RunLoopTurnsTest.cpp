// The UI's turns in the simulator target's run loop: go lets the host's updateUI run after the
// first 299 instructions of each run and then after every 300 (but for the calls the host says
// it would return from at once), whichever core and however the core runs them (single steps
// or blocks of confirmed entries); a Stop or a disconnect made in a turn ends the run there,
// before another instruction.
#include "SimulatorTargetSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

struct Core {
    const char *name;
    const char *memory; // the plug-in's parameter; null: the session's default
};

// The instruction counts (since the run began) at each turn, kTurns of them at most, with the
// action run in the last.
constexpr unsigned kTurns = 30;
std::vector<unsigned> turnsOfGo(SimSession &session, const std::function<void()> &atLast)
{
    ARMSimulatorTargetInterface &t = *session.target;
    std::vector<unsigned> turns;
    const unsigned start = t.cycleCount();
    session.host.onUpdateUI = [&] {
        turns.push_back(t.cycleCount() - start);
        if (turns.size() == kTurns)
            atLast();
        // Past the bound: stop, so that a run that misses the action still ends.
        if (turns.size() > 2 * kTurns)
            t.stop();
    };
    t.go();
    session.host.onUpdateUI = nullptr;
    return turns;
}

// The turns of a host that asks to skip `skip` calls after each: those of a host that skips
// none, every (skip + 1)th of them.
std::vector<unsigned> expectedTurns(unsigned skip = 0)
{
    std::vector<unsigned> turns;
    for (unsigned k = 0; k < kTurns; ++k)
        turns.push_back(299 + 300 * (skip + 1) * k);
    return turns;
}

class RunLoopTurns : public ::testing::TestWithParam<Core>
{
protected:
    const SimCore &core() const { return simCore(GetParam().name); }
    // A session of the parameter's core and memory with the program downloaded.
    std::unique_ptr<SimSession> started(const SimProgram &program) const
    {
        auto s = std::make_unique<SimSession>(
            core(), GetParam().memory ? QString::fromLatin1(GetParam().memory) : QString());
        s->connect();
        s->download(program);
        return s;
    }
};

#define DRAVO_BUILD_RECURSE(program)                                                                   \
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");                                                           \
    QTemporaryDir dir;                                                                                 \
    const SimProgram program = buildSimProgram(dir, core(), {"recurse.c"});                            \
    ASSERT_TRUE(program.ok) << program.error.toStdString()

TEST_P(RunLoopTurns, StopInATurnEndsTheRunThereAndTheNextRunCountsAfresh)
{
    DRAVO_BUILD_RECURSE(program);
    const std::unique_ptr<SimSession> made = started(program);
    SimSession &session = *made;
    ARMSimulatorTargetInterface &t = *session.target;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "run after the stop");
        unsigned stoppedAt = 0;
        const unsigned start = t.cycleCount();
        const std::vector<unsigned> turns = turnsOfGo(session, [&] {
            t.stop();
            stoppedAt = t.cycleCount();
        });
        EXPECT_EQ(turns, expectedTurns());
        EXPECT_TRUE(t.isStopped());
        EXPECT_EQ(t.cycleCount(), stoppedAt);
        EXPECT_EQ(t.cycleCount() - start, 299u + 300u * (kTurns - 1));
        EXPECT_FALSE(t.runLoopActive());
    }
}

TEST_P(RunLoopTurns, DisconnectInATurnEndsTheRunAndANewConnectionRuns)
{
    DRAVO_BUILD_RECURSE(program);
    const std::unique_ptr<SimSession> made = started(program);
    SimSession &session = *made;
    ARMSimulatorTargetInterface &t = *session.target;
    const std::vector<unsigned> turns = turnsOfGo(session, [&] { t.disconnect(); });
    EXPECT_EQ(turns, expectedTurns());
    EXPECT_FALSE(t.isConnected());
    EXPECT_EQ(t.simulator(), nullptr);
    EXPECT_FALSE(t.runLoopActive());

    // The same target connects again and runs the program to its end.
    session.connect();
    session.download(program);
    ASSERT_TRUE(session.runToFinished(program));
    EXPECT_EQ(turnsOfGo(session, [&] { t.stop(); }), expectedTurns());
}

// A host that says its next calls would return at once gets the others at the instructions
// where they came with every call made; at most 255 calls are skipped in a row.
TEST_P(RunLoopTurns, SkippedCallsLeaveTheOthersWhereTheyCame)
{
    DRAVO_BUILD_RECURSE(program);
    const struct {
        unsigned skip, expected;
    } cases[] = {{1, 1}, {7, 7}, {1000, 255}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.skip);
        const std::unique_ptr<SimSession> session = started(program);
        session->host.skipCalls = c.skip;
        EXPECT_EQ(turnsOfGo(*session, [&] { session->target->stop(); }), expectedTurns(c.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Cores, RunLoopTurns,
                         ::testing::Values(Core{"CortexM3", nullptr},
                                           // Code in RAM, which the core watches: it runs blocks.
                                           Core{"CortexM3", "RAM 0 0x40000;RAM 0x20000000 0x10000"},
                                           Core{"ARM7TDMI", nullptr}, Core{"ARM926EJS", nullptr}),
                         [](const auto &info) {
                             return std::string(info.param.name) + (info.param.memory ? "CodeInRAM" : "");
                         });

} // namespace
