/* The stepping program of the debugger session tests, for the Cortex-M3 and the ARM7TDMI
   boards: calls and returns, loops, a recursion, a switch, a call through a function pointer,
   locals and arguments in several frames, and a one-line loop of 100,000 iterations. Markers
   in comments name the lines the tests refer to. */
volatile int aborts; /* the ARM7TDMI vectors count data aborts here */
volatile int sink;
int results[4];
unsigned char bytes[3] = {0, 0, 0};
struct point {
    int x;
    short y;
} origin;

void irq_work(void)
{
}

__attribute__((noinline)) int square(int x)
{
    int y = x * x; /* square-body */
    return y;
}

__attribute__((noinline)) int add_squares(int a, int b)
{
    int s = square(a); /* add-first */
    s += square(b);
    results[a & 3] = s;
    return s;
}

__attribute__((noinline)) int depth(int n)
{
    if (n == 0)
        return 1; /* depth-base */
    return depth(n - 1) + 1; /* depth-recurse */
}

__attribute__((noinline)) int classify(int v)
{
    int r;
    switch (v) {
    case 0:
        r = 10;
        break;
    case 1:
        r = 20;
        break;
    case 3:
    case 4:
        r = 30;
        break;
    case 6:
        r = 60;
        break;
    default:
        r = -1;
        break;
    }
    return r; /* classify-return */
}

__attribute__((noinline)) int twice(int v)
{
    return v + v;
}

__attribute__((noinline)) int negate(int v)
{
    return -v;
}

int (*const operations[2])(int) = {twice, negate};

__attribute__((noinline)) int apply(int which, int v)
{
    int (*op)(int) = operations[which & 1];
    int r = op(v); /* apply-call */
    return r;
}

__attribute__((noinline)) int caller_of_caller(int k)
{
    struct point p;
    p.x = k;
    p.y = (short)(k + 1);
    origin = p;
    return apply(k, p.x + p.y); /* outer-call */
}

/* Called only from the debugger. */
__attribute__((noinline, used)) int sum_bytes(const unsigned char *p, int n)
{
    int s = 0;
    for (int i = 0; i < n; i++)
        s += p[i];
    return s;
}

__attribute__((noinline, used)) int weighted(int a, int b, int c, int d, int e, int f)
{
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f;
}

__attribute__((noinline, used)) int spin(int a, int b, int c, int d, int e, int f)
{
    while (a + b + c + d + e + f != 0) {
    }
    return 0;
}

__attribute__((noinline)) unsigned long_loop(void)
{
    unsigned sum = 0;
    for (unsigned i = 0; i < 100000; i++) sum += i; /* long-loop */
    return sum;
}

int main(void)
{
    int total = 0; /* main-start */
    for (int i = 0; i < 3; i++) {
        total += add_squares(i, i + 1);
        total += classify(i * 3);
    }
    total += depth(3);
    total += apply(0, 5);
    total += apply(1, total);
    total += caller_of_caller(2);
    bytes[1] = (unsigned char)total;
    sink = total;
    sink = (int)long_loop(); /* main-long-loop */
    for (;;) { /* main-end */
    }
}

#if defined(__ARM_ARCH_7M__)
extern unsigned _stack_top[];

void reset_handler(void)
{
    main();
}

void default_handler(void)
{
    for (;;) {
    }
}

__attribute__((section(".vectors"), used)) static void *const vectors[16] = {
    _stack_top, (void *)reset_handler, (void *)default_handler, (void *)default_handler,
    (void *)default_handler, (void *)default_handler, (void *)default_handler, 0, 0, 0, 0,
    (void *)default_handler, (void *)default_handler, 0, (void *)default_handler, (void *)default_handler};
#endif
