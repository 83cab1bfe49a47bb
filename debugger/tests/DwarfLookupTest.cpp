// The lookup tables and address queries of each DWARF fixture against binutils and LLVM:
// generated aranges against readelf's .debug_aranges, generated pubnames against gcc's
// -gpubnames table, subprogram and function-range queries against llvm-dwarfdump and
// addr2line -f at every instruction, and location lists against readelf's lists.
#include "debugger/dwarf/Dwarf.h"
#include "debugger/dwarf/DwarfNames.h"
#include "debugger/elf/Elf.h"
#include "debugger/tests/DwarfTestSupport.h"
#include "debugger/tests/FixtureSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>
#include <set>

using namespace fixtures;

namespace {

// Passes a fixture that is a whole program built by arm-none-eabi-gcc, and nothing else. The
// aranges and pubnames tests use it to skip fixtures whose compiler leaves no table to compare
// against.
bool gccProgram(const Fixture &f)
{
    return f.kind == Kind::Program && f.compiler == QLatin1String("arm-none-eabi-gcc");
}

// The units of this project's sources (newlib's units are compiled by others, at other
// DWARF versions and with other options).
bool ownUnit(DwarfCompilationUnit *unit)
{
    // The first entry is the unit's own top entry, whose name is the source path. A unit without
    // entries counts as foreign, so callers need no null check of their own.
    DwarfDebuggingInformationEntry *cu = unit->getfirst();
    if (!cu)
        return false;
    const QString name = QString::fromLatin1(cu->getName());
    // The test is a plain substring match on the recorded path, so it depends on the fixtures
    // being compiled with a path that contains this directory.
    return name.contains(QStringLiteral("/tests/data/"));
}

// Each TEST_P below runs once per fixture. A test that cannot apply to a fixture's kind or
// compiler skips itself instead of the fixture list being filtered.
class DwarfLookupFixtureTest : public ::testing::TestWithParam<Fixture> {};

// ---------------------------------------------------------------------------------------------
// Aranges and pubnames

using Arange = std::tuple<unsigned, unsigned, unsigned>;

// Collects {unit offset, address, length} from readelf's text. A unit's heading comes before its
// tuples, so the last offset seen is the unit of every tuple until the next heading.
std::set<Arange> readelfAranges(const QString &file)
{
    static const QRegularExpression unitLine(R"re(Offset into \.debug_info:\s+0x([0-9a-f]+))re");
    // The pattern wants two eight-digit columns and nothing after them, which keeps headings and
    // other text from being read as ranges.
    static const QRegularExpression tuple(R"re(^\s+([0-9a-f]{8}) ([0-9a-f]{8})\s*$)re");
    std::set<Arange> set;
    unsigned unit = 0;
    for (const QByteArray &raw : output("arm-none-eabi-readelf", {"--debug-dump=aranges", file}).split('\n')) {
        const QString line = QString::fromLatin1(raw);
        QRegularExpressionMatch m;
        if ((m = unitLine.match(line)).hasMatch())
            unit = m.captured(1).toUInt(nullptr, 16);
        else if ((m = tuple.match(line)).hasMatch()) {
            const unsigned address = m.captured(1).toUInt(nullptr, 16), length = m.captured(2).toUInt(nullptr, 16);
            if (address != 0 && length != 0) // the terminator, and code the linker dropped
                set.insert({unit, address, length});
        }
    }
    return set;
}

// Loads a copy of the program with .debug_aranges removed, which forces the ranges to be
// generated, and compares them with what readelf reads from the untouched file. Both sides are
// sets, so the order of the ranges does not matter.
TEST_P(DwarfLookupFixtureTest, GeneratedArangesEqualGccs)
{
    if (!gccProgram(GetParam()))
        GTEST_SKIP() << "only gcc writes .debug_aranges to compare with";
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    const QString stripped = file + ".noaranges";
    // The stripped copy is kept beside the program and reused by later runs. It is written under a
    // name holding the process id and then renamed, so test processes running in parallel never
    // load a half-written file. QFile::rename does not overwrite, so if another process finished
    // first, its copy stays and is the one loaded.
    if (!QFileInfo::exists(stripped)) {
        const QString temporary = stripped + ".tmp" + QString::number(QCoreApplication::applicationPid());
        output("arm-none-eabi-objcopy", {"--remove-section=.debug_aranges", file, temporary});
        QFile::rename(temporary, stripped);
    }
    auto l = loadDwarf(stripped);
    // If the section were still there, the loader could read gcc's table and the comparison would
    // prove nothing about generation.
    ASSERT_EQ(l->elf.getSection(".debug_aranges"), nullptr);
    std::set<Arange> generated;
    for (const DwarfArange &a : l->dwarf->aranges.ranges())
        generated.insert({a.unitOffset, a.address, a.length});
    const std::set<Arange> expected = readelfAranges(file);
    // Two empty sets would compare equal, so a change in readelf's wording that breaks the
    // patterns has to fail here.
    ASSERT_GT(expected.size(), 2u);
    EXPECT_EQ(generated, expected);
}

// Collects {unit offset, name} from readelf's text, with the same carried-over unit offset as the
// aranges parser. The entry's offset is matched but dropped, since it is not comparable between
// two builds.
std::set<std::pair<unsigned, QString>> readelfPubnames(const QString &file)
{
    static const QRegularExpression unitLine(R"re(Offset into \.debug_info section:\s+0x([0-9a-f]+))re");
    // The name must be a single word that ends the line, so a name containing spaces would not be
    // collected.
    static const QRegularExpression entry(R"re(^\s+([0-9a-f]+)\s+(\S+)$)re");
    std::set<std::pair<unsigned, QString>> set;
    unsigned unit = 0;
    for (const QByteArray &raw : output("arm-none-eabi-readelf", {"--debug-dump=pubnames", file}).split('\n')) {
        const QString line = QString::fromLatin1(raw);
        QRegularExpressionMatch m;
        if ((m = unitLine.match(line)).hasMatch())
            unit = m.captured(1).toUInt(nullptr, 16);
        else if (!line.contains("Offset") && (m = entry.match(line)).hasMatch())
            set.insert({unit, m.captured(2)});
    }
    return set;
}

// Builds the fixture twice, with and without -gpubnames. The table in the second build is the
// expectation both for the names generated from the first build and for the names read back from
// the second.
TEST_P(DwarfLookupFixtureTest, GeneratedPubnamesEqualGccsTable)
{
    const Fixture plain = GetParam();
    if (!gccProgram(plain) || plain.name.startsWith("printf") || plain.name.contains("newlib"))
        GTEST_SKIP() << "the C fixture built by gcc";
    Fixture withNames = plain;
    withNames.name += "-pubnames";
    withNames.flags << "-gpubnames";
    const QString file = build(plain), named = build(withNames);
    ASSERT_FALSE(file.isEmpty());
    ASSERT_FALSE(named.isEmpty());
    const auto table = readelfPubnames(named);
    ASSERT_GT(table.size(), 8u);
    // Units are told by their source file: the table's attribute moves the offsets of later units.
    auto n = loadDwarf(named);
    // Turns a unit offset into the base name of its source file, the key that both builds share.
    // An offset that finds no unit, or a unit without entries, gives an empty string.
    auto unitName = [](DwarfFile &dwarf, unsigned offset) {
        DwarfCompilationUnit *unit = dwarf.getDwarfCompilationUnit(offset);
        return unit && unit->getfirst() ? QFileInfo(QString::fromLatin1(unit->getfirst()->getName())).fileName() : QString();
    };
    std::set<std::pair<QString, QString>> expected;
    for (const auto &[unit, name] : table)
        expected.insert({unitName(*n->dwarf, unit), name});
    // Limits the comparison to units that gcc's table covers. Names generated for other linked-in
    // units have no counterpart in the table and would show up as false differences.
    std::set<QString> units;
    for (const auto &[unit, name] : expected)
        units.insert(unit);
    // Runs on both loads. The records come from generation in one and from the section in the
    // other, and the same filter and key make the two results comparable with one expected set.
    auto generatedFrom = [&units, &unitName](DwarfFile &dwarf) {
        std::set<std::pair<QString, QString>> set;
        for (const DwarfPubname *p : dwarf.pubnames.records())
            if (units.count(unitName(dwarf, p->unitOffset)))
                set.insert({unitName(dwarf, p->unitOffset), QString::fromLatin1(p->name)});
        return set;
    };
    auto l = loadDwarf(file);
    // Makes sure the plain build really has no table, so its records can only have been generated.
    ASSERT_EQ(l->elf.getSection(".debug_pubnames"), nullptr);
    EXPECT_EQ(generatedFrom(*l->dwarf), expected) << "generated";
    EXPECT_EQ(generatedFrom(*n->dwarf), expected) << "read from .debug_pubnames";
    // Every record read names its entry.
    for (const DwarfPubname *p : n->dwarf->pubnames.records()) {
        // The record's two offsets are used in turn: unitOffset picks the unit, and entryOffset is
        // looked up within that unit. The ASSERTs stop the test before a null result is
        // dereferenced.
        DwarfCompilationUnit *unit = n->dwarf->getDwarfCompilationUnit(p->unitOffset);
        ASSERT_NE(unit, nullptr) << p->name;
        DwarfDebuggingInformationEntry *e = unit->getoffset(p->entryOffset);
        ASSERT_NE(e, nullptr) << p->name;
        EXPECT_STREQ(e->getName(), p->name);
    }
    // Lookups through the table find the definition, not the declaration.
    DwarfDebuggingInformationEntry *counter = n->dwarf->getScopedSymbol({"counter"});
    ASSERT_NE(counter, nullptr);
    DwarfAttributeValue v;
    // A definition is recognised by having a location and lacking DW_AT_declaration. An extern
    // declaration of the same name would fail both checks.
    EXPECT_FALSE(counter->getAttribute(Dwarf::DW_AT_declaration, v, false));
    EXPECT_TRUE(counter->getAttribute(Dwarf::DW_AT_location, v, false));
}

// ---------------------------------------------------------------------------------------------
// Address queries

struct Subprogram {
    // The offset counts from the start of .debug_info, as llvm-dwarfdump prints it. The range is
    // half-open: high is the first address after the function.
    unsigned offset, low, high;
    QString name;
};
struct OracleVariable {
    unsigned offset;
    unsigned address; // of a DW_AT_location that is DW_OP_addr alone
    QString name;
};

// What llvm-dwarfdump says about a program, reduced to the facts that the address tests compare.
// The inlined ranges are half-open too.
struct InfoOracle {
    std::vector<Subprogram> subprograms;
    std::vector<OracleVariable> variables;
    std::vector<std::pair<unsigned, unsigned>> inlined; // code of inlined calls
};

// Reads the dump line by line as a small state machine. An entry line stores the previous entry
// through finish() and resets the state, and the attribute lines after it fill the state in.
InfoOracle llvmInfo(const QString &file)
{
    // NULL, which ends a list of children, matches as well. It flushes the entry before it and
    // starts one whose tag finish() ignores.
    static const QRegularExpression entryLine(R"re(^0x([0-9a-f]{8}):\s+(DW_TAG_\w+|NULL))re");
    static const QRegularExpression attribute(R"re(^\s+(DW_AT_\w+) \[(DW_FORM_\w+)\]\s+\((.*)$)re");
    static const QRegularExpression range(R"re(\[0x([0-9a-f]+), 0x([0-9a-f]+)\))re");
    // Takes the number at the end of the value, in hex or decimal, just before the closing
    // parentheses. The later toUInt with base 0 reads the 0x prefix itself.
    static const QRegularExpression lastHex(R"re((0x[0-9a-f]+|\b\d+)\)*$)re");
    InfoOracle o;
    QString tag;
    unsigned offset = 0;
    bool haveLow = false, haveHigh = false, highIsAddress = false, inRanges = false;
    unsigned low = 0, high = 0, location = 0;
    QString name;
    static const QRegularExpression addressLocation(R"re(^DW_OP_addr 0x([0-9a-f]+)\)$)re");
    // Stores the entry read so far if it is of a wanted kind and complete. A location of 0 means
    // there was none or that it was more than a plain address, so such variables are left out. A
    // subprogram without both pc attributes, such as a declaration, is left out too.
    auto finish = [&] {
        if (tag == "DW_TAG_variable" && location != 0)
            o.variables.push_back({offset, location, name});
        // DW_AT_high_pc is an address in an address form and a length in a constant form. With low
        // 0x8000 and a constant 0x24, the stored end is 0x8024.
        if (tag == "DW_TAG_subprogram" && haveLow && haveHigh)
            o.subprograms.push_back({offset, low, highIsAddress ? high : low + high, name});
        if (tag == "DW_TAG_inlined_subroutine" && haveLow && haveHigh)
            o.inlined.emplace_back(low, highIsAddress ? high : low + high);
    };
    for (const QByteArray &raw : output("llvm-dwarfdump", {"--debug-info", "--show-form", file}).split('\n')) {
        const QString line = QString::fromLatin1(raw);
        QRegularExpressionMatch m;
        if ((m = entryLine.match(line)).hasMatch()) {
            finish();
            tag = m.captured(2);
            offset = m.captured(1).toUInt(nullptr, 16);
            haveLow = haveHigh = highIsAddress = inRanges = false;
            location = 0;
            name.clear();
        } else if ((m = attribute.match(line)).hasMatch()) {
            const QString at = m.captured(1), form = m.captured(2), value = m.captured(3);
            // Set anew at each attribute line, so the attribute after DW_AT_ranges ends the run of
            // range lines that the last branch accepts.
            inRanges = at == "DW_AT_ranges";
            const auto hex = lastHex.match(value);
            // The pattern demands that DW_OP_addr and its operand be the entire expression.
            // Register, frame and list locations therefore leave location at 0.
            if (at == "DW_AT_location") {
                const auto addr = addressLocation.match(value);
                location = addr.hasMatch() ? addr.captured(1).toUInt(nullptr, 16) : 0;
            } else if (at == "DW_AT_low_pc" && hex.hasMatch()) {
                haveLow = true;
                low = hex.captured(1).toUInt(nullptr, 0);
            } else if (at == "DW_AT_high_pc" && hex.hasMatch()) {
                haveHigh = true;
                high = hex.captured(1).toUInt(nullptr, 0);
                // Remembers the form so that finish() can tell an address from a length. It cannot
                // be resolved here without relying on low_pc having been read first.
                highIsAddress = form.startsWith("DW_FORM_addr");
            } else if (at == "DW_AT_name" || ((at == "DW_AT_abstract_origin" || at == "DW_AT_specification") && name.isEmpty())) {
                // Takes the text between the first pair of quotes, so a value of "main") yields
                // main.
                name = value.section('"', 1, 1);
            }
            // Ranges can stand on the attribute's own line or on the lines below it. This loop
            // takes the former, and the branch after the attribute case takes the latter.
            if (inRanges && tag == "DW_TAG_inlined_subroutine")
                for (auto it = range.globalMatch(value); it.hasNext();) {
                    const auto r = it.next();
                    o.inlined.emplace_back(r.captured(1).toUInt(nullptr, 16), r.captured(2).toUInt(nullptr, 16));
                }
        } else if (inRanges && tag == "DW_TAG_inlined_subroutine") {
            for (auto it = range.globalMatch(line); it.hasNext();) {
                const auto r = it.next();
                o.inlined.emplace_back(r.captured(1).toUInt(nullptr, 16), r.captured(2).toUInt(nullptr, 16));
            }
        }
    }
    // No entry line follows the last entry, so it has to be stored here.
    finish();
    return o;
}

// Data lies outside the address ranges, which name units by their code: a variable's address
// still finds its entry, in whichever unit it is.
TEST_P(DwarfLookupFixtureTest, VariableAddressesFindTheirEntries)
{
    if (GetParam().kind != Kind::Program)
        GTEST_SKIP() << "an object's data has no final addresses";
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    auto l = loadDwarf(file);
    DwarfFile &dwarf = *l->dwarf;
    const InfoOracle info = llvmInfo(file);
    int compared = 0, differences = 0;
    std::string first;
    for (const OracleVariable &v : info.variables) {
        ++compared;
        DwarfDebuggingInformationVariable *found = dwarf.getVariable(v.address);
        // An entry's offset is relative to its unit. Adding the unit's offset gives the section
        // offset that llvm-dwarfdump prints, and 0 stands for nothing found.
        const unsigned at = found ? found->unit->offset + found->offset : 0;
        // Several entries can name one address (a declaration completed in another unit).
        const bool same = found && std::any_of(info.variables.begin(), info.variables.end(), [&](const OracleVariable &o) {
            return o.address == v.address && o.offset == at;
        });
        // Mismatches are counted but only the first is described, which keeps a systematic failure
        // down to one readable message.
        if (!same && ++differences == 1)
            first = QString("0x%1 %2: %3").arg(v.address, 0, 16).arg(v.name)
                        .arg(found ? QString("entry 0x%1").arg(at, 0, 16) : QString("no entry")).toStdString();
    }
    EXPECT_EQ(differences, 0) << differences << " of " << compared << " variables differ; first " << first;
}

// Asks for the subprogram, function range and mapped name at every instruction and checks them
// against llvm-dwarfdump's ranges and addr2line's names. Afterwards it checks a sample through
// llvm-dwarfdump --lookup and the return types of two known functions.
TEST_P(DwarfLookupFixtureTest, AddressQueriesEqualLlvmDwarfdumpAndAddr2line)
{
    if (GetParam().kind != Kind::Program)
        GTEST_SKIP() << "an object's code has no final addresses";
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    auto l = loadDwarf(file);
    DwarfFile &dwarf = *l->dwarf;
    const InfoOracle info = llvmInfo(file);
    const std::vector<unsigned> addresses = instructionAddresses(file);
    ASSERT_GT(addresses.size(), 10u);
    QByteArray input;
    for (unsigned a : addresses)
        input += QByteArray::number(a, 16) + '\n';
    const QList<QByteArray> answers = output("arm-none-eabi-addr2line", {"-f", "-e", file}, input).split('\n');
    ASSERT_GE(answers.size(), qsizetype(2 * addresses.size()));

    int compared = 0, named = 0, differences = 0;
    std::string first;
    auto differ = [&](unsigned a, const QString &what) {
        if (++differences == 1)
            first = QString("0x%1: %2").arg(a, 0, 16).arg(what).toStdString();
    };
    std::vector<unsigned> lookups;
    for (size_t i = 0; i < addresses.size(); ++i) {
        const unsigned a = addresses[i];
        // Where ranges overlap (an assembler function whose low_pc carries the Thumb bit ends
        // one byte into the next; aliases of one routine), the function starting last holds
        // the address; aliases starting together are all right.
        const Subprogram *expected = nullptr;
        int covering = 0;
        bool thumbBit = false;
        for (const Subprogram &s : info.subprograms) {
            // The order of the conditions matters. ++covering runs once for each range that holds
            // the address, before the comparison of starts, so it counts ranges that do not become
            // the expected one. The strict comparison keeps the first of several functions that
            // start together.
            if (s.low != 0 && s.low <= a && a < s.high && ++covering && (!expected || s.low > expected->low))
                expected = &s;
            // For a low_pc of 0x8001 this covers 0x8000 up to and including high, one byte wider
            // at each end than the recorded range, so both uncertain edges are passed over.
            thumbBit = thumbBit || ((s.low & 1) && (s.low & ~1u) <= a && a <= s.high);
        }
        // Assembler units (libgcc's) give a Thumb function's low_pc with bit 0 set: its range
        // is one byte off, and which function holds the bytes at either end is not defined.
        if (thumbBit)
            continue;
        DwarfDebuggingInformationSubprogram *found = dwarf.getSubprogram(a);
        // Aliases share the same low and high. If the entry found is one of them, it becomes the
        // expected entry, so the name comparison below uses the alias that was chosen.
        if (expected && found && found->unit->offset + found->offset != expected->offset)
            for (const Subprogram &s : info.subprograms)
                if (s.low == expected->low && s.high == expected->high && s.offset == found->unit->offset + found->offset)
                    expected = &s;
        unsigned start = 0, end = 0;
        const bool ranged = dwarf.getFunctionRange(a, start, end);
        QString function, type;
        Path path;
        int line = 0;
        unsigned first = 0, last = 0;
        dwarf.mapAddress(a, function, type, path, line, first, last);
        ++compared;
        // Between functions the right answer is no subprogram at all, and there is no range or
        // name left to compare.
        if (!expected) {
            if (found)
                differ(a, QString("subprogram 0x%1 where llvm-dwarfdump has none").arg(found->unit->offset + found->offset, 0, 16));
            continue;
        }
        if (!found) {
            differ(a, QString("no subprogram, llvm-dwarfdump 0x%1 %2").arg(expected->offset, 0, 16).arg(expected->name));
            continue;
        }
        // The chain reports one mismatch per address, the most basic first, because a wrong entry
        // would make its range and name differ as well.
        if (found->unit->offset + found->offset != expected->offset)
            differ(a, QString("subprogram 0x%1, llvm-dwarfdump 0x%2").arg(found->unit->offset + found->offset, 0, 16)
                          .arg(expected->offset, 0, 16));
        else if (!ranged || start != expected->low || end != expected->high - 1)
            differ(a, QString("range %1..%2, llvm-dwarfdump %3..%4").arg(start, 0, 16).arg(end, 0, 16)
                          .arg(expected->low, 0, 16).arg(expected->high - 1, 0, 16));
        else if (function != expected->name)
            differ(a, QString("mapAddress function %1, entry %2").arg(function, expected->name));
        // addr2line names the inlined function inside an inlined call.
        bool inlined = false;
        for (const auto &[lo, hi] : info.inlined)
            inlined = inlined || (lo <= a && a < hi);
        const QString answer = QString::fromLatin1(answers[qsizetype(2 * i)]);
        if (!inlined && covering == 1 && answer != "??") {
            ++named;
            if (answer != function)
                differ(a, QString("addr2line -f %1, mapAddress %2").arg(answer, function));
        }
        // Gathers function starts, and the last instruction if it lies in a function, as
        // candidates for the --lookup check below.
        if (a == expected->low || i + 1 == addresses.size())
            lookups.push_back(a);
    }
    // Proves that the comparison with addr2line really took place and was not skipped at nearly
    // every address.
    EXPECT_GT(named, 10);
    EXPECT_EQ(differences, 0) << "of " << compared << "; first: " << first;

    // llvm-dwarfdump --lookup at the start of some functions.
    static const QRegularExpression subprogramLine(R"re(^0x([0-9a-f]{8}):\s+DW_TAG_subprogram)re");
    // Each lookup starts a new process, so only about eight are made: 80 candidates give a step of
    // 10. With fewer than eight the division gives 0, and max() raises it to 1 so that the loop
    // advances.
    for (size_t i = 0; i < lookups.size(); i += std::max<size_t>(1, lookups.size() / 8)) {
        const unsigned a = lookups[i];
        unsigned expected = 0;
        for (const QByteArray &raw : output("llvm-dwarfdump", {QString("--lookup=0x%1").arg(a, 0, 16), file}).split('\n')) {
            const auto m = subprogramLine.match(QString::fromLatin1(raw));
            // A later subprogram line in the output replaces an earlier one. If there is none,
            // expected stays 0, which is also the value used when getSubprogram finds nothing.
            if (m.hasMatch())
                expected = m.captured(1).toUInt(nullptr, 16);
        }
        DwarfDebuggingInformationSubprogram *found = dwarf.getSubprogram(a);
        EXPECT_EQ(found ? found->unit->offset + found->offset : 0u, expected) << std::hex << a;
    }

    // The return type, and "void" for a function without one.
    for (const auto &[name, type] : {std::pair{"main", "int"}, std::pair{"on_tick", "void"}}) {
        // Entries with address 0 are passed over, and a fixture without a function of that name
        // checks nothing here.
        for (const Subprogram &s : info.subprograms) {
            if (s.name != name || s.low == 0)
                continue;
            QString function, t;
            Path path;
            int line;
            unsigned start, end;
            dwarf.mapAddress(s.low, function, t, path, line, start, end);
            EXPECT_EQ(t, type) << name;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Location lists

struct ListEntry {
    // The offset is where the entry starts in its section. Entries without a pair of addresses are
    // kept as well, because their offsets mark where the preceding entry ends.
    unsigned offset;
    // True when begin and finish hold a half-open address range. It stays false for base address
    // entries and end markers.
    bool bounded = false;
    bool end = false;
    unsigned begin = 0, finish = 0;
    QString expression;
};

// readelf's entries of one list section, in section order.
std::vector<ListEntry> readelfListEntries(const QString &file, const char *section)
{
    // These patterns cover the layouts readelf uses: an entry on one line, an entry whose view
    // numbers come first and whose addresses follow on the next line, and any other line that
    // starts with an offset.
    static const QRegularExpression plain(R"re(^\s+([0-9a-f]{8}) ([0-9a-f]{8}) ([0-9a-f]{8}) \((.*)\)$)re");
    static const QRegularExpression views(R"re(^\s+([0-9a-f]{8}) v[0-9a-f]+ v[0-9a-f]+ views at [0-9a-f]+ for:$)re");
    static const QRegularExpression viewed(R"re(^\s+([0-9a-f]{8}) ([0-9a-f]{8}) \((.*)\)$)re");
    static const QRegularExpression other(R"re(^\s+([0-9a-f]{8}) (.*)$)re");
    std::vector<ListEntry> entries;
    bool inSection = false;
    // Index of the entry still waiting for its addresses, or -1. An index stays valid when
    // push_back moves the vector's storage, which a pointer would not.
    int pendingView = -1;
    const QString option = QString::fromLatin1(section) == ".debug_loc" ? "--debug-dump=loc" : "--debug-dump=loc";
    for (const QByteArray &raw : run("arm-none-eabi-readelf", {option, "-W", file}).out.split('\n')) {
        const QString line = QString::fromLatin1(raw);
        if (line.startsWith("Contents of the ")) {
            // Each heading switches collection on or off, so entries of the other list section in
            // the same output are left out.
            inSection = line.contains(QString::fromLatin1(section) + " section");
            continue;
        }
        if (!inSection)
            continue;
        QRegularExpressionMatch m;
        // This has to come before the catch-all pattern, which would also match the line and take
        // its begin address for an entry offset. Base address lines can have the same shape and
        // are left to the later branches.
        if (pendingView >= 0 && (m = viewed.match(line)).hasMatch() && !line.contains("base address")) {
            ListEntry &e = entries[size_t(pendingView)];
            e.bounded = true;
            e.begin = m.captured(1).toUInt(nullptr, 16);
            e.finish = m.captured(2).toUInt(nullptr, 16);
            e.expression = m.captured(3);
            pendingView = -1;
        } else if ((m = views.match(line)).hasMatch()) {
            entries.push_back({m.captured(1).toUInt(nullptr, 16), false, false, 0, 0, {}});
            pendingView = int(entries.size() - 1);
        } else if ((m = plain.match(line)).hasMatch()) {
            ListEntry e{m.captured(1).toUInt(nullptr, 16), false, false, 0, 0, {}};
            e.bounded = true;
            e.begin = m.captured(2).toUInt(nullptr, 16);
            e.finish = m.captured(3).toUInt(nullptr, 16);
            e.expression = m.captured(4);
            entries.push_back(e);
        } else if ((m = other.match(line)).hasMatch() && line.trimmed().size() > 8) {
            ListEntry e{m.captured(1).toUInt(nullptr, 16), false, false, 0, 0, {}};
            e.end = m.captured(2).startsWith("<End of list>");
            entries.push_back(e);
        }
    }
    return entries;
}

// Finds each location list that this project's units refer to, then looks up addresses inside
// every bounded entry and compares the expression returned with the place and first operation
// readelf shows.
TEST_P(DwarfLookupFixtureTest, LocationListsEqualReadelfs)
{
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    auto l = loadDwarf(file);
    DwarfFile &dwarf = *l->dwarf;
    // The lists that this project's units name, by section.
    std::map<unsigned, DwarfCompilationUnit *> lists4, lists5;
    for (DwarfCompilationUnit *unit : dwarf.units) {
        if (!ownUnit(unit))
            continue;
        for (DwarfDebuggingInformationEntry *e : unit->entries) {
            DwarfAttributeValue v;
            // A block holds the expression itself, so the entry has no list. For the other kinds
            // the value is used as the list's offset, and entries sharing a list collapse into one
            // map key.
            if (!e->getAttribute2(Dwarf::DW_AT_location, v) || v.kind == DwarfAttributeValue::Block)
                continue;
            (unit->version >= 5 ? lists5 : lists4)[v.value] = unit;
        }
    }
    if (lists4.empty() && lists5.empty())
        GTEST_SKIP() << "no location lists (-O0)";
    int checked = 0;
    // DWARF 5 keeps its lists in .debug_loclists and earlier versions in .debug_loc. They differ
    // in encoding and lookup function, so each section gets its own pass.
    for (const bool five : {false, true}) {
        const auto &lists = five ? lists5 : lists4;
        if (lists.empty())
            continue;
        const char *section = five ? ".debug_loclists" : ".debug_loc";
        const DwarfFile::Section &data = five ? dwarf.loclists : dwarf.loc;
        const std::vector<ListEntry> entries = readelfListEntries(file, section);
        ASSERT_FALSE(entries.empty()) << section;
        for (const auto &[offset, unit] : lists) {
            // Takes the first entry at or after the named offset, since readelf need not print an
            // entry at exactly that offset. This relies on the entries being in section order.
            auto it = std::find_if(entries.begin(), entries.end(), [o = offset](const ListEntry &e) { return e.offset >= o; });
            ASSERT_NE(it, entries.end()) << section << " list 0x" << std::hex << offset;
            std::vector<std::pair<const ListEntry *, unsigned>> list; // entry, offset of the next one
            // The neighbour's offset is taken whether or not that entry is bounded, because any
            // entry after this one marks where its expression ends. For the last entry the
            // section's size serves instead.
            for (; it != entries.end() && !it->end; ++it)
                if (it->bounded)
                    list.push_back({&*it, it + 1 != entries.end() ? (it + 1)->offset : data.size});
            for (const auto &[entry, next] : list) {
                // Probes the first, last and middle address. An entry from 0x8000 to 0x8010 is
                // tried at 0x8000, 0x800f and 0x8008, which would expose an end treated as
                // inclusive or a start treated as exclusive.
                for (unsigned a : {entry->begin, entry->finish - 1, (entry->begin + entry->finish) / 2}) {
                    // An empty entry holds no address, so there is nothing to find in it.
                    if (entry->finish <= entry->begin)
                        continue;
                    // The first entry of the list that holds the address is the one found.
                    const std::pair<const ListEntry *, unsigned> *expected = nullptr;
                    for (const auto &candidate : list)
                        if (!expected && candidate.first->begin <= a && a < candidate.first->finish)
                            expected = &candidate;
                    unsigned length = 0;
                    const unsigned char *found;
                    if (five) {
                        found = dwarf.locationLists.findLoclists(offset, a, length, unit);
                    } else {
                        // The .debug_loc lookup takes an address relative to the unit's base,
                        // together with that base, while the loclists lookup above takes the full
                        // address and the unit.
                        const unsigned base = unit->baseAddress();
                        found = dwarf.locationList.find(offset, a - base, length, base);
                    }
                    ++checked;
                    ASSERT_NE(found, nullptr) << section << " list 0x" << std::hex << offset << " at 0x" << a;
                    const unsigned expectedEnd = expected->second;
                    // The returned pointer plus its length must land exactly on the next entry,
                    // which checks position and length together without needing the length from
                    // readelf.
                    EXPECT_EQ(unsigned(found + length - data.data), expectedEnd)
                        << section << " list 0x" << std::hex << offset << " at 0x" << a;
                    if (!five) {
                        // On this 32-bit target a .debug_loc entry starts with two 4-byte
                        // addresses and a 2-byte length, so the expression begins 10 bytes in.
                        // Entries in .debug_loclists vary in size, so no such fixed distance can
                        // be checked there.
                        EXPECT_EQ(unsigned(found - data.data), expected->first->offset + 10)
                            << "list 0x" << std::hex << offset << " at 0x" << a;
                    }
                    // Cuts readelf's text at the first space, semicolon or colon, so DW_OP_fbreg:
                    // -20 becomes DW_OP_fbreg.
                    const QString firstOp = expected->first->expression.section(QRegularExpression("[ ;:]"), 0, 0);
                    // With an empty expression there is no opcode byte to read, so found[0] is not
                    // touched and the comparison below is skipped.
                    const QString name = QString::fromLatin1(DW_OP_toString(length ? found[0] : 0));
                    if (length && !name.startsWith("unexpected")) {
                        EXPECT_EQ(name, firstOp) << section << " list 0x" << std::hex << offset << " at 0x" << a;
                    }
                }
            }
            // Past the end of every entry: nothing.
            unsigned length = 0;
            // An address near the top of the address space stands for one that no entry holds. The
            // search must then stop at the list's end instead of running on into the next list.
            EXPECT_EQ(five ? dwarf.locationLists.findLoclists(offset, 0xFFFFFFF0u, length, unit)
                           : dwarf.locationList.find(offset, 0xFFFFFFF0u - unit->baseAddress(), length, unit->baseAddress()),
                      nullptr);
        }
    }
    // Guards against a pass in which lists were named but hardly any address was looked up.
    EXPECT_GT(checked, 10);
}

// testName supplies the suffix for each fixture's test, so a failure can be traced to its fixture
// by name.
INSTANTIATE_TEST_SUITE_P(Fixtures, DwarfLookupFixtureTest, ::testing::ValuesIn(dwarfFixtures()), testName);

} // namespace
