// The bit-field register view's arithmetic: a field's share of a register value (a split
// field's second part above its first), a register value with one field replaced, and the
// texts of register and field values and of the access kinds.
#pragma once

#include <QString>

#include <cstdint>

// The access of a register and its fields; values stored by register descriptions: append only.
enum BitFieldRegisterAccess { ReadWrite = 0, ReadOnly = 1, WriteOnly = 2, ReadSensitive = 3 };

namespace BitFieldMath {

// The low 32 bits of value shifted right by offset, masked to width bits; with width2 not 0,
// width2 bits at offset2 above them. Widths of 32 or more take every remaining bit.
unsigned extract(uint64_t value, unsigned offset, unsigned width, unsigned offset2 = 0, unsigned width2 = 0);
// The low 32 bits of reg with the field's bits replaced by the low bits of field (the second
// part, when width2 is not 0, by the bits above the first part's).
unsigned insert(uint64_t reg, unsigned offset, unsigned width, uint64_t field, unsigned offset2 = 0,
                unsigned width2 = 0);

// "0x%08X" of the low 32 bits.
QString registerText(uint64_t value);
// "0x%0*X" with one digit per started four bits of width.
QString fieldText(uint64_t value, unsigned width);
// The badge of column 0: "Read-Only", "Write-Only", "Read-Sensitive"; empty otherwise.
QString accessBadge(int access);
// "Read/Write", "ReadOnly", "WriteOnly", "None"; a null string for another value.
QString accessText(int access);
// Whether an ordinary update reads the register (WriteOnly and ReadSensitive only when forced).
inline bool readOnUpdate(int access, bool force)
{
    return force || (access != WriteOnly && access != ReadSensitive);
}
// The tool tip's location of a field: "<register>[<high bit>:<offset>]".
QString fieldLocation(const QString &registerName, unsigned offset, unsigned width);

} // namespace BitFieldMath
