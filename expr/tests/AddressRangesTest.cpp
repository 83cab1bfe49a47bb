/*
 * Checks how AddressRanges adds, merges, searches, compares and prints address ranges whose end
 * address is inclusive. The merge and occlusion tests run tables of cases, each on fresh sets and
 * under a trace that identifies the failing case. Merge results are copied out by index and turned
 * into text, so the order of the ranges is checked along with their bounds and types. Several
 * cases sit at 0 and 0xFFFFFFFF, where 32-bit arithmetic would wrap.
 */
#include "expr/loadfile/AddressRanges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct R {
    uint32_t start, end;
    AddressRange::Type type;
    bool operator==(const R &) const = default;
};

std::vector<R> contents(const AddressRanges &set)
{
    std::vector<R> out;
    for (int i = 0; i < set.count(); ++i)
        out.push_back({set.at(i).start(), set.at(i).end(), set.at(i).type()});
    return out;
}

// Comparing text instead of structs makes a failed expectation print readable ranges, such as
// [100-2FF:n] with n the numeric type. The longest bounds take eight digits each, so an entry fits
// the buffer easily.
std::string show(const std::vector<R> &rs)
{
    std::string s;
    char buf[64];
    for (const R &r : rs) {
        std::snprintf(buf, sizeof buf, "[%X-%X:%d]", unsigned(r.start), unsigned(r.end), int(r.type));
        s += buf;
    }
    return s;
}

constexpr auto RW = AddressRange::readwrite;
constexpr auto RO = AddressRange::readonly;

TEST(AddressRanges, MergingAbsorbsOverlapsAndNeighboursOfTheSameTypeOnly)
{
    struct Add { uint32_t a, b; AddressRange::Type type; bool merge; };
    struct Case {
        const char *name;
        std::vector<Add> adds;
        std::vector<R> expected;
    };
    // The adds run in the order given, while the expected ranges are listed by ascending start. In
    // "bridge" the first two ranges stay apart, although they touch, because merge is false; the
    // third overlaps both and joins them into 0x100-0x2FF.
    const Case cases[] = {
        {"adjacent", {{0x100, 0x1FF, RW, true}, {0x200, 0x2FF, RW, true}}, {{0x100, 0x2FF, RW}}},
        {"adjacent below", {{0x200, 0x2FF, RW, true}, {0x100, 0x1FF, RW, true}}, {{0x100, 0x2FF, RW}}},
        {"adjacent other type", {{0x100, 0x1FF, RW, true}, {0x200, 0x2FF, RO, true}},
         {{0x100, 0x1FF, RW}, {0x200, 0x2FF, RO}}},
        {"ends swapped", {{0x300, 0x200, RW, true}}, {{0x200, 0x300, RW}}},
        {"bridge", {{0x100, 0x1FF, RW, false}, {0x200, 0x2FF, RW, false}, {0x150, 0x250, RW, true}},
         {{0x100, 0x2FF, RW}}},
        // An absorbed overlap can make the new range touch one that it did not touch at first.
        {"chain", {{0x100, 0x10F, RW, true}, {0x120, 0x12F, RW, true}, {0x108, 0x11F, RW, true}},
         {{0x100, 0x12F, RW}}},
        {"enclosed", {{0x110, 0x120, RW, true}, {0x100, 0x1FF, RW, true}}, {{0x100, 0x1FF, RW}}},
        {"no merge keeps duplicates", {{0x100, 0x1FF, RW, false}, {0x100, 0x1FF, RW, false}},
         {{0x100, 0x1FF, RW}, {0x100, 0x1FF, RW}}},
        // No wrap-around between the top and the bottom of the address space.
        {"top then zero", {{0xFFFFFF00, 0xFFFFFFFF, RW, true}, {0, 0xFF, RW, true}},
         {{0, 0xFF, RW}, {0xFFFFFF00, 0xFFFFFFFF, RW}}},
        {"zero then top", {{0, 0xFF, RW, true}, {0xFFFFFF00, 0xFFFFFFFF, RW, true}},
         {{0, 0xFF, RW}, {0xFFFFFF00, 0xFFFFFFFF, RW}}},
        // Equal starts: the later range goes first.
        {"equal starts", {{0x100, 0x1FF, RW, false}, {0x100, 0x10F, RO, false}},
         {{0x100, 0x10F, RO}, {0x100, 0x1FF, RW}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AddressRanges set;
        for (const Add &a : c.adds)
            set.add(a.a, a.b, a.type, a.merge);
        EXPECT_EQ(show(contents(set)), show(c.expected));
    }
}

TEST(AddressRanges, LengthsFindAndSubsets)
{
    // The full address space holds 2^32 addresses, one more than 32 bits can express, so its
    // length comes out as 0.
    EXPECT_EQ(AddressRange(0, 0xFFFFFFFF).length(), 0u);
    EXPECT_EQ(AddressRange(0xFFFFFFFF, 0xFFFFFFFF).length(), 1u);

    AddressRanges twice;
    twice.add(0x100, 0x1FF, false);
    twice.add(0x100, 0x1FF, false);
    // The argument false sums the lengths of all ranges, counting duplicates twice.
    EXPECT_EQ(twice.length(false), 0x200u);
    EXPECT_EQ(twice.length(true), 0x100u);

    AddressRanges set;
    EXPECT_EQ(set.length(true), 0u);
    set.add(0x100, 0x1FF, false);
    // The end address belongs to the range: 0x1FF is found, 0x200 is not.
    EXPECT_EQ(set.find(0x1FF), &set.at(0));
    EXPECT_EQ(set.find(0x200), nullptr);
    set.add(0x400, 0x40F, false);
    // With true the length is the span from lowest start to highest end, gap included: 0x40F -
    // 0x100 + 1 = 0x310. The plain sum is 0x100 + 0x10 = 0x110.
    EXPECT_EQ(set.length(true), 0x310u);
    EXPECT_EQ(set.length(false), 0x110u);
    // Both ends lie in the set but in different ranges; a match needs one range that holds them
    // both.
    EXPECT_EQ(set.find(0x1F0, 0x400), nullptr);

    AddressRanges touching;
    touching.add(0x100, 0x1FF, false);
    touching.add(0x200, 0x2FF, false);
    AddressRanges spanning;
    spanning.add(0x180, 0x27F, false);
    AddressRanges inside;
    inside.add(0x200, 0x2FF, false);
    inside.add(0x110, 0x120, false);
    const AddressRanges empty;
    EXPECT_TRUE(empty.isSubsetOf(touching));
    // 0x180-0x27F is fully covered by the two touching ranges together, yet it is no subset,
    // because each range must fit inside a single range of the other set.
    EXPECT_FALSE(spanning.isSubsetOf(touching));
    EXPECT_TRUE(inside.isSubsetOf(touching));
    EXPECT_FALSE(touching.isSubsetOf(empty));

    // After the first range is removed, the one at 0x400 moves down to index 0.
    EXPECT_EQ(set.remove(0), 0);
    EXPECT_EQ(set.count(), 1);
    EXPECT_EQ(set.at(0).start(), 0x400u);
}

TEST(AddressRanges, OcclusionIsAnySharedAddress)
{
    struct Case { uint32_t a, b, c, d; bool shared; };
    // Each row holds two ranges, a-b and c-d, and whether they share an address. The last row
    // pairs the top of the address space with its bottom, which must not count as neighbours or
    // overlap.
    const Case cases[] = {
        {0x100, 0x1FF, 0x1FF, 0x2FF, true},  // one shared byte
        {0x100, 0x1FF, 0x200, 0x2FF, false}, // touching only
        {0x100, 0x1FF, 0x000, 0xFFF, true},  // enclosing
        {0x100, 0x1FF, 0x120, 0x130, true},  // enclosed
        {0x100, 0x1FF, 0x0FF, 0x000, false}, // below, ends swapped
        {0xFFFFFFF0, 0xFFFFFFFF, 0, 0x10, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.a << "-" << c.b << " vs " << c.c << "-" << c.d);
        AddressRanges x, y;
        x.add(c.a, c.b, false);
        y.add(c.c, c.d, AddressRange::readonly, false); // types are not compared
        EXPECT_EQ(x.isOccludedBy(y), c.shared);
        // Occlusion is symmetric, so swapping the two sets must not change the answer.
        EXPECT_EQ(y.isOccludedBy(x), c.shared);
        // The bounds are passed in reverse on purpose of coverage: this overload must accept its
        // ends in either order.
        EXPECT_EQ(x.isOccludedBy(c.d, c.c), c.shared);
    }
}

TEST(AddressRanges, DumpPrintsOneLinePerRange)
{
    AddressRanges set;
    // The higher range is added first, so the expected output also shows that ranges are kept
    // sorted by start.
    set.add(0x20000000, 0x2000FFFF, AddressRange::writeonly, false);
    set.add(0x08000000, 0x0801FFFF, AddressRange::readonly, false);
    // Capturing has to begin before dump() writes; GetCapturedStdout() ends it and returns the
    // text.
    testing::internal::CaptureStdout();
    set.dump();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "0x08000000 - 0x0801FFFF : readonly\n0x20000000 - 0x2000FFFF : writeonly\n");
}

} // namespace
