/*
 * Builds the two sides that DWARF tests compare. For .debug_info, one function writes what
 * DwarfFile decoded as text rows and another derives the same rows from llvm-dwarfdump, for
 * structure and forms, and readelf, for values; the two must format a row identically, so a change
 * to one needs the same change in the other. For lines, the tables are parsed from llvm-dwarfdump
 * and then reduced to one source line per address, after the units' compilation directories and
 * address ranges have been collected. Only constant patterns and a name table outlive a call.
 */
#include "debugger/tests/DwarfOracleSupport.h"

#include "debugger/dwarf/Dwarf.h"
#include "debugger/dwarf/DwarfConstants.h"
#include "debugger/tests/FixtureSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>

#include <set>

using namespace Dwarf;

namespace oracle {

namespace {

// Writes lower-case digits without padding, so the bytes 0x05 0xAB give "5 ab". The other side
// copies readelf's byte list as printed, and padding here would break the comparison.
QString hexBytes(const unsigned char *p, unsigned n)
{
    QStringList bytes;
    for (unsigned i = 0; i < n; ++i)
        bytes << QString::number(p[i], 16);
    return bytes.join(' ');
}

// The range test relies on the codes from DW_FORM_strx1 to DW_FORM_strx4 being consecutive.
bool isString(int form)
{
    return form == DW_FORM_string || form == DW_FORM_strp || form == DW_FORM_line_strp
           || form == DW_FORM_strx || (form >= int(DW_FORM_strx1) && form <= int(DW_FORM_strx4));
}

// These forms hold an offset from the start of their unit, which has to be added to get a place in
// the section. DW_FORM_ref_addr is left out because it already counts from the start of
// .debug_info.
bool isUnitReference(int form)
{
    return form == DW_FORM_ref1 || form == DW_FORM_ref2 || form == DW_FORM_ref4 || form == DW_FORM_ref_udata;
}

} // namespace

// Writes a row for each unit, then for each entry a row followed by one row per attribute in
// declaration order. All offsets are made relative to the section, as the tools print them.
QStringList modelInfoRows(DwarfFile &dwarf)
{
    QStringList rows;
    for (DwarfCompilationUnit *unit : dwarf.units) {
        rows << QString("unit 0x%1 version %2").arg(unit->offset, 0, 16).arg(unit->version);
        unit->getfirst();
        for (DwarfDebuggingInformationEntry *e : unit->entries) {
            const unsigned at = unit->offset + e->offset;
            rows << QString("entry 0x%1 tag 0x%2").arg(at, 0, 16).arg(e->tag, 0, 16);
            // One reader runs through all attributes of the entry, so each decode must consume
            // exactly its value. A wrong size in one form spoils the rows of every attribute after
            // it in that entry.
            ByteReader r = unit->reader(unsigned(e->attributeData - unit->unitStart));
            for (const DwarfAttributeSpecification &s : e->declaration->specifications) {
                // The implicit constant is passed along because its value stands in the
                // abbreviation and takes no bytes in the entry.
                const DwarfAttributeValue v = DwarfDebuggingInformationEntry::decodeAttribute(
                    unit, int(s.attribute), int(s.form), r, s.implicitConst);
                QString value;
                // Tested before the kinds, so that the number is put together from all eight
                // bytes. The loop goes from the most significant byte down: in little-endian order
                // the bytes 01 02 followed by six zeros give 0x201, written as "n:513".
                if (v.form == DW_FORM_data8) {
                    uint64_t n = 0;
                    for (int i = 0; i < 8; ++i) {
                        const unsigned char b = v.bytes()[dwarf.byteOrder == Endian::Little ? 7 - i : i];
                        n = (n << 8) | b;
                    }
                    value = "n:" + QString::number(n);
                } else if (v.kind == DwarfAttributeValue::String) {
                    // The length stands in the row beside the text, so a wrong length fails even
                    // where the text is right.
                    value = QString("t:%1:%2").arg(v.value).arg(QString::fromLatin1(v.text()));
                } else if (v.kind == DwarfAttributeValue::Block) {
                    value = "b:" + hexBytes(v.bytes(), v.value);
                } else if (v.kind == DwarfAttributeValue::Signed) {
                    // The cast brings back the sign: 0xFFFFFFFF becomes "s:-1".
                    value = "s:" + QString::number(int(v.value));
                } else if (isUnitReference(v.form)) {
                    // A reference of 0x2b in a unit at 0x100 is written as "r:0x12b".
                    value = QString("r:0x%1").arg(unit->offset + v.value, 0, 16);
                } else if (v.form == DW_FORM_ref_addr) {
                    value = QString("r:0x%1").arg(v.value, 0, 16);
                } else {
                    value = "n:" + QString::number(v.value);
                }
                rows << QString("attr 0x%1 0x%2 0x%3 %4").arg(at, 0, 16).arg(v.attribute, 0, 16).arg(v.form, 0, 16).arg(value);
            }
        }
    }
    return rows;
}

// Gives the code for a printed tag, attribute or form name, or -1 where neither the list nor the
// name itself supplies one.
int codeOf(const QString &name)
{
    // The list's standard names are the names llvm-dwarfdump prints.
    static const std::map<QString, int> codes = [] {
        // Built once, on the first call. The three families can share a map because each name
        // carries its family's prefix.
        std::map<QString, int> m;
        for (unsigned c = 0; c < 0x5000; ++c)
            for (Family family : {Family::TAG, Family::AT, Family::FORM})
                if (const char *n = standardName(family, c))
                    m[QString::fromLatin1(n)] = int(c);
        return m;
    }();
    auto it = codes.find(name);
    if (it != codes.end())
        return it->second;
    // llvm prints codes it cannot name as DW_AT_0x2137 and the like.
    const int hex = name.indexOf("_0x");
    // For "DW_AT_0x2137" the marker is found at index 5, and the digits from index 8 on give
    // 0x2137.
    if (hex > 0)
        return name.mid(hex + 3).toInt(nullptr, 16);
    return -1;
}

// Joins the output of two tools. The entries are matched by their section offset and the
// attributes by their position within the entry, so both tools must list an entry's attributes in
// the same order. Names are not compared when joining, only the number of attributes.
QStringList oracleInfoRows(const QString &file)
{
    // Structure and forms from llvm-dwarfdump.
    struct Attribute {
        int at, form;
    };
    struct Entry {
        unsigned offset;
        int tag;
        std::vector<Attribute> attributes;
    };
    std::vector<std::pair<QString, std::vector<Entry>>> units;
    static const QRegularExpression unitLine(R"re(^0x([0-9a-f]{8}): Compile Unit: .*version = 0x([0-9a-f]{4}))re");
    // NULL is part of the pattern so that the line ending a list of children is recognised; it
    // adds no entry below.
    static const QRegularExpression entryLine(R"re(^0x([0-9a-f]{8}):\s+(DW_TAG_\w+|NULL))re");
    static const QRegularExpression attributeLine(R"re(^\s+(DW_AT_\w+) \[(DW_FORM_\w+)\])re");
    const QByteArray llvm = fixtures::output("llvm-dwarfdump", {"--debug-info", "--show-form", file});
    for (const QByteArray &raw : llvm.split('\n')) {
        const QString line = QString::fromLatin1(raw);
        QRegularExpressionMatch m;
        if ((m = unitLine.match(line)).hasMatch()) {
            // The tool prints the version in hexadecimal with four digits, while the row has it in
            // decimal, as on the model's side.
            units.push_back({QString("unit 0x%1 version %2").arg(m.captured(1).toUInt(nullptr, 16), 0, 16)
                                 .arg(m.captured(2).toUInt(nullptr, 16)), {}});
        } else if ((m = entryLine.match(line)).hasMatch()) {
            if (m.captured(2) != "NULL" && !units.empty())
                units.back().second.push_back({m.captured(1).toUInt(nullptr, 16), codeOf(m.captured(2)), {}});
        } else if ((m = attributeLine.match(line)).hasMatch()) {
            if (!units.empty() && !units.back().second.empty())
                units.back().second.back().attributes.push_back({codeOf(m.captured(1)), codeOf(m.captured(2))});
        }
    }
    // Values from readelf, by entry offset in attribute order.
    std::map<unsigned, QStringList> values;
    static const QRegularExpression readelfEntry(R"re(^\s*<\d+><([0-9a-f]+)>: Abbrev Number: (\d+))re");
    static const QRegularExpression readelfAttribute(R"re(^\s+<[0-9a-f]+>\s+\S+\s*:\s?(.*)$)re");
    const QByteArray elf = fixtures::output("arm-none-eabi-readelf", {"--debug-dump=info", "-W", file});
    // This value means that no entry is open. It holds before the first entry and again after
    // abbreviation number 0, which ends a list of children, so that the lines that follow are not
    // counted as attributes of the entry before.
    unsigned current = ~0u;
    for (const QByteArray &raw : elf.split('\n')) {
        const QString line = QString::fromLatin1(raw);
        QRegularExpressionMatch m;
        if ((m = readelfEntry.match(line)).hasMatch())
            current = m.captured(2) == "0" ? ~0u : m.captured(1).toUInt(nullptr, 16);
        else if (current != ~0u && (m = readelfAttribute.match(line)).hasMatch())
            values[current] << m.captured(1);
    }

    // Reduces readelf's text to a decimal number: "(data4) 0x1c" loses its prefix, the first word
    // is "0x1c" and the result is "28". Explanations after the number are cut at a space or
    // parenthesis. A text that is no number comes back with a question mark in front, so it shows
    // up as a difference.
    auto number = [](QString text) -> QString {
        // "(sec_offset) 0x0", "(data4) 0x1c": readelf names some classes first.
        if (text.startsWith('(') && text.indexOf(") ") > 0)
            text = text.mid(text.indexOf(") ") + 2);
        const QString first = text.section(QRegularExpression("[\\s(]"), 0, 0, QString::SectionSkipEmpty);
        bool ok = false;
        const qulonglong n = first.startsWith("0x") ? first.mid(2).toULongLong(&ok, 16) : first.toULongLong(&ok);
        return ok ? QString::number(n) : QString("?") + text;
    };
    QStringList rows;
    for (const auto &[unitRow, entries] : units) {
        rows << unitRow;
        for (const Entry &e : entries) {
            rows << QString("entry 0x%1 tag 0x%2").arg(e.offset, 0, 16).arg(e.tag, 0, 16);
            // An offset readelf did not list gives an empty list here, and the count check below
            // then reports it for an entry that has attributes.
            const QStringList &texts = values[e.offset];
            // A mismatch is recorded but does not stop the run; the loop below then goes only as
            // far as the shorter of the two lists.
            EXPECT_EQ(qsizetype(e.attributes.size()), texts.size()) << "entry 0x" << std::hex << e.offset;
            for (size_t i = 0; i < e.attributes.size() && qsizetype(i) < texts.size(); ++i) {
                const int form = e.attributes[i].form;
                // readelf names the form first on some lines: "(data1) 4", "(implicit_const) 1".
                static const QRegularExpression formPrefix(R"re(^\((\w+)\) )re");
                QString t = texts[qsizetype(i)];
                // Matches a single word in parentheses: "(data1) 4" becomes "4", while "(indirect
                // string, offset: 0x12): main" keeps its prefix, which the string branch takes
                // off.
                t.remove(formPrefix);
                QString value;
                if (isString(form)) {
                    // "(indirect string, offset: 0x12): text", "(string) text"
                    QString text = t;
                    if (t.startsWith('(') && t.indexOf("): ") > 0)
                        text = t.mid(t.indexOf("): ") + 3);
                    else if (t.startsWith("(string) "))
                        text = t.mid(9);
                    // For a string held in the entry itself the length includes the closing zero
                    // byte: "main" counts 5 as DW_FORM_string and 4 in the other string forms.
                    const int length = int(text.toLatin1().size()) + (form == DW_FORM_string ? 1 : 0);
                    value = QString("t:%1:%2").arg(length).arg(text);
                } else if (form == DW_FORM_block || form == DW_FORM_block1 || form == DW_FORM_block2
                           || form == DW_FORM_block4 || form == DW_FORM_exprloc || form == DW_FORM_data16) {
                    // "N byte block: aa bb \t(DW_OP_...)"
                    QString bytes = t.section("block:", 1).section('\t', 0, 0).section('(', 0, 0).simplified();
                    // Splitting and joining leaves exactly one space between bytes, the layout
                    // hexBytes produces.
                    QStringList list = bytes.split(' ', Qt::SkipEmptyParts);
                    value = "b:" + list.join(' ');
                } else if (form == DW_FORM_sdata || form == DW_FORM_implicit_const) {
                    value = "s:" + QString::number(t.section(QRegularExpression("[\\s(]"), 0, 0, QString::SectionSkipEmpty).toLongLong());
                } else if (isUnitReference(form) || form == DW_FORM_ref_addr) {
                    // From "<0x12b>" the part between the brackets is taken and its "0x" dropped.
                    // readelf already prints the place in the section, so no unit offset is added,
                    // unlike on the model's side.
                    value = QString("r:0x%1").arg(t.section('<', 1).section('>', 0, 0).mid(2).toUInt(nullptr, 16), 0, 16);
                } else {
                    value = "n:" + number(t);
                }
                rows << QString("attr 0x%1 0x%2 0x%3 %4").arg(e.offset, 0, 16).arg(e.attributes[i].at, 0, 16).arg(form, 0, 16).arg(value);
            }
        }
    }
    return rows;
}

// Returns the rows by the table's offset in .debug_line, in the order printed, with the
// end-of-sequence rows kept. The directories passed in are needed because tables before version 5
// do not store the compilation directory themselves.
std::map<unsigned, std::vector<LineRow>> oracleLineTables(const QString &file,
                                                           const std::map<unsigned, QString> &compDirByTable)
{
    std::map<unsigned, std::vector<LineRow>> tables;
    static const QRegularExpression tableLine(R"re(^debug_line\[0x([0-9a-f]+)\])re");
    static const QRegularExpression versionLine(R"re(^\s+version: (\d+))re");
    static const QRegularExpression directoryLine(R"re(^include_directories\[\s*(\d+)\] = (?:.*= )?"(.*)"$)re");
    static const QRegularExpression fileLine(R"re(^file_names\[\s*(\d+)\]:)re");
    static const QRegularExpression nameLine(R"re(^\s+name: (?:.*= )?"(.*)"$)re");
    static const QRegularExpression dirIndexLine(R"re(^\s+dir_index: (\d+))re");
    // Captures address, line and file; the column and the fields after the file are passed over.
    // The last group is filled only on a row that ends a sequence.
    static const QRegularExpression rowLine(R"re(^0x([0-9a-f]{16})\s+(\d+)\s+\d+\s+(\d+)\s+.*?(end_sequence)?\s*$)re");
    const QByteArray text = fixtures::output("llvm-dwarfdump", {"--debug-line", file});
    unsigned table = 0;
    int version = 0;
    std::map<int, QString> directories;
    std::map<int, std::pair<QString, int>> files;
    int currentFile = -1;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromLatin1(raw);
        QRegularExpressionMatch m;
        if ((m = tableLine.match(line)).hasMatch()) {
            table = m.captured(1).toUInt(nullptr, 16);
            // Directory and file numbers start afresh in each table, so names left from the table
            // before would give wrong paths.
            directories.clear();
            files.clear();
            // Creates the table even if no row follows, which lets a caller tell an empty table
            // from an absent one.
            tables[table];
        } else if ((m = versionLine.match(line)).hasMatch()) {
            version = m.captured(1).toInt();
        } else if ((m = directoryLine.match(line)).hasMatch()) {
            directories[m.captured(1).toInt()] = m.captured(2);
        } else if ((m = fileLine.match(line)).hasMatch()) {
            currentFile = m.captured(1).toInt();
            // Opens a record whose name and directory arrive on later lines; the number is
            // remembered until the next file starts.
            files[currentFile] = {QString(), 0};
        } else if (currentFile >= 0 && (m = nameLine.match(line)).hasMatch()) {
            files[currentFile].first = m.captured(1);
        } else if (currentFile >= 0 && (m = dirIndexLine.match(line)).hasMatch()) {
            files[currentFile].second = m.captured(1).toInt();
        } else if ((m = rowLine.match(line)).hasMatch()) {
            const int index = m.captured(3).toInt();
            QString path;
            // A row with an unlisted file number keeps an empty path, and expectedMap lets such a
            // row claim nothing.
            if (files.count(index)) {
                const auto &[name, dir] = files[index];
                QString directory;
                // An absolute name needs no directory. For a relative one, directory 0 means the
                // compilation directory before version 5, while from version 5 on it is an entry
                // of the table like the others.
                if (!QFileInfo(name).isRelative())
                    directory.clear();
                else if (version < 5 && dir == 0)
                    directory = compDirByTable.count(table) ? compDirByTable.at(table) : QString();
                else if (directories.count(dir))
                    directory = directories[dir];
                // A relative directory is relative to the compilation directory.
                const QString compDir = compDirByTable.count(table) ? compDirByTable.at(table) : QString();
                // With the compilation directory "/build", the directory "src" and the name "a.c"
                // the path becomes "/build/src/a.c". A directory equal to the compilation
                // directory is not prefixed, as it would otherwise appear twice when it is itself
                // relative.
                if (!directory.isEmpty() && QFileInfo(directory).isRelative() && !compDir.isEmpty() && directory != compDir)
                    directory = compDir + '/' + directory;
                path = directory.isEmpty() ? name : directory + '/' + name;
            }
            tables[table].push_back({unsigned(m.captured(1).toULongLong(nullptr, 16)), m.captured(2).toInt(), path,
                                     !m.captured(4).isEmpty(), line.contains(QLatin1String(" is_stmt"))});
        }
    }
    return tables;
}

std::vector<MapRow> expectedMap(const QString &file)
{
    // The units: offset, line table, compilation directory and producer, from llvm-dwarfdump.
    struct Unit {
        unsigned offset;
        bool hasTable = false;
        unsigned table = 0;
        QString compDir = {}, producer = {};
        bool compileUnit = false;
    };
    std::vector<Unit> units;
    static const QRegularExpression unitLine(R"re(^0x([0-9a-f]{8}): Compile Unit:)re");
    static const QRegularExpression entryLine(R"re(^0x[0-9a-f]{8}:\s+(DW_TAG_\w+|NULL))re");
    static const QRegularExpression attribute(R"re(^\s+(DW_AT_\w+) \[DW_FORM_\w+\]\s+\((?:.*= )?"?(.*?)"?\)$)re");
    const QByteArray info = fixtures::output("llvm-dwarfdump", {"--debug-info", "--show-form", file});
    // Counts the entries since the unit's header, so that only the attributes of its first entry,
    // which describes the unit itself, are read.
    int entriesInUnit = 0;
    for (const QByteArray &raw : info.split('\n')) {
        const QString line = QString::fromLatin1(raw);
        QRegularExpressionMatch m;
        if ((m = unitLine.match(line)).hasMatch()) {
            units.push_back({m.captured(1).toUInt(nullptr, 16)});
            entriesInUnit = 0;
        } else if ((m = entryLine.match(line)).hasMatch()) {
            // A unit whose first entry has another tag is left out when the rows are collected.
            if (++entriesInUnit == 1 && !units.empty())
                units.back().compileUnit = m.captured(1) == "DW_TAG_compile_unit";
        } else if (entriesInUnit == 1 && !units.empty() && (m = attribute.match(line)).hasMatch()) {
            Unit &u = units.back();
            if (m.captured(1) == "DW_AT_stmt_list") {
                u.hasTable = true;
                u.table = m.captured(2).mid(2).toUInt(nullptr, 16);
            } else if (m.captured(1) == "DW_AT_comp_dir") {
                u.compDir = m.captured(2);
            } else if (m.captured(1) == "DW_AT_producer") {
                u.producer = m.captured(2);
            }
        }
    }
    // Address ranges by unit from .debug_aranges.
    std::map<unsigned, std::vector<std::pair<unsigned, unsigned>>> ranges;
    bool haveAranges = false;
    static const QRegularExpression header(R"re(cu_offset = 0x([0-9a-f]+))re");
    static const QRegularExpression range(R"re(^\[0x([0-9a-f]+), 0x([0-9a-f]+)\))re");
    unsigned cu = 0;
    for (const QByteArray &raw : fixtures::output("llvm-dwarfdump", {"--debug-aranges", file}).split('\n')) {
        const QString line = QString::fromLatin1(raw);
        QRegularExpressionMatch m;
        if ((m = header.match(line)).hasMatch()) {
            // The header comes before its ranges, so the ranges that follow belong to this unit
            // until the next header.
            cu = m.captured(1).toUInt(nullptr, 16);
            haveAranges = true;
        } else if ((m = range.match(line)).hasMatch()) {
            ranges[cu].emplace_back(m.captured(1).toUInt(nullptr, 16), m.captured(2).toUInt(nullptr, 16));
        }
    }
    // Has to be filled before the line tables are read, because their relative paths are resolved
    // with it. If units share a table, the last one's directory is used.
    std::map<unsigned, QString> compDirs;
    for (const Unit &u : units)
        if (u.hasTable)
            compDirs[u.table] = u.compDir;
    const auto tables = oracleLineTables(file, compDirs);

    // The first file to claim an address keeps it; within it the last statement row, or the
    // last row where none is a statement, as gdb reads the table.
    struct Claim {
        QString path;
        int line;
        bool statement;
    };
    std::map<unsigned, Claim> map;
    auto claim = [&map](unsigned address, int line, const QString &path, bool statement) {
        if (path.isEmpty())
            return;
        auto it = map.find(address);
        if (it == map.end())
            map[address] = {path, line, statement};
        else if (it->second.path == path && (statement || !it->second.statement))
            it->second = {path, line, statement};
    };
    // Address 0 is code only where a function symbol of a section says so; otherwise a
    // sequence or an arange that starts there is what --gc-sections discarded. Sequences at 0
    // (while 0 is code) claim only what no other sequence covers, after all of them.
    bool zeroIsCode = false;
    // The lowest bit is masked because it marks Thumb code in a function symbol's value. The names
    // $a and $t are the ARM mapping symbols for the start of ARM and Thumb code, so they count as
    // well as functions do.
    for (const fixtures::SymbolRow &s : fixtures::readelfSymbols(file))
        if ((s.value & ~1u) == 0 && s.ndx != "UND" && s.ndx != "ABS"
            && (s.type == "FUNC" || s.name == "$a" || s.name == "$t" || s.name.startsWith("$a.") || s.name.startsWith("$t.")))
            zeroIsCode = true;
    std::vector<std::pair<unsigned, unsigned>> covered;
    std::vector<LineRow> atZero;
    for (const Unit &u : units) {
        if (!u.compileUnit || !u.hasTable || !tables.count(u.table))
            continue;
        // With no ranges at all, or for a unit whose producer names clang, the rows are taken
        // unfiltered. Otherwise a unit that has no range of its own claims nothing.
        const bool fromSection = haveAranges && !u.producer.contains("clang");
        bool sequenceStart = true;
        bool zeroSequence = false;
        unsigned first = 0;
        for (const LineRow &row : tables.at(u.table)) {
            // The flag is set at the start of a table and after each end row, so the address of
            // the next row decides for the whole sequence whether it starts at 0.
            if (sequenceStart) {
                zeroSequence = row.address == 0;
                first = row.address;
            }
            sequenceStart = row.endSequence;
            // The end row holds the first address after the sequence. It closes the covered span,
            // which excludes that address, and claims no line.
            if (row.endSequence) {
                if (!zeroSequence)
                    covered.emplace_back(first, row.address);
                continue;
            }
            if (zeroSequence) {
                if (zeroIsCode)
                    atZero.push_back(row);
            } else if (fromSection) {
                bool inRange = false;
                // Ranges include their low address and exclude their high one. A range that starts
                // at 0 counts only if there is code at 0.
                for (const auto &[low, high] : ranges[u.offset])
                    inRange = inRange || ((low != 0 || zeroIsCode) && row.address >= low && row.address < high);
                if (inRange)
                    claim(row.address, row.line, row.path, row.statement);
            } else {
                claim(row.address, row.line, row.path, row.statement);
            }
        }
    }
    // Runs after the loop over the units because only then are all covered spans known. With
    // another sequence covering 0x20 up to 0x30, a waiting row at 0x24 is dropped and one at 0x10
    // makes its claim.
    for (const LineRow &row : atZero) {
        bool inOther = false;
        for (const auto &[low, high] : covered)
            inOther = inOther || (row.address >= low && row.address < high);
        if (!inOther)
            claim(row.address, row.line, row.path, row.statement);
    }
    // The map is ordered, so the result has one row per address in ascending order.
    std::vector<MapRow> rows;
    for (const auto &[address, c] : map)
        rows.push_back({address, c.line, c.path});
    return rows;
}

} // namespace oracle
