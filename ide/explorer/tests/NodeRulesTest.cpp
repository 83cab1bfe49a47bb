// The node rules against outside oracles: the thousands separators of the statistics against
// Python's format(n, ","), and the label, colour, badge and order rules as tables.
#include "ide/explorer/ProjectNode.h"

#include "project/ProjectElement.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

namespace {

// A node the tests can set up directly.
class Node : public ProjectNode
{
public:
    // Without an element the node is bare, which is enough for tests that give it only sizes or a
    // tag.
    explicit Node(ProjectElement *element = nullptr)
    {
        if (element)
            setNodeElement(element);
    }
    using ProjectNode::tag;
    // Declaring this overload hides the base class's tag(), hence the using line above it: without
    // that, the getter could not be called on a Node.
    void tag(const QString &text, ItemTag t) { setNodeTag(text, t); }
    // Makes the given sizes those of the previous build: they are set as current and then
    // archived. A test calls setSizes afterwards to give the new build, so the order of the two
    // calls matters.
    void setPrevious(std::uint32_t code, std::uint32_t data, std::uint32_t constData)
    {
        setSizes(code, data, constData);
        archiveStatistics();
    }
};

// Lets Python group the digits. The number goes into the script as plain digits, and 64 bits hold
// the largest 32-bit size as well as any difference of two.
QString pythonGrouped(std::int64_t n)
{
    const auto r = dravo::test::runTool(QStringLiteral("python3"),
                                        {QStringLiteral("-c"), QStringLiteral("print(format(%1, ','))").arg(n)});
    EXPECT_EQ(r.exitCode, 0) << "python3 is needed as the oracle";
    return QString::fromLatin1(r.out).trimmed();
}

TEST(NodeRules, StatisticsTextsGroupDigitsAsPythonDoes)
{
    // Format 0 writes the number out in full; format 1, used further down, shortens it to a unit.
    ExplorerSettings plain;
    plain.statisticsFormat = 0;
    struct Case { std::uint32_t previous, current; const char *sign; };
    // The pairs cover growth, shrinkage and no change, numbers just below the first separator, and
    // differences near the full 32-bit range in both directions.
    const Case cases[] = {
        {0, 1234567, "+"}, {5000, 1000, "-"}, {0, 999, "+"}, {4294967295u, 1, "-"},
        {1, 4294967295u, "+"}, {100000, 100999, "+"}, {12, 12, ""},
    };
    for (const Case &c : cases) {
        Node node;
        node.setPrevious(c.previous, 0, 0);
        node.setSizes(c.current, 0, 0);
        // Subtracted in 64 bits with a sign: as unsigned 32-bit numbers, 1 - 4294967295 would wrap
        // round to 2.
        const std::int64_t d = std::int64_t(c.current) - std::int64_t(c.previous);
        // The sign is printed apart, so the size of the change is compared: 5000 to 1000 shows "
        // -4,000 ". With no change the value itself appears: 12 to 12 shows " 12 ".
        const std::int64_t shown = d == 0 ? c.current : (d < 0 ? -d : d);
        EXPECT_EQ(node.statisticsText(1, plain),
                  QStringLiteral(" %1%2 ").arg(QLatin1String(c.sign), pythonGrouped(shown)))
            << c.previous << " -> " << c.current;
    }
    // Without a previous build the plain value shows, without a sign.
    Node fresh;
    fresh.setSizes(7654321, 0, 0);
    EXPECT_EQ(fresh.statisticsText(1, plain), QStringLiteral(" %1 ").arg(pythonGrouped(7654321)));
}

TEST(NodeRules, ZeroDisplayOffAndReadOnlyDataPlacement)
{
    ExplorerSettings s;
    Node zero;
    // Zero sizes give a blank text of three spaces, not "0".
    zero.setSizes(0, 0, 0);
    EXPECT_EQ(zero.statisticsText(1, s), QStringLiteral("   "));
    EXPECT_EQ(zero.statisticsText(2, s), QStringLiteral("   "));
    ExplorerSettings off = s;
    off.statisticsDisplay = false;
    // With the display off the text is null, which tells a column that is switched off from a
    // blank one.
    EXPECT_TRUE(zero.statisticsText(1, off).isNull());

    // Code 100, data 10, read-only data 5.
    struct Case { bool inCode; const char *code; const char *data; };
    // The 5 bytes of read-only data move between the columns: 100 + 5 = 105 beside 10, or 100
    // beside 10 + 5 = 15. The sum is 115 both ways.
    for (const Case &c : {Case{true, " 105 ", " 10 "}, Case{false, " 100 ", " 15 "}}) {
        ExplorerSettings t;
        t.readOnlyDataInCode = c.inCode;
        Node node;
        node.setSizes(100, 10, 5);
        EXPECT_EQ(node.statisticsText(1, t), QLatin1String(c.code));
        EXPECT_EQ(node.statisticsText(2, t), QLatin1String(c.data));
    }
    ExplorerSettings units = s;
    units.statisticsFormat = 1;
    Node big;
    // A k is 1024 here: 1536 / 1024 = 1.5.
    big.setSizes(1536, 0, 0);
    EXPECT_EQ(big.statisticsText(1, units), QStringLiteral(" 1.5k "));
}

TEST(NodeRules, StatisticsColoursFollowTheChange)
{
    ExplorerSettings s;
    struct Case { std::uint32_t previous, current; QColor colour; };
    const Case cases[] = {
        {200, 100, QColor(0, 160, 0)}, {100, 100, QColor(0, 0, 160)}, {100, 200, QColor(255, 0, 0)},
    };
    for (const Case &c : cases) {
        Node node;
        // Code and data get the same numbers, so one expected colour serves both columns.
        // Read-only data is 0, so its placement cannot shift either of them.
        node.setPrevious(c.previous, c.previous, 0);
        node.setSizes(c.current, c.current, 0);
        EXPECT_EQ(node.statisticsColor(1, s), c.colour) << c.previous << " -> " << c.current;
        EXPECT_EQ(node.statisticsColor(2, s), c.colour);
    }
    // With no previous build there is no change to show, and the colour is that of an unchanged
    // size.
    Node unknown;
    unknown.setSizes(5, 5, 5);
    EXPECT_EQ(unknown.statisticsColor(1, s), QColor(0, 0, 160));
}

TEST(NodeRules, LabelsColoursAndOrderByKind)
{
    ExplorerSettings s;
    struct Case { ProjectElement::Kind kind; ProjectNode::ItemTag tag; const char *label; QColor colour; int order; bool rename; int scc; };
    // Solution and project wrap the name in a label, the others show it bare. The file has an
    // invalid colour, meaning none of its own, and is the one kind here with order 1. The last
    // column is the source control state right after the element is set.
    const Case cases[] = {
        {ProjectElement::Solution, ProjectNode::SolutionTag, "Solution 'Demo'", QColor(0, 0, 160), 0, true, 1},
        {ProjectElement::Project, ProjectNode::ProjectTag, "Project 'Demo'", QColor(160, 0, 0), 0, true, 0},
        {ProjectElement::Folder, ProjectNode::FolderTag, "Demo", QColor(0, 0, 160), 0, true, 0},
        {ProjectElement::File, ProjectNode::FileTag, "Demo", QColor(), 1, false, 1},
        {ProjectElement::Configuration, ProjectNode::ConfigurationTag, "Demo", QColor(0, 128, 0), 0, false, 0},
    };
    for (const Case &c : cases) {
        // Declared before the node that gets its address, so it is destroyed after it.
        ProjectElement element(c.kind);
        element.setName(QStringLiteral("Demo"));
        Node node(&element);
        EXPECT_EQ(node.tag(), c.tag);
        EXPECT_EQ(node.label(), QLatin1String(c.label));
        EXPECT_EQ(node.nodeColor(s), c.colour) << c.label;
        EXPECT_EQ(node.sortOrder(), c.order);
        EXPECT_EQ(node.renameEnabled(), c.rename);
        EXPECT_EQ(node.sccState, c.scc);
    }
    // With node colours off even the project, red above, has no valid colour.
    ExplorerSettings grey = s;
    grey.colorNodes = false;
    ProjectElement project(ProjectElement::Project);
    EXPECT_FALSE(Node(&project).nodeColor(grey).isValid());
    for (ProjectNode::ItemTag t : {ProjectNode::PropertiesFolderTag, ProjectNode::DependenciesFolderTag,
                                   ProjectNode::ConfigurationFolderTag, ProjectNode::OutputFilesFolderTag}) {
        // These folders stand for no project element; the tag alone makes them special and gives
        // them their colour.
        Node folder;
        folder.tag(QStringLiteral("Output Files"), t);
        EXPECT_TRUE(folder.isSpecialFolder());
        EXPECT_EQ(folder.nodeColor(s), QColor(0, 128, 0));
    }
    // An output file is known by its path: the name is the last part, while getFile keeps the
    // whole.
    Node output;
    output.tag(QStringLiteral("/tmp/build/app.elf"), ProjectNode::FilePathTag);
    EXPECT_EQ(output.name(), QStringLiteral("app.elf"));
    EXPECT_EQ(output.getFile(), QStringLiteral("/tmp/build/app.elf"));
    EXPECT_FALSE(output.nodeColor(s).isValid());
}

TEST(NodeRules, BadgesAndStatisticsOrder)
{
    EXPECT_EQ(ProjectNode::badgeText(1), QStringLiteral("1 file"));
    EXPECT_EQ(ProjectNode::badgeText(2), QStringLiteral("2 files"));
    // Zero and negative counts have no badge.
    EXPECT_EQ(ProjectNode::badgeText(0), QString());
    EXPECT_EQ(ProjectNode::badgeText(-1), QString());

    ExplorerSettings s;
    ProjectElement a(ProjectElement::File), b(ProjectElement::File), folder(ProjectElement::Folder);
    Node na(&a), nb(&b), nf(&folder);
    // The two columns order these nodes in opposite ways: code 10 is below 20, data 3000000000 is
    // above 1.
    na.setSizes(10, 3000000000u, 0);
    nb.setSizes(20, 1, 0);
    EXPECT_EQ(na.compareStatistics(nb, 1, s), -1);
    // Sizes more than 2 GB apart still order by size.
    EXPECT_EQ(na.compareStatistics(nb, 2, s), 1);
    // Equal sizes compare as 0, which is an answer; the missing value in the next checks means
    // that there is nothing to compare.
    EXPECT_EQ(nb.compareStatistics(nb, 1, s), 0);
    EXPECT_FALSE(na.compareStatistics(nf, 1, s).has_value());
    // Column 0 holds no statistics, so it gives no order even for two files with sizes.
    EXPECT_FALSE(na.compareStatistics(nb, 0, s).has_value());
}

// Setting a target only marks the sizes as unread. The first text that needs them asks the host,
// and a new path or time starts this again.
TEST(NodeRules, TargetFileResetsTheSizesUntilRead)
{
    // A host that reports fixed sizes for one file.
    struct Host : ProjectExplorerHost {
        // Counts the calls, so that the test can tell a kept result from a repeated read.
        int reads = 0;
        bool objectFileSizes(const QString &path, std::uint32_t &code, std::uint32_t &data,
                             std::uint32_t &constData) override
        {
            ++reads;
            // Any other path fails, which stands for an output whose sizes can't be read.
            if (path != QLatin1String("/out/app.elf"))
                return false;
            code = 4000, data = 200, constData = 30;
            return true;
        }
    } host;
    // The host is a local object, so it is taken out again at the end of the test, before it goes
    // out of scope.
    setProjectExplorerHost(&host);
    ExplorerSettings s;
    Node node;
    node.setTargetFile(QStringLiteral("/out/app.elf"), QDateTime::fromSecsSinceEpoch(1000));
    // State 0 right after the target is set: nothing has been read yet. The next line causes the
    // read.
    EXPECT_EQ(node.current().state, 0);
    EXPECT_EQ(node.statisticsText(1, s), QStringLiteral(" 4,000 "));
    // By default read-only data counts as data: 200 + 30 = 230.
    EXPECT_EQ(node.statisticsText(2, s), QStringLiteral(" 230 "));
    EXPECT_EQ(host.reads, 1) << "the sizes are read once and kept";
    node.archiveStatistics();
    // Path and time are both as before, so the sizes already read stay in place.
    node.setTargetFile(QStringLiteral("/out/app.elf"), QDateTime::fromSecsSinceEpoch(1000));
    EXPECT_EQ(node.current().state, 2) << "the same file and time change nothing";
    node.setTargetFile(QStringLiteral("/out/other.elf"), QDateTime::fromSecsSinceEpoch(2000));
    // The read for the new file fails and leaves no code size, while the archived build had 4000:
    // 0 - 4000 shows as -4,000.
    EXPECT_EQ(node.statisticsText(1, s), QStringLiteral(" -4,000 "));
    setProjectExplorerHost(nullptr);
}

} // namespace
