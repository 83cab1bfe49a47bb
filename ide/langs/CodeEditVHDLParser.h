// VHDL and boundary-scan description files: reserved words (lower case), "--" comments,
// string and character literals, numbers and operators; an apostrophe after a name is the
// attribute tick.
#pragma once

#include "ide/editor/core/CodeEditParser.h"

// States at the start of a line: 0 text, 34 and 39 in a literal continued by a final backslash.
class CodeEditVHDLParser : public CodeEditParser
{
public:
    CodeEditVHDLParser();

    void parse(const ushort *line, ushort *out, int &nestingDelta) override;
};
