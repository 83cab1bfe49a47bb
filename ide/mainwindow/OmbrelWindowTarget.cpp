// The target side of the main window: the current target interface, connecting and
// disconnecting it, noticing a connection lost from outside, the debug terminal.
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

// Joins the main window to the debug target through one TargetConnection, which holds the current
// target and its worker. Requests go down to it from the window's commands, and the show methods
// bring changes back to the targets window, the status indicator, the counters and the symbolic
// debugger. Setup and teardown bracket this: outside them the connection is null, and the
// accessors answer with empty values.
SymbolicDebuggerInterface *debugger = nullptr;
TargetInterfaceFactory *(*DravoOmbrelWindow::targetFactorySource)() = nullptr;

namespace {

BuildLogInterface *theBuildLog()
{
    // Null when there is no main window, no log, or a log without this interface, so callers test
    // the result.
    return ombrelWindow ? dynamic_cast<BuildLogInterface *>(::buildLog) : nullptr;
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
    // The order matters from here on: the terminal proxy takes the worker handle, the session
    // takes the connection and the proxy, and the start and access objects refer to both the
    // connection and the session.
    m_connection = std::make_unique<ide::targetviews::TargetConnection>();
    m_windowThreadTerminal = new WindowThreadTerminal(m_terminal->terminal(), m_connection->workerHandle());
    m_session = std::make_unique<ide::targetviews::DebugSession>(*m_connection, m_windowThreadTerminal);
    m_start = std::make_unique<ide::targetviews::DebugStart>(*m_connection, *m_session);
    m_access = std::make_unique<ide::targetviews::TargetAccess>(*m_connection, *m_session);
}

void DravoOmbrelWindow::teardownTargetSide()
{
    // The worker's operation under way ends (its transfers fail at once) before the target
    // goes with the window.
    if (m_connection)
        m_connection->shutDown();
    // Taken down in the reverse order of setup: these two hold references to the session and the
    // connection, so they go first.
    m_start.reset();
    m_access.reset();
    // The debug I/O server writes to the terminal, which the window's children still hold here.
    m_session.reset();
    // The session was given this pointer, so the proxy is deleted after it, and before the
    // connection whose worker handle it took.
    delete m_windowThreadTerminal;
    m_windowThreadTerminal = nullptr;
    m_connection.reset();
}

// ---- The connection and its facts -----------------------------------------------------------

TargetInterface *DravoOmbrelWindow::targetInterface() const
{
    // Null before setup and after teardown as well as when no target is connected, so callers have
    // to test it.
    return m_connection ? m_connection->target() : nullptr;
}

void DravoOmbrelWindow::setTargetInterface(TargetInterface *target)
{
    if (m_connection)
        m_connection->setTarget(target);
}

TargetWorker *DravoOmbrelWindow::targetWorker() const
{
    return m_connection ? m_connection->worker() : nullptr;
}

QString DravoOmbrelWindow::autoConnectTarget() const
{
    return m_connection ? m_connection->autoConnectTarget() : QString();
}

void DravoOmbrelWindow::setAutoConnectTarget(const QString &name)
{
    if (m_connection)
        m_connection->setAutoConnectTarget(name);
}

uint DravoOmbrelWindow::autoConnectCapabilities() const
{
    return m_connection ? m_connection->autoConnectCapabilities() : 0;
}

void DravoOmbrelWindow::setAutoConnectCapabilities(uint bits)
{
    if (m_connection)
        m_connection->setAutoConnectCapabilities(bits);
}

void DravoOmbrelWindow::setTargetFactsSource(std::function<enabling::TargetFacts()> source)
{
    // Without a connection the source is dropped, so it has to be set after setupTargetSide().
    if (m_connection)
        m_connection->setFactsSource(std::move(source));
}

enabling::TargetFacts DravoOmbrelWindow::targetFacts() const
{
    // Default facts stand in when there is no connection; targetIsConnected() reads its answer
    // from the same place.
    return m_connection ? m_connection->facts() : enabling::TargetFacts();
}

bool DravoOmbrelWindow::targetIsConnected()
{
    return targetFacts().connected;
}

// ---- Connections ----------------------------------------------------------------------------

void DravoOmbrelWindow::makeConnections()
{
    OmbrelWindow::makeConnections();
    // The run control's own commands.
    if (::actions) {
        ::actions->connectCommand(QStringLiteral("Debug.Stop"), this, [this] { debugStopClicked(); });
        ::actions->connectCommand(QStringLiteral("DebugRestart"), this, [this] { debugRestartClicked(); });
        ::actions->connectCommand(QStringLiteral("TargetDisconnect"), this, [this] { disconnectClicked(); });
    }
    connectLinkDefaults();
    // Starts out with no target, by the same request that disconnectClicked() makes.
    connectTargetInterface(nullptr, true, nullptr, QString());
    if (TextIconLabel *indicator = targetIndicator()) {
        // Signals and slots are matched by name at run time here, so a renamed slot or a changed
        // parameter still compiles and the menu just stops opening.
        connect(indicator, SIGNAL(contextMenuRequested(QPoint)), this, SLOT(targetContextMenuRequested(QPoint)));
        if (m_targetsWindow && m_targetsWindow->focusAction())
            connect(indicator, SIGNAL(doubleClicked()), m_targetsWindow->focusAction(), SLOT(trigger()));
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
    if (TargetInterface *target = targetInterface())
        target->installScriptObject(context);
}

void DravoOmbrelWindow::createProjectWindow()
{
    // Fills the global projectWindow, which other code reads to find the explorer and tests for
    // null before this has run.
    projectWindow = new DravoOmbrelProjectWindow(this, QStringLiteral("&Project Explorer"),
                                                 *getViewProjectExplorerPixmap(),
                                                 QStringLiteral("ProjectExplorerWindow"), this,
                                                 QStringLiteral("$ide_project_explorer"));
}

TargetWindow *DravoOmbrelWindow::targetsWindow() const
{
    return m_targetsWindow;
}

void DravoOmbrelWindow::setTargetsWindow(TargetWindow *window)
{
    m_targetsWindow = window;
}

void DravoOmbrelWindow::connectTargetInterface(TargetInterface *target, bool interactive, ProjectElement *project,
                                               const QString &configuration)
{
    if (m_connection)
        m_connection->connectTarget(target, interactive, project, configuration);
}

bool DravoOmbrelWindow::takeTargetLoss()
{
    return m_connection && m_connection->takeLoss();
}

// Brings what depends on the current target up to date. A null target means that there is none
// now: the indicator then gets an empty id and name, and the debugger is handed null.
void DravoOmbrelWindow::showTargetChange(TargetInterface *target)
{
    if (m_targetsWindow) {
        m_targetsWindow->ensureTargetInterfaceVisible(target);
        m_targetsWindow->refresh();
    }
    if (TextIconLabel *indicator = targetIndicator()) {
        indicator->setText(0, targetsession::indicatorText(target, target ? target->deviceId() : QString(),
                                                           target ? target->targetName() : QString()));
    }
    // The counter and the interrupt sources follow the current target (none: hidden).
    if (m_counters)
        m_counters->targetChanged(target);
    if (debugger) {
        // The debugger gets the target together with the session's I/O server, so that the two
        // change in step.
        debugger->setTargetInterface(target);
        debugger->setTargetIOServer(m_session ? m_session->server() : nullptr);
    }
    // Emitted for a null target too, so a listener cannot take it as proof of a connection. The
    // window's own state is refreshed after the listeners have run.
    emit onConnect();
    refreshState();
}

void DravoOmbrelWindow::showTargetConnecting(TargetInterface *target)
{
    Q_UNUSED(target);
    if (m_targetsWindow)
        m_targetsWindow->updateActions();
    // The connect has not finished at this point, so just the availability of the actions is
    // brought up to date.
    updateDebugActions();
}

void DravoOmbrelWindow::disconnectClicked()
{
    // The same request as the Targets window's Disconnect: a connect under way is cancelled
    // (its transfers fail) and the target let go once the worker is back; a start waiting for
    // it does not come.
    connectTargetInterface(nullptr, true, nullptr, QString());
    updateDebugActions();
}

void DravoOmbrelWindow::showTargetDisconnected(TargetInterface *target)
{
    // The items to remove are found by the target that is going, hence the parameter; the refresh
    // follows the removal.
    if (m_targetsWindow) {
        m_targetsWindow->removeChainItems(target);
        m_targetsWindow->refresh();
    }
}

void DravoOmbrelWindow::showTargetReleased()
{
    if (m_counters)
        m_counters->targetReleased();
    emit onDisconnect();
}

void DravoOmbrelWindow::targetContextMenuRequested(const QPoint &position)
{
    if (!m_targetsWindow)
        return;
    if (OmbrelPopupMenu *menu = m_targetsWindow->targetMenu()) {
        menu->removeAccelerators();
        menu->popup(position);
    }
}

// ---- Target errors -------------------------------------------------------------------------

void DravoOmbrelWindow::showTargetError(const QString &text)
{
    // The error goes to the build log when there is one and to the user in either case.
    if (BuildLogInterface *log = theBuildLog())
        log->addError(text);
    displayError(text);
}

void DravoOmbrelWindow::logTargetError(const QString &text)
{
    // Unlike showTargetError(), this brings up the transcript and logs the text without displaying
    // an error.
    showTranscript();
    if (BuildLogInterface *log = theBuildLog())
        log->addError(text);
}

// ---- The program's end ----------------------------------------------------------------------

void DravoOmbrelWindow::showProgramEnd(const QString &line)
{
    if (!m_terminal)
        return;
    TargetIOServerTerminal *terminal = m_terminal->terminal();
    const QString shown = terminal->text();
    // The line always starts at the left edge. After the text "abc" a line break is put in front
    // of it; after "abc" with a line break, or in an empty terminal, it is not.
    terminal->addOutput((shown.isEmpty() || shown.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n")) + line +
                        QLatin1Char('\n'));
    // Shown without taking the focus, so the user's typing stays where it was.
    showWindow(m_terminal, false);
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("debugger", "debugger", "no symbolic debugger", [] { return debugger != nullptr; });
DRAVO_SEAM("DravoOmbrelWindow::targetsWindow", "targets window",
           "no target is listed or remembered: a debug start finds no target to connect and the status "
           "bar's indicator opens nothing",
           [] {
               // The cast gives null both without a main window and for one of another kind, and
               // the part then counts as empty.
               const auto *window = dynamic_cast<const DravoOmbrelWindow *>(ombrelWindow);
               return window && window->targetsWindow();
           });
