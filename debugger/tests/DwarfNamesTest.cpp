// LEB128 from the DWARF standard's examples, the constant names with their unknown texts, and
// the two hexadecimal dumps.
#include "debugger/DwarfNames.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

template <typename F>
std::string printedOnStdout(F &&f)
{
    testing::internal::CaptureStdout();
    f();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(DwarfNamesTest, Leb128)
{
    struct Case {
        std::vector<unsigned char> bytes;
        unsigned word;
        int sword;
    };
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
        EXPECT_EQ(p, c.bytes.data() + c.bytes.size());
        p = c.bytes.data();
        EXPECT_EQ(decodeLEB128Sword(p), c.sword);
        EXPECT_EQ(p, c.bytes.data() + c.bytes.size());
    }
}

TEST(DwarfNamesTest, KnownAndUnknownCodes)
{
    struct Case {
        const char *(*table)(int);
        int code;
        const char *text;
    };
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

TEST(DwarfNamesTest, EveryDwarf4TagAndAttributeInItsRangeIsNamed)
{
    for (int tag = 0x01; tag <= 0x43; ++tag) {
        const bool reserved = tag == 0x06 || tag == 0x07 || tag == 0x09 || tag == 0x0c || tag == 0x0e
                              || tag == 0x14 || tag == 0x3e;
        EXPECT_EQ(QByteArray(DW_TAG_toString(tag)).startsWith("DW_TAG_"), !reserved) << std::hex << tag;
    }
    for (int form = 0x01; form <= 0x19; ++form)
        EXPECT_EQ(QByteArray(DW_FORM_toString(form)).startsWith("DW_FORM_"), form != 0x02) << form;
}

TEST(DwarfNamesTest, HexDumps)
{
    unsigned char bytes[] = {0x00, 0xAB, 0x7F};
    EXPECT_EQ(printedOnStdout([&] { db(bytes, 3); }), "00 AB 7F \n");
    EXPECT_EQ(printedOnStdout([&] { db(bytes, 0); }), "\n");

    QTemporaryDir dir;
    QFile file(dir.filePath("bytes"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"));
    file.seek(5);
    EXPECT_EQ(printedOnStdout([&] { df(file, 2, 10); }),
              "offset: 0x2, length: 10\n"
              "0x00000002: 0x02 0x03 0x04 0x05 0x06 0x07 0x08 0x09 \n"
              "0x0000000A: 0x0A 0x0B \n");
    EXPECT_EQ(file.pos(), 5);
    // A stretch past the end shows what there is.
    EXPECT_EQ(printedOnStdout([&] { df(file, 14, 10); }), "offset: 0xE, length: 10\n0x0000000E: 0x0E 0x0F \n");
}

} // namespace
