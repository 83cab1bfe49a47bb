/* Arc sine, arc cosine and arc tangent. */
#include "fastmath.h"

/* The angles added back after the reductions: 0, pi/6, pi/2, pi/3; 0, pi/4; pi/2, pi/4 (rounded). */
const double atan_a[4] = {0.0, 0.5235987755982989, 1.5707963267948966, 1.0471975511965979};
const float atanf_a[4] = {0.0f, 0.5235987755982989f, 1.5707963267948966f, 1.0471975511965979f};
/* Offsets are stored halved and added twice: pi/2 goes in as pi/4 + pi/4, pi as pi/2 + pi/2. The
   index is which, flipped when the argument was reduced. */
const double __asinacos_a[2] = {0.0, 0.7853981633974483};
const double __asinacos_b[2] = {1.5707963267948966, 0.7853981633974483};
const float __asinacosf_a[2] = {0.0f, 0.7853981633974483f};
const float __asinacosf_b[2] = {1.5707963267948966f, 0.7853981633974483f};

/* Cody & Waite asin y, y in [-1/2, 1/2]: error < 1.3e-16 (in float, < 6.7e-8). */
#define AP5 -0.6967457344735065
#define AP4 10.152522233806463
#define AP3 -39.68886299750488
#define AP2 57.20822787789173
#define AP1 -27.368494524164255
#define AQ4 -23.823859153670238
#define AQ3 150.95270841030606
#define AQ2 -381.8630336175015
#define AQ1 417.14430248260413
#define AQ0 -164.2109671449856

/* which = 0 gives the arc sine, 1 the arc cosine. Both take the arc sine of a value no larger than
   1/2 from one rational function; i and the sign of x then pick the offset. A NaN fails the
   comparisons and comes out through the sums. */
double __asinacos(double x, int which)
{
    double y = fabs(x);
    int i = which;
    /* Below this bound the next series term, y * y / 6 relative to y, is far under rounding, so y
       serves as its own arc sine. */
    if (y >= 1e-10) {
        double g;
        if (y > 1) {
            FM_DOMAIN();
            return -FM_INF;
        }
        if (y > 0.5) {
            i = 1 - which;
            /* From asin y = pi/2 - 2 asin(sqrt((1 - y)/2)), which keeps g within the fitted
               interval. For y = 0.75, g = 0.125 and y becomes -0.7071; the fraction turns that
               into -0.7227, and asin returns 1.5708 - 0.7227 = 0.8481. */
            g = (0.5 - y + 0.5) * 0.5;
            y = -2 * sqrt(g);
        } else {
            g = y * y;
        }
        double p = (((AP5 * g + AP4) * g + AP3) * g + AP2) * g + AP1;
        double q = ((((g + AQ4) * g + AQ3) * g + AQ2) * g + AQ1) * g + AQ0;
        y = y + y * g * p / q;
    }
    if (which == 0) {
        double r = __asinacos_a[i] + (__asinacos_a[i] + y);
        return x < 0 ? -r : r;
    }
    /* The arc cosine of a negative x is pi/2 + asin |x|, or pi - 2 asin(sqrt g) after the
       reduction, where y is already negative. */
    if (x < 0)
        return __asinacos_b[i] + (__asinacos_b[i] + y);
    return __asinacos_a[i] + (__asinacos_a[i] - y);
}

float __asinacosf(float x, int which)
{
    float y = fabsf(x);
    int i = which;
    if (y >= 1e-10f) {
        float g;
        if (y > 1) {
            FM_DOMAIN();
            return -FM_INFF;
        }
        if (y > 0.5f) {
            i = 1 - which;
            g = (0.5f - y + 0.5f) * 0.5f;
            y = -2 * sqrtf(g);
        } else {
            g = y * y;
        }
        /* The casts keep the evaluation in float; the bare constants would promote it to double. */
        float p = ((((float)AP5 * g + (float)AP4) * g + (float)AP3) * g + (float)AP2) * g + (float)AP1;
        float q = (((((g + (float)AQ4) * g + (float)AQ3) * g + (float)AQ2) * g + (float)AQ1) * g) + (float)AQ0;
        y = y + y * g * p / q;
    }
    if (which == 0) {
        float r = __asinacosf_a[i] + (__asinacosf_a[i] + y);
        return x < 0 ? -r : r;
    }
    if (x < 0)
        return __asinacosf_b[i] + (__asinacosf_b[i] + y);
    return __asinacosf_a[i] + (__asinacosf_a[i] - y);
}

double asin(double x) { return __asinacos(x, 0); }
double acos(double x) { return __asinacos(x, 1); }
float asinf(float x) { return __asinacosf(x, 0); }
float acosf(float x) { return __asinacosf(x, 1); }

/* Cody & Waite atan f, |f| <= 2 - sqrt 3: error < 1.2e-16 (in float, < 6.3e-8). */
#define TP3 -0.8375829936815006
#define TP2 -8.494624035132068
#define TP1 -20.505855195861653
#define TP0 -13.688768894191927
#define TQ3 15.024001160028575
#define TQ2 59.57843614259735
#define TQ1 86.15734959713025
#define TQ0 41.06630668257578
#define SQRT3 1.7320508075688772
#define TWO_MINUS_SQRT3 0.2679491924311227

double atan(double x)
{
    double f = fabs(x);
    int n = 0;
    /* n records the reductions and indexes atan_a: 2 for the reciprocal, 1 more for the shift by
       pi/6. For x = 2, f goes to 0.5, then to -0.0600 with n = 3, and the result is 0.0600 + pi/3
       = 1.1071. */
    if (f > 1) {
        f = 1 / f;
        n = 2;
    }
    if (f > TWO_MINUS_SQRT3) {
        /* This is (f sqrt 3 - 1)/(f + sqrt 3), the tangent of atan f - pi/6, with f sqrt 3 split
           into f (sqrt 3 - 1) + f and the 1 subtracted in halves. */
        f = ((f * (SQRT3 - 1) - 0.5) - 0.5 + f) / (f + SQRT3);
        n++;
    }
    if (fabs(f) > 1e-10) {
        double g = f * f;
        double p = ((TP3 * g + TP2) * g + TP1) * g + TP0;
        double q = (((g + TQ3) * g + TQ2) * g + TQ1) * g + TQ0;
        f = f + f * g * p / q;
    }
    /* After a reciprocal the angle is pi/2 - atan(1/f), so the reduced part is subtracted; with
       the shift as well, pi/2 - pi/6 leaves the pi/3 in atan_a[3]. */
    if (n > 1)
        f = -f;
    f += atan_a[n];
    return x < 0 ? -f : f;
}

float atanf(float x)
{
    float f = fabsf(x);
    int n = 0;
    if (f > 1) {
        f = 1 / f;
        n = 2;
    }
    if (f > (float)TWO_MINUS_SQRT3) {
        f = ((f * (float)(SQRT3 - 1) - 0.5f) - 0.5f + f) / (f + (float)SQRT3);
        n++;
    }
    if (fabsf(f) > 1e-10f) {
        float g = f * f;
        float p = (((float)TP3 * g + (float)TP2) * g + (float)TP1) * g + (float)TP0;
        float q = (((g + (float)TQ3) * g + (float)TQ2) * g + (float)TQ1) * g + (float)TQ0;
        f = f + f * g * p / q;
    }
    if (n > 1)
        f = -f;
    f += atanf_a[n];
    return x < 0 ? -f : f;
}

double atan2(double y, double x)
{
    if (x == 0 && y == 0) {
        FM_DOMAIN();
        return -FM_INF;
    }
    /* Settles quotients beyond about 1e20, x = 0 included, before y / x could divide by zero or
       overflow. */
    if (fabs(y) > fabs(x) && fabs(x / y) < 1e-20)
        return y < 0 ? -FM_PI_2 : FM_PI_2;
    double a = atan(y / x);
    /* The quotient cannot tell opposite quadrants apart. With x < 0, a positive a means y was
       negative: (-1, -1) gives pi/4 - pi = -3pi/4, while (1, -1) gives -pi/4 + pi = 3pi/4. */
    if (x < 0)
        a = a > 0 ? a - FM_PI : a + FM_PI;
    return a;
}

float atan2f(float y, float x)
{
    if (x == 0 && y == 0) {
        FM_DOMAIN();
        return -FM_INFF;
    }
    if (fabsf(y) > fabsf(x) && fabsf(x / y) < 1e-20f)
        return y < 0 ? -(float)FM_PI_2 : (float)FM_PI_2;
    float a = atanf(y / x);
    if (x < 0)
        a = a > 0 ? a - (float)FM_PI : a + (float)FM_PI;
    return a;
}
