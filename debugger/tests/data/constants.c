/* A unit that makes gcc write many kinds of DWARF constants: bit fields, a thread-local
   variable, enumerations, unions, arrays, qualifiers, inlined functions and optimised calls
   whose arguments live on as entry values. */
#include <stdint.h>

struct flags {
    unsigned ready : 1;
    unsigned mode : 3;
    signed level : 5;
    uint16_t count;
    volatile uint8_t raw[4];
};

enum colour { red, green = 4, blue };

union word {
    uint32_t value;
    uint8_t bytes[4];
};

__thread int per_thread;
const struct flags defaults = {1, 2, -3, 4, {5, 6, 7, 8}};
volatile union word last;

extern int external_step(int a, int b);

static inline int scaled(int x, int factor)
{
    return x * factor + (int)defaults.mode;
}

int __attribute__((noinline)) combine(int a, int b, enum colour c)
{
    int sum = scaled(a, 3) + external_step(b, a);
    per_thread += sum;
    last.value = (uint32_t)sum;
    return external_step(sum, (int)c) + b;
}

int entry(struct flags *f, int n)
{
    int total = 0;
    for (int i = 0; i < n; ++i)
        total += combine(f->level + i, f->count, blue);
    f->ready = total > 0;
    return total;
}
