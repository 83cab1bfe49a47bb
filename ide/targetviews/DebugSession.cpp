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

#include <QMetaObject>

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
           "a program's output, input request and end are not shown: the debug terminal stays away, a program that "
           "exits leaves the session running, and a debug I/O error is not told",
           [] { return seams::derived(debugSessionHost()); });

DebugSession::DebugSession(TargetConnection &connection, TargetIOServerTerminalInterface *terminal, QObject *parent)
    : QObject(parent), m_connection(connection), m_server(std::make_unique<TargetIOServer>(this, terminal))
{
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
    if (onWorker()) {
        // Told once the operation has ended: the debugger is stopped then.
        QMetaObject::invokeMethod(
            this, [this, message] { errorOccurred(message.toLocal8Bit().constData()); }, Qt::QueuedConnection);
        return;
    }
    if (!host().debugging())
        return;
    if (SymbolicDebuggerInterface *debugger = host().debugger())
        debugger->stop();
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
    host().showProgramEnd(text);
    host().logMessage(text);
    host().showMessage(text);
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

} // namespace ide::targetviews
