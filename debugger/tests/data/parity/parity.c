/* The C program of the debugger's gdb parity tests (lm3s6965evb): a block that ends right
   before the next line's code, parameters and locals an optimising build drops, a global of an
   assembler file without debug information, a call into newlib, and lines of an optimised
   loop whose rows are not statements. Markers in comments name the lines the tests use. */
extern unsigned _data_start[], _data_end[], _data_load[], _bss_start[], _bss_end[], _stack_top[];
extern int svc_count; /* defined in parity_asm.s */
extern short svc_table[];
char *strcpy(char *, const char *);

volatile int sink;
static char copy[24];
static const char greeting[] = "parity greeting";

__attribute__((noinline)) int block_end(int limit)
{
    int total = 0;
    for (int n = 0; n < limit; n++) {
        int square = n * n;
        total += square;
    }
    return total; /* after-block */
}

__attribute__((noinline)) static int isPrime(int n)
{
    for (int d = 2; d * d <= n; ++d)
        if (n % d == 0)
            return 0;
    return n > 1;
}

__attribute__((noinline)) int count_primes(int below, int unused)
{
    int count = 0;
    for (int n = 2; n < below; ++n)
        if (isPrime(n)) /* prime-test */
            count++;
    sink = count; /* primes-done */
    return count;
}

__attribute__((noinline)) int copy_greeting(void)
{
    strcpy(copy, greeting); /* strcpy-call */
    return copy[0];
}

__attribute__((noinline)) void fixture_done(int result)
{
    __asm volatile("" : : "r"(result));
    for (;;) {
    }
}

int main(int argc, char **argv)
{
    int total = block_end(argc + 3);
    total += count_primes(20, svc_count); /* call-primes */
    total += copy_greeting();
    total += svc_count + svc_table[1];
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
    main(1, 0);
}

void default_handler(void)
{
    for (;;) {
    }
}

__attribute__((section(".vectors"), used)) void (*const vectors[16])(void) = {
    (void (*)(void))_stack_top, reset_handler, default_handler, default_handler,
    default_handler, default_handler, default_handler, 0, 0, 0, 0,
    default_handler, default_handler, 0, default_handler, default_handler};
