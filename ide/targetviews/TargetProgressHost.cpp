/*
 * Turns a target operation's progress reports into a modal dialog and gives the event loop regular
 * turns on the calling thread. A report with a total starts an operation and replaces the dialog;
 * later reports move its bar until done reaches the total. Cancelling only sets state, so the
 * running operation must poll checkCancelled() to notice it.
 */
#include "ide/targetviews/TargetProgressHost.h"

#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QApplication>
#include <QProgressDialog>

TargetProgressHost::TargetProgressHost(QWidget *parent) : m_parent(parent) {}

TargetProgressHost::~TargetProgressHost()
{
    closeDialog();
}

// Deleting the dialog also clears the QPointer, so a second call finds null and does nothing.
void TargetProgressHost::closeDialog()
{
    if (m_dialog) {
        m_dialog->hide();
        delete m_dialog;
    }
}

// Unforced calls are throttled: one that comes 12 ms after the last run returns at once, so
// frequent reports cost little. The 20 passed to processEvents() limits one run to about 20 ms.
void TargetProgressHost::runEvents(bool force)
{
    if (!force && m_sinceEvents.isValid() && m_sinceEvents.elapsed() < 30)
        return;
    m_sinceEvents.restart();
    ++eventLoopRuns;
    // Until the modal progress dialog shows (it waits a moment, so quick work flashes nothing),
    // the user's input waits too: a click meant for another command must not start it in the
    // middle of this one. Once the dialog shows, modality keeps input to it alone.
    const bool dialogShown = m_dialog && m_dialog->isVisible();
    QCoreApplication::processEvents(dialogShown ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents, 20);
}

// A newTotal of 0 or more begins an operation; a negative one continues the current operation and
// keeps its total and name.
void TargetProgressHost::progress(int done, int newTotal, const char *operationName, const char *unit, bool)
{
    if (newTotal >= 0) {
        // A new operation: a fresh dialog, the cancel forgotten.
        m_cancelled = false;
        total = newTotal;
        operation = QString::fromUtf8(operationName ? operationName : "");
        closeDialog();
        // Widgets need a QApplication; under a plain QCoreApplication the dialog stays null and
        // only the counters move.
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            const QString label = unit && *unit
                ? QStringLiteral("%1 %2 %3...").arg(operation).arg(newTotal).arg(QString::fromUtf8(unit))
                : operation + QStringLiteral("...");
            m_dialog = new QProgressDialog(label, QStringLiteral("Cancel"), 0, 0, m_parent);
            m_dialog->setObjectName(QStringLiteral("target-progress-dialog"));
            m_dialog->setWindowTitle(QStringLiteral("Target System"));
            m_dialog->setWindowModality(Qt::ApplicationModal);
            m_dialog->setMinimumDuration(m_showAfter);
            // The host closes the dialog itself. Left on, these two would make the dialog reset
            // and hide as soon as its value reached the maximum.
            m_dialog->setAutoClose(false);
            m_dialog->setAutoReset(false);
            QObject::connect(m_dialog, &QProgressDialog::canceled, m_dialog, [this] { m_cancelled = true; });
            // Doubles the scale until the range is at most 0x3FFFFFFF: a total of 2000000000 gives
            // scale 2 and a range of 1000000000, and a done of 1500000000 then shows as 750000000.
            m_scale = 1;
            while (newTotal / m_scale > 0x3FFFFFFF)
                m_scale *= 2;
            m_dialog->setRange(0, newTotal / m_scale);
        }
        m_sinceEvents.invalidate();
    }
    if (m_dialog)
        m_dialog->setValue(std::min(done, total) / m_scale);
    // The first and last reports skip the throttle, so even a short operation gets its events
    // handled.
    runEvents(newTotal >= 0 || done >= total);
    if (done >= total)
        closeDialog();
}

void TargetProgressHost::message(const QString &text)
{
    if (log)
        log(text);
}

void TargetProgressHost::message(const QString &text, int)
{
    message(text);
}

void TargetProgressHost::success(const QString &text)
{
    message(text);
}

void TargetProgressHost::error(const QString &text)
{
    OmbrelMessageBox::popup(OmbrelMessageBox::Critical, m_parent, QStringLiteral("Target System"), QString(), text,
                            OmbrelDialog::Ok | OmbrelDialog::Default);
}

// Anything but Yes counts as a refusal.
bool TargetProgressHost::query(const QString &text)
{
    return OmbrelMessageBox::popup(OmbrelMessageBox::Question, m_parent, QStringLiteral("Target System"), QString(),
                                   text, OmbrelDialog::Yes | OmbrelDialog::Default,
                                   OmbrelDialog::No | OmbrelDialog::Escape)
        == OmbrelDialog::Yes;
}

void TargetProgressHost::beginGroup(const QString &title, int)
{
    ++m_groups;
    message(title);
}

// Groups nest: after two beginGroup() calls the first endGroup() leaves the dialog alone and the
// second closes it.
void TargetProgressHost::endGroup(const QString &status)
{
    if (m_groups == 0)
        return;
    --m_groups;
    if (!status.isEmpty())
        message(status);
    if (m_groups == 0)
        closeDialog();
}

// Events run first so that a click still waiting in the queue counts in this answer. m_cancelled
// keeps the answer after the dialog has been deleted.
bool TargetProgressHost::checkCancelled()
{
    runEvents(false);
    return m_cancelled || (m_dialog && m_dialog->wasCanceled());
}

void TargetProgressHost::updateUI()
{
    runEvents(false);
}
