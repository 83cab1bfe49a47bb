// The settings file: exact format, loading, safe replacement and synchronisation between programs.
#include "foundation/Settings.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace dravo::test;

namespace {

const QByteArray header = "<!DOCTYPE DravoWorks_Settings_File>\n<settings>\n";
const QByteArray footer = "</settings>\n";

QByteArray settingsFile(const QByteArray &lines)
{
    return header + lines + footer;
}

QString peerTool()
{
    return QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/settings_peer/settings_peer");
}

// Gives a file just written by another program (the peer tool, the test itself) a modification
// time of its own, as a write a while later would: each call a second past the one before,
// years before any time a store's own save leaves. So a store sees every such write as a
// change, however fast the machine and however coarse the file system's clock.
void markWrittenByAnother(const QString &path)
{
    static QDateTime next(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    next = next.addSecs(1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(file.setFileTime(next, QFileDevice::FileModificationTime)) << path.toStdString();
}

std::string entriesText(const Settings &s)
{
    std::string out;
    for (auto it = s.entries().cbegin(); it != s.entries().cend(); ++it)
        out += it.key().toStdString() + "=" + it->value.toStdString() + "/" + std::to_string(it->state) + " ";
    return out;
}

} // namespace

TEST(Settings, ExactFormatAndReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/dir/settings.xml");
    const QString dot = QString(QChar(0x00B7));
    {
        Settings s;
        s.setPath(Path(path));
        EXPECT_TRUE(s.entries().isEmpty());
        s.writeEntry("Environment/Splash Screen", "Yes");
        s.writeEntry("Special", "a&b<c>d\"e'f" + dot + "g");
        s.writeEntry("Name \"quoted\" & <odd>", "v");
        s.writeEntry("Text/Literal", "&lt; &amp;amp; &middot;");
        s.writeEntry("Unicode", QString::fromUtf8("caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x98\x80"));
        s.writeEntry("Lines", "one\ntwo\r\nthree\ttab\x01");
        s.writeEntry("Empty", "");
        // Line ends and tabs in a name: an attribute reads them back as spaces unless referenced.
        s.writeEntry("Multi\nline\tname\r", "w");
        s.writeEntry("Gone", "x");
        s.removeEntry("Gone");
        EXPECT_TRUE(s.sync());
        EXPECT_FALSE(s.isModified());
    }
    const QByteArray expected = settingsFile(
        "  <setting name=\"Empty\"></setting>\n"
        "  <setting name=\"Environment/Splash Screen\">Yes</setting>\n"
        "  <setting name=\"Lines\">one\ntwo&#13;\nthree\ttab</setting>\n"
        "  <setting name=\"Multi&#10;line&#9;name&#13;\">w</setting>\n"
        "  <setting name=\"Name &quot;quoted&quot; &amp; &lt;odd>\">v</setting>\n"
        "  <setting name=\"Special\">a&amp;b&lt;c&gt;d&quot;e&apos;f&#183;g</setting>\n"
        "  <setting name=\"Text/Literal\">&amp;lt; &amp;amp;amp; &amp;middot;</setting>\n"
        "  <setting name=\"Unicode\">caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x98\x80</setting>\n");
    EXPECT_EQ(readFile(path), expected);

    // Other parsers read the file, and read the values as they were set.
    DRAVO_REQUIRE_TOOL("xmllint");
    const ToolResult lint = runTool("xmllint", {"--noout", path});
    EXPECT_EQ(lint.exitCode, 0) << lint.err.constData();
    const ToolResult special = runTool("xmllint", {"--xpath", "string(//setting[@name='Special'])", path});
    EXPECT_EQ(QString::fromUtf8(special.out), "a&b<c>d\"e'f" + dot + "g\n");

    Settings back;
    back.setPath(Path(path));
    EXPECT_EQ(back.readEntry("Special"), "a&b<c>d\"e'f" + dot + "g");
    EXPECT_EQ(back.readEntry("Text/Literal"), "&lt; &amp;amp; &middot;");
    EXPECT_EQ(back.readEntry("Name \"quoted\" & <odd>"), "v");
    EXPECT_EQ(back.readEntry("Unicode"), QString::fromUtf8("caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x98\x80"));
    EXPECT_EQ(back.readEntry("Lines"), "one\ntwo\r\nthree\ttab");
    EXPECT_EQ(back.readEntry("Multi\nline\tname\r"), "w");
    bool found = true;
    EXPECT_EQ(back.readEntry("Empty", "default", &found), "");
    EXPECT_TRUE(found);
    EXPECT_EQ(back.readEntry("Gone", "default", &found), "default");
    EXPECT_FALSE(found);
    EXPECT_FALSE(back.isModified());
}

TEST(Settings, LoadingFiles)
{
    QTemporaryDir dir;
    const QString dot = QString(QChar(0x00B7));
    struct Case
    {
        const char *name;
        QByteArray file;
        bool loads;
        const char *entries;
        bool damaged = false;
    };
    const Case cases[] = {
        {"earlier versions' entities", settingsFile("  <setting name=\"a\">x&middot;y&nbsp;z</setting>\n"), true,
         "a=x\xC2\xB7y z/0 "},
        {"names missing or empty, duplicates", settingsFile("<setting>no name</setting><setting name=\"\">e</setting>"
                                                             "<setting name=\"d\">1</setting><setting name=\"d\">2</setting>"),
         true, "d=2/0 "},
        {"any root, nested settings", "<other><group><setting name=\"n\">v</setting></group></other>", true, "n=v/0 "},
        {"whitespace values", settingsFile("<setting name=\"w\">  </setting><setting name=\"c\"><![CDATA[<x>]]></setting>"),
         true, "c=<x>/0 w=  /0 "},
        {"Latin-1 file of an earlier version", settingsFile("<setting name=\"l\">caf\xE9</setting>"), true, "l=caf\xC3\xA9/0 "},
        // A damaged file gives what stands before the damage; the setting cut by it is left out.
        {"not well-formed", settingsFile("<setting name=\"a\">1</setting><broken>"), true, "a=1/0 ", true},
        {"truncated",
         "<!DOCTYPE DravoWorks_Settings_File>\n<settings>\n  <setting name=\"a\">1</setting>\n"
         "  <setting name=\"b\">2</set",
         true, "a=1/0 ", true},
        {"undeclared entity",
         settingsFile("<setting name=\"z\">0</setting>\n<setting name=\"a\">&euro;</setting>"), true, "z=0/0 ", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        const QString path = caseDir.filePath("s.xml");
        writeFile(path, c.file);
        Settings s;
        s.writeEntry("previous", "kept");
        s.setPath(Path(path));
        EXPECT_EQ(entriesText(s), c.loads ? std::string(c.entries) : std::string("previous=kept/1 "));
        const QStringList names = QDir(caseDir.path()).entryList(QDir::Files | QDir::Hidden);
        if (c.damaged) {
            // Said once, with file and line, and the original kept under a name no save writes.
            const QString damage = s.takeDamage();
            EXPECT_TRUE(damage.startsWith(path + ":")) << damage.toStdString();
            ASSERT_EQ(names.size(), 2) << names.join(' ').toStdString();
            const QString kept = caseDir.filePath(names.at(1));
            EXPECT_TRUE(names.at(1).startsWith("s.xml.damaged-")) << names.at(1).toStdString();
            EXPECT_TRUE(damage.contains(kept)) << damage.toStdString();
            EXPECT_EQ(readFile(kept), c.file);
            EXPECT_TRUE(s.takeDamage().isEmpty());
            // What was read is written back whole; the kept original stays as it was.
            EXPECT_TRUE(s.isModified());
            s.sync();
            Settings again;
            again.setPath(Path(path));
            EXPECT_TRUE(again.damage().isEmpty());
            EXPECT_EQ(entriesText(again), c.entries);
            EXPECT_EQ(readFile(kept), c.file);
        } else {
            EXPECT_TRUE(s.damage().isEmpty());
            EXPECT_EQ(names, QStringList{"s.xml"});
        }
    }
    SettingsMap map{{"k", Setting("v")}};
    EXPECT_FALSE(Settings::load(Path(dir.filePath("missing.xml")), map));
    EXPECT_EQ(map.size(), 1);
}

TEST(Settings, EntriesAndModifiedFlag)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.xml");
    writeFile(path, settingsFile("  <setting name=\"a\">1</setting>\n  <setting name=\"b\">2</setting>\n"));
    Settings s;
    s.setPath(Path(path));
    s.writeEntry("a", "1");
    EXPECT_FALSE(s.isModified()) << "writing the stored value changes nothing";
    s.removeEntry("zzz");
    EXPECT_FALSE(s.isModified());
    const QDateTime before = QFileInfo(path).lastModified();
    s.sync();
    EXPECT_EQ(QFileInfo(path).lastModified(), before) << "an unmodified store writes nothing";

    s.removeEntry("b");
    EXPECT_TRUE(s.isModified());
    EXPECT_EQ(s.readEntry("b", "def"), "def");
    s.writeEntry("b", "2");
    EXPECT_EQ(entriesText(s), "a=1/0 b=2/1 ") << "writing a removed name revives it as changed";
    s.removeEntry("b");
    ASSERT_TRUE(s.save());
    EXPECT_EQ(entriesText(s), "a=1/0 ") << "saved entries are no longer this store's changes";

    // P.bak is the version before, and no P.new is left.
    EXPECT_EQ(readFile(path), settingsFile("  <setting name=\"a\">1</setting>\n"));
    EXPECT_EQ(readFile(path + ".bak"),
              settingsFile("  <setting name=\"a\">1</setting>\n  <setting name=\"b\">2</setting>\n"));
    EXPECT_FALSE(QFile::exists(path + ".new"));

    SettingsMap target{{"keep", Setting("k")}, {"drop", Setting("d")}, {"over", Setting("o")}};
    const SettingsMap changes{{"over", Setting("new", Setting::Changed)},
                              {"drop", Setting("", Setting::Removed)},
                              {"same", Setting("s", Setting::Unchanged)},
                              {"add", Setting("a", Setting::Changed)}};
    Settings::mergeChanges(target, changes);
    std::string merged;
    for (auto it = target.cbegin(); it != target.cend(); ++it)
        merged += it.key().toStdString() + "=" + it->value.toStdString() + "/" + std::to_string(it->state) + " ";
    EXPECT_EQ(merged, "add=a/0 keep=k/0 over=new/0 ");
}

TEST(Settings, FirstSyncCreatesDirectoryAndFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a/b/settings.xml");
    Settings s;
    s.setPath(Path(path));
    s.sync();
    EXPECT_FALSE(QFile::exists(path)) << "nothing to write";
    s.writeEntry("x", "1");
    s.sync();
    EXPECT_EQ(readFile(path), settingsFile("  <setting name=\"x\">1</setting>\n"));
    EXPECT_FALSE(s.isModified());
}

TEST(Settings, SaveThatCannotWriteLeavesEverything)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.xml");
    writeFile(path, settingsFile("  <setting name=\"a\">1</setting>\n"));
    Settings s;
    s.setPath(Path(path));
    s.writeEntry("b", "2");
    // A directory where the backup P.bak belongs makes the save fail.
    ASSERT_TRUE(QDir().mkpath(path + ".bak"));
    EXPECT_FALSE(s.save());
    EXPECT_TRUE(s.isModified());
    s.sync();
    EXPECT_TRUE(s.isModified());
    EXPECT_EQ(readFile(path), settingsFile("  <setting name=\"a\">1</setting>\n"));
    ASSERT_TRUE(QDir().rmdir(path + ".bak"));
    s.sync();
    EXPECT_FALSE(s.isModified());
    EXPECT_EQ(readFile(path), settingsFile("  <setting name=\"a\">1</setting>\n  <setting name=\"b\">2</setting>\n"));
}

// Program A changes X and removes Y while program B changes Z and saves: A's sync keeps B's Z.
TEST(Settings, TwoProgramsShareOneFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.xml");
    writeFile(path, settingsFile("  <setting name=\"K\">keep</setting>\n  <setting name=\"X\">x0</setting>\n"
                                 "  <setting name=\"Y\">y0</setting>\n  <setting name=\"Z\">z0</setting>\n"));
    markWrittenByAnother(path);

    Settings a;
    a.setPath(Path(path));
    a.writeEntry("X", "from A");
    a.removeEntry("Y");

    const ToolResult b = runTool(peerTool(), {path, "set", "Z", "from B", "sync"});
    ASSERT_EQ(b.exitCode, 0) << "build the settings_peer tool: " << b.err.constData();
    const QByteArray afterB = settingsFile("  <setting name=\"K\">keep</setting>\n  <setting name=\"X\">x0</setting>\n"
                                           "  <setting name=\"Y\">y0</setting>\n  <setting name=\"Z\">from B</setting>\n");
    ASSERT_EQ(readFile(path), afterB);
    markWrittenByAnother(path);

    a.sync();
    const QByteArray merged = settingsFile("  <setting name=\"K\">keep</setting>\n  <setting name=\"X\">from A</setting>\n"
                                           "  <setting name=\"Z\">from B</setting>\n");
    EXPECT_EQ(readFile(path), merged);
    EXPECT_EQ(readFile(path + ".bak"), afterB);
    EXPECT_EQ(a.readEntry("Z"), "from B");

    // B later changes X again; A, now unmodified, takes it in and must not write its own older
    // X back, neither on a later change of another name nor when it is destroyed.
    ASSERT_EQ(runTool(peerTool(), {path, "set", "X", "B again"}).exitCode, 0);
    markWrittenByAnother(path);
    a.writeEntry("W", "w");
    a.sync();
    EXPECT_EQ(readFile(path), settingsFile("  <setting name=\"K\">keep</setting>\n  <setting name=\"W\">w</setting>\n"
                                           "  <setting name=\"X\">B again</setting>\n  <setting name=\"Z\">from B</setting>\n"));

    {
        Settings c;
        c.setPath(Path(path));
        ASSERT_EQ(runTool(peerTool(), {path, "remove", "K"}).exitCode, 0);
        markWrittenByAnother(path);
    } // c was not modified: destroying it keeps B's removal
    EXPECT_EQ(readFile(path), settingsFile("  <setting name=\"W\">w</setting>\n"
                                           "  <setting name=\"X\">B again</setting>\n  <setting name=\"Z\">from B</setting>\n"));
}

TEST(Settings, UnreadableFileIsReplacedByEverythingTheStoreHolds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.xml");
    writeFile(path, settingsFile("  <setting name=\"a\">1</setting>\n  <setting name=\"b\">2</setting>\n"));
    markWrittenByAnother(path);
    Settings s;
    s.setPath(Path(path));
    s.writeEntry("c", "3");
    writeFile(path, "<settings><setting name=\"a\">broken");
    markWrittenByAnother(path);
    s.sync();
    EXPECT_EQ(readFile(path), settingsFile("  <setting name=\"a\">1</setting>\n  <setting name=\"b\">2</setting>\n"
                                           "  <setting name=\"c\">3</setting>\n"));
    EXPECT_EQ(readFile(path + ".bak"), "<settings><setting name=\"a\">broken");
    EXPECT_FALSE(s.isModified());

    // A deleted file is written again by a modified store.
    ASSERT_TRUE(QFile::remove(path));
    s.writeEntry("d", "4");
    s.sync();
    EXPECT_TRUE(readFile(path).contains("<setting name=\"d\">4</setting>"));
    EXPECT_TRUE(readFile(path).contains("<setting name=\"a\">1</setting>"));
}

// A file damaged while a store has it open (another program cut it, a full disk) is kept aside
// at the next sync and told once, as at a load, whether or not the store changed anything: the
// file is written anew from what the store holds with the settings read before the damage.
TEST(Settings, AFileDamagedWhileOpenIsKeptAsideAndToldAtTheNextSync)
{
    const QByteArray damaged = "<!DOCTYPE DravoWorks_Settings_File>\n<settings>\n  <setting name=\"a\">from another</setting>\n"
                               "  <setting name=\"b\">cut";
    for (const bool modified : {false, true}) {
        SCOPED_TRACE(modified ? "changed by the store" : "unchanged by the store");
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.xml");
        writeFile(path, settingsFile("  <setting name=\"a\">1</setting>\n  <setting name=\"b\">2</setting>\n"));
        markWrittenByAnother(path);
        Settings s;
        s.setPath(Path(path));
        if (modified)
            s.writeEntry("c", "3");
        writeFile(path, damaged);
        markWrittenByAnother(path);
        s.sync();
        const QString damage = s.takeDamage();
        EXPECT_TRUE(s.takeDamage().isEmpty()) << "told once";
        const QStringList kept = QDir(dir.path()).entryList({"settings.xml.damaged-*"}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(kept.size(), 1) << damage.toStdString();
        EXPECT_EQ(readFile(dir.filePath(kept.at(0))), damaged);
        EXPECT_EQ(damage.toStdString(), (path + ":4:23: Premature end of document. The 1 setting before that point was read; the "
                                 "others keep the values they had in this program. The damaged file was kept as "
                      + dir.filePath(kept.at(0)) + ".").toStdString());
        EXPECT_EQ(readFile(path), settingsFile("  <setting name=\"a\">from another</setting>\n  <setting name=\"b\">2</setting>\n"
                                               + QByteArray(modified ? "  <setting name=\"c\">3</setting>\n" : "")));
        EXPECT_FALSE(s.isModified());
        // The next sync finds a whole file: nothing more is kept or told.
        s.sync();
        EXPECT_TRUE(s.damage().isEmpty());
        EXPECT_EQ(QDir(dir.path()).entryList({"settings.xml.damaged-*"}, QDir::Files | QDir::Hidden).size(), 1);
    }
}
