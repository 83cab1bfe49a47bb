/*
 * Plants the first breakpoint of a debug start with no frame, file or line as context; a null
 * result is returned without being held.
 */
#include "debugger/InitialBreakpoint.h"

#include "debugger/ExpressionContext.h"
#include "debugger/symdbgif.h"

DebuggerBreakpoint *setInitialBreakpoint(SymbolicDebuggerInterface &debugger, const QString &expression)
{
    DebuggerBreakpoint *made =
        debugger.setBreakpoint(ExpressionContext{}, expression, QString(), 0, true, true, QString(), QString());
    if (made)
        debugger.holdUntilHit(made);
    return made;
}
