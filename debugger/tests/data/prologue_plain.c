/* Functions whose values never move from where they arrive: the compiler tracks no variable
   in a location list at any optimisation level, so a breakpoint skips the prologue by the
   line table alone. */
volatile int plain_sink;
int plain_counter;

__attribute__((noinline)) void plain_store(int v) { plain_sink = v; }

__attribute__((noinline)) void plain_reset(void)
{
    plain_counter++;
    plain_sink = plain_counter;
}

__attribute__((noinline)) int plain_total(void)
{
    return plain_sink + plain_counter;
}

__attribute__((noinline)) void
plain_spread(void)
{
    plain_sink = 1;
    plain_sink = 2;
}
