/* A load from an address that no memory answers. */
#include <stdint.h>

volatile uint32_t result[8];

int main(void)
{
    result[0] = 1;
    result[1] = *(volatile uint32_t *)0x30000000;
    result[2] = 2;
    return 0;
}
