/* Reads and writes of a buffer in a fixed order, for the data breakpoints. */
#include <stdint.h>

volatile uint32_t buffer[8];
volatile uint32_t result[8];
volatile uint8_t bytes[8];

void __attribute__((noinline)) store(unsigned i, uint32_t v) { buffer[i & 7] = v; }
uint32_t __attribute__((noinline)) load(unsigned i) { return buffer[i & 7]; }

int main(void)
{
    for (unsigned round = 0; round < 3; ++round)
        for (unsigned i = 0; i < 8; ++i)
            store(i, round * 16 + i);
    uint32_t sum = 0;
    for (unsigned i = 0; i < 8; ++i)
        sum += load(7 - i);
    store(2, 0x12345678);
    store(3, 0x00000078);
    bytes[1] = 0x5A;
    sum += bytes[1];
    result[0] = sum;
    return 0;
}
