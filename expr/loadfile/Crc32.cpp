#include "expr/loadfile/Crc32.h"

#include <array>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define DRAVO_CRC32_CLMUL 1
#endif

namespace {

constexpr uint64_t polynomial = 0x104C11DB7ull; // with its x^32 term

// table[k][b]: the register contribution of byte b followed by k zero bytes, so that eight
// bytes are folded in per step with the same result as the byte-at-a-time update
// reg = (reg << 8) ^ table[0][(reg >> 24) ^ byte].
using Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Tables makeTables()
{
    Tables t{};
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t r = b << 24;
        for (int i = 0; i < 8; ++i)
            r = (r & 0x80000000u) ? (r << 1) ^ uint32_t(polynomial) : r << 1;
        t[0][b] = r;
    }
    for (std::size_t k = 1; k < t.size(); ++k)
        for (uint32_t b = 0; b < 256; ++b)
            t[k][b] = (t[k - 1][b] << 8) ^ t[0][t[k - 1][b] >> 24];
    return t;
}

constexpr Tables tables = makeTables();

uint32_t loadBigEndian(const uint8_t *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

uint32_t updateByTables(uint32_t reg, const uint8_t *p, uint64_t length)
{
    for (; length >= 8; length -= 8, p += 8) {
        reg ^= loadBigEndian(p);
        reg = tables[7][reg >> 24] ^ tables[6][(reg >> 16) & 0xFF] ^ tables[5][(reg >> 8) & 0xFF]
            ^ tables[4][reg & 0xFF] ^ tables[3][p[4]] ^ tables[2][p[5]] ^ tables[1][p[6]] ^ tables[0][p[7]];
    }
    for (; length; --length, ++p)
        reg = (reg << 8) ^ tables[0][(reg >> 24) ^ *p];
    return reg;
}

#ifdef DRAVO_CRC32_CLMUL

// x^n mod the polynomial.
constexpr uint64_t xPowerMod(unsigned n)
{
    uint64_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if (r & (uint64_t(1) << 32))
            r ^= polynomial;
    }
    return r;
}

// Carry-less multiplication: the message is a polynomial, most significant bit of its first
// byte highest. A 128-bit block X = H x^64 + L that stands D bits before another block is
// folded into it as H (x^(D+64) mod P) + L (x^D mod P), which keeps the whole message's
// remainder. Four blocks are folded in parallel 512 bits ahead, then into one another 128 bits
// ahead; the remainder of the last block and the tail come from the tables.
#define DRAVO_CLMUL_TARGET __attribute__((target("pclmul,ssse3")))

DRAVO_CLMUL_TARGET inline __m128i loadReversed(const uint8_t *at, __m128i reverse)
{
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at)), reverse);
}

DRAVO_CLMUL_TARGET inline __m128i fold(__m128i x, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00)), next);
}

DRAVO_CLMUL_TARGET uint32_t updateByClmul(uint32_t reg, const uint8_t *p, uint64_t length)
{
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i k512 = _mm_set_epi64x(int64_t(xPowerMod(512 + 64)), int64_t(xPowerMod(512)));
    const __m128i k128 = _mm_set_epi64x(int64_t(xPowerMod(128 + 64)), int64_t(xPowerMod(128)));
    // The register so far is added to the first 32 bits of the message.
    __m128i x0 = _mm_xor_si128(loadReversed(p, reverse), _mm_set_epi32(int(reg), 0, 0, 0));
    __m128i x1 = loadReversed(p + 16, reverse);
    __m128i x2 = loadReversed(p + 32, reverse);
    __m128i x3 = loadReversed(p + 48, reverse);
    p += 64;
    length -= 64;
    for (; length >= 64; length -= 64, p += 64) {
        x0 = fold(x0, k512, loadReversed(p, reverse));
        x1 = fold(x1, k512, loadReversed(p + 16, reverse));
        x2 = fold(x2, k512, loadReversed(p + 32, reverse));
        x3 = fold(x3, k512, loadReversed(p + 48, reverse));
    }
    x1 = fold(x0, k128, x1);
    x2 = fold(x1, k128, x2);
    x3 = fold(x2, k128, x3);
    for (; length >= 16; length -= 16, p += 16)
        x3 = fold(x3, k128, loadReversed(p, reverse));
    alignas(16) uint8_t last[16];
    _mm_store_si128(reinterpret_cast<__m128i *>(last), _mm_shuffle_epi8(x3, reverse));
    return updateByTables(updateByTables(0, last, 16), p, length);
}

bool hasClmul()
{
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    return has;
}

#endif

} // namespace

uint32_t crc32Update(uint32_t reg, const void *data, uint64_t length)
{
    const auto *p = static_cast<const uint8_t *>(data);
#ifdef DRAVO_CRC32_CLMUL
    if (length >= 128 && hasClmul())
        return updateByClmul(reg, p, length);
#endif
    return updateByTables(reg, p, length);
}

uint32_t calc_crc32(const void *data, int32_t length)
{
    if (length <= 0)
        return 0;
    return ~crc32Update(0xFFFFFFFFu, data, uint64_t(length));
}

// The table form alone, for comparing the two.
uint32_t crc32UpdateByTables(uint32_t reg, const void *data, uint64_t length)
{
    return updateByTables(reg, static_cast<const uint8_t *>(data), length);
}
