// The printf conversions of the floating-point display setting ("%g", "%.3f", "%e"): read into
// a format (0 general, 1 fixed, 2 exponential) and a precision, and composed back.
#pragma once

#include <QString>

struct FloatingPointFormat
{
    int format = 0;
    // 9 when the text gives none or gives something that is not an unsigned number; may be 0
    // or above 12, which the editor's precision list cannot show.
    int precision = 9;

    static FloatingPointFormat parse(const QString &text);
    // "%." precision and "g", "f" or "e": always an explicit precision.
    static QString compose(int format, int precision);
};
