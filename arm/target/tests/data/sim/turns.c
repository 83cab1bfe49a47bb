/* Loops whose straight-line runs branch back to their own start (a byte fill, a bit-by-bit
   CRC), over a table that lies beside the code in its 4 KiB (in a chunk of its own), with a
   call out of them once a round, for the breakpoints. */
#include <stdint.h>

volatile uint32_t result;
__attribute__((aligned(256))) uint8_t table[48] = {1};

__attribute__((noinline)) uint32_t visit(uint32_t x)
{
    return x * 3u + 1u;
}

int main(void)
{
    uint32_t crc = 0xFFFFFFFFu, sum = 0;
    for (unsigned round = 0; round < 40; ++round) {
        for (unsigned i = 0; i < sizeof table; ++i)
            table[i] = (uint8_t)(i * 31u + round);
        for (unsigned i = 0; i < sizeof table; ++i) {
            crc ^= table[i];
            for (int k = 0; k < 8; ++k)
                crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        sum = visit(sum ^ crc);
    }
    result = sum;
    return 0;
}
