#include "script/ScriptConsole.h"

#include "foundation/Seams.h"

ScriptConsole *scriptConsole = nullptr;

void ScriptConsole::append(const QString &text)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        appendLine(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    appendLine(text.mid(start));
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("scriptConsole", "script consoles", "scripts print nowhere", [] { return scriptConsole != nullptr; });
