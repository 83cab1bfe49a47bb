#include "debugger/InitialBreakpoint.h"

#include "debugger/ExpressionContext.h"
#include "debugger/symdbgif.h"
#include "foundation/HException.h"

QString setInitialBreakpointAgain(SymbolicDebuggerInterface &debugger, const QString &expression)
{
    if (expression.isEmpty())
        return QString();
    try {
        debugger.setBreakpoint(ExpressionContext{}, expression, QString(), 0, true, true, QString(), QString());
        return QString();
    } catch (const HException &e) {
        return QStringLiteral("Not stopping at %1: %2").arg(expression, e.message());
    }
}
