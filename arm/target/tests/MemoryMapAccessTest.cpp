// The access check of the ARM targets against the memory map of the project model: segments
// with their access attributes, spans that leave a segment, spans that wrap past 0xFFFFFFFF,
// the property "restrictMemoryAccesses", a missing map file, and the breakpoint type decision
// the ranges drive.
#include "ARMTargetTestSupport.h"

#include "project/ProjectSystem.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

using namespace dravo::test;

namespace {

const char boardMap[] = "<!DOCTYPE Board_Memory_Definition_File>\n"
                        "<Board name=\"B\">\n"
                        " <MemorySegment name=\"FLASH\" start=\"0x00000000\" size=\"0x10000\" access=\"ReadOnly\"/>\n"
                        " <MemorySegment name=\"RAM\" start=\"0x40000000\" size=\"0x8000\"/>\n"
                        " <MemorySegment name=\"RAM2\" start=\"0x40008000\" size=\"0x1000\"/>\n"
                        " <MemorySegment name=\"TXFIFO\" start=\"0xE0000000\" size=\"0x100\" access=\"WriteOnly\"/>\n"
                        " <MemorySegment name=\"SECURE\" start=\"0xE0001000\" size=\"0x100\" access=\"None\"/>\n"
                        " <MemorySegment name=\"EMPTY\" start=\"0xE0002000\" size=\"0\"/>\n"
                        " <MemorySegment name=\"TOP\" start=\"0xFFFFF000\" size=\"0x1000\"/>\n"
                        "</Board>\n";

class MemoryMapFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        target.syncSettingsWithProject(project.project(), "Debug");
    }
    void addMap(const QByteArray &text)
    {
        writeFile(project.world.dir.filePath("p/board.xml"), text);
        project.world.projects->addFile(project.project(), "board.xml");
    }
    void restrict(bool on) { setTargetProperty(target, "restrictMemoryAccesses", on ? "Yes" : "No"); }

    ARMProject project;
    RecordingHost host;
    TestARMTarget target{&host};
};

} // namespace

TEST_F(MemoryMapFixture, AccessesOutsideTheSegmentsAreRefused)
{
    addMap(boardMap);
    restrict(true);
    struct Case {
        unsigned address;
        unsigned length;
        bool read;
        bool refused;
        const char *why;
    };
    const Case cases[] = {
        {0x00000000, 0x10000, true, false, "all of flash, read"},
        {0x00000100, 4, false, true, "flash is read-only"},
        {0x40000000, 0x8000, false, false, "all of RAM, written"},
        {0x40007FFC, 8, true, true, "two adjacent segments: no single one holds the span"},
        {0x40008000, 0x1000, true, false, "the second RAM segment"},
        {0x40009000, 1, true, true, "just past the map"},
        {0x20000000, 4, true, true, "nowhere in the map"},
        {0xE0000000, 4, true, true, "a write-only segment refuses reads"},
        {0xE0000000, 4, false, false, "and takes writes"},
        {0xE0001000, 4, true, true, "no access, read"},
        {0xE0001000, 4, false, true, "no access, write"},
        {0xE0002000, 1, true, true, "a segment of size 0 is no range"},
        {0xFFFFFFF8, 8, true, false, "the top segment up to 0xFFFFFFFF"},
        {0xFFFFFFF8, 16, true, false, "wraps: 0xFFFFFFF8-0xFFFFFFFF and 0-7, both mapped and readable"},
        {0xFFFFFFF8, 16, false, true, "wraps into read-only flash"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(target.restrictedMemoryRange(c.address, c.length, c.read), c.refused) << c.why;

    EXPECT_TRUE(target.inReadOnlyMemoryRange(0x100, 0x100));
    EXPECT_FALSE(target.inReadOnlyMemoryRange(0x40000000, 4));
    EXPECT_FALSE(target.inReadOnlyMemoryRange(0xFFF0, 0x20)) << "not wholly inside flash";

    // Software breakpoints in read-write memory, hardware ones elsewhere (the base's modes).
    bool permanent = true;
    EXPECT_FALSE(target.hardwareBreakpointTypeRequired(0x40000100, true, permanent));
    EXPECT_FALSE(permanent);
    EXPECT_TRUE(target.hardwareBreakpointTypeRequired(0x100, true, permanent));
    EXPECT_TRUE(target.hardwareBreakpointTypeRequired(0x20000000, true, permanent)) << "unmapped";
    EXPECT_TRUE(target.hardwareBreakpointTypeRequired(0x40000100, false, permanent)) << "software not allowed";

    // Off, everything is allowed.
    restrict(false);
    for (const Case &c : cases)
        EXPECT_FALSE(target.restrictedMemoryRange(c.address, c.length, c.read)) << c.why;
}

TEST_F(MemoryMapFixture, WithoutAMapEverythingOrNothing)
{
    EXPECT_FALSE(target.restrictedMemoryRange(0x1000, 4, true)) << "off and no map";
    restrict(true);
    EXPECT_TRUE(target.restrictedMemoryRange(0x1000, 4, true)) << "on and no map";
    EXPECT_EQ(target.addressRanges()->count(), 0);

    // A map file the project names but that cannot be read.
    project.set("linker_memory_map_file", project.world.dir.filePath("p/missing.xml"));
    const QString path = target.memoryMapFile();
    ASSERT_FALSE(path.isEmpty());
    try {
        target.restrictedMemoryRange(0x1000, 4, true);
        ADD_FAILURE() << "no error";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "cannot load memory map file: " + path);
    }
}

TEST_F(MemoryMapFixture, RangesAreReadOnceAfterEachClear)
{
    addMap(boardMap);
    restrict(true);
    EXPECT_FALSE(target.restrictedMemoryRange(0x40000000, 4, false));
    EXPECT_EQ(target.addressRanges()->count(), 6);
    const AddressRange *flash = target.addressRanges()->find(0x100);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->type(), AddressRange::readonly);
    EXPECT_EQ(target.addressRanges()->find(0xE0001000)->type(), AddressRange::noaccess);
    EXPECT_EQ(target.addressRanges()->find(0xE0000000)->type(), AddressRange::writeonly);

    // A changed file is seen after the next clear only.
    writeFile(project.world.dir.filePath("p/board.xml"),
              "<!DOCTYPE Board_Memory_Definition_File>\n<Board name=\"B\">\n"
              " <MemorySegment name=\"RAM\" start=\"0x40000000\" size=\"0x4000\" access=\"ReadOnly\"/>\n</Board>\n");
    EXPECT_FALSE(target.restrictedMemoryRange(0x40000000, 4, false));
    target.clear();
    EXPECT_TRUE(target.restrictedMemoryRange(0x40000000, 4, false));
    EXPECT_EQ(target.addressRanges()->count(), 1);
    // The loader channel answers the same ranges.
    EXPECT_EQ(target.dataMemory()->addressRanges(), target.addressRanges());
}
