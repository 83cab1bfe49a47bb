#include "expr/loadfile/CodeBuffer.h"
#include "expr/loadfile/LoadFileFactory.h"
#include "expr/loadfile/LoadFileReaders.h"
#include "foundation/HException.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using dravo::test::readFile;

// One block of bytes at an address; the writer is fed in the documented order.
struct Block { uint32_t address; std::vector<uint8_t> bytes; };

std::vector<uint8_t> counting(size_t n, uint8_t first = 0)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(first + i);
    return v;
}

class LoadFileWriters : public testing::Test
{
protected:
    QByteArray write(const char *type, const std::vector<Block> &blocks, uint32_t entry = 0,
                     const QString &name = "out")
    {
        const QString path = name.startsWith(QLatin1Char('/')) ? name : dir.filePath(name);
        auto buffer = CodeBuffer::make(type, path);
        EXPECT_TRUE(buffer);
        if (!buffer)
            return {};
        for (const Block &b : blocks) {
            buffer->setAddress(b.address);
            for (uint8_t byte : b.bytes)
                buffer->addByte(byte);
        }
        buffer->endRecord(entry);
        buffer.reset();
        return readFile(path);
    }

    QTemporaryDir dir;
};

TEST_F(LoadFileWriters, IntelHexRecords)
{
    EXPECT_EQ(write("hex", {{0x08000000, {1, 2, 3, 4}}}),
              ":020000040800F2\n:0400000001020304F2\n:00000001FF\n");
    // No record straddles 64 KiB.
    EXPECT_EQ(write("hex", {{0xFFF8, counting(16)}}),
              ":08FFF8000001020304050607E5\n:020000040001F9\n:0800000008090A0B0C0D0E0F9C\n:00000001FF\n");
    // A jump starts a new record; a jump back below 64 KiB writes the extended address 0 again.
    EXPECT_EQ(write("hex", {{0x10, {0xAA}}, {0x20010, {0xBB}}, {0x30, {0xCC}}}),
              ":01001000AA45\n:020000040002F8\n:01001000BB34\n:020000040000FA\n:01003000CC03\n:00000001FF\n");
}

// Bulk appends must write what byte-by-byte appends do: records cut at 16 bytes, at 64 KiB
// boundaries (Intel hex) and at jumps; binary pages split, filled and gapped the same way,
// whatever the chunk sizes.
TEST_F(LoadFileWriters, BulkAppendsWriteWhatSingleBytesWrite)
{
    const std::vector<Block> records = {
        {0x0000FFF0, counting(70000, 3)}, {0x08000007, counting(33)}, {0xFFFFFFF0, counting(16, 9)}};
    // Binary: across pages, back into a written page, past a whole unwritten page into the
    // middle of another, and over bytes already written.
    const std::vector<Block> pages = {
        {0x20001FF0, counting(9000, 3)}, {0x20001000, counting(5)}, {0x20009003, counting(33)},
        {0x20002000, counting(4100, 0x80)}};
    const size_t chunkSizes[] = {1, 5, 16, 17, 4096, 1u << 20};
    struct Case { const char *type; const std::vector<Block> &blocks; };
    const Case cases[] = {{"hex", records}, {"srec", records}, {"lst", records},
                          {"txt", records}, {"tek", records}, {"bin", pages}};
    for (const Case &c : cases) {
        const QByteArray expected = write(c.type, c.blocks);
        for (size_t chunk : chunkSizes) {
            const QString path = dir.filePath("out"); // the S0 header holds the name
            auto buffer = CodeBuffer::make(c.type, path);
            ASSERT_TRUE(buffer);
            for (const Block &b : c.blocks) {
                buffer->setAddress(b.address);
                for (size_t i = 0; i < b.bytes.size(); i += chunk)
                    buffer->addBytes(b.bytes.data() + i, std::min(chunk, b.bytes.size() - i));
            }
            buffer->endRecord(0);
            buffer.reset();
            EXPECT_EQ(readFile(path), expected) << c.type << " in chunks of " << chunk;
        }
    }
}

TEST_F(LoadFileWriters, SRecordRecordWidthsAndTermination)
{
    struct Case { const char *name; std::vector<Block> blocks; uint32_t entry; QByteArray tail; };
    const Case cases[] = {
        {"S1 and S9", {{0xFFFF, {0x11}}}, 0x1234, "S104FFFF11EC\nS9031234B6\n"},
        {"S2 and S8", {{0x10000, {0x22}}}, 0x10000, "S20501000022D7\nS804010000FA\n"},
        {"S3 at 0xFFFFFF", {{0xFFFFFF, {0x33}}}, 0, "S30600FFFFFF33C9\nS70500000000FA\n"},
        // The entry decides too: an ARM flash address after S1 data needs S7.
        {"ARM entry", {{0x100, {0x44}}}, 0x08000101, "S104010044B6\nS70508000101F0\n"},
        {"entry above 64 KiB", {{0x100, {0x44}}}, 0x12345, "S104010044B6\nS80401234592\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray text = write("srec", c.blocks, c.entry, "o");
        EXPECT_EQ(text.mid(text.indexOf('\n') + 1), c.tail);
    }
    // The header is the standard S0: count, address 0000, the name and the checksum; a long
    // name is cut to 252 bytes so that the count stays in one byte.
    auto header = [&](const QString &name) {
        const QString path = dir.filePath(name);
        CodeBuffer::make("srec", path)->endRecord(0);
        const QByteArray text = readFile(path);
        return text.left(text.indexOf('\n'));
    };
    const QByteArray shortHeader = header("o");
    EXPECT_EQ(shortHeader.left(8), "S0" + QByteArray::number(dir.filePath("o").size() + 3, 16).toUpper() + "0000");
    EXPECT_TRUE(shortHeader.endsWith("2F6F" + QByteArray::number(uint8_t(~[&] {
        uint8_t sum = uint8_t(dir.filePath("o").size() + 3);
        for (char ch : dir.filePath("o").toLocal8Bit())
            sum = uint8_t(sum + ch);
        return sum;
    }()), 16).toUpper().rightJustified(2, '0')));
    const QByteArray longHeader = header(QString(250, 'n'));
    EXPECT_TRUE(longHeader.startsWith("S0FF0000")) << longHeader.constData();
    EXPECT_EQ(longHeader.size(), 2 + 2 + 4 + 2 * 252 + 2);
}

TEST_F(LoadFileWriters, TIHexSharesAddressLinesAndKeepsAllAddressDigits)
{
    EXPECT_EQ(write("txt", {{0x1000, counting(32)}, {0x2000, {0xEE}}}),
              "@1000\n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n"
              "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F\n@2000\nEE\nq\n");
    EXPECT_EQ(write("txt", {{0x08000000, {1}}, {0x12, {2}}}), "@8000000\n01\n@0012\n02\nq\n");
    EXPECT_EQ(write("txt", {{0xFFFFFFFF, {1}}}), "@FFFFFFFF\n01\nq\n");
}

TEST_F(LoadFileWriters, TektronixRecords)
{
    const QByteArray text = write("tek", {{0x1000, counting(16)}, {0x80000000, {0xAB}}}, 0x80000000);
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("%2A6")) << lines[0].constData();
    EXPECT_EQ(lines[0].mid(6, 5), "41000");
    EXPECT_EQ(lines[1].left(4), "%106");
    EXPECT_EQ(lines[1].mid(6, 9), "880000000");
    EXPECT_EQ(lines[2], "%0E826880000000");
    for (const QByteArray &line : lines.mid(0, 3)) {
        unsigned sum = 0;
        for (int i = 1; i < line.size(); ++i)
            if (i != 4 && i != 5)
                sum += QByteArray(1, line[i]).toUInt(nullptr, 16);
        EXPECT_EQ(line.mid(4, 2).toUInt(nullptr, 16), sum & 0xFF) << line.constData();
        EXPECT_EQ(line.mid(1, 2).toInt(nullptr, 16), line.size() - 1) << line.constData();
    }
}

TEST_F(LoadFileWriters, BinaryFillsGapsByPage)
{
    const QByteArray bin = write("bin", {{0x100, {0x11}}, {0x2100, {0x22}}});
    ASSERT_EQ(bin.size(), 0x2001);
    EXPECT_EQ(uint8_t(bin[0]), 0x11);
    EXPECT_EQ(uint8_t(bin[0x2000]), 0x22);
    EXPECT_EQ(bin.mid(1, 0xEFF), QByteArray(0xEFF, '\xFF'));
    EXPECT_EQ(bin.mid(0xF00, 0x1000), QByteArray(0x1000, '\0'));
    EXPECT_EQ(bin.mid(0x1F00, 0x100), QByteArray(0x100, '\xFF'));
    EXPECT_EQ(write("bin", {}), QByteArray());
    EXPECT_EQ(write("bin", {{0xFFFFFFFE, {1, 2}}}), QByteArray("\x01\x02", 2));
}

// What a binary image holds, worked out the plain way: the last byte written at each address,
// 0xFF for the rest of a page with a byte written, 0x00 for whole pages without one.
QByteArray binaryImage(const std::vector<Block> &blocks)
{
    std::map<uint32_t, uint8_t> bytes;
    for (const Block &b : blocks)
        for (size_t i = 0; i < b.bytes.size(); ++i)
            bytes[uint32_t(b.address + i)] = b.bytes[i];
    if (bytes.empty())
        return {};
    QByteArray image;
    for (uint64_t a = bytes.begin()->first; a <= bytes.rbegin()->first; ++a) {
        const auto at = bytes.find(uint32_t(a));
        const auto page = bytes.lower_bound(uint32_t(a & ~uint64_t(0xFFF)));
        const bool pageWritten = page != bytes.end() && page->first <= (a | 0xFFF);
        image.append(char(at != bytes.end() ? at->second : pageWritten ? 0xFF : 0x00));
    }
    return image;
}

// Bytes in rising order go straight to the file, gaps filled as they are passed; a byte below
// or over those written sends the writer back to collecting pages. Either way the image is
// the plain one, whatever the order, the gaps and the pieces the bytes come in.
TEST_F(LoadFileWriters, BinaryImageInAnyOrder)
{
    struct Case { const char *name; std::vector<Block> blocks; };
    const Case cases[] = {
        {"rising, gaps in a page, to its end, over whole pages",
         {{0x1000, counting(10)}, {0x1010, {1}}, {0x1FFF, {2}}, {0x2003, {3}}, {0x5800, counting(20)}}},
        {"a gap ending at a page start", {{0x10, counting(4)}, {0x2000, counting(4)}}},
        {"from a page start into the next", {{0x3000, counting(4096)}, {0x4000, {7}}, {0x4000 + 8, {9}}}},
        {"back below the first byte", {{0x3000, counting(100)}, {0x8000, {5}}, {0x1000, counting(3)}}},
        {"over bytes written, after a gap", {{0x100, counting(300)}, {0x3000, {1}}, {0x180, {0xEE, 0xEF}}}},
        {"into a passed whole page", {{0x0, {1}}, {0x5000, {2}}, {0x2123, {3}}}},
        {"up to the top of the address space, then below",
         {{0xFFFFE000, counting(0x2000)}, {0xFFFFFFF0, {1}}, {0xFFFFC800, {2}}}},
    };
    const size_t chunkSizes[] = {1, 7, 4096, 1u << 20};
    for (const Case &c : cases) {
        const QByteArray expected = binaryImage(c.blocks);
        for (size_t chunk : chunkSizes) {
            const QString path = dir.filePath("image.bin");
            auto buffer = CodeBuffer::make("bin", path);
            for (const Block &b : c.blocks) {
                buffer->setAddress(b.address);
                for (size_t i = 0; i < b.bytes.size(); i += chunk) {
                    const size_t n = std::min(chunk, b.bytes.size() - i);
                    if (n == 1)
                        buffer->addByte(b.bytes[i]);
                    else
                        buffer->addBytes(b.bytes.data() + i, n);
                }
            }
            buffer->endRecord(0);
            buffer.reset();
            const QByteArray got = readFile(path);
            ASSERT_EQ(got.size(), expected.size()) << c.name << ", pieces of " << chunk;
            EXPECT_TRUE(got == expected) << c.name << ", pieces of " << chunk << ": first difference at "
                                         << std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin();
        }
    }
}

// A file made again from another may skip waiting for the disk; it is still whole when it
// replaces the old one, and an abandoned one leaves the old file.
TEST_F(LoadFileWriters, UnsyncedWritesStillReplaceWhole)
{
    const QString path = dir.filePath("made.bin");
    dravo::test::writeFile(path, "old");
    {
        auto buffer = CodeBuffer::make("bin", path);
        buffer->setSyncOnCommit(false);
        buffer->setAddress(0x100);
        buffer->addBytes(counting(5000).data(), 5000);
    }
    EXPECT_EQ(readFile(path), "old");
    auto buffer = CodeBuffer::make("bin", path);
    buffer->setSyncOnCommit(false);
    buffer->setAddress(0x100);
    const std::vector<uint8_t> bytes = counting(5000);
    buffer->addBytes(bytes.data(), bytes.size());
    buffer->endRecord(0);
    EXPECT_EQ(readFile(path), QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size())));
    QDir folder(dir.path());
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), QStringList{"made.bin"}) << "no temporary is left";
}

TEST_F(LoadFileWriters, OurReadersReadWhatWeWrite)
{
    const std::vector<Block> blocks = {{0x08000000, counting(100, 7)}, {0x0800FFF0, counting(40)}, {0x20000000, {9, 8}}};
    struct Case { const char *writer; const char *reader; };
    for (const Case c : {Case{"hex", "ihex"}, Case{"srec", "srec"}, Case{"txt", "tihex"}, Case{"lst", "hex"}}) {
        SCOPED_TRACE(c.writer);
        write(c.writer, blocks, 0x08000101);
        LoadFileFactory factory;
        std::unique_ptr<LoadFileInterface> file(factory.create(dir.filePath("out"), c.reader));
        const auto &sections = file->loadFileSections().sections();
        ASSERT_EQ(sections.size(), 3);
        for (size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(sections[i]->address(), blocks[i].address);
            EXPECT_EQ(std::vector<uint8_t>(sections[i]->data(false), sections[i]->data(false) + sections[i]->length()),
                      blocks[i].bytes);
        }
        if (QByteArray(c.writer) == "srec") {
            EXPECT_EQ(file->entryPoint(), 0x08000101u);
        }
    }
}

TEST_F(LoadFileWriters, UnknownTypeAndUnwritableFile)
{
    EXPECT_EQ(CodeBuffer::make("elf", dir.filePath("x")), nullptr);
    const QString bad = dir.filePath("no/such/dir/out.hex");
    for (const char *type : {"hex", "lst", "srec", "bin", "tek", "txt"}) {
        try {
            CodeBuffer::make(type, bad);
            ADD_FAILURE() << type << ": no error";
        } catch (const HException &e) {
            EXPECT_EQ(e.message(), "cannot open " + bad + ": No such file or directory");
        }
    }
    // A save abandoned before its end leaves the old file alone.
    const QString path = dir.filePath("keep.hex");
    dravo::test::writeFile(path, "old");
    {
        auto buffer = CodeBuffer::make("hex", path);
        buffer->setAddress(0);
        buffer->addByte(1);
    }
    EXPECT_EQ(readFile(path), "old");
}

// A device that refuses every byte (as /dev/full does) is reported and stays a device; a file
// with a second link is written into, so both names see the image.
TEST_F(LoadFileWriters, DevicesAndLinkedFilesAreWrittenInPlace)
{
    QString full = dir.filePath("full");
    if (::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        full = QStringLiteral("/dev/full");
    for (const char *type : {"hex", "srec", "bin"}) {
        SCOPED_TRACE(type);
        try {
            write(type, {{0x1000, counting(64)}}, 0, full);
            ADD_FAILURE() << "no error";
        } catch (const HException &e) {
            EXPECT_EQ(e.message(), "cannot write " + full + ": No space left on device");
        }
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(full).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    const QString linked = dir.filePath("linked.bin");
    const QString other = dir.filePath("other.bin");
    dravo::test::writeFile(linked, "old");
    ASSERT_EQ(::link(QFile::encodeName(linked).constData(), QFile::encodeName(other).constData()), 0);
    EXPECT_EQ(write("bin", {{0, {1, 2, 3}}}, 0, "linked.bin"), QByteArray("\x01\x02\x03"));
    EXPECT_EQ(readFile(other), QByteArray("\x01\x02\x03"));
}

} // namespace
