/* The first example's checks (data copied to SRAM, zeroed data, constants, a constructor) built
   at -O2 for the Cortex-M3 board of the session tests: objects the compiler keeps, folds or
   removes, a function-static variable of an optimised function, floating values only in
   expressions (the program has no floating type of its own). */
typedef __UINT32_TYPE__ uint32_t;
typedef __SIZE_TYPE__ size_t;
char *strcpy(char *, const char *);
size_t strlen(const char *);

static int counter = 41;
static uint32_t words[4] = {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u};
static char zeroed[300];
static const char greeting[] = "placed in rodata";
static char copy[32];
static int constructed;
struct point {
    int x, y;
};
struct point pts[2] = {{5, 6}, {7, 8}};
volatile int sink;

__attribute__((constructor)) static void construct(void)
{
    constructed = 7;
}

__attribute__((noinline)) int count_calls(int n)
{
    static int calls;
    calls += n;
    sink = calls;
    return calls * 2;
}

__attribute__((noinline)) char *copy_text(char *dst, const char *src)
{
    return strcpy(dst, src);
}

int main(void)
{
    int bad = 0;
    if (++counter != 42 || words[3] != 0x44444444u)
        bad |= 1;
    for (unsigned i = 0; i < sizeof zeroed; ++i)
        if (zeroed[i])
            bad |= 2;
    if (constructed != 7)
        bad |= 4;
    copy_text(copy, "");
    copy_text(copy, greeting);
    if (strlen(copy) != 16)
        bad |= 16;
    for (int n = 1; n <= 3; ++n)
        bad += count_calls(n) + pts[1].x;
    return bad ? 1 : 0;
}

/* The C library's strcpy and strlen are not linked in (no start files): small ones here. */
char *strcpy(char *dst, const char *src)
{
    char *d = dst;
    while ((*d++ = *src++) != 0)
        ;
    return dst;
}

size_t strlen(const char *s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}
