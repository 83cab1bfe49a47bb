// A syntax checker of a whole text, installed in editors (the language support provides them).
#pragma once

#include <QString>

class CodeSyntaxChecker
{
public:
    virtual ~CodeSyntaxChecker() = default;
    // True when the text is well formed; otherwise false with the message and the line and
    // column of the first error, counted as the checker counts them.
    virtual bool check(const QString &text, int options, QString &message, int &line, int &column) = 0;
};
