/*
 * Dumps the raw argument bytes of two variadic calls beside the text vsnprintf makes of them, so
 * main must pass values that match format in order and type.
 */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

static const char format[] = "%d|%f|%lld|%c|%g|%x|%lld|%e";

static void show(va_list ap)
{
    /* Takes the first pointer-sized word of ap as the address to dump, which is the argument area
       where va_list is a plain pointer. */
    const unsigned char *p = (const unsigned char *)*(void **)&ap;
    char text[256];
    va_list copy;
    va_copy(copy, ap);
    vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
    printf("ADDR %08lx\nBYTES", (unsigned long)p);
    for (int i = 0; i < 64; ++i)
        printf(" %02x", p[i]);
    printf("\nTEXT %s\n", text);
}

static void one(int n, ...)
{
    va_list ap;
    va_start(ap, n);
    show(ap);
    va_end(ap);
}

static void two(int n, int m, ...)
{
    va_list ap;
    va_start(ap, m);
    show(ap);
    va_end(ap);
}

int main(void)
{
    one(0, -12, 1.5, 3LL << 33, 'c', 2.25e10, 0xbeef, -5LL, 6.5);
    two(0, 0, 7, 0.125, -(1LL << 40), 'z', 1e-3, 0x1234, 99LL, -2.5);
    return 0;
}
