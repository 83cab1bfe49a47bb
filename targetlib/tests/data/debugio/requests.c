/* Calls debug_ functions of every argument shape and result mapping; the results go to results[]
   for the debugger to read when the program reaches finished(). */
#include <debugio.h>

volatile int results[24];
static char buffer[32];
static long position;

void __attribute__((noinline)) finished(void)
{
    for (;;) {
    }
}

int main(void)
{
    int i = 0;
    results[i++] = debug_putchar('A');
    results[i++] = debug_putchar('B');
    results[i++] = debug_getchar();
    results[i++] = (int)debug_fopen("missing.txt", "r");
    results[i++] = (int)debug_fopen("present.txt", "w");
    results[i++] = debug_fclose((DEBUG_FILE)5);
    results[i++] = debug_fgets(buffer, 32, (DEBUG_FILE)0) == buffer;
    results[i++] = debug_gets(buffer) == buffer;
    results[i++] = (int)debug_time(0);
    results[i++] = (int)debug_ftell((DEBUG_FILE)3);
    results[i++] = debug_printf("%d %f", 7, 2.5);
    results[i++] = debug_fprintf((DEBUG_FILE)2, "%s", "e");
    results[i++] = debug_getenv("UNSET") == 0;
    results[i++] = debug_tmpnam(0) != 0;
    results[i++] = debug_getargs(64, buffer);
    results[i++] = debug_fgetpos((DEBUG_FILE)4, &position);
    results[i++] = debug_enabled();
    results[i++] = (int)debug_htonl(0x11223344);
    results[i++] = (int)debug_htons(0x12345);
    finished();
    return 0;
}
