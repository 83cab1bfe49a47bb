// The texts of register and bit-field values in the registers window's six display radixes,
// and the value an edited text stands for.
#pragma once

#include <QString>

#include <cstdint>

namespace RegisterFormat {

// Display radix codes; stored in session files: append only.
enum Radix : unsigned { Character = 1, Binary = 2, Octal = 8, Decimal = 10, Unsigned = 11, Hexadecimal = 16 };

// A register of size bytes: "0x" and 2*size hexadecimal digits, signed or unsigned decimal, "0"
// and octal digits (3, 5, 11, 21 for 1, 2, 4, 8 bytes), "0b" and 8*size binary digits, or the
// character of the low 16 bits ("\uXXXX" outside 32..126). A floating register (4 bytes: an
// IEEE single, 8: a double) shows its value in "%g" form in both decimal radixes and its bit
// pattern in the others.
QString registerText(uint64_t value, unsigned size, unsigned radix, bool floating);

// A bit field of width bits: hexadecimal padded to the started nibbles, binary to the width,
// octal and decimal unpadded.
QString fieldText(uint64_t value, unsigned width, unsigned radix);

// The value to write for a text typed into a register row: in Decimal on a floating register
// the IEEE pattern of the number (a single in the low 32 bits unless size is 8); otherwise the
// text in C notation (optional "-", "0x", "0b", leading-0 octal or decimal). Digits are not
// checked: what cannot be read counts as 0.
uint64_t registerFromText(const QString &text, unsigned radix, unsigned size, bool floating);

} // namespace RegisterFormat
