// The ARM11 debug interface over the debug agent on the emulated ARM11 TAP, at pin level: the
// hardware target makes it for the debug interface type "ARM11". Identification, the register
// file saved at a halt (current mode first, other modes when asked) and written back at the
// restart, memory of any alignment in the slow and fast modes, the communications channel, the
// breakpoint and watchpoint pair rules, bounded waits on a dead core, and a program built with
// arm-none-eabi-gcc run to hardware breakpoints and stepped, ending as on the simulator target.
#include "HaltingDebugSupport.h"

#include "arm/isa/StepSimulator.h"
#include "arm/isa/sim/ARMSimulatorRAM.h"
#include "arm/target/BrevaneARM11DebugInterface.h"
#include "arm/target/BrevaneARMTargetInterface.h"
#include "arm/target/DebuggerBreakpointFailure.h"
#include "tests/common/TestUtil.h"
#include "tests/emulated/Arm11Tap.h"
#include "tests/emulated/BitBangProbe.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

using namespace dravo::test;

namespace {

using R = ARMRegisters::Register;

class Arm11ProbeTarget : public BrevaneARMTargetInterface
{
public:
    Arm11ProbeTarget(TargetInterfaceHelperFunctions *host, BitBangProbe *probe)
        : BrevaneARMTargetInterface("Emulated ARM11", host)
    {
        probe->install(&agent);
    }
    ~Arm11ProbeTarget() override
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
    BrevaneARM11DebugInterface *arm11() const { return dynamic_cast<BrevaneARM11DebugInterface *>(debugInterface); }
    bool fast = false;
    bool fastMemoryAccessesEnabled() const override { return fast; }
};

// 1 MiB of RAM at 0 behind an ARM1136 that spins at 0 in Supervisor mode until it is halted.
struct Arm11Session
{
    Arm11Session() : tap(&ram), chain({&tap}), probe(&chain), target(std::make_unique<Arm11ProbeTarget>(&host, &probe))
    {
        const u32 loop = 0xEAFFFFFE;
        ram.load(0, &loop, 4);
        tap.registers().setRegister(ARMRegisters::cpsr, 0xD3);
        tap.registers().setRegister(ARMRegisters::r15, 0);
        project.set("arm_architecture", QStringLiteral("v6"));
        project.set("arm_core_type", QStringLiteral("ARM1136J-S"));
        project.set("arm_target_debug_interface_type", QStringLiteral("ARM11"));
    }
    ~Arm11Session()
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
    ARMRegisters &registers() { return *target->registers2(); }
    BrevaneARM11DebugInterface &arm11() { return *target->arm11(); }

    ARMSimulatorRAM ram;
    Arm11Tap tap;
    JtagChain chain;
    BitBangProbe probe;
    ARMProject project;
    RecordingHost host;
    std::unique_ptr<Arm11ProbeTarget> target;
};

unsigned rawSlot(ARMRegisters &file, unsigned i) { return file.ARMRegisters::getRegister(R(i)); }

} // namespace

TEST(Arm11Debug, TheTargetMakesTheArm11InterfaceWhichIdentifiesAndHaltsTheCore)
{
    Arm11Session s;
    s.connect();
    ASSERT_NE(s.target->arm11(), nullptr);
    EXPECT_TRUE(s.target->isStopped());
    EXPECT_TRUE(s.tap.core().halted());
    EXPECT_EQ(s.arm11().numBRPs, 6u);
    EXPECT_EQ(s.arm11().numWRPs, 2u);
    for (const char *line : {"message WRPs 1 BRPs 5 CTX_CMPs 1", "message ARMv6, v6 Debug architecture",
                             "message DEVID_imp 0 nSUSHD_imp 0, PCSR_imp 0, SE_imp 0", "message Variant 0, Revision 2"})
        EXPECT_TRUE(s.host.lines.contains(QLatin1String(line))) << line << "\n" << s.host.lines.join('\n').toStdString();
    // The target names the core as the ARM7 and Cortex targets name theirs: the TAP's part
    // number (0xB36 of 0x07B36F0F) with DIDR's variant and revision.
    EXPECT_EQ(s.target->deviceId(), QStringLiteral("ARM1136 r0p2"));
    // Halting debug mode was enabled; the halt address is what the target reads.
    EXPECT_TRUE(s.tap.dscr() & (1u << 14));
    EXPECT_EQ(s.registers().getPC(), s.tap.core().haltAddress());
    EXPECT_EQ(s.registers().getRegister(ARMRegisters::cpsr), 0xD3u);
    EXPECT_TRUE(s.tap.core().m_faults.empty());
}

// Halted in Supervisor mode at 0x8000: the current mode's registers are read at once, the other
// banks hold the filler until one of them is asked for, and then read all as the core has them.
TEST(Arm11Debug, TheCurrentModeIsSavedAtTheHaltAndTheOtherModesWhenAsked)
{
    Arm11Session s;
    s.connect();
    ARMRegisters &core = s.tap.registers();
    s.target->go();
    for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
        if (i != ARMRegisters::cpsr && i != ARMRegisters::r15)
            core.setRegister(R(i), 0x1000u * i + 0x11u);
    core.setSPSR(ARMRegisters::Supervisor, 0x600000D0u);
    core.setSPSR(ARMRegisters::IRQ, 0x20000012u);
    core.setSPSR(ARMRegisters::FIQ, 0x10000011u);
    const u32 loop = 0xEAFFFFFE;
    s.ram.load(0x8000, &loop, 4);
    core.setRegister(ARMRegisters::r15, 0x8000);
    s.target->stop();

    ARMRegisters &file = s.registers();
    EXPECT_EQ(rawSlot(file, 15), 0x8000u);
    EXPECT_EQ(rawSlot(file, ARMRegisters::r13_svc), core.getRegister(ARMRegisters::r13_svc));
    EXPECT_EQ(rawSlot(file, ARMRegisters::spsr_svc), 0x600000D0u);
    for (unsigned i : {17u, 22u, 24u, 28u, 31u, 33u, 36u})
        EXPECT_EQ(rawSlot(file, i), BrevaneARMv6DebugInterface::kUnreadFiller) << i;
    // Asking for one banked register reads every other mode; the core's mode stays its own.
    EXPECT_EQ(file.getRegister(ARMRegisters::r13_irq), core.getRegister(ARMRegisters::r13_irq));
    // (r0 and r1 are the core's working registers while it is halted, and its mode is the last
    // one read: those are the program's again after the restart.)
    for (unsigned i = 2; i < ARMRegisters::numberOfRegisterSlots; ++i)
        if (i != 16) {
            EXPECT_EQ(rawSlot(file, i), core.getRegister(R(i))) << "slot " << i;
        }
    s.target->go();
    EXPECT_FALSE(s.tap.core().halted());
    EXPECT_EQ(core.getRegister(ARMRegisters::cpsr), 0xD3u);
    EXPECT_EQ(core.getRegister(ARMRegisters::r0), 0x11u);
    EXPECT_EQ(core.getRegister(ARMRegisters::r1), 0x1011u);
    EXPECT_EQ(core.getRegister(ARMRegisters::r13_irq), 0x1000u * 31 + 0x11u);
    EXPECT_TRUE(s.tap.core().m_faults.empty());
}

// Registers changed while halted reach the core at the restart, in their own banks, with the
// Thumb state kept; untouched banks keep their values.
TEST(Arm11Debug, ChangedRegistersAreWrittenBackIntoTheirBanks)
{
    struct Case {
        const char *name;
        unsigned cpsr;
        std::vector<std::pair<unsigned, unsigned>> changes;
    };
    const std::vector<Case> cases = {
        {"svc r13_irq", 0xD3, {{ARMRegisters::r13_irq, 0x3000}, {ARMRegisters::spsr_irq, 0x80000012u}}},
        {"svc own bank", 0xD3, {{ARMRegisters::r13_svc, 0x4000}, {9, 0x99}, {3, 0x33}}},
        {"fiq user bank", 0xD1, {{10, 0xAAAA}, {ARMRegisters::r10_fiq, 0xF10}, {ARMRegisters::spsr_fiq, 0x1F}}},
        {"user mode", 0xD0, {{13, 0x7000}, {ARMRegisters::r14_und, 0x5555}}},
        {"thumb svc", 0xF3, {{15, 0x8002}, {0, 0x1234}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Arm11Session s;
        s.tap.registers().setRegister(ARMRegisters::cpsr, c.cpsr);
        const u32 loop = (c.cpsr & 0x20) ? 0xE7FEE7FEu : 0xEAFFFFFEu;
        s.ram.load(0x8000, &loop, 4);
        s.tap.registers().setRegister(ARMRegisters::r15, 0x8000);
        s.connect();
        ARMRegisters &file = s.registers();
        // Everything read first, as a debugger's register window does.
        (void)file.getRegister(ARMRegisters::r13_und);
        std::vector<unsigned> expected;
        for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
            expected.push_back(file.getRegister(R(i)));
        for (auto [slot, value] : c.changes) {
            file.setRegister(R(slot), value);
            expected[slot] = value;
        }
        s.target->go();
        // What the running core holds (a halt would use r0 and r1 again).
        ARMRegisters &core = s.tap.registers();
        for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
            if (i != 15) {
                EXPECT_EQ(core.getRegister(R(i)), expected[i]) << "slot " << i;
            }
        s.target->stop();
        EXPECT_EQ(s.tap.core().haltAddress() & ~3u, expected[15] & ~3u);
        EXPECT_TRUE(s.tap.core().m_faults.empty());
    }
}

// Memory through the core: every alignment and length, slow and fast, read back from the RAM
// the core sees.
TEST(Arm11Debug, MemoryTransfersOfAnyAlignmentInSlowAndFastMode)
{
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast" : "slow");
        Arm11Session s;
        s.target->fast = fast;
        s.connect();
        for (unsigned address : {0x2000u, 0x2001u, 0x2002u, 0x2003u})
            for (unsigned n : {1u, 2u, 3u, 4u, 5u, 9u, 64u, 1000u}) {
                std::vector<unsigned char> data(n);
                for (unsigned k = 0; k < n; ++k)
                    data[k] = static_cast<unsigned char>(address * 7 + k * 13 + n);
                s.target->downloadBytes(address, n, data.data());
                for (unsigned k = 0; k < n; ++k)
                    ASSERT_EQ(s.ram.read(address + k, 1), data[k]) << address << " " << n << " " << k;
                std::vector<unsigned char> back(n);
                s.target->uploadBytes(address, n, back.data());
                ASSERT_EQ(back, data) << address << " " << n;
            }
        // Halfwords and words through their own paths.
        const unsigned short halves[3] = {0x1234, 0xABCD, 0x0F0F};
        s.arm11().pokeMultUint16(0x3001, 3, halves); // the halfword at 0x3000 first
        EXPECT_EQ(s.ram.read(0x3000, 2), 0x1234u);
        EXPECT_EQ(s.ram.read(0x3004, 2), 0x0F0Fu);
        unsigned short halvesBack[3] = {};
        s.arm11().peekMultUint16(0x3000, 3, halvesBack);
        EXPECT_EQ(halvesBack[1], 0xABCDu);
        EXPECT_EQ(s.target->peekWord(0x3000), 0xABCD1234u);
        EXPECT_TRUE(s.tap.core().m_faults.empty());
        // The registers the transfers used are the program's again after the restart.
        const unsigned r0 = s.registers().getCurrentModeRegister(ARMRegisters::CurrentModeRegister(0));
        s.target->go();
        EXPECT_EQ(s.tap.registers().getCurrentModeRegister(ARMRegisters::CurrentModeRegister(0)), r0);
    }
}

// A core that does not take a word at once: that word is scanned again, and exactly the words
// given are stored, each by one store.
TEST(Arm11Debug, AWordTheCoreDidNotTakeIsScannedAgain)
{
    Arm11Session s;
    s.connect();
    const unsigned words[3] = {0x11111111u, 0x22222222u, 0x33333333u};
    // The captures of one slow pokeWords: r0's MRC in the ITR (1), r0's value (2), its Ready
    // wait (3), the STC in the ITR (4), then one per word scan: the second word's first scan
    // is capture 6.
    s.tap.m_captureCount = 0;
    s.tap.m_busyCaptureNumbers = {6};
    const unsigned before = s.tap.core().m_executed;
    s.target->pokeMultUint32(0x4000, 3, words);
    EXPECT_EQ(s.tap.core().m_executed - before, 4u); // the MRC and three stores
    EXPECT_EQ(s.ram.read(0x4000, 4), 0x11111111u);
    EXPECT_EQ(s.ram.read(0x4004, 4), 0x22222222u);
    EXPECT_EQ(s.ram.read(0x4008, 4), 0x33333333u);
    EXPECT_EQ(s.ram.read(0x400C, 4), 0u);
    EXPECT_EQ(s.tap.m_captureCount, 9u); // one scan more than without the busy capture
}

// A dead core never completes an instruction and a core that never restarts never sets the
// restarted flag: each wait gives up with an error instead of holding the caller forever.
TEST(Arm11Debug, EveryWaitForTheCoreIsBounded)
{
    {
        Arm11Session s;
        s.connect();
        s.tap.m_dead = true;
        EXPECT_EQ(errorOf([&] { (void)s.target->peekWord(0x100); }),
                  QStringLiteral("Timeout waiting for ARM11 instruction to complete"));
        unsigned long value = 0;
        EXPECT_EQ(errorOf([&] { s.arm11().executeMRC(15, 0, 0, 0, 0, value); }),
                  QStringLiteral("Timeout waiting for ARM11 instruction to complete"));
        EXPECT_EQ(s.target->debugAccessNesting(), 0);
    }
    {
        Arm11Session s;
        s.connect();
        s.tap.m_neverRestarts = true;
        EXPECT_EQ(errorOf([&] { s.arm11().exitDebugState(); }), QStringLiteral("Timeout waiting for DSCR status"));
    }
}

// The communications channel: a word the core sent before it halted is kept at the halt and
// delivered first; host-to-core words reach the running program's channel register.
TEST(Arm11Debug, ChannelWordsSentBeforeTheHaltAreKept)
{
    Arm11Session s;
    s.connect();
    s.target->go();
    s.tap.core().simulator().m_txData = 0xCAFEF00Du;
    s.tap.core().simulator().m_txFull = true;
    s.target->stop();
    EXPECT_TRUE(s.target->commReadReady());
    EXPECT_FALSE(s.tap.core().wdtrFull()); // taken out before the registers were read
    unsigned long word = 0;
    s.target->commReadWords(1, &word, 100);
    EXPECT_EQ(word, 0xCAFEF00Du);
    EXPECT_FALSE(s.target->commReadReady());
    EXPECT_EQ(errorOf([&] { s.target->commReadWords(1, &word, 100); }),
              QStringLiteral("comm read words called when !wDTRfull"));
    // Running: the host's word enters rDTR; a second one waits until the program reads it.
    s.target->go();
    const unsigned long out[1] = {0x12345678u};
    s.target->commWriteWords(1, out, 100, false);
    EXPECT_TRUE(s.tap.core().rdtrFull());
    EXPECT_EQ(s.tap.core().simulator().m_rxData, 0x12345678u);
    EXPECT_EQ(errorOf([&] { s.target->commWriteWords(1, out, 100, false); }),
              QStringLiteral("comm write words called when rDTRfull"));
}

// The pair rules: control words by the byte lanes, the lowest free pair, refusals that take no
// pair.
TEST(Arm11Debug, BreakpointAndWatchpointPairs)
{
    struct Case {
        unsigned address, length, flags;
        unsigned valueRegister, value, controlRegister, control;
    };
    constexpr unsigned X = 0x4, XA = 0x24, Rd = 0x8, Wr = 0x10;
    const std::vector<Case> cases = {
        {0x1002, 1, X, 64, 0x1000, 80, 0x187},  {0x1000, 1, X, 64, 0x1000, 80, 0x67},
        {0x1000, 4, XA, 64, 0x1000, 80, 0x1E7}, {0x2000, 4, Rd, 96, 0x2000, 112, 0x1EF},
        {0x2000, 4, Wr, 96, 0x2000, 112, 0x1F7}, {0x2000, 4, Rd | Wr, 96, 0x2000, 112, 0x1FF},
        {0x2006, 2, Wr, 96, 0x2004, 112, 0x197}, {0x2003, 1, Rd, 96, 0x2000, 112, 0x10F},
    };
    Arm11Session s;
    s.connect();
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.address, 0, 16).arg(c.length).arg(c.flags, 0, 16).toStdString());
        std::unique_ptr<ARMRangedBreakpoint> b(s.arm11().createBreakpoint(c.address, c.length, 0, 0xFFFFFFFFu, 0, c.flags));
        s.tap.m_registerWrites.clear();
        b->set();
        const std::vector<std::pair<unsigned, u32>> written = {{c.valueRegister, c.value}, {c.controlRegister, c.control}};
        EXPECT_EQ(s.tap.m_registerWrites, written);
        s.tap.m_registerWrites.clear();
        b->clear();
        EXPECT_EQ(s.tap.m_registerWrites, (std::vector<std::pair<unsigned, u32>>{{c.controlRegister, 0}}));
    }
    // Six breakpoint pairs: the seventh is refused; freeing pair 0 makes it the next one.
    std::vector<std::unique_ptr<ARMRangedBreakpoint>> held;
    for (int i = 0; i < 6; ++i)
        held.emplace_back(s.arm11().createBreakpoint(0x100 + 4 * i, 4, 0, 0xFFFFFFFFu, 0, XA));
    EXPECT_EQ(errorOf([&] { delete s.arm11().createBreakpoint(0x200, 4, 0, 0xFFFFFFFFu, 0, XA); }),
              QStringLiteral("Not enough hardware instruction breakpoints"));
    held.front().reset();
    std::unique_ptr<ARMRangedBreakpoint> again(s.arm11().createBreakpoint(0x300, 4, 0, 0xFFFFFFFFu, 0, XA));
    EXPECT_EQ(static_cast<ARMv6Breakpoint *>(again.get())->index, 0);
    again.reset();
    // Watchpoints: a data value refused before a pair is taken, then two pairs only.
    EXPECT_EQ(errorOf([&] { delete s.arm11().createBreakpoint(0x2000, 4, 5, 0, 0, Rd); }),
              QStringLiteral("Data valued breakpoints not supported"));
    EXPECT_EQ(s.arm11().usedWRPs, 0u);
    std::unique_ptr<ARMRangedBreakpoint> w0(s.arm11().createBreakpoint(0x2000, 4, 0, 0xFFFFFFFFu, 0, Rd));
    std::unique_ptr<ARMRangedBreakpoint> w1(s.arm11().createBreakpoint(0x2004, 4, 0, 0xFFFFFFFFu, 0, Rd));
    EXPECT_EQ(errorOf([&] { delete s.arm11().createBreakpoint(0x2008, 4, 0, 0xFFFFFFFFu, 0, Rd); }),
              QStringLiteral("Not enough hardware data breakpoints"));
    EXPECT_EQ(errorOf([&] { delete s.arm11().createBreakpoint(0x2000, 3, 0, 0xFFFFFFFFu, 0, Rd); }),
              QStringLiteral("Data breakpoint size not supported"));
    // Stepping off a Thumb breakpoint at 0x1002: needed at 0x1002 and at 0x1000, not at 0x1004.
    std::unique_ptr<ARMRangedBreakpoint> t(s.arm11().createBreakpoint(0x1002, 2, 0, 0xFFFFFFFFu, 0, X));
    EXPECT_TRUE(t->requireSingleStep(0x1002));
    EXPECT_TRUE(t->requireSingleStep(0x1000));
    EXPECT_FALSE(t->requireSingleStep(0x1004));
}

// The instructions the core is fed for each kind of access, as the core saw them.
TEST(Arm11Debug, TheInstructionsEachAccessFeedsTheCore)
{
    constexpr u32 MRC_R0 = 0xEE100E15u, MRC_R1 = 0xEE101E15u, MCR_R0 = 0xEE000E15u, MCR_R1 = 0xEE001E15u;
    struct Case {
        const char *name;
        std::function<void(Arm11Session &)> access;
        std::vector<u32> fed;
    };
    const std::vector<Case> cases = {
        {"MCR p15, 0, r0, c1, c0, 0",
         [](Arm11Session &s) { s.arm11().executeMCR(15, 0, 1, 0, 0, 0x00050078u); },
         {MRC_R0, 0xEE010F10u}},
        {"MRC p15, 0, r0, c0, c0, 0",
         [](Arm11Session &s) {
             unsigned long v = 0;
             s.arm11().executeMRC(15, 0, 0, 0, 0, v);
         },
         {0xEE100F10u, MCR_R0}},
        {"three bytes at an aligned address: bytes only",
         [](Arm11Session &s) {
             const unsigned char b[3] = {1, 2, 3};
             s.target->downloadBytes(0x2000, 3, b);
         },
         {MRC_R0, MRC_R1, 0xE4C01001u, MRC_R1, 0xE4C01001u, MRC_R1, 0xE4C01001u}},
        {"two halfwords from an odd address",
         [](Arm11Session &s) {
             unsigned short h[2] = {};
             s.arm11().peekMultUint16(0x1001, 2, h);
             EXPECT_EQ(h[0], 0x3412u);
             EXPECT_EQ(h[1], 0x7856u);
         },
         {MRC_R0, 0xE0D010B2u, MCR_R1, 0xE0D010B2u, MCR_R1}},
        {"a restart with nothing changed: CPSR, PC, r0 and r1",
         [](Arm11Session &s) { s.target->go(); },
         {MRC_R0, 0xE12FF000u, MRC_R0, 0xE1A0F000u, MRC_R0, MRC_R1}},
        {"no words",
         [](Arm11Session &s) { s.arm11().pokeMultUint32(0x2000, 0, nullptr); },
         {MRC_R0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Arm11Session s;
        s.ram.write(0x1000, 0x78563412u, 4);
        s.connect();
        s.tap.core().m_log.clear();
        s.tap.core().m_logging = true;
        c.access(s);
        EXPECT_EQ(s.tap.core().m_log, c.fed);
    }
}

// goBreakAt on Thumb code uses pair 0 with the halfword's lanes and leaves it cleared.
TEST(Arm11Debug, RunToAnAddressUsesPairZeroAndClearsIt)
{
    Arm11Session s;
    // Thumb: 0x8000 movs r0, #5; 0x8002 b . (the breakpoint at 0x8002)
    const u32 code = 0xE7FE2005u;
    s.ram.load(0x8000, &code, 4);
    s.connect();
    s.registers().setRegister(ARMRegisters::cpsr, 0xF3);
    s.registers().setPC(0x8000);
    EXPECT_TRUE(s.arm11().goBreakAt(0x8003, 2000));
    EXPECT_EQ(s.registers().getPC(), 0x8002u);
    EXPECT_EQ(s.registers().getCurrentModeRegister(ARMRegisters::CurrentModeRegister(0)), 5u);
    bool sawProgram = false;
    for (auto [reg, value] : s.tap.m_registerWrites)
        if (reg == 80 && value == 0x187)
            sawProgram = true;
    EXPECT_TRUE(sawProgram);
    EXPECT_EQ(s.tap.core().m_bvr[0], 0u);
    EXPECT_EQ(s.tap.core().m_bcr[0], 0u);
}

// The script methods 50 and 51 reach the debug registers by number.
TEST(Arm11Debug, DebugRegistersByNumberThroughChainSeven)
{
    Arm11Session s;
    s.connect();
    EXPECT_TRUE(s.arm11().setDebugRegister(7, 0xDA));
    EXPECT_EQ(s.tap.core().m_vcr, 0xDAu);
    s.tap.core().m_bcr[0] = 0x1E7;
    unsigned long value = 0;
    EXPECT_TRUE(s.arm11().getDebugRegister(80, value));
    EXPECT_EQ(value, 0x1E7u);
    EXPECT_TRUE(s.arm11().getDebugRegister(0, value));
    EXPECT_EQ(value, s.tap.m_didr);
}


// A program built with arm-none-eabi-gcc, downloaded through the ARM11 interface, run to
// hardware breakpoints and single-stepped: the same stops, steps, final registers and results
// as the same program on the simulator target.
TEST(Arm11Debug, AProgramStopsStepsAndEndsAsOnTheSimulator)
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
        sim = runProgram(program, t, [&] { return t.gowait(20000); }, [&] { t.step(); }, [&]() -> ARMRegisters & { return session.registers(); },
                         [&](unsigned a) { return session.word(a); });
    }

    Arm11Session s;
    s.connect();
    s.target->downloadBytes(0, unsigned(program.image.size()), reinterpret_cast<const unsigned char *>(program.image.constData()));
    ARMRegisters &file = s.registers();
    (void)file.getRegister(ARMRegisters::r13_und);
    for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
        file.setRegister(R(i), 0);
    file.setRegister(ARMRegisters::cpsr, startCPSR);
    file.setPC(0);
    Arm11ProbeTarget &t = *s.target;
    // A single step as the hardware target steps off a breakpoint: the instruction runs on the
    // host over the target's registers and memory.
    const auto step = [&] {
        StepSimulator stepper(&t, t.registers2(), t.architecture(), t.coreType());
        ASSERT_TRUE(stepper.executeInstruction());
    };
    const ProgramRun ours = runProgram(program, t, [&] { t.go(); return s.waitForStop(); }, step,
                                [&]() -> ARMRegisters & { return s.registers(); },
                                [&](unsigned a) { return unsigned(t.peekWord(a)); });
    EXPECT_TRUE(s.tap.core().m_faults.empty()) << s.tap.core().m_faults.front();
    ASSERT_GE(sim.stops.size(), 20u);
    EXPECT_EQ(ours.stops, sim.stops);
    EXPECT_EQ(ours.steps, sim.steps);
    EXPECT_EQ(ours.registers, sim.registers);
    EXPECT_EQ(ours.result, sim.result);
    // The program's code reads back as built.
    std::vector<unsigned char> code(program.image.size());
    t.uploadBytes(0, unsigned(code.size()), code.data());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(code.data()), int(code.size())), program.image);

    // qemu's ARM1136 under gdb: the same stops and the same single steps.
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    QStringList commands;
    for (const char *name : kBreakAt)
        commands << QStringLiteral("break *0x%1").arg(program.symbol(name), 0, 16);
    const auto print = [](const char *tag) {
        return QStringLiteral("printf \"") + QLatin1String(tag) + QStringLiteral(" %08x %08x %08x %08x\\n\", $pc, $r0, $r1, $lr");
    };
    for (size_t i = 0; i < sim.stops.size(); ++i) {
        commands << "continue" << print("STOP");
        if (i == 3)
            for (int k = 0; k < kSteps; ++k)
                commands << "stepi" << print("STEP");
    }
    QString error;
    const QByteArray out = runUnderQemu(core, program, commands, error);
    ASSERT_FALSE(out.isEmpty()) << error.toStdString();
    std::vector<Stop> qemuStops, qemuSteps;
    static const QRegularExpression line(
        QStringLiteral("^(STOP|STEP) ([0-9a-f]{8}) ([0-9a-f]{8}) ([0-9a-f]{8}) ([0-9a-f]{8})$"));
    for (const QByteArray &l : out.split('\n')) {
        const QRegularExpressionMatch m = line.match(QString::fromLatin1(l).trimmed());
        if (!m.hasMatch())
            continue;
        const Stop stop{m.captured(2).toUInt(nullptr, 16), m.captured(3).toUInt(nullptr, 16),
                        m.captured(4).toUInt(nullptr, 16), m.captured(5).toUInt(nullptr, 16)};
        (m.captured(1) == QLatin1String("STOP") ? qemuStops : qemuSteps).push_back(stop);
    }
    EXPECT_EQ(ours.stops, qemuStops);
    EXPECT_EQ(ours.steps, qemuSteps);
}

// Watchpoints and vector catch through the ARM11 interface stop where gdb stops on qemu.
TEST(Arm11Debug, WatchpointsAndVectorCatchStopWhereGdbDoes)
{
    watchpointsAndVectorCatchAgainstGdb<Arm11Session>(
        [](Arm11Session &s) -> const std::vector<std::string> & { return s.tap.core().m_faults; },
        [](Arm11Session &s) { return s.arm11().getStoppedReason(); });
}
