// Malformed debug information: each fault gives one diagnostic line on standard output and
// costs only the unit it is in. The sections are written as assembler directives (two small
// units and their line programs) and assembled with the GNU assembler, one fault at a time.
#include "debugger/dwarf/Dwarf.h"
#include "debugger/elf/Elf.h"
#include "debugger/tests/FixtureSupport.h"
#include "foundation/Path.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace fixtures;

namespace {

// Placeholders the cases replace: @LEN1@ the first unit's length field, @VER1@ its version,
// @ABBR1@ its abbreviation offset, @CODE1@ the bytes of its first entry's code, @ACODE@ the
// first abbreviation code, @SEQ1@ the end of the first line program's sequence.
const char *const sections = R"asm(
    .section .debug_abbrev,"",%progbits
.Labbrev:
    @ACODE@
    .uleb128 0x11            @ DW_TAG_compile_unit
    .byte 1                  @ children
    .uleb128 0x03, 0x08      @ DW_AT_name, DW_FORM_string
    .uleb128 0x10, 0x17      @ DW_AT_stmt_list, DW_FORM_sec_offset
    .uleb128 0x11, 0x01      @ DW_AT_low_pc, DW_FORM_addr
    .uleb128 0x12, 0x06      @ DW_AT_high_pc, DW_FORM_data4
    .byte 0, 0
    .uleb128 2
    .uleb128 0x2e            @ DW_TAG_subprogram
    .byte 0
    .uleb128 0x03, 0x08
    .uleb128 0x11, 0x01
    .byte 0, 0
    .byte 0

    .section .debug_info,"",%progbits
.Lunit1:
    @LEN1@
.Lunit1_start:
    .2byte @VER1@
    .4byte @ABBR1@
    .byte 4
    @CODE1@
    .asciz "one.c"
    .4byte .Lline1 - .Lline
    .4byte 0x1000
    .4byte 0x20
    .uleb128 2
    .asciz "first"
    .4byte 0x1000
    .byte 0
.Lunit1_end:
.Lunit2:
    .4byte .Lunit2_end - .Lunit2_start
.Lunit2_start:
    .2byte 4
    .4byte 0
    .byte 4
    .uleb128 1
    .asciz "two.c"
    .4byte .Lline2 - .Lline
    .4byte 0x2000
    .4byte 0x20
    .uleb128 2
    .asciz "second"
    .4byte 0x2000
    .byte 0
.Lunit2_end:

    .section .debug_line,"",%progbits
.Lline:
.Lline1:
    .4byte .Lline1_end - .Lline1_start
.Lline1_start:
    .2byte 4
    .4byte .Lline1_program - .Lline1_header
.Lline1_header:
    .byte 2, 1, 1, -5, 14, 13
    .byte 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1
    .asciz "/src"
    .byte 0
    .asciz "one.c"
    .uleb128 1, 0, 0
    .byte 0
.Lline1_program:
    .byte 0, 5, 2
    .4byte 0x1000
    .byte 1                  @ copy: 0x1000 line 1
    .byte 2
    .uleb128 4               @ advance_pc 8
    .byte 3
    .sleb128 5               @ advance_line 5
    .byte 1                  @ copy: 0x1008 line 6
    @SEQ1@
    .byte 0, 1, 1            @ end_sequence
.Lline1_end:
.Lline2:
    .4byte .Lline2_end - .Lline2_start
.Lline2_start:
    .2byte 4
    .4byte .Lline2_program - .Lline2_header
.Lline2_header:
    .byte 2, 1, 1, -5, 14, 13
    .byte 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1
    .asciz "/src"
    .byte 0
    .asciz "two.c"
    .uleb128 1, 0, 0
    .byte 0
.Lline2_program:
    .byte 0, 5, 2
    .4byte 0x2000
    .byte 1
    .byte 2
    .uleb128 2
    .byte 1
    .byte 0, 1, 1
.Lline2_end:
)asm";

// A 64-bit value needs at most 10 LEB128 bytes, since 9 of them carry 63 bits. Here 19 bytes with
// the continuation bit set and a final 0x01 make an encoding that is twice that long yet properly
// terminated, so only its length is at fault.
QString leb128Of20Bytes()
{
    return ".byte " + QString("0x80, ").repeated(19) + "0x01";
}

// Plain values copied out of the reader, so the checks can run after the ElfFile and DwarfFile in
// loadAssembled are gone.
struct Result {
    QString output;
    int units = 0;
    // Can be lower than units: a unit whose first entry cannot be read stays in the list with no
    // entries.
    int unitsWithEntries = 0;
    std::vector<std::pair<unsigned long, int>> rows;
};

// Writes debug.s and debug.o into dir, which the caller keeps so that it can build the path the
// diagnostics start with. If the assembler fails, the test is marked failed and an empty Result
// comes back; EXPECT is used because ASSERT cannot return from a function with a value.
Result loadAssembled(const QString &text, QTemporaryDir &dir)
{
    Result result;
    const QString source = dir.filePath("debug.s");
    const QString object = dir.filePath("debug.o");
    dravo::test::writeFile(source, text.toLatin1());
    const Run r = run("arm-none-eabi-as", {source, "-o", object});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    if (r.exitCode != 0)
        return result;
    ElfFile elf(true, true);
    elf.load(Path(object));
    DwarfFile dwarf(elf.endian());
    // Capture starts after the ELF file is loaded, so only what the DWARF reader prints is
    // counted. It has to stay open across the getfirst calls, whose diagnostics belong to the
    // result too. GoogleTest allows one stderr capture at a time, so nothing may return before
    // GetCapturedStderr ends it.
    testing::internal::CaptureStderr();
    dwarf.loadDebugInformation(&elf, 0);
    for (DwarfCompilationUnit *u : dwarf.units) {
        u->getfirst();
        result.unitsWithEntries += u->entries.empty() ? 0 : 1;
    }
    result.output = QString::fromStdString(testing::internal::GetCapturedStderr());
    result.units = int(dwarf.units.size());
    for (const AddressInfo *row : dwarf.sourceAddressMap.rows())
        result.rows.emplace_back(row->address, row->line);
    return result;
}

TEST(DwarfBadInputTest, EachFaultCostsItsUnitAndOneLine)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-as");
    struct Case {
        const char *name;
        // Holds just the placeholders that differ from the defaults in the loop below.
        std::map<QString, QString> replace;
        // Compared as a prefix, so a message may stop before a number that depends on the
        // assembled layout, as after "(size 0x".
        const char *message; // the diagnostic after the file name; null: none
        int units, unitsWithEntries;
        std::vector<std::pair<unsigned long, int>> rows;
        int lines = 1; // diagnostic lines: one per unit the fault touches
    };
    const std::vector<std::pair<unsigned long, int>> both = {{0x1000, 1}, {0x1008, 6}, {0x2000, 1}, {0x2004, 1}};
    const std::vector<std::pair<unsigned long, int>> second = {{0x2000, 1}, {0x2004, 1}};
    // A bad length loses both units, because the second is found through the first one's length.
    // Entry offset 0xb is the unit header's size: 4 + 2 + 4 + 1 bytes. Faults in a line program
    // keep the unit and its entries but drop all its rows, even those before the fault. The
    // backwards case sets 0x1004 after a row at 0x1008. The overrun declares 9 bytes where only 8
    // remain: the opcode, 4 address bytes and the 3 of end_sequence.
    const Case cases[] = {
        {"well formed", {}, nullptr, 2, 2, both},
        {"unit length past the section", {{"@LEN1@", ".4byte 0x1000"}},
         "unit at offset 0x0: length 0x1000 runs past the end of .debug_info (size 0x", 0, 0, {}},
        {"unsupported version", {{"@VER1@", "6"}}, "unit at offset 0x0: DWARF version 6 is not read; unit skipped",
         1, 1, second},
        {"abbreviation offset past .debug_abbrev", {{"@ABBR1@", "0x400"}},
         "unit at offset 0x0: abbreviation offset 0x400 past the end of .debug_abbrev (size 0x", 1, 1, second},
        {"64-bit unit", {{"@LEN1@", ".4byte 0xffffffff\n .4byte .Lunit1_end - .Lunit1_start\n .4byte 0"}},
         "unit at offset 0x0: 64-bit DWARF is not read; unit skipped", 1, 1, second},
        {"LEB128 of 20 bytes as an entry's code", {{"@CODE1@", leb128Of20Bytes()}},
         "entry at offset 0xb: malformed abbreviation code (more than 10 bytes, or past the end of the unit); unit skipped",
         2, 1, second},
        {"LEB128 of 20 bytes in the abbreviation table", {{"@ACODE@", leb128Of20Bytes()}},
         "abbreviation table at offset 0x0: malformed at offset 0x0", 0, 0, {}, 2}, // both units use the table
        {"line program that jumps backwards", {{"@SEQ1@", ".byte 0, 5, 2\n .4byte 0x1004\n .byte 1"}},
         "line program at offset 0x0: address goes backwards; unit at 0x0 without lines", 2, 2, second},
        {"line program that runs past its end", {{"@SEQ1@", ".byte 0, 9, 2\n .4byte 0x1010"}},
         "line program at offset 0x", 2, 2, second},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString text = QString::fromLatin1(sections);
        // Each placeholder needs a default here: "@" starts a comment in ARM assembler, so one
        // left standing alone on its line would vanish without an error.
        std::map<QString, QString> replace = {{"@LEN1@", ".4byte .Lunit1_end - .Lunit1_start"},
                                              {"@VER1@", "4"},
                                              {"@ABBR1@", "0"},
                                              {"@CODE1@", ".uleb128 1"},
                                              {"@ACODE@", ".uleb128 1"},
                                              {"@SEQ1@", ""}};
        // Overrides go in after the defaults and win. A value may hold several lines, which become
        // separate directives.
        for (const auto &[k, v] : c.replace)
            replace[k] = v;
        for (const auto &[k, v] : replace)
            text.replace(k, v);
        QTemporaryDir dir;
        const Result r = loadAssembled(text, dir);
        if (c.message) {
            const QString prefix = "'" + dir.filePath("debug.o") + "': " + c.message;
            EXPECT_TRUE(r.output.startsWith(prefix)) << r.output.toStdString() << "\nexpected: " << prefix.toStdString();
            // The prefix check covers just the first line; the count catches a fault reported
            // twice or spilling into the other unit.
            EXPECT_EQ(r.output.count('\n'), c.lines) << r.output.toStdString();
        } else {
            EXPECT_EQ(r.output, "");
        }
        EXPECT_EQ(r.units, c.units);
        EXPECT_EQ(r.unitsWithEntries, c.unitsWithEntries);
        EXPECT_EQ(r.rows, c.rows);
    }
}

// Truncating a real program's debug sections anywhere: no crash and no read past a section
// (the sanitizer build checks that), at most one line per unit lost.
TEST(DwarfBadInputTest, TruncatedSectionsAtManyCuts)
{
    const Fixture *fx = nullptr;
    for (const Fixture &f : dwarfFixtures())
        if (f.name == QLatin1String("cortex-m3g-O2"))
            fx = &f;
    ASSERT_NE(fx, nullptr);
    const QString file = build(*fx);
    ASSERT_FALSE(file.isEmpty());
    // Each section is cut on its own while the others stay whole, so intact offsets end up
    // pointing past the shortened one. A fixture without one of these sections fails the test.
    for (const char *name : {".debug_info", ".debug_abbrev", ".debug_line", ".debug_str", ".debug_line_str", ".debug_aranges"}) {
        ElfFile probe(true, true);
        probe.load(Path(file));
        ElfSection *s = probe.getSection(QString::fromLatin1(name));
        ASSERT_NE(s, nullptr) << name;
        const uint32_t full = s->header->sh_size;
        for (int i = 1; i < 12; ++i) {
            // Cuts at 1/12 to 11/12 of the size: 1200 bytes give 100, 200 and so on up to 1100.
            // Multiplying first keeps the rounding small, and the product fits 32 bits for
            // sections up to about 390 million bytes.
            const uint32_t cut = full * uint32_t(i) / 12;
            SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
            // Loaded afresh for each cut, because the shortened size is set in this object's
            // header and the file on disk stays intact.
            ElfFile elf(true, true);
            elf.load(Path(file));
            // Must come before loadDebugInformation, which is to see the shortened size.
            elf.getSection(QString::fromLatin1(name))->header->sh_size = cut;
            DwarfFile dwarf(elf.endian());
            testing::internal::CaptureStderr();
            dwarf.loadDebugInformation(&elf, 0);
            // Reads entries as well, so cuts that fall inside a unit's entries are exercised, not
            // just the unit headers.
            for (DwarfCompilationUnit *u : dwarf.units)
                u->getfirst();
            const QString out = QString::fromStdString(testing::internal::GetCapturedStderr());
            // A fixed ceiling, not a count per unit; no output at all also passes. Which units or
            // rows survive a cut is not checked.
            EXPECT_LE(out.count('\n'), 30) << out.toStdString();
        }
    }
}

} // namespace
