// What the editor margin asks of the IDE's breakpoint store: the state of a line's mark, and
// setting, toggling and describing breakpoints on a line. The store lives above the editor and
// installs itself with setBreakpointMarks; until then (and in editor tests) no line has one.
#pragma once

#include "foundation/Path.h"

#include <QString>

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
    // Lines of the file were inserted (delta > 0) or deleted (-delta lines) at line.
    virtual void linesChanged(const Path &file, int line, int delta) = 0;
};

// The installed store, or null; not owned.
inline BreakpointMarks *&breakpointMarksSlot()
{
    static BreakpointMarks *marks = nullptr;
    return marks;
}
inline BreakpointMarks *breakpointMarks() { return breakpointMarksSlot(); }
inline void setBreakpointMarks(BreakpointMarks *marks) { breakpointMarksSlot() = marks; }
