// The bounds-checked byte reader: numbers in both byte orders, LEB128 with its length limit,
// texts, sub-ranges, and the sticky error that no read past the buffer escapes.
#include "foundation/ByteReader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ByteReaderTest, NumbersInBothByteOrders)
{
    // Each byte has its own value, so a byte that is skipped, repeated or put in the wrong place
    // changes the number read.
    const unsigned char bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    struct Case {
        ByteReader::Order order;
        uint16_t u16;
        uint32_t u32;
        uint64_t u64;
        uint64_t three;
    };
    const Case cases[] = {
        {ByteReader::Little, 0x0201, 0x04030201, 0x0807060504030201ull, 0x030201},
        {ByteReader::Big, 0x0102, 0x01020304, 0x0102030405060708ull, 0x010203},
    };
    for (const Case &c : cases) {
        ByteReader r(bytes, sizeof bytes, c.order);
        EXPECT_EQ(r.u16(), c.u16);
        // Reads advance the offset, so each width needs a rewind to start again from the first
        // byte.
        r.seek(0);
        EXPECT_EQ(r.u32(), c.u32);
        r.seek(0);
        EXPECT_EQ(r.u64(), c.u64);
        EXPECT_TRUE(r.atEnd());
        r.seek(0);
        EXPECT_EQ(r.number(3), c.three);
        EXPECT_EQ(r.offset(), 3u);
        EXPECT_TRUE(r.ok());
    }
}

TEST(ByteReaderTest, ReadsPastTheEndFailAndStick)
{
    const unsigned char bytes[] = {0xAA, 0xBB, 0xCC};
    ByteReader r(bytes, sizeof bytes);
    EXPECT_EQ(r.u8(), 0xAA);
    EXPECT_EQ(r.u32(), 0u); // 2 bytes left
    EXPECT_FALSE(r.ok());
    // The refused read consumes nothing: it began at offset 1, and both offsets still name that
    // place.
    EXPECT_EQ(r.errorOffset(), 1u);
    EXPECT_EQ(r.offset(), 1u);
    EXPECT_EQ(r.u8(), 0u); // sticky: even a read that would fit fails
    EXPECT_EQ(r.bytes(1), nullptr);

    ByteReader s(bytes, sizeof bytes);
    EXPECT_FALSE(s.seek(4));
    ByteReader t(bytes, sizeof bytes);
    // Seeking to the size itself is allowed and gives the end position; only 4, one past it, is
    // refused above.
    EXPECT_TRUE(t.seek(3));
    EXPECT_TRUE(t.atEnd());
    EXPECT_EQ(t.cstring(), nullptr);
    ByteReader u(bytes, sizeof bytes);
    // Bytes 2 and 3 are asked for, but the last one is byte 2. The error stays with the
    // sub-reader, so u itself can still be used by the next checks.
    EXPECT_FALSE(u.sub(2, 2).ok());
    EXPECT_TRUE(u.sub(1, 2).ok());
    EXPECT_EQ(u.sub(1, 2).u16(), 0xCCBB);
    // Added in 64 bits, this offset plus 2 gives 1, which a plain comparison of the sum with the
    // size would let through.
    EXPECT_FALSE(u.sub(0xFFFFFFFFFFFFFFFFull, 2).ok()); // no wrap-around
    EXPECT_FALSE(u.contains(2, 0xFFFFFFFFFFFFFFFFull));
}

TEST(ByteReaderTest, Leb128FromTheStandardsExamples)
{
    struct Case {
        std::vector<unsigned char> bytes;
        uint64_t unsignedValue;
        int64_t signedValue;
    };
    // Each byte gives seven bits, lowest group first. B9 64 is 57 + 100 * 128 = 12857 unsigned;
    // bit 6 of the last byte is set, so the signed reading subtracts 2^14 = 16384 and gives -3527.
    // In the ten-byte case nine bytes fill 63 bits and the last supplies bit 63.
    const Case cases[] = {
        {{0x02}, 2, 2},
        {{0x7F}, 127, -1},
        {{0x80, 0x01}, 128, 128},
        {{0x81, 0x01}, 129, 129},
        {{0x82, 0x01}, 130, 130},
        {{0xB9, 0x64}, 12857, -3527},
        {{0x80, 0x7F}, 16256, -128},
        {{0xE5, 0x8E, 0x26}, 624485, 624485},
        {{0xC0, 0xBB, 0x78}, 1973696, -123456},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, ~0ull, -1},
    };
    for (const Case &c : cases) {
        ByteReader r(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(r.uleb128(), c.unsignedValue);
        EXPECT_TRUE(r.atEnd());
        ByteReader s(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(s.sleb128(), c.signedValue);
        EXPECT_TRUE(s.atEnd());
        EXPECT_TRUE(r.ok() && s.ok());
    }
    // Unterminated and over-long numbers are errors, not values.
    const std::vector<unsigned char> open = {0x80, 0x80};
    ByteReader a(open.data(), open.size());
    EXPECT_EQ(a.uleb128(), 0u);
    EXPECT_FALSE(a.ok());
    std::vector<unsigned char> twenty(19, 0x80);
    // The last byte has no continuation bit, so the number does end inside the buffer and only its
    // length can make the read fail.
    twenty.push_back(0x01);
    ByteReader b(twenty.data(), twenty.size());
    EXPECT_EQ(b.uleb128(), 0u);
    EXPECT_FALSE(b.ok());
    ByteReader c(twenty.data(), twenty.size());
    EXPECT_EQ(c.sleb128(), 0);
    EXPECT_FALSE(c.ok());
}

TEST(ByteReaderTest, TextsEndAtTheirZeroWithinTheBuffer)
{
    const unsigned char bytes[] = {'a', 'b', 0, 'c', 'd'};
    ByteReader r(bytes, sizeof bytes);
    EXPECT_STREQ(r.cstring(), "ab");
    EXPECT_EQ(r.offset(), 3u);
    EXPECT_EQ(r.cstring(), nullptr); // "cd" has no terminator inside the buffer
    EXPECT_FALSE(r.ok());
    // The error offset is where the unterminated text begins, not the end of the buffer where the
    // search ran out.
    EXPECT_EQ(r.errorOffset(), 3u);
}

} // namespace
