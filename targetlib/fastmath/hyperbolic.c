/* Hyperbolic functions and their inverses. */
#include "fastmath.h"

/* Cody & Waite ln v and v/2 - 1: sinh and cosh of |x| > 1 through exp(|x| - ln v) without overflow. */
#define LNV 0.6931610107421875
#define V2M1 1.3830277879601902e-5

static double sinhcosh(double x, int cosine)
{
    double y = fabs(x);
    if (y > 1) {
        double w = y - LNV;
        if (w > FM_EXP_MAX) {
            FM_RANGE();
            return FM_INF;
        }
        double z;
        if (fabs(w) < 1e-20) {
            z = cosine ? 1.2500103727562282 : 0.750017287799531;
        } else {
            z = exp(w);
            if (z < 9999998976.0)
                z = cosine ? z + 0.249993085004515 / z : z - 0.249993085004515 / z;
            z = z + z * V2M1;
        }
        return !cosine && x < 0 ? -z : z;
    }
    if (cosine) {
        double e = exp(y);
        return (e + 1 / e) / 2;
    }
    if (y <= 1e-10)
        return x;
    /* Cody & Waite sinh x, x in [-1, 1]: error < 1.6e-16. */
    double g = x * x;
    double p = ((-0.789661274173571 * g + -163.7579820263075) * g + -11563.521196851769) * g + -351812.8343017712;
    double q = ((g + -277.735231196507) * g + 36162.72310942184) * g + -2110877.0058106272;
    return x + x * (g * p / q);
}

double sinh(double x) { return sinhcosh(x, 0); }
double cosh(double x) { return sinhcosh(x, 1); }

float coshf(float x)
{
    float y = fabsf(x);
    if (y > 1) {
        float w = y - 0.693161f;
        if (w > FM_EXPF_MAX) {
            FM_RANGE();
            return FM_INFF;
        }
        if (fabsf(w) < 1e-20f)
            return 1.2500104f;
        float z = expf(w);
        if (z < 9999998976.0f)
            z = z + 0.24999309f / z;
        return z + z * 1.3830278e-5f;
    }
    float e = expf(y);
    return (e + 1 / e) / 2;
}

float sinhf(float x)
{
    float y = fabsf(x);
    if (y > FM_EXPF_MAX) {
        FM_RANGE();
        return FM_INFF;
    }
    if (y <= 1e-10f)
        return x;
    if (y <= 1) {
        /* A fitted odd polynomial (origin not recorded), sinh x, x in [-1, 1]: error < 1.0e-7. */
        float g = x * x;
        return x + x * g * (0.16666716f + g * (0.008330284f + g * 0.00020372191f));
    }
    float e = expf(y);
    float r = e == 0 ? 0.0f : e / 2 - 0.5f / e;
    return x < 0 ? -r : r;
}

/* Cody & Waite tanh x, |x| <= ln(3)/2: error < 1.2e-16 (in float, < 6.3e-8). */
#define HP2 -0.9643749277722548
#define HP1 -99.22592967223608
#define HP0 -1613.4119023996227
#define HQ2 112.74474380534949
#define HQ1 2233.7720718962314
#define HQ0 4840.235707198869

double tanh(double x)
{
    if (x > 27)
        return 1.0;
    if (x < -27)
        return -1.0;
    double y = fabs(x);
    if (y > 0.5493061443340549) {
        if (2 * y > FM_EXP_MAX) {
            FM_RANGE();
            return x < 0 ? -1.0 : 1.0;
        }
        double r = 1 - 2 / (exp(2 * y) + 1);
        return x < 0 ? -r : r;
    }
    if (y <= 1e-10)
        return x;
    double g = x * x;
    return x + x * g * ((HP2 * g + HP1) * g + HP0) / (((g + HQ2) * g + HQ1) * g + HQ0);
}

float tanhf(float x)
{
    if (x > 27)
        return 1.0f;
    if (x < -27)
        return -1.0f;
    float y = fabsf(x);
    if (y > 0.5493061443340549f) {
        if (2 * y > FM_EXPF_MAX) {
            FM_RANGE();
            return x < 0 ? -1.0f : 1.0f;
        }
        float r = 1 - 2 / (expf(2 * y) + 1);
        return x < 0 ? -r : r;
    }
    if (y <= 1e-10f)
        return x;
    float g = x * x;
    return x + x * g * (((float)HP2 * g + (float)HP1) * g + (float)HP0)
        / (((g + (float)HQ2) * g + (float)HQ1) * g + (float)HQ0);
}

#define TWO28 268435456.0
#define TWOM28 3.725290298461914e-9

/* ln(1 + t) without losing the low bits of a small t in the sum 1 + t: the logarithm of the
   rounded sum u, times t over the exact excess u - 1 of that sum over 1 (the rounding error of
   the sum cancels to first order). The inverse hyperbolic functions take their logarithm
   through it wherever the argument of ln lies near 1. */
static double lnOnePlus(double t)
{
    const double u = 1 + t;
    if (u == 1)
        return t;
    return log(u) * (t / (u - 1));
}

static float lnOnePlusf(float t)
{
    const float u = 1 + t;
    if (u == 1)
        return t;
    return logf(u) * (t / (u - 1));
}

double acosh(double x)
{
    if (x < 1)
        return -FM_INF;
    if (x >= TWO28)
        return log(x) + FM_LN2;
    if (x == 1)
        return 0.0;
    if (x <= 2) {
        double t = x - 1;
        return lnOnePlus(t + sqrt(2 * t + t * t));
    }
    return log(2 * x - 1 / (x + sqrt(x * x - 1)));
}

float acoshf(float x)
{
    if (x < 1)
        return -FM_INFF;
    if (x > 1500)
        return logf(x) + (float)FM_LN2;
    float t = x - 1;
    if (t <= 1)
        return lnOnePlusf(t + sqrtf(2 * t + t * t));
    return logf(x + sqrtf((x + 1) * (x - 1)));
}

double asinh(double x)
{
    double y = fabs(x), r;
    if (y < TWOM28)
        return x;
    if (y > TWO28)
        r = log(y) + FM_LN2;
    else if (y > 2)
        r = log(2 * y + 1 / (sqrt(x * x + 1) + y));
    else
        r = lnOnePlus(y + x * x / (1 + sqrt(1 + x * x)));
    return x < 0 ? -r : r;
}

float asinhf(float x)
{
    float y = fabsf(x), r;
    if (y < (float)TWOM28)
        return x;
    if (y > (float)TWO28)
        r = logf(y) + (float)FM_LN2;
    else if (y > 2)
        r = logf(2 * y + 1 / (sqrtf(x * x + 1) + y));
    else
        r = lnOnePlusf(y + x * x / (1 + sqrtf(1 + x * x)));
    return x < 0 ? -r : r;
}

double atanh(double x)
{
    double y = fabs(x), r;
    if (y >= 1) {
        FM_DOMAIN();
        return -FM_INF;
    }
    if (y < TWOM28)
        return x;
    if (y >= 0.5)
        r = 0.5 * lnOnePlus(2 * y / (1 - y));
    else
        r = 0.5 * lnOnePlus(2 * y + 2 * y * y / (1 - y));
    return x < 0 ? -r : r;
}

float atanhf(float x)
{
    float y = fabsf(x), r;
    if (y >= 1) {
        FM_DOMAIN();
        return -FM_INFF;
    }
    if (y < (float)TWOM28)
        return x;
    if (y >= 0.5f)
        r = 0.5f * lnOnePlusf(2 * y / (1 - y));
    else
        r = 0.5f * lnOnePlusf(2 * y + 2 * y * y / (1 - y));
    return x < 0 ? -r : r;
}
