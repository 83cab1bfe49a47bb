// Where a breakpoint on a function stops: past the prologue by the rules gdb follows for the
// code of GCC and the GNU assembler, so that a session here and a session under gdb stop at
// the same address for "break fn" and run to main.
//
// The rules read the line table the way gdb keeps it: one table per source file, rows with
// line 0 dropped, a run of rows of one line with discriminators kept once, and a zero-line end
// marker where a sequence ends or the file changes (an end marker takes away the rows of its
// file at its address). The "line" of an address is the last row at or below it in the table
// whose row lies nearest (a row without is_stmt gives way to a statement row at its address);
// the line ends at the next row's address of any file.
//
// A function's breakpoint address is then:
//  - its entry, for assembler code and where the unit "has valid locations": made by GCC 4.5 or
//    later, and some variable or parameter of code that was kept has a location list (the
//    compiler tracked where each value lives from the first instruction on, so nothing needs
//    skipping; this is what -O1 and up give);
//  - else the first row marked prologue_end inside the function, of the first of the unit's
//    tables (in the order above) that has one;
//  - else the end of the prologue: the entry when the function's file has two rows at the
//    entry (GCC's mark of an empty prologue); else the end of the first line, extended over
//    following lines numbered below it that are not inlined code; an address in the middle
//    of a line moves on to the next line's start.
// The line reported is the line of that address, or, where the prologue was skipped into an
// inlined call, the line of the call in the function.
#include "debugger/dwarf/Dwarf.h"

#include "debugger/dwarf/DwarfLookup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

using namespace Dwarf;

namespace {

constexpr unsigned assemblerLanguage = 0x8001; // DW_LANG_Mips_Assembler, as gas writes it

struct Entry {
    uint32_t address;
    int line; // 0: an end marker
    bool statement;
    bool prologueEnd;
};

// The unit's line tables, in the order gdb searches them: the file of the unit's own name
// first, then the others, the one first used last (where two files have rows at one address,
// the first one searched gives the line; the file left there has an end marker).
struct LineTables {
    std::vector<unsigned> order;                 // file numbers
    std::vector<unsigned> used;                  // in the order the line program first uses them
    std::map<unsigned, std::vector<Entry>> byFile;

    void use(unsigned file)
    {
        if (std::find(used.begin(), used.end(), file) == used.end())
            used.push_back(file);
    }

    struct Line {
        bool found = false;
        uint32_t pc = 0, end = 0; // end 0: the end of the code
        int line = 0;
        unsigned file = 0;
    };

    void record(unsigned file, int line, uint32_t address, bool statement, bool prologueEnd)
    {
        std::vector<Entry> &table = byFile[file];
        use(file);
        if (line == 0) {
            // An end marker takes away the rows at its address; none after an empty sequence.
            bool seen = false;
            int lastLine = 0;
            while (!table.empty()) {
                seen = true;
                lastLine = table.back().line;
                if (table.back().address != address)
                    break;
                table.pop_back();
            }
            if (!seen || lastLine == 0)
                return;
        }
        table.push_back({address, line, statement, prologueEnd});
    }

    void sort()
    {
        order.assign(1, 0);
        byFile[0];
        for (auto it = used.rbegin(); it != used.rend(); ++it)
            if (*it != 0)
                order.push_back(*it);
        for (auto &[file, table] : byFile)
            std::stable_sort(table.begin(), table.end(), [](const Entry &a, const Entry &b) {
                if (a.address == b.address && (a.line == 0) != (b.line == 0))
                    return a.line == 0;
                return a.address < b.address;
            });
    }

    Line find(uint32_t pc) const
    {
        const Entry *best = nullptr;
        unsigned bestFile = 0;
        uint32_t bestEnd = 0;
        bool haveAlt = false;
        uint32_t alt = 0;
        for (unsigned file : order) {
            const auto found = byFile.find(file);
            if (found == byFile.end() || found->second.empty())
                continue;
            const std::vector<Entry> &table = found->second;
            if (table.front().address > pc && (!haveAlt || table.front().address < alt)) {
                haveAlt = true;
                alt = table.front().address;
            }
            auto item = std::upper_bound(table.begin(), table.end(), pc,
                                         [](uint32_t a, const Entry &e) { return a < e.address; });
            if (item != table.begin()) {
                const Entry *prev = &*(item - 1);
                if (!best || prev->address > best->address) {
                    best = prev;
                    bestFile = file;
                    if (!best->statement) {
                        const Entry *tmp = best;
                        while (tmp > table.data() && (tmp - 1)->address == tmp->address && (tmp - 1)->line != 0
                               && !tmp->statement)
                            --tmp;
                        if (tmp->statement)
                            best = tmp;
                    }
                    if (bestEnd <= best->address)
                        bestEnd = 0;
                }
            }
            if (best && item != table.end() && item->address > best->address && (bestEnd == 0 || bestEnd > item->address))
                bestEnd = item->address;
        }
        Line l;
        l.pc = pc;
        if (!best || best->line == 0)
            return l;
        l.found = true;
        l.pc = best->address;
        l.line = best->line;
        l.file = bestFile;
        if (bestEnd && (!haveAlt || bestEnd < alt))
            l.end = bestEnd;
        else if (haveAlt)
            l.end = alt;
        return l;
    }
};

// The tables from the rows, sequence by sequence, as gdb's reader records them. `fileOf` maps
// the program's file indexes to one number a path (the primary file 0).
template <typename FileOf>
LineTables tablesOf(const std::vector<DwarfLineRow> &rows, FileOf fileOf)
{
    LineTables t;
    bool haveLast = false;
    bool sequenceStart = true;
    unsigned lastFile = 0;
    int lastLine = 0, stateLine = 1;
    bool discriminated = false; // the current line has had a non-zero discriminator
    uint32_t lastAddress = 0;
    for (DwarfLineRow row : rows) {
        // Each sequence starts in the program's file 1.
        if (sequenceStart)
            t.use(fileOf(1));
        sequenceStart = row.endSequence;
        row.file = fileOf(row.file);
        t.use(row.file);
        if (row.endSequence) {
            if (haveLast)
                t.record(lastFile, 0, row.address, true, false);
            haveLast = false;
            lastLine = 0;
            stateLine = 1;
            discriminated = false;
            continue;
        }
        if (row.line != stateLine)
            discriminated = row.discriminator != 0;
        else
            discriminated = discriminated || row.discriminator != 0;
        stateLine = row.line;
        const bool fileChanged = !haveLast || lastFile != row.file;
        const bool ignore = (fileChanged && haveLast && lastAddress == row.address && !row.statement) || row.line == 0;
        if (fileChanged && !ignore && haveLast)
            t.record(lastFile, 0, row.address, true, false);
        if (!ignore) {
            if (fileChanged || row.line != lastLine || !discriminated)
                t.record(row.file, row.line, row.address, row.statement, row.prologueEnd);
            haveLast = true;
            lastFile = row.file;
            lastLine = row.line;
        }
        lastAddress = row.address;
    }
    t.sort();
    return t;
}

// gdb's reading of a producer text: "GNU <word> <major>.<minor>...".
bool gccVersion(const char *producer, int &major, int &minor)
{
    if (!producer || std::strncmp(producer, "GNU ", 4) != 0)
        return false;
    const char *p = producer + 4;
    while (*p && *p != ' ' && *p != '\t' && *p != '\n')
        ++p;
    if (*p)
        ++p;
    return std::sscanf(p, "%d.%d", &major, &minor) == 2;
}

bool isLocationList(const DwarfAttributeValue &v)
{
    return v.form == DW_FORM_sec_offset || v.form == DW_FORM_loclistx || v.form == DW_FORM_data4
           || v.form == DW_FORM_data8;
}

// Whether a variable or parameter of code that was kept has a location list. A function
// without code (an abstract instance, a declaration, code the linker dropped) is not looked
// into, as gdb makes no symbols of its variables.
bool hasLocationLists(DwarfDebuggingInformationEntry *first)
{
    std::vector<DwarfDebuggingInformationEntry *> open;
    for (DwarfDebuggingInformationEntry *e = first; e; e = e->next)
        open.push_back(e);
    size_t visited = 0;
    while (!open.empty() && ++visited < 4000000) {
        DwarfDebuggingInformationEntry *e = open.back();
        open.pop_back();
        const unsigned tag = unsigned(e->tag);
        DwarfAttributeValue v;
        if ((tag == DW_TAG_variable || tag == DW_TAG_formal_parameter) && e->getAttribute2(DW_AT_location, v)
            && isLocationList(v))
            return true;
        if (tag == DW_TAG_subprogram) {
            std::vector<std::pair<unsigned, unsigned>> ranges;
            if (!dwarfRanges(e, ranges) || ranges.empty())
                continue;
        }
        for (DwarfDebuggingInformationEntry *c = e->child; c; c = c->next)
            open.push_back(c);
    }
    return false;
}

// Whether the address lies in code inlined into the function (an inlined call's range).
bool inInlinedCode(DwarfDebuggingInformationEntry *function, uint32_t address, int *callLine)
{
    std::vector<DwarfDebuggingInformationEntry *> open;
    for (DwarfDebuggingInformationEntry *c = function->child; c; c = c->next)
        open.push_back(c);
    while (!open.empty()) {
        DwarfDebuggingInformationEntry *e = open.back();
        open.pop_back();
        const unsigned tag = unsigned(e->tag);
        if (tag == DW_TAG_subprogram)
            continue;
        if (tag == DW_TAG_inlined_subroutine || tag == DW_TAG_lexical_block) {
            std::vector<std::pair<unsigned, unsigned>> ranges;
            if (!dwarfRanges(e, ranges))
                continue;
            bool inside = false;
            for (const auto &[low, high] : ranges)
                inside = inside || (low <= address && address < high);
            if (!inside)
                continue;
            if (tag == DW_TAG_inlined_subroutine) {
                DwarfAttributeValue v;
                if (callLine)
                    *callLine = e->getAttribute2(DW_AT_call_line, v) ? int(v.value) : 0;
                return true;
            }
        }
        for (DwarfDebuggingInformationEntry *c = e->child; c; c = c->next)
            open.push_back(c);
    }
    return false;
}

} // namespace

unsigned int DwarfFile::functionBreakAddress(unsigned int entry, int *line)
{
    if (line)
        *line = 0;
    const uint32_t start = entry - loadOffset;
    DwarfDebuggingInformationSubprogram *function = getSubprogram(entry);
    DwarfCompilationUnit *unit = function ? function->unit : nullptr;
    if (!unit) {
        const DwarfArange *r = aranges.find(start);
        unit = r ? getDwarfCompilationUnit(r->unitOffset) : nullptr;
    }
    DwarfDebuggingInformationEntry *cu = unit ? unit->getfirst() : nullptr;
    if (!cu)
        return entry;
    // A function the debugging information does not describe (assembler code: the assembler
    // writes lines, not functions) stops at its entry, as gdb stops there.
    const uint32_t end = function ? function->highAddress() : 0;
    const bool described = function && function->lowAddress() == start && end > start;
    DwarfAttributeValue v;
    const bool assembler = cu->getAttribute2(DW_AT_language, v) && v.value == assemblerLanguage;
    int major = 0, minor = 0;
    const char *producer = cu->getAttribute2(DW_AT_producer, v) ? v.text() : nullptr;
    const bool gcc = gccVersion(producer, major, minor);
    const bool locationsValid = gcc && (major > 4 || (major == 4 && minor >= 5)) && hasLocationLists(cu->child);

    // One table a path (a version 5 program names its primary file twice, as file 0 and 1);
    // the table of the unit's own source first.
    std::map<QString, unsigned> idOfPath;
    if (const char *name = cu->getName(); name && *name) {
        const QString own = QString::fromLocal8Bit(name);
        for (int i = 0; i < int(unit->fileNames.size()); ++i) {
            const QString p = unit->fileName(i + unit->fileIndexBase).osPathQString();
            if (p == own || p.endsWith(QLatin1Char('/') + own)) {
                idOfPath[p] = 0;
                break;
            }
        }
    }
    std::map<unsigned, unsigned> idOfIndex;
    unsigned nextId = 1;
    auto fileOf = [&](unsigned index) {
        if (auto it = idOfIndex.find(index); it != idOfIndex.end())
            return it->second;
        const QString p = unit->fileName(int(index)).osPathQString();
        auto at = idOfPath.find(p);
        if (at == idOfPath.end())
            at = idOfPath.emplace(p, nextId++).first;
        return idOfIndex[index] = at->second;
    };
    const LineTables tables = tablesOf(lineRows(unit), fileOf);
    const LineTables::Line first = tables.find(start);
    if (!described || assembler || locationsValid) {
        if (line)
            *line = first.found ? first.line : 0;
        return entry;
    }

    uint32_t pc = start;
    bool chosen = false;
    // The compiler's own mark, in whichever of the unit's tables has it first: the entry's own
    // line may be another file's (a function of a header begins where the unit's file ends, and
    // the end marker of that file at the entry hides the header's row there).
    for (unsigned file : tables.order) {
        const auto found = tables.byFile.find(file);
        if (chosen || found == tables.byFile.end())
            continue;
        const std::vector<Entry> &table = found->second;
        auto it = std::lower_bound(table.begin(), table.end(), start,
                                   [](const Entry &e, uint32_t a) { return e.address < a; });
        for (; it != table.end() && it->address < end; ++it)
            if (it->prologueEnd) {
                pc = it->address;
                chosen = true;
                break;
            }
    }
    if (!chosen && first.found) {
        bool skips = false;
        uint32_t skipped = 0;
        const std::vector<Entry> &table = tables.byFile.at(first.file);
        size_t idx = 0;
        while (idx + 1 < table.size() && (table[idx].address != first.pc || table[idx].line == 0))
            ++idx;
        if (idx + 1 < table.size() && table[idx + 1].line != 0 && table[idx + 1].address == start) {
            skips = true;
            skipped = start;
        } else if (first.end != 0 && first.end < end) {
            LineTables::Line prologue = first;
            for (int steps = 0; prologue.end != 0 && prologue.end < end && steps < 100000; ++steps) {
                const LineTables::Line next = tables.find(prologue.end);
                if (!next.found)
                    break;
                if (next.line >= prologue.line && next.end != 0 && next.end <= end)
                    break;
                if (inInlinedCode(function, prologue.end, nullptr))
                    break;
                prologue = next;
            }
            skips = true;
            skipped = prologue.end != 0 && prologue.end < end ? prologue.end : prologue.pc;
        }
        if (skips) {
            pc = skipped;
            // The middle of a line: on to the start of the next, inside the function.
            const LineTables::Line at = tables.find(pc);
            if (at.pc != pc && at.end != 0 && start <= at.end && at.end < end)
                pc = at.end;
        }
    }
    if (line) {
        const LineTables::Line at = tables.find(pc);
        *line = at.found ? at.line : 0;
        int callLine = 0;
        if (inInlinedCode(function, pc, &callLine) && callLine)
            *line = callLine;
    }
    return pc + loadOffset;
}
