// The order of a debug start, apart from the window that shows it: the target it goes with (the
// remembered one, else the simulator offered), the files saved and the project built first when
// the settings ask (the start goes on once that build has ended well), the connect of the target (over a probe the start waits for it while the window answers), the check of
// the target against the project, the reset (or attach) and the download with the symbols and
// breakpoints armed before them, and the program's start under the debugger; a run without the
// debugger; Restart and Run To Main; and Stop Debugging in each of those phases (a connect
// waited for is cancelled, a run without the debugger is asked to end, an operation out on the
// target worker ends first).
//
// What the start asks of the main window (its settings, the project's settings and load files,
// the debug perspective, its transcript, terminal and messages, the session's end) is a host the
// start-up installs (setDebugStartHost); until then it answers as a program without a window
// would: no debugger, so no session starts.
#pragma once

#include "ide/targetviews/LoadFileTransfers.h"

#include <QObject>
#include <QString>

#include <functional>

class EnvironmentPropertyValue;
class LoadFileInterface;
class LoadFileList;
class ProjectElement;
class QWidget;
class SymbolicDebuggerInterface;
class TargetInterface;

namespace ide::targetviews {

class DebugSession;
class TargetConnection;

// The settings of the environment a start follows.
enum class DebugStartOption {
    ShowTranscriptOnLoad,
    HideTranscriptOnSuccessfulLoad,
    ClearTerminalOnRun,
    // The target is disconnected once the session ends or a run without the debugger is over.
    AutoDisconnect,
    // Restart resets the target first.
    RestartResetsTarget,
    // The project is built before a start without asking whether it is out of date.
    BuildWithoutAsking,
};

// What the start asks of the main window. The defaults are those of a program without one.
class DebugStartHost
{
public:
    virtual ~DebugStartHost() = default;
    // The window the start's boxes are shown over.
    virtual QWidget *window() const { return nullptr; }
    // The IDE's debugger (null: none, and no session starts).
    virtual SymbolicDebuggerInterface *debugger() const { return nullptr; }
    // The window's run state: no session (idle), the program running or stopped under the
    // debugger (else the window is busy).
    virtual bool idle() const { return true; }
    virtual bool running() const { return false; }
    virtual bool stopped() const { return false; }
    // A restart from a stop: the window shows the program running.
    virtual void showRunning() {}

    virtual bool option(DebugStartOption option) const
    {
        Q_UNUSED(option);
        return false;
    }
    // The initial breakpoint's expression and when it is set ("Always", ...).
    virtual QString initialBreakpoint() const { return QString(); }
    virtual QString initialBreakpointMode() const { return QString(); }
    // A setting of the project in the configuration (expanded: its macros replaced), and the
    // window's build configuration.
    virtual QString projectSetting(ProjectElement *project, const char *name, const QString &configuration,
                                   bool expanded = true) const
    {
        Q_UNUSED(project);
        Q_UNUSED(name);
        Q_UNUSED(configuration);
        Q_UNUSED(expanded);
        return QString();
    }
    virtual QString buildConfiguration() const { return QString(); }
    // Whether the target's processor fits the project's (the user asked when it does not).
    virtual bool targetFitsProject(TargetInterface *target, ProjectElement *project, const QString &configuration)
    {
        Q_UNUSED(target);
        Q_UNUSED(project);
        Q_UNUSED(configuration);
        return true;
    }
    // The project's load files into list; the main one (null: none).
    virtual LoadFileInterface *loadFiles(ProjectElement *project, const QString &configuration, LoadFileList &list)
    {
        Q_UNUSED(project);
        Q_UNUSED(configuration);
        Q_UNUSED(list);
        return nullptr;
    }
    // How the downloads ask their questions.
    virtual LoadFileTransfer loadFileTransfer() { return {}; }
    // The breakpoints the user keeps are set in the debugger; the number set.
    virtual int setUserBreakpoints() { return 0; }

    // ---- Before the start: the build ----------------------------------------------------------
    // The project's executable in the configuration (empty: none).
    virtual QString executable(ProjectElement *project, const QString &configuration) const
    {
        Q_UNUSED(project);
        Q_UNUSED(configuration);
        return QString();
    }
    // The edited files are saved (false: the user cancelled).
    virtual bool saveFiles() { return true; }
    // True (and the user told why) while a build runs.
    virtual bool refuseDuringBuild() { return false; }
    // The build log is cleared and brought into view for the dry run.
    virtual void clearBuildLog() {}
    // Whether the project needs building (a dry run).
    virtual bool outOfDate(ProjectElement *project, const QString &configuration)
    {
        Q_UNUSED(project);
        Q_UNUSED(configuration);
        return false;
    }
    // The setting the question "Project out of date" remembers its answer in (null: none).
    virtual EnvironmentPropertyValue *buildQuestionSetting() const { return nullptr; }
    // Builds the project for the start: true when it is built already and the start goes on at
    // once; false when the build runs on while the window answers, and done is called with
    // whether it ended well.
    virtual bool build(ProjectElement *project, const QString &configuration, std::function<void(bool ok)> done)
    {
        Q_UNUSED(project);
        Q_UNUSED(configuration);
        Q_UNUSED(done);
        return true;
    }

    // The debug perspective comes into view (before the target is reset).
    virtual void showDebugPerspective() {}
    // The session begins: the program is shown running (after the symbols are loaded).
    virtual void sessionBegins(ProjectElement *project, const QString &configuration)
    {
        Q_UNUSED(project);
        Q_UNUSED(configuration);
    }
    // Ends the session (the debugger cleared, the views and the perspective back).
    virtual void endSession() {}
    virtual void showTranscript() {}
    virtual void hideTranscript() {}
    virtual void clearTerminal() {}
    // The status bar's Stop for an operation under way.
    virtual void showOperationCancel(bool shown) { Q_UNUSED(shown); }
    // The commands' enabling follows a change of the start's phase.
    virtual void updateCommands() {}
    virtual void refreshTargetViews() {}
    // A transient status text, a status-bar error, a line in the build log, and a box.
    virtual void showMessage(const QString &text) { Q_UNUSED(text); }
    virtual void showError(const QString &text) { Q_UNUSED(text); }
    virtual void logError(const QString &text) { Q_UNUSED(text); }
    virtual void displayError(const QString &text) { Q_UNUSED(text); }
};

// The installed host, else one answering the defaults.
DebugStartHost *debugStartHost();
void setDebugStartHost(DebugStartHost *host);

class DebugStart : public QObject
{
public:
    DebugStart(TargetConnection &connection, DebugSession &session, QObject *parent = nullptr);
    ~DebugStart() override;

    // Start Debugging of the project in the configuration, by the flags' plan: refused while the
    // worker's operation is out; a load needs the project's executable; without a current
    // target the remembered one goes with the start, else the simulator is offered (declined:
    // nothing starts); the files are saved and the project built first (buildFirst).
    void startDebugging(ProjectElement *project, const QString &configuration, int flags);
    // Run Without Debugging: the same, with the remembered target.
    void execute(ProjectElement *project, const QString &configuration);
    // Whether the start may go on now: the project is built first when the settings ask for it,
    // or when it is out of date and the user agrees. That build runs on while the window
    // answers: the call then answers false, and again (when given) is called once the build has
    // ended well (a build that failed starts nothing), to start over; buildFirst answers true
    // then without building again.
    bool buildFirst(ProjectElement *project, const QString &configuration, std::function<void()> again = {});

    // The start after its build: chosen is connected when no target is current (over a probe
    // the start goes on once it has connected), the target checked against the project, then
    // the session starts by the flags' plan. A failure before the program's start ends the
    // session and is thrown.
    void startOn(ProjectElement *project, const QString &configuration, int flags, TargetInterface *chosen);
    // Run Without Debugging after its build: the connect as for a start, then the reset, the
    // download and the program let go (the simulator's run holds the target worker until the
    // program stops by itself or is asked to end).
    void executeOn(ProjectElement *project, const QString &configuration, TargetInterface *chosen);

    // Connects chosen for a start. Over a probe the connect waits on the target worker while
    // the window answers, and true is answered: then goes on with the start once the target has
    // connected; a failed connect is told as a user's connect is, and a Stop Debugging, a
    // Disconnect or the start's end meanwhile cancels it, with no start after. Other targets
    // connect at once: false, and the start goes on in the caller.
    bool connectForStart(TargetInterface *chosen, ProjectElement *project, const QString &configuration,
                         std::function<void()> then);
    // Whether a start waits for its target's connect.
    bool waitsForConnect() const { return m_startConnect != 0; }
    // Stop Debugging while a start waits for its connect: the connect is cancelled.
    void cancelConnect();
    // The start waiting for its connect will not come; the connect goes on.
    void dropPending();
    // A run without the debugger that the target worker holds until the program stops.
    bool programRunning() const { return m_programRunning; }
    // Where the last start began the program (the debugger's start expression).
    QString entryPoint() const { return m_entryPoint; }

    // Restart: the program starts again from its entry point (the target reset first when the
    // settings ask), running or stopped; Run To Main: the same to a temporary breakpoint at main.
    void restart();
    void restartToMain();

    // Stop Debugging: a connect waited for is cancelled; a run without the debugger is asked to
    // end; an operation out on the worker is asked to stop and the session ends once it is back;
    // else the session ends (the target disconnected when the settings ask).
    void stop();

    // True (and the status bar says why) while the worker's operation is out.
    bool refuseWhileTargetBusy();
    // Runs start, showing what it throws (a start going on from the event loop).
    static void guarded(const std::function<void()> &start);

private:
    TargetConnection &m_connection;
    DebugSession &m_session;
    QString m_entryPoint;
    // The connect a start waits for (0: none), of those counted in m_startConnects.
    quint64 m_startConnect = 0;
    quint64 m_startConnects = 0;
    bool m_programRunning = false;
    // The start over after the build of buildFirst: that build is not asked for again.
    bool m_builtForDebug = false;
};

} // namespace ide::targetviews
