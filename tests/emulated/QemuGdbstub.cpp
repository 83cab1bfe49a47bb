/*
 * Runs qemu as the target behind the emulated adapters and speaks the remote protocol with its
 * gdbstub. start() has to succeed first: it launches qemu, connects and reads the target
 * description. After that each request is one exchange, a framed packet out and one reply in, and
 * bytes that arrive beyond a reply wait in m_pending. handle() sits above query() and translates
 * what the stub does not take; QemuTargetSide uses query() for memory but handle() for core
 * registers, so adapters of both kinds see the same kept PSP and special word.
 */
#include "tests/emulated/QemuGdbstub.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int ReplyTimeoutMs = 5000;
// qemu's M-profile core feature: r0-r15 as 0-15, xPSR as 25.
constexpr unsigned QemuXpsr = 25;

std::string hexOf(const std::vector<unsigned char> &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned char b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 0xF];
    }
    return s;
}

// Register values travel low byte first, so 0x12345678 becomes "78563412".
std::string hexWord(std::uint32_t v)
{
    return hexOf({(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16), (unsigned char)(v >> 24)});
}

// The inverse of hexWord. Missing digits leave the upper bytes 0, so "7856" gives 0x5678.
std::uint32_t wordOf(const std::string &hex)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4 && std::size_t(2 * i + 1) < hex.size(); ++i)
        v |= std::uint32_t(std::strtoul(hex.substr(std::size_t(2 * i), 2).c_str(), nullptr, 16)) << (8 * i);
    return v;
}

} // namespace

QemuGdbstub::~QemuGdbstub()
{
    if (m_socket >= 0)
        ::close(m_socket);
    // A QProcess should not be destroyed while its process still runs, so the kill is followed by
    // a wait.
    if (m_qemu.state() != QProcess::NotRunning) {
        m_qemu.kill();
        m_qemu.waitForFinished(5000);
    }
}

bool QemuGdbstub::start(const QStringList &extra)
{
    const QString path = m_dir.filePath("gdb.sock");
    QStringList args = {"-M", "mps2-an385", "-cpu", "cortex-m3", "-S", "-nographic", "-monitor", "none",
                        "-serial", "none", "-chardev",
                        "socket,id=gdb,path=" + path + ",server=on,wait=off", "-gdb", "chardev:gdb"};
    args += extra;
    // Merged, qemu's messages on stderr reach the readAll() below and become part of the error
    // text.
    m_qemu.setProcessChannelMode(QProcess::MergedChannels);
    m_qemu.start("qemu-system-arm", args);
    if (!m_qemu.waitForStarted(10000)) {
        m_error = "qemu-system-arm does not start: " + m_qemu.errorString().toStdString();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.toLocal8Bit().constData());
    // The socket file can exist before qemu listens on it, so a refused connect closes the
    // descriptor and the loop tries again 20 ms later. A qemu that has already ended, say on a bad
    // extra argument, is reported at once instead of after 10 seconds.
    while (timer.elapsed() < 10000) {
        if (m_qemu.state() == QProcess::NotRunning) {
            m_error = "qemu-system-arm ended: " + m_qemu.readAll().toStdString();
            return false;
        }
        if (QFileInfo::exists(path)) {
            m_socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
                // The stub answers register packets only to a client that has read its target
                // description, as a debugger does first.
                query("?");
                return !query("qXfer:features:read:target.xml:0,ffb").empty();
            }
            ::close(m_socket);
            m_socket = -1;
        }
        QThread::msleep(20);
    }
    m_error = "qemu's gdbstub socket did not open";
    return false;
}

// send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into an
// error return; without it SIGPIPE would end the test process.
bool QemuGdbstub::sendAll(const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(m_socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            m_error = "gdbstub connection lost";
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

// A reply: skip acknowledgements up to '$', take the payload up to '#' and its two digits.
bool QemuGdbstub::receive(std::string &payload)
{
    // The timer spans the whole reply, not each chunk, so bytes that trickle in do not extend the
    // limit.
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const std::size_t dollar = m_pending.find('$');
        if (dollar != std::string::npos) {
            const std::size_t hash = m_pending.find('#', dollar);
            // A packet is complete only with both digits after '#'. For "+$OK#9a" dollar is 1 and
            // hash is 4, so 7 bytes are needed; the payload is the 2 characters from index 2, and
            // all 7 bytes leave m_pending.
            if (hash != std::string::npos && m_pending.size() >= hash + 3) {
                payload = m_pending.substr(dollar + 1, hash - dollar - 1);
                m_pending.erase(0, hash + 3);
                return sendAll("+");
            }
        }
        const int left = ReplyTimeoutMs - int(timer.elapsed());
        pollfd p{m_socket, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, left) <= 0) {
            m_error = "no reply from qemu's gdbstub";
            return false;
        }
        char buffer[4096];
        const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (n <= 0) {
            m_error = "gdbstub connection lost";
            return false;
        }
        m_pending.append(buffer, std::size_t(n));
    }
}

// An empty reply from the stub, which in this protocol means an unsupported packet, looks the same
// to the caller as a failed exchange; only a failed send or receive changes m_error.
std::string QemuGdbstub::query(const std::string &payload)
{
    std::string reply;
    if (m_socket < 0 || !sendAll(IcdiFirmware::frame(payload)) || !receive(reply))
        return "";
    return reply;
}

std::string QemuGdbstub::handle(const std::string &payload)
{
    const char kind = payload.empty() ? 0 : payload[0];
    if (payload.rfind("qSupported", 0) == 0) {
        stubFeatures = query(payload);
        return stubFeatures;
    }
    if (kind == 'm')
        return query(payload);
    if (kind == 'X') {
        // qemu's stub takes memory writes as hexadecimal M packets.
        const std::size_t colon = payload.find(':');
        if (colon == std::string::npos)
            return "E02";
        // The first colon ends the address and length, even if the data contain more colons.
        // "X20000000,2:" followed by the bytes 01 and 0a becomes "M20000000,2:010a"; the length
        // can stay because it counts the unescaped bytes.
        return query("M" + payload.substr(1, colon - 1) + ":" + hexOf(rspUnescape(payload.substr(colon + 1))));
    }
    if (kind == 'p' || kind == 'P') {
        char *end = nullptr;
        // Register numbers are hexadecimal: "p12" asks for 18. In a write, end stops at the '='
        // before the value.
        const unsigned n = unsigned(std::strtoul(payload.c_str() + 1, &end, 16));
        const bool write = kind == 'P';
        const std::string value = write && *end == '=' ? std::string(end + 1) : std::string();
        auto forward = [&](unsigned qemuNumber) {
            char number[16];
            std::snprintf(number, sizeof number, "%x", qemuNumber);
            return query(std::string(1, kind) + number + (write ? "=" + value : std::string()));
        };
        if (n <= 15)
            return forward(n);
        if (n == 16)
            return forward(QemuXpsr);
        // qemu 7's stub has no M-profile system registers for this core. After reset CONTROL
        // is 0, so the main stack is the one in use: MSP is sp; PSP and the special word are
        // kept here.
        if (n == 17)
            return forward(13);
        if (n == 18 || n == 20) {
            std::uint32_t &kept = n == 18 ? m_psp : m_special;
            if (!write)
                return hexWord(kept);
            kept = wordOf(value);
            return "OK";
        }
        return "E01";
    }
    return "";
}

namespace {

// The exact length also sorts out error replies: "E01" has 3 characters and cannot match the 2, 4
// or 8 of a byte, halfword or word. A pair such as "xx", used for an unavailable value, fails at
// *end.
bool parseBytes(const std::string &hex, unsigned size, std::uint32_t &value)
{
    if (hex.size() != 2 * size)
        return false;
    value = 0;
    for (unsigned i = 0; i < size; ++i) {
        char *end = nullptr;
        const std::string pair = hex.substr(2 * i, 2);
        const unsigned long b = std::strtoul(pair.c_str(), &end, 16);
        if (*end)
            return false;
        value |= std::uint32_t(b) << (8 * i);
    }
    return true;
}

std::string bytesOf(std::uint32_t value, unsigned size)
{
    std::vector<unsigned char> b;
    for (unsigned i = 0; i < size; ++i)
        b.push_back((unsigned char)(value >> (8 * i)));
    return hexOf(b);
}

} // namespace

bool QemuTargetSide::read(std::uint32_t address, unsigned size, std::uint32_t &value)
{
    char p[32];
    std::snprintf(p, sizeof p, "m%x,%x", address, size);
    return parseBytes(m_stub->query(p), size, value);
}

bool QemuTargetSide::write(std::uint32_t address, unsigned size, std::uint32_t value)
{
    char p[32];
    std::snprintf(p, sizeof p, "M%x,%x:", address, size);
    return m_stub->query(p + bytesOf(value, size)) == "OK";
}

// This takes the way through handle() so that the register mapping applies: n = 16 is sent as
// "p10", and handle() asks the stub for its register 25 as "p19".
bool QemuTargetSide::readCore(unsigned n, std::uint32_t &value)
{
    char p[16];
    std::snprintf(p, sizeof p, "p%x", n);
    return parseBytes(m_stub->handle(p), 4, value);
}

bool QemuTargetSide::writeCore(unsigned n, std::uint32_t value)
{
    char p[16];
    std::snprintf(p, sizeof p, "P%x=", n);
    return m_stub->handle(p + bytesOf(value, 4)) == "OK";
}
