// Files reached through handles on their directories, checked against coreutils' stat and cat
// on the same names.
#include "buildsystem/DirectoryHandles.h"
#include "buildsystem/FileTime.h"

#include "BuildEngineSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace dravo::test;

namespace {

// What coreutils' stat says of name (links followed): "inode mtime-ns", or empty when it
// cannot examine it.
QString statSays(const QString &name)
{
    const ToolResult t = runTool("stat", {"-L", "-c", "%i %.9Y", "--", name});
    if (t.exitCode != 0)
        return QString();
    return QString::fromUtf8(t.out.trimmed()).remove(QLatin1Char('.'));
}

QString handlesSay(DirectoryHandles &handles, const QString &name)
{
    struct stat info;
    if (!handles.status(name, info))
        return QString();
    return QStringLiteral("%1 %2%3")
        .arg(quint64(info.st_ino))
        .arg(qint64(info.st_mtim.tv_sec))
        .arg(qint64(info.st_mtim.tv_nsec), 9, 10, QLatin1Char('0'));
}

QByteArray handlesRead(DirectoryHandles &handles, const QString &name)
{
    const int fd = handles.openForReading(name);
    if (fd < 0)
        return "<none>";
    QByteArray text;
    char buffer[256];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, got);
    ::close(fd);
    return text;
}

QByteArray catSays(const QString &name)
{
    const ToolResult t = runTool("cat", {"--", name});
    return t.exitCode == 0 ? t.out : QByteArray("<none>");
}

class DirectoryHandlesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        DRAVO_REQUIRE_TOOL("stat");
        DRAVO_REQUIRE_TOOL("cat");
        ASSERT_TRUE(dir.isValid());
        for (const char *name : {"a.c", "sub/b.h", "sub/deeper/c.h", "with space/d.o", "ünï/é.c"})
            writeFile(path(name), QByteArray(name) + "\n");
        ASSERT_EQ(::symlink("sub", QFile::encodeName(path("linked")).constData()), 0);
        ASSERT_EQ(::symlink("a.c", QFile::encodeName(path("sub/to_a.c")).constData()), 0);
        ASSERT_EQ(::symlink("nowhere.c", QFile::encodeName(path("sub/dangling.c")).constData()), 0);
        // Relative names are taken against the working directory: the tree's, for the test.
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    void TearDown() override { QDir::setCurrent(previous); }

    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QString previous;
};

// Names of every shape the engine hands on: each answer is what the path itself gives, asked
// first (the handle opened) and again (the handle kept).
TEST_F(DirectoryHandlesTest, AnswersAsTheWholePathDoes)
{
    const QString root = dir.path();
    const QString names[] = {
        root + "/a.c",
        root + "/sub/b.h",
        root + "/sub/deeper/c.h",
        root + "/with space/d.o",
        root + "/ünï/é.c",
        root + "/linked/b.h",       // through a linked directory
        root + "/sub/to_a.c",       // a link to a file
        root + "/sub/dangling.c",   // a link to nothing
        root + "/sub/missing.h",    // absent in a directory that is there
        root + "/nothing/here.h",   // in a directory that is not
        root + "/a.c/under_a_file", // below a file
        root + "/sub/../a.c",       // up and down again
        root + "/sub/./b.h",
        root + "//sub//b.h",
        root + "/sub/",             // a directory named with its separator
        root + "/sub",
        "/",
        "a.c",                      // relative: to the working directory
        "sub/b.h",
        "",
    };
    DirectoryHandles handles;
    for (int round = 0; round < 2; ++round)
        for (const QString &name : names) {
            SCOPED_TRACE(name.toStdString() + " round " + std::to_string(round));
            EXPECT_EQ(handlesSay(handles, name), statSays(name));
            if (!QFileInfo(name).isDir()) {
                EXPECT_EQ(handlesRead(handles, name), catSays(name));
            }
        }
    // File times through the handles are the plain ones.
    for (const QString &name : names) {
        FileTime plain, through;
        EXPECT_EQ(FileTime::ofFile(name, plain), FileTime::ofFile(name, through, handles)) << name.toStdString();
        EXPECT_EQ(plain, through) << name.toStdString();
    }
}

// The last separator, a character past ASCII and the end of the name at every place within the
// sixteen characters taken at a time: each name still reaches its own file.
TEST_F(DirectoryHandlesTest, SeparatorsAndWideCharactersAtEveryOffset)
{
    QStringList names;
    for (int k = 0; k < 32; ++k) {
        const QString pad(k, QLatin1Char('a'));
        names << path("p" + pad + "/f" + pad + ".c") << path("w" + pad + "é/g.c") << path("x/" + pad + "ü" + pad);
    }
    for (int i = 0; i < names.size(); i += 2)
        writeFile(names[i], names[i].toUtf8());
    for (int round = 0; round < 2; ++round) {
        DirectoryHandles handles;
        for (int i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i].toStdString());
            ASSERT_EQ(handlesSay(handles, names[i]), statSays(names[i]));
            ASSERT_EQ(handlesRead(handles, names[i]), i % 2 ? QByteArray("<none>") : names[i].toUtf8());
        }
    }
}

// More directories than handles are kept: the files past them are still found, by path.
TEST_F(DirectoryHandlesTest, MoreDirectoriesThanHandles)
{
    const int count = int(DirectoryHandles::maximumHandles) + 20;
    for (int i = 0; i < count; i += 2)
        writeFile(path(QStringLiteral("d%1/f.c").arg(i)), QByteArray::number(i));
    DirectoryHandles handles;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < count; ++i) {
            const QString name = path(QStringLiteral("d%1/f.c").arg(i));
            ASSERT_EQ(handlesSay(handles, name), statSays(name)) << i << " round " << round;
            ASSERT_EQ(handlesRead(handles, name), i % 2 ? QByteArray("<none>") : QByteArray::number(i)) << i;
        }
}

// A directory replaced under its name: once the handles are closed, the new one is seen; and
// the engine closes them whenever it forgets the file times, as it does after a step.
TEST_F(DirectoryHandlesTest, ReplacedDirectoryIsSeenAfterClearing)
{
    const QString file = path("out/x.o");
    writeFile(file, "old");
    auto replace = [&] {
        ASSERT_TRUE(QDir(dir.path()).rename("out", "out.old"));
        writeFile(file, "new contents");
        ASSERT_EQ(runTool("touch", {"-d", "2030-01-01 00:00:00", file}).exitCode, 0);
    };
    {
        DirectoryHandles handles;
        ASSERT_EQ(handlesRead(handles, file), "old");
        replace();
        handles.clear();
        EXPECT_EQ(handlesSay(handles, file), statSays(file));
        EXPECT_EQ(handlesRead(handles, file), "new contents");
    }
    ASSERT_TRUE(QDir(path("out")).removeRecursively());
    ASSERT_TRUE(QDir(dir.path()).rename("out.old", "out"));

    BuildSystem rules;
    rules.setCachingFileTimes(true);
    QString resolved;
    FileTime before, after, expected;
    ASSERT_TRUE(rules.exists(QString(), file, resolved, before, nullptr, true));
    replace();
    rules.stepRan();
    ASSERT_TRUE(rules.exists(QString(), file, resolved, after, nullptr, true));
    ASSERT_TRUE(FileTime::ofFile(file, expected));
    EXPECT_EQ(after, expected);
    EXPECT_NE(after, before);
    rules.setCachingFileTimes(false);
}

// Read-ahead settings for one test: helpers for any number of names, and readAhead() waits for
// them, so that every name given is answered ahead whatever the machine's load.
class ReadAheadForTest
{
public:
    explicit ReadAheadForTest(int helpers = 3)
        : m_saved(DirectoryHandles::readAheadSettings())
    {
        DirectoryHandles::ReadAheadSettings &s = DirectoryHandles::readAheadSettings();
        s.helpers = helpers;
        s.namesPerHelper = 1;
        s.fewestNames = 1;
        s.waitForHelpers = true;
    }
    ~ReadAheadForTest() { DirectoryHandles::readAheadSettings() = m_saved; }

private:
    DirectoryHandles::ReadAheadSettings m_saved;
};

std::string joinedNames(const QStringList &names)
{
    std::string joined;
    for (const QString &name : names)
        joined.append(QFile::encodeName(name).constData()).push_back('\0');
    return joined;
}

// Names read ahead by helpers, of every shape the engine hands on and in more directories than
// a helper keeps handles for: each is answered as the whole path answers, from the helpers
// once, then by the call itself. After clear() (a step ran) nothing read ahead is used.
TEST_F(DirectoryHandlesTest, ReadAheadAnswersAsTheWholePathDoesOnce)
{
    const QString root = dir.path();
    QStringList names = {
        root + "/a.c",           root + "/sub/b.h",         root + "/sub/deeper/c.h", root + "/with space/d.o",
        root + "/ünï/é.c",       root + "/linked/b.h",      root + "/sub/to_a.c",     root + "/sub/dangling.c",
        root + "/sub/missing.h", root + "/nothing/here.h",  root + "/a.c/under_a_file", root + "/sub/../a.c",
        root + "/sub/./b.h",     root + "//sub//b.h",       root + "/sub/",           root + "/sub",
        "/",                     "/bin",
    };
    for (int i = 0; i < 12; ++i) {
        names << path(QStringLiteral("many%1/f.o").arg(i));
        if (i % 3)
            writeFile(names.last(), QByteArray::number(i));
    }
    // One name twice: the first of its entries answers.
    names << root + "/a.c";
    const ReadAheadForTest settings;
    DirectoryHandles handles;
    handles.readAhead(joinedNames(names));
    const size_t before = DirectoryHandles::statusesReadAhead();
    names.removeDuplicates();
    for (const QString &name : std::as_const(names)) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(handlesSay(handles, name), statSays(name));
    }
    EXPECT_EQ(DirectoryHandles::statusesReadAhead() - before, size_t(names.size()));
    // Asked again: read by the call.
    for (const QString &name : std::as_const(names))
        EXPECT_EQ(handlesSay(handles, name), statSays(name)) << name.toStdString();
    EXPECT_EQ(DirectoryHandles::statusesReadAhead() - before, size_t(names.size()));

    // Read ahead, then changed: after clear() the call reads the new status.
    handles.readAhead(joinedNames({path("a.c"), path("sub/b.h")}));
    ASSERT_EQ(runTool("touch", {"-d", "2030-01-01 00:00:00", path("a.c")}).exitCode, 0);
    handles.clear();
    EXPECT_EQ(handlesSay(handles, path("a.c")), statSays(path("a.c")));
    EXPECT_EQ(handlesSay(handles, path("sub/b.h")), statSays(path("sub/b.h")));
    EXPECT_EQ(DirectoryHandles::statusesReadAhead() - before, size_t(names.size()));
}

// Too few names, or no helper allowed: nothing is read ahead, and every call reads itself.
TEST_F(DirectoryHandlesTest, NoReadAheadWithoutHelpersOrNames)
{
    for (const int helpers : {0, 3}) {
        const ReadAheadForTest settings(helpers);
        DirectoryHandles::readAheadSettings().fewestNames = 3;
        DirectoryHandles handles;
        const size_t before = DirectoryHandles::statusesReadAhead();
        handles.readAhead(joinedNames(helpers ? QStringList{path("a.c"), path("sub/b.h")}
                                              : QStringList{path("a.c"), path("sub/b.h"), path("sub/deeper/c.h")}));
        for (const char *name : {"a.c", "sub/b.h", "sub/deeper/c.h"})
            EXPECT_EQ(handlesSay(handles, path(name)), statSays(path(name))) << name;
        EXPECT_EQ(DirectoryHandles::statusesReadAhead(), before) << helpers << " helpers";
    }
}

} // namespace
