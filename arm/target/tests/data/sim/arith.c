/* 64-bit and floating-point arithmetic through the compiler's run-time library. */
#include <stdint.h>

volatile uint32_t result[8];
volatile uint64_t wide = 0x123456789ABCDEFull;
volatile double real = 3.25;
volatile int32_t divisor = -7;

int main(void)
{
    uint64_t w = wide;
    uint64_t q = w / 1000003u, r = w % 1000003u;
    int64_t s = (int64_t)w * divisor;
    double d = real;
    for (int i = 0; i < 10; ++i)
        d = d * 1.5 - 0.75 / (i + 1);
    float f = (float)d / 3.0f;
    result[0] = (uint32_t)q;
    result[1] = (uint32_t)(q >> 32);
    result[2] = (uint32_t)r;
    result[3] = (uint32_t)s;
    result[4] = (uint32_t)((uint64_t)s >> 32);
    result[5] = (uint32_t)(int32_t)d;
    union { float f; uint32_t u; } bits = {f};
    result[6] = bits.u;
    result[7] = (uint32_t)(-1000 / divisor) ^ (uint32_t)(w >> 17);
    return 0;
}
