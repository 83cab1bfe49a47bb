// The linker-script section records over a memory map read through the link-file routines.
#include "ARMRulesSupport.h"

#include "project/MemoryMap.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "tests/common/TestUtil.h"
#include "toolchain/Section.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace dravo::test;

namespace {

// Follows one memory map from file to section records: the map is loaded for a link, its one
// segment is walked, and a Section is built for each ProgramSection in document order, linked to
// the one before.
TEST(Section, ChainsNamesAndTheMapOfALink)
{
    ARMWorld w;
    writeFile(w.dir.filePath("map.xml"),
              "<!DOCTYPE Board_Memory_Definition_File>\n"
              "<Root name=\"Board\">\n"
              "  <MemorySegment name=\"Internal  Flash\" start=\"$(FLASH_START)\" size=\"0x1000\">\n"
              "    <ProgramSection name=\".vectors\"/>\n"
              "    <ProgramSection name=\"text\"/>\n"
              "    <ProgramSection name=\"\"/>\n"
              "  </MemorySegment>\n"
              "</Root>\n");
    // The segment's start address in the file is a macro, and this property supplies its value.
    w.set({{"linker_memory_map_macros", "FLASH_START=0x08000000"}});
    const std::shared_ptr<MemoryMap> map =
        w.rules->getMemoryMapFileForLink(w.project, "Debug", w.dir.filePath("map.xml"));
    ASSERT_TRUE(map);
    // Compares pointers, not contents: a second load that parsed the file again would fail here.
    EXPECT_EQ(w.rules->getMemoryMapFileForLink(w.project, "Debug", w.dir.filePath("map.xml")), map)
        << "the cache's map while its file is unchanged";
    EXPECT_FALSE(w.rules->getSectionPlacementFileForLink(w.project, "Debug", w.dir.filePath("none.xml")));

    const auto *root = static_cast<const MemoryMapElement *>(map->rootElement());
    ASSERT_TRUE(root);
    const auto *segment = static_cast<const MemoryMapElement *>(root->firstChildElement("MemorySegment"));
    ASSERT_TRUE(segment);
    // Each space becomes its own underscore, so the two spaces in the name give two underscores.
    EXPECT_EQ(getMemoryMapElementName(segment), "Internal__Flash");

    // Sections refer to each other by raw pointer, so each is allocated separately; growing the
    // vector then leaves their addresses unchanged.
    std::vector<std::unique_ptr<Section>> sections;
    Section *previous = nullptr;
    for (const XMLElement *e = segment->firstChildElement("ProgramSection"); e;
         e = e->nextSiblingElement("ProgramSection")) {
        sections.push_back(std::make_unique<Section>(previous, static_cast<const MemoryMapElement *>(e), segment));
        previous = sections.back().get();
    }
    // Stops the test on a wrong count, since the checks below index up to 2.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0]->parent, nullptr);
    EXPECT_EQ(sections[1]->parent, sections[0].get());
    EXPECT_FALSE(sections[0]->lastInSegment);
    EXPECT_FALSE(sections[1]->lastInSegment);
    EXPECT_TRUE(sections[2]->lastInSegment);
    EXPECT_FALSE(sections[2]->laidOut || sections[2]->layingOut);
    struct Case {
        int index;
        const char *withDot, *withoutDot;
    };
    // Passing true drops a leading dot, so ".vectors" gives "vectors"; a name without one, or an
    // empty name, comes back unchanged.
    const Case cases[] = {{0, ".vectors", "vectors"}, {1, "text", "text"}, {2, "", ""}};
    for (const Case &c : cases) {
        EXPECT_EQ(sections[c.index]->name(false), c.withDot);
        EXPECT_EQ(sections[c.index]->name(true), c.withoutDot);
    }
}

} // namespace
