/* A small program for the debug start: main sums squares through a call, then spins for as
   long as spin_rounds says (the poll benchmark sets it). */
volatile unsigned result;
volatile unsigned spin_rounds;

static int __attribute__((noinline)) square(int x)
{
    return x * x;
}

int main(void)
{
    int total = 0;
    for (int i = 0; i < 10; ++i)
        total += square(i);
    result = total;
    for (unsigned n = 0; n < spin_rounds; ++n)
        result += n;
    return total;
}
