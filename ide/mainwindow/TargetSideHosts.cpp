// The target side's hosts over the main window: what the target layer's call-backs ask of it
// (its worker, its error box, the operation's Cancel, the settings, the debugger) and the
// targets window's connections, which are the window's. The start-up installs them as the part
// "target side hosts"; the scope removes them. The target connection's host (the session, the
// messages, the views that follow the target) is the part "target connection host", and the
// debugging session's (the debug terminal, the session's end, the messages) the part "debug
// session host", the debug start's "debug start host", and the views' reads and changes over a
// probe "target access host".
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/WindowPeers.h"
#include "ide/mainwindow/WindowServices.h"

#include "foundation/MacroSystem.h"
#include "foundation/ServiceScope.h"
#include "debugger/symdbgif.h"
#include "ide/explorer/gui/PropertiesWindow.h"
#include "ide/forth/ScriptWindow.h"
#include "ide/mainwindow/core/DravoOmbrelEnvironmentSettings.h"
#include "ide/targetviews/core/TargetSession.h"
#include "ide/targetviews/TargetCallbacks.h"
#include "ide/targetviews/DebugSession.h"
#include "ide/targetviews/DebugStart.h"
#include "ide/targetviews/TargetAccess.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "buildsystem/BuildSystem.h"
#include "buildsystem/DryRun.h"
#include "ide/debugviews/gui/BreakpointWindow.h"
#include "ui/docking/output/OutputWindow.h"
#include "ide/targetviews/TargetConnection.h"
#include "ide/targetviews/TargetWindow.h"
#include "ide/targetviews/core/TargetWindowHost.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "script/gui/ScriptSystem.h"
#include "target/gui/TargetIOServerTerminal.h"
#include "buildsystem/gui/BuildLog.h"
#include "ui/docking/output/BuildLogInterface.h"
#include "ui/toolkit/widgets/OmbrelStatusBar.h"

namespace {

// The main window the hosts answer for: the one the start-up made (none: the defaults).
DravoOmbrelWindow *mainWindow()
{
    return qobject_cast<DravoOmbrelWindow *>(ombrelWindow);
}

bool settingIsYes(EnvironmentPropertyValue *setting)
{
    return environment && setting && environment->readSetting(setting) == QLatin1String("Yes");
}

// The target layer's call-backs answer in the window that is there (none: the defaults).
struct MainWindowTargetCallbacks : ide::targetviews::TargetCallbacksHost
{
    TargetWorker *targetWorker() const override { return mainWindow() ? mainWindow()->targetWorker() : nullptr; }
    QWidget *window() const override { return mainWindow(); }
    void displayError(const QString &text) override
    {
        if (mainWindow())
            mainWindow()->displayError(text);
    }
    bool operationCancelled() const override { return mainWindow() && mainWindow()->operationCancelled(); }
    bool differentialDownloadEnabled() const override
    {
        return dravoOmbrelEnvironmentSettings &&
               settingIsYes(dravoOmbrelEnvironmentSettings->targetEnableDifferentialDownload);
    }
    SymbolicDebuggerInterface *debugger() const override { return ::debugger; }
    // A script on the worker gets what the window's scripts get (DravoOmbrelWindow::
    // installScriptObjects): the connected target and the packages' directory.
    TargetInterface *scriptTarget() const override
    {
        return mainWindow() ? mainWindow()->targetInterface() : nullptr;
    }
    QStringList scriptLoadPaths() const override
    {
        const QString packages = macroSystem ? macroSystem->systemMacro(QStringLiteral("PackagesDir")) : QString();
        return packages.isEmpty() ? QStringList() : QStringList{packages};
    }
    ScriptSystem *scriptSystem() const override { return mainWindow() ? mainWindow()->scriptSystem() : nullptr; }
} mainWindowTargetCallbacks;

// The targets window's view of the main window: it connects through the window, so every
// connection is the window's current target interface. Without a window it keeps its own.
class WindowTargetHost : public StandaloneTargetWindowHost
{
public:
    TargetInterfaceFactory *targetFactory() override
    {
        return DravoOmbrelWindow::targetFactorySource ? DravoOmbrelWindow::targetFactorySource()
                                                      : TargetWindowHost::targetFactory();
    }
    TargetInterface *targetInterface() const override
    {
        return window() ? window()->targetInterface() : StandaloneTargetWindowHost::targetInterface();
    }
    void setTargetInterface(TargetInterface *target) override
    {
        if (window())
            window()->setTargetInterface(target);
        else
            StandaloneTargetWindowHost::setTargetInterface(target);
    }
    bool connectTargetInterface(TargetInterface *target, bool interactive, ProjectElement *element,
                                const QString &configuration) override
    {
        DravoOmbrelWindow *w = window();
        if (!w)
            return StandaloneTargetWindowHost::connectTargetInterface(target, interactive, element, configuration);
        TargetInterface *before = w->targetInterface();
        // A user's connect of a probe is made by the target worker: the window answers while
        // the probe is opened, and the outcome is told when it is back.
        if (target && interactive && w->targetConnection()) {
            w->targetConnection()->connectTargetOffThread(target, element, configuration);
            return w->targetConnection()->connecting() || w->targetIsConnected();
        }
        w->connectTargetInterface(target, interactive, element, configuration);
        if (target && before && w->targetInterface() == before && before != target)
            return false; // the user kept the running session
        return target ? w->targetIsConnected() : true;
    }
    bool connecting() const override { return window() && window()->targetConnection() && window()->targetConnection()->connecting(); }
    void runTargetCommand(const std::function<void()> &work) override
    {
        if (ide::targetviews::TargetAccess *access = window() ? window()->targetAccess() : nullptr)
            access->runCommand(work);
        else
            StandaloneTargetWindowHost::runTargetCommand(work);
    }
    bool debugging() const override
    {
        if (!window())
            return StandaloneTargetWindowHost::debugging();
        return window()->state() == Running || window()->state() == Stopped;
    }
    ProjectElement *activeProjectElement() const override
    {
        if (!window())
            return StandaloneTargetWindowHost::activeProjectElement();
        return mainwindow::windowPeers()->activeProjectElement();
    }
    QString buildConfiguration() const override
    {
        return window() ? window()->buildConfiguration() : StandaloneTargetWindowHost::buildConfiguration();
    }
    void invalidateMemoryWindows() override
    {
        if (window())
            window()->emit_invalidateMemoryWindows();
        else
            StandaloneTargetWindowHost::invalidateMemoryWindows();
    }
    // The JTAG chain's padding goes to the active project's linker settings.
    void setDeviceType(TargetJTAGInterface::DeviceType, unsigned irBefore, unsigned irAfter, unsigned drBefore,
                       unsigned drAfter) override
    {
        ProjectElement *project = activeProjectElement();
        if (!project || !projectSystem)
            return;
        const std::pair<const char *, unsigned> values[] = {{"arm_linker_jtag_pad_pre_ir", irBefore},
                                                            {"arm_linker_jtag_pad_post_ir", irAfter},
                                                            {"arm_linker_jtag_pad_pre_dr", drBefore},
                                                            {"arm_linker_jtag_pad_post_dr", drAfter}};
        for (const auto &[name, value] : values)
            projectSystem->setProperty(project, QString::fromLatin1(name), QStringLiteral("Common"),
                                       targetsession::paddingText(value), false);
    }
    void reportError(const QString &text) override
    {
        if (window())
            window()->displayError(text);
        else
            StandaloneTargetWindowHost::reportError(text);
    }
    // The selected target's properties go to the properties window, which deletes the
    // (transient) list when it shows another.
    void setProperties(const QString &key, PropertyValueList *list, const QString &title,
                       PropertyOperations *operations) override
    {
        if (!propertiesWindow()) {
            StandaloneTargetWindowHost::setProperties(key, list, title, operations);
            return;
        }
        propertiesWindow()->setProperties(key, nullptr, title, list, false, operations);
    }
    void clearProperties(const QString &key) override
    {
        if (propertiesWindow())
            propertiesWindow()->clearProperties(key);
        else
            StandaloneTargetWindowHost::clearProperties(key);
    }
    void showPropertiesWindow() override
    {
        if (propertiesWindow() && window())
            window()->focusWindow(propertiesWindow());
    }

private:
    static DravoOmbrelWindow *window() { return mainWindow(); }
} windowTargetHost;

BuildLogInterface *windowBuildLog()
{
    return ombrelWindow ? dynamic_cast<BuildLogInterface *>(::buildLog) : nullptr;
}

// The errors each target-side host gives to the main window that is there: the status bar's
// error, the error box and the build log's error line.
template <class Host>
struct WindowErrors : Host
{
    void showError(const QString &text) override
    {
        if (mainWindow())
            mainWindow()->showError(text);
    }
    void displayError(const QString &text) override
    {
        if (mainWindow())
            mainWindow()->displayError(text);
    }
    void logError(const QString &text) override
    {
        if (BuildLogInterface *log = windowBuildLog())
            log->addError(text);
    }
};

// The same and the status bar's message.
template <class Host>
struct WindowMessages : WindowErrors<Host>
{
    void showMessage(const QString &text) override
    {
        if (mainWindow())
            mainWindow()->showMessage(text);
    }
};

// What a host that runs operations on the target worker shows of them in the main window: the
// status bar's Stop, the commands enabled, and the targets window.
template <class Host>
struct WindowOperationControls : Host
{
    void showOperationCancel(bool shown) override
    {
        if (!mainWindow())
            return;
        if (shown)
            mainWindow()->showOperationCancelButton();
        else
            mainWindow()->hideOperationCancelButton();
    }
    void updateCommands() override
    {
        if (mainWindow())
            mainWindow()->updateDebugActions();
    }
    void refreshTargetViews() override
    {
        if (mainWindow() && mainWindow()->targetsWindow())
            mainWindow()->targetsWindow()->refresh();
    }
};

// The target connection's view of the main window: its session stops before the target goes,
// and its target indicator, targets window, debugger and views follow the current target.
struct MainWindowTargetConnection : WindowMessages<ide::targetviews::TargetConnectionHost>
{
    static DravoOmbrelWindow *w() { return mainWindow(); }
    QWidget *window() const override { return w(); }
    bool debugging() const override { return w() && (w()->state() == Running || w()->state() == Stopped); }
    bool agreeToStopDebugging() override { return !w() || w()->checkNotDebugging(); }
    void stopSessionPoll() override
    {
        if (w() && w()->debugSession())
            w()->debugSession()->stopPoll();
    }
    void endSession() override
    {
        if (w())
            w()->debugStop();
    }
    void targetChanging() override
    {
        // The console's context holds the target's script object.
        if (javaScriptConsole)
            javaScriptConsole->deleteContext();
    }
    void targetChanged(TargetInterface *target) override
    {
        if (w())
            w()->showTargetChange(target);
    }
    void connectStarted(TargetInterface *target) override
    {
        if (w())
            w()->showTargetConnecting(target);
    }
    void targetDisconnected(TargetInterface *target) override
    {
        if (w())
            w()->showTargetDisconnected(target);
    }
    void targetReleased() override
    {
        if (w())
            w()->showTargetReleased();
    }
    void clearMessage() override
    {
        if (w() && w()->ombrelStatusBar())
            w()->ombrelStatusBar()->removeMessage();
    }
    void logError(const QString &text) override
    {
        if (w())
            w()->logTargetError(text);
    }
    bool scriptRunning() const override
    {
        ScriptSystem *scripts = w() ? w()->scriptSystem() : nullptr;
        return scripts && scripts->executing();
    }
    bool identifyOnConnect() const override
    {
        return dravoOmbrelEnvironmentSettings && settingIsYes(dravoOmbrelEnvironmentSettings->targetIdentify);
    }
    TargetInterface *targetByName(const QString &name) const override
    {
        TargetWindow *targets = w() ? w()->targetsWindow() : nullptr;
        return targets ? targets->getTargetInterfaceByName(name) : nullptr;
    }
    void addSessionFacts(targetsession::TargetFacts &facts) const override
    {
        if (!::debugger)
            return;
        facts.canAccessInterruptsEnables = ::debugger->canAccessInterruptsEnables();
        if (w() && w()->state() == Stopped && facts.canAccessInterruptsEnables)
            facts.interruptsEnabled = ::debugger->getInterruptsEnabled();
    }
} mainWindowTargetConnection;

// The debugging session's view of the main window: its debug terminal, its run state, its
// messages, its breakpoints window and the stop's showing.
struct MainWindowDebugSession : WindowMessages<ide::targetviews::DebugSessionHost>
{
    static DravoOmbrelWindow *w() { return mainWindow(); }
    QWidget *window() const override { return w(); }
    SymbolicDebuggerInterface *debugger() const override { return ::debugger; }
    bool debugging() const override { return w() && (w()->state() == Running || w()->state() == Stopped); }
    void showTerminal() override
    {
        if (w() && w()->debugTerminal() && !w()->debugTerminal()->isVisible())
            w()->showWindow(w()->debugTerminal());
    }
    void showProgramEnd(const QString &line) override
    {
        if (w())
            w()->showProgramEnd(line);
    }
    void stopDebugging() override
    {
        if (w())
            w()->debugStopClicked();
    }
    void logMessage(const QString &text) override
    {
        if (BuildLogInterface *log = windowBuildLog())
            log->addMessage(text);
    }
    BreakpointWindow *breakpointWindow() const override { return w() ? w()->breakpointWindow() : nullptr; }
    void showTranscript() override
    {
        if (w())
            w()->showTranscript();
    }
    // Over a probe the stop's views read what the worker reads for them (its rounds counted
    // from this stop).
    void showStop() override
    {
        if (!w())
            return;
        // The count at the stop, before the views read the target.
        w()->counterAndInterrupts()->update();
        if (w()->targetAccess())
            w()->targetAccess()->stopShown();
        w()->onBreakpoint();
    }
    void stopShownInPart() override
    {
        if (w() && w()->targetAccess())
            w()->targetAccess()->stopShownInPart();
    }
    void stopDeclined() override
    {
        if (w() && w()->targetAccess())
            w()->targetAccess()->stopDeclined();
    }
} mainWindowDebugSession;

// The debug start's view of the main window: its settings and the project's, the load files,
// the debug perspective, its transcript and terminal, its messages and the session's end.
struct MainWindowDebugStart : WindowOperationControls<WindowMessages<ide::targetviews::DebugStartHost>>
{
    using Option = ide::targetviews::DebugStartOption;
    static DravoOmbrelWindow *w() { return mainWindow(); }
    static QString text(EnvironmentPropertyValue *setting)
    {
        return environment && setting ? environment->readSetting(setting) : QString();
    }
    QWidget *window() const override { return w(); }
    SymbolicDebuggerInterface *debugger() const override { return ::debugger; }
    bool idle() const override { return !w() || w()->state() == Idle; }
    bool running() const override { return w() && w()->state() == Running; }
    bool stopped() const override { return w() && w()->state() == Stopped; }
    void showRunning() override
    {
        if (w())
            w()->setState(Running);
    }
    bool option(Option option) const override
    {
        switch (option) {
        case Option::ShowTranscriptOnLoad:
            return environment && settingIsYes(environment->debuggingShowTranscriptOnLoad);
        case Option::HideTranscriptOnSuccessfulLoad:
            return environment && settingIsYes(environment->debuggingHideTranscriptOnSuccessfulLoad);
        case Option::ClearTerminalOnRun:
            return environment && settingIsYes(environment->clearDebugTerminalOnRun);
        case Option::AutoDisconnect:
            return dravoOmbrelEnvironmentSettings && settingIsYes(dravoOmbrelEnvironmentSettings->targetAutoDisconnect);
        case Option::RestartResetsTarget:
            return environment && settingIsYes(environment->debuggerRestartResetsTarget);
        case Option::BuildWithoutAsking:
            return !environment || settingIsYes(environment->buildBuildBeforeDebug);
        }
        return false;
    }
    QString initialBreakpoint() const override
    {
        return environment ? text(environment->debuggerInitialBreakpoint) : QString();
    }
    QString initialBreakpointMode() const override
    {
        return environment ? text(environment->debuggerSetInitialBreakpoint) : QString();
    }
    QString projectSetting(ProjectElement *project, const char *name, const QString &configuration,
                           bool expanded) const override
    {
        return w() ? w()->projectSetting(project, name, configuration, expanded) : QString();
    }
    QString buildConfiguration() const override { return w() ? w()->buildConfiguration() : QString(); }
    bool targetFitsProject(TargetInterface *, ProjectElement *project, const QString &configuration) override
    {
        return w() && w()->targetCompatibleWithProject(project, configuration);
    }
    LoadFileInterface *loadFiles(ProjectElement *project, const QString &configuration, LoadFileList &list) override
    {
        return w() ? w()->getLoadFileList(project, configuration, list) : nullptr;
    }
    ide::targetviews::LoadFileTransfer loadFileTransfer() override
    {
        return w() ? w()->loadFileTransfer() : ide::targetviews::LoadFileTransfer{};
    }
    int setUserBreakpoints() override
    {
        // The exception classes' rows first; none without a breakpoints window.
        BreakpointWindow *window = w() ? w()->breakpointWindow() : nullptr;
        if (!window)
            return 0;
        window->store().updateExceptions();
        return window->store().check();
    }
    QString executable(ProjectElement *project, const QString &configuration) const override
    {
        return buildSystem ? buildSystem->output(project, configuration, true) : QString();
    }
    bool saveFiles() override { return w() && w()->saveFiles(); }
    bool refuseDuringBuild() override { return w() && w()->refuseDuringBuild(QStringLiteral("Debug")); }
    void clearBuildLog() override
    {
        if (w())
            w()->clearAndShowBuildLog();
    }
    bool outOfDate(ProjectElement *project, const QString &configuration) override
    {
        return buildSystem && project && needsBuilding(*buildSystem, project, configuration);
    }
    EnvironmentPropertyValue *buildQuestionSetting() const override
    {
        return environment ? environment->buildBuildBeforeDebug : nullptr;
    }
    bool build(ProjectElement *project, const QString &configuration, std::function<void(bool)> done) override
    {
        return w() && w()->buildForDebug(project, configuration, std::move(done));
    }
    void showDebugPerspective() override
    {
        if (w())
            w()->setPerspective(QStringLiteral("Debug"));
    }
    void sessionBegins(ProjectElement *project, const QString &configuration) override
    {
        if (!w())
            return;
        // The counter counts from the target's absolute count again.
        w()->counterAndInterrupts()->debugStarted();
        w()->OmbrelWindow::debugStart(project, configuration);
    }
    void endSession() override
    {
        if (w())
            w()->debugStop();
    }
    void showTranscript() override
    {
        if (w())
            w()->showTranscript();
    }
    void hideTranscript() override
    {
        if (w())
            w()->hideWindow(outputWindow());
    }
    void clearTerminal() override
    {
        if (w() && w()->debugTerminal())
            w()->debugTerminal()->terminal()->clear();
    }
} mainWindowDebugStart;

// The target access's view of the main window: its run state, the stopped program's views shown
// again from what the worker read, the running views told their reads are in, the status bar's
// Stop and the messages.
struct MainWindowTargetAccess : WindowOperationControls<WindowErrors<ide::targetviews::TargetAccessHost>>
{
    static DravoOmbrelWindow *w() { return mainWindow(); }
    bool running() const override { return w() && w()->state() == Running; }
    bool stopped() const override { return w() && w()->state() == Stopped; }
    void showStoppedViews(bool whole) override
    {
        if (!w())
            return;
        if (whole)
            w()->updateDebugState();
        else
            w()->refreshStoppedViews();
    }
    void runningReadsIn() override { emit debugViewsHostInstance()->runningReadsDone(); }
} mainWindowTargetAccess;

} // namespace

namespace mainwindow {

void installTargetHosts(ServiceScope &scope)
{
    ide::targetviews::setTargetCallbacksHost(&mainWindowTargetCallbacks);
    scope.takeOutAtEnd(&mainWindowTargetCallbacks, ide::targetviews::targetCallbacksHost,
                       ide::targetviews::setTargetCallbacksHost);
    // The targets window connects and disconnects through the window.
    setTargetWindowHost(&windowTargetHost);
    scope.takeOutAtEnd(&windowTargetHost, targetWindowHost, setTargetWindowHost);
}

void installTargetConnectionHost(ServiceScope &scope)
{
    ide::targetviews::setTargetConnectionHost(&mainWindowTargetConnection);
    scope.takeOutAtEnd(&mainWindowTargetConnection, ide::targetviews::targetConnectionHost,
                       ide::targetviews::setTargetConnectionHost);
}

void installDebugSessionHost(ServiceScope &scope)
{
    ide::targetviews::setDebugSessionHost(&mainWindowDebugSession);
    scope.takeOutAtEnd(&mainWindowDebugSession, ide::targetviews::debugSessionHost,
                       ide::targetviews::setDebugSessionHost);
}

void installDebugStartHost(ServiceScope &scope)
{
    ide::targetviews::setDebugStartHost(&mainWindowDebugStart);
    scope.takeOutAtEnd(&mainWindowDebugStart, ide::targetviews::debugStartHost, ide::targetviews::setDebugStartHost);
}

void installTargetAccessHost(ServiceScope &scope)
{
    ide::targetviews::setTargetAccessHost(&mainWindowTargetAccess);
    scope.takeOutAtEnd(&mainWindowTargetAccess, ide::targetviews::targetAccessHost,
                       ide::targetviews::setTargetAccessHost);
}

} // namespace mainwindow
