/* Echoes each word that arrives on the debug communications channel plus one, until it
   receives 0; the status register's bit 0 says a word came, bit 1 that the last is unread. */
#include <stdint.h>

volatile uint32_t result[8];

static uint32_t status(void)
{
    uint32_t s;
    __asm volatile("mrc p14, 0, %0, c0, c0, 0" : "=r"(s));
    return s;
}

int main(void)
{
    for (;;) {
        while (!(status() & 1))
            ;
        uint32_t w;
        __asm volatile("mrc p14, 0, %0, c1, c0, 0" : "=r"(w));
        if (w == 0)
            break;
        ++result[0];
        while (status() & 2)
            ;
        __asm volatile("mcr p14, 0, %0, c1, c0, 0" : : "r"(w + 1));
    }
    return 0;
}
