/* What a typical program needs of the C library beyond the console: the heap, formatting and
   scanning in memory, number conversion and exit after buffered output. */
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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
    int n = snprintf(buf, 8, "%s-%s", "abcdef", "ghij");
    printf("%d %s\n", n, buf);
    n = format(buf, sizeof buf, "%05d|%-4s|%x", 42, "ab", 255u);
    printf("%d %s\n", n, buf);
    int a = 0;
    char word[16];
    if (sscanf("34 word", "%d %15s", &a, word) != 2)
        return 4;
    printf("%d %s\n", a, word);
    printf("%.4f %.2f %ld\n", strtod("2.71828xyz", NULL), atof("-0.5"), strtol("-77", NULL, 10));
    free(p);
    errno = 0;
    void *big = malloc(1u << 30);
    printf("big %s %s\n", big ? "allocated" : "null", errno == ENOMEM ? "ENOMEM" : "other");
    char *q = calloc(16, 4);
    printf("calloc %s %d\n", q ? "ok" : "null", q ? q[63] : -1);
    printf("exit follows");
    exit(5);
}
