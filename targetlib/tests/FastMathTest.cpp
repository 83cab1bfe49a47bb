// The fast maths functions (built for the host from the same sources) against the host's libm
// over a million arguments each, and the special cases the library documents. The bound of each
// function is the accuracy of its approximation as the library gives it (in units in the last
// place of libm's result), where it is wider than 1.
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <random>

extern "C" {
#define FM1(n) double fm_##n(double); float fm_##n##f(float);
FM1(acos) FM1(asin) FM1(atan) FM1(cos) FM1(sin) FM1(tan) FM1(cosh) FM1(sinh) FM1(tanh) FM1(acosh) FM1(asinh)
FM1(atanh) FM1(exp) FM1(log) FM1(log10) FM1(sqrt) FM1(cbrt)
double fm_atan2(double, double); float fm_atan2f(float, float);
double fm_pow(double, double); float fm_powf(float, float);
double fm_hypot(double, double); float fm_hypotf(float, float);
double fm_fmod(double, double); float fm_fmodf(float, float);
double fm_floor(double), fm_ceil(double), fm_ldexp(double, int), fm_fmax(double, double);
}

namespace {

double ulps(double ours, double ref)
{
    if (ours == ref)
        return 0;
    const double scale = std::ldexp(1.0, std::ilogb(ref == 0 ? DBL_MIN : ref) - 52);
    return std::fabs(ours - ref) / scale;
}

double ulpsf(float ours, float ref)
{
    if (ours == ref)
        return 0;
    const double scale = std::ldexp(1.0, std::ilogb(ref == 0 ? FLT_MIN : ref) - 23);
    return std::fabs(double(ours) - double(ref)) / scale;
}

struct Case {
    const char *name;
    double (*ours)(double);
    double (*ref)(double);
    float (*oursf)(float);
    float (*reff)(float);
    double lo, hi;
    double bound, boundf; // ULPs
};

const Case cases[] = {
    {"exp", fm_exp, ::exp, fm_expf, ::expf, -700, 700, 4, 4},
    {"log", fm_log, ::log, fm_logf, ::logf, 1e-300, 1e300, 2, 2},
    {"log10", fm_log10, ::log10, fm_log10f, ::log10f, 1e-300, 1e300, 3, 3},
    {"sqrt", fm_sqrt, ::sqrt, fm_sqrtf, ::sqrtf, 1e-300, 1e300, 1, 1},
    {"cbrt", fm_cbrt, ::cbrt, fm_cbrtf, ::cbrtf, -1e300, 1e300, 4, 2},
    // Near the zeros at multiples of pi the reduction by pi in two parts is accurate in absolute,
    // not relative, terms.
    {"sin", fm_sin, ::sin, fm_sinf, ::sinf, -100, 100, 64, 64},
    {"cos", fm_cos, ::cos, fm_cosf, ::cosf, -100, 100, 64, 64},
    {"tan", fm_tan, ::tan, fm_tanf, ::tanf, -1.5, 1.5, 4, 4},
    {"asin", fm_asin, ::asin, fm_asinf, ::asinf, -1, 1, 3, 3},
    {"acos", fm_acos, ::acos, fm_acosf, ::acosf, -1, 1, 3, 3},
    {"atan", fm_atan, ::atan, fm_atanf, ::atanf, -1e6, 1e6, 3, 3},
    {"sinh", fm_sinh, ::sinh, fm_sinhf, ::sinhf, -80, 80, 6, 6},
    {"cosh", fm_cosh, ::cosh, fm_coshf, ::coshf, -80, 80, 6, 6},
    {"tanh", fm_tanh, ::tanh, fm_tanhf, ::tanhf, -20, 20, 6, 6},
    // Near 0 (and acosh near 1) the logarithm is taken as ln(1 + t) of the small t.
    {"acosh", fm_acosh, ::acosh, fm_acoshf, ::acoshf, 1, 1e6, 4, 4},
    {"asinh", fm_asinh, ::asinh, fm_asinhf, ::asinhf, 1e-6, 1e6, 4, 4},
    {"atanh", fm_atanh, ::atanh, fm_atanhf, ::atanhf, 1e-6, 0.99, 4, 4},
};

TEST(FastMath, WithinTheBoundOfLibmOverAMillionArguments)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937_64 rng(std::hash<std::string>()(c.name));
        std::uniform_real_distribution<double> uniform(c.lo, c.hi);
        double worst = 0, worstf = 0, at = 0, atf = 0;
        for (int i = 0; i < 1000000; i++) {
            // Half uniform, half spread over the magnitudes of the domain.
            double x = uniform(rng);
            if (i & 1) {
                const double lo = std::max(std::fabs(c.lo) > 0 ? std::min(std::fabs(c.lo), std::fabs(c.hi)) : 1e-3, 1e-300);
                const double e = std::uniform_real_distribution<double>(std::log(std::max(lo, 1e-6)), std::log(std::max(std::fabs(c.lo), std::fabs(c.hi))))(rng);
                x = std::exp(e) * (c.lo < 0 && (rng() & 2) ? -1 : 1);
                x = std::clamp(x, c.lo, c.hi);
            }
            const double u = ulps(c.ours(x), c.ref(x));
            if (u > worst)
                worst = u, at = x;
            const float xf = float(x);
            if (std::isfinite(xf) && std::fabs(double(c.reff(xf))) < 3e38 && std::fabs(double(c.reff(xf))) > 1e-37) {
                const double uf = ulpsf(c.oursf(xf), c.reff(xf));
                if (uf > worstf)
                    worstf = uf, atf = xf;
            }
        }
        std::printf("%-6s worst %.2f ulp at %.17g, float worst %.2f ulp at %.9g\n", c.name, worst, at, worstf, atf);
        EXPECT_LE(worst, c.bound) << "at " << at;
        EXPECT_LE(worstf, c.boundf) << "at " << atf;
    }
}

// hypot and hypotf against libm over pairs of every ratio of the smaller to the larger
// magnitude, across the scaling thresholds of the algorithm (both branches of its formula). The
// formula is exact up to its square root, the library's own (within an ulp of libm's).
TEST(FastMath, HypotWithinAnUlpOfLibm)
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> ratio(0, 1), exponent(-700, 700), exponentf(-80, 80);
    double worst = 0, worstf = 0;
    double at[2] = {}, atf[2] = {};
    for (int i = 0; i < 1000000; i++) {
        const double x = std::ldexp(1 + ratio(rng), int(exponent(rng))) * (rng() & 1 ? -1 : 1);
        const double y = x * ratio(rng) * (rng() & 2 ? -1 : 1);
        const double u = ulps(fm_hypot(x, y), ::hypot(x, y));
        if (u > worst)
            worst = u, at[0] = x, at[1] = y;
        const float xf = float(std::ldexp(1 + ratio(rng), int(exponentf(rng))));
        const float yf = xf * float(ratio(rng));
        const double uf = ulpsf(fm_hypotf(xf, yf), ::hypotf(xf, yf));
        if (uf > worstf)
            worstf = uf, atf[0] = xf, atf[1] = yf;
    }
    std::printf("hypot worst %.2f ulp at (%.17g, %.17g), float worst %.2f ulp at (%.9g, %.9g)\n", worst, at[0],
                at[1], worstf, atf[0], atf[1]);
    EXPECT_LE(worst, 2) << at[0] << " " << at[1];
    EXPECT_LE(worstf, 2) << atf[0] << " " << atf[1];
    // The examples of the fault: the smaller at least half the larger, and a sum of squares
    // beyond the float range.
    EXPECT_LE(ulpsf(fm_hypotf(6.34878f, 9.76784f), ::hypotf(6.34878f, 9.76784f)), 1);
    errno = 0;
    EXPECT_LE(ulpsf(fm_hypotf(3.7e10f, 4.2e10f), ::hypotf(3.7e10f, 4.2e10f)), 1);
    EXPECT_EQ(errno, 0);
    EXPECT_LE(ulps(fm_hypot(3, 4), 5.0), 1);
}

// The remainder is exact (libm's is), also where the quotient has more than 53 bits.
TEST(FastMath, FmodIsExact)
{
    EXPECT_EQ(fm_fmod(1e17, 3), 1.0);
    EXPECT_EQ(fm_fmod(-1e300, 7), ::fmod(-1e300, 7));
    EXPECT_EQ(fm_fmodf(1e17f, 3), ::fmodf(1e17f, 3));
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> exponent(-300, 300), mantissa(1, 2);
    int wrong = 0, wrongf = 0;
    for (int i = 0; i < 200000; i++) {
        const double a = std::ldexp(mantissa(rng), int(exponent(rng))) * (rng() & 1 ? -1 : 1);
        const double b = std::ldexp(mantissa(rng), int(exponent(rng))) * (rng() & 2 ? -1 : 1);
        wrong += fm_fmod(a, b) != ::fmod(a, b);
        const float af = float(std::ldexp(mantissa(rng), int(exponent(rng)) % 60)), bf = float(mantissa(rng));
        wrongf += fm_fmodf(af, bf) != ::fmodf(af, bf);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(wrongf, 0);
}

// The documented special cases, with errno from the C library's own errno.h.
TEST(FastMath, SpecialCases)
{
    errno = 0;
    EXPECT_EQ(fm_sqrt(-4), -HUGE_VAL);
    EXPECT_EQ(errno, EDOM);
    EXPECT_TRUE(std::signbit(fm_sqrt(-0.0)) && fm_sqrt(-0.0) == 0);
    errno = 0;
    EXPECT_EQ(fm_exp(710), HUGE_VAL);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(fm_exp(-709), 0.0);
    EXPECT_EQ(fm_exp(1e-21), 1.0);
    errno = 0;
    EXPECT_EQ(fm_log(0), -HUGE_VAL);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(fm_logf(0), -HUGE_VALF);
    EXPECT_EQ(errno, ERANGE);
    errno = 0;
    fm_logf(-1);
    EXPECT_EQ(errno, EDOM);
    errno = 0;
    EXPECT_EQ(fm_asin(1.5), -HUGE_VAL);
    EXPECT_EQ(errno, EDOM);
    EXPECT_DOUBLE_EQ(fm_acos(-1), M_PI);
    errno = 0;
    fm_atan2(0, 0);
    EXPECT_EQ(errno, EDOM);
    EXPECT_DOUBLE_EQ(fm_atan2(1, 1e-30), M_PI / 2);
    EXPECT_DOUBLE_EQ(fm_atan2(0, -1), M_PI);
    errno = 0;
    EXPECT_EQ(fm_pow(0, 0), -HUGE_VAL);
    EXPECT_EQ(errno, EDOM);
    EXPECT_EQ(fm_pow(-2, 3), -8.0);
    errno = 0;
    fm_pow(-2, 0.5);
    EXPECT_EQ(errno, EDOM);
    errno = 0;
    EXPECT_EQ(fm_fmod(5.5, 0), 0.0);
    EXPECT_EQ(errno, EDOM);
    EXPECT_EQ(fm_fmod(-7, 3), -1.0);
    EXPECT_EQ(fm_fmod(7, -3), 1.0);
    EXPECT_EQ(fm_floor(-0.5), -1.0);
    EXPECT_TRUE(fm_ceil(-0.5) == 0 && !std::signbit(fm_ceil(-0.5)));
    EXPECT_EQ(fm_floor(1e300), 1e300);
    errno = 0;
    EXPECT_EQ(fm_ldexp(-1.0, 5000), HUGE_VAL);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(fm_ldexp(1.0, -2000), 0.0);
    errno = 0;
    EXPECT_EQ(fm_tan(1e9), -HUGE_VAL);
    EXPECT_EQ(errno, EDOM);
    EXPECT_EQ(fm_sinf(1e9f), -HUGE_VALF);
    EXPECT_EQ(fm_tanf(1e9f), -HUGE_VALF);
    EXPECT_EQ(fm_tanh(30), 1.0);
    EXPECT_EQ(fm_tanh(1e-11), 1e-11);
    EXPECT_EQ(fm_fmax(NAN, 2), 2.0);
    EXPECT_TRUE(std::isnan(fm_fmax(2, NAN)));
}

} // namespace
