/* The Cortex-M3 program of the debugger session tests: nested calls, a recursion, a loop, data
   that is read and written, and an exception (PendSV) raised from thread mode whose handler
   calls a function. Markers in comments name the lines the tests break on. */
#define ICSR (*(volatile unsigned *)0xE000ED04)

extern unsigned _data_start[], _data_end[], _data_load[], _bss_start[], _bss_end[], _stack_top[];

volatile int counter = 5;
volatile int ticks;
volatile unsigned flags;
int table[8];

__attribute__((noinline)) int leaf(int x)
{
    return x * 3 + flags; /* leaf-body */
}

__attribute__((noinline)) int scale(int x)
{
    int y = leaf(x); /* scale-call */
    return y + counter;
}

__attribute__((noinline)) int fib(int n)
{
    if (n < 2)
        return scale(n); /* fib-base */
    return fib(n - 1) + fib(n - 2); /* fib-recurse */
}

__attribute__((noinline)) void irq_work(void)
{
    ticks++; /* irq-work */
    table[ticks & 7] = ticks;
}

void PendSV_Handler(void)
{
    irq_work(); /* handler-call */
}

__attribute__((noinline)) void raise_pendsv(void)
{
    ICSR = 1u << 28; __asm volatile("dsb\n\tisb"); /* raise */
    flags |= 4;
}

__attribute__((noinline)) int accumulate(int n)
{
    int s = 0;
    for (int i = 0; i < n; i++) {
        s += fib(i);
        counter++; /* accumulate-count */
    }
    raise_pendsv();
    return s;
}

__attribute__((noinline)) void fixture_done(int result)
{
    __asm volatile("" : : "r"(result));
    for (;;) {
    }
}

int main(void)
{
    int total = 0;
    for (int round = 0; round < 3; round++)
        total += accumulate(4); /* main-call */
    fixture_done(total);
    return 0;
}

void reset_handler(void)
{
    unsigned *src = _data_load, *dst = _data_start;
    while (dst < _data_end)
        *dst++ = *src++;
    for (dst = _bss_start; dst < _bss_end;)
        *dst++ = 0;
    main();
}

void default_handler(void)
{
    for (;;) {
    }
}

__attribute__((section(".vectors"), used)) static void *const vectors[16] = {
    _stack_top, (void *)reset_handler, (void *)default_handler, (void *)default_handler,
    (void *)default_handler, (void *)default_handler, (void *)default_handler, 0, 0, 0, 0,
    (void *)default_handler, (void *)default_handler, 0, (void *)PendSV_Handler, (void *)default_handler};
