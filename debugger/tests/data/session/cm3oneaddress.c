/* Built at -O1: the loop's line and its body's line begin at the same address. */
int twice(int x) { return 2 * x; }
int main(void)
{
    volatile int counter = 0;
    for (;;) /* loop-line */
        counter += twice(1); /* loop-body */
}

extern unsigned _stack_top[];

void reset_handler(void)
{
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
    (void *)default_handler, (void *)default_handler, 0, (void *)default_handler, (void *)default_handler};
