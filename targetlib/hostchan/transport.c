/* The transports of the debug I/O channel and the variables the debugger uses. */
#include "hostchan.h"

/* The two memory-poll words share a section: they stay next to each other (in either order),
   so a debugger reads both in one transfer when it polls. */
__attribute__((section(".bss.hostchan_mempoll"))) volatile unsigned dbgCommWord;
__attribute__((section(".bss.hostchan_mempoll"))) volatile unsigned dbgCntrlWord_mempoll;
volatile int __dbgEnabled;

/* A single-threaded program needs no exclusion; a threaded one defines its own. */
__attribute__((weak)) void __debug_io_lock(void) {}
__attribute__((weak)) void __debug_io_unlock(void) {}

/* Memory poll: the argument word first, then the request word; the host serves the request,
   writes the result over the argument word and clears the request word. The wait loop starts at
   __do_debug_operation_mempoll_wait, where a debugger may stop to serve the request itself. */
__attribute__((noinline)) int __do_debug_operation_mempoll(int op, unsigned word)
{
    __debug_io_lock();
    dbgCommWord = word;
    __asm__ volatile("" ::: "memory");
    dbgCntrlWord_mempoll = (unsigned)op | HOSTCHAN_ABI_FLAG;
    unsigned pending;
    __asm__ volatile(".global __do_debug_operation_mempoll_wait\n"
                     "__do_debug_operation_mempoll_wait:\n"
                     "\tldr %0, [%1]\n"
                     "\tcmp %0, #0\n"
                     "\tbne __do_debug_operation_mempoll_wait\n"
                     : "=&l"(pending)
                     : "l"(&dbgCntrlWord_mempoll)
                     : "cc", "memory");
    int result = (int)dbgCommWord;
    __debug_io_unlock();
    return result;
}

#if !defined(__ARM_ARCH_PROFILE) || __ARM_ARCH_PROFILE != 'M'
void targetarm_dcc_write(unsigned word);
void targetarm_run_dcc_port_server(void);

/* DCC: the request word, then the address of the argument word; the host reads and writes target
   memory through the port server until the request is done. */
int __do_debug_operation_dcc(int op, unsigned word)
{
    volatile unsigned w = word;
    __debug_io_lock();
    targetarm_dcc_write((unsigned)op | HOSTCHAN_ABI_FLAG);
    targetarm_dcc_write((unsigned)&w);
    targetarm_run_dcc_port_server();
    __debug_io_unlock();
    return (int)w;
}
#endif

int debug_enabled(void) { return __dbgEnabled; }

#ifdef __ARMEB__
unsigned debug_htons(unsigned x) { return x; }
unsigned long debug_htonl(unsigned long x) { return x; }
#else
unsigned debug_htons(unsigned x) { return ((x & 0xFF) << 8) | ((x >> 8) & 0xFF); }
unsigned long debug_htonl(unsigned long x)
{
    return (x << 24) | ((x & 0xFF00) << 8) | ((x >> 8) & 0xFF00) | (x >> 24);
}
#endif
