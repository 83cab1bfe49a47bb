// Java and JavaScript: the standard lexer with their keyword lists, matched as written.
#pragma once

#include "ide/langs/CodeEditStandardParser.h"

class CodeEditJavaParser : public CodeEditStandardParser
{
public:
    CodeEditJavaParser();
};

// The statement and operator words, then the words reserved for future use; true, false and
// null are not among them.
class CodeEditJavaScriptParser : public CodeEditStandardParser
{
public:
    CodeEditJavaScriptParser();
};
