// The breakpoint as the symbolic debugger holds it; the target-side breakpoint classes derive
// from it. Declared here, below the targets and the debugger, so both can use it.
#pragma once

#include <QString>

class DebuggerBreakpoint
{
public:
    DebuggerBreakpoint() = default;
    virtual ~DebuggerBreakpoint() = default;

    virtual int getCount() = 0;
    virtual QString getDescription() = 0;
    virtual QString getAddress() = 0;
    virtual unsigned getSize() = 0;
    virtual bool isPermanent() { return false; }
    virtual bool isVisible() { return visible; }

    bool visible = true;
};
