// The well-formedness check of XML text, by Qt's DOM reader.
#pragma once

#include "ide/editor/core/CodeSyntaxChecker.h"

class CodeSyntaxXMLChecker : public CodeSyntaxChecker
{
public:
    CodeSyntaxXMLChecker() = default;

    // The message is "Valid Syntax" for well-formed text, the reader's own wording otherwise;
    // the line and column of an error count from 1. The pointers may be null. Options other
    // than 0 are applied through setOptions first.
    bool check(const QString &text, QString *message, int *line, int *column, int options) override;
    // Namespace processing is on exactly when the four low bits are all set.
    void setOptions(int options) override;

    bool namespaceProcessing = false;
    QString errorMessage;
    int errorLine = 0;
    int errorColumn = 0;
};
