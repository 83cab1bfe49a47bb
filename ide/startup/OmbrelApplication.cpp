#include "ide/startup/OmbrelApplication.h"

#include "ide/mainwindow/DeferredEvents.h"

#include "foundation/Release.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

void discardMessageOutput(QtMsgType, const QMessageLogContext &, const QString &) {}

// A directory of this user, entered by nobody else; made with 0700 when missing.
bool privateDirectory(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st{};
    if (::lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// The wire form: a 32-bit big-endian length, then the text as UTF-8; the answer is one byte.
constexpr char kReceipt = '\x06';

} // namespace

QString OmbrelApplication::identity()
{
    return QString::fromLatin1(Get_OWNER()) + QLatin1Char(' ') + QString::fromLatin1(Get_OMBREL_BRANDING()) +
           QLatin1Char(' ') + QString::fromLatin1(Get_SOFTWARE_RELEASE());
}

OmbrelApplication::OmbrelApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    qInstallMessageHandler(discardMessageOutput);
}

OmbrelApplication::~OmbrelApplication()
{
    if (m_server)
        m_server->close();
}

QString OmbrelApplication::socketDirectory()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QByteArray dir;
    struct stat st{};
    if (!runtime.isEmpty() && ::stat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
        dir = runtime + "/dravoombrel";
    else
        dir = "/tmp/dravoombrel-" + QByteArray::number(::getuid());
    return privateDirectory(dir) ? QString::fromLocal8Bit(dir) : QString();
}

QString OmbrelApplication::socketPath()
{
    const QString dir = socketDirectory();
    if (dir.isEmpty())
        return QString();
    const QByteArray hash = QCryptographicHash::hash(identity().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return dir + QStringLiteral("/instance-") + QString::fromLatin1(hash);
}

bool OmbrelApplication::isRunning()
{
    const QString path = socketPath();
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    const bool up = socket.waitForConnected(1000);
    socket.abort();
    return up;
}

bool OmbrelApplication::sendMessage(const QString &text, int timeout)
{
    const QString path = socketPath();
    const QByteArray bytes = text.toUtf8();
    if (path.isEmpty() || bytes.size() > maxMessageBytes)
        return false;
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeout))
        return false;
    QByteArray frame;
    QDataStream(&frame, QIODevice::WriteOnly) << quint32(bytes.size());
    frame += bytes;
    socket.write(frame);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(int(std::max<qint64>(1, timeout - clock.elapsed()))))
            return false;
    while (socket.bytesAvailable() < 1)
        if (clock.elapsed() >= timeout || !socket.waitForReadyRead(int(std::max<qint64>(1, timeout - clock.elapsed()))))
            return false;
    char answer = 0;
    return socket.getChar(&answer) && answer == kReceipt;
}

bool OmbrelApplication::initialize(bool)
{
    const QString path = socketPath();
    if (path.isEmpty() || m_server)
        return m_server != nullptr;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    bool listening = m_server->listen(path);
    // Nobody answered before (isRunning): a socket still there is one an ended instance left.
    if (!listening && !isRunning()) {
        QLocalServer::removeServer(path);
        listening = m_server->listen(path);
    }
    if (!listening) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &OmbrelApplication::acceptConnection);
    return true;
}

void OmbrelApplication::acceptConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->property("done").toBool()) {
                socket->readAll();
                return;
            }
            if (socket->bytesAvailable() < 4)
                return;
            quint32 length = 0;
            {
                const QByteArray head = socket->peek(4);
                QDataStream(head) >> length;
            }
            if (length > quint32(maxMessageBytes)) {
                socket->abort();
                return;
            }
            if (socket->bytesAvailable() < qint64(4 + length))
                return;
            socket->read(4);
            const QString text = QString::fromUtf8(socket->read(length));
            socket->setProperty("done", true);
            socket->putChar(kReceipt);
            socket->flush();
            emit messageReceived(text);
        });
    }
}

bool OmbrelApplication::notify(QObject *receiver, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (busy) {
            if (plain && key->key() == Qt::Key_Escape && cancelOperation)
                cancelOperation();
            event->accept();
            return false;
        }
        if (plain && key->key() == Qt::Key_F1 && helpRequested) {
            event->accept();
            helpRequested();
        }
        break;
    }
    case QEvent::KeyRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
        if (busy)
            return false;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        if (busy && receiver != cancelButton.data())
            return false;
        break;
    case QEvent::Timer:
        if (busy && !(receiver->parent() && receiver->parent()->inherits("QAbstractItemView")))
            return false;
        break;
    case QEvent::User:
        if (closingDown())
            break;
        deliverDeferredEvent(event);
        return true;
    default:
        break;
    }
    return QApplication::notify(receiver, event);
}
