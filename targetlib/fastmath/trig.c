/* Sine, cosine and tangent: reduction by pi (pi/2 for the tangent) in two parts, then odd
   polynomials or a rational form. */
#include "fastmath.h"

/* Subtracts a multiple of pi (pi/2 for the tangent) from the argument, evaluates a polynomial or a
   ratio in the square of what is left, and lets the parity of the multiple pick the sign or, for
   the tangent, the reciprocal. sinf and cosf go through __sincosf, while sin and cos reduce for
   themselves and call sin_poly. PI_A - PI_B is pi; PI_A is 3217/1024, so xn * PI_A is exact for
   moderate xn and the subtraction from x cancels cleanly. */
#define PI_A 3.1416015625
#define PI_B 8.908910206761538e-6

/* Cody & Waite sin f, f in [-pi/2, pi/2]: error < 2.2e-16. */
static double sin_poly(double f)
{
    double g = f * f;
    double r = 2.7204790957888847e-15;
    r = -7.642917806891047e-13 + g * r;
    r = 1.605893649037159e-10 + g * r;
    r = -2.5052106798274583e-8 + g * r;
    r = 2.7557319210152756e-6 + g * r;
    r = -1.984126984120184e-4 + g * r;
    r = 0.008333333333333165 + g * r;
    r = -0.16666666666666666 + g * r;
    /* f is added last and whole, so rounding errors in r reach only the small correction term. */
    return f + f * g * r;
}

/* Taylor coefficients of sine up to f^11 (float), sin f, f in [-pi/2, pi/2]: error < 1.6e-7. */
static float sin_polyf(float f)
{
    float g = f * f;
    float r = -2.5052106e-8f;
    r = 2.7557319e-6f + g * r;
    r = -0.0001984127f + g * r;
    r = 0.008333334f + g * r;
    r = -0.16666667f + g * r;
    return f + f * g * r;
}

/* y selects the multiple of pi and x is the value reduced by it. For a cosine, y must already
   include pi/2, as in cosf. */
double __sincos(double x, double y, int sign, int cosflag)
{
    if (y >= 1e9) {
        FM_DOMAIN();
        return -FM_INF;
    }
    /* Truncation after adding pi/2 rounds y / pi to nearest. For x = y = 3, n is 1, f is 3 - pi =
       -0.1416, and the odd n turns -0.1411 into 0.1411. */
    int n = (int)((y + FM_PI_2) * FM_INV_PI);
    double xn = n;
    /* n was counted on x + pi/2, so half a multiple less makes f equal x + pi/2 - n * pi. */
    if (cosflag)
        xn -= 0.5;
    double f = (x - xn * PI_A) + xn * PI_B;
    if (fabs(f) >= 1e-10)
        f = sin_poly(f);
    if (n & 1)
        sign = -sign;
    return sign < 0 ? -f : f;
}

float __sincosf(float x, float y, int sign, int cosflag)
{
    if (y >= 1e9f) {
        FM_DOMAIN();
        return -FM_INFF;
    }
    int n = (int)((y + (float)FM_PI_2) * (float)FM_INV_PI);
    float xn = (float)n;
    if (cosflag)
        xn -= 0.5f;
    float f = (x - xn * (float)PI_A) + xn * (float)PI_B;
    if (fabsf(f) >= 1e-10f)
        f = sin_polyf(f);
    if (n & 1)
        sign = -sign;
    return sign < 0 ? -f : f;
}

float sinf(float x) { return __sincosf(fabsf(x), fabsf(x), x < 0 ? -1 : 1, 0); }
float cosf(float x) { return __sincosf(fabsf(x), fabsf(x) + (float)FM_PI_2, 1, 1); }

double sin(double x)
{
    double y = fabs(x);
    int odd = 0;
    /* Up to this bound y already lies in the polynomial's range and is used unreduced. */
    if (y > 1.5707963) {
        int n = (int)(y * FM_INV_PI + 0.5);
        double xn = n;
        y = (y - xn * PI_A) + xn * PI_B;
        odd = n & 1;
    }
    double r = sin_poly(y);
    if (odd)
        r = -r;
    return x < 0 ? -r : r;
}

double cos(double x)
{
    double y = fabs(x);
    /* This is y / pi + 1 truncated, so y - (n - 0.5) * pi falls within pi/2 of zero. For y = 1, n
       is 1, f is -0.5708, and the negated sine is 0.5403. */
    int n = (int)((y + FM_PI) * FM_INV_PI);
    double xn = n - 0.5;
    double f = (y - xn * PI_A) + xn * PI_B;
    double r = sin_poly(f);
    return n & 1 ? -r : r;
}

/* Cody & Waite tan f, f in [-pi/4, pi/4]: error < 2.8e-16 (in float, < 1.5e-7). */
#define TP1 -0.13338350006421962
#define TP2 0.003424887823589059
#define TP3 -1.7861707342254428e-5
#define TQ1 -0.46671683339755293
#define TQ2 0.025663832289440112
#define TQ3 -3.1181531907010027e-4
#define TQ4 4.981943399378651e-7

double tan(double x)
{
    double y = fabs(x);
    if (y >= 1e9) {
        FM_DOMAIN();
        return -FM_INF;
    }
    int n = (int)((2 * y + FM_PI_2) / FM_PI);
    if (x < 0)
        n = -n;
    double xn = n;
    double f = (x - xn * 1.57080078125) + xn * 4.454455103380769e-6;
    double xnum = f, xden = 1.0;
    if (fabs(f) > 1e-10) {
        double g = f * f;
        xnum = f + f * g * (TP1 + g * (TP2 + g * TP3));
        xden = 1.0 + g * (TQ1 + g * (TQ2 + g * (TQ3 + g * TQ4)));
    }
    /* tan(f + pi/2) is -1 / tan f, so an odd n inverts the ratio with a single division. */
    return n & 1 ? -xden / xnum : xnum / xden;
}

float tanf(float x)
{
    float y = fabsf(x);
    if (y >= 1e9f) {
        FM_DOMAIN();
        return -FM_INFF;
    }
    int n = (int)((2 * y + (float)FM_PI_2) / (float)FM_PI);
    if (x < 0)
        n = -n;
    float xn = (float)n;
    float f = (x - xn * 1.57080078125f) + xn * 4.454455103380769e-6f;
    float xnum = f, xden = 1.0f;
    if (fabsf(f) > 1e-10f) {
        float g = f * f;
        xnum = f + f * g * ((float)TP1 + g * ((float)TP2 + g * (float)TP3));
        xden = 1.0f + g * ((float)TQ1 + g * ((float)TQ2 + g * ((float)TQ3 + g * (float)TQ4)));
    }
    return n & 1 ? -xden / xnum : xnum / xden;
}
