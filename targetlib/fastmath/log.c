/* Logarithms: x = f 2^e with f in [0.5, 1), a rational approximation in z = (f - 1)/(f + 1)
   form, and e ln 2 added in two parts. */
#include "fastmath.h"

/* Cody & Waite ln, z = 2(f - 1)/(f + 1), f in [sqrt 1/2, sqrt 2): error < 3.3e-16 (in float, < 1.7e-7). */
#define P0 -64.12494342374558
#define P1 16.383943563021536
#define P2 -0.7895611288749126
#define Q0 -769.4993210849487
#define Q1 312.03222091924533
#define Q2 -35.66797773903465

double __fm_log_core(double x)
{
    int e;
    double f = frexp(x, &e);
    double znum, zden;
    if (f > FM_SQRT_HALF) {
        znum = f - 1.0;
        zden = f * 0.5 + 0.5;
    } else {
        e--;
        znum = f - 0.5;
        zden = znum * 0.5 + 0.5;
    }
    double z = znum / zden;
    double w = z * z;
    double r = z + z * w * ((P2 * w + P1) * w + P0) / (((w + Q2) * w + Q1) * w + Q0);
    double xn = e;
    return (xn * -FM_LN2_C2 + r) + xn * FM_LN2_C1;
}

float __fm_logf_core(float x)
{
    int e;
    float f = frexpf(x, &e);
    float znum, zden;
    if (f > (float)FM_SQRT_HALF) {
        znum = f - 1.0f;
        zden = f * 0.5f + 0.5f;
    } else {
        e--;
        znum = f - 0.5f;
        zden = znum * 0.5f + 0.5f;
    }
    float z = znum / zden;
    float w = z * z;
    float r = z + z * w * (((float)P2 * w + (float)P1) * w + (float)P0)
        / (((w + (float)Q2) * w + (float)Q1) * w + (float)Q0);
    float xn = (float)e;
    return (xn * -(float)FM_LN2_C2 + r) + xn * (float)FM_LN2_C1;
}

double log(double x)
{
    if (x != x || x < 0)
        return FM_NAN;
    if (x == 0)
        return -FM_INF;
    return __fm_log_core(x);
}

float logf(float x)
{
    if (x == 0) {
        FM_RANGE();
        return -FM_INFF;
    }
    if (x < 0) {
        FM_DOMAIN();
        return -FM_INFF;
    }
    return __fm_logf_core(x);
}

double log10(double x) { return log(x) * 0.4342944819032518; }
float log10f(float x) { return logf(x) * 0.4342944819032518f; }
