#include "ide/targetviews/TargetCallbacks.h"

#include "ide/targetviews/WorkerScriptRun.h"

#include "buildsystem/gui/BuildLog.h"
#include "buildsystem/gui/BuildLogItem.h"
#include "debugger/symdbgif.h"
#include "foundation/HException.h"
#include "foundation/Release.h"
#include "foundation/Seams.h"
#include "script/gui/ScriptSystem.h"
#include "target/TargetReadCache.h"
#include "target/TargetWorker.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/docking/output/BuildLogInterface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>

namespace ide::targetviews {

namespace {

TargetCallbacksHost defaultHost;
TargetCallbacksHost *installedHost = nullptr;
TargetCallbacks callbacks;

TargetCallbacksHost *host()
{
    return targetCallbacksHost();
}

// The build log, while there is a window that shows it.
BuildLogInterface *theBuildLog()
{
    return host()->window() ? dynamic_cast<BuildLogInterface *>(::buildLog) : nullptr;
}

TargetWorker *worker()
{
    return host()->targetWorker();
}

bool onWorker()
{
    TargetWorker *w = worker();
    return w && w->onWorkerThread();
}

// What a script run on the worker gets: the host's target and load path, and the operation's
// Cancel, asked on the window's thread.
WorkerScriptSetting workerScriptSetting()
{
    WorkerScriptSetting setting;
    setting.target = host()->scriptTarget();
    setting.loadPaths = host()->scriptLoadPaths();
    setting.cancelled = [] { return host()->operationCancelled(); };
    return setting;
}

// The simulator's calls of updateUI (those it skips counted as made) and the last time the
// event loop ran from one.
unsigned uiCalls = 0;
QElapsedTimer uiEventsRun;

} // namespace

TargetCallbacksHost *targetCallbacksHost()
{
    return installedHost ? installedHost : &defaultHost;
}

void setTargetCallbacksHost(TargetCallbacksHost *host)
{
    installedHost = host;
}

TargetCallbacks *targetCallbacks()
{
    return &callbacks;
}

// The seam this file defines, for the start-up's wiring report.
DRAVO_SEAM("setTargetCallbacksHost", "target side hosts",
           "no target has call-backs: a download, verify or erase shows no task, asks nothing and cannot be "
           "cancelled",
           [] { return seams::derived(targetCallbacksHost()); });

void TargetCallbacks::progress(int done, int total, const char *, const char *, bool)
{
    if (onWorker()) {
        worker()->toPostingThread([this, done, total] { progress(done, total, nullptr, nullptr, false); });
        return;
    }
    // The task card of the operation's group shows it: its bar, "done of total" and the time
    // remaining while it runs. A first report (a total) starts the count again.
    BuildLogInterface *log = theBuildLog();
    if (!log || !m_logGroup)
        return;
    if (total >= 0)
        log->setTotalSteps(m_logGroup, total);
    log->setProgress(m_logGroup, done);
}

void TargetCallbacks::message(const QString &text)
{
    if (onWorker()) {
        worker()->toPostingThread([this, text] { message(text); });
        return;
    }
    BuildLogInterface *log = theBuildLog();
    if (!log)
        return;
    // Outside any task (a stop, run or attach script's "Executing ..." line) the message is a
    // task card of its own that is over as soon as it is told: it must not show as running.
    if (BuildLogItem *item = log->addMessage(text); item && !item->parent())
        item->markCompleted();
}

void TargetCallbacks::error(const QString &text)
{
    if (onWorker()) {
        worker()->toPostingThread([this, text] { error(text); });
        return;
    }
    if (BuildLogInterface *log = theBuildLog())
        log->addError(text);
    host()->displayError(text);
}

bool TargetCallbacks::query(const QString &question)
{
    if (onWorker())
        return worker()->onPostingThread<bool>([&] { return query(question); }, false);
    return OmbrelMessageBox::popup(OmbrelMessageBox::Question, host()->window(), QString::fromLatin1(Get_OMBREL_NAME()),
                                   QStringLiteral("Target system query"), question,
                                   OmbrelDialog::Yes | OmbrelDialog::Default, OmbrelDialog::No) == OmbrelDialog::Yes;
}

void TargetCallbacks::message(const QString &text, int)
{
    message(text);
}

void TargetCallbacks::success(const QString &) {}

void TargetCallbacks::beginGroup(const QString &title, int flags)
{
    if (onWorker()) {
        worker()->toPostingThread([this, title, flags] { beginGroup(title, flags); });
        return;
    }
    if (BuildLogInterface *log = theBuildLog())
        m_logGroup = log->beginGroup(title, flags);
}

void TargetCallbacks::endGroup(const QString &text)
{
    if (onWorker()) {
        worker()->toPostingThread([this, text] { endGroup(text); });
        return;
    }
    if (BuildLogInterface *log = theBuildLog())
        log->endGroup(text);
    m_logGroup = nullptr;
}

void TargetCallbacks::failGroup(const QString &reason)
{
    if (onWorker()) {
        worker()->toPostingThread([this, reason] { failGroup(reason); });
        return;
    }
    if (BuildLogInterface *log = theBuildLog()) {
        log->addError(reason);
        // The failed task opens on its error line, so the task list shows why it failed.
        if (m_logGroup)
            m_logGroup->setOpen(true);
        log->endGroup(QString());
    }
    m_logGroup = nullptr;
}

bool TargetCallbacks::checkCancelled()
{
    if (onWorker())
        return worker()->onPostingThread<bool>([&] { return checkCancelled(); }, true);
    return host()->operationCancelled();
}

bool TargetCallbacks::differentialDownloadEnabled()
{
    return host()->differentialDownloadEnabled();
}

bool TargetCallbacks::debugStartupComplete() const
{
    SymbolicDebuggerInterface *debugger = host()->debugger();
    return debugger && debugger->isStartupComplete();
}

unsigned TargetCallbacks::evaluateExpression(const QString &text)
{
    if (onWorker())
        return worker()->onPostingThread<unsigned>([&] { return evaluateExpression(text); }, 0u);
    SymbolicDebuggerInterface *debugger = host()->debugger();
    if (!debugger)
        return 0;
    try {
        ExpressionType value;
        if (!debugger->evaluateExpression(ExpressionContext{}, text, value))
            return 0;
        return unsigned(value.getUInteger());
    } catch (...) {
        return 0;
    }
}

bool TargetCallbacks::getInstruction(unsigned address, bool flag, unsigned &instruction)
{
    if (onWorker())
        return worker()->onPostingThread<bool>([&] { return getInstruction(address, flag, instruction); }, false);
    SymbolicDebuggerInterface *debugger = host()->debugger();
    return debugger && debugger->getInstruction(address, flag, instruction);
}

void TargetCallbacks::updateUI()
{
    // On the target worker the window's thread is live by itself. A program the simulator
    // runs there until it stops (a run without the debugger) ends when the window asks the
    // worker's operation to (the status bar's Stop, Stop Debugging, a disconnect): the run
    // leaves between two instructions as a cancelled operation.
    if (onWorker()) {
        if (worker()->stopAsked())
            throw OmbrelCancelException();
        if (m_serveWhileRunning)
            m_serveWhileRunning();
        return;
    }
    // The simulator calls this every few hundred instructions: the event loop runs at most
    // once a millisecond, as often as the debug timer can fire, so that the window stays live
    // without the event loop costing more than the simulation. The clock itself is read every
    // 8th call (a few thousand instructions, microseconds apart); the others return at once.
    if (uiEventsRun.isValid() && ((++uiCalls & 7) != 0 || uiEventsRun.nsecsElapsed() < 1000000))
        return;
    uiEventsRun.start();
    qApp->processEvents();
}

unsigned TargetCallbacks::updateUICallsToSkip()
{
    // The calls before the next one that reads the clock.
    const unsigned skip = 7 - (uiCalls & 7);
    uiCalls += skip;
    return skip;
}

bool TargetCallbacks::executeJavaScript(const QString &text)
{
    if (onWorker()) {
        // On the worker the script has an engine of its own, and its target calls wait on the
        // probe here, not in the window.
        runScriptOnWorker(*worker(), workerScriptSetting(), text);
        return true;
    }
    ScriptSystem *const scripts = host()->scriptSystem();
    if (!scripts)
        throw HException("No script engine is available to run the target script");
    // No message box of the script system's own: the script's error fails the target operation
    // that ran it, whose caller reports it (the task list and the command's error).
    // A target script reads the target itself (the worker that may own it waits for it).
    TargetReadCache::DirectReads direct;
    QString failure;
    if (!scripts->executeReporting(text, failure))
        throw HException(failure);
    return true;
}

QStringList TargetCallbacks::executeJavaScriptWithResult(const QString &text)
{
    if (onWorker())
        return runScriptOnWorker(*worker(), workerScriptSetting(), text);
    TargetReadCache::DirectReads direct;
    ScriptSystem *const scripts = host()->scriptSystem();
    return scripts ? scripts->executeWithResult(text, false) : QStringList();
}

bool TargetCallbacks::onPropertiesThread(const std::function<void()> &fn)
{
    if (!onWorker()) {
        fn();
        return true;
    }
    return worker()->onPostingThread<bool>([&] {
        fn();
        return true;
    }, false);
}

} // namespace ide::targetviews
