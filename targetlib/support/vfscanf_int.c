/* The integer builds of the formatted input routine that a link binds to __vfscanf (the
   project's scanf settings choose the build, the link defines __vfscanf as
   __vfscanf_<variant>): "int", "long" and "long_long", each also with character-group matching
   ("_cc"). All of them are newlib's integer-only scanner, which converts every integer length
   and %[...] and no floating point. The routine scans a string as vsscanf does and returns the
   number of values stored, or EOF when the input ends before the first conversion. */
#include <stdarg.h>

int vsiscanf(const char *s, const char *fmt, va_list ap);

int __vfscanf_int(const char *s, const char *fmt, va_list ap) { return vsiscanf(s, fmt, ap); }

int __vfscanf_int_cc(const char *, const char *, va_list) __attribute__((alias("__vfscanf_int")));
int __vfscanf_long(const char *, const char *, va_list) __attribute__((alias("__vfscanf_int")));
int __vfscanf_long_cc(const char *, const char *, va_list) __attribute__((alias("__vfscanf_int")));
int __vfscanf_long_long(const char *, const char *, va_list) __attribute__((alias("__vfscanf_int")));
int __vfscanf_long_long_cc(const char *, const char *, va_list) __attribute__((alias("__vfscanf_int")));
