// The IDE's breakpoint store as the editors see it: the state of a line's mark, setting,
// toggling, editing and describing breakpoints on a line, breakpoints named by an expression
// (the disassembly editors' address rows) and the editors' line changes that move the marks.
// The store lives above the editors and installs itself with setBreakpointMarks; until then
// (and in editor tests) no line has one. Lines count from 1.
#pragma once

#include "foundation/Path.h"

#include <QString>

class DebuggerBreakpoint;

class BreakpointMarks
{
public:
    virtual ~BreakpointMarks() = default;
    // 1 none, 2 enabled, 3 disabled, 4 enabled but refused by the debugger (0, "can set", is
    // the editor's own and never answered here).
    virtual int breakpointState(const Path &file, int line) = 0;
    // state 2 sets or enables, 3 disables, 1 removes.
    virtual void setBreakpointState(const Path &file, int line, int state) = 0;
    virtual void toggleBreakpointAt(const Path &file, int line) = 0;
    // The text of the margin tip; false when the line has no breakpoint.
    virtual bool breakpointInfo(const Path &file, int line, QString &info) = 0;
    // The editor's lines were inserted (delta > 0) or deleted (-delta lines) at line: the
    // marks below move with their text, those on deleted lines go. Editors report their own
    // changes here, so nothing else should forward them to the store.
    virtual void linesChanged(const Path &file, int line, int delta) = 0;

    // The row named by the expression (an address expression such as "0x80" for the
    // disassembly editors, which use the file "disassembly" and line -1); same states.
    virtual int expressionBreakpointState(const Path &file, int line, const QString &expression) = 0;
    virtual void setExpressionBreakpointState(const Path &file, int line, const QString &expression, int state) = 0;
    // A new breakpoint at the line that stops only when the expression holds.
    virtual void addExpressionBreakpoint(const Path &file, int line, const QString &expression) = 0;
    // Opens the store's editing dialog for the line's breakpoint (nothing when it has none).
    virtual void editBreakpoint(const Path &file, int line) = 0;
    // Whether the debugger's breakpoint is one of the store's rows (their marks are the
    // store's to give: a line's on that line only).
    virtual bool ownsBreakpoint(DebuggerBreakpoint *) { return false; }
};

// The installed store, or null; not owned.
inline BreakpointMarks *&breakpointMarksSlot()
{
    static BreakpointMarks *marks = nullptr;
    return marks;
}
inline BreakpointMarks *breakpointMarks() { return breakpointMarksSlot(); }
inline void setBreakpointMarks(BreakpointMarks *marks) { breakpointMarksSlot() = marks; }
