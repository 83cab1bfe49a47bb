// Built with -frounding-math -ffp-contract=off (see the CMakeLists): the compiler must neither
// fold operations under an assumed rounding mode nor fuse a multiply and an add that the
// simulated instruction performs with two roundings.
#include "arm/isa/sim/VFPSimulator.h"

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace {

// Simulates ARM's VFP floating-point unit on the host's own arithmetic, over one array of 32-bit
// words that the single and double register views share. A data-processing instruction is decoded
// into a four-bit opcode and register numbers, then run in a scope that installs the FPSCR
// rounding mode on the host and starts with clear host flags. NaN operands are settled on raw bits
// first; other arithmetic reads through getters that flush denormals and writes through setters
// that flush results. The host's flags are folded into the FPSCR before the scope closes. Loads
// and stores move one word a call: startLoadStore sets up the state that executeLoadStore then
// steps through.
constexpr unsigned IOC = 1u << 0, DZC = 1u << 1, OFC = 1u << 2, UFC = 1u << 3, IXC = 1u << 4,
                   IDC = 1u << 7;
// Positive sign, quiet bit set, rest of the payload zero. The operand NaN rules return these under
// FPSCR.DN or for infinity times zero, and the value setters store them for a NaN the host
// arithmetic made.
constexpr std::uint32_t kDefaultNaN32 = 0x7FC00000u;
constexpr std::uint64_t kDefaultNaN64 = 0x7FF8000000000000ull;

// Maps FPSCR bits 23:22 to the host's rounding constant: an fpscr of 0x00C00000 gives field 3,
// toward zero. Field 0 takes the default branch, to nearest.
int hostMode(unsigned fpscr)
{
    switch ((fpscr >> 22) & 3) {
    case 1: return FE_UPWARD;
    case 2: return FE_DOWNWARD;
    case 3: return FE_TOWARDZERO;
    default: return FE_TONEAREST;
    }
}

// The host's rounding mode and exception flags are saved on entry and restored on exit; in
// between the simulated mode is installed and the flags start clear.
class HostFloatingPointScope
{
public:
    // The flags must be saved before they are cleared, or the caller's flags would be lost.
    // Starting clear means that whatever is set at the end was raised by the simulated
    // instruction.
    explicit HostFloatingPointScope(unsigned fpscr)
    {
        m_mode = std::fegetround();
        std::fegetexceptflag(&m_flags, FE_ALL_EXCEPT);
        std::feclearexcept(FE_ALL_EXCEPT);
        std::fesetround(hostMode(fpscr));
    }
    // Puts the caller's flags back over those of the simulated operation, so anything wanted from
    // the host's status has to be read before the scope ends.
    ~HostFloatingPointScope()
    {
        std::fesetexceptflag(&m_flags, FE_ALL_EXCEPT);
        std::fesetround(m_mode);
    }
    // Not copyable: a second object would restore the same saved state again, at a later time.
    HostFloatingPointScope(const HostFloatingPointScope &) = delete;
    HostFloatingPointScope &operator=(const HostFloatingPointScope &) = delete;

private:
    int m_mode;
    std::fexcept_t m_flags;
};

// Exponent field zero with a nonzero fraction; a zero of either sign is not a denormal.
bool isDenormal32(std::uint32_t bits) { return (bits & 0x7F800000u) == 0 && (bits & 0x7FFFFFu); }
bool isDenormal64(std::uint64_t bits)
{
    return (bits & 0x7FF0000000000000ull) == 0 && (bits & 0xFFFFFFFFFFFFFull);
}
// With the sign masked off, every NaN pattern compares above infinity: 0x7F800001 is a NaN,
// 0x7F800000 is not. Working on the bits keeps the host from raising flags or quieting the value.
bool isNaN32(std::uint32_t bits) { return (bits & 0x7FFFFFFFu) > 0x7F800000u; }
bool isNaN64(std::uint64_t bits) { return (bits & 0x7FFFFFFFFFFFFFFFull) > 0x7FF0000000000000ull; }
// The top fraction bit is the quiet bit: 0x7F800001 is signalling, 0x7FC00001 is quiet.
bool isSignallingNaN32(std::uint32_t bits) { return isNaN32(bits) && !(bits & 0x00400000u); }
bool isSignallingNaN64(std::uint64_t bits)
{
    return isNaN64(bits) && !(bits & 0x0008000000000000ull);
}

// ARM NaN processing over raw operand bits, in the architecture's operand order: the first
// signalling NaN wins (quieted, IOC), else the first quiet NaN; FPSCR.DN gives the default NaN.
template <class Bits> struct NaNRules;
// The bit patterns of one format behind a common set of names, so that processNaNs and
// operandNaNResult are written once for singles and doubles.
template <> struct NaNRules<std::uint32_t> {
    static bool isNaN(std::uint32_t b) { return isNaN32(b); }
    static bool isSignalling(std::uint32_t b) { return isSignallingNaN32(b); }
    // Sets the quiet bit and keeps sign and payload: 0x7F800001 becomes 0x7FC00001.
    static std::uint32_t quiet(std::uint32_t b) { return b | 0x00400000u; }
    static std::uint32_t defaultNaN() { return kDefaultNaN32; }
    static std::uint32_t sign() { return 0x80000000u; }
    static bool isInf(std::uint32_t b) { return (b & 0x7FFFFFFFu) == 0x7F800000u; }
    // With fz set a denormal counts as zero, so that infinity times a denormal is recognised as
    // the invalid product it is after flushing.
    static bool isZero(std::uint32_t b, bool fz) { return (b & 0x7FFFFFFFu) == 0 || (fz && isDenormal32(b)); }
};
template <> struct NaNRules<std::uint64_t> {
    static bool isNaN(std::uint64_t b) { return isNaN64(b); }
    static bool isSignalling(std::uint64_t b) { return isSignallingNaN64(b); }
    static std::uint64_t quiet(std::uint64_t b) { return b | 0x0008000000000000ull; }
    static std::uint64_t defaultNaN() { return kDefaultNaN64; }
    static std::uint64_t sign() { return 0x8000000000000000ull; }
    static bool isInf(std::uint64_t b) { return (b & 0x7FFFFFFFFFFFFFFFull) == 0x7FF0000000000000ull; }
    static bool isZero(std::uint64_t b, bool fz)
    {
        return (b & 0x7FFFFFFFFFFFFFFFull) == 0 || (fz && isDenormal64(b));
    }
};

// Returns false, leaving result and fpscr untouched, when no operand is a NaN; the caller then
// computes the value. The order of the list is the order of precedence.
template <class Bits>
bool processNaNs(std::initializer_list<Bits> operands, Bits &result, unsigned &fpscr)
{
    using R = NaNRules<Bits>;
    // Two passes, as a signalling NaN beats a quiet one that stands before it: {0x7FC00001,
    // 0x7F800002} gives 0x7FC00002 and IOC, not the first operand.
    for (Bits b : operands)
        if (R::isSignalling(b)) {
            fpscr |= IOC;
            result = (fpscr >> 25) & 1 ? R::defaultNaN() : R::quiet(b);
            return true;
        }
    // Reached when no operand signals, so the chosen NaN is quiet already and is passed on
    // unchanged, without IOC.
    for (Bits b : operands)
        if (R::isNaN(b)) {
            result = (fpscr >> 25) & 1 ? R::defaultNaN() : b;
            return true;
        }
    return false;
}

// The NaN result of a data-processing operation decided by its operands, as the architecture
// composes it: the multiply-accumulate forms process the product's operands first and then the
// accumulation (FPNeg flips the sign of whatever it negates, NaNs included); the fused forms
// process addend, first and second operand together, and a quiet NaN addend with an infinity
// times zero product gives the default NaN with IOC.
// The multiply-accumulate and fused forms read the destination as their third operand.
bool usesAccumulator(unsigned opcode) { return opcode <= 3 || (opcode >= 10 && opcode <= 13); }

template <class Bits>
bool operandNaNResult(unsigned opcode, Bits d, Bits n, Bits m, Bits &result, unsigned &fpscr)
{
    using R = NaNRules<Bits>;
    // XOR with the sign bit is the negation: it works on NaN patterns too and raises no host flag.
    const Bits s = R::sign();
    const bool fz = (fpscr >> 24) & 1; // a flushed denormal operand counts as zero
    switch (opcode) {
    // Multiply, add, subtract and divide take their NaN from n, then m, with no sign change. An
    // invalid operation on numbers, such as infinity minus infinity, is left to the host and the
    // setters.
    case 4: case 6: case 7: case 8: return processNaNs({n, m}, result, fpscr);
    case 0: case 1: case 2: case 3: case 5: {
        // The product FPMul(n, m): an operand NaN, or the default NaN for infinity times zero.
        Bits product;
        bool productNaN = processNaNs({n, m}, product, fpscr);
        // Infinity times zero has no NaN operand yet makes one. It must be found here because the
        // negated forms flip its sign (0x7FC00000 becomes 0xFFC00000), which the value setters
        // would replace by the positive default NaN.
        if (!productNaN && ((R::isInf(n) && R::isZero(m, fz)) || (R::isZero(n, fz) && R::isInf(m)))) {
            fpscr |= IOC;
            product = R::defaultNaN();
            productNaN = true;
        }
        // Opcodes 1, 3 and 5 use the negated product. A NaN product has its sign flipped before
        // the accumulation sees it.
        const bool negProduct = opcode == 1 || opcode == 3 || opcode == 5;
        if (productNaN && negProduct)
            product ^= s;
        // The negated multiply has no accumulation, so a NaN product is already the final result.
        if (opcode == 5) {
            result = product;
            return productNaN;
        }
        // The accumulation FPAdd(addend, product).
        const bool negAddend = opcode == 2 || opcode == 3;
        // Opcodes 2 and 3 negate the destination's old value, a NaN's sign included.
        const Bits addend = negAddend ? d ^ s : d;
        if (productNaN)
            return processNaNs({addend, product}, result, fpscr);
        // The product is not a NaN here, so the addend alone can decide the result; if it is a
        // number too, the answer is false and the host computes.
        return processNaNs({addend}, result, fpscr);
    }
    case 10: case 11: case 12: case 13: {
        // Opcodes 10 and 11 negate the addend, 11 and 13 the first factor. The signs are flipped
        // before the NaN choice, so a NaN that wins carries the flipped sign.
        const Bits addend = (opcode == 10 || opcode == 11) ? d ^ s : d;
        const Bits first = (opcode == 11 || opcode == 13) ? n ^ s : n;
        const bool infZero =
            (R::isInf(first) && R::isZero(m, fz)) || (R::isZero(first, fz) && R::isInf(m));
        // A quiet NaN addend would otherwise win in processNaNs and hide the invalid product. A
        // signalling addend still goes that way, and with a number as addend the host's fma raises
        // the invalid flag itself.
        if (infZero && R::isNaN(addend) && !R::isSignalling(addend)) {
            fpscr |= IOC;
            result = R::defaultNaN();
            return true;
        }
        return processNaNs({addend, first, m}, result, fpscr);
    }
    default: return false;
    }
}


// Half precision <-> single: the sign moves, the exponent is re-biased by 112 and the fraction
// shifted by 13 bits (narrowing drops the 13 low fraction bits). Zeros, infinities and NaNs keep
// their kind; half denormals widen exactly; singles too small for half precision narrow to a
// zero and too large ones to an infinity.
std::uint32_t halfToSingle(std::uint32_t h)
{
    // Bit 15 moves to bit 31.
    const std::uint32_t sign = (h & 0x8000u) << 16;
    const unsigned exponent = (h >> 10) & 0x1F;
    std::uint32_t fraction = h & 0x3FF;
    // The all-ones exponent stays all ones: 0x7C00 becomes 0x7F800000. A NaN keeps its payload,
    // shifted up, and its quiet bit stays as it was.
    if (exponent == 0x1F)
        return sign | 0x7F800000u | fraction << 13;
    if (exponent == 0) {
        if (fraction == 0)
            return sign;
        // A half denormal is normal as a single, so the fraction is shifted up until its leading
        // one reaches bit 10, each shift lowering the exponent by one. For 0x0001 that takes 10
        // shifts and leaves e = 103, which is 2^-24. The leading one is then masked off, being
        // implicit in the result.
        unsigned e = 113;
        while (!(fraction & 0x400)) {
            fraction <<= 1;
            --e;
        }
        return sign | e << 23 | (fraction & 0x3FF) << 13;
    }
    // For 1.0, 0x3C00, the exponent 15 becomes 127 and the result is 0x3F800000.
    return sign | (exponent + 112) << 23 | fraction << 13;
}

std::uint32_t singleToHalf(std::uint32_t s)
{
    const std::uint32_t sign = (s >> 16) & 0x8000u;
    const int exponent = int((s >> 23) & 0xFF);
    const std::uint32_t fraction = s & 0x7FFFFFu;
    // Bit 0x200 makes a narrowed NaN quiet and also keeps its fraction nonzero: a payload held in
    // the 13 dropped bits would otherwise turn the NaN into an infinity.
    if (exponent == 0xFF)
        return sign | 0x7C00u | (fraction ? (fraction >> 13) | 0x200u : 0);
    const int e = exponent - 112;
    // Exponent 31 is reserved for infinities and NaNs. 65536.0 has the single exponent 143, so e
    // is 31 and the result is an infinity.
    if (e >= 0x1F)
        return sign | 0x7C00u;
    if (e <= 0)
        return sign;
    return sign | std::uint32_t(e) << 10 | fraction >> 13;
}

} // namespace

// Changes the host's rounding mode and leaves it changed, unlike HostFloatingPointScope; a caller
// that needs the old mode has to save it.
void setRoundingMode(unsigned fpscr) { std::fesetround(hostMode(fpscr)); }

// Bits are ORed in and not cleared, as the FPSCR flags are cumulative. IDC is not derived here:
// the code that reads or inspects denormal operands under flush-to-zero sets it directly.
void setExceptionBitsFromStatus(unsigned &fpscr)
{
    if (std::fetestexcept(FE_INEXACT))
        fpscr |= IXC;
    if (std::fetestexcept(FE_UNDERFLOW))
        fpscr |= UFC;
    if (std::fetestexcept(FE_OVERFLOW))
        fpscr |= OFC;
    if (std::fetestexcept(FE_DIVBYZERO))
        fpscr |= DZC;
    if (std::fetestexcept(FE_INVALID))
        fpscr |= IOC;
}

VFPSimulator::VFPSimulator(bool bigEndian) : m_bigEndian(bigEndian) { clear(); }

// Resets registers, system registers and the load/store state. The byte order given to the
// constructor is kept.
void VFPSimulator::clear()
{
    std::memset(m_vfpRegisters, 0, sizeof m_vfpRegisters);
    m_fpsid = 0x42811000u;
    m_fpscr = 0;
    m_fpexc = 0;
    m_transferPending = false;
    m_transferLoad = false;
    m_transferCoprocessor = 10;
    m_transferIndex = 0;
    m_transferRemaining = 0;
    m_transferWord = 0;
}

// ---- Register access -------------------------------------------------------------------------

bool VFPSimulator::getSingle(unsigned opc1, unsigned coprocessor, unsigned index,
                             unsigned long *value)
{
    // The index is the instruction's four-bit register field times two plus its extra bit, so 0 to
    // 31. Coprocessor 10 reads it as a single register number, or with opc1 = 7 as a system
    // register chosen by the field alone; coprocessor 11 takes it as one half of a double.
    index &= 31;
    if (coprocessor == 10) {
        if (opc1 == 0) {
            *value = m_vfpRegisters[index];
            return true;
        }
        if (opc1 == 7) {
            switch (index / 2) {
            case 0: *value = m_fpsid; return true;
            case 1: *value = m_fpscr; return true;
            case 8: *value = m_fpexc; return true;
            default: return false;
            }
        }
        return false;
    }
    // For a double the extra bit is the top bit of the register number, and opc1 picks the low (0)
    // or high (1) word. Index 7 is field 3 with the bit set: register 3 + 16 = 19, words 38 and
    // 39.
    if (coprocessor == 11 && opc1 <= 1) {
        *value = m_vfpRegisters[2 * ((index >> 1) + 16 * (index & 1)) + opc1];
        return true;
    }
    return false;
}

// The write counterpart of the coded getSingle, with the same decoding. False means that the
// encoding names no register and nothing was written.
bool VFPSimulator::setSingle(unsigned opc1, unsigned coprocessor, unsigned index, unsigned value)
{
    index &= 31;
    if (coprocessor == 10) {
        if (opc1 == 0) {
            m_vfpRegisters[index] = value;
            return true;
        }
        if (opc1 == 7) {
            switch (index / 2) {
            case 0: return true; // FPSID is read-only
            // The whole word is stored, so a new rounding mode, flush-to-zero or default-NaN
            // setting takes effect from the next operation.
            case 1: m_fpscr = value; return true;
            case 8: m_fpexc = value; return true;
            default: return false;
            }
        }
        return false;
    }
    if (coprocessor == 11 && opc1 <= 1) {
        m_vfpRegisters[2 * ((index >> 1) + 16 * (index & 1)) + opc1] = value;
        return true;
    }
    return false;
}

// Two consecutive words, unconverted. The mask is 63, not 31, so the whole array is reachable,
// upper doubles included; index 63 pairs with word 0.
void VFPSimulator::getSingle(unsigned index, unsigned *first, unsigned *second)
{
    *first = m_vfpRegisters[index & 63];
    *second = m_vfpRegisters[(index + 1) & 63];
}

void VFPSimulator::setSingle(unsigned index, unsigned first, unsigned second)
{
    m_vfpRegisters[index & 63] = first;
    m_vfpRegisters[(index + 1) & 63] = second;
}

// Double n occupies words 2n (low) and 2n + 1 (high), so doubles 0 to 15 overlay the 32 singles:
// double 1 is singles 2 and 3.
void VFPSimulator::getDouble(unsigned index, unsigned *low, unsigned *high)
{
    *low = m_vfpRegisters[2 * (index & 31)];
    *high = m_vfpRegisters[2 * (index & 31) + 1];
}

// Stores the two words as they are, with no flush and no NaN replacement. Results whose bits are
// already final, such as chosen NaNs, go through here and not through the overload that takes a
// double.
void VFPSimulator::setDouble(unsigned index, unsigned low, unsigned high)
{
    m_vfpRegisters[2 * (index & 31)] = low;
    m_vfpRegisters[2 * (index & 31) + 1] = high;
}

// Reads an operand for arithmetic. With flush-to-zero a denormal is read as a zero of the same
// sign (0x80000001 as 0x80000000) and sets IDC; the register itself keeps its bits.
float VFPSimulator::getSingle(unsigned index)
{
    std::uint32_t bits = m_vfpRegisters[index & 31];
    if (flushToZero()) {
        if (isDenormal32(bits)) {
            bits &= 0x80000000u;
            m_fpscr |= IDC;
        }
    }
    return std::bit_cast<float>(bits);
}

double VFPSimulator::getDouble(unsigned index)
{
    const unsigned i = 2 * (index & 31);
    std::uint64_t bits = std::uint64_t(m_vfpRegisters[i + 1]) << 32 | m_vfpRegisters[i];
    if (flushToZero()) {
        if (isDenormal64(bits)) {
            bits &= 0x8000000000000000ull;
            m_fpscr |= IDC;
        }
    }
    return std::bit_cast<double>(bits);
}

void VFPSimulator::setSingle(unsigned index, float value)
{
    // Converted to bits first, so the tests below do no host arithmetic that could add flags.
    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    if (flushToZero()) {
        // Two tests are needed: an exact denormal result need not raise the host's underflow flag,
        // while a result that was rounded all the way to zero is no denormal and shows only in
        // that flag.
        if (isDenormal32(bits) || (underflowed() && (bits & 0x7F800000u) == 0)) {
            // A flushed result signals underflow only, not the host's inexact.
            bits &= 0x80000000u;
            // Set by hand because the host's underflow flag is cleared next, before
            // setExceptionBitsFromStatus would see it.
            m_fpscr |= UFC;
            std::feclearexcept(FE_INEXACT | FE_UNDERFLOW);
        }
    }
    // A NaN that reaches here was made by the operation itself (the operand NaNs are handled
    // before it): the default NaN, not the host's.
    if (isNaN32(bits))
        bits = kDefaultNaN32;
    m_vfpRegisters[index & 31] = bits;
}

// Same steps as the float overload, on 64 bits: flush, replace a NaN, then split into low and high
// word.
void VFPSimulator::setDouble(unsigned index, double value)
{
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    if (flushToZero()) {
        if (isDenormal64(bits) || (underflowed() && (bits & 0x7FF0000000000000ull) == 0)) {
            bits &= 0x8000000000000000ull;
            m_fpscr |= UFC;
            std::feclearexcept(FE_INEXACT | FE_UNDERFLOW);
        }
    }
    if (isNaN64(bits))
        bits = kDefaultNaN64;
    const unsigned i = 2 * (index & 31);
    m_vfpRegisters[i] = std::uint32_t(bits);
    m_vfpRegisters[i + 1] = std::uint32_t(bits >> 32);
}

// ---- Transfers of the core simulators --------------------------------------------------------

bool VFPSimulator::transferFromVFP(unsigned opc1, unsigned CRn, unsigned *value,
                                   unsigned coprocessor, unsigned opc2)
{
    // Rebuilds the index from CRn and bit 2 of opc2. For coprocessor 11 the remaining opc2 bits
    // and the upper two bits of opc1 must be zero; other encodings are refused.
    unsigned long v = 0;
    bool ok;
    if (coprocessor == 10)
        ok = getSingle(opc1, 10, CRn * 2 + ((opc2 >> 2) & 1), &v);
    else if (coprocessor == 11 && (opc1 & 6) == 0 && (opc2 & 3) == 0)
        ok = getSingle(opc1 & 1, 11, CRn * 2 + ((opc2 >> 2) & 1), &v);
    else
        ok = false;
    // On a refused encoding the caller's variable keeps its value.
    if (ok)
        *value = unsigned(v);
    return ok;
}

// Decodes as transferFromVFP does. Coprocessor 11 with opc1 = 1, CRn = 3 and opc2 = 4 gives index
// 7 and writes word 39, the high half of double 19.
bool VFPSimulator::transferToVFP(unsigned opc1, unsigned CRn, unsigned value, unsigned coprocessor,
                                 unsigned opc2)
{
    if (coprocessor == 10)
        return setSingle(opc1, 10, CRn * 2 + ((opc2 >> 2) & 1), value);
    if (coprocessor == 11 && (opc1 & 6) == 0 && (opc2 & 3) == 0)
        return setSingle(opc1 & 1, 11, CRn * 2 + ((opc2 >> 2) & 1), value);
    return false;
}

// The parameter names run against the register order: second goes to the lower single or the low
// word, first to the next single or the high word. Bit 1 of opc supplies the extra register bit.
bool VFPSimulator::transferPairToVFP(unsigned first, unsigned second, unsigned coprocessor,
                                     unsigned opc, unsigned CRm)
{
    if (coprocessor == 10) {
        const unsigned s = CRm * 2 + ((opc >> 1) & 1);
        m_vfpRegisters[s & 31] = second;
        // The mask makes the pair that starts at single 31 wrap to single 0, so it stays within
        // the singles.
        m_vfpRegisters[(s + 1) & 31] = first;
        return true;
    }
    if (coprocessor == 11) {
        setDouble(CRm + 16 * ((opc >> 1) & 1), second, first);
        return true;
    }
    return false;
}

// Mirrors transferPairToVFP, with the same order of the two words, so a pair written and read back
// is unchanged.
bool VFPSimulator::transferPairFromVFP(unsigned *first, unsigned *second, unsigned coprocessor,
                                       unsigned opc, unsigned CRm)
{
    if (coprocessor == 10) {
        const unsigned s = CRm * 2 + ((opc >> 1) & 1);
        *second = m_vfpRegisters[s & 31];
        *first = m_vfpRegisters[(s + 1) & 31];
        return true;
    }
    if (coprocessor == 11) {
        getDouble(CRm + 16 * ((opc >> 1) & 1), second, first);
        return true;
    }
    return false;
}

bool VFPSimulator::executeCoprocessorDataProcessing(unsigned opc1, unsigned CRn, unsigned CRd,
                                                    unsigned coprocessor, unsigned opc2,
                                                    unsigned CRm)
{
    if (coprocessor != 10 && coprocessor != 11)
        return false;
    // Gathers the opcode from opc1 bit 3, opc1 bits 1:0 and opc2 bit 1. With opc1 = 3 and opc2 = 2
    // this is 0 | 6 | 1 = 7, the subtraction. Bit 2 of opc1 is left out, being the destination's
    // extra register bit.
    const unsigned opcode = (opc1 & 8) | (opc1 & 3) << 1 | ((opc2 >> 1) & 1);
    const unsigned D = (opc1 >> 2) & 1, N = (opc2 >> 2) & 1, M = opc2 & 1;
    // The extra bit is the lowest bit of a single's number but the highest of a double's: field 3
    // with the bit set is single 7 or double 19.
    if (coprocessor == 10)
        return executeVFPInstruction(opcode, 10, CRd * 2 + D, CRn * 2 + N, CRm * 2 + M);
    return executeVFPInstruction(opcode, 11, CRd + 16 * D, CRn + 16 * N, CRm + 16 * M);
}

// ---- Loads and stores ------------------------------------------------------------------------

bool VFPSimulator::startLoadStore(bool P, bool U, bool D, bool W, bool L, unsigned Vd,
                                  unsigned coprocessor, unsigned offset)
{
    // Records the transfer for the executeLoadStore calls that follow; no register is touched yet.
    m_transferLoad = L;
    m_transferCoprocessor = coprocessor;
    m_transferIndex = coprocessor == 10 ? Vd * 2 + D : Vd + 16 * D;
    // Forgets a double of which one word was moved, so an abandoned transfer cannot pair its word
    // with the next one.
    m_transferPending = false;
    // Multiple transfers are increment-after (P clear, U set) and decrement-before with writeback
    // (P set, U clear, W set). Other combinations move a single register, and offset then gives no
    // count.
    const bool multiple = (!P && U) || (P && !U && W);
    // A multiple transfer whose offset names no register at all still moves one.
    const unsigned registers = coprocessor == 10 ? offset : offset / 2;
    // Counts the registers after the first. For coprocessor 11 the offset is in words, two to a
    // double: offset 6 is three registers, so 2 remain, and an odd offset of 7 gives the same.
    m_transferRemaining = multiple && registers > 0 ? registers - 1 : 0;
    return true;
}

// Moves one word and returns whether another is to follow. Two doubles take four calls, answering
// true, true, true, false.
bool VFPSimulator::executeLoadStore(unsigned *word)
{
    if (m_transferCoprocessor == 10) {
        if (m_transferLoad)
            m_vfpRegisters[m_transferIndex & 31] = *word;
        else
            *word = m_vfpRegisters[m_transferIndex & 31];
    } else {
        const unsigned i = 2 * (m_transferIndex & 31);
        // First word of a double. A load holds it back, so the register changes only when both
        // words are there; a store takes both halves now and keeps the second for the next call.
        if (!m_transferPending) {
            if (m_transferLoad) {
                m_transferWord = *word;
            } else {
                *word = m_bigEndian ? m_vfpRegisters[i + 1] : m_vfpRegisters[i];
                m_transferWord = m_bigEndian ? m_vfpRegisters[i] : m_vfpRegisters[i + 1];
            }
            m_transferPending = true;
            return true;
        }
        if (m_transferLoad) {
            // Big-endian order puts the high word first in memory, so the word held back is the
            // high half there and the low half otherwise.
            m_vfpRegisters[i] = m_bigEndian ? *word : m_transferWord;
            m_vfpRegisters[i + 1] = m_bigEndian ? m_transferWord : *word;
        } else {
            *word = m_transferWord;
        }
        m_transferPending = false;
    }
    // Reached once a whole register has been moved: after every call for singles, after every
    // second call for doubles.
    if (m_transferRemaining == 0)
        return false;
    ++m_transferIndex;
    --m_transferRemaining;
    return true;
}

// ---- Data processing -------------------------------------------------------------------------

bool VFPSimulator::executeVFPInstruction(unsigned opcode, unsigned coprocessor, unsigned d,
                                         unsigned n, unsigned m)
{
    if (coprocessor != 10 && coprocessor != 11)
        return false;
    bool done;
    {
        // The inner block bounds the scope: the simulated rounding mode holds for the operation,
        // and the caller's host state is back before the return.
        HostFloatingPointScope scope(m_fpscr);
        // Lets underflowed() consult the host's flag, which belongs to this instruction only
        // between here and the reset below.
        m_inOperation = true;
        done = dataProcessing(opcode & 15, coprocessor == 11, d, n, m);
        m_inOperation = false;
        // Has to come before the closing brace, as the scope's destructor overwrites the host
        // flags with the saved ones.
        setExceptionBitsFromStatus(m_fpscr);
    }
    return done;
}

namespace {
// A single-register number from a field encoded as a double number (Vx + 16 x bit).
unsigned singleFromDoubleField(unsigned x) { return (x & 0xF) * 2 + ((x >> 4) & 1); }
// A double-register number from a field encoded as a single number (Vx x 2 + bit).
unsigned doubleFromSingleField(unsigned x) { return (x >> 1) + 16 * (x & 1); }
// The Vx field of a register number.
unsigned fieldOf(unsigned x, bool dbl) { return dbl ? (x & 0xF) : (x >> 1); }
} // namespace

bool VFPSimulator::dataProcessing(unsigned opcode, bool dbl, unsigned d, unsigned n, unsigned m)
{
    // Opcode 15 uses the n field as a selector, not a register. For doubles it was packed as a
    // double's number and is unpacked first, so both sizes share one numbering: 17 becomes 3, the
    // square root.
    if (opcode == 15)
        return extension(dbl ? singleFromDoubleField(n) : n, dbl, d, m);
    if (opcode == 14) {
        // VFPExpandImm of imm8 = Vn:Vm.
        const unsigned imm8 = fieldOf(n, dbl) * 16 + fieldOf(m, dbl);
        // Bit 6 sets the exponent's top bit inverted and fills the bits below with copies of
        // itself. For imm8 = 0x70 the single is 0x3E000000 | 0x01800000 = 0x3F800000, which is
        // 1.0.
        const unsigned sign = (imm8 >> 7) & 1, b6 = (imm8 >> 6) & 1, low = imm8 & 0x3F;
        if (dbl) {
            const std::uint64_t bits = std::uint64_t(sign) << 63
                                       | std::uint64_t(b6 ? 0 : 1) << 62
                                       | (b6 ? 0xFFull : 0ull) << 54
                                       | std::uint64_t(low) << 48;
            setDouble(d, unsigned(bits), unsigned(bits >> 32));
        } else {
            m_vfpRegisters[d & 31] = sign << 31 | (b6 ? 0u : 1u) << 30 | (b6 ? 0x1Fu : 0u) << 25
                                     | low << 19;
        }
        return true;
    }
    if (opcode == 9 || opcode > 13)
        return false;
    if (dbl) {
        // Reads the register without flushing or setting IDC, as the NaN rules need the original
        // bits.
        const auto raw = [&](unsigned x) {
            const unsigned i = 2 * (x & 31);
            return std::uint64_t(m_vfpRegisters[i + 1]) << 32 | m_vfpRegisters[i];
        };
        std::uint64_t nan;
        // NaNs are settled before any host arithmetic, which may choose another operand's NaN and
        // whose NaN results the value setters replace by the default one.
        if (operandNaNResult<std::uint64_t>(opcode, raw(d), raw(n), raw(m), nan, m_fpscr)) {
            // The operands are unpacked (and, with flush-to-zero, flushed) before the NaN rules.
            if (flushToZero()
                && (isDenormal64(raw(n)) || isDenormal64(raw(m))
                    || (usesAccumulator(opcode) && isDenormal64(raw(d)))))
                m_fpscr |= IDC;
            setDouble(d, unsigned(nan), unsigned(nan >> 32));
            return true;
        }
    } else {
        std::uint32_t nan;
        const std::uint32_t bd = m_vfpRegisters[d & 31], bn = m_vfpRegisters[n & 31],
                            bm = m_vfpRegisters[m & 31];
        if (operandNaNResult<std::uint32_t>(opcode, bd, bn, bm, nan, m_fpscr)) {
            if (flushToZero()
                && (isDenormal32(bn) || isDenormal32(bm)
                    || (usesAccumulator(opcode) && isDenormal32(bd))))
                m_fpscr |= IDC;
            // Stored as raw bits: the float overload of setSingle would lose the payload and sign
            // just chosen.
            m_vfpRegisters[d & 31] = nan;
            return true;
        }
    }
    if (dbl) {
        // These reads flush and may set IDC. The destination is read only inside the accumulating
        // cases, so its old denormal does not set IDC for a plain multiply or add.
        const double a = getDouble(n), b = getDouble(m);
        double r;
        switch (opcode) {
        // The product is rounded by itself and the sum rounded again, which is what sets opcodes 0
        // to 3 apart from the fused forms.
        case 0: r = getDouble(d) + flushedProduct(a, b); break;
        case 1: r = getDouble(d) - flushedProduct(a, b); break;
        case 2: r = flushedProduct(a, b) - getDouble(d); break;
        case 3: r = -getDouble(d) - flushedProduct(a, b); break;
        case 4: r = a * b; break;
        // Negated after rounding. Negating an operand first would round the other way in the
        // upward and downward modes.
        case 5: r = -(a * b); break;
        case 6: r = a + b; break;
        case 7: r = a - b; break;
        case 8: r = a / b; break;
        // The fused forms round once. The signs go on the inputs, not on the result, so directed
        // rounding applies to the final signed value.
        case 10: r = std::fma(a, b, -getDouble(d)); break;  // VFNMS
        case 11: r = std::fma(-a, b, -getDouble(d)); break; // VFNMA
        case 12: r = std::fma(a, b, getDouble(d)); break;   // VFMA
        case 13: r = std::fma(-a, b, getDouble(d)); break;  // VFMS
        default: return false;
        }
        setDouble(d, r);
    } else {
        const float a = getSingle(n), b = getSingle(m);
        float r;
        switch (opcode) {
        case 0: r = getSingle(d) + flushedProduct(a, b); break;
        case 1: r = getSingle(d) - flushedProduct(a, b); break;
        case 2: r = flushedProduct(a, b) - getSingle(d); break;
        case 3: r = -getSingle(d) - flushedProduct(a, b); break;
        case 4: r = a * b; break;
        case 5: r = -(a * b); break;
        case 6: r = a + b; break;
        case 7: r = a - b; break;
        case 8: r = a / b; break;
        case 10: r = std::fmaf(a, b, -getSingle(d)); break;
        case 11: r = std::fmaf(-a, b, -getSingle(d)); break;
        case 12: r = std::fmaf(a, b, getSingle(d)); break;
        case 13: r = std::fmaf(-a, b, getSingle(d)); break;
        default: return false;
        }
        setSingle(d, r);
    }
    return true;
}

// Outside an operation the host's flag stems from unrelated work, so a setter called then goes by
// the bits of its value alone.
bool VFPSimulator::underflowed() const
{
    return m_inOperation && std::fetestexcept(FE_UNDERFLOW);
}

// The product of the multiply-accumulate forms is rounded and, with flush-to-zero, flushed
// before the accumulation, as a separate multiply would be.
template <class F>
F VFPSimulator::flushedProduct(F a, F b)
{
    const F p = a * b;
    // Infinities and NaNs pass unchanged; they cannot be tiny.
    if (!flushToZero() || !std::isfinite(p))
        return p;
    // A zero product counts as flushed only if it underflowed; the exact zero of 0 times 5 raises
    // nothing.
    const bool tiny = std::fpclassify(p) == FP_SUBNORMAL || (p == 0 && underflowed());
    if (!tiny)
        return p;
    m_fpscr |= UFC;
    // Otherwise the discarded product's inexact flag would end up as IXC in the FPSCR, although a
    // flushed result reports underflow only.
    std::feclearexcept(FE_INEXACT | FE_UNDERFLOW);
    return std::copysign(F(0), p);
}

// Sets the FPSCR condition flags. Singles are compared as doubles too, as widening is exact; but
// widening quiets a signalling NaN, so the caller finds snan from the raw bits.
void VFPSimulator::compare(double a, double b, bool signalling, bool snan)
{
    unsigned nzcv;
    // Unordered must be tested first: with a NaN both comparisons below are false and the result
    // would read as greater.
    if (std::isnan(a) || std::isnan(b)) {
        nzcv = 0x3;
        // A quiet compare signals only for a signalling NaN, VCMPE for every NaN.
        if (signalling || snan)
            m_fpscr |= IOC;
    } else if (a == b) {
        nzcv = 0x6;
    } else if (a < b) {
        nzcv = 0x8;
    } else {
        nzcv = 0x2;
    }
    // Replaces the four condition bits and keeps the modes and cumulative flags. Comparing 1.0
    // with 2.0 gives 0x8, so just N (bit 31) is set.
    m_fpscr = (m_fpscr & 0x0FFFFFFFu) | nzcv << 28;
}

namespace {

// Float to a 32-bit integer: rounded by the installed host mode or toward zero; NaNs give 0 and
// values outside the range saturate, both raising invalid operation (as the architecture does).
std::uint32_t toInteger(double v, bool isSigned, bool towardZero, unsigned &fpscr)
{
    if (std::isnan(v)) {
        fpscr |= IOC;
        return 0;
    }
    // Neither trunc nor nearbyint reports inexact, which is why it is worked out below by
    // comparing r with v.
    const double r = towardZero ? std::trunc(v) : std::nearbyint(v);
    const double lo = isSigned ? -2147483648.0 : 0.0;
    const double hi = isSigned ? 2147483647.0 : 4294967295.0;
    // The range is tested after rounding: 2147483647.4 toward zero fits, while 2147483647.5
    // rounded to nearest becomes 2147483648 and saturates. The test also guards the casts below,
    // as converting an out-of-range value is undefined in C++.
    if (r < lo || r > hi) {
        // Invalid only: the host's rounding helpers may have raised inexact on the way.
        std::feclearexcept(FE_INEXACT);
        fpscr |= IOC;
        if (r < lo)
            return isSigned ? 0x80000000u : 0;
        return isSigned ? 0x7FFFFFFFu : 0xFFFFFFFFu;
    }
    // -0.5 as unsigned toward zero becomes a negative zero, which is in range: the result is 0
    // with IXC, not IOC.
    if (r != v)
        fpscr |= IXC;
    return isSigned ? std::uint32_t(std::int32_t(r)) : std::uint32_t(r);
}

} // namespace

// The operations with one source, selected by the n field. Several use d as an operand as well:
// the comparisons read it and the fixed-point conversions work in place. False means that the
// selector, or its double form, is not handled.
bool VFPSimulator::extension(unsigned selector, bool dbl, unsigned d, unsigned m)
{
    switch (selector) {
    case 0: case 1: case 2: {
        // VMOV, VABS, VNEG: bit operations, no flush, no flags.
        const std::uint32_t signMask = 0x80000000u;
        if (dbl) {
            unsigned lo, hi;
            getDouble(m, &lo, &hi);
            // The sign of a double is in its high word, so the low word is copied unchanged for
            // all three.
            hi = selector == 1 ? hi & ~signMask : selector == 2 ? hi ^ signMask : hi;
            setDouble(d, lo, hi);
        } else {
            std::uint32_t v = m_vfpRegisters[m & 31];
            v = selector == 1 ? v & ~signMask : selector == 2 ? v ^ signMask : v;
            m_vfpRegisters[d & 31] = v;
        }
        return true;
    }
    // NaN operands are settled first, as in dataProcessing. A negative number goes to the host,
    // whose invalid flag becomes IOC and whose NaN the setter turns into the default one.
    case 3:
        if (dbl) {
            const unsigned i = 2 * (m & 31);
            std::uint64_t nan;
            if (processNaNs<std::uint64_t>(
                    {std::uint64_t(m_vfpRegisters[i + 1]) << 32 | m_vfpRegisters[i]}, nan, m_fpscr))
                setDouble(d, unsigned(nan), unsigned(nan >> 32));
            else
                setDouble(d, std::sqrt(getDouble(m)));
        } else {
            std::uint32_t nan;
            if (processNaNs<std::uint32_t>({m_vfpRegisters[m & 31]}, nan, m_fpscr))
                m_vfpRegisters[d & 31] = nan;
            else
                setSingle(d, std::sqrt(getSingle(m)));
        }
        return true;
    case 4: case 5: case 6: case 7: {
        if (dbl)
            return false;
        // Copied before dst is written, as source and destination may be the same register.
        const std::uint32_t src = m_vfpRegisters[m & 31];
        std::uint32_t &dst = m_vfpRegisters[d & 31];
        // 4 and 5 widen the bottom or top half of the source. 6 and 7 narrow into the bottom or
        // top half of the destination, whose other half must survive.
        if (selector == 4)
            dst = halfToSingle(src & 0xFFFF);
        else if (selector == 5)
            dst = halfToSingle(src >> 16);
        else if (selector == 6)
            dst = (dst & 0xFFFF0000u) | singleToHalf(src);
        else
            dst = (dst & 0x0000FFFFu) | singleToHalf(src) << 16;
        return true;
    }
    case 8: case 9: case 10: case 11: {
        // 8 and 9 compare with a register, 10 and 11 with zero; the odd selectors are the
        // signalling compares. The first operand is the d register, which is read and not written.
        const bool withZero = selector >= 10, signalling = selector & 1;
        if (dbl) {
            const unsigned i = 2 * (d & 31), j = 2 * (m & 31);
            const std::uint64_t bd = std::uint64_t(m_vfpRegisters[i + 1]) << 32 | m_vfpRegisters[i];
            const std::uint64_t bm = std::uint64_t(m_vfpRegisters[j + 1]) << 32 | m_vfpRegisters[j];
            const bool snan = isSignallingNaN64(bd) || (!withZero && isSignallingNaN64(bm));
            compare(getDouble(d), withZero ? 0.0 : getDouble(m), signalling, snan);
        } else {
            const std::uint32_t bd = m_vfpRegisters[d & 31], bm = m_vfpRegisters[m & 31];
            const bool snan = isSignallingNaN32(bd) || (!withZero && isSignallingNaN32(bm));
            compare(getSingle(d), withZero ? 0.0f : getSingle(m), signalling, snan);
        }
        return true;
    }
    case 15: {
        // A NaN converts quieted, keeping its sign and the top of its payload (IOC for a
        // signalling one); FPSCR.DN gives the default NaN.
        const bool defaultNaN = (m_fpscr >> 25) & 1;
        if (dbl) {
            const unsigned j = 2 * (m & 31);
            const std::uint64_t bm = std::uint64_t(m_vfpRegisters[j + 1]) << 32 | m_vfpRegisters[j];
            // A NaN is converted by hand because setSingle would store the default NaN. The shift
            // by 29 keeps the top payload bits: signalling 0x7FF0000020000000 becomes 0x7FC00001.
            if (isNaN64(bm)) {
                if (isSignallingNaN64(bm))
                    m_fpscr |= IOC;
                // Source and destination differ in size, so d, packed as a double's number, is
                // repacked as a single's.
                m_vfpRegisters[singleFromDoubleField(d) & 31] =
                    defaultNaN ? kDefaultNaN32
                               : std::uint32_t(bm >> 32 & 0x80000000u) | 0x7FC00000u
                                     | std::uint32_t(bm >> 29 & 0x3FFFFFu);
            } else {
                setSingle(singleFromDoubleField(d), float(getDouble(m)));
            }
        } else {
            const std::uint32_t bm = m_vfpRegisters[m & 31];
            if (isNaN32(bm)) {
                if (isSignallingNaN32(bm))
                    m_fpscr |= IOC;
                // The reverse shift: 0x7FC00001 becomes 0x7FF8000020000000. The payload's 22 bits
                // all fit, so nothing is lost.
                const std::uint64_t r = defaultNaN ? kDefaultNaN64
                                                   : std::uint64_t(bm & 0x80000000u) << 32
                                                         | 0x7FF8000000000000ull
                                                         | std::uint64_t(bm & 0x3FFFFFu) << 29;
                setDouble(doubleFromSingleField(d), unsigned(r), unsigned(r >> 32));
            } else {
                setDouble(doubleFromSingleField(d), double(getSingle(m)));
            }
        }
        return true;
    }
    case 16: case 17: {
        // The integer is in a single register even when the result is a double, hence the repacked
        // number. A 32-bit integer is exact as a double; as a float it may need rounding, by the
        // installed mode.
        const std::uint32_t v = m_vfpRegisters[(dbl ? singleFromDoubleField(m) : m) & 31];
        if (dbl)
            setDouble(d, selector == 17 ? double(std::int32_t(v)) : double(v));
        else
            m_vfpRegisters[d & 31] = std::bit_cast<std::uint32_t>(
                selector == 17 ? float(std::int32_t(v)) : float(v));
        return true;
    }
    case 20: case 21: case 22: case 23: {
        const bool isSigned = selector < 22, wide = selector & 1;
        // The m field is not a register here: it holds the operand size less the number of
        // fraction bits.
        const unsigned imm = dbl ? singleFromDoubleField(m) : m;
        const std::uint32_t raw = dbl ? m_vfpRegisters[2 * (d & 31)] : m_vfpRegisters[d & 31];
        double value;
        if (wide)
            value = isSigned ? double(std::int32_t(raw)) : double(raw);
        else
            value = isSigned ? double(std::int16_t(raw & 0xFFFF)) : double(raw & 0xFFFF);
        // Divides by two to the number of fraction bits. With 16-bit operands and imm = 8 there
        // are 8 of them, so raw 0x0180 = 384 becomes 1.5.
        const double scaled = std::ldexp(value, int(imm) - (wide ? 32 : 16));
        if (dbl) {
            const std::uint64_t bits = std::bit_cast<std::uint64_t>(scaled);
            setDouble(d, unsigned(bits), unsigned(bits >> 32));
        } else {
            m_vfpRegisters[d & 31] = std::bit_cast<std::uint32_t>(float(scaled));
        }
        return true;
    }
    case 24: case 25: case 26: case 27: {
        // 24/26 (VCVTR) round by the FPSCR mode, installed on the host; 25/27 toward zero.
        const double v = dbl ? getDouble(m) : double(getSingle(m));
        const bool towardZero = selector & 1;
        // 24 and 25 convert to unsigned, 26 and 27 to signed. The integer goes to a single
        // register, also from a double.
        const std::uint32_t r = toInteger(v, selector >= 26, towardZero, m_fpscr);
        m_vfpRegisters[(dbl ? singleFromDoubleField(d) : d) & 31] = r;
        return true;
    }
    case 28: case 29: case 30: case 31: {
        const bool isSigned = selector < 30, wide = selector & 1;
        const unsigned imm = dbl ? singleFromDoubleField(m) : m;
        const double v = dbl ? getDouble(d) : double(getSingle(d));
        // The inverse scaling: 1.5 with a 16-bit result and imm = 8 becomes 384. The integer part
        // is then the fixed-point value.
        const double scaled = std::ldexp(v, (wide ? 32 : 16) - int(imm));
        std::uint32_t r;
        if (wide) {
            r = toInteger(scaled, isSigned, true, m_fpscr);
        } else {
            // Saturate to the 16-bit range; signed results are sign-extended.
            const double t = std::isnan(scaled) ? 0.0 : std::trunc(scaled);
            const double lo = isSigned ? -32768.0 : 0.0, hi = isSigned ? 32767.0 : 65535.0;
            // A NaN or an out-of-range value reports IOC alone; IXC is for a fraction dropped from
            // a value that fits.
            if (std::isnan(scaled) || t < lo || t > hi)
                m_fpscr |= IOC;
            else if (t != scaled)
                m_fpscr |= IXC;
            // Clamped before the cast. -1.0 with imm = 8 gives -256, stored sign-extended as
            // 0xFFFFFF00; a NaN was replaced by 0 above.
            const double c = t < lo ? lo : t > hi ? hi : t;
            r = isSigned ? std::uint32_t(std::int32_t(c)) : std::uint32_t(c);
        }
        // The destination is a whole double register, so a negative signed result fills the high
        // word with ones and other results clear it.
        if (dbl)
            setDouble(d, r, (isSigned && std::int32_t(r) < 0) ? 0xFFFFFFFFu : 0);
        else
            m_vfpRegisters[d & 31] = r;
        return true;
    }
    default:
        return false;
    }
}
