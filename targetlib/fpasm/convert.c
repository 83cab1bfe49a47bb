/* Conversions between integers, float32 and float64. */
#include "fpasm.h"

/* The packing entries of the integer conversions: magnitude (non-zero), then the start exponent,
   the biased exponent of the magnitude's bit 30 (bit 62), with the sign as 256 (2048) above it. */
u32 __int32_to_float32_common(u32 magnitude, u32 unused, u32 start)
{
    (void)unused;
    /* The shift brings the leading one to bit 31, where fpasm_round32 wants it, and start + 1 - n
       is that bit's exponent. Magnitude 1 gives n = 31 and 157 + 1 - 31 = 127, the exponent of
       1.0. */
    int n = fpasm_clz32(magnitude);
    return fpasm_round32((start & 256) << 23, (int)(start & 255) + 1 - n, magnitude << n);
}

u32 __int64_to_float32_common(u32 low, u32 high, u32 start)
{
    u64 x = ((u64)high << 32) | low;
    int n = fpasm_clz64(x);
    x <<= n;
    /* The low word collapses into bit 0, so a value just above a tie is not taken for one. For
       2^40 + 2^16 + 1 the high word ends in 0x80, exactly half; the last 1 makes it 0x81 and it
       rounds up. */
    return fpasm_round32((start & 256) << 23, (int)(start & 255) + 1 - n, (u32)(x >> 32) | ((u32)x != 0));
}

u64 __KEM_aeabi_l2d_common(u32 low, u32 high, u32 start)
{
    u64 x = ((u64)high << 32) | low;
    int n = fpasm_clz64(x);
    /* start is widened before the shift because its sign flag, 2048, has to land on bit 63. */
    return fpasm_round64((u64)(start & 2048) << 52, (int)(start & 2047) + 1 - n, x << n);
}

u32 __int32_to_float32(s32 v)
{
    /* Zero has no leading one to normalise: fpasm_clz32 would count 31 and the packing would
       return the encoding of 1.0. */
    if (!v)
        return 0;
    /* Negating as unsigned also works for the most negative value, whose magnitude 2^31 does not
       fit s32. */
    return v < 0 ? __int32_to_float32_common(-(u32)v, 0, 157 + 256) : __int32_to_float32_common((u32)v, 0, 157);
}

u32 __uint32_to_float32(u32 v) { return v ? __int32_to_float32_common(v, 0, 157) : 0; }

u32 __int64_to_float32(s64 v)
{
    if (!v)
        return 0;
    u64 m = v < 0 ? -(u64)v : (u64)v;
    return __int64_to_float32_common((u32)m, (u32)(m >> 32), v < 0 ? 189 + 256 : 189);
}

u32 __uint64_to_float32(u64 v) { return v ? __int64_to_float32_common((u32)v, (u32)(v >> 32), 189) : 0; }

/* From 32-bit integers exact: the magnitude's top bit at 62 before packing. */
u64 __int32_to_float64(s32 v)
{
    if (!v)
        return 0;
    u32 m = v < 0 ? -(u32)v : (u32)v;
    /* Passing m as the high word multiplies it by 2^32, which the start exponent 1053 = 1085 - 32
       takes back. The low word is zero and m has at most 32 bits, so nothing is rounded. */
    return __KEM_aeabi_l2d_common(0, m, v < 0 ? 1053 + 2048 : 1053);
}

u64 __uint32_to_float64(u32 v) { return v ? __KEM_aeabi_l2d_common(0, v, 1053) : 0; }

u64 __int64_to_float64(s64 v)
{
    if (!v)
        return 0;
    u64 m = v < 0 ? -(u64)v : (u64)v;
    return __KEM_aeabi_l2d_common((u32)m, (u32)(m >> 32), v < 0 ? 1085 + 2048 : 1085);
}

u64 __uint64_to_float64(u64 v) { return v ? __KEM_aeabi_l2d_common((u32)v, (u32)(v >> 32), 1085) : 0; }

/* The integer part of a finite non-zero float32 below 2^64: exponent e (biased), fraction f. */
static u64 f32_integer(int e, u32 a)
{
    u64 m = (a & 0x7FFFFFu) | 0x800000u;
    /* The significand m is an integer with 23 fraction bits, so the exponent less 23 is the shift.
       For 2.5, e is 128 and m is 0xA00000; shifting right by 22 leaves 2. Dropped bits truncate
       toward zero, the sign being applied by the caller. Callers admit only e from 127 to 190,
       which keeps the shift between -23 and 40 and the result within 64 bits. */
    int shift = e - 127 - 23;
    return shift >= 0 ? m << shift : m >> -shift;
}

static u64 f64_integer(int e, u64 a)
{
    u64 m = (a & 0xFFFFFFFFFFFFFull) | 0x10000000000000ull;
    /* With callers keeping e from 1023 to 1086, the shift runs from -52 to 11, and 53 + 11 bits
       just fill the word. */
    int shift = e - 1023 - 52;
    return shift >= 0 ? m << shift : m >> -shift;
}

s32 __float32_to_int32(u32 a)
{
    int e = (int)((a >> 23) & 0xFF);
    /* Magnitudes below 1 truncate to 0; zero and subnormals leave here too, before f32_integer
       would supply an implicit bit they lack. */
    if (e < 127)
        return 0;
    /* From 2^31 up, and for infinities, the result saturates. -2^31 itself also comes this way and
       gets its exact value. A NaN gives the largest positive value whatever its sign bit. */
    if (e >= 127 + 31)
        return (a & F32_SIGN) && !f32_isnan(a) ? (s32)0x80000000u : 0x7FFFFFFF;
    u32 v = (u32)f32_integer(e, a);
    return (s32)(a & F32_SIGN ? -v : v);
}

u32 __float32_to_uint32(u32 a)
{
    int e = (int)((a >> 23) & 0xFF);
    /* Negative input gives 0, including minus infinity and a NaN with the sign bit set; a NaN
       without it has exponent 255 and saturates below. */
    if ((a & F32_SIGN) || e < 127)
        return 0;
    if (e >= 127 + 32)
        return 0xFFFFFFFFu;
    return (u32)f32_integer(e, a);
}

s64 __float32_to_int64(u32 a)
{
    int e = (int)((a >> 23) & 0xFF);
    if (e < 127)
        return 0;
    if (e >= 127 + 63)
        return (a & F32_SIGN) && !f32_isnan(a) ? (s64)0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFll;
    u64 v = f32_integer(e, a);
    return (s64)(a & F32_SIGN ? -v : v);
}

u64 __float32_to_uint64(u32 a)
{
    int e = (int)((a >> 23) & 0xFF);
    if ((a & F32_SIGN) || e < 127)
        return 0;
    /* The limit is also what keeps the left shift in f32_integer from losing high bits. */
    if (e >= 127 + 64)
        return ~0ull;
    return f32_integer(e, a);
}

s32 __float64_to_int32(u64 a)
{
    int e = (int)((a >> 52) & 0x7FF);
    if (e < 1023)
        return 0;
    /* -2147483648.5 has e = 1054 and takes this branch, which yields the same -2147483648 that
       truncation would. */
    if (e >= 1023 + 31)
        return (a & F64_SIGN) && !f64_isnan(a) ? (s32)0x80000000u : 0x7FFFFFFF;
    u32 v = (u32)f64_integer(e, a);
    return (s32)(a & F64_SIGN ? -v : v);
}

u32 __float64_to_uint32(u64 a)
{
    int e = (int)((a >> 52) & 0x7FF);
    if ((a & F64_SIGN) || e < 1023)
        return 0;
    if (e >= 1023 + 32)
        return 0xFFFFFFFFu;
    return (u32)f64_integer(e, a);
}

s64 __float64_to_int64(u64 a)
{
    int e = (int)((a >> 52) & 0x7FF);
    if (e < 1023)
        return 0;
    if (e >= 1023 + 63)
        return (a & F64_SIGN) && !f64_isnan(a) ? (s64)0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFll;
    u64 v = f64_integer(e, a);
    return (s64)(a & F64_SIGN ? -v : v);
}

u64 __float64_to_uint64(u64 a)
{
    int e = (int)((a >> 52) & 0x7FF);
    if ((a & F64_SIGN) || e < 1023)
        return 0;
    if (e >= 1023 + 64)
        return ~0ull;
    return f64_integer(e, a);
}

u64 __float32_to_float64(u32 a)
{
    /* The sign moves from bit 31 to bit 63. The fraction moves up by 52 - 23 = 29 bits, so
       widening a normal value is exact. */
    u64 sign = (u64)(a & F32_SIGN) << 32;
    int e = (int)((a >> 23) & 0xFF);
    u64 f = (u64)(a & 0x7FFFFFu) << 29;
    if (e == 0)
        return sign;
    /* The fraction of a NaN is kept and F64_NAN sets the quiet bit. */
    if (e == 255)
        return f ? sign | F64_NAN | f : sign | F64_INF;
    return sign | ((u64)(e - 127 + 1023) << 52) | f;
}

u32 __float64_to_float32(u64 a)
{
    u32 sign = (u32)(a >> 32) & F32_SIGN;
    int e = (int)((a >> 52) & 0x7FF);
    u64 f = a & 0xFFFFFFFFFFFFFull;
    /* The payload loses its low 29 bits; the quiet bit in F32_NAN keeps the result a NaN even when
       the remaining bits are zero. */
    if (e == 2047)
        return f ? sign | F32_NAN | (u32)(f >> 29) : sign | F32_INF;
    if (e == 0)
        return sign;
    /* The implicit bit goes to bit 63, so the high word is ready for fpasm_round32 and the low
       word serves as sticky. */
    u64 m = (f | 0x10000000000000ull) << 11;
    /* The rebiased exponent may fall outside the float32 range; fpasm_round32 turns that into
       infinity or a signed zero, so 1e300 becomes infinity. */
    return fpasm_round32(sign, e - 1023 + 127, (u32)(m >> 32) | ((u32)m != 0));
}

/* Each alias is a second symbol on the same code, so its target must be defined in this
   translation unit. */
FPASM_ALIAS(__int32_to_float32, __floatsisf)
FPASM_ALIAS(__int32_to_float32, __aeabi_i2f)
FPASM_ALIAS(__uint32_to_float32, __floatunsisf)
FPASM_ALIAS(__uint32_to_float32, __aeabi_ui2f)
FPASM_ALIAS(__int64_to_float32, __floatdisf)
FPASM_ALIAS(__int64_to_float32, __aeabi_l2f)
FPASM_ALIAS(__uint64_to_float32, __floatundisf)
FPASM_ALIAS(__uint64_to_float32, __aeabi_ul2f)
FPASM_ALIAS(__int32_to_float64, __floatsidf)
FPASM_ALIAS(__int32_to_float64, __aeabi_i2d)
FPASM_ALIAS(__uint32_to_float64, __floatunsidf)
FPASM_ALIAS(__uint32_to_float64, __aeabi_ui2d)
FPASM_ALIAS(__int64_to_float64, __floatdidf)
FPASM_ALIAS(__int64_to_float64, __aeabi_l2d)
FPASM_ALIAS(__uint64_to_float64, __floatundidf)
FPASM_ALIAS(__uint64_to_float64, __aeabi_ul2d)
FPASM_ALIAS(__float32_to_int32, __fixsfsi)
FPASM_ALIAS(__float32_to_int32, __aeabi_f2iz)
FPASM_ALIAS(__float32_to_uint32, __fixunssfsi)
FPASM_ALIAS(__float32_to_uint32, __aeabi_f2uiz)
FPASM_ALIAS(__float32_to_int64, __fixsfdi)
FPASM_ALIAS(__float32_to_int64, __aeabi_f2lz)
FPASM_ALIAS(__float32_to_uint64, __fixunssfdi)
FPASM_ALIAS(__float32_to_uint64, __aeabi_f2ulz)
FPASM_ALIAS(__float64_to_int32, __fixdfsi)
FPASM_ALIAS(__float64_to_int32, __aeabi_d2iz)
FPASM_ALIAS(__float64_to_uint32, __fixunsdfsi)
FPASM_ALIAS(__float64_to_uint32, __aeabi_d2uiz)
FPASM_ALIAS(__float64_to_int64, __fixdfdi)
FPASM_ALIAS(__float64_to_int64, __aeabi_d2lz)
FPASM_ALIAS(__float64_to_uint64, __fixunsdfdi)
FPASM_ALIAS(__float64_to_uint64, __aeabi_d2ulz)
FPASM_ALIAS(__float32_to_float64, __extendsfdf2)
FPASM_ALIAS(__float32_to_float64, __aeabi_f2d)
FPASM_ALIAS(__float64_to_float32, __truncdfsf2)
FPASM_ALIAS(__float64_to_float32, __aeabi_d2f)
