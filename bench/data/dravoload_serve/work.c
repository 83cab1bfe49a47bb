/* The served benchmark's workloads, chosen by WORKLOAD at compile time:
   1 a CPU-bound loop of about 10^8 instructions (10 million rounds), which every 10,000 rounds
     (about every 100,000 instructions: a millisecond of simulated time at 100 MHz) hands the
     value it has to report(), which stores it;
   2 the same loop, whose report() prints the value with printf instead;
   3 10,000 lines of printf("%d\n").
   report() is kept out of line so that 1 and 2 run the same loop code: with printf inlined
   into the loop the compiler reloads the loop's constants every round, and that, not the
   output, would be measured. */
#include <stdio.h>
#include <stdlib.h>

/* newlib's exit runs the finalisers through _fini; the start-up has none (the semihosting
   build's start-up brings its own). */
#ifndef SEMIHOSTED
void _fini(void)
{
}
#endif

static volatile unsigned sink;

__attribute__((noinline, noipa)) static void report(unsigned x)
{
#if WORKLOAD == 2
    printf("%u\n", x);
#else
    sink = x;
#endif
}

int main(void)
{
#if WORKLOAD == 3
    for (int i = 0; i < 10000; ++i)
        printf("%d\n", i);
    sink = 0;
#else
    unsigned x = 1;
    for (unsigned i = 0; i < 10000000u; ++i) {
        x = x * 1664525u + 1013904223u;
        if (i % 10000u == 0)
            report(x);
    }
    sink = x;
#endif
    exit(0);
}
