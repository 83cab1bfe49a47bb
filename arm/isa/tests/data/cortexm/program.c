/* A bare-metal Cortex-M3 program with its own vector table that takes an SVC, PendSV and
   SysTick pended through ICSR, a divide by zero with DIV_0_TRP set, an unaligned LDM, an
   undefined instruction, a coprocessor instruction (NOCP) and one fault escalated to HardFault.
   Fault handlers step over the faulting instruction. Results go to the `result` buffer; the
   program ends in `finished`. Uses newlib (qsort, snprintf, strlen). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define REG(a) (*(volatile unsigned *)(a))
#define ICSR REG(0xE000ED04)
#define CCR REG(0xE000ED14)
#define SHCSR REG(0xE000ED24)
#define CFSR REG(0xE000ED28)

volatile unsigned result[24];
volatile unsigned counts[16];
char text[64];

extern unsigned _estack, _sidata, _sdata, _edata, _sbss, _ebss;
int main(void);
void finished(void);

static void skipFaultingInstruction(unsigned *frame)
{
    unsigned short hw = *(unsigned short *)frame[6];
    frame[6] += (hw >> 11) >= 0x1D ? 4 : 2;
}

void svcC(unsigned *frame) { counts[11]++; result[0] = frame[0] + 1; }
void pendsvC(void) { counts[14]++; }
void systickC(void) { counts[15]++; }
void usageC(unsigned *frame)
{
    result[2 + counts[6]] = CFSR;
    counts[6]++;
    skipFaultingInstruction(frame);
}
void hardC(unsigned *frame)
{
    counts[3]++;
    skipFaultingInstruction(frame);
}

#define STUB(name, c)                                                                          \
    __attribute__((naked)) void name(void)                                                     \
    {                                                                                          \
        __asm volatile("mrs r0, msp\n b " #c "\n");                                            \
    }
STUB(SVC_Handler, svcC)
STUB(PendSV_Handler, pendsvC)
STUB(SysTick_Handler, systickC)
STUB(UsageFault_Handler, usageC)
STUB(HardFault_Handler, hardC)

void Reset_Handler(void)
{
    unsigned *src = &_sidata, *dst = &_sdata;
    while (dst < &_edata)
        *dst++ = *src++;
    for (dst = &_sbss; dst < &_ebss;)
        *dst++ = 0;
    main();
    finished();
}

void Default_Handler(void)
{
    for (;;) {
    }
}

__attribute__((section(".vectors"), used)) void (*const vectors[16])(void) = {
    (void (*)(void))&_estack, Reset_Handler, Default_Handler, HardFault_Handler,
    Default_Handler, Default_Handler, UsageFault_Handler, 0, 0, 0, 0, SVC_Handler,
    Default_Handler, 0, PendSV_Handler, SysTick_Handler,
};

static int compare(const void *a, const void *b)
{
    return *(const int *)a - *(const int *)b;
}

__attribute__((noinline)) void finished(void)
{
    for (;;) {
    }
}

int main(void)
{
    CCR = (CCR & ~0x200u) | 0x10u; /* no stack alignment; DIV_0_TRP */
    SHCSR |= 1u << 18;             /* USGFAULTENA */

    register unsigned r0 __asm("r0") = 41;
    __asm volatile("svc #1" : "+r"(r0) : : "memory");
    result[1] = r0;

    ICSR = 1u << 28; /* PendSV */
    __asm volatile("isb");
    ICSR = 1u << 26; /* SysTick */
    __asm volatile("isb");

    volatile int zero = 0, seven = 7;
    result[8] = (unsigned)(seven / zero);

    static unsigned words[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
    unsigned address = (unsigned)words + 1;
    __asm volatile("mov r0, %0\n ldm r0!, {r1, r2}\n" : : "r"(address) : "r0", "r1", "r2", "memory");
    __asm volatile(".short 0xde00" ::: "memory");     /* UDF #0 */
    __asm volatile(".inst.w 0xee300a81" ::: "memory"); /* VADD.F32: no FPU */

    SHCSR &= ~(1u << 18);
    __asm volatile(".short 0xde01" ::: "memory"); /* escalates to HardFault */

    int values[8] = {5, -3, 17, 0, 9, 2, -8, 11};
    qsort(values, 8, sizeof values[0], compare);
    for (int i = 0; i < 8; ++i)
        result[9 + i] = (unsigned)values[i];
    snprintf(text, sizeof text, "%d-%x-%s", 1234, 0xBEEFu, "ok");
    result[17] = strlen(text);
    memcpy((void *)&result[18], text, 8);
    result[20] = counts[3] | counts[6] << 8 | counts[11] << 16 | counts[14] << 24;
    result[21] = counts[15];
    result[22] = CFSR;
    result[23] = SHCSR;
    return 0;
}
