// The soft-float routines against libgcc's, on the same operands, in Unicorn on a Cortex-M3:
// random and edge operands (zeros, infinities, NaNs with payloads, subnormals, rounding ties,
// integer limits). Bit-exact except for the documented classes, each chosen by a predicate:
//  - a NaN operand or a NaN reference result: the one default NaN (arithmetic), false
//    (AEABI predicates), the saturation rule (to integers);
//  - a subnormal operand: counts as zero, so the reference runs on the flushed operand;
//  - a reference result below the smallest normal (not zero): flushed, not compared;
//  - an integer conversion out of the target's range: the saturation rule.
// Where libgcc's arithmetic result differs from the host's IEEE arithmetic, the host decides.
// DRAVO_SOFTFLOAT_OPERANDS sets the operand count per routine (default one million) of the
// ARMv7-M build; the ARMv6-M (16-bit Thumb) and ARMv4T ARM-code builds run a sixteenth of it.
// The sanitizer build checks the harness, not the routines again: it runs a fiftieth by default.
#include "TargetBuildSupport.h"

#include "tests/common/Sanitizers.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <optional>
#include <string>
#include <random>
#include <vector>

using namespace dravo::test;
using namespace targetlib::test;

namespace {

// Argument and result shapes: F float32 word, D float64, I 32-bit integer, L 64-bit integer.
enum class Kind { F_FF, D_DD, I_FF, I_DD, F_F, F_D, D_F, D_D };
// How an operand's bits are to be read. Both operands of a two-operand routine share one In, and a
// 32-bit type occupies the low half of the 64-bit slot that carries it.
enum class In { F, D, S32, U32, S64, U64 };
// Selects how a result is judged. Predicate is the 0 or 1 of the AEABI comparisons; Three is the
// signed int of the GNU comparisons, where the relation to zero carries the meaning.
enum class Out { F, D, Predicate, Three, S32, U32, S64, U64 };

// The kind fixes only the register shape of the call, while in and out fix the meaning of the
// bits. __aeabi_i2f is F_F because one 32-bit word goes in and one comes out, yet its operand is
// an S32.
struct Routine {
    const char *name;
    Kind kind;
    In in;
    Out out;
};

// A routine's position here is its number everywhere else: driverSource() emits the target's table
// in this order, Job::fn selects the entry by it, and the operand seeds are derived from it.
// Moving an entry therefore changes the operands it is tested with.
const Routine routines[] = {
    {"__aeabi_fadd", Kind::F_FF, In::F, Out::F},   {"__aeabi_fsub", Kind::F_FF, In::F, Out::F},
    {"__aeabi_frsub", Kind::F_FF, In::F, Out::F},  {"__aeabi_fmul", Kind::F_FF, In::F, Out::F},
    {"__aeabi_fdiv", Kind::F_FF, In::F, Out::F},   {"__aeabi_dadd", Kind::D_DD, In::D, Out::D},
    {"__aeabi_dsub", Kind::D_DD, In::D, Out::D},   {"__aeabi_drsub", Kind::D_DD, In::D, Out::D},
    {"__aeabi_dmul", Kind::D_DD, In::D, Out::D},   {"__aeabi_ddiv", Kind::D_DD, In::D, Out::D},
    {"__aeabi_fcmpeq", Kind::I_FF, In::F, Out::Predicate}, {"__aeabi_fcmplt", Kind::I_FF, In::F, Out::Predicate},
    {"__aeabi_fcmple", Kind::I_FF, In::F, Out::Predicate}, {"__aeabi_fcmpge", Kind::I_FF, In::F, Out::Predicate},
    {"__aeabi_fcmpgt", Kind::I_FF, In::F, Out::Predicate}, {"__aeabi_dcmpeq", Kind::I_DD, In::D, Out::Predicate},
    {"__aeabi_dcmplt", Kind::I_DD, In::D, Out::Predicate}, {"__aeabi_dcmple", Kind::I_DD, In::D, Out::Predicate},
    {"__aeabi_dcmpge", Kind::I_DD, In::D, Out::Predicate}, {"__aeabi_dcmpgt", Kind::I_DD, In::D, Out::Predicate},
    {"__cmpsf2", Kind::I_FF, In::F, Out::Three},   {"__eqsf2", Kind::I_FF, In::F, Out::Three},
    {"__nesf2", Kind::I_FF, In::F, Out::Three},    {"__ltsf2", Kind::I_FF, In::F, Out::Three},
    {"__lesf2", Kind::I_FF, In::F, Out::Three},    {"__gtsf2", Kind::I_FF, In::F, Out::Three},
    {"__gesf2", Kind::I_FF, In::F, Out::Three},    {"__cmpdf2", Kind::I_DD, In::D, Out::Three},
    {"__eqdf2", Kind::I_DD, In::D, Out::Three},    {"__nedf2", Kind::I_DD, In::D, Out::Three},
    {"__ltdf2", Kind::I_DD, In::D, Out::Three},    {"__ledf2", Kind::I_DD, In::D, Out::Three},
    {"__gtdf2", Kind::I_DD, In::D, Out::Three},    {"__gedf2", Kind::I_DD, In::D, Out::Three},
    {"__aeabi_i2f", Kind::F_F, In::S32, Out::F},   {"__aeabi_ui2f", Kind::F_F, In::U32, Out::F},
    {"__aeabi_l2f", Kind::F_D, In::S64, Out::F},   {"__aeabi_ul2f", Kind::F_D, In::U64, Out::F},
    {"__aeabi_i2d", Kind::D_F, In::S32, Out::D},   {"__aeabi_ui2d", Kind::D_F, In::U32, Out::D},
    {"__aeabi_l2d", Kind::D_D, In::S64, Out::D},   {"__aeabi_ul2d", Kind::D_D, In::U64, Out::D},
    {"__aeabi_f2iz", Kind::F_F, In::F, Out::S32},  {"__aeabi_f2uiz", Kind::F_F, In::F, Out::U32},
    {"__aeabi_f2lz", Kind::D_F, In::F, Out::S64},  {"__aeabi_f2ulz", Kind::D_F, In::F, Out::U64},
    {"__aeabi_d2iz", Kind::F_D, In::D, Out::S32},  {"__aeabi_d2uiz", Kind::F_D, In::D, Out::U32},
    {"__aeabi_d2lz", Kind::D_D, In::D, Out::S64},  {"__aeabi_d2ulz", Kind::D_D, In::D, Out::U64},
    {"__aeabi_f2d", Kind::D_F, In::F, Out::D},     {"__aeabi_d2f", Kind::F_D, In::D, Out::F},
};

// Indexed by int(Kind), so the order must follow the enumeration. The strings are pasted into the
// generated C source, whose own enum has to spell the same names.
const char *const kindNames[] = {"F_FF", "D_DD", "I_FF", "I_DD", "F_F", "F_D", "D_F", "D_D"};

// The driver: run() calls both implementations over the job's arrays.
QByteArray driverSource(const QByteArrayList &libgccNames)
{
    // Operands and results travel as plain integer bit patterns, so the driver does no
    // floating-point arithmetic of its own. The int results of comparisons are cast to u32 before
    // widening: -1 is stored as 0x00000000FFFFFFFF, not sign-extended to 64 bits.
    QByteArray s = R"(typedef unsigned u32; typedef unsigned long long u64;
enum { F_FF, D_DD, I_FF, I_DD, F_F, F_D, D_F, D_D };
struct job { u32 fn, n; u64 *a, *b, *a2, *b2, *ours, *ref; };
#define JOB ((struct job *)0x8000)
static u64 call(int kind, void *f, u64 a, u64 b)
{
    switch (kind) {
    case F_FF: return ((u32 (*)(u32, u32))f)((u32)a, (u32)b);
    case D_DD: return ((u64 (*)(u64, u64))f)(a, b);
    case I_FF: return (u32)((int (*)(u32, u32))f)((u32)a, (u32)b);
    case I_DD: return (u32)((int (*)(u64, u64))f)(a, b);
    case F_F: return ((u32 (*)(u32))f)((u32)a);
    case F_D: return ((u32 (*)(u64))f)(a);
    case D_F: return ((u64 (*)(u32))f)((u32)a);
    default: return ((u64 (*)(u64))f)(a);
    }
}
)";
    // Some libgcc builds (ARMv6-M) have no __cmpsf2 and __cmpdf2: their __lesf2 and __ledf2 give
    // the same values, unordered included.
    const auto reference = [&](const QByteArray &name) {
        if (libgccNames.contains(name))
            return name;
        // A name other than these two stays as it is, so a routine that libgcc lacks shows up as
        // an undefined gcc_ symbol when the driver is linked.
        return name == "__cmpsf2" ? QByteArray("__lesf2") : name == "__cmpdf2" ? QByteArray("__ledf2") : name;
    };
    // Only the addresses are needed, so each routine is declared as a char array; call() casts the
    // address to the proper function type. This avoids a prototype for each shape.
    for (const Routine &r : routines)
        s += QByteArray("extern char ") + r.name + "[], gcc_" + reference(r.name) + "[];\n";
    s += "static const struct { int kind; void *ours, *ref; } table[] = {\n";
    for (const Routine &r : routines)
        s += QByteArray("    {") + kindNames[int(r.kind)] + ", " + r.name + ", gcc_" + reference(r.name) + "},\n";
    // Both implementations run in the same loop and store whole 64-bit slots, so the host can
    // compare them without knowing the result's width. done() is an endless loop whose address
    // serves as the place where emulation stops.
    s += R"(};
void run(void)
{
    struct job *j = JOB;
    int kind = table[j->fn].kind;
    void *ref = table[j->fn].ref;
    for (u32 i = 0; i < j->n; i++) {
        j->ours[i] = call(kind, table[j->fn].ours, j->a[i], j->b[i]);
        j->ref[i] = call(kind, ref, j->a2[i], j->b2[i]);
    }
}
void done(void) { for (;;) {} }
)";
    return s;
}

// The host's image of the driver's struct job. Pointers are 32 bits wide on the target, so each
// field is one 32-bit word here, and the order must match the C declaration because the struct is
// copied there byte for byte.
struct Job {
    std::uint32_t fn, n, a, b, a2, b2, ours, ref;
};

bool isNaN(In in, std::uint64_t v)
{
    // With the sign removed, any encoding above infinity's is a NaN: 0x7F800000 is infinity,
    // 0x7F800001 is not. Working on the bits keeps the host from quieting a signalling NaN.
    if (in == In::F)
        return (v & 0x7FFFFFFFu) > 0x7F800000u;
    return in == In::D && (v & ~(1ull << 63)) > 0x7FF0000000000000ull;
}

bool isSubnormal(In in, std::uint64_t v)
{
    // The exponent field is zero and the fraction is not, so zeros of either sign do not count.
    // Integer operands are never subnormal.
    if (in == In::F)
        return (v & 0x7F800000u) == 0 && (v & 0x7FFFFFu);
    return in == In::D && (v & 0x7FF0000000000000ull) == 0 && (v & 0xFFFFFFFFFFFFFull);
}

std::uint64_t flush(In in, std::uint64_t v)
{
    if (!isSubnormal(in, v))
        return v;
    // The sign survives the flush: 0x807FFFFF becomes 0x80000000, minus zero. That matters for
    // results that depend on the sign of a zero, such as a division by it.
    return in == In::F ? v & 0x80000000u : v & (1ull << 63);
}

bool tiny(Out out, std::uint64_t v)
{
    // The smallest normal number, 0x00800000, is included in the limit, since a value just below
    // it can round up to it. Zero gives false and so is still compared exactly.
    if (out == Out::F) {
        const std::uint32_t m = std::uint32_t(v) & 0x7FFFFFFFu;
        return m && m <= 0x00800000u;
    }
    if (out == Out::D) {
        const std::uint64_t m = v & ~(1ull << 63);
        return m && m <= 0x0010000000000000ull;
    }
    return false;
}

// The value of a float operand as a long double (exact for both widths), or NaN.
long double value(In in, std::uint64_t v)
{
    if (in == In::F) {
        float f;
        const std::uint32_t w = std::uint32_t(v);
        std::memcpy(&f, &w, 4);
        return f;
    }
    // Every In other than F ends here, so the function is meaningful for float operands only; the
    // test reaches it through saturated() after checking fromFloat.
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}

// The saturating conversion of a float operand out of range or NaN, as the library documents it;
// nothing when the operand is in range.
std::optional<std::uint64_t> saturated(In in, Out out, std::uint64_t v)
{
    // The sign is taken from the bits, not from a comparison with zero, so minus zero and a NaN
    // with its sign bit set count as negative too.
    const bool negative = in == In::F ? (v >> 31) & 1 : v >> 63;
    const bool nan = isNaN(in, v);
    const long double x = value(in, v);
    switch (out) {
    case Out::S32:
        if (nan || x >= 2147483648.0L)
            return 0x7FFFFFFFu;
        // -2147483648.0 itself is in range and is left to the reference. -2147483648.5 is caught
        // here although truncation would bring it back into range; both ways give 0x80000000.
        if (x <= -2147483649.0L || (x < -2147483648.0L))
            return 0x80000000u;
        return std::nullopt;
    case Out::U32:
        // The sign is tested before the NaN, so 0xFFC00000 converts to 0 while 0x7FC00000 converts
        // to 0xFFFFFFFF. For -0.5 the rule agrees with plain truncation.
        if (negative)
            return 0;
        if (nan || x >= 4294967296.0L)
            return 0xFFFFFFFFu;
        return std::nullopt;
    case Out::S64:
        // The limit is 2^63, the first value that does not fit: the float 0x5F000000 saturates,
        // and the next smaller float is left to the reference.
        if (nan || x >= 9223372036854775808.0L)
            return 0x7FFFFFFFFFFFFFFFull;
        if (x < -9223372036854775808.0L)
            return 0x8000000000000000ull;
        return std::nullopt;
    case Out::U64:
        if (negative)
            return 0;
        if (nan || x >= 18446744073709551616.0L)
            return ~0ull;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// Operands: edge values, random encodings, and pairs close in magnitude (cancellation, ties).
class Operands
{
public:
    // The sequence depends only on the operand type and the seed, so a failing operand pair comes
    // back on the next run with the same operand count.
    explicit Operands(In in, std::uint64_t seed) : m_in(in), m_rng(seed) {}

    // Out of eight draws, on average one is an edge value, two are random encodings, two are near
    // the given value and three are of moderate size. The argument matters only to near(): passing
    // the first operand when making the second yields the close pairs.
    std::uint64_t next(std::uint64_t other)
    {
        const unsigned pick = m_rng() % 8;
        if (pick == 0)
            return edge();
        if (pick <= 2)
            return random();
        if (pick <= 4)
            return near(other);
        return normal();
    }

private:
    std::uint64_t edge()
    {
        // Some entries matter mainly in pairs: 0x3F800000 is 1.0 and 0x33800000 is 2^-24, so their
        // sum lies exactly halfway between two floats. 0x4F000000 is 2^31, the first value too
        // large for a signed 32-bit result, and 0x4EFFFFFF is the float just below it.
        static const std::uint32_t f[] = {0, 0x80000000u, 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFFC00000u,
                                          0x7F800001u, 0x7FA00000u, 0x00000001u, 0x807FFFFFu, 0x00800000u,
                                          0x80800000u, 0x7F7FFFFFu, 0xFF7FFFFFu, 0x3F800000u, 0xBF800000u,
                                          0x33800000u, 0x34400000u, 0x4F000000u, 0xCF000000u, 0x4F800000u,
                                          0x5F000000u, 0xDF000000u, 0x5F800000u, 0x3F000000u, 0x4EFFFFFFu};
        // Besides the counterparts of the float values, the list holds limits of the conversion to
        // float: 0x47EFFFFFE0000000 is the largest finite float, and 0x47EFFFFFF0000000 lies
        // halfway between it and 2^128, a tie that rounds to infinity.
        static const std::uint64_t d[] = {0, 1ull << 63, 0x7FF0000000000000ull, 0xFFF0000000000000ull,
                                          0x7FF8000000000000ull, 0xFFF8000000000000ull, 0x7FF0000000000001ull,
                                          0x7FF4000000000000ull, 1, 0x800FFFFFFFFFFFFFull, 0x0010000000000000ull,
                                          0x7FEFFFFFFFFFFFFFull, 0x3FF0000000000000ull, 0xBFF0000000000000ull,
                                          0x3CA0000000000000ull, 0x41E0000000000000ull, 0xC1E0000000000000ull,
                                          0x41F0000000000000ull, 0x43E0000000000000ull, 0xC3E0000000000000ull,
                                          0x43F0000000000000ull, 0x41DFFFFFFFC00000ull, 0x3810000000000000ull,
                                          0x36A0000000000000ull, 0x47EFFFFFE0000000ull, 0x47EFFFFFF0000000ull};
        // The list serves both widths; for a 32-bit routine the driver's cast keeps the low half.
        // Several values are rounding ties: 0x1000001 is 2^24 + 1, halfway between two floats, and
        // goes down to the even 2^24, while 0x1000003 goes up to 2^24 + 4.
        static const std::uint64_t ints[] = {0, 1, ~0ull, 0x7FFFFFFFull, 0x80000000ull, 0xFFFFFFFFull,
                                             0x1000001ull, 0x1000003ull, 0x20000000000001ull, 0x7FFFFFFFFFFFFFFFull,
                                             0x8000000000000000ull, 0xFFFFFFFFFFFFFC00ull, 0xFFFFFF7FFFFFFFFFull};
        switch (m_in) {
        case In::F:
            return f[m_rng() % std::size(f)];
        case In::D:
            return d[m_rng() % std::size(d)];
        default:
            return ints[m_rng() % std::size(ints)];
        }
    }
    std::uint64_t random()
    {
        const std::uint64_t r = m_rng();
        switch (m_in) {
        case In::F:
        case In::S32:
        case In::U32:
            // The upper half is cleared so that the sign and NaN tests see just the 32-bit
            // encoding.
            return std::uint32_t(r);
        default:
            return r;
        }
    }
    // A finite value of moderate exponent, or an integer with a random number of bits.
    std::uint64_t normal()
    {
        const std::uint64_t r = m_rng();
        switch (m_in) {
        case In::F:
            // The biased exponent runs from 100 to 155, magnitudes from 2^-27 to just under 2^29,
            // so a product or quotient of two such values neither overflows nor becomes subnormal.
            return (r & 0x807FFFFFu) | (std::uint32_t(100 + m_rng() % 56) << 23);
        case In::D:
            // The biased exponent runs from 800 to 1247, about 2^-223 to 2^224. Double arithmetic
            // on such values stays in the normal range, while a conversion to float or to an
            // integer still crosses its limits.
            return (r & 0x800FFFFFFFFFFFFFull) | ((800 + m_rng() % 448) << 52);
        case In::S32:
        case In::U32:
            return std::uint32_t(r >> (m_rng() % 32));
        default:
            // The shift of 0 to 63 leaves between 64 and 1 random bits, so small integers turn up
            // as well as large ones.
            return r >> (m_rng() % 64);
        }
    }
    // The other operand with a few low bits or the exponent changed a little.
    std::uint64_t near(std::uint64_t other)
    {
        const std::uint64_t r = m_rng();
        switch (m_in) {
        case In::F:
            // The encoding is treated as an integer: the sign may flip, the low bits move by -32
            // to 31 and the exponent by -32 to 31. A borrow crosses into the exponent naturally,
            // as 0x3F800000 minus 1 is 0x3F7FFFFF, the float just below 1.0. The sum may also run
            // into the special exponents, which is a valid operand here.
            return std::uint32_t((other ^ (r & 0x80000000u)) + (r % 64) - 32 + ((r >> 8) % 64 << 23) - (32u << 23));
        case In::D:
            // As for float, but the exponent moves by -64 to 63, which goes past the 53 bits of
            // precision: the smaller operand of a sum may vanish, round or cancel.
            return (other ^ (r & (1ull << 63))) + (r % 64) - 32 + ((((r >> 8) % 128) - 64) << 52);
        default:
            // Moves by -8 to 7 and wraps around, so near 0 it also yields values near the top of
            // the 64-bit range.
            return other + (r % 16) - 8;
        }
    }
    In m_in;
    std::mt19937_64 m_rng;
};

// The host's IEEE arithmetic (SSE, no flushing) on the same operands: the second oracle for the
// few operands where libgcc's routine as Unicorn runs it gives another rounding.
std::optional<std::uint64_t> hostArithmetic(const std::string &name, std::uint64_t a, std::uint64_t b)
{
    // The last three letters name the operation, which makes "sub" of __aeabi_frsub too; the
    // search for "rsub" below then swaps the operands. Division is what remains when no other name
    // matches.
    const std::string op = name.substr(name.size() - 3);
    const auto apply = [&](auto x, auto y) {
        if (op == "add")
            return x + y;
        if (op == "sub")
            return name.find("rsub") != std::string::npos ? y - x : x - y;
        if (op == "mul")
            return x * y;
        return x / y;
    };
    if (name.find("__aeabi_f") == 0) {
        float x, y;
        const std::uint32_t wa = std::uint32_t(a), wb = std::uint32_t(b);
        std::memcpy(&x, &wa, 4);
        std::memcpy(&y, &wb, 4);
        // The operands are of type float, so the operation is rounded once, to float; computing it
        // in double first could round twice.
        const float r = apply(x, y);
        std::uint32_t w;
        std::memcpy(&w, &r, 4);
        return w;
    }
    if (name.find("__aeabi_d") == 0) {
        double x, y;
        std::memcpy(&x, &a, 8);
        std::memcpy(&y, &b, 8);
        const double r = apply(x, y);
        std::uint64_t w;
        std::memcpy(&w, &r, 8);
        return w;
    }
    // No value means no second opinion, and the caller then keeps the mismatch as a failure.
    return std::nullopt;
}

int operandCount()
{
    const QByteArray v = qgetenv("DRAVO_SOFTFLOAT_OPERANDS");
#ifdef DRAVO_ASAN
    constexpr int defaultCount = 20000;
#else
    constexpr int defaultCount = 1000000;
#endif
    // Text that is not a number converts to 0 and so runs a single operand, as do zero and
    // negative values.
    return v.isEmpty() ? defaultCount : std::max(1, v.toInt());
}

// The model and the profile flag configure the emulated core; share divides the operand count, so
// 16 turns 1000000 operands into 62500.
struct Variant {
    const char *ext;
    int model;
    bool mProfile;
    int share; // of the operand count
};

const Variant variants[] = {
    {"_v7m_t_le_eabi", UC_CPU_ARM_CORTEX_M3, true, 1},
    {"_v6m_t_le_eabi", UC_CPU_ARM_CORTEX_M3, true, 16}, // 16-bit Thumb code on a core that has it all
    {"_v4t_a_le_eabi", UC_CPU_ARM_926, false, 16},
};

// The directory is held here so that the built files last as long as the cached program. A null
// dir marks a variant that has not been built yet.
struct Built {
    std::unique_ptr<QTemporaryDir> dir;
    BuiltProgram program;
};

// The driver linked with one variant's library and libgcc, built once per variant.
const BuiltProgram &programFor(const Variant &variant)
{
    // References to a std::map's elements stay valid when others are inserted, so the returned
    // program survives the building of later variants.
    static std::map<std::string, Built> built;
    Built &b = built[variant.ext];
    // The directory is set before anything can fail, so a failed build is not repeated: later
    // tests of the variant get the same program and its log.
    if (!b.dir) {
        b.dir = std::make_unique<QTemporaryDir>();
        const QString dir = b.dir->path();
        const QString ext = variant.ext;
        const QString libgcc = QString::fromUtf8(
            runTool("arm-none-eabi-gcc", variantFlags(ext) + QStringList{"-print-libgcc-file-name"}).out.trimmed());
        // libgcc's routines under gcc_ names beside the library's own.
        const QString prefixed = dir + "/libgcc_prefixed.a";
        // The prefix is applied to undefined references as well as definitions, so calls between
        // libgcc's routines stay within the renamed copy and cannot land in the library under
        // test.
        const ToolResult copy = runTool("arm-none-eabi-objcopy", {"--prefix-symbols=gcc_", libgcc, prefixed});
        if (copy.exitCode != 0) {
            b.program.log = "objcopy of " + libgcc + " failed: " + QString::fromUtf8(copy.err);
            return b.program;
        }
        QByteArrayList names;
        // The symbol's name follows the last space of a line. Headings and empty lines are added
        // too, which does no harm because the list is only searched for exact routine names.
        for (const QByteArray &line : runTool("arm-none-eabi-nm", {"-g", "--defined-only", libgcc}).out.split('\n'))
            names.append(line.mid(line.lastIndexOf(' ') + 1));
        writeFile(dir + "/driver.c", driverSource(names));
        writeFile(dir + "/flat.ld", "SECTIONS { . = 0x10000; .text : { *(.text*) *(.rodata*) } .data : { *(.data*) } "
                                    ".bss : { *(.bss*) *(COMMON) } }\n");
        // The order of the archives matters: fpasm comes before the plain libgcc, so the
        // unprefixed names the driver's table refers to are taken from the library under test, and
        // libgcc only fills in what is still undefined.
        b.program = buildProgram(dir, "softfloat", ext, {dir + "/driver.c"},
                                 {"-T", dir + "/flat.ld", prefixed, installedLibrary("fpasm", ext), libgcc});
    }
    return b.program;
}

// The parameters are an index into variants and a routine's name; the name is looked up in
// routines when the test runs.
class SoftFloat : public ::testing::TestWithParam<std::tuple<int, std::string>>
{
};

// Each batch is generated on the host, copied into the emulated memory, run through both
// implementations and read back. The reference result is then replaced or skipped according to the
// operand's class before the comparison, so the order of the checks in the loop decides which rule
// applies.
TEST_P(SoftFloat, MatchesLibgccOutsideTheDocumentedClasses)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Variant &variant = variants[std::get<0>(GetParam())];
    const BuiltProgram &program = programFor(variant);
    ASSERT_TRUE(program.ok) << program.log.toStdString();
    const std::string name = std::get<1>(GetParam());
    std::size_t index = 0;
    while (index < std::size(routines) && name != routines[index].name)
        index++;
    ASSERT_LT(index, std::size(routines));
    const Routine &routine = routines[index];
    const bool fromFloat = routine.in == In::F || routine.in == In::D;
    const bool comparison = routine.out == Out::Predicate || routine.out == Out::Three;
    const bool twoOperands = routine.kind == Kind::F_FF || routine.kind == Kind::D_DD || routine.kind == Kind::I_FF
        || routine.kind == Kind::I_DD;

    UnicornCore cpu(program, variant.model, variant.mProfile);
    // A batch of 65536 slots of 8 bytes takes 0x80000 bytes, exactly the distance between the
    // arrays in layout. A larger batch needs the addresses moved apart, or one array overwrites
    // the next.
    const std::uint32_t batch = 65536;
    const Job layout{std::uint32_t(index), batch, 0x01000000, 0x01080000, 0x01100000, 0x01180000, 0x01200000, 0x01280000};
    // Different seeds keep the two operand streams independent. They do not depend on the variant,
    // so the builds see the same operands up to their own count.
    Operands ga(routine.in, 1000 + index), gb(routine.in, 2000 + index);
    std::vector<std::uint64_t> a(batch), b(batch), a2(batch), b2(batch), ours(batch), ref(batch);
    long long compared = 0, nanClass = 0, flushedOperand = 0, tinyResult = 0, saturation = 0, referenceOff = 0;
    int failures = 0;
    const int total = std::max(1, operandCount() / variant.share);
    // The last batch is usually shorter: 1000000 operands make 15 full batches and one of 16960.
    for (int done = 0; done < total; done += int(batch)) {
        const std::uint32_t n = std::uint32_t(std::min<int>(int(batch), total - done));
        for (std::uint32_t i = 0; i < n; i++) {
            // The first operand may be drawn near the previous one, the second near the first. The
            // unused operand of a one-operand routine is 0, so it never counts as NaN or
            // subnormal.
            a[i] = ga.next(i ? a[i - 1] : 0);
            b[i] = twoOperands ? gb.next(a[i]) : 0;
            // Comparisons see subnormals as they are; arithmetic and conversions as zero.
            a2[i] = fromFloat && !comparison ? flush(routine.in, a[i]) : a[i];
            b2[i] = fromFloat && !comparison && twoOperands ? flush(routine.in, b[i]) : b[i];
        }
        Job job = layout;
        job.n = n;
        // The job goes to the fixed address that the driver's JOB macro reads, below the program
        // image, which starts at 0x10000.
        cpu.write(0x8000, &job, sizeof job);
        cpu.write(job.a, a.data(), n * 8);
        cpu.write(job.b, b.data(), n * 8);
        cpu.write(job.a2, a2.data(), n * 8);
        cpu.write(job.b2, b2.data(), n * 8);
        ASSERT_EQ(cpu.call(program.symbols.at("run"), program.symbols.at("done")), UC_ERR_OK)
            << "stopped at 0x" << std::hex << cpu.pc() << " in " << program.elf.toStdString();
        cpu.read(job.ours, ours.data(), n * 8);
        cpu.read(job.ref, ref.data(), n * 8);
        for (std::uint32_t i = 0; i < n; i++) {
            std::uint64_t expected = ref[i];
            const bool nanOperand = isNaN(routine.in, a[i]) || (twoOperands && isNaN(routine.in, b[i]));
            if (routine.out == Out::F || routine.out == Out::D) {
                const bool refNaN = routine.out == Out::F ? (ref[i] & 0x7FFFFFFFu) > 0x7F800000u
                                                          : (ref[i] & ~(1ull << 63)) > 0x7FF0000000000000ull;
                if (nanOperand || refNaN) {
                    // The expected NaN is built from the original operand, not from libgcc's
                    // answer. Widening 0x7F800001 gives 0x7FF8000020000000: the quiet bit is set
                    // and the payload moves up by 29 bits. Narrowing 0xFFF0000000000001 gives
                    // 0xFFC00000, since the low payload bits have no place in a float.
                    nanClass++;
                    // Conversions keep a NaN's sign and top payload bits, made quiet.
                    if (routine.kind == Kind::D_F && routine.in == In::F)
                        expected = ((a[i] & 0x80000000ull) << 32) | 0x7FF8000000000000ull | ((a[i] & 0x7FFFFFull) << 29);
                    else if (routine.kind == Kind::F_D && routine.in == In::D)
                        expected = ((a[i] >> 32) & 0x80000000u) | 0x7FC00000u | ((a[i] >> 29) & 0x7FFFFFu);
                    else
                        expected = routine.out == Out::F ? 0x7FC00000u : 0x7FF8000000000000ull;
                } else if (tiny(routine.out, ref[i])) {
                    tinyResult++;
                    // Skipped before the counter is raised, so these operands appear in the
                    // summary as tiny results and not as compared.
                    continue;
                }
            } else if (routine.out == Out::Predicate && nanOperand) {
                nanClass++;
                expected = 0;
            } else if (!comparison && fromFloat) {
                // Any negative operand of an unsigned conversion is counted here as well, even
                // -0.5, whose result of 0 needs no saturation.
                if (const auto s = saturated(routine.in, routine.out, a[i])) {
                    saturation++;
                    expected = *s;
                }
            }
            // A libgcc of C routines (no __cmpsf2) answers the GNU comparisons with other values of
            // the same meaning: compare the condition the compiler tests on each.
            if (routine.out == Out::Three && !program.symbols.count("gcc___cmpsf2")) {
                const std::string n = routine.name;
                // The routine's name selects the condition, so differing numbers can agree: for
                // __gtsf2, 1 and 2 both mean greater. An unordered result is covered too, as each
                // routine returns a value that makes its own condition false.
                const auto condition = [&](std::uint64_t v) {
                    const int r = int(std::uint32_t(v));
                    if (n.find("eq") != std::string::npos || n.find("ne") != std::string::npos)
                        return r == 0;
                    if (n.find("lt") != std::string::npos)
                        return r < 0;
                    if (n.find("gt") != std::string::npos)
                        return r > 0;
                    if (n.find("ge") != std::string::npos)
                        return r >= 0;
                    return r <= 0; // le, cmp
                };
                compared++;
                if (condition(ours[i]) != condition(ref[i]) && ++failures <= 10)
                    ADD_FAILURE() << std::hex << routine.name << "(0x" << a[i] << ", 0x" << b[i] << ") = 0x" << ours[i]
                                  << ", libgcc 0x" << ref[i];
                continue;
            }
            if (a2[i] != a[i] || b2[i] != b[i])
                flushedOperand++;
            compared++;
            if (ours[i] != expected && (routine.kind == Kind::F_FF || routine.kind == Kind::D_DD)) {
                // The host is asked only after a mismatch and gets the flushed operands, as libgcc
                // did. Its result excuses the difference only if it equals the library's bit for
                // bit.
                if (const auto host = hostArithmetic(routine.name, a2[i], b2[i]); host && *host == ours[i]) {
                    referenceOff++;
                    continue;
                }
            }
            // Every mismatch is counted, but only the first ten are printed, so a broken routine
            // does not flood the log; the check after the loop reports the total.
            if (ours[i] != expected && ++failures <= 10)
                ADD_FAILURE() << std::hex << routine.name << "(0x" << a[i] << ", 0x" << b[i] << ") = 0x" << ours[i]
                              << ", expected 0x" << expected << " (libgcc 0x" << ref[i] << ")";
        }
    }
    EXPECT_EQ(failures, 0);
    RecordProperty("compared", std::to_string(compared));
    std::printf("%s%s: %lld compared (%lld NaN class, %lld flushed operands, %lld saturated), %lld tiny results "
                "not compared, %lld where libgcc differs from the host's IEEE result and the library agrees with the host\n",
                routine.name, variant.ext, compared, nanClass, flushedOperand, saturation, tinyResult, referenceOff);
}

std::vector<std::string> routineNames()
{
    std::vector<std::string> names;
    for (const Routine &r : routines)
        names.push_back(r.name);
    return names;
}

// Each combination becomes a test of its own, named for example __aeabi_fadd_v7m_t_le_eabi.
// GoogleTest accepts only letters, digits and underscores in such names and requires them to be
// unique, which new routine names and variant suffixes must respect.
INSTANTIATE_TEST_SUITE_P(Routines, SoftFloat,
                         ::testing::Combine(::testing::Range(0, int(std::size(variants))),
                                            ::testing::ValuesIn(routineNames())),
                         [](const ::testing::TestParamInfo<std::tuple<int, std::string>> &info) {
                             return std::get<1>(info.param) + variants[std::get<0>(info.param)].ext;
                         });

} // namespace
