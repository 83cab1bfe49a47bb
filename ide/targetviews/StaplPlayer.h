// The STAPL player in the IDE: where a run reports, the pane "STAPL Script" of the output window
// (a build log with the player's diagnostic parser, made at the first run and kept; each run
// clears it), and the target a run drives, the main window's current one.
//
// Over a probe the run is an operation of the target's worker: the window goes on answering
// while a program loops or a scan waits on the probe, what the run reports reaches the pane
// through the window's event queue, and the status bar's Stop (or a disconnect) ends the program
// at its next statement with "Execution cancelled". A run asked for while the worker is busy is
// refused as other target operations are; one asked for while a run is out is refused with a
// message in the status bar.
//
// What the player asks of the main window (the pane added to the output window and shown, the
// current target) is a host the start-up installs with the player's hooks (installStaplPlayer);
// until then a run reports nowhere a user sees and finds no target.
#pragma once

#include "target/stapl/STAPLLog.h"

#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>

class BuildLog;
class ServiceScope;
class TargetInterface;
class TargetWorker;

namespace ide::targetviews {

class StaplPlayerHost
{
public:
    virtual ~StaplPlayerHost() = default;
    // The log added to the output window under the caption (its locate and messages reaching the
    // window), the output window switched to it and shown.
    virtual void addLogPane(BuildLog *log, const QString &caption)
    {
        Q_UNUSED(log);
        Q_UNUSED(caption);
    }
    // The target a run drives (null: none).
    virtual TargetInterface *currentTarget() const { return nullptr; }

    enum class Handed {
        Here,    // the current target has no worker: the caller runs the work itself
        Refused, // the worker is busy (the user was told why)
        Posted,  // work runs on the worker in turn, then done here however it ended
    };
    // Hands work to the current target's worker as one of its operations, with the status bar's
    // Stop; done follows on this thread once work has ended (never after the worker is gone).
    virtual Handed toTargetWorker(std::function<void(TargetWorker &)> work, std::function<void()> done)
    {
        Q_UNUSED(work);
        Q_UNUSED(done);
        return Handed::Here;
    }
    // A line in the status bar (a run refused).
    virtual void showStatus(const QString &text) { Q_UNUSED(text); }
};

// The installed host, else one answering the defaults.
StaplPlayerHost *staplPlayerHost();
void setStaplPlayerHost(StaplPlayerHost *host);

// The player's log over a build log pane, made at its first use (a run's first call).
class StaplLogPane : public STAPLLog
{
public:
    StaplLogPane();
    ~StaplLogPane() override;

    void clear() override;
    void beginGroup(const QString &text, int flags) override;
    void endGroup(const QString &text) override;
    void processOutput(const QString &line, bool fromStandardError) override;
    void addMessage(const QString &text) override;
    void addMessage(const QString &text, int kind) override;
    void addError(const QString &text) override;
    int errors() const override;
    bool checkCancelled() override;

    // The pane's log (null before the first run).
    BuildLog *log() const { return m_log; }

    // The pane made (and shown) now, on the window's thread, before a run on a worker.
    void makePane() { pane(); }
    // A run on worker begins (on its thread): what it reports from the worker's
    // thread is handed to this thread in order, and the worker's stop cancels it. Null: the
    // run is this thread's own.
    void beginRun(TargetWorker *worker);
    void endRun() { beginRun(nullptr); }

private:
    BuildLog &pane();
    // fn on the pane's log, here at once, or from the worker's thread through the event queue
    // (dropped when the pane has gone meanwhile).
    void onPane(std::function<void(BuildLog &)> fn);
    // The output window adopts it; a log no window took is the pane's own.
    QPointer<BuildLog> m_log;
    std::atomic<TargetWorker *> m_worker{nullptr};
    // The run's errors, counted where they are reported (the worker's thread asks).
    std::atomic<int> m_errors{0};
    STAPLDiagnosticParser m_counter;
};

// The script command's run of an open document (its canonical path and text): false when the
// path names no STAPL program (the text is the script engine's); else the program runs in the
// player, over a probe on the target's worker, and true.
bool runStaplScript(const QString &canonicalPath, const QString &text);
// Whether a run is out on a worker.
bool staplRunOut();

// The player reports to the pane and drives the host's current target, for the scope's life.
void installStaplPlayer(ServiceScope &scope);

} // namespace ide::targetviews
