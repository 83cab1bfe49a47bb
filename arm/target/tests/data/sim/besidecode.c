/* Stores beside the code on a classic core: data initialised, so linked right after the text
   in its first 4 KiB (byte, halfword and word stores, post-indexed and register-offset forms,
   in 256-byte chunks that hold code and in chunks that do not), read back in checksums, and an
   instruction of a function rewritten between its calls. */
#include <stdint.h>

volatile uint32_t result[8];

uint8_t besideBytes[600] = {1};
uint16_t besideHalves[200] = {1};
uint32_t besideWords[100] = {1};

/* mov r0, #1; bx lr: the mov rewritten with another immediate before each call. */
__asm__(".text\n.arm\n.align 2\n.global patched\npatched:\n\tmov r0, #1\n\tbx lr\n");
uint32_t patched(void);

int main(void)
{
    uint32_t seed = 0x1234567u, sum = 0;
    volatile uint32_t *const code = (volatile uint32_t *)(uintptr_t)&patched;
    for (uint32_t round = 0; round < 24; ++round) {
        uint8_t *b = besideBytes;
        for (int i = 0; i < 600; ++i) {
            seed = seed * 1103515245u + 12345u;
            *b++ = (uint8_t)(seed >> 16);
        }
        for (int i = 0; i < 200; ++i)
            besideHalves[i] = (uint16_t)(besideBytes[i] + besideBytes[i + 200] * 256u);
        for (int i = 0; i < 100; ++i)
            besideWords[i] = besideWords[i] * 33u + besideHalves[i] + besideHalves[i + 100];
        uint32_t s = 0;
        for (int i = 0; i < 600; ++i)
            s = s * 31u + besideBytes[i];
        for (int i = 0; i < 100; ++i)
            s ^= besideWords[i];
        sum += s;
        *code = 0xE3A00000u | (round * 5u & 0xFFu); /* mov r0, #round * 5 */
        sum += patched() * 7u;
    }
    result[0] = sum;
    result[1] = besideWords[7];
    result[2] = besideHalves[33];
    result[3] = besideBytes[599];
    result[4] = patched();
    return 0;
}
