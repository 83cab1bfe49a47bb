// The load-file readers and writers against GNU binutils and srec_cat on a real ARM image.
#include "expr/loadfile/LoadFile.h"
#include "expr/loadfile/LoadFileFactory.h"
#include "foundation/HException.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

using dravo::test::readFile;
using dravo::test::ToolResult;
using dravo::test::writeFile;

// The path is fixed at build time by joining the DRAVO_BINARY_DIR string to the rest of the
// literal. LoadFileWriterOracle::SetUp checks that the program is there before a writer test
// starts.
const QString lftool = QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/lftool/lftool");

// Each call passes an empty byte array and the same 120000 to runTool, so only the program, its
// arguments and the working directory vary between calls.
ToolResult run(const QString &program, const QStringList &args, const QString &workDir = QString())
{
    return dravo::test::runTool(program, args, QByteArray(), 120000, workDir);
}

// Declares `result` in the caller's scope, so the name must be new there. ASSERT_EQ returns from
// the enclosing function on failure, which limits the macro to functions returning void. It
// expands to two statements and so needs braces around it under an if or for. The arguments go
// through __VA_ARGS__ because the preprocessor splits a braced list at its commas.
#define RUN_OK(result, program, ...)                                                        \
    const ToolResult result = run(program, __VA_ARGS__);                                   \
    ASSERT_EQ(result.exitCode, 0) << qPrintable(QString(program)) << ": " << result.err.constData()

// The common form in which a reader's sections and objdump's listing are compared. The defaulted
// comparison lets EXPECT_EQ compare whole vectors, order included.
struct Section {
    uint32_t address;
    uint32_t length;
    bool operator==(const Section &) const = default;
};

// GoogleTest uses this to print a mismatch, for example 0x8000000+0x98. std::hex stays set on a
// stream, hence the std::dec at the end.
std::ostream &operator<<(std::ostream &os, const Section &s)
{
    return os << std::hex << "0x" << s.address << "+0x" << s.length << std::dec;
}

// The .secN sections that objdump -h lists for a hex file, in its order.
std::vector<Section> objdumpSections(const ToolResult &r)
{
    std::vector<Section> out;
    // objdump -h prints index, name, size and then address. Capture 1 is therefore the length and
    // capture 2 the address, the reverse of the order in Section, and they are swapped when the
    // entry is built.
    static const QRegularExpression line(R"(^\s*\d+\s+\.sec\d+\s+([0-9a-f]+)\s+([0-9a-f]+)\s)");
    for (const QByteArray &l : r.out.split('\n')) {
        const auto m = line.match(QString::fromLatin1(l));
        if (m.hasMatch())
            out.push_back({m.captured(2).toUInt(nullptr, 16), m.captured(1).toUInt(nullptr, 16)});
    }
    return out;
}

// Returns 0 when the output has no start address line, because an empty capture converts to 0. A
// result of 0 alone does not prove that objdump printed an address.
uint32_t objdumpStart(const ToolResult &r)
{
    static const QRegularExpression line(R"(start address 0x([0-9a-f]+))");
    return line.match(QString::fromLatin1(r.out)).captured(1).toUInt(nullptr, 16);
}

// The name becomes part of file names and is the key under which image() finds an ELF file it has
// already built, so two layouts must not share one. The three addresses go to the linker
// unchanged.
struct Layout {
    const char *name;
    uint32_t text, data, extra;
};

// Three regions (code, initialised data, a constant table) and a Thumb entry.
const char imageSource[] = R"(
int counter = 5;
int table[64] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
__attribute__((section(".extra"), used)) const char extra[300] = "extra region at its own address";
static int step(int x) { return x * 3 + table[x & 63]; }
void _start(void) { for (;;) counter = step(counter) ^ extra[counter & 255]; }
)";

// All tests of a suite share one temporary directory, which is what lets an ELF file built by one
// test serve the next. Tests that need separate files must therefore choose separate names.
// LoadFileWriterOracle inherits the suite functions and the same static pointer; this works
// because GoogleTest finishes one suite before it starts another.
class LoadFileOracle : public testing::Test
{
protected:
    static void SetUpTestSuite() { dir = new QTemporaryDir; }
    static void TearDownTestSuite() { delete dir; dir = nullptr; }

    // Builds (once per layout) the ELF image and returns its path.
    static QString image(const Layout &l)
    {
        // The file's existence is the cache: a second call with the same layout name returns here
        // without compiling, whatever addresses the layout holds.
        const QString elf = dir->filePath(QString::fromLatin1(l.name) + ".elf");
        if (QFile::exists(elf))
            return elf;
        const QString src = dir->filePath("img.c");
        writeFile(src, imageSource);
        // -nostdlib leaves out the startup code, so _start in the source is the program's entry.
        // The three linker options place the regions apart from each other, which later gives
        // three sections in the hex files. Addresses are formatted in base 16 without padding, for
        // example -Ttext=0x8000000.
        const auto r = run("arm-none-eabi-gcc",
                           {"-mcpu=cortex-m3", "-mthumb", "-nostdlib", "-O1", "-o", elf, src,
                            QStringLiteral("-Wl,-Ttext=0x%1").arg(l.text, 0, 16),
                            QStringLiteral("-Wl,-Tdata=0x%1").arg(l.data, 0, 16),
                            QStringLiteral("-Wl,--section-start=.extra=0x%1").arg(l.extra, 0, 16)});
        // The function returns a value, so the fatal ASSERT macros cannot be used in it. A failed
        // compile is recorded, and the objcopy call that takes the path then stops the test.
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        return elf;
    }

    // Takes ownership of the object that the factory creates. Malformed input shows up here as an
    // HException, which is why tests of bad files wrap just this call.
    static std::unique_ptr<LoadFileInterface> read(const QString &path, const char *type)
    {
        return std::unique_ptr<LoadFileInterface>(LoadFileFactory::instance()->create(path, type));
    }

    // Keeps the reader's own order, since the comparison with objdump is meant to cover the order
    // of the sections as well as their extent.
    static std::vector<Section> sections(LoadFileInterface &file)
    {
        std::vector<Section> out;
        for (const LoadFileSectionInterface *s : file.loadFileSections().sections())
            out.push_back({s->address(), s->length()});
        return out;
    }

    // Copies the bytes, so the result stays valid whatever happens to the section afterwards.
    static QByteArray bytes(const LoadFileSectionInterface *s)
    {
        return QByteArray(reinterpret_cast<const char *>(s->data(false)), qsizetype(s->length()));
    }

    static QTemporaryDir *dir;
};
QTemporaryDir *LoadFileOracle::dir = nullptr;

// The address ranges decide which records objcopy writes. The first layout needs 32-bit addresses
// and so S3 records, the second fits in 16 bits and gets S1, and the third needs 24 bits and gets
// S2.
const Layout layouts[] = {
    {"arm", 0x08000000, 0x20000000, 0x08010000},
    {"s1", 0x100, 0x2000, 0x1000},
    {"s2", 0x1FFF0, 0x30000, 0x28000}, // code across a 64 KiB boundary, segment records below 1 MiB
};

TEST_F(LoadFileOracle, ReadersAgreeWithObjdumpAndObjcopy)
{
    for (const char *tool : {"arm-none-eabi-gcc", "arm-none-eabi-objcopy", "arm-none-eabi-objdump"})
        DRAVO_REQUIRE_TOOL(tool);
    // `bfd` is the name objcopy knows the format by and also the file suffix, `type` is the
    // factory's name for it, and `args` selects the output variant.
    struct Format { const char *name; const char *bfd; const char *type; QStringList args; };
    // The same image is cut into records of different lengths. With --srec-len=1 each record
    // carries a single data byte, so a region comes out as one section only if the reader joins
    // records whose addresses follow on.
    const Format formats[] = {
        {"srec", "srec", "srec", {"-O", "srec"}},
        {"srec-len-1", "srec", "srec", {"-O", "srec", "--srec-len=1"}},
        {"srec-len-64", "srec", "srec", {"-O", "srec", "--srec-len=64"}},
        {"srec-S3", "srec", "srec", {"-O", "srec", "--srec-forceS3"}},
        {"ihex", "ihex", "ihex", {"-O", "ihex"}},
    };
    for (const Layout &l : layouts) {
        const QString elf = image(l);
        for (const Format &f : formats) {
            SCOPED_TRACE(std::string(l.name) + " " + f.name);
            // Layout and format are both in the name, as in arm-srec-len-1.srec, so no combination
            // overwrites another's file.
            const QString hex = dir->filePath(QStringLiteral("%1-%2.%3").arg(l.name, f.name, f.bfd));
            RUN_OK(conv, "arm-none-eabi-objcopy", f.args + QStringList{elf, hex});
            RUN_OK(h, "arm-none-eabi-objdump", {"-h", hex});
            RUN_OK(fh, "arm-none-eabi-objdump", {"-f", hex});

            std::unique_ptr<LoadFileInterface> file;
            try {
                file = read(hex, f.type);
            } catch (const HException &e) {
                FAIL() << e.what();
            }
            const std::vector<Section> expected = objdumpSections(h);
            // The count is fixed at three so that two empty lists cannot pass as agreement. Text,
            // data and .extra lie apart and each forms one run.
            ASSERT_EQ(expected.size(), 3u) << h.out.constData();
            EXPECT_EQ(sections(*file), expected);
            ASSERT_TRUE(file->hasEntryPoint());
            EXPECT_EQ(file->entryPoint(), objdumpStart(fh)) << fh.out.constData();
            // Bit 0 of the entry marks Thumb code on ARM. The check makes sure that the image
            // really has it set and that the reader did not round the address to an even one.
            EXPECT_EQ(file->entryPoint() & 1, 1u);

            const auto &ours = file->loadFileSections().sections();
            // A mismatch in the section list does not end the test, so the loop is bounded both by
            // our list and by the three sections known to objcopy.
            for (qsizetype i = 0; i < ours.size() && i < 3; ++i) {
                const QString bin = dir->filePath(QStringLiteral("sec%1.bin").arg(i + 1));
                // objcopy numbers the sections of a hex file from .sec1, hence i + 1. Extracting
                // one section at a time keeps the gaps between the regions out of the binary file.
                RUN_OK(x, "arm-none-eabi-objcopy",
                       {"-I", f.bfd, "-O", "binary", "-j", QStringLiteral(".sec%1").arg(i + 1), hex, bin});
                EXPECT_EQ(bytes(ours[i]), readFile(bin)) << "section " << i + 1;
            }
        }
    }
}

TEST_F(LoadFileOracle, TIHexFromSrecCatMatchesTheSRecords)
{
    DRAVO_REQUIRE_TOOL("srec_cat");
    DRAVO_REQUIRE_TOOL("arm-none-eabi-objcopy");
    for (const Layout &l : layouts) {
        SCOPED_TRACE(l.name);
        // The -ti suffix keeps this file apart from the S-record files that the test above writes
        // for the same layout.
        const QString srec = dir->filePath(QStringLiteral("%1-ti.srec").arg(l.name));
        const QString txt = dir->filePath(QStringLiteral("%1.txt").arg(l.name));
        RUN_OK(conv, "arm-none-eabi-objcopy", {"-O", "srec", image(l), srec});
        RUN_OK(ti, "srec_cat", {srec, "-o", txt, "-Texas_Instruments_TeXT"});
        // Two of our readers are compared with each other here. The S-record side can serve as
        // reference because the test above holds it against objdump and objcopy.
        auto a = read(srec, "srec");
        auto b = read(txt, "tihex");
        // This has to be fatal: the loop below indexes b's sections with a's count.
        ASSERT_EQ(sections(*b), sections(*a));
        for (qsizetype i = 0; i < a->loadFileSections().sections().size(); ++i)
            EXPECT_EQ(bytes(b->loadFileSections().sections()[i]), bytes(a->loadFileSections().sections()[i]));
    }
}

// srec_cat counts more than 65,535 data records in an S6 record; the image reads as objcopy
// reads it.
TEST_F(LoadFileOracle, LargeSRecordImagesWithA24BitCount)
{
    DRAVO_REQUIRE_TOOL("srec_cat");
    DRAVO_REQUIRE_TOOL("objcopy");
    // At 16 bytes a record this gives 70,000 data records, more than the 65,535 that the 16-bit
    // count of an S5 record can hold.
    QByteArray image(70000 * 16, Qt::Uninitialized);
    // A fixed seed gives the same image on every run, and random content makes lost or shifted
    // records visible in the comparison.
    QRandomGenerator random(0x53365336u);
    for (char &c : image)
        c = char(random.bounded(256));
    const QString bin = dir->filePath(QStringLiteral("large.bin"));
    const QString srec = dir->filePath(QStringLiteral("large.srec"));
    const QString back = dir->filePath(QStringLiteral("large-back.bin"));
    writeFile(bin, image);
    // -obs=16 fixes the data bytes in a record, on which the count of 70,000 depends.
    RUN_OK(conv, "srec_cat", {bin, "-binary", "-offset", "0x08000000", "-o", srec, "-motorola", "-obs=16"});
    // Checks the premise of the test. Without an S6 record the rest could pass and say nothing
    // about 24-bit counts.
    ASSERT_TRUE(readFile(srec).contains("\nS6")) << "srec_cat wrote no S6 record";
    // A binary file written by objcopy starts at the lowest address, so the result has no padding
    // for 0x08000000 and can be compared with the image directly.
    RUN_OK(flat, "objcopy", {"-I", "srec", "-O", "binary", srec, back});
    ASSERT_EQ(readFile(back), image);
    auto file = read(srec, "srec");
    // One section of 0x111700 bytes is expected, since 70,000 * 16 = 1,120,000. The extra
    // parentheses keep the macro from splitting the braced list at its commas.
    ASSERT_EQ(sections(*file), (std::vector<Section>{{0x08000000, uint32_t(image.size())}}));
    EXPECT_EQ(bytes(file->loadFileSections().sections()[0]), image);
}

// Files are read in blocks: lines cut by a block's end, and errors far into the file, come out as
// they do for objcopy.
TEST_F(LoadFileOracle, ImagesOfSeveralBlocksReadWholeAndErrorsKeepTheirLine)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-objcopy");
    QByteArray image(3 << 20, Qt::Uninitialized);
    QRandomGenerator random(0x1b10c4u);
    for (char &c : image)
        c = char(random.bounded(256));
    const QString bin = dir->filePath(QStringLiteral("blocks.bin"));
    writeFile(bin, image);
    // The one string serves as objcopy's format name, as file suffix and as factory type, which
    // works because these two names are the same in all three places.
    for (const char *fmt : {"ihex", "srec"}) {
        SCOPED_TRACE(fmt);
        const QString good = dir->filePath(QStringLiteral("blocks.%1").arg(fmt));
        RUN_OK(conv, "arm-none-eabi-objcopy",
               {"-I", "binary", "-O", fmt, "--change-addresses", "0x20000000", bin, good});
        auto file = read(good, fmt);
        ASSERT_EQ(sections(*file), (std::vector<Section>{{0x20000000, uint32_t(image.size())}}));
        EXPECT_EQ(bytes(file->loadFileSections().sections()[0]), image);

        QList<QByteArray> lines = readFile(good).split('\n');
        constexpr int badLine = 150001; // past the first few blocks
        QByteArray &line = lines[badLine - 1];
        // Splitting at the line feed leaves a carriage return on the line. The last checksum digit
        // is then the last character but one, otherwise the last.
        const qsizetype at = line.endsWith('\r') ? line.size() - 2 : line.size() - 1;
        // The digit always changes and stays valid hex, so the checksum is the only thing wrong
        // with the line.
        line[at] = line[at] == '0' ? '1' : '0';
        const QString bad = dir->filePath(QStringLiteral("blocks-bad.%1").arg(fmt));
        writeFile(bad, lines.join('\n'));
        const auto theirs = run("arm-none-eabi-objcopy", {"-I", fmt, "-O", "binary", bad, dir->filePath("x.bin")});
        // objcopy must name the line too, which confirms that the damage is where the test counted
        // it.
        EXPECT_TRUE(theirs.err.contains(QByteArray(":") + QByteArray::number(badLine) + ":")) << theirs.err.constData();
        try {
            // The result is dropped at once: the checksum error has to come from creating the
            // object, not from a later request for its sections.
            read(bad, fmt);
            ADD_FAILURE() << "no error";
        } catch (const HException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("invalid checksum : line %1").arg(badLine));
        }
    }
}

TEST_F(LoadFileOracle, ChecksumErrorsNameTheSameLineAsObjcopy)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-objcopy");
    for (const char *fmt : {"srec", "ihex"}) {
        SCOPED_TRACE(fmt);
        const QString good = dir->filePath(QStringLiteral("good.%1").arg(fmt));
        RUN_OK(conv, "arm-none-eabi-objcopy", {"-O", fmt, image(layouts[0]), good});
        // Change the last checksum digit of line 3 (objcopy ends lines with CR LF).
        QList<QByteArray> lines = readFile(good).split('\n');
        QByteArray &line = lines[2];
        const qsizetype at = line.endsWith('\r') ? line.size() - 2 : line.size() - 1;
        line[at] = line[at] == '0' ? '1' : '0';
        const QString bad = dir->filePath(QStringLiteral("bad.%1").arg(fmt));
        writeFile(bad, lines.join('\n'));

        const auto theirs = run("arm-none-eabi-objcopy", {"-I", fmt, "-O", "binary", bad, dir->filePath("x.bin")});
        EXPECT_NE(theirs.exitCode, 0);
        // File name and line number are looked for separately, so the wording and the path around
        // them in objcopy's message do not matter.
        EXPECT_TRUE(theirs.err.contains("bad.") && theirs.err.contains(":3:")) << theirs.err.constData();
        try {
            read(bad, fmt);
            ADD_FAILURE() << "no error";
        } catch (const HException &e) {
            EXPECT_EQ(e.message(), "invalid checksum : line 3");
        }
    }
}

// A record that gives bytes a second time with other values: the error names the first such
// address, its two values and the record's line, as srec_cat does ("multiple 0x... values").
TEST_F(LoadFileOracle, OverlappingRecordsNameTheAddressSrecCatNames)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-objcopy");
    DRAVO_REQUIRE_TOOL("srec_cat");
    const QString good = dir->filePath(QStringLiteral("good.srec"));
    RUN_OK(conv, "arm-none-eabi-objcopy", {"-O", "srec", image(layouts[0]), good});
    QList<QByteArray> lines = readFile(good).split('\n');
    // With the carriage returns gone, the record inserted below has the same line ending as its
    // neighbours.
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    ASSERT_GT(lines.size(), 12);
    // The byte positions used below hold only for S3 records with their four address bytes.
    // layouts[0] lies high enough for objcopy to write them.
    ASSERT_TRUE(lines[5].startsWith("S3"));
    // Line 5's record again after line 10, its third data byte changed, the checksum mended.
    QByteArray copy = QByteArray::fromHex(lines[5].mid(2));
    // Byte 0 is the record's count and bytes 1 to 4 are its address, so index 6 falls in the data.
    // XOR with a nonzero value always gives a different byte, which the conflict needs.
    copy[4 + 2] = char(copy[4 + 2] ^ 0x5A);
    // An S-record checksum is the complement of the low byte of the sum over count, address and
    // data. The loop stops before the last byte, the old checksum. For 05 10 00 AA BB the sum is
    // 0x17A, its low byte 0x7A and the checksum 0x85.
    uint8_t sum = 0;
    for (qsizetype i = 0; i + 1 < copy.size(); ++i)
        sum = uint8_t(sum + uint8_t(copy[i]));
    copy[copy.size() - 1] = char(~sum);
    lines.insert(10, "S3" + copy.toHex().toUpper());
    const QString bad = dir->filePath(QStringLiteral("overlap.srec"));
    writeFile(bad, lines.join('\n'));

    const auto theirs = run("srec_cat", {bad, "-o", dir->filePath("x.bin"), "-binary"});
    EXPECT_NE(theirs.exitCode, 0);
    // srec_cat folds its messages: one line each again.
    const QString text = QString::fromLatin1(theirs.err).replace(QRegularExpression(R"(\n\s+)"), QStringLiteral(" "));
    // Capture 1 is the line number and capture 2 the message with the address and both values.
    static const QRegularExpression said(R"(: (\d+): (multiple 0x[0-9A-F]+ values \(previous = 0x[0-9A-F]+, this one = 0x[0-9A-F]+\)))");
    const QRegularExpressionMatch m = said.match(text);
    ASSERT_TRUE(m.hasMatch()) << theirs.err.constData();
    // The expected text is built from srec_cat's own words, with the line number moved to the end
    // where our messages carry it. The test thus never works out the address or the values itself.
    const QString expected = m.captured(2) + QStringLiteral(" : line ") + m.captured(1);
    EXPECT_EQ(m.captured(1), QStringLiteral("11"));
    try {
        read(bad, "srec");
        ADD_FAILURE() << "no error";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), expected);
    }
}

// What lftool writes is read back by the real tools byte for byte at the right address.
class LoadFileWriterOracle : public LoadFileOracle
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so a missing
        // lftool is reported once and clearly.
        ASSERT_TRUE(QFile::exists(lftool)) << qPrintable(lftool);
        QRandomGenerator rng(42);
        // 0x1234 is 4,660 bytes, which is 291 * 16 + 4, so a writer using 16-byte records must end
        // with a short one. The fixed seed gives each test the same payload.
        payload.resize(0x1234);
        for (char &c : payload)
            c = char(rng.bounded(256));
        in = dir->filePath("payload.bin");
        writeFile(in, payload);
    }

    // Writes the payload with lftool in the temporary directory, as file `name`.
    QString write(const char *type, const QString &name, uint32_t address, uint32_t entry)
    {
        // lftool runs inside the temporary directory and gets the bare name, so a case can decide
        // exactly which name it sees, down to one character. The returned path is complete because
        // the reading tools run elsewhere.
        const auto r = run(lftool, {"write", type, name, QStringLiteral("0x%1").arg(address, 0, 16), in,
                                    QStringLiteral("0x%1").arg(entry, 0, 16)},
                           dir->path());
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        return dir->filePath(name);
    }

    // What lftool was given to write; the tests compare it with what the other tools read back.
    QByteArray payload;
    // Full path of the file that holds the payload, usable from any working directory.
    QString in;
};

TEST_F(LoadFileWriterOracle, ObjcopyReadsOurIntelHexAndSRecords)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-objcopy");
    DRAVO_REQUIRE_TOOL("arm-none-eabi-objdump");
    struct Case { const char *type; const char *bfd; uint32_t address; uint32_t entry; const char *name; };
    // 0x0800FF00 + 0x1234 = 0x08011134, so the first case passes 0x08010000 and the upper half of
    // the address has to change inside the file. lftool's type hex is Intel HEX here, since
    // objcopy reads it as ihex.
    const Case cases[] = {
        {"hex", "ihex", 0x0800FF00, 0, "a.hex"},
        {"hex", "ihex", 0x100, 0, "b.hex"},
        // A one-character name: the header must still be a well-formed S0 record.
        {"srec", "srec", 0x08000000, 0x08000101, "c"},
        {"srec", "srec", 0x00FFFF00, 0x00FFFF01, "d.srec"}, // S2 then S3 in one file
        {"srec", "srec", 0x100, 0x12345, "e.srec"},          // S1 data, entry needs S8
        {"srec", "srec", 0x100, 0x101, "f.srec"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = write(c.type, c.name, c.address, c.entry);
        // One run prints both the section table and the start address, and the two parsers each
        // pick their lines from the same output.
        RUN_OK(h, "arm-none-eabi-objdump", {"-h", "-f", out});
        const std::vector<Section> secs = objdumpSections(h);
        ASSERT_FALSE(secs.empty()) << h.out.constData();
        // Only the first address is compared. The binary file made below covers the rest, because
        // a misplaced record would change its content or its length.
        EXPECT_EQ(secs.front().address, c.address);
        EXPECT_EQ(objdumpStart(h), c.entry);
        const QString back = dir->filePath("back.bin");
        RUN_OK(x, "arm-none-eabi-objcopy", {"-I", c.bfd, "-O", "binary", out, back});
        EXPECT_EQ(readFile(back), payload);
    }
}

TEST_F(LoadFileWriterOracle, IntelHexIsObjcopysTextAboveOneMebibyte)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-objcopy");
    // The address is above 1 MiB because below it objcopy writes segment records (type 02) in
    // place of linear address records (type 04).
    const uint32_t address = 0x0800FF00; // crosses a 64 KiB boundary
    const QString ours = write("hex", "ours.hex", address, 0);
    const QString theirs = dir->filePath("theirs.hex");
    RUN_OK(x, "arm-none-eabi-objcopy",
           {"-I", "binary", "-O", "ihex", "--change-addresses", QStringLiteral("0x%1").arg(address, 0, 16), in, theirs});
    // Start address records, types 03 and 05 with four data bytes, and carriage returns are taken
    // out on both sides, so the comparison covers the data, address and end records. The text is
    // passed by value since replace() changes it in place.
    auto normalise = [](QByteArray text) {
        QList<QByteArray> keep;
        for (const QByteArray &line : text.replace("\r", "").split('\n'))
            if (!line.startsWith(":04000003") && !line.startsWith(":04000005"))
                keep.append(line);
        return keep.join('\n');
    };
    EXPECT_EQ(normalise(readFile(ours)).toStdString(), normalise(readFile(theirs)).toStdString());
}

TEST_F(LoadFileWriterOracle, SrecCatReadsOurTektronixAndTIHex)
{
    DRAVO_REQUIRE_TOOL("srec_cat");
    struct Case { const char *type; const char *format; uint32_t address; };
    const Case cases[] = {
        {"tek", "-Tektronix_Extended", 0x08000000},
        {"tek", "-Tektronix_Extended", 0x0},
        {"txt", "-Texas_Instruments_TeXT", 0x08000000}, // needs all address digits
        {"txt", "-Texas_Instruments_TeXT", 0x1234},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.address));
        // Both cases of a type write the same file name; each is read back before the next
        // overwrites it.
        const QString out = write(c.type, QStringLiteral("out.%1").arg(c.type), c.address, c.address + 1);
        const QString back = dir->filePath("back.bin");
        // The negative offset moves the data down to address 0. srec_cat's binary output begins at
        // address 0, so without it the file would start with a gap as long as the load address.
        RUN_OK(x, "srec_cat", {out, c.format, "-offset", QStringLiteral("-0x%1").arg(c.address, 0, 16), "-o",
                               back, "-Binary"});
        EXPECT_EQ(readFile(back), payload);
        if (QByteArray(c.type) == "txt") {
            // srec_cat writes the same text for the same bytes.
            const QString theirs = dir->filePath("theirs.txt");
            RUN_OK(t, "srec_cat", {in, "-Binary", "-offset", QStringLiteral("0x%1").arg(c.address, 0, 16), "-o",
                                   theirs, "-Texas_Instruments_TeXT"});
            EXPECT_EQ(readFile(out).toStdString(), readFile(theirs).toStdString());
        }
    }
    // srec_cat does check Tektronix checksums: a changed checksum digit is refused.
    const QString out = write("tek", "bad.tek", 0x08000000, 0);
    QByteArray text = readFile(out);
    // An extended Tektronix record starts with a percent sign, two length digits and a type digit,
    // so index 4 is the first of the two checksum digits.
    text[4] = text[4] == '0' ? '1' : '0';
    writeFile(out, text);
    EXPECT_NE(run("srec_cat", {out, "-Tektronix_Extended", "-o", dir->filePath("x.bin"), "-Binary"}).exitCode, 0);
}

TEST_F(LoadFileWriterOracle, BinaryAndHexListingRoundTripThroughLftool)
{
    DRAVO_REQUIRE_TOOL("cmp");
    const QString bin = write("bin", "out.bin", 0x20000000, 0);
    // cmp exits with 0 only if both files have the same bytes and the same length.
    EXPECT_EQ(run("cmp", {in, bin}).exitCode, 0);

    const QString lst = write("lst", "out.lst", 0x20000010, 0);
    // lftool dump leaves sec0.bin in its working directory, so it gets one of its own.
    const QString work = dir->filePath("dump");
    QDir().mkpath(work);
    const auto r = run(lftool, {"dump", lst}, work);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // The dump prints address and length in hex, eight digits each: the 0x1234 payload bytes at
    // 0x20000010.
    EXPECT_EQ(r.out, "20000010 00001234\nentry none\n");
    EXPECT_EQ(run("cmp", {in, work + "/sec0.bin"}).exitCode, 0);

    // A raw binary file holds no address, so type and address are given on the command line, and
    // 0x400 appears in the output in place of the 0x20000000 used for writing.
    const auto b = run(lftool, {"dump", bin, "bin", "0x400"}, work);
    EXPECT_EQ(b.out, "00000400 00001234\nentry none\n");
    const auto bad = run(lftool, {"dump", dir->filePath("missing.hex")}, work);
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains("cannot open")) << bad.err.constData();
}

} // namespace
