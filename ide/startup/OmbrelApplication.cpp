#include "ide/startup/OmbrelApplication.h"

#include "ui/toolkit/InstanceChannel.h"

#include "ide/mainwindow/DeferredEvents.h"

#include "foundation/Release.h"

#include <QKeyEvent>

namespace {

void discardMessageOutput(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

InputFilter::Verdict InputFilter::filter(QObject *receiver, QEvent *event, bool closingDown) const
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (busy) {
            if (plain && key->key() == Qt::Key_Escape && cancelOperation)
                cancelOperation();
            event->accept();
            return Drop;
        }
        if (plain && key->key() == Qt::Key_F1 && helpRequested) {
            event->accept();
            helpRequested();
        }
        return Deliver;
    }
    case QEvent::KeyRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
        return busy ? Drop : Deliver;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        return busy && receiver != cancelButton.data() ? Drop : Deliver;
    case QEvent::Timer:
        // Item views keep their auto-scroll (their timers run on the view or on a part of it);
        // every other timer waits for the operation's end.
        if (busy && !(receiver && (receiver->inherits("QAbstractItemView") ||
                                   (receiver->parent() && receiver->parent()->inherits("QAbstractItemView")))))
            return Drop;
        return Deliver;
    case QEvent::User:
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

OmbrelApplication::OmbrelApplication(int &argc, char **argv)
    : QApplication(argc, argv), m_channel(new InstanceChannel(identity(), this))
{
    qInstallMessageHandler(discardMessageOutput);
    connect(m_channel, &InstanceChannel::messageReceived, this, &OmbrelApplication::messageReceived);
}

OmbrelApplication::~OmbrelApplication() = default;

bool OmbrelApplication::isRunning() const
{
    return m_channel->isRunning();
}

bool OmbrelApplication::sendMessage(const QString &text, int timeout) const
{
    return m_channel->sendMessage(text, timeout);
}

bool OmbrelApplication::initialize(bool)
{
    return m_channel->listen();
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
    return QApplication::notify(receiver, event);
}
