// The IDE's answers to the target layer: a target's progress, messages and task groups go to
// the build log, its questions to a message box over the main window, its expressions and
// instructions to the debugger, its scripts to the script system. A call made on the target
// worker is handed to the window's thread: messages and task groups without waiting, questions
// while the worker's operation waits; a script made there runs there, in an engine of its own
// (WorkerScriptRun). What they ask
// of the main window is a host the start-up installs (setTargetCallbacksHost); until then they
// answer as a program without a window would (nothing logged, nothing cancelled).
#pragma once

#include "target/TargetInterfaceHelperFunctions.h"

#include <functional>

class BuildLogItem;
class QWidget;
class ScriptSystem;
class SymbolicDebuggerInterface;
class TargetInterface;
class TargetWorker;

namespace ide::targetviews {

// What the call-backs ask of the main window. The defaults are those of a program without one:
// no worker, no window, nothing cancelled, errors only in the build log.
class TargetCallbacksHost
{
public:
    virtual ~TargetCallbacksHost() = default;
    // The worker that runs the target's operations off the window's thread (null: none).
    virtual TargetWorker *targetWorker() const { return nullptr; }
    // The window the target's questions are asked over.
    virtual QWidget *window() const { return nullptr; }
    // A target's error shown as the window shows a failed command's.
    virtual void displayError(const QString &text) { Q_UNUSED(text); }
    // Whether the user cancelled the operation under way.
    virtual bool operationCancelled() const { return false; }
    // The environment's "differential download" setting.
    virtual bool differentialDownloadEnabled() const { return false; }
    // The IDE's symbolic debugger (null: none).
    virtual SymbolicDebuggerInterface *debugger() const { return nullptr; }
    // What a target script run on the worker gets besides the standard objects: the target of
    // its "TargetInterface" and the directories of its load path after the installation's bin.
    // Asked on the worker while it runs an operation of that target (which stays connected
    // until the operation is back).
    virtual TargetInterface *scriptTarget() const { return nullptr; }
    virtual QStringList scriptLoadPaths() const { return {}; }
    // The window's script system, which runs a target's scripts on the window's thread (null:
    // such a script cannot run).
    virtual ScriptSystem *scriptSystem() const { return nullptr; }
};

// The installed host, else one answering the defaults.
TargetCallbacksHost *targetCallbacksHost();
void setTargetCallbacksHost(TargetCallbacksHost *host);

class TargetCallbacks final : public TargetInterfaceHelperFunctions
{
public:
    void progress(int done, int total, const char *what, const char *units, bool flag) override;
    void message(const QString &text) override;
    void error(const QString &text) override;
    bool query(const QString &question) override;
    void message(const QString &text, int flags) override;
    void success(const QString &text) override;
    void beginGroup(const QString &title, int flags) override;
    void endGroup(const QString &text) override;
    // The reason as an error line of the group (its task shows the red cross and opens on the
    // error), then the group closed; the error box is the failed command's.
    void failGroup(const QString &reason) override;
    bool checkCancelled() override;
    bool differentialDownloadEnabled() override;
    bool debugStartupComplete() const override;
    unsigned evaluateExpression(const QString &text) override;
    bool getInstruction(unsigned address, bool flag, unsigned &instruction) override;
    void updateUI() override;
    unsigned updateUICallsToSkip() override;
    bool executeJavaScript(const QString &text) override;
    QStringList executeJavaScriptWithResult(const QString &text) override;
    // On the worker fn runs on the window's thread while the worker waits.
    bool onPropertiesThread(const std::function<void()> &fn) override;

    // The task group the target opened and has not closed (null: none).
    BuildLogItem *logGroup() const { return m_logGroup; }

    // What a run without the debugger serves between the simulator's turns on the worker (the
    // program's debug I/O channel): set and cleared there by that operation.
    void setServeWhileRunning(std::function<void()> serve) { m_serveWhileRunning = std::move(serve); }

private:
    BuildLogItem *m_logGroup = nullptr;
    std::function<void()> m_serveWhileRunning;
};

// The program's call-backs, given to every target its factory makes (never null: a target made
// before the host is installed reports to the same object).
TargetCallbacks *targetCallbacks();

} // namespace ide::targetviews
