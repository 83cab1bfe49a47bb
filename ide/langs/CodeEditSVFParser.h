// The JTAG test languages: Serial Vector Format (its own word colouring, no carried state)
// and STAPL (the standard lexer with the STAPL words, matched as written).
#pragma once

#include "ide/langs/CodeEditStandardParser.h"

class CodeEditSVFParser : public CodeEditParser
{
public:
    CodeEditSVFParser();

    void parse(const ushort *line, ushort *out, int &nestingDelta) override;

    // Statement and parameter words (Keyword), and TAP states, units and argument words
    // (Preprocessor Control); lower case, matched against a word's lower-case form.
    QStringList commandWords;
    QStringList argumentWords;
};

class CodeEditSTAPLParser : public CodeEditStandardParser
{
public:
    CodeEditSTAPLParser();
};
