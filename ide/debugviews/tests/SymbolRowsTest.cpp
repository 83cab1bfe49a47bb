// The symbols window's rows over ELF programs built with the GNU ARM toolchain, against
// arm-none-eabi-nm and arm-none-eabi-readelf: every symbol with its value and size, the
// categories by type and by section; and the rules of grouping, filtering, sorting, the text
// form, printing and properties on hand-made symbols.
#include "debugger/elf/ElfDwarfObjectFileInterface.h"
#include "debugger/tests/DebuggerTestSupport.h"
#include "ide/debugviews/SymbolRows.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>

#include <map>
#include <set>

namespace {

// One symbol as readelf reports it, used as the reference for the rows. A FUNC keeps the odd Thumb
// address here, so a comparison has to clear bit 0 itself. The section stays empty for ABS symbols
// and for section symbols.
struct ElfSymbol {
    unsigned value = 0;
    unsigned size = 0;
    QString type;    // readelf's FUNC, OBJECT, SECTION, NOTYPE
    QString section; // its section's name
};

// readelf -sW and -SW: the defined symbols by name (the section symbols under their section's
// name), with their section names.
std::multimap<QString, ElfSymbol> readelfSymbols(const QString &elf)
{
    // A multimap, because an ELF file may hold several local symbols of one name. A caller has to
    // look through the whole equal_range and not stop at the first entry.
    std::multimap<QString, ElfSymbol> out;
    const auto sections = dravo::test::runTool("arm-none-eabi-readelf", {"-SW", elf});
    EXPECT_EQ(sections.exitCode, 0) << "arm-none-eabi-readelf is required (scripts/install-deps)";
    // Symbol rows name their section by number, so this table has to be filled before the symbols
    // are read.
    std::map<int, QString> names;
    std::map<QString, std::pair<unsigned, unsigned>> placed; // a section's address and size
    // A row such as "[ 1] .text PROGBITS 00000000 010000 000020" gives 1, .text, 00000000 and
    // 000020. The file offset is matched but not captured, since only address and size are
    // compared. The blank after the bracket is optional because readelf pads one-digit numbers.
    static const QRegularExpression sectionLine(
        QStringLiteral("^\\s*\\[\\s*(\\d+)\\]\\s+(\\S+)\\s+\\S+\\s+([0-9a-f]+)\\s+[0-9a-f]+\\s+([0-9a-f]+)"));
    for (const QString &l : QString::fromUtf8(sections.out).split(QLatin1Char('\n'))) {
        const auto m = sectionLine.match(l);
        if (m.hasMatch()) {
            names[m.captured(1).toInt()] = m.captured(2);
            // readelf prints these columns in hexadecimal without a prefix, so the base has to be
            // given.
            placed[m.captured(2)] = {m.captured(3).toUInt(nullptr, 16), m.captured(4).toUInt(nullptr, 16)};
        }
    }
    const auto symbols = dravo::test::runTool("arm-none-eabi-readelf", {"-sW", elf});
    EXPECT_EQ(symbols.exitCode, 0);
    for (const QString &l : QString::fromUtf8(symbols.out).split(QLatin1Char('\n'))) {
        // Runs of blanks collapse to one, so the columns have fixed places: "12: 00000101 20 FUNC
        // GLOBAL DEFAULT 1 main" has the value in f[1], the size in f[2], the type in f[3], the
        // section number in f[6] and the name in f[7].
        const QStringList f = l.simplified().split(QLatin1Char(' '));
        // Titles and blank lines go here. The column heading "Num:" also ends in a colon and gets
        // through, but its "Ndx" is neither a number nor ABS, so the next check drops it.
        if (f.size() < 7 || !f[0].endsWith(QLatin1Char(':')))
            continue;
        bool ok = false;
        const int index = f[6].toInt(&ok);
        // ABS is the one section text that is kept: such a symbol is defined but lies in no
        // section.
        if ((!ok && f[6] != QLatin1String("ABS")) || (ok && index == 0))
            continue; // UND, COM
        ElfSymbol s;
        s.value = f[1].toUInt(nullptr, 16);
        // readelf changes to hexadecimal with a 0x prefix for large sizes. "0x20000" loses its
        // prefix and reads as 131072, while "32" is read as decimal.
        s.size = f[2].startsWith(QLatin1String("0x")) ? f[2].mid(2).toUInt(nullptr, 16) : f[2].toUInt();
        s.type = f[3];
        s.section = ok ? names[index] : QString();
        // Whether readelf prints a name for a section symbol depends on its version, so the name
        // comes from the section table. A row of only seven fields has no name and is stored under
        // the empty string.
        const QString name = s.type == QLatin1String("SECTION") ? s.section : (f.size() > 7 ? f[7] : QString());
        if (s.type == QLatin1String("SECTION")) {
            // A section symbol stands for its section: the section's address and size.
            s.value = placed[name].first;
            s.size = placed[name].second;
            // Rows are matched on sectionString() too, and a section's own row is expected to have
            // none. Its name is already the key.
            s.section.clear();
        }
        out.emplace(name, s);
    }
    return out;
}

// nm -S -n --defined-only: name -> (value, size) of the symbols with a size field.
std::multimap<QString, std::pair<unsigned, unsigned>> nmSymbols(const QString &elf)
{
    // Local symbols may repeat a name here as well, so every pair is kept.
    std::multimap<QString, std::pair<unsigned, unsigned>> out;
    const auto r = dravo::test::runTool("arm-none-eabi-nm", {"-S", "-n", "--defined-only", elf});
    EXPECT_EQ(r.exitCode, 0) << "arm-none-eabi-nm is required (scripts/install-deps)";
    for (const QString &l : QString::fromUtf8(r.out).split(QLatin1Char('\n'))) {
        const QStringList f = l.simplified().split(QLatin1Char(' '));
        // With a size nm prints four fields, "00001000 00000020 T main"; without one it prints
        // three, and the line is dropped. The type letter in f[2] is not used.
        if (f.size() == 4)
            out.emplace(f[3], std::make_pair(f[0].toUInt(nullptr, 16), f[1].toUInt(nullptr, 16)));
    }
    return out;
}

// The check goes both ways. Each row has to be found in readelf's list with equal value, section
// and size, and the counts per category then reveal functions and variables that readelf has and
// the rows lack.
TEST(SymbolRowsElf, ListsWhatNmAndReadelfList)
{
    for (const char *name : {"cm3", "stepping-cm3"}) {
        SCOPED_TRACE(name);
        const QString elf = session::program(name);
        ASSERT_FALSE(elf.isEmpty());
        ElfDwarfObjectFileInterface file(Path(elf), false);
        SymbolRows rows;
        // The Value column has to be switched on, because its text is fetched below through
        // position(Value).
        rows.setColumns(true, true, true, true, false);
        rows.fill(&file, SymbolRows::Alphabetical, QString());
        // The checks below run once per row, so an empty list would pass them without testing
        // anything.
        ASSERT_GT(rows.top().size(), 10u);

        const auto theirs = readelfSymbols(elf);
        const auto nm = nmSymbols(elf);
        // Keyed by item type. Reading a type that never occurred gives 0, so the comparisons at
        // the end need no lookup first.
        std::map<int, int> ourCounts, theirCounts;
        for (const auto &n : rows.top()) {
            const SymbolInformation &s = *n->symbol;
            ++ourCounts[s.itemType()];
            // An empty range means readelf does not know the name, and the test stops there.
            // Otherwise the entries of that name are told apart by value and section.
            const auto [first, last] = theirs.equal_range(n->name);
            ASSERT_NE(first, last) << "not in readelf: " << n->name.toStdString();
            bool found = false;
            for (auto it = first; it != last; ++it) {
                // A function that readelf gives as 0x00000101 is compared as 0x00000100. Other
                // types keep their value, since an odd address is a real one for a byte variable.
                const ElfSymbol &e = it->second;
                // Functions list their address without the Thumb bit.
                const unsigned value = e.type == QLatin1String("FUNC") ? (e.value & ~1u) : e.value;
                if (value == s.start() && e.section == s.sectionString())
                    found = e.size == s.size();
            }
            EXPECT_TRUE(found) << n->name.toStdString() << " type " << std::hex << s.itemType() << " "
                               << s.valueString().toStdString() << " size "
                               << s.size() << " in " << s.sectionString().toStdString();
            // The value and size texts as the columns show them.
            EXPECT_EQ(rows.text(*n, rows.position(SymbolRows::Value)), QString::asprintf("%08x", s.start()));
            // Only these two kinds are looked up, because nmSymbols keeps just the lines that
            // carry a size.
            if (s.itemType() == SymbolInformation::Function || s.itemType() == SymbolInformation::Variable) {
                const auto [nf, nl] = nm.equal_range(n->name);
                bool inNm = false;
                // Bit 0 is cleared on both sides, as nmSymbols does not record which entries are
                // functions. A byte variable at 0x20000001 becomes 0x20000000 on both sides and
                // still matches.
                for (auto it = nf; it != nl; ++it)
                    inNm |= (it->second.first & ~1u) == (s.start() & ~1u) && it->second.second == s.size();
                EXPECT_TRUE(inNm) << "nm -S has no " << n->name.toStdString() << " of that value and size";
            }
        }
        // Counts per category: FUNC, OBJECT and SECTION (of the sections the browser lists).
        std::set<QString> ourSections;
        // These names limit the section count below. A section without a row counts on neither
        // side, while one listed twice makes our count the larger.
        for (const auto &n : rows.top())
            if (n->symbol->itemType() == SymbolInformation::Section)
                ourSections.insert(n->name);
        // Symbols of other types, such as NOTYPE labels, are not counted, so labels are covered
        // only by the row-by-row check above.
        for (const auto &[symbolName, e] : theirs) {
            if (e.type == QLatin1String("FUNC"))
                ++theirCounts[SymbolInformation::Function];
            else if (e.type == QLatin1String("OBJECT"))
                ++theirCounts[SymbolInformation::Variable];
            else if (e.type == QLatin1String("SECTION") && ourSections.count(symbolName))
                ++theirCounts[SymbolInformation::Section];
        }
        EXPECT_EQ(ourCounts[SymbolInformation::Function], theirCounts[SymbolInformation::Function]);
        EXPECT_EQ(ourCounts[SymbolInformation::Variable], theirCounts[SymbolInformation::Variable]);
        EXPECT_EQ(ourCounts[SymbolInformation::Section], theirCounts[SymbolInformation::Section]);

        // Grouped by section: one top-level row per section, holding exactly readelf's symbols
        // of that section.
        rows.fill(&file, SymbolRows::BySection, QString());
        // insert() reports false in second for a name already present, which is how a repeated
        // heading is noticed.
        std::set<QString> tops;
        for (const auto &n : rows.top()) {
            EXPECT_TRUE(tops.insert(n->name).second) << "section shown twice: " << n->name.toStdString();
            for (const auto &child : n->children) {
                // An empty section name is a regular answer: those symbols are gathered under the
                // heading "(No section)", so the text has to be translated before it is compared
                // with the heading.
                const QString section = child->symbol->sectionString();
                EXPECT_EQ(section.isEmpty() ? QStringLiteral("(No section)") : section, n->name);
                // readelf places it in the same section (ABS symbols in none).
                bool same = false;
                // Any entry of the name will do, since local symbols of one name can lie in
                // different sections. For an ABS symbol both section names are empty and therefore
                // equal.
                const auto [first, last] = theirs.equal_range(child->name);
                for (auto it = first; it != last; ++it)
                    same |= it->second.section == section;
                EXPECT_TRUE(same) << child->name.toStdString();
            }
        }
        // The tester is attached after the fill and before the sort, so it follows the signals
        // that sorting sends. In Warning mode it logs a breach of the model rules and does not
        // fail the test by itself. Being declared after the model, it is destroyed first.
        SymbolsModel model;
        model.fill(&file, SymbolRows::ByType, QString());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        model.sort(1, Qt::DescendingOrder);
    }
}

// A run copy (".data_run", zero-fill at the address of ".data", which holds the initial
// contents) is left out of the file's section list, but it holds symbols of its own
// (__data_run_start__): grouped by section, its row shows its address and size as readelf -S
// gives them, not a bare name.
TEST(SymbolRowsElf, RunCopySectionShowsItsPlace)
{
    // The directory with the source, linker script and program is deleted when this object goes
    // out of scope, so it has to outlive each use of the ELF file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The ASSERT leaves only the lambda, not the test; a file that could not be written shows up
    // as a failed build. Leaving the lambda also closes the file, so its contents are on disk
    // before the compiler starts.
    const auto write = [&](const char *name, const char *text) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // counter has a nonzero initial value and so lands in .data, which gives the run copy a size
    // above zero. _start is defined here because -nostdlib links no startup code, and it is the
    // linker's default entry.
    write("main.c", "int counter = 5;\nint main(void) { return counter; }\nvoid _start(void) { main(); for (;;) ; }\n");
    // The IDE's placement of a section that runs from RAM and loads from flash.
    write("run.ld", "SECTIONS {\n"
                    "  .text 0x00000000 : { *(.text .text.*) }\n"
                    "  __data_load_start__ = ALIGN(., 4);\n"
                    "  .data 0x20000000 : AT(__data_load_start__) { __data_start__ = .; *(.data .data.*) }\n"
                    "  .data_run 0x20000000 (NOLOAD) : {\n"
                    "    __data_run_start__ = .;\n"
                    "    . = MAX(__data_run_start__ + SIZEOF(.data), .);\n"
                    "  }\n"
                    "  __data_run_end__ = __data_run_start__ + SIZEOF(.data_run);\n"
                    "}\n");
    const QString elf = dir.filePath(QStringLiteral("run.elf"));
    // -T puts run.ld in place of the default linker script, so the sections lie just where that
    // script says.
    const auto built = dravo::test::runTool(
        QStringLiteral("arm-none-eabi-gcc"),
        {"-mcpu=cortex-m3", "-mthumb", "-g", "-nostdlib", "-T", dir.filePath("run.ld"), dir.filePath("main.c"), "-o", elf});
    ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();
    const auto sections = dravo::test::runTool("arm-none-eabi-readelf", {"-SW", elf});
    // Only a NOBITS .data_run matches, so the test also stops if the linker gave the run copy
    // contents of its own. Group 1 is the address and group 2 the size; the offset between them is
    // skipped.
    static const QRegularExpression runLine(
        QStringLiteral("\\]\\s+\\.data_run\\s+NOBITS\\s+([0-9a-f]+)\\s+[0-9a-f]+\\s+([0-9a-f]+)"));
    const auto m = runLine.match(QString::fromUtf8(sections.out));
    ASSERT_TRUE(m.hasMatch()) << sections.out.toStdString();

    ElfDwarfObjectFileInterface file{Path(elf), false};
    SymbolRows rows;
    rows.setColumns(true, true, true, true, false);
    rows.fill(&file, SymbolRows::BySection, QString());
    // Points at a node that rows owns, so it is used only up to the next fill.
    const SymbolNode *run = nullptr;
    for (const auto &n : rows.top())
        if (n->name == QLatin1String(".data_run"))
            run = n.get();
    ASSERT_NE(run, nullptr) << "the run copy heads its symbols";
    // A heading may have no symbol at all, as a plain category does. The test has to stop here in
    // that case, because the lines below dereference it.
    ASSERT_NE(run->symbol, nullptr) << "a bare name, without its address and size";
    // The expected numbers come from readelf and not from the linker script, so a change to main.c
    // needs no change here.
    EXPECT_EQ(run->symbol->start(), m.captured(1).toUInt(nullptr, 16));
    EXPECT_EQ(run->symbol->size(), m.captured(2).toUInt(nullptr, 16));
    EXPECT_EQ(rows.text(*run, rows.position(SymbolRows::Value)), QString::asprintf("%08x", run->symbol->start()));
    bool holdsStart = false;
    for (const auto &child : run->children)
        holdsStart |= child->name == QLatin1String("__data_run_start__");
    EXPECT_TRUE(holdsStart);
    // The ungrouped list still leaves the run copy out (its contents are .data's).
    rows.fill(&file, SymbolRows::Alphabetical, QString());
    // The name alone is not enough to reject a row: only one of type Section would be the run copy
    // itself.
    for (const auto &n : rows.top())
        EXPECT_FALSE(n->name == QLatin1String(".data_run") && n->symbol->itemType() == SymbolInformation::Section);
}

// Hand-made symbols for the rules.
SymbolInformation *sym(SymbolInformation::ItemType type, const char *name, unsigned start, unsigned size,
                       const char *section = ".text", const char *file = "", const char *dataType = "")
{
    // The caller takes ownership of the new symbol. Tests name only what matters to them; the rest
    // defaults to section .text with no source file and no data type.
    return new SymbolInformation(type, QString::fromUtf8(name), start, size, QString::fromUtf8(dataType),
                                 QString::fromUtf8(section), QString::fromUtf8(file), 3, SymbolInformation::Public);
}

// An object file made of functions that build symbols. Each pass creates new objects, so whoever
// receives them can own them and the same file can still serve several fills.
class ListFile : public ObjectFileInterface
{
public:
    std::vector<std::function<SymbolInformation *()>> makers;
    size_t at = 0;
    unsigned codeSize() override { return 0; }
    unsigned dataSize() override { return 0; }
    unsigned constSize() override { return 0; }
    // Rewinds to the first maker. Without it a second fill would start at the end and get no
    // symbols.
    void iterateSymbols() override { at = 0; }
    // Null marks the end of the list, and further calls keep answering null.
    SymbolInformation *nextSymbol() override { return at < makers.size() ? makers[at++]() : nullptr; }
    bool getSegments(std::vector<SegmentInformation *> &) override { return false; }
    // With no section list given, a section is known only through the symbols that name it or
    // through a Section symbol.
    bool getSections(std::vector<SectionInformation *> &) override { return false; }
    bool disassemble(const Path &, unsigned, FileMappings *) override { return false; }
};

// The six symbols overlap on purpose of the checks: two names contain "abc" in different case, two
// share the address 0x1000, two have a source path, two have no section, and one lies above
// 0x7FFFFFFF.
ListFile sample()
{
    ListFile f;
    f.makers = {
        [] { return sym(SymbolInformation::Function, "main_abc", 0x1000, 0x20, ".text", "/home/u/src/uart"); },
        [] { return sym(SymbolInformation::Section, ".text", 0x1000, 0x400, ".text"); },
        [] { return sym(SymbolInformation::Variable, "Abcd", 0x20000000, 4, ".data", "", "int"); },
        [] { return sym(SymbolInformation::Variable, "scb", 0xE000E000u, 0x8c, ""); },
        [] { return sym(SymbolInformation::Label, "loop", 0x1010, 0, ".text", "/home/u/src/uart"); },
        [] { return sym(SymbolInformation::Equate, "STACK", 0x400, 0, ""); },
    };
    return f;
}

TEST(SymbolRows, GroupingFilterAndSort)
{
    ListFile f = sample();
    SymbolRows rows;
    rows.fill(&f, SymbolRows::BySection, QString());
    std::map<QString, QStringList> bySection;
    for (const auto &n : rows.top())
        for (const auto &c : n->children)
            bySection[n->name] << c->name;
    // The Section symbol .text becomes the heading of its group and not a child of it, so six
    // symbols give three headings and five children.
    EXPECT_EQ(rows.top().size(), 3u) << ".text once, .data, (No section)";
    // Children keep the order in which the file delivers them: main_abc comes before loop,
    // although loop is first by name.
    EXPECT_EQ(bySection[".text"], QStringList({"main_abc", "loop"}));
    EXPECT_EQ(bySection["(No section)"], QStringList({"scb", "STACK"}));

    rows.fill(&f, SymbolRows::BySourceFile, QString());
    std::map<QString, int> byFile;
    for (const auto &n : rows.top()) {
        byFile[n->name] = int(n->children.size());
        EXPECT_FALSE(n->open);
    }
    // The heading is the last part of the path, so /home/u/src/uart becomes "uart". The section,
    // the two variables and the equate carry no path and make up the four unknown ones.
    EXPECT_EQ(byFile["uart"], 2);
    EXPECT_EQ(byFile["(Unknown)"], 4);

    rows.fill(&f, SymbolRows::ByType, QString());
    // Type groups start open, unlike the source file groups above.
    for (const auto &n : rows.top())
        EXPECT_TRUE(n->open && n->folder) << n->name.toStdString();
    EXPECT_EQ(rows.top()[0]->name, "Functions");

    // A filter lists flat, in lower case, trimmed; the match is marked.
    rows.fill(&f, SymbolRows::ByType, QStringLiteral(" ABC "));
    rows.sort(0, true);
    // Grouping by type was asked for, yet the filter gives two plain rows and no headings. "abc"
    // is found at 0 in Abcd and at 5 in main_abc, after the five characters of "main_".
    ASSERT_EQ(rows.top().size(), 2u);
    EXPECT_EQ(rows.top()[0]->name, "Abcd");
    EXPECT_EQ(rows.top()[0]->matchPosition, 0);
    EXPECT_EQ(rows.top()[1]->name, "main_abc");
    EXPECT_EQ(rows.top()[1]->matchPosition, 5);
    EXPECT_EQ(rows.top()[1]->matchLength, 3);

    // By value: unsigned, so the system control block at 0xE000E000 comes last.
    rows.fill(&f, SymbolRows::Alphabetical, QString());
    // The column is looked up because its index depends on the columns shown. main_abc and .text
    // tie at 0x1000, and main_abc, earlier in the file, stays first. Compared as signed,
    // 0xE000E000 would be negative and lead the list.
    rows.sort(rows.position(SymbolRows::Value), true);
    QStringList order;
    for (const auto &n : rows.top())
        order << n->name;
    EXPECT_EQ(order, QStringList({"STACK", "main_abc", ".text", "loop", "Abcd", "scb"}));

    // Columns: Name, Value, Range by default; the size column after range; value off moves
    // range to column 1.
    EXPECT_EQ(rows.position(SymbolRows::Range), 2);
    // Each change of columns can move the others, so a position has to be asked for again after
    // setColumns.
    rows.setColumns(true, true, true, false, false);
    EXPECT_EQ(rows.position(SymbolRows::Size), 3);
    rows.setColumns(false, true, false, false, false);
    EXPECT_EQ(rows.position(SymbolRows::Range), 1);
}

TEST(SymbolRows, TextFormAndPages)
{
    ListFile f;
    f.makers = {[] { return sym(SymbolInformation::Function, "main", 0x1000, 0x20); },
                [] { return sym(SymbolInformation::Function, "uart_receive", 0x1020, 0x1000); }};
    SymbolRows rows;
    // Only Value and Size are shown beside the name, so each line has three cells.
    rows.setColumns(true, false, true, false, false);
    rows.fill(&f, SymbolRows::BySection, QString());
    const QStringList lines = rows.exportLines();
    // The category, indented symbols, cells padded to the widest, four blanks after each.
    ASSERT_EQ(lines.size(), 3);
    // No Section symbol is in the list, so the heading has only its name and blank cells. The name
    // column is 16 wide: four of indent plus the twelve letters of uart_receive.
    EXPECT_EQ(lines[0], QStringLiteral(".text       ") + "    " + "    " + "        " + "    " + "      " + "    ");
    EXPECT_EQ(lines[1], QStringLiteral("    main        ") + "    " + "00001000" + "    " + "32    " + "    ");
    // The size is decimal with a thousands separator: 0x1000 reads 4,096 and 0x20 above reads 32.
    EXPECT_EQ(lines[2], QStringLiteral("    uart_receive") + "    " + "00001020" + "    " + "4,096 " + "    ");

    struct Case {
        int height, spacing, rows, lines, pages;
    } cases[] = {
        {40, 10, 10, 4, 3}, {49, 10, 10, 4, 3}, {10, 10, 1, 1, 1}, {9, 10, 5, 0, 0}, {0, 10, 5, 0, 0}, {100, 10, 0, 10, 0},
    };
    // Only whole lines count: a height of 49 at spacing 10 holds 4, and ten rows then need 3 pages
    // of 4, 4 and 2. A height of 9 holds none and gives 0 pages, so pageCount has to accept zero
    // lines per page. No rows also give 0 pages.
    for (const Case &c : cases) {
        EXPECT_EQ(SymbolRows::linesPerPage(c.height, c.spacing), c.lines) << c.height;
        EXPECT_EQ(SymbolRows::pageCount(c.rows, SymbolRows::linesPerPage(c.height, c.spacing)), c.pages) << c.height;
    }
    EXPECT_EQ(rows.pageLines(1, 2), QStringList{lines[2]});
    EXPECT_TRUE(rows.pageLines(0, 0).isEmpty()) << "a print area under one line prints nothing";
}

TEST(SymbolRows, PropertiesByKind)
{
    // The expected names are in display order. An equate has a value in place of an address and no
    // section. The function of size 0 shows an address, where the section of 64 bytes shows a
    // range.
    struct Case {
        SymbolInformation *symbol;
        QStringList names;
    } cases[] = {
        {sym(SymbolInformation::Function, "f", 0x100, 0),
         {"(Name)", "Section", "Code Address", "File Name", "Code Size", "Type"}},
        {sym(SymbolInformation::Equate, "E", 4, 0), {"(Name)", "Value", "File Name", "Data Size", "Type"}},
        {sym(SymbolInformation::Section, ".bss", 0x20000000, 64), {"(Name)", "Section", "Data Range", "Data Size", "Type"}},
        {sym(SymbolInformation::Label, "l", 0x104, 0), {"(Name)", "Section", "Data Address", "File Name", "Type"}},
    };
    // Each node takes over its case's symbol and deletes it at the end of the round, so a case can
    // be used only once.
    for (Case &c : cases) {
        SymbolNode n;
        n.name = c.symbol->symbolName();
        n.symbol.reset(c.symbol);
        QStringList names;
        for (const auto &[k, v] : SymbolRows::properties(n))
            names << k;
        EXPECT_EQ(names, c.names) << n.name.toStdString();
    }
    // A heading without a symbol has nothing to describe and must not be dereferenced.
    SymbolNode category;
    category.name = "Functions";
    EXPECT_TRUE(SymbolRows::properties(category).isEmpty());
}

} // namespace
