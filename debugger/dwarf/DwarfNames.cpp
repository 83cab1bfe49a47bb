/*
 * Decodes LEB128 numbers, turns DWARF codes into names and prints bytes in hexadecimal. Two
 * constant tables are expanded from Dwarf.def, and the build stops if their rows are out of order,
 * because a binary search on family and code reads them. The dump functions go through one helper
 * that formats a placeholder in a shared static buffer for an unknown code, while the
 * standard-name lookup gives null instead and never touches that buffer.
 */
#include "debugger/dwarf/DwarfNames.h"

#include "debugger/dwarf/DwarfConstants.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <utility>

// Each byte adds seven bits, lowest first, until one has its top bit clear: 0x80 0x01 gives 0 | 1
// << 7 = 128.
unsigned int decodeLEB128Word(const unsigned char *&p)
{
    unsigned int result = 0;
    unsigned shift = 0;
    unsigned char byte;
    do {
        byte = *p++;
        // A shift of 32 or more would be undefined. Bytes beyond the fifth add nothing but are
        // still consumed, so p ends past the whole number.
        if (shift < 32)
            result |= unsigned(byte & 0x7F) << shift;
        shift += 7;
    } while (byte & 0x80);
    return result;
}

// Gathers bits as the unsigned form does, then extends the sign from bit 0x40 of the last byte:
// 0x80 0x7F gives 0x3F80 with shift 14, and filling from bit 14 up gives 0xFFFFFF80, which is
// -128.
int decodeLEB128Sword(const unsigned char *&p)
{
    unsigned int result = 0;
    unsigned shift = 0;
    unsigned char byte;
    do {
        byte = *p++;
        if (shift < 32)
            result |= unsigned(byte & 0x7F) << shift;
        shift += 7;
    } while (byte & 0x80);
    // After five bytes shift is 35 and bit 31 is already filled from the input, so there is
    // nothing to extend.
    if (shift < 32 && (byte & 0x40))
        result |= ~0u << shift;
    return int(result);
}

namespace {

using Dwarf::Family;

// The text has static storage, so a name found in a table stays valid for the whole run, unlike
// the placeholder.
struct Name {
    Family family;
    unsigned code;
    const char *text;
};

// The dumps' names: every row of Dwarf.def the dumps name, in its order (by family, then code).
constexpr Name dumpNames[] = {
#define DWARF_CONSTANT(family, code, name) {Family::family, code, "DW_" #family "_" #name},
#define DWARF_SPELLED(family, code, name, text) {Family::family, code, text},
#include "debugger/dwarf/Dwarf.def"
};

// The standard names of every row. At a code with a range bound and an operation the operation
// comes last, and the search below takes the last row of a code.
constexpr Name standardNames[] = {
#define DWARF_CONSTANT(family, code, name) {Family::family, code, "DW_" #family "_" #name},
#define DWARF_UNNAMED(family, code, name) {Family::family, code, "DW_" #family "_" #name},
#include "debugger/dwarf/Dwarf.def"
};

constexpr bool before(const Name &a, Family family, unsigned code)
{
    return a.family < family || (a.family == family && a.code < code);
}

// Neighbours that go backwards always fail; equal neighbours fail only when strictly is set.
template <size_t N>
constexpr bool sorted(const Name (&rows)[N], bool strictly)
{
    for (size_t i = 1; i < N; ++i)
        if (!before(rows[i - 1], rows[i].family, rows[i].code)
            && (strictly || rows[i - 1].family != rows[i].family || rows[i - 1].code != rows[i].code))
            return false;
    return true;
}
static_assert(sorted(dumpNames, true), "Dwarf.def: each family's rows go by code, one name a code for the dumps");
static_assert(sorted(standardNames, false), "Dwarf.def: the families and their rows go in order");

// The last row of the code, or null.
template <size_t N>
const Name *lookUp(const Name (&rows)[N], Family family, unsigned code)
{
    const Name *end = rows + N;
    // upper_bound stops at the first row after the key, so the row before it is the last of
    // several with the same code.
    const Name *p = std::upper_bound(rows, end, std::pair(family, code), [](const auto &key, const Name &n) {
        return key.first < n.family || (key.first == n.family && key.second < n.code);
    });
    // p == rows means the key sorts before the whole table; it is tested first because p[-1] would
    // then lie outside.
    if (p == rows || p[-1].family != family || p[-1].code != code)
        return nullptr;
    return p - 1;
}

// The longest text: "unexpected unexpected DW_VIRTUALITY 0xffffffff" (47 characters).
char unknownText[64];

const char *dumpName(Family family, int code, const char *familyText)
{
    if (const Name *n = lookUp(dumpNames, family, unsigned(code)))
        return n->text;
    // The code prints as unsigned, so -1 shows as 0xffffffff. Two unknown codes named in one
    // printf call would both show the text formatted last.
    std::snprintf(unknownText, sizeof unknownText, "unexpected %s 0x%x", familyText, unsigned(code));
    return unknownText;
}

} // namespace

const char *Dwarf::standardName(Family family, unsigned code)
{
    const Name *n = lookUp(standardNames, family, code);
    return n ? n->text : nullptr;
}

// This and the similar functions below differ only in the family searched and the placeholder
// text.
const char *DW_TAG_toString(int code)
{
    return dumpName(Family::TAG, code, "unexpected DW_TAG");
}

const char *DW_CHILDREN_toString(int code)
{
    return dumpName(Family::CHILDREN, code, "unexpected DW_CHILDREN");
}

const char *DW_AT_toString(int code)
{
    return dumpName(Family::AT, code, "unexpected DW_AT");
}

const char *DW_FORM_toString(int code)
{
    return dumpName(Family::FORM, code, "unexpected DW_FORM");
}

const char *DW_OP_toString(int code)
{
    return dumpName(Family::OP, code, "unexpected DW_OP");
}

const char *DW_ATE_toString(int code)
{
    return dumpName(Family::ATE, code, "unexpected DW_ATE");
}

const char *DW_DS_toString(int code)
{
    return dumpName(Family::DS, code, "unexpected DW_DS");
}

const char *DW_END_toString(int code)
{
    return dumpName(Family::END, code, "unexpected DW_END");
}

const char *DW_ACCESS_toString(int code)
{
    return dumpName(Family::ACCESS, code, "unexpected DW_ACCESS");
}

const char *DW_VIRTUALITY_toString(int code)
{
    return dumpName(Family::VIRTUALITY, code, "unexpected DW_VIRTUALITY");
}

const char *DW_VIS_toString(int code)
{
    return dumpName(Family::VIS, code, "unexpected DW_VIS");
}

const char *DW_LANG_toString(int code)
{
    return dumpName(Family::LANG, code, "unexpected DW_LANG");
}

const char *DW_ID_toString(int code)
{
    return dumpName(Family::ID, code, "unexpected DW_ID");
}

const char *DW_CC_toString(int code)
{
    return dumpName(Family::CC, code, "unexpected DW_CC");
}

const char *DW_INL_toString(int code)
{
    return dumpName(Family::INL, code, "unexpected DW_INL");
}

const char *DW_ORD_toString(int code)
{
    return dumpName(Family::ORD, code, "unexpected DW_ORD");
}

const char *DW_DSC_toString(int code)
{
    return dumpName(Family::DSC, code, "unexpected DW_DSC");
}

const char *DW_LNS_toString(int code)
{
    return dumpName(Family::LNS, code, "unexpected DW_LNS");
}

const char *DW_LNE_toString(int code)
{
    return dumpName(Family::LNE, code, "unexpected DW_LNE");
}

const char *DW_MACINFO_toString(int code)
{
    return dumpName(Family::MACINFO, code, "unexpected DW_MACINFO");
}

const char *DW_CFA_toString(int code)
{
    return dumpName(Family::CFA, code, "unexpected DW_CFA");
}

void db(unsigned char *bytes, int count)
{
    for (int i = 0; i < count; ++i)
        std::printf("%02X ", bytes[i]);
    std::printf("\n");
}

// A length of 20 at offset 0x10 gives lines at 0x10, 0x18 and 0x20 with 8, 8 and 4 bytes.
void df(QFile &file, int offset, int length)
{
    std::printf("offset: 0x%X, length: %d\n", unsigned(offset), length);
    const qint64 saved = file.pos();
    file.seek(offset);
    int at = offset;
    while (length > 0) {
        char chunk[8];
        const qint64 n = file.read(chunk, std::min(length, 8));
        if (n <= 0)
            break; // the file ends before the stretch: nothing more to show
        std::printf("0x%08X: ", unsigned(at));
        for (qint64 i = 0; i < n; ++i)
            std::printf("0x%02X ", static_cast<unsigned char>(chunk[i]));
        std::printf("\n");
        // Advancing by the bytes actually read keeps the printed addresses right after a short
        // read.
        at += int(n);
        length -= int(n);
    }
    // Also reached when the file ends early, so the caller's position is put back then too.
    file.seek(saved);
}
