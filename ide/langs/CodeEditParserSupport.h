// Helpers of the colouring parsers of this library: the character classes and the writer of
// the colouring stream (see ide/editor/core/CodeEditParser.h).
#pragma once

#include "ide/editor/core/CodeEditParser.h"

#include <QtGlobal>

#include <cctype>

namespace CodeEditCharacters {

// The C library's classification of the code units 1 to 254; a unit of 255 or more (and 0)
// is in no class.
inline bool classified(ushort u) { return u >= 1 && u <= 254; }
inline bool isAlpha(ushort u) { return classified(u) && std::isalpha(int(u)); }
inline bool isDigit(ushort u) { return classified(u) && std::isdigit(int(u)); }
inline bool isAlnum(ushort u) { return classified(u) && std::isalnum(int(u)); }
inline bool isPunct(ushort u) { return classified(u) && std::ispunct(int(u)); }
inline bool isSpace(ushort u) { return classified(u) && std::isspace(int(u)); }
inline bool isXDigit(ushort u) { return classified(u) && std::isxdigit(int(u)); }

} // namespace CodeEditCharacters

// Writes a colouring stream. `style` is the text style in effect (flag codes do not change it).
struct CodeEditWriter
{
    ushort *o;
    int style = 0;

    // A character of the line. The switch mark itself (a noncharacter that a decoded file may
    // still hold) would make the unit after it read as a code, so it is written as U+FFFD.
    void put(ushort u) { *o++ = u == CodeEditParser::SwitchMark ? ushort(0xFFFD) : u; }
    // A switch only when the style changes.
    void switchTo(int code)
    {
        if (code != style)
            writeSwitch(code);
    }
    // A switch in any case.
    void writeSwitch(int code)
    {
        *o++ = CodeEditParser::SwitchMark;
        *o++ = ushort(code);
        if (code <= 14)
            style = code;
    }
    void finish() { *o = 0; }
};

// Copies the rest of a quoted literal whose quote character is `quote` (the opening quote
// already written), up to and including the closing quote; a backslash escapes the character
// after it. Returns true when the line ends in a backslash, which continues the literal on the
// next line (the quote stays the carried state); otherwise the literal has ended, closed or cut
// off by the end of the line, and `quote` is 0.
inline bool copyQuotedLiteral(const ushort *&p, CodeEditWriter &w, int &quote)
{
    for (;;) {
        if (!*p) {
            quote = 0; // an unterminated literal ends with its line
            return false;
        }
        if (*p == '\\') {
            w.put(*p++);
            if (!*p)
                return true;
            w.put(*p++);
            continue;
        }
        if (*p == quote) {
            w.put(*p++);
            quote = 0;
            return false;
        }
        w.put(*p++);
    }
}
