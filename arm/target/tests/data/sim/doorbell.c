/* Rings a doorbell (a word of the memory simulation outside its RAM) after runs of work of
   growing length; the simulation raises exception 15 on each ring, counted by the handler. */
#include <stdint.h>

volatile uint32_t result[8];
volatile uint32_t taken;

void SysTick_Handler(void) { ++taken; }

int main(void)
{
    uint32_t sum = 0;
    for (uint32_t ring = 0; ring < 20; ++ring) {
        for (uint32_t i = 0; i < 40 + 13 * ring; ++i)
            sum = sum * 33 + i;
        *(volatile uint32_t *)0x40000000 = ring;
        sum ^= taken;
    }
    result[0] = taken;
    result[1] = sum;
    return 0;
}
