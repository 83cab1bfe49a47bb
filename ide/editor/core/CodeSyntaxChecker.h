// The interface of the editor's syntax checkers (the check-syntax command); the language
// support provides them and the IDE editor's registry hands them out by file extension.
#pragma once

#include <QString>

class CodeSyntaxChecker
{
public:
    // Checks the whole text: true when it has no syntax error; otherwise the message and the
    // error's line and column (from 1) are written through the pointers that are not null.
    // Options other than 0 are applied through setOptions first.
    virtual bool check(const QString &text, QString *message, int *line, int *column, int options) = 0;
    // Stores the options (derived checkers also read them).
    virtual void setOptions(int o) { options = o; }
    virtual ~CodeSyntaxChecker() = default;

protected:
    int options = 0;
};
