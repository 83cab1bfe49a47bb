/* Start-up of the Cortex-M test programs: the vector table, data and bss set-up, main, and the
   exit trap "finished" where the hosts stop the program. Faults record their number. */
#include <stdint.h>

extern uint32_t _sidata, _sdata, _edata, _sbss, _ebss, _estack;
extern int main(void);

volatile uint32_t fault_count;
volatile uint32_t fault_cfsr;

void __attribute__((noinline, used)) finished(void)
{
    for (;;)
        __asm volatile("nop");
}

void Reset_Handler(void)
{
    uint32_t *src = &_sidata, *dst = &_sdata;
    while (dst < &_edata)
        *dst++ = *src++;
    for (dst = &_sbss; dst < &_ebss;)
        *dst++ = 0;
    main();
    finished();
}

void __attribute__((weak)) Fault_Handler(void)
{
    ++fault_count;
    fault_cfsr = *(volatile uint32_t *)0xE000ED28;
    finished();
}

void __attribute__((weak)) SVC_Handler(void) {}
void __attribute__((weak)) PendSV_Handler(void) {}
void __attribute__((weak)) SysTick_Handler(void) {}

__attribute__((section(".vectors"), used)) void (*const vectors[16])(void) = {
    (void (*)(void))&_estack, Reset_Handler, Fault_Handler, Fault_Handler, Fault_Handler,
    Fault_Handler, Fault_Handler, 0, 0, 0, 0, SVC_Handler, 0, 0, PendSV_Handler, SysTick_Handler,
};
