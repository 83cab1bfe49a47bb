/*
 * Converts between integers and byte sequences by shifting one byte at a time, so the host's own
 * byte order plays no part. The fixed-width functions, the variable-size ones and the bit-field
 * ones all end in the same load and store loops. Bit fields are handled by reading their whole
 * storage unit as a number, then shifting and masking within it.
 */
#include "expr/Endian.h"

namespace {

uint64_t load(const unsigned char *p, int size, Endian::EndianType order)
{
    uint64_t v = 0;
    // The most significant byte has to enter first, so little-endian data is walked from its last
    // byte down: 34 12 becomes 0x12, then 0x1234.
    if (order == Endian::Little) {
        for (int i = size - 1; i >= 0; --i)
            v = (v << 8) | p[i];
    } else {
        for (int i = 0; i < size; ++i)
            v = (v << 8) | p[i];
    }
    return v;
}

void store(unsigned char *p, uint64_t v, int size, Endian::EndianType order)
{
    if (order == Endian::Little) {
        for (int i = 0; i < size; ++i, v >>= 8)
            p[i] = static_cast<unsigned char>(v);
    } else {
        for (int i = size - 1; i >= 0; --i, v >>= 8)
            p[i] = static_cast<unsigned char>(v);
    }
}

uint64_t lowMask(int width)
{
    if (width <= 0)
        return 0;
    // Shifting a 64-bit value by 64 is undefined in C++, so the full mask cannot come from the
    // formula below.
    if (width >= 64)
        return ~uint64_t(0);
    return (uint64_t(1) << width) - 1;
}

// Shift of the field's lowest bit from the unit's least significant bit.
int fieldShift(int size, int offset, int width, bool lsbOffset)
{
    if (lsbOffset)
        return offset;
    const int bits = size * 8;
    if (bits <= 0)
        return 0;
    // For a 4-byte unit, offset 8 and width 4 give 32 - 8 - 4 = 20. An offset past the unit is
    // taken modulo its bits, and a field that runs over the unit's low end gives a negative shift,
    // which both callers reject.
    return bits - (offset % bits) - width;
}

} // namespace

uint32_t Endian::unpackUINT32(const unsigned char *data, int pos, EndianType order)
{
    return static_cast<uint32_t>(load(data + pos, 4, order));
}

void Endian::packUINT32(unsigned char *data, int pos, uint32_t value, EndianType order)
{
    store(data + pos, value, 4, order);
}

int32_t Endian::unpackINT32(const unsigned char *data, int pos, EndianType order)
{
    // The cast keeps the bit pattern, so four FF bytes read as -1.
    return static_cast<int32_t>(unpackUINT32(data, pos, order));
}

void Endian::packINT32(unsigned char *data, int pos, int32_t value, EndianType order)
{
    store(data + pos, static_cast<uint32_t>(value), 4, order);
}

uint16_t Endian::unpackUINT16(const unsigned char *data, int pos, EndianType order)
{
    return static_cast<uint16_t>(load(data + pos, 2, order));
}

void Endian::packUINT16(unsigned char *data, int pos, uint16_t value, EndianType order)
{
    store(data + pos, value, 2, order);
}

int16_t Endian::unpackINT16(const unsigned char *data, int pos, EndianType order)
{
    return static_cast<int16_t>(unpackUINT16(data, pos, order));
}

void Endian::packINT16(unsigned char *data, int pos, int16_t value, EndianType order)
{
    store(data + pos, static_cast<uint16_t>(value), 2, order);
}

uint64_t Endian::unpackUINT64(const unsigned char *data, int pos, EndianType order)
{
    return load(data + pos, 8, order);
}

void Endian::packUINT64(unsigned char *data, int pos, uint64_t value, EndianType order)
{
    store(data + pos, value, 8, order);
}

uint64_t Endian::unpackNumber(const unsigned char *data, int pos, int size, EndianType order)
{
    if (size <= 0)
        return 0;
    return load(data + pos, size > 8 ? 8 : size, order);
}

void Endian::packNumber(unsigned char *data, int pos, uint64_t value, int size, EndianType order)
{
    if (size <= 0)
        return;
    store(data + pos, value, size > 8 ? 8 : size, order);
}

uint64_t Endian::unpackBitField(const unsigned char *data, int pos, int size, int offset,
                                int width, EndianType order, bool lsbOffset)
{
    if (width <= 0)
        return 0;
    const uint64_t unit = unpackNumber(data, pos, size, order);
    const int shift = fieldShift(size, offset, width, lsbOffset);
    if (shift < 0 || shift >= 64)
        return 0;
    return (unit >> shift) & lowMask(width);
}

void Endian::packBitField(unsigned char *data, int pos, uint64_t value, int size, int offset,
                          int width, EndianType order, bool lsbOffset)
{
    if (width <= 0)
        return;
    const int shift = fieldShift(size, offset, width, lsbOffset);
    if (shift < 0 || shift >= 64)
        return;
    const uint64_t mask = lowMask(width) << shift;
    uint64_t unit = unpackNumber(data, pos, size, order);
    // Value bits above the width are masked off. Writing 5 into a 1-byte unit of 0xFF at offset 2,
    // width 3, has shift 3 and mask 0x38, so the result is 0xC7 | 0x28 = 0xEF.
    unit = (unit & ~mask) | ((value << shift) & mask);
    packNumber(data, pos, unit, size, order);
}
