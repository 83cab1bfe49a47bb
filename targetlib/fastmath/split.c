/* Rounding, splitting and scaling by bit operations on the exponent and fraction fields. */
#include "fastmath.h"

#define FRAC64 0xFFFFFFFFFFFFFull

static int exponent(double x) { return (int)((fm_bits(x) >> 52) & 0x7FF) - 1023; }
static int exponentf(float x) { return (int)((fm_bitsf(x) >> 23) & 0xFF) - 127; }

/* x with the fraction bits below the binary point cleared (0 <= e <= 51). */
static double chop(double x, int e) { return fm_double(fm_bits(x) & ~(FRAC64 >> e)); }
static float chopf(float x, int e) { return fm_float(fm_bitsf(x) & ~(0x7FFFFFu >> e)); }

double floor(double x)
{
    if (x == 0)
        return x;
    int e = exponent(x);
    if (e < 0)
        return x < 0 ? -1.0 : 0.0;
    if (e > 51)
        return x;
    double i = chop(x, e);
    return i != x && x < 0 ? i - 1 : i;
}

double ceil(double x)
{
    if (x == 0)
        return x;
    int e = exponent(x);
    if (e < 0)
        return x < 0 ? 0.0 : 1.0;
    if (e > 51)
        return x;
    double i = chop(x, e);
    return i != x && x > 0 ? i + 1 : i;
}

double modf(double x, double *ip)
{
    if (x == 0) {
        *ip = 0;
        return 0;
    }
    int e = exponent(x);
    if (e < 0) {
        *ip = 0;
        return x;
    }
    if (e > 51) {
        *ip = x;
        return 0;
    }
    *ip = chop(x, e);
    return x - *ip;
}

float modff(float x, float *ip)
{
    if (x == 0) {
        *ip = 0;
        return 0;
    }
    int e = exponentf(x);
    if (e < 0) {
        *ip = 0;
        return x;
    }
    if (e > 22) {
        *ip = x;
        return 0;
    }
    *ip = chopf(x, e);
    return x - *ip;
}

double fmod(double a, double b)
{
    if (b == 0) {
        FM_DOMAIN();
        return 0.0;
    }
    if (a == 0)
        return 0.0;
    double m = fabs(b);
    double q, r;
    modf(a / m, &q);
    r = a - m * q;
    if (a > 0) {
        if (m <= r)
            r -= m;
        if (r < 0)
            r += m;
    } else {
        if (r <= -m)
            r += m;
        if (r > 0)
            r -= m;
    }
    return r;
}

float fmodf(float a, float b)
{
    if (b == 0) {
        FM_DOMAIN();
        return 0.0f;
    }
    if (a == 0)
        return 0.0f;
    float m = fabsf(b);
    float q, r;
    modff(a / m, &q);
    r = a - m * q;
    if (a > 0) {
        if (m <= r)
            r -= m;
        if (r < 0)
            r += m;
    } else {
        if (r <= -m)
            r += m;
        if (r > 0)
            r -= m;
    }
    return r;
}

double frexp(double x, int *e)
{
    if (x == 0) {
        *e = 0;
        return x;
    }
    fm_u64 b = fm_bits(x);
    *e = (int)((b >> 52) & 0x7FF) - 1022;
    return fm_double((b & ~(0x7FFull << 52)) | (1022ull << 52));
}

double ldexp(double x, int n)
{
    if (x == 0)
        return 0.0;
    fm_u64 b = fm_bits(x);
    long e = (long)((b >> 52) & 0x7FF) + n;
    if (e > 2046) {
        FM_RANGE();
        return FM_INF;
    }
    if (e <= 0)
        return 0.0;
    return fm_double((b & ~(0x7FFull << 52)) | ((fm_u64)e << 52));
}

double scalbn(double x, int n) { return ldexp(x, n); }
float scalbnf(float x, int n) { return ldexpf(x, n); }

double fmax(double a, double b) { return a > b ? a : b; }
double fmin(double a, double b) { return b > a ? a : b; }
float fmaxf(float a, float b) { return a > b ? a : b; }
float fminf(float a, float b) { return b > a ? a : b; }
