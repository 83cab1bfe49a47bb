// The IDE's connection to its target: the current target interface (the targets window keeps
// the interfaces), connecting and disconnecting it, the worker that runs its operations off the
// window's thread, the poll that notices a connection lost from outside (a probe unplugged or
// no longer answering), the project its settings were last synchronised with, and the facts the
// command enabling reads of it. What the connection asks of the main window (the debugging
// session, the messages, the views that follow the target) is a host the start-up installs
// (setTargetConnectionHost); until then it answers as a program without a window would: a
// connection is made and told to nobody.
#pragma once

#include "ide/targetviews/core/TargetSession.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ProjectElement;
class QTimer;
class QWidget;
class TargetInterface;
class TargetWorker;

namespace ide::targetviews {

// What the connection asks of the main window. The defaults are those of a program without one.
class TargetConnectionHost
{
public:
    virtual ~TargetConnectionHost() = default;
    // The window the connection's questions are asked over (null: none is asked).
    virtual QWidget *window() const { return nullptr; }
    // Whether a debugging session runs (the program running or stopped under the debugger).
    virtual bool debugging() const { return false; }
    // Before a user's (dis)connection while a session runs: asks to stop it and stops it; false
    // when the user keeps it.
    virtual bool agreeToStopDebugging() { return true; }
    // Before a (dis)connection nobody asked for, or a loss: the session's poll stops and a
    // running session ends without asking.
    virtual void stopSessionPoll() {}
    virtual void endSession() {}
    // Before the current target changes: what holds the target's objects lets them go (the
    // script console's context).
    virtual void targetChanging() {}
    // After a connect, a disconnect or a failed connect: the views follow the current target
    // (null: none), and the debugger works on it.
    virtual void targetChanged(TargetInterface *target) { Q_UNUSED(target); }
    // A connect went to the worker with the target current: the commands that cancel it (the
    // Disconnects) follow.
    virtual void connectStarted(TargetInterface *target) { Q_UNUSED(target); }
    // The target was disconnected (its JTAG chain's rows go).
    virtual void targetDisconnected(TargetInterface *target) { Q_UNUSED(target); }
    // No target is current any more, whether it disconnected or failed to (the counter's
    // field, the views).
    virtual void targetReleased() {}
    // A transient status text, a failed user command's error, an error in the status bar alone
    // (and the status bar's text taken away), and an error in the build log.
    virtual void showMessage(const QString &text) { Q_UNUSED(text); }
    virtual void showError(const QString &text) { Q_UNUSED(text); }
    virtual void clearMessage() {}
    virtual void displayError(const QString &text) { Q_UNUSED(text); }
    virtual void logError(const QString &text) { Q_UNUSED(text); }
    // Whether a script runs now (the loss poll waits for it: the script owns the target).
    virtual bool scriptRunning() const { return false; }
    // The environment's "identify the target on connect" setting.
    virtual bool identifyOnConnect() const { return false; }
    // The targets window's target of that name (the remembered one, the simulator offered when
    // none is connected), or null.
    virtual TargetInterface *targetByName(const QString &name) const
    {
        Q_UNUSED(name);
        return nullptr;
    }
    // The session's part of the facts (the interrupt enables the debugger reads), added when the
    // target is connected.
    virtual void addSessionFacts(targetsession::TargetFacts &facts) const { Q_UNUSED(facts); }
};

// The installed host, else one answering the defaults.
TargetConnectionHost *targetConnectionHost();
void setTargetConnectionHost(TargetConnectionHost *host);

class TargetConnection : public QObject
{
public:
    explicit TargetConnection(QObject *parent = nullptr);
    // An operation the worker has under way ends first (its transfers fail at once).
    ~TargetConnection() override;
    // The same before the owner lets go of what the worker's operations reach: the worker
    // goes, and no target is current.
    void shutDown();

    TargetInterface *target() const { return m_target; }
    // Replaces the pointer and nothing else (the JTAG chain explorer's current target).
    void setTarget(TargetInterface *target) { m_target = target; }

    // Makes the target current and connects it; null only disconnects. interactive: a user
    // asked, so a running session is stopped only if the user agrees and failures are shown.
    // While the worker has an operation out on the current target, its transfers are cancelled
    // and the request is made once it is back.
    void connectTarget(TargetInterface *target, bool interactive, ProjectElement *project, const QString &configuration);
    void disconnectTarget();
    // The same for a user's connect, whose probe work (opening the probe, identifying the core,
    // the connect script) the worker does when the target's operations go there: the window
    // shows "Connecting..." and answers meanwhile, and the outcome (connected, or the failure
    // told once) is applied on the window's thread. A disconnect or the connection's end while
    // it waits cancels it. Other targets connect as connectTarget does. then, when given, is
    // called on the window's thread once the outcome is applied, with whether the target is now
    // connected and current (false when the connect failed, was cancelled or was overtaken by
    // another request); never after the connection has shut down.
    void connectTargetOffThread(TargetInterface *target, ProjectElement *project, const QString &configuration,
                                std::function<void(bool connected)> then = {});
    // Whether a connect is out on the worker (the target is current, not yet connected).
    bool connecting() const { return m_connecting; }

    // The worker that runs the target's operations off the window's thread.
    TargetWorker *worker() const { return m_worker.get(); }
    // The worker's handle, for those who follow it while it is there (the debug terminal).
    const std::unique_ptr<TargetWorker> &workerHandle() const { return m_worker; }
    // Whether the worker has an operation out (it owns the target and the debugger meanwhile).
    bool busy() const;
    // Runs fn once the worker has no operation outstanding (at once when it has none).
    void whenIdle(QObject *context, std::function<void()> fn);
    // Whether the current target's operations go to the worker (a target over a probe; the
    // simulator answers at once and runs its program in slices on the window's thread).
    bool operationsOffThread() const;
    // A (dis)connection or a session's end waits for the worker's operation to come back.
    bool requestPending() const { return m_requestPending; }
    void setRequestPending(bool pending) { m_requestPending = pending; }

    // The loss poll, every second while a target that can be disconnected from outside is
    // connected: a target lost is told (takeLoss).
    QTimer *lossTimer() const { return m_lossTimer; }
    void pollLoss();
    // When the connection has gone: ends the session, disconnects the target, tells the user
    // once and offers to connect again; true. Otherwise false.
    bool takeLoss();

    // The project and configuration the target's settings were last synchronised with (macros
    // in the target's symbol files expand in them); sync makes the target follow them.
    void syncWithProject(ProjectElement *project, const QString &configuration);
    ProjectElement *syncedProject() const { return m_syncedProject; }
    QString syncedConfiguration() const { return m_syncedConfiguration; }

    // The current target's name and capabilities, or the remembered ones of the last connected
    // target when none is held (the session stores them).
    QString autoConnectTarget() const;
    void setAutoConnectTarget(const QString &name) { m_autoConnectTarget = name; }
    uint autoConnectCapabilities() const;
    void setAutoConnectCapabilities(uint bits) { m_autoConnectCapabilities = bits; }
    // The remembered target's name alone (empty: none).
    QString rememberedTarget() const { return m_autoConnectTarget; }
    // The remembered target as the targets window lists it (null: none remembered, or no
    // longer listed), which a start connects when no target is current.
    TargetInterface *rememberedInterface() const;
    // No target is current and none is remembered: says so and how to connect one (the status
    // bar and a box) and offers the ARM Simulator; the simulator when the user takes it, else
    // null (no window to ask over: null).
    TargetInterface *offerSimulator();

    // What the command rules read: while the worker owns the target, as it was when last asked.
    targetsession::TargetFacts facts() const;
    bool canReset() const;
    // Tests give the facts directly (empty: from the current target).
    void setFactsSource(std::function<targetsession::TargetFacts()> source) { m_factsSource = std::move(source); }

private:
    void lost(const QString &reason);
    // The end of a connect made on the worker, on the window's thread: whether the target is
    // connected and current.
    bool connected(TargetInterface *target, const QString &error);
    // The target's name and capabilities remembered, and the views told of the current target.
    void settled();

    TargetInterface *m_target = nullptr;
    std::unique_ptr<TargetWorker> m_worker;
    QTimer *m_lossTimer = nullptr;
    bool m_polling = false;
    bool m_requestPending = false;
    bool m_connecting = false;
    ProjectElement *m_syncedProject = nullptr;
    QString m_syncedConfiguration;
    QString m_autoConnectTarget;
    uint m_autoConnectCapabilities = 0;
    mutable targetsession::TargetFacts m_lastFacts;
    std::function<targetsession::TargetFacts()> m_factsSource;
};

} // namespace ide::targetviews
