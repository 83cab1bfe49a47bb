/* The C maths library of target programs: the fast maths functions, and the few that come from
   the target's C library (fabs, frexpf, ldexpf and the rounding helpers). Domain errors give
   -HUGE_VAL and set errno to EDOM, range errors +HUGE_VAL with ERANGE. */
#ifndef _MATH_H_
#define _MATH_H_

#ifdef __cplusplus
extern "C" {
#endif

#define HUGE_VAL (__builtin_huge_val())
#define HUGE_VALF (__builtin_huge_valf())
#define INFINITY (__builtin_inff())
#define NAN (__builtin_nanf(""))
#define M_E 2.7182818284590452354
#define M_LN2 0.69314718055994530942
#define M_LN10 2.30258509299404568402
#define M_PI 3.14159265358979323846
#define M_PI_2 1.57079632679489661923
#define M_PI_4 0.78539816339744830962
#define M_SQRT2 1.41421356237309504880

#define isnan(x) __builtin_isnan(x)
#define isinf(x) __builtin_isinf(x)
#define isfinite(x) __builtin_isfinite(x)
#define signbit(x) __builtin_signbit(x)

double acos(double), asin(double), atan(double), atan2(double, double);
double cos(double), sin(double), tan(double);
double cosh(double), sinh(double), tanh(double);
double acosh(double), asinh(double), atanh(double);
double exp(double), log(double), log10(double), pow(double, double);
double sqrt(double), cbrt(double), hypot(double, double);
double ceil(double), floor(double), fmod(double, double), modf(double, double *);
double frexp(double, int *), ldexp(double, int), scalbn(double, int);
double fmax(double, double), fmin(double, double);

float acosf(float), asinf(float), atanf(float), atan2f(float, float);
float cosf(float), sinf(float), tanf(float);
float coshf(float), sinhf(float), tanhf(float);
float acoshf(float), asinhf(float), atanhf(float);
float expf(float), logf(float), log10f(float), powf(float, float);
float sqrtf(float), cbrtf(float), hypotf(float, float);
float fmodf(float, float), modff(float, float *), scalbnf(float, int);
float fmaxf(float, float), fminf(float, float);

double __poly_eval(const double *c, double x, int n);
double __poly1_eval(const double *c, double x, int n);
float __poly_evalf(const float *c, float x, int n);
float __poly1_evalf(const float *c, float x, int n);

/* From the target's C library. */
double fabs(double);
float fabsf(float);
float frexpf(float, int *);
float ldexpf(float, int);
double round(double), trunc(double);
float roundf(float), truncf(float), floorf(float), ceilf(float);

#ifdef __cplusplus
}
#endif
#endif
