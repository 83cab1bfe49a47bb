/* float64 addition, subtraction, multiplication and division. */
#include "fpasm.h"

/* Computes on float64 encodings, through the hardware where it has double precision and otherwise
   in 64-bit integers. The integer routines settle NaN, infinity and zero first, then build a
   significand with its leading one at bit 63 and bit 0 as sticky, and fpasm_round64 rounds and
   packs it. The product needs more than 64 bits and is assembled from halves; the quotient is made
   one bit at a time. */
const u64 __float64_infinity = F64_INF;
const u64 __float64_nan = F64_NAN;

#define F64_FRAC 0xFFFFFFFFFFFFFull
#define F64_HIDDEN 0x10000000000000ull

#ifdef FPASM_VFP_DOUBLE
u64 __float64_add(u64 a, u64 b) { return f64_bits(f64_value(a) + f64_value(b)); }
u64 __float64_sub(u64 a, u64 b) { return f64_bits(f64_value(a) - f64_value(b)); }
u64 __float64_rsub(u64 a, u64 b) { return f64_bits(f64_value(b) - f64_value(a)); }
u64 __float64_mul(u64 a, u64 b) { return f64_bits(f64_value(a) * f64_value(b)); }
u64 __float64_div(u64 a, u64 b) { return f64_bits(f64_value(a) / f64_value(b)); }
#else
u64 __float64_add(u64 a, u64 b)
{
    u64 aa = a & ~F64_SIGN, bb = b & ~F64_SIGN;
    /* Comparing encodings without the sign orders them by magnitude, with NaN above infinity, so
       testing the larger operand is enough to catch either special case. */
    if (aa < bb) {
        u64 t = a; a = b; b = t;
        t = aa; aa = bb; bb = t;
    }
    int ea = (int)(aa >> 52), eb = (int)(bb >> 52);
    if (ea == 2047) {
        if (aa > F64_INF || (bb == F64_INF && ((a ^ b) & F64_SIGN)))
            return F64_NAN;
        return a;
    }
    /* Only two negative zeros add up to -0; zeros of opposite sign give +0. */
    if (ea == 0)
        return (a ^ b) & F64_SIGN ? 0 : (a & F64_SIGN);
    if (eb == 0)
        return a;
    u64 ma = ((aa & F64_FRAC) | F64_HIDDEN) << 10; /* implicit bit at bit 62 */
    u64 mb = fpasm_shift_sticky64(((bb & F64_FRAC) | F64_HIDDEN) << 10, ea - eb);
    u64 m;
    if ((a ^ b) & F64_SIGN) {
        /* The alignment may have dropped bits of mb, but its sticky bit still records them in the
           difference. */
        m = ma - mb;
        if (!m)
            return 0;
    } else {
        m = ma + mb;
    }
    /* Cancellation can clear many leading bits, and the exponent falls by as many. 1.5 - 1.0
       leaves the leading one at bit 61, so n = 2 and the exponent is 1023 + 1 - 2 = 1022, for 0.5. */
    int n = fpasm_clz64(m);
    return fpasm_round64(a & F64_SIGN, ea + 1 - n, m << n);
}

u64 __float64_sub(u64 a, u64 b) { return __float64_add(a, b ^ F64_SIGN); }
u64 __float64_rsub(u64 a, u64 b) { return __float64_add(a ^ F64_SIGN, b); }

u64 __float64_mul(u64 a, u64 b)
{
    u64 sign = (a ^ b) & F64_SIGN;
    int ea = (int)((a >> 52) & 0x7FF), eb = (int)((b >> 52) & 0x7FF);
    if (ea == 2047 || eb == 2047) {
        if (f64_isnan(a) || f64_isnan(b) || ea == 0 || eb == 0)
            return F64_NAN;
        return sign | F64_INF;
    }
    if (ea == 0 || eb == 0)
        return sign;
    u64 ma = (a & F64_FRAC) | F64_HIDDEN, mb = (b & F64_FRAC) | F64_HIDDEN;
    /* The 106-bit product from four 32 x 32 partial products. */
    u32 al = (u32)ma, ah = (u32)(ma >> 32), bl = (u32)mb, bh = (u32)(mb >> 32);
    /* mid cannot overflow: ah and bh are below 2^21, so each cross product is below 2^53. */
    u64 ll = (u64)al * bl, mid = (u64)al * bh + (u64)ah * bl, hh = (u64)ah * bh;
    u64 low = ll + (mid << 32);
    /* An unsigned sum smaller than one of its terms has wrapped, so low < ll is the carry into the
       high half. */
    u64 high = hh + (mid >> 32) + (low < ll);
    int e = ea + eb - 1023;
    int shift = 23; /* leading one at bit 104 of the product */
    /* Bit 41 of high is bit 105 of the product, set when the significands multiply to 2 or more.
       The result is then one binary place larger and needs one shift less to reach bit 63. */
    if (high & (1ull << 41)) {
        e++;
        shift = 22;
    }
    /* The top bits of low fill the places the shift opened, and whatever remains of low becomes
       the sticky bit. */
    u64 m = (high << shift) | (low >> (64 - shift)) | ((low << shift) != 0);
    return fpasm_round64(sign, e, m);
}

u64 __float64_div(u64 a, u64 b)
{
    u64 sign = (a ^ b) & F64_SIGN;
    int ea = (int)((a >> 52) & 0x7FF), eb = (int)((b >> 52) & 0x7FF);
    if (f64_isnan(a) || f64_isnan(b))
        return F64_NAN;
    if (ea == 2047)
        return eb == 2047 ? F64_NAN : sign | F64_INF;
    if (eb == 2047)
        return sign;
    /* NaN and infinite operands are gone by now, so a zero divisor gives NaN for 0 / 0 and a
       signed infinity for the rest. */
    if (eb == 0)
        return ea == 0 ? F64_NAN : sign | F64_INF;
    if (ea == 0)
        return sign;
    u64 ma = (a & F64_FRAC) | F64_HIDDEN, mb = (b & F64_FRAC) | F64_HIDDEN;
    int e = ea - eb + 1023;
    if (ma < mb) {
        ma <<= 1;
        e--;
    }
    /* 55 quotient bits, the first always 1, then the remainder as sticky. */
    u64 q = 0, r = ma;
    /* r stays below 2 * mb at the top of every pass, so one subtraction settles each bit and r
       never outgrows 64 bits. */
    for (int i = 0; i < 55; i++) {
        q <<= 1;
        if (r >= mb) {
            r -= mb;
            q |= 1;
        }
        r <<= 1;
    }
    /* The leading quotient bit moves from bit 54 to bit 63, leaving two quotient bits and the
       sticky bit to decide the rounding. */
    return fpasm_round64(sign, e, (q << 9) | (r != 0));
}
#endif

FPASM_ALIAS(__float64_add, __adddf3)
FPASM_ALIAS(__float64_add, __aeabi_dadd)
FPASM_ALIAS(__float64_sub, __subdf3)
FPASM_ALIAS(__float64_sub, __aeabi_dsub)
FPASM_ALIAS(__float64_rsub, __aeabi_drsub)
FPASM_ALIAS(__float64_mul, __muldf3)
FPASM_ALIAS(__float64_mul, __aeabi_dmul)
FPASM_ALIAS(__float64_div, __divdf3)
FPASM_ALIAS(__float64_div, __aeabi_ddiv)

u64 __float64_neg(u64 a) { return a ^ F64_SIGN; }
/* Flipping the bit turns 0 into -0, which subtracting from zero would not do. */
FPASM_ALIAS(__float64_neg, __negdf2)
FPASM_ALIAS(__float64_neg, __aeabi_dneg)
