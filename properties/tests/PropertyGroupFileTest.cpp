// Group files: reading groups and entries, and the registry that loads each file once per
// modification time.
#include "properties/PropertyValueGroups.h"

#include "PropertySupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace dravo::test;

namespace {

QString groupFile(const QString &name)
{
    return dataPath(QStringLiteral("groups/") + name);
}

// xmllint's reading of an XPath expression over a fixture (a string or a number).
QString xpath(const QString &file, const QString &expression)
{
    const ToolResult r = runTool("xmllint", {"--xpath", expression, file});
    EXPECT_EQ(r.exitCode, 0) << expression.toStdString() << ": " << r.err.constData();
    QByteArray out = r.out;
    if (out.endsWith('\n'))
        out.chop(1);
    return QString::fromUtf8(out);
}

std::unique_ptr<PropertyValueGroupFile> loadFile(const QString &name)
{
    auto file = std::make_unique<PropertyValueGroupFile>(groupFile(name));
    EXPECT_TRUE(file->load()) << name.toStdString();
    return file;
}

} // namespace

TEST(GroupFixtures, AreWellFormed)
{
    DRAVO_REQUIRE_TOOL("xmllint");
    const QStringList files = QDir(dataPath("groups")).entryList({"*.xml"}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &f : files) {
        const ToolResult r = runTool("xmllint", {"--noout", groupFile(f)});
        EXPECT_EQ(r.exitCode, 0) << f.toStdString() << ": " << r.err.constData();
    }
}

// Every group of the fixture as xmllint reads it: the texts (page "General" when absent, null
// texts for absent attributes), the entry names in document order as the choices.
TEST(GroupClasses, MatchXmllintReading)
{
    DRAVO_REQUIRE_TOOL("xmllint");
    const QString path = groupFile("boards.xml");
    const auto file = loadFile("boards.xml");
    const int groups = xpath(path, "count(/*/group)").toInt();
    ASSERT_EQ(file->groupClasses().size(), groups); // the "note" between groups is skipped
    for (int i = 1; i <= groups; ++i) {
        const PropertyValueGroupClass *c = file->groupClasses()[i - 1];
        SCOPED_TRACE(c->saveName().toStdString());
        const QString g = QStringLiteral("/*/group[%1]").arg(i);
        auto attribute = [&](const char *name) {
            const QString at = g + QStringLiteral("/@") + QLatin1String(name);
            return xpath(path, "count(" + at + ")") == "0" ? QString()
                                                            : xpath(path, "string(" + at + ")");
        };
        EXPECT_EQ(c->type(), PropertyClass::Enumeration);
        EXPECT_EQ(c->saveName(), attribute("name"));
        EXPECT_EQ(c->group(), attribute("group"));
        EXPECT_EQ(c->group().isNull(), attribute("group").isNull());
        EXPECT_EQ(c->shortDescription(), attribute("short"));
        EXPECT_EQ(c->longDescription(), attribute("long"));
        EXPECT_EQ(c->longDescription().isNull(), attribute("long").isNull());
        EXPECT_EQ(c->defaultValue(), attribute("default"));
        const QString page = attribute("page");
        EXPECT_EQ(c->page(), page.isNull() ? QStringLiteral("General") : page);

        QStringList entries;
        const int n = xpath(path, "count(" + g + "/groupEntry)").toInt();
        for (int j = 1; j <= n; ++j)
            entries << xpath(path, QStringLiteral("string(%1/groupEntry[%2]/@name)").arg(g).arg(j));
        EXPECT_EQ(c->enumerates(), entries);
    }
    // Spot checks that the loop above compared something meaningful.
    EXPECT_EQ(file->groupClasses()[0]->enumerates(), (QStringList{"Zeta", "Eval", "Bare"}));
    EXPECT_EQ(file->groupClasses()[1]->shortDescription(), QString::fromUtf8("C runtime \u00e9dition"));
}

TEST(GroupClasses, LookupIsExactAndTakesTheFirstMatch)
{
    const auto file = loadFile("boards.xml");
    ASSERT_TRUE(file->getGroupClass("board"));
    EXPECT_EQ(file->getGroupClass("board")->page(), "General"); // not the later "Shadowed" one
    EXPECT_EQ(file->getGroupClass("Board"), nullptr);
    EXPECT_EQ(file->getGroupClass("note"), nullptr);
    EXPECT_TRUE(file->getGroupClass("empty")->enumerates().isEmpty());

    const PropertyValueGroupClass *runtime = file->getGroupClass("runtime");
    ASSERT_TRUE(runtime);
    struct Case {
        const char *name;
        const char *variant; // the entry's arm_library_variant, null for no entry
    } cases[] = {{"small", "small"}, {"Small", "Small"}, {"SMALL", nullptr}, {"", nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PropertyValueGroupEntry entry = runtime->getGroupEntry(c.name);
        EXPECT_EQ(entry.isNull(), c.variant == nullptr);
        QString configuration;
        EXPECT_EQ(entry.getTaggedValue("property", "arm_library_variant", configuration),
                  c.variant ? QString(c.variant) : QString());
    }

    const PropertyValueGroupClass detached(nullptr);
    EXPECT_TRUE(detached.getGroupEntry(QString()).isNull());
    EXPECT_EQ(detached.page(), "General");
}

TEST(GroupEntries, TaggedValuesAndDefines)
{
    const auto file = loadFile("boards.xml");
    const PropertyValueGroupClass *board = file->getGroupClass("board");
    ASSERT_TRUE(board);

    struct Case {
        const char *entry, *tag, *name;
        QString value;         // expected result
        QString configuration; // expected out-parameter, which starts as "unchanged"
    } cases[] = {
        // A "configuration" attribute is stored into the out-parameter ...
        {"Zeta", "cdefine", "BOARD_CLOCK", "72000000", "Release"},
        // ... and without one the out-parameter keeps what it held.
        {"Zeta", "cdefine", "BOARD_ZETA", "1", "unchanged"}, // the first of two
        {"Zeta", "property", "arm_target_device_name", "ZETA100", "Release"},
        {"Zeta", "linkerflag", "--gc-sections", "", "unchanged"},
        {"Eval", "cdefine", "BOARD_EVAL", QString(), "unchanged"},    // no "value"
        {"Zeta", "cdefine", "arm_target_device_name", QString(), "unchanged"}, // other tag
        {"Zeta", "cdefine", "NOT_THERE", QString(), "unchanged"},
        {"Nothing", "cdefine", "BOARD_ZETA", QString(), "unchanged"}, // empty handle
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + c.tag + " " + c.name);
        QString configuration = "unchanged";
        const QString value = board->getGroupEntry(c.entry).getTaggedValue(c.tag, c.name, configuration);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(value.isNull(), c.value.isNull());
        EXPECT_EQ(configuration, c.configuration);
    }

    EXPECT_EQ(board->getGroupEntry("Zeta").getTaggedNames("cdefine"),
              (QStringList{"BOARD_ZETA", "BOARD_CLOCK", "BOARD_ZETA"}));
    EXPECT_EQ(board->getGroupEntry("Eval").getTaggedNames("property"),
              (QStringList{"linker_memory_map_file", "arm_target_loader_parameter",
                           "gcc_optimization_level"}));
    EXPECT_TRUE(board->getGroupEntry("Nothing").getTaggedNames("cdefine").isEmpty());

    struct Defines {
        const char *entry;
        bool has;
    } defines[] = {{"Zeta", true}, {"Eval", true}, {"Bare", false}, {"Nothing", false}};
    for (const Defines &d : defines)
        EXPECT_EQ(board->getGroupEntry(d.entry).hasDefines(), d.has) << d.entry;
}

// Groups, entries and tagged values are read up to the first node that is not an element.
TEST(GroupEntries, ReadingStopsAtTheFirstNodeThatIsNotAnElement)
{
    const auto file = loadFile("walk-stops.xml");
    ASSERT_EQ(file->groupClasses().size(), 1);
    const PropertyValueGroupClass *walk = file->groupClasses()[0];
    EXPECT_EQ(walk->enumerates(), QStringList{"first"});
    EXPECT_TRUE(walk->getGroupEntry("hidden").isNull());
    EXPECT_EQ(walk->getGroupEntry("first").getTaggedNames("cdefine"), QStringList{"SEEN"});
}

TEST(GroupFiles, AreReadThroughThePreprocessor)
{
    const auto file = loadFile("preprocessed.xml");
    QStringList names;
    for (const PropertyValueGroupClass *c : file->groupClasses())
        names << c->saveName();
    EXPECT_EQ(names, (QStringList{"family", "included"}));
    const PropertyValueGroupClass *included = file->getGroupClass("included");
    ASSERT_TRUE(included);
    EXPECT_EQ(included->page(), "Included");
    EXPECT_TRUE(included->getGroupEntry("One").hasDefines());
}

// "None" and files that cannot be loaded leave no current file; the reason names the file.
TEST(GroupRegistry, NoneAndBadFilesLeaveNoCurrentFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString malformed = dir.filePath("malformed.xml");
    writeFile(malformed, "<propertyGroups>\n  <group name=\"a\">\n</propertyGroups>\n");
    const QString empty = dir.filePath("empty.xml");
    writeFile(empty, "");
    const QString commentOnly = dir.filePath("comment-only.xml");
    writeFile(commentOnly, "<?xml version=\"1.0\"?>\n<!-- nothing -->\n");

    struct Case {
        QString file;
        const char *warning; // expected text after the file name, null for no warning
    } cases[] = {
        {"None", nullptr},
        {dir.filePath("missing.xml"), "cannot read the file"},
        {malformed, "line 3: tagName mismatch: expected </group>, found </propertyGroups>"},
        {empty, "no root element"},
        {commentOnly, "no root element"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        PropertyValueGroups groups;
        groups.setGroupFile(groupFile("boards.xml"));
        ASSERT_TRUE(groups.currentFile());
        WarningCapture warnings;
        groups.setGroupFile(c.file);
        EXPECT_EQ(groups.currentFile(), nullptr);
        EXPECT_EQ(groups.getGroupClass("board"), nullptr);
        EXPECT_EQ(groups.loadedFileCount(), 1); // the good file stays loaded
        const QStringList got = warnings.take();
        if (c.warning)
            EXPECT_EQ(got, QStringList{c.file + ": " + c.warning});
        else
            EXPECT_TRUE(got.isEmpty()) << got.join('\n').toStdString();
    }

    PropertyValueGroups groups;
    groups.setGroupFile(groupFile("no-groups.xml"));
    ASSERT_TRUE(groups.currentFile());
    EXPECT_TRUE(groups.currentFile()->groupClasses().isEmpty());
}

// An unchanged file is loaded once; a new modification time loads a new object and retires
// the old one, whose classes stay usable.
TEST(GroupRegistry, CachesByModificationTime)
{
    DRAVO_REQUIRE_TOOL("touch");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("groups.xml");
    auto write = [&](const char *entries, const char *when) {
        QByteArray text = "<groups><group name=\"board\">";
        text += entries;
        text += "</group></groups>\n";
        writeFile(path, text);
        const ToolResult r = runTool("touch", {"-d", when, path});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    };
    write("<groupEntry name=\"A\"/>", "2024-03-01 10:00:00");

    PropertyValueGroups groups;
    groups.setGroupFile(path);
    PropertyValueGroupFile *first = groups.currentFile();
    ASSERT_TRUE(first);
    PropertyValueGroupClass *oldBoard = groups.getGroupClass("board");
    ASSERT_TRUE(oldBoard);

    groups.setGroupFile(path);
    EXPECT_EQ(groups.currentFile(), first);

    // New contents under the recorded time are not noticed: the time alone decides.
    write("<groupEntry name=\"A\"/><groupEntry name=\"B\"/>", "2024-03-01 10:00:00");
    EXPECT_TRUE(first->isUpToDate());
    groups.setGroupFile(path);
    EXPECT_EQ(groups.currentFile(), first);
    EXPECT_EQ(groups.getGroupClass("board")->enumerates(), QStringList{"A"});

    // "None" clears the current file but keeps the loaded one for the next call.
    groups.setGroupFile("None");
    EXPECT_EQ(groups.currentFile(), nullptr);
    groups.setGroupFile(path);
    EXPECT_EQ(groups.currentFile(), first);

    ASSERT_EQ(runTool("touch", {"-d", "2024-03-01 10:00:01", path}).exitCode, 0);
    EXPECT_FALSE(first->isUpToDate());
    groups.setGroupFile(path);
    PropertyValueGroupFile *second = groups.currentFile();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(groups.loadedFileCount(), 1);
    EXPECT_EQ(groups.retiredFileCount(), 1);
    EXPECT_EQ(second->modificationTime(), QFileInfo(path).lastModified());
    EXPECT_EQ(groups.getGroupClass("board")->enumerates(), (QStringList{"A", "B"}));
    // The retired file's class and document are still alive.
    EXPECT_EQ(oldBoard->enumerates(), QStringList{"A"});
    EXPECT_FALSE(oldBoard->getGroupEntry("A").isNull());

    // A changed file that no longer loads retires the old one and leaves no current file.
    write("<groups>", "2024-03-02 00:00:00");
    {
        WarningCapture warnings;
        groups.setGroupFile(path);
        EXPECT_EQ(warnings.take().size(), 1);
    }
    EXPECT_EQ(groups.currentFile(), nullptr);
    EXPECT_EQ(groups.loadedFileCount(), 0);
    EXPECT_EQ(groups.retiredFileCount(), 2);
    EXPECT_FALSE(oldBoard->getGroupEntry("A").isNull());
}
