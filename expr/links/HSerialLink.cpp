#include "expr/links/HSerialLink.h"

#include "foundation/HException.h"
#include "foundation/QTxHost.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

struct Rate {
    unsigned baud;
    speed_t code;
};

// Every rate Linux termios defines (B0, the hang-up code, is no rate).
constexpr Rate kRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

[[noreturn]] void throwSystemError(const char *what, int error)
{
    throw HException(QStringLiteral("%1 error %2(%3)")
                         .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(error)))
                         .arg(error));
}

} // namespace

speed_t HSerialLink::speedCode(unsigned baudRate)
{
    for (const Rate &r : kRates)
        if (r.baud == baudRate || r.code == baudRate)
            return r.code;
    throw HException(QStringLiteral("unsupported baud rate %1").arg(baudRate));
}

void HSerialLink::applyLineSettings(termios &t, unsigned byteSize, Parity parity,
                                    StopBits stopBits, FlowControl flowControl)
{
    t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL
                           | IXON | IXOFF);
    t.c_oflag &= ~tcflag_t(OPOST);
    t.c_lflag &= ~tcflag_t(ISIG | ICANON | ECHO | ECHONL | IEXTEN);
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | HUPCL | CRTSCTS);
    t.c_cflag |= CREAD | CLOCAL;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;

    switch (byteSize) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    default: t.c_cflag |= CS8; break;
    }

    t.c_cflag &= ~tcflag_t(PARENB | PARODD);
    if (parity == EvenParity)
        t.c_cflag |= PARENB;
    else if (parity == OddParity)
        t.c_cflag |= PARENB | PARODD;

    if (stopBits != OneStopBit)
        t.c_cflag |= CSTOPB;

    switch (flowControl) {
    case NoFlowControl:
        t.c_cflag &= ~tcflag_t(CRTSCTS);
        t.c_iflag &= ~tcflag_t(IXON | IXANY | IXOFF);
        break;
    case XonXoffFlowControl:
        t.c_cflag &= ~tcflag_t(CRTSCTS);
        t.c_iflag |= IXON | IXANY | IXOFF;
        break;
    case RtsCtsFlowControl:
        t.c_cflag |= CRTSCTS;
        t.c_iflag &= ~tcflag_t(IXON | IXANY | IXOFF);
        break;
    }
}

HSerialLink::HSerialLink(const char *device, unsigned baudRate, unsigned byteSize, Parity parity,
                         StopBits stopBits, FlowControl flowControl)
{
    const speed_t speed = speedCode(baudRate);
    const int fd = ::open(device, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throwSystemError("open", errno);
    auto fail = [fd](const char *what) {
        const int error = errno;
        ::close(fd);
        throwSystemError(what, error);
    };
    termios t;
    if (::tcgetattr(fd, &t) < 0)
        fail("tcgetattr");
    applyLineSettings(t, byteSize, parity, stopBits, flowControl);
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    if (::tcflush(fd, TCIFLUSH) < 0)
        fail("tcflush");
    if (::tcsetattr(fd, TCSANOW, &t) < 0)
        fail("tcsetattr");
    m_fd = fd;
}

HSerialLink::~HSerialLink()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void HSerialLink::setBaudrate(unsigned baudRate)
{
    const speed_t speed = speedCode(baudRate);
    termios t;
    if (::tcgetattr(m_fd, &t) < 0)
        throwSystemError("tcgetattr", errno);
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    if (::tcflush(m_fd, TCIFLUSH) < 0)
        throwSystemError("tcflush", errno);
    if (::tcsetattr(m_fd, TCSANOW, &t) < 0)
        throwSystemError("tcsetattr", errno);
}

// The loop of read and write: `move(done)` makes one non-blocking attempt at the bytes not yet
// moved. Between attempts that move nothing, poll() waits for the port for the time left.
template <typename Move>
int HSerialLink::transfer(short events, int count, unsigned long timeout, Move move)
{
    if (count <= 0)
        return 0;
    const uint32_t start = OS_ticks();
    int done = 0;
    bool hungUp = false;
    for (;;) {
        const ssize_t n = move(done);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return done;
        const int moved = n > 0 ? int(n) : 0;
        done += moved;
        if (done == count)
            return count;
        // A line that reports hang-up or an error and gives nothing more is finished.
        if (moved == 0 && hungUp)
            return done;
        const uint32_t elapsed = OS_ticks() - start;
        if (elapsed >= timeout)
            return done;
        if (moved > 0)
            continue;
        pollfd p{m_fd, events, 0};
        const int wait = int(std::min<unsigned long>(timeout - elapsed, INT_MAX));
        const int r = ::poll(&p, 1, wait);
        if (r < 0 && errno != EINTR)
            return done;
        if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
            hungUp = true;
    }
}

int HSerialLink::read(unsigned char *buffer, int count)
{
    return transfer(POLLIN, count, readTimeout,
                    [&](int done) { return ::read(m_fd, buffer + done, size_t(count - done)); });
}

int HSerialLink::write(const unsigned char *data, int count)
{
    return transfer(POLLOUT, count, writeTimeout,
                    [&](int done) { return ::write(m_fd, data + done, size_t(count - done)); });
}

void HSerialLink::purge()
{
    ::tcflush(m_fd, TCIOFLUSH);
}

int HSerialLink::drain(int quietMs)
{
    int count = 0;
    for (;;) {
        pollfd p{m_fd, POLLIN, 0};
        const int r = ::poll(&p, 1, std::max(quietMs, 0));
        if (r == 0)
            return count;
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        unsigned char chunk[256];
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n > 0)
            count += int(n);
        else if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
            return -1;  // a dead line would report readable for ever
    }
}

int HSerialLink::flush()
{
    return ::tcdrain(m_fd) < 0 ? -1 : 0;
}

int HSerialLink::setDTR(bool on)
{
    int bit = TIOCM_DTR;
    return ::ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bit) < 0 ? -1 : 0;
}

int HSerialLink::setRTS(bool on)
{
    int bit = TIOCM_RTS;
    return ::ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bit) < 0 ? -1 : 0;
}
