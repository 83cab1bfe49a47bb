/* Steps from here into a function of lib/other.c and one of
   include/helper.h, each compiled in its own folder: the lines
   shown after each step are those of the file stepped into. */
#include "helper.h"
int other(int v);
void reset_handler(void);
extern char _stack_top;
__attribute__((section(".vectors"), used)) void *const vectors[2] = {&_stack_top, (void *)reset_handler};

volatile int result;

int main(void)
{
    int a = 3;
    result = other(a);
    result += helper(a);
    return result;
}

void reset_handler(void)
{
    main();
    for (;;)
        ;
}
