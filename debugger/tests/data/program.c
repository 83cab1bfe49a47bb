/* A small program with the kinds of symbols a firmware image has: global and static
   functions, initialised, zero-initialised and constant data, a weak function and a table. */
#include <string.h>

int counter = 3;
static int hidden_state;
int zeroed[16];
const char banner[] = "fixture program";
const int table[8] = {1, 2, 3, 5, 8, 13, 21, 34};
volatile unsigned ticks;

static int square(int x)
{
    return x * x + hidden_state;
}

__attribute__((weak)) void on_tick(void)
{
    ticks++;
}

__attribute__((noinline)) int sum_table(int n)
{
    int total = 0;
    for (int i = 0; i < n && i < 8; ++i)
        total += square(table[i]);
    return total;
}

int main(void)
{
    char buffer[32];
    strcpy(buffer, banner);
    for (int i = 0; i < 4; ++i) {
        on_tick();
        zeroed[i] = sum_table(i) + counter;
    }
    hidden_state = (int)strlen(buffer);
    return zeroed[3];
}
