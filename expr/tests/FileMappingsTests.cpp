/*
 * Checks a table that maps program addresses to source lines and back. Entries of line, address
 * and length are added first, then create is called, and lookups follow in both directions. A
 * lookup reports success by its return value and delivers through reference parameters, which the
 * first two tests preload to see that a miss leaves them alone.
 */
#include "expr/FileMappings.h"

#include <gtest/gtest.h>

namespace {

TEST(FileMappings, LooksUpBothDirectionsAfterCreate)
{
    FileMappings m;
    // Added out of order, as a listing of several sections may add them.
    m.add(4, 0x104, 2);
    m.add(9, 0x2000, 4);
    m.add(3, 0x100, 4);
    // The entry reaches exactly to 4 GiB, so its address plus its length is 0 in 32-bit
    // arithmetic.
    m.add(7, 0xfffffffc, 4);
    m.create();

    struct PcCase {
        unsigned pc;
        bool found;
        unsigned line;
    };
    // An address matches at the start of an entry and not inside it: 0x102 lies within the four
    // bytes at 0x100 but is not found.
    const PcCase pcs[] = {
        {0x104, true, 4}, {0x100, true, 3}, {0x102, false, 0}, {0x106, false, 0},
        {0x0, false, 0},  {0x2000, true, 9}, {0xfffffffc, true, 7}, {0xffffffff, false, 0},
    };
    for (const PcCase &c : pcs) {
        unsigned line = 12345;
        EXPECT_EQ(m.PCToLineNumber(c.pc, line), c.found) << std::hex << c.pc;
        EXPECT_EQ(line, c.found ? c.line : 12345u) << std::hex << c.pc;
    }

    struct LineCase {
        unsigned line;
        bool found;
        unsigned address;
        unsigned length;
    };
    const LineCase lines[] = {
        {3, true, 0x100, 4}, {4, true, 0x104, 2}, {9, true, 0x2000, 4},
        {7, true, 0xfffffffc, 4}, {5, false, 0, 0}, {0, false, 0, 0}, {10, false, 0, 0},
    };
    for (const LineCase &c : lines) {
        unsigned address = 12345, length = 12345;
        EXPECT_EQ(m.lineNumberToPC(c.line, address, length), c.found) << c.line;
        EXPECT_EQ(address, c.found ? c.address : 12345u) << c.line;
        EXPECT_EQ(length, c.found ? c.length : 12345u) << c.line;
    }
}

TEST(FileMappings, EmptyMapFindsNothing)
{
    FileMappings m;
    m.create();
    unsigned line = 1, address = 2, length = 3;
    EXPECT_FALSE(m.PCToLineNumber(0, line));
    EXPECT_FALSE(m.lineNumberToPC(0, address, length));
    EXPECT_EQ(line, 1u);
    EXPECT_EQ(address, 2u);
}

TEST(FileMappings, LargeListingStaysSearchable)
{
    // Growth in steps must keep every entry: 5000 two-byte Thumb lines, added backwards.
    FileMappings m;
    for (int i = 4999; i >= 0; --i)
        m.add(i + 1, 0x8000 + 2 * unsigned(i), 2);
    m.create();
    ASSERT_EQ(m.size(), 5000);
    for (unsigned i = 0; i < 5000; i += 7) {
        unsigned line = 0, address = 0, length = 0;
        ASSERT_TRUE(m.PCToLineNumber(0x8000 + 2 * i, line));
        EXPECT_EQ(line, i + 1);
        ASSERT_TRUE(m.lineNumberToPC(i + 1, address, length));
        EXPECT_EQ(address, 0x8000 + 2 * i);
        EXPECT_FALSE(m.PCToLineNumber(0x8000 + 2 * i + 1, line));
    }
}

} // namespace
