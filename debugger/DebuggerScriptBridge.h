// The "Debug" script object's view of the symbolic debugger: frames, locations and expression
// values of the stopped program, the values built by the builder the object owns (a
// JavaScriptVariableView, which scriptValueBuilderFactory makes).
#pragma once

#include "script/ScriptDebugger.h"

class SymbolicDebuggerInterface;

class DebuggerScriptBridge : public ScriptDebugger
{
public:
    // The debugger must outlive the bridge; the bridge answers no frames without one.
    explicit DebuggerScriptBridge(SymbolicDebuggerInterface *debugger) : m_debugger(debugger) {}

    int numcalls() override;
    Frame *getFrame(int index) override;
    // text: the executable, otherText: the function, file and line the frame's source position.
    void locate(Frame *frame, QString &text, QString &file, QString &otherText, int &line,
                std::uint64_t &address) override;
    // Through the debugger's variable-list evaluation into the builder when it is a variable
    // list builder (a builder of another kind gets nothing); a parse error passes on as
    // ParserException.
    void evaluateExpression(const DebugExpressionContext &context, const QString &expression, const QString &name,
                            ScriptValueBuilder &builder) override;

    // Installs a bridge over the debugger as scriptDebugger and a JavaScriptVariableView maker as
    // scriptValueBuilderFactory; uninstall puts both back to nothing.
    static void install(SymbolicDebuggerInterface *debugger);
    static void uninstall();

private:
    SymbolicDebuggerInterface *m_debugger;
};
