// The language-neutral face that host functions see of the script that called them: they read
// their arguments and push their results through it. The Forth console is one such engine.
#pragma once

#include <QString>

class ScriptEngine;

// A host function callable from scripts.
class MethodWrapper
{
public:
    virtual ~MethodWrapper() = default;
    virtual void execute(ScriptEngine *engine) = 0;
};

class ScriptEngine
{
public:
    virtual ~ScriptEngine() = default;
    // Makes the host function callable under the name; the engine takes the wrapper.
    virtual void provideMethod(const QString &name, MethodWrapper *wrapper) = 0;
    virtual void returnValue(const QString &text) = 0;
    virtual void returnValue(int value) = 0;
    // Remove the next argument; the engine reports a missing or mistyped one in its own way.
    virtual QString fetchStringArgument() = 0;
    virtual int fetchIntegerArgument() = 0;
    virtual void scriptOutput(const QString &text) = 0;
};

// Registers the IDE's words with the engine, one provideMethod per word: the editing commands
// of the current code editor, EDIT-INSERT, DEBUGGING?, the debug and help commands, .LOCALS
// and LAUNCH-BROWSER.
void CodeEditScriptFunctions(ScriptEngine *engine);
