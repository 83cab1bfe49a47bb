// Where scripts echo their text: the IDE's script console, or a program's own output. The
// console installs itself in scriptConsole; with none installed, echoed text is dropped.
#pragma once

#include <QString>

class ScriptConsole
{
public:
    virtual ~ScriptConsole() = default;
    // One line of the console, without its line end.
    virtual void appendLine(const QString &line) = 0;

    // Splits the text at its line ends (LF, CR LF or a lone CR) and appends every part as one
    // line, empty parts included: "a\nb" gives a and b, "a\n" gives a and an empty line.
    void append(const QString &text);
};

extern ScriptConsole *scriptConsole;
