/* The C program of the debugger's gdb comparisons (lm3s6965evb): functions that a
   --gc-sections link drops, a loop whose line has several rows, functions with arguments
   and locals, pointers into an array of structures, floating values, an enumeration and a
   literal pool; floating arguments for the hard-float build. Markers in comments name the lines the tests use. */
extern unsigned _data_start[], _data_end[], _data_load[], _bss_start[], _bss_end[], _stack_top[];

enum tool { HAMMER, SAW, TOOL };

struct item {
    char name[12];
    int count;
    double price;
    struct item *next;
};

struct item stock[4] = {
    {"bolt", 10, 0.25, &stock[1]},
    {"nut", 20, 0.125, &stock[2]},
    {"washer", 30, 0.0625, &stock[3]},
    {"screw", 40, 0.5, 0},
};
struct item *first = stock;
double ratio = 0.75;
float value = 2.5f;
enum tool kind = TOOL;
char letter = 'B';
volatile unsigned sink;
static const double half = 0.5; /* clang keeps it as a constant, its 64 bits in DW_FORM_udata */

__attribute__((noinline)) int add(int a, int b)
{
    return a + b; /* add-body */
}

__attribute__((noinline)) int by_value(int a, int b)
{
    int product = a * b; /* by_value-body */
    int sum = add(a, b);
    return product - sum;
}

__attribute__((noinline)) double half_sum(double x, double y)
{
    double h = (x + y) * half; /* half_sum-body */
    sink = (unsigned)h;
    return h;
}

__attribute__((noinline)) float scale3(float x, float y, float z)
{
    float s = x * 2.0f + y * z; /* scale3-body */
    sink = (unsigned)s;
    return s;
}

/* Inlined into fold and kept out of line for its pointer: its static local belongs to both. */
static int counted(int v)
{
    static int calls; /* counted-static */
    calls += v;
    return calls * 3;
}
int (*volatile counted_ptr)(int) = counted;
int numbers[4] = {1, 2, 3, 4};

/* At -O2 the loop's block and the blocks inside it are described by address ranges. */
__attribute__((noinline)) int fold(const int *values, int n)
{
    int acc = 0;
    for (int i = 0; i < n; i++) {
        int next = values[i] * 3; /* fold-next */
        if (next > 4) {
            int scaled = next * acc + counted(next); /* fold-scaled */
            acc += scaled;
        }
        acc ^= next;
    }
    return acc;
}

__attribute__((noinline)) unsigned long pool_word(void)
{
    return (unsigned long)&stock[3] + 0x1000; /* pool-word */
}

__attribute__((noinline)) void fixture_done(int result)
{
    __asm volatile("" : : "r"(result));
    for (;;) {
    }
}

int main(void)
{
    int total = 0;
    for (int i = 0; i < 3; i++) total += by_value(i, 2); /* loop-line */
    total += (int)half_sum(290.0, 291.0); /* after-loop */
    total += (int)scale3(1.0f, 2.0f, 3.0f);
    total += fold(numbers, 4) + counted_ptr(1);
    total += (int)pool_word();
    fixture_done(total);
    return 0;
}

void reset_handler(void)
{
#ifdef __ARM_FP
    *(volatile unsigned *)0xE000ED88 |= 0xFu << 20; /* CPACR: the FPU's coprocessors 10 and 11 */
    __asm volatile("dsb\n\tisb");
#endif
    unsigned *src = _data_load, *dst = _data_start;
    while (dst < _data_end)
        *dst++ = *src++;
    for (dst = _bss_start; dst < _bss_end;)
        *dst++ = 0;
    main();
}

void default_handler(void)
{
    for (;;) {
    }
}

__attribute__((section(".vectors"), used)) void (*const vectors[16])(void) = {
    (void (*)(void))_stack_top, reset_handler, default_handler, default_handler,
    default_handler, default_handler, default_handler, 0, 0, 0, 0,
    default_handler, default_handler, 0, default_handler, default_handler};

/* Never called: a --gc-sections link drops them, their line rows stay at address 0. */
int unused_one(int a, int b)
{
    int c = a * b;
    c += a / (b + 1);
    c ^= b << 3;
    c -= a % 7;
    return c + 11;
}

int unused_two(int a)
{
    int s = 0;
    for (int i = 0; i < a; i++)
        s += i * a;
    return s;
}
