/* The program the main window's debug commands are driven over (Cortex-M3, flash at 0 and
   RAM at 0x20000000, as on qemu's mps2-an385 and lm3s6965evb): main calls middle, which calls
   leaf, so that stepping, stepping out and moving between frames have three levels. Markers in
   comments name the lines the tests look for. */
extern unsigned _data_start[], _data_end[], _data_load[], _bss_start[], _bss_end[], _stack_top[];

struct pair {
    int a;
    int b;
};

struct pair pairs[2] = {{1, 2}, {3, 4}};
volatile int sink;

__attribute__((noinline)) int leaf(int x)
{
    int y = x * 3; /* leaf-body */
    return y + 1;
}

__attribute__((noinline)) int middle(struct pair *p)
{
    int r = leaf(p->a); /* middle-call */
    return r + p->b;
}

int main(void)
{
    struct pair local = {5, 6}; /* main-first */
    int total = middle(&local);
    total += middle(&pairs[1]);
    sink = total;
    for (;;) {
    }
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

__attribute__((section(".vectors"), used)) void (*const vectors[16])(void) = {
    (void (*)(void))_stack_top, reset_handler, default_handler, default_handler,
    default_handler, default_handler, default_handler, 0, 0, 0, 0,
    default_handler, default_handler, 0, default_handler, default_handler};
