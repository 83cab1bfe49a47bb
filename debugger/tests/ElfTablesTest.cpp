// The table listings that need no model (what dravodump's executable prints by itself) against
// the model's dumps of the same bytes: real programs and objects of the ARM toolchain, copies of
// them with bytes changed, and made files whose symbols probe the naming, the order and the
// section columns. Where the model takes an image the listing is byte for byte the model's;
// where the model refuses one, the listing declines without writing.
#include "debugger/elf/Elf.h"
#include "debugger/elf/ElfDump.h"
#include "debugger/elf/ElfTables.h"
#include "debugger/tests/FixtureSupport.h"
#include "foundation/HException.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

constexpr unsigned kAll = ElfTables::Header | ElfTables::Programs | ElfTables::Sections | ElfTables::Symbols;

// The text written to a memory stream by write.
template <class F>
std::string captured(F write)
{
    char *buffer = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&buffer, &size);
    write(out);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// What dravodump's body prints for the listing options in `what`: the model's dumps, with the
// symbols read only when listed. False when the model refuses the image.
bool modelListing(const std::string &bytes, unsigned what, std::string &text)
{
    auto *image = new unsigned char[bytes.size() ? bytes.size() : 1];
    std::memcpy(image, bytes.data(), bytes.size());
    ElfFile elf(true, true);
    elf.readSymbols = (what & ElfTables::Symbols) != 0;
    try {
        elf.load(image, int(bytes.size()), QStringLiteral("input"));
    } catch (const HException &) {
        return false;
    }
    text = captured([&](FILE *out) {
        if (what & ElfTables::Header)
            elf.dumpElfHeader(out);
        if (what & ElfTables::Programs)
            for (ElfProgram *p : elf.programs)
                p->dump(out);
        if (what & ElfTables::Sections)
            for (int i = 0; i < elf.sectionCount(); ++i)
                elf.getSection(i)->dump(out);
        if (what & ElfTables::Symbols)
            ElfDump::dumpSymbols(elf, out);
    });
    return true;
}

struct Listing {
    bool listed = false;
    std::string text;
};

Listing tablesListing(const std::string &bytes, unsigned what)
{
    Listing l;
    l.text = captured([&](FILE *out) {
        l.listed = ElfTables::listImage(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), what, out);
    });
    return l;
}

// Compares the two on one image for each set of options; returns whether the model took it.
bool expectSameListing(const std::string &bytes, const std::string &label, bool mustList)
{
    bool taken = false;
    for (unsigned what : {unsigned(ElfTables::Header), unsigned(ElfTables::Sections), unsigned(ElfTables::Symbols),
                          kAll}) {
        SCOPED_TRACE(label + ", listing " + std::to_string(what));
        std::string model;
        const bool modelled = modelListing(bytes, what, model);
        const Listing tables = tablesListing(bytes, what);
        if (!modelled) {
            EXPECT_FALSE(tables.listed) << "listed an image the model refuses";
            EXPECT_TRUE(tables.text.empty());
            continue;
        }
        taken = true;
        if (mustList) {
            EXPECT_TRUE(tables.listed) << "declined an image the model lists";
        }
        if (tables.listed) {
            EXPECT_EQ(tables.text, model);
        } else {
            EXPECT_TRUE(tables.text.empty());
        }
    }
    return taken;
}

std::string fileBytes(const QString &path)
{
    const QByteArray bytes = readAll(path);
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// ---------------------------------------------------------------------------------------------
// Real files and changed copies of them.

class ElfTablesFixtureTest : public ::testing::TestWithParam<Fixture>
{
};

TEST_P(ElfTablesFixtureTest, ListingIsTheModels)
{
    const QString path = build(GetParam());
    ASSERT_FALSE(path.isEmpty());
    const std::string bytes = fileBytes(path);
    EXPECT_TRUE(expectSameListing(bytes, "as built", true));
}

// Bytes changed at random in the header, the tables and the string tables (the places the
// checks and the listings read): each copy is listed as the model lists it, or refused by both.
TEST_P(ElfTablesFixtureTest, ChangedCopiesAreListedAsTheModelListsThem)
{
    const QString path = build(GetParam());
    ASSERT_FALSE(path.isEmpty());
    const std::string original = fileBytes(path);
    ElfFile elf(true, false);
    auto *image = new unsigned char[original.size()];
    std::memcpy(image, original.data(), original.size());
    ASSERT_NO_THROW(elf.load(image, int(original.size())));
    // The regions: header, section table, program table, and each section of the names,
    // symbols and strings.
    std::vector<std::pair<uint32_t, uint32_t>> regions = {{0, 52},
                                                          {elf.header->e_shoff, elf.header->e_shnum * 40u},
                                                          {elf.header->e_phoff, elf.header->e_phnum * 32u}};
    for (const char *name : {".symtab", ".strtab", ".shstrtab", ".comment"})
        if (ElfSection *s = elf.getSection(QString::fromLatin1(name)))
            regions.push_back({s->header->sh_offset, s->header->sh_size});
    std::mt19937 random(20261230);
    int taken = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = original;
        const int changes = 1 + int(random() % 4);
        for (int k = 0; k < changes; ++k) {
            const auto &[offset, length] = regions[random() % regions.size()];
            if (length == 0)
                continue;
            const size_t at = offset + random() % length;
            if (at >= bytes.size())
                continue;
            // A bit, a byte, or a small number written over a field.
            switch (random() % 3) {
            case 0: bytes[at] = char(bytes[at] ^ (1 << (random() % 8))); break;
            case 1: bytes[at] = char(random()); break;
            default: bytes[at] = char(random() % 24); break;
            }
        }
        if (expectSameListing(bytes, "round " + std::to_string(round), false))
            ++taken;
        if (HasFailure())
            return;
    }
    // Enough copies survive the checks for the listings to have been compared at all.
    EXPECT_GT(taken, 0);
}

std::vector<Fixture> tableFixtures()
{
    std::vector<Fixture> all = elfFixtures();
    for (const Fixture &f : dwarfFixtures())
        all.push_back(f);
    return all;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ElfTablesFixtureTest, ::testing::ValuesIn(tableFixtures()),
                         fixtureLabel<::testing::TestParamInfo<Fixture>>);

// ---------------------------------------------------------------------------------------------
// Made files: the symbols' names, order and sections.

struct MadeSymbol {
    std::string name; // "" for st_name 0
    uint32_t value;
    unsigned char info;
    uint16_t shndx;
};

// An ELF32 relocatable file of either byte order with the sections null, .text, .comment,
// .symtab, .strtab and .shstrtab (in that order) and the symbols given (after the null one).
std::string madeFile(bool little, const std::vector<MadeSymbol> &symbols, const std::string &comment = "GCC: 12")
{
    std::string out(52, '\0');
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[at + size_t(i)] = char(little ? v >> (8 * i) : v >> (8 * (bytes - 1 - i)));
    };
    auto append32 = [&](uint32_t v) {
        out.append(4, '\0');
        put(out.size() - 4, v, 4);
    };
    auto align = [&] { out.append((4 - out.size() % 4) % 4, '\0'); };
    const std::string names = std::string("\0.text\0.comment\0.symtab\0.strtab\0.shstrtab\0", 42);
    const uint32_t nameAt[] = {0, 1, 7, 16, 24, 32};
    const uint32_t namesOffset = uint32_t(out.size());
    out += names;
    align();
    const uint32_t textOffset = uint32_t(out.size());
    out.append(16, '\x70');
    const uint32_t commentOffset = uint32_t(out.size());
    out += comment;
    out += '\0';
    std::string strings(1, '\0');
    std::vector<uint32_t> nameOffsets;
    for (const MadeSymbol &s : symbols) {
        if (s.name.empty()) {
            nameOffsets.push_back(0);
            continue;
        }
        nameOffsets.push_back(uint32_t(strings.size()));
        strings += s.name;
        strings += '\0';
    }
    const uint32_t stringsOffset = uint32_t(out.size());
    out += strings;
    align();
    const uint32_t symtabOffset = uint32_t(out.size());
    out.append(16, '\0');
    for (size_t i = 0; i < symbols.size(); ++i) {
        append32(nameOffsets[i]);
        append32(symbols[i].value);
        append32(4);
        out += char(symbols[i].info);
        out += '\0';
        out.append(2, '\0');
        put(out.size() - 2, symbols[i].shndx, 2);
    }
    const uint32_t symtabSize = uint32_t(16 * (symbols.size() + 1));
    align();
    const uint32_t shoff = uint32_t(out.size());
    const struct {
        uint32_t type, flags, offset, size, link, info, align, entsize;
    } sections[] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {1, 6, textOffset, 16, 0, 0, 4, 0},
        {1, 0x30, commentOffset, uint32_t(comment.size() + 1), 0, 0, 1, 1},
        {2, 0, symtabOffset, symtabSize, 4, 1, 4, 16},
        {3, 0, stringsOffset, uint32_t(strings.size()), 0, 0, 1, 0},
        {3, 0, namesOffset, uint32_t(names.size()), 0, 0, 1, 0},
    };
    for (int i = 0; i < 6; ++i) {
        const auto &s = sections[i];
        for (uint32_t v : {nameAt[i], s.type, s.flags, 0u, s.offset, s.size, s.link, s.info, s.align, s.entsize})
            append32(v);
    }
    std::memcpy(&out[0], "\x7F" "ELF\x01", 5);
    out[5] = little ? 1 : 2;
    out[6] = 1;
    put(16, 1, 2);      // ET_REL
    put(18, 40, 2);     // EM_ARM
    put(20, 1, 4);      // EV_CURRENT
    put(32, shoff, 4);  // e_shoff
    put(36, 0x5000000, 4);
    put(40, 52, 2);     // e_ehsize
    put(46, 40, 2);     // e_shentsize
    put(48, 6, 2);      // e_shnum
    put(50, 5, 2);      // e_shstrndx
    return out;
}

TEST(ElfTablesMadeTest, SymbolsAreNamedOrderedAndPlacedAsTheModelDoes)
{
    constexpr unsigned char func = 0x12, object = 0x11, local = 0x00, tfunc = 0x1D, file = 0x04;
    // Many symbols of few names (more than the sort's small-range threshold), so that the
    // order among equal names is the sort's own.
    std::vector<MadeSymbol> repeated;
    for (uint32_t i = 0; i < 60; ++i)
        repeated.push_back({std::string(1, char('a' + i % 3)) + (i % 2 ? "x" : ""), 0x100 + 4 * i,
                            i % 5 ? func : object, uint16_t(1 + i % 2)});
    const struct {
        const char *label;
        std::vector<MadeSymbol> symbols;
        std::string comment;
    } cases[] = {
        {"mangled, doubled underscore, undemanglable and plain names",
         {{"_Z3foov", 0x101, func, 1},
          {"__Z3barii", 0x200, func, 1},
          {"__Zbroken", 0x300, object, 2},
          {"_Znot", 0x304, object, 2},
          {"main", 0x400, func, 1},
          {"i", 0x500, object, 0xFFF1}},
         "GCC: 12"},
        {"mapping symbols, nameless ones and file symbols",
         {{"$t", 0x100, local, 1}, {"$d", 0x104, local, 1}, {"", 0x108, local, 1}, {"unit.c", 0, file, 0xFFF1}},
         "GCC: 12"},
        {"Thumb bits, Thumb function types and reserved, undefined and missing sections",
         {{"thumbed", 0x1001, func, 1},
          {"even", 0x1000, func, 1},
          {"oddData", 0x1003, object, 2},
          {"tfunc", 0x2000, tfunc, 1},
          {"half", 0x2002, 0x1F, 1},
          {"undefined", 0, 0x10, 0},
          {"common", 4, object, 0xFFF2},
          {"beyond", 8, object, 40},
          {"reserved", 8, object, 0xFF00}},
         "GCC: 12"},
        {"Latin-1 bytes and prefixes in the order", {{"\xE9t\xE9", 1, object, 2}, {"et", 2, object, 2},
                                                     {"e", 3, object, 2}, {"\x7F", 4, object, 2},
                                                     {"E", 5, object, 2}, {"etc", 6, object, 2}},
         "GCC: 12"},
        {"names of the ARM linker's scheme", {{"f__Fi", 0x10, func, 1}, {"__ct__3FooFv", 0x20, func, 1},
                                               {"plain", 0x30, object, 2}},
         "ARM Linker, ADS1.2 [Build 805]"},
        {"repeated names", repeated, "GCC: 12"},
    };
    for (const auto &c : cases) {
        for (bool little : {true, false}) {
            const std::string label = std::string(c.label) + (little ? ", little-endian" : ", big-endian");
            SCOPED_TRACE(label);
            const std::string bytes = madeFile(little, c.symbols, c.comment);
            EXPECT_TRUE(expectSameListing(bytes, label, true)) << "the model refused the made file";
        }
    }
}

// A ".comment" that the model reads after it has converted the tables (here: over the header)
// is left to the model; a file without a section-name table is listed without names or
// symbols.
TEST(ElfTablesMadeTest, CommentOverATableAndNoNameTable)
{
    const std::vector<MadeSymbol> symbols = {{"_Z3foov", 0x101, 0x12, 1}, {"main", 0x200, 0x12, 1}};
    std::string overHeader = madeFile(true, symbols);
    // .comment (section 2) over the first 20 bytes of the header.
    const uint32_t shoff = uint32_t(uint8_t(overHeader[32])) | uint32_t(uint8_t(overHeader[33])) << 8
                           | uint32_t(uint8_t(overHeader[34])) << 16;
    for (int i = 0; i < 4; ++i) {
        overHeader[shoff + 2 * 40 + 16 + i] = 0;                 // sh_offset 0
        overHeader[shoff + 2 * 40 + 20 + i] = i == 0 ? 20 : 0;   // sh_size 20
    }
    std::string model;
    ASSERT_TRUE(modelListing(overHeader, ElfTables::Symbols, model));
    const Listing declined = tablesListing(overHeader, ElfTables::Symbols);
    EXPECT_FALSE(declined.listed);
    EXPECT_TRUE(declined.text.empty());
    expectSameListing(overHeader, "comment over the header", false);

    std::string unnamed = madeFile(false, symbols);
    unnamed[50] = unnamed[51] = 0; // e_shstrndx SHN_UNDEF
    EXPECT_TRUE(expectSameListing(unnamed, "no name table", true));
    const Listing listed = tablesListing(unnamed, kAll);
    EXPECT_EQ(listed.text.find("main"), std::string::npos) << listed.text;
}

} // namespace
