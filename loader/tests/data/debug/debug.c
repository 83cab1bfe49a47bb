/* A program to debug from a script: locals of the print formats' types, a call chain for the
   call stack, a loop to step over, and an array and a structure for values as script objects. */
#include <stdio.h>
#include <stdlib.h>

struct point {
    int x, y;
};

static int total;
static const char *name = "ombrel"; static short primes[4] = {2, 3, 5, 7};

static int scale(int value, int factor)
{
    int product = value * factor;
    total += product; /* scale-body */
    return product;
}

static int walk(struct point *p, int steps)
{
    int sum = 0;
    for (int i = 0; i < steps; ++i)
        sum += scale(p->x + i, p->y); /* walk-call */
    return sum;
}

int main(void)
{
    int count = 42;
    unsigned mask = 0xA5u;
    char letter = 'Q';
    float ratio = 2.5f;
    double precise = 0.125;
    const char *text = name;
    struct point origin = {3, primes[3] - 3};
    int result = walk(&origin, 3); /* main-walk */
    printf("%d %u %c %.2f %.3f %s %d %d\n", count, mask, letter, ratio, precise, text, result, total);
    exit(result == 48 ? 0 : 1);
}
