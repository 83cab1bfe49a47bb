/* Runs on the emulated cores: fills result with Fibonacci numbers, then stops in done(). */
#define COUNT 8
volatile unsigned result[COUNT];
volatile unsigned calls;

static unsigned fib(unsigned n)
{
    unsigned a = 0, b = 1;
    while (n--) {
        unsigned t = a + b;
        a = b;
        b = t;
    }
    ++calls;
    return a;
}

void __attribute__((noinline)) done(void)
{
    for (;;)
        ;
}

int main(void)
{
    /* fib(0) is 0 and fib(1) is 1, so result runs from fib(10) = 55 to fib(17) = 1597. */
    for (unsigned i = 0; i < COUNT; ++i)
        result[i] = fib(i + 10);
    done();
    return 0;
}

#ifdef __ARM_ARCH_7M__
void Reset_Handler(void)
{
    main();
}
/* The core loads its stack pointer from the first word and its start address from the second, so
   this order is fixed. */
__attribute__((section(".vectors"), used)) static void *const vectors[] = {
    (void *)0x20001000, (void *)Reset_Handler};
#else
void __attribute__((naked, section(".vectors"))) _start(void)
{
    __asm__ volatile("ldr sp, =0x20001000\n\tbl main\n\tb .");
}
#endif
