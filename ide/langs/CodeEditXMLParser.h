// XML and HTML: markup, content, comments and attribute values, line by line.
#pragma once

#include "ide/editor/core/CodeEditParser.h"

// States (markupState) at the start of a line: 0 content, 1 in a comment, 2 in a tag after
// its name, 4 in a double-quoted attribute value.
class CodeEditXMLParser : public CodeEditParser
{
public:
    CodeEditXMLParser() = default;

    void parse(const ushort *line, ushort *out, int &nestingDelta) override;
    QString delimiters() const override { return QStringLiteral("<>"); }
};
