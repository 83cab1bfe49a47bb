// The terminal's serial device over a pseudo-terminal pair: the line settings as stty reads
// them on the port, bytes both ways, and a send that waits for a slow reader instead of
// dropping bytes.
#include "ide/toolwindows/core/SerialTerminalWidgetIOImplementation.h"

#include "foundation/HException.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <thread>
#include <unistd.h>

using dravo::test::runTool;

namespace {

// Owns both ends of the pair. If openpty fails, the descriptors stay -1 and the name stays empty,
// which the destructor and the tests can check. The slave end is held open because on Linux
// reading the master fails once nobody has the slave open.
struct Pty
{
    int master = -1;
    int slave = -1;
    QString name;
    Pty()
    {
        char buffer[128] = {};
        if (openpty(&master, &slave, buffer, nullptr, nullptr) == 0)
            name = QString::fromLocal8Bit(buffer);
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    // Collects up to atMost bytes and returns fewer when nothing arrives for waitMs. The wait
    // starts anew with each chunk, so it limits the silence between bytes and not the total time.
    QByteArray readMaster(int atMost, int waitMs = 200)
    {
        QByteArray out;
        while (out.size() < atMost) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, waitMs) <= 0)
                break;
            char chunk[4096];
            // The request is cut to what is still missing, so bytes beyond atMost stay queued for
            // the next call.
            const ssize_t n = ::read(master, chunk, std::min<size_t>(sizeof chunk, size_t(atMost - out.size())));
            if (n <= 0)
                break;
            out.append(chunk, n);
        }
        return out;
    }
};

QString sttyOf(const QString &device)
{
    // stty opens the device by itself, so the settings come from the port and not from the values
    // stored in the object under test.
    const auto r = runTool(QStringLiteral("stty"), {QStringLiteral("-F"), device, QStringLiteral("-a")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return QString::fromLocal8Bit(r.out);
}

} // namespace

// Linux's pseudo-terminal driver keeps every port at cs8 without parity whatever is asked,
// so only the speed, the stop bits, the flow control and raw mode can be read back there.
TEST(SerialTerminalDevice, SettingsReachThePort)
{
    struct Case
    {
        unsigned baud, dataBits;
        HSerialLink::Parity parity;
        HSerialLink::StopBits stopBits;
        HSerialLink::FlowControl flow;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {9600, 8, HSerialLink::NoParity, HSerialLink::OneStopBit, HSerialLink::NoFlowControl,
         {"speed 9600 baud", " cs8", " -parenb", " -cstopb", " -crtscts", " -ixon", " -echo", " -icanon"}},
        {115200, 7, HSerialLink::EvenParity, HSerialLink::TwoStopBits, HSerialLink::RtsCtsFlowControl,
         {"speed 115200 baud", " cstopb", " crtscts", " -ixon"}},
        {300, 5, HSerialLink::OddParity, HSerialLink::OneStopBit, HSerialLink::XonXoffFlowControl,
         {"speed 300 baud", " -cstopb", " -crtscts", " ixon", " ixoff", " ixany"}},
    };
    for (const Case &c : cases) {
        // A fresh pair for each case keeps the settings of the case before from satisfying this
        // one.
        Pty pty;
        ASSERT_FALSE(pty.name.isEmpty());
        SerialTerminalWidgetIOImplementation io;
        io.m_port = pty.name;
        io.m_baudRate = c.baud;
        io.m_dataBits = c.dataBits;
        io.m_parity = c.parity;
        io.m_stopBits = c.stopBits;
        io.m_flowControl = c.flow;
        ASSERT_TRUE(io.open(3));
        const QString stty = sttyOf(pty.name);
        // Settings are compared as whole words because "cstopb" is also part of "-cstopb", and a
        // plain substring search would accept the opposite setting. The speed contains blanks, so
        // it is looked up in the full text instead.
        const QStringList words = stty.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts);
        for (const QString &e : c.expected)
            EXPECT_TRUE(e.startsWith(QLatin1String("speed")) ? stty.contains(e) : words.contains(e.trimmed())) << c.baud << ": no '" << e.toStdString() << "' in " << stty.toStdString();
        EXPECT_TRUE(io.close());
        EXPECT_EQ(io.link(), nullptr);
    }
}

TEST(SerialTerminalDevice, BytesBothWays)
{
    Pty pty;
    SerialTerminalWidgetIOImplementation io;
    io.m_port = pty.name;
    ASSERT_TRUE(io.open(3));
    // With nothing received getch returns -1 at once, which the loop below uses to keep asking
    // until its deadline of 60 seconds.
    EXPECT_EQ(io.getch(), -1);
    const QByteArray incoming("hello\r\n\x1b[2J\xe9", 11);
    ASSERT_EQ(::write(pty.master, incoming.constData(), size_t(incoming.size())), incoming.size());
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    while (got.size() < incoming.size() && timer.elapsed() < 60000) {
        const int c = io.getch();
        if (c >= 0)
            got.append(char(c));
    }
    EXPECT_EQ(got, incoming);
    EXPECT_EQ(io.putch(0x61), 0x61);
    // The low byte is what goes out: 0x1ff arrives as 0xff, while the return value is the argument
    // unchanged.
    EXPECT_EQ(io.putch(0x1ff), 0x1ff);
    EXPECT_EQ(pty.readMaster(2), QByteArray("a\xff"));
}

TEST(SerialTerminalDevice, OpenErrorIsTheLinksMessage)
{
    SerialTerminalWidgetIOImplementation io;
    io.m_port = QStringLiteral("/dev/no-such-terminal");
    // A failed open throws instead of returning false. Afterwards there is no link, and sending or
    // receiving reports -1.
    try {
        io.open(3);
        FAIL() << "no exception";
    } catch (const HException &e) {
        EXPECT_TRUE(QString::fromLocal8Bit(e.what()).startsWith(QStringLiteral("open error "))) << e.what();
    }
    EXPECT_EQ(io.link(), nullptr);
    EXPECT_EQ(io.putch(1), -1);
    EXPECT_EQ(io.getch(), -1);
}

TEST(SerialTerminalDevice, SendingWaitsForASlowReaderAndReportsWhatWasNotSent)
{
    Pty pty;
    SerialTerminalWidgetIOImplementation io;
    io.m_port = pty.name;
    ASSERT_TRUE(io.open(3));
    // 256 KiB is more than the terminal's queue holds, so the send cannot finish unless somebody
    // reads.
    QByteArray data(256 * 1024, '\0');
    // The added i / 251 shifts the pattern so that it does not repeat every 256 bytes: byte 0 is 0
    // and byte 256 is 1. A lost or swapped block therefore shows up.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 + i / 251);

    // A reader that drains the other end slowly: every byte arrives.
    QByteArray received;
    std::thread reader([&] {
        while (received.size() < data.size()) {
            // The reader gives up after three silent seconds, so the join below returns even when
            // bytes are lost.
            const QByteArray piece = pty.readMaster(int(data.size() - received.size()), 3000);
            if (piece.isEmpty())
                break;
            received += piece;
            usleep(1000);
        }
    });
    EXPECT_EQ(io.putBytes(data), data.size());
    // The thread appends to received without a lock, so the buffer may be compared only after the
    // join.
    reader.join();
    EXPECT_EQ(received, data);

    // Nobody reads: the queue fills, the send gives up after the time-out and says how much
    // went; exactly that much is waiting at the other end.
    const int sent = io.putBytes(data);
    // A count below the full size shows that the send gave up, and one above zero that the queued
    // part is reported.
    EXPECT_LT(sent, data.size());
    EXPECT_GT(sent, 0);
    EXPECT_EQ(pty.readMaster(int(data.size())).size(), sent);
}
