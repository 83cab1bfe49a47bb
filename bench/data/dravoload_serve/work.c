/* The served benchmark's workloads, chosen by WORKLOAD at compile time:
   1 a CPU-bound loop of about 10^8 instructions (10 million rounds), which every 10,000 rounds
     (about every 100,000 instructions: a millisecond of simulated time at 100 MHz) stores the
     value it has;
   2 the same loop printing that value with printf instead;
   3 10,000 lines of printf("%d\n"). */
#include <stdio.h>
#include <stdlib.h>

/* newlib's exit runs the finalisers through _fini; the start-up has none (the semihosting
   build's start-up brings its own). */
#ifndef SEMIHOSTED
void _fini(void)
{
}
#endif

int main(void)
{
    volatile unsigned sink;
#if WORKLOAD == 3
    for (int i = 0; i < 10000; ++i)
        printf("%d\n", i);
    sink = 0;
#else
    unsigned x = 1;
    for (unsigned i = 0; i < 10000000u; ++i) {
        x = x * 1664525u + 1013904223u;
        if (i % 10000u == 0) {
#if WORKLOAD == 2
            printf("%u\n", x);
#else
            sink = x;
#endif
        }
    }
    sink = x;
#endif
    (void)sink;
    exit(0);
}
