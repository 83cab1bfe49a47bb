// The command-line loader's work on a target: making the target from a name, connecting,
// downloading and verifying, the call-backs of the target layer and the debugger, breakpoint
// records, printing where the program stopped, and the script object "Debug".
#pragma once

#include "debugger/symdbgif.h"
#include "expr/loadfile/LoadFile.h"
#include "foundation/Path.h"
#include "script/DebugScriptObject.h"
#include "script/ScriptDebugger.h"
#include "target/TargetInterfaceHelperFunctions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DebuggerBreakpoint;
struct ExpressionContext;
class Frame;
class QDomElement;
class TargetInterface;
class TextProgressBar;
struct TargetInterfaceInfo;

// One breakpoint set through the Debug object.
struct bpInfo
{
    unsigned number = 0;
    DebuggerBreakpoint *breakpoint = nullptr;
    bool isExpression = false;
    QString text; // the expression, or the source file as an operating-system path
    int line = 0;
    // Why the target did not take it (breakpoint null): listed, never planted.
    QString refused;
};

// What the loader needs of the program around it: the debugger, the console, the settings of the
// run, the poll step and script execution.
class LoaderHost
{
public:
    virtual ~LoaderHost() = default;
    virtual SymbolicDebuggerInterface *debugger() = 0;
    // Prints lines through the terminal with the prompt (or plainly when no program runs).
    virtual void showOutput(const QStringList &lines) = 0;
    virtual bool quiet() const = 0;
    virtual bool verbose() const = 0;
    virtual ProjectElement *activeProject() const = 0;
    virtual QString buildConfiguration() const = 0;
    virtual void poll() = 0;
    virtual void updateUI() = 0;
    // TargetInterfaceHelperFunctions::updateUICallsToSkip, asked right after updateUI.
    virtual unsigned updateUICallsToSkip() { return 0; }
    virtual bool execScript(const QString &source) = 0;
    // Marks the run as ended (the script method quit).
    virtual void quit() = 0;
    // Carries out an operation that sets the program running (go, a step) so that it returns
    // once the program runs: the run then goes on from the run loop (or a wait).
    virtual void startReturning(const std::function<void()> &operation) { operation(); }
    // While a script waits for a stop: the running program is paused after ms milliseconds
    // (a negative ms: no more) so that the wait can return.
    virtual void pauseAfter(qint64) {}
    // A stop was asked for (breaknow): a paused program is not resumed.
    virtual void breakRequested() {}
};

class Loader : public DebugScriptObjectClass, public TargetInterfaceHelperFunctions, public DebuggerHelperFunctions
{
public:
    Loader();
    ~Loader() override;

    void setHost(LoaderHost *h) { host = h; }

    // ---- targets and connection ----------------------------------------------------------
    bool createTargetInterface(const char *className);
    bool createTargetInterface(const QDomElement &element);
    // Throws "unknown target \"<name>\"\n\n" and the listing when nothing matches.
    void setTarget(const QString &name);
    QString listTargets();
    QString target() const { return QString(); }
    bool hasTargetInterface() const { return targetInterface_ != nullptr; }
    // Throws "No target selected" without one.
    TargetInterface *targetInterface();
    // The connection to the target has gone (the probe unplugged or no longer answering).
    bool targetGone();
    const TargetInterfaceInfo *targetInfo() const { return targetInfo_; }
    TargetInterfaceHelperFunctions *targetInterfaceHelpers() { return this; }
    void connectTarget();
    void disconnectTarget();
    void resetTarget();
    void setArguments(const QStringList &list) { arguments = list; }

    // ---- download ------------------------------------------------------------------------
    void downloadLoadFiles(bool download, bool verify);
    void setEnableDifferentialDownload(bool enable) { differentialDownload = enable; }
    void setLoaderName(const QString &name) { loaderName = name; }
    LoadFileList &loadFiles() { return loadFiles_; }

    // ---- debugging state -----------------------------------------------------------------
    bpInfo *addBreakpoint(DebuggerBreakpoint *bp);
    bpInfo *findBreakpoint(DebuggerBreakpoint *bp);
    bpInfo *findBreakpoint(unsigned number);
    void onBreakpoint();
    void locate(unsigned frameIndex);
    // Loads the lines of a source file into the cache. A file that cannot be read leaves the
    // cache empty and sourceTextError its reason: the lines shown are never another file's.
    void updateSourceText(const Path &file);
    bool isStopped() const { return stopped; }
    // Raises "not stopped" for a method that needs a stopped target while it runs, "already
    // stopped" for one that needs it running.
    void checkStateForCommand(int signature);

    // ---- TargetInterfaceHelperFunctions ---------------------------------------------------
    void progress(int done, int total, const char *what, const char *unit, bool flag) override;
    void message(const QString &text) override;
    void message(const QString &, int) override {}
    void error(const QString &) override {}
    bool query(const QString &) override { return false; }
    void success(const QString &) override {}
    void beginGroup(const QString &, int) override {}
    void endGroup(const QString &) override {}
    bool differentialDownloadEnabled() override { return differentialDownload; }
    bool debugStartupComplete() const override;
    unsigned evaluateExpression(const QString &expression) override;
    bool getInstruction(unsigned address, bool flag, unsigned &instruction) override;
    void updateUI() override;
    unsigned updateUICallsToSkip() override { return host ? host->updateUICallsToSkip() : 0; }
    bool executeJavaScript(const QString &text) override;
    QStringList executeJavaScriptWithResult(const QString &) override { return {}; }

    // ---- DebuggerHelperFunctions ---------------------------------------------------------
    bool debuggerDisassemblyShowAddresses() override { return true; }
    bool debuggerDisassemblyShowLabels() override { return disassemblyShowLabels; }
    bool debuggerDisassemblyShowSource() override { return disassemblyShowSource; }
    int debuggerGetNumDisassemblyBytesBefore() override { return int(disassemblyBytesBefore); }
    int debuggerGetNumDisassemblyBytesAfter() override { return int(disassemblyBytesAfter); }
    void displayError(const QString &) override {}
    Path getDebugSourcePath(const Path &p) override { return p; }
    QString getDebugSourceText(const Path &p, int line) override;
    // The debugger core's message boxes go to the console with the prompt.
    void debuggerMessageBox(int icon, const QString &caption, const QString &heading, const QString &text) override;

    // ---- the Debug object ----------------------------------------------------------------
    ESObject *installScriptObject(ESContext *context) override;
    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;

    TextProgressBar *progressBar() const { return progressBar_.get(); }

private:
    SymbolicDebuggerInterface *dbg();
    void startReturning(const std::function<void()> &operation);
    void show(const QStringList &lines);
    QString printVariables(int what);

    // ---- the Debug object's methods: one function a row of debugMethods -------------------
    // A call with the debugger it works on.
    struct DebugCall;
    // What a method needs of the target: nothing, that it is stopped, or that it runs.
    enum class DebugNeeds { Nothing, Stopped, Running };
    struct DebugMethodRow
    {
        int id;
        DebugNeeds needs;
        // The method's result (undefined for none); a failure throws.
        ESValue (Loader::*run)(const DebugCall &call);
    };
    static const DebugMethodRow debugMethods[];
    // Where the expressions of the commands are evaluated: the current frame and source line.
    ExpressionContext here() const;
    ESValue setBreak(const DebugCall &call, bool line);
    // A breakpoint's source file as the script names it: a path in the current directory, or
    // the one file of the program whose path ends with it ("main.c" for src/main.c, as gdb
    // takes it). HException when several files of the program end with it.
    Path sourceFile(SymbolicDebuggerInterface *debugger, const QString &text) const;
    ESValue debugBreakExpr(const DebugCall &call);
    ESValue debugBreakLine(const DebugCall &call);
    ESValue debugBreakNow(const DebugCall &call);
    ESValue debugDeleteBreak(const DebugCall &call);
    ESValue debugShowBreak(const DebugCall &call);
    ESValue debugShowExceptions(const DebugCall &call);
    ESValue debugEnableException(const DebugCall &call);
    ESValue debugStepInto(const DebugCall &call);
    ESValue debugStepOver(const DebugCall &call);
    ESValue debugGo(const DebugCall &call);
    ESValue debugStepOut(const DebugCall &call);
    ESValue debugEvaluate(const DebugCall &call);
    ESValue debugPrint(const DebugCall &call);
    ESValue debugPrintLocals(const DebugCall &call);
    ESValue debugPrintGlobals(const DebugCall &call);
    ESValue debugWait(const DebugCall &call);
    ESValue debugStopped(const DebugCall &call);
    ESValue debugQuit(const DebugCall &call);
    ESValue debugWhere(const DebugCall &call);
    ESValue debugLocate(const DebugCall &call);
    ESValue debugLocatePC(const DebugCall &call);
    ESValue debugLocateRegisters(const DebugCall &call);
    ESValue debugDisassembly(const DebugCall &call);
    ESValue debugSource(const DebugCall &call);
    ESValue debugGetFileName(const DebugCall &call);
    ESValue debugGetLineNumber(const DebugCall &call);
    ESValue debugSetPrintRadix(const DebugCall &call);
    ESValue debugSetPrintArray(const DebugCall &call);
    ESValue debugSetPrintString(const DebugCall &call);
    ESValue debugEcho(const DebugCall &call);

    LoaderHost *host = nullptr;
    std::unique_ptr<TargetInterface> targetInterface_;
    const TargetInterfaceInfo *targetInfo_ = nullptr;
    LoadFileList loadFiles_;
    std::unique_ptr<TextProgressBar> progressBar_;
    QStringList arguments;
    bool stopped = false;
    int printRadix = 16;
    int printArrayElements = 32;
    bool printStringPointers = true;
    QByteArray printFloatFormat = "%g";
    unsigned nextBreakpointNumber = 1;
    QList<bpInfo *> breakpoints;
    bool sourceMode = true;
    Frame *currentFrame = nullptr;
    QString locatedFunction;
    Path locatedFile;
    int locatedLine = 0;
    unsigned locatedAddress = 0;
    Path sourceTextFile;
    QStringList sourceLines;
    QString sourceTextError; // why sourceTextFile could not be read; empty when its lines are held
    bool differentialDownload = true;
    QString loaderName;
    unsigned disassemblyBytesBefore = 0;
    unsigned disassemblyBytesAfter = 0;
    bool disassemblyShowLabels = true;
    bool disassemblyShowSource = true;
    int sourceLinesBefore = 0;
    int sourceLinesAfter = 0;
};
