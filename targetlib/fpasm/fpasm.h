/* Shared helpers of the soft-float library. Values travel as their encodings: a float32 in a
   32-bit word, a float64 in a 64-bit one (the register pair of the procedure-call standard), so
   every routine has the base calling convention whatever the variant's floating-point ABI. */
#ifndef FPASM_H
#define FPASM_H

typedef unsigned int u32;
typedef int s32;
typedef unsigned long long u64;
typedef long long s64;

#define F32_SIGN 0x80000000u
#define F32_INF 0x7F800000u
#define F32_NAN 0x7FC00000u
#define F64_SIGN 0x8000000000000000ull
#define F64_INF 0x7FF0000000000000ull
#define F64_NAN 0x7FF8000000000000ull

/* One more name at the entry point of own. */
#define FPASM_ALIAS(own, name) extern __typeof(own) name __attribute__((alias(#own)));

/* The variant has single-precision (or double-precision) hardware for the arithmetic. */
#if defined(__ARM_FP) && (__ARM_FP & 4)
#define FPASM_VFP_SINGLE 1
#endif
#if defined(__ARM_FP) && (__ARM_FP & 8)
#define FPASM_VFP_DOUBLE 1
#endif

/* Leading zeros of a non-zero word, by halving steps of 16, 8, 4, 2, 1. */
static inline int fpasm_clz32(u32 x)
{
    int n = 0;
    if (!(x & 0xFFFF0000u)) { n += 16; x <<= 16; }
    if (!(x & 0xFF000000u)) { n += 8; x <<= 8; }
    if (!(x & 0xF0000000u)) { n += 4; x <<= 4; }
    if (!(x & 0xC0000000u)) { n += 2; x <<= 2; }
    if (!(x & 0x80000000u)) { n += 1; }
    return n;
}

static inline int fpasm_clz64(u64 x)
{
    u32 hi = (u32)(x >> 32);
    return hi ? fpasm_clz32(hi) : 32 + fpasm_clz32((u32)x);
}

/* Rounds m (leading one at bit 31, the low 8 bits below the result's last place, bit 0 also
   standing for anything shifted out) to nearest even and packs it with biased exponent e; an
   exponent past the largest finite one gives infinity, one below the smallest normal zero. */
static inline u32 fpasm_round32(u32 sign, int e, u32 m)
{
    u32 low = m & 0xFF;
    m >>= 8;
    if (low > 0x80 || (low == 0x80 && (m & 1))) {
        m++;
        if (m == 0x1000000u) {
            m >>= 1;
            e++;
        }
    }
    if (e >= 255)
        return sign | F32_INF;
    if (e <= 0)
        return sign;
    return sign | ((u32)e << 23) | (m & 0x7FFFFFu);
}

/* The same for float64: leading one at bit 63, 11 bits below the last place. */
static inline u64 fpasm_round64(u64 sign, int e, u64 m)
{
    u32 low = (u32)m & 0x7FF;
    m >>= 11;
    if (low > 0x400 || (low == 0x400 && (m & 1))) {
        m++;
        if (m == 0x20000000000000ull) {
            m >>= 1;
            e++;
        }
    }
    if (e >= 2047)
        return sign | F64_INF;
    if (e <= 0)
        return sign;
    return sign | ((u64)e << 52) | (m & 0xFFFFFFFFFFFFFull);
}

/* x shifted right by n (any n), with what falls out kept in bit 0. */
static inline u32 fpasm_shift_sticky32(u32 x, int n)
{
    if (n <= 0)
        return x;
    if (n > 31)
        return x != 0;
    return (x >> n) | ((x << (32 - n)) != 0);
}

static inline u64 fpasm_shift_sticky64(u64 x, int n)
{
    if (n <= 0)
        return x;
    if (n > 63)
        return x != 0;
    return (x >> n) | ((x << (64 - n)) != 0);
}

static inline int f32_isnan(u32 a) { return (a & 0x7FFFFFFFu) > F32_INF; }
static inline int f64_isnan(u64 a) { return (a & ~F64_SIGN) > F64_INF; }

#ifdef FPASM_VFP_SINGLE
static inline float f32_value(u32 a) { union { u32 u; float f; } v = {a}; return v.f; }
static inline u32 f32_bits(float f) { union { float f; u32 u; } v = {f}; return v.u; }
#endif
#ifdef FPASM_VFP_DOUBLE
static inline double f64_value(u64 a) { union { u64 u; double f; } v = {a}; return v.f; }
static inline u64 f64_bits(double f) { union { double f; u64 u; } v = {f}; return v.u; }
#endif

#endif
