/* The ARM7TDMI port for the Versatile board: tasks run in System mode, the SP804 timer 0
   interrupt (VIC line 4) is the tick, SWI switches contexts from task level, and critical
   sections mask IRQ in the CPSR. The context save and restore are in port_arm7_asm.S. */
#include "kernel.h"

#define REG(a) (*(volatile unsigned *)(a))
#define TIMER0_LOAD REG(0x101E2000)
#define TIMER0_CONTROL REG(0x101E2008)
#define TIMER0_INTCLR REG(0x101E200C)
#define VIC_IRQSTATUS REG(0x10140000)
#define VIC_INTENABLE REG(0x10140010)

static unsigned nesting;
static volatile unsigned inInterrupt;
volatile unsigned yieldPending;

static void maskIrq(void)
{
    unsigned c;
    __asm volatile("mrs %0, cpsr\n orr %0, %0, #0x80\n msr cpsr_c, %0" : "=r"(c) :: "memory");
}

static void unmaskIrq(void)
{
    unsigned c;
    __asm volatile("mrs %0, cpsr\n bic %0, %0, #0x80\n msr cpsr_c, %0" : "=r"(c) :: "memory");
}

void port_enter_critical(void)
{
    maskIrq();
    ++nesting;
}

void port_exit_critical(void)
{
    if (--nesting)
        return;
    if (yieldPending && !inInterrupt)
        __asm volatile("swi #0" ::: "memory", "lr");
    unmaskIrq();
}

void port_yield(void) { yieldPending = 1; }

void port_init_stack(Task *t, void (*entry)(void), unsigned *top)
{
    /* The saved context, from low to high: SPSR, r0..r14, PC; the task's SP is the top. */
    unsigned *sp = top - 17;
    for (unsigned i = 0; i < 17; ++i)
        sp[i] = 0;
    sp[0] = 0x1F;                    /* System mode, ARM, IRQ enabled */
    sp[1 + 13] = (unsigned)top;      /* r13 */
    sp[1 + 14] = (unsigned)task_exit; /* r14 */
    sp[16] = (unsigned)entry;        /* PC */
    t->sp = sp;
}

void port_start_tick(void)
{
    TIMER0_LOAD = 9999;
    TIMER0_CONTROL = 0xE2; /* enabled, periodic, interrupt, 32-bit */
    VIC_INTENABLE = 1u << 4;
}

/* Called by the interrupt and SWI entries with the context saved. */
void port_irq(void)
{
    inInterrupt = 1;
    if (VIC_IRQSTATUS & (1u << 4)) {
        TIMER0_INTCLR = 1;
        ++nesting; /* the tick runs with IRQ masked, as a critical section */
        kernel_tick();
        --nesting;
    }
    inInterrupt = 0;
}

void port_switch(void)
{
    if (yieldPending) {
        yieldPending = 0;
        kernel_schedule();
    }
}

int app_main(void);
extern unsigned _sidata, _sdata, _edata, _sbss, _ebss;

void port_reset(void)
{
    unsigned *src = &_sidata, *dst = &_sdata;
    while (dst < &_edata)
        *dst++ = *src++;
    for (dst = &_sbss; dst < &_ebss;)
        *dst++ = 0;
    app_main();
    for (;;)
        ;
}
