// The exception by which a target or debug interface refuses a breakpoint or tracepoint; the
// debugger shows the text and does not keep the breakpoint. Thrown by value.
#pragma once

#include "foundation/HException.h"

class DebuggerBreakpointFailure : public HException
{
public:
    using HException::HException;
};
