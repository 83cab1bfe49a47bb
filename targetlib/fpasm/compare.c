/* float32 and float64 comparisons. The three-way comparison gives -1, 0 or 1, or the caller's
   value for unordered operands (a NaN in either place): the run-time ABI's predicates treat
   unordered as false, the GNU names return the values libgcc gives. */
#include "fpasm.h"

static int cmp32(u32 a, u32 b, int unordered)
{
    if (f32_isnan(a) || f32_isnan(b))
        return unordered;
    if (!((a | b) & 0x7FFFFFFFu) || a == b)
        return 0;
    if ((a ^ b) & F32_SIGN)
        return a & F32_SIGN ? -1 : 1;
    return (a < b) ^ ((a & F32_SIGN) != 0) ? -1 : 1;
}

static int cmp64(u64 a, u64 b, int unordered)
{
    if (f64_isnan(a) || f64_isnan(b))
        return unordered;
    if (!((a | b) & ~F64_SIGN) || a == b)
        return 0;
    if ((a ^ b) & F64_SIGN)
        return a & F64_SIGN ? -1 : 1;
    return (a < b) ^ ((a & F64_SIGN) != 0) ? -1 : 1;
}

/* Unordered: a value no predicate accepts. */
#define UN 2

int __aeabi_fcmpeq(u32 a, u32 b) { return cmp32(a, b, UN) == 0; }
int __aeabi_fcmplt(u32 a, u32 b) { return cmp32(a, b, UN) == -1; }
int __aeabi_fcmple(u32 a, u32 b) { int r = cmp32(a, b, UN); return r == -1 || r == 0; }
int __aeabi_fcmpge(u32 a, u32 b) { int r = cmp32(a, b, UN); return r == 1 || r == 0; }
int __aeabi_fcmpgt(u32 a, u32 b) { return cmp32(a, b, UN) == 1; }
int __aeabi_fcmpun(u32 a, u32 b) { return f32_isnan(a) || f32_isnan(b); }
FPASM_ALIAS(__aeabi_fcmpun, __unordsf2)

int __aeabi_dcmpeq(u64 a, u64 b) { return cmp64(a, b, UN) == 0; }
int __aeabi_dcmplt(u64 a, u64 b) { return cmp64(a, b, UN) == -1; }
int __aeabi_dcmple(u64 a, u64 b) { int r = cmp64(a, b, UN); return r == -1 || r == 0; }
int __aeabi_dcmpge(u64 a, u64 b) { int r = cmp64(a, b, UN); return r == 1 || r == 0; }
int __aeabi_dcmpgt(u64 a, u64 b) { return cmp64(a, b, UN) == 1; }
int __aeabi_dcmpun(u64 a, u64 b) { return f64_isnan(a) || f64_isnan(b); }
FPASM_ALIAS(__aeabi_dcmpun, __unorddf2)

/* The GNU names: equality and less-than forms answer 1 for unordered, greater-than forms -1, so
   that the test the compiler puts after each call is false. */
int __cmpsf2(u32 a, u32 b) { return cmp32(a, b, 1); }
FPASM_ALIAS(__cmpsf2, __eqsf2)
FPASM_ALIAS(__cmpsf2, __nesf2)
FPASM_ALIAS(__cmpsf2, __ltsf2)
FPASM_ALIAS(__cmpsf2, __lesf2)
int __gtsf2(u32 a, u32 b) { return cmp32(a, b, -1); }
FPASM_ALIAS(__gtsf2, __gesf2)

int __cmpdf2(u64 a, u64 b) { return cmp64(a, b, 1); }
FPASM_ALIAS(__cmpdf2, __eqdf2)
FPASM_ALIAS(__cmpdf2, __nedf2)
FPASM_ALIAS(__cmpdf2, __ltdf2)
FPASM_ALIAS(__cmpdf2, __ledf2)
int __gtdf2(u64 a, u64 b) { return cmp64(a, b, -1); }
FPASM_ALIAS(__gtdf2, __gedf2)

/* For the flag-setting comparisons (cflags.S): 0 less, 1 equal, 2 greater or unordered, so that
   "cmp r0, #1" leaves the flags the run-time ABI gives them. */
int __fpasm_cflags32(u32 a, u32 b) { return cmp32(a, b, 1) + 1; }
int __fpasm_cflags64(u64 a, u64 b) { return cmp64(a, b, 1) + 1; }
