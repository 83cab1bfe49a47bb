// The dravodump program on every ELF and DWARF fixture against binutils and LLVM: header,
// program, section, symbol and relocation listings field by field against readelf, the DWARF
// entries against llvm-dwarfdump, the disassembly against objdump; the patches change exactly
// the bytes they name (cmp -l) and readelf reads the result.
#include "debugger/tests/FixtureSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>
#include <set>

using namespace fixtures;

namespace {

// The path is joined at compile time by literal concatenation, so DRAVO_BINARY_DIR must expand to
// a string literal. Besides being run in place, the program is copied from here to a directory
// without its body by TablesNeedNoBodyAndOtherStartsGoToIt.
const QString kDump = QStringLiteral(DRAVO_BINARY_DIR "/programs/dravodump/dravodump");

// An EXPECT is used because ASSERT macros can only return from void functions. A missing program
// is therefore still started, and the failure recorded here explains the wrong exit code that the
// calling test then reports.
Run dump(const QStringList &args)
{
    EXPECT_TRUE(QFileInfo::exists(kDump)) << "dravodump is not built";
    return run(kDump, args);
}

// The ELF fixtures come first and the DWARF ones are appended, so every parameterised test runs on
// both kinds. A test that needs something only some fixtures have, such as debug entries or a
// vector table, must check for it itself.
std::vector<Fixture> allFixtures()
{
    std::vector<Fixture> all = elfFixtures();
    for (const Fixture &f : dwarfFixtures())
        all.push_back(f);
    return all;
}

// Takes the first space-separated word, drops its commas and reads it as hexadecimal after "0x",
// otherwise as decimal: "0x5000200, Version5 EABI" gives 0x5000200 and "52 (bytes into file)"
// gives 52. Text that is no number records a failure and yields 0.
uint32_t leadingNumber(const QString &text)
{
    // "0x8000", "52 (bytes into file)", "0x5000200, Version5 EABI, ..."
    const QString first = text.section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(','));
    bool ok = false;
    const uint32_t v = first.startsWith("0x") ? first.mid(2).toUInt(&ok, 16) : first.toUInt(&ok);
    EXPECT_TRUE(ok) << "not a number: " << text.toStdString();
    return v;
}

// Latin-1 maps each byte to one character, so no byte of a tool's output is lost or merged. Text
// ending in a newline yields a last empty string, which callers must tolerate; they skip it by a
// pattern that does not match or by an explicit test.
QStringList lines(const QByteArray &text)
{
    return QString::fromLatin1(text).split(QLatin1Char('\n'));
}

// The "name : value" blocks of the header, program and section dumps, in order.
struct Block {
    // The heading line word for word, for example "section header"; the listing test sorts the
    // blocks by it.
    QString kind;
    // Values are kept as trimmed text, since some hold a number followed by a name. A name
    // repeated within one block keeps its last value.
    std::map<QString, QString> fields;
};
// A heading line opens a new block and each following "name : value" line goes into the newest
// one, so the vector order is the order of the listing. Blocks of the same kind can then be
// matched by position with readelf's rows.
std::vector<Block> blocks(const QByteArray &text)
{
    std::vector<Block> out;
    // The colon must come right after the first word, apart from spaces. Symbol rows such as
    // "0x00008000 .text main ..." and relocation rows such as "address 0x00000004 type 10 ..."
    // therefore do not match, and add nothing to the last section block when all listings share
    // one output.
    static const QRegularExpression field(R"(^\s*(\w+)\s*:\s(.*)$)");
    for (const QString &line : lines(text)) {
        if (line == "elf header" || line == "program header" || line == "section header") {
            out.push_back({line, {}});
            continue;
        }
        const auto m = field.match(line);
        // A field before the first heading has no block to go to and is dropped; without the empty
        // test, out.back() would be undefined.
        if (m.hasMatch() && !out.empty())
            out.back().fields[m.captured(1)] = m.captured(2).trimmed();
    }
    return out;
}

// Reads the first word of the value and skips its two-character "0x" prefix, so "0x28 text" gives
// 0x28. The dump must write the number first and in hexadecimal for this to work.
uint32_t hexField(const Block &b, const char *name)
{
    auto it = b.fields.find(QString::fromLatin1(name));
    if (it == b.fields.end()) {
        ADD_FAILURE() << "no field " << name << " in " << b.kind.toStdString();
        // A recognisable filler lets the test go on to the other fields after the failure recorded
        // above.
        return 0xDEADBEEF;
    }
    return it->second.section(' ', 0, 0).mid(2).toUInt(nullptr, 16);
}

// readelf -s -W [-C]: every row of .symtab by index, with the visibility that the shared parser
// does not keep.
struct SymbolLine {
    // The value as readelf prints it, with bit 0 still set for a Thumb function; callers clear or
    // test that bit themselves.
    uint32_t value;
    QString type, bind, vis, ndx, name;
};
// A row's position in the result must equal its symbol index. The relocation check looks symbols
// up with it and the ThumbSymbols test computes file offsets from it, so the null symbol and
// unnamed symbols are kept here and filtered by the callers.
std::vector<SymbolLine> readelfSymbolLines(const QString &file, bool demangle)
{
    std::vector<SymbolLine> rows;
    // The captures are number, value, size, type, binding, visibility, section index and name. The
    // size may be decimal or 0x-prefixed, and the name takes the rest of the line because
    // demangled names contain spaces. The null symbol still matches, with an empty name.
    static const QRegularExpression re(
        R"(^\s*(\d+):\s+([0-9a-f]{8})\s+(0x[0-9a-f]+|\d+)\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s?(.*)$)");
    QStringList args{"-s", "-W", file};
    if (demangle)
        args.prepend("-C");
    bool inSymtab = false;
    for (const QString &line : lines(output("arm-none-eabi-readelf", args))) {
        // Each table heading switches the state on or off, so rows of another table, such as
        // .dynsym, are left out and cannot shift the indices.
        if (line.startsWith("Symbol table"))
            inSymtab = line.contains("'.symtab'");
        const auto m = re.match(line);
        if (inSymtab && m.hasMatch())
            rows.push_back({m.captured(2).toUInt(nullptr, 16), m.captured(4), m.captured(5), m.captured(6),
                            m.captured(7), m.captured(8)});
    }
    return rows;
}

// An unknown name is a test failure, and 0xFF stands in for its code so that the comparison goes
// on and differs as well.
unsigned code(const std::map<QString, unsigned> &table, const QString &name)
{
    auto it = table.find(name);
    EXPECT_NE(it, table.end()) << "unknown readelf name " << name.toStdString();
    return it == table.end() ? 0xFF : it->second;
}

// The ELF symbol types, held in the low four bits of st_info.
const std::map<QString, unsigned> kTypes = {{"NOTYPE", 0}, {"OBJECT", 1}, {"FUNC", 2}, {"SECTION", 3},
                                            {"FILE", 4},   {"COMMON", 5}, {"TLS", 6}};
// The ELF bindings, held in the high four bits of st_info. A GLOBAL FUNC is thus 1 << 4 | 2, which
// is 0x12.
const std::map<QString, unsigned> kBinds = {{"LOCAL", 0}, {"GLOBAL", 1}, {"WEAK", 2}};
// The ELF visibilities, which the symbol listing prints as the second number in its parentheses.
const std::map<QString, unsigned> kVisibilities = {{"DEFAULT", 0}, {"INTERNAL", 1}, {"HIDDEN", 2}, {"PROTECTED", 3}};

// Turns readelf's Ndx column back into st_shndx. The reserved values 0xFFF1 (absolute) and 0xFFF2
// (common) lie beyond the section tables of the fixtures, so a caller that compares the result
// with the table size recognises them as having no real section.
unsigned sectionIndex(const QString &ndx)
{
    if (ndx == "UND")
        return 0;
    if (ndx == "ABS")
        return 0xFFF1;
    if (ndx == "COM")
        return 0xFFF2;
    return ndx.toUInt();
}

// Holds no state of its own: each test builds its file from GetParam() and runs the dump itself,
// so the tests do not depend on one another's order.
class DumpFixtureTest : public ::testing::TestWithParam<Fixture> {};

// One run of the dump supplies all five listings. Header, program and section dumps are compared
// as blocks, by field; symbols as a multiset of whole lines; relocations as an ordered list,
// because each row belongs to the heading before it.
TEST_P(DumpFixtureTest, ListingsCarryReadelfsValues)
{
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    // The options are given back to front, so the check that the output starts with the ELF header
    // shows that the option order does not decide the listing order.
    const fixtures::Run r = dump({"-relocations", "-symbols", "-sections", "-programs", "-header", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const std::vector<Block> all = blocks(r.out);
    ASSERT_FALSE(all.empty());
    // The fixed order of the actions, whatever the order of the options.
    EXPECT_TRUE(r.out.startsWith("\nelf header\n"));

    // Header.
    const Block &h = all.front();
    ASSERT_EQ(h.kind, "elf header");
    const Header elfHeader = readelfHeader(file);
    auto field = [&](const char *name) { return elfHeader.fields.at(QString::fromLatin1(name)); };
    // Executables are type 2 and relocatable objects type 1; a fixture of some other ELF type
    // would fail here.
    EXPECT_EQ(hexField(h, "e_type"), field("Type").startsWith("EXEC") ? 2u : 1u);
    EXPECT_EQ(field("Machine"), "ARM");
    EXPECT_EQ(hexField(h, "e_machine"), 0x28u);
    // Pairs each field name of the dump with readelf's label. readelf writes sizes and counts in
    // decimal and addresses and flags in hexadecimal, so both sides are compared as numbers: the
    // header size 52 equals the dump's 0x34.
    const struct {
        const char *ours, *theirs;
    } numbers[] = {
        {"e_entry", "Entry point address"}, {"e_phoff", "Start of program headers"},
        {"e_shoff", "Start of section headers"}, {"e_flags", "Flags"}, {"e_ehsize", "Size of this header"},
        {"e_phentsize", "Size of program headers"}, {"e_phnum", "Number of program headers"},
        {"e_shentsize", "Size of section headers"}, {"e_shnum", "Number of section headers"},
        {"e_shstrndx", "Section header string table index"},
    };
    for (const auto &n : numbers)
        EXPECT_EQ(hexField(h, n.ours), leadingNumber(field(n.theirs))) << n.ours;

    // Program headers.
    std::vector<const Block *> programs, sections;
    for (const Block &b : all) {
        if (b.kind == "program header")
            programs.push_back(&b);
        else if (b.kind == "section header")
            sections.push_back(&b);
    }
    const std::vector<ProgramRow> theirPrograms = readelfPrograms(file);
    ASSERT_EQ(programs.size(), theirPrograms.size());
    const std::map<QString, unsigned> programTypes = {{"PT_NULL", 0}, {"PT_LOAD", 1}, {"PT_DYNAMIC", 2},
                                                      {"PT_INTERP", 3}, {"PT_NOTE", 4}, {"PT_SHLIB", 5},
                                                      {"PT_PHDR", 6}, {"PT_TLS", 7}};
    for (size_t i = 0; i < programs.size(); ++i) {
        const Block &p = *programs[i];
        const ProgramRow &t = theirPrograms[i];
        const QString type = p.fields.at("p_type");
        // A type outside the table above is expected as its bare number, for example 0x70000001,
        // and is parsed directly; a named one goes through the table. An unknown name fails in
        // code().
        EXPECT_EQ(type.startsWith("0x") ? type.mid(2).toUInt(nullptr, 16) : code(programTypes, type), t.type);
        EXPECT_EQ(hexField(p, "p_offset"), t.offset);
        EXPECT_EQ(hexField(p, "p_vaddr"), t.vaddr);
        EXPECT_EQ(hexField(p, "p_paddr"), t.paddr);
        EXPECT_EQ(hexField(p, "p_filesz"), t.filesz);
        EXPECT_EQ(hexField(p, "p_memsz"), t.memsz);
        EXPECT_EQ(hexField(p, "p_flags"), t.flags);
        EXPECT_EQ(hexField(p, "p_align"), t.align);
    }

    // Section headers.
    const std::vector<SectionRow> theirSections = readelfSections(file);
    ASSERT_EQ(sections.size(), theirSections.size());
    for (size_t i = 0; i < sections.size(); ++i) {
        const Block &s = *sections[i];
        const SectionRow &t = theirSections[i];
        SCOPED_TRACE(t.name.toStdString());
        // The value is the name's offset followed by the name itself. Everything after the first
        // space is taken, so "0x1b .text" gives ".text" and the null section compares as empty.
        EXPECT_EQ(s.fields.at("sh_name").section(' ', 1), t.name);
        EXPECT_EQ(hexField(s, "sh_type"), t.type);
        EXPECT_EQ(hexField(s, "sh_addr"), t.addr);
        EXPECT_EQ(hexField(s, "sh_offset"), t.offset);
        EXPECT_EQ(hexField(s, "sh_size"), t.size);
        EXPECT_EQ(hexField(s, "sh_entsize"), t.entsize);
        EXPECT_EQ(hexField(s, "sh_flags"), t.flags);
        EXPECT_EQ(hexField(s, "sh_link"), t.link);
        EXPECT_EQ(hexField(s, "sh_info"), t.info);
        EXPECT_EQ(hexField(s, "sh_addralign"), t.align);
    }

    // Symbols: the named ones (not "$" mapping symbols), demangled, Thumb bit cleared.
    static const QRegularExpression symbolLine(
        R"(^0x([0-9a-f]{8}) (\S*) (.*) \(0x([0-9a-f]+),0x([0-9a-f]+),0x([0-9a-f]+)\) (Thumb|Not Thumb)$)");
    // Multisets ignore the order of the two listings but still count repeats, so two identical
    // lines for two local symbols must appear twice on both sides. A plain set would hide a lost
    // duplicate.
    std::multiset<QString> ours, theirs;
    for (const QString &line : lines(r.out)) {
        const auto m = symbolLine.match(line);
        if (m.hasMatch())
            ours.insert(m.captured(0));
    }
    for (const SymbolLine &s : readelfSymbolLines(file, true)) {
        // readelf names section symbols after their sections; their own names are empty.
        if (s.name.isEmpty() || s.name.startsWith('$') || s.type == "SECTION")
            continue;
        const unsigned type = code(kTypes, s.type);
        // Absolute and common symbols get indices past the table, so the expected section text for
        // both is "*ABS*".
        const unsigned ndx = sectionIndex(s.ndx);
        // Bit 0 of a function's value marks Thumb code. A FUNC at 0x8001 is expected as 0x00008000
        // with "Thumb", while an odd value of another type is left as it is and counts as "Not
        // Thumb".
        const bool thumb = type == 2 && (s.value & 1);
        // readelf's UND: an undefined symbol has no section (index 0 is the null section).
        const QString section = s.ndx == QLatin1String("UND") ? QStringLiteral("*UND*")
                                : ndx < theirSections.size() ? theirSections[ndx].name
                                                             : QStringLiteral("*ABS*");
        // Rebuilds the whole line as the dump should print it. The three numbers are st_info,
        // visibility and section index, so a global Thumb function in section 1 with default
        // visibility ends in "(0x12,0x0,0x1) Thumb".
        theirs.insert(QString::asprintf("0x%08x %s %s (0x%x,0x%x,0x%x) %s", thumb ? s.value & ~1u : s.value,
                                        section.toLatin1().constData(), s.name.toLatin1().constData(),
                                        code(kBinds, s.bind) << 4 | type, code(kVisibilities, s.vis), ndx,
                                        thumb ? "Thumb" : "Not Thumb"));
    }
    EXPECT_FALSE(theirs.empty());
    EXPECT_EQ(ours, theirs);

    // Relocations of allocated sections, from readelf -r with the symbols of readelf -s.
    const std::vector<SymbolLine> raw = readelfSymbolLines(file, false);
    // ARM relocation types by number. A type missing here is not an error: its name is then
    // expected to be empty in the dump's row, which leaves two spaces before "value".
    const std::map<unsigned, QString> names = {
        {2, "R_ARM_ABS32"},   {3, "R_ARM_REL32"},          {10, "R_ARM_THM_CALL"},
        {28, "R_ARM_CALL"},   {29, "R_ARM_JUMP24"},        {38, "R_ARM_TARGET1"},
        {40, "R_ARM_V4BX"},   {43, "R_ARM_MOVW_ABS_NC"},   {44, "R_ARM_MOVT_ABS"},
        {47, "R_ARM_THM_MOVW_ABS_NC"}, {48, "R_ARM_THM_MOVT_ABS"},
    };
    QStringList expected;
    static const QRegularExpression relSection(R"(^Relocation section '([^']+)')");
    static const QRegularExpression relRow(R"(^([0-9a-f]{8})\s+([0-9a-f]{8})\s+(\S+))");
    bool listed = false;
    for (const QString &line : lines(output("arm-none-eabi-readelf", {"-r", "-W", file}))) {
        QRegularExpressionMatch m = relSection.match(line);
        if (m.hasMatch()) {
            listed = false;
            // Only a SHT_REL section (type 9) whose sh_info names an allocated section (flag 2) is
            // expected in the dump. Relocations of debug sections fail this test, so listed stays
            // false and their rows are skipped until the next heading.
            for (const SectionRow &s : theirSections)
                if (s.name == m.captured(1) && s.type == 9 && s.info < theirSections.size()
                    && (theirSections[s.info].flags & 2)) {
                    listed = true;
                    expected << "relocations for " + theirSections[s.info].name;
                }
            continue;
        }
        m = relRow.match(line);
        if (!listed || !m.hasMatch())
            continue;
        // r_info holds the symbol index above the low eight type bits: 0x00001c0a is symbol 28
        // with type 10, R_ARM_THM_CALL.
        const uint32_t info = m.captured(2).toUInt(nullptr, 16);
        const unsigned type = info & 0xFF;
        // Checks the table above against readelf's own name, so that a wrong entry shows up here
        // and not only as a differing row.
        if (names.count(type)) {
            EXPECT_EQ(m.captured(3), names.at(type));
        }
        const SymbolLine &sym = raw.at(info >> 8);
        const unsigned ndx = sectionIndex(sym.ndx);
        // A section symbol contributes only its section's name, since its own name is empty and
        // readelf fills the column with the section's. An undefined symbol has index 0 and so gets
        // the name of section 0, not the "*UND*" of the symbol listing.
        expected << QString("address 0x%1 type %2 %3 value %4 %5")
                        .arg(m.captured(1))
                        .arg(type)
                        .arg(names.count(type) ? names.at(type) : QString())
                        .arg(ndx < theirSections.size() ? theirSections[ndx].name : QStringLiteral("*ABS*"))
                        .arg(sym.type == "SECTION" ? QString() : sym.name);
    }
    QStringList got;
    for (const QString &line : lines(r.out))
        if (line.startsWith("relocations for ") || line.startsWith("address 0x"))
            got << line;
    // The lists are compared in order, headings included, so a row listed under the wrong section
    // fails even when its text is right.
    EXPECT_EQ(got, expected);
}

// The entries of .debug_info as rows: "0x<offset> <tag>" for an entry, "<attribute> <form>" for
// each attribute, with " = <text>" for texts and " = <number>" for data-form numbers.
bool isTextForm(const QString &form)
{
    // The strp, line_strp and strx forms store an offset or an index, yet both listings show the
    // string it leads to, so the rows carry text. The prefix test also takes in the sized variants
    // strx1 to strx4.
    return form == "DW_FORM_strp" || form == "DW_FORM_string" || form == "DW_FORM_line_strp"
           || form.startsWith("DW_FORM_strx");
}

// Brings both notations to decimal text, so "0x10" and "16" both become "16". Parsing is unsigned
// over 64 bits first, then signed for a leading minus. An empty result means that the text is no
// number, which callers use to leave the value out of a row.
QString number(const QString &text)
{
    bool ok = false;
    const qulonglong n = text.startsWith("0x") ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok);
    if (!ok && text.startsWith('-')) {
        const qlonglong negative = text.toLongLong(&ok);
        return ok ? QString::number(negative) : QString();
    }
    return ok ? QString::number(n) : QString();
}

// The forms whose numbers both listings show: the data forms and the LEB128 ones (64 bits).
bool isNumberForm(const QString &form)
{
    // Other forms, such as addresses, references and flags, are compared by attribute and form
    // name only, without their values.
    return form.startsWith("DW_FORM_data") || form == "DW_FORM_udata" || form == "DW_FORM_sdata";
}

// Produces the reference rows in the format that ourEntries() also produces, so that the two lists
// can be compared by index. An empty result means that the file has no debug entries.
QStringList llvmEntries(const QString &file)
{
    QStringList rows;
    static const QRegularExpression entry(R"(^0x([0-9a-f]{8}):\s+(DW_TAG_\w+))");
    // A value may run on over further lines (range and location lists): its first line counts.
    static const QRegularExpression attribute(R"(^\s+(DW_AT_\w+)\s+\[(DW_FORM_\w+)\]\s+\((.*?)\)?$)");
    bool inEntry = false;
    for (const QString &line : lines(output("llvm-dwarfdump", {"--debug-info", "--show-form", file}))) {
        QRegularExpressionMatch m = entry.match(line);
        if (m.hasMatch()) {
            // The offset is printed again without leading zeros, so 0x0000000b becomes "0xb", the
            // same spelling that ourEntries() gives.
            rows << QString("0x%1 %2").arg(m.captured(1).toUInt(nullptr, 16), 0, 16).arg(m.captured(2));
            inEntry = true;
            continue;
        }
        // A NULL entry or a unit heading ends the current entry, so nothing after it is taken for
        // an attribute until the next tag line.
        if (line.contains(": NULL") || line.contains("Compile Unit:"))
            inEntry = false;
        m = attribute.match(line);
        if (!inEntry || !m.hasMatch())
            continue;
        // The value comes without its outer parentheses; the closing one is optional in the
        // pattern because a list value continues on further lines. Quoted strings then lose their
        // quotes, and numbers are normalised. A data value shown as a name, such as DW_LANG_C99,
        // adds nothing, and the row then has no " = " for the comparing tests to find.
        const QString form = m.captured(2), value = m.captured(3);
        QString row = m.captured(1) + ' ' + form;
        if (isTextForm(form) && value.startsWith('"') && value.endsWith('"'))
            row += " = " + value.mid(1, value.size() - 2);
        else if (isNumberForm(form) && !number(value).isEmpty())
            row += " = " + number(value);
        rows << row;
    }
    return rows;
}

// The GNU extensions that the dump's name table leaves unnamed ("unexpected unexpected DW_AT
// 0x2137"): the one known difference from llvm-dwarfdump, which names them.
QString gnuName(const QString &family, unsigned code)
{
    static const std::map<unsigned, const char *> tags = {
        {0x4106, "DW_TAG_GNU_template_template_param"}, {0x4107, "DW_TAG_GNU_template_parameter_pack"},
        {0x4108, "DW_TAG_GNU_formal_parameter_pack"},   {0x4109, "DW_TAG_GNU_call_site"},
        {0x410a, "DW_TAG_GNU_call_site_parameter"},
    };
    static const std::map<unsigned, const char *> attributes = {
        {0x2111, "DW_AT_GNU_call_site_value"}, {0x2113, "DW_AT_GNU_call_site_target"},
        {0x2115, "DW_AT_GNU_tail_call"},       {0x2116, "DW_AT_GNU_all_tail_call_sites"},
        {0x2117, "DW_AT_GNU_all_call_sites"},
        {0x2119, "DW_AT_GNU_macros"},          {0x2136, "DW_AT_GNU_discriminator"},
        {0x2137, "DW_AT_GNU_locviews"},        {0x2138, "DW_AT_GNU_entry_view"},
    };
    // Any family other than "DW_TAG" is looked up among the attributes. The parameter named code
    // hides the function code() in this scope.
    const auto &table = family == "DW_TAG" ? tags : attributes;
    const auto it = table.find(code);
    // A code missing from the tables yields a text such as "unknown DW_AT 0x2120", which matches
    // no row of llvm-dwarfdump and so shows in the failure message which code to look at.
    return it == table.end() ? QString("unknown %1 0x%2").arg(family).arg(code, 0, 16) : QString(it->second);
}

// Reads only the dump's debugging information part and turns it into the rows of llvmEntries():
// unit-relative offsets become offsets in the section, and unnamed GNU codes get their names.
QStringList ourEntries(const QByteArray &dumpText)
{
    QStringList rows;
    // The second number in the parentheses is optional and appears on a unit's first entry only.
    // Capture 2 omits the "0x", while capture 3 includes the comma, the space and the prefix.
    static const QRegularExpression entry(
        R"(^\s*(DW_TAG_\w+|unexpected unexpected DW_TAG 0x[0-9a-f]+) \(0x([0-9A-F]+)(, 0x[0-9A-F]+)?\)$)");
    static const QRegularExpression attribute(
        R"(^\s*(DW_AT_\w+|unexpected unexpected DW_AT 0x[0-9a-f]+) (DW_FORM_\w+) ?(.*)$)");
    // Splits "unexpected unexpected DW_AT 0x2137" at its spaces: word 2 is the family and word 3
    // the code, whose "0x" is cut before parsing, which gives DW_AT_GNU_locviews. Other names pass
    // through unchanged.
    auto name = [](const QString &text) {
        return text.startsWith("unexpected")
                   ? gnuName(text.section(' ', 2, 2), text.section(' ', 3, 3).mid(2).toUInt(nullptr, 16))
                   : text;
    };
    // The dump has further parts after the entries, so the text is cut between the two headings.
    // Both must be present and in this order, otherwise the two checks below fail.
    const QString text = QString::fromLatin1(dumpText);
    const int begin = text.indexOf("Debugging Information\n");
    const int end = text.indexOf("\nPubnames\n");
    EXPECT_GE(begin, 0);
    EXPECT_GT(end, begin);
    // Entry offsets are relative to their unit; a unit's first entry gives the unit's offset
    // after its own: "DW_TAG_compile_unit (0xC, 0x7D)".
    unsigned unitBase = 0;
    for (const QString &line : text.mid(begin, end - begin).split('\n')) {
        QRegularExpressionMatch m = entry.match(line);
        if (m.hasMatch()) {
            // Capture 3 is ", 0x7D", and mid(4) leaves "7D". For "(0xC, 0x7D)" the base becomes
            // 0x7D and the row's offset 0x7D + 0xC = 0x89. The base must be set before the row is
            // made and then holds for all entries up to the next unit.
            if (!m.captured(3).isEmpty())
                unitBase = m.captured(3).mid(4).toUInt(nullptr, 16);
            rows << QString("0x%1 %2").arg(unitBase + m.captured(2).toUInt(nullptr, 16), 0, 16).arg(name(m.captured(1)));
            continue;
        }
        m = attribute.match(line);
        if (!m.hasMatch())
            continue;
        // For number forms only the first word of the value is parsed, so text that follows the
        // number does not matter. Text forms keep the whole value, because strings may contain
        // spaces.
        const QString form = m.captured(2), value = m.captured(3);
        QString row = name(m.captured(1)) + ' ' + form;
        if (isTextForm(form))
            row += " = " + value;
        else if (isNumberForm(form) && !number(value.section(' ', 0, 0)).isEmpty())
            row += " = " + number(value.section(' ', 0, 0));
        rows << row;
    }
    return rows;
}

TEST_P(DumpFixtureTest, DwarfEntriesAreThoseOfLlvmDwarfdump)
{
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    const QStringList theirs = llvmEntries(file);
    if (theirs.isEmpty())
        return; // no debugging information in this fixture (llvm-dwarfdump ran: output() checks)
    const fixtures::Run r = dump({"-dwarf", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList ours = ourEntries(r.out);
    // Runs over the common length first, so a missing or extra row is reported at the place where
    // the lists part; the size check afterwards catches rows left over at the end.
    for (qsizetype i = 0; i < std::min(ours.size(), theirs.size()); ++i) {
        // llvm-dwarfdump shows some data-form attributes as names (a file, a language): those
        // rows are compared without their values.
        const QString mine = theirs[i].contains(" = ") ? ours[i] : ours[i].section(" = ", 0, 0);
        // Stops at the first mismatch, since one lost row shifts all later ones and would turn
        // each of them into a failure.
        ASSERT_EQ(mine, theirs[i]) << "row " << i;
    }
    EXPECT_EQ(ours.size(), theirs.size());
}

// clang's double constant kept only in the debug information, its 64 bits as DW_FORM_udata
// (0x3FE0000000000000 for 0.5), and its signed constants as DW_FORM_sdata: the listing's values
// are llvm-dwarfdump's.
TEST(DumpProgram, SixtyFourBitConstantsAreThoseOfLlvmDwarfdump)
{
    fixtures::Fixture f;
    f.name = QStringLiteral("dump-clang-constants");
    f.sources = {QStringLiteral("gdbset/gdbset.c")};
    f.compiler = QStringLiteral("clang");
    f.flags = {"--target=thumbv7m-none-eabi", "-O2", "-gdwarf-4"};
    f.kind = fixtures::Kind::Object;
    const QString file = fixtures::build(f);
    ASSERT_FALSE(file.isEmpty());
    const QStringList theirs = llvmEntries(file);
    // Makes sure that the compiler really emitted the constant in this form, without which the
    // comparison would not cover 64-bit values. The low 32 bits of 0x3FE0000000000000 are zero, so
    // a reader that kept only 32 bits would show 0.
    ASSERT_TRUE(theirs.contains("DW_AT_const_value DW_FORM_udata = 4602678819172646912")) << theirs.join('\n').toStdString();
    const fixtures::Run r = dump({"-dwarf", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList ours = ourEntries(r.out);
    // The sizes must be equal before the loop, which indexes both lists with the same i.
    ASSERT_EQ(ours.size(), theirs.size());
    for (qsizetype i = 0; i < ours.size(); ++i) {
        const QString mine = theirs[i].contains(" = ") ? ours[i] : ours[i].section(" = ", 0, 0);
        EXPECT_EQ(mine, theirs[i]) << "row " << i;
    }
}

// Instruction texts of both disassemblers brought to one form by the normaliser of the
// disassembler's own comparisons (arm/isa/tests/data/disasm_normalise.py), mnemonics only: the
// operands of label addresses differ (names here, addresses and names there).
QStringList mnemonics(const QStringList &texts)
{
    // The directory is deleted when this function returns, so Python has to finish reading the
    // input before that; output() hands back its complete text first.
    QTemporaryDir dir;
    QFile in(dir.filePath("in.txt"));
    EXPECT_TRUE(in.open(QIODevice::WriteOnly));
    // One instruction per line, with one printed line expected back for each. The callers pair
    // results with inputs by position, so a text must not contain a newline itself.
    in.write(texts.join('\n').toLatin1() + '\n');
    in.close();
    // With -c, sys.argv[1] is the directory added to the import path and sys.argv[2] the input
    // file. An empty text still prints an empty line, which keeps the line count equal to the
    // input's.
    const QString script = QStringLiteral(
        "import re, sys\n"
        "sys.path.insert(0, sys.argv[1])\n"
        "from disasm_normalise import normalise\n"
        "for line in open(sys.argv[2]):\n"
        "    t = normalise(line.rstrip('\\n'))\n"
        "    # The no-operation aliases of the moves of a register to itself.\n"
        "    if t in ('mov r0, r0', 'mov r8, r8'):\n"
        "        t = 'nop'\n"
        "    # A pc-relative address is an adr whichever way it is written.\n"
        "    if re.match(r'(add|addw|sub|subw) \\w+, pc, #', t):\n"
        "        t = 'adr'\n"
        "    print(t.split(' ')[0])\n");
    const QByteArray out = output("python3", {"-c", script, QStringLiteral(DRAVO_SOURCE_DIR "/arm/isa/tests/data"),
                                              in.fileName()});
    QStringList result = QString::fromLatin1(out).split('\n');
    // Removes just the one empty string that follows the final newline; further empty results
    // stay, so that positions keep their meaning.
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    EXPECT_EQ(result.size(), texts.size());
    return result;
}

// The instructions of each function in dravodump's UAL listing of file are objdump -d's.
void expectObjdumpsInstructions(const QString &file)
{
    // Groups both listings by function, puts the texts of all common functions into one list,
    // normalises that list with a single Python run and then compares by position. An ASSERT in
    // here leaves only this function, so a caller's loop goes on.
    const fixtures::Run r = dump({"-disassemble", "-ual", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(r.out.startsWith("\t.syntax unified\n"));
    // Ours: the instruction lines after each label.
    std::map<QString, QStringList> ourBlocks;
    QString current;
    for (const QString &line : lines(r.out)) {
        if (line.isEmpty() || line.startsWith("\t."))
            continue;
        // A label starts in the first column and ends with a colon. Only the last character is
        // cut, so the colons inside a C++ name such as fixture::overload(int) remain.
        if (!line.startsWith('\t') && line.endsWith(':')) {
            current = line.chopped(1);
            // The bare lookup creates an empty entry, so a label without instructions counts as
            // present and fails the size check below instead of being passed over.
            ourBlocks[current];
        } else if (!current.isEmpty()) {
            ourBlocks[current] << line.trimmed();
        }
    }
    // objdump's: each function's instructions up to its first data (a literal pool).
    static const QRegularExpression head(R"(^[0-9a-f]{8} <(.+)>:$)");
    // Skips the address and the encoded bytes, and captures the instruction up to objdump's
    // comment, which starts with ";" or "@".
    static const QRegularExpression row(R"(^\s+[0-9a-f]+:\s+(?:[0-9a-f]{2,8} ?)+\s+(\S[^;@]*))");
    // A vector keeps objdump's order and any repeated names. The two loops below walk it in the
    // same order, on which the positions in the normalised list depend.
    std::vector<std::pair<QString, QStringList>> theirBlocks;
    bool inData = false;
    for (const QString &line : lines(output("arm-none-eabi-objdump", {"-d", "-C", file}))) {
        QRegularExpressionMatch m = head.match(line);
        if (m.hasMatch()) {
            theirBlocks.push_back({m.captured(1), {}});
            inData = false;
            continue;
        }
        m = row.match(line);
        if (!m.hasMatch() || inData || theirBlocks.empty())
            continue;
        const QString text = m.captured(1).trimmed().replace('\t', ' ');
        // The first directive, undefined encoding or unknown instruction ends the function's
        // comparison, and what follows is ignored up to the next label. objdump's list can thus be
        // shorter than the dump's.
        if (text.startsWith('.') || text.contains("UNDEFINED") || text.contains("<unknown>")) {
            inData = true;
            continue;
        }
        theirBlocks.back().second << text;
    }
    QStringList all;
    for (const auto &[name, texts] : theirBlocks) {
        if (!ourBlocks.count(name) || texts.isEmpty())
            continue;
        // The dump's block may be longer, because collection from objdump stops at the first data,
        // but it must not be shorter: the comparison takes as many of its lines as objdump gave.
        ASSERT_GE(ourBlocks.at(name).size(), texts.size()) << name.toStdString();
        all << texts << ourBlocks.at(name).mid(0, texts.size());
    }
    // Without a single function in common there would be nothing to compare, and the test would
    // pass without having checked an instruction.
    ASSERT_FALSE(all.isEmpty());
    const QStringList normal = mnemonics(all);
    ASSERT_EQ(normal.size(), all.size());
    qsizetype at = 0;
    // Skips exactly the functions that the loop above skipped; a different condition would
    // misalign all later positions. Each function takes 2 * n places, objdump's n first: with
    // three instructions at position 0, places 0 to 2 are objdump's, 3 to 5 are the dump's, and
    // the next function starts at 6.
    for (const auto &[name, texts] : theirBlocks) {
        if (!ourBlocks.count(name) || texts.isEmpty())
            continue;
        const qsizetype n = texts.size();
        for (qsizetype i = 0; i < n; ++i)
            EXPECT_EQ(normal[at + n + i], normal[at + i])
                << name.toStdString() << " instruction " << i << ": ours " << all[at + n + i].toStdString()
                << ", objdump " << all[at + i].toStdString();
        at += 2 * n;
    }
}

// Data inside code (the mapping symbol $d: literal pools, the Cortex-M vector table) is listed
// as data, as objdump lists it: each function has objdump's count of instructions, its pool
// words are objdump's ".word" values, and a data object in code (the vector table) has words
// only.
TEST_P(DumpFixtureTest, DataInCodeIsListedAsObjdumpsWords)
{
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    const fixtures::Run r = dump({"-disassemble", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    std::map<QString, QStringList> instructions, words;
    QString current;
    for (const QString &line : lines(r.out)) {
        // Each label creates an entry in both maps, so that a function without pool words and a
        // table without instructions can be looked up as empty lists.
        if (!line.startsWith('\t') && line.endsWith(':')) {
            current = line.chopped(1);
            instructions[current];
            words[current];
        } else if (current.isEmpty() || line.isEmpty()) {
            continue;
        } else if (line.startsWith("\t.word ")) {
            // Seven characters are the tab, ".word" and the space. Directives other than this one
            // match neither branch and are not counted.
            words[current] << line.mid(7).trimmed();
        } else if (!line.startsWith("\t.")) {
            instructions[current] << line.trimmed();
        }
    }
    // objdump's headings do not tell functions from data objects, so the symbol types decide which
    // names take part in the count. A name without a symbol gets an empty type and is left out.
    std::map<QString, QString> types;
    for (const fixtures::SymbolRow &row : readelfSymbols(file))
        types[row.name] = row.type;
    static const QRegularExpression head(R"(^[0-9a-f]{8} <(.+)>:$)");
    static const QRegularExpression row(R"(^\s+[0-9a-f]+:\s+((?:[0-9a-f]{4,8} ?)+)\s+(\S.*)$)");
    QString function;
    std::map<QString, int> theirCount;
    std::map<QString, QStringList> theirWords;
    // Option -z makes objdump print runs of zeros, which it otherwise shortens to dots; zero
    // instructions or pool words would then be missing from the expected counts.
    for (const QString &line : lines(output("arm-none-eabi-objdump", {"-d", "-z", file}))) {
        QRegularExpressionMatch m = head.match(line);
        if (m.hasMatch()) {
            function = m.captured(1);
            continue;
        }
        m = row.match(line);
        if (!m.hasMatch() || function.isEmpty())
            continue;
        // From ".word" with a tab and "0x20001000" this takes the text after the tab, up to the
        // first space. Other directives, such as .short, add to neither the words nor the
        // instruction count.
        if (m.captured(2).startsWith(".word"))
            theirWords[function] << m.captured(2).section(QLatin1Char('\t'), 1).section(QLatin1Char(' '), 0, 0).trimmed();
        else if (!m.captured(2).startsWith('.'))
            ++theirCount[function];
    }
    int pools = 0, functions = 0;
    for (const auto &[name, count] : theirCount) {
        if (types[name] != "FUNC" || !instructions.count(name))
            continue;
        SCOPED_TRACE(name.toStdString());
        ++functions;
        EXPECT_EQ(instructions[name].size(), count) << instructions[name].join(" | ").toStdString();
        QStringList normal;
        // objdump's values are padded to eight digits, so that 0x1c becomes "0x0000001c", the
        // width at which the dump's words are compared.
        for (const QString &w : theirWords[name])
            normal << QStringLiteral("0x%1").arg(w.mid(2).toUInt(nullptr, 16), 8, 16, QLatin1Char('0'));
        EXPECT_EQ(words[name], normal);
        pools += int(normal.size());
    }
    // Guards against an empty comparison when no name is a function in both listings.
    EXPECT_GT(functions, 0);
    if (instructions.count("vectors")) {
        EXPECT_TRUE(instructions["vectors"].isEmpty()) << instructions["vectors"].join(" | ").toStdString();
        EXPECT_FALSE(words["vectors"].isEmpty());
    }
}

TEST_P(DumpFixtureTest, DisassemblyHasObjdumpsInstructions)
{
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    expectObjdumpsInstructions(file);
}

// The executable lists the tables by itself; the same options read from an indirect file go
// to the body, which lists them from the file model: the two agree byte for byte.
TEST_P(DumpFixtureTest, TablesListedByTheExecutableAreTheBodys)
{
    // For each set of options the same arguments are given once directly and once through a file
    // named with "@". The last set names the options out of their listing order, so both ways must
    // also agree on the order of the tables.
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    QTemporaryDir dir;
    for (const QStringList &options : {QStringList{"-header"}, QStringList{"-sections"}, QStringList{"-symbols"},
                                       QStringList{"-symbols", "-programs", "-header", "-sections"}}) {
        SCOPED_TRACE(options.join(' ').toStdString());
        const fixtures::Run direct = dump(options + QStringList{file});
        QFile indirect(dir.filePath("args"));
        ASSERT_TRUE(indirect.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The indirect file holds one argument per line. It is truncated on each pass, because all
        // passes use the same path.
        indirect.write((options + QStringList{file}).join('\n').toLocal8Bit() + '\n');
        indirect.close();
        const fixtures::Run body = dump({"@" + indirect.fileName()});
        ASSERT_EQ(direct.exitCode, 0) << direct.err.toStdString();
        // Two empty outputs would be equal too, so the direct listing has to contain something
        // before the comparison means anything.
        EXPECT_FALSE(direct.out.isEmpty());
        EXPECT_EQ(direct.out, body.out);
        EXPECT_EQ(direct.err, body.err);
        EXPECT_EQ(direct.exitCode, body.exitCode);
    }
}

// fixtureLabel makes the test names from the fixtures. googletest requires these names to be
// unique within the suite, so a fixture added to either list needs a label that the other list
// does not use.
INSTANTIATE_TEST_SUITE_P(Fixtures, DumpFixtureTest, ::testing::ValuesIn(allFixtures()), fixtureLabel<::testing::TestParamInfo<Fixture>>);

// ---------------------------------------------------------------------------------------------
// Patches, comparison and the listing's edge cases on copies of fixtures.

class DumpCopyTest : public ::testing::Test
{
protected:
    // Patches go to this copy and leave the file that build() returned unchanged for other tests.
    // The old target is removed first because QFile::copy refuses to overwrite, and some tests
    // reuse a name in a loop. The permissions are set because a copy inherits those of its source,
    // which may be read-only.
    QString copy(const Fixture &fixture, const QString &name)
    {
        const QString source = build(fixture);
        EXPECT_FALSE(source.isEmpty());
        const QString target = dir.filePath(name);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(source, target));
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }
    // The result refers to an element of the list from elfFixtures(), so that list has to outlive
    // the call. The DWARF fixtures are not searched. An unknown name records a failure and returns
    // an empty static fixture.
    static const Fixture &fixture(const char *name)
    {
        for (const Fixture &f : elfFixtures())
            if (f.name == QLatin1String(name))
                return f;
        static Fixture none;
        ADD_FAILURE() << "no fixture " << name;
        return none;
    }
    // ReadWrite overwrites in place, whereas WriteOnly alone would truncate the file. An ASSERT
    // that fails here returns from this helper only, not from the test.
    static void patch(const QString &file, qint64 offset, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(offset));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Lays the value out low byte first whatever the host's byte order: 0x600 becomes 00 06 00 00.
    static QByteArray le32(uint32_t v)
    {
        const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        return QByteArray(bytes, 4);
    }
    // cmp -l: the 1-based offsets of the differing bytes.
    static std::set<qint64> differences(const QString &a, const QString &b)
    {
        // cmp exits with 1 when the files differ, so only -1, a program that did not start, is
        // treated as an error. The result is 1-based: a change at file offset 37 appears as 38.
        std::set<qint64> out;
        const fixtures::Run r = run("cmp", {"-l", a, b});
        EXPECT_NE(r.exitCode, -1) << "required tool 'cmp' is not installed";
        for (const QString &line : lines(r.out))
            if (!line.trimmed().isEmpty())
                out.insert(line.trimmed().section(' ', 0, 0).toLongLong());
        return out;
    }
    // Returns a copy of the row. A missing section records a failure and gives an empty row, so
    // the test continues with zeros.
    static SectionRow section(const std::vector<SectionRow> &rows, const char *name)
    {
        for (const SectionRow &s : rows)
            if (s.name == QLatin1String(name))
                return s;
        ADD_FAILURE() << "no section " << name;
        return SectionRow{};
    }

    // googletest creates a new object for each test, so each starts with an empty directory, which
    // is removed when the test ends.
    QTemporaryDir dir;
};

TEST_F(DumpCopyTest, SetVFPflagsChangesTheFlagsWordOnly)
{
    for (const char *name : {"cortex-m3-O0", "bigendian-object"}) {
        SCOPED_TRACE(name);
        const QString original = copy(fixture(name), "original");
        const QString patched = copy(fixture(name), "patched");
        const fixtures::Run r = dump({"-setVFPflags", patched});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const bool little = fixture(name).littleEndian;
        // e_flags is the four bytes at offset 36 of a 32-bit ELF header. The new value is 0x600 in
        // the file's own byte order, and the explicit length keeps the zero bytes of the
        // big-endian literal.
        const QByteArray before = readAll(original).mid(36, 4);
        const QByteArray after = little ? le32(0x600) : QByteArray("\0\0\x06\0", 4);
        std::set<qint64> expected;
        // Only bytes that really change can appear in cmp's output. Little-endian flags 0x05000200
        // are 00 02 00 05 and become 00 06 00 00, so the expected offsets would be 38 and 40.
        for (int i = 0; i < 4; ++i)
            if (before[i] != after[i])
                expected.insert(36 + i + 1);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(differences(original, patched), expected);
        EXPECT_EQ(readelfHeader(patched).fields.at("Flags").section(',', 0, 0), "0x600");
    }
}

TEST_F(DumpCopyTest, DeTISectionRestoresTheAttributesType)
{
    const QString original = copy(fixture("cortex-m3-O2"), "original");
    const QString patched = copy(fixture("cortex-m3-O2"), "patched");
    const std::vector<SectionRow> rows = readelfSections(original);
    const SectionRow attributes = section(rows, ".ARM.attributes");
    const uint32_t shoff = leadingNumber(readelfHeader(original).fields.at("Start of section headers"));
    // A 32-bit section header takes 40 bytes with sh_type at offset 4, so this is the file
    // position of the type of .ARM.attributes.
    const qint64 typeOffset = shoff + 40 * attributes.index + 4;
    patch(patched, typeOffset, le32(0x7F000006));
    // Keeps the state before the run, so that the program's own change can be told apart from the
    // patch made above.
    const QString ti = dir.filePath("ti");
    ASSERT_TRUE(QFile::copy(patched, ti));
    const fixtures::Run r = dump({"-deTISection", patched});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(differences(original, patched).empty()) << "the type is 0x70000003 again";
    // Little-endian 0x7F000006 is 06 00 00 7F and 0x70000003 is 03 00 00 70: only the first and
    // the last byte differ.
    EXPECT_EQ(differences(ti, patched), (std::set<qint64>{typeOffset + 1, typeOffset + 4}));
    EXPECT_EQ(section(readelfSections(patched), ".ARM.attributes").type, 0x70000003u);
}

TEST_F(DumpCopyTest, ThumbSymbolsSetsBitZeroOfEvenTextFunctions)
{
    const QString original = copy(fixture("arm7tdmi-arm-O0"), "original");
    const QString patched = copy(fixture("arm7tdmi-arm-O0"), "patched");
    const std::vector<SectionRow> rows = readelfSections(original);
    const SectionRow symtab = section(rows, ".symtab");
    std::set<qint64> expected;
    const std::vector<SymbolLine> symbols = readelfSymbolLines(original, false);
    std::map<QString, uint32_t> changed;
    for (size_t i = 0; i < symbols.size(); ++i) {
        const SymbolLine &s = symbols[i];
        const unsigned ndx = sectionIndex(s.ndx);
        // Leaves out symbols that must stay as they are: already odd values, unnamed and mapping
        // symbols, and functions outside sections whose names start with ".text". The range test
        // comes before rows[ndx], because an absolute symbol's index lies past the table.
        if (s.type != "FUNC" || (s.value & 1) || s.name.isEmpty() || s.name.startsWith('$') || ndx >= rows.size()
            || !rows[ndx].name.startsWith(".text"))
            continue;
        // A symbol takes 16 bytes with st_value at offset 4, and the last 1 is for cmp's counting.
        // Setting bit 0 of an even value changes this one byte only, as in 0x8000 to 0x8001.
        expected.insert(symtab.offset + 16 * i + 4 + 1); // the low byte of st_value
        changed[s.name] = s.value | 1;
    }
    ASSERT_FALSE(expected.empty());
    fixtures::Run r = dump({"-ThumbSymbols", patched});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(differences(original, patched), expected);
    for (const SymbolLine &s : readelfSymbolLines(patched, false)) {
        if (changed.count(s.name)) {
            EXPECT_EQ(s.value, changed.at(s.name)) << s.name.toStdString();
        }
    }

    // Again: nothing changes, but the file is written all the same.
    const QString once = dir.filePath("once");
    ASSERT_TRUE(QFile::copy(patched, once));
    QFile f(patched);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // A fixed time in the past makes any rewrite visible, independent of how finely the file
    // system records times. The modification time can only be set while the file is open.
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1700000000);
    ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    f.close();
    r = dump({"-ThumbSymbols", patched});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(differences(once, patched).empty());
    EXPECT_NE(QFileInfo(patched).lastModified(), old);
}

TEST_F(DumpCopyTest, CompareReportsEachDifferingHalfword)
{
    const QString a = copy(fixture("cortex-m3-O2"), "a");
    const QString b = copy(fixture("cortex-m3-O2"), "b");
    // Identical code: nothing said, and the later actions run.
    fixtures::Run r = dump({"-cmp", b, "-relocations", a});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

    const SectionRow text = section(readelfSections(a), ".text");
    QByteArray bytes = readAll(b).mid(text.offset + 6, 2);
    // XOR with a nonzero value is certain to change the byte. Only one halfword is touched, so the
    // exact match of stderr below also shows that nothing else is reported.
    bytes[0] = char(bytes[0] ^ 0x5A);
    patch(b, text.offset + 6, bytes);
    r = dump({"-cmp", b, a});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QString::asprintf("section .text different contents at address 0x%x\n", text.addr + 6).toLatin1());

    r = dump({"-cmp", dir.filePath("absent"), a});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("open error cannot open ")) << r.err.toStdString();
}

// A relocation whose symbol index lies outside the symbol table, and a file without ".symtab":
// "<bad symbol N>" instead of a read past the table.
TEST_F(DumpCopyTest, RelocationWithABadSymbolIndexSaysSo)
{
    const QString object = copy(fixture("relocatable"), "object.o");
    const SectionRow rel = section(readelfSections(object), ".rel.text");
    // An entry is 8 bytes, so this requires at least two. The first is patched below and the
    // others keep their symbols.
    ASSERT_GT(rel.size, 8u);
    // The first four bytes are r_offset and the next four r_info, both little-endian. The uchar
    // casts prevent a byte above 0x7F from being sign-extended into the upper bits.
    const QByteArray first = readAll(object).mid(rel.offset, 8);
    const uint32_t offset = uint32_t(uchar(first[0])) | uint32_t(uchar(first[1])) << 8
                            | uint32_t(uchar(first[2])) << 16 | uint32_t(uchar(first[3])) << 24;
    const unsigned type = uchar(first[4]);
    const uint32_t badIndex = 0xABCDE;
    // Replaces only the symbol index and keeps the type: with type 10, r_info becomes 0x0ABCDE0A.
    // The listing prints the index in decimal, as 703710.
    patch(object, rel.offset + 4, le32(badIndex << 8 | type));
    fixtures::Run r = dump({"-relocations", object});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList listing = lines(r.out);
    ASSERT_GE(listing.size(), 2);
    EXPECT_EQ(listing[0], "relocations for .text");
    EXPECT_TRUE(listing[1].startsWith(QString::asprintf("address 0x%08x type %u ", offset, type)));
    EXPECT_TRUE(listing[1].endsWith(QString(" value <bad symbol %1>").arg(badIndex)))
        << listing[1].toStdString();

    // Rename ".symtab" in the section-name table: no symbol table at all.
    QByteArray all = readAll(object);
    // The search includes the terminating zero, so a longer name that begins the same way is not
    // found. The replacement has the same length, which leaves the zero and the offsets of all
    // other names as they were.
    const qsizetype at = all.indexOf(QByteArray(".symtab\0", 8));
    ASSERT_GE(at, 0);
    patch(object, at, QByteArray(".symtaX"));
    r = dump({"-relocations", object});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    int bad = 0;
    for (const QString &line : lines(r.out))
        if (line.startsWith("address "))
            bad += line.contains(" value <bad symbol ") ? 1 : 0;
    // Each 8-byte entry of .rel.text must now be reported as bad. The equality also requires that
    // the object has no listed relocations in other sections.
    EXPECT_EQ(bad, int(rel.size / 8));
}

TEST_F(DumpCopyTest, OutputFileIsTheLastPositionalAndMayNameTheInput)
{
    const QString elf = copy(fixture("cortex-m3-O0"), "prog.elf");
    // With three positional arguments the first is the input and the last the output; the one in
    // between is neither written nor reported as an error.
    fixtures::Run r = dump({"-header", elf, dir.filePath("first.txt"), dir.filePath("second.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("first.txt")));
    EXPECT_TRUE(readAll(dir.filePath("second.txt")).startsWith("\nelf header\n"));

    // The ELF file named as the output too: read whole before the listing replaces it.
    r = dump({"-symbols", elf, elf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(readAll(elf).startsWith("0x")) << "the listing, not a truncated file";
    EXPECT_TRUE(readAll(elf).contains(" main "));
}

// The executable alone (its body removed) lists the header, programs, sections and symbols of
// a file it can read; every other start needs the body, a file that cannot be listed included,
// so the body's messages are the only ones. Beside its body, a start the executable leaves to
// it (a path the body tidies, a missing file, a file that is no ELF file) lists or fails as the
// body does.
TEST_F(DumpCopyTest, TablesNeedNoBodyAndOtherStartsGoToIt)
{
    const QString elf = copy(fixture("cxx-cortex-m3"), "prog.elf");
    // The copy stands in a temporary directory without the body beside it, so any start that needs
    // the body has to fail there.
    const QString alone = dir.filePath("dravodump");
    ASSERT_TRUE(QFile::copy(kDump, alone));
    const fixtures::Run full = dump({"-header", "-programs", "-sections", "-symbols", elf});
    ASSERT_EQ(full.exitCode, 0) << full.err.toStdString();
    EXPECT_TRUE(full.out.contains(" fixture::overload(int) ")) << "demangled C++ names";
    const fixtures::Run listed = run(alone, {"-header", "-programs", "-sections", "-symbols", elf});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    EXPECT_EQ(listed.out, full.out);
    const struct {
        const char *label;
        QStringList args;
    } needBody[] = {
        {"a DWARF listing", {"-dwarf", elf}},
        {"an output file", {"-header", elf, dir.filePath("out.txt")}},
        {"a missing file", {"-header", dir.filePath("missing.elf")}},
        {"a path with a '.' component", {"-header", dir.path() + "/./prog.elf"}},
        {"an indirect file", {"@" + dir.filePath("none")}},
    };
    // Each of these starts must end with status 127 and the loader's message and print nothing on
    // standard output, so no partial listing comes before the failure.
    for (const auto &c : needBody) {
        SCOPED_TRACE(c.label);
        const fixtures::Run r = run(alone, c.args);
        EXPECT_EQ(r.exitCode, 127) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("error while loading the program body")) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }

    QFile text(dir.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The 200 bytes are more than the 52 of a 32-bit ELF header, so the file is not merely too
    // short to hold one.
    text.write(QByteArray(200, 'x'));
    text.close();
    const struct {
        const char *label;
        QStringList args;
        int status;
        QByteArray out, err;
    } handedOver[] = {
        {"a path with a '.' component", {"-header", dir.path() + "/./prog.elf"}, 0,
         dump({"-header", elf}).out, QByteArray()},
        {"a missing file", {"-header", dir.filePath("missing.elf")}, 1, QByteArray(),
         "open error cannot open " + dir.filePath("missing.elf").toLocal8Bit() + "\n"},
        {"a file that is no ELF file", {"-symbols", text.fileName()}, 1, QByteArray(),
         "open error invalid ELF file: " + text.fileName().toLocal8Bit() + "\n"},
    };
    // Here the program has its body beside it. The path with "." must give the same bytes as the
    // plain path, whose listing was taken while the table was being filled; the two failures must
    // give exactly one message each.
    for (const auto &c : handedOver) {
        SCOPED_TRACE(c.label);
        const fixtures::Run r = dump(c.args);
        EXPECT_EQ(r.exitCode, c.status) << r.err.toStdString();
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

// A listing that standard output does not take (a full device) is a failure, said on stderr,
// whether the executable lists the tables itself or the body lists them or the DWARF entries.
TEST_F(DumpCopyTest, ListingThatStandardOutputDoesNotTakeFails)
{
    if (!QFileInfo::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this system";
    const QString elf = copy(fixture("cortex-m3-O0"), "prog.elf");
    QFile indirect(dir.filePath("args"));
    ASSERT_TRUE(indirect.open(QIODevice::WriteOnly));
    indirect.write("-symbols\n" + elf.toLocal8Bit() + "\n");
    indirect.close();
    // The three starts cover tables listed by the executable, the same tables through the body,
    // and the DWARF listing.
    for (const QStringList &args : {QStringList{"-symbols", elf}, QStringList{"@" + indirect.fileName()},
                                    QStringList{"-dwarf", elf}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        // QProcess is used directly because standard output has to go to the device, where writes
        // fail for lack of space. Standard error stays a pipe, so the message can be read.
        QProcess p;
        p.setStandardOutputFile("/dev/full");
        p.start(kDump, args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_EQ(p.readAllStandardError(), QByteArray("cannot write standard output\n"));
    }
}

// An architecture is named as "-arch v7m" or "-arch=v7m", in any case; an unknown name is refused
// with the list of known ones. "v4T" knows no Thumb-2, "v7M" does.
TEST_F(DumpCopyTest, ArchitectureNamesInEitherFormAndAnyCase)
{
    const QString file = build(fixture("cortex-m3-O2"));
    ASSERT_FALSE(file.isEmpty());
    // Runs the same disassembly with only the architecture arguments changed, so any difference
    // between two results comes from the architecture.
    auto listing = [&](const QStringList &arch) {
        const fixtures::Run r = dump(QStringList{"-disassemble"} + arch + QStringList{file});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out;
    };
    const QByteArray v7m = listing({"-arch", "v7M"});
    EXPECT_EQ(listing({"-arch", "v7m"}), v7m);
    EXPECT_EQ(listing({"-arch=v7m"}), v7m);
    EXPECT_EQ(listing({"-arch=V7M"}), v7m);
    EXPECT_EQ(listing({"-arch", "v4t"}), listing({"-arch=v4T"}));
    // Without this, the equalities above would also hold if the option were ignored.
    EXPECT_NE(listing({"-arch", "v4t"}), v7m);

    const fixtures::Run r = dump({"-disassemble", "-arch", "v7", file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    // Only the end of the message is fixed; "v7" is a prefix of several known names and must still
    // be refused, not completed to one of them.
    EXPECT_TRUE(r.err.endsWith("dravodump: unknown architecture 'v7' for -arch; one of v4t, v5te, v6, v6t2, v6m, "
                               "v7m, v7em, v7r, v7a\n"))
        << r.err.toStdString();
}

// A BE8 executable (ARMv6 and later big-endian, as the linker's --be8 makes it) holds its code
// little-endian: the listing shows objdump's instructions, not byte-swapped words.
TEST_F(DumpCopyTest, BigEndianBe8CodeIsReadLittleEndian)
{
    const QString elf = dir.filePath("be8.elf");
    for (const QStringList &flags : {QStringList{"-marm"}, QStringList{"-mthumb"}}) {
        // -nostdlib leaves out the startup code, so the entry point has to be named with -e. Both
        // passes write the same output path, once as ARM and once as Thumb code.
        const fixtures::Run built = run("arm-none-eabi-gcc",
                                        QStringList{"-mbig-endian", "-mcpu=cortex-r4", "-O1", "-nostdlib",
                                                    "-Wl,--be8", "-Wl,-e,helper_scale"}
                                            + flags
                                            + QStringList{QStringLiteral(DRAVO_TEST_DATA "/helpers.c"),
                                                          "-o", elf});
        ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();
        // Confirms that the linker really produced a BE8 file; without the flag the comparison
        // would not test this byte order.
        ASSERT_TRUE(output("arm-none-eabi-readelf", {"-h", elf}).contains("BE8"));
        expectObjdumpsInstructions(elf);
    }
}

} // namespace
