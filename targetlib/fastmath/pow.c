/* Powers: integral exponents by square-and-multiply, others through the logarithm. A power
   through the logarithm multiplies the logarithm's rounding error by the exponent: the
   logarithm is therefore formed in two parts (a value and its rounding error, by exact
   products and sums of two doubles), so that exp(power * ln(base)) is off only by the error of
   the approximations, not by the exponent times the logarithm's rounding. */
#include "fastmath.h"

/* The logarithm core's set (log.c), on the same interval. */
#define LOG_P0 -64.12494342374558
#define LOG_P1 16.383943563021536
#define LOG_P2 -0.7895611288749126
#define LOG_Q0 -769.4993210849487
#define LOG_Q1 312.03222091924533
#define LOG_Q2 -35.66797773903465

/* a * b = *hi + *lo exactly (Dekker's product over Veltkamp's split; |a|, |b| < 2^995). */
static void twoProduct(double a, double b, double *hi, double *lo)
{
    const double ca = 134217729.0 * a, cb = 134217729.0 * b;
    const double ah = ca - (ca - a), al = a - ah;
    const double bh = cb - (cb - b), bl = b - bh;
    *hi = a * b;
    *lo = ((ah * bh - *hi) + ah * bl + al * bh) + al * bl;
}

/* a + b = *hi + *lo exactly. */
static void twoSum(double a, double b, double *hi, double *lo)
{
    const double s = a + b, bb = s - a;
    *hi = s;
    *lo = (a - (s - bb)) + (b - bb);
}

/* ln x of a positive finite x as *hi + *lo: the logarithm core's reduction and approximation,
   with the quotient z and the sums carried in two parts. */
static void lnTwoParts(double x, double *hi, double *lo)
{
    int e;
    const double f = frexp(x, &e);
    double znum, dh, dl;
    if (f > FM_SQRT_HALF) {
        znum = f - 1.0;
        twoSum(f * 0.5, 0.5, &dh, &dl);
    } else {
        e--;
        znum = f - 0.5;
        twoSum(znum * 0.5, 0.5, &dh, &dl);
    }
    const double z = znum / dh;
    double p, pe;
    twoProduct(z, dh, &p, &pe);
    const double zlo = (((znum - p) - pe) - z * dl) / dh;
    const double w = z * z;
    const double tail = z * w * ((LOG_P2 * w + LOG_P1) * w + LOG_P0) / (((w + LOG_Q2) * w + LOG_Q1) * w + LOG_Q0);
    const double xn = e;
    double s, se;
    twoSum(xn * FM_LN2_C1, z, &s, &se);
    const double rest = se + zlo + tail - xn * FM_LN2_C2;
    twoSum(s, rest, hi, lo);
}

/* base^power for base > 0 through the logarithm, power * ln(base) within the exponential's
   range; errno and the bounds as the callers give them. */
static double powByLog(double base, double power, int *range)
{
    double lh, ll;
    lnTwoParts(base, &lh, &ll);
    double r = power * lh;
    *range = r > FM_EXP_MAX ? 1 : r < FM_EXP_MIN ? -1 : 0;
    if (*range)
        return 0;
    if (fabs(r) < 1e-20)
        return 1.0;
    double rl = 0;
    if (fabs(power) < 1e290 && fabs(lh) < 1e290) {
        twoProduct(power, lh, &r, &rl);
        rl += power * ll;
    }
    /* exp(r + rl) = exp(r) * (1 + rl) for the small rl. */
    return __fm_exp_core(r) * (1 + rl);
}

double pow(double base, double power)
{
    if (power == 1)
        return base;
    if (base == 0) {
        if (power > 0)
            return 0.0;
        FM_DOMAIN();
        return -FM_INF;
    }
    /* Square-and-multiply doubles the relative error with every squaring: only exponents up
       to 4 in magnitude go that way (exactly where the powers are representable). */
    const int integral = fabs(power) < 2147483648.0 && power == (double)(int)power;
    if (integral && (int)power >= -4 && (int)power <= 4) {
        int n = (int)power;
        if (n < 0) {
            base = 1 / base;
            n = -n;
        }
        double r = 1.0;
        while (n) {
            if (n & 1)
                r *= base;
            base *= base;
            n >>= 1;
        }
        return r;
    }
    double sign = 1;
    if (base < 0) {
        if (!integral) {
            FM_DOMAIN();
            return -FM_INF;
        }
        base = -base;
        sign = ((long long)power & 1) ? -1 : 1;
    }
    int range;
    const double r = powByLog(base, power, &range);
    if (range > 0) {
        FM_RANGE();
        return sign * FM_INF;
    }
    return range < 0 ? sign * 0.0 : sign * r;
}

float powf(float base, float power)
{
    if (power == 1)
        return base;
    if (base == 0) {
        if (power > 0)
            return 0.0f;
        FM_DOMAIN();
        return -FM_INFF;
    }
    const int integral = fabsf(power) < 2147483648.0f && power == (float)(int)power;
    if (integral && (int)power >= -4 && (int)power <= 4) {
        /* In double, rounded once at the end. */
        int n = (int)power;
        double b = base;
        if (n < 0) {
            b = 1 / b;
            n = -n;
        }
        double r = 1.0;
        while (n) {
            if (n & 1)
                r *= b;
            b *= b;
            n >>= 1;
        }
        return (float)r;
    }
    float sign = 1;
    if (base < 0) {
        if (!integral) {
            FM_DOMAIN();
            return -FM_INFF;
        }
        base = -base;
        sign = ((long)power & 1) ? -1 : 1;
    }
    /* In double: the float result is then within half an ulp of the double one. */
    int range;
    const double r = powByLog(base, power, &range);
    if (range > 0 || (range == 0 && r > 3.4028234663852886e38)) {
        FM_RANGE();
        return sign * FM_INFF;
    }
    return range < 0 ? sign * 0.0f : sign * (float)r;
}
