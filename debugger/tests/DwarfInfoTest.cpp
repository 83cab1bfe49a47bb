// Every unit, entry, attribute, form and value of each DWARF fixture as the reader decodes
// them, against llvm-dwarfdump (structure and forms) and readelf (values) on the same file.
#include "debugger/dwarf/Dwarf.h"
#include "debugger/elf/Elf.h"
#include "debugger/tests/DwarfOracleSupport.h"
#include "debugger/tests/FixtureSupport.h"
#include "foundation/Path.h"

#include <gtest/gtest.h>

#include <set>

using namespace fixtures;

namespace {

class DwarfInfoFixtureTest : public ::testing::TestWithParam<Fixture> {};

std::string label(const ::testing::TestParamInfo<Fixture> &info)
{
    std::string s = info.param.name.toStdString();
    for (char &c : s)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return s;
}

TEST_P(DwarfInfoFixtureTest, RowsEqualLlvmDwarfdumpAndReadelf)
{
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    ElfFile elf(true, true);
    elf.load(Path(file));
    DwarfFile dwarf(elf.endian());
    testing::internal::CaptureStderr();
    dwarf.loadDebugInformation(&elf, 0);
    const std::string diagnostics = testing::internal::GetCapturedStderr();
    EXPECT_EQ(diagnostics, "");

    const QStringList model = oracle::modelInfoRows(dwarf);
    const QStringList expected = oracle::oracleInfoRows(file);
    ASSERT_GT(expected.size(), 20);
    // The first difference, with its neighbourhood, says more than two long lists.
    for (qsizetype i = 0; i < std::max(model.size(), expected.size()); ++i) {
        const QString m = i < model.size() ? model[i] : QString("(none)");
        const QString e = i < expected.size() ? expected[i] : QString("(none)");
        if (m != e) {
            ADD_FAILURE() << "row " << i << "\n  model:  " << m.toStdString() << "\n  oracle: " << e.toStdString();
            break;
        }
    }
    EXPECT_EQ(model.size(), expected.size());
}

TEST_P(DwarfInfoFixtureTest, ReferencesResolveAndNamesAreIndexed)
{
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    ElfFile elf(true, true);
    elf.load(Path(file));
    DwarfFile dwarf(elf.endian());
    dwarf.loadDebugInformation(&elf, 0);
    ASSERT_FALSE(dwarf.units.empty());
    bool sawSubprogram = false;
    for (DwarfCompilationUnit *unit : dwarf.units) {
        unit->getfirst();
        for (DwarfDebuggingInformationEntry *e : unit->entries) {
            EXPECT_EQ(dwarf.getoffset(unit->offset + e->offset), e);
            EXPECT_EQ(unit->getoffset(e->offset), e);
            DwarfAttributeValue type;
            if (e->getAttribute2(0x49, type)) {
                EXPECT_NE(type.getR(&dwarf), nullptr) << std::hex << unit->offset + e->offset;
            }
            for (DwarfDebuggingInformationEntry *c = e->child; c; c = c->next)
                EXPECT_EQ(c->parent, e);
        }
        EXPECT_TRUE(std::is_sorted(unit->namedEntries.begin(), unit->namedEntries.end(), NamedEntryLess()));
        for (DwarfDebuggingInformationEntry *s : unit->subprograms)
            sawSubprogram = sawSubprogram || QByteArray(s->getName()) == "main" || QByteArray(s->getName()) == "helper_scale";
    }
    EXPECT_TRUE(sawSubprogram);
    // The name index of the fixture's own units holds its functions and global variables.
    std::set<QByteArray> names;
    for (DwarfCompilationUnit *unit : dwarf.units)
        for (DwarfDebuggingInformationEntry *e : unit->namedEntries)
            names.insert(e->getName());
    // Functions, variables and types of the fixture's own units (the linker drops the unit of
    // helpers.c, which nothing calls, under --gc-sections).
    std::vector<const char *> expected = {"main", "sum_table", "counter", "int"};
    if (GetParam().sources == QStringList{"helpers.c"})
        expected = {"helper_add", "helper_scale", "shared_common", "int"};
    else if (GetParam().sources == QStringList{"printer.c"})
        expected = {"describe", "main", "origin", "int"};
    for (const char *n : expected)
        EXPECT_EQ(names.count(n), 1u) << n;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DwarfInfoFixtureTest, ::testing::ValuesIn(dwarfFixtures()), label);

} // namespace
