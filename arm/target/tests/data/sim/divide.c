/* Integer division and 64-bit arithmetic: signed and unsigned 32- and 64-bit quotients and
   remainders over a table of awkward operands, 64-bit shifts by every count, multiplies with
   carries, and counts of leading zeros. */
#include <stdint.h>

volatile uint32_t result[8];

static const int32_t numerators[] = {0, 1, -1, 7, -7, 100, -100, 0x7FFFFFFF, (int32_t)0x80000000, 123456789,
                                     -987654321, 65535};
static const int32_t denominators[] = {1, -1, 2, -2, 3, 7, -7, 10, 65536, 0x7FFFFFFF, (int32_t)0x80000001, 13};

static volatile uint64_t wide = 0xFEDCBA9876543210ull;
static volatile int64_t negative = -0x123456789ABCDEFll;

int main(void)
{
    uint32_t h = 0;
    for (unsigned i = 0; i < sizeof numerators / sizeof *numerators; ++i)
        for (unsigned j = 0; j < sizeof denominators / sizeof *denominators; ++j) {
            const int32_t n = numerators[i], d = denominators[j];
            h = h * 31 + (uint32_t)(n / d);
            h = h * 31 + (uint32_t)(n % d);
            h = h * 31 + (uint32_t)n / (uint32_t)d;
            h = h * 31 + (uint32_t)n % (uint32_t)d;
        }
    result[0] = h;
    uint64_t w = wide, sl = 0, sr = 0;
    int64_t sa = 0;
    for (unsigned s = 0; s < 64; ++s) {
        sl = sl * 3 + (w << s);
        sr = sr * 5 + (w >> s);
        sa = sa * 7 + (negative >> s);
    }
    result[1] = (uint32_t)sl ^ (uint32_t)(sl >> 32);
    result[2] = (uint32_t)sr ^ (uint32_t)(sr >> 32);
    result[3] = (uint32_t)sa ^ (uint32_t)((uint64_t)sa >> 32);
    const uint64_t q = w / 0x12345ull, r = w % 0x12345ull;
    const int64_t sq = negative / 1000000007ll, sm = negative % 1000000007ll;
    result[4] = (uint32_t)(q >> 16) ^ (uint32_t)r;
    result[5] = (uint32_t)sq ^ (uint32_t)((uint64_t)sm << 3);
    const uint64_t product = (uint64_t)0xFFFFFFFFu * 0xFFFFFFFEu;
    const int64_t signedProduct = (int64_t)(int32_t)0x80000000 * -3;
    result[6] = (uint32_t)(product >> 32) ^ (uint32_t)product ^ (uint32_t)(signedProduct >> 1);
    uint32_t zeros = 0;
    for (unsigned s = 0; s < 32; ++s)
        zeros = zeros * 3 + (uint32_t)__builtin_clz(0x80000000u >> s) + (uint32_t)__builtin_clzll(w >> (s * 2));
    result[7] = zeros;
    return 0;
}
