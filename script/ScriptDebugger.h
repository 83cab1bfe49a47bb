// What the "Debug" script object needs of the symbolic debugger and of the variable view that
// turns the debugger's reports into script values. The debugger installs scriptDebugger and the
// view installs scriptValueBuilderFactory; with neither, Debug.evaluate sees no frames.
#pragma once

#include "script/ESValue.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class ESContext;
class Frame; // a stack frame of the debugged program, owned by the debugger

// Where a debugger expression is evaluated.
struct DebugExpressionContext
{
    QString text;
    Frame *frame = nullptr;
    QString file;
    int line = 0;
};

// Builds script values in a context from the value tree the debugger reports to it.
class ScriptValueBuilder
{
public:
    virtual ~ScriptValueBuilder() = default;
    // Binds the builder to the context and forgets the values built so far.
    virtual void init(ESContext *context) = 0;
    // The first value built, undefined when none was.
    virtual ESValue getESValue() = 0;
};

class ScriptDebugger
{
public:
    virtual ~ScriptDebugger() = default;
    // Frames in the current call-stack list (0 when the program is not stopped).
    virtual int numcalls() = 0;
    // The frame at index, 0 being the innermost.
    virtual Frame *getFrame(int index) = 0;
    // The frame's program counter and its source location.
    virtual void locate(Frame *frame, QString &text, QString &file, QString &otherText, int &line,
                        std::uint64_t &address) = 0;
    // Evaluates the expression in the context and reports the result to the builder; throws
    // ParserException for an expression it cannot parse.
    virtual void evaluateExpression(const DebugExpressionContext &context, const QString &expression,
                                    const QString &name, ScriptValueBuilder &builder) = 0;
};

extern ScriptDebugger *scriptDebugger;
// Makes the builder each "Debug" object owns; null or empty: a builder that builds nothing.
extern std::function<std::unique_ptr<ScriptValueBuilder>()> scriptValueBuilderFactory;
