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

/* The remainder exactly, by repeated reduction: the divisor scaled by a power of two to just
   below the remainder is subtracted (an exact subtraction: the two lie within a factor of two),
   until the remainder is below the divisor. A quotient through a division loses the remainder
   once the quotient has more than 53 bits (fmod(1e17, 3) gave 0, not 1). */
double fmod(double a, double b)
{
    if (b == 0) {
        FM_DOMAIN();
        return 0.0;
    }
    if (a == 0)
        return 0.0;
    const double m = fabs(b);
    double r = fabs(a);
    int em;
    frexp(m, &em);
    /* One subtraction per bit of the quotient; subnormal operands, which the exponent
       functions do not treat apart, end the loop rather than spin in it. */
    for (int i = 0; r >= m && i < 2200; i++) {
        int er;
        frexp(r, &er);
        double t = ldexp(m, er - em);
        if (t > r)
            t = ldexp(m, er - em - 1);
        if (!(t > 0) || t > r)
            break;
        r -= t;
    }
    return a < 0 ? -r : r;
}

float fmodf(float a, float b)
{
    if (b == 0) {
        FM_DOMAIN();
        return 0.0f;
    }
    if (a == 0)
        return 0.0f;
    const float m = fabsf(b);
    float r = fabsf(a);
    int em;
    frexpf(m, &em);
    /* One subtraction per bit of the quotient; subnormal operands, which the exponent
       functions do not treat apart, end the loop rather than spin in it. */
    for (int i = 0; r >= m && i < 2200; i++) {
        int er;
        frexpf(r, &er);
        float t = ldexpf(m, er - em);
        if (t > r)
            t = ldexpf(m, er - em - 1);
        if (!(t > 0) || t > r)
            break;
        r -= t;
    }
    return a < 0 ? -r : r;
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
