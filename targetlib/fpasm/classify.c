/* Classification of float32 and float64 encodings; subnormal encodings are reported as such. */
#include "fpasm.h"

/* Answers from the bits of the encoding, without floating-point operations: an all-ones exponent
   marks infinity or NaN, told apart by the fraction, and a zero exponent marks zero or a
   subnormal. Both signbit routines return the sign at bit 31. */
u32 __float32_signbit(u32 a) { return a & F32_SIGN; }
int __float32_isinf(u32 a) { return (a & 0x7FFFFFFFu) == F32_INF; }
int __float32_isnan(u32 a) { return f32_isnan(a); }
int __float32_isfinite(u32 a) { return (a & F32_INF) != F32_INF; }
int __float32_isnormal(u32 a) { u32 e = (a >> 23) & 0xFF; return e != 0 && e != 255; }
/* 0 is zero, 1 subnormal, 2 normal, 3 infinite, 4 NaN: 0x7F800000 has e = 255 and f = 0, giving 3. */
int __float32_classify(u32 a)
{
    u32 e = (a >> 23) & 0xFF, f = a & 0x7FFFFFu;
    if (e == 0)
        return f ? 1 : 0;
    if (e == 255)
        return f ? 4 : 3;
    return 2;
}

u32 __float64_signbit(u64 a) { return (u32)(a >> 32) & F32_SIGN; }
int __float64_isinf(u64 a) { return (a & ~F64_SIGN) == F64_INF; }
int __float64_isnan(u64 a) { return f64_isnan(a); }
int __float64_isfinite(u64 a) { return (a & F64_INF) != F64_INF; }
/* The high word only. */
int __float64_isnormal(u64 a) { u32 e = (u32)(a >> 52) & 0x7FF; return e != 0 && e != 2047; }
int __float64_classify(u64 a)
{
    u32 e = (u32)(a >> 52) & 0x7FF;
    u64 f = a & 0xFFFFFFFFFFFFFull;
    if (e == 0)
        return f ? 1 : 0;
    if (e == 2047)
        return f ? 4 : 3;
    return 2;
}
