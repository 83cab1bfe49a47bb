// C and C++, and XC (C with channel, port and timer words): the standard lexer with their
// keyword lists, matched as written.
#pragma once

#include "ide/langs/CodeEditStandardParser.h"

// The C and C++ keywords, filled by the first cKeywords().
extern QStringList keywordList;

// A copy of keywordList, which it first fills when it is empty.
QStringList cKeywords();

class CodeEditCParser : public CodeEditStandardParser
{
public:
    CodeEditCParser();
};

class CodeEditXCParser : public CodeEditStandardParser
{
public:
    CodeEditXCParser();
};
