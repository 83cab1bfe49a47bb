// The DWARF constants as enumerators (Dwarf::DW_TAG_compile_unit and so on), made from the one
// list in Dwarf.def, and the families they belong to.
#pragma once

namespace Dwarf {

enum : unsigned {
#define DWARF_CONSTANT(family, code, name) DW_##family##_##name = code,
#define DWARF_UNNAMED(family, code, name) DW_##family##_##name = code,
#include "debugger/dwarf/Dwarf.def"
};

// In the order of Dwarf.def.
enum class Family : unsigned char {
    TAG, CHILDREN, AT, FORM, OP, ATE, DS, END, ACCESS, VIRTUALITY, VIS, LANG, ID, CC, INL, ORD, DSC, LNS, LNE, MACINFO, CFA, LNCT
};

// The standard name of a constant ("DW_AT_bit_stride"; for vendor constants the name the tools
// print), or null for a code the list does not hold. Where an operation and a range bound share
// a code, the operation's name.
const char *standardName(Family family, unsigned code);

} // namespace Dwarf
