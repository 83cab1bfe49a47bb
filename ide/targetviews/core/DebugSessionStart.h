// What a debug start sets up in the debugger before the program starts: the symbols of the
// load files, and the two breakpoints of the session's start (the start-up completion point,
// at which the debugger counts the program's start-up as done, and the initial breakpoint the
// environment asks for). No widget and no window: the debug start calls these with the
// project's and the environment's settings.
#pragma once

#include <QString>

#include <cstdint>

class DebuggerBreakpoint;
class LoadFileList;
class SymbolicDebuggerInterface;

namespace ide::targetviews {

// The symbols of each load file that has them, at its load address; for the first one that
// has none, the external symbols file when one is named (externalFile, at externalAddress).
void loadSessionSymbols(SymbolicDebuggerInterface &debugger, const LoadFileList &list, const QString &externalFile,
                        uint32_t externalAddress);

struct SessionBreakpoints
{
    // The hidden breakpoint at the start-up completion point (null: start-up counts as done).
    DebuggerBreakpoint *startupBreakpoint = nullptr;
    // The initial breakpoint set (null: none wanted, the same place as the completion point,
    // or no such function in the program). It is held until the program stops at it, and goes
    // then: the pointer is not to be used once the program has run.
    DebuggerBreakpoint *initialBreakpoint = nullptr;
    // At the completion point the program goes on (the initial breakpoint is elsewhere or not
    // wanted); false: it stops there.
    bool resumeAfterStartup = false;
    // Why the start does not stop at the initial breakpoint when the hardware's comparators
    // are all taken ("Not stopping at <expression>: <reason>"), else empty.
    QString notStopping;
};

// completion: the project's start-up completion point (empty: none); attach: the session
// attaches to a running program (no completion point, no initial breakpoint); initial and
// mode: the environment's initial breakpoint and when it is set ("Always", "Only With No
// Breakpoints Set", ...); breakpointsSet: how many of the user's are set. The debugger's
// start-up flag is set accordingly. Throws HException("cannot set startup completion
// breakpoint") when the completion point cannot be set.
SessionBreakpoints armSessionBreakpoints(SymbolicDebuggerInterface &debugger, const QString &completion, bool attach,
                                         const QString &initial, const QString &mode, int breakpointsSet);

} // namespace ide::targetviews
