// The target side of the main window: the current target interface, connecting and
// disconnecting it, noticing a connection lost from outside, and the answers to the call-backs
// of the target layer and of the debug I/O server.
#include "ide/mainwindow/OmbrelWindow.h"

#include "foundation/Seams.h"
#include "ui/docking/commands/Actions.h"

#include "buildsystem/BuildSystem.h"
#include "buildsystem/gui/BuildLogItem.h"
#include "debugger/symdbgif.h"
#include "foundation/HException.h"
#include "foundation/MacroSystem.h"
#include "foundation/Release.h"
#include "ide/debugviews/gui/BreakpointWindow.h"
#include "ide/explorer/gui/PropertiesWindow.h"
#include "ide/forth/ScriptWindow.h"
#include "foundation/images/ImageGetters.h"
#include "ide/mainwindow/DravoOmbrelProjectWindow.h"
#include "ide/mainwindow/core/DravoOmbrelEnvironmentSettings.h"
#include "ide/targetviews/core/TargetSession.h"
#include "ide/targetviews/TargetWindow.h"
#include "ide/targetviews/core/TargetWindowHost.h"
#include "project/ProjectSystem.h"
#include "script/ESContext.h"
#include "script/gui/ScriptSystem.h"
#include "script/gui/ScriptSystemHost.h"
#include "target/TargetInterface.h"
#include "target/TargetInterfaceFactory.h"
#include "target/gui/TargetIOServerTerminal.h"
#include "target/gui/WindowThreadTerminal.h"
#include "target/TargetWorker.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "buildsystem/gui/BuildLog.h"
#include "ui/docking/output/BuildLogInterface.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/TextIconLabel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>

SymbolicDebuggerInterface *debugger = nullptr;
TargetInterfaceFactory *(*DravoOmbrelWindow::targetFactorySource)() = nullptr;

namespace {

BuildLogInterface *theBuildLog()
{
    return ombrelWindow ? dynamic_cast<BuildLogInterface *>(::buildLog) : nullptr;
}

// What the target layer calls while it works: the event loop runs, at most every 30 ms, so
// the window repaints and the Cancel button answers.
void progressing()
{
    // On the target worker the window's thread answers by itself.
    if (QThread::currentThread() != qApp->thread())
        return;
    static QElapsedTimer last;
    if (last.isValid() && last.elapsed() < 30)
        return;
    last.start();
    qApp->processEvents();
}

} // namespace

namespace {

bool settingIsYes(EnvironmentPropertyValue *setting)
{
    return environment && setting && environment->readSetting(setting) == QLatin1String("Yes");
}

} // namespace

// ---- Construction ---------------------------------------------------------------------------

void DravoOmbrelWindow::setupTargetSide()
{
    m_terminal = new TargetIOServerWindow(QStringLiteral("&Debug Terminal"), QPixmap(),
                                          QStringLiteral("DebugTerminalWindow"), this,
                                          QStringLiteral("DebugTerminalWindow"));
    if (QAction *focus = m_terminal->focusAction())
        focus->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+D")));
    m_targetWorker = std::make_unique<TargetWorker>();
    m_windowThreadTerminal = new WindowThreadTerminal(m_terminal->terminal(), m_targetWorker);
    m_server = new TargetIOServer(static_cast<TargetIOServerHelperFunctions *>(this), m_windowThreadTerminal);

    m_externalDisconnectTimer = new QTimer(this);
    m_externalDisconnectTimer->setObjectName(QStringLiteral("external-disconnect-timer"));
    connect(m_externalDisconnectTimer, &QTimer::timeout, this, &DravoOmbrelWindow::pollExternalDisconnection);
    m_debugTimer = new QTimer(this);
    m_debugTimer->setObjectName(QStringLiteral("dravoombrel-debug-timer"));
    connect(m_debugTimer, &QTimer::timeout, this, &DravoOmbrelWindow::pollDebugger);
}

void DravoOmbrelWindow::teardownTargetSide()
{
    // The worker's operation under way ends (its transfers fail at once) before the target
    // goes with the window.
    if (m_target && targetBusy())
        m_target->cancelTransfers();
    m_targetWorker.reset();
    m_target = nullptr;
    // The debug I/O server writes to the terminal, which the window's children still hold here.
    delete m_server;
    m_server = nullptr;
    delete m_windowThreadTerminal;
    m_windowThreadTerminal = nullptr;
}

// ---- Capability queries ---------------------------------------------------------------------

QString DravoOmbrelWindow::autoConnectTarget() const
{
    return m_target ? m_target->targetName() : m_autoConnectTarget;
}

uint DravoOmbrelWindow::autoConnectCapabilities() const
{
    return m_target ? m_target->capabilities() : m_autoConnectCapabilities;
}

enabling::TargetFacts DravoOmbrelWindow::targetFacts() const
{
    if (m_targetFacts)
        return m_targetFacts();
    // The worker owns the target: the commands go by what it was when last asked.
    if (targetBusy())
        return m_lastTargetFacts;
    bool connected = false;
    try {
        connected = m_target && m_target->isConnected();
    } catch (const HException &) {
    }
    enabling::TargetFacts facts =
        targetsession::targetFacts(m_target, connected, autoConnectCapabilities(), m_autoConnectTarget);
    if (!m_target && !m_autoConnectTarget.isEmpty())
        facts.canAutoConnect = true;
    if (debugger && connected) {
        facts.canAccessInterruptsEnables = debugger->canAccessInterruptsEnables();
        if (state() == Stopped && facts.canAccessInterruptsEnables)
            facts.interruptsEnabled = debugger->getInterruptsEnabled();
    }
    m_lastTargetFacts = facts;
    return facts;
}

bool DravoOmbrelWindow::targetIsConnected()
{
    return targetFacts().connected;
}

bool DravoOmbrelWindow::targetCanAutoConnect()
{
    return !autoConnectTarget().isEmpty() || targetFacts().canAutoConnect;
}

bool DravoOmbrelWindow::targetCanDebug()
{
    return targetFacts().canDebug;
}

bool DravoOmbrelWindow::targetCanAttach()
{
    return targetFacts().canAttach;
}

bool DravoOmbrelWindow::targetCanExecute()
{
    return targetFacts().canExecute;
}

bool DravoOmbrelWindow::targetCanLoad()
{
    return targetFacts().canLoad;
}

bool DravoOmbrelWindow::targetCanAccessMemory()
{
    return targetFacts().canAccessMemory;
}

bool DravoOmbrelWindow::targetCanReset()
{
    if (m_targetFacts)
        return m_targetFacts().interfaceExists && (m_targetFacts().capabilities & targetsession::Reset);
    return targetsession::capabilitiesOf(m_target, autoConnectCapabilities()).canReset;
}

bool DravoOmbrelWindow::targetCanVerify()
{
    return targetFacts().canVerify;
}

// ---- Connections ----------------------------------------------------------------------------

void DravoOmbrelWindow::makeConnections()
{
    OmbrelWindow::makeConnections();
    // The run control's own commands.
    if (::actions) {
        ::actions->connectCommand(QStringLiteral("Debug.Stop"), this, [this] { debugStopClicked(); });
        ::actions->connectCommand(QStringLiteral("DebugRestart"), this, [this] { debugRestartClicked(); });
    }
    connectLinkDefaults();
    connectTargetInterface(nullptr, true, nullptr, QString());
    if (TextIconLabel *indicator = targetIndicator()) {
        connect(indicator, SIGNAL(contextMenuRequested(QPoint)), this, SLOT(targetContextMenuRequested(QPoint)));
        if (targetWindow && targetWindow->focusAction())
            connect(indicator, SIGNAL(doubleClicked()), targetWindow->focusAction(), SLOT(trigger()));
    }
}

void DravoOmbrelWindow::installScriptObjects(ESContext *context, ScriptHostClasses &classes)
{
    OmbrelWindow::installScriptObjects(context, classes);
    if (macroSystem) {
        const QString packages = macroSystem->systemMacro(QStringLiteral("PackagesDir"));
        if (!packages.isEmpty())
            context->globalClass->addToLoadPath(packages);
    }
    // The target is the targets window's and outlives the run; the same object as the
    // command-line loader installs.
    if (m_target)
        m_target->installScriptObject(context);
}

void DravoOmbrelWindow::createProjectWindow()
{
    projectWindow = new DravoOmbrelProjectWindow(QStringLiteral("&Project Explorer"),
                                                 *getViewProjectExplorerPixmap(),
                                                 QStringLiteral("ProjectExplorerWindow"), this,
                                                 QStringLiteral("$ide_project_explorer"));
}

void DravoOmbrelWindow::connectTargetInterface(TargetInterface *target, bool interactive, ProjectElement *project,
                                               const QString &configuration)
{
    if (m_target && targetBusy()) {
        // The worker's operation on the current target is out: its transfers fail from now on,
        // so that it ends at once (one that waits on the bus ends at its time-out), and the
        // (dis)connection is made when it is back. The window answers meanwhile.
        m_target->cancelTransfers();
        m_targetWorker->cancel();
        m_debugTimer->stop();
        if (!m_targetRequestPending)
            showMessage(QStringLiteral("Disconnecting target interface \"%1\": waiting for the probe's transfer under way")
                            .arg(m_target->targetName()));
        m_targetRequestPending = true;
        whenTargetIdle([this, target, project, configuration] {
            m_targetRequestPending = false;
            connectTargetInterface(target, false, project, configuration);
        });
        return;
    }
    if (target)
        target->setProgressing(&progressing);
    if (javaScriptConsole)
        javaScriptConsole->deleteContext();

    const auto report = [&](const HException &e) {
        if (interactive)
            displayError(e.message());
    };

    if (m_target) {
        try {
            if (interactive) {
                if (!checkNotDebugging())
                    return;
            } else {
                try {
                    m_debugTimer->stop();
                    if (state() == Running || state() == Stopped)
                        debugStop();
                } catch (const HException &) {
                }
            }
            disconnectTargetInterface();
        } catch (const HException &e) {
            report(e);
        }
    }

    if (target) {
        m_target = target;
        try {
            try {
                m_syncedProject = project;
                m_syncedConfiguration = configuration;
                m_target->syncSettingsWithProject(project, configuration);
                const bool identify = dravoOmbrelEnvironmentSettings &&
                                      settingIsYes(dravoOmbrelEnvironmentSettings->targetIdentify);
                m_target->connect(m_target->getSelectedConnection(), identify);
                if (m_target->canBeExternallyDisconnected())
                    m_externalDisconnectTimer->start(1000);
                showMessage(QStringLiteral("Connected target interface \"%1\"").arg(m_target->targetName()));
            } catch (const HException &) {
                disconnectTargetInterface();
                throw;
            }
        } catch (const HException &e) {
            report(e);
        }
    }

    if (targetWindow) {
        targetWindow->ensureTargetInterfaceVisible(m_target);
        targetWindow->refresh();
    }
    if (TextIconLabel *indicator = targetIndicator()) {
        indicator->setText(0, targetsession::indicatorText(m_target, m_target ? m_target->deviceId() : QString(),
                                                           m_target ? m_target->targetName() : QString()));
        if (!m_target && timerIndicator())
            timerIndicator()->hide();
    }
    if (m_target) {
        m_autoConnectTarget = m_target->targetName();
        m_autoConnectCapabilities = m_target->capabilities();
    }
    if (debugger) {
        debugger->setTargetInterface(m_target);
        debugger->setTargetIOServer(m_server);
    }
    emit onConnect();
    refreshState();
}

void DravoOmbrelWindow::disconnectTargetInterface()
{
    if (!m_target)
        return;
    TargetInterface *target = m_target;
    // No worker owns it any more: a next session starts with every thread reading it itself.
    target->windowReads().setOwner(std::thread::id());
    target->windowReads().setWanted({});
    const auto always = [&] {
        m_externalDisconnectTimer->stop();
        m_target = nullptr;
        if (timerIndicator())
            timerIndicator()->hide();
        emit onDisconnect();
    };
    try {
        if (target->isConnected()) {
            target->disconnect();
            if (targetWindow) {
                targetWindow->removeChainItems(target);
                targetWindow->refresh();
            }
            showMessage(QStringLiteral("Disconnected target interface \"%1\"").arg(target->targetName()));
        }
    } catch (...) {
        always();
        throw;
    }
    always();
}

void DravoOmbrelWindow::pollExternalDisconnection()
{
    static bool busy = false;
    if (busy || (scriptSystem && scriptSystem->executing()))
        return;
    busy = true;
    // While the worker owns the target its operation tells of a loss itself.
    if (!m_target || targetBusy()) {
        busy = false;
        return;
    }
    takeTargetLoss();
    busy = false;
}

bool DravoOmbrelWindow::takeTargetLoss()
{
    if (!m_target)
        return false;
    bool lost = false;
    QString reason;
    try {
        lost = !m_target->isConnected() || m_target->hasBeenExternallyDisconnected();
        if (lost)
            reason = m_target->externalDisconnectionReason();
    } catch (const HException &) {
        lost = true;
    }
    if (lost)
        targetLost(reason);
    return lost;
}

void DravoOmbrelWindow::targetLost(const QString &reason)
{
    TargetInterface *target = m_target;
    ProjectElement *project = m_syncedProject;
    const QString configuration = m_syncedConfiguration;
    // The session ends and the target is shown disconnected before the user is asked anything.
    m_debugTimer->stop();
    connectTargetInterface(nullptr, false, nullptr, QString());
    showTranscript();
    const QString lost = QStringLiteral("Target connection has been lost");
    if (BuildLogInterface *log = theBuildLog())
        log->addError(reason.isEmpty() ? lost : reason);
    showMessage(reason.isEmpty() ? lost : reason);
    const int answer = OmbrelMessageBox::popup(
        OmbrelMessageBox::Warning, this, QStringLiteral("Target Connection"), reason.isEmpty() ? lost : reason,
        QStringLiteral("The debugging session has ended and the target is disconnected. Connect to it again?"),
        OmbrelDialog::Yes | OmbrelDialog::Default, OmbrelDialog::No | OmbrelDialog::Escape);
    if (answer == OmbrelDialog::Yes && target)
        connectTargetInterface(target, true, project, configuration);
}

void DravoOmbrelWindow::targetContextMenuRequested(const QPoint &position)
{
    if (!targetWindow)
        return;
    if (OmbrelPopupMenu *menu = targetWindow->targetMenu()) {
        menu->removeAccelerators();
        menu->popup(position);
    }
}

void DravoOmbrelWindow::timerEvent(QTimerEvent *event)
{
    OmbrelWindow::timerEvent(event);
}

// ---- Target errors -------------------------------------------------------------------------

void DravoOmbrelWindow::showTargetError(const QString &text)
{
    if (BuildLogInterface *log = theBuildLog())
        log->addError(text);
    displayError(text);
}

void DravoOmbrelWindow::logTargetError(const QString &text)
{
    showTranscript();
    if (BuildLogInterface *log = theBuildLog())
        log->addError(text);
}

// ---- Debug I/O server call-backs ------------------------------------------------------------

void DravoOmbrelWindow::errorOccurred(const char *text)
{
    if (m_targetWorker && m_targetWorker->onWorkerThread()) {
        // Told once the operation has ended: the window stops the debugger then.
        const QString message = QString::fromLocal8Bit(text);
        QMetaObject::invokeMethod(this, [this, message] { errorOccurred(message.toLocal8Bit().constData()); }, Qt::QueuedConnection);
        return;
    }
    if (state() != Running && state() != Stopped)
        return;
    if (debugger)
        debugger->stop();
    const QString message = QString::fromLocal8Bit(text);
    showError(message);
    OmbrelMessageBox::popup(OmbrelMessageBox::Critical, this, QString::fromLatin1(Get_OMBREL_BRANDING()),
                            QStringLiteral("Target server error"), message, OmbrelDialog::Ok);
}

void DravoOmbrelWindow::debugBreakOccurred()
{
    if (m_targetWorker && m_targetWorker->onWorkerThread()) {
        QMetaObject::invokeMethod(this, [this] { debugBreakOccurred(); }, Qt::QueuedConnection);
        return;
    }
    if ((state() == Running || state() == Stopped) && debugger)
        debugger->stop();
}

void DravoOmbrelWindow::inputRequested()
{
    if (m_targetWorker && m_targetWorker->onWorkerThread()) {
        m_targetWorker->onPostingThread([&] { inputRequested(); });
        return;
    }
    if (m_showTerminalOnInput && m_terminal && !m_terminal->isVisible())
        showWindow(m_terminal);
    m_showTerminalOnInput = false;
}

void DravoOmbrelWindow::outputUpdated()
{
    if (m_targetWorker && m_targetWorker->onWorkerThread()) {
        m_targetWorker->onPostingThread([&] { outputUpdated(); });
        return;
    }
    if (m_showTerminalOnOutput && m_terminal && !m_terminal->isVisible())
        showWindow(m_terminal);
    m_showTerminalOnOutput = false;
}

void DravoOmbrelWindow::exitOccurred(int code)
{
    if (m_targetWorker && m_targetWorker->onWorkerThread()) {
        QMetaObject::invokeMethod(this, [this, code] { exitOccurred(code); }, Qt::QueuedConnection);
        return;
    }
    if (state() == Running || state() == Stopped)
        programExited(code);
}

void DravoOmbrelWindow::programExited(int status)
{
    const QString text = QStringLiteral("Program exited with status %1").arg(status);
    m_swiExitBreakpoint = false;
    debugStopClicked();
    if (m_terminal) {
        TargetIOServerTerminal *terminal = m_terminal->terminal();
        const QString shown = terminal->text();
        terminal->addOutput((shown.isEmpty() || shown.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n")) +
                            text + QLatin1Char('\n'));
        showWindow(m_terminal, false);
    }
    if (BuildLogInterface *log = theBuildLog())
        log->addMessage(text);
    showMessage(text);
}

void DravoOmbrelWindow::loadSymbols(const char *file, unsigned loadAddress, const char *startupSymbol)
{
    if (m_targetWorker && m_targetWorker->onWorkerThread()) {
        m_targetWorker->onPostingThread([&] { loadSymbols(file, loadAddress, startupSymbol); });
        return;
    }
    if (!debugger || !m_target)
        return;
    QString name = QString::fromLocal8Bit(file);
    if (buildSystem)
        name = buildSystem->replaceMacros(m_syncedProject, name, m_syncedConfiguration);
    debugger->loadSymbols(Path(name), loadAddress);
    if (startupSymbol && *startupSymbol) {
        debugger->setStartupComplete(false);
        ExpressionContext context;
        context.file = Path(name);
        m_startupBreakpoint = debugger->setBreakpoint(context, QString::fromLocal8Bit(startupSymbol), QString(), 0,
                                                      false, false, QString(), QString());
        m_resumeAfterStartup = false;
    }
    // The user's breakpoints in the new symbols.
    if (auto *w = breakpointWindow())
        w->store().check();
}

void DravoOmbrelWindow::unloadSymbols(const char *file)
{
    if (m_targetWorker && m_targetWorker->onWorkerThread()) {
        m_targetWorker->onPostingThread([&] { unloadSymbols(file); });
        return;
    }
    if (!debugger || !m_target)
        return;
    QString name = QString::fromLocal8Bit(file);
    if (buildSystem)
        name = buildSystem->replaceMacros(m_syncedProject, name, m_syncedConfiguration);
    debugger->unloadSymbols(Path(name));
    debugger->clearBreakpoint(nullptr);
    // That took the semihosting exit's catch too.
    if (m_swiExitBreakpoint)
        armSemihostingExit();
    if (auto *w = breakpointWindow()) {
        const bool disassemblyToo = !environment || !environment->debuggerClearDisassemblyBreakpoint ||
                                    environment->debuggerClearDisassemblyBreakpoint->toBool();
        w->store().clearBreakpoints(disassemblyToo);
        w->store().check();
    }
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("debugger", "debugger", "no symbolic debugger", [] { return debugger != nullptr; });
