#include "project/MMUTableGenerator.h"

#include "project/MemoryMap.h"

#include <gtest/gtest.h>

#include <vector>

// Which sections become cacheable for a segment list: only a section's first address counts,
// segments are found under the root and processors only, and a segment of size 0 or one that
// runs past the end of the address space does not mark sections it does not cover.
TEST(MMUTableGenerator, CacheableSections)
{
    MemoryMap map;
    ASSERT_TRUE(map.loadFromString(
        "<Root>"
        "<MemorySegment name=\"A\" start=\"0x20000000\" size=\"0x100000\"/>"
        "<MemorySegment name=\"B\" start=\"0x20100000\" size=\"0x100000\" access=\"ReadOnly\"/>"
        "<MemorySegment name=\"Odd\" start=\"0x30000800\" size=\"0x100000\"/>"
        "<MemorySegment name=\"Zero\" start=\"0x40000000\" size=\"0\"/>"
        "<MemorySegment name=\"Top\" start=\"0xFFF00000\" size=\"0x80000000\"/>"
        "<Processor><MemorySegment name=\"P\" start=\"0x50000000\" size=\"1\"/></Processor>"
        "<RegisterGroup name=\"G\"><MemorySegment name=\"InGroup\" start=\"0x60000000\" size=\"0x100000\"/></RegisterGroup>"
        "</Root>"));
    struct Case {
        const char *segments;
        std::vector<unsigned> cacheable;
    };
    const Case cases[] = {
        {"", {}},
        {"A", {0x200}},
        {"A;B", {0x200, 0x201}},
        {"Odd", {0x301}},
        {"Zero", {}},
        {"Top", {0xFFF}},
        {"P;InGroup;a", {0x500}},
    };
    for (const Case &c : cases) {
        MMUTableGenerator generator;
        generator.createAddressRanges(map.getRoot(), QString::fromUtf8(c.segments).split(QLatin1Char(';'), Qt::SkipEmptyParts));
        std::vector<unsigned> got;
        for (unsigned i = 0; i < MMUTableGenerator::kEntries; ++i) {
            if (generator.isCacheable(i))
                got.push_back(i);
        }
        EXPECT_EQ(got, c.cacheable) << c.segments;
    }
    EXPECT_EQ(MMUTableGenerator::entry(0, false), 0x12u);
    EXPECT_EQ(MMUTableGenerator::entry(0x200, true), 0x2000001Au);
    EXPECT_EQ(MMUTableGenerator::entry(0xFFF, true), 0xFFF0001Au);
}
