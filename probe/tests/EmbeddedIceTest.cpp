// The agent's EmbeddedICE entries against the emulated ARM7TDMI and ARM9TDMI: halting,
// the register state of every mode, memory in every element size and in word-aligned blocks,
// resuming, and the debug channel, each checked against the simulator's own state.
#include "probe/armd/armd.h"

#include "tests/emulated/BitBangProbe.h"
#include "tests/emulated/EmbeddedIceTarget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>

namespace {

struct Rig {
    ARMSimulatorRAM ram;
    EmbeddedIceTarget target;
    JtagChain chain;
    BitBangProbe probe;
    _armd_t a;

    // The parameter of every test: the core and whether the agent is the pin-level defaults or
    // the shift-in/out driver over the same pins.
    using Param = std::tuple<EmbeddedIceTarget::Kind, bool>;
    Rig(Param param, std::vector<TapDevice *> after = {}, std::vector<TapDevice *> before = {},
        u32 extraFlags = 0)
        : target(std::get<0>(param), &ram), chain(makeChain(after, before)), probe(&chain)
    {
        const EmbeddedIceTarget::Kind kind = std::get<0>(param);
        std::memset(&a, 0, sizeof a);
        if (std::get<1>(param))
            probe.installShiftInOut(&a);
        else
            probe.install(&a);
        _armd_params_t p{};
        p.flags = (kind == EmbeddedIceTarget::ARM9 ? u32(ARMD_FLAG_ARM9) : 0u) | extraFlags;
        for (TapDevice *d : after) {
            p.irBitsAfter += u32(d->irLength());
            p.drBitsAfter += 1;
        }
        for (TapDevice *d : before) {
            p.irBitsBefore += u32(d->irLength());
            p.drBitsBefore += 1;
        }
        a.setParams(&a, &p);
        // A small program: r0 counts up in a loop; the core runs it in Supervisor mode.
        const u32 program[] = {0xE3A00001, 0xE2800001, 0xEAFFFFFD};
        ram.load(0x8000, program, sizeof program);
        ARMRegisters &r = target.registers();
        for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
            r.setRegister(ARMRegisters::Register(i), 0x1000 * (i + 1) + i);
        r.setRegister(ARMRegisters::cpsr, 0x600000D3);
        r.setRegister(ARMRegisters::r15, 0x8000);
        target.resume();
        a.trst(&a);
        a.runTestIdle(&a);
    }
    JtagChain makeChain(std::vector<TapDevice *> after, const std::vector<TapDevice *> &before)
    {
        std::vector<TapDevice *> all = after;
        all.push_back(&target);
        all.insert(all.end(), before.begin(), before.end());
        return JtagChain(all);
    }
    // DBGRQ, wait for DBGACK, then clear the request.
    void halt()
    {
        a.setICEBreakerRegister(&a, 0, 0x2);
        for (int i = 0; i < 100 && !(a.getICEBreakerRegister(&a, 1) & 1); ++i) {
        }
        a.setICEBreakerRegister(&a, 0, 0x0);
        ASSERT_TRUE(target.inDebugState());
    }
};

// The simulator's register file when the core stopped: the truth the array is checked against
// (the agent's own debug-state instructions use r0 and r1 afterwards).
struct Snapshot {
    u32 word[ARMRegisters::numberOfRegisterSlots];
    u32 haltAddress;
    explicit Snapshot(EmbeddedIceTarget &t)
    {
        for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
            word[i] = t.registers().getRegister(ARMRegisters::Register(i));
        haltAddress = t.haltAddress();
    }
};

// The array against the snapshot: r0-r7, r8-r14 of User mode (the file's slots 8-14 hold the
// current mode's unless it is FIQ), the CPSR, the banked registers and the SPSRs.
void expectArrayMatches(const u32 *regs, const Snapshot &s)
{
    EXPECT_EQ(regs[ARMD_REG_PC], s.haltAddress);
    EXPECT_EQ(regs[ARMD_REG_CPSR], s.word[ARMRegisters::cpsr]);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(regs[i], s.word[i]) << "r" << i;
    for (int i = ARMD_REG_R8_FIQ; i < ARMD_REGISTER_ARRAY_WORDS; ++i)
        EXPECT_EQ(regs[i], s.word[i]) << "slot " << i;
}

int g_iceReads;
u32 (*g_getICE)(_armd_t *, int);

class EmbeddedIce : public testing::TestWithParam<Rig::Param>
{
};

TEST_P(EmbeddedIce, HaltReadsEveryModeAndResumeRestoresIt)
{
    Rig rig(GetParam());
    rig.target.m_instructionsPerClock = 3;
    rig.halt();
    const Snapshot first(rig.target);
    u32 regs[ARMD_REGISTER_ARRAY_WORDS] = {};
    ASSERT_EQ(rig.a.enterDebugState(&rig.a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
    expectArrayMatches(regs, first);
    EXPECT_TRUE(rig.target.m_faults.empty()) << rig.target.m_faults.front();
    // The debug-state instructions went through r0: the core's file now has the last value
    // used, so compare r0 with what the core held at the halt separately.
    const u32 counter = regs[0];
    EXPECT_GE(counter, 1u);
    EXPECT_GE(regs[ARMD_REG_PC], 0x8004u);
    EXPECT_LE(regs[ARMD_REG_PC], 0x8008u);

    // Change registers of several modes, leave debug state, run, halt, read back.
    regs[5] = 0xCAFE0005;
    regs[ARMD_REG_R13_IRQ] = 0x00123400;
    regs[ARMD_REG_SPSR_ABT] = 0x200000D7;
    regs[ARMD_REG_R8_FIQ + 3] = 0x0F1Fu;
    regs[12] = 0x0BADF00D;
    regs[0] = 100;
    regs[ARMD_REG_PC] = 0x8004;
    u32 written[ARMD_REGISTER_ARRAY_WORDS];
    std::memcpy(written, regs, sizeof regs);
    ASSERT_EQ(rig.a.exitDebugState(&rig.a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
    EXPECT_FALSE(rig.target.inDebugState());
    EXPECT_TRUE(rig.target.m_faults.empty()) << rig.target.m_faults.front();
    ARMRegisters &r = rig.target.registers();
    EXPECT_EQ(r.getRegister(ARMRegisters::r5), 0xCAFE0005u);
    EXPECT_EQ(r.getRegister(ARMRegisters::r13_irq), 0x00123400u);
    EXPECT_EQ(r.getRegister(ARMRegisters::spsr_abt), 0x200000D7u);
    EXPECT_EQ(r.getRegister(ARMRegisters::r11_fiq), 0x0F1Fu);
    EXPECT_EQ(r.getRegister(ARMRegisters::cpsr), 0x600000D3u);

    rig.halt();
    const Snapshot atHalt(rig.target);
    u32 again[ARMD_REGISTER_ARRAY_WORDS] = {};
    ASSERT_EQ(rig.a.enterDebugState(&rig.a, again, ARMD_DEBUG_STATE_FIND_OUT), 1);
    expectArrayMatches(again, atHalt);
    EXPECT_GT(again[0], 100u); // the loop went on counting from the value written
    for (int i = 1; i < ARMD_REGISTER_ARRAY_WORDS; ++i) {
        if (i != ARMD_REG_PC) {
            EXPECT_EQ(again[i], written[i]) << "word " << i;
        }
    }
}

TEST_P(EmbeddedIce, ThumbStateHaltAndResume)
{
    Rig rig(GetParam(), {}, {}, ARMD_FLAG_THUMB);
    // ARM code that switches to a Thumb loop counting r1 down from 0: the N flag stays set,
    // so a debug-state instruction that changed the flags would show in the saved CPSR.
    const u32 program[] = {0xE28F0001, 0xE12FFF10, 0x39012100, 0x0000E7FD};
    rig.ram.load(0x9000, program, sizeof program);
    rig.halt();
    u32 regs[ARMD_REGISTER_ARRAY_WORDS];
    ASSERT_EQ(rig.a.enterDebugState(&rig.a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
    regs[ARMD_REG_PC] = 0x9000;
    ASSERT_EQ(rig.a.exitDebugState(&rig.a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
    for (int i = 0; i < 5; ++i)
        rig.a.getICEBreakerRegister(&rig.a, 1);
    rig.halt();
    EXPECT_TRUE(rig.a.getICEBreakerRegister(&rig.a, 1) & 0x10); // TBIT
    const Snapshot inThumb(rig.target);
    ASSERT_EQ(rig.a.enterDebugState(&rig.a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
    EXPECT_TRUE(rig.target.m_faults.empty()) << rig.target.m_faults.front();
    expectArrayMatches(regs, inThumb);
    EXPECT_TRUE(regs[ARMD_REG_CPSR] & 0x20);
    EXPECT_TRUE(regs[ARMD_REG_CPSR] & 0x80000000u);
    EXPECT_GE(regs[ARMD_REG_PC], 0x900Au);
    EXPECT_LE(regs[ARMD_REG_PC], 0x900Cu);

    regs[1] = 1000;
    regs[ARMD_REG_PC] = 0x900A;
    regs[6] = 0x66;
    // r0 = 0: a debug-state instruction that set flags from r0 would show in the saved CPSR.
    regs[0] = 0;
    ASSERT_EQ(rig.a.exitDebugState(&rig.a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
    EXPECT_TRUE(rig.target.m_faults.empty()) << rig.target.m_faults.front();
    EXPECT_FALSE(rig.target.inDebugState());
    // The restart clock also ran the first instruction: the subtraction at 0x900A.
    EXPECT_EQ(rig.target.registers().getRegister(ARMRegisters::r1), 999u);
    EXPECT_EQ(rig.target.registers().getRegister(ARMRegisters::r15), 0x900Cu);
    EXPECT_TRUE(rig.target.registers().getRegister(ARMRegisters::cpsr) & 0x20);
    for (int i = 0; i < 5; ++i)
        rig.a.getICEBreakerRegister(&rig.a, 1);
    rig.halt();
    const Snapshot again(rig.target);
    u32 back[ARMD_REGISTER_ARRAY_WORDS];
    ASSERT_EQ(rig.a.enterDebugState(&rig.a, back, ARMD_DEBUG_STATE_FIND_OUT), 1);
    expectArrayMatches(back, again);
    EXPECT_LT(back[1], 1000u);
    EXPECT_EQ(back[6], 0x66u);
    EXPECT_TRUE(rig.target.m_faults.empty()) << rig.target.m_faults.front();
}

TEST_P(EmbeddedIce, SystemModeAndModesOutsideTheList)
{
    Rig rig(GetParam());
    rig.target.registers().setRegister(ARMRegisters::cpsr, 0x2000001F); // System
    rig.halt();
    const Snapshot atHalt(rig.target);
    u32 regs[ARMD_REGISTER_ARRAY_WORDS];
    ASSERT_EQ(rig.a.enterDebugState(&rig.a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
    expectArrayMatches(regs, atHalt);
    // Switched back with the CPSR it found.
    EXPECT_EQ(rig.target.registers().getRegister(ARMRegisters::cpsr), 0x2000001Fu);
    ASSERT_EQ(rig.a.exitDebugState(&rig.a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
    EXPECT_EQ(rig.target.registers().getRegister(ARMRegisters::cpsr), 0x2000001Fu);

    // With a hint the debug status register is not asked and only the CPSR follows the core
    // registers; without one (and the Thumb flag) it is asked once.
    for (const auto hint : {ARMD_DEBUG_STATE_ARM, ARMD_DEBUG_STATE_FIND_OUT}) {
        Rig hinted(GetParam(), {}, {}, ARMD_FLAG_THUMB);
        hinted.halt();
        g_iceReads = 0;
        g_getICE = hinted.a.getICEBreakerRegister;
        hinted.a.getICEBreakerRegister = [](_armd_t *a, int r) {
            ++g_iceReads;
            return g_getICE(a, r);
        };
        u32 h[ARMD_REGISTER_ARRAY_WORDS] = {};
        h[ARMD_REG_R13_SVC] = 0xDEAD;
        ASSERT_EQ(hinted.a.enterDebugState(&hinted.a, h, hint), 1);
        EXPECT_EQ(g_iceReads, hint == ARMD_DEBUG_STATE_ARM ? 0 : 1);
        EXPECT_EQ(h[ARMD_REG_CPSR], 0x600000D3u);
        if (hint == ARMD_DEBUG_STATE_ARM) {
            EXPECT_EQ(h[ARMD_REG_R13_SVC], 0xDEADu); // the banked registers are not read
        }
    }

    // A mode outside the list: both state entries return 0.
    Rig odd(GetParam());
    odd.halt();
    odd.target.registers().setRegister(ARMRegisters::cpsr, 0x000000D6);
    u32 o[ARMD_REGISTER_ARRAY_WORDS] = {};
    EXPECT_EQ(odd.a.enterDebugState(&odd.a, o, ARMD_DEBUG_STATE_FIND_OUT), 0);
    EXPECT_EQ(o[ARMD_REG_CPSR], 0xD6u);
    EXPECT_EQ(odd.a.exitDebugState(&odd.a, o, ARMD_DEBUG_STATE_FIND_OUT), 0);
    EXPECT_TRUE(odd.target.inDebugState());
}

TEST_P(EmbeddedIce, MemoryInEverySizeAgainstTheSimulatorsMemory)
{
    Rig rig(GetParam());
    rig.halt();
    u32 regs[ARMD_REGISTER_ARRAY_WORDS];
    ASSERT_EQ(rig.a.enterDebugState(&rig.a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
    _armd_t &a = rig.a;

    const u32 words[3] = {0x11223344, 0xA5A5F00F, 0x00000001};
    a.pokeWords(&a, 0x20000, 3, words);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rig.ram.read(0x20000 + 4 * u32(i), 4), words[i]);
    const u8 bytes[5] = {1, 2, 0x80, 0xFE, 0x7F};
    a.pokeBytes(&a, 0x20011, 5, bytes);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rig.ram.readByte(0x20011 + u32(i)), bytes[i]);
    const u16 halves[2] = {0xBEEF, 0x1234};
    a.pokeHalfWords(&a, 0x20022, 2, halves);
    EXPECT_EQ(rig.ram.read(0x20022, 2), 0xBEEFu);
    EXPECT_EQ(rig.ram.read(0x20024, 2), 0x1234u);

    for (u32 i = 0; i < 64; ++i)
        rig.ram.writeByte(0x30000 + i, u8(i * 7 + 3));
    u32 w[2];
    a.peekWords(&a, 0x30004, 2, w);
    EXPECT_EQ(w[0], rig.ram.read(0x30004, 4));
    EXPECT_EQ(w[1], rig.ram.read(0x30008, 4));
    u8 b[3];
    a.peekBytes(&a, 0x30001, 3, b);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(b[i], rig.ram.readByte(0x30001 + u32(i)));
    u16 h[2];
    a.peekHalfWords(&a, 0x3000A, 2, h);
    EXPECT_EQ(h[0], rig.ram.read(0x3000A, 2));
    EXPECT_EQ(h[1], rig.ram.read(0x3000C, 2));
    EXPECT_EQ(a.errorText, nullptr);

    // Word-aligned blocks: 62 bytes move 14 + 1 words and leave the last 2 bytes alone.
    u8 block[62];
    for (int i = 0; i < 62; ++i)
        block[i] = u8(0x40 + i);
    rig.ram.writeByte(0x4003C, 0xEE);
    rig.ram.writeByte(0x4003D, 0xEE);
    a.wordAlignedPokeBytes(&a, 0x40000, 62, block, 0);
    for (u32 i = 0; i < 60; ++i)
        EXPECT_EQ(rig.ram.readByte(0x40000 + i), block[i]) << i;
    EXPECT_EQ(rig.ram.readByte(0x4003C), 0xEE);
    EXPECT_EQ(rig.ram.readByte(0x4003D), 0xEE);
    u8 back[64] = {};
    a.wordAlignedPeekBytes(&a, 0x40000, 60, back, 0);
    EXPECT_EQ(std::memcmp(back, block, 60), 0);
    EXPECT_EQ(a.wordAlignedVerifyBytes(&a, 0x40000, 60, block, 0), 1);
    block[33] ^= 1;
    EXPECT_EQ(a.wordAlignedVerifyBytes(&a, 0x40000, 60, block, 0), 0);
    // Big-endian forming of words: 0x11223344 is stored as 11 22 33 44.
    rig.ram.write(0x50000, 0x11223344, 4);
    u8 be[4], le[4];
    a.wordAlignedPeekBytes(&a, 0x50000, 4, be, 1);
    a.wordAlignedPeekBytes(&a, 0x50000, 4, le, 0);
    EXPECT_EQ(be[0], 0x11);
    EXPECT_EQ(be[3], 0x44);
    EXPECT_EQ(le[0], 0x44);
    EXPECT_EQ(le[3], 0x11);
    EXPECT_TRUE(rig.target.m_faults.empty()) << rig.target.m_faults.front();

    // The registers survive the memory accesses once the state is written back.
    ASSERT_EQ(a.exitDebugState(&a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
    EXPECT_EQ(rig.target.registers().getRegister(ARMRegisters::r7), regs[7]);
}

TEST_P(EmbeddedIce, BypassDevicesOnBothSides)
{
    BypassDevice after1(5), after2(3), before1(4);
    Rig rig(GetParam(), {&after1, &after2}, {&before1});
    rig.halt();
    const Snapshot atHalt(rig.target);
    u32 regs[ARMD_REGISTER_ARRAY_WORDS];
    ASSERT_EQ(rig.a.enterDebugState(&rig.a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
    expectArrayMatches(regs, atHalt);
    const u32 words[2] = {0xDEADBEEF, 0x01020304};
    rig.a.pokeWords(&rig.a, 0x20000, 2, words);
    EXPECT_EQ(rig.ram.read(0x20004, 4), 0x01020304u);
    u32 back[2] = {};
    rig.a.peekWords(&rig.a, 0x20000, 2, back);
    EXPECT_EQ(back[0], 0xDEADBEEFu);
    // The bypassed devices only ever saw BYPASS, and the target read its IDCODE right.
    EXPECT_EQ(after1.instruction(), 0x1Fu);
    EXPECT_EQ(before1.instruction(), 0xFu);
    EXPECT_TRUE(rig.target.m_faults.empty()) << rig.target.m_faults.front();
}

TEST_P(EmbeddedIce, WatchpointBreakpointStopsInFrontOfTheInstruction)
{
    Rig rig(GetParam());
    rig.halt();
    u32 regs[ARMD_REGISTER_ARRAY_WORDS];
    ASSERT_EQ(rig.a.enterDebugState(&rig.a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
    rig.a.setICEBreakerRegister(&rig.a, 8, 0x8008);  // address value
    rig.a.setICEBreakerRegister(&rig.a, 9, 0x0);     // address mask
    rig.a.setICEBreakerRegister(&rig.a, 12, 0x100);  // ENABLE
    EXPECT_EQ(rig.target.iceRegister(8), 0x8008u);
    EXPECT_EQ(rig.a.getICEBreakerRegister(&rig.a, 8), 0x8008u);
    regs[ARMD_REG_PC] = 0x8000;
    ASSERT_EQ(rig.a.exitDebugState(&rig.a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
    for (int i = 0; i < 50 && !(rig.a.getICEBreakerRegister(&rig.a, 1) & 1); ++i) {
    }
    ASSERT_TRUE(rig.target.inDebugState());
    EXPECT_EQ(rig.target.haltAddress(), 0x8008u);
    ASSERT_EQ(rig.a.enterDebugState(&rig.a, regs, ARMD_DEBUG_STATE_ARM), 1);
    EXPECT_EQ(regs[ARMD_REG_PC], 0x8008u);
    EXPECT_EQ(regs[0], 2u); // mov r0, #1; add r0, r0, #1
}

TEST_P(EmbeddedIce, DebugChannelBothWays)
{
    Rig rig(GetParam());
    rig.halt();
    _armd_t &a = rig.a;
    SimulatorOverRAM<ARMSimulator> &core = rig.target.simulator();
    EXPECT_EQ(a.commReadReady(&a), 0);
    core.m_txData = 0x5A5A1234;
    core.m_txFull = true;
    EXPECT_EQ(a.commReadReady(&a), 2);
    u32 got[2] = {};
    EXPECT_EQ(a.commReadWords(&a, 2, got), 1); // the second word never comes
    EXPECT_EQ(got[0], 0x5A5A1234u);
    EXPECT_FALSE(core.m_txFull);
    const u32 out[3] = {0x01010101, 0x02020202, 0x03030303};
    EXPECT_EQ(a.commWriteWords(&a, 3, out), 1); // the core never takes the first
    EXPECT_TRUE(core.m_rxFull);
    EXPECT_EQ(core.m_rxData, 0x01010101u);
    // With R set and W clear the ready test says 0.
    EXPECT_EQ(a.commReadReady(&a), 0);
    core.m_rxFull = false;
    EXPECT_EQ(a.commWriteWordsNoSync(&a, 1, out + 2), 1);
    EXPECT_EQ(core.m_rxData, 0x03030303u);
}

// The fault of the memory entries: a core that does not finish a system-speed access leaves
// the peek's value meaningless; the entry says so in errorText instead of passing it over.
TEST_P(EmbeddedIce, SystemSpeedTimeoutIsReported)
{
    Rig rig(GetParam());
    rig.halt();
    u32 regs[ARMD_REGISTER_ARRAY_WORDS];
    ASSERT_EQ(rig.a.enterDebugState(&rig.a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
    rig.target.m_stuckSystemSpeed = true;
    u32 w = 0;
    rig.a.peekWords(&rig.a, 0x8000, 1, &w);
    ASSERT_NE(rig.a.errorText, nullptr);
    EXPECT_STREQ(rig.a.errorText, ARMD_TEXT_SYSTEM_SPEED_TIMEOUT);
    EXPECT_EQ(ARMD_executeARMInstruction(&rig.a, 0xE5900000), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cores, EmbeddedIce,
    testing::Combine(testing::Values(EmbeddedIceTarget::ARM7, EmbeddedIceTarget::ARM9),
                     testing::Bool()),
    [](const auto &info) {
        return std::string(std::get<0>(info.param) == EmbeddedIceTarget::ARM7 ? "ARM7TDMI"
                                                                               : "ARM9TDMI")
               + (std::get<1>(info.param) ? "_ShiftInOut" : "_Pins");
    });

} // namespace
