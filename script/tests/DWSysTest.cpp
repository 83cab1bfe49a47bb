// The system script object against the file system, coreutils, sh, cmp and bzip2.
#include "script/tests/HostObjectSupport.h"

#include "script/ESContext.h"
#include "tests/common/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using dravo::test::runTool;

namespace {

struct Case
{
    const char *script;
    const char *expected;
};

class DWSysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        host.setString("dir", tmp.path());
    }
    void runTable(const std::vector<Case> &cases)
    {
        for (const Case &c : cases)
            EXPECT_EQ(host.run(QString::fromUtf8(c.script)), QString::fromUtf8(c.expected)) << c.script;
    }

    QTemporaryDir tmp;
    HostObjectContext host;
};

// Files and directories in the order a script would use them; each row sees the rows above.
TEST_F(DWSysTest, FileAndDirectoryMethods)
{
    runTable({
        {"DWSys.writeStringToFile(dir + '/a.txt', 'h\u00e9llo\\nx')", "true"},
        {"DWSys.readStringFromFile(dir + '/a.txt')", "h\u00e9llo\nx"},
        {"DWSys.fileSize(dir + '/a.txt')", "8"}, // UTF-8 under the tests' locale
        {"DWSys.fileExists(dir + '/a.txt')", "true"},
        {"DWSys.fileExists(dir)", "true"},
        {"DWSys.writeStringToFile(dir + '/t.txt', 'longer text'); DWSys.writeStringToFile(dir + '/t.txt', 'hi')",
         "true"},
        {"DWSys.readStringFromFile(dir + '/t.txt') + DWSys.fileSize(dir + '/t.txt')", "hi2"},
        {"DWSys.copyFile(dir + '/a.txt', dir + '/b.txt')", "true"},
        {"DWSys.renameFile(dir + '/b.txt', dir + '/c.txt')", "true"},
        {"DWSys.fileExists(dir + '/b.txt')", "false"},
        {"DWSys.renameFile(dir + '/b.txt', dir + '/d.txt')", "false"},
        {"DWSys.removeFile(dir + '/a.txt')", "true"},
        {"DWSys.removeFile(dir + '/a.txt')", "false"},
        {"DWSys.makeDirectory(dir + '/d/e/f')", "true"},
        {"DWSys.removeDirectory(dir + '/d')", "false"}, // not empty
        {"DWSys.removeDirectory(dir + '/d/e/f')", "true"},
        {"DWSys.fileExists(dir + '/d/e/f')", "false"},
        // Missing files and directories.
        {"DWSys.fileSize(dir + '/missing')", "0"},
        {"DWSys.readStringFromFile(dir + '/missing')", "undefined"},
        {"DWSys.readByteArrayFromFile(dir + '/missing')", "undefined"},
        {"DWSys.writeStringToFile(dir + '/no/such/dir/x', 'x')", "false"},
        {"DWSys.writeByteArrayToFile(dir + '/no/such/dir/x', [1])", "false"},
        {"DWSys.copyFile(dir + '/c.txt', dir + '/no/such/dir/x')", "false"},
    });
    // The renamed copy holds the bytes of the original.
    EXPECT_EQ(dravo::test::readFile(tmp.filePath("c.txt")), QByteArray("h\xc3\xa9llo\nx"));
}

// Both names reach the system in its file-name encoding: a character outside Latin-1 names the
// same file it names for every other method.
TEST_F(DWSysTest, RenameKeepsNamesOutsideLatin1)
{
    host.setString("from", tmp.filePath(QString::fromUtf8("\u03a9mega-\u6587.txt")));
    host.setString("to", tmp.filePath(QString::fromUtf8("\u03b2-new.txt")));
    EXPECT_EQ(host.run("DWSys.writeStringToFile(from, 'x')"), "true");
    EXPECT_EQ(host.run("DWSys.renameFile(from, to)"), "true");
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{QString::fromUtf8("\u03b2-new.txt")});
    EXPECT_EQ(host.run("DWSys.readStringFromFile(to)"), "x");
}

// Writing replaces the file's contents but keeps what the path is: a link stays a link and the
// file it names gets the text, and the permission bits stay.
TEST_F(DWSysTest, WritesKeepLinksAndPermissions)
{
    dravo::test::writeFile(tmp.filePath("target.txt"), "old");
    QFile::setPermissions(tmp.filePath("target.txt"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    ASSERT_TRUE(QFile::link(tmp.filePath("target.txt"), tmp.filePath("link.txt")));
    EXPECT_EQ(host.run("DWSys.writeStringToFile(dir + '/link.txt', 'new')"), "true");
    EXPECT_TRUE(QFileInfo(tmp.filePath("link.txt")).isSymLink());
    EXPECT_EQ(dravo::test::readFile(tmp.filePath("target.txt")), QByteArray("new"));
    EXPECT_EQ(host.run("DWSys.writeByteArrayToFile(dir + '/link.txt', [65])"), "true");
    EXPECT_TRUE(QFileInfo(tmp.filePath("link.txt")).isSymLink());
    EXPECT_EQ(dravo::test::readFile(tmp.filePath("target.txt")), QByteArray("A"));
    // The bits of the user, the group and others (the owner's mirror the user's).
    EXPECT_EQ(QFile::permissions(tmp.filePath("target.txt")) & 0x0fff,
              QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
}

TEST_F(DWSysTest, ByteArrayFilesMatchCmp)
{
    DRAVO_REQUIRE_TOOL("cmp");
    DRAVO_REQUIRE_TOOL("printf");
    struct ByteCase
    {
        const char *arrays;  // the arguments after the path
        const char *printf;  // coreutils printf format of the same bytes
    } cases[] = {
        {"[1, 2], [3]", "\\001\\002\\003"},
        {"[]", ""},
        {"[257, -1, 0x7f], [], [128]", "\\001\\377\\177\\200"}, // low 8 bits of each element
        {"[0, 10, 13, 0]", "\\000\\n\\r\\000"},
    };
    for (const ByteCase &c : cases) {
        const QString ours = tmp.filePath("ours.bin");
        const QString theirs = tmp.filePath("theirs.bin");
        EXPECT_EQ(host.run(QStringLiteral("DWSys.writeByteArrayToFile(dir + '/ours.bin', %1)").arg(c.arrays)), "true");
        const auto made = runTool("printf", {QString::fromLatin1(c.printf)});
        ASSERT_EQ(made.exitCode, 0);
        dravo::test::writeFile(theirs, made.out);
        EXPECT_EQ(runTool("cmp", {ours, theirs}).exitCode, 0) << c.arrays;
        // Read back as the same bytes.
        QStringList bytes;
        for (char b : made.out)
            bytes << QString::number(quint8(b));
        EXPECT_EQ(host.run("list(DWSys.readByteArrayFromFile(dir + '/ours.bin'))"), bytes.join(',')) << c.arrays;
    }
}

TEST_F(DWSysTest, ByteArrayWriteRaisesForNonArrays)
{
    dravo::test::writeFile(tmp.filePath("old.bin"), "old contents");
    // The missing array is the undefined the call supplies: the file is emptied, then the call raises.
    EXPECT_EQ(host.run("DWSys.writeByteArrayToFile(dir + '/old.bin')").section(':', 0, 0), "throw Error");
    EXPECT_TRUE(host.run("DWSys.writeByteArrayToFile(dir + '/old.bin')").endsWith("array argument expected"));
    EXPECT_EQ(QFileInfo(tmp.filePath("old.bin")).size(), 0);
    // Arrays before the bad argument are written.
    EXPECT_TRUE(host.run("DWSys.writeByteArrayToFile(dir + '/part.bin', [65, 66], 'x', [67])")
                    .endsWith("array argument expected"));
    EXPECT_EQ(dravo::test::readFile(tmp.filePath("part.bin")), QByteArray("AB"));
}

// The CRC-32 a bzip2 stream records for a single block of the data: the 32 bits after the
// end-of-stream marker 0x177245385090, which is not byte aligned.
quint32 bzip2Crc(const QByteArray &data)
{
    const auto r = runTool("bzip2", {"-c"}, data);
    EXPECT_EQ(r.exitCode, 0);
    const QByteArray &z = r.out;
    auto bit = [&](qint64 i) { return (quint8(z[i / 8]) >> (7 - i % 8)) & 1; };
    const quint64 marker = 0x177245385090ull;
    for (qint64 start = qint64(z.size()) * 8 - 80; start >= 32; --start) {
        quint64 v = 0;
        for (int i = 0; i < 48; ++i)
            v = (v << 1) | bit(start + i);
        if (v != marker)
            continue;
        quint32 crc = 0;
        for (int i = 0; i < 32; ++i)
            crc = (crc << 1) | bit(start + 48 + i);
        return crc;
    }
    ADD_FAILURE() << "no end-of-stream marker in the bzip2 output";
    return 0;
}

TEST_F(DWSysTest, Crc32MatchesBzip2)
{
    DRAVO_REQUIRE_TOOL("bzip2");
    QByteArray pseudoRandom;
    quint32 x = 12345;
    for (int i = 0; i < 5000; ++i) {
        x = x * 1103515245u + 12345u;
        pseudoRandom.append(char(x >> 16));
    }
    const QByteArray inputs[] = {QByteArray("123456789"), QByteArray(1, '\0'), QByteArray("\xff\x80", 2),
                                 QByteArray(300, 'a'), pseudoRandom};
    for (const QByteArray &data : inputs) {
        host.setBytes("data", data);
        EXPECT_EQ(host.run("DWSys.crc32(data)"), QString::number(bzip2Crc(data))) << data.left(16).toHex().constData();
    }
    EXPECT_EQ(host.run("DWSys.crc32([49, 50, 51, 52, 53, 54, 55, 56, 57])"), "4236843288");
    EXPECT_EQ(host.run("DWSys.crc32([])"), "undefined");
    EXPECT_TRUE(host.run("DWSys.crc32('123')").endsWith("array argument expected"));
}

// A sparse array's length is no reason to allocate: host conversions refuse a length over the
// limit with a script error.
TEST_F(DWSysTest, ByteArraysLongerThanTheLimitAreRefused)
{
    const struct
    {
        const char *script;
        const char *expected;
    } cases[] = {
        {"var a = []; a.length = 4294967295; DWSys.crc32(a)",
         "throw Error: line 1: array too long: 4294967295 elements, at most 16777216"},
        {"var a = []; a.length = 16777217; DWSys.crc32(a)",
         "throw Error: line 1: array too long: 16777217 elements, at most 16777216"},
        {"var a = []; a.length = 16777217; DWSys.writeByteArrayToFile(dir + '/long.bin', a)",
         "throw Error: line 1: array too long: 16777217 elements, at most 16777216"},
        // Below the limit a sparse array's holes convert to 0.
        {"var a = [1]; a.length = 3; DWSys.crc32(a) == DWSys.crc32([1, 0, 0])", "true"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(host.run(QString::fromUtf8(c.script)), QString::fromUtf8(c.expected)) << c.script;
}

TEST_F(DWSysTest, RunTakesAnArgumentVector)
{
    DRAVO_REQUIRE_TOOL("printf");
    DRAVO_REQUIRE_TOOL("sh");
    struct RunCase
    {
        const char *command; // a script string literal
        const char *status;
        const char *out;
        const char *err;
    } cases[] = {
        // Quotes group, and a blank inside them stays; no shell sees the line.
        {"'printf \"%s|\\\\n\" \"a b\" q'", "0", "a b|\nq|", ""},
        {"'printf \"%s\\\\n\" \"$HOME;x\" `y`'", "0", "$HOME;x\n`y`", ""},
        {"'printf \"%s\\\\n\" \\\\\"q\\\\\"'", "0", "\"q\"", ""},
        {"'sh -c \"echo out; echo err >&2; exit 3\"'", "3", "out", "err"},
        {"'sh -c \"exit 255\"'", "-1", "", ""},
        {"'sh -c \"exit 128\"'", "-128", "", ""},
        {"'sh -c \"kill -9 $$\"'", "-1", "", ""},
        {"''", "-1", "", ""},
        {"'   '", "-1", "", ""},
        {"'no-such-program-here x'", "-1", "", ""},
    };
    for (const RunCase &c : cases) {
        EXPECT_EQ(host.run(QStringLiteral("DWSys.run(%1, true)").arg(c.command)), c.status) << c.command;
        EXPECT_EQ(host.run("DWSys.getRunStdout()"), c.out) << c.command;
        EXPECT_EQ(host.run("DWSys.getRunStderr()"), c.err) << c.command;
    }
}

TEST_F(DWSysTest, RunWithoutWaitKeepsEarlierOutput)
{
    DRAVO_REQUIRE_TOOL("sh");
    EXPECT_EQ(host.run("DWSys.run('sh -c \"echo kept\"', true)"), "0");
    // Without wait the command still runs to its end, but nothing is collected.
    host.setString("marker", tmp.filePath("marker"));
    // "&&" is one more argument of sh, not an operator: through a shell, touch would fail.
    EXPECT_EQ(host.run("DWSys.run('sh -c \"exit 0\" && touch')"), "0");
    EXPECT_EQ(host.run("DWSys.run('touch ' + marker)"), "0");
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath("marker")));
    EXPECT_EQ(host.run("DWSys.run('sh -c \"exit 4\"', false)"), "4");
    EXPECT_EQ(host.run("DWSys.getRunStdout()"), "kept");
}

TEST_F(DWSysTest, PackAndUnpackBothByteOrders)
{
    runTable({
        {"var a = []; DWSys.packU32(a, 0, 0x12345678, true); list(a)", "120,86,52,18"},
        {"var a = []; DWSys.packU32(a, 0, 0x12345678, false); list(a)", "18,52,86,120"},
        {"var a = []; DWSys.packU32(a, 0, 0x12345678); list(a)", "18,52,86,120"},
        {"var a = [9, 9]; DWSys.packU32(a, 2, -1, true); list(a)", "9,9,255,255,255,255"},
        {"var a = [0x78, 0x56, 0x34, 0x12]; DWSys.unpackU32(a, 0, true)", "305419896"},
        {"var a = [0x12, 0x34, 0x56, 0x78]; DWSys.unpackU32(a, 0, false)", "305419896"},
        {"var a = [0x12, 0x34, 0x56, 0x78]; DWSys.unpackU32(a, 0)", "305419896"},
        {"var a = [0, 0xff, 0x80, 0, 0, 1]; DWSys.unpackU32(a, 1, false)", "4286578688"},
        {"var a = [0x1ff, 0x100, 0x100, 0x100]; DWSys.unpackU32(a, 0, true)", "255"}, // ToUint8
        {"var a = []; DWSys.unpackU32(a, 0, true)", "0"},
        {"var o = {}; DWSys.packU32(o, 1, 0xa1b2c3d4, true); o[1] + ',' + o[4]", "212,161"},
        {"var a = []; DWSys.packU32(a, 0, 1, true)", "undefined"},
        {"DWSys.unpackU32('text', 0)", "text"},
        {"DWSys.packU32(7, 0, 1, true)", "7"},
    });
}

} // namespace
