// The ICDI plug-in's packet framing against gdb-multiarch: gdb writes the same bytes to the
// same address through a small remote-protocol server on a loopback port, which records what
// gdb put on the wire; the plug-in's X packet must be the same bytes, but for the differences
// listed in data/gdb-framing-differences.txt.
#include "plugins/adapters/tests/AdapterTestSupport.h"

#include "tests/emulated/IcdiFirmware.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>

namespace {

// Enough of a remote-protocol server for gdb to attach, write memory and detach; every
// packet gdb sends is kept as the raw bytes from '$' to the checksum.
class RecordingStub
{
public:
    // Port 0 lets the kernel choose a free port, and getsockname then reads the choice back for
    // gdb's command line. The thread starts last, once the socket listens and port is set; a
    // client that connects before serve() reaches accept waits in the backlog.
    RecordingStub()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_listen, 1);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // serve() looks at m_stop between polls of 100 ms, so the join returns soon even when gdb
    // never connected. The listening socket is closed after the join because the thread still
    // polls it.
    ~RecordingStub()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    int port = 0;
    std::vector<std::string> packets;

private:
    static std::string reply(const std::string &p)
    {
        // The size is hexadecimal: 1024 bytes hold the test's 264 data bytes with their escapes,
        // so gdb can send the whole write as one packet.
        if (p.rfind("qSupported", 0) == 0)
            return "PacketSize=400";
        if (p == "?")
            return "S05";
        if (p[0] == 'H' || p[0] == 'X' || p[0] == 'M' || p[0] == 'D' || p.rfind("qSymbol", 0) == 0)
            return "OK";
        if (p == "qAttached")
            return "1";
        // Sixteen registers of four bytes, eight hex digits each: 128 zeros.
        if (p == "g")
            return std::string(16 * 8, '0');
        if (p[0] == 'p')
            return "00000000";
        // The count follows the comma in hexadecimal: "m20000010,4" gives 4, answered with eight
        // '0' digits, two for each byte.
        if (p[0] == 'm') {
            const unsigned count = unsigned(std::strtoul(p.c_str() + p.find(',') + 1, nullptr, 16));
            return std::string(2 * count, '0');
        }
        // In the remote protocol an empty reply means that the packet is not supported, so gdb
        // carries on without it.
        return "";
    }
    void serve()
    {
        pollfd l{m_listen, POLLIN, 0};
        int s = -1;
        // At most 300 polls of 100 ms, about 30 seconds, for gdb to connect.
        for (int i = 0; i < 300 && !m_stop && s < 0; ++i)
            if (::poll(&l, 1, 100) > 0)
                s = ::accept(m_listen, nullptr, nullptr);
        if (s < 0)
            return;
        std::string pending;
        // idle counts polls in a row that bring nothing and goes back to 0 with new data, so 150
        // of them end the session after about 15 seconds of silence.
        for (int idle = 0; idle < 150 && !m_stop;) {
            pollfd p{s, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                ++idle;
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            idle = 0;
            pending.append(buffer, std::size_t(n));
            // One recv may bring several packets or only part of one. Complete packets are taken
            // off the front, and an unfinished tail stays in pending for the next recv.
            for (;;) {
                const std::size_t dollar = pending.find('$');
                // A '#' inside binary data travels escaped, so the first one after '$' ends the
                // payload. Two checksum digits must follow: in "+$?#3f" the '$' is at 1 and the
                // '#' at 3, so six bytes are needed. Erasing up to there also drops the '+' before
                // the packet.
                const std::size_t hash = dollar == std::string::npos ? dollar : pending.find('#', dollar);
                if (hash == std::string::npos || pending.size() < hash + 3)
                    break;
                packets.push_back(pending.substr(dollar, hash + 3 - dollar));
                const std::string payload = pending.substr(dollar + 1, hash - dollar - 1);
                pending.erase(0, hash + 3);
                const std::string out = "+" + IcdiFirmware::frame(reply(payload));
                ::send(s, out.data(), out.size(), MSG_NOSIGNAL);
            }
        }
        ::close(s);
    }

    int m_listen = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

// Each line of the list gives a byte in its first four characters, read as hexadecimal, then one
// separator, then the reason from the sixth character on. Empty lines and those starting with '#'
// are skipped.
std::map<unsigned char, std::string> knownDifferences()
{
    std::map<unsigned char, std::string> r;
    QFile f(QStringLiteral(DRAVO_TEST_DATA "/gdb-framing-differences.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        r[(unsigned char)line.left(4).toUInt(nullptr, 16)] = line.mid(5).toStdString();
    }
    return r;
}

TEST(IcdiFramingAgainstGdb, WritePacketsMatchGdbsButForTheListedDifferences)
{
    // Every byte value, the four special ones among the first.
    std::vector<unsigned char> data = {0x7D, 0x23, 0x24, 0x2A, 0x00, 0xFF, 0x5D, 0x03};
    for (unsigned i = 0; i < 256; ++i)
        data.push_back((unsigned char)i);
    const std::uint32_t address = 0x20000010u;

    QTemporaryDir dir;
    const QString file = dir.filePath("data.bin");
    {
        // The inner scope closes the file, which flushes it to disk before gdb opens it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char *>(data.data()), qint64(data.size()));
    }
    RecordingStub stub;
    QProcess gdb;
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    // The settings come before "target remote" because they shape the session from its first
    // packet. The X packet is forced on so that the write goes out as binary, the form the plug-in
    // uses.
    gdb.start("gdb-multiarch", {"-nx", "-batch", "-ex", "set architecture armv7-m", "-ex", "set remotetimeout 5",
                                "-ex", "set remote X-packet on", "-ex",
                                QString("target remote 127.0.0.1:%1").arg(stub.port), "-ex",
                                QString("restore %1 binary 0x%2").arg(file).arg(address, 0, 16), "-ex", "detach"});
    ASSERT_TRUE(gdb.waitForFinished(60000)) << "gdb-multiarch did not finish";
    const QByteArray log = gdb.readAll();
    ASSERT_EQ(gdb.exitCode(), 0) << log.toStdString();

    std::string gdbPacket;
    // An X packet of length 0 is only gdb's probe for binary writes and carries no data to
    // compare. The last packet that does carry data is kept.
    for (const std::string &p : stub.packets)
        if (p.rfind("$X", 0) == 0 && p.find(",0:") == std::string::npos)
            gdbPacket = p;
    ASSERT_FALSE(gdbPacket.empty()) << "gdb sent no X packet with data: " << log.toStdString();

    // The same write through the plug-in.
    FakeUsb::clear();
    EmulatedTarget system;
    CortexMRspBackend backend{&system.target};
    IcdiFirmware firmware{&backend, &system.target};
    FakeUsbDevice &device = attachAdapter(0x1CBE, 0x00FD, &firmware);
    LoadedPlugin plugin("dravoicdi");
    ASSERT_TRUE(plugin->connect(nullptr, ARMGenericDebugInterface::SWD));
    ASSERT_TRUE(plugin->writeBytes(address, unsigned(data.size()), data.data(), false));
    std::string pluginPacket;
    for (const auto &w : device.writes)
        if (w.size() > 2 && w[0] == '$' && w[1] == 'X')
            pluginPacket.assign(w.begin(), w.end());
    plugin->disconnect();
    FakeUsb::clear();
    ASSERT_FALSE(pluginPacket.empty());

    // Undo each listed difference in gdb's packet (its escape of the byte), fix up the
    // checksum, and the two must be the same bytes.
    const auto differences = knownDifferences();
    // The last three bytes, '#' and two digits, go, since the checksum changes with every escape
    // undone.
    std::string adjusted = gdbPacket.substr(0, gdbPacket.size() - 3);
    std::map<unsigned char, bool> seen;
    for (const auto &[byte, why] : differences) {
        // An escaped byte is '}' followed by the byte with bit 5 flipped: 0x2A would travel as
        // 0x7D 0x0A.
        const std::string escape = {'}', char(byte ^ 0x20)};
        for (std::size_t at = adjusted.find(escape); at != std::string::npos; at = adjusted.find(escape, at + 1)) {
            adjusted.replace(at, 2, 1, char(byte));
            seen[byte] = true;
        }
    }
    // frame() adds '$' and the checksum itself, so the old '$' is cut off first.
    adjusted = IcdiFirmware::frame(adjusted.substr(1));
    EXPECT_EQ(pluginPacket, adjusted);
    // An entry that gdb's packet no longer shows fails the test, which keeps the list from going
    // stale.
    for (const auto &[byte, why] : differences)
        EXPECT_TRUE(seen[byte]) << "listed difference no longer seen: " << why;
    // Without the listed differences gdb's escapes and the plug-in's agree on the special bytes.
    EXPECT_NE(pluginPacket.find("}]}\x03}\x04*"), std::string::npos);
}

} // namespace
