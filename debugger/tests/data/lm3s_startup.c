/* Start-up of the fixture programs that run on qemu's lm3s6965evb: copies .data, clears .bss,
   runs main and the helpers, then reports the end through fixture_done. */
extern unsigned _data_start[], _data_end[], _data_load[], _bss_start[], _bss_end[], _stack_top[];
int main(void);
int helper_scale(int a);
void reset_handler(void);

__attribute__((noinline)) void fixture_done(int result)
{
    __asm volatile("" : : "r"(result));
}

void reset_handler(void)
{
    unsigned *src = _data_load, *dst = _data_start;
    while (dst < _data_end)
        *dst++ = *src++;
    for (dst = _bss_start; dst < _bss_end;)
        *dst++ = 0;
    int r = main();
    r += helper_scale(r);
    fixture_done(r);
    for (;;) {
    }
}

__attribute__((section(".vectors"), used)) static void *const vectors[] = {_stack_top, (void *)reset_handler};
