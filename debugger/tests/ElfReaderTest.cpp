// The ELF model of every fixture against binutils' listings of the same file: header, sections,
// program headers, symbols (raw and demangled names, values, sizes, section indices) and the
// address lookup.
#include "debugger/elf/Elf.h"
#include "debugger/elf/ElfDump.h"
#include "debugger/tests/FixtureSupport.h"
#include "foundation/HException.h"
#include "foundation/Path.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <set>

using namespace fixtures;

namespace {

class ElfFixtureTest : public ::testing::TestWithParam<Fixture> {};

std::string label(const ::testing::TestParamInfo<Fixture> &info)
{
    std::string s = info.param.name.toStdString();
    for (char &c : s)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return s;
}

uint32_t number(const QString &text)
{
    // "0x8000", "52 (bytes into file)", "0x5000200, Version5 EABI, ..."
    const QString first = text.section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(','));
    bool ok = false;
    const uint32_t v = first.startsWith(QLatin1String("0x")) ? first.mid(2).toUInt(&ok, 16) : first.toUInt(&ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return v;
}

TEST_P(ElfFixtureTest, HeaderSectionsAndProgramsEqualReadelf)
{
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    ElfFile elf(true, true);
    elf.load(Path(file));
    const Elf32_Ehdr &h = *elf.header;

    const Header rh = readelfHeader(file);
    auto field = [&](const char *label) {
        auto it = rh.fields.find(QString::fromLatin1(label));
        EXPECT_NE(it, rh.fields.end()) << label;
        return it == rh.fields.end() ? QString() : it->second;
    };
    EXPECT_EQ(elf.endian(), field("Data").contains("big endian") ? Endian::Big : Endian::Little);
    EXPECT_EQ(elf.endian(), GetParam().littleEndian ? Endian::Little : Endian::Big);
    const std::map<QString, uint16_t> types = {{"REL", 1}, {"EXEC", 2}, {"DYN", 3}};
    EXPECT_EQ(h.e_type, types.at(field("Type").section(' ', 0, 0)));
    EXPECT_EQ(h.e_machine, 40) << field("Machine").toStdString();
    EXPECT_EQ(field("Machine"), "ARM");
    EXPECT_EQ(h.e_version, number(field("Version")));
    EXPECT_EQ(h.e_entry, number(field("Entry point address")));
    EXPECT_EQ(h.e_phoff, number(field("Start of program headers")));
    EXPECT_EQ(h.e_shoff, number(field("Start of section headers")));
    EXPECT_EQ(h.e_flags, number(field("Flags")));
    EXPECT_EQ(h.e_ehsize, number(field("Size of this header")));
    EXPECT_EQ(h.e_phentsize, number(field("Size of program headers")));
    EXPECT_EQ(h.e_phnum, number(field("Number of program headers")));
    EXPECT_EQ(h.e_shentsize, number(field("Size of section headers")));
    EXPECT_EQ(h.e_shnum, number(field("Number of section headers")));
    EXPECT_EQ(h.e_shstrndx, number(field("Section header string table index")));

    const std::vector<SectionRow> sections = readelfSections(file);
    ASSERT_EQ(sections.size(), elf.sections.size());
    for (const SectionRow &r : sections) {
        ElfSection *s = elf.getSection(r.index);
        ASSERT_NE(s, nullptr) << r.index;
        const Elf32_Shdr &sh = *s->header;
        SCOPED_TRACE(r.name.toStdString());
        EXPECT_EQ(s->name(), r.name);
        EXPECT_EQ(sh.sh_type, r.type);
        EXPECT_EQ(sh.sh_addr, r.addr);
        EXPECT_EQ(sh.sh_offset, r.offset);
        EXPECT_EQ(sh.sh_size, r.size);
        EXPECT_EQ(sh.sh_entsize, r.entsize);
        EXPECT_EQ(sh.sh_flags, r.flags);
        EXPECT_EQ(sh.sh_link, r.link);
        EXPECT_EQ(sh.sh_info, r.info);
        EXPECT_EQ(sh.sh_addralign, r.align);
        if (!r.name.isEmpty()) {
            EXPECT_EQ(elf.getSection(r.name), s);
        }
    }
    EXPECT_EQ(elf.getSection(-1), nullptr);
    EXPECT_EQ(elf.getSection(int(h.e_shnum)), nullptr);

    const std::vector<ProgramRow> programs = readelfPrograms(file);
    ASSERT_EQ(programs.size(), elf.programs.size());
    for (size_t i = 0; i < programs.size(); ++i) {
        const ProgramRow &r = programs[i];
        const Elf32_Phdr &ph = *elf.programs[i]->header;
        SCOPED_TRACE(i);
        EXPECT_EQ(ph.p_type, r.type);
        EXPECT_EQ(ph.p_offset, r.offset);
        EXPECT_EQ(ph.p_vaddr, r.vaddr);
        EXPECT_EQ(ph.p_paddr, r.paddr);
        EXPECT_EQ(ph.p_filesz, r.filesz);
        EXPECT_EQ(ph.p_memsz, r.memsz);
        EXPECT_EQ(ph.p_flags, r.flags);
        EXPECT_EQ(ph.p_align, r.align);
        // The program's bytes are the file's bytes at p_offset.
        const QByteArray bytes = readAll(file).mid(int(r.offset), int(r.filesz));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(elf.programs[i]->data), int(r.filesz)), bytes);
    }
}

TEST_P(ElfFixtureTest, SymbolsEqualReadelfAndDemangledNamesEqualNm)
{
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    ElfFile raw(false, false);
    raw.load(Path(file));
    ElfFile arm(true, true);
    arm.load(Path(file));

    const std::vector<SymbolRow> rows = readelfSymbols(file);
    ElfSection *symtab = raw.getSection(".symtab");
    ASSERT_NE(symtab, nullptr);
    ASSERT_EQ(rows.size(), symtab->header->sh_size / 16);

    // Every entry, in table order, whichever table holds it.
    auto byIndex = [](ElfFile &elf) {
        std::map<int, ElfSymbol *> m;
        const unsigned char *base = elf.getSection(".symtab")->data;
        for (auto *list : {&elf.symbolsByName, &elf.otherSymbols})
            for (ElfSymbol *s : *list)
                m[int((reinterpret_cast<unsigned char *>(s->entry) - base) / 16)] = s;
        return m;
    };
    const std::map<int, ElfSymbol *> rawSymbols = byIndex(raw);
    const std::map<int, ElfSymbol *> armSymbols = byIndex(arm);
    ASSERT_EQ(rawSymbols.size(), rows.size());

    QByteArray mangled;
    std::set<ElfSymbol *> byAddress(raw.symbolsByAddress.begin(), raw.symbolsByAddress.end());
    for (const SymbolRow &r : rows) {
        SCOPED_TRACE(r.name.toStdString());
        ElfSymbol *s = rawSymbols.at(r.index);
        ElfSymbol *a = armSymbols.at(r.index);
        // readelf shows a section symbol under its section's name; the entry has no name.
        const bool sectionSymbol = r.type == "SECTION";
        EXPECT_EQ(s->name, sectionSymbol ? QString() : r.name);
        EXPECT_EQ(s->value(), r.value);
        EXPECT_EQ(s->entry->st_size, r.size);
        const std::map<QString, uint16_t> reserved = {{"UND", 0}, {"ABS", 0xFFF1}, {"COM", 0xFFF2}};
        const uint16_t ndx = reserved.count(r.ndx) ? reserved.at(r.ndx) : uint16_t(r.ndx.toUInt());
        EXPECT_EQ(s->entry->st_shndx, ndx);
        const bool named = !sectionSymbol && !r.name.isEmpty() && !r.name.startsWith('$');
        EXPECT_EQ(byAddress.count(s) == 1, named && ndx < raw.header->e_shnum);
        // ARM symbols: a Thumb function's bit 0 is cleared, other values are kept.
        auto *as = static_cast<ARMElfSymbol *>(a);
        if (r.type == "FUNC") {
            EXPECT_EQ(as->value(), r.value & ~1u);
            EXPECT_EQ(as->kind, (r.value & 1) ? ARMElfSymbol::ThumbCode : ARMElfSymbol::ARMCode);
        } else {
            EXPECT_EQ(as->value(), r.value);
            EXPECT_EQ(as->kind, ARMElfSymbol::Other);
        }
        if (named) {
            EXPECT_EQ(raw.findSymbol(r.name.toLatin1().constData()) != nullptr, true);
        }
    }

    // Demangled names: nm -C prints every named symbol under the name the model holds.
    std::multiset<QString> expected, actual;
    for (const NmRow &r : nm(file, {"-a", "-C"}))
        if (!r.name.startsWith('$') && !r.name.isEmpty())
            expected.insert(r.name);
    for (ElfSymbol *s : arm.symbolsByName)
        actual.insert(s->name);
    // nm -a also lists the section symbols under their section names; the model keeps those
    // nameless symbols out of the named tables.
    for (const auto &[index, s] : armSymbols)
        if (s->name.isEmpty() && (s->entry->st_info & 0xF) == Elf::STT_SECTION)
            if (ElfSection *section = arm.getSection(s->entry->st_shndx))
                actual.insert(section->name());
    EXPECT_EQ(actual, expected);
    for (ElfSymbol *s : arm.symbolsByName)
        EXPECT_EQ(arm.findSymbol(s->name.toLatin1().constData())->name, s->name);
}

// findSymbol(address) against nm -n: every symbol address finds a symbol of that address, an
// address just below the next one finds the one before, addresses below all symbols find
// nothing and above all the last.
TEST_P(ElfFixtureTest, FindSymbolByAddressFollowsNmOrder)
{
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    ElfFile elf(true, true);
    elf.load(Path(file));

    std::set<uint32_t> values;
    std::map<uint32_t, std::set<QString>> names;
    for (const NmRow &r : nm(file, {"-n", "-C"})) {
        // Absolute and common symbols have no place in the address table; undefined ones have
        // address 0 there.
        if (r.type == 'A' || r.type == 'C')
            continue;
        const uint32_t v = r.hasValue ? r.value : 0;
        values.insert(v);
        names[v].insert(r.name);
    }
    std::set<uint32_t> model;
    for (ElfSymbol *s : elf.symbolsByAddress)
        model.insert(s->value());
    ASSERT_EQ(model, values);

    uint32_t previous = 0;
    bool first = true;
    for (uint32_t v : values) {
        ElfSymbol *s = elf.findSymbol(v);
        ASSERT_NE(s, nullptr) << std::hex << v;
        EXPECT_EQ(s->value(), v);
        EXPECT_EQ(names[v].count(s->name), 1u) << s->name.toStdString();
        if (first) {
            if (v > 0) {
                EXPECT_EQ(elf.findSymbol(v - 1), nullptr);
            }
        } else {
            ASSERT_NE(elf.findSymbol(v - 1), nullptr);
            EXPECT_EQ(elf.findSymbol(v - 1)->value(), previous);
        }
        std::vector<ElfSymbol *> all;
        ASSERT_TRUE(elf.findSymbols(v, all));
        std::set<QString> found;
        for (ElfSymbol *f : all)
            found.insert(f->name);
        EXPECT_EQ(found.size(), all.size() > 0 ? found.size() : 0u);
        for (const QString &n : found)
            EXPECT_EQ(names[v].count(n), 1u) << n.toStdString();
        previous = v;
        first = false;
    }
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(elf.findSymbol(0xFFFFFFFFu)->value(), *values.rbegin());
}

// A mapped load models the file as a read does (the listings of both are the same), and the
// conversions to host order stay in the process: the file is as it was, big-endian ones too.
// Giving every page of the mapping back changes nothing either: the tables converted in
// place keep their pages, the rest reads back from the file.
TEST_P(ElfFixtureTest, AMappedLoadModelsWhatAReadDoesAndLeavesTheFileAlone)
{
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    auto listing = [&](bool mapped, bool released = false) {
        ElfFile elf(true, true);
        if (mapped)
            elf.loadMapped(Path(file));
        else
            elf.load(Path(file));
        if (released)
            elf.releasePages(elf.image, size_t(elf.imageSize));
        char *text = nullptr;
        size_t size = 0;
        FILE *out = open_memstream(&text, &size);
        elf.dumpElfHeader(out);
        elf.dump(out);
        ElfDump::dumpSymbols(elf, out);
        std::fclose(out);
        QByteArray result(text, qsizetype(size));
        std::free(text);
        return result;
    };
    const QByteArray read = listing(false);
    EXPECT_GT(read.size(), 100);
    EXPECT_EQ(listing(true), read);
    EXPECT_EQ(listing(true, true), read);
    EXPECT_EQ(listing(false, true), read); // an image in memory is left as it is
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// Files a read rejects, a mapped load rejects with the same message.
TEST(ElfMappedLoad, RejectsWhatAReadRejects)
{
    QTemporaryDir dir;
    // A whole 32-bit little-endian header whose three sections' table lies past the end.
    QByteArray outside = QByteArray("\x7f" "ELF\x01\x01\x01", 7) + QByteArray(45, '\0');
    outside[16] = 2;    // ET_EXEC
    outside[18] = 40;   // EM_ARM
    outside[20] = 1;    // EV_CURRENT
    outside[33] = 0x10; // e_shoff 0x1000
    outside[40] = 52;   // e_ehsize
    outside[46] = 40;   // e_shentsize
    outside[48] = 3;    // e_shnum
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"short", QByteArray("\x7f" "ELF", 4)},
        {"not ELF", QByteArray(64, 'x')},
        {"64-bit", QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(57, '\0')},
        {"section table outside", outside},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        auto message = [&](bool mapped) {
            ElfFile elf(true, true);
            try {
                if (mapped)
                    elf.loadMapped(Path(path));
                else
                    elf.load(Path(path));
            } catch (const HException &e) {
                return QString::fromUtf8(e.what());
            }
            return QString();
        };
        const QString read = message(false);
        EXPECT_FALSE(read.isEmpty());
        EXPECT_EQ(message(true), read);
    }
    ElfFile elf(true, true);
    EXPECT_THROW(elf.loadMapped(Path(dir.filePath("missing"))), HException);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ElfFixtureTest, ::testing::ValuesIn(elfFixtures()), label);

} // namespace
