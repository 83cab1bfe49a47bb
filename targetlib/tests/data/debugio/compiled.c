/* Compiled code over the library: soft-float comparisons the compiler emits, and a request over
   the breakpoint transport. */
#include <debugio.h>
#include <errno.h>
#include <math.h>

/* Volatile keeps the stores to results, and makes the compiler load the NaNs at run time instead
   of folding the comparisons. */
volatile int results[10];
volatile float fnan;
volatile double dnan;

int __attribute__((noinline)) notself(float x) { return x != x; }
int __attribute__((noinline)) equal(double a, double b) { return a == b; }
int __attribute__((noinline)) less(float a, float b) { return a < b; }

/* Spins at a fixed symbol, giving a debugger a place to stop once the results are written. */
void __attribute__((noinline)) finished(void) { for (;;) {} }

void run(void)
{
    union { unsigned u; float f; } n = {0x7FC00000u};
    union { unsigned long long u; double d; } m = {0x7FF8000000000000ull};
    fnan = n.f;
    dnan = m.d;
    results[0] = notself(fnan);
    results[1] = notself(1.0f);
    results[2] = equal(dnan, 1.0);
    results[3] = equal(2.0, 2.0);
    results[4] = less(fnan, 1.0f);
    results[5] = debug_putchar('Z');
    results[6] = debug_fclose((DEBUG_FILE)9);
    errno = 0;
    sqrt(-4.0);
    results[7] = errno;
    errno = 0;
    /* The largest finite double is about e^709.78, so 710 overflows. Errno is cleared first
       because library functions don't reset it. */
    exp(710.0);
    results[8] = errno;
    finished();
}
