// The run-control commands of a debug session, apart from the window that offers them: Go,
// Continue, Break, Step Into, Step Over, Step Out, Run To Cursor, Set Next Statement and Run To
// Main. Each decides from the run state (and, for Go, from which of the start and continue
// commands is enabled) whether it starts a session of the active project, tells the program to
// run, step or halt, or does nothing; the run state is shown as running before the target is
// told, and a step out that fails shows its error and the program stopped again.
//
// What the commands ask of the main window (its run state and commands, the session's start, the
// target's operations, the caret's editor and the messages) is a host the start-up installs
// (setRunControlHost); until then they answer as a program without a window would: idle with no
// command enabled, so nothing starts and nothing runs.
#pragma once

#include <QString>

class Frame;
class SymbolicDebuggerInterface;

namespace ide::debugviews {

// What the commands ask of the main window. The defaults are those of a program without one.
class RunControlHost
{
public:
    // The window's run state in the debug views' numbers (DebugViewsHost::State).
    enum State { Idle = 0, Busy = 1, Running = 2, Stopped = 3 };

    virtual ~RunControlHost() = default;
    virtual int state() const { return Idle; }
    // Whether the window's command of that name is enabled now.
    virtual bool commandEnabled(const char *name) const
    {
        Q_UNUSED(name);
        return false;
    }
    // The session's debugger, whose frames Step Out reads (null: none).
    virtual SymbolicDebuggerInterface *debugger() const { return nullptr; }
    // Whether steps go by instruction (the disassembly has the focus).
    virtual bool byInstruction() const { return false; }

    // A session of the active project, by the debug start's flags (3 start, 7 stop at the
    // entry, 11 run to main); Run To Main in a session.
    virtual void startActive(int flags) { Q_UNUSED(flags); }
    virtual void restartToMain() {}
    // The run state shown as running (before the target is told) or stopped again.
    virtual void showRunning() {}
    virtual void showStopped() {}

    // ---- The target's operations --------------------------------------------------------------
    virtual void go() {}
    virtual void step(bool into, bool byInstruction)
    {
        Q_UNUSED(into);
        Q_UNUSED(byInstruction);
    }
    // Runs until the caller's frame is back (null: no caller known). It may throw a QString.
    virtual void stepOut(Frame *caller) { Q_UNUSED(caller); }
    virtual void halt() {}
    // Auto-step ends (Break stops it too).
    virtual void endAutoStep() {}

    // ---- The caret's editor (a source or a disassembly) -----------------------------------
    // A temporary breakpoint at its line; the execution moved to its line. False when there is
    // no such editor or nothing was set; an HException for a line without code.
    virtual bool breakAtCaret() { return false; }
    virtual bool executionToCaret() { return false; }
    // The call stack's frame selected (after the execution moved).
    virtual void selectCall(int index) { Q_UNUSED(index); }

    // A failure shown in a box; a refusal told in the status bar.
    virtual void displayError(const QString &text) { Q_UNUSED(text); }
    virtual void showFailure(const QString &text) { Q_UNUSED(text); }
};

// The installed host, else one answering the defaults.
RunControlHost *runControlHost();
void setRunControlHost(RunControlHost *host);

// The commands, over the installed host. Each catches what it is told to show: none throws.
namespace runcontrol {

// Idle with Start Debugging enabled: a session starts; stopped with Continue enabled: the
// program runs on.
void go();
void continueRun();
// Running: the program halts (the stop comes with the poll that finds it). Auto-step ends.
void breakRun();
// Idle: a session starts (Step Into stops at the entry, Step Over runs to main); else a step.
void stepInto();
void stepOver();
// Runs until the caller of the current frame is back.
void stepOut();
// A temporary breakpoint at the caret's line, then the program runs on.
void runToCursor();
// The execution moves to the caret's line, and the innermost frame is selected.
void setNextStatement();
// In a session the program runs again from its start to main; idle a session starts that
// stops in main.
void runToMain();

} // namespace runcontrol

} // namespace ide::debugviews
