/* A Cortex-M program that enters its exception handlers each once, in order: a supervisor call
   whose handler pends PendSV (which then tail-chains from it), SysTick, and the HardFault of an
   undefined instruction (UsageFault is not enabled), whose handler steps over it. Each handler
   counts its entry in result[] and passes the label <name>_mid, an instruction inside it, where
   the tests break. */
#include <stdint.h>

#define ICSR (*(volatile uint32_t *)0xE000ED04)
#define SYST_CSR (*(volatile uint32_t *)0xE000E010)
#define SYST_RVR (*(volatile uint32_t *)0xE000E014)
#define SYST_CVR (*(volatile uint32_t *)0xE000E018)
#define SCB_ICSR (*(volatile uint32_t *)0xE000ED04)

volatile uint32_t result[8];

/* A label inside the handler: after its first instruction, before its count. */
#define MID(name) __asm volatile("nop\n\t.global " #name "\n" #name ":" ::: "memory")

void SVC_Handler(void)
{
    MID(svc_mid);
    ++result[0];
    ICSR = 1u << 28; /* PENDSVSET: taken when the SVC handler returns */
}

void PendSV_Handler(void)
{
    MID(pendsv_mid);
    ++result[1];
}

void SysTick_Handler(void)
{
    MID(systick_mid);
    SYST_CSR = 0; /* once */
    /* A board whose SysTick counts in host time (qemu without -icount) can reach 0 again on a
       loaded machine before the write above: that pends it again, which PENDSTCLR takes back. */
    SCB_ICSR = 1u << 25;
    ++result[2];
}

/* The undefined instruction's HardFault: on past the 16-bit instruction in the stacked pc. */
__attribute__((naked)) void Fault_Handler(void)
{
    __asm volatile("nop\n\t"
                   ".global fault_mid\n"
                   "fault_mid:\n\t"
                   "ldr r0, =result\n\t"
                   "ldr r1, [r0, #12]\n\t"
                   "adds r1, #1\n\t"
                   "str r1, [r0, #12]\n\t"
                   "mrs r0, msp\n\t"
                   "ldr r1, [r0, #24]\n\t"
                   "adds r1, #2\n\t"
                   "str r1, [r0, #24]\n\t"
                   "bx lr\n\t"
                   ".ltorg");
}

int main(void)
{
    __asm volatile("svc #1" ::: "memory");
    SYST_RVR = 10000;
    SYST_CVR = 0;
    SYST_CSR = 7; /* processor clock, interrupt, on */
    while (result[2] == 0)
        ;
    __asm volatile("udf #0" ::: "memory");
    result[4] = result[0] + result[1] + result[2] + result[3];
    return 0;
}
