#include "ide/explorer/gui/SourceControlProgress.h"

#include "ide/explorer/SourceCodeControlSystem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

namespace {

// Commands that end at once show nothing; a longer one shows its dialog after this long.
constexpr int kDialogDelay = 400;

void waitForClient(const QString &command, const std::function<bool()> &finished, const std::function<void()> &cancel)
{
    // Until the dialog shows, the loop paints but takes no input: a click now would start a
    // second command under the one that runs.
    QElapsedTimer since;
    since.start();
    while (!finished() && since.elapsed() < kDialogDelay) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(5);
    }
    if (finished())
        return;

    QProgressDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Source Control"));
    dialog.setObjectName(QStringLiteral("SourceControlProgress"));
    dialog.setLabelText(QStringLiteral("Running %1...").arg(command));
    dialog.setCancelButtonText(QStringLiteral("Cancel"));
    dialog.setRange(0, 0);
    dialog.setMinimumDuration(0);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.show();
    QEventLoop loop;
    QTimer poll;
    bool cancelled = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished()) {
            loop.quit();
            return;
        }
        if (dialog.wasCanceled() && !cancelled) {
            cancelled = true;
            dialog.setLabelText(QStringLiteral("Stopping %1...").arg(command));
            cancel();
        }
    });
    poll.start(20);
    loop.exec();
}

} // namespace

void installSourceControlProgress()
{
    SourceCodeControlSystem::setCommandWaiter(waitForClient);
}
