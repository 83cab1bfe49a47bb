/*
 * Prepares the debugger for a start: it loads the symbols and sets the breakpoints that decide
 * where the program first stops. The two functions share nothing but the debugger passed in. The
 * second reports through SessionBreakpoints which breakpoints exist and whether to run on from the
 * completion point. Failing to set the completion breakpoint aborts the start; failing to set the
 * initial one does not.
 */
#include "ide/targetviews/core/DebugSessionStart.h"

#include "debugger/ExpressionContext.h"
#include "debugger/InitialBreakpoint.h"
#include "debugger/symdbgif.h"
#include "expr/ExpressionType.h"
#include "expr/loadfile/LoadFile.h"
#include "foundation/HException.h"
#include "foundation/Path.h"
#include "ide/targetviews/core/TargetSession.h"

namespace ide::targetviews {

void loadSessionSymbols(SymbolicDebuggerInterface &debugger, const LoadFileList &list, const QString &externalFile,
                        uint32_t externalAddress)
{
    bool first = true;
    for (const LoadFileListItem &item : list) {
        if (item.loadFile->hasSymbols())
            debugger.loadSymbols(Path(QString::fromLocal8Bit(item.name)), item.loadFile->getLoadAddress());
        else if (first && !externalFile.isEmpty())
            debugger.loadSymbols(Path(externalFile), externalAddress);
        // Cleared whether or not this item had symbols, so the external file can stand in only for
        // the first item of the list.
        first = false;
    }
}

SessionBreakpoints armSessionBreakpoints(SymbolicDebuggerInterface &debugger, const QString &completion, bool attach,
                                         const QString &initial, const QString &mode, int breakpointsSet)
{
    SessionBreakpoints armed;
    if (completion.isEmpty() || attach) {
        debugger.setStartupComplete(true);
    } else {
        debugger.setStartupComplete(false);
        try {
            armed.startupBreakpoint = debugger.setBreakpoint(ExpressionContext{}, completion, QString(), 0, true,
                                                             false, QString(), QString());
        } catch (const DebuggerBreakpointFailure &) {
            throw HException("cannot set startup completion breakpoint");
        }
        if (armed.startupBreakpoint)
            armed.startupBreakpoint->visible = false;
        // Provisional: it is taken back below if the initial breakpoint turns out to be the same
        // place.
        armed.resumeAfterStartup = true;
    }

    if (!targetsession::wantInitialBreakpoint(initial, attach, mode, breakpointsSet))
        return armed;
    bool same = false;
    if (armed.startupBreakpoint) {
        ExpressionType a, b;
        try {
            // Addresses are compared, not texts, so two spellings of one location share a single
            // breakpoint. An expression that does not evaluate counts as a different place, and
            // setting the initial breakpoint below then decides the outcome.
            same = debugger.evaluateExpression(ExpressionContext{}, initial, a) &&
                   debugger.evaluateExpression(ExpressionContext{}, completion, b) &&
                   a.getUInteger() == b.getUInteger();
        } catch (...) {
            same = false;
        }
    }
    if (same) {
        armed.resumeAfterStartup = false; // stop at the completion point instead
        return armed;
    }
    try {
        armed.initialBreakpoint = setInitialBreakpoint(debugger, initial);
    } catch (const DebuggerBreakpointFailure &e) {
        // No such function in this program: start without the initial breakpoint. The
        // hardware's comparators all taken (by the user's breakpoints): say why the start does
        // not stop there.
        if (e.message().startsWith(QLatin1String("no hardware breakpoint left")))
            armed.notStopping = QStringLiteral("Not stopping at %1: %2").arg(initial, e.message());
    }
    return armed;
}

} // namespace ide::targetviews
