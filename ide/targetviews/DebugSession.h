// The debugging session's own sequence, apart from the windows that show it: the debug I/O
// server and its call-backs (the debug terminal brought forward once a session, the server's
// errors and breaks, the symbols the program has loaded and unloaded), the program's end (by
// the debug I/O channel's exit or a semihosting exit, which a classic core's SWI vector is
// caught for), the poll of the running program, the run-control operations over a probe, and
// the stop the poll finds: the start-up's completion, the program's exit, else a stop the window
// shows.
//
// What the session asks of the main window (its terminal, its messages, the stop's showing, the
// breakpoints window) is a host the start-up installs (setDebugSessionHost); until then it
// answers as a program without a window would: nothing is shown and no session runs.
#pragma once

#include "debugger/arm/SemihostingExit.h"
#include "target/debugio/TargetIOServer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class BreakpointWindow;
class DebuggerBreakpoint;
class QTimer;
class QWidget;
class SymbolicDebuggerInterface;

namespace ide::targetviews {

class TargetConnection;

// What the session asks of the main window. The defaults are those of a program without one.
class DebugSessionHost
{
public:
    virtual ~DebugSessionHost() = default;
    // The window the session's boxes are shown over.
    virtual QWidget *window() const { return nullptr; }
    // The IDE's debugger (null: none).
    virtual SymbolicDebuggerInterface *debugger() const { return nullptr; }
    // Whether a session runs (the program running or stopped under the debugger).
    virtual bool debugging() const { return false; }
    // The debug terminal comes into view when it is not.
    virtual void showTerminal() {}
    // The program has ended: the line goes under its last output in the debug terminal, which
    // stays in view.
    virtual void showProgramEnd(const QString &line) { Q_UNUSED(line); }
    // Ends the session as Stop Debugging does.
    virtual void stopDebugging() {}
    // A transient status text, a status-bar error, and lines in the build log.
    virtual void showMessage(const QString &text) { Q_UNUSED(text); }
    virtual void showError(const QString &text) { Q_UNUSED(text); }
    virtual void logMessage(const QString &text) { Q_UNUSED(text); }
    virtual void logError(const QString &text) { Q_UNUSED(text); }
    // The breakpoints the user keeps (null: no window holds them).
    virtual BreakpointWindow *breakpointWindow() const { return nullptr; }
    // A failure no command is there to catch, in a box; the transcript brought into view.
    virtual void displayError(const QString &text) { Q_UNUSED(text); }
    virtual void showTranscript() {}
    // The poll found a stop that is the user's: the window shows it (its views, the debug
    // perspective, the next step of an auto-step).
    virtual void showStop() {}
    // The stop's showing ended at a read the target worker has not made yet: all of it is shown
    // again once the worker has read what was wanted.
    virtual void stopShownInPart() {}
    // A stop at conditional breakpoints whose conditions declined it: the program runs on (the
    // views read what the worker reads for them again).
    virtual void stopDeclined() {}
};

// The installed host, else one answering the defaults.
DebugSessionHost *debugSessionHost();
void setDebugSessionHost(DebugSessionHost *host);

class DebugSession : public QObject, public TargetIOServerHelperFunctions
{
public:
    // terminal: the debug terminal as the server sees it (the server writes to it until the
    // session goes, so it outlives the session).
    DebugSession(TargetConnection &connection, TargetIOServerTerminalInterface *terminal, QObject *parent = nullptr);
    ~DebugSession() override;

    // The debug I/O server the debugger serves the program's requests with.
    TargetIOServer *server() const { return m_server.get(); }

    // The program starts under the debugger: the server's streams of the last run are closed
    // and it serves these arguments; the terminal comes forward at its first output and at its
    // first input request.
    void beginProgram(const QStringList &arguments);

    // The start-up completion point: a stop there completes the start-up (resume: the program
    // goes on then rather than stopping, to the initial breakpoint when there is one; that one
    // is held until hit, so the stop here leaves it). A stop there at a breakpoint of the
    // user's too stands. Null: none.
    DebuggerBreakpoint *startupBreakpoint() const { return m_startupBreakpoint; }
    bool resumeAfterStartup() const { return m_resumeAfterStartup; }
    void setStartupBreakpoint(DebuggerBreakpoint *breakpoint, bool resume);

    // A classic core's SWI vector is caught for the program's semihosting exit (by a breakpoint
    // not among the user's, planted or waiting for a free hardware unit). Armed where the
    // program starts (on the target worker too); a failure is told in the build log and the
    // program runs on.
    void armSemihostingExit();
    bool catchesSWIExit() const { return m_swiExitBreakpoint; }
    // The session has ended: the debugger's clear has taken the catch with it, and no stop's
    // conditions are being decided.
    void ended()
    {
        m_swiExitBreakpoint = false;
        m_conditionStopOut = false;
    }
    // A stop the session serves without showing it: the program's semihosting exit ends the
    // program (true). The program's own SWI, caught only for the exit, never stops here: the
    // debugger lets the program's handler run on by itself. known: the call at the stop as the
    // worker's poll read it (null: read here).
    bool serveProgramStop(const std::optional<semihosting::Call> *known = nullptr);

    // The program has ended (its semihosting exit, or the debug I/O channel's exit): the
    // session ends, and the debug terminal stays in view with the program's last output and the
    // line "Program exited with status N", which the build log and the status bar show too.
    void programExited(int status);
    // A program runs without the debugger (the simulator serves its debug I/O channel): a
    // server error it causes (a failed assert(), a run-time error of the target library) ends
    // that run and is told as in a session, where it would otherwise go unseen.
    void setProgramRun(bool running) { m_programRun = running; }
    // A run without the debugger has ended: the line (its exit, "Program exited with status N",
    // or where it stopped) is shown as a program's end is, in the debug terminal, the build log
    // and the status bar.
    void programRunEnded(const QString &line);

    // ---- The running program ----------------------------------------------------------------
    // The poll of the running program, every millisecond while it runs (a step or a run asked
    // for starts it; a stop found, the session's end or the target's loss stops it).
    QTimer *pollTimer() const { return m_pollTimer; }
    void startPoll();
    void stopPoll();
    // Whether the program has stopped: over a probe the worker looks (with what the stop's
    // handling reads of the core), else the debugger is asked here; a stop is served.
    void poll();
    // A stop the poll found: the start-up's completion (the completion point taken out, the
    // program resumed when the start asked for it), the program's exit, else the window shows it.
    void serveStop();
    // A stop at conditional breakpoints over the worker: its conditions are evaluated on this
    // thread (the worker reading what they read, round by round), then the worker lets the
    // program go on or finishes the stop. The poll waits meanwhile.
    void decideStopConditions(int round);
    // A run-control operation on the debugger: to the worker when the target's operations go
    // there (what the views read before is dropped first), else run here. Its failure is told
    // (the build log and a box); a probe that went or stopped answering ends the session, as
    // does any failure when endSessionOnFailure.
    void runOperation(std::function<void()> op, bool endSessionOnFailure = false);
    // The user's Break: halt, in turn like runOperation, after the operation under way (the
    // running program's poll); a transfer of that operation waiting for a probe that stopped
    // answering gives up at once, so that the loss is told without its time-out.
    void runHalt(std::function<void()> halt);
    // A failure of the target's operation that no command catches: the target is disconnected
    // and the failure told, unless the user asked for the session's end or the disconnect
    // meanwhile, or the probe was lost (told once by the connection).
    void operationFailed(const QString &message);

    // TargetIOServerHelperFunctions. Each answers on the window's thread: asked on the target
    // worker, the error, the break and the exit come once the operation has ended, the rest
    // while it waits.
    void errorOccurred(const char *text) override;
    void debugBreakOccurred() override;
    void inputRequested() override;
    void outputUpdated() override;
    void exitOccurred(int code) override;
    void loadSymbols(const char *file, unsigned loadAddress, const char *startupSymbol) override;
    void unloadSymbols(const char *file) override;

private:
    bool onWorker() const;
    // The server's error, told on the window's thread; programRun: it came during a run without
    // the debugger.
    void tellServerError(const QString &message, bool programRun);

    TargetConnection &m_connection;
    std::unique_ptr<TargetIOServer> m_server;
    bool m_showTerminalOnOutput = false;
    bool m_showTerminalOnInput = false;
    bool m_programRun = false;
    DebuggerBreakpoint *m_startupBreakpoint = nullptr;
    bool m_resumeAfterStartup = false;
    bool m_swiExitBreakpoint = false;
    QTimer *m_pollTimer = nullptr;
    // A stop is being served (its showing may run the event loop, and a poll with it).
    bool m_serving = false;
    // A stop's conditions are being decided.
    bool m_conditionStopOut = false;
    // The semihosting call at the stop, found by the worker's poll (null: read here).
    std::shared_ptr<std::optional<semihosting::Call>> m_stopCall;
};

} // namespace ide::targetviews
