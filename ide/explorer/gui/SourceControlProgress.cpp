#include "ide/explorer/gui/SourceControlProgress.h"

#include "ide/explorer/SourceCodeControlSystem.h"

#include <QApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

namespace {

// Commands that end at once show nothing; a longer one shows its dialog after this long.
constexpr int kDialogDelay = 400;

// The progress of the one source-control command that runs: after a moment a dialog names the
// client it runs, with a Cancel button that stops it. The dialog is not modal and runs no loop of
// its own: the windows go on as before, and a second command is refused by the host.
class ProgressView : public SourceCodeControlSystem::CommandView
{
public:
    void commandStarted(SourceCodeControlSystem &host, const QString &name) override
    {
        m_host = &host;
        m_client = name;
        m_stopping = false;
        // Over the modal dialog the command was started from (the repository explorer), whose
        // modality would otherwise keep the Cancel from the user; else over the main window
        // (kept above it by the window manager), not over the dialog that started the command and
        // closed as it started.
        QWidget *parent = QApplication::activeModalWidget();
        if (!parent || !parent->isVisible()) {
            parent = QApplication::activeWindow();
            while (parent && parent->parentWidget())
                parent = parent->parentWidget()->window();
        }
        if (!parent)
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->inherits("QMainWindow") && top->isVisible())
                    parent = top;
        delete m_dialog;
        m_dialog = new QProgressDialog(parent);
        m_dialog->setWindowTitle(QStringLiteral("Source Control"));
        m_dialog->setObjectName(QStringLiteral("SourceControlProgress"));
        m_dialog->setCancelButtonText(QStringLiteral("Cancel"));
        m_dialog->setRange(0, 0);
        m_dialog->setWindowModality(Qt::NonModal);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        // The dialog shows when the delay below says so, not by its own timer.
        m_dialog->setMinimumDuration(24 * 3600 * 1000);
        m_dialog->reset();
        m_dialog->hide();
        showLabel();
        QObject::connect(m_dialog, &QProgressDialog::canceled, m_dialog, [this] {
            if (m_stopping || !m_host)
                return;
            m_stopping = true;
            showLabel();
            m_host->cancelCommand();
        });
        if (!m_delay) {
            m_delay = new QTimer;
            m_delay->setSingleShot(true);
            QObject::connect(m_delay, &QTimer::timeout, [this] {
                if (m_dialog && m_host && m_host->busy()) {
                    // A modal dialog open now (the repository explorer whose listing this is)
                    // takes the progress, which it would otherwise keep from the user.
                    QWidget *modal = QApplication::activeModalWidget();
                    if (modal && modal != m_dialog && modal->isVisible() && m_dialog->parentWidget() != modal)
                        m_dialog->setParent(modal, m_dialog->windowFlags());
                    m_dialog->resize(m_dialog->sizeHint().expandedTo(QSize(360, 0)));
                    m_dialog->show();
                    m_dialog->raise();
                }
            });
        }
        m_delay->start(kDialogDelay);
    }

    void clientStarted(const QString &command) override
    {
        m_client = command;
        showLabel();
    }

    // A question must not sit under the progress, which would take the clicks meant for it: the
    // dialog hides while one is open and shows again a moment after it is answered.
    void questionAsked(bool open) override
    {
        if (!m_dialog || !m_delay)
            return;
        if (open) {
            m_delay->stop();
            m_dialog->hide();
        } else if (m_host && m_host->busy()) {
            m_delay->start(kDialogDelay);
        }
    }

    void commandEnded() override
    {
        if (m_delay)
            m_delay->stop();
        if (m_dialog) {
            m_dialog->hide();
            m_dialog->deleteLater();
            m_dialog = nullptr;
        }
        m_host = nullptr;
    }

private:
    void showLabel()
    {
        if (m_dialog)
            m_dialog->setLabelText((m_stopping ? QStringLiteral("Stopping %1...") : QStringLiteral("Running %1..."))
                                       .arg(m_client));
    }

    SourceCodeControlSystem *m_host = nullptr;
    QPointer<QProgressDialog> m_dialog;
    QTimer *m_delay = nullptr;
    QString m_client;
    bool m_stopping = false;
};

ProgressView view;

} // namespace

void installSourceControlProgress()
{
    SourceCodeControlSystem::setCommandView(&view);
}
