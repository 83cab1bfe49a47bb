/*
 * Opens a pseudo-terminal pair, moves bytes through its master end and watches the slave end to
 * see what its reader has taken. Both descriptors live from the constructor to the destructor,
 * unless the master is closed earlier to produce a hang-up. Timed loops work against a deadline
 * from nowMs, whose steady clock ignores changes of the system time. System errors while opening
 * or sending become test failures, not exceptions.
 */
#include "SerialLinkSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace linktest {

PtyPair::PtyPair()
{
    char name[128] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) < 0) {
        ADD_FAILURE() << "openpty failed: " << std::strerror(errno);
        return;
    }
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_name = name;
}

PtyPair::~PtyPair()
{
    closeMaster();
    if (m_slave >= 0)
        ::close(m_slave);
}

void PtyPair::closeMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    // Makes a second call, such as the one from the destructor, do nothing.
    m_master = -1;
}

void PtyPair::send(const QByteArray &bytes) const
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ADD_FAILURE() << "write to the pty master failed: " << std::strerror(errno);
            return;
        }
        done += n;
    }
}

QByteArray PtyPair::receive(int count, int timeoutMs) const
{
    QByteArray out;
    const long long end = nowMs() + timeoutMs;
    while (out.size() < count) {
        const long long left = end - nowMs();
        if (left <= 0)
            break;
        pollfd p{m_master, POLLIN, 0};
        // A time-out and an interrupted poll both return to the loop, which works out the time
        // left again.
        if (::poll(&p, 1, int(left)) <= 0)
            continue;
        char chunk[4096];
        // Reads no more than is still missing, so further bytes stay for the next call.
        const ssize_t n = ::read(m_master, chunk, std::min<size_t>(sizeof chunk, size_t(count - out.size())));
        if (n <= 0)
            break;
        out.append(chunk, n);
    }
    return out;
}

bool PtyPair::waitSlaveReadable(int timeoutMs) const
{
    pollfd p{m_slave, POLLIN, 0};
    // A hang-up alone also makes poll return 1, hence the test for POLLIN.
    return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN);
}

bool PtyPair::waitSlaveTaken(int timeoutMs) const
{
    const long long end = nowMs() + timeoutMs;
    for (;;) {
        int pending = 0;
        if (::ioctl(m_slave, FIONREAD, &pending) < 0)
            return false;
        if (pending == 0)
            return true;
        if (nowMs() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

QString PtyPair::sttyAll() const
{
    const dravo::test::ToolResult r = dravo::test::runTool(
        QStringLiteral("stty"), {QStringLiteral("-a"), QStringLiteral("-F"), QString::fromLatin1(m_name)});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QString::fromLatin1(r.out);
}

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace linktest
