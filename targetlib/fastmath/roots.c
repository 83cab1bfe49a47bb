/* Square root, cube root and hypotenuse. */
#include "fastmath.h"

double sqrt(double x)
{
    /* Zero leaves early, sign kept, because its fraction from frexp lies outside [1/2, 1) and
       __fm_scale cannot handle it. */
    if (x == 0)
        return x;
    if (x < 0) {
        FM_DOMAIN();
        return -FM_INF;
    }
    int e;
    double f = frexp(x, &e);
    /* Cody & Waite linear start, sqrt f, f in [1/2, 1): error < 7.5e-3 before the Newton steps. */
    double y = 0.41731 + 0.59016 * f;
    /* Each Newton step, the mean of y and f / y, roughly squares the relative error and halves it:
       7.5e-3 becomes 3e-5, 4e-10, then less than double rounding. The halving goes through the
       exponent field. */
    for (int i = 0; i < 3; i++)
        y = __fm_scale(y + f / y, -1);
    /* An odd e has no whole half, so one factor of 2 moves out of the fraction; e++ also makes the
       division exact for negative e. For x = 4, f = 0.5 and e = 3: y = 0.7071 * 0.7071 = 0.5, e =
       4, result 0.5 * 2^2 = 2. */
    if (e & 1) {
        y *= FM_SQRT_HALF;
        e++;
    }
    return __fm_scale(y, e / 2);
}

float sqrtf(float x)
{
    if (x == 0)
        return x;
    if (x < 0) {
        FM_DOMAIN();
        return -FM_INFF;
    }
    int e;
    float f = frexpf(x, &e);
    float y = 0.41731f + 0.59016f * f;
    /* Two steps are enough here: the error is then about 4e-10, below float rounding. */
    for (int i = 0; i < 2; i++)
        y = __fm_scalef(y + f / y, -1);
    if (e & 1) {
        y *= (float)FM_SQRT_HALF;
        e++;
    }
    return __fm_scalef(y, e / 2);
}

/* f 2^e = |x| with e a multiple of 3 and f in [1/8, 1). */
static double cbrt_start(double a, int *third)
{
    int e;
    double f = frexp(a, &e);
    int rem = e % 3;
    /* The remainder takes the sign of e, so positive ones are shifted to keep rem in -2..0 and f
       below 1. For a = 10, f = 0.625 and e = 4: rem = -2, f = 0.15625, e = 6, third = 2. */
    if (rem > 0)
        rem -= 3;
    f = __fm_scale(f, rem);
    e -= rem;
    *third = e / 3;
    return f;
}

double cbrt(double x)
{
    if (x == 0)
        return x;
    double a = fabs(x);
    int third;
    double f = cbrt_start(a, &third);
    /* A fitted quadratic start (origin not recorded), cbrt f, f in [1/8, 1): error < 1.6e-2. */
    double y = __fm_scale((f * -0.46946116 + 1.072302) * f + 0.3812513, third);
    /* Newton's step for y^3 = a works on the full-size a, since the start value was already scaled
       by 2^third. */
    for (int i = 0; i < 4; i++)
        y = (2.0 / 3.0) * y + (1.0 / 3.0) * a / (y * y);
    return x < 0 ? -y : y;
}

float cbrtf(float x)
{
    if (x == 0)
        return x;
    float a = fabsf(x);
    int third;
    float f = (float)cbrt_start(a, &third);
    float y = __fm_scalef((f * -0.46946116f + 1.072302f) * f + 0.3812513f, third);
    for (int i = 0; i < 2; i++)
        y = (2.0f / 3.0f) * y + (1.0f / 3.0f) * a / (y * y);
    return x < 0 ? -y : y;
}

/* The fdlibm method: order by magnitude, scale far-out operands towards 1, and form the sum of
   squares exactly from split halves before the one square root. */
double hypot(double x, double y)
{
    /* With the sign bit cleared, the encodings order as integers just as the magnitudes do, and
       the top bits are the bare exponent. */
    fm_u64 a = fm_bits(x) & ~(1ull << 63), b = fm_bits(y) & ~(1ull << 63);
    if (a < b) {
        fm_u64 t = a; a = b; b = t;
    }
    double big = fm_double(a), small = fm_double(b);
    int ha = (int)(a >> 52), hb = (int)(b >> 52);
    /* More than 60 binary orders apart, small is lost in rounding; this also bounds the gap, so at
       most one of the two scalings below applies. */
    if (ha - hb > 60)
        return big + small;
    int k = 0;
    if (ha > 1023 + 500) {
        /* An infinity wins even over a NaN: the NaN has the larger encoding and lands in a, so b
           is tested too. */
        if (ha == 2047)
            return a == 0x7FF0000000000000ull ? big : (b == 0x7FF0000000000000ull ? small : big + small);
        big = __fm_scale(big, -600);
        small = __fm_scale(small, -600);
        k = 600;
    }
    if (hb < 1023 - 500) {
        if (b == 0)
            return big;
        /* Multiplies instead of calling __fm_scale because the operands may be subnormal, with no
           exponent field to adjust. */
        big = big * 4.149515568880993e+180; /* 2^600 */
        small = small * 4.149515568880993e+180;
        k -= 600;
    }
    double w = big - small, r;
    if (w > small) {
        /* Clearing the low 32 bits leaves t1 at most 21 significant bits, so t1 * t1 is exact; t2
           * (big + t1) supplies the rest of big squared. */
        double t1 = fm_double(fm_bits(big) & 0xFFFFFFFF00000000ull);
        double t2 = big - t1;
        r = sqrt(t1 * t1 - (small * -small - t2 * (big + t1)));
    } else {
        /* For operands within a factor of 2 the sum is formed as w^2 + 2 big small, with the
           product split. For 4 and 3: w = 1, aa = 8, and 24 + 1 = 25 gives 5. */
        double aa = big + big;
        double y1 = fm_double(fm_bits(small) & 0xFFFFFFFF00000000ull);
        double y2 = small - y1;
        double t1 = fm_double(fm_bits(aa) & 0xFFFFFFFF00000000ull);
        double t2 = aa - t1;
        r = sqrt(t1 * y1 - (w * -w - (t1 * y2 + t2 * small)));
    }
    if (r < 0) {
        FM_DOMAIN();
        return -FM_INF;
    }
    return k ? r * fm_double((fm_u64)(1023 + k) << 52) : r;
}

float hypotf(float x, float y)
{
    fm_u32 a = fm_bitsf(x) & 0x7FFFFFFFu, b = fm_bitsf(y) & 0x7FFFFFFFu;
    if (a < b) {
        fm_u32 t = a; a = b; b = t;
    }
    float big = fm_float(a), small = fm_float(b);
    int ha = (int)(a >> 23), hb = (int)(b >> 23);
    if (ha - hb > 30)
        return big + small;
    int k = 0;
    if (ha > 127 + 50) {
        if (ha == 255)
            return a == 0x7F800000u ? big : (b == 0x7F800000u ? small : big + small);
        big *= 8.6736174e-19f; /* 2^-60 */
        small *= 8.6736174e-19f;
        k = 60;
    }
    if (hb < 127 - 50) {
        if (b == 0)
            return big;
        big *= 1.1529215e18f; /* 2^60 */
        small *= 1.1529215e18f;
        k -= 60;
    }
    float w = big - small, r;
    if (w > small) {
        /* Twelve significant bits remain, so the square fits the 24 of a float. */
        float t1 = fm_float(fm_bitsf(big) & 0xFFFFF000u);
        float t2 = big - t1;
        r = sqrtf(t1 * t1 - (small * -small - t2 * (big + t1)));
    } else {
        float aa = big + big;
        float y1 = fm_float(fm_bitsf(small) & 0xFFFFF000u);
        float y2 = small - y1;
        float t1 = fm_float(fm_bitsf(aa) & 0xFFFFF000u);
        float t2 = aa - t1;
        r = sqrtf(t1 * y1 - (w * -w - (t1 * y2 + t2 * small)));
    }
    if (r < 0) {
        FM_DOMAIN();
        return -FM_INFF;
    }
    /* Undoes the scaling by a power of two built directly from its exponent field. */
    return k ? r * fm_float((fm_u32)(127 + k) << 23) : r;
}
