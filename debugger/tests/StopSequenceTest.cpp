// Stop sequences on the simulator target: data breakpoints (write, read, a value condition)
// stop on the same accesses as gdb's watch and rwatch on qemu, and ignore counts pass over
// the hits an uncounted run makes, count by count.
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "arm/target/tests/SimulatorTargetSupport.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "debugger/tests/SessionSupport.h"

#include <gtest/gtest.h>

using namespace session;

namespace {

struct SimRun : SimulatorDebugSession {
    explicit SimRun(const QString &elf) : SimulatorDebugSession("CortexM3", elf) {}

    // The next stop's pc and the sp of frame 0, after running (or starting).
    bool next(bool first, unsigned &pc, unsigned &sp)
    {
        const bool stopped = resume(first);
        pc = sim.target->registers2()->getPC();
        sp = sim.target->registers2()->getSP();
        return stopped && !debugger.lastMatchedBreakpoints().empty();
    }
};

TEST(StopSequence, DataBreakpointsStopWhereGdbWatchpointsDo)
{
    RegisterModel model(false);
    const QString elf = program("cm3");
    ASSERT_FALSE(elf.isEmpty());
    struct Case {
        const char *expression;
        const char *trigger;
        const char *gdb;
        int stops;
    };
    const Case cases[] = {
        {"counter", "Write", "watch counter", 8},
        {"counter", "Read", "rwatch counter", 8},
        {"counter == 8", "Write", "watch counter if counter == 8", 1},
        // gdb reports a write watchpoint only when the value changes: flags changes once.
        {"(flags & 4) == 4", "Write", "watch flags if (flags & 4) == 4", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expression);
        const std::vector<StopRecord> theirs = recordWithGdb(elf, cortexM3Board(), {c.gdb}, c.stops);
        ASSERT_EQ(theirs.size(), size_t(c.stops));
        SimRun run(elf);
        ASSERT_NE(run.debugger.setBreakpoint(ExpressionContext{}, c.expression, c.trigger, 0, false, false, "Stop",
                                             QString()),
                  nullptr);
        for (int n = 0; n < c.stops; ++n) {
            unsigned pc = 0, sp = 0;
            ASSERT_TRUE(run.next(n == 0, pc, sp)) << "stop " << n;
            EXPECT_EQ(pc, theirs[n].pc) << "stop " << n;
            EXPECT_EQ(sp, theirs[n].registers.at("sp")) << "stop " << n;
        }
    }
}

TEST(StopSequence, IgnoreCountsPassOverHits)
{
    RegisterModel model(false);
    const QString elf = program("cm3");
    ASSERT_FALSE(elf.isEmpty());
    // The uncounted run: every hit of leaf's breakpoint, told apart by the stack.
    std::vector<unsigned> all;
    {
        SimRun run(elf);
        ASSERT_NE(run.debugger.setBreakpoint(ExpressionContext{}, "leaf", QString(), 0, false, false, "Stop", QString()),
                  nullptr);
        for (int n = 0; n < 12; ++n) {
            unsigned pc = 0, sp = 0;
            ASSERT_TRUE(run.next(n == 0, pc, sp));
            all.push_back(sp ^ run.sim.target->registers2()->getRegister(ARMRegisters::r0) << 24);
        }
    }
    // A count of k ignores k hits, stops at the next, and starts again.
    for (int count : {1, 2, 3}) {
        SCOPED_TRACE(count);
        SimRun run(elf);
        ASSERT_NE(run.debugger.setBreakpoint(ExpressionContext{}, "leaf", QString(), count, false, false, "Stop",
                                             QString()),
                  nullptr);
        for (size_t hit = size_t(count); hit < all.size(); hit += size_t(count) + 1) {
            unsigned pc = 0, sp = 0;
            ASSERT_TRUE(run.next(hit == size_t(count), pc, sp));
            EXPECT_EQ(sp ^ run.sim.target->registers2()->getRegister(ARMRegisters::r0) << 24, all[hit]) << hit;
        }
    }
}

} // namespace

namespace {

// Vector catch on the simulator: each enabled ARMv7-M fault stops the program at its handler
// under the fault's name, and the call stack goes through the exception frame to the function
// that faulted.
TEST(StopSequence, VectorCatchStopsOnEachFaultByName)
{
    RegisterModel model(false);
    const QString elf = program("cm3faults");
    ASSERT_FALSE(elf.isEmpty());
    struct Case {
        int which;
        const char *exception;
        const char *function;
        const char *marker;
        int below; // the faulting instruction's line below the marker's
    };
    const Case cases[] = {
        {1, "UsageFault_CheckingError", "divide", "divide */", 0},
        {2, "BusFault", "bus_load", "bus-load", 0},
        // gcc gives the inline instruction the row of the line before it (the brace).
        {3, "HardFault", "undefined", "undefined */", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.exception);
        SimRun run(elf);
        for (const auto &[name, byDefault] : run.debugger.getExceptionTypes(1))
            run.debugger.setExceptionEnabled(name, name != QLatin1String("Reset"));
        run.sim.target->pokeUint32(run.debugger.getElfDwarfFile(0u)->elfFile->findSymbol("which")->value(),
                                   unsigned(c.which));
        ASSERT_TRUE(run.resume(true));
        EXPECT_EQ(run.debugger.lastMatchedException(), c.exception);
        const std::vector<FrameRecord> frames = framesOf(run.debugger);
        ASSERT_GE(frames.size(), 3u);
        EXPECT_EQ(frames[0].function, "default_handler");
        EXPECT_EQ(frames[1].function, c.function);
        EXPECT_EQ(frames[1].line, lineOf("cm3faults.c", c.marker) - c.below);
        EXPECT_EQ(frames[2].function, "main");
    }
}

} // namespace

namespace {

// A breakpoint on the PendSV handler's first instruction stops there once per entry, both when
// the program pends the exception (taken between instructions) and when it is raised by hand
// at a stop (taken as the next step starts): at each stop irq_work has run once per entry
// before it, and the handler's caller is the function the entry interrupted.
TEST(StopSequence, HandlerBreakpointStopsOncePerEntry)
{
    RegisterModel model(false);
    const QString elf = program("cm3");
    ASSERT_FALSE(elf.isEmpty());
    struct Case {
        const char *name;
        bool byHand; // PendSV raised at leaf's first stop, besides the program's three
        std::vector<const char *> callers;
    };
    const Case cases[] = {
        {"pended by the program", false, {"raise_pendsv", "raise_pendsv", "raise_pendsv"}},
        {"raised by hand", true, {"leaf", "raise_pendsv", "raise_pendsv", "raise_pendsv"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimRun run(elf);
        const unsigned ticks = run.symbol("ticks");
        DebuggerBreakpoint *handler =
            run.debugger.setBreakpoint(ExpressionContext{}, "PendSV_Handler", QString(), 0, false, false, "Stop", QString());
        DebuggerBreakpoint *end =
            run.debugger.setBreakpoint(ExpressionContext{}, "fixture_done", QString(), 0, false, false, "Stop", QString());
        ASSERT_TRUE(handler && end);
        unsigned pc = 0, sp = 0;
        bool first = true;
        if (c.byHand) {
            DebuggerBreakpoint *leaf =
                run.debugger.setBreakpoint(ExpressionContext{}, "leaf", QString(), 0, false, false, "Stop", QString());
            ASSERT_TRUE(run.next(true, pc, sp));
            run.debugger.clearBreakpoint(leaf);
            run.sim.target->raiseInterrupt(14);
            first = false;
        }
        QStringList callers;
        for (int n = 0; n < 10; ++n) {
            ASSERT_TRUE(run.next(first, pc, sp));
            first = false;
            if (run.debugger.lastMatchedBreakpoints().count(end))
                break;
            // Past the handler's prologue, at its first line (gdb's "break PendSV_Handler").
            EXPECT_EQ(pc, run.debugger.getLineAddress(QString(), Path(QStringLiteral(DRAVO_TEST_DATA "/session/cm3.c")),
                                                      lineOf("cm3.c", "handler-call")));
            EXPECT_EQ(run.sim.target->peekUint32(ticks), unsigned(callers.size())) << "entry " << n;
            const std::vector<FrameRecord> frames = framesOf(run.debugger);
            ASSERT_GE(frames.size(), 2u);
            EXPECT_EQ(frames[0].function, "PendSV_Handler");
            callers << frames[1].function;
        }
        QStringList expected;
        for (const char *f : c.callers)
            expected << f;
        EXPECT_EQ(callers, expected);
    }
}

} // namespace

namespace {

// Vector catch of an exception that is entered as a step starts (raised by hand here, or by
// the memory plug-in's poll) stops at the handler before its first instruction runs: no cycle
// passes between the stop at leaf and the caught entry.
TEST(StopSequence, VectorCatchOfARaisedExceptionStopsBeforeTheHandler)
{
    RegisterModel model(false);
    const QString elf = program("cm3");
    ASSERT_FALSE(elf.isEmpty());
    SimRun run(elf);
    ASSERT_NE(run.debugger.setBreakpoint(ExpressionContext{}, "leaf", QString(), 0, false, false, "Stop", QString()),
              nullptr);
    unsigned pc = 0, sp = 0;
    ASSERT_TRUE(run.next(true, pc, sp));
    for (const auto &[name, byDefault] : run.debugger.getExceptionTypes(1))
        run.debugger.setExceptionEnabled(name, name != QLatin1String("Reset"));
    const unsigned cycles = run.sim.target->cycleCount();
    run.sim.target->raiseInterrupt(3);
    ASSERT_TRUE(run.resume(false));
    EXPECT_EQ(run.debugger.lastMatchedException(), "HardFault");
    EXPECT_EQ(run.sim.target->registers2()->getPC(), run.symbol("default_handler") & ~1u);
    EXPECT_EQ(run.sim.target->cycleCount(), cycles) << "the handler's first instruction ran";
    // What stops next is no catch: a single step, and (after a second catch) a breakpoint past
    // the handler's first instruction.
    run.sim.target->step();
    EXPECT_EQ(run.debugger.lastMatchedException(), QString()) << "after a step";
    run.sim.target->raiseInterrupt(3);
    run.sim.target->step();
    ASSERT_EQ(run.debugger.lastMatchedException(), "HardFault");
    ASSERT_NE(run.debugger.createBreakpoint(false, ARMDebugger::Execute, (run.symbol("default_handler") & ~1u) + 2, 1,
                                            0, 0xFFFFFFFF, false, 0, false, "Stop"),
              nullptr);
    ASSERT_TRUE(run.next(false, pc, sp));
    EXPECT_EQ(run.debugger.lastMatchedException(), QString()) << "at a breakpoint";
}

} // namespace
