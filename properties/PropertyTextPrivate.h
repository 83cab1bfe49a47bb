// Locale-independent number parsing shared by the property classes and values.
#pragma once

#include <QString>
#include <QStringList>

namespace PropertyText {

// A signed decimal integer in the 32-bit range: optional blanks, an optional sign, digits,
// optional blanks, and nothing else. Returns false (and leaves *value alone) otherwise.
bool parseSignedDecimal(const QString &text, int *value);

// Unsigned decimal digits only (no sign, no blanks) up to 4294967295; the 32 bits are
// returned as a signed integer.
bool parseUnsigned32(const QString &text, int *value);

// An integer literal as C reads one with base 0: optional blanks, an optional sign, then "0x"
// or "0X" and hexadecimal digits, a leading 0 and octal digits, or decimal digits, optional
// blanks. The value must fit the signed 32-bit range. "0b" binary is not accepted.
bool parseIntegerLiteral(const QString &text, int *value);

// The text split at every ";" with empty items dropped (no escape character).
QStringList splitChoices(const QString &text);

} // namespace PropertyText
