/*
 * Feeds short literal files to the load-file readers through the factory and compares the outcome
 * with an expected string. Valid input is reduced by describe() to one line of sections and entry
 * point, while bad input is reduced by error() to the exception's message. Both go through the
 * fixture's read(), which writes the text to a single file name and overwrites it each time. An
 * object whose sections are loaded later therefore sees whatever that file holds by then. The last
 * tests rely on this: they change the address, invalidate the sections or remove the file and look
 * at what is read again.
 */
#include "expr/loadfile/LoadFileFactory.h"
#include "expr/loadfile/LoadFileReaders.h"
#include "foundation/HException.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>

namespace {

using dravo::test::writeFile;

// "ADDR:LEN bytes..." per section, then "entry X" when there is one.
std::string describe(LoadFileInterface &file)
{
    std::string s;
    // Each piece fits with room to spare: the longest, two eight-digit numbers and a colon, takes
    // 17 characters and the terminator.
    char buf[32];
    for (const LoadFileSectionInterface *sec : file.loadFileSections().sections()) {
        std::snprintf(buf, sizeof buf, "%X:%X", unsigned(sec->address()), unsigned(sec->length()));
        s += buf;
        // At most four bytes of a section are shown; the length printed before them still covers
        // the whole section. Two bytes at 0x1000 give "1000:2 AA BB; ".
        for (uint32_t i = 0; i < sec->length() && i < 4; ++i) {
            std::snprintf(buf, sizeof buf, " %02X", sec->data(false)[i]);
            s += buf;
        }
        s += "; ";
    }
    // Without an entry point the text ends in "; ", which is why many expected strings do too.
    if (file.hasEntryPoint()) {
        std::snprintf(buf, sizeof buf, "entry %X", unsigned(file.entryPoint()));
        s += buf;
    }
    return s;
}

// Unlike a suite-wide directory, this one is a plain member, so each test starts with an empty
// directory and a factory of its own.
class LoadFileReaders : public testing::Test
{
protected:
    std::unique_ptr<LoadFileInterface> read(const char *type, const QByteArray &text)
    {
        const QString path = dir.filePath("f");
        writeFile(path, text);
        // Parsing errors leave through this call as an HException; the caller owns the object
        // otherwise.
        return std::unique_ptr<LoadFileInterface>(factory.create(path, type));
    }
    // Turns the outcome into text, so that input accepted by mistake shows up as a plain mismatch
    // against "no error".
    QString error(const char *type, const QByteArray &text)
    {
        try {
            read(type, text);
        } catch (const HException &e) {
            return e.message();
        }
        return "no error";
    }

    QTemporaryDir dir;
    LoadFileFactory factory;
};

TEST_F(LoadFileReaders, FactoryTableAndDetectionBySuffix)
{
    // The order is part of the check, as the entries are looked up by index. Intel HEX is "ihex"
    // here, while "hex" is the plain listing.
    const char *expectedTypes[] = {"bin", "ihex", "hex", "tihex", "srec"};
    ASSERT_EQ(factory.types().size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(factory.types()[i].type, expectedTypes[i]);
    EXPECT_STREQ(factory.types()[4].patterns, "*.s19 *.srec");
    EXPECT_STREQ(factory.types()[4].description, "Motorola S-Record");

    struct Case { const char *name; const char *type; };
    // Suffixes match in all lower or all upper case, but not in the mixed case of a.Hex. The
    // suffix must end the name: .bin in a directory name does not count, while a bare .rom does.
    const Case cases[] = {
        {"a.hex", "ihex"}, {"A.HEX", "ihex"}, {"a.Hex", nullptr}, {"x.s19", "srec"}, {"x.SREC", "srec"},
        {".rom", "bin"}, {"dir.bin/file", nullptr}, {"p.lst", "hex"}, {"t.TXT", "tihex"}, {"elf", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const char *t = factory.detect(c.name);
        // A null result is turned into the word null first, because a std::string must not be
        // built from a null pointer.
        EXPECT_EQ(t ? std::string(t) : "null", c.type ? std::string(c.type) : "null");
    }
    // An unknown type gives a null pointer, not an exception, so callers must check for it.
    EXPECT_EQ(factory.create("whatever", "elf"), nullptr);
}

TEST_F(LoadFileReaders, AsciiHexBytesAdvanceAndSum)
{
    const char *text = "a5Fz";
    const char *p = text;
    // The sum wraps at eight bits: 0x60 + 0xA5 = 0x105, which leaves 0x05.
    uint8_t sum = 0x60;
    EXPECT_EQ(getAsciiHexByte(p, &sum), 0xA5);
    EXPECT_EQ(sum, 0x05);
    // A null sum pointer is allowed and means that nothing is added up. The F is a valid digit and
    // the z after it is not, yet both are consumed.
    EXPECT_THROW(getAsciiHexByte(p, nullptr), HException);
    EXPECT_EQ(p, text + 4); // past the failing character too
}

// A record extends the section being filled only if it starts right at that section's end. In the
// first case 0x1000 and 0x1010 join to 0x20 bytes and 0x2000 opens a second section. The record at
// 0x1020 would continue the first one but gets a section of its own, because the current one is
// now at 0x2000. Sections therefore keep file order, not address order.
TEST_F(LoadFileReaders, SectionsFollowOnOnlyFromTheCurrentSection)
{
    struct Case { const char *name; const char *type; const char *text; std::string expected; };
    // In the Intel HEX case with both address records, the segment is added to the linear base and
    // does not replace it: 0x08000000 + (0x1000 << 4) = 0x08010000. An entry point is expected
    // only where the text has a record for it.
    const Case cases[] = {
        {"srec runs", "srec",
         "S00600004844521B\n"
         "S11310000102030405060708090A0B0C0D0E0F1054\n"
         "S11310101112131415161718191A1B1C1D1E1F2044\n"
         "S113200000000000000000000000000000000000CC\n"
         "S113102000000000000000000000000000000000BC\n"
         "S5030004F8\n"
         "S9031001EB\n",
         "1000:20 01 02 03 04; 2000:10 00 00 00 00; 1020:10 00 00 00 00; entry 1001"},
        {"srec S3 and S7", "srec", "S30908000000AABBCCDDE0\nS70508000101F0\n", "8000000:4 AA BB CC DD; entry 8000101"},
        {"srec S2 and S8", "srec", "S20601234501028D\nS80401234592\n", "12345:2 01 02; entry 12345"},
        // A section that ends at 4 GiB is not continued at address 0.
        {"srec at the top", "srec", "S309FFFFFFFC01020304F3\nS3090000000005060708DC\n",
         "FFFFFFFC:4 01 02 03 04; 0:4 05 06 07 08; "},
        {"srec without termination", "srec", "S1051000AABB85\n", "1000:2 AA BB; "},
        {"srec CR LF", "srec", "S1051000AABB85\r\nS9030000FC\r\n", "1000:2 AA BB; entry 0"},
        {"ihex linear then segment", "ihex",
         ":020000040800F2\n"
         ":0400000001020304F2\n"
         ":020000021000EC\n"
         ":02000000AABB99\n"
         ":0400000508000101ED\n"
         ":00000001FF\n",
         "8000000:4 01 02 03 04; 8010000:2 AA BB; entry 8000101"},
        // Start segment address CS:IP = 1000:FFF8 is the real-mode address 0x1FFF8.
        {"ihex start segment", "ihex", ":040000031000FFF8F2\n:00000001FF\n", "entry 1FFF8"},
        {"ihex ignores lines after the end", "ihex", ":02100000AABB89\n:00000001FF\ngarbage\n", "1000:2 AA BB; "},
        {"ihex CR LF", "ihex", ":02100000AABB89\r\n:00000001FF\r\n", "1000:2 AA BB; "},
        {"ti-txt", "tihex",
         "@1000\n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n@1010\n"
         "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F\nq\n",
         "1000:20 00 01 02 03; "},
        {"ti-txt CR LF and 32-bit address", "tihex", "@08000000\r\n01 02 03\r\n04\r\nq\r\n", "8000000:4 01 02 03 04; "},
        {"ti-txt stops at q", "tihex", "@10\n01\nq\nnot read\n", "10:1 01; "},
        {"hex listing", "hex", "00001000 01 02\n00001002 03\n00002000 FF\n", "1000:3 01 02 03; 2000:1 FF; "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            auto file = read(c.type, c.text);
            ASSERT_TRUE(file);
            // Text formats carry their addresses in the file, in contrast to the binary reader
            // tested further down.
            EXPECT_TRUE(file->hasLoadAddress());
            EXPECT_EQ(describe(*file), c.expected);
        } catch (const HException &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST_F(LoadFileReaders, ErrorsNameTheLine)
{
    struct Case { const char *type; const char *text; const char *expected; };
    const Case cases[] = {
        {"srec", "S1051000AABB85\nS1051002AABB83\nS1051004AABB00\n", "invalid checksum : line 3"},
        {"srec", "S1051000AABB85\n\n", "no leading 'S' character : line 2"},
        {"srec", "S1051000AABB85\nS5030002FA\n", "incorrect data record count : line 2"},
        {"srec", "S1051000AABB\n", "invalid ASCII encoded byte : line 1"},
        {"srec", "S", "invalid ASCII encoded byte : line 1"},
        // A byte given twice with two values (the same value twice is no conflict).
        {"srec", "S1051000AABB85\nS1051000AABB85\nS1051001CCDD40\n",
         "multiple 0x00001001 values (previous = 0xBB, this one = 0xCC) : line 3"},
        {"ihex", ":02100000AABB89\n:02100100CCDD44\n:00000001FF\n",
         "multiple 0x00001001 values (previous = 0xBB, this one = 0xCC) : line 2"},
        {"ihex", ":02100000AABB89\n", "invalid end of file in hex file : line 2"},
        {"ihex", ":02100000AABB88\n", "invalid checksum : line 1"},
        {"ihex", "02100000AABB89\n", "missing record mark in hex file : line 1"},
        {"ihex", ":0210", "invalid ASCII encoded byte : line 1"},
        {"tihex", "@1000\n01 02\n", "unexpected end of file : line 3"},
        {"tihex", "@1000\n\r\n", "invalid ASCII encoded byte : line 2"},
        {"tihex", "@10G0\nq\n", "invalid address : line 1"},
        {"hex", "00001000-01 02\n", "invalid seperator : line 1"},
        {"hex", "000010\n", "invalid address : line 1"},
        {"hex", "0000100X 01\n", "invalid ASCII encoded byte : line 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(error(c.type, c.text).toStdString(), c.expected);
    }
    // A file that cannot be opened gives the same message for all five types, with the path and no
    // line number.
    const QString missing = dir.filePath("missing.hex");
    for (const char *type : {"bin", "ihex", "srec", "tihex", "hex"}) {
        try {
            std::unique_ptr<LoadFileInterface>(factory.create(missing, type));
            ADD_FAILURE() << type;
        } catch (const HException &e) {
            EXPECT_EQ(e.message(), "cannot open " + missing);
        }
    }
}

// A zero byte inside a line is an error of that line in every text format, never the end of
// the line's data.
TEST_F(LoadFileReaders, ZeroBytesAreReportedWithTheirLine)
{
    // '~' stands for the zero byte in these texts.
    struct Case { const char *type; const char *text; };
    const Case cases[] = {
        {"tihex", "@1000\n01 02~ 03 04\nq\n"},
        {"tihex", "@1000\n01~02 03\nq\n"},
        {"hex", "00001000 01\n00001001 02 03~ 04\n"},
        {"srec", "S1051000AABB85\nS1051002AA~BB83\n"},
        {"ihex", ":02100000AABB89\n:0210~0200AABB87\n:00000001FF\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // The replacement comes after construction because building a QByteArray from a C string
        // stops at the first zero byte.
        const QByteArray text = QByteArray(c.text).replace('~', '\0');
        ASSERT_TRUE(text.contains('\0'));
        EXPECT_EQ(error(c.type, text).toStdString(), "invalid ASCII encoded byte : line 2");
    }
}

// The record count is 16 bits in S5 and 24 bits in S6.
TEST_F(LoadFileReaders, RecordCountsOfBothSizes)
{
    // Both files hold one data record and differ only in how the count is stored: 0001 in S5 and
    // 000001 in S6. A wrong S6 count must be refused just like a wrong S5 count.
    EXPECT_EQ(describe(*read("srec", "S1051000AABB85\nS5030001FB\nS9030000FC\n")), "1000:2 AA BB; entry 0");
    EXPECT_EQ(describe(*read("srec", "S1051000AABB85\nS604000001FA\nS9030000FC\n")), "1000:2 AA BB; entry 0");
    EXPECT_EQ(error("srec", "S1051000AABB85\nS604000002F9\n").toStdString(), "incorrect data record count : line 2");
}

TEST_F(LoadFileReaders, LongLinesAreReadInPieces)
{
    // A 64-character TI-TXT data line is two pieces of the 64-byte line buffer: 21 bytes, then
    // the rest as a data line of its own. Errors then count pieces.
    QByteArray line;
    // Starting at 0x10 gives every byte two digits, so each takes three characters with its
    // separator and the line has 90 in all. The first piece holds 63 of them, 21 bytes, and the
    // second the other 9 bytes.
    for (int i = 0; i < 30; ++i)
        line += QByteArray::number(i + 0x10, 16).toUpper() + (i < 29 ? " " : "\n");
    auto file = read("tihex", "@0\n" + line + "q\n");
    // 0x1E is 30 bytes in one section, so the cut between the pieces loses nothing and opens no
    // new section.
    EXPECT_EQ(describe(*file), "0:1E 10 11 12 13; ");
    EXPECT_EQ(error("tihex", "@0\n" + line + "zz\nq\n").toStdString(), "invalid ASCII encoded byte : line 4");
}

TEST_F(LoadFileReaders, BinaryFilesTakeTheirAddressFromOutside)
{
    auto file = read("bin", QByteArray("\x01\x02\x03", 3));
    // Raw bytes carry no address, so the section starts at 0 until one is set.
    EXPECT_FALSE(file->hasLoadAddress());
    EXPECT_EQ(describe(*file), "0:3 01 02 03; ");
    file->setLoadAddress(0x08000000);
    // A new address drops the loaded section, and the next request for sections, inside
    // describe(), loads it again at that address.
    EXPECT_FALSE(file->isLoaded());
    EXPECT_EQ(describe(*file), "8000000:3 01 02 03; ");
    EXPECT_STREQ(file->loadFileSections().sections()[0]->name(), "data");
    const LoadFileSectionInterface *before = file->loadFileSections().sections()[0];
    // Setting the address it already has must change nothing. The same pointer shows that the
    // section was kept and that pointers to it stay valid.
    file->setLoadAddress(0x08000000);
    EXPECT_EQ(file->loadFileSections().sections()[0], before);

    auto empty = read("bin", QByteArray());
    empty->setLoadAddress(0x100);
    // An empty file still yields one section, of length 0, at the address that was set.
    EXPECT_EQ(describe(*empty), "100:0; ");

    // Large files are read into mapped memory: every byte arrives, to the last odd one.
    QByteArray large(3 * 1024 * 1024 + 5, Qt::Uninitialized);
    // i * 7 alone repeats every 256 bytes. Mixing in i >> 12 changes the pattern from one 4 KiB
    // block to the next, so a block put in its neighbour's place is noticed.
    for (int i = 0; i < large.size(); ++i)
        large[i] = char((i * 7) ^ (i >> 12));
    auto big = read("bin", large);
    const LoadFileSectionInterface *section = big->loadFileSections().sections()[0];
    ASSERT_EQ(section->length(), uint32_t(large.size()));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of data.
    EXPECT_TRUE(QByteArray(reinterpret_cast<const char *>(section->data(false)), large.size()) == large);
}

TEST_F(LoadFileReaders, InvalidatedTextSectionsAreReadAgain)
{
    auto file = read("ihex", ":02100000AABB89\n:02200000CCDD35\n:00000001FF\n");
    // The gap is filled and both sections become one from 0x1000 to 0x2001, which is 0x1002 bytes
    // with FF after the first two.
    file->makeContiguous(0xFF);
    EXPECT_EQ(describe(*file), "1000:1002 AA BB FF FF; ");
    // The merged section exists only in memory. Once invalidated, the sections are read from the
    // file again and come back as two, so the file must still be there.
    file->invalidateLoadFileSections();
    EXPECT_EQ(describe(*file), "1000:2 AA BB; 2000:2 CC DD; ");
}

// A valid file without data records was parsed completely by the constructor: asking for its
// (no) sections must not read the file again, which may be gone or rewritten by then.
TEST_F(LoadFileReaders, FilesWithoutDataAreNotReadAgain)
{
    const struct Case {
        const char *type;
        const char *text;
    } cases[] = {
        {"ihex", ":00000001FF\n"},
        {"srec", "S0030000FC\nS9030000FC\n"},
        {"tihex", "@1000\nq\n"},
        {"hex", ""},
    };
    // Each of these files is valid and yields no sections, so an empty list must not be taken as a
    // sign that loading is still to be done.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        auto file = read(c.type, c.text);
        // With the file gone, a second read would throw the "cannot open" error, so the check
        // below passes only if the first result is used.
        ASSERT_TRUE(QFile::remove(dir.filePath("f")));
        EXPECT_NO_THROW(EXPECT_TRUE(file->loadFileSections().sections().isEmpty()));
    }
}

} // namespace
