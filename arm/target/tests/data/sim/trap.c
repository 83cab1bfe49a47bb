/* A supervisor call: its vector only spins, so the program ends there unless the debugger
   catches the vector. */
#include <stdint.h>

volatile uint32_t result[8];

int main(void)
{
    result[0] = 1;
    __asm__ volatile("svc #0x12");
    result[1] = 2;
    return 0;
}
