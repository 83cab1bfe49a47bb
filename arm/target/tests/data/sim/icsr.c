/* SysTick interrupts taken by the core, and one read of ICSR by the program. */
#include <stdint.h>

volatile uint32_t result[8];
volatile uint32_t ticks;

void SysTick_Handler(void) { ++ticks; }

int main(void)
{
    *(volatile uint32_t *)0xE000E014 = 200;  /* reload */
    *(volatile uint32_t *)0xE000E018 = 0;
    *(volatile uint32_t *)0xE000E010 = 7;    /* enable, interrupt, core clock */
    while (ticks < 4)
        ;
    *(volatile uint32_t *)0xE000E010 = 0;
    result[0] = ticks;
    result[1] = *(volatile uint32_t *)0xE000ED04 & 0x1FF;
    return 0;
}
