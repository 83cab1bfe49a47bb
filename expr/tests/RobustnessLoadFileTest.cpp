// Damaged load files (from vendors, downloads and targets) give an HException or sections that
// stay inside what the file describes; never a crash or a read past the line buffer.
#include "expr/loadfile/AddressRanges.h"
#include "expr/loadfile/LoadFile.h"
#include "expr/loadfile/LoadFileFactory.h"
#include "foundation/HException.h"
#include "foundation/HexDigit.h"

#include "tests/common/Mutator.h"
#include "tests/common/TestUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using dravo::test::Mutator;

namespace {

// Rewrites the checksum of every well-formed record, so that most damaged records get past the
// checksum and into the record handling.
QByteArray fixChecksums(const QByteArray &text, const char *type)
{
    // strcmp gives 0 for equal text, hence the negation. Types other than srec and ihex come back
    // unchanged.
    const bool srec = !std::strcmp(type, "srec");
    if (!srec && std::strcmp(type, "ihex"))
        return text;
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray &line : lines) {
        // A carriage return is set aside and put back at the end, so that it neither counts as a
        // digit nor gets lost.
        const bool cr = line.endsWith('\r');
        QByteArray body = cr ? line.chopped(1) : line;
        // The first digit pair follows the S and the type digit in one format and the colon in the
        // other. The characters before it are not checked.
        const int start = srec ? 2 : 1;
        // There must be at least one pair to sum plus the checksum pair, and no odd digit. Shorter
        // or uneven lines keep their damage.
        if (body.size() < start + 4 || (body.size() - start) % 2)
            continue;
        unsigned sum = 0;
        bool hex = true;
        // The bound leaves out the last pair, which is the checksum being replaced.
        for (qsizetype i = start; i + 2 < body.size(); i += 2) {
            const int h = hexDigitValue(body[i]), l = hexDigitValue(body[i + 1]);
            if (h < 0 || l < 0) {
                hex = false;
                break;
            }
            sum += unsigned(h * 16 + l);
        }
        if (!hex)
            continue;
        // One format stores the complement of the low byte, the other its negative. For S9031001EB
        // the sum is 03 + 10 + 01 = 14 hex, whose complement is EB; for :00000001FF the sum is 1,
        // giving FF. The outer mask turns 0x100 into 0 when the low byte is 0.
        const unsigned check = srec ? (~sum & 0xFF) : ((0x100 - (sum & 0xFF)) & 0xFF);
        body.chop(2);
        // Padding to two digits keeps the record length: a checksum of 5 is written as 05.
        body += QByteArray::number(check, 16).rightJustified(2, '0').toUpper();
        line = cr ? body + '\r' : body;
    }
    return lines.join('\n');
}

struct Format
{
    // Goes to the factory as the file type and to fixChecksums to pick the checksum rule.
    const char *type;
    QList<QByteArray> seeds;
    QByteArray special;
};

} // namespace

TEST(RobustnessLoadFile, DamagedFilesReadOrThrow)
{
    // Several seeds sit at the top of the address space. The S3 record at FFFFFFFC ends exactly on
    // the last address, while the four bytes at @FFFFFFFE go two past it.
    const Format formats[] = {
        {"srec",
         {"S00600004844521B\nS11310000102030405060708090A0B0C0D0E0F1054\nS11310101112131415161718191A1B1C1D1E1F2044\n"
          "S5030002FA\nS9031001EB\n",
          "S30908000000AABBCCDDE0\nS309FFFFFFFC01020304F3\nS70508000101F0\r\n",
          "S20601234501028D\nS80401234592\n"},
         QByteArray("S0123456789F\n")},
        {"ihex",
         {":020000040800F2\n:0400000001020304F2\n:020000021000EC\n:02000000AABB99\n:0400000508000101ED\n:00000001FF\n",
          ":020000040000FA\n:10FFF000000102030405060708090A0B0C0D0E0F7F\n:040000031000FFF8F2\r\n:00000001FF\r\n",
          ":02000004FFFFFC\n:10FFF800000102030405060708090A0B0C0D0E0F77\n:00000001FF\n"},
         QByteArray(":0123456789ABCDEF\n")},
        {"tihex",
         {"@1000\n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n@1010\n10 11 12 13\nq\n",
          "@FFFFFFFE\r\n01 02 03 04\r\n@0\r\n05\r\nq\r\n"},
         QByteArray("@q0123456789ABCDEF \n")},
        {"hex", {"00001000 01 02\n00001002 03\n00002000 FF\nFFFFFFFF 01 02 03\n"}, QByteArray("0123456789ABCDEF \n")},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("f"));
    LoadFileFactory factory;
    uint32_t seed = 0x4c463031u;
    for (const Format &format : formats) {
        SCOPED_TRACE(format.type);
        Mutator mutator(seed++, format.special);
        for (int i = 0; i < 1000; ++i) {
            QByteArray input = mutator.next(format.seeds);
            // Even rounds keep the damaged checksum, so that its refusal is tested as well as the
            // record handling behind it.
            if (i % 2)
                input = fixChecksums(input, format.type);
            dravo::test::writeFile(path, input);
            std::unique_ptr<LoadFileInterface> file;
            try {
                // Refusing the file is a valid outcome as long as the exception carries a message.
                // Any other exception type fails the test.
                file.reset(factory.create(path, format.type));
            } catch (const HException &e) {
                EXPECT_FALSE(e.message().isEmpty());
                continue;
            }
            ASSERT_TRUE(file);
            LoadFileSections &sections = file->loadFileSections();
            // Every byte placed comes from the text: two digits each.
            ASSERT_LE(uint64_t(sections.length()), uint64_t(input.size()) / 2) << input.toStdString();
            for (const LoadFileSectionInterface *s : sections.sections()) {
                ASSERT_TRUE(s->length() == 0 || s->data(false));
                // The bytes are readable to their end (the address checker catches a short store).
                unsigned sum = 0;
                for (uint32_t k = 0; k < s->length(); ++k)
                    sum += s->data(false)[k];
                (void)sum;
            }
            AddressRanges ranges;
            sections.getSectionAddressRanges(ranges);
            // The ranges cover exactly the bytes placed.
            uint64_t covered = 0, placed = 0;
            // The end address is inclusive, hence the + 1. Widening first keeps a range over all
            // 32-bit addresses at 2^32 instead of 0.
            for (int r = 0; r < ranges.count(); ++r)
                covered += uint64_t(ranges.at(r).end()) - ranges.at(r).start() + 1;
            for (const LoadFileSectionInterface *s : sections.sections())
                placed += s->length();
            // A range reaching across unplaced addresses would make covered too large, and a lost
            // range too small.
            ASSERT_EQ(covered, placed) << input.toStdString();
            // A contiguous image is made only of sections close together (big spans would make
            // the test slow, not find more); far-apart ones must be refused.
            uint64_t low = ~uint64_t(0), high = 0;
            // The end is computed in 64 bits, so a section at the top does not wrap to a small
            // value. Without sections low stays above high, and the file must still accept
            // makeContiguous.
            for (const LoadFileSectionInterface *s : sections.sections()) {
                low = std::min<uint64_t>(low, s->address());
                high = std::max<uint64_t>(high, uint64_t(s->address()) + s->length());
            }
            // A span above 1 MiB but within the limit matches neither branch and is not tried.
            if (high > low && high - low > LoadFileInterface::maxContiguousSpan) {
                EXPECT_THROW(file->makeContiguous(0xFF), HException);
            } else if (high <= low || high - low <= (1u << 20)) {
                ASSERT_NO_THROW(file->makeContiguous(0xFF));
            }
        }
    }
}

TEST(RobustnessLoadFile, DamagedBinaryFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    LoadFileFactory factory;
    Mutator mutator(0x42494e31u);
    // The second seed needs its explicit length because it begins with a zero byte, where a plain
    // C string would end.
    const QList<QByteArray> seeds = {QByteArray(300, '\x5a'), QByteArray("\x00\x01", 2)};
    for (int i = 0; i < 300; ++i) {
        const QByteArray input = mutator.next(seeds);
        dravo::test::writeFile(path, input);
        // No handler here: binary content has no format to violate, so any exception is a failure.
        std::unique_ptr<LoadFileInterface> file(factory.create(path, "bin"));
        ASSERT_TRUE(file);
        // This leaves 256 addresses below the top, so the undamaged 300-byte seed runs 44 bytes
        // past it.
        file->setLoadAddress(0xFFFFFF00u);
        LoadFileSections &sections = file->loadFileSections();
        ASSERT_EQ(sections.length(), uint32_t(input.size()));
        ASSERT_NO_THROW(file->makeContiguous(0));
    }
}

// Bytes placed past 0xFFFFFFFF wrap to the bottom of the address space: the ranges say where
// they go, rather than one range over almost every address.
TEST(RobustnessLoadFile, SectionRunningPastTheTopWrapsItsRanges)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    dravo::test::writeFile(dir.filePath(QStringLiteral("top.bin")), QByteArray(16, '\x11'));
    dravo::test::writeFile(dir.filePath(QStringLiteral("mid.hex")), ":02100000AABB89\n:00000001FF\n");
    LoadFileFactory factory;
    auto *top = factory.create(dir.filePath(QStringLiteral("top.bin")), "bin");
    // Of the 16 bytes, 8 fill FFFFFFF8 to FFFFFFFF and 8 continue at 0 to 7. The wrapped part is
    // expected first, as the lower range.
    top->setLoadAddress(0xFFFFFFF8u);
    AddressRanges ranges;
    top->loadFileSections().getSectionAddressRanges(ranges);
    ASSERT_EQ(ranges.count(), 2);
    EXPECT_EQ(ranges.at(0).start(), 0u);
    EXPECT_EQ(ranges.at(0).end(), 7u);
    EXPECT_EQ(ranges.at(1).start(), 0xFFFFFFF8u);
    EXPECT_EQ(ranges.at(1).end(), 0xFFFFFFFFu);

    LoadFileList list;
    list.add(top, "top", true);
    list.add(factory.create(dir.filePath(QStringLiteral("mid.hex")), "ihex"), "mid", true);
    // The second file places two bytes at 1000 and 1001 hex, between the two ranges. A single
    // range from 0 to FFFFFFFF would count them as an overlap.
    EXPECT_FALSE(list.overlap());
}
