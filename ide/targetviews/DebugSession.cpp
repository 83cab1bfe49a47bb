#include "ide/targetviews/DebugSession.h"

#include "buildsystem/BuildSystem.h"
#include "debugger/symdbgif.h"
#include "foundation/HException.h"
#include "foundation/Release.h"
#include "foundation/Seams.h"
#include "ide/debugviews/gui/BreakpointWindow.h"
#include "ide/targetviews/TargetConnection.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "target/TargetInterface.h"
#include "target/TargetWorker.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include "target/TargetReadCache.h"

#include <QMetaObject>
#include <QTimer>

#include <set>
#include <utility>

namespace ide::targetviews {

namespace {

DebugSessionHost defaultHost;
DebugSessionHost *installedHost = nullptr;

DebugSessionHost &host()
{
    return *debugSessionHost();
}

} // namespace

DebugSessionHost *debugSessionHost()
{
    return installedHost ? installedHost : &defaultHost;
}

void setDebugSessionHost(DebugSessionHost *host)
{
    installedHost = host;
}

DRAVO_SEAM("setDebugSessionHost", "debug session host",
           "the program's stops are not shown (no stop in main, no step ends) and its output, input request and end "
           "neither: the debug terminal stays away, a program that exits leaves the session running, and a debug I/O "
           "error is not told",
           [] { return seams::derived(debugSessionHost()); });

DebugSession::DebugSession(TargetConnection &connection, TargetIOServerTerminalInterface *terminal, QObject *parent)
    : QObject(parent), m_connection(connection), m_server(std::make_unique<TargetIOServer>(this, terminal)),
      m_pollTimer(new QTimer(this))
{
    m_pollTimer->setObjectName(QStringLiteral("dravoombrel-debug-timer"));
    connect(m_pollTimer, &QTimer::timeout, this, &DebugSession::poll);
}

DebugSession::~DebugSession() = default;

bool DebugSession::onWorker() const
{
    return m_connection.worker() && m_connection.worker()->onWorkerThread();
}

void DebugSession::beginProgram(const QStringList &arguments)
{
    m_showTerminalOnOutput = true;
    m_showTerminalOnInput = true;
    TargetIOServer::init(arguments);
}

void DebugSession::setStartupBreakpoint(DebuggerBreakpoint *breakpoint, bool resume)
{
    m_startupBreakpoint = breakpoint;
    m_resumeAfterStartup = resume;
}

// ---- The debug I/O server's call-backs ------------------------------------------------------

void DebugSession::errorOccurred(const char *text)
{
    const QString message = QString::fromLocal8Bit(text);
    const bool programRun = m_programRun;
    if (onWorker()) {
        // Told once the operation has ended: the debugger is stopped then.
        QMetaObject::invokeMethod(
            this, [this, message, programRun] { tellServerError(message, programRun); }, Qt::QueuedConnection);
        return;
    }
    tellServerError(message, programRun);
}

void DebugSession::tellServerError(const QString &message, bool programRun)
{
    if (host().debugging()) {
        if (SymbolicDebuggerInterface *debugger = host().debugger())
            debugger->stop();
    } else if (programRun) {
        // The run without the debugger ends as the user's Stop ends it.
        host().stopDebugging();
    } else {
        return;
    }
    host().showError(message);
    OmbrelMessageBox::popup(OmbrelMessageBox::Critical, host().window(), QString::fromLatin1(Get_OMBREL_BRANDING()),
                            QStringLiteral("Target server error"), message, OmbrelDialog::Ok);
}

void DebugSession::debugBreakOccurred()
{
    if (onWorker()) {
        QMetaObject::invokeMethod(this, [this] { debugBreakOccurred(); }, Qt::QueuedConnection);
        return;
    }
    if (!host().debugging())
        return;
    if (SymbolicDebuggerInterface *debugger = host().debugger())
        debugger->stop();
}

void DebugSession::inputRequested()
{
    if (onWorker()) {
        m_connection.worker()->onPostingThread([this] { inputRequested(); });
        return;
    }
    if (m_showTerminalOnInput)
        host().showTerminal();
    m_showTerminalOnInput = false;
}

void DebugSession::outputUpdated()
{
    if (onWorker()) {
        m_connection.worker()->onPostingThread([this] { outputUpdated(); });
        return;
    }
    if (m_showTerminalOnOutput)
        host().showTerminal();
    m_showTerminalOnOutput = false;
}

void DebugSession::exitOccurred(int code)
{
    if (onWorker()) {
        QMetaObject::invokeMethod(this, [this, code] { exitOccurred(code); }, Qt::QueuedConnection);
        return;
    }
    if (host().debugging())
        programExited(code);
}

void DebugSession::programExited(int status)
{
    const QString text = QStringLiteral("Program exited with status %1").arg(status);
    m_swiExitBreakpoint = false;
    host().stopDebugging();
    programRunEnded(text);
}

void DebugSession::programRunEnded(const QString &line)
{
    host().showProgramEnd(line);
    host().logMessage(line);
    host().showMessage(line);
}

namespace {

// A symbol file's name as the target names it, its macros expanded in the project the target
// follows.
QString symbolFile(const TargetConnection &connection, const char *file)
{
    QString name = QString::fromLocal8Bit(file);
    if (buildSystem)
        name = buildSystem->replaceMacros(connection.syncedProject(), name, connection.syncedConfiguration());
    return name;
}

} // namespace

void DebugSession::loadSymbols(const char *file, unsigned loadAddress, const char *startupSymbol)
{
    if (onWorker()) {
        m_connection.worker()->onPostingThread([&] { loadSymbols(file, loadAddress, startupSymbol); });
        return;
    }
    SymbolicDebuggerInterface *debugger = host().debugger();
    if (!debugger || !m_connection.target())
        return;
    const QString name = symbolFile(m_connection, file);
    debugger->loadSymbols(Path(name), loadAddress);
    if (startupSymbol && *startupSymbol) {
        debugger->setStartupComplete(false);
        ExpressionContext context;
        context.file = Path(name);
        setStartupBreakpoint(debugger->setBreakpoint(context, QString::fromLocal8Bit(startupSymbol), QString(), 0, false,
                                                     false, QString(), QString()),
                             false);
    }
    // The user's breakpoints in the new symbols.
    if (BreakpointWindow *window = host().breakpointWindow())
        window->store().check();
}

void DebugSession::unloadSymbols(const char *file)
{
    if (onWorker()) {
        m_connection.worker()->onPostingThread([&] { unloadSymbols(file); });
        return;
    }
    SymbolicDebuggerInterface *debugger = host().debugger();
    if (!debugger || !m_connection.target())
        return;
    debugger->unloadSymbols(Path(symbolFile(m_connection, file)));
    debugger->clearBreakpoint(nullptr);
    // That took the semihosting exit's catch too.
    if (m_swiExitBreakpoint)
        armSemihostingExit();
    if (BreakpointWindow *window = host().breakpointWindow()) {
        const bool disassemblyToo = !environment || !environment->debuggerClearDisassemblyBreakpoint ||
                                    environment->debuggerClearDisassemblyBreakpoint->toBool();
        window->store().clearBreakpoints(disassemblyToo);
        window->store().check();
    }
}

// ---- The semihosting exit ---------------------------------------------------------------------

void DebugSession::armSemihostingExit()
{
    m_swiExitBreakpoint = false;
    SymbolicDebuggerInterface *debugger = host().debugger();
    TargetInterface *target = m_connection.target();
    if (!debugger || !semihosting::classicCore(target))
        return;
    try {
        m_swiExitBreakpoint = semihosting::catchSWIByBreakpoint(debugger, target);
    } catch (const HException &e) {
        // The program runs; only its end by a semihosting SWI goes unnoticed. (Told on the
        // window's thread: the start may run on the target worker.)
        const QString text = QStringLiteral("semihosting exit cannot be caught on this core (%1)").arg(e.message());
        const auto tell = [text] { host().logError(text); };
        if (m_connection.worker())
            m_connection.worker()->onPostingThread(tell);
        else
            tell();
    }
}

bool DebugSession::serveProgramStop(const std::optional<semihosting::Call> *known)
{
    const std::optional<semihosting::Call> call =
        known ? *known : semihosting::callAtStop(host().debugger(), m_connection.target(), m_swiExitBreakpoint);
    if (!call || !call->isExit())
        return false;
    programExited(int(call->argument));
    return true;
}

// ---- The running program ------------------------------------------------------------------

void DebugSession::startPoll()
{
    m_pollTimer->start(1);
}

void DebugSession::stopPoll()
{
    m_pollTimer->stop();
}

void DebugSession::runHalt(std::function<void()> halt)
{
    if (m_connection.operationsOffThread() && m_connection.busy())
        if (TargetInterface *target = m_connection.target())
            target->abandonSilentWaits();
    runOperation(std::move(halt));
}

void DebugSession::runOperation(std::function<void()> op, bool endSessionOnFailure)
{
    if (!m_connection.operationsOffThread()) {
        // The simulator's work is the window's own, unless the worker holds it (the reset of a
        // start or a restart, which runs its script there): then it comes after that.
        if (m_connection.busy()) {
            m_connection.whenIdle(this, [op = std::move(op)] {
                try {
                    op();
                } catch (const HException &e) {
                    host().displayError(e.message());
                }
            });
            return;
        }
        op();
        return;
    }
    // What the views read before belongs to the core as it was.
    TargetInterface *target = m_connection.target();
    op = [target, op = std::move(op)] {
        target->windowReads().clear();
        op();
    };
    m_connection.worker()->post(this, std::move(op), [this, endSessionOnFailure](const TargetWorker::Outcome &outcome) {
        if (outcome.error.isEmpty() || m_connection.requestPending())
            return;
        // A probe that went or stopped answering ends the session; any other failure of a
        // step or run is told, and the poll that follows finds where the core is (a start
        // that failed ends the session).
        if (m_connection.takeLoss())
            return;
        if (endSessionOnFailure)
            host().stopDebugging();
        host().logError(outcome.error);
        host().displayError(outcome.error);
    });
}

void DebugSession::operationFailed(const QString &message)
{
    // The user has asked for the session's end or the target's disconnection meanwhile: the
    // failure of what they gave up is not theirs to read.
    if (m_connection.requestPending())
        return;
    // A probe that went away or stopped answering: said once, in the user's words.
    if (m_connection.takeLoss())
        return;
    m_connection.connectTarget(nullptr, false, nullptr, QString());
    host().showTranscript();
    host().logError(message);
    // No command is there to catch the error (the operation ended on the worker, or the poll
    // runs from its timer), and an exception must not cross the event loop.
    host().displayError(message);
}

void DebugSession::poll()
{
    // The worker's step, run or poll is still out: its answer comes by itself. So is a stop
    // whose conditions are being decided.
    if (m_connection.busy() || m_conditionStopOut)
        return;
    SymbolicDebuggerInterface *debugger = host().debugger();
    if (m_connection.operationsOffThread()) {
        auto stopped = std::make_shared<bool>(false);
        auto undecided = std::make_shared<bool>(false);
        auto call = std::make_shared<std::optional<semihosting::Call>>();
        TargetInterface *target = m_connection.target();
        const bool swiExit = m_swiExitBreakpoint;
        // The debugger's evaluation is this thread's: a stop at conditional breakpoints comes
        // back undecided, and its conditions are evaluated here.
        if (debugger)
            debugger->setConditionsDecidedElsewhere(true);
        m_connection.worker()->post(
            this,
            [stopped, undecided, call, target, swiExit] {
                SymbolicDebuggerInterface *debugger = debugSessionHost()->debugger();
                *stopped = debugger && debugger->isStopped();
                *undecided = *stopped && debugger->stopAwaitsConditions();
                // What the stop's handling reads of the core is read here too.
                if (*stopped && !*undecided)
                    *call = semihosting::callAtStop(debugger, target, swiExit);
            },
            [this, stopped, undecided, call](const TargetWorker::Outcome &outcome) {
                if (outcome.cancelled)
                    return;
                if (!outcome.error.isEmpty()) {
                    stopPoll();
                    operationFailed(outcome.error);
                } else if (*stopped && *undecided) {
                    if (!m_connection.requestPending())
                        decideStopConditions(0);
                } else if (*stopped && !m_connection.requestPending()) {
                    m_stopCall = call;
                    serveStop();
                    m_stopCall.reset();
                }
            });
        return;
    }
    if (debugger)
        debugger->setConditionsDecidedElsewhere(false);
    try {
        if (!debugger || !debugger->isStopped())
            return;
    } catch (const HException &e) {
        stopPoll();
        operationFailed(e.message());
        return;
    }
    serveStop();
}

namespace {

// The reads the conditions wanted, made by the worker in turn; a probe that went or stopped
// answering ends them (the rest would only wait too).
std::function<void()> readsFor(TargetInterface *target, std::vector<TargetReadCache::Read> wanted)
{
    return [target, wanted = std::move(wanted)] {
        for (const TargetReadCache::Read &read : wanted) {
            target->readForWindow(read);
            if (!target->isConnected() || target->hasBeenExternallyDisconnected())
                break;
        }
    };
}

} // namespace

void DebugSession::decideStopConditions(int round)
{
    TargetInterface *target = m_connection.target();
    TargetWorker *worker = m_connection.worker();
    SymbolicDebuggerInterface *debugger = host().debugger();
    if (!debugger || !target || !worker) {
        m_conditionStopOut = false;
        return;
    }
    m_conditionStopOut = true;
    TargetReadCache &reads = target->windowReads();
    if (round == 0) {
        // The core has just stopped: nothing read before holds, and what the conditions read
        // is read by the worker for this thread, round by round (not by the views' fetch).
        reads.setWanted({});
        reads.setOwner(worker->threadId());
    }
    bool declined = false;
    try {
        declined = debugger->conditionsDeclineStop();
    } catch (const TargetReadPending &) {
        std::vector<TargetReadCache::Read> wanted = reads.takeWanted();
        if (round < 16 && !wanted.empty()) {
            worker->post(this, readsFor(target, std::move(wanted)), [this, round](const TargetWorker::Outcome &outcome) {
                if (outcome.cancelled || m_connection.requestPending() || m_connection.takeLoss()) {
                    m_conditionStopOut = false;
                    return;
                }
                if (!outcome.error.isEmpty()) {
                    m_conditionStopOut = false;
                    stopPoll();
                    operationFailed(outcome.error);
                    return;
                }
                decideStopConditions(round + 1);
            });
            return;
        }
        // A condition that never settles stops the program, as one that cannot be evaluated.
        declined = false;
    } catch (const HException &) {
        declined = false;
    }
    auto stopped = std::make_shared<bool>(false);
    auto call = std::make_shared<std::optional<semihosting::Call>>();
    const bool swiExit = m_swiExitBreakpoint;
    worker->post(
        this,
        [declined, stopped, call, target, swiExit] {
            SymbolicDebuggerInterface *debugger = debugSessionHost()->debugger();
            if (!debugger)
                return;
            target->windowReads().clear();
            *stopped = debugger->settleConditionStop(declined);
            if (*stopped)
                *call = semihosting::callAtStop(debugger, target, swiExit);
        },
        [this, stopped, call](const TargetWorker::Outcome &outcome) {
            m_conditionStopOut = false;
            if (outcome.cancelled)
                return;
            if (!outcome.error.isEmpty()) {
                stopPoll();
                operationFailed(outcome.error);
                return;
            }
            // Let go on: the views' reads are theirs again, and the poll goes on.
            if (!*stopped) {
                host().stopDeclined();
                return;
            }
            if (m_connection.requestPending())
                return;
            m_stopCall = call;
            serveStop();
            m_stopCall.reset();
        });
}

namespace {

// The breakpoints the user keeps set in the debugger, the exception classes' rows first.
void setUserBreakpoints()
{
    if (BreakpointWindow *window = host().breakpointWindow()) {
        window->store().updateExceptions();
        window->store().check();
    }
}

} // namespace

void DebugSession::serveStop()
{
    if (m_serving)
        return;
    SymbolicDebuggerInterface *debugger = host().debugger();
    if (!debugger)
        return;
    m_serving = true;
    try {
        if (!debugger->isStartupComplete()) {
            const std::set<DebuggerBreakpoint *> matched = debugger->lastMatchedBreakpoints();
            DebuggerBreakpoint *startup = m_startupBreakpoint;
            const bool hit = startup && matched.count(startup);
            const targetsession::StopDecision d =
                targetsession::stopDecision(false, hit, int(matched.size()), m_resumeAfterStartup);
            if (d.completeStartup) {
                m_startupBreakpoint = nullptr;
                if (m_connection.operationsOffThread()) {
                    // The breakpoint goes out of the core on the worker; the views follow.
                    runOperation([startup] {
                        if (SymbolicDebuggerInterface *d = debugSessionHost()->debugger()) {
                            d->clearBreakpoint(startup);
                            d->setStartupComplete(true);
                        }
                    });
                    m_connection.whenIdle(this, [] { setUserBreakpoints(); });
                } else {
                    debugger->clearBreakpoint(startup);
                    setUserBreakpoints();
                    debugger->setStartupComplete(true);
                }
            }
            if (d.resume) {
                m_serving = false;
                runOperation([] {
                    if (SymbolicDebuggerInterface *d = debugSessionHost()->debugger())
                        d->go();
                });
                return;
            }
        }
        if (serveProgramStop(m_stopCall.get())) {
            m_serving = false;
            return;
        }
        stopPoll();
        host().showStop();
    } catch (const TargetReadPending &) {
        // The stop's showing needs a read the worker has not made: it is shown again, whole,
        // once the worker has read what was wanted.
        host().stopShownInPart();
    } catch (const HException &e) {
        m_serving = false;
        stopPoll();
        operationFailed(e.message());
        return;
    }
    m_serving = false;
}

} // namespace ide::targetviews
