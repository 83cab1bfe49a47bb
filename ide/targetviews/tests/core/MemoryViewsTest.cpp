// The memory, memory-usage, bit-field, processor-chooser, disassembly and ELF-listing models
// against outside tools: memory cells against gdb-multiarch reading the same program under
// qemu and against xxd, saved files against srec_cat and objcopy, segment usage against
// arm-none-eabi-size with the coverage recomputed by python, bit fields against python, dump
// lines of the ELF listing against objcopy and xxd.
#include "ide/targetviews/tests/common/Crc32Session.h"
#include "ide/targetviews/tests/common/TargetViewsSupport.h"

#include "debugger/arm/ARMDebugger.h"
#include "debugger/elf/Elf.h"
#include "debugger/elf/ElfDwarfObjectFileInterface.h"
#include "expr/FileMappings.h"
#include "foundation/HException.h"
#include "foundation/Path.h"
#include "ide/targetviews/core/BitFieldMath.h"
#include "ide/targetviews/core/DisassemblyCodeEditParser.h"
#include "ide/targetviews/core/ElfFileTypes.h"
#include "ide/targetviews/core/ElfListing.h"
#include "ide/targetviews/core/MemoryDumpTable.h"
#include "ide/targetviews/core/MemoryFileCommands.h"
#include "ide/targetviews/core/MemoryUsageModel.h"
#include "ide/targetviews/core/TargetSelectionMatches.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace {

// Target memory through the debugger, as the memory window reaches it.
struct DebuggerMemory : MemoryFileCommands::MemoryAccess
{
    explicit DebuggerMemory(ARMDebugger &d) : debugger(d) {}
    void read(unsigned address, unsigned length, unsigned char *bytes) override
    {
        ++reads;
        debugger.getMemory(QString(), address, length, bytes);
    }
    void write(unsigned address, unsigned length, const unsigned char *bytes) override
    {
        debugger.setMemory(QString(), address, length, bytes);
    }
    ARMDebugger &debugger;
    int reads = 0;
};

// The table's rows of bytes in xxd's form ("%08x: " the bytes, two blanks, the characters),
// with the characters of bytes from 0xA0 up as "?" (the window shows Latin-1 letters there,
// xxd dots).
QStringList asXxd(const MemoryDumpTable &table, const QByteArray &bytes, unsigned start)
{
    QStringList out;
    for (const MemoryDumpTable::Row &row : table.rows()) {
        QString line = row.addressText.mid(2) + QLatin1Char(':');
        for (const QString &cell : row.cells)
            line += cell;
        QString chars = row.ascii.mid(1);
        for (int i = 0; i < chars.size(); ++i)
            if (uchar(bytes[int(row.address - start) + i]) >= 0xA0)
                chars[i] = QLatin1Char('?');
        out << line + QStringLiteral("  ") + chars;
    }
    return out;
}

QStringList xxdLines(const QString &file, const QByteArray &bytes)
{
    QStringList out;
    const QList<QByteArray> lines = runChecked("xxd", {"-c", "8", "-g", "1", file}).split('\n');
    int offset = 0;
    for (const QByteArray &raw : lines) {
        if (raw.isEmpty())
            continue;
        QString line = QString::fromLatin1(raw);
        // The characters follow the 8 x 3 hex columns and the separator.
        const int charsAt = 10 + 8 * 3 + 1;
        QString chars = line.mid(charsAt);
        for (int i = 0; i < chars.size(); ++i)
            if (uchar(bytes[offset + i]) >= 0xA0)
                chars[i] = QLatin1Char('?');
        out << line.left(charsAt) + chars;
        offset += 8;
    }
    return out;
}

class MemorySession : public Crc32Session
{
protected:
    void SetUp() override
    {
        Crc32Session::SetUp();
        if (HasFatalFailure())
            return;
        session.connect();
        session.download(program);
        debugger.setTargetInterface(session.target.get());
    }
};

// 64 KiB of the program's memory shown in bytes equals xxd's dump of what gdb-multiarch reads
// from the same program under qemu; the other radixes and widths equal gdb's x command.
TEST_F(MemorySession, CellsEqualGdbAndXxd)
{
    const QString ref = dir.filePath("ref.bin");
    const unsigned at = 0x100;
    QString error;
    const QByteArray gdb = runUnderQemu(core, program,
                                        {"dump binary memory " + ref + " 0 0x10000", "x/8db 0x100", "x/8ub 0x100",
                                         "x/8ob 0x100", "x/8xb 0x100", "x/8xh 0x100", "x/4xw 0x100",
                                         "x/8dh 0x100", "x/4dw 0x100", "x/4tw 0x100", "x/8th 0x100"},
                                        error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QByteArray bytes = readFile(ref);
    ASSERT_EQ(bytes.size(), 0x10000);
    ASSERT_EQ(bytes.left(program.image.size()), program.image);
    // Past the image qemu's flash reads 0 and the simulator's erased flash 0xFF: the simulator
    // is given the bytes gdb read, image and all.
    session.target->pokeBytes(0, 0x10000, reinterpret_cast<const unsigned char *>(bytes.constData()));

    MemoryDumpTable table;
    table.formatDisplay();
    EXPECT_EQ(table.columnTitles(), QStringList({"Address", "+0", "+1", "+2", "+3", "+4", "+5", "+6", "+7", "ASCII"}));
    debugger.dumpMemory(QString(), 0, 0x10000, 1, false, &table);
    ASSERT_EQ(table.rows().size(), 0x10000u / 8);
    EXPECT_EQ(asXxd(table, bytes, 0), xxdLines(ref, bytes));

    // gdb's lines "0x100 <sym+N>:\tv\tv...", in the order of the commands.
    QList<QStringList> gdbValues;
    for (const QByteArray &raw : gdb.split('\n')) {
        const QString line = QString::fromLatin1(raw);
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (!line.startsWith(QLatin1String("0x100")) || colon < 0)
            continue;
        gdbValues << line.mid(colon + 1).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    }
    struct View
    {
        unsigned radix;
        int width;
        int count;
        int base; // gdb's output base for parsing
    };
    const View views[] = {{11, 1, 8, 10}, {10, 1, 8, 10}, {8, 1, 8, 8},  {16, 1, 8, 16}, {16, 2, 8, 16},
                          {16, 4, 4, 16}, {11, 2, 8, 10}, {11, 4, 4, 10}, {2, 4, 4, 2},  {2, 2, 8, 2}};
    ASSERT_EQ(gdbValues.size(), int(std::size(views))) << gdb.toStdString();
    for (size_t v = 0; v < std::size(views); ++v) {
        MemoryDumpTable t;
        t.setDataSize(views[v].width);
        t.setRadix(views[v].radix);
        t.formatDisplay();
        debugger.dumpMemory(QString(), at, unsigned(views[v].count * views[v].width), unsigned(views[v].width), true,
                            &t);
        QStringList ours;
        for (const MemoryDumpTable::Row &row : t.rows())
            for (const QString &cell : row.cells)
                if (!cell.isEmpty())
                    ours << cell;
        ASSERT_EQ(ours.size(), views[v].count);
        for (int i = 0; i < views[v].count; ++i) {
            const QString theirs = gdbValues[int(v)][i];
            const QString mine = ours[i].mid(1); // the leading blank
            ASSERT_EQ(mine.size(), t.valueDigits());
            if (views[v].base == 10) {
                EXPECT_EQ(mine.trimmed(), theirs) << v << ' ' << i;
            } else if (views[v].base == 16) {
                EXPECT_EQ(mine, theirs.mid(2)) << v << ' ' << i; // gdb pads hex to the width too
            } else if (views[v].base == 2) {
                EXPECT_EQ(mine, theirs) << v << ' ' << i;
            } else { // gdb's octal has a leading 0 and no padding
                EXPECT_EQ(mine.toUInt(nullptr, 8), theirs.toUInt(nullptr, 8)) << v << ' ' << i;
                EXPECT_EQ(mine.size(), 4);
            }
        }
    }
}

// The five save formats of a range read back by srec_cat and objcopy as the same bytes; a load
// of each writes them back; progress comes in pieces and a cancelled save leaves the file.
TEST_F(MemorySession, SaveAndLoadInEveryFormat)
{
    DebuggerMemory memory(debugger);
    const unsigned start = 0x100, size = 3 * MemoryFileCommands::pieceSize + 17;
    QByteArray expected(int(size), 0);
    debugger.getMemory(QString(), start, size, reinterpret_cast<unsigned char *>(expected.data()));
    ASSERT_EQ(expected.left(64), program.image.mid(int(start), 64));

    struct Oracle
    {
        const char *extension;
        QStringList convert; // %in %out; empty: no outside reader (the hex listing)
    };
    const Oracle oracles[] = {
        {"bin", {}},
        {"srec", {"srec_cat", "%in", "-offset", "-0x100", "-o", "%out", "-binary"}},
        {"hex", {"arm-none-eabi-objcopy", "-I", "ihex", "-O", "binary", "%in", "%out"}},
        {"txt", {"srec_cat", "%in", "-Texas_Instruments_TeXT", "-offset", "-0x100", "-o", "%out", "-binary"}},
        {"lst", {}},
    };
    for (const Oracle &o : oracles) {
        const QString file = MemoryFileCommands::saveFileName(dir.filePath("saved"), o.extension);
        ASSERT_EQ(file, dir.filePath("saved.") + o.extension);
        int calls = 0;
        MemoryFileCommands::save(memory, file, o.extension, start, size, [&](quint64 done, quint64 total) {
            EXPECT_EQ(total, size);
            EXPECT_LE(done, total);
            ++calls;
            return true;
        });
        EXPECT_EQ(calls, 5) << o.extension; // before, then after each of four pieces
        if (QLatin1String(o.extension) == QLatin1String("bin")) {
            EXPECT_EQ(readFile(file), expected);
        } else if (!o.convert.isEmpty()) {
            QStringList args = o.convert.mid(1);
            args.replaceInStrings("%in", file);
            args.replaceInStrings("%out", file + ".bin");
            runChecked(o.convert[0], args);
            EXPECT_EQ(readFile(file + ".bin"), expected) << o.extension;
        }
        // Load it back over a cleared range: the bytes return at the file's addresses (a binary
        // file at the window's start).
        const QByteArray zeros(int(size), 0);
        debugger.setMemory(QString(), start, size, reinterpret_cast<const unsigned char *>(zeros.constData()));
        EXPECT_EQ(MemoryFileCommands::load(memory, file, o.extension, start), size) << o.extension;
        EXPECT_EQ(MemoryFileCommands::read(memory, start, size), expected) << o.extension;
    }

    // A cancelled save leaves an existing file as it was.
    const QString kept = dir.filePath("kept.srec");
    writeFile(kept, "old");
    int pieces = 0;
    EXPECT_EQ(errorOf([&] {
                  MemoryFileCommands::save(memory, kept, "srec", start, size,
                                           [&](quint64, quint64) { return ++pieces < 3; });
              }),
              "Save cancelled");
    EXPECT_EQ(readFile(kept), "old");

    // An Intel hex file loads at its own addresses wherever the window stands.
    const QString hex = dir.filePath("at200.hex");
    MemoryFileCommands::save(memory, hex, "hex", 0x200, 16);
    const QByteArray before = MemoryFileCommands::read(memory, 0x200, 16);
    const QByteArray zeros(16, 0);
    debugger.setMemory(QString(), 0x200, 16, reinterpret_cast<const unsigned char *>(zeros.constData()));
    MemoryFileCommands::load(memory, hex, "hex", 0x4000);
    EXPECT_EQ(MemoryFileCommands::read(memory, 0x200, 16), before);
}

// A save that cannot open its file says so (it used to write nothing and report nothing), and
// the extension is added by the file-name part alone (a dotted directory used to keep a bare
// name).
TEST_F(MemorySession, SaveFailuresAndFileNames)
{
    DebuggerMemory memory(debugger);
    const QString missing = dir.filePath("no/such/dir/dump.bin");
    EXPECT_EQ(errorOf([&] { MemoryFileCommands::save(memory, missing, "bin", 0, 16); }),
              "Cannot open " + missing + " for writing");

    struct Case
    {
        const char *chosen;
        const char *extension;
        const char *expected;
    };
    const Case cases[] = {
        {"/w/my.proj/dump", "srec", "/w/my.proj/dump.srec"},
        {"/w/dump", "bin", "/w/dump.bin"},
        {"/w/dump.s19", "srec", "/w/dump.s19"},
        {"dump", "hex", "dump.hex"},
        {"", "bin", ""},
        {".bin", "bin", ""},
        {"/w/dir/", "txt", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MemoryFileCommands::saveFileName(c.chosen, c.extension), c.expected) << c.chosen;

    // An empty range saves an empty binary file.
    const QString empty = dir.filePath("empty.bin");
    MemoryFileCommands::save(memory, empty, "bin", 0x100, 0);
    EXPECT_TRUE(QFile::exists(empty));
    EXPECT_EQ(readFile(empty), QByteArray());

    const QString locked = dir.filePath("locked.bin");
    writeFile(locked, "x");
    QFile::setPermissions(locked, QFile::ReadOwner);
    if (geteuid() != 0) { // root writes anything
        EXPECT_TRUE(MemoryFileCommands::readOnly(locked));
    }
    EXPECT_FALSE(MemoryFileCommands::readOnly(dir.filePath("absent.bin")));
}

} // namespace

// The table's own rules: texts in each radix, the layout of a partial last row, change marks,
// in-place edit addresses and values, and the move arithmetic.
TEST(MemoryDumpTable, RadixWidthLayoutMarksAndMoves)
{
    struct Case
    {
        unsigned value, radix;
        int width;
        const char *text;
    };
    const Case cases[] = {
        {0x80, 11, 1, "-128"}, {0x7F, 11, 1, " 127"}, {0x80, 10, 1, " 128"}, {0xAB, 16, 1, "ab"},
        {0x5, 2, 4, "00000000000000000000000000000101"}, {0xFFFF, 11, 2, "    -1"}, {0x80000000, 11, 4, "-2147483648"},
        {0xFFFFFFFF, 10, 4, " 4294967295"}, {0xFF, 8, 1, "0377"}, {0x12, 16, 2, "0012"},
    };
    for (const Case &c : cases) {
        MemoryDumpTable t;
        t.setDataSize(c.width);
        t.setRadix(c.radix);
        t.formatDisplay();
        EXPECT_EQ(MemoryDumpTable::valueText(c.value, c.radix, c.width, t.valueDigits()), c.text) << c.text;
        unsigned back = 0;
        EXPECT_TRUE(MemoryDumpTable::parseValue(QString::fromLatin1(c.text), c.radix, c.width, back)) << c.text;
        EXPECT_EQ(back, c.value & (c.width == 4 ? 0xFFFFFFFFu : (1u << (8 * c.width)) - 1)) << c.text;
    }
    unsigned v = 0;
    EXPECT_FALSE(MemoryDumpTable::parseValue("1g", 16, 1, v));
    EXPECT_FALSE(MemoryDumpTable::parseValue("256", 10, 1, v));
    EXPECT_FALSE(MemoryDumpTable::parseValue("-129", 11, 1, v));
    EXPECT_FALSE(MemoryDumpTable::parseValue("2", 2, 1, v));

    MemoryDumpTable t;
    t.formatDisplay();
    t.update(0x1000, 8, 1, 10);
    ASSERT_EQ(t.rows().size(), 2u);
    EXPECT_EQ(t.rows()[1].addressText, "0x00001008");
    for (unsigned i = 0; i < 10; ++i)
        t.addEntry(0x1000 + i, i == 3 ? 0x41 : i);
    t.addEntry(0x100A, 7); // outside the layout: ignored
    EXPECT_EQ(t.lines(), QStringList({"0x00001000 00 01 02 41 04 05 06 07 | ...A....", "0x00001008 08 09 | .."}));
    EXPECT_FALSE(t.rows()[0].changed[3]); // the first value never counts as changed
    t.update(0x1000, 8, 1, 10);
    for (unsigned i = 0; i < 10; ++i)
        t.addEntry(0x1000 + i, i == 3 ? 0x42 : i);
    EXPECT_TRUE(t.rows()[0].changed[3]);
    EXPECT_FALSE(t.rows()[0].changed[2]);
    t.clearPreviousValues();
    t.update(0x1000, 8, 1, 10);
    t.addEntry(0x1003, 0x43);
    EXPECT_FALSE(t.rows()[0].changed[3]);

    MemoryDumpTable words;
    words.setDataSize(4);
    words.formatDisplay();
    EXPECT_EQ(words.columnTitles(), QStringList({"Address", "+0", "+4", "+8", "+c"}));
    words.update(0x2000, 8, 4, 8);
    EXPECT_EQ(words.cellAddress(0, 3), 0x2008u);
    EXPECT_EQ(words.cellAddress(1, 1), 0x2010u);

    MemoryDumpTable halves;
    halves.setDataSize(2);
    halves.formatDisplay();
    EXPECT_EQ(halves.moved(MemoryDumpTable::UpOneLine, 0x100, 64), 0xF0u);
    EXPECT_EQ(halves.moved(MemoryDumpTable::UpBySize, 0x10, 64), 0xFFFFFFD0u); // wraps
    EXPECT_EQ(halves.moved(MemoryDumpTable::DownBySize, 0x10, 64), 0x50u);

    MemoryDumpTable none;
    none.formatDisplay();
    none.update(0, 8, 1, 0);
    EXPECT_TRUE(none.rows().empty());
}

// Segment gauges of a program linked into a FLASH and a RAM segment: the sections under each
// are arm-none-eabi-size's, and the free space is what python computes from size's table with
// overlapping sections counted once.
TEST(MemoryUsage, SegmentsAndSectionsEqualSizeAndPython)
{
    QTemporaryDir dir;
    const QString c = dir.filePath("u.c"), ld = dir.filePath("u.ld"), elf = dir.filePath("u.elf");
    writeFile(c, "const char table[300] = {1};\nint counter = 5;\nchar buffer[700];\n"
                 "int main(void) { buffer[counter] = table[counter]; return buffer[3]; }\n"
                 "void _start(void) { main(); for (;;) ; }\n");
    writeFile(ld, "MEMORY { FLASH (rx) : ORIGIN = 0x0, LENGTH = 0x800\n RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 0x400 }\n"
                  "SECTIONS {\n .text : { *(.text*) } > FLASH\n .rodata : { *(.rodata*) } > FLASH\n"
                  " .data : { *(.data*) } > RAM AT > FLASH\n .bss : { *(.bss*) *(COMMON) } > RAM\n"
                  " __FLASH_segment_start__ = 0x0; __FLASH_segment_end__ = 0x800;\n"
                  " __FLASH_segment_used_end__ = LOADADDR(.data) + SIZEOF(.data);\n"
                  " __RAM_segment_start__ = 0x20000000; __RAM_segment_end__ = 0x20000400;\n"
                  " __RAM_segment_used_end__ = ADDR(.bss) + SIZEOF(.bss);\n}\n");
    runChecked("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-O1", "-nostdlib", "-T", ld, "-o", elf, c});

    ElfDwarfObjectFileInterface object(Path(elf), true);
    const std::vector<MeterItem> items = MemoryUsage::build(&object, SizeUnitDecimal);
    ASSERT_EQ(items.size(), 2u);

    // size -A: "name size addr" rows; the loaded ones are those readelf flags A.
    std::map<QString, std::pair<unsigned, unsigned>> sizeRows;
    for (const QByteArray &raw : runChecked("arm-none-eabi-size", {"-A", "-d", elf}).split('\n')) {
        const QStringList f = QString::fromLatin1(raw).simplified().split(' ');
        if (f.size() == 3 && f[0].startsWith('.'))
            sizeRows[f[0]] = {f[2].toUInt(), f[1].toUInt()};
    }
    const QByteArray sections = runChecked("arm-none-eabi-readelf", {"-SW", elf});
    const QString python = QStringLiteral(
        "import sys,re\n"
        "segs=[('FLASH',0,0x800),('RAM',0x20000000,0x400)]\n"
        "secs=[]\n"
        "for l in sys.stdin:\n"
        "  m=re.match(r'\\s*\\[\\s*\\d+\\]\\s+(\\S+)\\s+\\S+\\s+([0-9a-f]+)\\s+[0-9a-f]+\\s+([0-9a-f]+)\\s+\\S+\\s+(\\S*A\\S*)',l)\n"
        "  if m: secs.append((m.group(1),int(m.group(2),16),int(m.group(3),16)))\n"
        "for n,s,z in segs:\n"
        "  cov=set()\n"
        "  for _,a,b in secs:\n"
        "    if s<=a<s+z: cov.update(range(a,a+b))\n"
        "  print(n,z-len(cov))\n");
    QProcess py;
    py.start("python3", {"-c", python});
    py.write(sections);
    py.closeWriteChannel();
    ASSERT_TRUE(py.waitForFinished(30000));
    std::map<QString, int> freeBytes;
    for (const QByteArray &raw : py.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = raw.split(' ');
        if (f.size() == 2)
            freeBytes[QString::fromLatin1(f[0])] = f[1].toInt();
    }
    ASSERT_EQ(freeBytes.size(), 2u);

    for (const MeterItem &segment : items) {
        SCOPED_TRACE(segment.name.toStdString());
        EXPECT_EQ(segment.usageText, bSize(unsigned(freeBytes[segment.name]), SizeUnitDecimal, true) + " free of "
                                         + bSize(unsigned(segment.total), SizeUnitDecimal, true));
        for (const MeterItem &section : segment.sections) {
            const QString name = section.name.section(' ', 0, 0);
            ASSERT_TRUE(sizeRows.count(name)) << name.toStdString();
            const auto [addr, size] = sizeRows[name];
            if (!section.name.endsWith("(load image)")) {
                EXPECT_EQ(section.addressText, QString::asprintf("0x%08x", addr));
            }
            EXPECT_EQ(section.usageText, bSize(size, SizeUnitDecimal, true) + " used");
        }
    }
    EXPECT_EQ(items[0].name, "FLASH");
    EXPECT_EQ(items[1].name, "RAM");
    QStringList ram;
    for (const MeterItem &s : items[1].sections)
        ram << s.name;
    EXPECT_EQ(ram, QStringList({".data", ".bss"}));

    // Gauge parts: within the size green, beyond it red, on the larger of size and used.
    std::vector<MeterRange> r;
    MemoryUsage::addRange(r, 0x300, 0x200, 0x400);
    EXPECT_EQ(r, (std::vector<MeterRange>{{0x300, 0x100, MeterRange::Green}, {0x400, 0x100, MeterRange::Red}}));
    r.clear();
    MemoryUsage::addRange(r, 0x500, 0x10, 0x400);
    EXPECT_EQ(r, (std::vector<MeterRange>{{0x500, 0x10, MeterRange::Red}}));
}

TEST(MemoryUsage, OverfullSegmentsOverlapsAndForeignSections)
{
    SegmentInformation ram("RAM", "", 0x1000, 0x100, 0x180), rom("ROM", "", 0, 0x100, 0x40);
    SectionInformation a("a", "", 0x1000, 0x80, SectionInformation::Data),
        b("b", "", 0x1040, 0x80, SectionInformation::Data), before("x", "", 0xFFF, 4, SectionInformation::Data),
        other("y", "io", 0x1010, 4, SectionInformation::Data);
    const std::vector<MeterItem> items = MemoryUsage::build({&ram, &rom}, {&a, &b, &before, &other}, SizeUnitBinary);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, "ROM");
    EXPECT_EQ(items[0].usageText, bSize(0xC0, SizeUnitBinary, true) + " free of " + bSize(0x100, SizeUnitBinary, true));
    EXPECT_TRUE(items[0].sections.empty());
    ASSERT_EQ(items[1].sections.size(), 2u); // the section before it and the other space's are not its own
    EXPECT_EQ(items[1].usageText, bSize(0x100 - 0xC0, SizeUnitBinary, true) + " free of " + bSize(0x100, SizeUnitBinary, true));
    EXPECT_EQ(items[1].total, 0x180u);
}

// Fields of a register against python's shifts and masks.
TEST(BitFieldMath, ExtractAndInsertEqualPython)
{
    struct Case
    {
        uint64_t reg;
        unsigned offset, width, offset2, width2, field;
    };
    const Case cases[] = {{0x430, 4, 2, 10, 1, 6}, {0xDEADBEEF, 0, 12, 0, 0, 0x5}, {0x1'00000002ull, 0, 31, 0, 0, 0x7FFFFFFF},
                          {0xFFFFFFFF, 28, 4, 0, 0, 0}, {0x12345678, 8, 8, 24, 8, 0x1234}};
    QString script = "cases=[";
    for (const Case &c : cases)
        script += QStringLiteral("(%1,%2,%3,%4,%5,%6),").arg(c.reg).arg(c.offset).arg(c.width).arg(c.offset2).arg(c.width2).arg(c.field);
    script += "]\nfor r,o,w,o2,w2,f in cases:\n r&=0xffffffff\n m=(1<<w)-1; m2=(1<<w2)-1\n"
              " v=(r>>o)&m | ((((r>>o2)&m2)<<w) if w2 else 0)\n"
              " n=(r&~(m<<o)&0xffffffff)|((f&m)<<o)\n"
              " if w2: n=(n&~(m2<<o2)&0xffffffff)|(((f>>w)&m2)<<o2)\n"
              " print(v,n)\n";
    const QStringList expected = QString::fromLatin1(runChecked("python3", {"-c", script})).trimmed().split('\n');
    ASSERT_EQ(expected.size(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        EXPECT_EQ(QStringLiteral("%1 %2")
                      .arg(BitFieldMath::extract(c.reg, c.offset, c.width, c.offset2, c.width2))
                      .arg(BitFieldMath::insert(c.reg, c.offset, c.width, c.field, c.offset2, c.width2)),
                  expected[int(i)])
            << i;
    }
    EXPECT_EQ(BitFieldMath::extract(0x430, 4, 2, 10, 1), 7u);
    EXPECT_EQ(BitFieldMath::registerText(0x1'00000002ull), "0x00000002");
    EXPECT_EQ(BitFieldMath::fieldText(0xABC, 12), "0xABC");
    EXPECT_EQ(BitFieldMath::fieldText(0x1, 13), "0x0001");
    EXPECT_EQ(BitFieldMath::fieldText(0x5, 3), "0x5");
    EXPECT_EQ(BitFieldMath::accessText(3), "None");
    EXPECT_TRUE(BitFieldMath::accessText(7).isNull());
    EXPECT_EQ(BitFieldMath::accessBadge(0), QString());
    EXPECT_EQ(BitFieldMath::fieldLocation("CTRL", 4, 3), "CTRL[6:4]");
    EXPECT_FALSE(BitFieldMath::readOnUpdate(WriteOnly, false));
    EXPECT_TRUE(BitFieldMath::readOnUpdate(ReadSensitive, true));
}

// The processor chooser's rows for typed texts.
TEST(TargetSelection, FilterGroupsAndOrder)
{
    const QList<QPair<QString, QString>> items = {
        {"STM32F1", "STM32F103RB"}, {"LPC17", "LPC1768"}, {"", "Generic Cortex-M3"}, {"STM32F1", "STM32F100C8"},
        {"LPC17", "Big  Space"}, {"LPC17", "Big Space"}, {"STM32F1", ""}, {"LPC17", "LPC1768"}};
    struct Case
    {
        const char *search;
        QStringList rows; // titles in brackets
    };
    const Case cases[] = {
        {"", {" Generic Cortex-M3", "[LPC17]", " Big  Space", " Big Space", " LPC1768", " LPC1768", "[STM32F1]",
              " STM32F100C8", " STM32F103RB"}},
        {"  BIG   SPACE ", {"[LPC17]", " Big Space"}},
        {"stm32f10", {"[STM32F1]", " STM32F100C8", " STM32F103RB"}},
        {"zzz", {}},
    };
    for (const Case &c : cases) {
        QStringList rows;
        for (const TargetSelection::Row &r : TargetSelection::matches(items, c.search))
            rows << (r.title ? "[" + r.text + "]" : r.text);
        EXPECT_EQ(rows, c.rows) << c.search;
    }
    EXPECT_EQ(TargetSelection::visibleRows(25), 20);
    EXPECT_EQ(TargetSelection::visibleRows(3), 3);
}

// Colouring of disassembly lines and the location box's description.
TEST(DisassemblyText, ParserStylesAndLocationDescription)
{
    auto coloured = [](const QString &line) {
        DisassemblyCodeEditParser parser;
        std::vector<ushort> in(line.utf16(), line.utf16() + line.size());
        in.push_back(0);
        std::vector<ushort> out(4 * line.size() + 10, 0xFFFF);
        int nesting = 0;
        parser.parse(in.data(), out.data(), nesting);
        QString text;
        for (size_t i = 0; out[i]; ++i) {
            if (out[i] == CodeEditParser::SwitchMark)
                text += QStringLiteral("{%1}").arg(out[++i]);
            else
                text += QChar(out[i]);
        }
        return text;
    };
    struct Case
    {
        const char *line;
        QString expected;
    };
    const Case cases[] = {
        {"    00000100  f000 f802  bl 0x108 <main+0x4> ; x",
         "{4}    00000100{0}  f000 f802  bl 0x108 {3}<main{1}+0x4{3}>{0} ; x"},
        {"<main>:", "{3}<main>:"},
        {"---- crc.c ----", QStringLiteral("{5}") + QString(4, QChar(0x2014)) + " crc.c " + QString(4, QChar(0x2014))},
        {"    x : y", "{2}    x : y"},
        {"  int x = 1;", "{2}  int x = 1;"},
        {"    >>", "{4}    >>{0}"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(coloured(c.line), c.expected) << c.line;

    EXPECT_EQ(DisassemblyText::locationDescription(0x100, "main", 0x100), "main");
    EXPECT_EQ(DisassemblyText::locationDescription(0x110, "main", 0x100), "main + 0x10");
    EXPECT_EQ(DisassemblyText::locationDescription(0xFFFF0000, QString(), 0), "0xffff0000");
    EXPECT_EQ(DisassemblyText::addressExpression(0x80), "0x80");
}

// The ELF listing: code sections through the disassembler, the data sections as dump lines
// that equal xxd's dump of objcopy's section contents, .bss and .comment left out.
TEST(ElfListing, SectionsAndDumpLinesEqualObjcopyAndXxd)
{
    QTemporaryDir dir;
    const QString c = dir.filePath("l.c"), elf = dir.filePath("l.elf");
    writeFile(c, "const char text[20] = \"AB\\nCDEFGHIJKLMNOPQ\";\nint zeros[8];\nint used(int i) { return text[i] + zeros[i]; }\n");
    runChecked("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-O1", "-nostdlib", "-Wl,-e,used", "-o", elf, c});

    QStringList lines;
    FileMappings mappings;
    QStringList disassembled;
    ElfListing::generate(Path(elf), lines, mappings, [&](ElfDwarfFile *, ElfSection *s, QStringList &out, FileMappings *) {
        disassembled << s->name();
        out << "    code";
    });
    EXPECT_EQ(disassembled, QStringList{".text"});
    const qsizetype rodata = lines.indexOf("section .rodata");
    ASSERT_GE(rodata, 0) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.mid(lines.indexOf("section .text"), 3), QStringList({"section .text", "    code", ""}));
    EXPECT_FALSE(lines.contains("section .bss"));
    EXPECT_FALSE(lines.contains("section .comment"));

    const QString bin = dir.filePath("rodata.bin");
    runChecked("arm-none-eabi-objcopy", {"-O", "binary", "-j", ".rodata", elf, bin});
    const QByteArray bytes = readFile(bin);
    QStringList theirs;
    for (const QByteArray &raw : runChecked("xxd", {"-c", "16", "-g", "1", "-u", bin}).split('\n')) {
        if (raw.isEmpty())
            continue;
        const QString l = QString::fromLatin1(raw);
        // "%08x: XX XX ...  chars": our line is the hex columns padded to 16 and the characters.
        const QString hex = l.mid(9, 16 * 3).trimmed();
        const QString chars = l.mid(9 + 16 * 3 + 2);
        theirs << (" " + hex).leftJustified(48, ' ') + "  " + chars.leftJustified(16, ' ');
    }
    EXPECT_EQ(lines.mid(rodata + 1, theirs.size()), theirs);
    EXPECT_EQ(lines[rodata + 1 + theirs.size()], QString());
    // Each dump line maps to its address.
    const QString address = QString::fromLatin1(runChecked("arm-none-eabi-readelf", {"-SW", elf}));
    const QRegularExpressionMatch m = QRegularExpression("\\.rodata\\s+PROGBITS\\s+([0-9a-f]+)").match(address);
    ASSERT_TRUE(m.hasMatch());
    unsigned a = 0, len = 0;
    ASSERT_TRUE(mappings.lineNumberToPC(unsigned(rodata + 3), a, len)); // the second dump line, 1-based
    EXPECT_EQ(a, m.captured(1).toUInt(nullptr, 16) + 16);
    EXPECT_EQ(ElfListing::dumpLine(reinterpret_cast<const unsigned char *>("A\n"), 2),
              " 41 0A" + QString(14 * 3, ' ') + "  A." + QString(14, ' '));

    EXPECT_FALSE(errorOf([&] {
                     QStringList l;
                     FileMappings f;
                     ElfListing::generate(Path(c), l, f, {});
                 }).isEmpty());
}

// ELF file types with the default extensions: "o" disassembles, "elf" and "axf" also run.
TEST(ElfFileTypes, DefaultExtensionsTypesAndFilters)
{
    FileTypes types;
    const ElfFileTypes::Registration r = ElfFileTypes::registerTypes(
        types, QString::fromLatin1(ElfFileTypes::defaultObjectExtensions).split(';'),
        QString::fromLatin1(ElfFileTypes::defaultExecutableExtensions).split(';'), nullptr);
    struct Case
    {
        const char *file;
        const char *description;
        int operations;
    };
    const Case cases[] = {{"a/b.o", "ELF Object File", FileType::Disassemble},
                          {"a/b.elf", "ELF Executable File", FileType::Disassemble | FileType::Run},
                          {"a/B.AXF", "ELF Executable File", FileType::Disassemble | FileType::Run}};
    for (const Case &c : cases) {
        FileType *type = types.getFileType(Path(QString::fromLatin1(c.file)));
        ASSERT_NE(type, nullptr) << c.file;
        EXPECT_EQ(type->description(), c.description);
        EXPECT_EQ(type->operations(), c.operations);
        EXPECT_EQ(type->defaultOperation(), int(FileType::Disassemble));
    }
    EXPECT_EQ(types.getFileType(Path(QStringLiteral("a/b.a"))), nullptr);
    EXPECT_EQ(r.filterGroups, QStringList({"Object Files|o", "Elf Library Files|a", "Executable Files|elf;axf"}));
    EXPECT_EQ(r.executableFilter, "*.elf;*.axf");
    ASSERT_EQ(r.dialogFilters.size(), 3);
    EXPECT_EQ(r.dialogFilters[0], qMakePair(QStringLiteral("Elf Object Files"), QStringLiteral("*.o")));
}
