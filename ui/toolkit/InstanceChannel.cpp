#include "ui/toolkit/InstanceChannel.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QVariant>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr char kReceipt = '\x06';

// A directory of this user that nobody else can enter; made with 0700 when missing.
bool privateDirectory(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st{};
    if (::lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

int left(const QElapsedTimer &clock, int timeout)
{
    return int(std::max<qint64>(1, timeout - clock.elapsed()));
}

} // namespace

InstanceChannel::InstanceChannel(const QString &identity, QObject *parent) : QObject(parent)
{
    const QString dir = socketDirectory();
    if (!dir.isEmpty())
        m_path = dir + QStringLiteral("/instance-") +
                 QString::fromLatin1(
                     QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

InstanceChannel::~InstanceChannel()
{
    if (m_server)
        m_server->close();
}

QString InstanceChannel::socketDirectory()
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

bool InstanceChannel::isRunning() const
{
    if (m_path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_path);
    const bool up = socket.waitForConnected(1000);
    socket.abort();
    return up;
}

bool InstanceChannel::sendMessage(const QString &text, int timeout) const
{
    const QByteArray bytes = text.toUtf8();
    if (m_path.isEmpty() || bytes.size() > maxMessageBytes)
        return false;
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(timeout))
        return false;
    QByteArray frame;
    QDataStream(&frame, QIODevice::WriteOnly) << quint32(bytes.size());
    frame += bytes;
    socket.write(frame);
    while (socket.bytesToWrite() > 0)
        if (clock.elapsed() >= timeout || !socket.waitForBytesWritten(left(clock, timeout)))
            return false;
    while (socket.bytesAvailable() < 1)
        if (clock.elapsed() >= timeout || !socket.waitForReadyRead(left(clock, timeout)))
            return false;
    char answer = 0;
    return socket.getChar(&answer) && answer == kReceipt;
}

bool InstanceChannel::listen()
{
    if (m_server)
        return true;
    if (m_path.isEmpty())
        return false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    bool listening = m_server->listen(m_path);
    // Nobody answers there: the socket is one an ended instance left behind.
    if (!listening && !isRunning()) {
        QLocalServer::removeServer(m_path);
        listening = m_server->listen(m_path);
    }
    if (!listening) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::acceptConnection);
    return true;
}

void InstanceChannel::acceptConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->property("received").toBool()) {
                socket->readAll();
                return;
            }
            if (socket->bytesAvailable() < 4)
                return;
            quint32 length = 0;
            QDataStream(socket->peek(4)) >> length;
            if (length > quint32(maxMessageBytes)) {
                socket->abort();
                return;
            }
            if (socket->bytesAvailable() < qint64(4) + length)
                return;
            socket->read(4);
            const QString text = QString::fromUtf8(socket->read(length));
            socket->setProperty("received", true);
            socket->putChar(kReceipt);
            socket->flush();
            emit messageReceived(text);
        });
    }
}
