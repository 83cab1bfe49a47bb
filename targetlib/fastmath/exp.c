/* The exponential: Cody and Waite's reduction by ln 2 and a rational approximation. */
#include "fastmath.h"

/* Needs a normal, nonzero x: only the exponent field is rewritten, sign and mantissa stay, so a
   zero with n = 5 would come back as 2^-1018. */
double __fm_scale(double x, int n)
{
    fm_u64 b = fm_bits(x);
    int e = (int)((b >> 52) & 0x7FF) + n;
    /* Field value 2047 encodes infinity and NaN, so 2046 is the largest exponent a finite result
       can have. */
    if (e > 2046) {
        FM_RANGE();
        return FM_INF;
    }
    if (e <= 0)
        return 0.0;
    return fm_double((b & ~(0x7FFull << 52)) | ((fm_u64)e << 52));
}

float __fm_scalef(float x, int n)
{
    fm_u32 b = fm_bitsf(x);
    int e = (int)((b >> 23) & 0xFF) + n;
    if (e > 254) {
        FM_RANGE();
        return FM_INFF;
    }
    if (e <= 0)
        return 0.0f;
    return fm_float((b & ~(0xFFu << 23)) | ((fm_u32)e << 23));
}

/* Cody & Waite exp(g) = 2 R(g), |g| <= ln 2 / 2: error < 2.4e-16 (in float, < 1.3e-7). */
double __fm_exp_core(double x)
{
    /* Adding 0.5 away from zero before the truncation makes n the nearest integer to x / ln 2. For
       x = 1, n = 1, g = 0.3069, r = 0.6796, and scaling by 2^2 gives 2.7183. */
    int n = (int)(x * FM_INV_LN2 + (x >= 0 ? 0.5 : -0.5));
    double xn = n;
    double g = (x - xn * FM_LN2_C1) + xn * FM_LN2_C2;
    double z = g * g;
    double gp = g * ((1.6520330026827912e-5 * z + 0.006943600015117929) * z + 0.25);
    double q = (0.0004958628849054413 * z + 0.05555386669690012) * z + 0.5;
    double r = 0.5 + gp / (q - gp);
    /* r is half of exp(g), hence n + 1. */
    return __fm_scale(r, n + 1);
}

float __fm_expf_core(float x)
{
    int n = (int)(x * (float)FM_INV_LN2 + (x >= 0 ? 0.5f : -0.5f));
    float xn = (float)n;
    /* C1 has so few bits that xn * C1 is exact in float too; C2 then restores the rest of ln 2. */
    float g = (x - xn * (float)FM_LN2_C1) + xn * (float)FM_LN2_C2;
    float z = g * g;
    float gp = g * ((1.6520330026827912e-5f * z + 0.006943600015117929f) * z + 0.25f);
    float q = (0.0004958628849054413f * z + 0.05555386669690012f) * z + 0.5f;
    float r = 0.5f + gp / (q - gp);
    return __fm_scalef(r, n + 1);
}

double exp(double x)
{
    if (x > FM_EXP_MAX) {
        FM_RANGE();
        return FM_INF;
    }
    /* Results under the smallest normal number, 2^-1022, become 0, with errno left alone. */
    if (x < FM_EXP_MIN)
        return 0.0;
    if (fabs(x) < 1e-20)
        return 1.0;
    return __fm_exp_core(x);
}

float expf(float x)
{
    if (x > FM_EXPF_MAX) {
        FM_RANGE();
        return FM_INFF;
    }
    if (x < FM_EXPF_MIN)
        return 0.0f;
    if (fabsf(x) < 1e-20f)
        return 1.0f;
    return __fm_expf_core(x);
}
