/* What a typical program needs of the C library beyond the console: the heap, formatting and
   scanning in memory, number conversion, the compiler's limits, the C99 maths functions and
   exit after output. */
#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Goes through a va_list so that vsnprintf is exercised as well as the direct calls. */
static int format(char *buf, size_t size, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const int n = vsnprintf(buf, size, fmt, ap);
    va_end(ap);
    return n;
}

int main(void)
{
    char buf[64];
    char *p = malloc(100);
    if (!p)
        return 3;
    strcpy(p, "heap");
    sprintf(buf, "%s %d %.3f", p, 12, 1.5);
    puts(buf);
    /* The full text "abcdef-ghij" has 11 characters, so n is 11 although buf holds only the seven
       that fit before the terminator, "abcdef-". */
    int n = snprintf(buf, 8, "%s-%s", "abcdef", "ghij");
    printf("%d %s\n", n, buf);
    n = format(buf, sizeof buf, "%05d|%-4s|%x", 42, "ab", 255u);
    printf("%d %s\n", n, buf);
    int a = 0;
    char word[16];
    /* The width 15 leaves room for the terminator in word[16]. */
    if (sscanf("34 word", "%d %15s", &a, word) != 2)
        return 4;
    printf("%d %s\n", a, word);
    printf("%.4f %.2f %ld\n", strtod("2.71828xyz", NULL), atof("-0.5"), strtol("-77", NULL, 10));
    free(p);
    errno = 0;
    /* Asks for 1 GiB to see how the heap refuses a request; errno was cleared so that ENOMEM can
       only come from here. */
    void *big = malloc(1u << 30);
    printf("big %s %s\n", big ? "allocated" : "null", errno == ENOMEM ? "ENOMEM" : "other");
    char *q = calloc(16, 4);
    /* Index 63 is the last byte of the 16 * 4 block, so it shows that zeroing reaches the end. */
    printf("calloc %s %d\n", q ? "ok" : "null", q ? q[63] : -1);
    printf("%d %lld %d %lu\n", INT_MAX, LLONG_MIN, CHAR_BIT, ULONG_MAX);
    /* Halfway cases tell the rounding rules apart: rint(2.5) gives 2 and nearbyint(3.5) gives 4,
       to even, while lround(2.5) gives 3, away from zero. */
    printf("%g %g %ld %ld %g %g %g\n", rint(2.5), nearbyint(3.5), lrint(-2.5), lround(2.5), fma(2, 3, 4),
           (double)fmaf(1.5f, 2, 0.25f), copysign(3, -1));
    printf("%.10g %.10g %.10g %.10g %.10g %.10g %g %g\n", expm1(1e-5), log1p(1e-5), log2(10), exp2(0.5), erf(0.5),
           tgamma(5.5), remainder(7, 2), fdim(5, 2));
    /* Without a newline the text can still sit in the stdout buffer, so its appearance depends on
       exit flushing it. */
    printf("exit follows");
    exit(5);
}
