/* The Cortex-M3 port: tasks run on PSP in thread mode, SVC starts the first one, PendSV (lowest
   priority) switches contexts, SysTick is the tick, and critical sections raise BASEPRI above
   both. Built for the lm3s6965evb board. */
#include "kernel.h"

#define REG(a) (*(volatile unsigned *)(a))
#define ICSR REG(0xE000ED04)
#define SHPR3 REG(0xE000ED20)
#define SYST_CSR REG(0xE000E010)
#define SYST_RVR REG(0xE000E014)
#define SYST_CVR REG(0xE000E018)

extern unsigned _estack, _sidata, _sdata, _edata, _sbss, _ebss;
int app_main(void);

static unsigned nesting;

void port_enter_critical(void)
{
    /* Masks exceptions whose priority value is 0x20 or higher, which holds off PendSV and SysTick
       at 0xE0. The mask comes before the count, so a tick cannot interrupt the increment. */
    __asm volatile("msr basepri, %0" ::"r"(0x20) : "memory");
    ++nesting;
}

void port_exit_critical(void)
{
    if (--nesting == 0)
        __asm volatile("msr basepri, %0" ::"r"(0) : "memory");
}

/* Sets PendSV pending; under a raised BASEPRI it waits until the outermost port_exit_critical. */
void port_yield(void) { ICSR = 1u << 28; }

void port_init_stack(Task *t, void (*entry)(void), unsigned *top)
{
    /* Words 0 to 7 are r4 to r11 for the handlers' ldmia; words 8 to 15 are the frame the hardware
       pops on exception return. */
    unsigned *sp = top - 16;
    for (unsigned i = 0; i < 16; ++i)
        sp[i] = 0;
    /* An entry function that returns lands in task_exit. */
    sp[8 + 5] = (unsigned)task_exit; /* LR */
    sp[8 + 6] = (unsigned)entry;     /* PC */
    sp[8 + 7] = 0x01000000u;         /* xPSR: Thumb */
    t->sp = sp;
}

void port_start_tick(void)
{
    SHPR3 = 0xE0E00000u; /* PendSV and SysTick at the lowest priority */
    /* The counter runs from 9999 through 0, so a tick comes every 10000 clocks. */
    SYST_RVR = 9999;
    SYST_CVR = 0;
    SYST_CSR = 7;
}

void port_start_first(void) { __asm volatile("svc #0"); }

__attribute__((naked)) void SVC_Handler(void)
{
    /* Drops r4 to r11 from the first task's stack, leaves PSP at its hardware frame and returns
       with 0xFFFFFFFD, which means thread mode on PSP. */
    __asm volatile("ldr r1, =current\n"
                   "ldr r1, [r1]\n"
                   "ldr r0, [r1]\n"
                   "ldmia r0!, {r4-r11}\n"
                   "msr psp, r0\n"
                   "mov r0, #0\n"
                   "msr basepri, r0\n"
                   "ldr lr, =0xFFFFFFFD\n"
                   "bx lr\n");
}

__attribute__((naked)) void PendSV_Handler(void)
{
    /* The old task's sp is stored before kernel_schedule changes current. r3 and lr are pushed
       because the call may overwrite them: r3 holds the address of current, reread afterwards, and
       lr the exception return value. */
    __asm volatile("mrs r0, psp\n"
                   "stmdb r0!, {r4-r11}\n"
                   "ldr r3, =current\n"
                   "ldr r2, [r3]\n"
                   "str r0, [r2]\n"
                   "push {r3, lr}\n"
                   "mov r0, #0x20\n"
                   "msr basepri, r0\n"
                   "bl kernel_schedule\n"
                   "mov r0, #0\n"
                   "msr basepri, r0\n"
                   "pop {r3, lr}\n"
                   "ldr r1, [r3]\n"
                   "ldr r0, [r1]\n"
                   "ldmia r0!, {r4-r11}\n"
                   "msr psp, r0\n"
                   "bx lr\n");
}

void SysTick_Handler(void)
{
    port_enter_critical();
    kernel_tick();
    port_exit_critical();
}

void Reset_Handler(void)
{
    /* Statics must hold their initial values before app_main uses them. */
    unsigned *src = &_sidata, *dst = &_sdata;
    while (dst < &_edata)
        *dst++ = *src++;
    for (dst = &_sbss; dst < &_ebss;)
        *dst++ = 0;
    app_main();
    for (;;)
        ;
}

void Default_Handler(void)
{
    for (;;)
        ;
}

/* Position selects the exception: entry 0 is the initial stack pointer, 11 SVC, 14 PendSV and 15
   SysTick. */
__attribute__((section(".vectors"), used)) void (*const vectors[16])(void) = {
    (void (*)(void))&_estack, Reset_Handler, Default_Handler, Default_Handler,
    Default_Handler, Default_Handler, Default_Handler, 0, 0, 0, 0, SVC_Handler,
    Default_Handler, 0, PendSV_Handler, SysTick_Handler};
