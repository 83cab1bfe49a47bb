// The single-instance channel: its private directory, its key (identity, display, user folder),
// hand-over of texts, stale sockets and the sockets of busy instances.
#include "ui/toolkit/InstanceChannel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Each test gets a fresh, empty runtime directory, so sockets left by one test cannot be met by
// the next. The socket directory of a channel is expected to appear below this one.
class Channel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        saved = qgetenv("XDG_RUNTIME_DIR");
        ::chmod(runtime.path().toLocal8Bit().constData(), 0700);
        // Set before the test body runs, because the channels built there look for their directory
        // under this variable.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", saved); }

    // Sends from another thread (the receiver needs this thread's event loop) and waits.
    bool sendFromThread(const InstanceChannel &to, const QString &text, int timeout = 5000)
    {
        // -1 means no answer yet, 0 a refused or timed-out send, 1 a delivered text. It is atomic
        // because the worker writes it while this thread polls it.
        std::atomic<int> result{-1};
        QThread *thread = QThread::create([&] { result = to.sendMessage(text, timeout) ? 1 : 0; });
        thread->start();
        QElapsedTimer clock;
        clock.start();
        // The receiving channel lives in this thread, so a plain wait would keep it from reading
        // and the send could only time out. Events run in slices of up to 10 ms until the answer
        // comes or 20 s have passed.
        while (result < 0 && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The worker holds references to the text, the channel and the result, so it has to end
        // before this function returns. This also holds after the 20 s cap.
        thread->wait();
        delete thread;
        return result == 1;
    }

    QTemporaryDir runtime;
    QByteArray saved;
};

sockaddr_un socketAddress(const QString &path)
{
    // The braces zero the whole structure and the copy leaves out the last byte, so sun_path
    // always ends in a zero.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.toLocal8Bit().constData(), sizeof address.sun_path - 1);
    return address;
}

TEST_F(Channel, KeyedByIdentityDisplayAndUserFolder)
{
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("user/.brevane_limited")));
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("other")));
    // The link stands for the parent of the user folder, so the folder has to be resolved through
    // a link in the middle of its path, not at its end.
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("user")), home.filePath(QStringLiteral("link"))));
    const QString folder = home.filePath(QStringLiteral("user/.brevane_limited"));
    // The channel is built only to read its path and never listens. Two starts find each other
    // when these paths are equal, so comparing paths compares keys.
    const auto path = [](const QString &identity, const QString &display, const QString &folder) {
        return InstanceChannel(InstanceChannel::key(identity, display, folder)).socketPath();
    };
    const QString base = path(QStringLiteral("A 2.2"), QStringLiteral("xcb :1"), folder);
    // Two empty paths would compare equal and make the cases below meaningless.
    ASSERT_FALSE(base.isEmpty());
    struct Case
    {
        const char *what;
        QString identity, display, folder;
        bool same;
    };
    const QString a = QStringLiteral("A 2.2"), one = QStringLiteral("xcb :1");
    // Each case changes one of the three parts of the key and keeps the other two as in base. The
    // first three only spell the same folder differently and must give the same path.
    const Case cases[] = {
        {"the same folder with a trailing slash", a, one, folder + QLatin1Char('/'), true},
        {"the same folder through ..", a, one, home.filePath(QStringLiteral("other/../user/.brevane_limited")), true},
        {"the same folder through a symbolic link", a, one, home.filePath(QStringLiteral("link/.brevane_limited")),
         true},
        {"another display", a, QStringLiteral("xcb :2"), folder, false},
        {"the offscreen platform", a, QStringLiteral("offscreen"), folder, false},
        {"another user folder", a, one, home.filePath(QStringLiteral("other")), false},
        {"a user folder not made yet", a, one, home.filePath(QStringLiteral("new")), false},
        {"another release", QStringLiteral("A 2.3"), one, folder, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(path(c.identity, c.display, c.folder) == base, c.same) << c.what;
    // A folder not made yet is written one way too.
    EXPECT_EQ(path(a, one, home.filePath(QStringLiteral("new"))),
              path(a, one, home.filePath(QStringLiteral("other/../new/"))));
}

TEST_F(Channel, NamesEachDisplayOneWay)
{
    struct Case
    {
        const char *platform, *x11, *wayland, *name;
    };
    // The screen number and the "unix" host are dropped, so "unix:1.2" and ":1.0" both become "xcb
    // :1", while a real host stays: "localhost:10.0" gives "xcb localhost:10". An empty platform
    // with an X11 display counts as xcb, xcb without a display has no name, and Wayland without a
    // socket name falls back to wayland-0.
    const Case cases[] = {
        {"xcb", ":1", "", "xcb :1"},
        {"xcb", ":1.0", "", "xcb :1"},
        {"xcb", "unix:1.2", "", "xcb :1"},
        {"", ":0", "", "xcb :0"},
        {"xcb", "localhost:10.0", "", "xcb localhost:10"},
        {"xcb", "", "", ""},
        {"wayland", ":1", "wayland-1", "wayland wayland-1"},
        {"wayland-egl", "", "", "wayland wayland-0"},
        {"offscreen", ":1", "", "offscreen"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InstanceChannel::displayName(QString::fromLatin1(c.platform), QString::fromLatin1(c.x11),
                                               QString::fromLatin1(c.wayland)),
                  QString::fromLatin1(c.name))
            << c.platform << " " << c.x11;
}

TEST_F(Channel, NeverTakesTheSocketOfABusyInstance)
{
    // A live instance behind on its work: it listens but accepts nothing, and its queue of
    // waiting connections is full, so that a later start cannot connect at once.
    InstanceChannel later(QStringLiteral("D 2.2"));
    const QByteArray path = later.socketPath().toLocal8Bit();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = socketAddress(later.socketPath());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    // Even a backlog of 0 lets some connections wait, and how many is up to the system. The loop
    // below therefore fills the queue until a connect fails instead of counting on a number.
    ASSERT_EQ(::listen(listener, 0), 0);
    std::vector<int> waiting;
    for (int i = 0; i < 64; ++i) {
        // Non-blocking, because a blocking connect to a full queue would wait for an accept that
        // does not come.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            EXPECT_EQ(errno, EAGAIN);
            ::close(fd);
            break;
        }
        waiting.push_back(fd);
    }
    // The inode is noted so that a socket file removed and bound again can be told from the one
    // that was here first.
    struct stat before{};
    ASSERT_EQ(::stat(path.constData(), &before), 0);

    // A full queue has to count as a sign of life. Only a socket that nobody listens on is
    // reported as Ended, and only that one may be replaced.
    EXPECT_EQ(later.probe(), InstanceChannel::Peer::Live);
    EXPECT_TRUE(later.isRunning());
    EXPECT_FALSE(later.listen());
    EXPECT_FALSE(later.isListening());
    // Nothing accepts the connection, so the send has to give up after its 300 ms and report
    // failure rather than hang.
    EXPECT_FALSE(later.sendMessage(QStringLiteral("x.wzp"), 300));

    // The busy instance keeps its socket: the same file, and its waiting connections.
    struct stat after{};
    ASSERT_EQ(::stat(path.constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_TRUE(S_ISSOCK(after.st_mode));
    // This takes one of the connections queued above, which shows that the listener still works
    // and its queue outlived the attempt to listen.
    const int accepted = ::accept(listener, nullptr, nullptr);
    EXPECT_GE(accepted, 0);
    ::close(accepted);
    for (int fd : waiting)
        ::close(fd);
    ::close(listener);
    ::unlink(path.constData());
}

TEST_F(Channel, OneOfTwoStartsAtOnceGetsTheSocket)
{
    InstanceChannel first(QStringLiteral("E 2.2"));
    InstanceChannel second(QStringLiteral("E 2.2"));
    // None means there is no socket file at all, unlike Ended, where a file is left without a
    // listener.
    EXPECT_EQ(first.probe(), InstanceChannel::Peer::None);
    EXPECT_TRUE(first.listen());
    EXPECT_FALSE(second.listen());
    EXPECT_TRUE(second.isRunning());
    // The start that lost the socket can still hand over its text. The first channel answers from
    // this thread's events, hence the helper.
    EXPECT_TRUE(sendFromThread(second, QStringLiteral("y.wzp")));
}

TEST_F(Channel, SocketLivesInAPrivateDirectory)
{
    InstanceChannel channel(QStringLiteral("Brevane Limited DravoOmbrel for ARM 2.2"));
    const QString dir = runtime.filePath(QStringLiteral("dravoombrel"));
    EXPECT_EQ(QFileInfo(channel.socketPath()).absolutePath(), dir);
    struct stat st{};
    // The directory is checked before listen(), so it must already have been made, with its final
    // mode, when the channel was built or its path was asked for.
    ASSERT_EQ(::stat(dir.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_TRUE(channel.listen());
    // Only the user may connect.
    ASSERT_EQ(::stat(channel.socketPath().toLocal8Bit().constData(), &st), 0);
    // The mask covers only the bits of group and others; the owner's bits are left open.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(Channel, RefusesADirectoryOthersCanEnter)
{
    const QString dir = runtime.filePath(QStringLiteral("dravoombrel"));
    // The directory is made beforehand with a mode that lets others in. The channel must refuse it
    // as it is, not tighten its mode and go on.
    ASSERT_TRUE(QDir().mkpath(dir));
    ::chmod(dir.toLocal8Bit().constData(), 0755);
    EXPECT_TRUE(InstanceChannel::socketDirectory().isEmpty());
    InstanceChannel channel(QStringLiteral("x"));
    // Without a directory the path is empty, and listen() and isRunning() then both answer false.
    EXPECT_TRUE(channel.socketPath().isEmpty());
    EXPECT_FALSE(channel.listen());
    EXPECT_FALSE(channel.isRunning());
    // A symbolic link in its place is refused too.
    QDir(dir).removeRecursively();
    // The target is itself private to the user, so the link alone is the reason for the refusal.
    QTemporaryDir elsewhere;
    ::chmod(elsewhere.path().toLocal8Bit().constData(), 0700);
    ASSERT_TRUE(QFile::link(elsewhere.path(), dir));
    EXPECT_TRUE(InstanceChannel::socketDirectory().isEmpty());
}

TEST_F(Channel, HandsTextsToTheRunningInstance)
{
    InstanceChannel first(QStringLiteral("A 2.2"));
    InstanceChannel second(QStringLiteral("A 2.2"));
    InstanceChannel otherRelease(QStringLiteral("A 2.3"));
    EXPECT_FALSE(second.isRunning());
    ASSERT_TRUE(first.listen());
    EXPECT_TRUE(second.isRunning());
    EXPECT_FALSE(otherRelease.isRunning());

    QStringList received;
    QObject::connect(&first, &InstanceChannel::messageReceived, &first, [&](const QString &t) { received << t; });
    // The space, the umlauts and the second dot show that the text arrives unchanged.
    const QString path = QStringLiteral("/work/some dir/äöü/board.v2.wzp");
    EXPECT_TRUE(sendFromThread(second, path));
    // An empty text is a message too: it gets its receipt and arrives as an empty string.
    EXPECT_TRUE(sendFromThread(second, QString()));
    // One character more than the limit makes the send itself fail, and the list checked at the
    // end shows that nothing of it arrived.
    EXPECT_FALSE(sendFromThread(second, QString(InstanceChannel::maxMessageBytes + 1, QLatin1Char('x'))));
    EXPECT_FALSE(sendFromThread(otherRelease, path, 300));
    // One more round of events, so that a text delivered by mistake would still show up in the
    // list.
    QCoreApplication::processEvents();
    EXPECT_EQ(received, (QStringList{path, QString()}));
}

TEST_F(Channel, ReplacesTheSocketOfAnEndedInstance)
{
    InstanceChannel channel(QStringLiteral("B 2.2"));
    // A socket file that nobody listens on, as a crashed instance leaves it.
    const QByteArray path = channel.socketPath().toLocal8Bit();
    // Binding creates the file and closing the descriptor does not remove it, so a connect to it
    // is refused. That is what separates Ended from None.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(channel.socketPath()));
    EXPECT_EQ(channel.probe(), InstanceChannel::Peer::Ended);
    EXPECT_FALSE(channel.isRunning());
    // listen() has to remove the stale file first, since bind fails on a path that exists.
    EXPECT_TRUE(channel.listen());
    InstanceChannel later(QStringLiteral("B 2.2"));
    EXPECT_TRUE(later.isRunning());
}

TEST_F(Channel, RefusesAnOversizedFrame)
{
    InstanceChannel channel(QStringLiteral("C 2.2"));
    ASSERT_TRUE(channel.listen());
    int messages = 0;
    QObject::connect(&channel, &InstanceChannel::messageReceived, &channel, [&] { ++messages; });
    // A peer announcing more than the limit is cut off without a receipt.
    std::atomic<int> answered{-1};
    const QByteArray path = channel.socketPath().toLocal8Bit();
    // The frame is written by hand because sendMessage() refuses an oversized text before a
    // receiver could see it.
    QThread *thread = QThread::create([&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            // A failed connect gets its own value, so it cannot pass for the expected cut-off,
            // which is 0.
            answered = 2;
            return;
        }
        // Read with the high byte first, these four bytes announce 2147483647 bytes. No body
        // follows, so the receiver has to decide on the length alone.
        const unsigned char head[4] = {0x7f, 0xff, 0xff, 0xff};
        (void)!::write(fd, head, 4);
        char byte = 0;
        // The read blocks until the channel answers or closes. A receipt gives 1, the end of the
        // connection gives 0.
        answered = ::read(fd, &byte, 1) > 0 ? 1 : 0;
        ::close(fd);
    });
    thread->start();
    QElapsedTimer clock;
    clock.start();
    // The channel can only accept and cut off the peer while this thread runs events.
    while (answered < 0 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread->wait();
    delete thread;
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(messages, 0);
}

} // namespace

namespace {

// A start that gave up waiting for a busy instance (and said the file was not opened) is not
// acted on when the instance wakes: the text is dropped, not received.
TEST_F(Channel, DropsAHandOffWhoseSenderGaveUp)
{
    InstanceChannel running(QStringLiteral("E 2.2"));
    InstanceChannel later(QStringLiteral("E 2.2"));
    ASSERT_TRUE(running.listen());
    QStringList received, dropped;
    // Both signals are recorded, so the test can tell a dropped text from a received one and from
    // one lost without notice.
    QObject::connect(&running, &InstanceChannel::messageReceived, &running, [&](const QString &t) { received << t; });
    QObject::connect(&running, &InstanceChannel::messageDropped, &running, [&](const QString &t) { dropped << t; });

    // The running instance is busy: this thread runs no events until the sender has given up.
    std::atomic<int> sent{-1};
    QThread *thread = QThread::create([&] { sent = later.sendMessage(QStringLiteral("late.wzp"), 200) ? 1 : 0; });
    thread->start();
    // A bare wait on purpose: the event loop in sendFromThread() would let the running channel
    // answer within the 200 ms.
    thread->wait();
    delete thread;
    EXPECT_EQ(sent, 0);

    // It wakes up and reads the hand-off.
    QElapsedTimer clock;
    clock.start();
    // Either signal ends the loop, so a wrong delivery fails at once instead of after 20 s.
    while (dropped.isEmpty() && received.isEmpty() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(received.isEmpty()) << received.join(u' ').toStdString();
    EXPECT_EQ(dropped, QStringList{QStringLiteral("late.wzp")});

    // A sender still waiting is served as before.
    EXPECT_TRUE(sendFromThread(later, QStringLiteral("now.wzp")));
    QCoreApplication::processEvents();
    // Only the second text is in the list, so the late one was not delivered afterwards either.
    EXPECT_EQ(received, QStringList{QStringLiteral("now.wzp")});
}

} // namespace
