// The memory summary a build adds to its log, over a recording host: the bars read from the
// executable's segments and sections, the row placed after the build's last task and selected,
// and nothing added without an executable, a log or a host.
#include "ide/targetviews/BuildSummary.h"

#include "buildsystem/gui/BuildLog.h"
#include "debugger/ObjectFileInterface.h"
#include "foundation/ServiceScope.h"
#include "ide/targetviews/MemorySummaryListViewItem.h"

#include <gtest/gtest.h>

namespace {

using ide::targetviews::BuildSummaryHost;

// An executable that lists the segments and sections it was given; each read makes new records
// (the reader deletes them) and is counted.
class ListedExecutable : public ObjectFileInterface
{
public:
    unsigned int codeSize() override { return 0; }
    unsigned int dataSize() override { return 0; }
    unsigned int constSize() override { return 0; }
    void iterateSymbols() override {}
    SymbolInformation *nextSymbol() override { return nullptr; }
    bool getSegments(std::vector<SegmentInformation *> &out) override
    {
        ++reads;
        for (const memorysummary::Segment &s : segments)
            out.push_back(new SegmentInformation(s.name, s.addressSpace, s.start, s.size, s.used));
        return true;
    }
    bool getSections(std::vector<SectionInformation *> &out) override
    {
        for (const memorysummary::Section &s : sections)
            out.push_back(new SectionInformation(s.name, s.addressSpace, s.start, s.size, SectionInformation::Code));
        return true;
    }
    bool disassemble(const Path &, unsigned int, FileMappings *) override { return false; }

    std::vector<memorysummary::Segment> segments;
    std::vector<memorysummary::Section> sections;
    int reads = 0;
};

struct RecordingHost : BuildSummaryHost
{
    ObjectFileInterface *builtExecutable() override
    {
        ++asked;
        return executable;
    }
    BuildLog *buildLog() const override { return log; }
    ObjectFileInterface *executable = nullptr;
    BuildLog *log = nullptr;
    int asked = 0;
};

QString described(const QList<memorysummary::Region> &regions)
{
    QStringList out;
    for (const memorysummary::Region &r : regions) {
        QStringList ranges;
        for (const memorysummary::Range &range : r.ranges)
            ranges << QStringLiteral("%1+%2 %3").arg(range.start).arg(range.size).arg(range.color == Qt::red ? "red" : "green");
        out << QStringLiteral("%1 %2 of %3 [%4]").arg(r.name).arg(r.used).arg(r.size).arg(ranges.join(QStringLiteral(", ")));
    }
    return out.join(QStringLiteral("; "));
}

class BuildSummaryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ide::targetviews::setBuildSummaryHost(&host);
        scope.atEnd([] { ide::targetviews::setBuildSummaryHost(nullptr); });
        // A hello-cm3-like layout: code and constants in flash, data with its load image, bss,
        // and a RAM segment its sections overflow.
        executable.segments = {{QStringLiteral("FLASH"), QStringLiteral("Code"), 0x0, 0x1000, 0x300},
                               {QStringLiteral("SRAM"), QStringLiteral("Data"), 0x20000000, 0x100, 0x140}};
        executable.sections = {{QStringLiteral(".vectors"), QStringLiteral("Code"), 0x0, 0x40},
                               {QStringLiteral(".text"), QStringLiteral("Code"), 0x40, 0x228},
                               {QStringLiteral(".data"), QStringLiteral("Data"), 0x20000000, 0x4},
                               {QStringLiteral(".bss"), QStringLiteral("Data"), 0x20000004, 0x13C}};
    }
    ListedExecutable executable;
    RecordingHost host;
    ServiceScope scope;
    BuildLog log;
};

TEST_F(BuildSummaryTest, TheRowFollowsTheBuildsLastTaskWithTheExecutablesBars)
{
    log.beginGroup(QStringLiteral("Building \u201chello\u201d"), 0x100);
    log.addMessage(QStringLiteral("Linking hello.elf"));
    log.endGroup(QString());
    log.addSuccess(QStringLiteral("Build complete"), 0x2100);
    QTreeWidgetItem *last = log.lastTaskItem();
    ASSERT_NE(last, nullptr);
    host.executable = &executable;
    host.log = &log;

    MemorySummaryListViewItem *row = ide::targetviews::addBuildSummary();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(host.asked, 1);
    EXPECT_EQ(executable.reads, 1);
    QTreeWidget *list = log.taskListView();
    EXPECT_EQ(list->indexOfTopLevelItem(row), list->indexOfTopLevelItem(last) + 1);
    EXPECT_EQ(list->currentItem(), row);
    EXPECT_TRUE(row->isSelected());
    // The same bars as the regions of the records read (the used bytes the sections take).
    EXPECT_EQ(described(row->regions()), described(ide::targetviews::summaryRegions(executable)));
    EXPECT_EQ(described(row->regions()).toStdString(),
              "FLASH 616 of 4096 [0+64 green, 64+552 green]; SRAM 320 of 320 [0+4 green, 4+252 green, 256+64 red]");
    // What the bars show, as a text.
    EXPECT_EQ(row->data(0, Qt::AccessibleTextRole).toString(),
              QStringLiteral("FLASH 616 of 4096 bytes; SRAM 320 of 320 bytes"));
}

TEST_F(BuildSummaryTest, NothingIsAddedWithoutAnExecutableALogOrAHost)
{
    struct Case
    {
        bool executable, log, installed;
    };
    for (const Case c : {Case{false, true, true}, Case{true, false, true}, Case{true, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.executable << c.log << c.installed);
        host.executable = c.executable ? &executable : nullptr;
        host.log = c.log ? &log : nullptr;
        ide::targetviews::setBuildSummaryHost(c.installed ? &host : nullptr);
        const int rows = log.taskListView()->topLevelItemCount();
        EXPECT_EQ(ide::targetviews::addBuildSummary(), nullptr);
        EXPECT_EQ(log.taskListView()->topLevelItemCount(), rows);
    }
}

} // namespace
