// The target side's work on a program: bringing the project up to date, checking the target
// against it, downloading, patching and verifying its load files, loading its symbols, starting
// it under the debugger (or attaching, or running it without the debugger), and the run control
// of the debug commands (the session polls the running program and serves its stops).
#include "ide/mainwindow/OmbrelWindow.h"

#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/gui/BreakpointWindow.h"
#include "ide/mainwindow/core/BuildCommands.h"

#include "buildsystem/BuildSystem.h"
#include "debugger/symdbgif.h"
#include "expr/loadfile/LoadFile.h"
#include "buildsystem/DryRun.h"
#include "target/stapl/STAPLParser.h"
#include "foundation/HException.h"
#include "ide/mainwindow/core/DravoOmbrelEnvironmentSettings.h"
#include "ide/targetviews/DebugStart.h"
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
#include <QMetaObject>

#include <utility>

namespace {

bool yes(EnvironmentPropertyValue *setting)
{
    return environment && setting && environment->readSetting(setting) == QLatin1String("Yes");
}

BuildLogInterface *theBuildLog()
{
    return ombrelWindow ? dynamic_cast<BuildLogInterface *>(::buildLog) : nullptr;
}

void refreshTargetViews()
{
    if (targetWindow)
        targetWindow->refresh();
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
    if (MainWindowHooks::buildBeforeDebug)
        return MainWindowHooks::buildBeforeDebug(project, configuration);
    // The project being debugged is built the way Build builds the active project (or the
    // selection), whichever of them it is.
    const bool active = MainWindowHooks::activeProjectElement && MainWindowHooks::activeProjectElement() == project;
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

enabling::RunFacts DravoOmbrelWindow::runFacts() const
{
    enabling::RunFacts facts = OmbrelWindow::runFacts();
    facts.startConnecting = startWaitsForConnect();
    facts.programRunning = m_start && m_start->programRunning();
    return facts;
}

void DravoOmbrelWindow::debugVerify(ProjectElement *project, const QString &configuration)
{
    if (refuseWhileTargetBusy())
        return;
    if (!targetInterface())
        return;
    auto list = std::make_shared<LoadFileList>();
    getLoadFileList(project, configuration, *list);
    if (environment && yes(environment->debuggingShowTranscriptOnLoad))
        showTranscript();
    targetInterface()->syncSettingsWithProject(project, configuration);
    if (!targetOperationsOffThread()) {
        ide::targetviews::verifyLoadFiles(targetInterface(), *list, false, true, false, loadFileTransfer());
        return;
    }
    // Over a probe the comparison's reads wait on the target worker; its questions, the
    // differences and the verdict come to the window's thread.
    TargetInterface *target = targetInterface();
    showOperationCancelButton();
    targetWorker()->post(
        this,
        [this, target, list] {
            target->windowReads().clear();
            ide::targetviews::verifyLoadFiles(target, *list, false, true, false, loadFileTransfer());
        },
        [this, list](const TargetWorker::Outcome &outcome) {
            hideOperationCancelButton();
            if (targetRequestPending() || outcome.error.isEmpty() || takeTargetLoss())
                return;
            if (BuildLogInterface *log = theBuildLog())
                log->addError(outcome.error);
            displayError(outcome.error);
        });
}

ide::targetviews::LoadFileTransfer DravoOmbrelWindow::loadFileTransfer()
{
    return {targetWorker(), this, [] {
                return dravoOmbrelEnvironmentSettings &&
                       yes(dravoOmbrelEnvironmentSettings->targetEnableLoadVerification);
            }};
}

void DravoOmbrelWindow::runTargetCommand(const std::function<void()> &work)
{
    TargetWorker *worker = targetWorker();
    TargetInterface *target = targetInterface();
    if (!worker || !target) {
        work();
        return;
    }
    if (refuseWhileTargetBusy())
        return;
    // The target's reset script runs there in an engine of its own (the simulator's too): one
    // that loops leaves the window answering, and the Stop or a disconnect ends it.
    showOperationCancelButton();
    worker->post(
        this,
        [target, work] {
            target->windowReads().clear();
            work();
        },
        [this](const TargetWorker::Outcome &outcome) {
            hideOperationCancelButton();
            updateDebugActions();
            refreshTargetViews();
            if (targetRequestPending() || outcome.error.isEmpty() || takeTargetLoss())
                return;
            if (BuildLogInterface *log = theBuildLog())
                log->addError(outcome.error);
            displayError(outcome.error);
        });
    updateDebugActions();
}

void DravoOmbrelWindow::askTargetOperationToStop()
{
    if (targetBusy() && targetWorker())
        targetWorker()->askToStop();
}

bool DravoOmbrelWindow::refuseWhileTargetBusy()
{
    if (!targetBusy())
        return false;
    showError(QStringLiteral("The target is busy: wait for its download or operation to end, or disconnect it"));
    return true;
}

bool DravoOmbrelWindow::targetBusy() const
{
    return m_connection && m_connection->busy();
}

void DravoOmbrelWindow::whenTargetIdle(std::function<void()> fn)
{
    if (m_connection)
        m_connection->whenIdle(this, std::move(fn));
    else
        fn();
}

bool DravoOmbrelWindow::targetOperationsOffThread() const
{
    // A target over a probe: its transfers wait on the bus. The simulator's work is the
    // window's own (it answers at once and runs its program in slices).
    return m_connection && m_connection->operationsOffThread();
}

void DravoOmbrelWindow::changeTarget(std::function<void()> change, std::function<void(const QString &)> failed)
{
    if (!targetOperationsOffThread()) {
        if (targetBusy()) {
            // After the worker's hold of the simulator (a reset script under way).
            whenTargetIdle([this, change = std::move(change), failed = std::move(failed)] {
                OmbrelWindow::changeTarget(change, failed);
            });
            return;
        }
        OmbrelWindow::changeTarget(std::move(change), std::move(failed));
        return;
    }
    tryTargetChange(std::make_shared<TargetChange>(TargetChange{std::move(change), std::move(failed), 0}));
}

void DravoOmbrelWindow::tryTargetChange(std::shared_ptr<TargetChange> asked)
{
    if (!targetInterface() || !targetOperationsOffThread())
        return;
    // The change is worked out here, where the views read (the debugger's evaluation is the
    // window's): what it reads comes from what the worker read, and its writes are kept for
    // the worker to make, in order, after what is out there.
    TargetInterface *target = targetInterface();
    std::vector<TargetReadCache::Write> writes;
    QString error;
    bool reading = false;
    {
        TargetReadCache::Writes kept(target->windowReads());
        try {
            asked->change();
        } catch (const TargetReadPending &) {
            reading = true;
        } catch (const HException &e) {
            error = e.message().isEmpty() ? QStringLiteral("the change of the target failed") : e.message();
        }
        writes = kept.take();
    }
    const auto tell = [this, asked](const QString &text) {
        if (asked->failed)
            asked->failed(text);
        else
            showError(text);
    };
    if (reading) {
        // It needs a read the worker has not made: the reads are made and it is worked out
        // again (nothing of this try is written).
        std::vector<TargetReadCache::Read> wanted = target->windowReads().takeWanted();
        if (++asked->rounds > 8 || wanted.empty()) {
            tell(QStringLiteral("the change needs more of the target's memory than can be read for it"));
            return;
        }
        targetWorker()->post(
            this,
            [target, wanted] {
                for (const TargetReadCache::Read &read : wanted) {
                    target->readForWindow(read);
                    if (!target->isConnected() || target->hasBeenExternallyDisconnected())
                        break;
                }
            },
            [this, asked](const TargetWorker::Outcome &outcome) {
                if (outcome.cancelled || targetRequestPending() || takeTargetLoss())
                    return;
                tryTargetChange(asked);
            });
        return;
    }
    if (writes.empty()) {
        if (!error.isEmpty())
            tell(error);
        refreshStoppedViews();
        return;
    }
    // What the change wrote before a failure is written, as it would have been at once.
    targetWorker()->post(
        this,
        [target, writes = std::move(writes)] {
            target->windowReads().clear();
            for (const TargetReadCache::Write &write : writes)
                target->writeForWindow(write);
        },
        [this, tell, error](const TargetWorker::Outcome &outcome) {
            if (outcome.cancelled || targetRequestPending())
                return;
            if (takeTargetLoss())
                return;
            if (!outcome.error.isEmpty())
                tell(outcome.error);
            else if (!error.isEmpty())
                tell(error);
            // Every view reads again what the change wrote.
            if (state() == Stopped)
                refreshStoppedViews();
        });
}

void DravoOmbrelWindow::runOnTarget(std::function<void()> op)
{
    if (!targetOperationsOffThread()) {
        OmbrelWindow::runOnTarget(std::move(op));
        return;
    }
    // In turn after what is out; what the views read before does not hold after it.
    TargetInterface *target = targetInterface();
    targetWorker()->post(
        this,
        [target, op = std::move(op)] {
            target->windowReads().clear();
            op();
        },
        [this](const TargetWorker::Outcome &outcome) {
            if (outcome.cancelled || targetRequestPending() || takeTargetLoss())
                return;
            if (!outcome.error.isEmpty())
                showError(outcome.error);
            if (state() == Stopped)
                refreshStoppedViews();
        });
}

void DravoOmbrelWindow::accessTarget(QObject *context, std::function<void()> op,
                                     std::function<void(const QString &)> done)
{
    if (!targetOperationsOffThread()) {
        // The simulator read or written at once, unless the worker holds it (a reset script
        // under way): then once it is back.
        if (targetBusy()) {
            QPointer<QObject> guard(context);
            whenTargetIdle([this, guard, context, op = std::move(op), done = std::move(done)] {
                if (guard || !context)
                    OmbrelWindow::accessTarget(context, op, done);
            });
            return;
        }
        OmbrelWindow::accessTarget(context, std::move(op), std::move(done));
        return;
    }
    // In turn after what is out; the view hears how it went unless the probe went (told once,
    // here).
    targetWorker()->post(context, std::move(op), [this, done = std::move(done)](const TargetWorker::Outcome &outcome) {
        // Cancelled: the target is being disconnected, and the views with it.
        if (outcome.cancelled || !done)
            return;
        // The session is ending meanwhile: the failure of what the user gave up is not theirs
        // to read.
        if (targetRequestPending()) {
            done(QString());
            return;
        }
        if (takeTargetLoss())
            return;
        done(outcome.error);
    });
}

void DravoOmbrelWindow::whenTargetOwnedHere(QObject *context, std::function<void()> fn)
{
    if (!targetWorker()) {
        OmbrelWindow::whenTargetOwnedHere(context, std::move(fn));
        return;
    }
    targetWorker()->whenIdle(context, std::move(fn));
}

void DravoOmbrelWindow::stopDeclined()
{
    if (state() == Running)
        ownWindowReads(true);
}

void DravoOmbrelWindow::onBreakpoint()
{
    m_windowReadRounds = 0;
    m_stopShownInPart = false;
    ownWindowReads(targetOperationsOffThread());
    OmbrelWindow::onBreakpoint();
}

void DravoOmbrelWindow::ownWindowReads(bool on)
{
    if (!targetInterface())
        return;
    TargetReadCache &reads = targetInterface()->windowReads();
    const std::thread::id owner = on && targetWorker() ? targetWorker()->threadId() : std::thread::id();
    if (owner == std::thread::id()) {
        reads.setOwner(owner);
        reads.setWanted({});
        return;
    }
    // A read the views want is fetched once the window's event loop is back (the view that
    // asked has shown "reading..." by then, and every other read wanted by the same showing
    // goes with it).
    reads.setWanted([this] {
        QMetaObject::invokeMethod(this, [this] { fetchWindowReads(); }, Qt::QueuedConnection);
    });
    reads.setOwner(owner);
}

bool DravoOmbrelWindow::beginRunningReads()
{
    if (!targetInterface() || !targetOperationsOffThread() || state() != Running)
        return true;
    if (m_runningReadsOut)
        return false;
    // The views read what the worker read for this look (none of the last one's holds: the
    // program has run since).
    ownWindowReads(true);
    m_runningReadRounds = 0;
    return true;
}

namespace {

// The reads the views wanted, made by the worker in turn; a probe that went or stopped answering
// ends them (the rest would only wait too).
std::function<void()> readsForWindow(TargetInterface *target, std::vector<TargetReadCache::Read> wanted)
{
    return [target, wanted = std::move(wanted)] {
        for (const TargetReadCache::Read &read : wanted) {
            target->readForWindow(read);
            if (!target->isConnected() || target->hasBeenExternallyDisconnected())
                break;
        }
    };
}

// False, every read wanted failing with why, once the views have asked for more rounds than bound.
bool withinReadRounds(TargetInterface *target, const std::vector<TargetReadCache::Read> &wanted, int rounds,
                      int bound, const char *why)
{
    if (rounds <= bound)
        return true;
    for (const TargetReadCache::Read &read : wanted)
        target->windowReads().storeFailure(read, QString::fromLatin1(why));
    return false;
}

} // namespace

bool DravoOmbrelWindow::windowReadsStand(const QString &error, State asked)
{
    // A later request, a state left, a lost probe or a failed read end the round.
    if (targetRequestPending() || state() != asked || takeTargetLoss())
        return false;
    if (!error.isEmpty()) {
        m_session->operationFailed(error);
        return false;
    }
    return true;
}

void DravoOmbrelWindow::fetchRunningReads()
{
    TargetInterface *target = targetInterface();
    // One look out at a time: what is wanted meanwhile goes with the next round.
    if (m_runningReadsOut || !target->windowReads().hasWanted())
        return;
    std::vector<TargetReadCache::Read> wanted = target->windowReads().takeWanted();
    // A view whose reads lead to more reads (a pointer's target) is shown again for each
    // round, a few rounds a look.
    if (!withinReadRounds(target, wanted, ++m_runningReadRounds, 16, "too many reads for one look"))
        return;
    m_runningReadsOut = true;
    targetWorker()->post(
        this, readsForWindow(target, std::move(wanted)),
        [this](const TargetWorker::Outcome &outcome) {
            m_runningReadsOut = false;
            if (!windowReadsStand(outcome.error, Running))
                return;
            emit debugViewsHostInstance()->runningReadsDone();
            // More wanted by what was just shown, or asked while this round was out.
            if (targetInterface() && targetInterface()->windowReads().hasWanted())
                fetchRunningReads();
        });
}

void DravoOmbrelWindow::fetchWindowReads()
{
    if (targetInterface() && targetOperationsOffThread() && state() == Running) {
        fetchRunningReads();
        return;
    }
    if (!targetInterface() || !targetOperationsOffThread() || state() != Stopped) {
        // What was wanted belongs to a stop that is over.
        if (targetInterface())
            targetInterface()->windowReads().takeWanted();
        return;
    }
    if (targetBusy()) {
        // After the operation under way (a step clears what was wanted of the old stop).
        if (!m_windowReadsFetchAsked) {
            m_windowReadsFetchAsked = true;
            whenTargetIdle([this] {
                m_windowReadsFetchAsked = false;
                fetchWindowReads();
            });
        }
        return;
    }
    TargetInterface *target = targetInterface();
    std::vector<TargetReadCache::Read> wanted = target->windowReads().takeWanted();
    if (wanted.empty())
        return;
    // A view whose reads lead to more reads (a pointer's target, a structure's members) is
    // shown again for each round; a bound keeps a view that never settles from asking forever.
    if (!withinReadRounds(target, wanted, ++m_windowReadRounds, 64, "too many reads for one stop"))
        return;
    targetWorker()->post(
        this, readsForWindow(target, std::move(wanted)),
        [this](const TargetWorker::Outcome &outcome) {
            if (!windowReadsStand(outcome.error, Stopped))
                return;
            const bool whole = m_stopShownInPart;
            m_stopShownInPart = false;
            try {
                if (whole)
                    updateDebugState();
                else
                    refreshStoppedViews();
            } catch (const TargetReadPending &) {
                // More to read (a frame's caller, a pointer's target): the next fetch shows it.
                m_stopShownInPart = true;
            } catch (const HException &e) {
                displayError(e.message());
            }
        });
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
        m_session->runOperation([] {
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
    ownWindowReads(false);
    m_session->ended();
    OmbrelWindow::debugStop();
    refreshTargetViews();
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
    const QString path = QFileInfo(file.osPathQString()).canonicalFilePath();
    if (targetsession::isStaplScript(path)) {
        STAPLParser parser;
        parser.parse(path, text);
        return;
    }
    OmbrelWindow::runScript(file, text);
}
