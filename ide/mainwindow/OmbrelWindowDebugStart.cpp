// The target side's work on a program: bringing the project up to date, checking the target
// against it, downloading, patching and verifying its load files, loading its symbols, starting
// it under the debugger (or attaching, or running it without the debugger), and the run control
// of the debug commands (the session polls the running program and serves its stops).
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/WindowPeers.h"

#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/gui/BreakpointWindow.h"
#include "ide/mainwindow/core/BuildCommands.h"

#include "buildsystem/BuildSystem.h"
#include "debugger/symdbgif.h"
#include "expr/loadfile/LoadFile.h"
#include "buildsystem/DryRun.h"
#include "ide/targetviews/StaplPlayer.h"
#include "foundation/HException.h"
#include "ide/mainwindow/core/DravoOmbrelEnvironmentSettings.h"
#include "ide/targetviews/DebugStart.h"
#include "ide/targetviews/TargetAccess.h"
#include "ide/targetviews/core/TargetSession.h"
#include "ide/targetviews/TargetWindow.h"
#include "ide/targetviews/TargetCallbacks.h"
#include "ide/targetviews/DebugSession.h"
#include "ide/targetviews/LoadFileTransfers.h"
#include "ide/targetviews/TargetProjectCheck.h"
#include "project/ProjectSystem.h"
#include "target/TargetInterface.h"
#include "target/TargetMemoryInterface.h"
#include "target/TargetWorker.h"
#include "target/gui/TargetIOServerTerminal.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/widgets/OmbrelStatusBar.h"
#include "buildsystem/gui/BuildLog.h"
#include "ui/docking/output/BuildLogInterface.h"
#include "ui/docking/output/OutputWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

bool yes(EnvironmentPropertyValue *setting)
{
    return environment && setting && environment->readSetting(setting) == QLatin1String("Yes");
}

void refreshTargetViews(TargetWindow *targets)
{
    if (targets)
        targets->refresh();
}

} // namespace

QString DravoOmbrelWindow::projectSetting(ProjectElement *project, const char *name, const QString &configuration,
                                          bool expanded) const
{
    PropertyClass *property = BuildSystem::findPropertyClass(QString::fromLatin1(name));
    if (!property || !project)
        return QString();
    if (expanded && buildSystem)
        return buildSystem->settingForExpanded(project, property, configuration);
    return projectSystem ? projectSystem->settingFor(project, property, configuration) : QString();
}

bool DravoOmbrelWindow::checkNotDebugging()
{
    if (state() != Running && state() != Stopped)
        return true;
    const int answer = OmbrelMessageBox::popup(
        OmbrelMessageBox::Warning, this, QStringLiteral("Debugger"), QStringLiteral("Stop debugging?"),
        QStringLiteral("This operation needs to stop the debugger.  Stop the debugger?"), 0x1103, 0x202, 0,
        environment ? environment->buildConfirmDebuggerStop : nullptr);
    if (answer != OmbrelDialog::Yes)
        return false;
    debugStopClicked();
    return true;
}

bool DravoOmbrelWindow::continueToDebug(ProjectElement *project, const QString &configuration,
                                        std::function<void()> again)
{
    return m_start && m_start->buildFirst(project, configuration, std::move(again));
}

bool DravoOmbrelWindow::buildForDebug(ProjectElement *project, const QString &configuration,
                                      std::function<void(bool)> done)
{
    // The project being debugged is built the way Build builds the active project (or the
    // selection), whichever of them it is.
    const bool active = mainwindow::windowPeers()->activeProjectElement() == project;
    const buildcommands::Command &c = buildcommands::commands()[size_t(active ? 7 : 16)];
    build(QString(), project, c.batch, c.removeOutputs, c.force, c.dependencies, c.children, false, configuration,
          std::move(done));
    return false;
}

bool DravoOmbrelWindow::targetCompatibleWithProject(ProjectElement *project, const QString &configuration)
{
    return ide::targetviews::targetFitsProject(
        targetInterface(), project, configuration,
        dravoOmbrelEnvironmentSettings ? dravoOmbrelEnvironmentSettings->targetEnableProcessorCheck : nullptr, this);
}

void DravoOmbrelWindow::startDebugging(ProjectElement *project, const QString &configuration, int flags)
{
    if (m_start)
        m_start->startDebugging(project, configuration, flags);
}

void DravoOmbrelWindow::debugExecute(ProjectElement *project, const QString &configuration)
{
    if (m_start)
        m_start->execute(project, configuration);
}

void DravoOmbrelWindow::dropPendingStart()
{
    if (m_start)
        m_start->dropPending();
}

void DravoOmbrelWindow::endTargetWorkForExit()
{
    // Its transfers fail at once and it is asked to stop; the worker ends once it is back (no
    // outcome is delivered after that: the window is going).
    if (m_connection && m_connection->busy())
        m_connection->shutDown();
}

enabling::RunFacts DravoOmbrelWindow::runFacts() const
{
    enabling::RunFacts facts = OmbrelWindow::runFacts();
    facts.startConnecting = startWaitsForConnect();
    facts.programRunning = m_start && m_start->programRunning();
    return facts;
}

void DravoOmbrelWindow::debugVerify(ProjectElement *project, const QString &configuration)
{
    if (!m_access || refuseWhileTargetBusy() || !targetInterface())
        return;
    auto list = std::make_shared<LoadFileList>();
    getLoadFileList(project, configuration, *list);
    if (environment && yes(environment->debuggingShowTranscriptOnLoad))
        showTranscript();
    targetInterface()->syncSettingsWithProject(project, configuration);
    // Over a probe the comparison's reads wait on the target worker; its questions, the
    // differences and the verdict come to the window's thread.
    TargetInterface *target = targetInterface();
    m_access->runOperation([this, target, list] {
        ide::targetviews::verifyLoadFiles(target, *list, false, true, false, loadFileTransfer());
    });
}

ide::targetviews::LoadFileTransfer DravoOmbrelWindow::loadFileTransfer()
{
    return {targetWorker(), this, [] {
                return dravoOmbrelEnvironmentSettings &&
                       yes(dravoOmbrelEnvironmentSettings->targetEnableLoadVerification);
            }};
}

bool DravoOmbrelWindow::refuseWhileTargetBusy()
{
    return m_access && m_access->refuseWhileBusy();
}

bool DravoOmbrelWindow::targetOperationsOffThread() const
{
    return m_access && m_access->offThread();
}

void DravoOmbrelWindow::debugGo()
{
    m_session->startPoll();
    emit startingExecution();
    if (debugger)
        m_session->runOperation([] {
            if (debugger)
                debugger->go();
        });
}

void DravoOmbrelWindow::debugBreak()
{
    // The halt goes after the operation under way (a poll of the running program): the window
    // answers at once, the stop comes with the poll that finds it.
    if (debugger)
        m_session->runHalt([] {
            if (debugger)
                debugger->stop();
        });
}

void DravoOmbrelWindow::debugStep(bool into, bool flag)
{
    m_session->startPoll();
    if (!debugger)
        return;
    m_session->runOperation([into, flag] {
        if (!debugger)
            return;
        if (into)
            debugger->stepinto(flag);
        else
            debugger->stepover(flag);
    });
}

void DravoOmbrelWindow::debugStepOut(Frame *frame)
{
    m_session->startPoll();
    if (debugger)
        m_session->runOperation([frame] {
            if (debugger)
                debugger->stepout(frame);
        });
}

void DravoOmbrelWindow::debugStop()
{
    if (m_access)
        m_access->sessionEnded();
    m_session->ended();
    OmbrelWindow::debugStop();
    refreshTargetViews(targetsWindow());
    if (targetInterface())
        targetInterface()->debugEnd();
}

void DravoOmbrelWindow::debugStopClicked()
{
    if (m_start)
        m_start->stop();
}

void DravoOmbrelWindow::debugRestartClicked()
{
    if (m_start)
        m_start->restart();
}

void DravoOmbrelWindow::debugRestartToMain()
{
    if (m_start)
        m_start->restartToMain();
}

void DravoOmbrelWindow::runScript(const Path &file, const QString &text)
{
    // A STAPL program runs in the player against the current target; any other script is the
    // script engine's. Over a probe the program runs on the target's worker, the window answering.
    if (ide::targetviews::runStaplScript(QFileInfo(file.osPathQString()).canonicalFilePath(), text))
        return;
    OmbrelWindow::runScript(file, text);
}
