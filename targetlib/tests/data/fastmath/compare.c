/* The fast maths library's target build (its names renamed to fm_<name>) against newlib's libm
   on the same core: for each function the worst difference in units in the last place of
   newlib's result, over random arguments (half uniform, half spread over the magnitudes of the
   domain) and the edge arguments where an approximation is weakest. One line per function:
   "<name> <worst ulp> <at> <worst float ulp> <at>". */
#include <float.h>
#include <math.h>
#include <stdio.h>

/* Declares the double and float forms together: FM1(acos) yields fm_acos and fm_acosf. */
#define FM1(n) double fm_##n(double); float fm_##n##f(float);
FM1(acos) FM1(asin) FM1(atan) FM1(cos) FM1(sin) FM1(tan) FM1(cosh) FM1(sinh) FM1(tanh) FM1(acosh) FM1(asinh)
FM1(atanh) FM1(exp) FM1(log) FM1(log10) FM1(sqrt) FM1(cbrt)
double fm_atan2(double, double), fm_pow(double, double), fm_hypot(double, double), fm_fmod(double, double);
float fm_atan2f(float, float), fm_powf(float, float), fm_hypotf(float, float), fm_fmodf(float, float);

/* A fixed seed makes every run test the same arguments. It must not be zero, since the shifts and
   xors below would then return zero forever. */
static unsigned long long state = 0x9E3779B97F4A7C15ull;
static double uniform(void)
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    /* Keeps the top 53 bits and divides by 2^53, which gives an exact double from 0 up to but not
       including 1. */
    return (double)(state >> 11) / 9007199254740992.0;
}

/* One unit is 2^(ilogb(ref) - 52): for ref 1.0, a result of 1 + 2^-51 counts as 2. Equal values
   and two NaNs count as 0. */
static double ulps(double ours, double ref)
{
    if (ours == ref || (isnan(ours) && isnan(ref)))
        return 0;
    /* An infinity or NaN on one side only, or opposite infinities, has no meaningful distance; the
       huge value makes it the worst case. */
    if (isinf(ref) || isnan(ref) || isinf(ours) || isnan(ours))
        return 1e30;
    /* DBL_MIN stands in for a zero reference, whose exponent ilogb can't give. */
    return fabs(ours - ref) / ldexp(1.0, ilogb(ref == 0 ? DBL_MIN : ref) - 52);
}

static double ulpsf(float ours, float ref)
{
    if (ours == ref || (isnan(ours) && isnan(ref)))
        return 0;
    if (isinf(ref) || isnan(ref) || isinf(ours) || isnan(ours))
        return 1e30;
    /* Subtracts in double so that the difference isn't rounded to float; the float significand has
       23 fraction bits. */
    return fabs((double)ours - (double)ref) / ldexp(1.0, ilogb(ref == 0 ? FLT_MIN : ref) - 23);
}

struct one {
    const char *name;
    double (*ours)(double), (*ref)(double);
    float (*oursf)(float), (*reff)(float);
    double lo, hi;
    /* All six are evaluated, so a shorter initialiser would add tests at 0. */
    double edges[6];
};

/* The smallest magnitude of the log-spread half: the domain's, or 1e-12 when it holds 0. */
static double argument(double lo, double hi, int i)
{
    /* Odd indexes spread evenly over the logarithm. For -100 to 100, small is 1e-12 and big is
       100, so a draw of 0.5 gives a magnitude of 1e-5. Uniform draws alone would hardly ever reach
       such small values. */
    if (i & 1) {
        const double small = lo > 0 ? lo : 1e-12, big = fabs(lo) > fabs(hi) ? fabs(lo) : fabs(hi);
        const double x = exp(log(small) + uniform() * (log(big) - log(small)));
        const double signed_x = lo < 0 && uniform() < 0.5 ? -x : x;
        /* Rounding in exp and log can land just past an end of the domain, for example below 1 for
           acosh, so the value is clamped. */
        return signed_x < lo ? lo : signed_x > hi ? hi : signed_x;
    }
    return lo + uniform() * (hi - lo);
}

/* 17 and 9 significant digits are enough to recover the exact double and float argument. */
static void report(const char *name, double worst, double at, double worstf, double atf)
{
    printf("%s %.2f %.17g %.2f %.9g\n", name, worst, at, worstf, atf);
}

/* The ranges keep the double results finite: exp stops at 700, below its overflow near 709.78, and
   tan stays short of its pole near 1.5708. */
static const struct one ones[] = {
    {"exp", fm_exp, exp, fm_expf, expf, -700, 700, {1e-10, -1e-10, 0.5, 80, -80, 1}},
    {"log", fm_log, log, fm_logf, logf, 1e-300, 1e300, {1, 1 + 1e-9, 1 - 1e-9, 0.5, 2, 1e-30}},
    {"log10", fm_log10, log10, fm_log10f, log10f, 1e-300, 1e300, {1, 10, 1 + 1e-9, 0.1, 1e10, 3}},
    {"sqrt", fm_sqrt, sqrt, fm_sqrtf, sqrtf, 1e-300, 1e300, {1, 2, 4, 0.25, 1e-30, 3}},
    {"cbrt", fm_cbrt, cbrt, fm_cbrtf, cbrtf, -1e300, 1e300, {1, -8, 27, 1e-30, 0.125, 2}},
    {"sin", fm_sin, sin, fm_sinf, sinf, -100, 100, {1e-8, 0.5, 1.5, 3, -2, 10}},
    {"cos", fm_cos, cos, fm_cosf, cosf, -100, 100, {1e-8, 0.5, 1.5, 3, -2, 10}},
    {"tan", fm_tan, tan, fm_tanf, tanf, -1.5, 1.5, {1e-8, 0.5, 1, -1.2, 0.1, 1.4}},
    {"asin", fm_asin, asin, fm_asinf, asinf, -1, 1, {1e-8, 0.5, 0.99, -0.7, 1, -1}},
    {"acos", fm_acos, acos, fm_acosf, acosf, -1, 1, {1e-8, 0.5, 0.99, -0.7, 1, -1}},
    {"atan", fm_atan, atan, fm_atanf, atanf, -1e6, 1e6, {1e-8, 0.5, 1, -2, 1e5, 0.27}},
    {"sinh", fm_sinh, sinh, fm_sinhf, sinhf, -80, 80, {1e-8, 0.5, 1, -2, 20, 1e-3}},
    {"cosh", fm_cosh, cosh, fm_coshf, coshf, -80, 80, {1e-8, 0.5, 1, -2, 20, 1e-3}},
    {"tanh", fm_tanh, tanh, fm_tanhf, tanhf, -20, 20, {1e-8, 0.5, 1, -2, 10, 1e-3}},
    {"acosh", fm_acosh, acosh, fm_acoshf, acoshf, 1, 1e6, {1, 1 + 1e-9, 1 + 1e-6, 1.01, 2, 1e5}},
    {"asinh", fm_asinh, asinh, fm_asinhf, asinhf, -1e6, 1e6, {1.4e-8, -1e-5, 0.01, 1, 2.4, 1e5}},
    {"atanh", fm_atanh, atanh, fm_atanhf, atanhf, -0.99, 0.99, {1e-8, -1e-5, 0.01, 0.049, 0.5, 0.9}},
};

struct two {
    const char *name;
    double (*ours)(double, double), (*ref)(double, double);
    float (*oursf)(float, float), (*reff)(float, float);
    double lo1, hi1, lo2, hi2;
    double edges[4][2];
};

/* newlib's powf loses precision with the magnitude of the result (7 ulp at 4.8e33 and at 1.5e38,
   where the exact value is within half an ulp of this library's): the float powers are
   compared with newlib's double pow, rounded. */
static float powThroughDouble(float x, float y) { return (float)pow(x, y); }

/* The bases for pow stay positive, because a negative base with a fractional exponent gives NaN. */
static const struct two twos[] = {
    {"atan2", fm_atan2, atan2, fm_atan2f, atan2f, -1e3, 1e3, -1e3, 1e3, {{1, 1}, {1, -1}, {-1, 1e-8}, {3, 4}}},
    {"pow", fm_pow, pow, fm_powf, powThroughDouble, 1e-3, 1e3, -30, 30, {{2, 0.5}, {10, -3.5}, {1.0001, 1000}, {0.5, 20.5}}},
    {"hypot", fm_hypot, hypot, fm_hypotf, hypotf, -1e10, 1e10, -1e10, 1e10, {{3, 4}, {6.34878, 9.76784}, {3.7e10, 4.2e10}, {1, 1e-9}}},
    {"fmod", fm_fmod, fmod, fm_fmodf, fmodf, -1e17, 1e17, -1e3, 1e3, {{1e17, 3}, {-7, 3}, {7, -3}, {5.5, 0.25}}},
};

int main(void)
{
    const int count = 20000;
    for (unsigned f = 0; f < sizeof ones / sizeof ones[0]; f++) {
        const struct one *c = &ones[f];
        double worst = 0, at = 0, worstf = 0, atf = 0;
        for (int i = 0; i < count + 6; i++) {
            /* The edges come first; the 20000 indexes after them split evenly between the two
               halves of argument. */
            const double x = i < 6 ? c->edges[i] : argument(c->lo, c->hi, i);
            const double u = ulps(c->ours(x), c->ref(x));
            if (u > worst)
                worst = u, at = x;
            const float xf = (float)x;
            /* The reference is taken at the rounded argument, so converting x to float doesn't
               count as an error of the function. */
            const float rf = c->reff(xf);
            /* Arguments that overflow float, such as 1e300, are skipped, and so are NaN results
               and those near overflow or the subnormals, where the unit in ulpsf would no longer
               match the real spacing. An exact zero is kept. */
            if (isfinite(xf) && fabsf(rf) < 3e38f && (fabsf(rf) > 1e-37f || rf == 0)) {
                const double uf = ulpsf(c->oursf(xf), rf);
                if (uf > worstf)
                    worstf = uf, atf = xf;
            }
        }
        report(c->name, worst, at, worstf, atf);
    }
    for (unsigned f = 0; f < sizeof twos / sizeof twos[0]; f++) {
        const struct two *c = &twos[f];
        double worst = 0, at = 0, worstf = 0, atf = 0;
        for (int i = 0; i < count + 4; i++) {
            const double x = i < 4 ? c->edges[i][0] : argument(c->lo1, c->hi1, i);
            /* Adding 0 or 1 at random makes the parity for y independent of that for x, so uniform
               and log-spread arguments meet in all four combinations. */
            const double y = i < 4 ? c->edges[i][1] : argument(c->lo2, c->hi2, i + (int)(uniform() * 2));
            const double r = c->ref(x, y);
            /* The same kind of filter for double: pow or fmod results that are not finite or lie
               near the ends of the range aren't scored. */
            if (isfinite(r) && fabs(r) < 1e300 && (fabs(r) > 1e-300 || r == 0)) {
                const double u = ulps(c->ours(x, y), r);
                /* Only the first argument is recorded, so the reported position doesn't identify
                   y. */
                if (u > worst)
                    worst = u, at = x;
            }
            const float xf = (float)x, yf = (float)y;
            const float rf = c->reff(xf, yf);
            if (isfinite(xf) && isfinite(yf) && fabsf(rf) < 3e38f && (fabsf(rf) > 1e-37f || rf == 0)) {
                const double uf = ulpsf(c->oursf(xf, yf), rf);
                if (uf > worstf)
                    worstf = uf, atf = xf;
            }
        }
        report(c->name, worst, at, worstf, atf);
    }
    return 0;
}
