// What the views and the targets window ask of the connected target, apart from the window that
// shows it: over a probe the target's worker owns the connection, so
// - while a session is stopped the views read only what the worker read for them: a read not
//   made yet shows "reading...", the worker makes it (with every other one wanted meanwhile) and
//   the views are shown again, round after round up to a bound;
// - while the program runs a view's look is one operation of the worker at a time, and the views
//   hear when its reads are in;
// - a view's change is worked out on the window's thread from what the worker read (again after
//   the reads it needs) and its writes wait in turn on the worker;
// - an operation (a breakpoint taken out, a debug unit's registers, the Targets window's Reset)
//   goes to the worker in turn, with its failure told and a lost probe told once;
// - what needs the target while the worker holds it waits until it is back.
// The simulator answers at once (its work is the window's own), unless the worker holds it for a
// reset script: then what needs it waits too.
//
// What it asks of the main window (its run state, the views shown again, the status bar's Stop,
// the messages) is a host the start-up installs (setTargetAccessHost); until then it answers as a
// program without a window would: no session, so the views' reads are never made.
#pragma once

#include <QObject>
#include <QString>

#include "target/TargetWorker.h"

#include <functional>
#include <memory>

class TargetInterface;

namespace ide::targetviews {

class DebugSession;
class TargetConnection;

// What the target's access asks of the main window. The defaults are those of a program without
// one.
class TargetAccessHost
{
public:
    virtual ~TargetAccessHost() = default;
    // The window's run state: the program running or stopped under the debugger.
    virtual bool running() const { return false; }
    virtual bool stopped() const { return false; }
    // The stopped program's views are shown again from what the worker read; whole: the stop
    // itself is shown again (its showing ended at a read not made yet).
    virtual void showStoppedViews(bool whole) { Q_UNUSED(whole); }
    // The reads of a look at the running program are in.
    virtual void runningReadsIn() {}
    // The status bar's Stop for an operation under way.
    virtual void showOperationCancel(bool shown) { Q_UNUSED(shown); }
    // The commands' enabling and the targets window follow the worker's operation.
    virtual void updateCommands() {}
    virtual void refreshTargetViews() {}
    // A status-bar error, a line in the build log, and a box.
    virtual void showError(const QString &text) { Q_UNUSED(text); }
    virtual void logError(const QString &text) { Q_UNUSED(text); }
    virtual void displayError(const QString &text) { Q_UNUSED(text); }
};

// The installed host, else one answering the defaults.
TargetAccessHost *targetAccessHost();
void setTargetAccessHost(TargetAccessHost *host);

class TargetAccess : public QObject
{
public:
    TargetAccess(TargetConnection &connection, DebugSession &session, QObject *parent = nullptr);
    ~TargetAccess() override;

    // Whether the worker has an operation out (it owns the target and the debugger meanwhile).
    bool busy() const;
    // Whether the current target's operations go to the worker (a target over a probe).
    bool offThread() const;
    // True (and the status bar says why) while an operation is out: a new download, verify or
    // command waits for it.
    bool refuseWhileBusy();
    // Runs fn once the worker has no operation outstanding (at once when it has none).
    void whenIdle(std::function<void()> fn);
    // Runs fn once the target is the window's own again: once the worker is idle, unless context
    // has gone (at once without a worker, while context lives).
    void whenOwnedHere(QObject *context, std::function<void()> fn);
    // The status bar's Stop: the worker's operation under way is asked to end.
    void askToStop();

    // A command of the Targets window on the connected target (its Reset): on the worker, with
    // the status bar's Stop, its failure told (the build log and a box); refused while the worker
    // is busy. At once without a worker or a target.
    void runCommand(const std::function<void()> &work);
    // A command's operation on the target (a verify of the load files): over a probe on the
    // worker in turn, with the status bar's Stop, its failure told as a command's is; else at
    // once (what it throws passes on).
    void runOperation(std::function<void()> work);
    // A long operation that reports as it goes (a STAPL program's run): over a probe, work runs
    // on the worker in turn with the status bar's Stop (it looks at the worker's stopAsked to
    // end), refused while the worker is busy (false, the status bar says why); done follows here
    // however it ended, its failure told as a command's is. Without a worker nothing is done and
    // whereHere is set: the caller runs it itself.
    bool postOperation(std::function<void(TargetWorker &)> work, std::function<void()> done, bool &whereHere);
    // A change a view makes to the stopped target. Over a probe it is worked out here from what
    // the worker read (again after the reads it needs, a few rounds at most) and its writes are
    // made by the worker in turn; then the views are shown again, or the failure is given to
    // failed (without it, shown in the status bar); a lost probe is told once by the connection.
    // The simulator's is made at once (after the worker's hold of it).
    void changeTarget(std::function<void()> change, std::function<void(const QString &)> failed);
    // An operation that evaluates nothing (a breakpoint taken out of the core): at once, or over
    // a probe on the worker in turn, what the views read before dropped; its failure is shown.
    void runOnTarget(std::function<void()> op);
    // A view's read or write beside the debugger: over a probe op runs on the worker in turn and
    // done follows here with op's failure (empty too when the session is ending meanwhile),
    // unless context has gone, the probe was lost or the target is being disconnected. Else both
    // at once (after the worker's hold of the simulator).
    void access(QObject *context, std::function<void()> op, std::function<void(const QString &)> done);

    // ---- The views' reads over a probe ----------------------------------------------------
    // A stop is being shown: its rounds of reads count from none, and over a probe the views
    // read what the worker read for them.
    void stopShown();
    // The stop's showing ended at a read not made yet: all of it is shown again after the fetch.
    void stopShownInPart() { m_stopShownInPart = true; }
    // A stop that conditional breakpoints declined: the program runs on, and the views read what
    // the worker reads for them again.
    void stopDeclined();
    // The session has ended: every thread reads the target directly again.
    void sessionEnded() { ownReads(false); }
    // A view's look at the running program: what the views read before is forgotten and the
    // reads they ask for go to the worker as one operation; false while the last look is out.
    bool beginRunningReads();
    // The reads the views want, made by the worker (called once the window's event loop is back
    // after a view asked); what is wanted of a stop that is over is dropped.
    void fetchReads();

private:
    enum class Asked { Running, Stopped };
    struct Change;
    // The failure of a command's operation on the worker, told unless the user asked for the
    // session's end or the disconnect meanwhile, or the probe was lost (told once by the
    // connection).
    void tellFailure(const TargetWorker::Outcome &outcome);
    // Sets the owner of the target's read cache: the worker (on) or none.
    void ownReads(bool on);
    void fetchRunningReads();
    // Whether what the worker read for the views (its failure: error) still serves the session
    // in the state it was asked in; a lost probe is told once, a failed read as the session's
    // failure.
    bool readsStand(const QString &error, Asked asked);
    bool inState(Asked asked) const;
    void tryChange(std::shared_ptr<Change> asked);
    TargetInterface *target() const;
    TargetWorker *worker() const;

    TargetConnection &m_connection;
    DebugSession &m_session;
    // A fetch asked for once the worker is idle, not begun yet.
    bool m_fetchAsked = false;
    // Rounds of fetches since the stop was shown.
    int m_stopRounds = 0;
    bool m_stopShownInPart = false;
    // A look at the running program is out on the worker; rounds made for the same look.
    bool m_runningOut = false;
    int m_runningRounds = 0;
};

} // namespace ide::targetviews
