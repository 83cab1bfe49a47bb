/*
 * Checks the file helpers against the system's own tools: cp, cmp, find, du and stat act as the
 * reference wherever they cover the same job. Each test builds its files in a temporary directory
 * of its own, sets modes and times explicitly, calls the helper and compares the result with the
 * tool's. Several tests change state of the whole process, such as the creation mask, file-size
 * limit, current directory or time zone, and must put it back.
 */
#include "foundation/QTxFiles.h"

#include "tests/common/TestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

using namespace dravo::test;

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

void setModeAndTime(const QString &path, mode_t mode, time_t mtime)
{
    ASSERT_EQ(::chmod(native(path).constData(), mode), 0);
    // The access time lies 100 seconds earlier, so a copy that mixes up the two times shows a
    // wrong modification time.
    utimbuf t{mtime - 100, mtime};
    ASSERT_EQ(::utime(native(path).constData(), &t), 0);
}

// "<octal mode> <mtime>" as coreutils stat prints them.
QString statModeTime(const QString &path)
{
    const ToolResult r = runTool(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a %Y"), path});
    // EXPECT instead of ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return QString::fromUtf8(r.out).trimmed();
}

bool cmpSame(const QString &a, const QString &b)
{
    // cmp exits with 1 for a difference and 2 for trouble, so a file that cannot be read counts as
    // different.
    return runTool(QStringLiteral("cmp"), {QStringLiteral("-s"), a, b}).exitCode == 0;
}

QStringList sortedLines(const QByteArray &out)
{
    // find lists entries in directory order, which differs between equal trees, so both sides are
    // sorted before comparing.
    QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

// Every entry below a directory, hidden ones too, so leftovers cannot hide.
QStringList allEntries(const QString &dir)
{
    // %P prints paths without the starting directory, so the lists of two trees can be compared
    // directly. find itself expands the \n.
    const ToolResult r = runTool(QStringLiteral("find"), {dir, QStringLiteral("-mindepth"), QStringLiteral("1"),
                                                          QStringLiteral("-printf"), QStringLiteral("%P\\n")});
    return sortedLines(r.out);
}

// Sets the file creation mask and restores the old one on leaving the scope, also when an ASSERT
// returns early. The mask belongs to the whole process, so without this it would change the modes
// in later tests.
class UmaskGuard
{
public:
    explicit UmaskGuard(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskGuard() { ::umask(m_old); }

private:
    mode_t m_old;
};

} // namespace

TEST(QTxFilesDirs, MakeParentRemoveAndChange)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString deep = tmp.path() + QStringLiteral("/one/two/three");
    EXPECT_TRUE(QTx::makeDir(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(QTx::makeDir(QDir(deep))); // already there
    // /proc accepts no new directories, not even from root, so this fails for every user.
    EXPECT_FALSE(QTx::makeDir(QStringLiteral("/proc/dravo-cannot/x")));

    EXPECT_EQ(QTx::parentDir(QDir(deep)).absolutePath(), tmp.path() + QStringLiteral("/one/two"));
    EXPECT_EQ(QTx::parentDir(QDir(QStringLiteral("/usr"))).absolutePath(), QStringLiteral("/"));

    EXPECT_FALSE(QTx::removeDir(tmp.path() + QStringLiteral("/one"))); // not empty
    // Removes only the last level; "one" has to remain for the directory change below.
    EXPECT_TRUE(QTx::removeDir(deep));
    EXPECT_FALSE(QFileInfo::exists(deep));

    const QString before = QDir::currentPath();
    EXPECT_TRUE(QTx::changeDir(tmp.path() + QStringLiteral("/one")));
    // The system reports the current directory with symbolic links resolved, so the expected path
    // is resolved too, in case the temporary directory lies behind a link.
    EXPECT_EQ(QDir::currentPath(), QFileInfo(tmp.path() + QStringLiteral("/one")).canonicalFilePath());
    EXPECT_FALSE(QTx::changeDir(tmp.path() + QStringLiteral("/missing")));
    // Goes back before the temporary directory is deleted, as the current directory is shared by
    // all tests of the process.
    ASSERT_TRUE(QTx::changeDir(before));
}

// Times and permission bits as coreutils `cp -p` gives them, bytes as `cmp` sees them.
TEST(QTxFilesCopy, AgreesWithCpPreserve)
{
    DRAVO_REQUIRE_TOOL("cp");
    DRAVO_REQUIRE_TOOL("stat");
    DRAVO_REQUIRE_TOOL("cmp");
    // The modes in the table have no bits in common with 022, so the mask removes nothing from
    // them and our result can equal that of cp -p.
    UmaskGuard mask(022);
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());

    struct Case {
        const char *name;
        QByteArray bytes;
        mode_t mode;
    };
    QByteArray big(300000, '\0');
    // The product reaches about 2.38 billion, beyond a 32-bit int, so it is calculated unsigned.
    for (int i = 0; i < big.size(); ++i)
        big[i] = char((unsigned(i) * 7919u) >> 3);
    const Case cases[] = {
        {"plain.c", "int main(void) { return 0; }\n", 0644},
        {"script.sh", "#!/bin/sh\necho hi\n", 0755},
        {"secret.key", "k", 0600},
        {"readonly.txt", "read only\n", 0444},
        {"empty.o", "", 0640},
        {"big.bin", big, 0644}, // several copy chunks
    };
    time_t mtime = 1300000000;
    // cp does not create the directory of its target. The one for our copies is left out on
    // purpose, as copyFile has to make it.
    ASSERT_TRUE(QDir().mkpath(tmp.path() + QStringLiteral("/cp")));
    for (const Case &c : cases) {
        const QString src = tmp.path() + QStringLiteral("/src/") + QString::fromLatin1(c.name);
        writeFile(src, c.bytes);
        // Each file is an hour newer than the one before, starting at 1300003600, so a time taken
        // from another file would show.
        setModeAndTime(src, c.mode, mtime += 3600);
        const QString ours = tmp.path() + QStringLiteral("/ours/") + QString::fromLatin1(c.name);
        const QString theirs = tmp.path() + QStringLiteral("/cp/") + QString::fromLatin1(c.name);
        // The last argument allows the creation of absent directories; with false the copy to
        // "/nodir/x" below fails and makes none.
        ASSERT_TRUE(QTx::copyFile(src, ours, true)) << c.name;
        ASSERT_EQ(runTool(QStringLiteral("cp"), {QStringLiteral("-p"), src, theirs}).exitCode, 0);
        EXPECT_EQ(statModeTime(ours), statModeTime(theirs)) << c.name;
        EXPECT_TRUE(cmpSame(ours, theirs)) << c.name;
    }

    // The mode loses the creation mask's bits where cp -p keeps them.
    const QString open = tmp.path() + QStringLiteral("/src/open.txt");
    writeFile(open, "x");
    setModeAndTime(open, 0666, 1400000000);
    ASSERT_TRUE(QTx::copyFile(open, tmp.path() + QStringLiteral("/ours"), false));
    // 0666 without the bits of 022 is 0644. The target given was a directory, so the name open.txt
    // is added.
    EXPECT_EQ(statModeTime(tmp.path() + QStringLiteral("/ours/open.txt")), QStringLiteral("644 1400000000"));

    // A destination directory receives the source's name; an existing target is replaced.
    const QString dir = tmp.path() + QStringLiteral("/d");
    ASSERT_TRUE(QDir().mkpath(dir));
    // Longer than the new contents, so a target that is overwritten but not cut to length would
    // keep a visible tail.
    writeFile(dir + QStringLiteral("/plain.c"), "old contents that are longer than the new ones\n");
    ASSERT_TRUE(QTx::copyFile(tmp.path() + QStringLiteral("/src/plain.c"), dir, false));
    EXPECT_TRUE(cmpSame(dir + QStringLiteral("/plain.c"), tmp.path() + QStringLiteral("/src/plain.c")));
    // Also shows that no temporary file stays beside the target.
    EXPECT_EQ(allEntries(dir), QStringList{QStringLiteral("plain.c")});

    // A file copied onto itself keeps its bytes.
    ASSERT_TRUE(QTx::copyFile(dir + QStringLiteral("/plain.c"), dir + QStringLiteral("/plain.c"), false));
    EXPECT_EQ(readFile(dir + QStringLiteral("/plain.c")), QByteArray("int main(void) { return 0; }\n"));

    EXPECT_FALSE(QTx::copyFile(tmp.path() + QStringLiteral("/src/missing"), dir, false));
    EXPECT_FALSE(QTx::copyFile(open, tmp.path() + QStringLiteral("/nodir/x"), false));
    // The refused copy must not have created the directory on its way.
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("/nodir")));

    const QString copy = tmp.path() + QStringLiteral("/attrs.txt");
    writeFile(copy, "y");
    ASSERT_TRUE(QTx::copyFileModeAndTime(tmp.path() + QStringLiteral("/src/script.sh"), copy));
    EXPECT_EQ(statModeTime(copy), statModeTime(tmp.path() + QStringLiteral("/src/script.sh")));
    EXPECT_FALSE(QTx::copyFileModeAndTime(tmp.path() + QStringLiteral("/src/missing"), copy));
}

// A copy that fails part-way (here: the file-size limit stops the writes) must leave an existing
// target as it was, with its old time, and no partial file behind.
TEST(QTxFilesCopy, FailureLeavesNoPartialTarget)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString src = tmp.path() + QStringLiteral("/big.bin");
    // 1,048,576 bytes against a limit of 200,000, so the writing starts and then fails in the
    // middle.
    writeFile(src, QByteArray(1 << 20, 'b'));
    const QString dstDir = tmp.path() + QStringLiteral("/out");
    const QString dst = dstDir + QStringLiteral("/big.bin");
    writeFile(dst, "previous build output\n");
    setModeAndTime(dst, 0644, 1200000000);

    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit sends SIGXFSZ, which ends the process by default. When ignored, the
    // write returns an error instead, and that is the case to test.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without privileges.
    small.rlim_cur = 200000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Results are kept and checked later, so the limit and the signal handler are restored before
    // any check can write output or leave the test.
    const bool copied = QTx::copyFile(src, dst, false);
    const bool fresh = QTx::copyFile(src, dstDir + QStringLiteral("/new.bin"), false);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(copied);
    EXPECT_FALSE(fresh);
    EXPECT_EQ(readFile(dst), QByteArray("previous build output\n"));
    // The old time proves that the target was not replaced and then rewritten with the same bytes.
    EXPECT_EQ(QFileInfo(dst).lastModified().toSecsSinceEpoch(), 1200000000);
    EXPECT_EQ(allEntries(dstDir), QStringList{QStringLiteral("big.bin")});

    // A source that cannot be read (a directory) leaves nothing either.
    EXPECT_FALSE(QTx::copyFile(tmp.path() + QStringLiteral("/out"), tmp.path() + QStringLiteral("/dircopy"), false));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("/dircopy")));
}

// Replacing the target by a rename must not go further than writing into it would: cp refuses a
// target it may not write and writes through a symbolic link, and so must the copy. Under root
// both run as an unprivileged user, where the read-only target is refused.
TEST(QTxFilesCopy, AgreesWithCpOnReadOnlyAndLinkedTargets)
{
    DRAVO_REQUIRE_TOOL("cp");
    // Root may write to read-only files, so under root the refusal could not be seen without
    // changing the user.
    const bool root = ::geteuid() == 0;
    if (root)
        DRAVO_REQUIRE_TOOL("setpriv");
    constexpr uid_t nobody = 65534;
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // QTemporaryDir gives access to its owner only; the unprivileged user must be able to enter it
    // and create files.
    ASSERT_EQ(::chmod(native(tmp.path()).constData(), 0777), 0);
    const QString src = tmp.path() + QStringLiteral("/new.txt");
    writeFile(src, "new contents\n");
    ASSERT_EQ(::chmod(native(src).constData(), 0644), 0);

    auto ourCopy = [&](const QString &to) {
        if (!root)
            return QTx::copyFile(src, to, false);
        // The user is changed in a child process because the change cannot be undone, and the rest
        // of the test still needs root.
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The group has to be changed first: after setuid the process no longer has the right
            // to do it. _exit skips the destructors, so the child does not delete the temporary
            // directory that the parent still uses.
            const bool dropped = ::setgid(nobody) == 0 && ::setuid(nobody) == 0;
            ::_exit(dropped && QTx::copyFile(src, to, false) ? 0 : 1);
        }
        int status = 0;
        // A failed fork, or a child ended by a signal, counts as a failed copy.
        return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    auto cpCopy = [&](const QString &to) {
        if (!root)
            return runTool(QStringLiteral("cp"), {src, to}).exitCode == 0;
        return runTool(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                   QStringLiteral("--clear-groups"), QStringLiteral("cp"), src, to})
                   .exitCode
            == 0;
    };

    struct Case {
        const char *name;
        mode_t realMode; // the file that receives the bytes
        bool throughLink;
    };
    // The real file's mode decides, also behind a link: "linked" must deliver the bytes to
    // real.txt, "linked-readonly" must be refused.
    const Case cases[] = {
        {"readonly", 0444, false},
        {"linked", 0666, true},
        {"linked-readonly", 0444, true},
        {"writable", 0666, false},
    };
    for (const Case &c : cases) {
        QByteArray realText[2];
        bool result[2];
        bool stillLink[2];
        // 0 is our copy and 1 is cp. Each works in its own directory with the same starting files,
        // so neither sees the other's result.
        for (int who = 0; who < 2; ++who) {
            const QString dir = tmp.path() + QLatin1Char('/') + QString::fromLatin1(c.name)
                + (who ? QStringLiteral("-cp") : QStringLiteral("-ours"));
            ASSERT_TRUE(QDir().mkpath(dir));
            // Replacing by a rename needs write permission on the directory, not on the file. It
            // is granted here so that a read-only target has to be refused for its own mode.
            ASSERT_EQ(::chmod(native(dir).constData(), 0777), 0);
            const QString real = dir + QStringLiteral("/real.txt");
            writeFile(real, "old contents\n");
            ASSERT_EQ(::chmod(native(real).constData(), c.realMode), 0);
            QString target = real;
            if (c.throughLink) {
                target = dir + QStringLiteral("/link.txt");
                // The link text is relative and is resolved from the link's own directory.
                ASSERT_EQ(::symlink("real.txt", native(target).constData()), 0);
            }
            result[who] = who ? cpCopy(target) : ourCopy(target);
            // Reads the real file, not the target. A rename over the link would leave the old text
            // here and turn the link into a plain file, which the next line detects.
            realText[who] = readFile(real);
            stillLink[who] = QFileInfo(target).isSymLink();
            const QStringList expected = c.throughLink
                ? QStringList{QStringLiteral("link.txt"), QStringLiteral("real.txt")}
                : QStringList{QStringLiteral("real.txt")};
            EXPECT_EQ(allEntries(dir), expected) << c.name << " left a file behind";
        }
        // No result is written down for the cases: whatever cp does with the same target is what
        // is expected.
        EXPECT_EQ(result[0], result[1]) << c.name;
        EXPECT_EQ(realText[0], realText[1]) << c.name;
        EXPECT_EQ(stillLink[0], stillLink[1]) << c.name;
    }
}

TEST(QTxFilesTree, CopyDirSkipsHiddenAndAgreesWithFind)
{
    DRAVO_REQUIRE_TOOL("find");
    DRAVO_REQUIRE_TOOL("cmp");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString src = tmp.path() + QStringLiteral("/src");
    // Hidden names occur at the top, in a subdirectory and as a whole directory. "empty" holds
    // only a hidden file, so it must arrive as an empty directory.
    const QStringList files = {"Makefile", "a.c", "B.h", "lib/x.c", "lib/deep/y.s", "lib/.hidden", ".git/config",
                               "doc/readme.txt", "empty/.keep"};
    for (const QString &f : files)
        writeFile(src + QLatin1Char('/') + f, (f + QStringLiteral(" contents\n")).toUtf8());
    ASSERT_TRUE(QDir().mkpath(src + QStringLiteral("/nothing")));
    const QString dst = tmp.path() + QStringLiteral("/dst");
    // copyDir needs an existing destination; the last check of this test shows it failing without
    // one.
    ASSERT_TRUE(QDir().mkpath(dst));

    ASSERT_TRUE(QTx::copyDir(src, dst));
    // What find sees in the source once hidden entries are left out.
    const ToolResult r = runTool(QStringLiteral("find"), {src, QStringLiteral("-mindepth"), QStringLiteral("1"),
                                                          QStringLiteral("-not"), QStringLiteral("-path"),
                                                          QStringLiteral("*/.*"), QStringLiteral("-printf"),
                                                          QStringLiteral("%P\\n")});
    // The pattern is matched against the whole path, so it leaves out .git/config as well as .git
    // itself.
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(allEntries(dst), sortedLines(r.out));
    for (const QString &f : {QStringLiteral("a.c"), QStringLiteral("lib/deep/y.s"), QStringLiteral("Makefile")})
        EXPECT_TRUE(cmpSame(src + QLatin1Char('/') + f, dst + QLatin1Char('/') + f)) << f.toStdString();

    // A subdirectory whose destination entry is a plain file stops the copy.
    const QString blocked = tmp.path() + QStringLiteral("/blocked");
    writeFile(blocked + QStringLiteral("/lib"), "a file where a directory belongs");
    // "lib" is a directory in the source but a plain file here, so its contents have nowhere to
    // go.
    EXPECT_FALSE(QTx::copyDir(src, blocked));
    EXPECT_FALSE(QTx::copyDir(src + QStringLiteral("/a.c"), dst));
    EXPECT_FALSE(QTx::copyDir(src, tmp.path() + QStringLiteral("/missing")));
}

TEST(QTxFilesTree, FindFilesAgreesWithFind)
{
    DRAVO_REQUIRE_TOOL("find");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path() + QStringLiteral("/tree");
    // The names test the limits of the match: x.C and x.cpp must not be found, y.tar.c counts by
    // its last suffix, "c" has no dot, and the directory dir.c is not reported although the file
    // inside it is.
    for (const char *f : {"x.c", "y.tar.c", "x.C", "x.cpp", "c", ".c", "noext", "sub/z.c", "sub/deep/w.c",
                          "sub/deep/w.h", ".hidden/h.c", "dir.c/inner.c", "spaced name.c"})
        writeFile(root + QLatin1Char('/') + QString::fromLatin1(f), "x");
    QStringList found;
    QTx::findFiles(root, QStringLiteral("c"), found);
    const ToolResult r = runTool(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f"),
                                                          QStringLiteral("-name"), QStringLiteral("*.c")});
    ASSERT_EQ(r.exitCode, 0);
    found.sort();
    // find prints each path beginning with the root it was given, so findFiles has to return full
    // paths as well.
    EXPECT_EQ(found, sortedLines(r.out));

    QStringList none;
    // The extension is plain text: read as a regular expression, "C++" would match x.C.
    QTx::findFiles(root, QStringLiteral("C++"), none);
    EXPECT_TRUE(none.isEmpty());
}

TEST(QTxFilesTree, DirSizeAgreesWithDu)
{
    DRAVO_REQUIRE_TOOL("du");
    DRAVO_REQUIRE_TOOL("stat");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path() + QStringLiteral("/tree");
    writeFile(root + QStringLiteral("/a.bin"), QByteArray(12345, 'a'));
    writeFile(root + QStringLiteral("/.hidden"), QByteArray(77, 'h'));
    writeFile(root + QStringLiteral("/sub/b.bin"), QByteArray(100000, 'b'));
    writeFile(root + QStringLiteral("/sub/deeper/c.txt"), "c");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/sub/empty")));
    // Links count with their own size, here the 9 bytes of the link text, not the 100,000 bytes
    // they point to. The next link leads back up to the tree's root, so following it would never
    // end.
    ASSERT_EQ(::symlink("sub/b.bin", native(root + QStringLiteral("/link")).constData()), 0);
    ASSERT_EQ(::symlink("..", native(root + QStringLiteral("/sub/loop")).constData()), 0);

    const ToolResult du = runTool(QStringLiteral("du"), {QStringLiteral("-sb"), QStringLiteral("--apparent-size"), root});
    ASSERT_EQ(du.exitCode, 0);
    // du prints the size, a tab and the path; only the first field is the number.
    const qint64 total = QString::fromUtf8(du.out).section(QLatin1Char('\t'), 0, 0).toLongLong();
    const ToolResult own = runTool(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%s"), root});
    // du counts the directory's own entry; the entries below it are what dirSize sums.
    EXPECT_EQ(QTx::dirSize(root), total - QString::fromUtf8(own.out).trimmed().toLongLong());
    EXPECT_EQ(QTx::dirSize(tmp.path() + QStringLiteral("/missing")), 0);
}

TEST(QTxFilesCompare, FilesMatchAgreesWithCmp)
{
    DRAVO_REQUIRE_TOOL("cmp");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QByteArray big(200000, 'q');
    QByteArray bigLast = big;
    bigLast[bigLast.size() - 1] = 'r';
    QByteArray bigBoundary = big;
    // The first byte after 64 KiB, to catch a block-wise comparison that loses its place between
    // two blocks.
    bigBoundary[65536] = 'r';
    struct Case {
        const char *name;
        QByteArray a;
        QByteArray b;
    };
    const Case cases[] = {
        {"same", "hello\n", "hello\n"},
        {"last byte differs", "hello\n", "hello\r"},
        {"first byte differs", "hello", "jello"},
        {"sizes differ", "hello", "hello!"},
        {"both empty", "", ""},
        {"big same", big, big},
        {"big last byte", big, bigLast},
        {"big block boundary", big, bigBoundary},
    };
    for (const Case &c : cases) {
        const QString a = tmp.path() + QStringLiteral("/a"), b = tmp.path() + QStringLiteral("/b");
        writeFile(a, c.a);
        writeFile(b, c.b);
        EXPECT_EQ(QTx::filesMatch(a, b), cmpSame(a, b)) << c.name;
    }
    EXPECT_TRUE(QTx::filesMatch(tmp.path() + QStringLiteral("/a"), tmp.path() + QStringLiteral("/a")));
    EXPECT_FALSE(QTx::filesMatch(tmp.path() + QStringLiteral("/a"), tmp.path() + QStringLiteral("/missing")));
    // Equal names are not enough for a match: the files have to be readable.
    EXPECT_FALSE(QTx::filesMatch(tmp.path() + QStringLiteral("/missing"), tmp.path() + QStringLiteral("/missing")));
}

TEST(QTxFilesCreate, CreateFileAndPermissionBits)
{
    UmaskGuard mask(022);
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    struct Case {
        bool readOnly;
        const char *mode;
    };
    // With mask 022 a usual creation would give 644 or 444, so 600 and 400 show that only the
    // owner gets access.
    const Case cases[] = {{true, "400"}, {false, "600"}};
    for (const Case &c : cases) {
        const QString f = tmp.path() + (c.readOnly ? QStringLiteral("/ro.txt") : QStringLiteral("/rw.txt"));
        const QByteArray bytes("member bytes\n");
        // The read-only file must still receive its bytes and time, although its final mode
        // forbids writing.
        ASSERT_TRUE(QTx::createFile(f, bytes.size(), bytes.constData(), c.readOnly, 1234567890));
        EXPECT_EQ(statModeTime(f), QString::fromLatin1(c.mode) + QStringLiteral(" 1234567890"));
        EXPECT_EQ(readFile(f), bytes);
    }
    // Truncates an existing file.
    const QString rw = tmp.path() + QStringLiteral("/rw.txt");
    ASSERT_TRUE(QTx::createFile(rw, 2, "ab", false, 1000));
    // The file held 13 bytes before; without truncation the rest would follow "ab".
    EXPECT_EQ(readFile(rw), QByteArray("ab"));
    EXPECT_FALSE(QTx::createFile(tmp.path() + QStringLiteral("/no/dir/f"), 1, "x", false, 0));

    // Owner-write on and off, other bits kept.
    const QString f = tmp.path() + QStringLiteral("/bits");
    writeFile(f, "x");
    ASSERT_EQ(::chmod(native(f).constData(), 0754), 0);
    ASSERT_TRUE(QTx::setWriteable(f, false));
    // 0754 without the owner's write bit 0200 is 0554; setting the bit again gives back 0754.
    EXPECT_EQ(statModeTime(f).section(QLatin1Char(' '), 0, 0), QStringLiteral("554"));
    ASSERT_TRUE(QTx::setWriteable(f, true));
    EXPECT_EQ(statModeTime(f).section(QLatin1Char(' '), 0, 0), QStringLiteral("754"));
    EXPECT_FALSE(QTx::setWriteable(tmp.path() + QStringLiteral("/missing"), true));
    // With three invalid times there is nothing to set, and that is reported as failure.
    EXPECT_FALSE(QTx::setFileTimes(f, QDateTime(), QDateTime(), QDateTime()));

    ASSERT_TRUE(QTx::removeFile(f));
    EXPECT_FALSE(QFileInfo::exists(f));
    EXPECT_FALSE(QTx::removeFile(f));
}

// The temporary name is a file made exclusively for the caller, never just a free name.
TEST(QTxFilesTemp, TemporaryFileIsCreatedExclusively)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QSet<QString> names;
    for (int i = 0; i < 20; ++i) {
        const QString name = QTx::getTemporaryFilename(tmp.path());
        ASSERT_FALSE(name.isEmpty());
        EXPECT_TRUE(name.startsWith(tmp.path() + QStringLiteral("/tmp"))) << name.toStdString();
        // The prefix "tmp" and six more characters.
        EXPECT_EQ(QFileInfo(name).fileName().size(), 9);
        struct stat st;
        // lstat looks at the name itself, so a symbolic link in place of the file would fail the
        // next check.
        ASSERT_EQ(::lstat(native(name).constData(), &st), 0) << name.toStdString();
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_uid, ::getuid());
        EXPECT_EQ(st.st_size, 0);
        names.insert(name);
    }
    // The files stay in place during the loop, so each call has to find a name beside all earlier
    // ones.
    EXPECT_EQ(names.size(), 20);
    // An empty name is the sign of failure; no other directory is used in its place.
    EXPECT_TRUE(QTx::getTemporaryFilename(tmp.path() + QStringLiteral("/missing")).isEmpty());

    // Without a directory: the temporary directory from TMP.
    QString inTmp;
    {
        EnvironmentGuard env;
        env.set("TMP", native(tmp.path()).constData());
        inTmp = QTx::getTemporaryFilename(QString());
    }
    EXPECT_EQ(QFileInfo(inTmp).path(), tmp.path());
    EXPECT_TRUE(QFileInfo(inTmp).isFile());
}

TEST(QTxFilesTimes, UtcModificationTimeReadAsLocal)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString f = tmp.path() + QStringLiteral("/t");
    writeFile(f, "x");
    setModeAndTime(f, 0644, 1000000000);

    struct Zone {
        const char *tz;
        qint64 offset;
    };
    {
        EnvironmentGuard env;
        // TZ counts hours west of Greenwich as positive, so EST5 is five hours behind UTC. Time
        // 1000000000 is 01:46:40 in UTC; read as local time in EST5 that moment comes 18,000
        // seconds later, so 1000018000. JST-9 gives 999967600.
        for (const Zone &z : {Zone{"UTC0", 0}, Zone{"EST5", 5 * 3600}, Zone{"JST-9", -9 * 3600}}) {
            // The variable has to be set before tzset, which makes the C library take over the new
            // zone.
            env.set("TZ", z.tz);
            ::tzset();
            EXPECT_EQ(qint64(QTx::getUTCModificationTime(f)), 1000000000 + z.offset) << z.tz;
        }
    }
    ::tzset();
    // 0 stands for a file that is not there.
    EXPECT_EQ(QTx::getUTCModificationTime(tmp.path() + QStringLiteral("/missing")), 0u);
}

TEST(QTxFilesText, PathTextsAndEncodedOpen)
{
    struct Case {
        const char *input;
        const char *formatted;
    };
    // Backslashes become slashes and one slash at the end is dropped, no more: "a/b//" keeps one,
    // and "/" becomes empty.
    const Case cases[] = {
        {"a\\b\\", "a/b"}, {"/", ""}, {"a/b//", "a/b/"}, {"c:\\x\\y.c", "c:/x/y.c"}, {"plain", "plain"},
    };
    for (const Case &c : cases) {
        QString s = QString::fromUtf8(c.input);
        QTx::formatPath(s);
        EXPECT_EQ(s, QString::fromUtf8(c.formatted)) << c.input;
        EXPECT_EQ(QTx::simplifyPath(QString::fromUtf8(c.input), false), QString::fromUtf8(c.formatted));
    }
    // With true, "." and ".." are resolved and the path is made absolute; with false, as above,
    // the result equals that of formatPath.
    EXPECT_EQ(QTx::simplifyPath(QStringLiteral("/a/./b/../c/"), true), QStringLiteral("/a/c"));
    EXPECT_EQ(QTx::simplifyPath(QStringLiteral("rel/x"), true), QDir::currentPath() + QStringLiteral("/rel/x"));
    EXPECT_EQ(QTx::correctPathCapitalisation(QStringLiteral("/Mixed/Case")), QStringLiteral("/Mixed/Case"));

    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Characters outside ASCII, one of two and one of three bytes in UTF-8. Reading the file back
    // through Qt shows that both sides encode the name alike.
    const QString name = tmp.path() + QStringLiteral("/\u00fcber-\u6587.txt");
    FILE *f = QTx::fopen(name, "w");
    ASSERT_NE(f, nullptr);
    std::fputs("utf8 name", f);
    std::fclose(f);
    EXPECT_EQ(readFile(name), QByteArray("utf8 name"));
    const int fd = QTx::open(name, O_RDONLY);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // Failure is reported as by the C functions of the same names: -1 here and a null pointer
    // below.
    EXPECT_EQ(QTx::open(tmp.path() + QStringLiteral("/missing"), O_RDONLY), -1);
    EXPECT_EQ(QTx::fopen(tmp.path() + QStringLiteral("/missing"), "r"), nullptr);
}
