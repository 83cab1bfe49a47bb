/*
 * Checks number packing and unpacking on byte buffers in both byte orders, for fixed sizes, for
 * numbers of 0 to 8 bytes and for bit fields inside a unit of bytes. Expected layouts are written
 * out by hand, because a round trip alone would miss an error made the same way in both
 * directions. Where stray writes matter, the buffer is prefilled with a known pattern, so a
 * changed neighbour shows up.
 */
#include "expr/Endian.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

TEST(Endian, FixedSizesPackAtAnOffsetByteByByte)
{
    // As 32 bits, 0x123456 has a top byte of 00, so the expected buffers also prove that leading
    // zeros are written, while the 0xEE at both ends must survive.
    struct Case {
        const char *name;
        Endian::EndianType order;
        Bytes expected; // buffer of 6 bytes after packUINT32(0x123456) at offset 1
    };
    const Case cases[] = {
        {"big", Endian::Big, {0xEE, 0x00, 0x12, 0x34, 0x56, 0xEE}},
        {"little", Endian::Little, {0xEE, 0x56, 0x34, 0x12, 0x00, 0xEE}},
        // Any value other than 0 means big-endian.
        {"seven", static_cast<Endian::EndianType>(7), {0xEE, 0x00, 0x12, 0x34, 0x56, 0xEE}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes buf(6, 0xEE);
        Endian::packUINT32(buf.data(), 1, 0x123456, c.order);
        EXPECT_EQ(buf, c.expected);
        EXPECT_EQ(Endian::unpackUINT32(buf.data(), 1, c.order), 0x123456u);
    }
}

TEST(Endian, SignedFormsSignExtendAndUnsignedZeroExtend)
{
    // Little order reads FF FE as 0xFEFF, which is 65279 - 65536 = -257 in 16 signed bits; big
    // order reads 0xFFFE, or -2.
    const unsigned char bytes[] = {0xFF, 0xFE};
    EXPECT_EQ(Endian::unpackINT16(bytes, 0, Endian::Little), -257);
    EXPECT_EQ(Endian::unpackINT16(bytes, 0, Endian::Big), -2);
    EXPECT_EQ(Endian::unpackUINT16(bytes, 0, Endian::Big), 0xFFFEu);

    unsigned char b[8];
    Endian::packINT32(b, 0, -2, Endian::Big);
    EXPECT_EQ(Endian::unpackINT32(b, 0, Endian::Big), -2);
    EXPECT_EQ(Endian::unpackUINT32(b, 0, Endian::Big), 0xFFFFFFFEu);
    Endian::packINT16(b, 0, -300, Endian::Little);
    EXPECT_EQ(Endian::unpackINT16(b, 0, Endian::Little), -300);

    Endian::packUINT64(b, 0, 0x0102030405060708ull, Endian::Big);
    EXPECT_EQ(b[0], 0x01);
    EXPECT_EQ(b[7], 0x08);
    EXPECT_EQ(Endian::unpackUINT64(b, 0, Endian::Little), 0x0807060504030201ull);
}

TEST(Endian, NumbersOfEverySizeRoundTrip)
{
    const unsigned char three[] = {0x01, 0x02, 0x03};
    EXPECT_EQ(Endian::unpackNumber(three, 0, 3, Endian::Little), 0x030201u);
    EXPECT_EQ(Endian::unpackNumber(three, 0, 3, Endian::Big), 0x010203u);
    EXPECT_EQ(Endian::unpackNumber(three, 0, 0, Endian::Big), 0u);

    const uint64_t value = 0x8877665544332211ull;
    for (Endian::EndianType order : {Endian::Little, Endian::Big}) {
        for (int size = 0; size <= 8; ++size) {
            SCOPED_TRACE(testing::Message() << "order " << order << " size " << size);
            std::array<unsigned char, 12> buf;
            buf.fill(0xAA);
            Endian::packNumber(buf.data(), 2, value, size, order);
            // Shifting a 64-bit value by 64 is undefined, so size 8 takes the full mask directly.
            // Size 3 gives 0xFFFFFF, which leaves 0x332211 of the value.
            const uint64_t mask = size == 8 ? ~0ull : (1ull << (8 * size)) - 1;
            EXPECT_EQ(Endian::unpackNumber(buf.data(), 2, size, order), value & mask);
            // Nothing outside the number's bytes is written.
            EXPECT_EQ(buf[1], 0xAA);
            EXPECT_EQ(buf[2 + size], 0xAA);
            if (size > 0) {
                // Bits 0-7 land first in little order, last in big order.
                EXPECT_EQ(buf[order == Endian::Little ? 2 : 1 + size], 0x11);
            }
        }
    }
}

TEST(Endian, BitFieldOffsetsCountFromEitherEnd)
{
    // An offset counts from the most significant bit of the unit, or from the least significant
    // one when lsbOffset is set.
    struct Case {
        int offset, width;
        bool lsbOffset;
        uint64_t expected;
    };
    const unsigned char unit[] = {0x12, 0x34}; // 0x1234 big-endian
    // Offset 4 with width 8 leaves four bits of 0x1234 on each side, so both directions give 0x23.
    // Offset 11 from the top is bit 16 - 11 - 1 = 4, which is set.
    const Case cases[] = {
        {0, 4, false, 0x1},  {0, 4, true, 0x4},    {4, 8, false, 0x23}, {4, 8, true, 0x23},
        {0, 16, false, 0x1234}, {0, 0, false, 0},  {15, 1, false, 0},   {11, 1, false, 1},
        // DWARF-style offsets are taken modulo the unit's size in bits.
        {16, 4, false, 0x1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "/" << c.width << "/" << c.lsbOffset);
        EXPECT_EQ(Endian::unpackBitField(unit, 0, 2, c.offset, c.width, Endian::Big, c.lsbOffset),
                  c.expected);
    }
    const unsigned char word[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x23, 0x45, 0x67};
    EXPECT_EQ(Endian::unpackBitField(word, 0, 4, 0, 32, Endian::Big, false), 0xDEADBEEFu);
    EXPECT_EQ(Endian::unpackBitField(word, 0, 8, 0, 64, Endian::Big, false),
              0xDEADBEEF01234567ull);
    EXPECT_EQ(Endian::unpackBitField(word, 0, 8, 0, 64, Endian::Little, true),
              0x67452301EFBEADDEull);
}

TEST(Endian, PackBitFieldMasksValueAndKeepsNeighbours)
{
    for (Endian::EndianType order : {Endian::Little, Endian::Big}) {
        for (bool lsb : {false, true}) {
            SCOPED_TRACE(testing::Message() << "order " << order << " lsb " << lsb);
            unsigned char buf[4] = {0xFF, 0xFF, 0xFF, 0xFF};
            // Value 5 (binary 101) into a 2-bit field stores 01.
            Endian::packBitField(buf, 0, 5, 4, 9, 2, order, lsb);
            EXPECT_EQ(Endian::unpackBitField(buf, 0, 4, 9, 2, order, lsb), 1u);
            // Gives the field's lowest bit counted from bit 0. Offset 9 from the top is 32 - 9 - 2
            // = 21, so storing 01 clears bit 22; counting from the bottom it clears bit 10.
            const int shift = lsb ? 9 : 32 - 9 - 2;
            EXPECT_EQ(Endian::unpackUINT32(buf, 0, order), 0xFFFFFFFFu & ~(2u << shift));

            unsigned char full[8] = {};
            Endian::packBitField(full, 0, 0x0123456789ABCDEFull, 8, 0, 64, order, lsb);
            EXPECT_EQ(Endian::unpackUINT64(full, 0, order), 0x0123456789ABCDEFull);
        }
    }
}

} // namespace
