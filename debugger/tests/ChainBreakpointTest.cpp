// Chained breakpoints on the simulator target: the breakpoint with the action "Set Chain"
// never stops and sets the chain when it matches (after its ignore count); the one with "Stop
// (When Chain Set)" stops only once the chain is set, and its ignore count counts only those
// matches. Each case first records the uncounted run, where both breakpoints stop as plain ones,
// and the chained run must stop at the very events that the rules pick from that record (told
// apart by the cycle count), as many times as the table says.
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "arm/target/DebuggerBreakpointFailure.h"
#include "arm/target/tests/SimulatorTargetSupport.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/tests/SessionSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace session;

namespace {

struct Request {
    const char *expression;
    const char *trigger; // empty: by the symbol's type
    int count;
    bool execute() const { return !*trigger || QByteArray(trigger) == "Execute"; }
};

struct Case {
    const char *name;
    const char *program;
    const char *core;
    const char *end; // a function the program ends in
    Request setter;
    Request stopper;
    int stops; // of the chained run, before the end
};

struct Event {
    unsigned cycles;
    bool setter;
    bool stopper;
};

class ChainRun : public SimulatorDebugSession
{
public:
    ChainRun(const char *core, const QString &elf) : SimulatorDebugSession(core, elf) {}

    DebuggerBreakpoint *set(const Request &r, int count, const char *action)
    {
        return debugger.setBreakpoint(ExpressionContext{}, r.expression, r.trigger, count, false, false, action,
                                      QString());
    }

    // An execution breakpoint at a symbol, whatever its type and size (an assembly label).
    DebuggerBreakpoint *at(const char *name)
    {
        return debugger.createBreakpoint(false, ARMDebugger::Execute, symbol(name) & ~1u, 1, 0, 0xFFFFFFFF, false, 0,
                                         false, "Stop");
    }

    // Runs (or starts) to the next stop; false when the program did not stop at a breakpoint.
    bool next(bool first) { return resume(first) && !debugger.lastMatchedBreakpoints().empty(); }

    // The breakpoints of each stop until the one at the end, with the cycle count of the stop.
    std::vector<std::pair<unsigned, std::set<DebuggerBreakpoint *>>> stopsUntil(DebuggerBreakpoint *end)
    {
        std::vector<std::pair<unsigned, std::set<DebuggerBreakpoint *>>> stops;
        for (int n = 0; n < 500; ++n) {
            if (!next(n == 0)) {
                ADD_FAILURE() << "the program did not stop at a breakpoint";
                break;
            }
            const std::set<DebuggerBreakpoint *> hit = debugger.lastMatchedBreakpoints();
            if (hit.count(end))
                break;
            stops.emplace_back(sim.target->cycleCount(), hit);
        }
        return stops;
    }
};

// Whether the k-th match (from 1) of a breakpoint with an ignore count stands: an execution
// breakpoint ignores `count` matches and takes the next; a data breakpoint takes every
// `count`-th.
bool stands(bool execute, int count, int k)
{
    if (count == 0)
        return true;
    return execute ? k % (count + 1) == 0 : k % count == 0;
}

const Case kCases[] = {
    // The chain set by the first interrupt: leaf stops in the second and third rounds only,
    // and at every call there (the chain stays set).
    {"execute sets, execute stops", "cm3", "CortexM3", "fixture_done", {"irq_work", "", 0}, {"leaf", "", 0}, 14},
    // Ignored calls of the setter do not set the chain: the 7th call of leaf (the first round's
    // last) does, and every write of counter from there stops.
    {"counted setter", "cm3", "CortexM3", "fixture_done", {"leaf", "", 6}, {"counter", "Write", 0}, 9},
    // A value condition on the setter (the third increment, 7 -> 8, in the first round's third
    // iteration), and a stopper count that runs only while the chain is set: every third of the
    // 17 calls of leaf from then on.
    {"conditioned setter, counted stopper", "cm3", "CortexM3", "fixture_done", {"counter == 8", "Write", 0},
     {"leaf", "", 2}, 5},
    // Both on the same access: the chain is set before the stopper is looked at, so every write
    // stops, the start-up code's copy of the initial value first.
    {"same access", "cm3", "CortexM3", "fixture_done", {"counter", "Write", 0}, {"counter", "Write", 0}, 13},
    // A masked read condition (flags bit 2, set by the first round's end) and a counted write
    // stopper: every second write of ticks after the condition first holds.
    {"masked read sets, counted write stops", "cm3", "CortexM3", "fixture_done", {"(flags & 4) == 4", "Read", 0},
     {"ticks", "Write", 2}, 1},
    // A setter that never matches: the stopper never stops.
    {"setter never matches", "cm3", "CortexM3", "fixture_done", {"default_handler", "", 0}, {"leaf", "", 0}, 0},
    // The classic core: the first data abort sets the chain; thumb_leaf stops in the last two
    // rounds.
    {"classic: abort handler sets", "arm7", "ARM7TDMI", "finished", {"dabort_handler", "", 0},
     {"thumb_leaf", "", 0}, 2},
    // A read of irqs in thumb_leaf sets the chain on its second match; writes of total stop.
    {"classic: counted read sets", "arm7", "ARM7TDMI", "finished", {"irqs", "Read", 2}, {"total", "Write", 0}, 6},
};

TEST(ChainBreakpoints, StopSequencesFollowTheChain)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        RegisterModel model(QByteArray(c.core) != "CortexM3");
        const QString elf = program(c.program);
        ASSERT_FALSE(elf.isEmpty());

        // The record: both as plain breakpoints, no counts.
        std::vector<Event> events;
        {
            ChainRun run(c.core, elf);
            DebuggerBreakpoint *setter = run.set(c.setter, 0, "Stop");
            DebuggerBreakpoint *stopper = run.set(c.stopper, 0, "Stop");
            DebuggerBreakpoint *end = run.at(c.end);
            ASSERT_TRUE(setter && stopper && end);
            for (const auto &[cycles, hit] : run.stopsUntil(end))
                events.push_back({cycles, hit.count(setter) > 0, hit.count(stopper) > 0});
        }
        std::vector<unsigned> expected;
        bool chain = false;
        int setterMatches = 0, stopperMatches = 0;
        for (const Event &e : events) {
            if (e.setter && stands(c.setter.execute(), c.setter.count, ++setterMatches))
                chain = true;
            if (e.stopper && chain && stands(c.stopper.execute(), c.stopper.count, ++stopperMatches))
                expected.push_back(e.cycles);
        }
        EXPECT_EQ(expected.size(), size_t(c.stops)) << "the record no longer gives the table's sequence";

        ChainRun run(c.core, elf);
        DebuggerBreakpoint *setter = run.set(c.setter, c.setter.count, "Set Chain");
        DebuggerBreakpoint *stopper = run.set(c.stopper, c.stopper.count, "Stop (When Chain Set)");
        DebuggerBreakpoint *end = run.at(c.end);
        ASSERT_TRUE(setter && stopper && end);
        std::vector<unsigned> actual;
        for (const auto &[cycles, hit] : run.stopsUntil(end)) {
            EXPECT_EQ(hit, std::set<DebuggerBreakpoint *>{stopper}) << "at cycle " << cycles;
            actual.push_back(cycles);
        }
        EXPECT_EQ(actual, expected);
    }
}

// One pair: a second unit of either kind is refused and the first keeps working; taking a unit
// away and putting it back clears the chain.
TEST(ChainBreakpoints, OnePairWhoseChainClearsWhenItChanges)
{
    RegisterModel model(false);
    const QString elf = program("cm3");
    ASSERT_FALSE(elf.isEmpty());
    ChainRun run("CortexM3", elf);
    EXPECT_EQ(run.debugger.getBreakActions(), (QStringList{"Stop", "Set Chain", "Stop (When Chain Set)"}));
    DebuggerBreakpoint *setter = run.set({"irq_work", "", 0}, 0, "Set Chain");
    DebuggerBreakpoint *stopper = run.set({"leaf", "", 0}, 0, "Stop (When Chain Set)");
    ASSERT_TRUE(setter && stopper);
    struct Refusal {
        const char *action;
        const char *message;
    };
    for (const Refusal &r : {Refusal{"Set Chain", "Watchpoint 1 in use"}, Refusal{"Stop (When Chain Set)",
                                                                                   "Watchpoint 0 in use"}}) {
        SCOPED_TRACE(r.action);
        try {
            run.set({"scale", "", 0}, 0, r.action);
            ADD_FAILURE() << "a second unit was accepted";
        } catch (const DebuggerBreakpointFailure &e) {
            EXPECT_EQ(e.message(), r.message);
        }
    }
    DebuggerBreakpoint *end = run.set({"fixture_done", "", 0}, 0, "Stop");
    ASSERT_TRUE(run.next(true));
    EXPECT_EQ(run.debugger.lastMatchedBreakpoints(), std::set<DebuggerBreakpoint *>{stopper});
    EXPECT_TRUE(run.sim.target->chainIsSet());
    // The setter again, where the program never goes: the chain starts clear and the program
    // runs to its end.
    run.debugger.clearBreakpoint(setter);
    EXPECT_FALSE(run.sim.target->chainIsSet());
    ASSERT_NE(run.set({"default_handler", "", 0}, 0, "Set Chain"), nullptr);
    ASSERT_TRUE(run.next(false));
    EXPECT_EQ(run.debugger.lastMatchedBreakpoints(), std::set<DebuggerBreakpoint *>{end});
}

} // namespace
