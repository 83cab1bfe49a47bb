// The IDE's start-up: everything between process start and the event loop, in its fixed order,
// and the hand-offs that end a start early (a command-line error, a broken installation, the
// launcher, an already running instance).
#pragma once

#include "ide/startup/DockWindowRoster.h"
#include "ide/startup/IdeParts.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <span>
#include <sstream>
#include <utility>
#include <vector>

class ARMDravoOmbrelWindow;
class DravoOmbrelArgParse;
class ErrorReporter;
class FSConsole;
class HistoryManager;
class OmbrelApplication;
class OmbrelWindow;
class QApplication;
class ServiceScope;
class SessionManager;

namespace startup {

// Where the start-up runs the rows of its own table (StartupRows.cpp), after the parts.
enum class Phase {
    ScriptSystem,     // the script system and the targets window made
    Peers,            // every tool window made: the main window's peers, hooks and connections
    GuiConfiguration, // the GUI definition loaded into the window
    Connections,      // the window's own command connections made
    Packages,         // the package directory set
    Shown,            // before the window is shown
};

} // namespace startup

class IdeStartup : public QObject
{
    Q_OBJECT

public:
    // The application object made by the caller (an OmbrelApplication in the program).
    explicit IdeStartup(QApplication &application);
    ~IdeStartup() override;

    // Steps up to the second pass over the command line. -1 to go on, else the exit status:
    // 1 after a command-line error of pass 0 (shown in "Command Line Error"), 2 when the GUI
    // definition is missing or not valid XML.
    int configure(int argc, char **argv);
    // The launcher and the single-instance check. -1 to go on, else 0: the file went to another
    // installation or to the running instance, or the user cancelled the chooser.
    int handOff(OmbrelApplication *application);
    // Builds the main window, its tool windows and services, opens the file argument and
    // shows the window. Exceptions other than the two start-up ones pass on.
    void build();
    // The event loop; an error that leaves it is shown and the loop entered again.
    int exec();

    // The whole start, as the program runs it: 0 on a normal end, 1 for a command-line error,
    // 2 for a broken installation or an unrecoverable failure ("Unrecoverable failure").
    static int run(int argc, char **argv);
    // Runs the work; an exception that leaves it is shown in "Unrecoverable failure" and the
    // status is then 2, else the work's own.
    static int guarded(const std::function<int()> &work);

    ARMDravoOmbrelWindow *window() const { return m_window; }
    const startup::RosterContext &roster() const { return m_roster; }
    QString fileArgument() const;
    // Whether build() opened a solution named on the command line.
    bool openedSolutionFromCommandLine() const { return m_openedSolution; }

    // An install or a connection the start-up makes itself, after the parts: each fills seams
    // or makes connections that their libraries declare (foundation/Seams.h).
    struct StartupRow
    {
        const char *name;
        startup::Phase phase;
        void (*make)(IdeStartup &ide, ServiceScope &scope);
    };
    static std::span<const StartupRow> rows();
    // The steps of the start-up that make its own long-lived objects (the macros, the command
    // line's reporter, the GUI definition, the settings, the source-control front end, the build
    // log and the build's world, the main window, the Project Explorer, the script system and the
    // targets window). Each step publishes its objects through the global pointers that declare
    // them, or hands them to the object that keeps them (the targets window to the main window),
    // each declared where it is kept (DRAVO_SEAM, naming the step); the objects live for the run
    // and stay published after the start-up's end (but the command line's reporter, which goes
    // with it). A step withdrawn empties its pointers until it is reinstalled.
    static std::span<const char *const> stepNames();
    // The names of every row, the parts', the start-up's own and its steps', in table order.
    static QStringList rowNames();
    // Undoes one row's installs and connections (true when it ran), and runs it again: the
    // start-up's test takes each row away in turn and reads the wiring report.
    bool withdraw(const QString &name);
    bool reinstall(const QString &name);

public slots:
    // A later start's text: a solution opens, a package installs, anything else (the empty
    // text included) raises the window.
    void handleMessage(const QString &text);
    // Closes the open solution and opens the one at the path; false with the error shown when
    // it cannot be read.
    bool openSolution(const QString &path);

private:
    void status(const QString &text);
    // Points the global at the object for the step; withdrawn, the global is empty again (unless
    // it points elsewhere by then).
    template <class T, class U>
    void publish(const char *step, T *&global, U *object);
    // The same for an object its owner is handed (fill) and gives back (empty).
    void publish(const char *step, std::function<void()> fill, std::function<void()> empty);
    // Each row installs through a scope of its own (undone, the last first, at the end).
    ServiceScope &scopeOf(const char *row);
    void installParts(startup::Needs stage);
    void runRows(startup::Phase phase);
    // The phases of build(), each after its splash message (the help system's phase is the
    // help part's, installed with the parts that need the tool windows and the HUDs).
    void createBuildLog();
    void createMainWindow();
    void createToolWindows();
    void createHuds();
    void createScriptSystem();
    // The main window's peers and hooks: the tool windows, stores and systems beside it.
    void connectPeers();
    void loadGuiConfiguration();
    void updatePackages();
    void openSolutions();
    void restoreLayout();
    void startUp();
    // Runs the user's startup.fs in the Forth console as an operation Escape or Stop ends, and
    // says in the console and the status bar when it was stopped.
    static void runStartupScript(OmbrelWindow *window, FSConsole *console, const QString &script);
    // Tool Windows in the View menu and Debug Windows in the Debug menu: each tool window's show
    // command.
    void addWindowMenus();
    // Joins the settings' damage to its message box over the window (the row "damaged settings
    // told"); startUp has the damage the files were read with told through it.
    void reportDamagedSettings(ServiceScope &scope);

    QApplication &m_app;
    std::ostringstream m_errors;
    std::unique_ptr<ErrorReporter> m_reporter;
    std::unique_ptr<DravoOmbrelArgParse> m_parser;
    // Every service, hook and provider the start-up installs; removed when the start-up ends.
    std::unique_ptr<ServiceScope> m_services;
    std::vector<std::pair<const char *, std::unique_ptr<ServiceScope>>> m_rows;
    // What each step published, to empty when the step is withdrawn and to publish again when it
    // is reinstalled.
    struct Publication
    {
        const char *step;
        std::function<void()> fill;
        std::function<void()> empty;
    };
    std::vector<Publication> m_published;
    ARMDravoOmbrelWindow *m_window = nullptr;
    startup::RosterContext m_roster;
    SessionManager *m_sessions = nullptr;
    bool m_openedSolution = false;
    bool m_built = false;
    int m_argc = 0;
};
