#include "expr/loadfile/Crc32.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

using dravo::test::runTool;

TEST(Crc32, KnownValues)
{
    EXPECT_EQ(calc_crc32("123456789", 9), 0xFC891918u);
    EXPECT_EQ(calc_crc32("abc", 3), 0x648CBB73u);
    EXPECT_EQ(calc_crc32("", 0), 0u);
    EXPECT_EQ(calc_crc32("abc", -1), 0u);
}

// The block CRC that bzip2 stores after the block magic (bytes 10..13 of a one-block stream)
// and crcmod's crc-32-bzip2 both equal ours, for lengths that exercise every tail of the
// four-byte inner loop.
TEST(Crc32, EqualsBzip2BlockCrcAndCrcmod)
{
    DRAVO_REQUIRE_TOOL("bzip2");
    ASSERT_FALSE(dravo::test::findTool("/usr/bin/python3").isEmpty());
    const QString script = QStringLiteral(
        "import sys, crcmod.predefined\n"
        "f = crcmod.predefined.mkCrcFun('crc-32-bzip2')\n"
        "print('%08x' % f(sys.stdin.buffer.read()))\n");
    QRandomGenerator rng(20261221);
    for (int i = 0; i < 20; ++i) {
        const int length = i < 8 ? i + 1 : int(rng.bounded(1, 90000));
        QByteArray data(length, Qt::Uninitialized);
        for (char &c : data)
            c = char(rng.bounded(256));
        SCOPED_TRACE(length);
        const uint32_t ours = calc_crc32(data.constData(), int32_t(data.size()));

        const auto bz = runTool("bzip2", {"-1", "-c"}, data);
        ASSERT_EQ(bz.exitCode, 0) << bz.err.constData();
        ASSERT_GE(bz.out.size(), 14);
        EXPECT_EQ(bz.out.mid(4, 6).toHex(), "314159265359");
        EXPECT_EQ(bz.out.mid(10, 4).toHex().toUInt(nullptr, 16), ours);

        const auto py = runTool("/usr/bin/python3", {"-c", script}, data);
        ASSERT_EQ(py.exitCode, 0) << py.err.constData();
        EXPECT_EQ(py.out.trimmed().toUInt(nullptr, 16), ours);
    }
}

TEST(Crc32, UpdatesChainOverPieces)
{
    QByteArray data(1000, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    uint32_t reg = 0xFFFFFFFFu;
    for (int at = 0, step = 1; at < data.size(); at += step, step = step % 9 + 1)
        reg = crc32Update(reg, data.constData() + at, uint64_t(std::min<int>(step, int(data.size()) - at)));
    EXPECT_EQ(~reg, calc_crc32(data.constData(), int32_t(data.size())));
}

} // namespace

namespace {

// The fast form (carry-less multiplication where the processor has it) and the table form agree
// for every length around the block sizes, any register and any alignment.
TEST(Crc32, FastAndTableFormsAgree)
{
    QRandomGenerator rng(0x43524333u);
    QByteArray data(4096 + 64, Qt::Uninitialized);
    for (char &c : data)
        c = char(rng.bounded(256));
    for (uint64_t length = 0; length <= 700; ++length) {
        const int offset = int(length % 16);
        const uint32_t reg = length % 3 ? rng.generate() : 0xFFFFFFFFu;
        ASSERT_EQ(crc32Update(reg, data.constData() + offset, length),
                  crc32UpdateByTables(reg, data.constData() + offset, length))
            << "length " << length;
    }
    EXPECT_EQ(crc32Update(0, data.constData(), 4096), crc32UpdateByTables(0, data.constData(), 4096));
}

} // namespace
