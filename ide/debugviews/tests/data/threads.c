/* A kernel's thread records for the threads window (lm3s6965evb memory map): task 1 is parked
   inside outer(), its registers saved in its record while outer's frame stays live; task 0 runs
   on and stops in inner(), called from outer(). Markers in comments name lines to break on. */
extern unsigned _data_start[], _data_end[], _data_load[], _bss_start[], _bss_end[], _stack_top[];

struct tcb {
    const char *name;
    unsigned priority;
    unsigned state; /* 0 runnable, 1 executing, 2 waiting */
    unsigned regs[17]; /* r0-r15, xPSR */
};

struct tcb tasks[2] = {{"main", 1, 1, {0}}, {"worker", 2, 0, {0}}};
volatile int counter;

/* Saves r0-r12, sp, lr, the address of the label after the block (pc) and xPSR with the Thumb
   bit (MRS reads it as 0). */
#define SAVE_CONTEXT(regs)                                                                 \
    __asm volatile("stmia %0, {r0-r12}\n\t"                                                \
                   "mov r1, sp\n\t"                                                        \
                   "str r1, [%0, #52]\n\t"                                                 \
                   "mov r1, lr\n\t"                                                        \
                   "str r1, [%0, #56]\n\t"                                                 \
                   "adr r1, 1f\n\t"                                                        \
                   "str r1, [%0, #60]\n\t"                                                 \
                   "mrs r1, xpsr\n\t"                                                      \
                   "orr r1, r1, #0x01000000\n\t"                                           \
                   "str r1, [%0, #64]\n\t"                                                 \
                   ".balign 4\n"                                                           \
                   "1:\n"                                                                  \
                   :                                                                       \
                   : "r"(regs)                                                             \
                   : "r1", "memory")

__attribute__((noinline)) void inner(int n)
{
    counter += n; /* stop here */
}

__attribute__((noinline)) void outer(int n)
{
    SAVE_CONTEXT(tasks[1].regs);
    counter = n;
    inner(n + 1);
    counter++;
}

int main(void)
{
    outer(41);
    for (;;) {
    }
    return 0;
}

void reset_handler(void)
{
    unsigned *src = _data_load, *dst = _data_start;
    while (dst < _data_end)
        *dst++ = *src++;
    for (dst = _bss_start; dst < _bss_end;)
        *dst++ = 0;
    main();
}

void default_handler(void)
{
    for (;;) {
    }
}

__attribute__((section(".vectors"), used)) void (*const vectors[16])(void) = {
    (void (*)(void))_stack_top, reset_handler, default_handler, default_handler,
    default_handler, default_handler, default_handler, 0, 0, 0, 0,
    default_handler, default_handler, 0, default_handler, default_handler};
