/* Shared pieces of the fast maths library: encodings, the reduction constants and the cores.

   Each coefficient set says in one line where it comes from, on which interval it is used and its
   largest relative error there as evaluated in the precision that uses it. "Cody & Waite" is
   W. J. Cody and W. Waite, Software Manual for the Elementary Functions (Prentice-Hall, 1980);
   the errors are the largest that tools/fastmath_accuracy.py finds on an even grid of 200001
   points of the interval, against 40-digit decimal arithmetic. */
#ifndef FASTMATH_H
#define FASTMATH_H

#include <errno.h>
#include <math.h>

typedef unsigned int fm_u32;
typedef unsigned long long fm_u64;

static inline fm_u64 fm_bits(double x) { union { double d; fm_u64 u; } v = {x}; return v.u; }
static inline double fm_double(fm_u64 u) { union { fm_u64 u; double d; } v = {u}; return v.d; }
static inline fm_u32 fm_bitsf(float x) { union { float f; fm_u32 u; } v = {x}; return v.u; }
static inline float fm_float(fm_u32 u) { union { fm_u32 u; float f; } v = {u}; return v.f; }

extern const fm_u64 __float64_infinity;
extern const fm_u64 __float64_nan;
extern const fm_u32 __float32_infinity;

#define FM_INF fm_double(0x7FF0000000000000ull)
#define FM_NAN fm_double(0x7FF8000000000000ull)
#define FM_INFF fm_float(0x7F800000u)

/* Errors: the C library's own numbers, from the errno.h the library is compiled against. */
#define FM_DOMAIN() (errno = EDOM)
#define FM_RANGE() (errno = ERANGE)

/* ln 2 = C1 - C2, C1 exact in few bits. */
#define FM_LN2_C1 0.693359375
#define FM_LN2_C2 2.1219444005469057e-4
#define FM_LN2 0.6931471805599453
#define FM_INV_LN2 1.4426950408889634
#define FM_EXP_MAX 709.782712893384
#define FM_EXP_MIN (-708.3964185322641)
#define FM_EXPF_MAX 88.7228f
#define FM_EXPF_MIN (-87.33655f)
#define FM_PI 3.141592653589793
#define FM_PI_2 1.5707963267948966
#define FM_INV_PI 0.3183098861837907
#define FM_SQRT_HALF 0.7071067811865476

/* x scaled by 2^n through the exponent field; 0 when the exponent leaves the normal range
   downward, infinity (with a range error) upward. */
double __fm_scale(double x, int n);
float __fm_scalef(float x, int n);

/* The exponential core for x within the bounds, and the logarithm core for x > 0. */
double __fm_exp_core(double x);
float __fm_expf_core(float x);
double __fm_log_core(double x);
float __fm_logf_core(float x);

double __sincos(double x, double y, int sign, int cosflag);
float __sincosf(float x, float y, int sign, int cosflag);
double __asinacos(double x, int which);
float __asinacosf(float x, int which);

#endif
