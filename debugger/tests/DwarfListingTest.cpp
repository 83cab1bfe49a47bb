// The DWARF listing with each unit's entry tree dropped once it is listed (as dravodump lists
// large files) is byte for byte the listing with every tree kept, also for a program whose
// units refer into each other (link-time optimisation: DW_FORM_ref_addr), and the lookups
// still answer afterwards (the trees are read again).
#include "debugger/dwarf/Dwarf.h"
#include "debugger/elf/Elf.h"
#include "debugger/tests/FixtureSupport.h"
#include "foundation/Path.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

class DwarfListingTest : public ::testing::TestWithParam<fixtures::Fixture>
{
};

// The listing of dwarf as dump writes it to a file.
QByteArray listing(DwarfFile &dwarf, const QString &path)
{
    FILE *out = std::fopen(path.toLocal8Bit().constData(), "w");
    if (!out)
        return QByteArray();
    dwarf.dump(out);
    std::fclose(out);
    return fixtures::readAll(path);
}

std::vector<fixtures::Fixture> listingFixtures()
{
    std::vector<fixtures::Fixture> list = fixtures::dwarfFixtures();
    // Units that refer into each other: inlined bodies whose abstract origin is another unit's.
    fixtures::Fixture lto{"lto-cortex-m3", {"program.c", "helpers.c"},
                          {"-mcpu=cortex-m3", "-mthumb", "-O2", "-g", "-flto"}};
    lto.linkFlags << "-flto" << "-O2" << "-g";
    list.push_back(lto);
    return list;
}

} // namespace

TEST_P(DwarfListingTest, DroppingEachListedTreeKeepsTheListingAndTheLookups)
{
    const QString file = fixtures::build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    ElfFile elf(true, true);
    elf.load(Path(file));
    QTemporaryDir dir;
    DwarfFile kept(elf.endian()), dropped(elf.endian());
    dropped.keepEntryTrees = false;
    testing::internal::CaptureStderr();
    kept.loadDebugInformation(&elf, 0);
    dropped.loadDebugInformation(&elf, 0);
    const std::string diagnostics = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(kept.units.empty());
    const QByteArray expected = listing(kept, dir.filePath("kept.txt"));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_TRUE(expected == listing(dropped, dir.filePath("dropped.txt"))) << diagnostics;
    // Every function the kept trees place is found again, the same function.
    unsigned found = 0;
    for (DwarfCompilationUnit *unit : kept.units)
        for (size_t i = 0; i < unit->placedSubprograms && i < unit->subprograms.size(); ++i) {
            DwarfDebuggingInformationSubprogram *s = unit->subprograms[i];
            const unsigned address = s->lowAddress();
            DwarfDebuggingInformationSubprogram *mine = kept.getSubprogram(address);
            DwarfDebuggingInformationSubprogram *again = dropped.getSubprogram(address);
            ASSERT_EQ(mine != nullptr, again != nullptr) << std::hex << address;
            if (mine) {
                EXPECT_EQ(mine->offset, again->offset) << std::hex << address;
                EXPECT_EQ(mine->unit->offset, again->unit->offset) << std::hex << address;
                ++found;
            }
        }
    EXPECT_GT(found, 0u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DwarfListingTest, ::testing::ValuesIn(listingFixtures()),
                         fixtures::fixtureLabel<::testing::TestParamInfo<fixtures::Fixture>>);
