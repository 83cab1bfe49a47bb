// The lookup tables of a DwarfFile: global names (.debug_pubnames, or generated from the
// units) and location lists (.debug_loc of DWARF 2 to 4, .debug_loclists of DWARF 5), and the
// range lists (.debug_ranges, .debug_rnglists) that the generated aranges are made from.
//
// Every read is bounded by its section; a list or table that runs past it ends there with one
// diagnostic line on standard output ("'<file>': <what> at offset 0x<hex>: <detail>").
#pragma once

#include "debugger/dwarf/DwarfConstants.h"
#include "expr/Endian.h"

#include <QString>

#include <cstdio>
#include <deque>
#include <utility>
#include <vector>

class DwarfCompilationUnit;
class DwarfDebuggingInformationEntry;

struct DwarfPubname {
    const char *name;         // into .debug_pubnames, or an entry's name
    unsigned int unitOffset;
    unsigned int unitSize;    // 0 for generated records
    unsigned int entryOffset; // unit-relative

    void dump(FILE *out) const;
};

class DwarfPubnames
{
public:
    // Reads the sets of .debug_pubnames and sorts; a set whose length runs past the section
    // ends the reading with a diagnostic.
    void setSource(const unsigned char *data, int size, Endian::EndianType order, const QString &file);
    void add(const char *name, unsigned int unitOffset, unsigned int unitSize, unsigned int entryOffset);
    // The first record named exactly `name`, or null.
    DwarfPubname *find(const char *name);
    // The records named exactly `name`, in table order.
    std::pair<std::vector<DwarfPubname *>::const_iterator, std::vector<DwarfPubname *>::const_iterator>
    equalRange(const char *name) const;
    void sort();
    void dump(FILE *out) const;
    const std::vector<DwarfPubname *> &records() const { return m_sorted; }
    bool empty() const { return m_sorted.empty(); }

private:
    std::deque<DwarfPubname> m_records; // stable addresses
    std::vector<DwarfPubname *> m_sorted;
};

// One walker for the list sections. DWARF 2-4 .debug_loc entries: begin and end (4 bytes
// each; both 0 end the list, begin 0xFFFFFFFF makes end the new base), a 2-byte length and the
// expression. DWARF 5 .debug_loclists entries start with a DW_LLE_ kind (views skipped); the
// range lists are the same walk without expressions.
class DwarfLocationList
{
public:
    void setSource(const unsigned char *data, int size, Endian::EndianType order);
    bool hasSource() const { return m_data != nullptr; }
    // .debug_loc: the expression of the first entry of the list at `offset` with
    // begin <= address < end, `address` on the base of the entries (the unit's base address
    // subtracted); after a base-address entry the entries are on that base, which `unitBase`
    // relates to the caller's. Null when no entry holds the address, at the end of the list or
    // of the section.
    const unsigned char *find(unsigned int offset, unsigned int address, unsigned int &length,
                              unsigned int unitBase = 0) const;
    // .debug_loclists: the same for the list at `offset`, `address` a link-time address;
    // indexed addresses come from the unit's .debug_addr entries.
    const unsigned char *findLoclists(unsigned int offset, unsigned int address, unsigned int &length,
                                      DwarfCompilationUnit *unit) const;
    void dump(FILE *out) const;

private:
    const unsigned char *m_data = nullptr;
    unsigned int m_size = 0;
    Endian::EndianType m_order = Endian::Little;
};

// The section offset of list `index` of a DWARF 5 unit's DW_FORM_loclistx / DW_FORM_rnglistx
// value: the offset table after the list section's header, at the unit's DW_AT_loclists_base /
// DW_AT_rnglists_base (baseAttribute). False when the table entry lies outside the section.
bool dwarfListOffset(DwarfCompilationUnit *unit, const unsigned char *section, unsigned size, int baseAttribute,
                     unsigned index, unsigned &offset);

// The address ranges of an entry (a unit, a function, a block) from DW_AT_low_pc /
// DW_AT_high_pc or DW_AT_ranges (.debug_ranges before DWARF 5, .debug_rnglists from it), as
// (start, end) pairs, end exclusive; ranges of dropped code (starting at 0) are left out.
// False when the entry has neither attribute.
bool dwarfRanges(DwarfDebuggingInformationEntry *entry, std::vector<std::pair<unsigned, unsigned>> &out);
