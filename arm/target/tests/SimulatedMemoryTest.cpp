// Simulated memory behind the simulator target: data-breakpoint matching (kinds, ranges,
// inversion, values and masks by access size, ignore counts), the alignment rules of each core
// kind, the debugger's accesses (fill of refused reads, texts of refused writes, no matching),
// refused loads turned into the core's abort or BusFault, interrupts from the plug-in, the core's
// own system-register accesses kept out of the data breakpoints, and a debug access made from
// the UI's events while the run loop runs.
#include "SimulatorTargetSupport.h"

#include "arm/target/ARMSimulatorCores.h"
#include "foundation/HException.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dravo::test;

namespace {

constexpr unsigned R = ARMTargetInterface::BreakDataRead;
constexpr unsigned W = ARMTargetInterface::BreakDataWrite;
constexpr unsigned I = ARMTargetInterface::BreakInverted;

struct Access {
    unsigned address;
    unsigned value;
    unsigned size;
    bool read;
};

} // namespace

// Each row: one breakpoint and a sequence of accesses; the pattern says which accesses hit.
TEST(SimulatedMemory, DataBreakpointMatching)
{
    SimSession session(simCore("CortexM3"));
    session.connect();
    ARMSimulatorTargetInterface &t = *session.target;
    struct Case {
        const char *name;
        unsigned address, size, value, mask;
        int ignore;
        unsigned flags;
        std::vector<Access> accesses;
        const char *hits;
    };
    const Case cases[] = {
        {"read kind only", 0x2000, 4, 0, 0xFFFFFFFFu, 0, R,
         {{0x2000, 1, 4, true}, {0x2000, 1, 4, false}, {0x2003, 1, 1, true}, {0x2004, 1, 4, true}}, "1010"},
        {"write kind only", 0x2000, 4, 0, 0xFFFFFFFFu, 0, W,
         {{0x2000, 1, 4, true}, {0x2000, 1, 4, false}}, "01"},
        {"both kinds", 0x2000, 4, 0, 0xFFFFFFFFu, 0, R | W,
         {{0x2000, 1, 4, true}, {0x2000, 1, 4, false}}, "11"},
        {"first byte only is tested", 0x2000, 4, 0, 0xFFFFFFFFu, 0, R,
         {{0x1FFE, 1, 4, true}, {0x1FFF, 1, 2, true}}, "00"},
        {"value, mask 0, word", 0x2000, 4, 0x12345678, 0, 0, R,
         {{0x2000, 0x12345678, 4, true}, {0x2000, 0x00000078, 4, true}}, "10"},
        {"value, masked low byte", 0x2000, 4, 0x12345678, 0xFFFFFF00u, 0, R,
         {{0x2000, 0x12345678, 4, true}, {0x2000, 0x00000078, 4, true}, {0x2000, 0x79, 4, true}}, "110"},
        {"value by size: byte and halfword", 0x2000, 4, 0x12345678, 0, 0, R,
         {{0x2000, 0x78, 1, true}, {0x2000, 0x5678, 2, true}, {0x2000, 0x56, 1, true}}, "110"},
        {"ignore count 3", 0x2000, 4, 0, 0xFFFFFFFFu, 3, W,
         {{0x2000, 0, 4, false}, {0x2000, 0, 4, false}, {0x2000, 0, 4, false}, {0x2000, 0, 4, false},
          {0x2000, 0, 4, false}, {0x2000, 0, 4, false}, {0x2000, 0, 4, false}}, "0010010"},
        {"ignore count 1", 0x2000, 4, 0, 0xFFFFFFFFu, 1, W,
         {{0x2000, 0, 4, false}, {0x2000, 0, 4, false}}, "11"},
        {"inverted range", 0x2000, 4, 0, 0xFFFFFFFFu, 0, R | I,
         {{0x1FFC, 0, 4, true}, {0x2000, 0, 4, true}, {0x2003, 0, 1, true}, {0x2004, 0, 4, true}}, "1001"},
        {"range end wraps nothing", 0xFFFFFFF0u, 0x10, 0, 0xFFFFFFFFu, 0, R,
         {{0xFFFFFFFFu, 0, 1, true}, {0, 0, 1, true}}, "10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ARMBreakpoint *b = t.addBreakpoint(c.address, c.size, c.value, c.mask, c.ignore, c.flags, false);
        std::string got;
        for (const Access &a : c.accesses) {
            t.matchedBreakpoints().clear();
            t.matchDataBreakpoints(a.address, a.value, a.size, a.read);
            got += t.matchedBreakpoints().count(b) ? '1' : '0';
        }
        EXPECT_EQ(got, c.hits);
        t.removeBreakpoint(b);
    }
    // Two breakpoints hit by one access are both recorded, each once.
    ARMBreakpoint *a = t.addBreakpoint(0x2000, 8, 0, 0xFFFFFFFFu, 0, R, false);
    ARMBreakpoint *b = t.addBreakpoint(0x2004, 4, 0, 0xFFFFFFFFu, 0, R | W, false);
    t.matchedBreakpoints().clear();
    t.matchDataBreakpoints(0x2004, 0, 4, true);
    t.matchDataBreakpoints(0x2004, 0, 4, true);
    EXPECT_EQ(t.matchedBreakpoints(), (ARMBreakpoints::Set{a, b}));
}

// Unaligned execution accesses: the classic core reads the aligned word (v5TE) or the four
// bytes at the address when v6 has CP15 U set; Cortex-M v6-M reads aligned, v7-M byte-wise.
// The data breakpoint sees the address that was used. Debugger reads match nothing.
TEST(SimulatedMemory, AlignmentRulesAndWhatTheBreakpointSees)
{
    struct Case {
        const char *core;
        const char *coreType; // a core of the architecture
        const char *architecture;
        bool unalignedBit;
        unsigned expectedValue;
        unsigned matchedAt;
    };
    // Memory from 0x1000: 00 11 22 33 44 55 66 77 (little-endian).
    const Case cases[] = {
        {"ARM7TDMI", "ARM926EJ-S", "v5TE", false, 0x33221100u, 0x1000},
        {"ARM1136JS", "ARM1136J-S", "v6", false, 0x33221100u, 0x1000},
        {"ARM1136JS", "ARM1136J-S", "v6", true, 0x55443322u, 0x1002},
        {"CortexM3", "Cortex-M0", "v6M", false, 0x33221100u, 0x1000},
        {"CortexM3", "Cortex-M3", "v7M", false, 0x55443322u, 0x1002},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.core) + " " + c.architecture + (c.unalignedBit ? " U" : ""));
        SimSession session(simCore(c.core), "RAM 0 0x10000");
        session.project.set("arm_architecture", QLatin1String(c.architecture));
        session.project.set("arm_core_type", QLatin1String(c.coreType));
        session.connect();
        ARMSimulatorTargetInterface &t = *session.target;
        const unsigned char bytes[] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
        t.pokeBytes(0x1000, 8, bytes);
        if (c.unalignedBit)
            t.setCPRegister(15, 0, 0, 1, 0, 1u << 22);
        ARMBreakpoint *at1000 = t.addBreakpoint(0x1000, 1, 0, 0xFFFFFFFFu, 0, R, false);
        ARMBreakpoint *at1002 = t.addBreakpoint(0x1002, 1, 0, 0xFFFFFFFFu, 0, R, false);
        // A debugger read first: no match.
        EXPECT_EQ(t.peekWord(0x1000), 0x33221100u);
        EXPECT_TRUE(t.matchedBreakpoints().empty());
        unsigned value;
        if (auto *arm = dynamic_cast<ARMBaseSimulator *>(t.simulator()))
            value = arm->executePeekWord(0x1002);
        else {
            auto *cm = dynamic_cast<CM3BaseSimulator *>(t.simulator());
            cm->m_instruction = 0x6800; // LDR r0, [r0]: a load that may be unaligned
            value = cm->executePeekWord(0x1002);
        }
        EXPECT_EQ(value, c.expectedValue);
        EXPECT_EQ(t.matchedBreakpoints(), (ARMBreakpoints::Set{c.matchedAt == 0x1000 ? at1000 : at1002}));
    }
}

// An unaligned LDR on ARMv6 loads the four bytes at the address when CP15 U is set, and with U
// clear the aligned word rotated by the address's low bits, as ARMv4T and ARMv5TE do.
TEST(SimulatedMemory, UnalignedWordLoadsOnARMv6FollowTheUBit)
{
    struct Case {
        bool unalignedBit;
        unsigned address;
        unsigned expected;
    };
    // Memory from 0x1000: 00 11 22 33 44 55 66 77 (little-endian).
    const Case cases[] = {
        {false, 0x1000, 0x33221100u}, {false, 0x1001, 0x00332211u}, {false, 0x1002, 0x11003322u},
        {false, 0x1003, 0x22110033u}, {true, 0x1002, 0x55443322u},  {true, 0x1003, 0x66554433u},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.unalignedBit ? "U set, " : "U clear, ") + std::to_string(c.address));
        SimSession session(simCore("ARM1136JS"), "RAM 0 0x10000");
        session.connect();
        ARMSimulatorTargetInterface &t = *session.target;
        const unsigned char code[] = {0x00, 0x00, 0x91, 0xE5}; // LDR r0, [r1]
        t.pokeBytes(0x100, 4, code);
        const unsigned char bytes[] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
        t.pokeBytes(0x1000, 8, bytes);
        if (c.unalignedBit)
            t.setCPRegister(15, 0, 0, 1, 0, 1u << 22);
        session.registers().setRegister(ARMRegisters::r1, c.address);
        session.registers().setPC(0x100);
        t.step();
        EXPECT_EQ(session.registers().getPC(), 0x104u);
        EXPECT_EQ(session.registers().getRegister(ARMRegisters::r0), c.expected) << std::hex
            << session.registers().getRegister(ARMRegisters::r0);
    }
}

// Refused debugger reads fill with 0xCD and raise nothing; refused writes name the address(es).
TEST(SimulatedMemory, RefusedDebuggerAccesses)
{
    for (const char *coreName : {"CortexM3", "ARM926EJS"}) {
        SCOPED_TRACE(coreName);
        SimSession session(simCore(coreName), "RAM 0x1000 0x100");
        session.connect();
        ARMSimulatorTargetInterface &t = *session.target;
        EXPECT_EQ(t.peekWord(0x100), 0xCDCDCDCDu);
        EXPECT_EQ(t.peekUint16(0x100), 0xCDCDu);
        unsigned char buffer[6] = {};
        t.peekBytes(0x10FE, 6, buffer); // runs off the region's end: refused as a whole
        EXPECT_TRUE(std::all_of(std::begin(buffer), std::end(buffer), [](unsigned char b) { return b == 0xCD; }));
        const unsigned char four[4] = {1, 2, 3, 4};
        EXPECT_EQ(errorOf([&] { t.pokeBytes(0x100, 4, four); }), "Simulator memory write 0x00000100-0x00000103 failed");
        EXPECT_EQ(errorOf([&] { t.pokeWord(0x104, 1); }), "Simulator memory write word 0x00000104 failed");
        EXPECT_EQ(errorOf([&] { t.pokeUint16(0x10FF, 1); }), "Simulator memory write short 0x000010ff failed");
        t.pokeBytes(0x1000, 4, four);
        EXPECT_EQ(t.peekWord(0x1000), 0x04030201u);
    }
}

// A load from an address no memory answers enters the data abort (FSR and FAR in CP15 c5/c6,
// the faulting instruction's address in LR - 8) on a classic core, and a fault on Cortex-M
// (BusFault escalated to HardFault with CFSR's precise bus error and BFAR valid).
TEST(SimulatedMemory, RefusedLoadEntersTheAbortOrBusFault)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    for (const char *coreName : {"ARM7TDMI", "ARM926EJS", "CortexM3"}) {
        SCOPED_TRACE(coreName);
        const SimCore &core = simCore(coreName);
        QTemporaryDir dir;
        SimSession session(core);
        const SimProgram program = session.start(dir, {"fault.c"});
        ASSERT_TRUE(program.ok) << program.error.toStdString();
        ASSERT_TRUE(session.runToFinished(program));
        const unsigned result = program.symbol("result");
        EXPECT_EQ(session.word(result), 1u);
        EXPECT_EQ(session.word(result + 8), 0u) << "the program stopped at the fault";
        if (core.cortexM) {
            EXPECT_EQ(session.word(program.symbol("fault_count")), 1u);
            const unsigned cfsr = session.word(program.symbol("fault_cfsr"));
            EXPECT_EQ(cfsr & 0x8200u, 0x8200u) << std::hex << cfsr;
            EXPECT_EQ(session.word(0xE000ED38), 0x30000000u) << "BFAR";
        } else {
            const unsigned info = program.symbol("abort_info");
            EXPECT_EQ(session.word(info) & 0xF, 0x8u) << "external abort";
            EXPECT_EQ(session.word(info + 4), 0x30000000u);
            const unsigned pc = session.word(info + 8);
            EXPECT_GT(pc, program.symbol("main"));
            EXPECT_LT(pc, program.symbol("main") + 0x40);
        }
    }
}

// IRQs that the plug-in raises every 500 cycles reach the classic core's handler.
TEST(SimulatedMemory, PluginInterruptsRunTheHandler)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const SimCore &core = simCore("ARM7TDMI");
    QTemporaryDir dir;
    const SimProgram program = buildSimProgram(dir, core, {"irq.c"});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    SimSession session(core, "RAM 0 0x100000;IRQ 500");
    session.connect();
    session.download(program);
    ASSERT_TRUE(session.runToFinished(program));
    EXPECT_EQ(session.word(program.symbol("result")), 5u);
    EXPECT_EQ(session.word(program.symbol("result") + 4), 1u);
    // Without the IRQ item the program would wait for ever.
    SimSession quiet(core);
    quiet.connect();
    quiet.download(program);
    EXPECT_FALSE(quiet.runToFinished(program, 200));
}

// A read breakpoint on ICSR and a write breakpoint on SHCSR: the core reads ICSR and writes
// SHCSR at every SysTick exception, yet only the program's own read of ICSR stops the run.
TEST(SimulatedMemory, CoreSystemRegisterAccessesMatchNoBreakpoint)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const SimCore &core = simCore("CortexM3");
    QTemporaryDir dir;
    SimSession session(core);
    const SimProgram program = session.start(dir, {"icsr.c"});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    ARMSimulatorTargetInterface &t = *session.target;
    ARMBreakpoint *icsr = t.addBreakpoint(0xE000ED04, 4, 0, 0xFFFFFFFFu, 0, R, false);
    ARMBreakpoint *shcsr = t.addBreakpoint(0xE000ED24, 4, 0, 0xFFFFFFFFu, 0, W, false);
    ARMBreakpoint *vtor = t.addBreakpoint(0xE000ED08, 4, 0, 0xFFFFFFFFu, 0, R, false);
    ASSERT_TRUE(t.gowait(5000));
    EXPECT_EQ(t.matchedBreakpoints(), (ARMBreakpoints::Set{icsr}));
    EXPECT_EQ(session.word(program.symbol("ticks")), 4u);
    t.removeBreakpoint(icsr);
    t.removeBreakpoint(shcsr);
    t.removeBreakpoint(vtor);
    ASSERT_TRUE(session.runToFinished(program));
    EXPECT_EQ(session.word(program.symbol("result")), 4u);
}

// Every 300 instructions the run loop lets the UI process its events; a view reading memory
// there brackets the read with a debug access. The run goes on in the same loop: no nested
// run loop, however many accesses are made.
TEST(SimulatedMemory, DebugAccessFromTheUIResumesTheSameRunLoop)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const SimCore &core = simCore("CortexM3");
    QTemporaryDir dir;
    SimSession session(core);
    const SimProgram program = session.start(dir, {"icsr.c"});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    ARMSimulatorTargetInterface &t = *session.target;
    int depth = 0, deepest = 0, accesses = 0;
    session.host.onUpdateUI = [&] {
        deepest = std::max(deepest, ++depth);
        for (int i = 0; i < 3; ++i) {
            t.beginDebugAccess();
            EXPECT_TRUE(t.isStopped());
            (void)t.peekWord(program.symbol("ticks"));
            t.beginDebugAccess(); // nested: nothing more to stop
            t.endDebugAccess(0);
            t.endDebugAccess(0);
            EXPECT_FALSE(t.isStopped());
            ++accesses;
        }
        --depth;
    };
    const unsigned finished = program.symbol("finished") & ~1u;
    t.addBreakpoint(finished, 2, 0, 0xFFFFFFFFu, 0, ARMTargetInterface::BreakExecution, false);
    t.go();
    EXPECT_EQ(session.registers().getPC() & ~1u, finished);
    EXPECT_GE(accesses, 6);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(t.debugAccessDepth(), 0);
    // Outside a run, an end without a begin that stopped a run does nothing.
    t.endDebugAccess(0);
    EXPECT_TRUE(t.isStopped());
}

// The plug-in's periodic request as exception 15 on the Cortex-M core: the plug-in forecasts
// its next request, so the target polls only then, yet every entry comes at the instruction
// where polling before each instruction takes it: at each multiple of the period, whether the
// run is made by gowait or by single steps.
TEST(SimulatedMemory, ForecastPollsEnterAtEveryMultipleOfThePeriod)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const SimCore &core = simCore("CortexM3");
    QTemporaryDir dir;
    const SimProgram program = buildSimProgram(dir, core, {"recurse.c"});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    constexpr unsigned kPeriod = 701;
    for (const bool stepped : {false, true}) {
        SCOPED_TRACE(stepped ? "single steps" : "gowait");
        SimSession session(core, QStringLiteral("ROM 0x00000000 0x40000;RAM 0x20000000 0x10000;IRQ %1 15")
                                     .arg(kPeriod));
        session.connect();
        session.download(program);
        ARMSimulatorTargetInterface &t = *session.target;
        const unsigned handler = program.symbol("SysTick_Handler") & ~1u;
        // Also single steps end before the handler's first instruction when a breakpoint is there.
        t.addBreakpoint(handler, 1, 0, 0xFFFFFFFFu, 0, ARMTargetInterface::BreakExecution, false);
        std::vector<unsigned> entries;
        unsigned previousPC = 0;
        while (entries.size() < 25 && t.cycleCount() < 100000) {
            if (stepped)
                t.step();
            else
                ASSERT_TRUE(t.gowait(1000));
            const unsigned pc = session.registers().getPC() & ~1u;
            if (pc == handler && (!stepped || previousPC != handler))
                entries.push_back(t.cycleCount());
            previousPC = pc;
        }
        ASSERT_EQ(entries.size(), 25u);
        for (std::size_t i = 0; i < entries.size(); ++i)
            EXPECT_EQ(entries[i], kPeriod * (i + 1)) << "entry " << i;
    }
}

// A plug-in whose line a write raises (a doorbell outside its RAM, exception 15): the target
// brings the poll forward, so the entry comes at the instruction after the store, as when every
// instruction polls. Each way of running (the core's own loop through gowait, single steps)
// with and without the plug-in's forecasts enters at the same counts, once per ring.
TEST(SimulatedMemory, LineRaisedByAWriteIsTakenAtTheSameInstructionEveryWay)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const SimCore &core = simCore("CortexM3");
    QTemporaryDir dir;
    const SimProgram program = buildSimProgram(dir, core, {"doorbell.c"});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    const QString plugin = QStringLiteral(DRAVO_BINARY_DIR "/plugins/tests/libarmsimdoorbell.so");
    struct Way
    {
        const char *name;
        bool forecast;
        bool stepped;
    };
    const Way ways[] = {
        {"every instruction polls, single steps", false, true},
        {"every instruction polls, run loop", false, false},
        {"forecasts, single steps", true, true},
        {"forecasts, run loop", true, false},
    };
    std::vector<unsigned> reference;
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        SimSession session(core,
                           QStringLiteral("RAM 0 0x40000;RAM 0x20000000 0x10000;BELL 0x40000000 15;FORECAST %1")
                               .arg(way.forecast ? 1 : 0),
                           plugin);
        session.connect();
        session.download(program);
        ARMSimulatorTargetInterface &t = *session.target;
        const unsigned handler = program.symbol("SysTick_Handler") & ~1u;
        const unsigned finished = program.symbol("finished") & ~1u;
        t.addBreakpoint(handler, 1, 0, 0xFFFFFFFFu, 0, ARMTargetInterface::BreakExecution, false);
        t.addBreakpoint(finished, 2, 0, 0xFFFFFFFFu, 0, ARMTargetInterface::BreakExecution, false);
        std::vector<unsigned> entries;
        unsigned previousPC = 0;
        for (;;) {
            if (way.stepped)
                t.step();
            else
                ASSERT_TRUE(t.gowait(1000));
            const unsigned pc = session.registers().getPC() & ~1u;
            if (pc == handler && (!way.stepped || previousPC != handler))
                entries.push_back(t.cycleCount());
            previousPC = pc;
            if (pc == finished || t.cycleCount() > 200000)
                break;
        }
        EXPECT_EQ(session.word(program.symbol("result")), 20u);
        EXPECT_EQ(entries.size(), 20u);
        if (reference.empty())
            reference = entries;
        else
            EXPECT_EQ(entries, reference);
    }
}

// The classic core's IRQ line raised by a doorbell write, as on the Cortex-M core above: each
// way of running, with and without the plug-in's forecasts, enters the IRQ vector at the same
// counts, once per ring; a ring made while IRQs are masked (MSR on ARMv4T, CPSID on ARMv6) is
// taken at the unmask (MSR, CPSIE) itself, so that the IRQ returns to the instruction after it.
// Under the reference plug-in's periodic IRQ the forecast polls enter at the multiples of the
// period (later only where IRQs are masked there).
TEST(SimulatedMemory, ClassicCoreTakesRaisedLinesAtTheSameInstructionEveryWay)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const QString doorbell = QStringLiteral(DRAVO_BINARY_DIR "/plugins/tests/libarmsimdoorbell.so");
    constexpr unsigned kPeriod = 701;
    struct Way
    {
        const char *name;
        bool periodic; // the reference plug-in's IRQ every kPeriod (forecast), else the doorbell
        bool forecast;
        bool stepped;
    };
    const Way ways[] = {
        {"doorbell, every instruction polls, single steps", false, false, true},
        {"doorbell, every instruction polls, run loop", false, false, false},
        {"doorbell, forecasts, single steps", false, true, true},
        {"doorbell, forecasts, run loop", false, true, false},
        {"periodic, single steps", true, true, true},
        {"periodic, run loop", true, true, false},
    };
    for (const char *name : {"ARM7TDMI", "ARM1136JS"}) {
        SCOPED_TRACE(name);
        const SimCore &core = simCore(name);
        QTemporaryDir dir;
        const SimProgram program = buildSimProgram(dir, core, {"bellmask.c"});
        ASSERT_TRUE(program.ok) << program.error.toStdString();
        const unsigned finished = program.symbol("finished") & ~1u;
        const unsigned unmasked = program.symbol("unmasked") & ~1u;
        struct Entry
        {
            unsigned count;
            unsigned returnAddress; // the IRQ's lr - 4
            bool operator==(const Entry &) const = default;
        };
        std::vector<Entry> reference, periodic;
        for (const Way &way : ways) {
            SCOPED_TRACE(way.name);
            const QString parameter =
                way.periodic ? QStringLiteral("RAM 0 0x100000;RAM 0x40000000 0x1000;IRQ %1").arg(kPeriod)
                             : QStringLiteral("RAM 0 0x100000;BELL 0x40000000 1;FORECAST %1").arg(way.forecast ? 1 : 0);
            SimSession session(core, parameter, way.periodic ? armSimMemoryPlugin() : doorbell);
            session.connect();
            session.download(program);
            ARMSimulatorTargetInterface &t = *session.target;
            t.addBreakpoint(ARM::IRQVector, 4, 0, 0xFFFFFFFFu, 0, ARMTargetInterface::BreakExecution, false);
            t.addBreakpoint(finished, 4, 0, 0xFFFFFFFFu, 0, ARMTargetInterface::BreakExecution, false);
            std::vector<Entry> entries;
            unsigned previousPC = 0;
            for (;;) {
                if (way.stepped)
                    t.step();
                else
                    ASSERT_TRUE(t.gowait(1000));
                const unsigned pc = session.registers().getPC() & ~1u;
                if (pc == ARM::IRQVector && (!way.stepped || previousPC != ARM::IRQVector))
                    entries.push_back({t.cycleCount(), session.registers().getRegister(ARMRegisters::r14_irq) - 4});
                previousPC = pc;
                if (pc == finished || t.cycleCount() > 400000)
                    break;
            }
            EXPECT_EQ(session.registers().getPC() & ~1u, finished);
            std::vector<Entry> &expected = way.periodic ? periodic : reference;
            if (expected.empty())
                expected = entries;
            else
                EXPECT_EQ(entries, expected);
            if (way.periodic) {
                // One entry per period at most: the first comes after the start-up, which runs
                // with IRQs masked.
                ASSERT_GE(entries.size(), 20u);
                std::size_t exact = 0;
                for (std::size_t i = 0; i < entries.size(); ++i) {
                    if (i > 0) {
                        EXPECT_GT(entries[i].count / kPeriod, entries[i - 1].count / kPeriod)
                            << "entry " << i;
                    }
                    exact += entries[i].count % kPeriod == 0;
                }
                EXPECT_GE(exact * 10, entries.size() * 8) << "entries at the multiples of the period";
                continue;
            }
            EXPECT_EQ(session.word(program.symbol("result")), 20u);
            ASSERT_EQ(entries.size(), 20u);
            for (std::size_t ring = 2; ring < entries.size(); ring += 3)
                EXPECT_EQ(entries[ring].returnAddress, unmasked) << "ring " << ring << " is taken at the unmask";
        }
    }
}
