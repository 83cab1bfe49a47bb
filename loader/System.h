// The command-line loader as a whole: the option table, the fixed order of one run (settings,
// project, target, download, then either start or serve and debug), the run loop and scripts.
#pragma once

#include "expr/loadfile/ProjectLoadFileList.h"
#include "foundation/ArgParse.h"
#include "loader/Loader.h"
#include "loader/WScriptESClass.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ESClass;
class EnvironmentSettings;
class TextTargetIOServerTerminal;

// Abandons a target operation once the program has exited; caught only by the run loop.
class TerminalExited
{
};

class System : public ArgParse, public ProjectLoadFileList, public LoaderHost
{
public:
    static System &instance();
    ~System() override;

    // Makes the project system and the build rules (the program's own start-up does this).
    std::function<void()> createProjectAndBuildSystems;
    // Defines $(PackagesDir) and its companions from the directory.
    std::function<void(const QString &)> setupPackageMacros;

    // The whole job; returns the exit status. Errors are thrown (HException, SolutionLoadError).
    int exec(int argc, char **argv);
    // The usage on stderr, what exec shows without arguments; programName (null: "Loader") is
    // the name in the version banner. Needs nothing set up.
    static void printUsage(const char *programName);

    // ProjectLoadFileList
    bool getLoadAddress(uint32_t &address) override;
    bool getStartAddress(uint32_t &address) override;
    QString getFileType() override { return fileType; }
    // A project's ELF output with the project's "Load Offset" (and "Load Offset Symbol Limit")
    // applied; without an offset the base's file. Throws "invalid load offset \"...\"" (or
    // "invalid load offset symbol limit") for a value that is not a whole number of 32 bits.
    LoadFileInterface *createLoadFile(const Path &path, const char *type, ProjectElement *element,
                                      const QString &configuration) override;

    // LoaderHost
    SymbolicDebuggerInterface *debugger() override { return debugger_.get(); }
    void showOutput(const QStringList &lines) override;
    bool quiet() const override { return quiet_; }
    bool verbose() const override { return verbose_; }
    ProjectElement *activeProject() const override { return activeProjectElement; }
    QString buildConfiguration() const override { return configurationName; }
    void poll() override;
    void updateUI() override;
    unsigned updateUICallsToSkip() override;
    bool execScript(const QString &source) override { return execute(source); }
    void quit() override;
    void startReturning(const std::function<void()> &operation) override;
    void pauseAfter(qint64 ms) override;
    void breakRequested() override { paused = false; }

    // stackFromVectorTable: a Cortex-M start at an entry point takes its stack pointer from the
    // vector table at the load offset (false: the caller has set it).
    void run(const QString &startText, bool stackFromVectorTable = true);
    bool execute(const QString &source);
    void execScriptFile(const QString &path);

    const char *programName = nullptr;
    Loader &theLoader() { return loader; }

protected:
    void onArgument(const char *argument) override;

private:
    System();

    void selectProject();
    void fillLoadFiles();
    void listProperties();
    void setPropertyValueFromString(const QString &name, const QString &value);
    QString projectSetting(const char *name, bool expand);
    // The number of the target's exception class; -1 without one.
    static int exceptionClass(SymbolicDebuggerInterface *d);
    // Sets swiBreakpoint where a classic core on a probe has no vector catch, and on every
    // classic core under -debug; says so when the breakpoint cannot be set.
    void catchSWIByBreakpoint(SymbolicDebuggerInterface *d, TargetInterface *target);
    // A stop the run serves itself: a semihosting exit, the program's own SWI, or (without
    // -debug) any stop, which ends the run. False for a stop the session reports.
    bool serveStop();
    // When the connection to the target has gone: shows why (the probe's loss in the user's
    // words, when the target can tell) and "Target connection has been lost", ends the run with
    // status 1 and answers true.
    bool endRunIfTargetLost();
    // Ctrl-C during a run: stops the target; without -debug the run ends with status 130.
    void interrupt();
    // The selected project's build output when it is an ELF file that exists; else empty.
    QString projectElfOutput();

    // option handlers
    void targetOption(const char *, const char *v) { targetName = QString::fromLocal8Bit(v); }
    void listTargetsOption(const char *, const char *);
    void targetPropertyOption(const char *, const char *v) { propertySettings << QString::fromLocal8Bit(v); }
    void listTargetPropertiesOption(const char *, const char *) { listPropertiesRequested = true; }
    void noDownloadOption(const char *, const char *) { downloadEnabled = false; }
    void noVerifyOption(const char *, const char *) { verifyEnabled = false; }
    void noDifferentialOption(const char *, const char *) { loader.setEnableDifferentialDownload(false); }
    void noDisconnectOption(const char *, const char *) { disconnectWhenDone = false; }
    void serveOption(const char *, const char *) { serve = true; }
    void debugOption(const char *, const char *) { debug = true; }
    void scriptOption(const char *, const char *v) { scriptFile = QString::fromLocal8Bit(v); }
    void breakOption(const char *, const char *v) { breakSymbol = QString::fromLocal8Bit(v); }
    void quietOption(const char *, const char *);
    void verboseOption(const char *, const char *) { verbose_ = true; }
    void helpOption(const char *, const char *) { helpRequested = true; }
    void solutionOption(const char *, const char *v) { solutionFile = QString::fromLocal8Bit(v); }
    void projectOption(const char *, const char *v) { projectName = QString::fromLocal8Bit(v); }
    void configOption(const char *, const char *v) { configurationName = QString::fromLocal8Bit(v); }
    void fileTypeOption(const char *, const char *v) { fileType = QString::fromLocal8Bit(v); }
    void loadAddressOption(const char *, const char *v) { loadAddressText = QString::fromLocal8Bit(v); }
    void listFileTypesOption(const char *, const char *);
    void onOmbrelDirOption(const char *, const char *v) { ombrelDir = QString::fromLocal8Bit(v); }
    void onRootUserDirOption(const char *, const char *v);
    void onPackagesDirOption(const char *, const char *v) { packagesDir = QString::fromLocal8Bit(v); }
    void onProjectTemplatesFileOption(const char *, const char *v) { templatesFile = QString::fromLocal8Bit(v); }
    void onLoaderOption(const char *, const char *v) { loader.setLoaderName(QString::fromLocal8Bit(v)); }

    WScriptESClass wscript;
    Loader loader;
    QList<ESClass *> scriptClasses;
    QStringList scriptLoadPath;
    QString scriptFile;
    bool listPropertiesRequested = false;
    bool listingShown = false; // -listtargets or -listfiletypes printed its list
    QStringList propertySettings;
    QString fileType;
    bool quiet_ = false;
    bool verbose_ = false;
    bool helpRequested = false;
    bool downloadEnabled = true;
    bool verifyEnabled = true;
    bool disconnectWhenDone = true;
    bool serve = false;
    bool debug = false;
    QString breakSymbol;
    QStringList programArguments{QString()};
    QStringList loadFileNames;
    std::unique_ptr<TextTargetIOServerTerminal> terminal;
    QElapsedTimer lastInputPoll;
    unsigned runningPolls = 0; // turns of a running program since the clock was last read
    // The simulator's run calls updateUI every few hundred instructions. While the program runs
    // and nothing waits for a look (input, a pause, the debug I/O channel), that many of the
    // coming calls return at once: quietTurns left of quietTurnsGranted.
    unsigned quietTurns = 0;
    unsigned quietTurnsGranted = 0;
    // After a poll of a running program: the calls that may return at once.
    unsigned turnsToLeaveOut();
    bool inputOpen = true;
    DebuggerBreakpoint *startupBreakpoint = nullptr;
    // The SWI vector is caught by a breakpoint (planted, or waiting for a free hardware unit)
    // to serve a semihosting call where the core has no vector catch (ARM7) or the session is
    // debugged.
    bool swiBreakpoint = false;
    bool startupBreakpointSeparate = false;
    QString targetName;
    QString solutionFile;
    QString projectName;
    ProjectElement *activeProjectElement = nullptr;
    QString configurationName;
    int exitStatus = 0;
    bool interruptedRun = false;
    // The simulator runs the program inside its go, which returns only when the program stops.
    // To give a script (Debug.go, wait) or the prompt back its turn, the loader stops it there
    // without the debugger knowing (paused) and the run loop lets it go on later.
    bool paused = false;
    bool returnToCaller = false;
    qint64 pauseDeadline = -1; // on pauseClock
    QElapsedTimer pauseClock;
    bool pauseRequested();
    void pause();
    QString ombrelDir;
    QString packagesDir;
    QString loadAddressText;
    QString templatesFile;
    LoadFileInterface *mainLoadFile = nullptr;
    std::unique_ptr<EnvironmentSettings> settings;
    std::unique_ptr<SymbolicDebuggerInterface> debugger_;
};
