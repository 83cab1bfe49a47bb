/* A function-static variable of a function inlined into main at -O2 (its entry stays with the
   abstract instance only) and of one kept out of line, for the Cortex-M3 board of the session
   tests: the vector table is the program's own. */
volatile int sink;

static int counter(int n)
{
    static int calls;
    calls += n;
    return calls;
}

__attribute__((noinline)) int tally(int n)
{
    static int total;
    total += n * 2;
    sink = total;
    return total;
}

int main(void)
{
    for (int n = 1; n <= 3; ++n)
        sink = counter(n) + tally(n);
    return 0;
}

void reset_handler(void)
{
    main();
    for (;;)
        ;
}

__attribute__((section(".vectors"), used)) static void (*const vectors[2])(void) = {
    (void (*)(void))0x20010000, reset_handler};
