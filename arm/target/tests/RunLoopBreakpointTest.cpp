// The simulator target's run loop (go and gowait through the core's runSteps, the execution
// breakpoints found through a bitmap of 4 KiB pages) stops where a loop of single steps with
// the same breakpoint test stops: the same PCs after the same instruction counts, for
// breakpoints on functions, in the middle of a function, in another page than the loop runs
// in, and on a breakpoint added while the loop is running; the execution counts that whole block
// runs leave pending survive a run without counts.
#include "SimulatorTargetSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

using Stops = std::vector<std::pair<unsigned, unsigned>>; // (PC, cycle count) at each stop

class RunLoopBreakpoints : public ::testing::TestWithParam<const char *>
{
};

TEST_P(RunLoopBreakpoints, GoStopsWhereSingleStepsStop)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const SimCore &core = simCore(GetParam());
    QTemporaryDir dir;
    const SimProgram program = buildSimProgram(dir, core, {"recurse.c"});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    const unsigned halfword = core.cortexM ? 2 : 4;
    // Function entries, an address inside a function and one range over two instructions.
    const unsigned fib = program.symbol("fib") & ~1u, merge = program.symbol("merge") & ~1u,
                   ackermann = program.symbol("ackermann") & ~1u, range = program.symbol("range") & ~1u;
    const std::vector<std::pair<unsigned, unsigned>> breakpoints = {
        {fib, 1}, {merge + 2 * halfword, 1}, {ackermann, 1}, {range + halfword, 2 * halfword}};
    constexpr int kStops = 60;

    // With the trace and without (the latter with the Cortex-M core's code in RAM, which it
    // watches and runs as blocks of confirmed entries where no breakpoint lies in them).
    for (const bool trace : {true, false}) {
        SCOPED_TRACE(trace ? "trace on" : "trace off");
        const QString memory = core.cortexM && !trace ? QStringLiteral("RAM 0 0x40000;RAM 0x20000000 0x10000") : QString();
        // The run loop: gowait from stop to stop.
        Stops ours;
        {
            SimSession session(core, memory);
            session.connect();
            session.download(program);
            ARMSimulatorTargetInterface &t = *session.target;
            t.setTraceEnabled(trace);
            for (const auto &[address, size] : breakpoints)
                t.addBreakpoint(address, size, 0, 0xFFFFFFFFu, 0, ARMTargetInterface::BreakExecution, false);
            for (int i = 0; i < kStops && t.gowait(1000); ++i)
                ours.push_back({session.registers().getPC() & ~1u, t.cycleCount()});
        }
        // The reference: single steps, each followed by the same test by hand.
        Stops theirs;
        {
            SimSession session(core, memory);
            session.connect();
            session.download(program);
            ARMSimulatorTargetInterface &t = *session.target;
            t.setTraceEnabled(trace);
            while (theirs.size() < kStops && t.cycleCount() < 1000000) {
                // A run starts with an instruction, also at a breakpoint.
                t.step();
                const unsigned pc = session.registers().getPC() & ~1u;
                bool hit = false;
                for (const auto &[address, size] : breakpoints)
                    hit = hit || pc - address < size;
                if (hit)
                    theirs.push_back({pc, t.cycleCount()});
            }
        }
        ASSERT_GE(ours.size(), 20u);
        EXPECT_EQ(ours, theirs);
    }
}

// Data breakpoints: go stops right after the access that matches one, also where the access is
// in the middle of a straight-line run that the core dispatches as one block, as single steps
// with the matches looked at after each stop.
TEST_P(RunLoopBreakpoints, GoStopsAfterTheAccessThatMatchesADataBreakpoint)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const SimCore &core = simCore(GetParam());
    QTemporaryDir dir;
    const SimProgram program = buildSimProgram(dir, core, {"blockwatch.c"});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    const unsigned buffer = program.symbol("buffer");
    // A write of buffer[3] and a read of buffer[5] in every eighth pass.
    // Without the trace, which the core records per instruction, outside blocks.
    const auto addBreakpoints = [&](ARMSimulatorTargetInterface &t) {
        t.setTraceEnabled(false);
        t.addBreakpoint(buffer + 12, 4, 0, 0xFFFFFFFFu, 0, ARMTargetInterface::BreakDataWrite, false);
        t.addBreakpoint(buffer + 20, 4, 0, 0xFFFFFFFFu, 0, ARMTargetInterface::BreakDataRead, false);
    };
    // The code in RAM, which the core watches, so that it runs from its blocks.
    const QString memory = core.cortexM ? QStringLiteral("RAM 0 0x40000;RAM 0x20000000 0x10000") : QString();
    constexpr int kStops = 100;
    Stops ours;
    {
        SimSession session(core, memory);
        session.connect();
        session.download(program);
        ARMSimulatorTargetInterface &t = *session.target;
        addBreakpoints(t);
        for (int i = 0; i < kStops && t.gowait(1000); ++i)
            ours.push_back({session.registers().getPC() & ~1u, t.cycleCount()});
    }
    Stops theirs;
    {
        SimSession session(core, memory);
        session.connect();
        session.download(program);
        ARMSimulatorTargetInterface &t = *session.target;
        addBreakpoints(t);
        while (theirs.size() < kStops && t.cycleCount() < 1000000) {
            t.matchedBreakpoints().clear();
            t.step();
            if (!t.matchedBreakpoints().empty())
                theirs.push_back({session.registers().getPC() & ~1u, t.cycleCount()});
        }
    }
    EXPECT_EQ(ours.size(), std::size_t(kStops));
    EXPECT_EQ(ours, theirs);
}

// A breakpoint added from the UI's events while go runs (the loop already executing in its page)
// stops the run at its next execution.
TEST_P(RunLoopBreakpoints, BreakpointAddedDuringTheRunStopsIt)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const SimCore &core = simCore(GetParam());
    QTemporaryDir dir;
    const SimProgram program = buildSimProgram(dir, core, {"recurse.c"});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    SimSession session(core);
    session.connect();
    session.download(program);
    ARMSimulatorTargetInterface &t = *session.target;
    const unsigned fib = program.symbol("fib") & ~1u;
    // Into fib's recursion first, then the breakpoint on its entry from the UI hook.
    ARMBreakpoint *entry = t.addBreakpoint(fib, 1, 0, 0xFFFFFFFFu, 0, ARMTargetInterface::BreakExecution, false);
    ASSERT_TRUE(t.gowait(1000));
    t.removeBreakpoint(entry);
    unsigned addedAt = 0;
    session.host.onUpdateUI = [&] {
        if (session.host.updates == 3) {
            t.addBreakpoint(fib, 1, 0, 0xFFFFFFFFu, 0, ARMTargetInterface::BreakExecution, false);
            addedAt = t.cycleCount();
        }
    };
    t.go();
    EXPECT_GT(addedAt, 0u);
    EXPECT_EQ(session.registers().getPC() & ~1u, fib);
    EXPECT_GT(t.cycleCount(), addedAt);
    EXPECT_TRUE(t.isStopped());
}

// The Cortex-M core and the classic cores (ARM state) run a loop's blocks as a chain where no
// breakpoint lies in them: a breakpoint in the middle of a block of another page that the loop
// enters now and then, or in the middle of a block of the chain's own page, stops go where single
// steps stop. With the trace and the counts on (as the target has them), blocks record them a run
// at a time: at every stop they are those of the single steps.
class RunLoopBreakpointsInChains : public ::testing::TestWithParam<const char *>
{
protected:
    // The chain's program for the core, and the memory its code is watched in (RAM, which the
    // core runs from its blocks).
    static const char *chainProgram(const SimCore &core) { return core.cortexM ? "chainpages.S" : "armchainpages.S"; }
    static QString chainMemory(const SimCore &core)
    {
        return core.cortexM ? QStringLiteral("RAM 0 0x40000;RAM 0x20000000 0x10000") : QString();
    }
};

TEST_P(RunLoopBreakpointsInChains, GoStopsWhereSingleStepsStop)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const SimCore &core = simCore(GetParam());
    QTemporaryDir dir;
    const SimProgram program = buildSimProgram(dir, core, {chainProgram(core)});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    const unsigned inside = program.symbol("inside") & ~1u, later = program.symbol("later") & ~1u,
                   detour = program.symbol("detour") & ~1u, chained = program.symbol("chained") & ~1u;
    ASSERT_NE(chained >> 12, detour >> 12) << "the two parts lie in different pages";
    const unsigned size = core.cortexM ? 2 : 4;
    const QString memory = chainMemory(core);
    const struct {
        const char *name;
        unsigned address;
        bool bookkeeping; // trace and counts on
    } cases[] = {{"in the other page", later, false},
                 {"in the chain's page", inside, false},
                 {"in the other page, trace and counts", later, true},
                 {"in the chain's page, trace and counts", inside, true}};
    constexpr int kStops = 40;
    // At each stop: the PC, the count, and (with the bookkeeping) the trace and the counts.
    using Seen = std::vector<std::pair<Stops, std::pair<QList<std::uint32_t>, std::map<std::uint32_t, std::uint32_t>>>>;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto stops = [&](bool single) {
            Seen found;
            SimSession session(core, memory);
            session.connect();
            session.download(program);
            ARMSimulatorTargetInterface &t = *session.target;
            t.setTraceEnabled(c.bookkeeping);
            t.simulator()->m_countEnabled = c.bookkeeping;
            const auto seen = [&] {
                ARMInstructionSetSimulatorWithRegisters &sim = *t.simulator();
                found.push_back({{{session.registers().getPC() & ~1u, t.cycleCount()}},
                                 {sim.m_trace.toList(), sim.m_counts.toMap()}});
            };
            if (!single) {
                t.addBreakpoint(c.address, size, 0, 0xFFFFFFFFu, 0, ARMTargetInterface::BreakExecution, false);
                for (int i = 0; i < kStops && t.gowait(1000); ++i)
                    seen();
                return found;
            }
            while (found.size() < kStops && t.cycleCount() < 1000000) {
                t.step();
                if ((session.registers().getPC() & ~1u) == c.address)
                    seen();
            }
            return found;
        };
        const Seen ours = stops(false);
        EXPECT_EQ(ours.size(), std::size_t(kStops));
        EXPECT_EQ(ours, stops(true));
    }
}

// The cores keep what the target's breakpoint test said of a chain's blocks from run to run
// while the breakpoints stay as they are: a breakpoint added from the UI's events while go runs
// the chain, in the middle of a block of the chain's page or of the other one, stops go the first
// time the pc reaches it after it was added, where single steps stop; removed again, it lets the
// next run go on to the program's end. With the trace and counts as the target has them, and
// without.
TEST_P(RunLoopBreakpointsInChains, BreakpointAddedDuringTheRunStopsWhereSingleStepsStop)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const SimCore &core = simCore(GetParam());
    QTemporaryDir dir;
    const SimProgram program = buildSimProgram(dir, core, {chainProgram(core)});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    const unsigned inside = program.symbol("inside") & ~1u, later = program.symbol("later") & ~1u,
                   finished = program.symbol("finished") & ~1u;
    const unsigned size = core.cortexM ? 2 : 4;
    const QString memory = chainMemory(core);
    for (const unsigned address : {inside, later}) {
        for (const bool bookkeeping : {false, true}) {
            SCOPED_TRACE(address == inside ? "in the chain's page" : "in the other page");
            SCOPED_TRACE(bookkeeping ? "trace and counts" : "no bookkeeping");
            // go, the breakpoint added at the 20th update of the UI (some 6,000 instructions
            // into the program's 30,000); then removed, and a second go stops at the program's
            // exit trap.
            unsigned addedAt = 0;
            Stops ours;
            {
                SimSession session(core, memory);
                session.connect();
                session.download(program);
                ARMSimulatorTargetInterface &t = *session.target;
                t.setTraceEnabled(bookkeeping);
                t.simulator()->m_countEnabled = bookkeeping;
                t.addBreakpoint(finished, size, 0, 0xFFFFFFFFu, 0, ARMTargetInterface::BreakExecution, false);
                ARMBreakpoint *added = nullptr;
                session.host.onUpdateUI = [&] {
                    if (session.host.updates == 20) {
                        added = t.addBreakpoint(address, size, 0, 0xFFFFFFFFu, 0,
                                                ARMTargetInterface::BreakExecution, false);
                        addedAt = t.cycleCount();
                    }
                };
                t.go();
                ours.push_back({session.registers().getPC() & ~1u, t.cycleCount()});
                ASSERT_NE(added, nullptr);
                session.host.onUpdateUI = nullptr;
                t.removeBreakpoint(added);
                t.go();
                EXPECT_EQ(session.registers().getPC() & ~1u, finished) << "the program ran to its end";
            }
            // Single steps up to the count where the breakpoint was added, then to its address.
            Stops theirs;
            {
                SimSession session(core, memory);
                session.connect();
                session.download(program);
                ARMSimulatorTargetInterface &t = *session.target;
                while (t.cycleCount() < addedAt)
                    t.step();
                do
                    t.step();
                while ((session.registers().getPC() & ~1u) != address && t.cycleCount() < 1000000);
                theirs.push_back({session.registers().getPC() & ~1u, t.cycleCount()});
            }
            EXPECT_GT(addedAt, 0u);
            EXPECT_EQ(ours, theirs);
        }
    }
}

// The classic cores without Thumb-2 run ARM-state blocks from their view of plain memory
// where no breakpoint lies in them: go stops at execution breakpoints in the middle of blocks
// and after the accesses that match data breakpoints where single steps stop, and at each stop
// the registers, the program's data, the trace and the counts (with the bookkeeping on, as the
// target has it, or off) are those of the single steps. turns.c's loops are blocks that branch
// back to their own start (they turn again at once, their runs recorded together) and store
// into a table beside the code in its 4 KiB write grain (which the view's write table leaves
// out).
class ClassicRunLoopBlocks : public ::testing::TestWithParam<const char *>
{
};

TEST_P(ClassicRunLoopBlocks, GoStopsWithTheStateOfSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const SimCore &core = simCore(GetParam());
    QTemporaryDir dir;
    const SimProgram recurse = buildSimProgram(dir, core, {"recurse.c"}, QStringLiteral("recurse"));
    ASSERT_TRUE(recurse.ok) << recurse.error.toStdString();
    const SimProgram watch = buildSimProgram(dir, core, {"blockwatch.c"}, QStringLiteral("watch"));
    ASSERT_TRUE(watch.ok) << watch.error.toStdString();
    const SimProgram turns = buildSimProgram(dir, core, {"turns.c"}, QStringLiteral("turns"));
    ASSERT_TRUE(turns.ok) << turns.error.toStdString();
    const unsigned X = ARMTargetInterface::BreakExecution, W = ARMTargetInterface::BreakDataWrite,
                   R = ARMTargetInterface::BreakDataRead;
    const unsigned merge = recurse.symbol("merge"), buffer = watch.symbol("buffer");
    const unsigned visit = turns.symbol("visit");
    const struct {
        const char *name;
        const SimProgram &program;
        unsigned address, size, flags;
        bool bookkeeping;
        const char *data; // the first symbol of the data compared (up to _ebss)
    } cases[] = {{"inside merge", recurse, merge + 12, 4, X, false, "_sbss"},
                 {"inside merge, trace and counts", recurse, merge + 12, 4, X, true, "_sbss"},
                 {"a write of buffer[3]", watch, buffer + 12, 4, W, false, "_sbss"},
                 {"a read of buffer[5], trace and counts", watch, buffer + 20, 4, R, true, "_sbss"},
                 {"after the turns", turns, visit + 4, 4, X, false, "table"},
                 {"after the turns, trace and counts", turns, visit + 4, 4, X, true, "table"}};
    constexpr int kStops = 30;
    struct Stop {
        std::vector<unsigned> registers, data;
        QList<std::uint32_t> trace;
        std::map<std::uint32_t, std::uint32_t> counts;
        bool operator==(const Stop &) const = default;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned from = c.program.symbol(c.data), to = c.program.symbol("_ebss");
        const auto stops = [&](bool single) {
            std::vector<Stop> found;
            SimSession session(core);
            session.connect();
            session.download(c.program);
            ARMSimulatorTargetInterface &t = *session.target;
            t.setTraceEnabled(c.bookkeeping);
            t.simulator()->m_countEnabled = c.bookkeeping;
            t.addBreakpoint(c.address, c.size, 0, 0xFFFFFFFFu, 0, c.flags, false);
            const auto seen = [&] {
                Stop stop;
                for (unsigned n = 0; n < ARMRegisters::numberOfRegisterSlots; ++n)
                    stop.registers.push_back(session.registers().getRegister(ARMRegisters::Register(n)));
                stop.registers.push_back(t.cycleCount());
                for (unsigned a = from; a < to; a += 4)
                    stop.data.push_back(session.word(a));
                stop.trace = t.simulator()->m_trace.toList();
                stop.counts = t.simulator()->m_counts.toMap();
                found.push_back(stop);
            };
            if (!single) {
                for (int i = 0; i < kStops && t.gowait(1000); ++i)
                    seen();
                return found;
            }
            while (int(found.size()) < kStops && t.cycleCount() < 2000000) {
                t.matchedBreakpoints().clear();
                t.step();
                const unsigned pc = session.registers().getPC();
                if (c.flags == X ? pc - c.address < c.size : !t.matchedBreakpoints().empty())
                    seen();
            }
            return found;
        };
        const std::vector<Stop> ours = stops(false);
        EXPECT_EQ(ours.size(), std::size_t(kStops));
        EXPECT_TRUE(ours == stops(true));
    }
}

// Whole block runs are added to the execution counts only when something reads them: runs
// with the counts on leave them pending, and a run with the counts off that makes its blocks
// anew (a debugger write over the code) must not lose them.
class PendingBlockRuns : public ::testing::TestWithParam<const char *>
{
};

TEST_P(PendingBlockRuns, SurviveBlocksMadeAnewByARunWithoutCounts)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const SimCore &core = simCore(GetParam());
    QTemporaryDir dir;
    const SimProgram program = buildSimProgram(dir, core, {"turns.c"}, QStringLiteral("turns"));
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    const unsigned visit = program.symbol("visit") & ~1u, main = program.symbol("main") & ~1u;
    // The counts after two stops at visit, read there (read) or after a third run with the
    // counts off and the code rewritten with what it holds before it.
    const auto counts = [&](bool read) {
        SimSession session(core);
        session.connect();
        session.download(program);
        ARMSimulatorTargetInterface &t = *session.target;
        t.simulator()->m_countEnabled = true;
        t.addBreakpoint(visit, 2, 0, 0xFFFFFFFFu, 0, ARMTargetInterface::BreakExecution, false);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(t.gowait(1000));
        if (read)
            return t.getCounts();
        t.simulator()->m_countEnabled = false;
        for (const unsigned from : {visit, main})
            for (unsigned at = from; at < from + 32; at += 4)
                t.pokeWord(at, unsigned(t.peekWord(at)));
        EXPECT_TRUE(t.gowait(1000));
        EXPECT_EQ(session.registers().getPC() & ~1u, visit);
        return t.getCounts();
    };
    const ARMTargetInterface::ExecutionCounts atTheStop = counts(true);
    EXPECT_GT(atTheStop.size(), 20u);
    EXPECT_EQ(counts(false), atTheStop);
}

INSTANTIATE_TEST_SUITE_P(Cores, PendingBlockRuns, ::testing::Values("CortexM3", "ARM926EJS"),
                         [](const auto &info) { return std::string(info.param); });

INSTANTIATE_TEST_SUITE_P(Cores, ClassicRunLoopBlocks, ::testing::Values("ARM7TDMI", "ARM926EJS", "ARM1136JS"),
                         [](const auto &info) { return std::string(info.param); });

INSTANTIATE_TEST_SUITE_P(Cores, RunLoopBreakpointsInChains, ::testing::Values("CortexM3", "ARM926EJS"),
                         [](const auto &info) { return std::string(info.param); });

INSTANTIATE_TEST_SUITE_P(Cores, RunLoopBreakpoints, ::testing::Values("CortexM3", "ARM7TDMI", "ARM926EJS"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
