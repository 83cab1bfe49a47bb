// The ARM simulator target over the memory plug-in: connection and its failures (with the
// plug-in given back), the ".dll" names of stored projects, and a program downloaded, run to an
// execution breakpoint, stepped, stopped and bounded by gowait on a Cortex-M and a classic core.
#include "SimulatorTargetSupport.h"

#include "foundation/HException.h"
#include "tests/common/TestUtil.h"

#include <QFile>

#include <vector>

#include <gtest/gtest.h>

using namespace dravo::test;

namespace {

// Whether this process has the plug-in mapped.
bool pluginMapped()
{
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("libarmsimmemory.so");
}

QString connectError(SimSession &session)
{
    return errorOf([&] { session.connect(); });
}

} // namespace

// Every refused connect names its cause, leaves the target disconnected and no plug-in loaded
// (also after an architecture that is not simulated, once the plug-in was already loaded).
TEST(SimulatorTarget, RefusedConnectionsNameTheCauseAndReleaseThePlugin)
{
    ASSERT_TRUE(QFile::exists(armSimMemoryPlugin())) << armSimMemoryPlugin().toStdString();
    const SimCore &m3 = simCore("CortexM3");
    struct Case {
        const char *name;
        QString plugin;
        QString parameter;
        const char *architecture; // null: the core's
        QString expected;
    };
    const QString missing = QStringLiteral("/nonexistent/libnothing.so");
    const Case cases[] = {
        {"no file", QString(), QString(), nullptr, "memory simulation filename project property not set"},
        {"missing file", missing, QString(), nullptr, "Cannot access " + missing + ": "},
        {"no allocate export", "libz.so.1", QString(), nullptr, "AllocateARMSimulatorMemoryInterface not found in dll"},
        {"unknown item", armSimMemoryPlugin(), "RAM 0 0x1000;FLASH 0 1", nullptr, "unsupported memory simulation parameter"},
        {"overlap", armSimMemoryPlugin(), "RAM 0 0x1000;ROM 0xFFF 0x10", nullptr, "unsupported memory simulation parameter"},
        {"past 4 GiB", armSimMemoryPlugin(), "RAM 0xFFFFF000 0x2000", nullptr, "unsupported memory simulation parameter"},
        {"too large", armSimMemoryPlugin(), "RAM 0 0x10000001", nullptr, "unsupported memory simulation parameter"},
        {"no region", armSimMemoryPlugin(), "IRQ 100", nullptr, "unsupported memory simulation parameter"},
        {"bad number", armSimMemoryPlugin(), "RAM 0x2000000g 16", nullptr, "unsupported memory simulation parameter"},
        {"architecture", armSimMemoryPlugin(), QString(), "v9", "Unsupported ARM architecture"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimSession session(m3, c.parameter, c.plugin);
        if (c.architecture)
            session.project.set("arm_architecture", QLatin1String(c.architecture));
        const QString error = connectError(session);
        EXPECT_TRUE(error.startsWith(c.expected)) << error.toStdString();
        EXPECT_FALSE(session.target->isConnected());
        EXPECT_FALSE(pluginMapped());
    }
    // And the error texts of the state checks.
    SimSession session(m3);
    session.connect();
    EXPECT_TRUE(pluginMapped());
    EXPECT_THROW(session.target->connect(QString(), false), HException);
    session.target->disconnect();
    EXPECT_FALSE(pluginMapped());
    EXPECT_EQ(errorOf([&] { session.target->disconnect(); }), "target interface not connected");
}

// A stored project names the plug-in with ".dll": the platform's library is loaded.
TEST(SimulatorTarget, StoredDllNameFindsTheSharedLibrary)
{
    QString stored = armSimMemoryPlugin();
    stored.replace(QLatin1String(".so"), QLatin1String(".dll"));
    SimSession session(simCore("ARM7TDMI"), QString(), stored);
    session.connect();
    EXPECT_TRUE(session.target->isConnected());
    EXPECT_EQ(session.target->memorySimulationFilename(), armSimMemoryPlugin());
    EXPECT_EQ(ARMSimulatorTargetInterface::platformLibraryName("a.dll.dll"), "a.so.so");
    EXPECT_EQ(ARMSimulatorTargetInterface::platformLibraryName("lib.so"), "lib.so");
}

// The architecture chooses the core kind, and with it the interrupt table and vector catch.
TEST(SimulatorTarget, ArchitectureChoosesTheCore)
{
    struct Case {
        const char *architecture;
        bool cortexM;
    };
    for (const Case c : {Case{"v4T", false}, Case{"v5TE", false}, Case{"v6", false}, Case{"v7A", false},
                         Case{"v7R", false}, Case{"v6M", true}, Case{"v7M", true}, Case{"v7EM", true}}) {
        SCOPED_TRACE(c.architecture);
        SimSession session(simCore(c.cortexM ? "CortexM3" : "ARM7TDMI"));
        session.project.set("arm_architecture", QLatin1String(c.architecture));
        session.project.set("arm_core_type", "None");
        session.connect();
        EXPECT_EQ(dynamic_cast<CM3Simulator *>(session.target->simulator()) != nullptr, c.cortexM);
        EXPECT_EQ(session.target->getNumInterrupts(), c.cortexM ? 19 : 2);
        EXPECT_EQ(session.target->getVectorCatchSupport(), c.cortexM ? 1u : 0u);
    }
    // A core type alone names its architecture, as the build rules take it; an architecture
    // set to another one is a pair that does not exist.
    struct Pair {
        const char *core, *architecture;
        bool cortexM;
        const char *error;
    };
    for (const Pair p : {Pair{"Cortex-M3", nullptr, true, ""}, Pair{"Cortex-M0", nullptr, true, ""},
                         Pair{"ARM926EJ-S", nullptr, false, ""}, Pair{"Cortex-M4", "v7EM", true, ""},
                         Pair{"Cortex-M3", "v5TE", false,
                              "Unsupported ARM architecture: the core Cortex-M3 has architecture v7M, not v5TE"},
                         // The architecture's default text, written in the project.
                         Pair{"Cortex-M3", "v4T", false,
                              "Unsupported ARM architecture: the core Cortex-M3 has architecture v7M, not v4T"}}) {
        SCOPED_TRACE(p.core);
        SimSession session(simCore("ARM7TDMI"));
        session.project.set("arm_core_type", QLatin1String(p.core));
        session.project.set("arm_architecture", p.architecture ? QString::fromLatin1(p.architecture) : QString());
        EXPECT_EQ(errorOf([&] { session.connect(); }), QString::fromLatin1(p.error));
        if (!*p.error)
            EXPECT_EQ(dynamic_cast<CM3Simulator *>(session.target->simulator()) != nullptr, p.cortexM);
        else
            EXPECT_FALSE(session.target->isConnected());
    }
    SimSession m3(simCore("CortexM3"));
    m3.connect();
    unsigned number = 0;
    QString name, description;
    m3.target->getInterruptInformation(18, number, name, description);
    EXPECT_EQ(number, 32u);
    EXPECT_EQ(name, "External Interrupt(16)");
    EXPECT_EQ(description, name);
    m3.target->getInterruptInformation(1, number, name, description);
    EXPECT_EQ(number, 15u);
    EXPECT_EQ(name, "SysTick");
}

class SimulatorTargetRun : public ::testing::TestWithParam<const char *>
{
};

// A program runs to its exit trap; an execution breakpoint stops it at a function, a step
// executes one instruction, gowait's budget bounds a run, and reset keeps the vector catch.
TEST_P(SimulatorTargetRun, DownloadRunBreakStepAndBound)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const SimCore &core = simCore(GetParam());
    QTemporaryDir dir;
    const SimProgram program = buildSimProgram(dir, core, {"watch.c"});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    SimSession session(core);
    session.connect();
    ARMSimulatorTargetInterface &t = *session.target;
    session.download(program);
    t.setVectorCatch(0x10);
    t.reset(true, false);
    EXPECT_EQ(t.getVectorCatch(), 0x10u);
    t.setVectorCatch(0);

    const unsigned load = program.symbol("load") & ~1u;
    ARMBreakpoint *b = t.addBreakpoint(load, 1, 0, 0xFFFFFFFFu, 2, ARMTargetInterface::BreakExecution, false);
    ASSERT_TRUE(t.gowait(1000));
    EXPECT_EQ(session.registers().getPC() & ~1u, load);
    EXPECT_TRUE(t.isStopped());
    // The third call (ignore count 2) stops there again; r0 holds its argument 7 - 2.
    EXPECT_EQ(session.registers().getRegister(ARMRegisters::r0), 5u);
    EXPECT_EQ(t.matchedBreakpoints().count(b), 1u);
    const unsigned before = t.cycleCount();
    t.step();
    EXPECT_EQ(t.cycleCount(), before + 1);
    EXPECT_NE(session.registers().getPC() & ~1u, load);
    t.removeBreakpoint(b);

    // Without breakpoints the budget runs out: at most timeout x 1000 - 1 instructions.
    SimSession other(core);
    other.connect();
    other.download(program);
    const unsigned start = other.target->cycleCount();
    EXPECT_FALSE(other.target->gowait(0));
    EXPECT_EQ(other.target->cycleCount(), start);
    EXPECT_FALSE(other.target->gowait(1));
    EXPECT_LE(other.target->cycleCount() - start, 999u);
    EXPECT_TRUE(other.target->isStopped());

    ASSERT_TRUE(session.runToFinished(program));
    // The eight values of the last round (32 to 39) and the byte 0x5A.
    EXPECT_EQ(session.word(program.symbol("result")), 284u + 0x5Au);
}

INSTANTIATE_TEST_SUITE_P(Cores, SimulatorTargetRun, ::testing::Values("CortexM3", "ARM7TDMI"),
                         [](const auto &info) { return std::string(info.param); });

// A target whose execution records are not kept connects and resets with the trace and the
// counts off, and its runs stop where those of a target that keeps them stop (the same PC,
// registers and instruction count at each stop), with nothing recorded. Kept again, the next
// reset turns both on, and the run records them.
class SimulatorTargetRecords : public ::testing::TestWithParam<const char *>
{
};

TEST_P(SimulatorTargetRecords, RunsWithoutTheTraceAndCountsWhereTheyAreNotKept)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const SimCore &core = simCore(GetParam());
    QTemporaryDir dir;
    const SimProgram program = buildSimProgram(dir, core, {"watch.c"});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    const unsigned load = program.symbol("load") & ~1u;
    using Registers = std::vector<unsigned>;
    // The registers and the count at each of the first stops at load, then at the exit trap.
    const auto stops = [&](bool kept) {
        std::vector<Registers> found;
        SimSession session(core);
        ARMSimulatorTargetInterface &t = *session.target;
        t.setExecutionRecordsKept(kept);
        session.connect();
        EXPECT_EQ(t.getTraceEnabled(), kept) << "after the connect";
        EXPECT_EQ(t.simulator()->m_countEnabled, kept) << "after the connect";
        session.download(program);
        t.reset(true, false);
        EXPECT_EQ(t.getTraceEnabled(), kept) << "after a reset";
        EXPECT_EQ(t.simulator()->m_countEnabled, kept) << "after a reset";
        const auto seen = [&] {
            Registers r;
            for (unsigned n = 0; n < ARMRegisters::numberOfRegisterSlots; ++n)
                r.push_back(session.registers().getRegister(ARMRegisters::Register(n)));
            r.push_back(t.cycleCount());
            found.push_back(r);
        };
        ARMBreakpoint *b = t.addBreakpoint(load, 1, 0, 0xFFFFFFFFu, 0, ARMTargetInterface::BreakExecution, false);
        for (int i = 0; i < 5 && t.gowait(1000); ++i)
            seen();
        t.removeBreakpoint(b);
        EXPECT_TRUE(session.runToFinished(program));
        seen();
        EXPECT_EQ(t.getTrace().empty(), !kept);
        EXPECT_EQ(t.getCounts().empty(), !kept);
        if (!kept) {
            // Kept again: the next reset turns them on, and a run records them.
            t.setExecutionRecordsKept(true);
            EXPECT_FALSE(t.getTraceEnabled()) << "until the next reset";
            t.reset(true, false);
            EXPECT_TRUE(t.getTraceEnabled());
            EXPECT_TRUE(t.simulator()->m_countEnabled);
            EXPECT_TRUE(session.runToFinished(program));
            EXPECT_FALSE(t.getTrace().empty());
            EXPECT_FALSE(t.getCounts().empty());
        }
        return found;
    };
    const std::vector<Registers> withoutRecords = stops(false);
    ASSERT_EQ(withoutRecords.size(), 6u);
    EXPECT_EQ(withoutRecords, stops(true));
}

INSTANTIATE_TEST_SUITE_P(Cores, SimulatorTargetRecords, ::testing::Values("CortexM3", "ARM926EJS"),
                         [](const auto &info) { return std::string(info.param); });

// The plug-in parameter with the project's macros replaced (only those), and the loader flag.
TEST(SimulatorTarget, ParameterMacrosAndLoaderSetting)
{
    SimSession session(simCore("CortexM3"), "ROM 0 $(FlashSize);RAM $(RamBase) $(RamSize:0x2000);RAM $(Date) 4");
    session.project.set("arm_simulator_memory_simulation_parameter_macros", "FlashSize=0x40000;RamBase=0x20000000");
    session.project.set("arm_simulator_run_target_loader", "Yes");
    session.target->syncSettingsWithProject(session.project.project(), "Debug");
    EXPECT_EQ(session.target->memorySimulationParameter(), "ROM 0 0x40000;RAM 0x20000000 0x2000;RAM $(Date) 4");
    EXPECT_TRUE(session.target->runTargetLoader());
}

// Vector catch stops the run at the exception entry and says which vector was caught: the
// data abort of a classic core, the HardFault of a Cortex-M core (the BusFault escalated).
TEST(SimulatorTarget, VectorCatchStopsAtTheFaultEntry)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    struct Case {
        const char *core;
        unsigned mask;
    };
    for (const Case c : {Case{"ARM7TDMI", 1u << 4}, Case{"CortexM3", 1u << 10}}) {
        SCOPED_TRACE(c.core);
        QTemporaryDir dir;
        SimSession session(simCore(c.core));
        const SimProgram program = session.start(dir, {"fault.c"});
        ASSERT_TRUE(program.ok) << program.error.toStdString();
        ARMSimulatorTargetInterface &t = *session.target;
        t.setVectorCatch(c.mask);
        ASSERT_TRUE(t.gowait(1000));
        EXPECT_EQ(t.getVectorCaught(), c.mask);
        const unsigned pc = session.registers().getPC() & ~1u;
        if (session.core.cortexM)
            EXPECT_EQ(pc, program.symbol("Fault_Handler") & ~1u);
        else
            EXPECT_EQ(pc, 0x10u);
    }
}

// IRQs raised by hand reach the classic core's handler once it unmasks them.
TEST(SimulatorTarget, RaisedInterruptsRunTheHandler)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    QTemporaryDir dir;
    SimSession session(simCore("ARM7TDMI"));
    const SimProgram program = session.start(dir, {"irq.c"});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    ARMSimulatorTargetInterface &t = *session.target;
    // Into main's wait, IRQs unmasked (a request raised while they are masked stays pending,
    // and requests raised before it is taken are one).
    EXPECT_FALSE(t.gowait(30));
    for (int i = 0; i < 5; ++i) {
        t.raiseInterrupt(0);
        EXPECT_FALSE(t.gowait(1));
    }
    ASSERT_TRUE(session.runToFinished(program, 10));
    EXPECT_EQ(session.word(program.symbol("result")), 5u);
}

// The debug communications channel with a program that echoes words plus one; a program that
// stops answering times out with the channel's text; the Cortex-M core has no channel.
TEST(SimulatorTarget, DebugChannelWordsBothWays)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    QTemporaryDir dir;
    SimSession session(simCore("ARM926EJS"));
    const SimProgram program = session.start(dir, {"dcc.c"});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    ARMSimulatorTargetInterface &t = *session.target;
    t.simulator()->m_running = true; // the channel steps a started program
    const unsigned long out[] = {10, 20, 0xFFFFFFFEul};
    unsigned long in[3] = {};
    for (int i = 0; i < 3; ++i) {
        t.commWriteWords(1, &out[i], 10000, false);
        t.commReadWords(1, &in[i], 10000);
    }
    EXPECT_EQ(in[0], 11ul);
    EXPECT_EQ(in[1], 21ul);
    EXPECT_EQ(in[2], 0xFFFFFFFFul);
    EXPECT_FALSE(t.commReadReady());
    unsigned long word = 0;
    EXPECT_EQ(errorOf([&] { t.commReadWords(1, &word, 500); }), "Read from simulator debug comm port timed out");
    const unsigned long stop = 0;
    t.commWriteWords(1, &stop, 100, false);
    EXPECT_TRUE(session.runToFinished(program, 10));
    EXPECT_EQ(session.word(program.symbol("result")), 3u);

    SimSession m3(simCore("CortexM3"));
    m3.connect();
    EXPECT_FALSE(m3.target->commReadReady());
    EXPECT_EQ(errorOf([&] { m3.target->commReadWords(1, &word, 10); }), "Read from simulator debug comm port failed");
}

// The Cortex-M core reads its instructions from the plug-in's plain memory itself, with the
// prefetch buffer's rule intact: a store over the very next instruction is not seen by it, one
// further ahead is, and a jump back sees the new one; code runs across from one region into
// another; an instruction in a region's last halfword runs, and the fetch past the end is the
// BusFault (escalated to HardFault) that the plug-in's failed read makes it.
TEST(SimulatorTarget, PlainMemoryFetchKeepsThePrefetchRuleAndTheRegionEnds)
{
    SimSession session(simCore("CortexM3"), "ROM 0 0x1000;RAM 0x20000000 0x1000");
    session.connect();
    ARMSimulatorTargetInterface &t = *session.target;
    const auto halfwords = [&](unsigned address, std::initializer_list<unsigned> values) {
        for (unsigned v : values) {
            const unsigned char bytes[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
            t.pokeBytes(address, 2, bytes);
            address += 2;
        }
    };
    const auto words = [&](unsigned address, std::initializer_list<unsigned> values) {
        for (unsigned v : values) {
            halfwords(address, {v & 0xFFFF, v >> 16});
            address += 4;
        }
    };
    words(0, {0x20000800u, 0x101u, 0x201u, 0x201u, 0x201u, 0x201u, 0x201u});
    halfwords(0x100, {0x4738});                         // bx r7 (into RAM)
    halfwords(0x200, {0xBE00});                         // the fault handler: bkpt
    halfwords(0x20000100, {0x8025,                      // strh r5, [r4]  (over 0x20000108)
                           0x801A,                      // strh r2, [r3]  (over the next one)
                           0x2101,                      // movs r1, #1    (becomes movs r1, #5)
                           0xBF00,                      // nop
                           0x2601,                      // movs r6, #1    (becomes movs r6, #7)
                           0xBE00});                    // bkpt
    halfwords(0x20000FFC, {0x2009, 0x2109});            // movs r0, #9; movs r1, #9 (the last halfword)
    t.reset(true, false);
    ARMRegisters &r = session.registers();
    ASSERT_EQ(r.getPC(), 0x100u);
    r.setRegister(ARMRegisters::r2, 0x2105);
    r.setRegister(ARMRegisters::r3, 0x20000104);
    r.setRegister(ARMRegisters::r4, 0x20000108);
    r.setRegister(ARMRegisters::r5, 0x2607);
    r.setRegister(ARMRegisters::r7, 0x20000101);
    ASSERT_TRUE(t.gowait(1));
    EXPECT_EQ(r.getPC(), 0x2000010Au);
    EXPECT_EQ(r.getRegister(ARMRegisters::r1), 1u);
    EXPECT_EQ(r.getRegister(ARMRegisters::r6), 7u);
    r.setPC(0x20000104);
    t.step();
    EXPECT_EQ(r.getRegister(ARMRegisters::r1), 5u);

    r.setPC(0x20000FFC);
    t.setVectorCatch(1u << 10);
    const unsigned before = t.cycleCount();
    ASSERT_TRUE(t.gowait(1));
    EXPECT_EQ(t.getVectorCaught(), 1u << 10);
    EXPECT_EQ(t.cycleCount() - before, 2u);
    EXPECT_EQ(r.getPC(), 0x200u);
    // The entry's frame: r0 and r1 as the two instructions left them, the failed address.
    const unsigned sp = r.getRegister(ARMRegisters::r13);
    EXPECT_EQ(session.word(sp), 9u);
    EXPECT_EQ(session.word(sp + 4), 9u);
    EXPECT_EQ(session.word(sp + 24), 0x20001000u);
}

// A memory simulation that lends plain RAM over the page of the system control space: the
// core's loads and stores there, made in loops of blocks, still reach the registers it models
// (a store to ICSR pends PendSV, a write of SysTick's current value clears it).
TEST(SimulatorTarget, SystemControlSpaceOverPlainMemoryStaysTheCores)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    QTemporaryDir dir;
    SimSession session(simCore("CortexM3"),
                       "ROM 0x00000000 0x40000;RAM 0x20000000 0x10000;RAM 0xE0000000 0x10000");
    const SimProgram program = session.start(dir, {"scspage.c"});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    ASSERT_TRUE(session.runToFinished(program));
    const unsigned result = program.symbol("result");
    EXPECT_EQ(session.word(result), 50u);          // PendSV taken at every store
    EXPECT_EQ(session.word(result + 4), 50u * 14); // its handler reading ICSR's active vector
    EXPECT_EQ(session.word(result + 8), 0u);       // the current value cleared at every write
}

// A program whose stack lies outside memory (erased flash gives SP 0xFFFFFFFF) faults while
// stacking its first fault's frame and again while stacking HardFault's: the core locks up,
// and the run stops with the reason as its error, also for the next run, until a reset.
TEST(SimulatorTarget, LockupStopsTheRunWithItsReason)
{
    SimSession session(simCore("CortexM3"), "ROM 0 0x1000;RAM 0x20000000 0x1000");
    session.connect();
    ARMSimulatorTargetInterface &t = *session.target;
    const auto word = [&](unsigned address, unsigned v) {
        const unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        t.pokeBytes(address, 4, bytes);
    };
    word(0, 0xFFFFFFFFu);
    word(4, 0x101u);
    word(12, 0x201u);
    word(0x100, 0xBF00DE00u); // udf; nop
    word(0x200, 0xDE00DE00u); // udf; udf
    t.reset(true, false);
    EXPECT_EQ(session.registers().getRegister(ARMRegisters::r13), 0xFFFFFFFCu);
    // The frame of the escalated UsageFault cannot be stacked: that derived fault is the
    // HardFault's, whose handler runs; its own UDF, at HardFault's priority, locks the core up.
    const QString reason = QStringLiteral("core locked up at 0x00000200: fault during HardFault entry");
    EXPECT_EQ(errorOf([&] { t.gowait(10); }), reason);
    EXPECT_TRUE(t.isStopped());
    EXPECT_EQ(errorOf([&] { t.step(); }), reason);
    // A usable stack after the reset runs into the handler.
    word(0, 0x20000800u);
    word(0x200, 0xE7FEE7FEu); // b .
    t.reset(true, false);
    EXPECT_EQ(errorOf([&] { EXPECT_FALSE(t.gowait(1)); }), QString());
    EXPECT_EQ(session.registers().getRegister(ARMRegisters::cpsr) & 0x1FF, 3u);
}

// A Cortex-M program loaded at the project's load offset resets from its vector table there
// (VTOR's reset value is moved with it); a program start without a usable vector table (erased
// or empty words) is refused before anything runs.
TEST(SimulatorTarget, CortexMVectorTableAtTheLoadOffset)
{
    for (const char *offset : {"0", "0x800"}) {
        SCOPED_TRACE(offset);
        const unsigned table = QString::fromLatin1(offset).toUInt(nullptr, 0);
        SimSession session(simCore("CortexM3"), "ROM 0 0x1000;RAM 0x20000000 0x1000");
        session.project.set("debug_load_file_offset", QLatin1String(offset));
        session.connect();
        ARMSimulatorTargetInterface &t = *session.target;
        EXPECT_EQ(t.vectorTableAddress(), table);
        const auto word = [&](unsigned address, unsigned v) {
            const unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
            t.pokeBytes(address, 4, bytes);
        };
        for (unsigned a = 0; a < 0x1000; a += 4)
            word(a, 0xFFFFFFFFu); // erased flash
        t.reset(true, false);
        EXPECT_EQ(errorOf([&] { t.start(false, 0); }),
                  QStringLiteral("no usable vector table at 0x%1: initial stack pointer 0xffffffff, reset vector "
                                 "0xffffffff")
                      .arg(table, 8, 16, QLatin1Char('0')));
        EXPECT_EQ(t.cycleCount(), 0u);
        word(table, 0x20000800u);
        word(table + 4, table + 0x101);
        word(table + 0x100, 0xE7FEE7FEu); // b .
        t.reset(true, false);
        ARMRegisters &r = session.registers();
        EXPECT_EQ(r.getRegister(ARMRegisters::r13), 0x20000800u);
        EXPECT_EQ(r.getPC(), table + 0x100);
        EXPECT_EQ(session.word(0xE000ED08u), table); // VTOR
        EXPECT_EQ(errorOf([&] { t.setVectorCatch(0); EXPECT_FALSE(t.gowait(1)); }), QString());
    }
}

// Entered where an even reset vector points (the Thumb bit clear), the first instruction takes
// INVSTATE; a HardFault vector with the bit clear too faults again on entry and locks the core
// up, as the hardware does. The debugger's start enters a program this way.
TEST(SimulatorTarget, EnteringWithTheThumbBitClearLocksUpThroughAnEvenHardFaultVector)
{
    SimSession session(simCore("CortexM3"), "ROM 0 0x1000;RAM 0x20000000 0x1000");
    session.connect();
    ARMSimulatorTargetInterface &t = *session.target;
    const auto word = [&](unsigned address, unsigned v) {
        const unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        t.pokeBytes(address, 4, bytes);
    };
    word(0, 0x20000800u);
    word(4, 0x100u);
    word(12, 0x200u);
    word(0x100, 0xE7FEE7FEu); // b .
    word(0x200, 0xE7FEE7FEu);
    t.reset(true, false);
    session.registers().setPC(0x100);
    t.enterWithThumbBitClear(0x100);
    EXPECT_TRUE(errorOf([&] { t.gowait(10); }).startsWith(QLatin1String("core locked up at 0x")));
    // With the Thumb bit set in its reset vector, the same program just runs.
    word(4, 0x101u);
    t.reset(true, false);
    EXPECT_EQ(errorOf([&] { EXPECT_FALSE(t.gowait(1)); }), QString());
}

// A second session runs as the first did after the first is gone, or while it is still there
// and goes first: of the same core and of the other kind (the register model's Thumb bit and
// the plug-in are shared by the process), the first one disconnected or dropped connected.
TEST(SimulatorTarget, ASecondSessionRunsAfterTheFirstIsGone)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    struct Case {
        const char *first, *second;
        bool overlap;    // the second is made and connected before the first goes
        bool disconnect; // the first is disconnected before it goes
    };
    const Case cases[] = {
        {"CortexM3", "CortexM3", false, true},   {"CortexM3", "CortexM3", false, false},
        {"CortexM3", "CortexM3", true, true},    {"CortexM3", "CortexM3", true, false},
        {"CortexM3", "ARM926EJS", false, true},  {"ARM926EJS", "CortexM3", false, false},
        {"CortexM3", "ARM926EJS", true, false},  {"ARM926EJS", "CortexM3", true, true},
        {"ARM7TDMI", "ARM7TDMI", true, false},
    };
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    std::map<std::string, SimProgram> programs;
    for (const Case &c : cases)
        for (const char *name : {c.first, c.second})
            if (!programs.count(name)) {
                dirs.push_back(std::make_unique<QTemporaryDir>());
                programs[name] = buildSimProgram(*dirs.back(), simCore(name), {"watch.c"});
                ASSERT_TRUE(programs[name].ok) << programs[name].error.toStdString();
            }
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second + (c.overlap ? ", overlapping" : "")
                     + (c.disconnect ? ", disconnected" : ", dropped connected"));
        auto first = std::make_unique<SimSession>(simCore(c.first));
        first->connect();
        first->download(programs[c.first]);
        ASSERT_TRUE(first->runToFinished(programs[c.first]));
        EXPECT_EQ(first->word(programs[c.first].symbol("result")), 284u + 0x5Au);
        std::unique_ptr<SimSession> second;
        const auto startSecond = [&] {
            second = std::make_unique<SimSession>(simCore(c.second));
            second->connect();
            second->download(programs[c.second]);
        };
        if (c.overlap)
            startSecond();
        if (c.disconnect)
            first->target->disconnect();
        first.reset();
        if (!c.overlap)
            startSecond();
        ASSERT_TRUE(second->runToFinished(programs[c.second]));
        EXPECT_EQ(second->word(programs[c.second].symbol("result")), 284u + 0x5Au);
        second->target->step();
        second->target->reset(true, false);
        ASSERT_TRUE(second->runToFinished(programs[c.second]));
        EXPECT_EQ(second->word(programs[c.second].symbol("result")), 284u + 0x5Au);
    }
}
