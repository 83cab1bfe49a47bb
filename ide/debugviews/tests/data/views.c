/* The C program of the debug views' comparisons with gdb (lm3s6965evb): a structure holding an
   array of structures, an enumeration, bit fields, a union, pointers and a string; locals of
   each kind in a function stopped twice with other values; a 10,000-element array; and a
   recursion 500 calls deep. Markers in comments name the lines the tests break on. */
extern unsigned _data_start[], _data_end[], _data_load[], _bss_start[], _bss_end[], _stack_top[];

enum colour { RED, GREEN = 5, BLUE };

struct flags {
    unsigned ready : 1;
    unsigned mode : 3;
    signed level : 4;
    unsigned rest : 24;
};

union word {
    unsigned u;
    unsigned char bytes[4];
    short halves[2];
};

struct point {
    int x;
    int y;
};

struct shape {
    char name[8];
    struct point corners[3];
    enum colour colour;
    struct flags flags;
    union word tag;
    struct point *origin;
    const char *label;
    double weight;
};

struct point origin = {-7, 9};
struct shape shapes[2] = {
    {"square", {{0, 0}, {4, 0}, {4, 4}}, GREEN, {1, 5, -3, 77}, {0x11223344u}, &origin, "first", 2.5},
    {"tri", {{1, 2}, {-30, 40}, {5, -6}}, BLUE, {0, 2, 7, 1000}, {0xdeadbeefu}, 0, "second", -0.125},
};
int big[10000];
volatile unsigned sink;
int depth_reached;

__attribute__((noinline)) int inspect(struct shape *s, int n, char c, unsigned short h)
{
    struct point local = s->corners[1];
    union word w = s->tag;
    struct flags f = s->flags;
    enum colour col = s->colour;
    int values[5] = {1, -2, 3, -4, 5};
    signed char sc = -5 - n;
    unsigned long long wide = 0x123456789abcdefULL + (unsigned)n;
    int *p = &values[n];
    sink = local.x + w.u + f.mode + col + values[n] + *p + c + h + sc + (unsigned)wide; /* inspect-body */
    return (int)sink;
}

__attribute__((noinline)) int recurse(int n)
{
    if (n == 0) {
        depth_reached = 1; /* recurse-base */
        return 0;
    }
    return recurse(n - 1) + 1;
}

__attribute__((noinline)) void fixture_done(int result)
{
    __asm volatile("" : : "r"(result));
    for (;;) {
    }
}

int main(void)
{
    for (int i = 0; i < 10000; i++)
        big[i] = i * 3 - 5000;
    int total = inspect(&shapes[0], 1, 'a', 1);
    total += inspect(&shapes[1], 3, 'q', 65535);
    total += recurse(500);
    fixture_done(total);
    return 0;
}

void reset_handler(void)
{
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
