// The DWARF reader over any section contents. Input: the byte order, then .debug_abbrev,
// .debug_info, .debug_line, .debug_str, .debug_line_str and .debug_aranges, each as a 4-byte
// little-endian length and its bytes. Every unit's tree is built and dumped, every entry's
// attributes are searched (with parents and references), and the line map is queried.
#include "debugger/Dwarf.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    if (size < 1 || size > (1u << 20))
        return 0;
    const Endian::EndianType order = (data[0] & 1) ? Endian::Big : Endian::Little;
    size_t at = 1;
    // Each section in a block of its own, so that a read past one shows as an overflow.
    std::vector<std::vector<unsigned char>> blocks;
    for (int i = 0; i < 6; ++i) {
        uint32_t n = 0;
        if (at + 4 <= size) {
            std::memcpy(&n, data + at, 4);
            at += 4;
        }
        n = uint32_t(std::min<size_t>(n, size - at));
        blocks.emplace_back(data + at, data + at + n);
        at += n;
    }
    DwarfFile dwarf(order);
    dwarf.fileName = QStringLiteral("input");
    DwarfFile::Section *targets[] = {&dwarf.abbrev, &dwarf.info, &dwarf.line, &dwarf.str, &dwarf.lineStr, &dwarf.arangesSection};
    for (int i = 0; i < 6; ++i) {
        targets[i]->data = blocks[size_t(i)].empty() ? nullptr : blocks[size_t(i)].data();
        targets[i]->size = uint32_t(blocks[size_t(i)].size());
    }
    FILE *null = std::fopen("/dev/null", "w");
    FILE *saved = stdout;
    stdout = null; // diagnostics are expected
    dwarf.readUnits(dwarf.arangesSection.data != nullptr);
    for (DwarfCompilationUnit *unit : dwarf.units) {
        unit->dump(null);
        for (DwarfDebuggingInformationEntry *e : unit->entries) {
            DwarfAttributeValue v;
            e->getAttribute(0x49, v, true);
            e->getAttribute(0x11, v, true);
            (void)e->getName();
            unsigned low, high;
            e->getPcRange(low, high);
            fuzz::check(dwarf.getoffset(unit->offset + e->offset) == e, "an entry is not found at its offset");
        }
        (void)unit->getFileNames();
    }
    std::vector<unsigned long> addresses;
    for (const AddressInfo *row : dwarf.sourceAddressMap.rows()) {
        Path path;
        int line;
        unsigned long start, end;
        fuzz::check(dwarf.sourceAddressMap.getSource(row->address, row->address, row->address, path, line, start, end),
                    "a row's address has no source");
        addresses.clear();
        fuzz::check(dwarf.sourceAddressMap.getAddresses(row->file->path, row->line, addresses),
                    "a row's line has no address");
    }
    dwarf.sourceAddressMap.dump(null);
    stdout = saved;
    std::fclose(null);
    return 0;
}
