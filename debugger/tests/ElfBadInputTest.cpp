// Broken files are refused with the reader's messages, never modelled: a 64-bit host binary,
// truncations, tables and strings outside the file or over one another, a symbol table the
// reader cannot step through or name.
#include "debugger/elf/Elf.h"
#include "debugger/tests/FixtureSupport.h"
#include "foundation/HException.h"
#include "foundation/Path.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace fixtures;
using dravo::test::writeFile;

namespace {

// Turns a load into one string: the reader's message if it throws an HException, "(loaded)" if it
// does not. A test can then compare either outcome with EXPECT_EQ; an exception of another type
// passes through and fails the test.
QString loadError(const QString &path)
{
    ElfFile elf(true, true);
    try {
        elf.load(Path(path));
    } catch (const HException &e) {
        // A refused load must leave the ElfFile empty, with no header and no symbols of a
        // half-read file.
        EXPECT_EQ(elf.header, nullptr);
        EXPECT_TRUE(elf.symbolsByName.empty());
        return e.message();
    }
    return QStringLiteral("(loaded)");
}

// Overwrites four existing bytes in little-endian order, so offset + 3 must lie inside b:
// 0x12345678 becomes 78 56 34 12.
void put32(QByteArray &b, uint32_t offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[offset + i] = char(v >> (8 * i));
}
void put16(QByteArray &b, uint32_t offset, uint16_t v)
{
    b[offset] = char(v);
    b[offset + 1] = char(v >> 8);
}
uint32_t get32(const QByteArray &b, uint32_t offset)
{
    uint32_t v = 0;
    // Starts at the highest byte so that each shift makes room for the next lower one. Without the
    // uint8_t cast a byte such as 0x80 could sign-extend and set all the bits above it.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(b[offset + i]);
    return v;
}
uint16_t get16(const QByteArray &b, uint32_t offset)
{
    return uint16_t(uint8_t(b[offset]) | uint8_t(b[offset + 1]) << 8);
}

// The section header offset of the section with the given name (little-endian file).
uint32_t sectionHeader(const QByteArray &b, const char *name)
{
    // These are ELF32 header positions: 32 holds the section table offset, 48 the section count,
    // 50 the index of the name section. Each section header takes 40 bytes, with the name offset
    // at 0, type at 4, file offset at 16, size at 20 and entry size at 36.
    const uint32_t shoff = get32(b, 32);
    const uint16_t shnum = get16(b, 48);
    const uint16_t shstrndx = get16(b, 50);
    const uint32_t names = get32(b, shoff + 40 * shstrndx + 16);
    for (uint32_t i = 0; i < shnum; ++i)
        if (qstrcmp(b.constData() + names + get32(b, shoff + 40 * i), name) == 0)
            return shoff + 40 * i;
    // ADD_FAILURE marks the test as failed but does not stop it, so the caller still gets the 0
    // below.
    ADD_FAILURE() << "no section " << name;
    return 0;
}

const Fixture &program()
{
    for (const Fixture &f : elfFixtures())
        if (f.name == QLatin1String("cortex-m3-O2"))
            return f;
    throw std::runtime_error("no fixture");
}

TEST(ElfBadInputTest, BrokenTablesAndStringsAreInvalid)
{
    const QString file = build(program());
    ASSERT_FALSE(file.isEmpty());
    const QByteArray good = readAll(file);
    ASSERT_GT(good.size(), 1000);
    // The unspoiled file must load, or the refusals below would prove nothing about the spoiled
    // bytes.
    ASSERT_EQ(loadError(file), "(loaded)");

    struct Case {
        const char *name;
        std::function<void(QByteArray &)> spoil;
    };
    // Each entry edits the file in place. The wrapping offset tests 32-bit arithmetic: 0xFFFFFFF0
    // plus one 40-byte header gives 24, which looks as if it lay inside the file.
    const Case cases[] = {
        {"section table past the end", [](QByteArray &b) { put32(b, 32, uint32_t(b.size()) - 20); }},
        {"section table offset wraps", [](QByteArray &b) { put32(b, 32, 0xFFFFFFF0u); }},
        {"program table past the end", [](QByteArray &b) { put32(b, 28, uint32_t(b.size())); }},
        {"misaligned section table", [](QByteArray &b) { put32(b, 32, get32(b, 32) - 2); }},
        {"section count 0xffff", [](QByteArray &b) { put16(b, 48, 0xFFFF); }},
        {"section contents past the end",
         [](QByteArray &b) { put32(b, sectionHeader(b, ".text") + 20, uint32_t(b.size())); }},
        {"program file part past the end", [](QByteArray &b) { put32(b, get32(b, 28) + 16, 0x7FFFFFFF); }},
        {"section name offset past the name table",
         [](QByteArray &b) { put32(b, sectionHeader(b, ".text"), 0x100000); }},
        {"name table index names a non-string section",
         [](QByteArray &b) {
             const uint32_t shoff = get32(b, 32);
             // Starts at 1 because section 0 is the reserved null entry. If no section matches,
             // the bytes stay as they were and the ASSERT_NE in the loop below reports it.
             for (uint16_t i = 1; i < get16(b, 48); ++i)
                 if (get32(b, shoff + 40 * i + 4) == Elf::SHT_PROGBITS) {
                     put16(b, 50, i);
                     return;
                 }
         }},
        {"name table index past the section table", [](QByteArray &b) { put16(b, 50, get16(b, 48)); }},
        {"name table index 0x7fff", [](QByteArray &b) { put16(b, 50, 0x7FFF); }},
        {"symbol table entry size 0", [](QByteArray &b) { put32(b, sectionHeader(b, ".symtab") + 36, 0); }},
        {"symbol table entry size below 16", [](QByteArray &b) { put32(b, sectionHeader(b, ".symtab") + 36, 8); }},
        {"symbol table without string table",
         [](QByteArray &b) {
             const uint32_t sh = sectionHeader(b, ".strtab");
             const uint32_t names = get32(b, get32(b, 32) + 40 * get16(b, 50) + 16);
             b[names + get32(b, sh) + 7] = 'X'; // ".strtab" -> ".strtaX"
         }},
        {"symbol name offset past the string table",
         [](QByteArray &b) { put32(b, get32(b, sectionHeader(b, ".symtab") + 16) + 16, 0x7FFFFFF0); }},
        {"string table without a final zero",
         [](QByteArray &b) {
             // File offset plus size minus one is the table's last byte; once it is not zero, the
             // last string has no end inside the table.
             const uint32_t sh = sectionHeader(b, ".strtab");
             b[get32(b, sh + 16) + get32(b, sh + 20) - 1] = 'z';
         }},
        {"program table over the section table",
         [](QByteArray &b) {
             put32(b, 28, get32(b, 32));
             // A single 32-byte program header fits within the first 40-byte section header, so
             // the table stays inside the file and the overlap remains as the reason to refuse it.
             put16(b, 44, 1);
         }},
        {"section name table over the section table",
         [](QByteArray &b) {
             // Here names is the position of the name section's header, not of its contents. The
             // two writes below make its contents cover exactly the section table.
             const uint32_t names = get32(b, 32) + 40 * get16(b, 50);
             put32(b, names + 16, get32(b, 32));
             put32(b, names + 20, 40u * get16(b, 48));
         }},
        {"64-bit class byte", [](QByteArray &b) { b[4] = 2; }},
        {"magic", [](QByteArray &b) { b[1] = 'e'; }},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The copy shares its data with good until the first write detaches it, so every case
        // starts from the intact file.
        QByteArray bytes = good;
        c.spoil(bytes);
        ASSERT_NE(bytes, good);
        const QString path = dir.filePath("broken.elf");
        writeFile(path, bytes);
        EXPECT_EQ(loadError(path), "invalid ELF file: " + path);
    }
}

// e_shstrndx 0 means no name table even when section 0 is a string table: the sections then
// have no names, and a symbol table the reader did not check is never read.
TEST(ElfBadInputTest, NameTableIndexZeroNamesNothing)
{
    const QString file = build(program());
    ASSERT_FALSE(file.isEmpty());
    QByteArray bytes = readAll(file);
    const uint32_t shoff = get32(bytes, 32);
    const uint32_t names = shoff + 40 * get16(bytes, 50);
    // Must be looked up while the name table index is still set, since sectionHeader finds .symtab
    // through it.
    const uint32_t symbols = get32(bytes, sectionHeader(bytes, ".symtab") + 16);
    // Section 0 gets the type, offset and size of the real name table, so a reader that took index
    // 0 literally would find valid names.
    put32(bytes, shoff + 4, Elf::SHT_STRTAB);
    put32(bytes, shoff + 16, get32(bytes, names + 16));
    put32(bytes, shoff + 20, get32(bytes, names + 20));
    put16(bytes, 50, 0);
    put32(bytes, symbols + 16, 0x7FFFFFF0); // the first symbol's name lies far outside
    QTemporaryDir dir;
    const QString path = dir.filePath("unnamed.elf");
    writeFile(path, bytes);
    ElfFile elf(true, true);
    // An exception here fails the test, so the load must succeed despite the bad symbol name.
    elf.load(Path(path));
    EXPECT_GT(elf.sectionCount(), 2);
    EXPECT_EQ(elf.getSection(QStringLiteral(".symtab")), nullptr);
    EXPECT_TRUE(elf.getSection(1)->name().isEmpty());
    EXPECT_TRUE(elf.symbolsByName.empty());
}

TEST(ElfBadInputTest, TruncatedFilesAreInvalidAtEveryCut)
{
    const QString file = build(program());
    ASSERT_FALSE(file.isEmpty());
    const QByteArray good = readAll(file);
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.elf");
    // 20 cuts: inside the magic, inside the header, then spread over the rest of the file.
    std::vector<qsizetype> cuts = {0, 3, 4, 40, 51};
    // Five cuts are given, so i runs from 1 to 15 and the last cut drops just one byte. For a file
    // of 1000 bytes the first is 52 + 947 / 15 = 115 and the last 999.
    for (int i = 1; cuts.size() < 20; ++i)
        cuts.push_back(52 + (good.size() - 53) * i / 15);
    for (qsizetype cut : cuts) {
        SCOPED_TRACE(cut);
        ASSERT_LT(cut, good.size());
        writeFile(path, good.left(cut));
        EXPECT_EQ(loadError(path), "invalid ELF file: " + path);
        // Below 52 bytes, the size of an ELF32 header, isElfFile must say no even where the magic
        // is complete, as at 4, 40 and 51. For longer cuts either answer passes.
        EXPECT_FALSE(cut < 52 && ElfFile::isElfFile(Path(path)));
    }
}

TEST(ElfBadInputTest, HostBinaryMissingAndUnreadableFiles)
{
    // Needs a host whose /bin/ls is a 64-bit ELF file.
    EXPECT_EQ(loadError("/bin/ls"), "invalid ELF file: /bin/ls");
    EXPECT_TRUE(ElfFile::isElfFile(Path("/bin/ls"))); // the magic alone decides that test
    QTemporaryDir dir;
    const QString missing = dir.filePath("none.elf");
    // A file that cannot be opened gets a different message from one with bad contents.
    EXPECT_EQ(loadError(missing), "cannot open " + missing);
    EXPECT_FALSE(ElfFile::isElfFile(Path(missing)));
}

// ASSERT_TRUE returns only from this helper, so the calling test goes on after a failed open. The
// QFile destructor flushes and closes the file before the caller loads it.
void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(ElfBadInputTest, ImageWithoutSymbolsOrNamesFindsNothing)
{
    // A bare header: no programs, no sections.
    QByteArray header(52, '\0');
    header[0] = 0x7F; header[1] = 'E'; header[2] = 'L'; header[3] = 'F';
    // Class 1 is 32-bit, data encoding 1 is little-endian and 1 is the ELF version. The table
    // offsets and counts stay zero, which the reader must accept as an empty image.
    header[4] = 1; header[5] = 1; header[6] = 1;
    QTemporaryDir dir;
    const QString path = dir.filePath("bare.elf");
    writeFileBytes(path, header);
    ElfFile elf(true, true);
    elf.load(Path(path));
    // With nothing to search, lookups by address, name or index must report no result instead of
    // throwing.
    EXPECT_EQ(elf.findSymbol(0x100u), nullptr);
    EXPECT_EQ(elf.findSymbol("main"), nullptr);
    std::vector<ElfSymbol *> out;
    EXPECT_FALSE(elf.findSymbols(0x100u, out));
    EXPECT_EQ(elf.getSection(0), nullptr);
    EXPECT_EQ(elf.findProgram(0), nullptr);
}

} // namespace
