// Command-interpreter batch files: the standard lexer with the interpreter's command words,
// matched as written (lower case).
#pragma once

#include "ide/langs/CodeEditStandardParser.h"

class CodeEditBatchParser : public CodeEditStandardParser
{
public:
    CodeEditBatchParser();
};
