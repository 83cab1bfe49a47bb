/* The floating-point builds of the formatted input routine that a link binds to __vfscanf:
   "float_long", "float_long_long" and "double_long_long", each also with character-group
   matching ("_cc"). They are newlib's full scanner, scanning a string as vsscanf does. */
#include <stdarg.h>

int vsscanf(const char *s, const char *fmt, va_list ap);

int __vfscanf_double_long_long(const char *s, const char *fmt, va_list ap) { return vsscanf(s, fmt, ap); }

int __vfscanf_double_long_long_cc(const char *, const char *, va_list)
    __attribute__((alias("__vfscanf_double_long_long")));
int __vfscanf_float_long(const char *, const char *, va_list) __attribute__((alias("__vfscanf_double_long_long")));
int __vfscanf_float_long_cc(const char *, const char *, va_list) __attribute__((alias("__vfscanf_double_long_long")));
int __vfscanf_float_long_long(const char *, const char *, va_list)
    __attribute__((alias("__vfscanf_double_long_long")));
int __vfscanf_float_long_long_cc(const char *, const char *, va_list)
    __attribute__((alias("__vfscanf_double_long_long")));
