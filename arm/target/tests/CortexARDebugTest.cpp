// The Cortex-A/R debug interface over the debug agent on the emulated DAP (JTAG-DP at pin level)
// with a Cortex-A8 system behind its access port 0: the hardware target makes it for "ADIv5"
// with a Cortex-A8 core. The ROM-table walk and identification with the unlock, the register
// file through the instruction and data transfer window, memory through the system port and
// through the core, the window closed back to bank 0 before the next memory access, the vector
// catch layout, and a gcc-built program stopped, stepped and read ending as on the simulator.
#include "HaltingDebugSupport.h"

#include "arm/isa/StepSimulator.h"
#include "arm/isa/sim/ARMSimulatorRAM.h"
#include "arm/target/BrevaneARMTargetInterface.h"
#include "arm/target/BrevaneARMv7ARDebugInterface.h"
#include "tests/common/TestUtil.h"
#include "tests/emulated/BitBangProbe.h"
#include "tests/emulated/CortexARSystem.h"

#include <gtest/gtest.h>

#include <cstring>

#include <memory>

using namespace dravo::test;

namespace {

using R = ARMRegisters::Register;

class CortexARProbeTarget : public BrevaneARMTargetInterface
{
public:
    CortexARProbeTarget(TargetInterfaceHelperFunctions *host, BitBangProbe *probe)
        : BrevaneARMTargetInterface("Emulated Cortex-A", host)
    {
        probe->install(&agent);
    }
    ~CortexARProbeTarget() override
    {
        if (isConnected())
            disconnect();
    }
    void connectDebugInterface(const QString &connection, bool identify) override
    {
        _armd_params_t p{};
        getArmdParams(&p);
        agent.setParams(&agent, &p);
        BrevaneARMTargetInterface::connectDebugInterface(connection, identify);
    }
    BrevaneARMv7ARDebugInterface *cortex() const { return dynamic_cast<BrevaneARMv7ARDebugInterface *>(debugInterface); }
};

// The core spins at 0 in Supervisor mode until it is halted.
struct CortexASession
{
    CortexASession() : system(&ram), swj(&system), probe(&swj), target(std::make_unique<CortexARProbeTarget>(&host, &probe))
    {
        const u32 loop = 0xEAFFFFFE;
        ram.load(0, &loop, 4);
        system.registers().setRegister(ARMRegisters::cpsr, 0xD3);
        system.registers().setRegister(ARMRegisters::r15, 0);
        swj.dap().m_apIdr = 0x24770001u; // an AHB-AP
        project.set("arm_architecture", QStringLiteral("v7A"));
        project.set("arm_core_type", QStringLiteral("Cortex-A8"));
        project.set("arm_target_debug_interface_type", QStringLiteral("ADIv5"));
        project.set("arm_target_interface_type", QStringLiteral("JTAG"));
    }
    ~CortexASession()
    {
        if (target->isConnected())
            target->disconnect();
    }
    void connect()
    {
        target->syncSettingsWithProject(project.project(), "Debug");
        target->connect(QString(), true);
        target->stop();
    }
    bool waitForStop(int polls = 200000)
    {
        for (int i = 0; i < polls; ++i) {
            bool stopped = false, ready = false;
            target->poll(stopped, ready);
            if (stopped)
                return true;
        }
        return false;
    }
    QStringList messages() const
    {
        QStringList out;
        for (const QString &line : host.lines)
            if (line.startsWith(QLatin1String("message ")))
                out << line.mid(8);
        return out;
    }
    ARMRegisters &registers() { return *target->registers2(); }
    BrevaneARMv7ARDebugInterface &cortex() { return *target->cortex(); }

    ARMSimulatorRAM ram;
    CortexARSystem system;
    SwjDpTarget swj;
    BitBangProbe probe;
    ARMProject project;
    RecordingHost host;
    std::unique_ptr<CortexARProbeTarget> target;
};

} // namespace

TEST(CortexARDebug, TheTargetMakesTheInterfaceWhichFindsUnlocksAndHaltsTheCore)
{
    CortexASession s;
    s.connect();
    ASSERT_NE(s.target->cortex(), nullptr);
    BrevaneARMv7ARDebugInterface &d = s.cortex();
    EXPECT_STREQ(d.deviceName(), "Cortex-A8 r3p2");
    EXPECT_EQ(d.debugBase, CortexARSystem::kDebugBase);
    EXPECT_EQ(d.apbApNo, 0u);
    EXPECT_EQ(d.numBRPs, 6u);
    EXPECT_EQ(d.numWRPs, 2u);
    EXPECT_TRUE(d.canCycleCount());
    const QStringList messages = s.messages();
    for (const char *line : {"ROM Table 0xe00ff000", "Cortex-A8 Rev 0 Base Address 0x80010000", "Cortex-A8 r3p2",
                             "WRPs 1 BRPs 5 CTX_CMPs 1", "ARMv7 Debug architecture - No Extended CP14 interface",
                             "DEVID_imp 0 nSUSHD_imp 0, PCSR_imp 1, SE_imp 0"})
        EXPECT_TRUE(messages.contains(QLatin1String(line))) << line << "\n" << messages.join('\n').toStdString();
    EXPECT_FALSE(s.system.locked());
    EXPECT_TRUE(s.system.dscr() & (1u << 14));
    EXPECT_TRUE(s.target->isStopped());
    EXPECT_TRUE(s.system.core().halted());
    EXPECT_EQ(s.registers().getPC(), s.system.core().haltAddress());
    EXPECT_EQ(s.registers().getRegister(ARMRegisters::cpsr), 0xD3u);
    EXPECT_TRUE(s.system.core().m_faults.empty());
}

// The system bus alone: the RAM of the emulated system, bus errors elsewhere (no debug
// component, no ROM table).
class SystemBus : public MemoryBus
{
public:
    explicit SystemBus(ARMSimulatorRAM *ram) : m_ram(ram) {}
    bool read(std::uint32_t address, unsigned size, std::uint32_t &value) override
    {
        ++accesses;
        if (address >= kRamSize)
            return false;
        value = m_ram->read(address, size);
        return true;
    }
    bool write(std::uint32_t address, unsigned size, std::uint32_t value) override
    {
        ++accesses;
        if (address >= kRamSize)
            return false;
        m_ram->write(address, value, size);
        return true;
    }
    static constexpr std::uint32_t kRamSize = 0x100000u;
    unsigned accesses = 0;

private:
    ARMSimulatorRAM *m_ram;
};

// The layout of a real Cortex-A8 system: an AHB-AP (0) in front of the system bus and an APB-AP
// (1) in front of the debug bus with its ROM table. The interface finds the APB-AP, reaches the
// debug component only through it (the window included) and memory through the AHB-AP, and
// leaves SELECT on access port 0 after every use of the debug port.
TEST(CortexARDebug, TheDebugComponentBehindTheApbApAndMemoryBehindTheAhbAp)
{
    CortexASession s;
    SystemBus system(&s.ram);
    AdiDap &dap = s.swj.dap();
    dap.setBus(&system);
    dap.m_apIdr = 0x24770001u;  // AHB-AP
    dap.m_apBase = 0xFFFFFFFFu; // no debug entry
    dap.addAccessPort(0x24770002u, &s.system, CortexARSystem::kRomTable | 3u);
    s.connect();
    ASSERT_NE(s.target->cortex(), nullptr);
    BrevaneARMv7ARDebugInterface &d = s.cortex();
    EXPECT_EQ(d.apbApNo, 1u);
    EXPECT_EQ(d.debugBase, CortexARSystem::kDebugBase);
    const QStringList messages = s.messages();
    for (const char *line : {"AP 0 0x24770001 AHB-AP Rev 2 Little Endian", "AP 1 0x24770002 APB-AP Rev 2 Little Endian",
                             "Cortex-A8 r3p2"})
        EXPECT_TRUE(messages.contains(QLatin1String(line))) << line << "\n" << messages.join('\n').toStdString();
    EXPECT_TRUE(s.target->isStopped());
    EXPECT_TRUE(s.system.core().halted());
    EXPECT_EQ(s.registers().getRegister(ARMRegisters::cpsr), 0xD3u);
    EXPECT_EQ(system.accesses, 0u) << "the debug component was looked for on the system bus";

    // Memory through the AHB-AP: words and bytes reach the RAM, and read back.
    const unsigned char bytes[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    s.target->downloadBytes(0x2001, sizeof bytes, bytes);
    EXPECT_GT(system.accesses, 0u);
    EXPECT_EQ(s.ram.read(0x2004, 4), 0x77665544u);
    unsigned char back[sizeof bytes] = {};
    s.target->uploadBytes(0x2001, sizeof back, back);
    EXPECT_EQ(0, std::memcmp(back, bytes, sizeof bytes));
    EXPECT_EQ(dap.lastAccessPort(), 0u);
    EXPECT_EQ(dap.select(), 0u);

    // Registers through the window on the APB-AP; the core runs and halts again.
    s.registers().setCurrentModeRegister(ARMRegisters::CurrentModeRegister(3), 0x600DF00Du);
    s.target->go();
    s.target->stop();
    EXPECT_TRUE(s.system.core().halted());
    EXPECT_EQ(s.system.core().registers().getCurrentModeRegister(ARMRegisters::CurrentModeRegister(3)), 0x600DF00Du);
    EXPECT_EQ(s.registers().getCurrentModeRegister(ARMRegisters::CurrentModeRegister(3)), 0x600DF00Du);
    EXPECT_FALSE(s.system.m_debugWrites.empty());
    EXPECT_EQ(dap.lastAccessPort(), 1u);
    EXPECT_EQ(dap.select(), 0u);
    EXPECT_TRUE(s.system.core().m_faults.empty());
}

// With the window on access port 0, the memory accesses after any use of it must address TAR
// and DRW again: none of them may reach the transfer registers behind BD0-BD3.
TEST(CortexARDebug, MemoryAccessesAfterTheWindowReachMemoryNotTheTransferRegisters)
{
    CortexASession s;
    s.connect();
    unsigned long id = 0;
    ASSERT_TRUE(s.cortex().executeMRC(15, 0, 0, 0, 0, id)); // through the window
    s.system.m_debugWrites.clear();
    const unsigned words[2] = {0xA5A5A5A5u, 0x5A5A5A5Au};
    s.target->pokeMultUint32(0x5000, 2, words);
    EXPECT_EQ(s.ram.read(0x5000, 4), 0xA5A5A5A5u);
    EXPECT_EQ(s.ram.read(0x5004, 4), 0x5A5A5A5Au);
    unsigned back[2] = {};
    s.target->peekMultUint32(0x5000, 2, back);
    EXPECT_EQ(back[0], 0xA5A5A5A5u);
    EXPECT_EQ(back[1], 0x5A5A5A5Au);
    EXPECT_TRUE(s.system.m_debugWrites.empty()) << s.system.m_debugWrites.size() << " writes, the first to register "
                                                 << s.system.m_debugWrites.front().first;
    // The same after a debug entry and exit, which also use the window.
    s.target->go();
    s.target->stop();
    s.system.m_debugWrites.clear();
    EXPECT_EQ(s.target->peekWord(0x5004), 0x5A5A5A5Au);
    EXPECT_TRUE(s.system.m_debugWrites.empty());
}

// The register file: the current mode at the halt, the other modes when asked, changes written
// back into their banks at the restart.
TEST(CortexARDebug, RegistersThroughTheTransferWindow)
{
    CortexASession s;
    s.connect();
    ARMRegisters &core = s.system.registers();
    s.target->go();
    for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
        if (i != ARMRegisters::cpsr && i != ARMRegisters::r15)
            core.setRegister(R(i), 0x100u * i + 7);
    core.setSPSR(ARMRegisters::Abort, 0x80000017u);
    s.target->stop();
    ARMRegisters &file = s.registers();
    EXPECT_EQ(file.ARMRegisters::getRegister(ARMRegisters::r13_abt), BrevaneARMv6DebugInterface::kUnreadFiller);
    EXPECT_EQ(file.getRegister(ARMRegisters::spsr_abt), 0x80000017u);
    for (unsigned i = 2; i < ARMRegisters::numberOfRegisterSlots; ++i)
        if (i != 15 && i != 16) {
            EXPECT_EQ(file.ARMRegisters::getRegister(R(i)), core.getRegister(R(i))) << "slot " << i;
        }
    file.setRegister(ARMRegisters::r13_irq, 0x12340);
    file.setRegister(ARMRegisters::r2, 0x2222);
    s.target->go();
    EXPECT_EQ(core.getRegister(ARMRegisters::r13_irq), 0x12340u);
    EXPECT_EQ(core.getRegister(ARMRegisters::r2), 0x2222u);
    EXPECT_EQ(core.getRegister(ARMRegisters::r0), 7u);
    EXPECT_EQ(core.getRegister(ARMRegisters::cpsr), 0xD3u);
    EXPECT_TRUE(s.system.core().m_faults.empty());
}

// Memory through the halted core (use_adiv5_AHB off): single words, fast-mode blocks and the
// byte and halfword paths, each as the RAM has it.
TEST(CortexARDebug, MemoryThroughTheCore)
{
    CortexASession s;
    s.connect();
    s.cortex().useAHB = false;
    for (unsigned address : {0x6000u, 0x6001u, 0x6003u})
        for (unsigned n : {1u, 3u, 4u, 5u, 8u, 12u, 77u}) {
            std::vector<unsigned char> data(n);
            for (unsigned k = 0; k < n; ++k)
                data[k] = static_cast<unsigned char>(k * 29 + address + n);
            s.target->downloadBytes(address, n, data.data());
            for (unsigned k = 0; k < n; ++k)
                ASSERT_EQ(s.ram.read(address + k, 1), data[k]) << address << " " << n << " " << k;
            std::vector<unsigned char> back(n);
            s.target->uploadBytes(address, n, back.data());
            ASSERT_EQ(back, data) << address << " " << n;
        }
    unsigned short half = 0;
    s.ram.write(0x7000, 0xBEEF, 2);
    s.target->peekMultUint16(0x7001, 1, &half); // the halfword at 0x7000
    EXPECT_EQ(half, 0xBEEFu);
    const unsigned three[3] = {1, 2, 3};
    s.target->pokeMultUint32(0x7100, 3, three);
    unsigned got[3] = {};
    s.target->peekMultUint32(0x7100, 3, got);
    EXPECT_EQ(std::vector<unsigned>(got, got + 3), std::vector<unsigned>(three, three + 3));
    EXPECT_EQ(s.target->debugAccessNesting(), 0);
    EXPECT_TRUE(s.system.core().m_faults.empty());
}

// Component addresses given by script are identified in their order instead of the ROM table;
// an address without a core's debug component is refused.
TEST(CortexARDebug, ComponentBasesReplaceTheRomTableWalk)
{
    CortexASession s;
    s.connect();
    BrevaneARMv7ARDebugInterface &d = s.cortex();
    d.componentBases = {0xE00FF000u, CortexARSystem::kDebugBase};
    s.host.lines.clear();
    unsigned long id = 0;
    d.connect(&id);
    QStringList messages = s.messages();
    EXPECT_FALSE(messages.contains(QStringLiteral("ROM Table 0xe00ff000"))) << messages.join('\n').toStdString();
    // The two components in the order given: the first is not a core.
    const auto first = [&](const char *prefix) {
        for (int i = 0; i < messages.size(); ++i)
            if (messages[i].startsWith(QLatin1String(prefix)))
                return i;
        return -1;
    };
    const int other = first("Generic verification component ID 0x00000000 Base Address 0xe00ff000");
    const int core = first("Cortex-A8 Rev 0 Base Address 0x80010000");
    EXPECT_GE(other, 0) << messages.join('\n').toStdString();
    EXPECT_GT(core, other) << messages.join('\n').toStdString();
    EXPECT_STREQ(d.deviceName(), "Cortex-A8 r3p2");
    d.componentBases = {0xE00FF000u};
    EXPECT_EQ(errorOf([&] { d.connect(&id); }), QStringLiteral("Cannot find debug component in ROM Table"));
    EXPECT_EQ(s.host.lines.last(), QStringLiteral("end"));
}

// A word the core sent just before it halted is delivered first, without another access.
TEST(CortexARDebug, AChannelWordSentBeforeTheHaltIsKept)
{
    CortexASession s;
    s.connect();
    s.target->go();
    s.system.core().simulator().m_txData = 0xD00DFEEDu;
    s.system.core().simulator().m_txFull = true;
    s.target->stop();
    EXPECT_TRUE(s.target->commReadReady());
    s.system.m_debugWrites.clear();
    unsigned long word = 0;
    s.target->commReadWords(1, &word, 100);
    EXPECT_EQ(word, 0xD00DFEEDu);
    EXPECT_TRUE(s.system.m_debugWrites.empty());
    EXPECT_FALSE(s.target->commReadReady());
    // Host to core while running: the word is in the program's channel register.
    s.target->go();
    const unsigned long out[1] = {0x0BADCAFEu};
    s.target->commWriteWords(1, out, 100, false);
    EXPECT_TRUE(s.system.core().rdtrFull());
    EXPECT_EQ(s.system.core().simulator().m_rxData, 0x0BADCAFEu);
}

TEST(CortexARDebug, VectorCatchLayoutByCore)
{
    struct Case {
        ARM::ARMCoreType core;
        unsigned mask, vcr;
    };
    for (const Case &c : std::vector<Case>{{ARM::CortexA9, 0xDB, 0xDA000001u},
                                           {ARM::CortexA8, 0x02, 0x02000000u},
                                           {ARM::CortexR4, 0xDB, 0xDBu},
                                           {ARM::CortexR4F, 0x01, 0x01u}})
        EXPECT_EQ(ARMv7ARDebugInterface::vectorCatchRegister(c.mask, c.core), c.vcr) << c.core;
}

// The program of the ARM11 tests (ARMv6 code, which the Cortex-A8 runs unchanged) through the
// Cortex-A/R interface, against the simulator target.
TEST(CortexARDebug, AProgramStopsStepsAndEndsAsOnTheSimulator)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const SimCore &core = simCore("ARM1136JS");
    QTemporaryDir dir;
    const SimProgram program = buildSimProgram(dir, core, {"hwstops.c"});
    ASSERT_TRUE(program.ok) << program.error.toStdString();

    ProgramRun sim;
    unsigned startCPSR = 0;
    {
        SimSession session(core);
        session.connect();
        session.download(program);
        for (unsigned r = 0; r <= 12; ++r)
            session.registers().setCurrentModeRegister(ARMRegisters::CurrentModeRegister(r), 0);
        startCPSR = session.registers().getRegister(ARMRegisters::cpsr);
        ARMSimulatorTargetInterface &t = *session.target;
        sim = runProgram(program, t, [&] { return t.gowait(20000); }, [&] { t.step(); },
                         [&]() -> ARMRegisters & { return session.registers(); }, [&](unsigned a) { return session.word(a); });
    }

    CortexASession s;
    s.connect();
    s.target->downloadBytes(0, unsigned(program.image.size()), reinterpret_cast<const unsigned char *>(program.image.constData()));
    ARMRegisters &file = s.registers();
    (void)file.getRegister(ARMRegisters::r13_und);
    for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
        file.setRegister(R(i), 0);
    file.setRegister(ARMRegisters::cpsr, startCPSR);
    file.setPC(0);
    CortexARProbeTarget &t = *s.target;
    const auto step = [&] {
        StepSimulator stepper(&t, t.registers2(), t.architecture(), t.coreType());
        ASSERT_TRUE(stepper.executeInstruction());
    };
    const ProgramRun ours = runProgram(program, t, [&] { t.go(); return s.waitForStop(); }, step,
                                       [&]() -> ARMRegisters & { return s.registers(); },
                                       [&](unsigned a) { return unsigned(t.peekWord(a)); });
    EXPECT_TRUE(s.system.core().m_faults.empty()) << s.system.core().m_faults.front();
    ASSERT_GE(sim.stops.size(), 20u);
    EXPECT_EQ(ours.stops, sim.stops);
    EXPECT_EQ(ours.steps, sim.steps);
    EXPECT_EQ(ours.registers, sim.registers);
    EXPECT_EQ(ours.result, sim.result);
}

// Watchpoints and vector catch through the Cortex-A interface stop where gdb stops on qemu.
TEST(CortexARDebug, WatchpointsAndVectorCatchStopWhereGdbDoes)
{
    watchpointsAndVectorCatchAgainstGdb<CortexASession>(
        [](CortexASession &s) -> const std::vector<std::string> & { return s.system.core().m_faults; },
        [](CortexASession &s) { return s.cortex().getStoppedReason(); });
}
