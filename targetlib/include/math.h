/* The C maths library of target programs: the fast maths functions, and every other function of
   the target's C library. Domain errors give -HUGE_VAL and set errno to EDOM, range errors
   +HUGE_VAL with ERANGE. */
#ifndef _MATH_H_
#define _MATH_H_

#ifdef __cplusplus
extern "C" {
#endif

/* These expand to compiler constants, so they need no library call and can stand in static
   initialisers. */
#define HUGE_VAL (__builtin_huge_val())
#define HUGE_VALF (__builtin_huge_valf())
#define INFINITY (__builtin_inff())
/* A NaN compares unequal to everything, itself included, so x == NAN is false for every x; use
   isnan. */
#define NAN (__builtin_nanf(""))
/* Without a suffix these are doubles, so a float expression that uses one is computed in double
   unless the constant is cast. The digits go beyond double precision, leaving the rounding to the
   compiler. */
#define M_E 2.7182818284590452354
#define M_LN2 0.69314718055994530942
#define M_LN10 2.30258509299404568402
#define M_PI 3.14159265358979323846
#define M_PI_2 1.57079632679489661923
#define M_PI_4 0.78539816339744830962
#define M_SQRT2 1.41421356237309504880

#define M_LOG2E 1.4426950408889634074
/* Factor from natural to decimal logarithm: log(100) is about 4.60517, and times 0.434294 that
   gives 2. */
#define M_LOG10E 0.43429448190325182765
#define M_1_PI 0.31830988618379067154
/* This is 2 divided by pi, not 2 times pi; likewise M_2_SQRTPI is 2 divided by the square root of
   pi. */
#define M_2_PI 0.63661977236758134308
#define M_2_SQRTPI 1.12837916709551257390
#define M_SQRT1_2 0.70710678118654752440
#define HUGE_VALL (__builtin_huge_vall())

typedef float float_t;
typedef double double_t;

#define FP_NAN 0
#define FP_INFINITE 1
#define FP_ZERO 2
#define FP_SUBNORMAL 3
#define FP_NORMAL 4
/* One above the smallest int. Code that compares the result of ilogb(0) with it depends on the
   linked function returning this same value. */
#define FP_ILOGB0 (-__INT_MAX__)
#define FP_ILOGBNAN __INT_MAX__
#define MATH_ERRNO 1
#define MATH_ERREXCEPT 2
/* Errors are reported through errno alone: math_errhandling & MATH_ERREXCEPT is 0. Clear errno
   before a call whose error matters, since a successful call does not reset it. */
#define math_errhandling MATH_ERRNO

/* The builtin picks its result by position, and its order differs from the numeric order of the
   codes: zero comes last, so fpclassify(0.0) yields the fifth argument, FP_ZERO, which is 2. */
#define fpclassify(x) __builtin_fpclassify(FP_NAN, FP_INFINITE, FP_NORMAL, FP_SUBNORMAL, FP_ZERO, x)
#define isnan(x) __builtin_isnan(x)
#define isinf(x) __builtin_isinf(x)
#define isfinite(x) __builtin_isfinite(x)
#define isnormal(x) __builtin_isnormal(x)
/* Tells -0.0 from 0.0, which the comparison x < 0 cannot do. */
#define signbit(x) __builtin_signbit(x)
/* Unlike the plain operators, these comparisons raise no invalid exception for a quiet NaN; they
   give 0, and isunordered gives 1. */
#define isgreater(x, y) __builtin_isgreater(x, y)
#define isgreaterequal(x, y) __builtin_isgreaterequal(x, y)
#define isless(x, y) __builtin_isless(x, y)
#define islessequal(x, y) __builtin_islessequal(x, y)
#define islessgreater(x, y) __builtin_islessgreater(x, y)
#define isunordered(x, y) __builtin_isunordered(x, y)

/* The fast maths library has the common functions; the target's C library (newlib's maths
   library, linked after it) has every other one declared here. On ARM long double is double. */
double acos(double), asin(double), atan(double), atan2(double, double);
double cos(double), sin(double), tan(double);
double cosh(double), sinh(double), tanh(double);
double acosh(double), asinh(double), atanh(double);
/* expm1 and log1p keep the digits of tiny arguments: log1p(1e-20) is 1e-20, while 1 + 1e-20 rounds
   to 1 and its log is 0. */
double exp(double), exp2(double), expm1(double), log(double), log10(double), log1p(double), log2(double);
double logb(double), pow(double, double);
double sqrt(double), cbrt(double), hypot(double, double);
/* Halfway cases differ: round(2.5) is 3, away from zero, but rint(2.5) is 2 in the default
   rounding mode. For negatives, floor(-2.5) is -3 and trunc(-2.5) is -2. */
double ceil(double), floor(double), round(double), trunc(double), rint(double), nearbyint(double);
long lrint(double), lround(double);
long long llrint(double), llround(double);
/* fmod keeps the sign of the first argument, while remainder takes the nearest multiple: fmod(5,
   3) is 2, remainder(5, 3) is -1. */
double fmod(double, double), remainder(double, double), remquo(double, double, int *), modf(double, double *);
/* frexp splits off a fraction from 0.5 up to 1 and ldexp reverses it: 8 gives 0.5 with exponent 4. */
double frexp(double, int *), ldexp(double, int), scalbn(double, int), scalbln(double, long);
int ilogb(double);
double fabs(double), copysign(double, double), fdim(double, double), fma(double, double, double);
/* If one argument is a NaN, the other is returned. */
double fmax(double, double), fmin(double, double);
double nan(const char *), nextafter(double, double), nexttoward(double, long double);
double erf(double), erfc(double), lgamma(double), tgamma(double);

/* There are no C++ overloads here: sin on a float computes in double, so the float version has to
   be called by its f name. */
float acosf(float), asinf(float), atanf(float), atan2f(float, float);
float cosf(float), sinf(float), tanf(float);
float coshf(float), sinhf(float), tanhf(float);
float acoshf(float), asinhf(float), atanhf(float);
float expf(float), exp2f(float), expm1f(float), logf(float), log10f(float), log1pf(float), log2f(float);
float logbf(float), powf(float, float);
float sqrtf(float), cbrtf(float), hypotf(float, float);
float ceilf(float), floorf(float), roundf(float), truncf(float), rintf(float), nearbyintf(float);
long lrintf(float), lroundf(float);
long long llrintf(float), llroundf(float);
float fmodf(float, float), remainderf(float, float), remquof(float, float, int *), modff(float, float *);
float frexpf(float, int *), ldexpf(float, int), scalbnf(float, int), scalblnf(float, long);
int ilogbf(float);
float fabsf(float), copysignf(float, float), fdimf(float, float), fmaf(float, float, float);
float fmaxf(float, float), fminf(float, float);
float nanf(const char *), nextafterf(float, float), nexttowardf(float, long double);
float erff(float), erfcf(float), lgammaf(float), tgammaf(float);

/* With long double the same as double these add no precision, yet they are separate symbols for
   the linker. */
long double acosl(long double), asinl(long double), atanl(long double), atan2l(long double, long double);
long double cosl(long double), sinl(long double), tanl(long double);
long double coshl(long double), sinhl(long double), tanhl(long double);
long double acoshl(long double), asinhl(long double), atanhl(long double);
long double expl(long double), exp2l(long double), expm1l(long double), logl(long double);
long double log10l(long double), log1pl(long double), log2l(long double), logbl(long double);
long double powl(long double, long double), sqrtl(long double), cbrtl(long double);
long double hypotl(long double, long double);
long double ceill(long double), floorl(long double), roundl(long double), truncl(long double);
long double rintl(long double), nearbyintl(long double);
long lrintl(long double), lroundl(long double);
long long llrintl(long double), llroundl(long double);
long double fmodl(long double, long double), remainderl(long double, long double);
long double remquol(long double, long double, int *), modfl(long double, long double *);
long double frexpl(long double, int *), ldexpl(long double, int), scalbnl(long double, int);
long double scalblnl(long double, long);
int ilogbl(long double);
long double fabsl(long double), copysignl(long double, long double), fdiml(long double, long double);
long double fmal(long double, long double, long double), fmaxl(long double, long double);
long double fminl(long double, long double), nanl(const char *), nextafterl(long double, long double);
long double nexttowardl(long double, long double);
long double erfl(long double), erfcl(long double), lgammal(long double), tgammal(long double);

/* Besides the standard, from the target's C library. */
double j0(double), j1(double), jn(int, double), y0(double), y1(double), yn(int, double);
float j0f(float), j1f(float), jnf(int, float), y0f(float), y1f(float), ynf(int, float);
/* drem is another name for remainder. scalb takes its exponent as a double, where scalbn takes an
   int. */
double exp10(double), pow10(double), drem(double, double), significand(double), scalb(double, double);
float exp10f(float), pow10f(float), dremf(float, float), significandf(float), scalbf(float, float);
/* The _r forms store the sign of the gamma function through the pointer instead of in a global, so
   they suit threaded code. */
double gamma(double), lgamma_r(double, int *), gamma_r(double, int *);
float gammaf(float), lgammaf_r(float, int *), gammaf_r(float, int *);
int finite(double), finitef(float);
/* The sine goes to the first pointer, the cosine to the second: an angle of 0 stores 0 and then 1. */
void sincos(double, double *, double *);
void sincosf(float, float *, float *);

double __poly_eval(const double *c, double x, int n);
double __poly1_eval(const double *c, double x, int n);
float __poly_evalf(const float *c, float x, int n);
float __poly1_evalf(const float *c, float x, int n);

#ifdef __cplusplus
}
#endif
#endif
