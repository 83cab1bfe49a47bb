// Number forms of CMSIS-SVD device files, used by the importer (MemoryMap::loadSVD).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace svd {

// Limits of the importer, each reported as an import failure naming the file and line: the
// "dim" of a register or cluster array, and the registers, bit fields, enumerated values and
// cluster copies that the device files imported into one map may make together (nested
// cluster arrays multiply their dims; a map may import many devices).
// Clusters nest at most 32 levels deep; deeper ones are not read.
inline constexpr uint64_t maxArrayElements = 65536;
inline constexpr uint64_t maxElements = 1048576;
// Limits of the reading, each failing the import with the file and line: the nesting of the XML
// elements of a device, the length of a name ("name", "prependToName", "appendToName" and
// "derivedFrom") and of any other text read, and the peripherals, registers, clusters, fields
// and enumerated values one device may hold (the same count as the elements of a map).
inline constexpr std::size_t maxDepth = 256;
inline constexpr std::size_t maxNameLength = 1024;
inline constexpr std::size_t maxTextLength = 1 << 20;

// A scaled non-negative integer: surrounding white space, an optional "+", then decimal digits,
// "0x"/"0X" and hexadecimal digits, or "#" and binary digits, then an optional scale k, M, G or T
// (either case; powers of 1024). With dontCare, "x" digits of a "#" number read as 0 (the form
// of enumerated values). Empty when the text is not such a number or exceeds 64 bits.
std::optional<uint64_t> scaledInteger(std::string_view text, bool dontCare = false);

} // namespace svd
