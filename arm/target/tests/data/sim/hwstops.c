/* Calls through a few small functions, so that breakpoints on them stop in a known order: a
   checksum over a table (fold calls mix for every element), a counter in memory and a final mix. */
#include <stdint.h>

volatile uint32_t result[8];
static uint32_t table[12];
uint32_t calls;

uint32_t __attribute__((noinline)) mix(uint32_t a, uint32_t b)
{
    ++calls;
    return (a * 31u) ^ (b + 7u) ^ (a >> 3);
}

uint32_t __attribute__((noinline)) fold(const uint32_t *v, int n)
{
    uint32_t s = 0x9E3779B9u;
    for (int i = 0; i < n; ++i)
        s = mix(s, v[i]);
    return s;
}

void __attribute__((noinline)) fill(uint32_t seed)
{
    for (int i = 0; i < 12; ++i) {
        seed = seed * 1103515245u + 12345u;
        table[i] = seed;
    }
}

int main(void)
{
    fill(77);
    result[0] = fold(table, 12);
    fill(result[0]);
    result[1] = fold(table, 5);
    result[2] = mix(result[0], result[1]);
    result[3] = calls;
    return 0;
}
