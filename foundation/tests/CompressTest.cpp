/*
 * Checks a file format made of an eight-byte magic, the data's length in four big-endian bytes and
 * a zlib stream, by round trips, by exchange with Python's zlib in both directions and by input
 * that must be refused. The helpers build the expected bytes apart from the functions under test:
 * one makes the length field, one the sample contents, and one pipes data through a Python
 * program. Each test has a temporary folder of its own, so short file names can be used again
 * without clashes.
 */
#include "foundation/Compress.h"

#include "foundation/Path.h"

#include "tests/common/TestUtil.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dravo::test;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
const QByteArray kMagic = QByteArray::fromHex("7AF431B201000000");

// Runs a Python program over stdin and returns its stdout.
QByteArray python(const char *program, const QByteArray &input)
{
    // A failing program is reported with its stderr but does not stop the test; the caller still
    // gets whatever output there was.
    const ToolResult r = runTool(kPython, {QStringLiteral("-c"), QString::fromLatin1(program)}, input);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return r.out;
}

QByteArray bigEndian32(quint32 v)
{
    QByteArray b(4, '\0');
    // The highest byte goes first: 300000 is 0x000493E0 and becomes 00 04 93 E0.
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
}

// Text with some repetition so that it compresses, plus bytes of every value.
QByteArray sampleData(int size)
{
    QByteArray data;
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator rng(1234);
    while (data.size() < size) {
        data += "line " + QByteArray::number(rng.bounded(1000)) + " of the package\n";
        data += char(rng.bounded(256));
    }
    // The loop adds whole lines and may overshoot, so the excess is cut off to give exactly the
    // size asked for.
    data.truncate(size);
    return data;
}

class CompressFiles : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without its folder.
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    QString path(const char *name) const { return tmp.filePath(QString::fromLatin1(name)); }
    QTemporaryDir tmp;
};

} // namespace

TEST_F(CompressFiles, OneByteHasTheDocumentedHeaderAndComesBack)
{
    writeFile(path("one"), "Q");
    ASSERT_TRUE(QTx::compressFile(Path(path("one")), Path(path("one.z"))));
    const QByteArray packed = readFile(path("one.z"));
    EXPECT_EQ(packed.left(12).toHex(), QByteArray("7af431b20100000000000001"));
    EXPECT_TRUE(QTx::isCompressedFile(Path(path("one.z"))));
    ASSERT_TRUE(QTx::decompressFile(Path(path("one.z")), Path(path("one.out"))));
    EXPECT_EQ(readFile(path("one.out")), QByteArray("Q"));
}

TEST_F(CompressFiles, PythonZlibReadsOursAndWeReadPythons)
{
    const QByteArray data = sampleData(300000);
    writeFile(path("data"), data);
    ASSERT_TRUE(QTx::compressFile(Path(path("data")), Path(path("data.z"))));
    const QByteArray packed = readFile(path("data.z"));
    ASSERT_GT(packed.size(), 12);
    EXPECT_EQ(packed.left(8), kMagic);
    EXPECT_EQ(packed.mid(8, 4), bigEndian32(quint32(data.size())));

    // Python's zlib expands our stream, and at the default level makes the very same bytes.
    EXPECT_EQ(python("import sys,zlib; sys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read()[12:]))",
                     packed),
              data);
    // Equal bytes, not just equal contents, need the same deflate choices on both sides. A zlib
    // replacement under either program could make a different but valid stream and fail here while
    // the expansion above still passes.
    EXPECT_EQ(python("import sys,zlib; sys.stdout.buffer.write(zlib.compress(sys.stdin.buffer.read(), 6))", data),
              packed.mid(12));

    // A file made by Python at level 9 with the header in front.
    const QByteArray theirs = python(
        "import sys,zlib,struct\n"
        "d=sys.stdin.buffer.read()\n"
        "sys.stdout.buffer.write(bytes.fromhex('7AF431B201000000')+struct.pack('>I',len(d))+zlib.compress(d,9))",
        data);
    writeFile(path("theirs.z"), theirs);
    ASSERT_TRUE(QTx::decompressFile(Path(path("theirs.z")), Path(path("theirs"))));
    EXPECT_EQ(readFile(path("theirs")), data);
}

TEST_F(CompressFiles, BadInputIsRefusedAndTheDestinationKept)
{
    const QByteArray data = sampleData(5000);
    // qCompress puts its own four-byte length in front of the zlib stream; it is dropped because
    // the cases add their own header.
    const QByteArray stream = qCompress(data).mid(4);
    QByteArray damaged = kMagic + bigEndian32(5000) + stream;
    // The header takes 12 bytes, so byte 40 is byte 28 of the stream: magic and declared length
    // stay right and only the compressed data is wrong.
    damaged[40] = char(damaged[40] ^ 0x55);
    struct Case {
        const char *name;
        QByteArray file;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"8 bytes", kMagic},
        {"magic only plus one", kMagic + '\0'},
        {"wrong magic", QByteArray::fromHex("7AF431B202000000") + bigEndian32(5000) + stream},
        {"uncompressed archive", QByteArray::fromHex("C8C3524100000000") + QByteArray(8, '\0')},
        {"damaged stream", damaged},
        {"truncated stream", kMagic + bigEndian32(5000) + stream.left(stream.size() / 2)},
        {"declared length zero", kMagic + bigEndian32(0) + stream},
        // More data than declared: a small header must not let the expansion grow unchecked.
        {"declared too short", kMagic + bigEndian32(100) + stream},
        // Refused before anything of that size is allocated.
        {"declared 4 GiB", kMagic + bigEndian32(0xFFFFFFFFu) + stream},
        {"declared just above 1 GiB", kMagic + bigEndian32(QTx::kMaxUncompressedLength + 1) + stream},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("in.z"), c.file);
        // Written anew for each case, so that one case which overwrites the destination cannot
        // make the later ones fail too.
        writeFile(path("out"), "previous contents");
        EXPECT_FALSE(QTx::decompressFile(Path(path("in.z")), Path(path("out"))));
        EXPECT_EQ(readFile(path("out")), QByteArray("previous contents"));
    }
    // The right header over the same stream expands (the table's failures are the header's).
    writeFile(path("in.z"), kMagic + bigEndian32(5000) + stream);
    ASSERT_TRUE(QTx::decompressFile(Path(path("in.z")), Path(path("out"))));
    EXPECT_EQ(readFile(path("out")), data);

    EXPECT_FALSE(QTx::decompressFile(Path(path("missing")), Path(path("out"))));
    writeFile(path("empty"), "");
    // An empty source is refused on packing, which agrees with the declared length of zero being
    // refused on expansion.
    EXPECT_FALSE(QTx::compressFile(Path(path("empty")), Path(path("empty.z"))));
    EXPECT_FALSE(QTx::compressFile(Path(path("missing")), Path(path("missing.z"))));
    EXPECT_FALSE(QTx::compressFile(Path(path("out")), Path(path("no/such/dir/out.z"))));
}

TEST_F(CompressFiles, RecognisesOnlyTheMagic)
{
    struct Case {
        const char *name;
        QByteArray file;
        bool compressed;
    };
    // Only the first eight bytes decide. The bare magic counts as compressed here although
    // decompressFile refuses the same eight bytes for want of a length and a stream.
    const Case cases[] = {
        {"7 bytes of magic", kMagic.left(7), false},
        {"magic alone", kMagic, true},
        {"archive", QByteArray::fromHex("C8C3524100000000"), false},
        {"other version", QByteArray::fromHex("7AF431B202000000") + "xyz", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("f"), c.file);
        EXPECT_EQ(QTx::isCompressedFile(Path(path("f"))), c.compressed);
    }
    EXPECT_FALSE(QTx::isCompressedFile(Path(path("missing"))));
}
