// The shift-in/out remote layer under a concrete test driver that shifts at pin level into the
// emulated targets and counts USB exchanges as an adapter would: fast ADIv5 blocks in queue and
// collect passes, the overrun guard (a WAIT in a fast block makes it again acknowledged), the
// CSW cache, acknowledged and fast transfers, the Cortex-M debug state, and the ARM7 two-pass
// reads. Results are compared with the emulated target's own memory and registers.
#include "probe/armd/armd_shiftinout_remote.h"

#include "tests/emulated/AdiDap.h"
#include "tests/emulated/EmbeddedIceTarget.h"
#include "tests/emulated/QueuedShiftProbe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace {

enum : u32 { DP_CTRL_STAT = 0x4, DP_SELECT = 0x8, AP_TAR = 0x4, AP_DRW = 0xC, RAM = 0x20000000 };

struct CortexM {
    ARMSimulatorRAM ram;
    CortexMSystem system{&ram};
    SwjDpTarget swj{&system};
    QueuedShiftProbe probe{&swj};
    _armd_t a;
    explicit CortexM(u32 flags = ARMD_FLAG_FAST_MEMORY)
    {
        std::memset(&a, 0, sizeof a);
        probe.install(&a, _armd_params_t{flags, 0, 0, 0, 0});
        ram.write(0x0, 0x20001000, 4);
        ram.write(0x4, 0x101, 4);
        const u16 code[] = {0x2000, 0x3001, 0xE7FD}; // movs r0,#0; adds r0,#1; b .-2
        ram.load(0x100, code, sizeof code);
        system.resetAndRun();
        a.ADIv5_resetDP(&a);
        a.ADIv5_setAPnotDP(&a, 0);
        EXPECT_EQ(a.ADIv5_setRegister(&a, DP_CTRL_STAT, 0x50000000), 1);
        EXPECT_EQ(a.ADIv5_setRegister(&a, DP_SELECT, 0), 1);
        a.ADIv5_setAPnotDP(&a, 1);
        u32 halt = 0xA05F0003;
        EXPECT_EQ(a.ADIv5_pokeWords(&a, CortexMSystem::DHCSR, 1, &halt), 1);
        ARMD_shiftInOutRemote_csw(0);
        probe.clearCounts();
    }
    AdiDap &dap() { return swj.dap(); }
    void fill(u32 address, int words, u32 seed)
    {
        for (int i = 0; i < words; ++i)
            ram.write(address + 4 * u32(i), seed + u32(i) * 0x01010101u, 4);
    }
    std::vector<u32> memory(u32 address, int words)
    {
        std::vector<u32> w;
        for (int i = 0; i < words; ++i)
            w.push_back(ram.read(address + 4 * u32(i), 4));
        return w;
    }
    // Queue passes seen in the scan log: each run of queue-pass scans is one piece.
    int pieces() const
    {
        int n = 0;
        u32 last = 0;
        for (const auto &s : probe.m_scans) {
            if (s.state == ARMD_STATE_QUEUE_PASS && last != ARMD_STATE_QUEUE_PASS)
                ++n;
            last = s.state;
        }
        return n;
    }
};

TEST(ShiftInOutRemote, FastBlockReadsGoInPiecesOfQueueAndCollectPasses)
{
    CortexM m;
    m.fill(RAM, 100, 0x11223344);
    std::vector<u32> got(100);
    const unsigned tarWrites = m.dap().m_tarWrites;
    ASSERT_EQ(m.a.ADIv5_peekWords(&m.a, RAM, 100, got.data()), 100);
    EXPECT_EQ(got, m.memory(RAM, 100));
    EXPECT_EQ(m.pieces(), 4) << "32, 32, 32 and 4 words";
    EXPECT_EQ(m.dap().m_tarWrites - tarWrites, 4u) << "each piece addresses its words once";
    EXPECT_EQ(m.probe.m_collectUsbReads, 4u) << "one USB read per piece";
    EXPECT_EQ(m.probe.m_missingAnswers, 0u);
    EXPECT_EQ(m.a.state & ~u32(ARMD_STATE_AP_SELECTED), 0u);

    // Bytes and halfwords the same way, lanes included.
    std::vector<u8> bytes(37);
    ASSERT_EQ(m.a.ADIv5_peekBytes(&m.a, RAM + 1, 37, bytes.data()), 37);
    for (int i = 0; i < 37; ++i)
        EXPECT_EQ(bytes[size_t(i)], m.ram.readByte(RAM + 1 + u32(i))) << i;
    std::vector<u16> halves(9);
    ASSERT_EQ(m.a.ADIv5_peekHalfWords(&m.a, RAM + 2, 9, halves.data()), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(halves[size_t(i)], m.ram.read(RAM + 2 + 2 * u32(i), 2)) << i;

    // Four words, or any count inside a fast operation: the acknowledged default, no passes.
    m.probe.clearCounts();
    ASSERT_EQ(m.a.ADIv5_peekWords(&m.a, RAM, 4, got.data()), 4);
    EXPECT_EQ(m.pieces(), 0);
    for (const auto &s : m.probe.m_scans)
        EXPECT_EQ(s.state, 0u);
    // getRegister2 of 33 words (word accesses since the last read): pieces of 32 and 1.
    m.probe.clearCounts();
    ASSERT_EQ(m.a.ADIv5_setRegister(&m.a, AP_TAR, RAM), 1);
    std::vector<u32> two(33);
    ASSERT_EQ(m.a.ADIv5_getRegister2(&m.a, AP_DRW, 33, two.data()), 33);
    EXPECT_EQ(two, m.memory(RAM, 33));
    EXPECT_EQ(m.pieces(), 2);

}

TEST(ShiftInOutRemote, AWaitInAFastBlockMakesItAgainAcknowledged)
{
    struct Row {
        const char *name;
        int waitAfter; // the transfer scan, counted from the call, that answers WAIT
    };
    // The guard's own transfers come first; 9 and 12 fall among the block's data transfers.
    for (const Row &r : {Row{"early", 9}, Row{"late", 12}}) {
        SCOPED_TRACE(r.name);
        CortexM m;
        std::vector<u32> words(8);
        std::iota(words.begin(), words.end(), 0xA0000000u);
        m.dap().m_waitAfter = r.waitAfter;
        ASSERT_EQ(m.a.ADIv5_pokeWords(&m.a, RAM + 0x100, 8, words.data()), 8);
        EXPECT_EQ(m.dap().m_waitAfter, 0) << "the WAIT came";
        EXPECT_EQ(m.memory(RAM + 0x100, 8), words);
        EXPECT_EQ(m.dap().ctrlStat() & 0x3, 0u) << "detection off, overrun flag cleared";
    }
    // A fast setRegister2 that overran reports 0.
    CortexM m;
    const u32 values[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(m.a.ADIv5_setRegister(&m.a, AP_TAR, RAM), 1);
    m.dap().m_waitAfter = 6;
    EXPECT_EQ(m.a.ADIv5_setRegister2(&m.a, AP_DRW, 6, values), 0);
}

// A pushed-compare write that a WAIT drops is never compared; without the overrun guard the
// fast verify would report equal memory when the dropped word was the one that differs (the
// last of the block: an earlier one shifts the following compares onto the wrong words).
TEST(ShiftInOutRemote, FastVerifyReportsADifferenceDespiteAWait)
{
    for (int differing : {4, 15}) {
        // Wherever among the verify's transfers the WAIT falls (0: none).
        for (int waitAfter = 0; waitAfter <= 32; ++waitAfter) {
            SCOPED_TRACE(testing::Message() << "word " << differing << ", WAIT at " << waitAfter);
            CortexM m;
            m.fill(RAM, 16, 0x5A000000);
            std::vector<u32> expected = m.memory(RAM, 16);
            EXPECT_EQ(m.a.ADIv5_verifyWords(&m.a, RAM, 16, expected.data()), 1);
            expected[size_t(differing)] ^= 1;
            m.dap().m_waitAfter = waitAfter > 0 ? waitAfter : -1;
            EXPECT_EQ(m.a.ADIv5_verifyWords(&m.a, RAM, 16, expected.data()), 0);
            EXPECT_EQ(m.memory(RAM, 16)[size_t(differing)], expected[size_t(differing)] ^ 1)
                << "a verify never writes memory";
            EXPECT_EQ(m.a.state & ~u32(ARMD_STATE_AP_SELECTED), 0u);
        }
    }
}

TEST(ShiftInOutRemote, TransfersAndTheAccessModeCache)
{
    CortexM m;
    _armd_t &a = m.a;
    // The bare scan, then a fast write: the same scan without output and 16 idle clocks.
    const u8 in[5] = {};
    a.shiftInOut(&a, 35, 1, in, nullptr, 0);
    const unsigned long long scanClocks = m.probe.m_clocks;
    m.probe.clearCounts();
    a.state |= ARMD_STATE_FAST_ADIV5;
    EXPECT_EQ(a.ADIv5_setRegister(&a, AP_TAR, RAM), 1);
    ASSERT_EQ(m.probe.m_scans.size(), 1u);
    EXPECT_EQ(m.probe.m_scans[0].bits, 35);
    EXPECT_FALSE(m.probe.m_scans[0].out);
    EXPECT_EQ(m.probe.m_clocks - scanClocks, 16u);
    EXPECT_EQ(m.probe.m_usbReads, 0u) << "a fast write reads nothing";

    // With bit 3 the sticky check makes no transfer.
    m.probe.clearCounts();
    EXPECT_EQ(a.ADIv5_checkStickyError(&a), 0);
    EXPECT_TRUE(m.probe.m_scans.empty());

    // Fast access-mode changes work from the cache.
    ARMD_shiftInOutRemote_csw(0x52);
    const unsigned cswWrites = m.dap().m_cswWrites;
    EXPECT_EQ(a.ADIv5_setMemoryAccessMode(&a, 0x12), 1);
    EXPECT_TRUE(m.probe.m_scans.empty());
    EXPECT_EQ(a.ADIv5_setMemoryAccessMode(&a, 0x10), 1);
    EXPECT_EQ(m.dap().m_cswWrites, cswWrites + 1);
    EXPECT_EQ(ARMD_shiftInOutRemote_csw(0), 0x50u);
    EXPECT_EQ(ARMD_shiftInOutRemote_csw(0x50), 0u);
    EXPECT_EQ(ARMD_shiftInOutRemote_csw(0x50), 0x50u);
    a.state &= ~u32(ARMD_STATE_FAST_ADIV5);

    // Acknowledged: the cache follows the target's CSW.
    ARMD_shiftInOutRemote_csw(0);
    EXPECT_EQ(a.ADIv5_setMemoryAccessMode(&a, 0x11), 1);
    u32 csw = 0;
    ASSERT_EQ(a.ADIv5_getRegister(&a, 0x0, 1, &csw), 1);
    EXPECT_EQ(csw & 0x37, 0x11u);
    EXPECT_EQ(ARMD_shiftInOutRemote_csw(0), csw);

    // 100 WAITs on the access port: DAPABORT, the port stays selected, the transfer fails.
    m.dap().m_waitAnswers = 1000;
    const unsigned aborts = m.dap().m_aborts;
    EXPECT_EQ(a.ADIv5_setRegister(&a, AP_TAR, RAM), 0);
    EXPECT_EQ(m.dap().m_aborts, aborts + 1);
    EXPECT_TRUE(a.state & ARMD_STATE_AP_SELECTED);
    m.dap().m_waitAnswers = 0;
    EXPECT_EQ(a.ADIv5_setRegister(&a, AP_TAR, RAM), 1);
}

TEST(ShiftInOutRemote, CortexMDebugStateInTwoPasses)
{
    CortexM m;
    _armd_t &a = m.a;
    u32 regs[ARMD_CM_REGISTER_ARRAY_WORDS] = {};
    ASSERT_EQ(a.ADIv5_enterDebugState(&a, regs), 1);
    EXPECT_EQ(m.pieces(), 1);
    for (unsigned n = 0; n <= 12; ++n)
        EXPECT_EQ(regs[n], m.system.simulator().getRegister(n, true)) << n;
    EXPECT_EQ(regs[15], m.system.registers().getRegister(ARMRegisters::r15));
    regs[2] = 0x2222;
    ASSERT_EQ(a.ADIv5_exitDebugState(&a, regs, 1), 1);
    for (int i = 0; i < 10 && !m.system.halted(); ++i)
        a.ADIv5_peekWords(&a, CortexMSystem::DHCSR, 1, regs);
    ASSERT_TRUE(m.system.halted());
    EXPECT_EQ(m.system.simulator().getRegister(2, true), 0x2222u);
    EXPECT_EQ(a.state & ~u32(ARMD_STATE_AP_SELECTED), 0u);
}

struct Arm7 {
    ARMSimulatorRAM ram;
    EmbeddedIceTarget core{EmbeddedIceTarget::ARM7, &ram};
    JtagChain chain{{&core}};
    QueuedShiftProbe probe{&chain};
    _armd_t a;
    explicit Arm7(u32 flags)
    {
        std::memset(&a, 0, sizeof a);
        probe.install(&a, _armd_params_t{flags, 0, 0, 0, 0});
        core.registers().setRegister(ARMRegisters::cpsr, 0xD3);
        core.registers().setRegister(ARMRegisters::r15, 0x800);
        core.halt();
        a.trst(&a);
        a.runTestIdle(&a);
    }
};

TEST(ShiftInOutRemote, ClassicCoreReadsInTwoPasses)
{
    Arm7 c(ARMD_FLAG_FAST_MEMORY);
    _armd_t &a = c.a;
    u32 regs[ARMD_REGISTER_ARRAY_WORDS] = {};
    ASSERT_EQ(a.enterDebugState(&a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
    for (const auto &s : c.probe.m_scans)
        EXPECT_EQ(s.state, 0u) << "hint 0: one ordinary pass";
    EXPECT_EQ(regs[ARMD_REG_PC], 0x800u);

    // Hint 1: the same sequence twice, reads skipped and then commands dropped.
    c.core.resume();
    c.core.halt();
    c.probe.clearCounts();
    u32 again[ARMD_REGISTER_ARRAY_WORDS] = {};
    ASSERT_EQ(a.enterDebugState(&a, again, ARMD_DEBUG_STATE_ARM), 1);
    size_t queued = 0, collected = 0;
    for (const auto &s : c.probe.m_scans)
        (s.state == ARMD_STATE_QUEUE_PASS ? queued : collected) += 1;
    EXPECT_EQ(queued, collected);
    EXPECT_EQ(again[ARMD_REG_PC], regs[ARMD_REG_PC]);
    EXPECT_EQ(again[ARMD_REG_CPSR], regs[ARMD_REG_CPSR]);

    for (u32 i = 0; i < 400; ++i)
        c.ram.writeByte(0x4000 + i, u8(i * 13));
    c.probe.clearCounts();
    std::vector<u32> words(100);
    a.peekWords(&a, 0x4000, 100, words.data());
    for (u32 i = 0; i < 100; ++i)
        EXPECT_EQ(words[i], c.ram.read(0x4000 + 4 * i, 4)) << i;
    EXPECT_EQ(c.probe.m_collectUsbReads, 4u) << "32, 32, 32 and 4 words";
    std::vector<u8> bytes(300);
    a.wordAlignedPeekBytes(&a, 0x4000, 300, bytes.data(), 0);
    for (u32 i = 0; i < 300; ++i)
        EXPECT_EQ(bytes[i], c.ram.readByte(0x4000 + i)) << i;
    EXPECT_EQ(c.probe.m_missingAnswers, 0u);
    EXPECT_EQ(a.state, 0u);
    EXPECT_TRUE(c.core.m_faults.empty()) << c.core.m_faults.front();
}

TEST(ShiftInOutRemote, WithoutFastMemoryTheClassicReadsStayTheShiftInOutOnes)
{
    Arm7 slow(0);
    _armd_t plain;
    std::memset(&plain, 0, sizeof plain);
    ARMD_initShiftInOutDriver(&plain);
    EXPECT_EQ(slow.a.peekWords, plain.peekWords);
    EXPECT_EQ(slow.a.peekBytes, plain.peekBytes);
    EXPECT_EQ(slow.a.peekHalfWords, plain.peekHalfWords);
    EXPECT_EQ(slow.a.wordAlignedPeekBytes, plain.wordAlignedPeekBytes);
    Arm7 fastOne(ARMD_FLAG_FAST_MEMORY);
    EXPECT_NE(fastOne.a.peekWords, plain.peekWords);
    EXPECT_EQ(ARMD_shiftInOutRemote_maxFrag(), 128);
    EXPECT_EQ(armd_adiv5_fast_delay_cycles, 16);
}

} // namespace
