// The call-back interface of the target layer: progress, messages, errors, questions, log groups,
// cancel, the differential-download setting, debugger queries, event processing and running
// scripts. The IDE main window and the command-line loader implement it.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TargetInterfaceHelperFunctions
{
public:
    // Log presentation flags (the host's build-log flags).
    enum MessageFlags : int {
        Bold = 0x100,
        Underlined = 0x200,
        FixedPitch = 0x400,
        Timed = 0x4000,
        WordWrapped = 0x80000,
        Opened = 0x100000,
    };

    // A first call gives done 0, the total and the names of the operation and of its unit;
    // later calls give the new done count with total -1 (unchanged) and null names. The target
    // layer always passes true for the flag.
    virtual void progress(int done, int total, const char *operation, const char *unit, bool flag) = 0;
    virtual void message(const QString &text) = 0;
    virtual void error(const QString &text) = 0;
    // A yes/no question; true for yes.
    virtual bool query(const QString &text) = 0;
    virtual void message(const QString &text, int flags) = 0;
    virtual void success(const QString &text) = 0;
    virtual void beginGroup(const QString &title, int flags) = 0;
    // Closes the innermost group; a null status for a plain close.
    virtual void endGroup(const QString &status) = 0;
    // Closes the innermost group as failed, the reason shown in it as its error. The failure
    // goes on to the operation's caller, which reports it: no message of its own here. By
    // default a plain close.
    virtual void failGroup(const QString &reason)
    {
        Q_UNUSED(reason);
        endGroup(QString());
    }
    virtual bool checkCancelled() { return false; }
    virtual bool differentialDownloadEnabled() = 0;
    virtual bool debugStartupComplete() const = 0;
    // 0 when the expression cannot be evaluated.
    virtual unsigned evaluateExpression(const QString &expression) = 0;
    // False when there is no instruction at the address.
    virtual bool getInstruction(unsigned address, bool flag, unsigned &instruction) = 0;
    virtual void updateUI() = 0;
    // Asked by the simulator's run right after each updateUI: how many of the next calls would
    // return at once, seeing and changing nothing. The run then makes no such call and runs
    // their instructions in one stretch with the next ones, so every call that is made comes
    // at the instruction where it came before. 0: every call counts.
    virtual unsigned updateUICallsToSkip() { return 0; }
    // True when the script ran without an uncaught error. The programs' hosts throw an
    // HException with the script's error message instead of answering false, so that the
    // target operation that ran the script fails with it.
    virtual bool executeJavaScript(const QString &source) = 0;
    // The script's result as a list; empty for no result.
    virtual QStringList executeJavaScriptWithResult(const QString &source) = 0;
    // Runs fn on the thread the IDE's project and target properties belong to (the window's)
    // and waits for it; false when it could not run there (the IDE is closing). A target
    // script on the target worker reads and sets those properties through it. By default fn
    // runs at once.
    virtual bool onPropertiesThread(const std::function<void()> &fn)
    {
        fn();
        return true;
    }

protected:
    // Nobody deletes an implementer through this interface.
    ~TargetInterfaceHelperFunctions() = default;
};

// The program's call-back object, given to every target its factory makes; defined by each
// program that uses targets.
TargetInterfaceHelperFunctions *targetInterfaceHelperFunctions();
