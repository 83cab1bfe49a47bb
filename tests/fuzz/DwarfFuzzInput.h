// The input of the DWARF harnesses: the byte order (bit 0 of the first byte; bit 1 chooses the
// frame section's kind), then .debug_abbrev, .debug_info, .debug_line, .debug_str,
// .debug_line_str, .debug_aranges, .debug_frame, .debug_loc, .debug_loclists, .debug_ranges,
// .debug_rnglists, .debug_pubnames, .debug_addr and one location expression, each as a 4-byte
// little-endian length and its bytes (missing ones are empty).
#pragma once

#include "debugger/dwarf/Dwarf.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace fuzz {

struct DwarfInput {
    // Each section in a block of its own, so that a read past one shows as an overflow.
    std::vector<std::vector<unsigned char>> blocks;
    DwarfFile::Section expression;
};

// Points the file's sections into `input`, which must outlive the file.
inline void readDwarfInput(const uint8_t *data, size_t size, DwarfFile &dwarf, DwarfInput &input)
{
    size_t at = 1;
    constexpr int sections = 14;
    for (int i = 0; i < sections; ++i) {
        uint32_t n = 0;
        if (at + 4 <= size) {
            std::memcpy(&n, data + at, 4);
            at += 4;
        }
        n = uint32_t(std::min<size_t>(n, size - at));
        input.blocks.emplace_back(data + at, data + at + n);
        at += n;
    }
    dwarf.fileName = QStringLiteral("input");
    DwarfFile::Section *targets[sections] = {&dwarf.abbrev, &dwarf.info, &dwarf.line, &dwarf.str, &dwarf.lineStr,
                                             &dwarf.arangesSection, &dwarf.frameSection, &dwarf.loc, &dwarf.loclists,
                                             &dwarf.ranges, &dwarf.rnglists, &dwarf.pubnamesSection, &dwarf.addr,
                                             &input.expression};
    for (int i = 0; i < sections; ++i) {
        targets[i]->data = input.blocks[size_t(i)].empty() ? nullptr : input.blocks[size_t(i)].data();
        targets[i]->size = uint32_t(input.blocks[size_t(i)].size());
    }
}

} // namespace fuzz
