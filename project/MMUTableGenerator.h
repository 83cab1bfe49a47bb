// The first-level translation table of an ARM MMU (short-descriptor format) as GNU assembler
// source: 4,096 section entries mapping the 4 GiB address space flat in 1 MiB sections, a
// section being cacheable when its first address lies in one of the named memory segments.
// dravommu writes it; the build and the IDE can make one the same way.
#pragma once

#include "expr/loadfile/AddressRanges.h"

#include <QStringList>

#include <cstdint>

class MemoryMapElement;
class QTextStream;

class MMUTableGenerator
{
public:
    static constexpr unsigned kEntries = 4096;
    static constexpr uint32_t kSectionSize = 0x100000;

    // Adds the range of every memory segment named in `names` (exact, case-sensitive) found
    // from element on among its siblings, searching Root and Processor elements through their
    // children and nothing below other elements. A segment of size 0 covers no address and
    // adds nothing; one reaching past the end of the address space ends at 0xFFFFFFFF.
    void createAddressRanges(const MemoryMapElement *element, const QStringList &names);

    // The section descriptor of section i: base i << 20, section type, bit 4 set, C when
    // cacheable, everything else 0.
    static uint32_t entry(unsigned i, bool cacheable);
    bool isCacheable(unsigned section) const;

    // The notice, the section, type and size directives, the label and one .word per section.
    void writeTable(QTextStream &out, int year) const;

    const AddressRanges &addressRanges() const { return m_ranges; }

private:
    AddressRanges m_ranges;
};
