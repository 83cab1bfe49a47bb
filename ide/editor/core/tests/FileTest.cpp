// Text files through the editor: encodings and line endings read and written back byte for
// byte (checked with cmp), the UTF-8 scan, and the safe write that never loses the old file.
#include "ide/editor/core/CodeEditFile.h"
#include "ide/editor/core/tests/ModelSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using dravo::test::readFile;
using dravo::test::runTool;
using dravo::test::writeFile;

namespace {

// Checks loading, encoding and saving of text files with an editor model and the static functions
// of CodeEditFile. Load tests hand bytes to a RecordingModel, look at the codec, line ending and
// line count it settled on, and ask it for the file's bytes again. Save tests call writeFile on
// paths in a temporary directory and then look at what is left there: contents, permissions, owner
// and stray files. Where a test has to give up root or limit its own file size, it forks a child
// that reports through its exit code, and the parent does the checking.
struct RoundTrip {
    const char *name;
    QByteArray bytes;
    // Passed to loadBytes as the fallback codec. With "Default" the bytes caf\xE9 still come out
    // as ISO-8859-1, since they fail the UTF-8 scan.
    const char *defaultCodec;
    const char *codec;   // detected codec name
    // One of the CodeEditFile constants. A text without a line break is expected to report LF.
    int lineEnding;
    // Number of line breaks plus one: the text after the last break is a line even when empty, so
    // "a\nb\n" has 3 lines and an empty file has 1.
    int lines;
};

TEST(FileLoad, EveryEncodingAndLineEndingSavesByteForByte)
{
    DRAVO_REQUIRE_TOOL("cmp");
    // The row with NUL characters gives its length, 6, because a QByteArray made from a plain
    // literal would end at the first NUL.
    const RoundTrip cases[] = {
        {"two lines by CR LF", "int a;\r\nint b;", "Default", "utf8", CodeEditFile::CRLF, 2},
        {"LF with a final break", "a\nb\n", "Default", "utf8", CodeEditFile::LF, 3},
        {"CR only", "one\rtwo\rthree", "Default", "utf8", CodeEditFile::CR, 3},
        {"CR LF with a final break", "x\r\n\r\ny\r\n", "Default", "utf8", CodeEditFile::CRLF, 4},
        {"no line break", "just one line", "Default", "utf8", CodeEditFile::LF, 1},
        {"empty file", "", "Default", "utf8", CodeEditFile::LF, 1},
        {"UTF-8 text", "gr\xC3\xBC\xC3\x9F dich \xE2\x82\xAC\n\xF0\x9F\x98\x80\n", "Default", "utf8", CodeEditFile::LF, 3},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFmain\r\n", "Default", "utf8", CodeEditFile::CRLF, 2},
        {"Latin-1 by the default codec", "caf\xE9\r\nna\xEFve\r\n", "ISO-8859-1", "ISO-8859-1", CodeEditFile::CRLF, 3},
        {"Latin-1 without a default codec", "caf\xE9\n", "Default", "ISO-8859-1", CodeEditFile::LF, 2},
        {"a cut-off sequence at the end", "ok\n\xC3", "Default", "ISO-8859-1", CodeEditFile::LF, 2},
        {"an overlong sequence", "\xC0\x80 x\n", "Default", "ISO-8859-1", CodeEditFile::LF, 2},
        {"NUL characters", QByteArray("a\0b\nc\0", 6), "Default", "utf8", CodeEditFile::LF, 2},
        {"DEL fails the scan", "del \x7F\n", "ISO-8859-1", "ISO-8859-1", CodeEditFile::LF, 2},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const RoundTrip &c : cases) {
        SCOPED_TRACE(c.name);
        // Both names are reused by each row, so from the second row on the save replaces an
        // existing file instead of making a new one.
        const QString in = dir.filePath(QStringLiteral("in.txt")), out = dir.filePath(QStringLiteral("out.txt"));
        writeFile(in, c.bytes);
        RecordingModel e;
        e.setCodecName(QStringLiteral("Default"));
        // Starts as the opposite of the expected value, so the check below also proves that
        // loadBytes sets it.
        bool inconsistent = true;
        ASSERT_TRUE(e.loadBytes(readFile(in), QString::fromLatin1(c.defaultCodec), &inconsistent));
        EXPECT_FALSE(inconsistent);
        EXPECT_FALSE(e.modified());
        EXPECT_EQ(e.codecName(), QString::fromLatin1(c.codec));
        EXPECT_EQ(e.lineEnding(), c.lineEnding);
        EXPECT_EQ(e.lineCount(), c.lines);
        // The size is that of the encoded file, not of the characters shown: the byte-order mark
        // row has 3 + 4 + 2 = 9 bytes, with CR LF counted as two.
        EXPECT_EQ(e.sizeInBytes(), c.bytes.size());
        EXPECT_TRUE(e.canEncodeText());
        QString error;
        ASSERT_TRUE(CodeEditFile::writeFile(out, e.fileBytes(), &error)) << error.toStdString();
        // cmp exits with 0 when the files are identical and with 1 when they differ, and its
        // output then names the first differing byte.
        const auto r = runTool(QStringLiteral("cmp"), {in, out});
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    }
}

TEST(FileLoad, MixedLineEndingsAreReportedAndSavedAsLineFeeds)
{
    RecordingModel e;
    e.setCodecName(QStringLiteral("Default"));
    bool inconsistent = false;
    // One break of each kind, so no kind has a majority; the model settles on LF.
    ASSERT_TRUE(e.loadBytes("a\nb\r\nc\rd", QStringLiteral("Default"), &inconsistent));
    EXPECT_TRUE(inconsistent);
    EXPECT_EQ(e.lineEnding(), CodeEditFile::LF);
    EXPECT_EQ(e.getAllText(), (QStringList{"a", "b", "c", "d"}));
    // Unmodified although a save would change the bytes: the 8 bytes loaded become 7, as CR LF
    // shrinks to one line feed.
    EXPECT_FALSE(e.modified());
    EXPECT_EQ(e.fileBytes(), QByteArray("a\nb\nc\nd"));
}

TEST(FileLoad, LoadingReplacesTextUndoAndSelection)
{
    RecordingModel e{QStringLiteral("old text")};
    // Typing leaves an undo step and a changed text, and the anchors make a selection, so the load
    // has something of each to clear.
    e.typing(QStringLiteral("x"));
    e.setAnchor(0, {0, 0});
    e.setAnchor(1, {0, 2});
    e.setCodecName(QStringLiteral("utf8"));
    ASSERT_TRUE(e.loadBytes("new\n", QString()));
    EXPECT_EQ(e.text(), QStringLiteral("new\n"));
    EXPECT_FALSE(e.canUndo());
    EXPECT_FALSE(e.selecting());
    EXPECT_FALSE(e.modified());
    EXPECT_EQ(e.caret(), CodeBufferPosition(0, 0));
    // Lines added later take the document's line ending.
    e.setLineEndingCRLF();
    e.insertText({1, 0}, QStringLiteral("more"), true);
    EXPECT_TRUE(e.modified());
    // The break that was loaded as a line feed is written as CR LF too: the ending belongs to the
    // document, not to the single line.
    EXPECT_EQ(e.fileBytes(), QByteArray("new\r\nmore"));
}

TEST(FileLoad, Utf8Scan)
{
    // The scan is not a strict UTF-8 check. DEL fails it although it is plain ASCII, and the five-
    // and six-byte forms pass although the current standard ends at four bytes.
    const struct {
        const char *name;
        QByteArray bytes;
        bool utf8;
    } cases[] = {
        {"empty", "", true},
        {"ASCII", "plain text\n", true},
        {"two-byte sequence last", "a\xC3\xA9", true},
        {"two-byte sequence cut off", "a\xC3", false},
        {"DEL", "\x7F", false},
        {"continuation byte first", "\x80", false},
        {"0xFE", "\xFE", false},
        {"0xFF", "\xFF", false},
        {"bad continuation", "\xE2\x28\xA1", false},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"five bytes", "\xF8\x88\x80\x80\x80", true},
        {"six bytes", "\xFC\x84\x80\x80\x80\x80", true},
        {"six bytes cut off", "\xFC\x84\x80\x80\x80", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CodeEditFile::scanUtf8(c.bytes), c.utf8) << c.name;
    // The same bytes at every offset of a longer ASCII text, so that each falls inside, across
    // and after the runs the scan passes over whole.
    for (const auto &c : cases) {
        // An empty row would be nothing but padding here, so it is left out.
        if (!*c.name || QByteArray(c.bytes).isEmpty())
            continue;
        // Offsets 0 to 19 put the start of each sequence at every position within a block of 8 or
        // 16 bytes.
        for (int before = 0; before < 20; ++before) {
            const QByteArray padded = QByteArray(before, 'x') + c.bytes;
            EXPECT_EQ(CodeEditFile::scanUtf8(padded), c.utf8) << c.name << " after " << before;
            // A continuation cut off at the end stays an error wherever it is; otherwise more
            // ASCII after the sequence changes nothing.
            if (c.utf8)
                EXPECT_TRUE(CodeEditFile::scanUtf8(padded + QByteArray(11, 'y'))) << c.name << " after " << before;
        }
    }
}

TEST(FileLoad, UnencodableCharactersAreFound)
{
    RecordingModel e{QStringLiteral("caf\u00E9\nprice \u20AC 5")};
    e.setCodecName(QStringLiteral("ISO-8859-1"));
    // Neither of the expected results, 1 and -1, so a call that left the variable alone would
    // show.
    int bad = -2;
    EXPECT_FALSE(e.canEncodeText(&bad));
    EXPECT_EQ(bad, 1);
    e.setCodecName(QStringLiteral("utf8"));
    EXPECT_TRUE(e.canEncodeText(&bad));
    EXPECT_EQ(bad, -1);
}

TEST(FileSave, KeepsPermissionsAndFollowsSymbolicLinks)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.c")), link = dir.filePath(QStringLiteral("link.c"));
    writeFile(real, "old");
    // Mode 0640, which differs from what a newly created file usually gets, so a save that makes a
    // new file has to copy the mode over.
    ASSERT_TRUE(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    ASSERT_TRUE(QFile::link(real, link));
    QString error;
    // Written through the link: the target must get the new contents, and the link must not be
    // replaced by a regular file.
    ASSERT_TRUE(CodeEditFile::writeFile(link, "new contents", &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(real), QByteArray("new contents"));
    // Qt also reports the current user's rights (the 0x0700 digits), which depend on who runs the
    // test; the mask keeps owner, group and others.
    const auto unixBits = QFileDevice::Permissions(0x7077);
    EXPECT_EQ(QFile::permissions(real) & unixBits,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    // Just real.c and link.c; a temporary file left behind by the save would make it three, even a
    // hidden one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

TEST(FileSave, KeepsTheOwner)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("owned.c"));
    writeFile(path, "old");
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs the superuser";
    // The file now belongs to someone other than the writing process, so a replacement that kept
    // the writer's owner would show up as 0.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    QString error;
    ASSERT_TRUE(CodeEditFile::writeFile(path, "new", &error)) << error.toStdString();
    EXPECT_EQ(readFile(path), QByteArray("new"));
    EXPECT_EQ(QFileInfo(path).ownerId(), 65534u);
    EXPECT_EQ(QFileInfo(path).groupId(), 65534u);

    // Another user who may write the file but cannot give it back: written in place, so it
    // stays the owner's.
    const QString shared = dir.filePath(QStringLiteral("shared.c"));
    writeFile(shared, "old");
    // QTemporaryDir makes a directory for its owner alone; the child, running as another user,
    // needs access to it to reach the file.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
    ASSERT_TRUE(QFile::setPermissions(shared, QFileDevice::Permissions(0x6666)));
    // Giving up root cannot be taken back, so it happens in a child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user id is no longer root's, setgid would be refused.
        // Exit code 3 keeps this failure apart from a failed write.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        QString e;
        // _exit ends the child without running destructors; otherwise its copy of the
        // QTemporaryDir would delete the directory the parent still has to inspect.
        _exit(CodeEditFile::writeFile(shared, "by nobody", &e) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(shared), QByteArray("by nobody"));
    EXPECT_EQ(QFileInfo(shared).ownerId(), 0u);
}

// A write that fails part-way (the file-size limit stands in for a full disk, which needs no
// special file system) reports the failure and leaves the old file whole. Run in a child so
// the limit touches nothing else.
TEST(FileSave, AFailedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("main.c"));
    const QByteArray old = "int main(void) { return 0; }\n";
    writeFile(path, old);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal kills the process at the limit; when ignored, the write returns
        // EFBIG instead and writeFile can report it.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        QString error;
        // 100000 bytes against a limit of 4096: the write can begin but cannot finish.
        const bool ok = CodeEditFile::writeFile(path, QByteArray(100000, 'x'), &error);
        // The message says what failed, in the C library's words for the error number.
        const QString tooLarge = QString::fromLocal8Bit(strerror(EFBIG));
        _exit(ok ? 1 : !error.startsWith(QLatin1Char('\'') + path + QLatin1Char('\'')) ? 2 : error.endsWith(tooLarge) ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the failed write was reported as success; 2: the message names no file; "
                                      "3: the message does not say the file is too large";
    EXPECT_EQ(readFile(path), old);
    // The unfinished new file must be gone as well, so main.c is the sole entry.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"main.c"});
}

TEST(FileSave, AWriteToAFullDeviceFails)
{
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral("/dev/full")));
    QString error;
    // On Linux this device refuses writes with ENOSPC, which gives a real "no space" error without
    // filling a disk.
    EXPECT_FALSE(CodeEditFile::writeFile(QStringLiteral("/dev/full"), QByteArray(70000, 'x'), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("'/dev/full': "))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QString::fromLocal8Bit(strerror(ENOSPC)))) << error.toStdString();
    // The device is written in place, never replaced by a regular file.
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile());
}

} // namespace
