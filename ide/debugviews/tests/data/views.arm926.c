/* ARM-state code for the trace and execution count windows on the ARM926EJ-S: calls through
   a table of functions, a loop of one block and branches both ways, run between the stops at
   the marked line. */
typedef unsigned (*step_fn)(unsigned, unsigned);

static unsigned add(unsigned a, unsigned b) { return a + b; }
static unsigned mix(unsigned a, unsigned b) { return (a << 3) ^ (b >> 1); }
static unsigned sub(unsigned a, unsigned b) { return a - b * 3; }
static unsigned rot(unsigned a, unsigned b) { return ((a >> 7) | (a << 25)) + (b & 15); }

static step_fn const steps[4] = {add, mix, sub, rot};
volatile unsigned result;
volatile unsigned aborts; /* the vectors' data-abort handler counts here */

void irq_work(void) {}

static unsigned spin(unsigned n)
{
    unsigned v = 0;
    while (n-- != 0)
        v += n;
    return v;
}

static unsigned one_round(unsigned r)
{
    unsigned v = r, seed = r * 2654435761u;
    for (int i = 0; i < 1500; ++i) {
        seed = seed * 1664525u + 1013904223u;
        v = steps[seed >> 30](v, seed);
        if (v & 1)
            v += spin(seed & 7);
    }
    return v;
}

int main(void)
{
    unsigned sum = 0;
    for (unsigned r = 0;; ++r) {
        sum = sum * 33 + one_round(r);
        result = sum; /* round done */
    }
}
