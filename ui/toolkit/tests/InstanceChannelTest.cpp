// The single-instance channel: its private directory, hand-over of texts, stale sockets.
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

namespace {

class Channel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        saved = qgetenv("XDG_RUNTIME_DIR");
        ::chmod(runtime.path().toLocal8Bit().constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", saved); }

    // Sends from another thread (the receiver needs this thread's event loop) and waits.
    bool sendFromThread(const InstanceChannel &to, const QString &text, int timeout = 5000)
    {
        std::atomic<int> result{-1};
        QThread *thread = QThread::create([&] { result = to.sendMessage(text, timeout) ? 1 : 0; });
        thread->start();
        QElapsedTimer clock;
        clock.start();
        while (result < 0 && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        thread->wait();
        delete thread;
        return result == 1;
    }

    QTemporaryDir runtime;
    QByteArray saved;
};

TEST_F(Channel, SocketLivesInAPrivateDirectory)
{
    InstanceChannel channel(QStringLiteral("Brevane Limited DravoOmbrel for ARM 2.2"));
    const QString dir = runtime.filePath(QStringLiteral("dravoombrel"));
    EXPECT_EQ(QFileInfo(channel.socketPath()).absolutePath(), dir);
    struct stat st{};
    ASSERT_EQ(::stat(dir.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_TRUE(channel.listen());
    // Only the user may connect.
    ASSERT_EQ(::stat(channel.socketPath().toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(Channel, RefusesADirectoryOthersCanEnter)
{
    const QString dir = runtime.filePath(QStringLiteral("dravoombrel"));
    ASSERT_TRUE(QDir().mkpath(dir));
    ::chmod(dir.toLocal8Bit().constData(), 0755);
    EXPECT_TRUE(InstanceChannel::socketDirectory().isEmpty());
    InstanceChannel channel(QStringLiteral("x"));
    EXPECT_TRUE(channel.socketPath().isEmpty());
    EXPECT_FALSE(channel.listen());
    EXPECT_FALSE(channel.isRunning());
    // A symbolic link in its place is refused too.
    QDir(dir).removeRecursively();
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
    const QString path = QStringLiteral("/work/some dir/äöü/board.v2.wzp");
    EXPECT_TRUE(sendFromThread(second, path));
    EXPECT_TRUE(sendFromThread(second, QString()));
    EXPECT_FALSE(sendFromThread(second, QString(InstanceChannel::maxMessageBytes + 1, QLatin1Char('x'))));
    EXPECT_FALSE(sendFromThread(otherRelease, path, 300));
    QCoreApplication::processEvents();
    EXPECT_EQ(received, (QStringList{path, QString()}));
}

TEST_F(Channel, ReplacesTheSocketOfAnEndedInstance)
{
    InstanceChannel channel(QStringLiteral("B 2.2"));
    // A socket file that nobody listens on, as a crashed instance leaves it.
    const QByteArray path = channel.socketPath().toLocal8Bit();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(channel.socketPath()));
    EXPECT_FALSE(channel.isRunning());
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
    QThread *thread = QThread::create([&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            answered = 2;
            return;
        }
        const unsigned char head[4] = {0x7f, 0xff, 0xff, 0xff};
        (void)!::write(fd, head, 4);
        char byte = 0;
        answered = ::read(fd, &byte, 1) > 0 ? 1 : 0;
        ::close(fd);
    });
    thread->start();
    QElapsedTimer clock;
    clock.start();
    while (answered < 0 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread->wait();
    delete thread;
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(messages, 0);
}

} // namespace
