// Colouring of DocGen markup: documentation files of their own, and the documentation comments
// of the C-like languages, which the standard lexer hands to the same colourer.
#pragma once

#include "ide/editor/core/CodeEditParser.h"

#include <QStringList>

// Commands that take one word or a braced argument, commands that take a braced argument only
// when "{" follows directly, and commands whose argument is the rest of the line. Filled by
// the first CodeEditDocGenParser.
extern QStringList wordArgumentKeywords;
extern QStringList optionalWordArgumentKeywords;
extern QStringList lineArgumentKeywords;

// States: 0 documentation text, 4 inside a code block ("\code" to "\endcode").
class CodeEditDocGenParser : public CodeEditParser
{
public:
    CodeEditDocGenParser();

    void parse(const ushort *line, ushort *out, int &nestingDelta) override;

    // The documentation colourer. Colours from *in up to its terminating 0 or, in comment mode,
    // up to a "*/" that it leaves unconsumed; advances *in and *out and writes a 0 at *out
    // without advancing past it. "\code" sets the state to 4, "\endcode" to 0. In comment mode
    // every state but 0 and 4 is documentation text without the review markers and the
    // at-sign rule. `style` is the text style in effect at entry and is left at the last one
    // written; without it the style in effect starts as 11 (state 4) or 2 in comment mode and
    // 0 in file mode.
    static void parse(const ushort **in, ushort **out, bool commentMode, int &state, int *style = nullptr);
};
