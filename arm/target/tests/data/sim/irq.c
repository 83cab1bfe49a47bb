/* IRQs raised by the memory simulation: the handler counts them until main has seen enough. */
#include <stdint.h>

volatile uint32_t result[8];
volatile uint32_t irqs;

void irq_handler(void) { ++irqs; }

int main(void)
{
    __asm volatile("mrs r0, cpsr\n bic r0, r0, #0x80\n msr cpsr_c, r0" ::: "r0");
    uint32_t spins = 0;
    while (irqs < 5)
        ++spins;
    __asm volatile("mrs r0, cpsr\n orr r0, r0, #0x80\n msr cpsr_c, r0" ::: "r0");
    result[0] = irqs;
    result[1] = spins > 0;
    return 0;
}
