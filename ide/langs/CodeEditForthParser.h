// Forth: white-space separated words. Comment and string words, control-flow words, and the
// name that a defining word introduces are coloured; ":" and ";" are the delimiter pair.
#pragma once

#include "ide/editor/core/CodeEditParser.h"

#include <QStringList>

// States at the start of a line: 0 text, 1 in a brace comment.
class CodeEditForthParser : public CodeEditParser
{
public:
    CodeEditForthParser();
    explicit CodeEditForthParser(const QStringList &keywords);
    CodeEditForthParser(const QStringList &keywords, const QStringList &controls);

    void parse(const ushort *line, ushort *out, int &nestingDelta) override;
    QString delimiters() const override { return QStringLiteral(":;"); }

    // Words after which the next word is a name (never a comment or string), and words after
    // which the next word is the name being defined.
    QStringList nameTakingWords;
    QStringList definingWords;
};
