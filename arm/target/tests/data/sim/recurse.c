/* Recursion with structures passed and returned by value: Ackermann, a recursive merge of
   struct values, and the deepest stack pointer reached, so call depth and stack use show. */
#include <stdint.h>

volatile uint32_t result[8];

struct Box {
    int32_t lo, hi;
    uint16_t count;
    uint8_t tag;
    int64_t sum;
};

/* Starts at the highest address, so the first call to note() replaces it whatever the stack
   pointer is. */
static uintptr_t deepest = UINTPTR_MAX;

static void note(void)
{
    uintptr_t sp = (uintptr_t)__builtin_frame_address(0);
    if (sp < deepest)
        deepest = sp;
}

/* The inner call's result becomes the outer call's n, so the depth follows the values as well as
   m. */
static uint32_t __attribute__((noinline)) ackermann(uint32_t m, uint32_t n)
{
    note();
    if (m == 0)
        return n + 1;
    if (n == 0)
        return ackermann(m - 1, 1);
    return ackermann(m - 1, ackermann(m, n - 1));
}

static struct Box __attribute__((noinline)) merge(struct Box a, struct Box b)
{
    struct Box r = {a.lo < b.lo ? a.lo : b.lo, a.hi > b.hi ? a.hi : b.hi, (uint16_t)(a.count + b.count),
                    (uint8_t)(a.tag ^ b.tag), a.sum + b.sum};
    return r;
}

/* Needs n of at least 1, since 0 would halve to 0 for ever. 37 splits into 18 and 19, down to
   single values. Every leaf merges the seed, so its tag is XORed in 37 times and, that being odd,
   0x5A stays in the final tag. */
static struct Box __attribute__((noinline)) range(const int32_t *v, int n, struct Box seed)
{
    note();
    if (n == 1) {
        struct Box one = {v[0], v[0], 1, (uint8_t)(v[0] & 0xFF), v[0]};
        return merge(one, seed);
    }
    const int half = n / 2;
    struct Box left = range(v, half, seed);
    struct Box right = range(v + half, n - half, seed);
    return merge(left, right);
}

static uint32_t __attribute__((noinline)) fib(uint32_t n)
{
    return n < 2 ? n : fib(n - 1) + fib(n - 2);
}

int main(void)
{
    int32_t values[37];
    uint32_t x = 7;
    for (int i = 0; i < 37; ++i) {
        x = x * 69069u + 1u;
        /* The shift keeps the sign, leaving values within 28 bits plus sign; 37 of them can pass
           32 bits, hence the 64-bit sum. */
        values[i] = (int32_t)x >> 3;
    }
    const uintptr_t top = (uintptr_t)__builtin_frame_address(0);
    struct Box zero = {0x7FFFFFFF, -0x7FFFFFFF, 0, 0x5A, 0};
    struct Box b = range(values, 37, zero);
    const uint32_t ack = ackermann(2, 3);
    result[0] = ack;                    /* 9 */
    result[1] = fib(20);                /* 6765 */
    result[2] = (uint32_t)b.lo;
    result[3] = (uint32_t)b.hi;
    result[4] = b.count | (uint32_t)b.tag << 16;
    result[5] = (uint32_t)b.sum;
    result[6] = (uint32_t)((uint64_t)b.sum >> 32);
    /* The stack grows down, so this is positive. fib() and merge() do not call note() and add
       nothing to it. */
    result[7] = (uint32_t)(top - deepest);
    return 0;
}
