/* The classic core's doorbell program: rings a doorbell (a word of the memory simulation outside
   its RAM, which raises an IRQ) after runs of work of growing length. Every third ring is made
   with IRQs masked and unmasked right after it, so that its IRQ is taken at the unmask; the IRQ
   handler counts the rings. */
#include <stdint.h>

volatile uint32_t result[8];
volatile uint32_t taken;

void irq_handler(void) { ++taken; }

/* The I bit of the CPSR by CPSID/CPSIE where the architecture has them, else by MSR. The
   instruction after the unmask is "unmasked". */
void mask_irqs(void);
void unmask_irqs(void);
__asm__(".arm\n"
        ".global mask_irqs\n .type mask_irqs, %function\nmask_irqs:\n"
#if __ARM_ARCH >= 6
        " cpsid i\n"
#else
        " mrs r0, cpsr\n orr r0, r0, #0x80\n msr cpsr_c, r0\n"
#endif
        " bx lr\n"
        ".global unmask_irqs\n .type unmask_irqs, %function\nunmask_irqs:\n"
#if __ARM_ARCH >= 6
        " cpsie i\n"
#else
        " mrs r0, cpsr\n bic r0, r0, #0x80\n msr cpsr_c, r0\n"
#endif
        ".global unmasked\nunmasked:\n"
        " bx lr\n");

int main(void)
{
    uint32_t sum = 0;
    unmask_irqs();
    for (uint32_t ring = 0; ring < 20; ++ring) {
        for (uint32_t i = 0; i < 40 + 13 * ring; ++i)
            sum = sum * 33 + i;
        const int masked = ring % 3 == 2;
        if (masked)
            mask_irqs();
        *(volatile uint32_t *)0x40000000 = ring;
        sum += ring;
        if (masked)
            unmask_irqs();
        sum ^= taken;
    }
    mask_irqs();
    result[0] = taken;
    result[1] = sum;
    return 0;
}
