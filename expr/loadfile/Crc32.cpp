#include "expr/loadfile/Crc32.h"

#include <array>
#include <cstddef>

namespace {

// table[k][b]: the register contribution of byte b followed by k zero bytes, so that four bytes
// are folded in per step with the same result as the byte-at-a-time update
// reg = (reg << 8) ^ table[0][(reg >> 24) ^ byte].
using Tables = std::array<std::array<uint32_t, 256>, 4>;

constexpr Tables makeTables()
{
    Tables t{};
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t r = b << 24;
        for (int i = 0; i < 8; ++i)
            r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
        t[0][b] = r;
    }
    for (std::size_t k = 1; k < 4; ++k)
        for (uint32_t b = 0; b < 256; ++b)
            t[k][b] = (t[k - 1][b] << 8) ^ t[0][t[k - 1][b] >> 24];
    return t;
}

constexpr Tables tables = makeTables();

} // namespace

uint32_t crc32Update(uint32_t reg, const void *data, uint64_t length)
{
    const auto *p = static_cast<const uint8_t *>(data);
    for (; length >= 4; length -= 4, p += 4) {
        reg ^= (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
        reg = tables[3][reg >> 24] ^ tables[2][(reg >> 16) & 0xFF] ^ tables[1][(reg >> 8) & 0xFF]
            ^ tables[0][reg & 0xFF];
    }
    for (; length; --length, ++p)
        reg = (reg << 8) ^ tables[0][(reg >> 24) ^ *p];
    return reg;
}

uint32_t calc_crc32(const void *data, int32_t length)
{
    if (length <= 0)
        return 0;
    return ~crc32Update(0xFFFFFFFFu, data, uint64_t(length));
}
