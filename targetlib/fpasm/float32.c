/* float32 addition, subtraction, multiplication and division. */
#include "fpasm.h"

/* Hands the operands to the hardware where it has single precision; otherwise unpacks them, works
   on integer significands and leaves rounding and packing to fpasm_round32. Bit 0 of the word
   passed on is sticky, recording any lost bits so that ties are judged correctly. Subtraction is
   addition with one sign flipped. In the integer arithmetic a NaN result is F32_NAN, and subnormal
   operands count as zero. */
const u32 __float32_infinity = F32_INF;
const u32 __float32_nan = F32_NAN;

#ifdef FPASM_VFP_SINGLE
u32 __float32_add(u32 a, u32 b) { return f32_bits(f32_value(a) + f32_value(b)); }
u32 __float32_sub(u32 a, u32 b) { return f32_bits(f32_value(a) - f32_value(b)); }
u32 __float32_rsub(u32 a, u32 b) { return f32_bits(f32_value(b) - f32_value(a)); }
u32 __float32_mul(u32 a, u32 b) { return f32_bits(f32_value(a) * f32_value(b)); }
u32 __float32_div(u32 a, u32 b) { return f32_bits(f32_value(a) / f32_value(b)); }
#else
u32 __float32_add(u32 a, u32 b)
{
    u32 aa = a & 0x7FFFFFFFu, bb = b & 0x7FFFFFFFu;
    /* With the larger magnitude in a, ma - mb cannot go negative, the alignment shift is not
       negative, and the result takes the sign of a. */
    if (aa < bb) {
        u32 t = a; a = b; b = t;
        t = aa; aa = bb; bb = t;
    }
    int ea = (int)(aa >> 23), eb = (int)(bb >> 23);
    if (ea == 255) {
        /* The larger is infinite or NaN; a NaN sorts above every infinity. */
        if (aa > F32_INF || (bb == F32_INF && ((a ^ b) & F32_SIGN)))
            return F32_NAN;
        return a;
    }
    if (ea == 0) /* both zero (or subnormal, which count as zero) */
        return (a ^ b) & F32_SIGN ? 0 : (a & F32_SIGN);
    if (eb == 0)
        return a;
    /* Bit 31 stays free for the carry of the addition. */
    u32 ma = ((aa & 0x7FFFFFu) | 0x800000u) << 7; /* implicit bit at bit 30 */
    u32 mb = fpasm_shift_sticky32(((bb & 0x7FFFFFu) | 0x800000u) << 7, ea - eb);
    u32 m;
    if ((a ^ b) & F32_SIGN) {
        m = ma - mb;
        if (!m)
            return 0;
    } else {
        m = ma + mb;
    }
    /* Bit 30 carries exponent ea, hence ea + 1 - n. 1.0 + 1.0 gives m = 2^31, n = 0 and exponent
       128; 1.5 - 1.0 gives m = 2^29, n = 2 and exponent 126, which is 0.5. */
    int n = fpasm_clz32(m);
    return fpasm_round32(a & F32_SIGN, ea + 1 - n, m << n);
}

u32 __float32_sub(u32 a, u32 b) { return __float32_add(a, b ^ F32_SIGN); }
u32 __float32_rsub(u32 a, u32 b) { return __float32_add(a ^ F32_SIGN, b); }

u32 __float32_mul(u32 a, u32 b)
{
    u32 sign = (a ^ b) & F32_SIGN;
    int ea = (int)((a >> 23) & 0xFF), eb = (int)((b >> 23) & 0xFF);
    if (ea == 255 || eb == 255) {
        /* With one operand infinite, a zero exponent in the other means infinity times zero. */
        if (f32_isnan(a) || f32_isnan(b) || ea == 0 || eb == 0)
            return F32_NAN;
        return sign | F32_INF;
    }
    if (ea == 0 || eb == 0)
        return sign;
    u64 p = (u64)((a & 0x7FFFFFu) | 0x800000u) * ((b & 0x7FFFFFu) | 0x800000u);
    int e = ea + eb - 127;
    int shift = 15;
    /* The product of two 24-bit significands has its leading one at bit 46 or 47; the shift brings
       it to bit 31. 1.5 * 1.5 reaches bit 47, so e becomes 128 for 2.25. */
    if (p & (1ull << 47)) {
        e++;
        shift = 16;
    }
    u32 m = (u32)(p >> shift) | ((p & ((1ull << shift) - 1)) != 0);
    return fpasm_round32(sign, e, m);
}

u32 __float32_div(u32 a, u32 b)
{
    u32 sign = (a ^ b) & F32_SIGN;
    int ea = (int)((a >> 23) & 0xFF), eb = (int)((b >> 23) & 0xFF);
    if (f32_isnan(a) || f32_isnan(b))
        return F32_NAN;
    if (ea == 255)
        return eb == 255 ? F32_NAN : sign | F32_INF;
    if (eb == 255)
        return sign;
    if (eb == 0)
        return ea == 0 ? F32_NAN : sign | F32_INF;
    if (ea == 0)
        return sign;
    u32 ma = (a & 0x7FFFFFu) | 0x800000u, mb = (b & 0x7FFFFFu) | 0x800000u;
    int e = ea - eb + 127;
    /* Doubling the smaller dividend puts the quotient in [1, 2). For 1.0 / 3.0, e goes from 126 to
       125, as 1/3 is 1.333 * 2^-2. */
    if (ma < mb) {
        ma <<= 1;
        e--;
    }
    /* Restoring division: 26 quotient bits, the first always 1, then the remainder as sticky. */
    u32 q = 0, r = ma;
    for (int i = 0; i < 26; i++) {
        q <<= 1;
        if (r >= mb) {
            r -= mb;
            q |= 1;
        }
        r <<= 1;
    }
    /* The 26 bits move up to bit 31, leaving two quotient bits and the sticky bit below the last
       place. */
    return fpasm_round32(sign, e, (q << 6) | (r != 0));
}
#endif

FPASM_ALIAS(__float32_add, __addsf3)
FPASM_ALIAS(__float32_add, __aeabi_fadd)
FPASM_ALIAS(__float32_sub, __subsf3)
FPASM_ALIAS(__float32_sub, __aeabi_fsub)
FPASM_ALIAS(__float32_rsub, __aeabi_frsub)
FPASM_ALIAS(__float32_mul, __mulsf3)
FPASM_ALIAS(__float32_mul, __aeabi_fmul)
FPASM_ALIAS(__float32_div, __divsf3)
FPASM_ALIAS(__float32_div, __aeabi_fdiv)

/* Negation, which libgcc keeps in its own member: flips the sign bit. */
u32 __float32_neg(u32 a) { return a ^ F32_SIGN; }
FPASM_ALIAS(__float32_neg, __negsf2)
FPASM_ALIAS(__float32_neg, __aeabi_fneg)
