// Damaged compressed files and member archives (both come from downloads) are refused or read
// within their bounds; nothing reads or allocates past what the file holds or declares.
#include "foundation/Archive2.h"
#include "foundation/Compress.h"
#include "foundation/Path.h"

#include "tests/common/Mutator.h"
#include "tests/common/TestUtil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

using dravo::test::Mutator;

namespace {

QByteArray sampleData()
{
    QByteArray data;
    // Numbers run 0, 919, 838 and so on, repeating after 1000 steps, with a line break after every
    // thirteenth counting from the first: "0\n919 838 ". The text is the same on each run, and the
    // largest product, 2999 * 7919, still fits an int.
    for (int i = 0; i < 3000; ++i)
        data += QByteArray::number(i * 7919 % 1000) + (i % 13 ? ' ' : '\n');
    return data;
}

} // namespace

TEST(RobustnessArchive, DamagedCompressedFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("plain"));
    const QString packed = dir.filePath(QStringLiteral("packed"));
    const QString out = dir.filePath(QStringLiteral("out"));
    QList<QByteArray> seeds;
    // Three shapes of input: varied text, a single byte, and one long run of equal bytes.
    for (const QByteArray &data : {sampleData(), QByteArray("x"), QByteArray(5000, '\0')}) {
        dravo::test::writeFile(plain, data);
        ASSERT_TRUE(QTx::compressFile(Path(plain), Path(packed)));
        seeds << dravo::test::readFile(packed);
    }
    Mutator mutator(0x5a4c4931u);
    for (int i = 0; i < 1500; ++i) {
        const QByteArray input = mutator.next(seeds);
        dravo::test::writeFile(packed, input);
        // The output of an earlier round must go first, or a refused file would seem to have left
        // one behind.
        QFile::remove(out);
        if (!QTx::decompressFile(Path(packed), Path(out))) {
            EXPECT_FALSE(QFile::exists(out));
            continue;
        }
        // Accepted data is never empty and never more than the header declares.
        ASSERT_GE(input.size(), 12);
        // The declared size is read from bytes 8 to 11, which is why an accepted input needs at
        // least 12 bytes.
        const auto *b = reinterpret_cast<const unsigned char *>(input.constData()) + 8;
        // Big-endian: 00 00 13 88 gives 0x1388, or 5000. The casts come before the shifts because
        // a first byte of 0x80 or more would not fit a signed int when moved up by 24 bits.
        const quint32 declared = (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3];
        const qint64 size = QFileInfo(out).size();
        EXPECT_GT(size, 0);
        EXPECT_LE(size, qint64(declared));
    }
}

TEST(RobustnessArchive, DamagedArchives)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("source"));
    dravo::test::writeFile(source, sampleData());
    const QString archiveName = dir.filePath(QStringLiteral("a.arc"));
    {
        Archive2 archive;
        ASSERT_TRUE(archive.addMember(source, QByteArray("bin/tool"), 0, 100, true, 1234567));
        ASSERT_TRUE(archive.addMember(source, QByteArray("share/doc/readme.txt"), 100, 900, false, 7));
        ASSERT_TRUE(archive.addMember(source, QByteArray("empty"), 0, 0, false, 0));
        ASSERT_EQ(archive.write(archiveName), 0) << archive.errorText;
        archive.close();
    }
    const QList<QByteArray> seeds = {dravo::test::readFile(archiveName)};
    // The length of 3 is given because the constructor would otherwise stop at the zero byte and
    // pass on just the slash and the dot.
    Mutator mutator(0x41524331u, QByteArray("/.\0", 3));
    for (int i = 0; i < 3000; ++i) {
        QByteArray input = mutator.next(seeds);
        // The stream reads straight from the buffer of input, so input has to stay alive and
        // unchanged until the archive is done with it.
        FILE *stream = fmemopen(input.data(), size_t(input.size()), "rb");
        if (!stream) { // fmemopen refuses zero bytes
            ASSERT_TRUE(input.isEmpty());
            continue;
        }
        Archive2 archive;
        const int result = archive.open(stream, QStringLiteral("mem.arc"));
        ASSERT_TRUE(result >= 0 && result <= 2) << result;
        // Members are checked whatever the result was, so even an archive that open reports as bad
        // may not keep an entry out of bounds.
        for (const ArchiveChunk2 &m : archive.members) {
            // Every member kept lies inside the file, behind the header and table.
            ASSERT_GE(m.size, 0);
            ASSERT_GE(int64_t(m.offset), 8 + int64_t(ArchiveChunk2::kRecordSize) * archive.members.size());
            // The sum is made in 64 bits, so a huge offset cannot wrap round to a small number and
            // pass.
            ASSERT_LE(int64_t(m.offset) + m.size, input.size());
            ASSERT_LT(m.name.size(), ArchiveChunk2::kNameField);
            ASSERT_FALSE(m.name.startsWith('/'));
            // Whole path components are compared: "a/../b" fails, while "a..b" is an ordinary
            // name.
            ASSERT_FALSE(m.name.split('/').contains(".."));
        }
        archive.close();
    }
}
