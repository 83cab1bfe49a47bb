// Number forms of CMSIS-SVD device files, used by the importer (MemoryMap::loadSVD).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace svd {

// A scaled non-negative integer: surrounding white space, an optional "+", then decimal digits,
// "0x"/"0X" and hexadecimal digits, or "#" and binary digits, then an optional scale k, M, G or T
// (either case; powers of 1024). With dontCare, "x" digits of a "#" number read as 0 (the form
// of enumerated values). Empty when the text is not such a number or exceeds 64 bits.
std::optional<uint64_t> scaledInteger(std::string_view text, bool dontCare = false);

} // namespace svd
