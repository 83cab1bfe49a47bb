/* The integer builds of the formatted output routine that a link binds to __vfprintf (the
   project's printf settings choose the build, the link defines __vfprintf as
   __vfprintf_<variant>): "int", "long" and "long_long", and the same three for programs that
   need no width or precision ("_nwp"). All of them are newlib's integer-only formatter, which
   converts every integer length with width and precision, and no floating point: a program
   that binds one of them does not link the floating-point conversions. The routine formats into memory as vsnprintf does
   and returns the length of the full result. */
#include <stdarg.h>
#include <stddef.h>

int vsniprintf(char *buf, size_t size, const char *fmt, va_list ap);

int __vfprintf_int(char *buf, size_t size, const char *fmt, va_list ap) { return vsniprintf(buf, size, fmt, ap); }

int __vfprintf_int_nwp(char *, size_t, const char *, va_list) __attribute__((alias("__vfprintf_int")));
int __vfprintf_long(char *, size_t, const char *, va_list) __attribute__((alias("__vfprintf_int")));
int __vfprintf_long_nwp(char *, size_t, const char *, va_list) __attribute__((alias("__vfprintf_int")));
int __vfprintf_long_long(char *, size_t, const char *, va_list) __attribute__((alias("__vfprintf_int")));
int __vfprintf_long_long_nwp(char *, size_t, const char *, va_list) __attribute__((alias("__vfprintf_int")));
