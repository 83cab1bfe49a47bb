// The texts of debugger values in the display modes (radixes) of the debug views, the rows of
// the value tips, and the assignments of the data commands.
#pragma once

#include "expr/ExpressionType.h"

#include <QByteArray>
#include <QString>

namespace valueformat {

// Display-mode codes (append only: sessions store them): -1 follows the default mode.
enum DisplayMode { Default = -1, Ascii = 1, Binary = 2, Octal = 8, Decimal = 10, UnsignedDecimal = 11, Hexadecimal = 16 };

// The code of a mode's setting text: "Hexadecimal" 16, "Decimal" 10, "Binary" 2, "Unsigned
// Decimal" 11, "ASCII" 1, anything else (that is "Octal") 8.
int displayModeOf(const QString &settingText);

// The mode a radix means for a value: -1 is 10 for a floating value, else `defaultMode`.
int effectiveRadix(const ExpressionType &value, int radix, int defaultMode);

// The value's text in a mode; 11 is unsigned decimal (floating values then use "%g"), 1 the
// character. With the default mode and float format of the settings in the short form.
QString valueString(const ExpressionType &value, int radix, int defaultMode, const char *floatFormat);
QString valueString(const ExpressionType &value, int radix);

// One row of a value tip: the value text in bold in the left half, the label in the colour.
QString htmlize(const QString &label, const QString &value, const QString &colorName);
// The rows of a value tip for a number (by the extended-tip settings), or the plain text of a
// boolean, string or marker.
QString formattedValueString(const ExpressionType &value, const QString &colorName);
bool extendedTooltips();

// The data commands on an expression e: "(e)=0", "(e)=1", "(e)++", "(e)--", "(e)=~(e)",
// "(e)=-(e)". The parentheses keep a dereference or an operator inside e from binding to
// the command's operator (e = *p: (*p)++ increments the object, not the pointer).
enum class DataCommand { SetToZero, SetToOne, Increment, Decrement, Invert, Negate };
QString dataCommandText(DataCommand command, const QString &expression);

// The value typed into a row's value column: in Character mode the first character's Latin-1
// code read as a signed 8-bit number (0 for an empty text or a character above 255), sized as
// the old value; otherwise the text read as a value of the old value's kind. Throws
// ParserException when the text does not read.
ExpressionType editedValue(const ExpressionType &old, const QString &text, int radix);

} // namespace valueformat
