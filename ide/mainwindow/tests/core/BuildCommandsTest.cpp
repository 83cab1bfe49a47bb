// The build block's 28 commands and the flags they hand to the build engine, the texts of
// build times and rates, the exported script's quoting (run by the shell) and the memory
// summary's regions.
#include "ide/mainwindow/core/BuildCommands.h"
#include "ide/mainwindow/core/ExportBuilder.h"
#include "ide/targetviews/core/MemorySummary.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

using namespace buildcommands;
using dravo::test::findTool;
using dravo::test::runTool;

namespace {

const BuildSettings defaults{};

// Finds the command by name and computes its flags the way its kind of work asks for. The settings
// reach only the build branch. An unknown name is reported with EXPECT, since ASSERT cannot be
// used in a function that returns a value, and then yields -1, which equals no flags value in the
// tables.
int flagsOf(const char *name, const BuildSettings &settings = defaults)
{
    const Command *c = findCommand(QString::fromLatin1(name));
    EXPECT_TRUE(c) << name;
    if (!c)
        return -1;
    switch (c->work) {
    case Work::Build:
        return buildFlags(c->removeOutputs, c->force, c->children, settings);
    case Work::Clean:
        return cleanFlags;
    case Work::Export:
        return exportFlags;
    }
    // Reached only for a Work value outside the three cases; the -1 then makes the caller's
    // comparison fail.
    return -1;
}

// Pins the whole command table, including its order: the rows are compared with commands()
// position by position, so a command that is added, dropped or moved needs the same change here.
TEST(BuildCommands, EveryCommandOfTheBuildBlockWithItsFlags)
{
    struct Row
    {
        const char *name;
        Element element;
        Work work;
        int flags; // with the default settings
        bool batch, dependencies;
    };
    constexpr Element S = Element::Solution, P = Element::ActiveProject, E = Element::Selection;
    constexpr Work B = Work::Build, C = Work::Clean, X = Work::Export;
    // A rebuild row differs from its build row by 0x03 (0x08 becomes 0x0B), and the clean and
    // export rows hold one value each, 0x07 and 0x0A, whatever the element.
    const Row rows[] = {
        {"BuildBuildSolution", S, B, 0x08, false, false},
        {"BuildRebuildSolution", S, B, 0x0B, false, false},
        {"BuildCleanSolution", S, C, 0x07, false, false},
        {"BuildBatchBuildSolution", S, B, 0x08, true, true},
        {"BuildBatchRebuildSolution", S, B, 0x0B, true, true},
        {"BuildBatchCleanSolution", S, C, 0x07, true, false},
        {"ExportBatchBuildSolution", S, X, 0x0A, true, false},
        {"BuildBuildProject", P, B, 0x08, false, true},
        {"BuildRebuildProject", P, B, 0x0B, false, true},
        {"BuildCleanProject", P, C, 0x07, false, true},
        {"BuildBatchBuildProject", P, B, 0x08, true, true},
        {"BuildBatchRebuildProject", P, B, 0x0B, true, true},
        {"BuildBatchCleanProject", P, C, 0x07, true, true},
        {"ExportBatchBuildProject", P, X, 0x0A, true, false},
        {"BuildCompile", E, B, 0x0A, false, false},
        {"BuildLink", E, B, 0x1A, false, false},
        {"BuildBuildSelection", E, B, 0x08, false, true},
        {"BuildRebuildSelection", E, B, 0x0B, false, true},
        {"BuildCleanSelection", E, C, 0x07, false, true},
        {"ExportBuildSelection", E, X, 0x0A, false, false},
        {"BatchBuildBuildSelection", E, B, 0x08, true, true},
        {"BatchBuildRebuildSelection", E, B, 0x0B, true, true},
        {"BatchBuildCleanSelection", E, C, 0x07, true, true},
        {"BatchExportBuildSelection", E, X, 0x0A, true, false},
        {"BuildBuildSelectionOnly", E, B, 0x08, false, false},
        {"BuildRebuildSelectionOnly", E, B, 0x0B, false, false},
        {"BuildCleanSelectionOnly", E, C, 0x07, false, false},
        {"ExportBuildSelectionOnly", E, X, 0x0A, false, false},
    };
    // Must be an ASSERT: the loop below indexes commands() by row number and would read past its
    // end if the table were shorter.
    ASSERT_EQ(std::size(rows), commands().size());
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row &r = rows[i];
        const Command &c = commands()[i];
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(c.name, r.name) << "position " << i;
        EXPECT_EQ(c.element, r.element);
        EXPECT_EQ(c.work, r.work);
        // Goes through findCommand rather than using c, so the lookup by name is checked along
        // with the flags.
        EXPECT_EQ(flagsOf(r.name), r.flags);
        EXPECT_EQ(c.batch, r.batch);
        // The dependencies column is not compared for exports, so the false in those rows says
        // nothing about the command.
        if (r.work != Work::Export)
            EXPECT_EQ(c.dependencies, r.dependencies);
        // Only the two project builds pass the caller's summary request on.
        EXPECT_EQ(c.summaryAsPassed, i == 7 || i == 8);
    }
    // Batch cleans of solution and project are grouped, the others are not; only those two
    // keep the explorer's build information.
    EXPECT_STREQ(commands()[5].groupTitle, "");
    EXPECT_STREQ(commands()[12].groupTitle, "Batch clean active project");
    for (size_t i = 0; i < commands().size(); ++i)
        if (commands()[i].work == Work::Clean) {
            // Null and empty titles mean different things: command 5 has an empty title and still
            // counts as grouped, while a null pointer means no group.
            EXPECT_EQ(commands()[i].groupTitle != nullptr, i == 5 || i == 12) << i;
            EXPECT_EQ(commands()[i].cleanInformation, i != 5 && i != 12) << i;
        }
}

TEST(BuildCommands, SettingsAddToTheBuildFlagsButNotToCleanOrExport)
{
    struct Row
    {
        bool showInformation, keepGoing;
        int rebuild, link;
    };
    // Starting from 0x0B, showing information takes 0x08 away (0x03), keeping going adds 0x80
    // (0x8B), and both together give 0x83. The link column changes by the same bits from 0x1A.
    const Row rows[] = {
        {false, false, 0x0B, 0x1A},
        {true, false, 0x03, 0x12},
        {false, true, 0x8B, 0x9A},
        {true, true, 0x83, 0x92},
    };
    for (const Row &r : rows) {
        const BuildSettings s{r.showInformation, r.keepGoing};
        EXPECT_EQ(flagsOf("BuildRebuildProject", s), r.rebuild);
        EXPECT_EQ(flagsOf("BuildLink", s), r.link);
        // The exclusive or leaves only the bits in which the two commands differ, 0x1A ^ 0x0A =
        // 0x10 by default, so the settings must change both in the same way.
        EXPECT_EQ(flagsOf("BuildLink", s) ^ flagsOf("BuildCompile", s), 0x10) << "link is compile without children";
        EXPECT_EQ(flagsOf("ExportBuildSelection", s), 0x0A);
        EXPECT_EQ(flagsOf("BuildCleanProject", s), 0x07);
    }
}

TEST(BuildCommands, TimesAndRates)
{
    // Covers the switch from milliseconds to seconds at 1000 and the rounding to one decimal: 1049
    // stays at 1.0, 1050 goes up to 1.1, and 1950 carries over to 2.0. The last row is the largest
    // 32-bit unsigned value.
    const std::pair<unsigned, const char *> times[] = {
        {0, "0 ms"}, {999, "999 ms"}, {1000, "1.0 s"}, {1049, "1.0 s"}, {1050, "1.1 s"},
        {1950, "2.0 s"}, {61234, "61.2 s"}, {4294967295u, "4294967.3 s"},
    };
    for (const auto &[ms, text] : times)
        EXPECT_EQ(millisecondString(ms), QString::fromLatin1(text)) << ms;
    struct Rate
    {
        unsigned ms, count;
        const char *text;
    };
    // The rate is count * 1000 / ms: 3000 lines in 1500 ms make 2,000. Zero milliseconds must give
    // 0 instead of a division by zero, and the last row's 4,000,000,000 lies above the signed
    // 32-bit range.
    const Rate rates[] = {
        {1500, 3000, "2,000 lines/sec"},
        {3, 1, "333 lines/sec"},
        {0, 12345, "0 lines/sec"},
        {1, 4000000, "4,000,000,000 lines/sec"},
    };
    for (const Rate &r : rates)
        EXPECT_EQ(performanceString(r.ms, r.count, QStringLiteral("lines")), QString::fromLatin1(r.text));
}

// What a POSIX shell makes of the quoted word must be the word.
TEST(ExportScript, QuotedWordsReachTheProgramUnchanged)
{
    ASSERT_FALSE(findTool(QStringLiteral("sh")).isEmpty());
    // Most of these words hold something a shell would act on if it stood bare: blanks split, $
    // and backquotes expand, * matches files, and ; ends the command. The word with an apostrophe
    // and the one made of two apostrophes test the quoting character itself.
    const QStringList words = {
        QStringLiteral("plain.c"),
        QStringLiteral("with blank"),
        QStringLiteral("-DNAME=\"quoted\""),
        QStringLiteral("$HOME"),
        QStringLiteral("back\\slash"),
        QStringLiteral("it's"),
        QStringLiteral("a;rm -f x"),
        QStringLiteral("`date`"),
        QStringLiteral("$(id)"),
        QStringLiteral("*.c"),
        QStringLiteral("two\nlines"),
        QStringLiteral("''"),
        QString(),
        QStringLiteral("-Tscript.ld"),
    };
    for (const QString &w : words) {
        // printf repeats its format for each argument, so the bar marks where a word ends: an
        // unquoted "with blank" would print "with|blank|" and fail the comparison.
        const QString line = QStringLiteral("printf '%s|' ") + ExportBuilder::quote(w);
        const auto r = runTool(QStringLiteral("sh"), {QStringLiteral("-c"), line});
        EXPECT_EQ(r.exitCode, 0) << line.toStdString();
        EXPECT_EQ(QString::fromUtf8(r.out), w + QLatin1Char('|')) << line.toStdString();
    }
    // Plain words stay readable.
    EXPECT_EQ(ExportBuilder::quote(QStringLiteral("-mcpu=cortex-m3")), QStringLiteral("-mcpu=cortex-m3"));
    // Position matters: a shell takes a leading A=1 as a variable assignment, so the first word is
    // quoted, while B=2 after it is an ordinary argument and stays bare.
    EXPECT_EQ(ExportBuilder::scriptLine({QStringLiteral("A=1"), QStringLiteral("B=2")}), QStringLiteral("'A=1' B=2"));
    EXPECT_EQ(ExportBuilder::quote(QStringLiteral("main.o")), QStringLiteral("main.o"));
}

TEST(ExportScript, DirectoryLinesOnlyWhenTheDirectoryChanges)
{
    ExportBuilder b(nullptr);
    b.setDirectory(QStringLiteral("/p/a"));
    b.setCommand({QStringLiteral("cc"), QStringLiteral("x.c")});
    // Setting the same directory again must not add a second cd line; the change to "/p/b c" below
    // does, with the path quoted.
    b.setDirectory(QStringLiteral("/p/a"));
    b.setCommand({QStringLiteral("cc"), QStringLiteral("y.c")});
    b.setDirectory(QStringLiteral("/p/b c"));
    b.setCommand({QStringLiteral("ld")});
    b.error(QStringLiteral("docgen not exportable"));
    // The group, note, message and success calls must leave no trace in the script; of the reports
    // only the error above appears in lines().
    b.beginGroup(nullptr, QStringLiteral("group"), 0);
    b.note(QStringLiteral("a note"));
    b.message(QStringLiteral("a message"));
    b.success(QStringLiteral("done"));
    b.endGroup(nullptr);
    EXPECT_EQ(b.lines(), (QStringList{"cd /p/a", "cc x.c", "cc y.c", "cd '/p/b c'", "ld",
                                      "ERROR occurred docgen not exportable"}));
    EXPECT_TRUE(b.writesScript());
}

using namespace memorysummary;

// Writes a region as one comparable line, such as "FLASH 512/16384: 0+64g 64+448g": name,
// used/size, then each range as start+size with g for green and r for any other colour.
QString describe(const Region &r)
{
    QString s = r.name + QStringLiteral(" %1/%2:").arg(r.used).arg(r.size);
    for (const Range &range : r.ranges)
        s += QStringLiteral(" %1+%2%3").arg(range.start).arg(range.size).arg(range.color == Qt::green ? 'g' : 'r');
    return s;
}

TEST(MemorySummary, RangesSplitAtTheLimit)
{
    struct Row
    {
        uint64_t start, size, limit;
        const char *ranges;
    };
    // The part below the limit is green, the part from the limit on is red, and a range across it
    // is cut in two: 50+20 with limit 60 gives 50+10g and 60+10r. A range starting exactly at 60
    // is wholly red, and an empty one adds nothing.
    const Row rows[] = {
        {0, 100, 60, " 0+60g 60+40r"},
        {70, 10, 60, " 70+10r"},
        {60, 10, 60, " 60+10r"},
        {0, 60, 60, " 0+60g"},
        {10, 20, 60, " 10+20g"},
        {0, 0, 60, ""},
        {50, 20, 60, " 50+10g 60+10r"},
    };
    for (const Row &r : rows) {
        Region region;
        addRange(region, r.start, r.size, r.limit);
        // The expected text starts with " 0/0:" because addRange fills in only the ranges; name,
        // used and size keep their defaults.
        EXPECT_EQ(describe(region), QStringLiteral(" 0/0:") + QString::fromLatin1(r.ranges))
            << r.start << "+" << r.size << " limit " << r.limit;
    }
}

TEST(MemorySummary, SectionsGoToTheSegmentTheyStartIn)
{
    struct Case
    {
        const char *what;
        std::vector<Segment> segments;
        std::vector<Section> sections;
        QStringList regions;
    };
    // Regions come out by start address, and ranges are relative to their segment: .bss at
    // 0x20000010 in RAM at 0x20000000 starts at 16. The used number is the sum of the section
    // sizes (64 + 448 = 512), so the segment without sections prints 0 although its bar covers
    // 0x400 = 1024. SRAM and B, with neither sections nor a used count, give no region.
    const Case cases[] = {
        {"two segments, sections out of order",
         {{"RAM", {}, 0x20000000, 0x1000, 0x300}, {"FLASH", {}, 0x0, 0x4000, 0x200}},
         {{".data", {}, 0x20000000, 0x10}, {".vectors", {}, 0x0, 0x40}, {".text", {}, 0x40, 0x1c0},
          {".bss", {}, 0x20000010, 0x2f0}},
         {"FLASH 512/16384: 0+64g 64+448g", "RAM 768/4096: 0+16g 16+752g"}},
        {"used beyond the size: the bar grows and shows red",
         {{"RAM", {}, 0x20000000, 0x100, 0x180}},
         {{".bss", {}, 0x20000000, 0x180}},
         {"RAM 384/384: 0+256g 256+128r"}},
        {"a segment without sections shows its used count",
         {{"FLASH", {}, 0x0, 0x1000, 0x400}, {"SRAM", {}, 0x10000000, 0x1000, 0x0}},
         {},
         {"FLASH 0/4096: 0+1024g"}},
        {"other address spaces and sections outside every segment are left out",
         {{"FLASH", {}, 0x0, 0x1000, 0x100}},
         {{".text", {}, 0x0, 0x100}, {".io", "IO", 0x10, 0x4}, {".far", {}, 0x9000, 0x8}},
         {"FLASH 256/4096: 0+256g"}},
        {"overlapping segments: the lower one takes the section",
         {{"B", {}, 0x100, 0x100, 0x0}, {"A", {}, 0x0, 0x400, 0x0}},
         {{".x", {}, 0x180, 0x10}},
         {"A 16/1024: 384+16g"}},
    };
    for (const Case &c : cases) {
        QStringList got;
        for (const Region &r : regions(c.segments, c.sections))
            got << describe(r);
        EXPECT_EQ(got, c.regions) << c.what;
    }
}

} // namespace
