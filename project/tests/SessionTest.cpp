// Sessions: the file as the IDE writes it (a golden file, checked with xmllint), round trips
// with names outside Latin-1, older Latin-1 files, the failures of load and save, safe
// replacement of the file (its mode kept, a killed writer leaving a whole file), and the
// registration rules.
#include "project/SessionManager.h"
#include "project/SessionOpenFile.h"
#include "project/tests/KilledSaveSupport.h"
#include "project/tests/SessionSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <set>
#include <sys/stat.h>

namespace {

using dravo::test::FakeSessionObject;
using dravo::test::FakeSessionWindow;

class SessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        src = dir.filePath("src");
        QDir().mkpath(src);
        const QStringList names = dravo::test::sessionObjectNames();
        for (qsizetype i = 0; i < names.size(); ++i)
            manager.registerObject(&objects[i], names[i]);
    }
    FakeSessionObject &object(const QString &name)
    {
        return objects[dravo::test::sessionObjectNames().indexOf(name)];
    }
    QString touch(const QString &relative)
    {
        const QString path = src + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        dravo::test::writeFile(path, "x");
        return path;
    }
    // xmllint's canonical form of a file (attributes sorted, no declaration or document type).
    QByteArray canonical(const QString &path)
    {
        const auto r = dravo::test::runTool("xmllint", {"--c14n", path});
        EXPECT_EQ(r.exitCode, 0) << "xmllint is needed (scripts/install-deps): " << r.err.constData();
        return r.out;
    }

    QTemporaryDir dir;
    QString src;
    FakeSessionWindow window;
    SessionManager manager{&window};
    FakeSessionObject objects[19];
};

TEST_F(SessionTest, GoldenFileLoadsAndSavesBackEqual)
{
    QByteArray golden = dravo::test::readFile(dravo::test::dataPath("session/golden.wzs"));
    golden.replace("@SRC@", src.toUtf8());
    const QString goldenPath = dir.filePath("golden.wzs");
    dravo::test::writeFile(goldenPath, golden);
    for (const char *f : {"main.c", "image.bin", "util.h", "board.xml"})
        touch(f);

    ASSERT_TRUE(manager.load(goldenPath)) << manager.errorString().toStdString();
    EXPECT_EQ(object("Watch1").items, QStringList({"counter", "buffer[3]"}));
    EXPECT_EQ(object("TargetWindow").mode, "Simulator");
    EXPECT_EQ(object("Breakpoints").items, QStringList({src + "/main.c:12"}));
    EXPECT_EQ(window.describe(), QStringList({"code " + src + "/main.c 4,11 2,0 " + src + "/main.c ",
                                              "binary " + src + "/image.bin 0,0 0,0  ",
                                              "code " + src + "/util.h 7,30 20,3  front",
                                              "other " + src + "/board.xml 0,0 0,0  "}));
    EXPECT_EQ(window.properties.buildConfiguration, "THUMB Debug");
    EXPECT_EQ(window.properties.autoConnectCapabilities, 3);
    EXPECT_EQ(window.properties.fileDialogInitialDirectory, src);

    window.current = window.editors.at(2).get();
    const QString savedPath = dir.filePath("saved.wzs");
    ASSERT_TRUE(manager.save(savedPath)) << manager.errorString().toStdString();
    const QByteArray saved = dravo::test::readFile(savedPath);
    EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<!DOCTYPE DravoOmbrel_for_ARM_Session_File>\n<session>"))
        << saved.left(120).constData();
    EXPECT_EQ(canonical(savedPath), canonical(goldenPath));
}

// Paths, watch expressions and breakpoint file names outside Latin-1 come back as written, and
// their editors reopen.
TEST_F(SessionTest, NamesOutsideLatin1RoundTrip)
{
    const QString a = touch(QString::fromUtf8("Ünïcødé/файл.c"));
    const QString b = touch(QString::fromUtf8("温度/センサー.h"));
    window.add("code", a)->state = {3, 9, 1, 0, a, 0};
    window.add("code", b);
    window.current = window.editors.at(0).get();
    object("Watch2").items = {QString::fromUtf8("温度 > 3"), QString::fromUtf8("naïve·x")};
    object("Breakpoints").items = {QString::fromUtf8("файл.c:7")};
    window.properties.activeProject = QString::fromUtf8("Проект");
    const QString path = dir.filePath(QString::fromUtf8("сеанс.wzs"));
    ASSERT_TRUE(manager.save(path));
    EXPECT_TRUE(dravo::test::readFile(path).contains(QString::fromUtf8("text=\"温度").toUtf8()));

    FakeSessionWindow other;
    SessionManager reader(&other);
    FakeSessionObject watch, breakpoints;
    reader.registerObject(&watch, "Watch2");
    reader.registerObject(&breakpoints, "Breakpoints");
    ASSERT_TRUE(reader.load(path)) << reader.errorString().toStdString();
    EXPECT_EQ(watch.items, object("Watch2").items);
    EXPECT_EQ(breakpoints.items, object("Breakpoints").items);
    EXPECT_EQ(other.properties.activeProject, window.properties.activeProject);
    EXPECT_EQ(other.describe(), QStringList({"code " + a + " 3,9 1,0 " + a + " front", "code " + b + " 0,0 0,0  "}));
}

TEST_F(SessionTest, FileWithoutDeclarationIsReadAsLatin1)
{
    const QString path = touch(QString::fromUtf8("café.c"));
    QByteArray bytes = "<!DOCTYPE DravoOmbrel_for_ARM_Session_File>\n<session>\n <Watch1><item text=\"caf\xE9\"/></Watch1>\n"
                       " <Files>\n  <SessionOpenFile useTextEdit=\"1\" path=\"";
    bytes += path.toLatin1();
    bytes += "\"/>\n </Files>\n</session>\n";
    const QString file = dir.filePath("old.wzs");
    dravo::test::writeFile(file, bytes);
    ASSERT_TRUE(manager.load(file)) << manager.errorString().toStdString();
    EXPECT_EQ(object("Watch1").items, QStringList({QString::fromUtf8("café")}));
    ASSERT_EQ(window.editors.size(), 1u);
    EXPECT_EQ(window.editors.at(0)->path, path);
}

TEST_F(SessionTest, UnreadableFilesResetEveryObjectAndRestoreNothing)
{
    const QString big = dir.filePath("big.wzs");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(SessionManager::maxFileSize + 1)); // sparse
    }
    dravo::test::writeFile(dir.filePath("bad.wzs"), "<session><Watch1></session>");
    const struct
    {
        const char *what;
        QString path;
        const char *error;
    } cases[] = {
        {"missing", dir.filePath("none.wzs"), "Cannot open "},
        {"malformed", dir.filePath("bad.wzs"), "bad.wzs:1: "},
        {"too large", big, "larger than"},
    };
    for (const auto &c : cases) {
        object("Watch1").items = {"kept?"};
        const int resets = object("Watch1").resets;
        EXPECT_FALSE(manager.load(c.path)) << c.what;
        EXPECT_TRUE(manager.errorString().contains(c.error)) << c.what << ": " << manager.errorString().toStdString();
        for (const FakeSessionObject &o : objects) {
            EXPECT_FALSE(o.loaded) << c.what;
        }
        EXPECT_EQ(object("Watch1").resets, resets + 1) << c.what;
        EXPECT_TRUE(object("Watch1").items.isEmpty()) << c.what;
        EXPECT_TRUE(window.editors.empty()) << c.what;
    }
}

TEST_F(SessionTest, RegistrationAndEditorRules)
{
    const QString a = touch("a.c");
    const QString b = touch("b.c");
    const QString gone = touch("gone.c");
    window.add("code", QString());      // untitled: not saved
    window.add("binary", touch("fw.bin"));
    window.add("code", a);
    window.add("code", gone);
    window.current = window.editors.at(1).get(); // a binary editor in front is not marked
    FakeSessionObject replacement;
    manager.registerObject(&replacement, "Watch3"); // replaces the first one of that name
    object("Watch3").items = {"lost"};
    replacement.items = {"kept"};
    const QString path = dir.filePath("s.wzs");
    ASSERT_TRUE(manager.save(path));
    QFile::remove(gone);

    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(dravo::test::readFile(path)));
    const QDomElement files = doc.documentElement().firstChildElement("Files");
    EXPECT_EQ(files.childNodes().count(), 3);
    for (QDomElement e = files.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        EXPECT_EQ(e.attribute("selected"), "0");

    FakeSessionWindow other;
    SessionManager reader(&other);
    FakeSessionObject late, watch3;
    reader.registerObject(&watch3, "Watch3");
    reader.registerObject(&late, "LateWindow"); // registered after the file was written
    ASSERT_TRUE(reader.load(path));
    EXPECT_EQ(watch3.items, QStringList({"kept"}));
    EXPECT_TRUE(late.loaded);
    EXPECT_TRUE(late.gotNull);
    EXPECT_EQ(other.editors.size(), 2u); // the file that went is skipped
    EXPECT_EQ(other.focused, nullptr);

    reader.unregisterObject(&late);
    reader.unregisterObject(&late);
    EXPECT_FALSE(reader.registeredObjects().contains("LateWindow"));
}

TEST_F(SessionTest, TheLaterOfTwoSelectedEntriesComesToTheFront)
{
    const QString a = touch("a.c");
    const QString b = touch("b.c");
    const QString file = dir.filePath("two.wzs");
    dravo::test::writeFile(file, ("<?xml version=\"1.0\"?><session><Files>"
                                  "<SessionOpenFile useTextEdit=\"1\" selected=\"1\" path=\"" + a + "\"/>"
                                  "<SessionOpenFile useTextEdit=\"1\" selected=\"1\" path=\"" + b + "\"/>"
                                  "</Files></session>").toUtf8());
    ASSERT_TRUE(manager.load(file));
    ASSERT_EQ(window.editors.size(), 2u);
    EXPECT_EQ(window.focused, window.editors.at(1).get());
}

TEST_F(SessionTest, ClearRemovesBreakpointsThenVariables)
{
    object("Watch1").items = {"stays"};
    manager.clear();
    EXPECT_EQ(window.calls, QStringList({"clearBreakpoints", "clearVariables"}));
    EXPECT_EQ(object("Watch1").items, QStringList({"stays"}));
    EXPECT_EQ(SessionManager::getSessionFileId(), "DravoOmbrel_for_ARM_Session_File");
}

// The file is replaced, not overwritten: its mode stays, and a save that cannot write leaves
// the old file as it was.
TEST_F(SessionTest, SaveReplacesTheFileKeepingItsMode)
{
    const QString path = dir.filePath("mode.wzs");
    dravo::test::writeFile(path, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    ASSERT_TRUE(manager.save(path));
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_NE(after.st_ino, before.st_ino); // a new file took the old one's place

    // A path below a regular file cannot be written, whoever runs the test.
    const QString inLocked = dir.filePath("plain");
    dravo::test::writeFile(inLocked, "old");
    const QString impossible = inLocked + "/below-a-file.wzs";
    EXPECT_FALSE(manager.save(impossible));
    EXPECT_EQ(manager.errorString(), "Could not save \"" + impossible + "\": Not a directory");
    EXPECT_EQ(dravo::test::readFile(inLocked), "old");
}

// A writer killed at any step of a save leaves the old file whole, and one killed after a save
// the new one. The fault shim kills the saver as it makes the first, a middle and the last call
// of each step (open, write, fsync, close, rename) of its second save, which writes 600 editors
// over the first one's 300; then at the first open of its third save.
TEST_F(SessionTest, AKilledWriterLeavesAWholeFile)
{
    const QString tool = QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/session_saver/session_saver");
    ASSERT_TRUE(QFileInfo(tool).isExecutable()) << "build the session_saver tool";
    const QString path = dir.filePath("killed.wzs");
    const auto saver = [&](int rounds) {
        dravo::test::SavingProgram saving;
        saving.program = tool;
        saving.arguments = QStringList{path, "300", QString::number(rounds)};
        saving.match = QStringLiteral("killed.wzs");
        return saving;
    };
    const auto clear = [&] {
        for (const QString &left : QDir(dir.path()).entryList({"*killed.wzs*"}, QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(left)); // a killed save leaves its temporary
    };
    // The editors in the file, -1 when it is not a whole session.
    const auto editors = [&]() -> int {
        QDomDocument doc;
        if (!doc.setContent(dravo::test::readFile(path))
            || doc.documentElement().lastChildElement().tagName() != "ARMDravoOmbrelWindow")
            return -1;
        return doc.documentElement().firstChildElement("Files").childNodes().count();
    };
    QString why;
    long opensOfTwo = 0;
    for (const QString &step : dravo::test::saveSteps()) {
        SCOPED_TRACE(step.toStdString());
        clear();
        const long one = dravo::test::callsOfStep(saver(1), step);
        clear();
        const long two = dravo::test::callsOfStep(saver(2), step);
        ASSERT_GT(one, 0);
        ASSERT_GT(two, one);
        if (step == "open")
            opensOfTwo = two;
        for (const long at : std::set<long>{one + 1, (one + 1 + two) / 2, two}) {
            clear();
            ASSERT_TRUE(dravo::test::killAtStep(saver(3), step, at, &why)) << why.toStdString();
            EXPECT_EQ(editors(), 300) << "killed at call " << at << " of " << one << " + " << two - one;
        }
    }
    clear();
    ASSERT_TRUE(dravo::test::killAtStep(saver(3), "open", opensOfTwo + 1, &why)) << why.toStdString();
    EXPECT_EQ(editors(), 600);
}

} // namespace

// A session nested far deeper than any IDE writes is refused at the depth limit, naming the
// file, the line and the limit, before a tree is built; one just within the limit loads.
TEST_F(SessionTest, ADeepNestIsRefusedAtTheDepthLimit)
{
    auto nested = [](int levels) {
        QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<session>\n";
        for (int i = 1; i < levels; ++i)
            text += "<a>";
        for (int i = 1; i < levels; ++i)
            text += "</a>";
        return text + "\n</session>\n";
    };
    const struct
    {
        const char *what;
        int levels;
        const char *error; // after the path; null: loads
    } cases[] = {
        {"at the limit", SessionManager::maxDepth, nullptr},
        {"one level over", SessionManager::maxDepth + 1, ":3: elements nested deeper than 256 levels (column 768)"},
        {"100,000 levels", 100000, ":3: elements nested deeper than 256 levels (column 768)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath("deep.wzs");
        dravo::test::writeFile(file, nested(c.levels));
        const bool loaded = manager.load(file);
        if (!c.error) {
            EXPECT_TRUE(loaded) << manager.errorString().toStdString();
            continue;
        }
        EXPECT_TRUE(manager.errorString().startsWith(file + QString::fromLatin1(c.error)))
            << manager.errorString().toStdString();
    }
}

// A session file cut short (as a full disk or a crash leaves it) restores what it holds before
// its end, says so once and keeps the damaged file under a name no save writes.
TEST_F(SessionTest, TruncatedFileRestoresWhatItHoldsAndKeepsACopy)
{
    const QString path = dir.filePath("cut.wzs");
    const QByteArray cut = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<session>\n <Watch1>\n  <item text=\"kept\"/>\n"
                           " </Watch1>\n <Watch2>\n  <ite";
    dravo::test::writeFile(path, cut);
    EXPECT_TRUE(manager.load(path)) << manager.errorString().toStdString();
    EXPECT_EQ(object("Watch1").items, QStringList{"kept"});
    const QString problem = manager.takeLoadProblem();
    EXPECT_TRUE(problem.contains(path + ":")) << problem.toStdString();
    EXPECT_TRUE(problem.contains("What could be read of it was restored")) << problem.toStdString();
    EXPECT_TRUE(manager.takeLoadProblem().isEmpty()) << "told once";
    const QStringList copies = QDir(dir.path()).entryList({"cut.wzs.damaged-*"}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(problem.contains(dir.filePath(copies.first()))) << problem.toStdString();
    EXPECT_EQ(dravo::test::readFile(dir.filePath(copies.first())), cut);
    // The next save replaces the session; the kept copy stays.
    ASSERT_TRUE(manager.save(path));
    EXPECT_EQ(dravo::test::readFile(dir.filePath(copies.first())), cut);
}
