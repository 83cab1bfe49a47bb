/* A program that says one line through the debug I/O channel's memory poll, takes its own SWI
   (a handler of its own in the SWI vector, which returns to it), says a second line and ends by
   the semihosting exit: a SWI 0x123456 with SYS_EXIT_EXTENDED (0x20), the block giving the reason
   "application exit" (0x20026) and the status 7. */
volatile unsigned dbgCommWord, dbgCntrlWord_mempoll;
volatile int __dbgEnabled;

static void say(const char *text)
{
    dbgCommWord = (unsigned)text;
    dbgCntrlWord_mempoll = 24 | 0x80;
    while (dbgCntrlWord_mempoll)
        ;
}

extern void own_swi(void);
__asm__(".arm\n.global own_swi\nown_swi:\n movs pc, lr\n");

static const unsigned exitBlock[2] = {0x20026, 7};

int main(void)
{
    say("Leaving by the semihosting exit");
    /* b own_swi at the SWI vector */
    *(volatile unsigned *)8 = 0xEA000000u | ((((unsigned)own_swi - 16) >> 2) & 0xFFFFFFu);
    __asm volatile("swi 0x10" ::: "memory");
    say("after a SWI of its own");
    register unsigned r0 __asm__("r0") = 0x20;
    register const unsigned *r1 __asm__("r1") = exitBlock;
    __asm volatile("swi 0x123456" : : "r"(r0), "r"(r1) : "memory");
    for (;;)
        ;
}
