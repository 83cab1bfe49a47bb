/* A program whose debug I/O goes through memory polling: the transport's symbols and nothing
   else of the channel. */
extern unsigned _stack_top[];
volatile unsigned dbgCntrlWord_mempoll;
volatile unsigned dbgCommWord;
volatile unsigned __dbgEnabled;

void __do_debug_operation_mempoll(unsigned code, unsigned argument)
{
    dbgCommWord = argument;
    dbgCntrlWord_mempoll = code | 0x80;
    while (dbgCntrlWord_mempoll) {
    }
}
void __do_debug_operation(unsigned, unsigned) __attribute__((alias("__do_debug_operation_mempoll")));

void reset_handler(void)
{
    __do_debug_operation(23, 'A');
    for (;;) {
    }
}

__attribute__((section(".vectors"), used)) static void *const vectors[2] = {_stack_top, (void *)reset_handler};
