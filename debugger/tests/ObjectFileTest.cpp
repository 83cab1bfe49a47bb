// The object-file interface over the ELF fixtures: code, constant and data sizes against
// size -A, symbol records against nm -S, segments and load images from linker symbols, and the
// record texts.
#include "debugger/elf/Elf.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "debugger/elf/ElfDwarfObjectFileInterface.h"
#include "debugger/tests/FixtureSupport.h"
#include "foundation/Path.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <tuple>

using namespace fixtures;

namespace {

// Adds nothing to the base class; it only gives the parameterised test its Fixture parameter.
class ObjectFileFixtureTest : public ::testing::TestWithParam<Fixture> {};

// Test names in gtest may hold only letters, digits and underscores, so cortex-m3-O0 becomes
// cortex_m3_O0. Fixture names that differ only in punctuation would collide here.
std::string label(const ::testing::TestParamInfo<Fixture> &info)
{
    std::string s = info.param.name.toStdString();
    // The cast matters because isalnum is undefined for a negative char other than EOF.
    for (char &c : s)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return s;
}

// The expected values come from the binutils programs alone, so the interface is checked against
// an independent reading of the same file. Sizes are compared first, then the section records,
// then the symbol records.
TEST_P(ObjectFileFixtureTest, SizesEqualSizeAndRecordsEqualNm)
{
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());

    // size -A gives the sizes, readelf the type and flags of each section.
    std::map<QString, SectionRow> byName;
    for (const SectionRow &r : readelfSections(file))
        byName[r.name] = r;
    uint32_t code = 0, data = 0, constant = 0;
    // size -A gives no flags, so each name is looked up in the readelf table. The at call throws
    // for a name readelf did not list instead of counting it with empty flags.
    for (const auto &[name, size] : sizeA(file)) {
        const SectionRow &r = byName.at(name);
        // Debug sections are PROGBITS too and pass this test, but they lack SHF_ALLOC and so reach
        // none of the sums below.
        if (r.type != Elf::SHT_PROGBITS && r.type != Elf::SHT_NOBITS)
            continue;
        // The order of the tests decides: an executable section counts as code even when it is
        // writable, and what is allocated but neither executable nor writable is constant.
        if (r.flags & Elf::SHF_EXECINSTR)
            code += size;
        else if ((r.flags & Elf::SHF_WRITE) && (r.flags & Elf::SHF_ALLOC))
            data += size;
        else if (r.flags & Elf::SHF_ALLOC)
            constant += size;
    }
    const std::vector<NmRow> symbols = nm(file, {"-S", "-C"});
    // Common symbols have no section yet, so size -A does not include them; their sizes are added
    // to the data by hand.
    for (const NmRow &r : symbols)
        if (r.type == 'C')
            data += r.size;

    ElfDwarfObjectFileInterface object(Path(file), true);
    EXPECT_EQ(object.codeSize(), code);
    EXPECT_EQ(object.dataSize(), data);
    EXPECT_EQ(object.constSize(), constant);

    // Records: every allocated section first, then the symbols in name order.
    object.iterateSymbols();
    std::vector<std::unique_ptr<SymbolInformation>> records;
    // nextSymbol hands over a record that the caller must delete, and null ends the pass. The
    // unique_ptr list takes ownership at once, so a failed assertion below leaks nothing.
    while (SymbolInformation *r = object.nextSymbol())
        records.emplace_back(r);
    // This index runs on through both loops: the first uses up the section records and the second
    // starts at the record after them.
    size_t i = 0;
    std::vector<SectionRow> listed;
    // The sections are kept in readelf's order, since the records are compared with them one by
    // one. The flags test drops sections that have none of the three lowest flag bits, such as
    // debug sections.
    for (const SectionRow &r : readelfSections(file))
        if ((r.type == Elf::SHT_PROGBITS || r.type == Elf::SHT_NOBITS || (r.type >= 14 && r.type <= 16))
            && (r.flags & 7))
            listed.push_back(r); // contents, space, and the constructor and destructor tables
    for (; i < listed.size(); ++i) {
        // Stops before the index runs past the records if the interface reports fewer of them than
        // there are sections.
        ASSERT_LT(i, records.size());
        EXPECT_EQ(records[i]->itemType(), SymbolInformation::Section);
        EXPECT_EQ(records[i]->symbolName(), listed[i].name);
        EXPECT_EQ(records[i]->start(), listed[i].addr);
        EXPECT_EQ(records[i]->size(), listed[i].size);
    }
    // nm -S lists defined symbols with their sizes; a record of each named code or data
    // symbol (not a section or file symbol, not a mapping symbol) stands for one of them.
    std::multiset<std::tuple<QString, uint32_t, uint32_t>> expected, actual;
    // Mapping symbols begin with a dollar sign, and types U, w and v are undefined, so none of
    // these stand for a placed symbol.
    for (const NmRow &r : nm(file, {"-S", "-C", "-a"})) {
        if (!r.hasValue || r.name.startsWith('$') || r.type == 'U' || r.type == 'w' || r.type == 'v')
            continue;
        // A symbol that nm prints without a size is entered with size 0, so it can match a record
        // whose size is 0.
        expected.emplace(r.name, r.value, r.hasSize ? r.size : 0);
    }
    // Starts as a null string, which sorts before any name, so the first comparison holds. Equal
    // neighbours are allowed, because static symbols in different units may share a name.
    QString previous;
    for (; i < records.size(); ++i) {
        SymbolInformation &r = *records[i];
        EXPECT_NE(r.itemType(), SymbolInformation::Section);
        EXPECT_LE(previous, r.symbolName());
        previous = r.symbolName();
        if (r.sectionString().isEmpty() && r.start() == 0)
            continue; // undefined: nm lists it without a value
        actual.emplace(r.symbolName(), r.start(), r.size());
    }
    // nm -a also shows section and file symbols, which give no record; compare what is left.
    std::multiset<std::tuple<QString, uint32_t, uint32_t>> expectedRecords;
    // Names are dropped from the expected side only. If the interface did report a section or file
    // symbol as an ordinary record, it would turn up among the extra ones below.
    for (const auto &e : expected) {
        const QString &n = std::get<0>(e);
        if (byName.count(n) || n.endsWith(".c") || n.endsWith(".cpp") || n.endsWith(".S") || n.endsWith(".o"))
            continue;
        expectedRecords.insert(e);
    }
    // Absolute symbols that nm shows come from the linker (type 'A'); the interface lists them
    // as labels too, so only the file and section symbols above are left out.
    std::set<QString> missing, extra;
    // The whole triple of name, address and size must match. A symbol of size 16 recorded with
    // size 12 puts its name in both missing and extra, which points to a wrong value rather than
    // an absent record.
    for (const auto &e : expectedRecords)
        if (!actual.count(e))
            missing.insert(std::get<0>(e));
    for (const auto &e : actual)
        if (!expectedRecords.count(e))
            extra.insert(std::get<0>(e));
    EXPECT_TRUE(missing.empty()) << "first missing: " << (missing.empty() ? "" : missing.begin()->toStdString());
    EXPECT_TRUE(extra.empty()) << "first extra: " << (extra.empty() ? "" : extra.begin()->toStdString());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ObjectFileFixtureTest, ::testing::ValuesIn(elfFixtures()), label);

// Checks the attributes that the comparison with nm leaves out: item type, access, section, and
// the absence of a source position.
TEST(ObjectFileTest, AccessTypesAndSectionOfRecords)
{
    // The first fixture is only a starting value for the variable; the loop replaces it when the
    // named one is in the list.
    Fixture fx = elfFixtures().front();
    for (const Fixture &f : elfFixtures())
        if (f.name == QLatin1String("cortex-m3-O0"))
            fx = f;
    const QString file = build(fx);
    ASSERT_FALSE(file.isEmpty());
    ElfDwarfObjectFileInterface object(Path(file), true);
    std::map<QString, std::unique_ptr<SymbolInformation>> byName;
    object.iterateSymbols();
    // The suffix keeps a section's record from sharing a key with a symbol of the same name. If a
    // key does repeat, reset frees the earlier record and the later one stays.
    while (SymbolInformation *r = object.nextSymbol())
        byName[r->symbolName() + (r->itemType() == SymbolInformation::Section ? "#section" : "")].reset(r);
    struct Case {
        const char *name;
        SymbolInformation::ItemType type;
        SymbolInformation::Access access;
        const char *section;
    };
    const Case cases[] = {
        {"main", SymbolInformation::Function, SymbolInformation::Public, ".text"},
        {"square", SymbolInformation::Function, SymbolInformation::Private, ".text"},
        {"on_tick", SymbolInformation::Function, SymbolInformation::Public, ".text"},
        {"counter", SymbolInformation::Variable, SymbolInformation::Public, ".data"},
        // gcc emits a static zero-initialised variable without a symbol type: a label.
        {"hidden_state", SymbolInformation::Label, SymbolInformation::Private, ".bss"},
        {"table", SymbolInformation::Variable, SymbolInformation::Public, ".rodata"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the lookup below, because operator[] would insert a null pointer for an
        // absent name and the next line would dereference it.
        ASSERT_TRUE(byName.count(c.name));
        SymbolInformation &r = *byName[c.name];
        EXPECT_EQ(r.itemType(), c.type);
        EXPECT_EQ(r.access(), c.access);
        EXPECT_EQ(r.sectionString(), c.section);
        EXPECT_EQ(r.line(), 0);
        // Null is stricter than empty: no file name was set at all.
        EXPECT_TRUE(r.fileNameString().isNull());
    }
    EXPECT_FALSE(byName.count("program.c")); // STT_FILE
    EXPECT_EQ(byName[".text#section"]->access(), SymbolInformation::Public);
    // A second pass gives the same records again.
    object.iterateSymbols();
    // Starting again goes back to the first section. The records of the first pass belong to
    // byName and stay valid beside the new one.
    std::unique_ptr<SymbolInformation> again(object.nextSymbol());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->itemType(), SymbolInformation::Section);
}

// The program is built twice: the first build tells how large .data is, and the second defines
// load symbols that span exactly that many bytes.
TEST(ObjectFileTest, SegmentsAndLoadImagesFromLinkerSymbols)
{
    // The .data placement of the plain program names the load-image symbols of the second.
    Fixture fx = elfFixtures().front();
    for (const Fixture &f : elfFixtures())
        if (f.name == QLatin1String("cortex-m3-O2"))
            fx = f;
    const QString plain = build(fx);
    ASSERT_FALSE(plain.isEmpty());
    uint32_t dataAddr = 0, dataSize = 0;
    for (const SectionRow &r : readelfSections(plain))
        if (r.name == ".data") {
            dataAddr = r.addr;
            dataSize = r.size;
        }
    // With an empty .data the load start and end symbols would coincide and there would be no
    // image to check.
    ASSERT_GT(dataSize, 0u);
    // The changed program gets a name of its own, which tells it apart from the plain build.
    fx.name = "cortex-m3-segments";
    const uint32_t loadStart = 0x100;
    // The end symbols are exclusive. RAM runs from 0x20000100 to 0x20000300, which gives size
    // 0x200, and its used end 0x20000180 gives 0x80 used. In the same way the load image ends at
    // its start plus the size of .data.
    fx.flags << "-Wl,--defsym=__RAM_segment_start__=0x20000100"
             << "-Wl,--defsym=__RAM_segment_end__=0x20000300"
             << "-Wl,--defsym=__RAM_segment_used_end__=0x20000180"
             << "-Wl,--defsym=__FLASH_segment_start__=0x8000"
             << "-Wl,--defsym=__FLASH_segment_end__=0x18000"
             << QString("-Wl,--defsym=__data_load_start__=0x%1").arg(loadStart, 0, 16)
             << QString("-Wl,--defsym=__data_load_end__=0x%1").arg(loadStart + dataSize, 0, 16);
    const QString file = build(fx);
    ASSERT_FALSE(file.isEmpty());
    ElfDwarfObjectFileInterface object(Path(file), true);

    std::vector<SegmentInformation *> segments;
    ASSERT_TRUE(object.getSegments(segments));
    ASSERT_EQ(segments.size(), 1u); // FLASH has no used end
    EXPECT_EQ(segments[0]->name(), "RAM");
    EXPECT_EQ(segments[0]->start(), 0x20000100u);
    EXPECT_EQ(segments[0]->size(), 0x200u);
    EXPECT_EQ(segments[0]->used(), 0x80u);
    // The segments are handed over as plain pointers and the caller deletes them, as with the
    // sections below.
    for (SegmentInformation *s : segments)
        delete s;

    std::vector<SectionInformation *> sections;
    ASSERT_TRUE(object.getSections(sections));
    std::map<QString, SectionInformation *> byName;
    // The map only borrows the pointers; the vector remains the list from which they are deleted.
    for (SectionInformation *s : sections)
        byName[s->name()] = s;
    ASSERT_TRUE(byName.count(".data"));
    ASSERT_TRUE(byName.count(".data (load image)"));
    EXPECT_EQ(byName[".data"]->start(), dataAddr);
    // The load image is an entry of its own beside .data: it has the same size and type but starts
    // where the symbol says.
    EXPECT_EQ(byName[".data (load image)"]->start(), loadStart);
    EXPECT_EQ(byName[".data (load image)"]->size(), dataSize);
    EXPECT_EQ(byName[".data (load image)"]->type(), SectionInformation::Data);
    EXPECT_EQ(byName[".text"]->type(), SectionInformation::Code);
    // No load symbols were defined for .text, so it must not get an image entry.
    EXPECT_FALSE(byName.count(".text (load image)"));
    for (SectionInformation *s : sections)
        delete s;
}

// The records are made directly, without a file, so each combination of item type and size can be
// chosen freely.
TEST(ObjectFileTest, RecordTexts)
{
    // A null text in a row means that the record must return a null string.
    struct Case {
        SymbolInformation::ItemType type;
        unsigned start, size;
        const char *range, *sizeText, *end;
    };
    // Ends are inclusive: 0x100 with size 0x10 ends at 0x10f. For the variable, 1234567 is
    // 0x12d687, so the last byte is at 0x2012d686. A label of size 0 has its start as the range
    // and neither size nor end, while an equate has size and end but no range.
    const Case cases[] = {
        {SymbolInformation::Function, 0x100, 0x10, "00000100-0000010f", "16", "0000010f"},
        {SymbolInformation::Label, 0x100, 0, "00000100", nullptr, nullptr},
        {SymbolInformation::Section, 0x100, 0, nullptr, nullptr, nullptr},
        {SymbolInformation::Equate, 0x100, 4, nullptr, "4", "00000103"},
        {SymbolInformation::Variable, 0x20000000, 1234567, "20000000-2012d686", "1,234,567", "2012d686"},
    };
    for (const Case &c : cases) {
        SymbolInformation r(c.type, "x", c.start, c.size, QString(), QString(), QString(), 0, SymbolInformation::Public);
        EXPECT_EQ(r.rangeString(), c.range ? QString(c.range) : QString());
        // Qt treats a null and an empty string as equal, so the comparison above cannot tell them
        // apart and null is tested separately.
        EXPECT_EQ(r.rangeString().isNull(), c.range == nullptr);
        EXPECT_EQ(r.sizeString(), c.sizeText ? QString(c.sizeText) : QString());
        EXPECT_EQ(r.endString().isNull(), c.end == nullptr);
        if (c.end) {
            EXPECT_EQ(r.endString(), c.end);
        }
        EXPECT_EQ(r.valueString(), QString::asprintf("%08x", c.start));
    }
}

// Every get takes one reference that needs its own release. Path and third argument select the
// entry; the second argument does not, which is why a and b are the same object and c is another.
TEST(ObjectFileTest, CacheSharesOneFileAndAPathThatIsNotElfGivesAnEmptyInterface)
{
    Fixture fx = elfFixtures().front();
    const QString file = build(fx);
    ASSERT_FALSE(file.isEmpty());
    ElfDwarfFile *a = elfDwarfFiles.get(Path(file), false, 0);
    ElfDwarfFile *b = elfDwarfFiles.get(Path(file), true, 0);
    ElfDwarfFile *c = elfDwarfFiles.get(Path(file), false, 0x8000);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(elfDwarfFiles.getPath(a), Path(file));
    {
        // The interface borrows the cached file in a scope of its own, so it is gone before the
        // reference is released.
        ElfDwarfObjectFileInterface shared(a);
        EXPECT_GT(shared.codeSize(), 0u);
    }
    elfDwarfFiles.release(a);
    // a and b are one pointer with two references, so the path must still be found after the first
    // release.
    EXPECT_EQ(elfDwarfFiles.getPath(b), Path(file)); // one reference left
    // The load file's sections are the PT_LOAD programs with file contents (the PT_ARM_EXIDX
    // program lies inside one of them).
    uint32_t expected = 0;
    // p_filesz counts only bytes present in the file, so zero-initialised space, which exists only
    // in memory, adds nothing to the expected length.
    for (ElfProgram *p : b->elfFile->programs)
        if (p->header->p_type == Elf::PT_LOAD)
            expected += p->header->p_filesz;
    EXPECT_EQ(b->loadFileSections().length(), expected);
    elfDwarfFiles.release(b);
    // The last release removes the entry, and looking up its pointer then gives an empty path.
    EXPECT_TRUE(elfDwarfFiles.getPath(b).isEmpty());
    elfDwarfFiles.release(c);

    // Debug information is read when a holder first asks for it, once.
    ElfDwarfFile *lazy = elfDwarfFiles.get(Path(file), false, 0);
    // Opened with false, the file has no units yet. The next get passes true and fills them in the
    // same object, so the earlier holder sees them too.
    EXPECT_TRUE(lazy->dwarfFile->units.empty());
    ElfDwarfFile *again = elfDwarfFiles.get(Path(file), true, 0);
    ASSERT_EQ(again, lazy);
    const size_t units = lazy->dwarfFile->units.size();
    EXPECT_GT(units, 0u);
    // This get takes a third reference, and the unchanged unit count afterwards shows that the
    // units were not read again and appended.
    EXPECT_EQ(elfDwarfFiles.get(Path(file), true, 0), lazy);
    EXPECT_EQ(lazy->dwarfFile->units.size(), units);
    // Three releases for the three gets: lazy, again, and the one inside the expectation above.
    for (int i = 0; i < 3; ++i)
        elfDwarfFiles.release(lazy);
    EXPECT_TRUE(elfDwarfFiles.getPath(lazy).isEmpty());

    // A C source file is no ELF file. The interface must still be usable and answer with zero,
    // null or false.
    ElfDwarfObjectFileInterface none(Path(QStringLiteral(DRAVO_TEST_DATA "/program.c")), true);
    EXPECT_EQ(none.codeSize(), 0u);
    none.iterateSymbols();
    EXPECT_EQ(none.nextSymbol(), nullptr);
    std::vector<SegmentInformation *> segments;
    EXPECT_FALSE(none.getSegments(segments));
}

} // namespace
