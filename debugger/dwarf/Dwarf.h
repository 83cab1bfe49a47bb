// The DWARF debug information of one ELF program: compilation units of DWARF versions 2 to 5,
// their abbreviation tables and lazily built entry trees, and the source-address map that the
// line programs fill.
//
// Every read is bounded by its section (a unit's entries by the unit). What is malformed is
// reported as one diagnostic line on standard output, "'<file>': <what> at offset 0x<hex>:
// <detail>", and only the unit concerned is skipped (or keeps the entries read before the
// fault); nothing here throws.
#pragma once

#include "debugger/dwarf/DwarfConstants.h"
#include "debugger/dwarf/DwarfFrame.h"
#include "debugger/dwarf/DwarfLookup.h"
#include "debugger/SourceAddressMap.h"
#include "expr/Endian.h"
#include "foundation/ByteReader.h"
#include "foundation/Pool.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

class DwarfCompilationUnit;
class DwarfDebuggingInformationEntry;
class DwarfFile;
class ElfFile;


// One decoded attribute value. kind: 0 constant, 1 signed constant, 2 block, 3 reference,
// 4 string. value: the constant, block length, reference offset or string length
// (DW_FORM_string counts its terminating zero, the table forms do not); data: the block bytes,
// the text, or the unit of a unit-relative reference.
struct DwarfAttributeValue {
    enum Kind { Constant = 0, Signed = 1, Block = 2, Reference = 3, String = 4 };

    int attribute = 0;
    int form = 0;
    int kind = Constant;
    unsigned int value = 0;
    uint64_t wide = 0; // the whole value of DW_FORM_udata and DW_FORM_sdata (sign-extended)
    const void *data = nullptr;

    const char *text() const { return kind == String ? static_cast<const char *>(data) : nullptr; }
    const unsigned char *bytes() const { return kind == Block ? static_cast<const unsigned char *>(data) : nullptr; }
    // The entry a reference names: ref_addr over the file, ref1/2/4/udata in their unit;
    // null for any other form or an offset where no entry starts.
    DwarfDebuggingInformationEntry *getR(DwarfFile *file) const;
    void dump(FILE *out) const;
};

struct DwarfAttributeSpecification {
    unsigned attribute;
    unsigned form;
    int implicitConst; // the value of a DW_FORM_implicit_const attribute
};

class DwarfAbbreviationDeclaration : public PoolObject
{
public:
    unsigned code = 0;
    unsigned tag = 0;
    bool hasChildren = false;
    std::vector<DwarfAttributeSpecification, Pool_allocator<DwarfAttributeSpecification>> specifications;

    void dump(FILE *out) const;
};

class DwarfDebuggingInformationEntry : public PoolObject
{
public:
    // An entry made in memory.
    DwarfDebuggingInformationEntry(Endian::EndianType order, DwarfCompilationUnit *unit, int tag);
    // An entry read from the unit at `cursor` (just past its abbreviation code); the cursor
    // ends on the next code, or has its error set when the attributes run past the unit.
    DwarfDebuggingInformationEntry(Endian::EndianType order, DwarfCompilationUnit *unit,
                                   DwarfAbbreviationDeclaration *declaration, ByteReader &cursor,
                                   unsigned int offset);
    explicit DwarfDebuggingInformationEntry(DwarfDebuggingInformationEntry *other);
    virtual ~DwarfDebuggingInformationEntry();

    // Decodes one value at the cursor and moves past it; a value that does not fit sets the
    // cursor's error and gives a constant 0.
    static DwarfAttributeValue decodeAttribute(DwarfCompilationUnit *unit, int attribute, int form,
                                               ByteReader &cursor, int implicitConst = 0);

    bool getAttribute2(int attribute, DwarfAttributeValue &out);
    bool getAttribute(int attribute, DwarfAttributeValue &out, bool searchParents);
    void addAttribute(const DwarfAttributeValue &value);
    void getEntries(int tag, std::list<DwarfDebuggingInformationEntry *> &out);
    DwarfDebuggingInformationEntry *getAbstractOrigin();
    DwarfDebuggingInformationEntry *getSpecification();
    const char *getName();
    // The name as gdb names a function: with the namespaces, classes, structures and unions it
    // is declared in ("geo::Ring<int, 4>::push"; a demangled linkage name is qualified
    // already), without a parameter list. Empty for an entry without a name.
    QString qualifiedName();
    // low_pc and high_pc: a constant-class DW_AT_high_pc (DWARF 4 on) is a length from low_pc,
    // DW_FORM_addr an address. False when the entry lacks either.
    bool getPcRange(unsigned int &low, unsigned int &high);

    void dump(FILE *out, int depth);
    void rdump(FILE *out, int depth);
    void cdump(FILE *out, int depth);

    int tag;
    unsigned int offset = 0;
    DwarfDebuggingInformationEntry *next = nullptr;
    DwarfDebuggingInformationEntry *child = nullptr;
    DwarfDebuggingInformationEntry *parent = nullptr;
    DwarfCompilationUnit *unit;
    Endian::EndianType byteOrder;
    DwarfAbbreviationDeclaration *declaration = nullptr;
    const unsigned char *attributeData = nullptr;
    std::list<DwarfAttributeValue> decodedAttributes;
    const char *nameCache = nullptr;

private:
    bool getAttributeDepth(int attribute, DwarfAttributeValue &out, bool searchParents, int depth);
};

class DwarfDebuggingInformationSubprogram : public DwarfDebuggingInformationEntry
{
public:
    using DwarfDebuggingInformationEntry::DwarfDebuggingInformationEntry;

    // DW_AT_low_pc, and the end of the code (DW_AT_high_pc as an address or as a length);
    // 0 when missing.
    unsigned int lowAddress();
    unsigned int highAddress();
    bool containsAddress(unsigned int address);
    // The structure the function is a member of, or null.
    DwarfDebuggingInformationEntry *getStructureType();
};

class DwarfDebuggingInformationVariable : public DwarfDebuggingInformationEntry
{
public:
    using DwarfDebuggingInformationEntry::DwarfDebuggingInformationEntry;

    // The address of a DW_AT_location that is DW_OP_addr alone, else 0.
    unsigned int address();
};

struct NamedEntryLess {
    bool operator()(DwarfDebuggingInformationEntry *a, DwarfDebuggingInformationEntry *b) const;
    bool operator()(DwarfDebuggingInformationEntry *a, const char *key) const;
};

// One row of a unit's line program as its state machine emits it (the address without the load
// offset); the row that ends a sequence has line 0 and endSequence set.
struct DwarfLineRow {
    uint32_t address;
    int line;
    unsigned file; // the line program's file index
    unsigned discriminator;
    bool statement; // is_stmt
    bool prologueEnd;
    bool endSequence;
};

// An address range of one unit, from .debug_aranges or made from the unit's line rows.
struct DwarfArange {
    unsigned int unitOffset;
    unsigned int address;
    unsigned int length;
};

class DwarfAranges
{
public:
    // Reads the tables of .debug_aranges (32-bit DWARF, 4-byte addresses); a malformed table
    // is reported and the tables after it are not read.
    void setSource(const unsigned char *data, unsigned int size, Endian::EndianType order, const QString &file);
    void add(unsigned int unitOffset, unsigned int address, unsigned int length);
    // Drops the tuples that start at address 0 (code the linker discarded).
    void removeAtZero();
    void sort();
    // The range holding the address, or null.
    const DwarfArange *find(unsigned int address) const;
    const std::vector<DwarfArange> &ranges() const { return m_ranges; }

private:
    std::vector<DwarfArange> m_ranges;
    std::vector<uint64_t> m_maxEnd; // the furthest end of the ranges up to each index
    bool m_sorted = true;
};

class DwarfCompilationUnit
{
public:
    // Reads the unit header at `offset` of .debug_info and its abbreviation table. A unit that
    // cannot be read is reported and marked not valid() (its length still tells where the
    // next unit starts when it lies inside the section: nextOffset()).
    DwarfCompilationUnit(Endian::EndianType order, DwarfFile *file, unsigned int offset);
    // A private unit for entries made in memory.
    explicit DwarfCompilationUnit(Endian::EndianType order);
    ~DwarfCompilationUnit();
    DwarfCompilationUnit(const DwarfCompilationUnit &) = delete;
    DwarfCompilationUnit &operator=(const DwarfCompilationUnit &) = delete;

    bool valid() const { return m_valid; }
    // The section offset just past the unit; 0 when the unit's length is unusable.
    unsigned int nextOffset() const { return m_nextOffset; }

    DwarfDebuggingInformationEntry *getCuOnly();
    DwarfDebuggingInformationEntry *getfirst();
    DwarfDebuggingInformationEntry *getoffset(unsigned int offset);
    DwarfAbbreviationDeclaration *getAbbreviation(int code);
    int add(DwarfDebuggingInformationEntry *entry);
    void dump(FILE *out);
    // Drops the entry tree read from the section (read again when next asked for), for a reader
    // that visits each unit once: pointers to the unit's entries are dead afterwards.
    void releaseTree();

    // Queries over the unit's tree (built first); null when nothing is found. Addresses are
    // without the load offset.
    DwarfDebuggingInformationSubprogram *getSubprogram(unsigned int address);
    DwarfDebuggingInformationVariable *getVariable(unsigned int address);
    DwarfDebuggingInformationEntry *getGlobalType(const char *name);
    DwarfDebuggingInformationEntry *getGlobalSymbol(const char *name);
    DwarfDebuggingInformationEntry *getSymbol(const QString &name, const Path &file, unsigned int line);
    // The unit's base address for location and range lists: DW_AT_low_pc of its first entry.
    unsigned int baseAddress();
    // Entry `index` of .debug_addr from the unit's DW_AT_addr_base; false when outside.
    bool indexedAddress(uint64_t index, unsigned int &address) const;

    // File names of the line program (read by the line reader).
    void addFileName(unsigned int directoryIndex, unsigned int modificationTime, unsigned int length,
                     const char *name, const char *compilationDirectory);
    void addIncludeDirectory(const char *directory);
    Path fileName(int index) const;
    bool hasFileName(const Path &path) const;
    const char *includeDirectory(int index) const;
    QStringList getFileNames() const;

    // A reader over the unit's bytes (header included), positioned at a unit-relative offset.
    ByteReader reader(unsigned int unitOffset) const;
    // .debug_str_offsets and .debug_addr bases of a DWARF 5 unit.
    unsigned int strOffsetsBase = 8;
    unsigned int addrBase = 8;

    Pool pool;
    Pool treePool; // the entry tree read from the section
    unsigned int offset;
    unsigned char addressSize = 4;
    unsigned short version = 0;
    const unsigned char *unitStart = nullptr;
    const unsigned char *unitEnd = nullptr;
    unsigned int firstEntryOffset = 11; // unit-relative
    DwarfDebuggingInformationEntry *firstEntry = nullptr;
    DwarfFile *file;
    Endian::EndianType byteOrder;
    std::vector<DwarfDebuggingInformationEntry *> entries;
    std::vector<DwarfAbbreviationDeclaration *> abbreviations;
    // (name, directory); the line program's file i is element i - fileIndexBase.
    std::vector<std::pair<const char *, const char *>> fileNames;
    std::vector<const char *> includeDirectories;
    std::list<QByteArray> joinedDirectories; // compilation directory + relative include directory
    int fileIndexBase = 1;
    int directoryIndexBase = 1;
    std::vector<DwarfDebuggingInformationSubprogram *> subprograms;
    size_t placedSubprograms = SIZE_MAX; // the first ones of subprograms, by address, have code
    std::vector<DwarfDebuggingInformationVariable *> variables;
    std::vector<DwarfDebuggingInformationVariable *> variablesByAddress; // made by getVariable
    std::vector<DwarfDebuggingInformationEntry *> namedEntries;
    std::list<DwarfDebuggingInformationEntry *> unnamedEntries;
    // Linkage names demangled, by entry offset (ascending: a tree adds them in the order it
    // reads its entries), their text in demangledText. Kept when the tree is released (the
    // names index points at them), so that a tree built again reuses them. Template-heavy
    // code has about a hundred thousand of them, most of them unique: one block of text
    // rather than a string object each.
    std::vector<std::pair<unsigned int, const char *>> demangledNames;
    Pool demangledText;

private:
    bool readAbbreviations(unsigned int abbrevOffset);
    void readBases();
    void buildTree();
    void reportFirstEntry(unsigned position, const QString &detail);

    bool m_valid = false;
    bool m_treeBuilt = false;
    bool m_firstEntryReported = false;
    unsigned int m_nextOffset = 0;
};

class DwarfFile
{
public:
    explicit DwarfFile(Endian::EndianType byteOrder);
    ~DwarfFile();
    DwarfFile(const DwarfFile &) = delete;
    DwarfFile &operator=(const DwarfFile &) = delete;

    void loadDebugInformation(ElfFile *elf, unsigned int loadAddress);
    // Cleared, each unit's entry tree is dropped once the load has indexed it and once dump
    // has listed it: a listing then holds one unit's tree at a time.
    bool keepEntryTrees = true;
    // The second half of loadDebugInformation: reads the units from the sections already set
    // (for readers that have the sections without an ELF file).
    void readUnits(bool arangesFromSection);

    // Texts of .debug_str and .debug_line_str: null for an offset outside the section or a
    // text without its terminating zero inside it.
    const char *getString(unsigned int offset) const;
    const char *getLineString(unsigned int offset) const;
    DwarfCompilationUnit *getDwarfCompilationUnit(unsigned int offset) const;
    DwarfDebuggingInformationEntry *getoffset(unsigned int sectionOffset) const;

    void generateSourceAddressMap(bool arangesFromSection, DwarfCompilationUnit *unit);
    // The rows of the unit's line program in program order, read again (the map keeps one row
    // an address): empty when the program cannot be read, which its load reported.
    std::vector<DwarfLineRow> lineRows(DwarfCompilationUnit *unit);
    // Where a breakpoint on the function whose code starts at `entry` (a target address) stops,
    // as gdb places it: the address past the prologue that the line table marks (the
    // prologue_end row, else the end of the function's first line), or the entry itself where
    // the unit's variables have location lists (their locations are right from the first
    // instruction on) or the first line is empty. `line` is the line gdb reports there (0 when
    // no row covers it). The entry itself, line 0, when no function starts at `entry`.
    unsigned int functionBreakAddress(unsigned int entry, int *line = nullptr);
    QStringList getSourceFileNames() const;

    // One diagnostic line on standard error about the file's debug information (standard
    // output belongs to the listings and to the program served); nothing while quiet.
    void diagnostic(const char *what, unsigned long offset, const QString &detail) const;
    static void diagnostic(const QString &file, const char *what, unsigned long offset, const QString &detail);
    // The one way out of every DWARF reader's and the location machine's diagnostics.
    static void diagnosticLine(const QString &text);
    static void setDiagnosticsQuiet(bool quiet);
    // The diagnostic lines made so far in the process (those kept quiet too): a listing that
    // met any is incomplete.
    static unsigned diagnosticCount();

    // Lookups (DwarfLookup.cpp). Addresses are target addresses: the load offset is taken off
    // before the search and added to what is reported (getFunctionRange reports the debug
    // information's own addresses). Nothing found: null, false or an empty list.
    void generatePubnames(DwarfCompilationUnit *unit);
    QStringList getPubNames() const;
    DwarfDebuggingInformationSubprogram *getSubprogram(unsigned int address) const;
    DwarfDebuggingInformationVariable *getVariable(unsigned int address) const;
    bool getFunctionRange(unsigned int address, unsigned int &start, unsigned int &end) const;
    bool getStatementRange(unsigned int address, unsigned int &start, unsigned int &end);
    // Whether a line-table row that starts at the address (load offset included) begins a
    // statement: false only where every row there has is_stmt clear, which breakpoints and
    // steps pass by (the rows still give the address its line).
    bool isStatement(unsigned int address) const;
    bool mapAddress(unsigned int address, QString &function, QString &type, Path &file, int &line,
                    unsigned int &start, unsigned int &end);
    // The return type of a function as C writes it before the name ("int", "char *", "const
    // char *", "void" without one).
    QString returnTypeName(DwarfDebuggingInformationEntry *function);
    // A function's name after its return type: "int main", "char *strcpy".
    static QString declarationOf(const QString &type, const QString &name);
    DwarfDebuggingInformationEntry *getGlobalType(const char *name) const;
    DwarfDebuggingInformationEntry *getScopedSymbol(const QStringList &names);
    DwarfDebuggingInformationEntry *getSymbol(const QString &name, const Path &file, unsigned int line) const;
    DwarfDebuggingInformationEntry *removeQualifiers(DwarfDebuggingInformationEntry *entry) const;
    // The arange records of a unit whose aranges are generated: its low/high or range list,
    // else the extent of its line rows (rowHigh the last row's address).
    void addGeneratedAranges(DwarfCompilationUnit *unit, bool haveRows, unsigned rowLow, unsigned rowHigh);
    // The whole file as text: lines, frames, entries, pubnames and aranges.
    void dump(FILE *out);

    struct Section {
        const unsigned char *data = nullptr;
        unsigned int size = 0;
        ByteReader reader(Endian::EndianType order) const
        {
            return ByteReader(data, size, order == Endian::Little ? ByteReader::Little : ByteReader::Big);
        }
    };

    SourceAddressMap sourceAddressMap;
    unsigned int loadOffset = 0;
    Section str, abbrev, info, line, lineStr, strOffsets, addr, rnglists, loclists, loc, ranges, arangesSection;
    std::vector<DwarfCompilationUnit *> units;
    DwarfAranges aranges;
    DwarfPubnames pubnames;
    DwarfLocationList locationList;   // .debug_loc
    DwarfLocationList locationLists;  // .debug_loclists
    DwarfFrame frame{Endian::Little, nullptr, 0, -1};
    Section frameSection, pubnamesSection;
    Endian::EndianType byteOrder;
    QString fileName; // the ELF file, for messages
    // Whether address 0 may hold live code: loadDebugInformation asks the ELF file for a
    // function symbol there in a loaded executable section. Otherwise address 0 in aranges and line programs is where the linker left the
    // code it discarded (--gc-sections), and those tuples and sequences are skipped.
    bool zeroIsCode = true;
    // Whether an entry whose address is 0 (a function's DW_AT_low_pc, a variable's DW_OP_addr 0)
    // is live there: a function only while zeroIsCode and, where function symbols are at 0, when
    // one of them has its name; a variable when an object symbol of its name is at 0 in a loaded
    // section (a Cortex-M vector table). Otherwise the linker left it there when it dropped it.
    bool liveAtZero(DwarfDebuggingInformationEntry *entry);

private:
    std::vector<QByteArray> m_zeroFunctions, m_zeroObjects; // ELF symbols at 0 in loaded sections
    // While entry trees are dropped, the mapped file whose pages a unit's listing gives back
    // once it is done with them (the sections are read again from the file when next used).
    const ElfFile *m_pageSource = nullptr;
    void releaseUnit(DwarfCompilationUnit *unit);
    void releaseSectionPages(const Section &s) const;

    bool readLineProgram(DwarfCompilationUnit *unit, bool arangesFromSection, std::vector<DwarfLineRow> *raw);

    // Rows of line sequences that start at address 0, while zeroIsCode: they enter the map
    // after every unit's other rows, and only where no other sequence covers the address.
    struct ZeroRow {
        SourceFileInfo *file;
        int line;
        uint32_t address;
        bool statement;
    };
    std::vector<ZeroRow> m_zeroRows;
    std::vector<std::pair<uint32_t, uint32_t>> m_sequenceRanges; // [start, end) of the others
    void addZeroRows();
    // Row addresses (load offset included) where no row has is_stmt set, sorted once read.
    std::vector<uint32_t> m_nonStatements;

    static const char *sectionText(const Section &s, unsigned int offset);
};
