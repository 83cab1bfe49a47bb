// Memory-map files: imports of maps and SVD files, writing with the imports in place, read-only
// files and the preprocessor.
#include "project/MemoryMap.h"
#include "project/tests/MemoryMapSupport.h"
#include "foundation/MacroSystem.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using memmaptest::dump;
using memmaptest::svdDevice;

namespace {

// Changes the working directory for one test.
class WorkingDirectory
{
public:
    // The old directory is stored by the initialiser, before the body changes it.
    explicit WorkingDirectory(const QString &path) : m_saved(QDir::currentPath()) { QDir::setCurrent(path); }
    // Runs also when a failed ASSERT leaves the test early, so the next test starts in the usual
    // directory.
    ~WorkingDirectory() { QDir::setCurrent(m_saved); }

private:
    QString m_saved;
};

// Makes a file that the user may not write; a user who may write every file (root) gets it made
// immutable. Undone when the guard goes.
class UnwritableFile
{
public:
    explicit UnwritableFile(const QString &path) : m_path(path)
    {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        // Still writable after the permissions were taken away means that permissions don't bind
        // this user. The flag is set only when chattr succeeded, so the destructor undoes just
        // what was done.
        if (QFileInfo(path).isWritable()) {
            m_immutable = dravo::test::runTool(QStringLiteral("chattr"), {QStringLiteral("+i"), path}).exitCode == 0;
        }
    }
    ~UnwritableFile()
    {
        // The immutable mark has to go first: while it is set, the permissions can't be changed
        // and the temporary directory can't delete the file.
        if (m_immutable)
            dravo::test::runTool(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    // Asks the file system again instead of trusting the constructor, which may have failed to
    // protect the file.
    bool unwritable() const { return !QFileInfo(m_path).isWritable(); }

private:
    QString m_path;
    bool m_immutable = false;
};

// The base address and register are the same for every name, so the group's name alone tells which
// device file was read. The 32 bits of R show up in the loaded map as size 4.
QByteArray peripheral(const char *name)
{
    return QByteArray("<peripheral><name>") + name + "</name><baseAddress>0x40000000</baseAddress><registers>"
           "<register><name>R</name><addressOffset>4</addressOffset><size>32</size></register>"
           "</registers></peripheral>";
}

// Each test gets a fresh tree: maps with the main map, its sub directory with the imported ones,
// and work, which serves as the current directory and holds device files of its own.
class MemoryMapFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        dravo::test::writeFile(path("maps/main.xml"),
            "<!DOCTYPE Board_Memory_Definition_File>\n"
            "<Root name=\"main\">\n"
            "  <Import filename=\"sub/part.xml\"/>\n"
            "  <MemorySegment name=\"RAM\" start=\"0x20000000\" size=\"0x1000\">\n"
            "    <RegisterGroup name=\"SYS\" start=\"+0x100\"/>\n"
            "  </MemorySegment>\n"
            "  <Import filename=\"missing.xml\"/>\n"
            "  <ImportSVD filename=\"dev.svd\"/>\n"
            "  <MemorySegment name=\"LAST\" start=\"0x30000000\"/>\n"
            "</Root>\n");
        // Has another document type than the main map, to show that an import doesn't change it,
        // and an import of its own, to show that imports are followed one level deep.
        dravo::test::writeFile(path("maps/sub/part.xml"),
            "<!DOCTYPE Linker_Placement_File>\n"
            "<Root name=\"part\"><MemorySegment name=\"FLASH\" start=\"0\" size=\"0x1000\">"
            "<ProgramSection name=\".text\" load=\"Yes\" inputsections=\"*(.text .text.*)\"/></MemorySegment>"
            "<Import filename=\"nested.xml\"/></Root>\n");
        dravo::test::writeFile(path("maps/sub/nested.xml"), "<Root name=\"nested\"/>");
        // Two device files share the name dev.svd: a group NEAR in the result means the one beside
        // the map was read, CWD the one in the working directory.
        dravo::test::writeFile(path("maps/dev.svd"), svdDevice("", peripheral("NEAR")));
        dravo::test::writeFile(path("work/dev.svd"), svdDevice("", peripheral("CWD")));
        dravo::test::writeFile(path("work/other.svd"), svdDevice("", peripheral("OTHER")));
    }

    QString path(const char *relative) const { return dir.filePath(QString::fromLatin1(relative)); }

    QTemporaryDir dir;
};

// The root of part.xml stands where its Import stood, while the Import that couldn't be followed
// stays as an element. The group from the device file comes after LAST, although its ImportSVD
// stood before it: device content goes to the end of the root.
const char *const loadedMain =
    "Root name=\"main\"\n"
    "  Root name=\"part\"\n"
    "    MemorySegment name=\"FLASH\" start=\"0\" size=\"0x1000\"\n"
    "      ProgramSection name=\".text\" load=\"Yes\" inputsections=\"*(.text .text.*)\"\n"
    "    Import filename=\"nested.xml\"\n"
    "  MemorySegment name=\"RAM\" start=\"0x20000000\" size=\"0x1000\"\n"
    "    RegisterGroup name=\"SYS\" start=\"+0x100\"\n"
    "  Import filename=\"missing.xml\"\n"
    "  MemorySegment name=\"LAST\" start=\"0x30000000\"\n"
    "  RegisterGroup name=\"NEAR\" start=\"0x40000000\"\n"
    "    Register start=\"+4\" size=\"4\" name=\"R\" access=\"Read/Write\"\n";

TEST_F(MemoryMapFiles, ImportsReplaceTheirElementsOnce)
{
    // This directory has a dev.svd too, so the expected NEAR also shows that it wasn't used.
    WorkingDirectory cwd(path("work"));
    MemoryMap map;
    ASSERT_TRUE(map.load(path("maps/main.xml"), QString(), false)) << map.errorText();
    EXPECT_EQ(dump(map, false).toStdString(), loadedMain);
    EXPECT_EQ(map.documentType(), QStringLiteral("Board_Memory_Definition_File"));
    EXPECT_EQ(map.fileName(), path("maps/main.xml"));
    EXPECT_STREQ(map.docType(), "Board_Memory_Definition_File"); // not the imported file's

    const MemoryMapElement *part = map.getRoot()->firstChildMemoryMapElement();
    // The imported root keeps a link to the Import element it replaced, with the file name as
    // written and not the resolved path. The assertion guards the pointers used below.
    ASSERT_TRUE(part && part->importLink());
    EXPECT_STREQ(part->importLink()->attribute("filename"), "sub/part.xml");
    EXPECT_TRUE(part->fileTime().isValid());
    // An Import inside an imported file is a plain element.
    EXPECT_EQ(map.getSegment("FLASH")->nextSiblingMemoryMapElement()->elementType(), MemoryMapElement::Other);
    // A start with a plus is relative to the parent: 0x20000000 of RAM + 0x100.
    EXPECT_EQ(MemoryMap::getNamedElementOfType(map.getRoot(), "SYS", MemoryMapElement::RegisterGroup)->address(),
              0x20000100u);
    // The device's register offset 4 is likewise added to the group's 0x40000000.
    EXPECT_EQ(MemoryMap::getNamedElementOfType(map.getRoot(), "NEAR", MemoryMapElement::RegisterGroup)
                  ->firstChildMemoryMapElement()->address(), 0x40000004u);
    EXPECT_TRUE(map.upToDate());
}

TEST_F(MemoryMapFiles, RelativeSVDImportsAreFoundBesideTheMapFirst)
{
    // Beside the map, whatever the working directory holds.
    {
        WorkingDirectory cwd(path("work"));
        MemoryMap map;
        // The map's own path is relative here, so the place beside the map must be worked out from
        // the working directory.
        ASSERT_TRUE(map.load(QStringLiteral("../maps/main.xml"), QString(), false));
        EXPECT_TRUE(MemoryMap::getNamedElementOfType(map.getRoot(), "NEAR", MemoryMapElement::RegisterGroup));
        EXPECT_FALSE(MemoryMap::getNamedElementOfType(map.getRoot(), "CWD", MemoryMapElement::RegisterGroup));
    }
    // Not beside the map: the working directory's; nowhere: nothing.
    dravo::test::writeFile(path("maps/fallback.xml"),
        "<Root><ImportSVD filename=\"other.svd\"/><ImportSVD filename=\"nowhere.svd\"/></Root>");
    // Without a file beside the map, other.svd is taken from here. The import of nowhere.svd adds
    // no element, and the load still succeeds.
    WorkingDirectory cwd(path("work"));
    MemoryMap map;
    ASSERT_TRUE(map.load(path("maps/fallback.xml"), QString(), false));
    EXPECT_EQ(dump(map, false).toStdString(),
              "Root\n"
              "  RegisterGroup name=\"OTHER\" start=\"0x40000000\"\n"
              "    Register start=\"+4\" size=\"4\" name=\"R\" access=\"Read/Write\"\n");
}

// A map that imports one device file many times is bounded as one import is: the imports
// that would pass the limit fail (adding nothing) and those before them stay.
TEST_F(MemoryMapFiles, DeviceImportsShareOneLimit)
{
    // The dim of 65536 makes one short register description expand into 65,536 registers, so a
    // tiny file is enough to approach the limit.
    dravo::test::writeFile(path("maps/big.svd"),
        "<device><name>BIG</name><width>32</width><peripherals><peripheral><name>P</name>"
        "<baseAddress>0</baseAddress><registers><register><name>R%s</name><dim>65536</dim>"
        "<dimIncrement>4</dimIncrement><addressOffset>0</addressOffset></register></registers>"
        "</peripheral></peripherals></device>");
    QByteArray text = "<Root>";
    // More imports than can fit, so the last five have to fail.
    for (int i = 0; i < 20; ++i)
        text += "<ImportSVD filename=\"big.svd\"/>";
    text += "</Root>";
    dravo::test::writeFile(path("maps/many.xml"), text);
    MemoryMap map;
    ASSERT_TRUE(map.load(path("maps/many.xml"), QString(), false));
    // The group counts as well as its registers, 65,537 elements per import: 15 imports make
    // 983,055, and a 16th would make 1,048,592, which is 16 over the limit. Counting registers
    // alone, 16 would fit exactly.
    int groups = 0;
    for (const MemoryMapElement *e = map.getRoot()->firstChildMemoryMapElement(); e; e = e->nextSiblingMemoryMapElement())
        ++groups;
    // Each import makes a group and 65,536 registers: 15 fit in 1,048,576 elements.
    EXPECT_EQ(groups, 15);
    // The load as a whole succeeded, so the refused imports show only in this separate text, with
    // the device file and a line in front of the reason.
    EXPECT_EQ(map.svdErrorText().toStdString(),
              (path("maps/big.svd") + ":1: the map would hold more than 1048576 registers, bit fields, enumerated "
                                      "values and cluster copies of devices").toStdString());
}

TEST_F(MemoryMapFiles, WrittenMapsKeepTheirImportsAndLoadBackAlike)
{
    DRAVO_REQUIRE_TOOL("xmllint");
    WorkingDirectory cwd(path("work"));
    MemoryMap map;
    ASSERT_TRUE(map.load(path("maps/main.xml"), QString(), false));
    // Taken before storing, because store has to put the Import elements in place of the imported
    // content for writing and then swap them back.
    const QString before = dump(map);
    // In the same directory as the original, so that the relative import sub/part.xml still
    // resolves when the copy is loaded.
    const QString copy = path("maps/copy.xml");
    ASSERT_TRUE(map.store(copy)) << map.errorText();
    EXPECT_EQ(dump(map), before); // the imported content is back in place
    // After a store the map belongs to the file just written, and its being up to date is judged
    // against that file.
    EXPECT_EQ(map.fileName(), copy);
    EXPECT_TRUE(map.upToDate());

    const auto lint = dravo::test::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), copy});
    EXPECT_EQ(lint.exitCode, 0) << lint.err.constData();
    const QByteArray written = dravo::test::readFile(copy);
    EXPECT_TRUE(written.startsWith("<!DOCTYPE Board_Memory_Definition_File>\n")) << written.constData();
    EXPECT_TRUE(written.contains("\n  <Import filename=\"sub/part.xml\"/>\n")) << written.constData();
    // FLASH is defined in part.xml; finding it here would mean that imported content had leaked
    // into the importing map.
    EXPECT_FALSE(written.contains("FLASH"));
    EXPECT_FALSE(written.contains("ImportSVD"));
    // Unlike an Import, device content becomes part of the written map, so the copy loads without
    // dev.svd.
    EXPECT_TRUE(written.contains("<RegisterGroup name=\"NEAR\"")); // written out in full

    MemoryMap again;
    ASSERT_TRUE(again.load(copy, QString(), false)) << again.errorText();
    // Equal dumps although the group now comes from the map itself: it already stood last when it
    // was imported.
    EXPECT_EQ(dump(again), before);
    EXPECT_TRUE(again.getRoot()->firstChildMemoryMapElement()->importLink());

    // A file that cannot be made says so.
    const QString bad = path("no/such/dir/map.xml");
    EXPECT_FALSE(map.store(bad));
    EXPECT_EQ(QString::fromUtf8(map.errorText()),
              QStringLiteral("couldn't write ") + bad + QStringLiteral(": No such file or directory"));
    // A store that fails must leave the imported content in place as well.
    EXPECT_EQ(dump(map), before);
}

TEST_F(MemoryMapFiles, ElementsOfFilesTheUserMayNotWriteAreReadOnly)
{
    UnwritableFile guard(path("maps/main.xml"));
    // Without this check, a system where the file can't be protected would look like an error in
    // the map code.
    ASSERT_TRUE(guard.unwritable()) << "cannot make a file unwritable here (chattr from e2fsprogs)";
    MemoryMap map;
    ASSERT_TRUE(map.load(path("maps/main.xml"), QString(), false));
    EXPECT_TRUE(map.isReadOnly());
    EXPECT_TRUE(MemoryMap::isReadOnly(map.getSegment("RAM")));
    // The imported file's own writability decides for its elements.
    EXPECT_FALSE(MemoryMap::isReadOnly(map.getSegment("FLASH")));
    // The imported root stands inside the main map's tree but belongs to part.xml, so it can be
    // written. A null element counts as not read-only.
    EXPECT_FALSE(MemoryMap::isReadOnly(map.getRoot()->firstChildMemoryMapElement()));
    EXPECT_FALSE(MemoryMap::isReadOnly(nullptr));

    // The guard on main.xml is still in force; a map of another file isn't touched by it.
    MemoryMap writable;
    ASSERT_TRUE(writable.load(path("maps/sub/part.xml"), QString(), false));
    EXPECT_FALSE(writable.isReadOnly());
}

TEST_F(MemoryMapFiles, PreprocessingAppliesDirectivesWithTheMacros)
{
    // With CHIP=B;N=2 the ifdef is kept, the ifndef is dropped and $(N)==2 holds. The xmlput is
    // there to cause a warning that carries percent signs.
    dravo::test::writeFile(path("maps/pp.xml"),
        "<Root><ifdef name=\"CHIP\"><MemorySegment name=\"WITH\" start=\"0x100\"/></ifdef>"
        "<ifndef name=\"CHIP\"><MemorySegment name=\"WITHOUT\"/></ifndef>"
        "<ifex expression=\"$(N)==2\"><MemorySegment name=\"TWO\"/></ifex>"
        "<xmlput name=\"a%sb%n\"/></Root>");
    {
        // Has to exist before the load, since the warning is given while the map is being
        // preprocessed.
        dravo::test::WarningCapture warnings;
        MemoryMap map;
        ASSERT_TRUE(map.load(path("maps/pp.xml"), QStringLiteral("CHIP=B;N=2"), true));
        // Directives that were applied vanish and their children move up to the root, while the
        // xmlput element stays as it was.
        EXPECT_EQ(dump(map, false).toStdString(),
                  "Root\n  MemorySegment name=\"WITH\" start=\"0x100\"\n  MemorySegment name=\"TWO\"\n  xmlput name=\"a%sb%n\"\n");
        EXPECT_TRUE(map.preprocess());
        EXPECT_EQ(map.macros(), QStringLiteral("CHIP=B;N=2"));
        // Warnings reach the Qt channel as plain text, never as a format.
        const QStringList messages = warnings.take();
        // Guards the index into the list below.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QStringLiteral("a%sb%n"))) << qPrintable(messages[0]);
    }
    MemoryMap plain;
    ASSERT_TRUE(plain.load(path("maps/pp.xml"), QStringLiteral("CHIP=B"), false));
    // Without preprocessing the ifdef stays in the tree as an ordinary element, whatever macros
    // were passed.
    EXPECT_EQ(plain.getRoot()->firstChildMemoryMapElement()->elementType(), MemoryMapElement::Other);

    // Import names may hold macros.
    MacroSystem macros;
    macros.setGlobalMacro(QStringLiteral("MapDir"), path("maps"));
    MacroSystem *const saved = macroSystem;
    // The global pointer now points to a local object, so it must be put back before the test can
    // return. That is why the result of the load is kept and asserted only after the old pointer
    // is restored: an ASSERT in between would leave the pointer dangling for later tests.
    macroSystem = &macros;
    dravo::test::writeFile(path("work/bymacro.xml"), "<Root><Import filename=\"$(MapDir)/sub/nested.xml\"/></Root>");
    MemoryMap map;
    const bool loaded = map.load(path("work/bymacro.xml"), QString(), false);
    macroSystem = saved;
    ASSERT_TRUE(loaded);
    // The macro gave the full path of nested.xml, which isn't in the work directory, and its root
    // took the place of the Import.
    EXPECT_EQ(dump(map, false).toStdString(), "Root\n  Root name=\"nested\"\n");
}

} // namespace
