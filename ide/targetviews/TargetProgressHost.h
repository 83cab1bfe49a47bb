// The target layer's call-backs for a program with windows: long target operations (program,
// verify, erase, upload, probe) run on the GUI thread and report here; the host shows their
// progress in a modal progress dialog with a Cancel button and lets the event loop run between
// reports, so the windows repaint and the user can cancel while the target works. User input
// reaches only the progress dialog: nothing else can start while the target works. Messages and
// groups go to an optional log function; errors and questions to message boxes.
#pragma once

#include "target/TargetInterfaceHelperFunctions.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>

#include <functional>

class QProgressDialog;
class QWidget;

class TargetProgressHost : public TargetInterfaceHelperFunctions
{
public:
    // parent: the window the progress dialog is modal to (may be null).
    explicit TargetProgressHost(QWidget *parent = nullptr);
    virtual ~TargetProgressHost();
    TargetProgressHost(const TargetProgressHost &) = delete;
    TargetProgressHost &operator=(const TargetProgressHost &) = delete;

    void progress(int done, int total, const char *operation, const char *unit, bool flag) override;
    void message(const QString &text) override;
    void error(const QString &text) override;
    bool query(const QString &text) override;
    void message(const QString &text, int flags) override;
    void success(const QString &text) override;
    void beginGroup(const QString &title, int flags) override;
    // Closing a group ends the progress shown for it; a close without an open group is ignored.
    void endGroup(const QString &status) override;
    // True once the user pressed Cancel, until the next operation's first progress report.
    bool checkCancelled() override;
    bool differentialDownloadEnabled() override { return differential; }
    bool debugStartupComplete() const override { return true; }
    unsigned evaluateExpression(const QString &) override { return 0; }
    bool getInstruction(unsigned, bool, unsigned &) override { return false; }
    // Lets the event loop run (at most every 30 ms).
    void updateUI() override;
    bool executeJavaScript(const QString &) override { return false; }
    QStringList executeJavaScriptWithResult(const QString &) override { return {}; }

    // The dialog of the running operation, or null.
    QProgressDialog *progressDialog() const { return m_dialog; }
    // Where messages, successes and group lines go (for a log window); none by default.
    std::function<void(const QString &)> log;
    // Presses Cancel (as the user would).
    void cancel() { m_cancelled = true; }
    // How long an operation runs before its progress dialog shows (milliseconds; 300 at first).
    void setShowAfter(int milliseconds) { m_showAfter = milliseconds; }

    bool differential = true;
    // The last operation's name and total, and how often the event loop ran during it.
    QString operation;
    int total = 0;
    int eventLoopRuns = 0;

private:
    void runEvents(bool force);
    void closeDialog();

    QPointer<QWidget> m_parent;
    QPointer<QProgressDialog> m_dialog;
    QElapsedTimer m_sinceEvents;
    int m_groups = 0;
    bool m_cancelled = false;
    int m_showAfter = 300;
    int m_scale = 1; // the dialog's range is total / scale, so that it fits an int
};
