// LEB128 from the DWARF standard's examples, the constant names with their unknown texts, the
// standard names against llvm-dwarfdump and readelf, and the two hexadecimal dumps.
#include "debugger/dwarf/DwarfNames.h"

#include "debugger/dwarf/Dwarf.h"
#include "debugger/dwarf/DwarfLocation.h"
#include "debugger/elf/Elf.h"
#include "debugger/tests/FixtureSupport.h"
#include "foundation/Path.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

namespace {

// Returns as one string whatever f writes to standard output while gtest holds the stream, so that
// the dumps, which print instead of returning text, can be compared exactly.
template <typename F>
std::string printedOnStdout(F &&f)
{
    testing::internal::CaptureStdout();
    f();
    // Hands what stdio still buffers to the captured stream before the capture ends, so the text
    // belongs to this call and not to a later one.
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// Decodes each byte sequence twice, unsigned and signed. For B9 64 the seven-bit groups are 57 and
// 100, so the unsigned value is 57 + 100 * 128 = 12857. Bit 6 of the last byte is set, so the
// signed reading subtracts 2^14 and gives -3527.
TEST(DwarfNamesTest, Leb128)
{
    struct Case {
        std::vector<unsigned char> bytes;
        unsigned word;
        int sword;
    };
    // Rows where both values agree have bit 6 of the last byte clear. 7F and 80 01 show the
    // difference: 127 fits one byte unsigned but reads as -1 signed, and 128 takes a second byte.
    // In the last row 0x10 lands at shift 28, which is bit 32, so nothing of it remains in a
    // 32-bit result.
    const Case cases[] = {
        {{0x02}, 2, 2},
        {{0x7F}, 127, -1},
        {{0x80, 0x01}, 128, 128},
        {{0x81, 0x01}, 129, 129},
        {{0x82, 0x01}, 130, 130},
        {{0xB9, 0x64}, 12857, -3527},
        {{0x80, 0x7F}, 16256, -128},
        {{0x3F}, 63, 63},
        {{0xE5, 0x8E, 0x26}, 624485, 624485},
        {{0xC0, 0xBB, 0x78}, 1973696, -123456},
        {{0x80, 0x80, 0x80, 0x80, 0x10}, 0, 0}, // bits at 32 and above are dropped
    };
    for (const Case &c : cases) {
        const unsigned char *p = c.bytes.data();
        EXPECT_EQ(decodeLEB128Word(p), c.word);
        // The decoders take the pointer by reference and must leave it just past the last byte,
        // since a caller reads the next field from there.
        EXPECT_EQ(p, c.bytes.data() + c.bytes.size());
        // The unsigned decode has moved the pointer, so it goes back to the start before the
        // signed one.
        p = c.bytes.data();
        EXPECT_EQ(decodeLEB128Sword(p), c.sword);
        EXPECT_EQ(p, c.bytes.data() + c.bytes.size());
    }
}

// A code without a name gives a text made of "unexpected unexpected", the table's prefix and the
// code in lower-case hexadecimal without padding. The expected names are the spellings these
// functions return, older ones included: 0x2E is DW_AT_stride_size, which later standards call
// DW_AT_bit_stride.
TEST(DwarfNamesTest, KnownAndUnknownCodes)
{
    struct Case {
        const char *(*table)(int);
        int code;
        const char *text;
    };
    // The DW_CFA rows show that the whole byte is looked up: 0x40 is DW_CFA_advance_loc, but 0x41,
    // the same operation with a delta of 1 in its low six bits, has no name. Code that wants the
    // name of such a packed operation has to mask the low bits first.
    const Case cases[] = {
        {DW_TAG_toString, 0x2E, "DW_TAG_subprogram"},
        {DW_TAG_toString, 0x01, "DW_TAG_array_type"},
        {DW_TAG_toString, 0x43, "DW_TAG_template_alias"},
        {DW_TAG_toString, 0x4081, "DW_TAG_MIPS_loop"},
        {DW_TAG_toString, 0x99, "unexpected unexpected DW_TAG 0x99"},
        {DW_TAG_toString, 0x4109, "unexpected unexpected DW_TAG 0x4109"},
        {DW_CHILDREN_toString, 1, "DW_CHILDREN_yes"},
        {DW_CHILDREN_toString, 2, "unexpected unexpected DW_CHILDREN 0x2"},
        {DW_AT_toString, 0x6B, "DW_AT_main_data_bit_offset"},
        {DW_AT_toString, 0x2E, "DW_AT_stride_size"},
        {DW_AT_toString, 0x51, "DW_AT_stride"},
        {DW_AT_toString, 0x44, "DW_AT_namelist_items"},
        {DW_AT_toString, 0x0A, "DW_AT_subscr_data"},
        {DW_AT_toString, 0x2007, "DW_AT_MIPS_linkage_name"},
        {DW_AT_toString, 0x2106, "DW_AT_body_end"},
        {DW_AT_toString, 0x2137, "unexpected unexpected DW_AT 0x2137"},
        {DW_AT_toString, 0x3FFF, "DW_AT_hi_user"},
        {DW_FORM_toString, 0x02, "unexpected unexpected DW_FORM 0x2"},
        {DW_FORM_toString, 0x20, "DW_FORM_ref_sig8"},
        {DW_FORM_toString, 0x19, "DW_FORM_flag_present"},
        {DW_OP_toString, 0x03, "DW_OP_addr"},
        {DW_OP_toString, 0x9F, "DW_OP_stack_value"},
        {DW_OP_toString, 0xE0, "DW_OP_lo_user"},
        {DW_OP_toString, 0xF3, "unexpected unexpected DW_OP 0xf3"},
        {DW_ATE_toString, 0x10, "DW_ATE_UTF"},
        {DW_DS_toString, 4, "DW_DS_leading_seperate"},
        {DW_END_toString, 0x40, "DW_END_lo_user"},
        {DW_ACCESS_toString, 3, "DW_ACCESS_private"},
        {DW_VIRTUALITY_toString, 2, "DW_VIRTUALITY_pure_virtual"},
        {DW_VIS_toString, 2, "DW_VIS_exported"},
        {DW_LANG_toString, 0x13, "DW_LANG_D"},
        {DW_LANG_toString, 0x14, "unexpected unexpected DW_LANG 0x14"},
        {DW_LANG_toString, 0x8001, "DW_LANG_Mips_Assembler"},
        {DW_ID_toString, 3, "DW_ID_case_insensitive"},
        {DW_CC_toString, 0xFF, "DW_CC_hi_user"},
        {DW_INL_toString, 3, "DW_INL_declared_inlined"},
        {DW_ORD_toString, 1, "DW_ORD_col_major"},
        {DW_DSC_toString, 1, "DW_DSC_range"},
        {DW_LNS_toString, 12, "DW_LNS_set_isa"},
        {DW_LNS_toString, 13, "unexpected unexpected DW_LNS 0xd"},
        {DW_LNE_toString, 4, "unexpected unexpected DW_LNE 0x4"},
        {DW_MACINFO_toString, 0xFF, "DW_MACINFO_vendor_ext"},
        {DW_CFA_toString, 0x40, "DW_CFA_advance_loc"},
        {DW_CFA_toString, 0x41, "unexpected unexpected DW_CFA 0x41"},
        {DW_CFA_toString, 0x16, "DW_CFA_val_expression"},
        {DW_CFA_toString, 0x2E, "unexpected unexpected DW_CFA 0x2e"},
        {DW_CFA_toString, 0xC0, "DW_CFA_restore"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(c.table(c.code), c.text) << std::hex << c.code;
    // The longest unknown text fits.
    EXPECT_STREQ(DW_VIRTUALITY_toString(-1), "unexpected unexpected DW_VIRTUALITY 0xffffffff");
}

// Walks the tags 0x01 to 0x43 and the forms 0x01 to 0x19 without a gap, so a row lost from either
// table shows up even where the cases above do not name it.
TEST(DwarfNamesTest, EveryDwarf4TagAndAttributeInItsRangeIsNamed)
{
    for (int tag = 0x01; tag <= 0x43; ++tag) {
        // These codes are holes in the numbering and must stay unnamed. The comparison below
        // checks both directions: a missing name fails, and so does a name given to a hole.
        const bool reserved = tag == 0x06 || tag == 0x07 || tag == 0x09 || tag == 0x0c || tag == 0x0e
                              || tag == 0x14 || tag == 0x3e;
        // The prefix is enough to tell the two apart, because the text for an unknown code begins
        // with "unexpected" and has the prefix only further on.
        EXPECT_EQ(QByteArray(DW_TAG_toString(tag)).startsWith("DW_TAG_"), !reserved) << std::hex << tag;
    }
    for (int form = 0x01; form <= 0x19; ++form)
        EXPECT_EQ(QByteArray(DW_FORM_toString(form)).startsWith("DW_FORM_"), form != 0x02) << form;
}

// In the file each byte equals its own offset, so the expected rows can be checked by eye: offset
// 2 and length 10 cover 0x02 to 0x0B, eight bytes in the first row and the remaining two in a row
// labelled 0x0000000A.
TEST(DwarfNamesTest, HexDumps)
{
    unsigned char bytes[] = {0x00, 0xAB, 0x7F};
    EXPECT_EQ(printedOnStdout([&] { db(bytes, 3); }), "00 AB 7F \n");
    // An empty dump still ends its line.
    EXPECT_EQ(printedOnStdout([&] { db(bytes, 0); }), "\n");

    QTemporaryDir dir;
    QFile file(dir.filePath("bytes"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"));
    // Puts the file at a position the dump does not start from, so the check after the dump can
    // tell that df restores the position it found.
    file.seek(5);
    EXPECT_EQ(printedOnStdout([&] { df(file, 2, 10); }),
              "offset: 0x2, length: 10\n"
              "0x00000002: 0x02 0x03 0x04 0x05 0x06 0x07 0x08 0x09 \n"
              "0x0000000A: 0x0A 0x0B \n");
    EXPECT_EQ(file.pos(), 5);
    // A stretch past the end shows what there is.
    EXPECT_EQ(printedOnStdout([&] { df(file, 14, 10); }), "offset: 0xE, length: 10\n0x0000000E: 0x0E 0x0F \n");
}

// ---------------------------------------------------------------------------------------------
// The standard names of the constant list against what the tools print for the same codes in
// real ARM objects and programs: every abbreviation's tag, children flag, attributes and forms
// (llvm-dwarfdump --debug-abbrev), and every operation of the location expressions held in
// attribute blocks, split by the operation table's operand formats (readelf, which prints each
// block's bytes beside its operations). A wrong name, a missing row or a wrong operand size
// fails.

class DwarfConstantNamesOracleTest : public ::testing::TestWithParam<fixtures::Fixture> {};

// Turns a missing name into a text that the tools do not print, so the comparison fails and shows
// the code instead of dealing with a null pointer.
QString standardText(Dwarf::Family family, unsigned code)
{
    const char *name = Dwarf::standardName(family, code);
    return name ? QString::fromLatin1(name) : QString("(no row for 0x%1)").arg(code, 0, 16);
}

// The operation names of an expression, those of the expressions nested in entry values too.
void operationNames(const unsigned char *p, const unsigned char *end, QStringList &names)
{
    // Steps over one LEB128 number and returns its low 64 bits. Bytes from shift 64 on are still
    // consumed but not shifted in, as such a shift is undefined, and a number cut off by the end
    // yields what was read. It serves signed operands too, because they occupy the same bytes and
    // their values are not used.
    const auto uleb = [&p, end]() -> uint64_t {
        uint64_t v = 0;
        for (unsigned shift = 0; p < end; shift += 7) {
            const unsigned char byte = *p++;
            if (shift < 64)
                v |= uint64_t(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                break;
        }
        return v;
    };
    while (p < end) {
        const unsigned char op = *p++;
        const DwarfOp::Row *row = DwarfOp::row(op);
        // Without a row the operand size is unknown and the next operation cannot be found, so the
        // walk stops and leaves a marker in the list.
        if (!row) {
            names << QString("(no row for 0x%1)").arg(op, 0, 16);
            return;
        }
        names << QString::fromLatin1(row->name);
        // Only the operand sizes matter here. A size that is wrong in the table leaves p inside an
        // operand, whose bytes are then read as operations, and the list no longer matches
        // readelf's.
        switch (row->operands) {
        case DwarfOp::None: case DwarfOp::Encoded: break;
        case DwarfOp::U1: case DwarfOp::S1: p += 1; break;
        case DwarfOp::U2: case DwarfOp::S2: p += 2; break;
        case DwarfOp::U4: case DwarfOp::S4: p += 4; break;
        case DwarfOp::U8: case DwarfOp::S8: p += 8; break;
        case DwarfOp::Uleb: case DwarfOp::Sleb: uleb(); break;
        case DwarfOp::UlebSleb: case DwarfOp::UlebUleb: uleb(); uleb(); break;
        case DwarfOp::U4Sleb: p += 4; uleb(); break;
        case DwarfOp::U1Uleb: p += 1; uleb(); break;
        // The block's length is a single byte after the LEB128 number: a length of 4 moves p by 5,
        // the length byte included.
        case DwarfOp::UlebU1Block: uleb(); if (p < end) p += 1 + *p; break;
        case DwarfOp::UlebBlock: {
            const uint64_t n = uleb();
            const unsigned char *block = p;
            // Clamps the length to what is left, so a block that claims too much ends the walk at
            // the end of the expression.
            p += std::min<uint64_t>(n, uint64_t(end - p));
            // The block of an entry value is itself an expression, and readelf lists its
            // operations right after the outer one, so the names are added at this point to keep
            // the order. Other blocks are skipped as data.
            if (op == Dwarf::DW_OP_entry_value || op == Dwarf::DW_OP_GNU_entry_value)
                operationNames(block, p, names);
            break;
        }
        }
    }
}

TEST_P(DwarfConstantNamesOracleTest, AbbreviationsAndOperationsAreNamedAsTheToolsNameThem)
{
    const QString file = fixtures::build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    ElfFile elf(true, true);
    elf.load(Path(file));
    DwarfFile dwarf(elf.endian());
    // The captured text is dropped: messages from loading do not decide this test.
    testing::internal::CaptureStderr();
    dwarf.loadDebugInformation(&elf, 0);
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(dwarf.units.empty());

    // "[code] DW_TAG_x DW_CHILDREN_y" and "DW_AT_x DW_FORM_y" lines, as distinct lines.
    std::set<QString> model, tool;
    for (DwarfCompilationUnit *unit : dwarf.units) {
        for (const DwarfAbbreviationDeclaration *a : unit->abbreviations) {
            // The list can hold null slots, which have nothing to name.
            if (!a)
                continue;
            model.insert(standardText(Dwarf::Family::TAG, a->tag) + ' '
                         + standardText(Dwarf::Family::CHILDREN, a->hasChildren ? 1 : 0));
            for (const DwarfAttributeSpecification &s : a->specifications)
                model.insert(standardText(Dwarf::Family::AT, s.attribute) + ' '
                             + standardText(Dwarf::Family::FORM, s.form));
        }
    }
    static const QRegularExpression abbreviation(R"re(^\[\d+\] (DW_TAG_\w+)\s+(DW_CHILDREN_\w+))re");
    static const QRegularExpression attribute(R"re(^\s+(DW_AT_\w+)\s+(DW_FORM_\w+))re");
    for (const QByteArray &raw : fixtures::output("llvm-dwarfdump", {"--debug-abbrev", file}).split('\n')) {
        const QString line = QString::fromLatin1(raw);
        QRegularExpressionMatch m;
        // Both patterns capture exactly two names, so one insert serves both. Anything after the
        // form, such as the value of an implicit constant, is left out of the line.
        if ((m = abbreviation.match(line)).hasMatch() || (m = attribute.match(line)).hasMatch())
            tool.insert(m.captured(1) + ' ' + m.captured(2));
    }
    // Two empty sets would compare equal, so a tool run that yields nothing has to fail here.
    ASSERT_GT(tool.size(), 10u);
    // Sets are sorted and free of duplicates, so neither the order of the units nor how often a
    // pair occurs matters.
    EXPECT_EQ(QStringList(model.begin(), model.end()), QStringList(tool.begin(), tool.end()));

    // "N byte block: aa bb ... \t(DW_OP_x: ...; DW_OP_y ...)" lines of readelf.
    static const QRegularExpression block(R"re(byte block: ([0-9a-f ]+?)\s*\t\((DW_OP_.*)\)\s*$)re");
    static const QRegularExpression opName(R"re(DW_OP_\w+)re");
    int blocks = 0;
    for (const QByteArray &raw : fixtures::output("arm-none-eabi-readelf", {"--debug-dump=info", "-W", file}).split('\n')) {
        QString line = QString::fromLatin1(raw);
        // readelf gives 0xe0 both of its vendor meanings.
        line.replace(" or DW_OP_HP_unknown", "");
        const QRegularExpressionMatch m = block.match(line);
        if (!m.hasMatch())
            continue;
        QByteArray bytes;
        for (const QString &b : m.captured(1).split(' ', Qt::SkipEmptyParts))
            bytes.append(char(b.toUInt(nullptr, 16)));
        // The bytes come from readelf's own line and not from the loaded DwarfFile, so this half
        // tests the operation table alone.
        QStringList ours, theirs;
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
        operationNames(p, p + bytes.size(), ours);
        for (auto it = opName.globalMatch(m.captured(2)); it.hasNext();)
            theirs << it.next().captured(0);
        EXPECT_EQ(ours, theirs) << line.toStdString();
        ++blocks;
    }
    // Guards against a pattern that matches no line, in which case the loop would compare nothing
    // and pass.
    EXPECT_GT(blocks, 3);
}

// Gives four objects, two DWARF versions at two levels, with names such as "constantsgdwarf-4-O0",
// and adds the programs picked by name from dwarfFixtures. A name that is not in that list adds no
// fixture and raises no error.
std::vector<fixtures::Fixture> constantFixtures()
{
    std::vector<fixtures::Fixture> list;
    for (const char *version : {"-gdwarf-4", "-gdwarf-5"})
        for (const char *level : {"-O0", "-O2"})
            list.push_back({QString("constants%1%2").arg(QString(version).mid(1), level),
                            {"constants.c"},
                            {"-mcpu=cortex-m3", "-mthumb", version, level},
                            fixtures::Kind::Object});
    // Linked programs: several units, newlib's among them.
    for (const fixtures::Fixture &f : fixtures::dwarfFixtures())
        if (f.name == "cortex-m3gdwarf-5-O2" || f.name == "arm7tdmigdwarf-4-O2" || f.name == "printf-cortex-m4f"
            || f.name == "clang-thumbv7m")
            list.push_back(f);
    return list;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DwarfConstantNamesOracleTest, ::testing::ValuesIn(constantFixtures()),
                         fixtures::fixtureLabel<::testing::TestParamInfo<fixtures::Fixture>>);

} // namespace
