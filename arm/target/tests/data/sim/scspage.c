/* The system control space reached from loops, where the memory simulation lends plain RAM
   over the whole page that holds it: stores to ICSR that pend PendSV (whose handler reads the
   active vector from ICSR), and writes of SysTick's current value, which clear it, read back. */
#include <stdint.h>

volatile uint32_t result[4];
static volatile uint32_t *const icsr = (volatile uint32_t *)0xE000ED04;
static volatile uint32_t *const current = (volatile uint32_t *)0xE000E018;
static volatile uint32_t taken, active;

void PendSV_Handler(void)
{
    ++taken;
    active += *icsr & 0x1FF;
}

int main(void)
{
    for (uint32_t i = 0; i < 50; ++i)
        *icsr = 1u << 28;
    uint32_t sum = 0;
    for (uint32_t i = 1; i <= 50; ++i) {
        *current = i;
        sum += *current;
    }
    result[0] = taken;
    result[1] = active;
    result[2] = sum;
    return 0;
}
