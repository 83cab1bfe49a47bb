/* Polynomial evaluation for the rest of the target C library. */
#include "fastmath.h"

/* Sums c[0] x + c[1] x^2 + ... + c[n-1] x^n, without a constant term; n must be at least 1. For c
   = {2, 3}, x = 2: 6, then (2 + 6) * 2 = 16. */
double __poly_eval(const double *c, double x, int n)
{
    double r = x * c[n - 1];
    for (int i = n - 2; i >= 0; i--)
        r = (c[i] + r) * x;
    return r;
}

/* Here x^n has an implied coefficient of 1 and c[0] is the constant: the same input gives (2 + 3)
   * 2 + 2 = 12. */
double __poly1_eval(const double *c, double x, int n)
{
    double r = x;
    for (int i = n - 1; i >= 1; i--)
        r = (r + c[i]) * x;
    return r + c[0];
}

float __poly_evalf(const float *c, float x, int n)
{
    float r = x * c[n - 1];
    for (int i = n - 2; i >= 0; i--)
        r = (c[i] + r) * x;
    return r;
}

float __poly1_evalf(const float *c, float x, int n)
{
    float r = x;
    for (int i = n - 1; i >= 1; i--)
        r = (r + c[i]) * x;
    return r + c[0];
}
