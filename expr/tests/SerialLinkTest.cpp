// The serial link over a pseudo-terminal pair, with the line attributes read back by stty.
#include "expr/links/HSerialLink.h"

#include "SerialLinkSupport.h"

#include "foundation/HException.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <unistd.h>

using linktest::nowMs;
using linktest::PtyPair;

namespace {

std::unique_ptr<HSerialLink> openLink(const PtyPair &pty, unsigned baud = 115200,
                                      HSerialLink::Parity parity = HSerialLink::NoParity,
                                      HSerialLink::StopBits stop = HSerialLink::OneStopBit,
                                      HSerialLink::FlowControl flow = HSerialLink::NoFlowControl)
{
    return std::make_unique<HSerialLink>(pty.slaveName().constData(), baud, 8, parity, stop, flow);
}

// The settings stty prints, as tokens ("-icrnl", "cs8", "min=0", "speed=9600").
QSet<QString> sttySettings(const QString &text)
{
    QSet<QString> out;
    static const QRegularExpression speed(QStringLiteral("speed (\\d+) baud"));
    if (const auto m = speed.match(text); m.hasMatch())
        out.insert(QStringLiteral("speed=") + m.captured(1));
    static const QRegularExpression assignment(QStringLiteral("(\\w+) = ([^;]+);"));
    for (auto it = assignment.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out.insert(m.captured(1) + QLatin1Char('=') + m.captured(2).trimmed());
    }
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (!line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1String("speed")))
            for (const QString &token : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                out.insert(token);
    return out;
}

std::string missing(const QSet<QString> &have, const QStringList &want)
{
    std::string out;
    for (const QString &w : want)
        if (!have.contains(w))
            out += w.toStdString() + " ";
    return out;
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

int openDescriptorCount()
{
    int n = 0;
    for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

TEST(SerialLink, OpensInRawModeAndKeepsOtherFlags)
{
    DRAVO_REQUIRE_TOOL("stty");
    PtyPair pty;
    // A cooked line with a flag the link must leave alone (iutf8) and the ones it must clear.
    ASSERT_EQ(dravo::test::runTool(QStringLiteral("stty"),
                                   {QStringLiteral("-F"), QString::fromLatin1(pty.slaveName()),
                                    QStringLiteral("sane"), QStringLiteral("iutf8"), QStringLiteral("hupcl"),
                                    QStringLiteral("inpck"), QStringLiteral("parmrk"), QStringLiteral("ixoff"),
                                    QStringLiteral("echonl"), QStringLiteral("istrip"), QStringLiteral("crtscts")})
                  .exitCode,
              0);
    auto link = openLink(pty, 57600);
    const QSet<QString> s = sttySettings(pty.sttyAll());
    const QStringList raw = {
        QStringLiteral("speed=57600"), QStringLiteral("min=0"), QStringLiteral("time=0"),
        QStringLiteral("-ignbrk"), QStringLiteral("-brkint"), QStringLiteral("-parmrk"),
        QStringLiteral("-inpck"), QStringLiteral("-istrip"), QStringLiteral("-inlcr"),
        QStringLiteral("-igncr"), QStringLiteral("-icrnl"), QStringLiteral("-ixon"),
        QStringLiteral("-ixoff"), QStringLiteral("-ixany"), QStringLiteral("-opost"),
        QStringLiteral("-isig"), QStringLiteral("-icanon"), QStringLiteral("-echo"),
        QStringLiteral("-echonl"), QStringLiteral("-iexten"), QStringLiteral("cs8"),
        QStringLiteral("-parenb"), QStringLiteral("-cstopb"), QStringLiteral("-hupcl"),
        QStringLiteral("-crtscts"), QStringLiteral("cread"), QStringLiteral("clocal"),
        QStringLiteral("iutf8"), QStringLiteral("onlcr"), QStringLiteral("echoe")};
    EXPECT_EQ(missing(s, raw), "");
}

TEST(SerialLink, StopBitsParityAndFlowControlReadBack)
{
    DRAVO_REQUIRE_TOOL("stty");
    struct Case {
        const char *name;
        HSerialLink::Parity parity;
        HSerialLink::StopBits stop;
        HSerialLink::FlowControl flow;
        QStringList expected;
    };
    // A pseudo-terminal forces cs8 and -parenb whatever is asked: parodd is the parity bit
    // it keeps (applyLineSettings is checked below for the rest).
    const Case cases[] = {
        {"two stop bits", HSerialLink::NoParity, HSerialLink::TwoStopBits, HSerialLink::NoFlowControl,
         {QStringLiteral("cstopb"), QStringLiteral("-parodd"), QStringLiteral("-crtscts")}},
        {"odd parity", HSerialLink::OddParity, HSerialLink::OneStopBit, HSerialLink::NoFlowControl,
         {QStringLiteral("parodd"), QStringLiteral("-cstopb")}},
        {"xon/xoff", HSerialLink::NoParity, HSerialLink::OneStopBit, HSerialLink::XonXoffFlowControl,
         {QStringLiteral("ixon"), QStringLiteral("ixoff"), QStringLiteral("ixany"), QStringLiteral("-crtscts")}},
        {"rts/cts", HSerialLink::EvenParity, HSerialLink::StopBits(7), HSerialLink::RtsCtsFlowControl,
         {QStringLiteral("crtscts"), QStringLiteral("-ixon"), QStringLiteral("-ixoff"),
          QStringLiteral("-ixany"), QStringLiteral("cstopb"), QStringLiteral("-parodd")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PtyPair pty;
        auto link = openLink(pty, 9600, c.parity, c.stop, c.flow);
        EXPECT_EQ(missing(sttySettings(pty.sttyAll()), c.expected), "");
    }
}

TEST(SerialLink, LineSettingsForByteSizeAndParity)
{
    struct Case {
        unsigned byteSize;
        int parity;
        tcflag_t size, parityBits;
    };
    const Case cases[] = {
        {5, HSerialLink::NoParity, CS5, 0},
        {6, HSerialLink::EvenParity, CS6, PARENB},
        {7, HSerialLink::OddParity, CS7, PARENB | PARODD},
        {8, 9, CS8, 0},
        {9, HSerialLink::NoParity, CS8, 0},
        {0, HSerialLink::NoParity, CS8, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.byteSize);
        termios t{};
        t.c_cflag = CS7 | PARENB | PARODD | CSTOPB;
        HSerialLink::applyLineSettings(t, c.byteSize, HSerialLink::Parity(c.parity),
                                       HSerialLink::OneStopBit, HSerialLink::NoFlowControl);
        EXPECT_EQ(t.c_cflag & CSIZE, c.size);
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD), c.parityBits);
        EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
    }
}

TEST(SerialLink, EveryTermiosRateIsSetAndOthersAreRejected)
{
    DRAVO_REQUIRE_TOOL("stty");
    PtyPair pty;
    // 1200 was once handed to the speed setting unmapped, which Linux rejects: the port kept
    // its old speed without a word.
    auto link = openLink(pty, 1200);
    EXPECT_TRUE(sttySettings(pty.sttyAll()).contains(QStringLiteral("speed=1200")));

    const unsigned rates[] = {50, 75, 110, 134, 150, 200, 300, 600, 1200, 1800, 2400, 4800,
                              9600, 19200, 38400, 57600, 115200, 230400, 460800, 500000, 576000,
                              921600, 1000000, 1152000, 1500000, 2000000, 2500000, 3000000,
                              3500000, 4000000};
    for (unsigned rate : rates) {
        SCOPED_TRACE(rate);
        link->setBaudrate(rate);
        EXPECT_TRUE(sttySettings(pty.sttyAll()).contains(QStringLiteral("speed=%1").arg(rate)));
    }
    // A platform speed code is taken as it is.
    link->setBaudrate(B57600);
    EXPECT_TRUE(sttySettings(pty.sttyAll()).contains(QStringLiteral("speed=57600")));

    for (unsigned bad : {0u, 12345u, 16u, 4112u, 128000u}) {
        SCOPED_TRACE(bad);
        try {
            link->setBaudrate(bad);
            ADD_FAILURE() << "accepted";
        } catch (const HException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("unsupported baud rate %1").arg(bad));
        }
        try {
            HSerialLink other(pty.slaveName().constData(), bad, 8, HSerialLink::NoParity,
                              HSerialLink::OneStopBit, HSerialLink::NoFlowControl);
            ADD_FAILURE() << "accepted";
        } catch (const HException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("unsupported baud rate %1").arg(bad));
        }
    }
    EXPECT_TRUE(sttySettings(pty.sttyAll()).contains(QStringLiteral("speed=57600")));
}

TEST(SerialLink, OpenFailuresNameTheSystemErrorAndLeaveNoDescriptor)
{
    struct Case {
        const char *device;
        const char *what;
        int error;
    };
    const Case cases[] = {
        {"/dev/dravo-no-such-port", "open", ENOENT},
        {"/dev/null", "tcgetattr", ENOTTY},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device);
        const int before = openDescriptorCount();
        try {
            HSerialLink link(c.device, 9600, 8, HSerialLink::NoParity, HSerialLink::OneStopBit,
                             HSerialLink::NoFlowControl);
            ADD_FAILURE() << "opened";
        } catch (const HException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("%1 error %2(%3)")
                                       .arg(QLatin1String(c.what), QString::fromLocal8Bit(std::strerror(c.error)))
                                       .arg(c.error));
        }
        EXPECT_EQ(openDescriptorCount(), before);
    }
}

// Runs `unblock` when the scope has not been left after kLongMs: a link call that waits for
// ever is then released (a byte arrives, a reader comes) and its result shows the fault
// instead of the test hanging.
class Watchdog
{
public:
    explicit Watchdog(std::function<void()> unblock)
        : m_thread([this, unblock = std::move(unblock)] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::milliseconds(linktest::kLongMs), [this] { return m_left; }))
                  unblock();
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_left = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_left = false;
    std::thread m_thread;
};

TEST(SerialLink, ReadsWithTimeOuts)
{
    using linktest::kLongMs;
    PtyPair pty;
    auto link = openLink(pty);
    unsigned char buffer[16] = {};

    // Counts of 0 or less move nothing: the waiting byte stays.
    pty.send("x");
    ASSERT_TRUE(pty.waitSlaveReadable(kLongMs));
    EXPECT_EQ(link->read(buffer, 0), 0);
    EXPECT_EQ(link->read(buffer, -3), 0);
    link->setTimeout(0);
    EXPECT_EQ(link->read(buffer, 1), 1);
    EXPECT_EQ(buffer[0], 'x');

    struct Case {
        const char *name;
        unsigned long timeout;
        QByteArray first;      // waiting before the read
        QByteArray later;      // sent 150 ms after the read took `first`
        int expected;
        long long minMs;       // the time that must have passed
    };
    // Every read must end well before kLongMs: the write time-out is twice that, so a read
    // that waits for the wrong time-out or for ever shows. The read with a time-out of kLongMs
    // ends as soon as its bytes are complete, however late the peer is.
    const Case cases[] = {
        {"0 ms: one attempt, nothing waiting", 0, "", "", 0, 0},
        {"0 ms: one attempt takes what waits", 0, "abc", "", 3, 0},
        {"100 ms: 4 of 10 bytes", 100, "abcd", "", 4, 100},
        {"long: the rest arrives in time", kLongMs, "abcd", "efghij", 10, 150},
        {"1000 ms: 4 then nothing", 1000, "abcd", "", 4, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        link->purge();
        link->setTimeouts(c.timeout, 2 * kLongMs);
        if (!c.first.isEmpty()) {
            pty.send(c.first);
            ASSERT_TRUE(pty.waitSlaveReadable(kLongMs));
        }
        std::thread peer;
        if (!c.later.isEmpty())
            peer = std::thread([&] {
                // In lock step with the read: once it has taken the first bytes it is waiting
                // for the rest.
                EXPECT_TRUE(pty.waitSlaveTaken(kLongMs));
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                pty.send(c.later);
            });
        const long long start = nowMs();
        int got = 0;
        {
            Watchdog watchdog([&] { pty.send(QByteArray(16, 'w')); });
            got = link->read(buffer, 10);
        }
        const long long took = nowMs() - start;
        if (peer.joinable())
            peer.join();
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(buffer), got), (c.first + c.later).left(got));
        EXPECT_GE(took, c.minMs - linktest::kClockSlackMs);
        EXPECT_LT(took, kLongMs) << "the read waited for a time-out it was not given";
    }
}

TEST(SerialLink, WaitingForInputDoesNotSpin)
{
    PtyPair pty;
    auto link = openLink(pty);
    link->setTimeouts(1000, 1000);
    unsigned char buffer[4];
    const double cpu = threadCpuMs();
    const long long start = nowMs();
    EXPECT_EQ(link->read(buffer, 4), 0);
    EXPECT_GE(nowMs() - start, 1000 - linktest::kClockSlackMs);
    // Waiting in poll() costs microseconds; a loop of attempts costs what the thread got of a
    // core, which on a loaded machine is still far above this.
    EXPECT_LT(threadCpuMs() - cpu, 100.0) << "the read kept a core busy while waiting";
}

TEST(SerialLink, WritesUntilTheLineIsFullThenTimesOut)
{
    using linktest::kLongMs;
    PtyPair pty;
    auto link = openLink(pty);
    link->setTimeouts(2 * kLongMs, 100);
    EXPECT_EQ(link->write(reinterpret_cast<const unsigned char *>("hello"), 5), 5);
    EXPECT_EQ(pty.receive(5, kLongMs), QByteArray("hello"));
    EXPECT_EQ(link->write(nullptr, 0), 0);

    // Nobody reads the master: the pair's buffers fill and the write gives up after 100 ms. A
    // write that waits for a reader gets one from the watchdog and then moves every byte.
    const QByteArray big(4 << 20, 'z');
    const long long start = nowMs();
    int n = 0;
    {
        Watchdog watchdog([&] {
            while (pty.receive(1 << 20, 1000).size() > 0) {
            }
        });
        n = link->write(reinterpret_cast<const unsigned char *>(big.constData()), int(big.size()));
    }
    const long long took = nowMs() - start;
    EXPECT_GT(n, 0);
    EXPECT_LT(n, big.size()) << "the write must give up, not wait for a reader";
    EXPECT_GE(took, 100 - linktest::kClockSlackMs);
    EXPECT_LT(took, kLongMs) << "the write must give up, not wait for a reader";
}

TEST(SerialLink, DrainCountsBytesUntilQuiet)
{
    using linktest::kLongMs;
    PtyPair pty;
    auto link = openLink(pty);
    // Quiet for 250 ms unless asked otherwise.
    long long start = nowMs();
    EXPECT_EQ(link->drain(), 0);
    EXPECT_GE(nowMs() - start, 250 - linktest::kClockSlackMs);
    start = nowMs();
    EXPECT_EQ(link->drain(400), 0);
    EXPECT_GE(nowMs() - start, 400 - linktest::kClockSlackMs);

    pty.send("abc");
    ASSERT_TRUE(pty.waitSlaveReadable(kLongMs));
    EXPECT_EQ(link->drain(), 3);

    // Bytes arriving within the quiet time of the ones before are one burst: 100 ms apart
    // while the drain waits for 3 s of quiet (so a late peer still keeps the burst going).
    const int quietMs = 3000;
    start = nowMs();
    std::thread peer([&] {
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            pty.send("de");
        }
    });
    EXPECT_EQ(link->drain(quietMs), 6);
    EXPECT_GE(nowMs() - start, 300 + quietMs - linktest::kClockSlackMs);
    peer.join();

    // A hung-up line ends the drain (and a read) at once instead of reporting input for ever,
    // or waiting out the read's time-out.
    pty.closeMaster();
    link->setTimeouts(2 * kLongMs, 2 * kLongMs);
    start = nowMs();
    EXPECT_EQ(link->drain(2 * kLongMs), -1);
    unsigned char buffer[4];
    EXPECT_EQ(link->read(buffer, 4), 0);
    EXPECT_LT(nowMs() - start, kLongMs);
}

TEST(SerialLink, PurgeFlushTimeoutsAndModemLines)
{
    PtyPair pty;
    auto link = openLink(pty);
    pty.send("stale");
    ASSERT_TRUE(pty.waitSlaveReadable(linktest::kLongMs));
    link->purge();
    link->setTimeout(0);
    unsigned char buffer[8];
    EXPECT_EQ(link->read(buffer, 8), 0);

    EXPECT_EQ(link->write(reinterpret_cast<const unsigned char *>("ab"), 2), 2);
    EXPECT_EQ(link->flush(), 0);
    EXPECT_EQ(pty.receive(2, linktest::kLongMs), QByteArray("ab"));

    link->setTimeout(500);
    EXPECT_EQ(link->getReadTimeout(), 500u);
    EXPECT_EQ(link->getWriteTimeout(), 500u);
    link->setTimeouts(0, 100);
    EXPECT_EQ(link->getReadTimeout(), 0u);
    EXPECT_EQ(link->getWriteTimeout(), 100u);

    // A pseudo-terminal has no modem lines.
    for (bool on : {true, false}) {
        EXPECT_EQ(link->setDTR(on), -1);
        EXPECT_EQ(link->setRTS(on), -1);
    }
    EXPECT_FALSE(link->setAsyncWriteEnabled(true));
    EXPECT_FALSE(link->asyncWriteEnabled());
    EXPECT_FALSE(link->asyncWriteCanWrite());
    EXPECT_EQ(link->asyncWriteFlush(), 0);
}

TEST(SerialLink, NewLinksStartWithOneSecondTimeOuts)
{
    PtyPair pty;
    auto link = openLink(pty);
    EXPECT_EQ(link->getReadTimeout(), 1000u);
    EXPECT_EQ(link->getWriteTimeout(), 1000u);
    EXPECT_STREQ(HSerialLink::defaultLoaderPort, "/dev/ttyS0");
}

} // namespace
