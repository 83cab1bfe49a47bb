#include "ide/langs/CodeSyntaxXMLChecker.h"

#include <QDomDocument>

#include <algorithm>

void CodeSyntaxXMLChecker::setOptions(int o)
{
    options = o;
    namespaceProcessing = o != 0 && (o & 15) == 15;
}

bool CodeSyntaxXMLChecker::check(const QString &text, QString *message, int *line, int *column, int o)
{
    if (o != 0)
        setOptions(o);
    QString error;
    int errLine = 0, errColumn = 0;
    bool ok;
    {
        QDomDocument document(QStringLiteral("XML"));
        ok = document.setContent(text, namespaceProcessing, &error, &errLine, &errColumn);
    }
    if (ok) {
        if (message)
            *message = QStringLiteral("Valid Syntax");
        return true;
    }
    errorMessage = error;
    // The reader gives column 0 (and may give line 0) at the end of the text; the editor puts
    // the caret at positions counted from 1.
    errorLine = std::max(1, errLine);
    errorColumn = std::max(1, errColumn);
    if (message)
        *message = errorMessage;
    if (line)
        *line = errorLine;
    if (column)
        *column = errorColumn;
    return false;
}
