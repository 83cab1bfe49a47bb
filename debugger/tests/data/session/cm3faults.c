/* The Cortex-M3 fault program of the vector-catch tests: `which` (written by the test before the
   run) chooses a fault; every handler is an endless loop. */
#define SHCSR (*(volatile unsigned *)0xE000ED24)
#define CCR (*(volatile unsigned *)0xE000ED14)

extern unsigned _stack_top[];
volatile int which;

__attribute__((noinline)) int divide(int a, int b)
{
    return a / b; /* divide */
}

__attribute__((noinline)) int bus_load(void)
{
    return *(volatile int *)0x60000000; /* bus-load */
}

__attribute__((noinline)) void undefined(void)
{
    __asm volatile(".short 0xde00"); /* undefined */
}

int main(void)
{
    switch (which) {
    case 1:
        SHCSR |= 1u << 18;
        CCR |= 1u << 4;
        return divide(1, which - 1);
    case 2:
        SHCSR |= 1u << 17;
        return bus_load();
    case 3:
        undefined();
        break;
    }
    return 0;
}

void reset_handler(void)
{
    main();
    for (;;) {
    }
}

void default_handler(void)
{
    for (;;) {
    }
}

__attribute__((section(".vectors"), used)) static void *const vectors[16] = {
    _stack_top, (void *)reset_handler, (void *)default_handler, (void *)default_handler,
    (void *)default_handler, (void *)default_handler, (void *)default_handler, 0, 0, 0, 0,
    (void *)default_handler, (void *)default_handler, 0, (void *)default_handler, (void *)default_handler};
