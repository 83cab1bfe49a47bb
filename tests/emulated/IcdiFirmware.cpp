/*
 * Host bytes run through a small parser whose state lives across bulkOut calls, so a packet may be
 * split over transfers and one transfer may hold several packets. A finished payload is recorded
 * first; a checksum mismatch then queues "-", a match goes to packet(). That picks the reply:
 * one-time raw bytes, a forced E01, or what the back end returns. CortexMRspBackend turns the
 * payload text into target memory and core register accesses.
 */
#include "tests/emulated/IcdiFirmware.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// A character that is no hex digit gives -1, which the checksum states clamp to 0.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string hexBytes(const std::vector<unsigned char> &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned char b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 0xF];
    }
    return s;
}

} // namespace

std::vector<unsigned char> rspUnescape(const std::string &data)
{
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i < data.size(); ++i) {
        // A '}' that ends the data has no partner byte and is kept as it is. The pair '}' 0x03
        // becomes 0x23, which is '#'.
        if (data[i] == '}' && i + 1 < data.size())
            out.push_back((unsigned char)(data[++i] ^ 0x20));
        else
            out.push_back((unsigned char)data[i]);
    }
    return out;
}

std::string IcdiFirmware::frame(const std::string &payload)
{
    unsigned sum = 0;
    for (char c : payload)
        sum += (unsigned char)c;
    char tail[8];
    // The sum is cut to eight bits: "OK" adds up to 0x4F + 0x4B = 0x9A and is framed as "$OK#9a".
    std::snprintf(tail, sizeof tail, "#%02x", sum & 0xFF);
    return "$" + payload + tail;
}

int IcdiFirmware::bulkOut(int endpoint, const unsigned char *data, int count)
{
    endpoints.insert(endpoint);
    // The core advances once per transfer, before the bytes are parsed, whatever their number.
    if (m_clock)
        m_clock->run(clocksPerTransfer);
    for (int i = 0; i < count; ++i) {
        const char c = char(data[i]);
        switch (m_state) {
        case Idle:
            if (c == '$') {
                m_payload.clear();
                m_sum = 0;
                m_state = Payload;
            } else if (c == '+') {
                ++acknowledgements;
            }
            break;
        case Payload:
            if (c == '#') {
                m_state = Checksum1;
            } else {
                m_payload += c;
                // The sum covers the bytes as received, with escapes still in place, because the
                // sender's checksum does too.
                m_sum += (unsigned char)c;
            }
            break;
        case Checksum1:
            m_checksum = unsigned(std::max(hexValue(c), 0)) << 4;
            m_state = Checksum2;
            break;
        case Checksum2:
            m_checksum |= unsigned(std::max(hexValue(c), 0));
            // Back to Idle, so the next byte of the same transfer can open another packet.
            m_state = Idle;
            payloads.push_back(m_payload);
            if (m_checksum != (m_sum & 0xFF)) {
                ++badChecksums;
                queue("-");
            } else {
                packet(m_payload);
            }
            break;
        }
    }
    return count;
}

void IcdiFirmware::packet(const std::string &payload)
{
    // The back end isn't called here, so the packet that gets the raw reply has no effect on the
    // target.
    if (!rawReplyOnce.empty()) {
        queue(rawReplyOnce.c_str());
        rawReplyOnce.clear();
        return;
    }
    // A listed first letter also skips the back end: an 'X' answered this way writes nothing.
    std::string reply = !payload.empty() && errorReplies.count(payload[0]) ? "E01" : m_backend->handle(payload);
    std::string framed = "+" + frame(reply);
    // "+$OK#9a" is cut to "+$OK".
    if (repliesWithoutHash)
        framed = framed.substr(0, framed.find('#'));
    queue(framed.c_str());
}

std::string CortexMRspBackend::handle(const std::string &payload)
{
    if (payload.rfind("qSupported", 0) == 0)
        return packetSizeReply;
    const char kind = payload.empty() ? 0 : payload[0];
    const char *rest = payload.c_str() + 1;
    char *end = nullptr;
    switch (kind) {
    case 'm': {
        const std::uint32_t address = std::uint32_t(std::strtoul(rest, &end, 16));
        // end stands on the comma after the address. The count is hex too: "m20000000,10" reads 16
        // bytes.
        const unsigned count = unsigned(std::strtoul(end + 1, nullptr, 16));
        std::vector<unsigned char> bytes;
        for (unsigned i = 0; i < count; ++i) {
            std::uint32_t v = 0;
            // One failed byte discards those already read; the reply is the error alone.
            if (!m_target->read(address + i, 1, v))
                return "E01";
            bytes.push_back((unsigned char)v);
        }
        return hexBytes(bytes);
    }
    case 'X': {
        const std::uint32_t address = std::uint32_t(std::strtoul(rest, &end, 16));
        const unsigned count = unsigned(std::strtoul(end + 1, &end, 16));
        // end now stands on the ':' before the data. The data is taken by offset, not as a C
        // string, since it may hold zero bytes.
        const std::vector<unsigned char> data = rspUnescape(payload.substr(std::size_t(end + 1 - payload.c_str())));
        // The count is that of the unescaped bytes, and a mismatch is refused before anything is
        // written.
        if (data.size() != count)
            return "E02";
        // Whole aligned words go as word writes (the system registers take only those).
        for (unsigned i = 0; i < count;) {
            // Seven bytes at 0x20000002 go as two byte writes, one word at 0x20000004 and a last
            // byte write. An error part way leaves the earlier writes in place.
            if (((address + i) & 3) == 0 && i + 4 <= count) {
                const std::uint32_t w = std::uint32_t(data[i]) | std::uint32_t(data[i + 1]) << 8
                                        | std::uint32_t(data[i + 2]) << 16 | std::uint32_t(data[i + 3]) << 24;
                if (!m_target->write(address + i, 4, w))
                    return "E01";
                i += 4;
            } else {
                if (!m_target->write(address + i, 1, data[i]))
                    return "E01";
                ++i;
            }
        }
        return "OK";
    }
    case 'p': {
        std::uint32_t v = 0;
        if (!m_target->readCore(unsigned(std::strtoul(rest, nullptr, 16)), v))
            return "E01";
        // Least significant byte first: 0x08000123 is sent as "23010008".
        return hexBytes({(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                         (unsigned char)(v >> 24)});
    }
    case 'P': {
        const unsigned n = unsigned(std::strtoul(rest, &end, 16));
        const std::vector<unsigned char> none;
        std::uint32_t v = 0;
        // end stands on the '='. The loop stops at the terminator, so a short value fills the low
        // bytes and leaves the upper ones 0.
        for (int i = 0; i < 4 && end[1 + 2 * i] && end[2 + 2 * i]; ++i)
            v |= std::uint32_t(hexValue(end[1 + 2 * i]) * 16 + hexValue(end[2 + 2 * i])) << (8 * i);
        return m_target->writeCore(n, v) ? "OK" : "E01";
    }
    default:
        // An empty reply tells the host that the packet is not supported.
        return "";
    }
}
