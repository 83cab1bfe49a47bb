#include "ide/targetviews/DebugStart.h"

#include "arm/target/DebuggerBreakpointFailure.h"
#include "debugger/symdbgif.h"
#include "expr/loadfile/LoadFile.h"
#include "foundation/HException.h"
#include "foundation/Seams.h"
#include "ide/targetviews/DebugSession.h"
#include "ide/targetviews/TargetCallbacks.h"
#include "ide/targetviews/core/ProgramRun.h"
#include "ide/targetviews/TargetConnection.h"
#include "ide/targetviews/core/DebugSessionStart.h"
#include "ide/targetviews/core/TargetSession.h"
#include "target/TargetInterface.h"
#include "target/TargetReadCache.h"
#include "target/TargetWorker.h"
#include "project/ProjectElement.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <chrono>
#include <memory>
#include <thread>
#include <utility>

namespace ide::targetviews {

namespace {

DebugStartHost defaultHost;
DebugStartHost *installedHost = nullptr;

DebugStartHost &host()
{
    return *debugStartHost();
}

bool option(DebugStartOption o)
{
    return host().option(o);
}

// The reset before a download read the vector table of whatever the memory held then (nothing
// yet, right after the simulator is connected): reset again, the core starts from the downloaded
// program's stack pointer and reset handler.
void startFromDownloadedVectors(TargetInterface *target)
{
    if (target->capabilities() & targetsession::Reset)
        target->reset(true, false);
}

void tellFailure(const QString &error)
{
    host().logError(error);
    host().displayError(error);
}

} // namespace

DebugStartHost *debugStartHost()
{
    return installedHost ? installedHost : &defaultHost;
}

void setDebugStartHost(DebugStartHost *host)
{
    installedHost = host;
}

DRAVO_SEAM("setDebugStartHost", "debug start host",
           "no debug start reaches the program: Start Debugging, Run To Main and Run Without Debugging answer \"No "
           "debugger is available\" or do nothing, and Stop Debugging leaves the session running",
           [] { return seams::derived(debugStartHost()); });

DebugStart::DebugStart(TargetConnection &connection, DebugSession &session, QObject *parent)
    : QObject(parent), m_connection(connection), m_session(session)
{
}

DebugStart::~DebugStart() = default;

void DebugStart::guarded(const std::function<void()> &start)
{
    try {
        start();
    } catch (const OmbrelCancelException &) {
    } catch (const HException &e) {
        if (!e.message().isEmpty())
            host().showError(e.message());
    }
}

bool DebugStart::refuseWhileTargetBusy()
{
    if (!m_connection.busy())
        return false;
    host().showError(QStringLiteral("The target is busy: wait for its download or operation to end, or disconnect it"));
    return true;
}

bool DebugStart::connectForStart(TargetInterface *chosen, ProjectElement *project, const QString &configuration,
                                 std::function<void()> then)
{
    if (!chosen)
        return false;
    if (!chosen->canBeExternallyDisconnected() || m_connection.busy()) {
        m_connection.connectTarget(chosen, true, project, configuration);
        return false;
    }
    // The probe is opened, the core identified and the connect script run on the target
    // worker; the start goes on when the outcome is back, unless it was cancelled meanwhile.
    const quint64 id = ++m_startConnects;
    m_startConnect = id;
    QPointer<DebugStart> self = this;
    m_connection.connectTargetOffThread(chosen, project, configuration,
                                        [self, id, then = std::move(then)](bool connected) {
                                            if (!self || self->m_startConnect != id)
                                                return;
                                            self->m_startConnect = 0;
                                            host().updateCommands();
                                            if (connected)
                                                guarded(then);
                                        });
    host().updateCommands();
    return true;
}

void DebugStart::cancelConnect()
{
    m_startConnect = 0;
    // The same as a Disconnect during a connect: its transfers are cancelled and the target
    // is let go once the worker is back, with no failure told.
    if (m_connection.connecting())
        m_connection.connectTarget(nullptr, true, nullptr, QString());
    host().updateCommands();
}

void DebugStart::dropPending()
{
    if (!waitsForConnect())
        return;
    m_startConnect = 0;
    host().updateCommands();
}

void DebugStart::startDebugging(ProjectElement *project, const QString &configuration, int flags)
{
    if (refuseWhileTargetBusy())
        return;
    const targetsession::StartPlan plan = targetsession::startPlan(flags);
    if (plan.load && host().executable(project, configuration).isEmpty())
        throw HException("No executable to load");
    // Without a target nothing could be debugged: say so before building, and offer the
    // simulator.
    TargetInterface *chosen = nullptr;
    if (!m_connection.target()) {
        chosen = m_connection.rememberedInterface();
        if (!chosen && !(chosen = m_connection.offerSimulator()))
            return;
    }
    // The start goes on after a build it needs, with the target chosen here.
    if (!host().saveFiles() || !buildFirst(project, configuration, [this, project, configuration, flags, chosen] {
            guarded([&] { startOn(project, configuration, flags, chosen); });
        }))
        return;
    startOn(project, configuration, flags, chosen);
}

void DebugStart::execute(ProjectElement *project, const QString &configuration)
{
    if (refuseWhileTargetBusy())
        return;
    if (!host().saveFiles() || !buildFirst(project, configuration, [this, project, configuration] {
            guarded([&] { executeOn(project, configuration, m_connection.rememberedInterface()); });
        }))
        return;
    executeOn(project, configuration, m_connection.rememberedInterface());
}

bool DebugStart::buildFirst(ProjectElement *project, const QString &configuration, std::function<void()> again)
{
    if (host().refuseDuringBuild())
        return false;
    if (m_builtForDebug) {
        m_builtForDebug = false;
        return true;
    }
    if (!option(DebugStartOption::BuildWithoutAsking)) {
        host().clearBuildLog();
        // A dry run: does anything need building?
        if (!host().outOfDate(project, configuration))
            return true;
        const int answer = OmbrelMessageBox::popup(
            OmbrelMessageBox::Warning, host().window(), QStringLiteral("Project System"),
            QStringLiteral("Project out of date"),
            QStringLiteral("The project '%1' is out of date and needs to be built.\n\nBuild the project before debugging?")
                .arg(project ? project->attribute(QStringLiteral("Name")) : QString()),
            0x903, OmbrelDialog::No, 0x202, host().buildQuestionSetting());
        if (answer == OmbrelDialog::No)
            return true;
        if (answer != OmbrelDialog::Yes)
            return false;
    }
    QPointer<DebugStart> self = this;
    return host().build(project, configuration, [self, again = std::move(again)](bool ok) {
        if (!ok || !again || !self)
            return;
        self->m_builtForDebug = true;
        again();
        if (self)
            self->m_builtForDebug = false;
    });
}

void DebugStart::startOn(ProjectElement *project, const QString &configuration, int flags,
                         TargetInterface *chosen)
{
    const targetsession::StartPlan plan = targetsession::startPlan(flags);
    if (!m_connection.target()) {
        // Over a probe the start goes on from the connect's outcome.
        if (connectForStart(chosen, project, configuration,
                            [this, project, configuration, flags] {
                                startOn(project, configuration, flags, nullptr);
                            }))
            return;
    } else {
        m_connection.syncWithProject(project, configuration);
    }
    TargetInterface *target = m_connection.target();
    if (!target || !host().targetFitsProject(target, project, configuration))
        return;
    SymbolicDebuggerInterface *debugger = host().debugger();
    if (!debugger)
        throw HException("No debugger is available");

    host().showDebugPerspective();

    std::function<void()> started;
    // The reset (or attach) and the download are one operation on the target worker, after the
    // symbols and breakpoints are in place: over a probe they wait on the bus, and on the
    // simulator too the target's reset script may run for long (the window answers, and Stop
    // Debugging and the status bar's Stop end it). Without a worker they come in their places.
    const bool offThread = m_connection.operationsOffThread() || m_connection.worker();
    const auto prepare = [target, plan] {
        if (plan.attach)
            target->attach();
        else
            target->reset(true, plan.resetLoading);
    };
    try {
        if (!offThread)
            prepare();
        if (plan.load && option(DebugStartOption::ShowTranscriptOnLoad))
            host().showTranscript();

        // Kept until the session has started: the download may end on the target worker.
        auto files = std::make_shared<LoadFileList>();
        LoadFileList &list = *files;
        LoadFileInterface *mainFile = host().loadFiles(project, configuration, list);
        debugger->syncSettingsWithProject(project, configuration);

        // Symbols: each load file that has them; for the first one without, the external file.
        loadSessionSymbols(*debugger, list,
                           host().projectSetting(project, "external_debug_symbols_file_name", configuration),
                           targetsession::unsignedFromText(host().projectSetting(
                               project, "external_debug_symbols_load_address", configuration, false)));

        host().sessionBegins(project, configuration);

        // The startup-completion point: read in the window's build configuration.
        m_session.setStartupBreakpoint(nullptr, false);
        const SessionBreakpoints armed = armSessionBreakpoints(
            *debugger, host().projectSetting(project, "debug_startup_completion_point", host().buildConfiguration()),
            plan.attach, host().initialBreakpoint(), host().initialBreakpointMode(), host().setUserBreakpoints());
        m_session.setStartupBreakpoint(armed.startupBreakpoint, armed.resumeAfterStartup);
        if (!armed.notStopping.isEmpty())
            host().showError(armed.notStopping);
        host().refreshTargetViews();

        // What comes after the download: the program's start under the debugger.
        started = [this, target, project, configuration, plan, mainFile, files] {
            try {
                const QString directory = host().projectSetting(project, "debug_working_directory", configuration);
                if (!directory.isEmpty() && QFileInfo(directory).isDir())
                    QDir::setCurrent(directory);
                m_session.beginProgram(targetsession::commandArguments(
                    host().projectSetting(project, "debug_command_arguments", configuration)));
                if (option(DebugStartOption::HideTranscriptOnSuccessfulLoad))
                    host().hideTranscript();
                m_session.startPoll();

                if (!plan.attach) {
                    if (option(DebugStartOption::ClearTerminalOnRun))
                        host().clearTerminal();
                    m_entryPoint = targetsession::entryPoint(
                        host().projectSetting(project, "debug_entry_point_symbol", configuration), mainFile,
                        mainFile && mainFile->hasEntryPoint(), mainFile ? mainFile->entryPoint() : 0);
                }
                // The session's first run (or the attach) waits for the probe on the target
                // worker too; its failure ends as a failed step or run does.
                const QString entry = m_entryPoint;
                m_session.runOperation([this, target, plan, entry] {
                    target->debugBegin();
                    m_session.armSemihostingExit();
                    SymbolicDebuggerInterface *debugger = host().debugger();
                    if (!debugger)
                        return;
                    if (!plan.attach)
                        debugger->start(entry, plan.stopAtEntry);
                    else
                        debugger->attach();
                }, true);
            } catch (const HException &e) {
                const HException copy(e);
                stop();
                throw copy;
            }
        };

        if (plan.load || offThread) {
            if (plan.load)
                host().showOperationCancel(true);
            const LoadFileTransfer how = host().loadFileTransfer();
            const auto download = [target, files, plan, offThread, prepare, how] {
                if (offThread)
                    prepare();
                if (!plan.load)
                    return;
                LoadFileList &list = *files;
                patchLoadFiles(target, list);
                downloadLoadFiles(target, list, true, how);
                startFromDownloadedVectors(target);
            };
            if (offThread) {
                // The download waits on the probe on the target worker; the window answers
                // meanwhile (Stop Debugging, Disconnect and the Stop button among the rest).
                host().updateCommands();
                m_connection.worker()->post(this, download, [this, started](const TargetWorker::Outcome &outcome) {
                    host().showOperationCancel(false);
                    if (outcome.ok() && !m_connection.requestPending()) {
                        guarded(started);
                        host().updateCommands();
                        return;
                    }
                    const bool lost = !m_connection.requestPending() && m_connection.takeLoss();
                    // A Stop Debugging or Disconnect asked for meanwhile ends the session itself
                    // once the worker is idle (its end over a probe cut off would fail here).
                    if (!lost && !host().idle() && !m_connection.requestPending())
                        stop();
                    if (!lost && !outcome.error.isEmpty() && !m_connection.requestPending())
                        tellFailure(outcome.error);
                    host().updateCommands();
                });
                return;
            }
            try {
                download();
            } catch (...) {
                host().showOperationCancel(false);
                throw;
            }
            host().showOperationCancel(false);
        }
    } catch (const HException &e) {
        const HException copy(e);
        stop();
        throw copy;
    }
    started();
}

void DebugStart::executeOn(ProjectElement *project, const QString &configuration, TargetInterface *chosen)
{
    if (!m_connection.target()) {
        if (connectForStart(chosen, project, configuration,
                            [this, project, configuration] { executeOn(project, configuration, nullptr); }))
            return;
    } else {
        m_connection.target()->syncSettingsWithProject(project, configuration);
    }
    TargetInterface *target = m_connection.target();
    if (!target || !host().targetFitsProject(target, project, configuration))
        return;
    if (option(DebugStartOption::ShowTranscriptOnLoad))
        host().showTranscript();
    const auto disconnectWhenAsked = [this] {
        if (option(DebugStartOption::AutoDisconnect))
            m_connection.connectTarget(nullptr, false, nullptr, QString());
    };
    if (!m_connection.operationsOffThread() && !m_connection.worker()) {
        target->reset(true, true);
        LoadFileList list;
        LoadFileInterface *mainFile = host().loadFiles(project, configuration, list);
        if (!mainFile)
            return;
        downloadLoadFiles(target, list, false, host().loadFileTransfer());
        startFromDownloadedVectors(target);
        if (option(DebugStartOption::HideTranscriptOnSuccessfulLoad))
            host().hideTranscript();
        if (option(DebugStartOption::ClearTerminalOnRun))
            host().clearTerminal();
        target->start(mainFile->hasEntryPoint(), mainFile->entryPoint());
        target->clear();
        disconnectWhenAsked();
        return;
    }
    // The reset, the download and the start are one operation on the target worker; the load
    // files are read first. The simulator runs the program there until it stops by itself (its
    // output reaches the debug terminal meanwhile) or the window asks the operation to end (the
    // status bar's Stop, Stop Debugging, a disconnect), and the window answers all the while.
    // Over a probe the start lets the program go on the board; one that talks through the debug
    // I/O channel is watched there in the same way, its channel served, until it ends. One
    // without the channel needs nothing of the host: the operation ends once it is let go.
    auto files = std::make_shared<LoadFileList>();
    LoadFileInterface *mainFile = host().loadFiles(project, configuration, *files);
    if (!mainFile)
        return;
    if (option(DebugStartOption::ClearTerminalOnRun))
        host().clearTerminal();
    host().showOperationCancel(true);
    // The simulator's run serves the program's debug I/O channel between its turns, a probe's
    // between its looks at the running board (the terminal and the program's arguments are
    // the debug session's), and what ended the run is told once it is back.
    const bool overProbe = m_connection.operationsOffThread();
    const ProgramChannel channel = programChannel(
        programSymbolsFile(*files, host().projectSetting(project, "external_debug_symbols_file_name", configuration)));
    m_programRunning = !overProbe || channel.present();
    std::shared_ptr<ProgramRun> run;
    if (m_programRunning) {
        run = std::make_shared<ProgramRun>(target, channel);
        m_session.beginProgram(
            targetsession::commandArguments(host().projectSetting(project, "debug_command_arguments", configuration)));
        m_session.setProgramRun(true);
    }
    auto end = std::make_shared<ProgramEnd>();
    host().updateCommands();
    const LoadFileTransfer how = host().loadFileTransfer();
    TargetWorker *worker = m_connection.worker();
    worker->post(
        this,
        [target, files, mainFile, how, run, end, overProbe, worker] {
            target->reset(true, true);
            downloadLoadFiles(target, *files, false, how);
            startFromDownloadedVectors(target);
            struct Served {
                std::shared_ptr<ProgramRun> run;
                ~Served()
                {
                    if (run)
                        targetCallbacks()->setServeWhileRunning({});
                }
            } served{overProbe ? nullptr : run};
            if (run) {
                run->begin();
                if (overProbe)
                    run->catchSemihostingExit();
                else
                    targetCallbacks()->setServeWhileRunning([run] { run->serve(); });
            }
            end->started = true;
            try {
                target->start(mainFile->hasEntryPoint(), mainFile->entryPoint());
                // Over a probe the board runs the program by itself; it is looked at about
                // every millisecond, and a Stop is taken at the next look.
                if (run && overProbe)
                    run->watch([worker] { return worker->stopAsked(); },
                               [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
            } catch (const OmbrelCancelException &) {
                // Asked to end: the core is left stopped where it was.
                target->stop();
                target->clear();
                throw;
            }
            if (run)
                *end = run->end();
            target->clear();
        },
        [this, files, end, disconnectWhenAsked](const TargetWorker::Outcome &outcome) {
            host().showOperationCancel(false);
            const bool ran = std::exchange(m_programRunning, false);
            m_session.setProgramRun(false);
            host().updateCommands();
            if (m_connection.requestPending())
                return;
            if (outcome.cancelled && m_connection.target()) {
                host().showMessage(QStringLiteral("The program was stopped"));
                return;
            }
            if (outcome.ok()) {
                // The watched run has ended by itself: its exit, or a stop of the core.
                if (ran && !end->text.isEmpty())
                    m_session.programRunEnded(end->text);
                if (option(DebugStartOption::HideTranscriptOnSuccessfulLoad))
                    host().hideTranscript();
                disconnectWhenAsked();
                return;
            }
            if (outcome.error.isEmpty() || m_connection.takeLoss())
                return;
            // A failure once the program ran (the core's lock-up) is its end too: the Debug
            // Terminal, which shows its output, says how it ended.
            if (ran && end->started)
                debugSessionHost()->showProgramEnd(outcome.error);
            tellFailure(outcome.error);
        });
}

void DebugStart::stop()
{
    if (waitsForConnect()) {
        cancelConnect();
        return;
    }
    if (m_programRunning) {
        // A run without the debugger: its operation ends the program's run and tells it.
        if (m_connection.busy() && m_connection.worker())
            m_connection.worker()->askToStop();
        host().showMessage(QStringLiteral("Stopping the program: waiting for the target's operation to end"));
        return;
    }
    m_session.stopPoll();
    if (m_connection.busy()) {
        // The worker's operation is out: the session ends once it is back (a transfer waiting
        // for a probe that stopped answering gives up within a slice of its wait, told as the
        // probe's silence, and every transfer after it fails at once; a target script it runs
        // is stopped).
        if (!m_connection.requestPending()) {
            m_connection.worker()->askToStop();
            m_connection.setRequestPending(true);
            host().showMessage(
                m_connection.operationsOffThread()
                    ? QStringLiteral("Stopping the debugging session: waiting for the probe to answer")
                    : QStringLiteral("Stopping the debugging session: waiting for the target's operation to end"));
            m_connection.whenIdle(this, [this] {
                m_connection.setRequestPending(false);
                stop();
            });
        }
        return;
    }
    if (option(DebugStartOption::AutoDisconnect))
        m_connection.connectTarget(nullptr, false, nullptr, QString());
    else
        host().endSession();
}

void DebugStart::restart()
{
    if (refuseWhileTargetBusy() && !host().running())
        return;
    const bool running = !host().stopped();
    if (!running)
        host().showRunning();
    TargetInterface *target = m_connection.target();
    const bool reset = target && option(DebugStartOption::RestartResetsTarget);
    const QString entry = m_entryPoint;
    if (reset && !m_connection.operationsOffThread() && m_connection.worker()) {
        // On the simulator the reset is made on the target worker too, where its reset script
        // runs in an engine of its own (it may run for long: the window answers, and Stop
        // Debugging ends it); the program starts again here once it is back. Nothing polls the
        // simulator meanwhile. A reset that failed is told, and the poll finds where the core is.
        m_connection.worker()->post(
            this,
            [running, target] {
                SymbolicDebuggerInterface *debugger = host().debugger();
                if (running && debugger)
                    debugger->stop();
                target->reset(true, false);
            },
            [this, entry](const TargetWorker::Outcome &outcome) {
                if (m_connection.requestPending() || host().idle())
                    return;
                if (!outcome.error.isEmpty())
                    tellFailure(outcome.error);
                m_session.startPoll();
                if (outcome.ok())
                    m_session.runOperation([entry] {
                        if (SymbolicDebuggerInterface *debugger = host().debugger())
                            debugger->start(entry, false);
                    });
            });
        return;
    }
    m_session.startPoll();
    // After the poll under way, if any, on the target worker over a probe.
    m_session.runOperation([running, reset, target, entry] {
        SymbolicDebuggerInterface *debugger = host().debugger();
        if (running && debugger)
            debugger->stop();
        if (reset && target)
            target->reset(true, false);
        if (debugger)
            debugger->start(entry, false);
    });
}

void DebugStart::restartToMain()
{
    SymbolicDebuggerInterface *debugger = host().debugger();
    if (!debugger)
        return;
    // A temporary breakpoint at main stops the restarted program there; a program without main
    // is not restarted.
    try {
        if (!debugger->setBreakpoint(ExpressionContext{}, QStringLiteral("main"), QString(), 0, true, true, QString(),
                                     QString())) {
            host().showError(QStringLiteral("Run To Main: the program has no function main"));
            return;
        }
    } catch (const DebuggerBreakpointFailure &e) {
        host().showError(QStringLiteral("Run To Main: %1").arg(e.message()));
        return;
    }
    restart();
}

} // namespace ide::targetviews
