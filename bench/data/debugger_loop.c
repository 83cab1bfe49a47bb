/* The debugger benchmark's Cortex-M3 program: a loop of about ten million instructions, then
   the function the benchmark breaks on, then a loop that steps forever. */
extern unsigned _stack_top[];
volatile unsigned sink;

__attribute__((noinline)) void reached(void)
{
    sink++;
}

void reset_handler(void)
{
    unsigned a = 1;
    for (unsigned i = 0; i < 2000000; i++) /* 5 instructions a pass at -O1 */
        a = a * 3 + i;
    sink = a;
    reached();
    for (;;)
        sink += sink + 1;
}

__attribute__((section(".vectors"), used)) static void *const vectors[2] = {_stack_top, (void *)reset_handler};
