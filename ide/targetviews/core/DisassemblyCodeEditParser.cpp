/*
 * Turns one zero-terminated line into the same text with style switches woven in, choosing the
 * line's kind from its first characters. Each switch is a mark followed by a style code and holds
 * until the next one. A second, independent part words an address relative to a symbol.
 */
#include "ide/targetviews/core/DisassemblyCodeEditParser.h"

namespace {

// Advances the caller's pointer by two units, so the output buffer must have room for more than
// the input's length.
void style(ushort *&o, ushort code)
{
    *o++ = CodeEditParser::SwitchMark;
    *o++ = code;
}

// A line shorter than the prefix fails at its terminating zero, so nothing past the end is read.
bool startsWith(const ushort *line, const char *prefix)
{
    for (; *prefix; ++prefix, ++line)
        if (*line != ushort(uchar(*prefix)))
            return false;
    return true;
}

} // namespace

// Line kinds, by their first characters:
//   "    " and no ':' in the seventh place  instruction: address (style 4), then text with
//                                          <symbol+offset> references (3, 1, 3)
//   "<"                                    label (style 3)
//   "---"                                  separator (style 5, dashes as em dashes)
//   anything else                          source text (style 2)
void DisassemblyCodeEditParser::parse(const ushort *line, ushort *out, int &)
{
    ushort *o = out;
    if (!line) {
        *o = 0;
        return;
    }
    size_t length = 0;
    while (line[length])
        ++length;
    const ushort *p = line;
    // A source line such as "    12: x = 1;" also starts with four blanks; the ':' at index 6
    // sends it on to the comment style.
    if (startsWith(line, "    ") && !(length >= 7 && line[6] == ':')) {
        style(o, Disassembly);
        while (*p == ' ')
            *o++ = *p++;
        while (*p && *p != ' ')
            *o++ = *p++;
        style(o, Text);
        bool inReference = false;
        for (; *p; ++p) {
            // "<main+0x10>" becomes "<main" as keyword, "+0x10" as literal and ">" as keyword,
            // then plain text again. A '+' outside a reference keeps the text style.
            if (*p == '<') {
                style(o, Keyword);
                inReference = true;
                *o++ = *p;
            } else if (*p == '+' && inReference) {
                style(o, Literal);
                *o++ = *p;
            } else if (*p == '>') {
                if (inReference)
                    style(o, Keyword);
                *o++ = *p;
                style(o, Text);
                inReference = false;
            } else {
                *o++ = *p;
            }
        }
    } else if (*line == '<') {
        style(o, Keyword);
        while (*p)
            *o++ = *p++;
    } else if (startsWith(line, "---")) {
        style(o, XMLMarkup);
        for (; *p; ++p)
            *o++ = *p == '-' ? ushort(0x2014) : *p;
    } else {
        style(o, Comment);
        while (*p)
            *o++ = *p++;
    }
    *o = 0;
}

namespace DisassemblyText {

// With a symbol at 0x8000, address 0x8010 gives "main + 0x10". The symbol must not start above the
// address, because the unsigned difference would wrap to a huge offset.
QString locationDescription(unsigned address, const QString &symbol, unsigned symbolStart)
{
    if (symbol.isEmpty())
        return QStringLiteral("0x") + QString::number(address, 16);
    if (address == symbolStart)
        return symbol;
    return symbol + QStringLiteral(" + 0x") + QString::number(address - symbolStart, 16);
}

} // namespace DisassemblyText
