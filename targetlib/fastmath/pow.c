/* Powers: integral exponents by square-and-multiply, others through the logarithm. */
#include "fastmath.h"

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
    if (fabs(power) < 2147483648.0 && power == (double)(int)power) {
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
    if (base < 0) {
        FM_DOMAIN();
        return -FM_INF;
    }
    double r = power * log(base);
    if (r > FM_EXP_MAX) {
        FM_RANGE();
        return FM_INF;
    }
    if (r < FM_EXP_MIN)
        return 0.0;
    if (fabs(r) < 1e-20)
        return 1.0;
    return __fm_exp_core(r);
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
    if (fabsf(power) < 2147483648.0f && power == (float)(int)power) {
        int n = (int)power;
        if (n < 0) {
            base = 1 / base;
            n = -n;
        }
        float r = 1.0f;
        while (n) {
            if (n & 1)
                r *= base;
            base *= base;
            n >>= 1;
        }
        return r;
    }
    if (base < 0) {
        FM_DOMAIN();
        return -FM_INFF;
    }
    float r = power * logf(base);
    if (r > FM_EXPF_MAX) {
        FM_RANGE();
        return FM_INFF;
    }
    if (r < FM_EXPF_MIN)
        return 0.0f;
    if (fabsf(r) < 1e-20f)
        return 1.0f;
    return __fm_expf_core(r);
}
