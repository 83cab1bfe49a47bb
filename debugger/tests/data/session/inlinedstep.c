/* The primes loop of the hello-serve example at -O1: isPrime inlined into main, a call per
   prime. Built with outermost_start.S and cm3.ld. */
volatile int found[16];
volatile int count;

static int isPrime(int n)
{
    for (int d = 2; d * d <= n; ++d)
        if (n % d == 0) /* inlined-test */
            return 0;
    return n > 1;
}

__attribute__((noinline)) void record(int n)
{
    found[count++ & 15] = n;
}

void touch(void);

int main(void)
{
    for (int n = 2; n < 50; ++n)
        if (isPrime(n)) /* inlined-call */
            record(n);
    return count == 15 ? 0 : 1;
}
