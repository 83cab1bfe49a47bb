#!/usr/bin/env python3
"""Measures the accuracy of each coefficient set of targetlib/fastmath on its reduced interval.

Every approximation is evaluated as the C code evaluates it, operation by operation, in double
(Python floats) or in single precision (each result rounded to binary32), and compared with the
function computed to 40 digits in decimal arithmetic. Prints the largest relative error of each
set over an even grid of the interval and its end points.

    tools/fastmath_accuracy.py [intervals, default 200000]
"""
import math
import struct
import sys
from decimal import Decimal, getcontext

getcontext().prec = 40
D = Decimal


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


class F:
    """A binary32 number: every operation rounds its exact (double) result to binary32."""
    def __init__(self, v):
        self.v = f32(float(v.v if isinstance(v, F) else v))
    def _o(self, o):
        return o.v if isinstance(o, F) else f32(o)
    def __add__(self, o): return F(self.v + self._o(o))
    __radd__ = __add__
    def __sub__(self, o): return F(self.v - self._o(o))
    def __rsub__(self, o): return F(self._o(o) - self.v)
    def __mul__(self, o): return F(self.v * self._o(o))
    __rmul__ = __mul__
    def __truediv__(self, o): return F(self.v / self._o(o))
    def __rtruediv__(self, o): return F(self._o(o) / self.v)
    def __neg__(self): return F(-self.v)
    def __float__(self): return self.v


# ---- reference functions in decimal arithmetic
def d_exp(x): return D(x).exp()
def d_ln(x): return D(x).ln()
def d_sin(x):
    x = D(x); term = x; s = x; k = 1
    while abs(term) > D(10) ** -45:
        term = -term * x * x / ((2 * k) * (2 * k + 1)); s += term; k += 1
    return s
def d_cos(x):
    x = D(x); term = D(1); s = D(1); k = 1
    while abs(term) > D(10) ** -45:
        term = -term * x * x / ((2 * k - 1) * (2 * k)); s += term; k += 1
    return s
def d_tan(x): return d_sin(x) / d_cos(x)
def d_atan(x):
    x = D(x); term = x; s = x; k = 1
    while abs(term) > D(10) ** -45:
        term = -term * x * x; s += term / (2 * k + 1); k += 1
    return s
def d_asin(x):
    x = D(x)
    return d_atan(x / (1 - x * x).sqrt()) if abs(x) < D('0.6') else None
def d_sinh(x): e = d_exp(x); return (e - 1 / e) / 2
def d_tanh(x): e = d_exp(2 * D(x)); return (e - 1) / (e + 1)


def worst(name, interval, approx, reference, points, skip_zero=True):
    lo, hi = interval
    grid = [lo + (hi - lo) * i / points for i in range(points + 1)]
    if '(float)' in name:
        # The single-precision sets see binary32 arguments.
        grid = [f32(x) for x in grid]
    w = 0.0
    at = None
    for x in grid:
        if skip_zero and x == 0:
            continue
        a = D(float(approx(x)))
        r = reference(x)
        if r == 0:
            continue
        e = abs((a - r) / r)
        if e > w:
            w, at = float(e), x
    print('%-34s [%.6g, %.6g]  max relative error %.2e (at %.6g)' % (name, lo, hi, w, at))


# ---- the sets, as the C code evaluates them
def exp_core(g, T=float):
    g = T(g); z = g * g
    gp = g * ((T(1.6520330026827912e-5) * z + T(0.006943600015117929)) * z + T(0.25))
    q = (T(0.0004958628849054413) * z + T(0.05555386669690012)) * z + T(0.5)
    return (T(0.5) + gp / (q - gp)) * T(2)

LOG = (-64.12494342374558, 16.383943563021536, -0.7895611288749126,
       -769.4993210849487, 312.03222091924533, -35.66797773903465)
def log_core(f, T=float):
    P0, P1, P2, Q0, Q1, Q2 = (T(c) for c in LOG)
    f = T(f)
    if float(f) > 0.7071067811865476:
        znum = f - T(1.0); zden = f * T(0.5) + T(0.5); scale = 0
    else:
        znum = f - T(0.5); zden = znum * T(0.5) + T(0.5); scale = 1
    z = znum / zden; w = z * z
    r = z + z * w * ((P2 * w + P1) * w + P0) / (((w + Q2) * w + Q1) * w + Q0)
    return float(r) if not scale else float(r)  # r = ln(2f) when scaled

def log_ref(f):
    return d_ln(2 * f) if f <= 0.7071067811865476 else d_ln(f)

SIN = [2.7204790957888847e-15, -7.642917806891047e-13, 1.605893649037159e-10, -2.5052106798274583e-8,
       2.7557319210152756e-6, -1.984126984120184e-4, 0.008333333333333165, -0.16666666666666666]
def sin_poly(f):
    g = f * f; r = SIN[0]
    for c in SIN[1:]:
        r = c + g * r
    return f + f * g * r
SINF = [-2.5052106e-8, 2.7557319e-6, -0.0001984127, 0.008333334, -0.16666667]
def sin_polyf(f):
    f = F(f); g = f * f; r = F(SINF[0])
    for c in SINF[1:]:
        r = F(c) + g * r
    return f + f * g * r

TANP = (-0.13338350006421962, 0.003424887823589059, -1.7861707342254428e-5)
TANQ = (-0.46671683339755293, 0.025663832289440112, -3.1181531907010027e-4, 4.981943399378651e-7)
def tan_rat(f, T=float):
    f = T(f); g = f * f
    P1, P2, P3 = (T(c) for c in TANP); Q1, Q2, Q3, Q4 = (T(c) for c in TANQ)
    xnum = f + f * g * (P1 + g * (P2 + g * P3))
    xden = T(1.0) + g * (Q1 + g * (Q2 + g * (Q3 + g * Q4)))
    return xnum / xden

ASP = (-0.6967457344735065, 10.152522233806463, -39.68886299750488, 57.20822787789173, -27.368494524164255)
ASQ = (-23.823859153670238, 150.95270841030606, -381.8630336175015, 417.14430248260413, -164.2109671449856)
def asin_rat(y, T=float):
    y = T(y); g = y * y
    AP5, AP4, AP3, AP2, AP1 = (T(c) for c in ASP); AQ4, AQ3, AQ2, AQ1, AQ0 = (T(c) for c in ASQ)
    p = (((AP5 * g + AP4) * g + AP3) * g + AP2) * g + AP1
    q = ((((g + AQ4) * g + AQ3) * g + AQ2) * g + AQ1) * g + AQ0
    return y + y * g * p / q

ATP = (-0.8375829936815006, -8.494624035132068, -20.505855195861653, -13.688768894191927)
ATQ = (15.024001160028575, 59.57843614259735, 86.15734959713025, 41.06630668257578)
def atan_rat(f, T=float):
    f = T(f); g = f * f
    TP3, TP2, TP1, TP0 = (T(c) for c in ATP); TQ3, TQ2, TQ1, TQ0 = (T(c) for c in ATQ)
    p = ((TP3 * g + TP2) * g + TP1) * g + TP0
    q = (((g + TQ3) * g + TQ2) * g + TQ1) * g + TQ0
    return f + f * g * p / q

def sinh_rat(x):
    g = x * x
    p = ((-0.789661274173571 * g + -163.7579820263075) * g + -11563.521196851769) * g + -351812.8343017712
    q = ((g + -277.735231196507) * g + 36162.72310942184) * g + -2110877.0058106272
    return x + x * (g * p / q)
def sinh_polyf(x):
    x = F(x); g = x * x
    return x + x * g * (F(0.16666716) + g * (F(0.008330284) + g * F(0.00020372191)))

TH = (-0.9643749277722548, -99.22592967223608, -1613.4119023996227, 112.74474380534949, 2233.7720718962314,
      4840.235707198869)
def tanh_rat(x, T=float):
    HP2, HP1, HP0, HQ2, HQ1, HQ0 = (T(c) for c in TH)
    x = T(x); g = x * x
    return x + x * g * ((HP2 * g + HP1) * g + HP0) / (((g + HQ2) * g + HQ1) * g + HQ0)

def sqrt_start(f): return 0.41731 + 0.59016 * f
def cbrt_start(f): return (f * -0.46946116 + 1.072302) * f + 0.3812513


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 200000
    ln2h = math.log(2) / 2
    worst('exp core (double)', (-ln2h, ln2h), exp_core, d_exp, n, False)
    worst('exp core (float)', (-ln2h, ln2h), lambda g: exp_core(g, F), d_exp, n, False)
    worst('log core (double)', (0.5, 1.0), log_core, log_ref, n)
    worst('log core (float)', (0.5, 1.0), lambda f: log_core(f, F), log_ref, n)
    worst('sine polynomial (double)', (-math.pi / 2, math.pi / 2), sin_poly, d_sin, n)
    worst('sine polynomial (float)', (-math.pi / 2, math.pi / 2), sin_polyf, d_sin, n)
    worst('tangent rational (double)', (-math.pi / 4, math.pi / 4), tan_rat, d_tan, n)
    worst('tangent rational (float)', (-math.pi / 4, math.pi / 4), lambda f: tan_rat(f, F), d_tan, n)
    worst('arc sine rational (double)', (-0.5, 0.5), asin_rat, d_asin, n)
    worst('arc sine rational (float)', (-0.5, 0.5), lambda y: asin_rat(y, F), d_asin, n)
    r = 2 - math.sqrt(3)
    worst('arc tangent rational (double)', (-r, r), atan_rat, d_atan, n)
    worst('arc tangent rational (float)', (-r, r), lambda f: atan_rat(f, F), d_atan, n)
    worst('sinh rational (double)', (-1.0, 1.0), sinh_rat, d_sinh, n)
    worst('sinh polynomial (float)', (-1.0, 1.0), sinh_polyf, d_sinh, n)
    t = 0.5493061443340549
    worst('tanh rational (double)', (-t, t), tanh_rat, d_tanh, n)
    worst('tanh rational (float)', (-t, t), lambda x: tanh_rat(x, F), d_tanh, n)
    worst('square root start', (0.5, 1.0), sqrt_start, lambda f: D(f).sqrt(), n)
    worst('cube root start', (0.125, 1.0), cbrt_start, lambda f: D(f) ** (D(1) / 3), n)


if __name__ == '__main__':
    main()
