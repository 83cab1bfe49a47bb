/*
 * Stands between Qt and the IDE's windows: it settles which process serves a display and user
 * folder, and sees each event before its receiver does. handOver either passes a file to an IDE
 * already running or makes this one listen for later starts. notify asks InputFilter::filter for a
 * verdict, which turns on the shared busy flag, and delivers the rest under a catch that hands a
 * command's failure to commandFailed. Text for the user goes to standard error through say,
 * because Qt's own messages are discarded.
 */
#include "ide/startup/OmbrelApplication.h"

#include "foundation/HException.h"
#include "foundation/Seams.h"
#include "ui/toolkit/InstanceChannel.h"

#include "ide/mainwindow/DeferredEvents.h"

#include "foundation/Release.h"
#include "foundation/UserData.h"

#include <QKeyEvent>
#include <QThread>

#include <cmath>
#include <cstdio>

namespace {

void discardMessageOutput(QtMsgType, const QMessageLogContext &, const QString &) {}

// The display as the user names it (the DISPLAY value for X11).
QString displayLabel(const QString &display)
{
    // Four is the length of "xcb ", so "xcb :0" is shown as ":0"; a name without that prefix is
    // shown whole.
    return display.startsWith(QLatin1String("xcb ")) ? display.mid(4) : display;
}

void say(const QString &line)
{
    std::fprintf(stderr, "dravoombrel: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

InputFilter::Verdict InputFilter::filter(QObject *receiver, QEvent *event, bool closingDown) const
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keys of the numeric keypad carry KeypadModifier, which is masked out so that they still
        // count as plain; Shift+Escape or Ctrl+F1 does not.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (busy) {
            if (plain && key->key() == Qt::Key_Escape && cancelOperation)
                cancelOperation();
            // While busy the key goes no further, Escape included; marking it accepted tells the
            // sender that it was dealt with.
            event->accept();
            return Drop;
        }
        if (plain && key->key() == Qt::Key_F1 && helpRequested) {
            event->accept();
            helpRequested();
        }
        // F1 arrives here too: after helpRequested has run, the key is still delivered to its
        // receiver.
        return Deliver;
    }
    case QEvent::KeyRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
        // No exception for the cancel button here: while busy, even its double clicks and
        // shortcuts are dropped.
        return busy ? Drop : Deliver;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // The QPointer turns null when the button is destroyed, so a stale address is never
        // compared.
        return busy && receiver != cancelButton.data() ? Drop : Deliver;
    // A dropped tick does not stop its timer, which stays registered with Qt and fires again at
    // its next interval.
    case QEvent::Timer:
        // Item views keep their auto-scroll (their timers run on the view or on a part of it);
        // every other timer waits for the operation's end.
        if (busy && !(receiver && (receiver->inherits("QAbstractItemView") ||
                                   (receiver->parent() && receiver->parent()->inherits("QAbstractItemView")) ||
                                   receiver->property(runsWhileBusy).toBool())))
            return Drop;
        return Deliver;
    case QEvent::User:
        // Once the application is closing down, deferred actions are no longer run from here; the
        // event takes Qt's normal path.
        if (closingDown)
            return Deliver;
        deliverDeferredEvent(event);
        return Consumed;
    default:
        return Deliver;
    }
}

QString OmbrelApplication::identity()
{
    return QString::fromLatin1(Get_OWNER()) + QLatin1Char(' ') + QString::fromLatin1(Get_OMBREL_BRANDING()) +
           QLatin1Char(' ') + QString::fromLatin1(Get_SOFTWARE_RELEASE());
}

QString OmbrelApplication::channelKey()
{
    return InstanceChannel::key(identity(), InstanceChannel::currentDisplay(), rootUserDataDir());
}

// guardDisplay is called while the base class's arguments are evaluated, so it runs before
// QApplication tries to open the display. The guard is lifted as soon as that constructor has
// returned, and Qt's messages are silenced only after that.
OmbrelApplication::OmbrelApplication(int &argc, char **argv)
    : QApplication(InstanceChannel::guardDisplay("dravoombrel", argc), argv)
{
    InstanceChannel::endDisplayGuard();
    qInstallMessageHandler(discardMessageOutput);
}

OmbrelApplication::~OmbrelApplication() = default;

int OmbrelApplication::handOver(const QString &file, int timeout)
{
    // The key is computed once, on the first call, so a user folder changed afterwards has no
    // effect on the channel. Later calls reuse the same channel and do not connect its signals a
    // second time.
    if (!m_channel) {
        m_channel = new InstanceChannel(channelKey(), this);
        connect(m_channel, &InstanceChannel::messageReceived, this, &OmbrelApplication::messageReceived);
        connect(m_channel, &InstanceChannel::messageDropped, this, [](const QString &text) {
            say(text.isEmpty() ? QStringLiteral("a later start gave up waiting before this IDE answered")
                               : QStringLiteral("a later start gave up waiting before this IDE answered: %1 is not "
                                                "opened")
                                     .arg(text));
        });
    }
    const QString running = QStringLiteral("the IDE already running on display %1 with user folder %2")
                                .arg(displayLabel(InstanceChannel::currentDisplay()), rootUserDataDir());
    // Twice: a start that finds nobody can lose the socket to another start made at the same
    // moment, and then hands over to that one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // If nobody answers and listen fails, the second round looks again and can find the start
        // that won the socket. A running IDE that does not take the message ends the loop at once
        // with 1, without a second try.
        if (m_channel->isRunning()) {
            if (m_channel->sendMessage(file, timeout)) {
                say(file.isEmpty() ? QStringLiteral("brought %1 to the front").arg(running)
                                   : QStringLiteral("handed %1 over to %2").arg(file, running));
                return 0;
            }
            // Rounded to whole seconds for the message only: 5000 ms reads as 5 and 1500 ms as 2.
            const QString seconds = QString::number(std::lround(timeout / 1000.0));
            say(file.isEmpty() ? QStringLiteral("%1 did not answer within %2 s").arg(running, seconds)
                               : QStringLiteral("%1 did not answer within %2 s: %3 was not opened")
                                     .arg(running, seconds, file));
            return 1;
        }
        if (m_channel->listen())
            return -1;
    }
    say(m_channel->socketPath().isEmpty()
            ? QStringLiteral("no private folder for the instance socket (XDG_RUNTIME_DIR or /tmp): this IDE runs "
                             "on its own, later starts will not hand their files to it")
            : QStringLiteral("the instance socket %1 cannot be made: this IDE runs on its own, later starts will "
                             "not hand their files to it")
                  .arg(m_channel->socketPath()));
    // The same value as after a successful listen, so the caller goes on starting either way; only
    // the line on standard error tells the two apart.
    return -1;
}

bool OmbrelApplication::notify(QObject *receiver, QEvent *event)
{
    switch (input.filter(receiver, event, closingDown())) {
    case InputFilter::Drop:
        return false;
    case InputFilter::Consumed:
        return true;
    case InputFilter::Deliver:
        break;
    }
    // Failures are caught only on the application's own thread and only when there is a handler to
    // show them; otherwise the exception passes to the caller.
    if (!commandFailed || QThread::currentThread() != thread())
        return QApplication::notify(receiver, event);
    try {
        return QApplication::notify(receiver, event);
    } catch (const OmbrelCancelException &) {
        // True reports the event as handled. With nested event loops the innermost notify catches,
        // so the operation that is pumping events carries on.
        return true;
    } catch (const HException &e) {
        commandFailed(e.message());
        return true;
    }
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("OmbrelApplication::messageReceived", "later starts' messages",
           "a second start's solution or package is handed over and dropped",
           [] { return seams::isConnected("OmbrelApplication::messageReceived") || !qobject_cast<OmbrelApplication *>(qApp); });
// Under another kind of application object there is nothing to fill, so the check counts the seam
// as filled; the other two checks do the same.
DRAVO_SEAM("OmbrelApplication::commandFailed", "command failures",
           "a command's failure unwinds through the event loop to the start-up's last catch",
           [] { auto *app = qobject_cast<OmbrelApplication *>(qApp); return !app || bool(app->commandFailed); });
DRAVO_SEAM("OmbrelApplication::input.cancelOperation", "input blocking",
           "Escape during a long operation cancels nothing",
           [] { auto *app = qobject_cast<OmbrelApplication *>(qApp); return !app || bool(app->input.cancelOperation); });
