#include "ide/debugviews/RunControl.h"

#include "debugger/symdbgif.h"
#include "foundation/HException.h"
#include "foundation/Seams.h"

namespace ide::debugviews {

namespace {

RunControlHost defaultHost;
RunControlHost *installedHost = nullptr;

RunControlHost &host()
{
    return *runControlHost();
}

// The debug start's flags of the sessions these commands start.
constexpr int kStart = 3;
constexpr int kStopAtEntry = 7;
constexpr int kRunToMain = 11;

void resume()
{
    host().showRunning();
    host().go();
}

void stepOrStart(bool into)
{
    if (host().state() == RunControlHost::Idle) {
        host().startActive(into ? kStopAtEntry : kRunToMain);
        return;
    }
    // Asked before the state changes: what has the focus decides.
    const bool byInstruction = host().byInstruction();
    host().showRunning();
    host().step(into, byInstruction);
}

// Runs work at the caret; a line without code is told here, not left to unwind through the
// event loop. Whether work set something.
bool atCaret(bool (RunControlHost::*work)())
{
    try {
        return (host().*work)();
    } catch (const HException &e) {
        host().showFailure(e.message());
        return false;
    }
}

} // namespace

RunControlHost *runControlHost()
{
    return installedHost ? installedHost : &defaultHost;
}

void setRunControlHost(RunControlHost *host)
{
    installedHost = host;
}

// The seam this file defines, for the start-up's wiring report.
DRAVO_SEAM("setRunControlHost", "run control host",
           "the run commands do nothing: Go, Step Into and Step Over neither start a session nor run the program, "
           "Break does not halt it, Step Out, Run To Cursor and Set Next Statement are dead",
           [] { return seams::derived(runControlHost()); });

namespace runcontrol {

void go()
{
    if (host().commandEnabled("Debug.StartActive"))
        host().startActive(kStart);
    else if (host().commandEnabled("Debug.Continue") && host().state() == RunControlHost::Stopped)
        resume();
}

void continueRun()
{
    if (host().state() == RunControlHost::Stopped)
        resume();
}

void breakRun()
{
    if (host().state() == RunControlHost::Running)
        host().halt();
    host().endAutoStep();
}

void stepInto()
{
    stepOrStart(true);
}

void stepOver()
{
    stepOrStart(false);
}

void stepOut()
{
    SymbolicDebuggerInterface *d = host().debugger();
    Frame *caller = d && d->numcalls() > 1 ? d->getFrame(1) : nullptr;
    host().showRunning();
    try {
        host().stepOut(caller);
    } catch (const QString &message) {
        host().displayError(message);
        host().showStopped();
    }
}

void runToCursor()
{
    if (atCaret(&RunControlHost::breakAtCaret))
        resume();
}

void setNextStatement()
{
    if (atCaret(&RunControlHost::executionToCaret))
        host().selectCall(0);
}

void runToMain()
{
    const int state = host().state();
    if (state == RunControlHost::Stopped || state == RunControlHost::Running)
        host().restartToMain();
    else
        host().startActive(kRunToMain);
}

} // namespace runcontrol

} // namespace ide::debugviews
