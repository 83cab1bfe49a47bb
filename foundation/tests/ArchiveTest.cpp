/*
 * Checks how Archive2 writes, reads and refuses archives, against bytes that le32, header and
 * record put together without using the writer. An archive is an 8-byte header (four magic bytes
 * and a count), one 1040-byte record for each member, and then the member data. The fixture gives
 * each test its own temporary directory, and openBytes turns a byte string into a file and an
 * opened archive. In the results expected here 0 is success, 1 a bad header, 2 a bad member table
 * and 3 a failed write.
 */
#include "foundation/Archive2.h"

#include "foundation/Compress.h"
#include "foundation/Path.h"

#include "tests/common/TestUtil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dravo::test;

namespace {

// Lowest byte first: 2088 (0x0828) becomes 28 08 00 00. The cast to quint32 wraps negative values,
// so -1 becomes four FF bytes, which the tests use for negative counts, sizes and times.
QByteArray le32(qint64 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(quint32(v) >> (8 * i));
    return b;
}

// One on-disk member record; `name` is copied into the 1024-byte field as given (a name of
// 1024 bytes leaves no terminator).
QByteArray record(const QByteArray &name, qint64 offset, qint64 size, bool readOnly = false, qint64 mtime = 0)
{
    // Cutting to 1024 first keeps the padding length on the next line from going negative.
    QByteArray r = name.left(1024);
    r.append(QByteArray(1024 - r.size(), '\0'));
    // After the 1024 name bytes come the offset at 1024, the size at 1028, the read-only flag at
    // 1032 with three padding bytes, and the time at 1036, 1040 bytes in all.
    r += le32(offset) + le32(size) + QByteArray(1, readOnly ? 1 : 0) + QByteArray(3, '\0') + le32(mtime);
    return r;
}

QByteArray header(qint64 count)
{
    return QByteArray::fromHex("C8C35241") + le32(count);
}

class Archive : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // directory.
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    QString path(const char *name) const { return tmp.filePath(QString::fromLatin1(name)); }

    // Opens the bytes as an archive; the archive keeps the stream and closes it.
    int openBytes(Archive2 &archive, const QByteArray &bytes, Archive2::Names names = Archive2::Names::Inside)
    {
        // Every call rewrites the same in.arc, so an archive opened by an earlier call should be
        // closed before the next one.
        writeFile(path("in.arc"), bytes);
        FILE *f = std::fopen(QFile::encodeName(path("in.arc")).constData(), "rb");
        // An ASSERT macro cannot stand here, because it returns without a value and this function
        // returns int.
        EXPECT_NE(f, nullptr);
        return archive.open(f, path("in.arc"), names);
    }

    QTemporaryDir tmp;
};

} // namespace

TEST_F(Archive, EmptyArchiveIsEightBytes)
{
    Archive2 archive;
    ASSERT_EQ(archive.write(path("empty.arc")), 0);
    archive.close();
    EXPECT_EQ(readFile(path("empty.arc")), QByteArray::fromHex("C8C3524100000000"));

    Archive2 back;
    EXPECT_EQ(openBytes(back, readFile(path("empty.arc"))), 0);
    EXPECT_EQ(back.count, 0);
    back.close();
    // Opening with a null stream counts as success, not as a bad header.
    EXPECT_EQ(back.open(nullptr, QStringLiteral("none")), 0);
}

TEST_F(Archive, WritesTableOffsetsAndReadsMembersBack)
{
    writeFile(path("src"), "0123456789abcdefghij");
    writeFile(path("empty"), "");
    Archive2 archive;
    // Ten bytes from offset 5 of the source; an empty member; a read-only member.
    ASSERT_TRUE(archive.addMember(path("src"), QStringLiteral("dir/ten.txt"), 5, 10, false, 1700000000));
    // A time of -1 has to survive the round trip as a signed value.
    ASSERT_TRUE(archive.addMember(path("empty"), QStringLiteral("zero"), 0, 0, true, -1));
    ASSERT_EQ(archive.write(path("two.arc")), 0);
    archive.close();

    const QByteArray bytes = readFile(path("two.arc"));
    // 8 header bytes + 2 * 1040 for the table + 10 bytes of data.
    ASSERT_EQ(bytes.size(), 2098);
    EXPECT_EQ(bytes.left(8), header(2));
    EXPECT_EQ(bytes.mid(8, 1040), record("dir/ten.txt", 2088, 10, false, 1700000000));
    // The empty member's offset is 2098, the end of the file, because the ten bytes of the first
    // member start at 2088. Reading back must accept an offset equal to the file size when the
    // size is 0.
    EXPECT_EQ(bytes.mid(8 + 1040, 1040), record("zero", 2098, 0, true, -1));
    EXPECT_EQ(bytes.mid(2088), QByteArray("56789abcde"));
    // The members in memory keep the offsets in their sources.
    EXPECT_EQ(archive.members[0].offset, 5);

    Archive2 back;
    ASSERT_EQ(openBytes(back, bytes), 0);
    ASSERT_EQ(back.count, 2);
    const ArchiveChunk2 *ten = back.findMember(QStringLiteral("dir/ten.txt"));
    ASSERT_NE(ten, nullptr);
    EXPECT_EQ(ten->offset, 2088);
    EXPECT_EQ(ten->size, 10);
    EXPECT_FALSE(ten->readOnly);
    EXPECT_EQ(ten->mtime, 1700000000);
    EXPECT_EQ(ten->sourcePath, path("in.arc"));
    const ArchiveChunk2 *zero = back.findMember(QByteArray("zero"));
    ASSERT_NE(zero, nullptr);
    EXPECT_TRUE(zero->readOnly);
    EXPECT_EQ(zero->mtime, -1);
    // "dir" is only the start of a stored name; a lookup has to match the whole name.
    EXPECT_EQ(back.findMember(QByteArray("dir")), nullptr);
    // Member bytes are read from the archive's own stream at the member's offset.
    char buf[10];
    ASSERT_EQ(std::fseek(back.file, ten->offset, SEEK_SET), 0);
    ASSERT_EQ(std::fread(buf, 1, 10, back.file), 10u);
    EXPECT_EQ(QByteArray(buf, 10), QByteArray("56789abcde"));
    back.close();
    EXPECT_EQ(back.file, nullptr);
}

TEST_F(Archive, WriteReportsTheFileThatFailed)
{
    Archive2 archive;
    // addMember accepts a source that does not exist; the failure appears only in write, which
    // reads the sources.
    ASSERT_TRUE(archive.addMember(path("missing.c"), QStringLiteral("missing.c"), 0, 4, false, 0));
    EXPECT_EQ(archive.write(path("bad.arc")), 3);
    EXPECT_EQ(QString::fromLocal8Bit(archive.errorText),
              QStringLiteral("FATAL: read error on %1.\n").arg(path("missing.c")));
    archive.close();

    // Three bytes on disk against a size of 4: a source that ends early is reported with the same
    // message as a missing one.
    writeFile(path("short"), "abc");
    Archive2 shortSource;
    ASSERT_TRUE(shortSource.addMember(path("short"), QStringLiteral("short"), 0, 4, false, 0));
    EXPECT_EQ(shortSource.write(path("bad.arc")), 3);
    EXPECT_EQ(QString::fromLocal8Bit(shortSource.errorText),
              QStringLiteral("FATAL: read error on %1.\n").arg(path("short")));
    shortSource.close();

    Archive2 noDir;
    EXPECT_EQ(noDir.write(path("no/dir/x.arc")), 3);
    EXPECT_EQ(QString::fromLocal8Bit(noDir.errorText),
              QStringLiteral("FATAL: write error on %1: No such file or directory.\n").arg(path("no/dir/x.arc")));
}

TEST_F(Archive, NamesThatDoNotFitAreRefusedAndDuplicatesFoundFirst)
{
    Archive2 archive;
    // 1023 characters and the terminator just fill the 1024-byte name field; one character more
    // leaves no room for the terminator.
    EXPECT_TRUE(archive.addMember(QString(), QByteArray(1023, 'n'), 0, 0, false, 0));
    EXPECT_FALSE(archive.addMember(QString(), QByteArray(1024, 'n'), 0, 0, false, 0));
    // The explicit length keeps the zero byte inside the name. In a zero-terminated field such a
    // name would read back as "a".
    EXPECT_FALSE(archive.addMember(QString(), QByteArray("a\0b", 3), 0, 0, false, 0));
    // Refused names must leave the count as it was.
    EXPECT_EQ(archive.count, 1);
    ASSERT_TRUE(archive.addMember(QStringLiteral("first"), QStringLiteral("same"), 0, 0, false, 0));
    ASSERT_TRUE(archive.addMember(QStringLiteral("second"), QStringLiteral("same"), 0, 0, false, 0));
    ASSERT_NE(archive.findMember(QStringLiteral("same")), nullptr);
    EXPECT_EQ(archive.findMember(QStringLiteral("same"))->sourcePath, QStringLiteral("first"));
}

TEST_F(Archive, OpenRejectsBadHeadersAndUnsafeRecords)
{
    // 1048 for one member and 2088 for two; offsets below these values point into the table.
    const qint64 data1 = 8 + 1040; // data start of a one-member archive
    const qint64 data2 = 8 + 2 * 1040;
    // Uses the four bytes of "DATA" in a two-member archive, so the file ends at 2092. It should
    // remain as the only member when the second record is refused.
    const QByteArray good = record("ok/first", data2, 4);
    struct Case {
        const char *name;
        QByteArray bytes;
        int result;
        int members;
    };
    // A table that the file is too short to hold must leave no members, even when two of the three
    // announced records are whole. The size of 5 ends at 2093, one past the end. In the overflow
    // row offset plus size is 4294967294, which as a signed 32-bit number is -2 and would pass a
    // plain comparison with the file size. The valid pair shows that dots within a component, as
    // in "b..c", are no parent reference.
    const Case cases[] = {
        {"short header", header(0).left(7), 1, 0},
        {"wrong magic", QByteArray::fromHex("C8C35242") + le32(0), 1, 0},
        {"negative count", header(-1), 1, 0},
        {"three announced, two held", header(3) + record("a", 8 + 3 * 1040, 0) + record("b", 8 + 3 * 1040, 0), 2, 0},
        {"short record", header(1) + record("a", data1, 0).left(1039), 2, 0},
        {"huge count", header(0x7FFFFFFF) + record("a", 8, 0), 2, 0},
        {"valid pair", header(2) + good + record("b..c/..d", data2 + 4, 0) + "DATA", 0, 2},
        // The records below come second, after a valid one that stays.
        {"negative size", header(2) + good + record("x", data2, -1) + "DATA", 2, 1},
        {"size past the end", header(2) + good + record("x", data2, 5) + "DATA", 2, 1},
        {"offset past the end", header(2) + good + record("x", data2 + 5, 0) + "DATA", 2, 1},
        {"offset inside the table", header(2) + good + record("x", data1, 4) + "DATA", 2, 1},
        {"negative offset", header(2) + good + record("x", -2, 1) + "DATA", 2, 1},
        {"overflowing offset plus size", header(2) + good + record("x", 0x7FFFFFFF, 0x7FFFFFFF) + "DATA", 2, 1},
        {"no terminator", header(2) + good + record(QByteArray(1024, 'n'), data2, 0) + "DATA", 2, 1},
        {"absolute name", header(2) + good + record("/etc/passwd", data2, 4) + "DATA", 2, 1},
        {"parent component", header(2) + good + record("a/../../x", data2, 4) + "DATA", 2, 1},
        {"parent alone", header(2) + good + record("..", data2, 4) + "DATA", 2, 1},
        {"trailing parent", header(2) + good + record("a/..", data2, 4) + "DATA", 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Archive2 archive;
        EXPECT_EQ(openBytes(archive, c.bytes), c.result);
        EXPECT_EQ(archive.count, c.members);
        // The count and the list must agree after a refusal too, so that code looping up to count
        // stays within members.
        EXPECT_EQ(archive.members.size(), c.members);
        archive.close();
    }

    // Packaged solutions name files above the solution's directory with leading parents; the
    // members after such a name stay too. Parents anywhere else are still refused.
    const qint64 data3 = 8 + 3 * 1040;
    const QByteArray first = record("ok/first", data3, 4);
    // A valid record behind the one under test. Where that one is refused only one member may
    // remain, which shows that reading stops at the first bad record and does not skip it.
    const QByteArray last = record("z", data3 + 4, 0);
    const Case climbing[] = {
        {"leading parent", header(3) + first + record("../up/up.c", data3, 4) + last + "DATA", 0, 3},
        {"two leading parents", header(3) + first + record("../../up.c", data3, 4) + last + "DATA", 0, 3},
        {"parent after a name", header(3) + first + record("a/../../x", data3, 4) + last + "DATA", 2, 1},
        {"parent after a leading one", header(3) + first + record("../a/../x", data3, 4) + last + "DATA", 2, 1},
        {"only parents", header(3) + first + record("../..", data3, 4) + last + "DATA", 2, 1},
        {"absolute name", header(3) + first + record("/../x", data3, 4) + last + "DATA", 2, 1},
    };
    for (const Case &c : climbing) {
        SCOPED_TRACE(c.name);
        Archive2 archive;
        EXPECT_EQ(openBytes(archive, c.bytes, Archive2::Names::LeadingParents), c.result);
        EXPECT_EQ(archive.members.size(), c.members);
        archive.close();
        // The same bytes opened with the default Names::Inside must fail in every row, including
        // the two that LeadingParents accepts.
        Archive2 inside;
        EXPECT_EQ(openBytes(inside, c.bytes), 2) << "not for names that must stay inside";
        inside.close();
    }
}

TEST_F(Archive, PackageRoundTripThroughACompressedFile)
{
    writeFile(path("a.c"), "int main(void) { return 0; }\n");
    writeFile(path("b.h"), QByteArray(3000, 'h'));
    Archive2 archive;
    ASSERT_TRUE(archive.addMember(path("a.c"), QStringLiteral("src/a.c"), 0, 29, false, 10));
    ASSERT_TRUE(archive.addMember(path("b.h"), QStringLiteral("inc/b.h"), 0, 3000, true, 20));
    ASSERT_EQ(archive.write(path("pkg.arc")), 0);
    archive.close();
    ASSERT_TRUE(QTx::compressFile(Path(path("pkg.arc")), Path(path("pkg.z"))));
    // The archive is decompressed to this same path later, so deleting it here proves that what is
    // read back came out of the compressed file.
    archive.remove();
    EXPECT_FALSE(QFile::exists(path("pkg.arc")));
    EXPECT_TRUE(archive.fileName.isEmpty());

    ASSERT_TRUE(QTx::isCompressedFile(Path(path("pkg.z"))));
    ASSERT_TRUE(QTx::decompressFile(Path(path("pkg.z")), Path(path("pkg.arc"))));
    Archive2 back;
    FILE *f = std::fopen(QFile::encodeName(path("pkg.arc")).constData(), "rb");
    ASSERT_EQ(back.open(f, path("pkg.arc")), 0);
    ASSERT_EQ(back.count, 2);
    const ArchiveChunk2 *b = back.findMember(QStringLiteral("inc/b.h"));
    ASSERT_NE(b, nullptr);
    QByteArray bytes(b->size, '\0');
    // The second member starts at 2088 + 29 = 2117, so reading 3000 times 'h' also confirms that
    // the offset counts the first member's bytes.
    ASSERT_EQ(std::fseek(back.file, b->offset, SEEK_SET), 0);
    ASSERT_EQ(std::fread(bytes.data(), 1, size_t(b->size), back.file), size_t(b->size));
    EXPECT_EQ(bytes, QByteArray(3000, 'h'));
    EXPECT_TRUE(b->readOnly);
    back.close();
}
