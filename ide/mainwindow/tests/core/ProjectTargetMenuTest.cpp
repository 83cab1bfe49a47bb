// The project explorer's target entries: which entries a project's menu gets, the order the
// programming operations run in, and the walk over a property group's entries.
#include "ide/mainwindow/core/ProjectTargetMenu.h"

#include "properties/PropertyValueGroups.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <QTemporaryDir>

namespace {

using projecttarget::MenuEntry;
using projecttarget::MenuFacts;
using projecttarget::MemoryFacts;

// One text per entry: programming entries as "text=0xid", submenus as "[title]", commands by
// name, separators as "-".
QStringList describe(const QList<MenuEntry> &plan)
{
    QStringList out;
    for (const MenuEntry &e : plan) {
        // There is no default branch, so an entry of a kind not listed here would add nothing to
        // the list and show up as a shorter result.
        switch (e.kind) {
        case MenuEntry::Programming: out << e.text + QStringLiteral("=0x") + QString::number(e.id, 16); break;
        case MenuEntry::Separator: out << QStringLiteral("-"); break;
        case MenuEntry::TargetProcessorMenu:
        case MenuEntry::PlacementMenu: out << QLatin1Char('[') + e.text + QLatin1Char(']'); break;
        case MenuEntry::Command: out << e.command; break;
        }
    }
    return out;
}

// The base every menu case starts from. With no other fact set its plan is empty, as the "nothing
// applies" case checks, so whatever a case expects comes from its own changes.
MenuFacts executable()
{
    MenuFacts f;
    f.isProject = true;
    f.projectType = QStringLiteral("Executable");
    return f;
}

// Leaves the memories, the connection and the debugging flag alone, so a case can combine it with
// those. On an executable it yields exactly the entries in allTarget.
void withAllGroups(MenuFacts &f)
{
    f.hasTargetGroup = true;
    f.targetValue = QStringLiteral("LPC1768");
    f.usesMemoryMap = true;
    f.hasPlacementGroup = true;
    f.placementValue = QStringLiteral("Flash");
    f.usesSectionPlacement = true;
}

TEST(ProjectTargetMenu, PlanFollowsTheProjectTheTargetAndTheGroups)
{
    // The name is followed by four flags for the optional operations. Program needs none of them:
    // RAM, with all four false, still gets it, while OTP, with just the second one set, gets
    // Program and Verify.
    const MemoryFacts flash{QStringLiteral("Flash"), true, true, true, true};
    const MemoryFacts ram{QStringLiteral("RAM"), false, false, false, false};
    const MemoryFacts verifyOnly{QStringLiteral("OTP"), false, true, false, false};

    struct Case {
        const char *name;
        std::function<void(MenuFacts &)> setUp;
        QStringList expected;
    };
    // The commands follow the submenu they belong to, and a separator closes each of the two
    // blocks, the last one included.
    const QStringList allTarget = {"[Target Processor (LPC1768)]", "ViewMemoryMap", "ViewMemoryMapAsText",
                                   "ImportMemoryMap", "-", "[Placement (Flash)]", "ViewSectionPlacement",
                                   "ImportSectionPlacement", "-"};
    const auto withGroups = withAllGroups;
    const Case cases[] = {
        {"a library project", [](MenuFacts &f) { f.projectType = QStringLiteral("Library"); withAllGroups(f); }, {}},
        {"a folder", [](MenuFacts &f) { f.isProject = false; }, {}},
        {"nothing applies", [](MenuFacts &) {}, {}},
        {"externally built, groups without values",
         [](MenuFacts &f) {
             // This project type gets the submenus too. Without a value the titles carry no
             // parentheses, and without the view and import commands no separator follows them.
             f.projectType = QStringLiteral("Externally Built Executable");
             f.hasTargetGroup = true;
             f.hasPlacementGroup = true;
         },
         {"[Target Processor]", "[Placement]"}},
        {"memories of every kind",
         [&](MenuFacts &f) {
             // An entry's id is its operation bits plus the memory's position in this list: Verify
             // is 0x200 and OTP is at index 2, giving 0x202. Each memory's entries end with a
             // separator.
             f.targetConnected = true;
             f.memories = {flash, ram, verifyOnly};
         },
         {"Program Flash=0x700", "Erase Flash=0x100", "Verify Flash=0x200", "Lock Flash=0x800",
          "Unlock Flash=0x1000", "-", "Program RAM=0x701", "-", "Program OTP=0x702", "Verify OTP=0x202", "-"}},
        {"not connected: the other entries remain",
         [&](MenuFacts &f) {
             // The memory is listed but targetConnected is not set, so it contributes neither an
             // entry nor a separator.
             f.memories = {flash};
             withGroups(f);
         },
         allTarget},
        {"debugging: the other entries remain",
         [&](MenuFacts &f) {
             // A connected target with a memory would get programming entries; the debugging flag
             // alone takes them away.
             f.targetConnected = true;
             f.debugging = true;
             f.memories = {flash};
             withGroups(f);
         },
         allTarget},
        {"connected without memories", [](MenuFacts &f) { f.targetConnected = true; }, {}},
        {"section placement only", [](MenuFacts &f) { f.usesSectionPlacement = true; },
         {"ViewSectionPlacement", "ImportSectionPlacement", "-"}},
    };
    for (const Case &c : cases) {
        // Each case gets fresh facts, so nothing set by one reaches the next.
        MenuFacts f = executable();
        c.setUp(f);
        EXPECT_EQ(describe(projecttarget::menuPlan(f)), c.expected) << c.name;
    }
}

TEST(ProjectTargetMenu, OnlyTheFirst256MemoriesGetEntries)
{
    MenuFacts f = executable();
    f.targetConnected = true;
    // The index occupies the low eight bits of an id. Memory 255 gives 0x7FF, but 256 would carry
    // into the operation bits, so the plan has to stop before it.
    for (int i = 0; i < 300; ++i)
        f.memories.append({QStringLiteral("M%1").arg(i), false, false, false, false});
    const QList<MenuEntry> plan = projecttarget::menuPlan(f);
    // Starting at -1 makes a plan without programming entries fail, too.
    int last = -1;
    for (const MenuEntry &e : plan)
        if (e.kind == MenuEntry::Programming)
            last = projecttarget::memoryIndex(e.id);
    EXPECT_EQ(last, 255);
}

TEST(ProjectTargetMenu, ProgrammingStepsRunUnlockEraseDownloadVerifyLock)
{
    using projecttarget::Step;
    struct Case {
        int id;
        QList<std::pair<int, bool>> steps; // operation, erase restricted
        bool reportsSuccess;
    };
    // An id is split into its operation bits, which run in a fixed order rather than a numeric
    // one: 0x700 becomes erase 0x100, download 0x400, verify 0x200. The low byte is the memory
    // index and adds no step, as 0x103 and 0x805 show. Erase is restricted when a download goes
    // with it and covers everything when it stands alone. Success is reported for a verify by
    // itself, not for one that ends a Program.
    const Case cases[] = {
        {0x700, {{0x100, true}, {0x400, false}, {0x200, false}}, false}, // Program
        {0x103, {{0x100, false}}, false},                                // Erase: the whole range
        {0x200, {{0x200, false}}, true},                                 // Verify reports success
        {0x805, {{0x800, false}}, false},
        {0x1000, {{0x1000, false}}, false},
        {0x1F00, {{0x1000, false}, {0x100, true}, {0x400, false}, {0x200, false}, {0x800, false}}, false},
    };
    for (const Case &c : cases) {
        QList<std::pair<int, bool>> got;
        for (const Step &s : projecttarget::programmingSteps(c.id))
            got.append({int(s.operation), s.restricted});
        EXPECT_EQ(got, c.steps) << std::hex << c.id;
        EXPECT_EQ(projecttarget::reportsVerifySuccess(c.id), c.reportsSuccess) << std::hex << c.id;
    }
    // The operation bits 0x700 are masked off, leaving the highest index an id can hold.
    EXPECT_EQ(projecttarget::memoryIndex(0x7FF), 0xFF);
}

TEST(ProjectTargetMenu, TitlesConfigurationsAndImportTexts)
{
    EXPECT_EQ(projecttarget::submenuTitle(QStringLiteral("Placement"), QString()), QStringLiteral("Placement"));
    EXPECT_EQ(projecttarget::submenuTitle(QStringLiteral("Target Processor"), QStringLiteral("STM32F103RB")),
              QStringLiteral("Target Processor (STM32F103RB)"));
    // An empty configuration name stands for the shared configuration, so a value always has a
    // named place.
    EXPECT_EQ(projecttarget::valueConfiguration(QString()), QStringLiteral("Common"));
    EXPECT_EQ(projecttarget::valueConfiguration(QStringLiteral("Debug")), QStringLiteral("Debug"));
    // Just the file name survives: the "boards" folder is not recreated under the project.
    EXPECT_EQ(projecttarget::importDestination(QStringLiteral("/w/p"), QStringLiteral("/t/boards/b.xml")),
              QStringLiteral("/w/p/b.xml"));
    EXPECT_EQ(projecttarget::overwriteQuestion(QStringLiteral("/w/p/b.xml")),
              QStringLiteral("/w/p/b.xml\n\nThe file already exists.  Do you want to overwrite this file?"));
}

// The walk over a group's entries reads "name" and "cpu_family" of each "groupEntry" in document
// order and skips other elements.
TEST(ProjectTargetMenu, GroupEntriesInDocumentOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("groups.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The sample puts a foreign element with a name of its own between two entries, leaves
    // cpu_family off the third, and sets a comment between two entries of the second group.
    f.write("<groups>\n"
            " <group name=\"Target\" default=\"LPC1768\">\n"
            "  <groupEntry name=\"LPC1768\" cpu_family=\"LPC17\"/>\n"
            "  <note name=\"skipped\"/>\n"
            "  <groupEntry name=\"STM32F103RB\" cpu_family=\"STM32F1\"/>\n"
            "  <groupEntry name=\"Generic\"/>\n"
            " </group>\n"
            " <group name=\"Placement\"><groupEntry name=\"Flash\"/><!-- a comment --><groupEntry name=\"RAM\"/></group>\n"
            "</groups>\n");
    // QFile buffers its writes, so the file must be closed before the reader opens the same path,
    // or it could find it incomplete.
    f.close();
    PropertyValueGroupFile file(path);
    ASSERT_TRUE(file.load());
    const auto target = projecttarget::groupEntries(file.getGroupClass(QStringLiteral("Target"))->element());
    // Stops the test on a wrong count, since the indexing below needs all three entries to exist.
    // A count of four would mean the note was taken for an entry.
    ASSERT_EQ(target.size(), 3);
    EXPECT_EQ(target[0].name, QStringLiteral("LPC1768"));
    EXPECT_EQ(target[0].cpuFamily, QStringLiteral("LPC17"));
    EXPECT_EQ(target[1].name, QStringLiteral("STM32F103RB"));
    EXPECT_EQ(target[2].name, QStringLiteral("Generic"));
    // A missing attribute yields an empty family and does not drop the entry.
    EXPECT_TRUE(target[2].cpuFamily.isEmpty());
    const auto placement = projecttarget::groupEntries(file.getGroupClass(QStringLiteral("Placement"))->element());
    // The group file's reader keeps no comment nodes: both entries are there.
    ASSERT_EQ(placement.size(), 2);
    EXPECT_EQ(placement[0].name, QStringLiteral("Flash"));
    EXPECT_EQ(placement[1].name, QStringLiteral("RAM"));
    // A null element gives an empty list, so a caller may pass on a group that has no element.
    EXPECT_TRUE(projecttarget::groupEntries(nullptr).isEmpty());
}

} // namespace
