// Runs Forth text in a fresh context and collects what it prints, for the Forth tests.
#pragma once

#include "forth/ForthCode.h"
#include "forth/ForthInterpreter.h"
#include "forth/ForthWords.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>

// Readable strings in test failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// Keeps everything the context sends: printed output and diagnostics.
class RecordingSink : public RazazOrodozMessageInterface
{
public:
    void output(const QString &text) override { printed += text; }
    void message(const QString &text) override { messages << text; }
    void message(const FSCoordinate &where, const QString &text) override
    {
        messages << text;
        located << QStringLiteral("%1:%2:%3: %4").arg(where.file).arg(where.line).arg(where.column).arg(text);
    }

    QString printed;
    QStringList messages;
    // The diagnostics sent with a position, as "file:line:column: text".
    QStringList located;
};

// A context with the built-in words and a recording sink.
struct ForthRun {
    ForthRun();

    // Interprets the text as one string source; returns the interpreter's result (empty on
    // success, else the error text).
    QString eval(const QString &text);
    // The data stack from the bottom up, each cell in its printed form, joined by blanks.
    QString stack() const;
    // eval, then the stack; an error comes back as "error: <text>" followed by the stack.
    QString run(const QString &text);

    std::unique_ptr<FSContext> context;
    RecordingSink sink;
};
