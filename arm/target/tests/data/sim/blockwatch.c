/* A loop whose straight-line runs write and read a buffer in their middle, for the data
   breakpoints. */
#include <stdint.h>

volatile uint32_t buffer[8];
volatile uint32_t result;

int main(void)
{
    uint32_t sum = 0;
    for (unsigned i = 0; i < 2000; ++i) {
        buffer[i & 7] = sum + i;
        sum += buffer[(i + 3) & 7] ^ (sum >> 3);
        sum = sum * 33 + i;
    }
    result = sum;
    return 0;
}
