// The agent's ADIv5 entries against the emulated SWJ-DP in front of the Cortex-M3 simulator,
// over JTAG-DP and over SW-DP: identification, power-up, halting, core registers, memory in
// every size with posted reads and 1 KiB pieces, pushed verify, sticky errors, WAIT retries
// and the abort, stepping and resuming, checked against the simulator's own state.
#include "probe/armd/armd.h"

#include "tests/emulated/AdiDap.h"
#include "tests/emulated/BitBangProbe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

enum : u32 {
    DP_IDCODE = 0x0, DP_CTRL_STAT = 0x4, DP_SELECT = 0x8, DP_RDBUFF = 0xC,
    AP_CSW = 0x0, AP_TAR = 0x4, AP_DRW = 0xC,
};

struct Rig {
    ARMSimulatorRAM ram;
    CortexMSystem system;
    SwjDpTarget swj;
    BitBangProbe probe;
    _armd_t a;
    bool swd;

    // SWD or JTAG; over JTAG also the shift-in/out driver in place of the pin-level defaults.
    enum Port { Jtag, Swd, JtagShiftInOut };
    explicit Rig(Port port) : system(&ram), swj(&system), probe(&swj), swd(port == Swd)
    {
        std::memset(&a, 0, sizeof a);
        if (port == JtagShiftInOut)
            probe.installShiftInOut(&a);
        else
            probe.install(&a);
        _armd_params_t p{};
        p.flags = swd ? u32(ARMD_FLAG_SWD) : 0u;
        a.setParams(&a, &p);
        // Vector table and a counting loop in Thumb code.
        ram.write(0x0, 0x20001000, 4);
        ram.write(0x4, 0x101, 4);
        const u16 code[] = {0x2000, 0x3001, 0xE7FD}; // movs r0,#0; adds r0,#1; b .-2
        ram.load(0x100, code, sizeof code);
        system.resetAndRun();
    }
    // Port selection, power-up and SELECT 0; then the access port stays selected.
    void connect()
    {
        if (swd) {
            ASSERT_EQ(a.ADIv5_enableSWD(&a, 1), 1);
            a.ADIv5_resetDP(&a);
        } else {
            a.ADIv5_resetDP(&a);
        }
        a.ADIv5_setAPnotDP(&a, 0);
        ASSERT_EQ(a.ADIv5_setRegister(&a, DP_CTRL_STAT, 0x50000000), 1);
        u32 status = 0;
        ASSERT_EQ(a.ADIv5_getRegister(&a, DP_CTRL_STAT, 1, &status), 1);
        EXPECT_EQ(status & 0xF0000000u, 0xF0000000u); // both power-up acknowledges
        ASSERT_EQ(a.ADIv5_setRegister(&a, DP_SELECT, 0), 1);
        a.ADIv5_setAPnotDP(&a, 1);
    }
    u32 peek(u32 address)
    {
        u32 v = 0;
        EXPECT_EQ(a.ADIv5_peekWords(&a, address, 1, &v), 1);
        return v;
    }
    void poke(u32 address, u32 v) { EXPECT_EQ(a.ADIv5_pokeWords(&a, address, 1, &v), 1); }
};

class ADIv5 : public testing::TestWithParam<Rig::Port>
{
};

TEST_P(ADIv5, IdentifiesThePortsAndTheCore)
{
    Rig rig(GetParam());
    if (!rig.swd) {
        rig.a.trst(&rig.a);
        rig.a.runTestIdle(&rig.a);
        rig.a.shiftInIR(&rig.a, 0xE);
        EXPECT_EQ(rig.a.shiftOutDR32(&rig.a), 0x4BA00477u);
    }
    rig.connect();
    if (rig.swd) {
        EXPECT_TRUE(rig.swj.swdMode());
        rig.a.ADIv5_setAPnotDP(&rig.a, 0);
        u32 id = 0;
        ASSERT_EQ(rig.a.ADIv5_getRegister(&rig.a, DP_IDCODE, 0, &id), 1);
        EXPECT_EQ(id, 0x2BA01477u);
        rig.a.ADIv5_setAPnotDP(&rig.a, 1);
    }
    // The access port's IDR in bank 0xF.
    rig.a.ADIv5_setAPnotDP(&rig.a, 0);
    ASSERT_EQ(rig.a.ADIv5_setRegister(&rig.a, DP_SELECT, 0xF0), 1);
    rig.a.ADIv5_setAPnotDP(&rig.a, 1);
    u32 idr = 0, base = 0;
    ASSERT_EQ(rig.a.ADIv5_getRegister(&rig.a, 0xC, 1, &idr), 1);
    ASSERT_EQ(rig.a.ADIv5_getRegister(&rig.a, 0x8, 1, &base), 1);
    EXPECT_EQ(idr, 0x24770011u);
    EXPECT_EQ(base, 0xE00FF003u);
    rig.a.ADIv5_setAPnotDP(&rig.a, 0);
    ASSERT_EQ(rig.a.ADIv5_setRegister(&rig.a, DP_SELECT, 0), 1);
    rig.a.ADIv5_setAPnotDP(&rig.a, 1);
    EXPECT_EQ(rig.peek(CortexMSystem::CPUID), 0x412FC230u);
    // The ROM table names the SCS, DWT and FPB; its component identification is CoreSight's.
    EXPECT_EQ(rig.peek(0xE00FF000), 0xFFF0F003u);
    EXPECT_EQ((0xE00FF000u + (rig.peek(0xE00FF004) & ~0xFFFu)), 0xE0001000u);
    EXPECT_EQ((0xE00FF000u + (rig.peek(0xE00FF008) & ~0xFFFu)), 0xE0002000u);
    EXPECT_EQ(rig.peek(0xE00FFFF0), 0x0Du);
    EXPECT_EQ(rig.peek(0xE00FFFFC), 0xB1u);
    EXPECT_EQ(rig.peek(0xE0002FE0) & 0xFF, 0x03u); // FPB part number
    EXPECT_EQ(rig.swj.protocolErrors(), 0u);
}

TEST_P(ADIv5, HaltRegistersStepAndResume)
{
    Rig rig(GetParam());
    rig.connect();
    _armd_t &a = rig.a;
    rig.poke(CortexMSystem::DHCSR, 0xA05F0003);
    EXPECT_TRUE(rig.system.halted());
    EXPECT_TRUE(rig.peek(CortexMSystem::DHCSR) & 0x20000); // S_HALT

    u32 regs[ARMD_CM_REGISTER_ARRAY_WORDS] = {};
    ASSERT_EQ(a.ADIv5_enterDebugState(&a, regs), 1);
    SimulatorOverRAM<CM3Simulator> &core = rig.system.simulator();
    for (unsigned n = 0; n <= 16; ++n) {
        if (n != 15) {
            EXPECT_EQ(regs[n], core.getRegister(n, true)) << "register " << n;
        }
    }
    EXPECT_EQ(regs[15], rig.system.registers().getRegister(ARMRegisters::r15));
    EXPECT_EQ(regs[17], rig.system.registers().getRegister(ARMRegisters::sp_main));
    EXPECT_EQ(regs[19], rig.system.registers().getRegister(ARMRegisters::cfbp));
    EXPECT_GE(regs[15], 0x100u);
    EXPECT_LE(regs[15], 0x104u);
    EXPECT_EQ(regs[16] & 0x01000000u, 0x01000000u); // Thumb bit of the xPSR

    // One step from the loop's add: r0 grows by one and the PC moves on.
    regs[15] = 0x102;
    regs[0] = 41;
    regs[7] = 0x7777;
    ASSERT_EQ(a.ADIv5_exitDebugState(&a, regs, 1), 1);
    for (int i = 0; i < 10 && !rig.system.halted(); ++i)
        rig.peek(CortexMSystem::DHCSR);
    ASSERT_TRUE(rig.system.halted());
    u32 r0 = 0, pc = 0, r7 = 0;
    ASSERT_EQ(a.ADIv5_getCoreRegister(&a, 0, &r0), 1);
    ASSERT_EQ(a.ADIv5_getCoreRegister(&a, 15, &pc), 1);
    ASSERT_EQ(a.ADIv5_getCoreRegister(&a, 7, &r7), 1);
    EXPECT_EQ(r0, 42u);
    EXPECT_EQ(pc, 0x104u);
    EXPECT_EQ(r7, 0x7777u);
    EXPECT_EQ(core.getRegister(0, true), 42u);

    // Run, then halt again: the loop went on from 42.
    ASSERT_EQ(a.ADIv5_setCoreRegister(&a, 5, 0x55AA), 1);
    EXPECT_EQ(core.getRegister(5, true), 0x55AAu);
    ASSERT_EQ(a.ADIv5_enterDebugState(&a, regs), 1);
    ASSERT_EQ(a.ADIv5_exitDebugState(&a, regs, 0), 1);
    EXPECT_FALSE(rig.system.halted());
    for (int i = 0; i < 5; ++i)
        rig.peek(0x0);
    rig.poke(CortexMSystem::DHCSR, 0xA05F0003);
    ASSERT_EQ(a.ADIv5_getCoreRegister(&a, 0, &r0), 1);
    EXPECT_GT(r0, 42u);
    EXPECT_EQ(r0, core.getRegister(0, true));
    ASSERT_EQ(a.ADIv5_getCoreRegister(&a, 5, &r7), 1);
    EXPECT_EQ(r7, 0x55AAu);
}

TEST_P(ADIv5, MemoryInEverySizeAndAcrossTheWrap)
{
    Rig rig(GetParam());
    rig.connect();
    _armd_t &a = rig.a;
    rig.poke(CortexMSystem::DHCSR, 0xA05F0003);
    for (u32 i = 0; i < 0x800; ++i)
        rig.ram.writeByte(0x20000 + i, u8(i * 13 + 1));

    // Three words 8 bytes below a 1 KiB boundary: TAR is written at the start and at the
    // boundary, and each piece ends with a read of RDBUFF.
    u32 w[3] = {};
    const unsigned tar0 = rig.swj.dap().m_tarWrites, rdbuff0 = rig.swj.dap().m_rdbuffReads;
    ASSERT_EQ(a.ADIv5_peekWords(&a, 0x203F8, 3, w), 3);
    EXPECT_EQ(rig.swj.dap().m_tarWrites - tar0, 2u);
    EXPECT_EQ(rig.swj.dap().m_rdbuffReads - rdbuff0, 2u);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(w[i], rig.ram.read(0x203F8 + 4 * i, 4));

    u8 b[7];
    ASSERT_EQ(a.ADIv5_peekBytes(&a, 0x20101, 7, b), 7);
    for (u32 i = 0; i < 7; ++i)
        EXPECT_EQ(b[i], rig.ram.readByte(0x20101 + i));
    u16 h[5];
    ASSERT_EQ(a.ADIv5_peekHalfWords(&a, 0x20202, 5, h), 5);
    for (u32 i = 0; i < 5; ++i)
        EXPECT_EQ(h[i], rig.ram.read(0x20202 + 2 * i, 2));
    // A halfword at an odd address starts at the even address below it.
    ASSERT_EQ(a.ADIv5_peekHalfWords(&a, 0x20203, 1, h), 1);
    EXPECT_EQ(h[0], rig.ram.read(0x20202, 2));

    const u8 bytes[5] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
    ASSERT_EQ(a.ADIv5_pokeBytes(&a, 0x21003, 5, bytes), 5);
    for (u32 i = 0; i < 5; ++i)
        EXPECT_EQ(rig.ram.readByte(0x21003 + i), bytes[i]);
    const u16 halves[3] = {0x1111, 0x2222, 0x3333};
    ASSERT_EQ(a.ADIv5_pokeHalfWords(&a, 0x21102, 3, halves), 3);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(rig.ram.read(0x21102 + 2 * i, 2), halves[i]);
    std::vector<u32> block(600);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = u32(i * 0x01010101u) ^ 0x5A5A0000u;
    ASSERT_EQ(a.ADIv5_pokeWords(&a, 0x22100, int(block.size()), block.data()), 600);
    for (u32 i = 0; i < 600; ++i)
        ASSERT_EQ(rig.ram.read(0x22100 + 4 * i, 4), block[i]) << i;
    std::vector<u32> back(600);
    ASSERT_EQ(a.ADIv5_peekWords(&a, 0x22100, 600, back.data()), 600);
    EXPECT_EQ(back, block);

    // Pushed verify: equal, then one word different (STICKYCMP).
    EXPECT_EQ(a.ADIv5_verifyWords(&a, 0x22100, 600, block.data()), 1);
    block[300] ^= 0x100;
    EXPECT_EQ(a.ADIv5_verifyWords(&a, 0x22100, 600, block.data()), 0);
    EXPECT_EQ(rig.ram.read(0x22100 + 4 * 300, 4), block[300] ^ 0x100); // nothing written
    EXPECT_EQ(rig.swj.dap().ctrlStat() & 0x30, 0u); // both sticky flags cleared

    // A bus error: -1, and the sticky error is cleared for the next access.
    u32 v = 0;
    EXPECT_EQ(a.ADIv5_peekWords(&a, 0x40000000, 1, &v), -1);
    EXPECT_EQ(rig.swj.dap().ctrlStat() & 0x20, 0u);
    EXPECT_EQ(rig.peek(0x20000), rig.ram.read(0x20000, 4));

    // The access mode is written only when CSW differs.
    const unsigned csw0 = rig.swj.dap().m_cswWrites;
    rig.peek(0x20000);
    EXPECT_EQ(rig.swj.dap().m_cswWrites, csw0);
}

// The DWT's cycle counter and a PC comparator, and the vector catch of a HardFault entry.
TEST_P(ADIv5, DWTComparatorCycleCounterAndVectorCatch)
{
    Rig rig(GetParam());
    rig.connect();
    rig.poke(CortexMSystem::DHCSR, 0xA05F0003);
    EXPECT_EQ(rig.peek(0xE0001000) >> 28, 4u); // NUMCOMP
    rig.poke(0xE0001000, 1);                   // CYCCNTENA
    rig.poke(0xE0001004, 0);
    rig.poke(0xE0001020, 0x104);               // COMP0: the branch of the loop
    rig.poke(0xE0001024, 0);
    rig.poke(0xE0001028, 4);                   // FUNCTION: PC match
    ASSERT_EQ(rig.a.ADIv5_setCoreRegister(&rig.a, 15, 0x102), 1);
    rig.poke(CortexMSystem::DHCSR, 0xA05F0001);
    for (int i = 0; i < 20 && !rig.system.halted(); ++i)
        rig.peek(0x0);
    ASSERT_TRUE(rig.system.halted());
    u32 pc = 0;
    ASSERT_EQ(rig.a.ADIv5_getCoreRegister(&rig.a, 15, &pc), 1);
    EXPECT_EQ(pc, 0x104u);
    EXPECT_TRUE(rig.peek(0xE0001028) & (1u << 24)); // MATCHED
    EXPECT_FALSE(rig.peek(0xE0001028) & (1u << 24)); // cleared by the read
    EXPECT_EQ(rig.peek(CortexMSystem::DFSR) & 0x4, 0x4u); // DWTTRAP
    EXPECT_EQ(rig.peek(0xE0001004), 1u); // the add at 0x102 ran, then the match stopped it

    // A load from a faulting address escalates to HardFault: caught on entry.
    rig.poke(0xE0001028, 0);
    rig.poke(CortexMSystem::DEMCR, 1u << 10);
    rig.system.simulator().m_faultStart = 0x40000000;
    rig.system.simulator().m_faultEnd = 0x40001000;
    rig.ram.write(0x30000000, 0xE7FE6808, 4); // ldr r0, [r1]; b .
    rig.ram.write(0x200, 0xE7FE, 2);          // the handler: b .
    rig.ram.write(0x0C, 0x201, 4);            // the HardFault vector
    ASSERT_EQ(rig.a.ADIv5_setCoreRegister(&rig.a, 1, 0x40000000), 1);
    ASSERT_EQ(rig.a.ADIv5_setCoreRegister(&rig.a, 15, 0x30000000), 1);
    rig.poke(CortexMSystem::DHCSR, 0xA05F0001);
    for (int i = 0; i < 20 && !rig.system.halted(); ++i)
        rig.peek(0x0);
    ASSERT_TRUE(rig.system.halted());
    u32 xpsr = 0;
    ASSERT_EQ(rig.a.ADIv5_getCoreRegister(&rig.a, 16, &xpsr), 1);
    EXPECT_EQ(xpsr & 0x1FF, 3u);
    EXPECT_EQ(rig.peek(CortexMSystem::DFSR) & 0x8, 0x8u); // VCATCH
    u32 pcAtCatch = 0;
    ASSERT_EQ(rig.a.ADIv5_getCoreRegister(&rig.a, 15, &pcAtCatch), 1);
    EXPECT_EQ(pcAtCatch, 0x200u); // in front of the handler's first instruction
}

TEST_P(ADIv5, WaitRetriesThenAbort)
{
    Rig rig(GetParam());
    rig.connect();
    _armd_t &a = rig.a;
    rig.swj.dap().m_waitAnswers = 30;
    EXPECT_EQ(rig.peek(0x100), rig.ram.read(0x100, 4));
    EXPECT_EQ(rig.swj.dap().m_aborts, 0u);
    rig.swj.dap().m_waitAnswers = 1000;
    u32 v = 0;
    EXPECT_EQ(a.ADIv5_getRegister(&a, AP_DRW, 0, &v), 0);
    EXPECT_EQ(rig.swj.dap().m_aborts, 1u);
    EXPECT_EQ(a.state & ARMD_STATE_AP_SELECTED, u32(ARMD_STATE_AP_SELECTED)); // restored
    EXPECT_EQ(rig.peek(0x100), rig.ram.read(0x100, 4)); // the port works again
}

// A FAULT answer fails the transfer; the line goes back to the host, so the next transfer
// works (the SWD sequence would otherwise leave the host not driving SWDIO).
// The DRW byte lanes of byte pokes, little- and big-endian, as the agent writes them.
std::vector<u32> g_drw;
int (*g_setRegister)(_armd_t *, u32, u32);

TEST(ADIv5Lanes, BytePokeLanes)
{
    for (const bool big : {false, true}) {
        Rig rig(Rig::Jtag);
        rig.connect();
        if (big)
            rig.a.params.flags |= ARMD_FLAG_BIG_ENDIAN;
        g_drw.clear();
        g_setRegister = rig.a.ADIv5_setRegister;
        rig.a.ADIv5_setRegister = [](_armd_t *a, u32 r, u32 v) {
            if (r == 0xC)
                g_drw.push_back(v);
            return g_setRegister(a, r, v);
        };
        const u8 byte = 0xAB;
        const u16 half = 0x1234;
        ASSERT_EQ(rig.a.ADIv5_pokeBytes(&rig.a, 0x1003, 1, &byte), 1);
        ASSERT_EQ(rig.a.ADIv5_pokeHalfWords(&rig.a, 0x1000, 1, &half), 1);
        ASSERT_EQ(g_drw.size(), 2u);
        EXPECT_EQ(g_drw[0], big ? 0xABu : 0xAB000000u);
        EXPECT_EQ(g_drw[1], big ? 0x12340000u : 0x1234u);
        if (!big) {
            EXPECT_EQ(rig.ram.readByte(0x1003), 0xAB);
        }
    }
}

TEST(ADIv5SWD, FaultFailsOneTransferOnly)
{
    Rig rig(Rig::Swd);
    rig.connect();
    rig.swj.dap().m_faultAnswers = 1;
    u32 v = 0;
    EXPECT_EQ(rig.a.ADIv5_getRegister(&rig.a, AP_CSW, 0, &v), 0);
    EXPECT_EQ(rig.peek(0x100), rig.ram.read(0x100, 4));
    EXPECT_EQ(rig.swj.protocolErrors(), 0u);
}

TEST_P(ADIv5, CoreRegisterGivesUpAfterElevenReadings)
{
    Rig rig(GetParam());
    rig.connect();
    rig.poke(CortexMSystem::DHCSR, 0xA05F0003);
    rig.system.m_regReadyAfterReads = 20;
    u32 v = 0;
    EXPECT_EQ(rig.a.ADIv5_getCoreRegister(&rig.a, 0, &v), 0);
    rig.system.m_regReadyAfterReads = 10;
    EXPECT_EQ(rig.a.ADIv5_getCoreRegister(&rig.a, 0, &v), 1);
    EXPECT_EQ(v, rig.system.simulator().getRegister(0, true));
}

// Blocks across 1 KiB and 4 KiB boundaries, in each size, land where they belong and read back
// as memory holds them, on an access port whose auto-increment wraps at 4 KiB (the Cortex-M3's
// AHB-AP) and on one that wraps at 1 KiB (the least an access port may have): the agent starts
// a new piece at each 1 KiB boundary.
TEST_P(ADIv5, BlocksAcrossEitherPageOfTheAutoIncrement)
{
    for (const u32 page : {0x1000u, 0x400u}) {
        SCOPED_TRACE(testing::Message() << "page 0x" << std::hex << page);
        Rig rig(GetParam());
        rig.swj.dap().m_tarPage = page;
        rig.connect();
        _armd_t &a = rig.a;
        rig.poke(CortexMSystem::DHCSR, 0xA05F0003);
        for (u32 i = 0; i < 0x3000; ++i)
            rig.ram.writeByte(0x30000 + i, 0);

        // 2 KiB of words at 0x30200 (across 0x30400 and 0x30800), and 1 KiB across 0x31000.
        for (const auto &[address, count] : {std::pair<u32, int>{0x30200, 512}, {0x30E00, 256}}) {
            std::vector<u32> words(static_cast<std::size_t>(count));
            for (std::size_t i = 0; i < words.size(); ++i)
                words[i] = (address + 4 * u32(i)) ^ 0xC3C30000u;
            ASSERT_EQ(a.ADIv5_pokeWords(&a, address, count, words.data()), count);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(rig.ram.read(address + 4 * u32(i), 4), words[std::size_t(i)]) << std::hex << address + 4 * i;
            std::vector<u32> back(static_cast<std::size_t>(count));
            ASSERT_EQ(a.ADIv5_peekWords(&a, address, count, back.data()), count);
            EXPECT_EQ(back, words);
            EXPECT_EQ(a.ADIv5_verifyWords(&a, address, count, words.data()), 1);
        }
        // Halfwords and bytes across 0x32000.
        std::vector<u16> halves(0x300);
        for (std::size_t i = 0; i < halves.size(); ++i)
            halves[i] = u16(0x1000 + i * 7);
        ASSERT_EQ(a.ADIv5_pokeHalfWords(&a, 0x31D02, int(halves.size()), halves.data()), int(halves.size()));
        for (u32 i = 0; i < halves.size(); ++i)
            ASSERT_EQ(rig.ram.read(0x31D02 + 2 * i, 2), halves[i]) << std::hex << 0x31D02 + 2 * i;
        std::vector<u16> halvesBack(halves.size());
        ASSERT_EQ(a.ADIv5_peekHalfWords(&a, 0x31D02, int(halves.size()), halvesBack.data()), int(halves.size()));
        EXPECT_EQ(halvesBack, halves);
        std::vector<u8> bytes(0x500);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = u8(i * 31 + 5);
        ASSERT_EQ(a.ADIv5_pokeBytes(&a, 0x32C01, int(bytes.size()), bytes.data()), int(bytes.size()));
        for (u32 i = 0; i < bytes.size(); ++i)
            ASSERT_EQ(rig.ram.readByte(0x32C01 + i), bytes[i]) << std::hex << 0x32C01 + i;
        std::vector<u8> bytesBack(bytes.size());
        ASSERT_EQ(a.ADIv5_peekBytes(&a, 0x32C01, int(bytes.size()), bytesBack.data()), int(bytes.size()));
        EXPECT_EQ(bytesBack, bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Ports, ADIv5, testing::Values(Rig::Jtag, Rig::Swd, Rig::JtagShiftInOut),
                         [](const auto &info) {
                             return info.param == Rig::Swd    ? "SWD"
                                    : info.param == Rig::Jtag ? "JTAG"
                                                              : "JTAG_ShiftInOut";
                         });

} // namespace

namespace {

// A JTAG-DP with bypassed devices on both sides: the transfers' bypass bits (one clock per
// device on each side), for the pin-level defaults and the shift-in/out driver.
TEST(ADIv5Chain, JtagDpBetweenBypassedDevices)
{
    for (const bool shiftInOut : {false, true}) {
        SCOPED_TRACE(shiftInOut ? "shift-in/out" : "pins");
        ARMSimulatorRAM ram;
        CortexMSystem system(&ram);
        system.resetAndRun();
        AdiDap dap(&system);
        JtagDpTap tap(&dap);
        BypassDevice after1(4), after2(5), before1(3);
        JtagChain chain({&after1, &after2, &tap, &before1});
        BitBangProbe probe(&chain);
        _armd_t a;
        std::memset(&a, 0, sizeof a);
        if (shiftInOut)
            probe.installShiftInOut(&a);
        else
            probe.install(&a);
        _armd_params_t p{};
        p.irBitsAfter = 9;
        p.irBitsBefore = 3;
        p.drBitsAfter = 2;
        p.drBitsBefore = 1;
        a.setParams(&a, &p);
        a.ADIv5_resetDP(&a);
        a.shiftInIR(&a, 0xE);
        EXPECT_EQ(a.shiftOutDR32(&a), 0x4BA00477u);
        a.ADIv5_setAPnotDP(&a, 0);
        ASSERT_EQ(a.ADIv5_setRegister(&a, DP_CTRL_STAT, 0x50000000), 1);
        u32 status = 0;
        ASSERT_EQ(a.ADIv5_getRegister(&a, DP_CTRL_STAT, 1, &status), 1);
        EXPECT_EQ(status & 0xF0000000u, 0xF0000000u);
        a.ADIv5_setAPnotDP(&a, 1);
        ram.write(0x20010, 0xFEEDF00D, 4);
        u32 v = 0;
        ASSERT_EQ(a.ADIv5_peekWords(&a, 0x20010, 1, &v), 1);
        EXPECT_EQ(v, 0xFEEDF00Du);
        const u32 w = 0x0BADCAFE;
        ASSERT_EQ(a.ADIv5_pokeWords(&a, 0x20020, 1, &w), 1);
        EXPECT_EQ(ram.read(0x20020, 4), w);
        EXPECT_EQ(after1.instruction(), 0xFu);
        EXPECT_EQ(before1.instruction(), 0x7u);
    }
}

} // namespace
