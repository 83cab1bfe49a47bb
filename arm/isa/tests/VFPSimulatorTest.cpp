// The VFP unit: rounding modes, flush-to-zero, flags, fused multiply-add, conversions,
// transfers, loads and stores, and that the host's rounding mode and flags survive every
// simulated operation.
#include "arm/isa/sim/VFPSimulator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>

namespace {

constexpr unsigned IOC = 1, DZC = 2, UFC = 8, IXC = 16, IDC = 128, FZ = 1u << 24, DN = 1u << 25;
unsigned bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Opcodes (b23, b21, b20, b6) and extension selectors used below.
enum : unsigned { VMLA = 0, VMUL = 4, VADD = 6, VDIV = 8, OP9 = 9, VFNMS = 10, VFNMA = 11,
                  VFMA = 12, VFMS = 13, EXT = 15 };

struct Unit : VFPSimulator {
    Unit() : VFPSimulator(false) {}
    // s0 = s1 op s2 (single), returns s0's bits.
    unsigned run(unsigned opcode, unsigned a, unsigned b, unsigned d = 0, unsigned fpscr = 0)
    {
        m_fpscr = fpscr;
        m_vfpRegisters[0] = d;
        m_vfpRegisters[1] = a;
        m_vfpRegisters[2] = b;
        EXPECT_TRUE(executeVFPInstruction(opcode, 10, 0, 1, 2));
        return m_vfpRegisters[0];
    }
    unsigned ext(unsigned selector, unsigned m, unsigned fpscr = 0)
    {
        m_fpscr = fpscr;
        m_vfpRegisters[1] = m;
        EXPECT_TRUE(executeVFPInstruction(EXT, 10, 0, selector, 1));
        return m_vfpRegisters[0];
    }
};

TEST(VFPSimulator, ArithmeticByRoundingModeAndFlushToZero)
{
    const unsigned one = bits(1.0f), tiny = bits(0x1p-30f), denormal = 0x00000001u;
    const struct {
        const char *name;
        unsigned opcode, a, b, fpscr, result, flags;
    } rows[] = {
        {"to zero", VADD, one, tiny, 3u << 22, one, IXC},
        {"to +inf", VADD, one, tiny, 1u << 22, one + 1, IXC},
        {"to -inf", VADD, one, tiny, 2u << 22, one, IXC},
        {"nearest", VADD, one, tiny, 0, one, IXC},
        {"FZ denormal operand", VMUL, denormal, one, FZ, 0, IDC},
        {"FZ negative denormal", VMUL, denormal | 0x80000000u, one, FZ, 0x80000000u, IDC},
        {"no FZ keeps the denormal", VMUL, denormal, one, 0, denormal, 0},
        // NaNs by the architecture's rules, not the host's: flush-to-zero leaves NaN operands
        // alone, a signalling NaN is quieted with IOC, DN gives the default NaN, and a NaN
        // made by the operation is the positive default NaN.
        {"FZ keeps a signalling NaN, quieted", VADD, 0x7F800123u, one, FZ, 0x7FC00123u, IOC},
        {"quiet NaN operand propagates", VADD, one, 0xFFC00456u, 0, 0xFFC00456u, 0},
        {"signalling NaN wins over quiet", VADD, 0x7FC00001u, 0xFF800002u, 0, 0xFFC00002u, IOC},
        {"first quiet NaN wins", VMUL, 0x7FC00001u, 0xFFC00002u, 0, 0x7FC00001u, 0},
        {"DN gives the default NaN", VADD, 0xFFC00456u, one, DN, 0x7FC00000u, 0},
        {"zero times infinity", VMUL, 0, 0x7F800000u, 0, 0x7FC00000u, IOC},
        {"infinity minus infinity", VADD, 0x7F800000u, 0xFF800000u, 0, 0x7FC00000u, IOC},
        {"divide by zero", VDIV, one, 0, 0, 0x7F800000u, DZC},
        {"FZ denormal result", VMUL, bits(0x1p-70f), bits(0x1p-70f), FZ, 0, UFC},
    };
    for (const auto &row : rows) {
        Unit u;
        EXPECT_EQ(u.run(row.opcode, row.a, row.b, 0, row.fpscr), row.result) << row.name;
        EXPECT_EQ(u.m_fpscr & 0x9F, row.flags) << row.name;
    }
    Unit u;
    EXPECT_EQ(u.ext(3, bits(-1.0f)) & 0x7FC00000u, 0x7FC00000u); // VSQRT of -1: a NaN
    EXPECT_EQ(u.m_fpscr & IOC, IOC);
}

TEST(VFPSimulator, FusedOperationsRoundOnce)
{
    // a x b = 1 - 2^-46 exactly; rounded first it is 1.0, so the separately rounded VMLA gives
    // 0 where the fused forms keep -2^-46.
    const float a = 1.0f + 0x1p-23f, b = 1.0f - 0x1p-23f;
    const struct {
        const char *name;
        unsigned opcode;
        float d;
        float result;
    } rows[] = {
        {"VMLA", VMLA, -1.0f, 0.0f},
        {"VFMA", VFMA, -1.0f, -0x1p-46f},
        {"VFMS", VFMS, 1.0f, 0x1p-46f},
        {"VFNMA", VFNMA, -1.0f, 0x1p-46f},  // -d - a x b
        {"VFNMS", VFNMS, 1.0f, -0x1p-46f},  // a x b - d
    };
    for (const auto &row : rows) {
        Unit u;
        EXPECT_EQ(u.run(row.opcode, bits(a), bits(b), bits(row.d)), bits(row.result)) << row.name;
    }
    // NaNs of the fused forms: a quiet NaN addend with an infinity times zero product gives
    // the default NaN and IOC; otherwise the addend is processed first, then the operands.
    const struct {
        const char *name;
        unsigned a, b, d, result, flags;
    } nanRows[] = {
        {"0 x inf + qNaN", 0, 0x7F800000u, 0x7FC00009u, 0x7FC00000u, IOC},
        {"1 x qNaN + qNaN", bits(1.0f), 0x7FC00001u, 0x7FC00002u, 0x7FC00002u, 0},
        {"sNaN x 1 + qNaN", 0x7F800001u, bits(1.0f), 0x7FC00002u, 0x7FC00001u, IOC},
    };
    for (const auto &row : nanRows) {
        Unit n;
        EXPECT_EQ(n.run(VFMA, row.a, row.b, row.d), row.result) << row.name;
        EXPECT_EQ(n.m_fpscr & 0x9F, row.flags) << row.name;
    }
    // Double precision fused multiply-add.
    Unit u;
    const double x = 1.0 + 0x1p-52, y = 1.0 - 0x1p-52, acc = -1.0;
    u.setDouble(1, std::bit_cast<std::uint64_t>(x) & 0xFFFFFFFF, std::bit_cast<std::uint64_t>(x) >> 32);
    u.setDouble(2, std::bit_cast<std::uint64_t>(y) & 0xFFFFFFFF, std::bit_cast<std::uint64_t>(y) >> 32);
    u.setDouble(0, std::bit_cast<std::uint64_t>(acc) & 0xFFFFFFFF, std::bit_cast<std::uint64_t>(acc) >> 32);
    ASSERT_TRUE(u.executeVFPInstruction(VFMA, 11, 0, 1, 2));
    EXPECT_EQ(u.getDouble(0), -0x1p-104);
    // Opcode 9 is not a VFP instruction.
    EXPECT_FALSE(u.executeVFPInstruction(OP9, 10, 0, 1, 2));
}

TEST(VFPSimulator, HostRoundingModeAndFlagsAreLeftAlone)
{
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);
    Unit u;
    ASSERT_TRUE(u.setSingle(7, 10, 2, 3u << 22)); // VMSR: round toward zero
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    u.run(VDIV, bits(1.0f), 0, 0, 3u << 22);
    u.run(VADD, bits(1.0f), bits(0x1p-30f), 0, 3u << 22);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
    // A host flag raised before is still raised after.
    std::feraiseexcept(FE_OVERFLOW);
    u.run(VADD, bits(1.0f), bits(1.0f));
    EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);
    EXPECT_EQ(u.m_fpscr & 4, 0u); // and did not leak into the simulated flags
    std::feclearexcept(FE_ALL_EXCEPT);
    // The host's own arithmetic still rounds to nearest.
    volatile float one = 1.0f, tiny = 0x1p-24f * 1.5f;
    EXPECT_EQ(one + tiny, 1.0f + 0x1p-23f);
}

TEST(VFPSimulator, ConversionsToIntegerByForm)
{
    // 24/26 (VCVTR) round by FPSCR; 25/27 toward zero.
    const struct {
        unsigned selector;
        float value;
        unsigned mode;
        unsigned result;
    } rows[] = {
        {26, 2.5f, 0, 2},         {26, 3.5f, 0, 4},          {26, -2.5f, 2u << 22, unsigned(-3)},
        {26, 2.5f, 1u << 22, 3},  {27, 2.9f, 0, 2},          {27, -2.9f, 0, unsigned(-2)},
        {24, 2.5f, 1u << 22, 3},  {25, 2.9f, 1u << 22, 2},   {24, -1.0f, 0, 0},
        {27, 3e9f, 0, 0x7FFFFFFF}, {25, 5e9f, 0, 0xFFFFFFFF},
    };
    for (const auto &row : rows) {
        Unit u;
        EXPECT_EQ(u.ext(row.selector, bits(row.value), row.mode), row.result)
            << row.selector << " " << row.value << " mode " << (row.mode >> 22);
    }
}

TEST(VFPSimulator, MovesCompareAndImmediate)
{
    Unit u;
    EXPECT_EQ(u.ext(1, bits(-2.5f)), bits(2.5f));             // VABS
    EXPECT_EQ(u.ext(1, 0xFFC01234u), 0x7FC01234u);            // VABS keeps the NaN payload
    EXPECT_EQ(u.ext(2, bits(1.0f)), bits(-1.0f));             // VNEG
    EXPECT_EQ(u.ext(4, 0x3C00u), bits(1.0f));                 // VCVTB half -> single
    EXPECT_EQ(u.ext(6, bits(1.0f)) & 0xFFFF, 0x3C00u);        // single -> half
    // VMOV immediate 0x70 = 1.0 (Vn 7, Vm 0).
    ASSERT_TRUE(u.executeVFPInstruction(14, 10, 0, 14, 0));
    EXPECT_EQ(u.m_vfpRegisters[0], 0x3F800000u);
    ASSERT_TRUE(u.executeVFPInstruction(14, 11, 1, 7, 0));
    EXPECT_EQ(u.m_vfpRegisters[3], 0x3FF00000u);
    EXPECT_EQ(u.m_vfpRegisters[2], 0u);
    // VCMP: NaN is unordered, then equal, less, greater.
    const struct { unsigned d, m, nzcv; } cmp[] = {
        {0x7FC00000u, bits(1.0f), 0x3}, {bits(1.0f), bits(1.0f), 0x6},
        {bits(1.0f), bits(2.0f), 0x8},  {bits(2.0f), bits(1.0f), 0x2},
    };
    for (const auto &c : cmp) {
        u.m_fpscr = 0;
        u.m_vfpRegisters[0] = c.d;
        u.m_vfpRegisters[1] = c.m;
        ASSERT_TRUE(u.executeVFPInstruction(EXT, 10, 0, 8, 1));
        EXPECT_EQ(u.m_fpscr >> 28, c.nzcv);
    }
}

TEST(VFPSimulator, TransfersLoadsAndStores)
{
    Unit u;
    // VMOV D17[1], R0: coprocessor 11, CRn 1, N 1, opc1 1 -> word 35.
    unsigned value = 0;
    ASSERT_TRUE(u.transferToVFP(1, 1, 0xABCD, 11, 4));
    EXPECT_EQ(u.m_vfpRegisters[35], 0xABCDu);
    ASSERT_TRUE(u.transferFromVFP(1, 1, &value, 11, 4));
    EXPECT_EQ(value, 0xABCDu);
    EXPECT_FALSE(u.transferToVFP(2, 1, 0, 11, 4));
    EXPECT_FALSE(u.transferToVFP(7, 2, 0, 10, 0)); // system register 2 does not exist

    // VLDM of four singles: three more after the first.
    ASSERT_TRUE(u.startLoadStore(false, true, false, true, true, 2, 10, 4));
    EXPECT_EQ(u.m_transferRemaining, 3u);
    unsigned words[4] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(u.executeLoadStore(&words[i]), i < 3) << i;
    EXPECT_EQ(u.m_vfpRegisters[4], 1u);
    EXPECT_EQ(u.m_vfpRegisters[7], 4u);

    // A big-endian double: the first memory word is the high half.
    VFPSimulator be(true);
    ASSERT_TRUE(be.startLoadStore(true, true, false, false, true, 3, 11, 2));
    unsigned hi = 0x11111111, lo = 0x22222222;
    EXPECT_TRUE(be.executeLoadStore(&hi));
    EXPECT_FALSE(be.executeLoadStore(&lo));
    EXPECT_EQ(be.m_vfpRegisters[7], 0x11111111u);
    EXPECT_EQ(be.m_vfpRegisters[6], 0x22222222u);
}

} // namespace
