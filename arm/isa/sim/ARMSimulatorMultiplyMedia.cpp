// Multiply, divide, saturating, parallel, extend, pack, select, reverse and bit-field semantics,
// shared by ARM state and Thumb-2.
#include "arm/isa/sim/ARMInstructionSetSimulator.h"

#include <cstdint>

namespace {

using i64 = std::int64_t;
using u64 = std::uint64_t;

constexpr int lo16(unsigned x) { return std::int16_t(x & 0xFFFF); }
constexpr int hi16(unsigned x) { return std::int16_t(x >> 16); }
using ARMSimBits::rotateRight;

// Clamps v to [lo, hi]; sets *saturated when it had to.
constexpr i64 saturate(i64 v, i64 lo, i64 hi, bool *saturated)
{
    if (v < lo) {
        *saturated = true;
        return lo;
    }
    if (v > hi) {
        *saturated = true;
        return hi;
    }
    return v;
}

} // namespace

// ---- 32-bit and long multiplies ------------------------------------------------------------

void ARMInstructionSetSimulator::ARM_MLS(unsigned Rd, unsigned Ra, unsigned Rs, unsigned Rm)
{
    setReg(Rd, reg(Ra) - reg(Rm) * reg(Rs));
}

#define DRAVO_WRITE_LONG(S, RdHi, RdLo, value)                                                   \
    do {                                                                                         \
        const u64 v_ = (value);                                                                  \
        setReg(RdLo, unsigned(v_));                                                              \
        setReg(RdHi, unsigned(v_ >> 32));                                                        \
        if (S) {                                                                                 \
            setZflag(v_ == 0);                                                                   \
            setNflag(unsigned(v_ >> 63));                                                        \
        }                                                                                        \
    } while (0)

void ARMInstructionSetSimulator::ARM_UMULL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs,
                                           unsigned Rm)
{
    DRAVO_WRITE_LONG(S, RdHi, RdLo, ARMSimBits::longProduct<false>(reg(Rm), reg(Rs)));
}

void ARMInstructionSetSimulator::ARM_SMULL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs,
                                           unsigned Rm)
{
    DRAVO_WRITE_LONG(S, RdHi, RdLo, ARMSimBits::longProduct<true>(reg(Rm), reg(Rs)));
}

void ARMInstructionSetSimulator::ARM_UMLAL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs,
                                           unsigned Rm)
{
    const u64 acc = u64(reg(RdHi)) << 32 | reg(RdLo);
    DRAVO_WRITE_LONG(S, RdHi, RdLo, acc + u64(reg(Rm)) * reg(Rs));
}

void ARMInstructionSetSimulator::ARM_SMLAL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs,
                                           unsigned Rm)
{
    const u64 acc = u64(reg(RdHi)) << 32 | reg(RdLo);
    DRAVO_WRITE_LONG(S, RdHi, RdLo, acc + u64(i64(int(reg(Rm))) * int(reg(Rs))));
}

void ARMInstructionSetSimulator::ARM_UMAAL(unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm)
{
    DRAVO_WRITE_LONG(false, RdHi, RdLo, u64(reg(Rm)) * reg(Rs) + reg(RdLo) + reg(RdHi));
}

// ---- Halfword multiplies -------------------------------------------------------------------

void ARMInstructionSetSimulator::ARM_SMULxy(unsigned Rd, unsigned Rs, bool y, bool x, unsigned Rm)
{
    const unsigned m = reg(Rm), s = reg(Rs);
    setReg(Rd, unsigned((x ? hi16(m) : lo16(m)) * (y ? hi16(s) : lo16(s))));
}

void ARMInstructionSetSimulator::ARM_SMLAxy(unsigned Rd, unsigned Ra, unsigned Rs, bool y, bool x,
                                            unsigned Rm)
{
    const unsigned m = reg(Rm), s = reg(Rs);
    const unsigned p = unsigned((x ? hi16(m) : lo16(m)) * (y ? hi16(s) : lo16(s)));
    const unsigned a = reg(Ra);
    const unsigned r = p + a;
    setReg(Rd, r);
    setQFlagAfterAdd(p, a, r);
}

void ARMInstructionSetSimulator::ARM_SMULWx(unsigned Rd, unsigned Rs, bool y, unsigned Rm)
{
    const unsigned s = reg(Rs);
    const i64 p = i64(int(reg(Rm))) * (y ? hi16(s) : lo16(s));
    setReg(Rd, unsigned(u64(p) >> 16));
}

void ARMInstructionSetSimulator::ARM_SMLAWx(unsigned Rd, unsigned Ra, unsigned Rs, bool y,
                                            unsigned Rm)
{
    const unsigned s = reg(Rs);
    const i64 p = i64(int(reg(Rm))) * (y ? hi16(s) : lo16(s));
    const unsigned top = unsigned(u64(p) >> 16);
    const unsigned a = reg(Ra);
    const unsigned r = top + a;
    setReg(Rd, r);
    setQFlagAfterAdd(top, a, r);
}

void ARMInstructionSetSimulator::ARM_SMLALxy(unsigned RdHi, unsigned RdLo, unsigned Rs, bool y,
                                             bool x, unsigned Rm)
{
    const unsigned m = reg(Rm), s = reg(Rs);
    const i64 p = i64((x ? hi16(m) : lo16(m)) * (y ? hi16(s) : lo16(s)));
    const u64 acc = u64(reg(RdHi)) << 32 | reg(RdLo);
    DRAVO_WRITE_LONG(false, RdHi, RdLo, acc + u64(p));
}

// ---- Dual multiplies -----------------------------------------------------------------------
// The sums are exact: Q is set when the architecture's full-precision result does not fit in
// 32 bits, which also catches overflows of the product sum that a 32-bit sum would wrap away.

namespace {
void dualProducts(unsigned m, unsigned s, bool X, i64 &p1, i64 &p2)
{
    if (X)
        s = rotateRight(s, 16);
    p1 = i64(lo16(m)) * lo16(s);
    p2 = i64(hi16(m)) * hi16(s);
}
bool fits32(i64 v) { return v >= INT32_MIN && v <= INT32_MAX; }
} // namespace

void ARMInstructionSetSimulator::ARM_SMUAD(unsigned Rd, unsigned Rs, bool X, unsigned Rm)
{
    i64 p1, p2;
    dualProducts(reg(Rm), reg(Rs), X, p1, p2);
    const i64 sum = p1 + p2;
    setReg(Rd, unsigned(sum));
    if (!fits32(sum))
        setQflag(1);
}

void ARMInstructionSetSimulator::ARM_SMUSD(unsigned Rd, unsigned Rs, bool X, unsigned Rm)
{
    i64 p1, p2;
    dualProducts(reg(Rm), reg(Rs), X, p1, p2);
    setReg(Rd, unsigned(p1 - p2));
}

void ARMInstructionSetSimulator::ARM_SMLAD(unsigned Rd, unsigned Ra, unsigned Rs, bool X,
                                           unsigned Rm)
{
    i64 p1, p2;
    dualProducts(reg(Rm), reg(Rs), X, p1, p2);
    const i64 sum = p1 + p2 + int(reg(Ra));
    setReg(Rd, unsigned(sum));
    if (!fits32(sum))
        setQflag(1);
}

void ARMInstructionSetSimulator::ARM_SMLSD(unsigned Rd, unsigned Ra, unsigned Rs, bool X,
                                           unsigned Rm)
{
    i64 p1, p2;
    dualProducts(reg(Rm), reg(Rs), X, p1, p2);
    const i64 sum = p1 - p2 + int(reg(Ra));
    setReg(Rd, unsigned(sum));
    if (!fits32(sum))
        setQflag(1);
}

void ARMInstructionSetSimulator::ARM_SMLALD(unsigned RdHi, unsigned RdLo, unsigned Rs, bool X,
                                            unsigned Rm)
{
    i64 p1, p2;
    dualProducts(reg(Rm), reg(Rs), X, p1, p2);
    const u64 acc = u64(reg(RdHi)) << 32 | reg(RdLo);
    DRAVO_WRITE_LONG(false, RdHi, RdLo, acc + u64(p1 + p2));
}

void ARMInstructionSetSimulator::ARM_SMLSLD(unsigned RdHi, unsigned RdLo, unsigned Rs, bool X,
                                            unsigned Rm)
{
    i64 p1, p2;
    dualProducts(reg(Rm), reg(Rs), X, p1, p2);
    const u64 acc = u64(reg(RdHi)) << 32 | reg(RdLo);
    DRAVO_WRITE_LONG(false, RdHi, RdLo, acc + u64(p1 - p2));
}

#undef DRAVO_WRITE_LONG

// ---- Most-significant-word multiplies ------------------------------------------------------

void ARMInstructionSetSimulator::ARM_SMMUL(unsigned Rd, unsigned Rs, bool R, unsigned Rm)
{
    const u64 p = u64(i64(int(reg(Rm))) * int(reg(Rs))) + (R ? 0x80000000u : 0);
    setReg(Rd, unsigned(p >> 32));
}

void ARMInstructionSetSimulator::ARM_SMMLA(unsigned Rd, unsigned Ra, unsigned Rs, bool R,
                                           unsigned Rm)
{
    const u64 p = (u64(reg(Ra)) << 32) + u64(i64(int(reg(Rm))) * int(reg(Rs)))
                  + (R ? 0x80000000u : 0);
    setReg(Rd, unsigned(p >> 32));
}

void ARMInstructionSetSimulator::ARM_SMMLS(unsigned Rd, unsigned Ra, unsigned Rs, bool R,
                                           unsigned Rm)
{
    const u64 p = (u64(reg(Ra)) << 32) - u64(i64(int(reg(Rm))) * int(reg(Rs)))
                  + (R ? 0x80000000u : 0);
    setReg(Rd, unsigned(p >> 32));
}

// ---- Sum of absolute differences -----------------------------------------------------------

namespace {
unsigned sad8(unsigned m, unsigned s)
{
    unsigned sum = 0;
    for (int i = 0; i < 4; ++i) {
        const int a = (m >> (8 * i)) & 0xFF, b = (s >> (8 * i)) & 0xFF;
        sum += unsigned(a > b ? a - b : b - a);
    }
    return sum;
}
} // namespace

void ARMInstructionSetSimulator::ARM_USAD8(unsigned Rd, unsigned Rs, unsigned Rm)
{
    setReg(Rd, sad8(reg(Rm), reg(Rs)));
}

void ARMInstructionSetSimulator::ARM_USADA8(unsigned Rd, unsigned Ra, unsigned Rs, unsigned Rm)
{
    setReg(Rd, sad8(reg(Rm), reg(Rs)) + reg(Ra));
}

// ---- Divide ---------------------------------------------------------------------------------

void ARMInstructionSetSimulator::Thumb2Divide(bool isUnsigned, unsigned Rn, unsigned Rd,
                                              unsigned Rm)
{
    const unsigned m = reg(Rm);
    if (m == 0) {
        // Without a trap the architecture defines the quotient as 0.
        divideByZero();
        setReg(Rd, 0);
        return;
    }
    const unsigned n = reg(Rn);
    if (isUnsigned)
        setReg(Rd, n / m);
    else if (n == 0x80000000u && m == 0xFFFFFFFFu)
        setReg(Rd, 0x80000000u);
    else
        setReg(Rd, unsigned(int(n) / int(m)));
}

// ---- Saturating add and subtract -----------------------------------------------------------

void ARMInstructionSetSimulator::QAddSub(QAddSubOperation operation, unsigned Rn, unsigned Rd,
                                         unsigned Rm)
{
    const i64 n = int(reg(Rn)), m = int(reg(Rm));
    bool q = false;
    i64 r;
    switch (operation) {
    case QADD: r = saturate(m + n, INT32_MIN, INT32_MAX, &q); break;
    case QDADD: r = saturate(m + saturate(2 * n, INT32_MIN, INT32_MAX, &q), INT32_MIN,
                             INT32_MAX, &q);
        break;
    case QSUB: r = saturate(m - n, INT32_MIN, INT32_MAX, &q); break;
    default: r = saturate(m - saturate(2 * n, INT32_MIN, INT32_MAX, &q), INT32_MIN, INT32_MAX,
                          &q);
        break;
    }
    setReg(Rd, unsigned(r));
    if (q)
        setQflag(1);
}

// ---- Parallel add and subtract -------------------------------------------------------------

void ARMInstructionSetSimulator::parallelAddSub(SIMDAddSubGroup group,
                                                SIMDAddSubOperation operation, unsigned Rd,
                                                unsigned Rm, unsigned Rn)
{
    const unsigned n = reg(Rn), m = reg(Rm);
    const bool isSigned = group == SIMDGroupS || group == SIMDGroupQ || group == SIMDGroupSH;
    const bool bytes = operation == SIMDADD8 || operation == SIMDSUB8;
    const int lanes = bytes ? 4 : 2;
    const int width = bytes ? 8 : 16;
    const unsigned laneMask = (1u << width) - 1;
    unsigned result = 0;
    unsigned ge = 0;
    for (int i = 0; i < lanes; ++i) {
        auto lane = [&](unsigned v, int index) -> i64 {
            const unsigned raw = (v >> (width * index)) & laneMask;
            if (!isSigned)
                return raw;
            return bytes ? i64(std::int8_t(raw)) : i64(std::int16_t(raw));
        };
        i64 a = lane(n, i), b;
        bool add;
        switch (operation) {
        case SIMDADD8: case SIMDADD16: b = lane(m, i); add = true; break;
        case SIMDSUB8: case SIMDSUB16: b = lane(m, i); add = false; break;
        case SIMDASX: b = lane(m, 1 - i); add = i == 1; break;
        default: b = lane(m, 1 - i); add = i == 0; break; // SAX
        }
        const i64 exact = add ? a + b : a - b;
        i64 value = exact;
        bool geLane = false;
        bool unused = false;
        switch (group) {
        case SIMDGroupS: geLane = exact >= 0; break;
        case SIMDGroupU: geLane = add ? exact >= (i64(1) << width) : exact >= 0; break;
        case SIMDGroupQ:
            value = saturate(exact, -(i64(1) << (width - 1)), (i64(1) << (width - 1)) - 1,
                             &unused);
            break;
        case SIMDGroupUQ: value = saturate(exact, 0, laneMask, &unused); break;
        case SIMDGroupSH:
        case SIMDGroupUH: value = exact >> 1; break;
        }
        result |= (unsigned(value) & laneMask) << (width * i);
        if (geLane)
            ge |= bytes ? (1u << i) : (3u << (2 * i));
    }
    setReg(Rd, result);
    if (group == SIMDGroupS || group == SIMDGroupU)
        setGEflags(ge);
}

// ---- Saturate -------------------------------------------------------------------------------

void ARMInstructionSetSimulator::ARMWordSaturate(bool U, unsigned satImm, unsigned Rd,
                                                 unsigned shiftImm, bool sh, unsigned Rm)
{
    const unsigned m = reg(Rm);
    i64 v;
    if (sh)
        v = shiftImm == 0 ? (int(m) < 0 ? -1 : 0) : i64(int(m) >> shiftImm);
    else
        v = int(m << shiftImm);
    bool q = false;
    i64 r;
    if (U)
        r = saturate(v, 0, (i64(1) << satImm) - 1, &q);
    else
        r = saturate(v, -(i64(1) << satImm), (i64(1) << satImm) - 1, &q);
    setReg(Rd, unsigned(r));
    if (q)
        setQflag(1);
}

void ARMInstructionSetSimulator::ARMParallelHalfwordSaturate(bool U, unsigned satImm, unsigned Rd,
                                                             unsigned Rm)
{
    const unsigned m = reg(Rm);
    bool q = false;
    const i64 lo = U ? 0 : -(i64(1) << satImm);
    const i64 hi = (i64(1) << satImm) - 1;
    const i64 bottom = saturate(lo16(m), lo, hi, &q);
    const i64 top = saturate(hi16(m), lo, hi, &q);
    setReg(Rd, (unsigned(top) << 16) | (unsigned(bottom) & 0xFFFF));
    if (q)
        setQflag(1);
}

void ARMInstructionSetSimulator::Thumb2BitFieldExtractSaturationWithShift(unsigned op, unsigned Rn,
                                                                          unsigned Rd,
                                                                          unsigned imm5,
                                                                          unsigned field)
{
    switch (op) {
    case 0: ARMWordSaturate(false, field, Rd, imm5, false, Rn); return;
    case 1:
        if (imm5 == 0)
            ARMParallelHalfwordSaturate(false, field & 0xF, Rd, Rn);
        else
            ARMWordSaturate(false, field, Rd, imm5, true, Rn);
        return;
    case 2: ARMBitFieldExtract(false, field, Rd, imm5, Rn); return;
    case 3: ARMBitFieldClearInsert(field, Rd, imm5, Rn); return;
    case 4: ARMWordSaturate(true, field, Rd, imm5, false, Rn); return;
    case 5:
        if (imm5 == 0)
            ARMParallelHalfwordSaturate(true, field & 0xF, Rd, Rn);
        else
            ARMWordSaturate(true, field, Rd, imm5, true, Rn);
        return;
    case 6: ARMBitFieldExtract(true, field, Rd, imm5, Rn); return;
    default: return;
    }
}

// ---- Extend, pack, select, reverse ----------------------------------------------------------

void ARMInstructionSetSimulator::ARMHalfwordPack(unsigned Rn, unsigned Rd, unsigned shiftImm,
                                                 bool tb, unsigned Rm)
{
    const unsigned n = reg(Rn), m = reg(Rm);
    if (!tb) {
        setReg(Rd, ((m << shiftImm) & 0xFFFF0000u) | (n & 0xFFFF));
    } else {
        const unsigned shifted = shiftImm == 0 ? unsigned(int(m) >> 31) : unsigned(int(m) >> shiftImm);
        setReg(Rd, (n & 0xFFFF0000u) | (shifted & 0xFFFF));
    }
}

void ARMInstructionSetSimulator::ARMSelectBytes(unsigned Rn, unsigned Rd, unsigned Rm)
{
    const unsigned n = reg(Rn), m = reg(Rm), ge = getGEflags();
    unsigned r = 0;
    for (int i = 0; i < 4; ++i)
        r |= ((ge >> i) & 1 ? n : m) & (0xFFu << (8 * i));
    setReg(Rd, r);
}

void ARMInstructionSetSimulator::ARMReverseByteOrder(bool b22, unsigned Rd, bool b7, unsigned Rm)
{
    ThumbReverseBytes(b22 ? 3 : (b7 ? 1 : 0), Rm, Rd);
}

void ARMInstructionSetSimulator::ARMReverseBitOrder(unsigned Rd, unsigned Rm)
{
    unsigned v = reg(Rm), r = 0;
    for (int i = 0; i < 32; ++i)
        r |= ((v >> i) & 1) << (31 - i);
    setReg(Rd, r);
}

// ---- Bit fields -----------------------------------------------------------------------------

void ARMInstructionSetSimulator::ARMBitFieldClearInsert(unsigned msb, unsigned Rd, unsigned lsb,
                                                        unsigned Rn)
{
    if (msb < lsb)
        return; // unpredictable: left unchanged
    const unsigned width = msb - lsb + 1;
    const unsigned mask = (width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1)) << lsb;
    const unsigned d = reg(Rd);
    if (Rn == 15)
        setReg(Rd, d & ~mask);
    else
        setReg(Rd, (d & ~mask) | ((reg(Rn) << lsb) & mask));
}

void ARMInstructionSetSimulator::ARMBitFieldExtract(bool U, unsigned widthm1, unsigned Rd,
                                                    unsigned lsb, unsigned Rn)
{
    const unsigned width = widthm1 + 1;
    if (lsb + width > 32)
        return; // unpredictable: left unchanged
    const unsigned n = reg(Rn);
    const unsigned mask = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    unsigned f = (n >> lsb) & mask;
    if (!U && width < 32 && ((f >> widthm1) & 1))
        f |= ~mask;
    setReg(Rd, f);
}
