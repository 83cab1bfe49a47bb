#include "ui/toolkit/InstanceChannel.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QVariant>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kReceipt = '\x06';
// The sender's word, after the receipt, that it still waits: only then is the text acted on.
constexpr char kConfirm = '\x11';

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

// Holds an exclusive lock on a file beside the socket while a start decides whether the socket
// is stale and replaces it, so that two starts never both remove and remake it. Waits at most
// 5 s for a start that holds it; without the lock nothing is removed.
class SocketLock
{
public:
    explicit SocketLock(const QString &socketPath)
        : m_fd(::open((socketPath + QStringLiteral(".lock")).toLocal8Bit().constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        QElapsedTimer clock;
        clock.start();
        while (m_fd >= 0 && !m_held && clock.elapsed() < 5000) {
            m_held = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
            if (!m_held && errno != EWOULDBLOCK && errno != EINTR)
                break;
            if (!m_held)
                ::usleep(10000);
        }
    }
    ~SocketLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    SocketLock(const SocketLock &) = delete;
    SocketLock &operator=(const SocketLock &) = delete;
    bool held() const { return m_held; }

private:
    int m_fd;
    bool m_held = false;
};

// The display guard's state: the program's name, the handler it replaced and what the platform
// said about the display before it gave up.
const char *guardedProgram = nullptr;
QtMessageHandler handlerBeforeGuard = nullptr;
QByteArray platformComplaint;

void displayGuardHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        // The platform's own complaints are kept for the one line said at the end.
        if (context.category && std::strncmp(context.category, "qt.qpa", 6) == 0) {
            if (platformComplaint.isEmpty())
                platformComplaint = message.trimmed().toLocal8Bit();
            return;
        }
        if (handlerBeforeGuard)
            handlerBeforeGuard(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
        return;
    }
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    QByteArray reason;
    if (!platform.isEmpty() && platform != "xcb") {
        reason = "platform " + platform;
        if (!platformComplaint.isEmpty())
            reason += ": " + platformComplaint;
    } else if (display.isEmpty()) {
        reason = wayland.isEmpty() ? QByteArray("DISPLAY is not set") : "DISPLAY is not set, WAYLAND_DISPLAY is " + wayland;
    } else {
        reason = "the X display " + display + " does not answer";
    }
    std::fprintf(stderr, "%s: no display could be opened (%s)\n", guardedProgram ? guardedProgram : "error",
                 reason.constData());
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

InstanceChannel::InstanceChannel(const QString &key, QObject *parent) : QObject(parent)
{
    const QString dir = socketDirectory();
    if (!dir.isEmpty())
        m_path = dir + QStringLiteral("/instance-") +
                 QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

InstanceChannel::~InstanceChannel()
{
    if (m_server)
        m_server->close();
}

QString InstanceChannel::key(const QString &identity, const QString &display, const QString &userFolder)
{
    QString folder;
    if (!userFolder.isEmpty()) {
        const QFileInfo info(userFolder);
        folder = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    }
    return identity + QLatin1Char('\n') + display + QLatin1Char('\n') + folder;
}

QString InstanceChannel::currentDisplay()
{
    QString platform = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::platformName()
                                                                                     : QString();
    if (platform.isEmpty())
        platform = qEnvironmentVariable("QT_QPA_PLATFORM").section(QLatin1Char(':'), 0, 0);
    return displayName(platform, qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"));
}

QString InstanceChannel::displayName(const QString &platformName, const QString &x11Display,
                                     const QString &waylandDisplay)
{
    const QString platform = platformName.isEmpty() ? QStringLiteral("xcb") : platformName;
    if (platform == QLatin1String("xcb")) {
        if (x11Display.isEmpty())
            return QString();
        // host:number.screen; the screens belong to one display, and "unix" is the local host.
        QString display = x11Display;
        const int colon = display.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            QString host = display.left(colon);
            if (host == QLatin1String("unix"))
                host.clear();
            display = host + QLatin1Char(':') + display.mid(colon + 1).section(QLatin1Char('.'), 0, 0);
        }
        return platform + QLatin1Char(' ') + display;
    }
    if (platform.startsWith(QLatin1String("wayland")))
        return QStringLiteral("wayland ") + (waylandDisplay.isEmpty() ? QStringLiteral("wayland-0") : waylandDisplay);
    return platform;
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

InstanceChannel::Peer InstanceChannel::probe() const
{
    const QByteArray path = m_path.toLocal8Bit();
    sockaddr_un address{};
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return Peer::None;
    struct stat st{};
    if (::lstat(path.constData(), &st) != 0)
        return Peer::None;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Peer::Live; // nothing is known: never taken for an ended instance
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    int result;
    do
        result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    while (result != 0 && errno == EINTR);
    const int error = result == 0 ? 0 : errno;
    ::close(fd);
    // Only a refused connection proves that nobody listens: a full backlog (EAGAIN) is an
    // instance behind on its work, which keeps its socket.
    if (error == ECONNREFUSED)
        return Peer::Ended;
    if (error == ENOENT)
        return Peer::None;
    return Peer::Live;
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
    if (!socket.getChar(&answer) || answer != kReceipt)
        return false;
    // The receiver acts only on this confirmation: a sender that has given up sends none, so
    // what it reports ("was not opened") is what happens, however late the receiver wakes.
    socket.putChar(kConfirm);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(left(clock, timeout)))
            return false;
    return true;
}

bool InstanceChannel::listen()
{
    if (m_server)
        return true;
    if (m_path.isEmpty())
        return false;
    const SocketLock lock(m_path);
    // The socket is bound at its own place (the access options would bind elsewhere and rename
    // over whatever socket is there, a live instance's included); the directory already keeps
    // everybody else out, and the socket is made the user's alone as well.
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::NoOptions);
    bool listening = m_server->listen(m_path);
    if (!listening && lock.held() && probe() == Peer::Ended) {
        QLocalServer::removeServer(m_path);
        listening = m_server->listen(m_path);
    }
    if (!listening) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    ::chmod(m_path.toLocal8Bit().constData(), 0600);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::acceptConnection);
    return true;
}

int &InstanceChannel::guardDisplay(const char *program, int &argc)
{
    guardedProgram = program;
    platformComplaint.clear();
    handlerBeforeGuard = qInstallMessageHandler(displayGuardHandler);
    return argc;
}

void InstanceChannel::endDisplayGuard()
{
    qInstallMessageHandler(handlerBeforeGuard);
    handlerBeforeGuard = nullptr;
}

void InstanceChannel::acceptConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // A text received and answered with the receipt waits here for the sender's
        // confirmation; a sender that hangs up first has given up, and the text is dropped.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            if (socket->property("received").toBool() && !socket->property("done").toBool()) {
                socket->setProperty("done", true);
                emit messageDropped(socket->property("text").toString());
            }
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->property("done").toBool()) {
                socket->readAll();
                return;
            }
            if (!socket->property("received").toBool()) {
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
                socket->setProperty("text", QString::fromUtf8(socket->read(length)));
                socket->setProperty("received", true);
                socket->putChar(kReceipt);
                socket->flush();
            }
            if (socket->bytesAvailable() < 1)
                return;
            char answer = 0;
            socket->getChar(&answer);
            socket->setProperty("done", true);
            const QString text = socket->property("text").toString();
            if (answer == kConfirm)
                emit messageReceived(text);
            else
                emit messageDropped(text);
        });
    }
}
