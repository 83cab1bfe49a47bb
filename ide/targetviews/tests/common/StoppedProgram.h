// The start of the window tests that run against a real program: the session connected, the
// program downloaded, its symbols loaded and the views told the debugger is stopped in it.
#pragma once

#include "arm/target/tests/SimulatorTargetSupport.h"
#include "debugger/arm/ARMDebugger.h"
#include "foundation/Path.h"
#include "ide/debugviews/DebugViewsHost.h"

inline void stopInProgram(SimSession &session, const SimProgram &program, ARMDebugger &debugger,
                          DebugViewsHost &host)
{
    session.connect();
    session.download(program);
    debugger.setTargetInterface(session.target.get());
    debugger.loadSymbols(Path(program.elf), 0);
    host.setDebugger(&debugger);
    host.setTargetConnected(true);
    host.setState(DebugViewsHost::Stopped);
    setDebugViewsHost(&host);
}
