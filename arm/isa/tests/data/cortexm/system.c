/* A bare-metal Cortex-M3 program that exercises the system control space as the architecture
   defines it: ICSR's set and clear bits and VECTACTIVE, CFSR and HFSR write-one-to-clear with
   HFSR.FORCED on escalation, the SysTick counter, SVC escalated by PRIMASK, BASEPRI_MAX, the
   8-byte aligned exception frame, MSR APSR without GE bits, NVIC interrupts taken in priority
   order (with preemption), and the local exclusive monitor. Every observation goes to
   `result`; the program ends in `finished`. */
#define REG(a) (*(volatile unsigned *)(a))
#define ICSR REG(0xE000ED04)
#define CCR REG(0xE000ED14)
#define SHPR2 REG(0xE000ED1C)
#define SHCSR REG(0xE000ED24)
#define CFSR REG(0xE000ED28)
#define HFSR REG(0xE000ED2C)
#define SYST_CSR REG(0xE000E010)
#define SYST_RVR REG(0xE000E014)
#define SYST_CVR REG(0xE000E018)
#define NVIC_ISER0 REG(0xE000E100)
#define NVIC_ICER0 REG(0xE000E180)
#define NVIC_ISPR0 REG(0xE000E200)
#define NVIC_IPR(n) (*(volatile unsigned char *)(0xE000E400 + (n)))

volatile unsigned result[48];
volatile unsigned ticks, svcs, hards, usages, order[8], orderCount, svcIcsr, svcAlign;
extern unsigned _estack, _sidata, _sdata, _edata, _sbss, _ebss;
int main(void);
__attribute__((noinline)) void finished(void);

static void note(unsigned i, unsigned v) { result[i] = v; }

/* Fault handlers step over the faulting instruction; an SVC escalated to HardFault is stepped
   over only when the stacked PC still points at it. */
static void skip(unsigned *frame)
{
    unsigned short hw = *(unsigned short *)frame[6];
    frame[6] += (hw >> 11) >= 0x1D ? 4 : 2;
}
void hardC(unsigned *frame)
{
    unsigned short hw = *(unsigned short *)frame[6];
    hards++;
    note(40 + (hards & 7), ((hw & 0xFF00) == 0xDF00) | (HFSR & 0x40000000u));
    if ((hw & 0xFE00) == 0xDE00) /* the UDF or SVC itself */
        skip(frame);
}
void usageC(unsigned *frame) { usages++; note(30, CFSR); skip(frame); }
void svcC(unsigned *frame)
{
    svcs++;
    svcIcsr = ICSR & 0x1FF;
    svcAlign = (frame[7] >> 9) & 1;
}
void systickC(void) { ticks++; }
static void irq(unsigned n)
{
    order[orderCount++ & 7] = n;
    if (n == 0)
        NVIC_ISPR0 = 1u << 1; /* IRQ1, of higher priority, preempts IRQ0's handler */
}
void irq0C(void) { irq(0); }
void irq1C(void) { irq(1); }
void irq2C(void) { irq(2); }

#define STUB(name, c)                                                                          \
    __attribute__((naked)) void name(void)                                                     \
    {                                                                                          \
        __asm volatile("tst lr, #4\n ite eq\n mrseq r0, msp\n mrsne r0, psp\n b " #c "\n");  \
    }
STUB(SVC_Handler, svcC)
STUB(UsageFault_Handler, usageC)
STUB(HardFault_Handler, hardC)
void SysTick_Handler(void) { systickC(); }
void IRQ0_Handler(void) { irq0C(); }
void IRQ1_Handler(void) { irq1C(); }
void IRQ2_Handler(void) { irq2C(); }

void Reset_Handler(void)
{
    unsigned *src = &_sidata, *dst = &_sdata;
    while (dst < &_edata)
        *dst++ = *src++;
    for (dst = &_sbss; dst < &_ebss; )
        *dst++ = 0;
    main();
    finished();
}

void Default_Handler(void) { for (;;) ; }

__attribute__((section(".vectors"), used)) void (*const vectors[32])(void) = {
    (void (*)(void))&_estack, Reset_Handler, Default_Handler, HardFault_Handler,
    Default_Handler, Default_Handler, UsageFault_Handler, 0, 0, 0, 0, SVC_Handler,
    Default_Handler, 0, Default_Handler, SysTick_Handler,
    IRQ0_Handler, IRQ1_Handler, IRQ2_Handler, Default_Handler, Default_Handler,
    Default_Handler, Default_Handler, Default_Handler, Default_Handler, Default_Handler,
    Default_Handler, Default_Handler, Default_Handler, Default_Handler, Default_Handler,
    Default_Handler};

static unsigned basepri(void) { unsigned v; __asm volatile("mrs %0, basepri" : "=r"(v)); return v; }
static void basepriMax(unsigned v) { __asm volatile("msr basepri_max, %0" :: "r"(v)); }
static unsigned strex(volatile unsigned *p, unsigned v)
{
    unsigned status;
    __asm volatile("strex %0, %2, [%1]" : "=&r"(status) : "r"(p), "r"(v) : "memory");
    return status;
}
static unsigned ldrex(volatile unsigned *p)
{
    unsigned v;
    __asm volatile("ldrex %0, [%1]" : "=r"(v) : "r"(p) : "memory");
    return v;
}
volatile unsigned exclusive;

int main(void)
{
    /* ICSR: set and clear bits; a write of 0 changes nothing. PRIMASK holds both pending. */
    __asm volatile("cpsid i");
    ICSR = 1u << 26;                /* PENDSTSET */
    ICSR = 1u << 28;                /* PENDSVSET keeps the pending SysTick */
    note(0, ICSR & 0x14000000u);
    ICSR = 0;
    note(1, ICSR & 0x1C000000u);
    ICSR = 1u << 27;                /* PENDSVCLR */
    note(2, ICSR & 0x1E000000u);
    ICSR = 1u << 25;                /* PENDSTCLR */
    note(3, ICSR & 0x1E000000u);
    __asm volatile("cpsie i");

    /* VECTACTIVE inside the SVC handler, and the aligned frame from an SP that is not. */
    __asm volatile("svc #0");
    note(4, svcIcsr);
    __asm volatile("sub sp, #4\n svc #1\n add sp, #4" ::: "memory");
    note(5, svcAlign);
    note(6, CCR & 0x200);

    /* CFSR write-one-to-clear; a disabled UsageFault escalates with HFSR.FORCED. */
    SHCSR |= 1u << 18;
    __asm volatile(".short 0xde00"); /* UDF: UNDEFINSTR */
    note(7, CFSR);
    CFSR = 1u << 16;
    note(8, CFSR);
    SHCSR &= ~(1u << 18);
    __asm volatile(".short 0xde00");
    note(9, hards);
    note(10, HFSR);
    note(11, CFSR);
    HFSR = 1u << 30;
    CFSR = CFSR;
    note(12, HFSR);
    note(13, CFSR);

    /* SVC blocked by PRIMASK escalates to HardFault. */
    __asm volatile("cpsid i\n svc #2\n cpsie i" ::: "memory");
    note(14, svcs);
    note(15, hards);
    HFSR = HFSR;

    /* BASEPRI_MAX only raises the priority. */
    __asm volatile("msr basepri, %0" :: "r"(0x80));
    basepriMax(0xA0);
    note(16, basepri());
    basepriMax(0x40);
    note(17, basepri());
    basepriMax(0);
    note(18, basepri());
    __asm volatile("msr basepri, %0" :: "r"(0));

    /* MSR APSR_nzcvqg on ARMv7-M: no GE bits to write or read. */
    {
        unsigned v;
        __asm volatile("mov r0, #0xFFFFFFFF\n .inst.w 0xf3808c00\n mrs %0, apsr\n"
                       "msr apsr_nzcvq, %1" : "=r"(v) : "r"(0) : "r0", "cc");
        note(19, v);
    }

    /* NVIC: three interrupts pended under PRIMASK are taken by priority; IRQ0's handler pends
       IRQ1, which preempts it. */
    NVIC_IPR(0) = 0x60;
    NVIC_IPR(1) = 0x20;
    NVIC_IPR(2) = 0x40;
    __asm volatile("cpsid i");
    NVIC_ISER0 = 7;
    NVIC_ISPR0 = 7;
    note(20, NVIC_ISPR0 & 7);
    note(21, (ICSR >> 12) & 0x1FF); /* VECTPENDING */
    __asm volatile("cpsie i");
    for (unsigned n = 0; orderCount < 4 && n < 100000; ++n)
        ;
    note(22, orderCount);
    NVIC_ISPR0 = 1u << 0;          /* IRQ0 again, alone: its handler pends IRQ1 */
    for (unsigned n = 0; orderCount < 6 && n < 100000; ++n)
        ;
    note(29, orderCount);
    for (unsigned i = 0; i < 6; ++i)
        note(23 + i, order[i]);
    NVIC_ICER0 = 7;

    /* The local exclusive monitor. */
    note(31, strex(&exclusive, 1));          /* no LDREX: fails */
    ldrex(&exclusive);
    __asm volatile("clrex");
    note(32, strex(&exclusive, 2));          /* after CLREX: fails */
    ldrex(&exclusive);
    note(33, strex(&exclusive, 3));          /* succeeds */
    ldrex(&exclusive);
    __asm volatile("svc #3");
    note(34, strex(&exclusive, 4));          /* after an exception: fails */
    note(35, exclusive);

    /* SysTick: three ticks of 2,000 clocks; COUNTFLAG reads 1 once after a wrap. */
    SYST_RVR = 1999;
    SYST_CVR = 0;
    SYST_CSR = 7;
    for (unsigned n = 0; ticks < 3 && n < 10000000; ++n)
        ;
    note(36, ticks >= 3);
    SYST_CSR = 5;                  /* TICKINT off */
    while (!(SYST_CSR & 0x10000))
        ;
    note(37, SYST_CSR & 0x10000);  /* cleared by the read before */
    SYST_CSR = 0;
    note(38, SYST_RVR);
    return 0;
}

void finished(void) { for (;;) __asm volatile("bkpt #0"); }
