// The cache of loaded maps: reuse by path and macros, reloading of stale maps, and shared
// ownership, so that a map or an element a caller keeps stays valid after the cache let it go.
#include "project/MemoryMap.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <string>

namespace {

// Moves a file's modification time forward, as an edit would.
void touch(const QString &path, int seconds)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime));
}

class MemoryMapCache : public testing::Test
{
protected:
    void SetUp() override
    {
        MemoryMapOpenFiles::clear();
        for (const char *name : {"a.xml", "b.xml", "c.xml"})
            dravo::test::writeFile(path(name), QByteArray("<Root><MemorySegment name=\"") + name + "\"/></Root>");
        dravo::test::writeFile(path("main.xml"),
            "<Root><Import filename=\"a.xml\"/><Import filename=\"b.xml\"/><Import filename=\"c.xml\"/>"
            "<RegisterGroup name=\"G\" start=\"0x40000000\"><Register name=\"R\" start=\"+4\"/></RegisterGroup></Root>");
    }
    void TearDown() override { MemoryMapOpenFiles::clear(); }

    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
};

TEST_F(MemoryMapCache, ReusesAMapForTheSamePathAndMacros)
{
    const auto first = MemoryMapOpenFiles::getMemoryMapFile(path("main.xml"), QStringLiteral("X=1"), true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getSegments(false).size(), 3);
    // The preprocessing flag plays no part in the reuse.
    EXPECT_EQ(MemoryMapOpenFiles::getMemoryMapFile(path("main.xml"), QStringLiteral("X=1"), false), first);
    EXPECT_EQ(MemoryMapOpenFiles::getMemoryMapFile(dir.path() + QStringLiteral("/./main.xml"), QStringLiteral("X=1"), true),
              first);
    EXPECT_EQ(MemoryMapOpenFiles::count(), 1);

    const auto other = MemoryMapOpenFiles::getMemoryMapFile(path("main.xml"), QStringLiteral("X=2"), true);
    ASSERT_TRUE(other);
    EXPECT_NE(other, first);
    EXPECT_EQ(MemoryMapOpenFiles::getMemoryMapFile(path("main.xml"), QStringLiteral("X=2"), true), other);
    EXPECT_EQ(MemoryMapOpenFiles::count(), 1);
}

TEST_F(MemoryMapCache, ReloadsAfterTheMapOrAnImportedMapChanged)
{
    for (const char *changed : {"main.xml", "b.xml"}) {
        SCOPED_TRACE(changed);
        const auto before = MemoryMapOpenFiles::getMemoryMapFile(path("main.xml"), QString(), true);
        ASSERT_TRUE(before);
        ASSERT_TRUE(before->upToDate());
        touch(path(changed), 10);
        EXPECT_FALSE(before->upToDate());
        const auto after = MemoryMapOpenFiles::getMemoryMapFile(path("main.xml"), QString(), true);
        ASSERT_TRUE(after);
        EXPECT_NE(after, before);
        EXPECT_TRUE(after->upToDate());
    }
}

TEST_F(MemoryMapCache, KeepsNoEntryForAFileThatDoesNotLoad)
{
    EXPECT_EQ(MemoryMapOpenFiles::getMemoryMapFile(path("missing.xml"), QString(), true), nullptr);
    EXPECT_EQ(MemoryMapOpenFiles::count(), 0);
    // A cached map whose file went away is dropped.
    ASSERT_TRUE(MemoryMapOpenFiles::getMemoryMapFile(path("a.xml"), QString(), true));
    ASSERT_TRUE(QFile::remove(path("a.xml")));
    EXPECT_EQ(MemoryMapOpenFiles::getMemoryMapFile(path("a.xml"), QString(), true), nullptr);
    EXPECT_EQ(MemoryMapOpenFiles::count(), 0);
}

// A caller keeps a map and a register group of it while the cache replaces the map (stale, or
// asked for with other macros) and finally forgets every map: what the caller holds stays valid.
TEST_F(MemoryMapCache, MapsAndElementsThatCallersKeepOutliveTheirEntry)
{
    auto map = MemoryMapOpenFiles::getMemoryMapFile(path("main.xml"), QString(), true);
    ASSERT_TRUE(map);
    const auto group = MemoryMapOpenFiles::share(
        map, MemoryMap::getNamedElementOfType(map->getRoot(), "G", MemoryMapElement::RegisterGroup));
    ASSERT_TRUE(group);
    const std::weak_ptr<MemoryMap> kept = map;

    EXPECT_NE(MemoryMapOpenFiles::getMemoryMapFile(path("main.xml"), QStringLiteral("X=1"), true), map);
    touch(path("main.xml"), 20);
    EXPECT_NE(MemoryMapOpenFiles::getMemoryMapFile(path("main.xml"), QStringLiteral("X=1"), true), map);
    MemoryMapOpenFiles::clear();

    EXPECT_EQ(map->getSegments(true).size(), 3);
    EXPECT_STREQ(map->getRoot()->tagName(), "Root");
    map.reset();
    ASSERT_FALSE(kept.expired()); // the group holds the map
    EXPECT_STREQ(group->name(), "G");
    EXPECT_EQ(group->address(), 0x40000000u);
    ASSERT_TRUE(group->firstChildMemoryMapElement());
    EXPECT_STREQ(group->firstChildMemoryMapElement()->name(), "R");
    EXPECT_EQ(group->firstChildMemoryMapElement()->address(), 0x40000004u);
}

// A map that cannot be read says why, as "<file>:<line>: <what>": the line xmllint names for
// the same file (for a document cut short, the line of the element left open, which xmllint
// gives inside its message), with and without preprocessing; no entry is kept.
TEST_F(MemoryMapCache, ADamagedMapSaysFileLineAndWhat)
{
    DRAVO_REQUIRE_TOOL("xmllint");
    const struct
    {
        const char *name, *text;
    } cases[] = {
        {"unclosed_tag.xml", "<!DOCTYPE Board_Memory_Definition_File>\n<Root name=\"X\">\n"
                             "  <MemorySegment name=\"FLASH\" start=\"0x0\" size=\"0x1000\">\n"
                             "    <Register name=\"A\" start=\"0x0\"\n  </MemorySegment>\n</Root>\n"},
        {"cut_short.xml", "<!DOCTYPE Board_Memory_Definition_File>\n<Root name=\"X\">\n"
                          "  <MemorySegment name=\"FLASH\" start=\"0x0\" size=\"0x1000\">\n"},
        {"mismatched.xml", "<Root name=\"X\">\n\n  <MemorySegment name=\"A\">\n  </Register>\n</Root>\n"},
        {"stray_less_than.xml", "<Root name=\"X\">\n  <Register name=\"A\" < />\n</Root>\n"},
    };
    for (const auto &c : cases)
        for (const bool preprocess : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (preprocess ? ", preprocessed" : ""));
            const QString file = path(c.name);
            dravo::test::writeFile(file, c.text);
            const dravo::test::ToolResult lint =
                dravo::test::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
            ASSERT_NE(lint.exitCode, 0);
            // The first error: "<file>:<line>: parser error : <message>".
            const QRegularExpressionMatch first =
                QRegularExpression(QStringLiteral(":(\\d+): parser error : (.*)")).match(QString::fromUtf8(lint.err));
            ASSERT_TRUE(first.hasMatch()) << lint.err.toStdString();
            const QRegularExpressionMatch open =
                QRegularExpression(QStringLiteral("Premature end of data in tag \\S+ line (\\d+)")).match(first.captured(2));
            const QString line = open.hasMatch() ? open.captured(1) : first.captured(1);

            QString failure;
            EXPECT_EQ(MemoryMapOpenFiles::getMemoryMapFile(file, QString(), preprocess, &failure), nullptr);
            // "<file>:<line>:<column>: <what>", the line xmllint's.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(file + QLatin1Char(':') + line)
                                           + QStringLiteral(":[1-9][0-9]*: "))
                            .match(failure)
                            .hasMatch())
                << failure.toStdString();
            EXPECT_GT(failure.size(), file.size() + line.size() + 3) << "no reason given";
            EXPECT_FALSE(failure.contains(QStringLiteral("no root element"))) << failure.toStdString();
            EXPECT_EQ(MemoryMapOpenFiles::count(), 0);
        }

    // A file that cannot be read: its name and the reason, no line.
    QString failure;
    EXPECT_EQ(MemoryMapOpenFiles::getMemoryMapFile(path("missing.xml"), QString(), false, &failure), nullptr);
    EXPECT_TRUE(failure.startsWith(path("missing.xml") + QStringLiteral(": couldn't read"))) << failure.toStdString();
}

} // namespace
