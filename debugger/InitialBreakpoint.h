// The initial breakpoint of a debug start with a start-up completion point elsewhere. It is a
// temporary breakpoint, and the stop at the completion point takes the debugger's temporary
// breakpoints out, so it is set again, by its expression, before the program goes on. The
// IDE's debug session and the command-line loader both do this.
#pragma once

#include <QString>

class SymbolicDebuggerInterface;

// Sets the initial breakpoint at expression again (hardware where the target has a unit free,
// temporary). Empty when it is set (or expression is empty); otherwise what to tell the user,
// "Not stopping at <expression>: <reason>", and the program goes on without it.
QString setInitialBreakpointAgain(SymbolicDebuggerInterface &debugger, const QString &expression);
