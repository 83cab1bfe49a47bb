/* A small Cortex-M3 program: counts in RAM and toggles a bit of a GPIO output register. */
#include <stdint.h>

#define GPIO_ODR (*(volatile uint32_t *)0x4001100Cu)

volatile uint32_t ticks;
uint32_t pattern[4] = {0x1u, 0x2u, 0x4u, 0x8u};

static void delay(uint32_t n)
{
    while (n--)
        ticks++;
}

int main(void)
{
    for (unsigned i = 0;; i = (i + 1) & 3u) {
        GPIO_ODR = pattern[i];
        delay(1000);
    }
}
