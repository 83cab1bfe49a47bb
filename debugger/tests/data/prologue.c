/* Functions of many shapes for the breakpoint placement tests: leaves and callers, locals and
   arrays, wide and floating-point arguments, a variadic function, recursion, inlined helpers
   and a function that never returns. Built at each optimisation level, Thumb and ARM. */
#include <stdarg.h>

struct pair { int a, b; };
struct big { int words[12]; };

volatile int sink;

extern int plain_total(void);
extern void plain_store(int v);
extern void plain_reset(void);
extern int asm_add(int a, int b);
extern void asm_idle(void);

static int helper(int x) { return x * 3 + 1; }

static inline int twice(int x)
{
    return x + x;
}

int leaf(int a, int b)
{
    return a * b + a;
}

int with_locals(int n)
{
    int total = 0;
    for (int i = 0; i < n; ++i)
        total += helper(i);
    return total;
}

int by_struct(struct pair p)
{
    struct pair q = p;
    q.a += q.b;
    return q.a - sink;
}

/* Under the ARM procedure call standard the first four words of b arrive in r0 to r3, the other
   eight and k on the stack. */
int by_big(struct big b, int k)
{
    int s = k;
    for (int i = 0; i < 12; ++i)
        s += b.words[i];
    return s;
}

void no_args(void)
{
    sink = 1;
}

int calls(int a)
{
    int r = leaf(a, 2);
    /* by_struct subtracts sink, so this store must come first: for a of 3, r is 9 and by_struct
       gives 9 + 3 - 9 = 3. */
    sink = r;
    return with_locals(r) + by_struct((struct pair){r, a}) + twice(r);
}

/* Signature and first statement share a line, so the line number alone does not tell the entry
   from the body. */
int same_line(int x) { int y = x + 1;
    return y * 2; }

long long wide(long long a, long long b)
{
    long long c = a / b;
    return c + a % b;
}

double scaled(double x, float f)
{
    double y = x * f;
    if (y > 100.0)
        y = 100.0;
    return y;
}

int many_args(int a, int b, int c, int d, int e, int f)
{
    return a + b + c + d + e + f;
}

int big_frame(int n)
{
    char buf[64];
    for (int i = 0; i < 64; ++i)
        buf[i] = (char)(i * n);
    int s = 0;
    /* Reads indices 0 to 63 in steps of three, 22 elements, each holding only the low byte of i *
       n. */
    for (int i = 0; i < 64; i += 3)
        s += buf[i];
    return s;
}

int sum_all(int count, ...)
{
    va_list ap;
    va_start(ap, count);
    int s = 0;
    /* count must not exceed the number of int arguments passed; zero or less reads none and
       returns 0. */
    while (count-- > 0)
        s += va_arg(ap, int);
    va_end(ap);
    return s;
}

unsigned factorial(unsigned n)
{
    if (n < 2)
        return 1;
    /* With 32-bit unsigned, 12! still fits and 13! wraps. */
    return n * factorial(n - 1);
}

int classify(int c)
{
    /* main passes 0 to 7; of these 3, 4, 6 and 7 reach default and give -1. */
    switch (c) {
    case 0: return 10;
    case 1: return twice(c) + 7;
    case 2: return 31;
    case 5: return sink;
    default: return -1;
    }
}

__attribute__((noreturn)) static void halt(void)
{
    for (;;)
        sink++;
}

int main(void)
{
    struct big b = {{1, 2, 3}};
    sink = calls(3) + same_line(4) + (int)wide(10, 3) + many_args(1, 2, 3, 4, 5, 6) + big_frame(sink);
    sink += by_big(b, 2) + sum_all(3, 1, 2, 3) + (int)factorial(5) + classify(sink & 7);
    sink += (int)scaled(sink, 1.5f) + plain_total() + asm_add(2, 3);
    plain_store(sink);
    plain_reset();
    asm_idle();
    no_args();
    if (sink == 12345)
        halt();
    return 0;
}
