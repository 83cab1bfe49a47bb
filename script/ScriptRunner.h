// Runs script text from a command line in one context: global string definitions, then script
// files loaded in order, then the script lines joined into one text. Failures are HException.
#pragma once

#include "script/ScriptConsole.h"

#include <QStringList>

#include <cstdio>

class ESContext;
struct ESCompletion;

// Nothing for a normal completion. For an uncaught exception throws HException with the
// message of an Error object, or "uncaught exception - " and the thrown value as text.
void checkESCompletion(ESContext *context, const ESCompletion &completion);

struct ScriptRunSettings {
    bool verbose = false;
    QStringList lines;       // script text, one argument per line
    QStringList definitions; // "name=value"
    QStringList loads;       // script files
};

// Defines, loads and executes as the settings say, in the context's global object; with
// verbose each step is reported on `log`. Throws HException: "cannot load <file>" for a file
// that cannot be read, and those of checkESCompletion. What ran before a failure stays done.
void runScripts(ESContext *context, const ScriptRunSettings &settings, FILE *log);

// Echoed script text as lines on a stream (the console of command-line programs).
class StreamScriptConsole : public ScriptConsole
{
public:
    explicit StreamScriptConsole(FILE *stream) : m_stream(stream) {}
    void appendLine(const QString &line) override;

private:
    FILE *m_stream;
};
