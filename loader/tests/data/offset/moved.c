/* A program linked for one address and loaded at another: every kind of absolute address the
   linker's relocations record (words in code and data, function pointers with the Thumb bit,
   MOVW/MOVT pairs with -mslow-flash-data), to flash and to RAM. */
static int counter;
static const char message[] = "moved by the load offset";

static int twice(int v) { return 2 * v; }
static int thrice(int v) { return 3 * v; }

const char *const table[] = {message, message + 6, 0};
int (*const handlers[])(int) = {twice, thrice};
int *const ramReference = &counter;
int *volatile ramPointer = &counter;

__attribute__((noinline)) unsigned addressOfMessage(void)
{
    return (unsigned)message;
}

int main(void)
{
    counter = handlers[0](3) + handlers[1](4);
    *ramPointer += (int)(addressOfMessage() != (unsigned)table[0]);
    return counter;
}

__attribute__((naked, noreturn)) void reset(void)
{
    /* Built with SP_FROM_VECTOR_TABLE the program relies on the stack pointer that the core
       takes from its (moved) vector table. */
    __asm__ volatile(
#ifndef SP_FROM_VECTOR_TABLE
                     "ldr r0, =__stack_top\n"
                     "mov sp, r0\n"
#endif
                     "bl main\n"
                     "bkpt 0\n"
                     "b .\n");
}

extern char __stack_top[];
__attribute__((section(".vectors"), used)) const void *const vectors[2] = {__stack_top, reset};
