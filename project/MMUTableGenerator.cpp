/*
 * Collects the inclusive address ranges of selected memory segments and turns them into a flat
 * translation table in assembler text. Ranges must be added before the table is written, since
 * each section's cacheability is looked up in them. With none added, every section comes out
 * uncached.
 */
#include "project/MMUTableGenerator.h"

#include "project/HeaderGenerator.h"
#include "project/MemoryMap.h"

#include <QTextStream>

#include <cstdio>

void MMUTableGenerator::createAddressRanges(const MemoryMapElement *element, const QStringList &names)
{
    for (const MemoryMapElement *e = element; e; e = e->nextSiblingMemoryMapElement()) {
        switch (e->elementType()) {
        case MemoryMapElement::MemorySegment:
            if (e->name() && names.contains(QString::fromUtf8(e->name())) && e->size() != 0) {
                // Summed in 64 bits because 0xFFF00000 plus size 0x200000 would wrap in 32; here
                // it gives 0x1000FFFFF, which is clamped to 0xFFFFFFFF.
                const uint64_t last = uint64_t(e->address()) + e->size() - 1;
                m_ranges.add(e->address(), last > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(last),
                             e->isReadOnly() ? AddressRange::readonly : AddressRange::readwrite, true);
            }
            break;
        case MemoryMapElement::Root:
        case MemoryMapElement::Processor:
            createAddressRanges(e->firstChildMemoryMapElement(), names);
            break;
        default:
            break;
        }
    }
}

uint32_t MMUTableGenerator::entry(unsigned i, bool cacheable)
{
    return (uint32_t(i) << 20) | (cacheable ? 0x1Au : 0x12u);
}

bool MMUTableGenerator::isCacheable(unsigned section) const
{
    return m_ranges.find(uint32_t(section) * kSectionSize) != nullptr;
}

void MMUTableGenerator::writeTable(QTextStream &out, int year) const
{
    out << HeaderGenerator::noticeLines(year) << "\n\n";
    out << "  .section .mmu_translation_table,\"a\",%progbits\n"
           "  .type mmu_translation_table, %object\n"
           "  .size\tmmu_translation_table, 16384\n"
           "mmu_translation_table:\n";
    char line[32];
    for (unsigned i = 0; i < kEntries; ++i) {
        // The base digits come from i and only the low byte from entry, so cacheable section 0x200
        // prints as 0x2000001a.
        std::snprintf(line, sizeof line, "  .word 0x%03x000%02x\n", i, unsigned(entry(i, isCacheable(i)) & 0xFF));
        out << line;
    }
}
