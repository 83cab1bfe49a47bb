// The initial breakpoint of a debug start (the function the program stops in first). It is a
// temporary breakpoint held until the program stops at it: a stop that comes first (the
// start-up completion point, a breakpoint of the user's, a step from there) leaves it, as
// gdb's tbreak. The IDE's debug session and the command-line loader both set it this way.
#pragma once

#include <QString>

class DebuggerBreakpoint;
class SymbolicDebuggerInterface;

// Sets the initial breakpoint at expression (hardware where the target has a unit free,
// temporary, held until hit). What setting a breakpoint throws passes through.
DebuggerBreakpoint *setInitialBreakpoint(SymbolicDebuggerInterface &debugger, const QString &expression);
