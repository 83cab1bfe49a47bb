/* The floating-point builds of the formatted output routine that a link binds to __vfprintf:
   "float_long", "float_long_long" and "double_long_long". They are newlib's full formatter
   (every integer length, %e %f %g %a with width and precision), formatting into memory as
   vsnprintf does. */
#include <stdarg.h>
#include <stddef.h>

int vsnprintf(char *buf, size_t size, const char *fmt, va_list ap);

int __vfprintf_double_long_long(char *buf, size_t size, const char *fmt, va_list ap)
{
    return vsnprintf(buf, size, fmt, ap);
}

int __vfprintf_float_long(char *, size_t, const char *, va_list) __attribute__((alias("__vfprintf_double_long_long")));
int __vfprintf_float_long_long(char *, size_t, const char *, va_list)
    __attribute__((alias("__vfprintf_double_long_long")));
