#include "debugger/DebuggerScriptBridge.h"

#include "debugger/ExpressionContext.h"
#include "debugger/JavaScriptVariableView.h"
#include "debugger/symdbgif.h"
#include "expr/ParserException.h"

#include <memory>

namespace {
std::unique_ptr<DebuggerScriptBridge> installedBridge;
} // namespace

int DebuggerScriptBridge::numcalls()
{
    // The debugger keeps frames only while the program is stopped (isStopped is a poll of the
    // target with side effects, never asked here).
    return m_debugger ? m_debugger->numcalls() : 0;
}

Frame *DebuggerScriptBridge::getFrame(int index)
{
    return m_debugger && index >= 0 && index < m_debugger->numcalls() ? m_debugger->getFrame(index) : nullptr;
}

void DebuggerScriptBridge::locate(Frame *frame, QString &text, QString &file, QString &otherText, int &line,
                                  std::uint64_t &address)
{
    if (!m_debugger || !frame)
        return;
    Path source;
    unsigned pc = 0;
    m_debugger->locate(frame, text, source, otherText, line, pc);
    file = source.osPathQString();
    address = pc;
}

void DebuggerScriptBridge::evaluateExpression(const DebugExpressionContext &context, const QString &expression,
                                              const QString &name, ScriptValueBuilder &builder)
{
    auto *list = dynamic_cast<VariableListBuilder *>(&builder);
    if (!m_debugger || !list)
        return;
    ExpressionContext where;
    where.frame = context.frame;
    where.file = Path(context.file);
    where.line = context.line;
    if (!m_debugger->evaluateExpression(where, name, expression, list)) {
        const QString reason = m_debugger->evaluationError();
        throw ParserException(reason.isEmpty() ? QStringLiteral("Cannot evaluate \"%1\".").arg(expression) : reason);
    }
}

void DebuggerScriptBridge::install(SymbolicDebuggerInterface *debugger)
{
    installedBridge = std::make_unique<DebuggerScriptBridge>(debugger);
    scriptDebugger = installedBridge.get();
    scriptValueBuilderFactory = [] { return std::unique_ptr<ScriptValueBuilder>(std::make_unique<JavaScriptVariableView>()); };
}

void DebuggerScriptBridge::uninstall()
{
    if (scriptDebugger == installedBridge.get())
        scriptDebugger = nullptr;
    scriptValueBuilderFactory = {};
    installedBridge.reset();
}
