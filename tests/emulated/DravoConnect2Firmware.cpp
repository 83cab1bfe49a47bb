/*
 * Emulates an adapter's firmware as a byte-driven state machine, and an FTDI chip beside it.
 * bulkOut feeds bytes into a 64-byte command packet; dataLength() says whether a data phase
 * follows, and execute() runs once both are complete. Commands go to the bootloader, which works
 * on m_flash, or to the application, which calls the agent handle. Replies gather in m_out until
 * bulkIn fetches them, and restartAs() changes mode and drops everything in flight. The FTDI part
 * keeps its own queues for each channel and shares no state with the firmware.
 */
#include "tests/emulated/DravoConnect2Firmware.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint32_t be32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
int be16(const std::uint8_t *p) { return p[0] << 8 | p[1]; }
void put32(std::uint8_t *p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24), p[1] = std::uint8_t(v >> 16), p[2] = std::uint8_t(v >> 8),
    p[3] = std::uint8_t(v);
}
// Rounds up to whole 64-byte packets: 0 stays 0, 1 and 64 give 64, 65 gives 128.
int rounded(int n) { return (n + 63) / 64 * 64; }

} // namespace

int DravoConnect2Firmware::bulkOut(int, const unsigned char *data, int count)
{
    // A lone byte at a packet boundary is the host's pseudo zero-length packet.
    if (count == 1 && m_packet.empty() && m_dataWanted == 0) {
        // Counted but not fed: as the first byte of a packet it would shift every command after it
        // by one.
        ++m_pseudoZLPs;
        return 1;
    }
    feed(data, count);
    return count;
}

int DravoConnect2Firmware::bulkIn(int, unsigned char *buffer, int max, int)
{
    if (m_out.empty())
        return -110;
    // A reply longer than max is not lost; the rest waits for the next read.
    const int n = std::min<int>(max, int(m_out.size()));
    std::copy(m_out.begin(), m_out.begin() + n, buffer);
    m_out.erase(m_out.begin(), m_out.begin() + n);
    return n;
}

void DravoConnect2Firmware::reset() { restartAs(m_mode); }

void DravoConnect2Firmware::restartAs(Mode mode)
{
    m_mode = mode;
    // Unread replies and a half-received command belong to the old mode, so they go before the
    // device enumerates again.
    m_out.clear();
    m_packet.clear();
    m_data.clear();
    m_dataWanted = 0;
    if (m_device)
        m_device->reenumerate(mode == Bootloader ? 0xFF : 0x02,
                              mode == Bootloader ? m_restartEnumerations : 1);
}

void DravoConnect2Firmware::feed(const unsigned char *data, int count)
{
    for (int i = 0; i < count; ++i) {
        if (m_dataWanted > 0) {
            m_data.push_back(data[i]);
            // execute() resets m_dataWanted, so the next byte, even in the same transfer, starts a
            // new command packet.
            if (int(m_data.size()) == m_dataWanted)
                execute();
            continue;
        }
        m_packet.push_back(data[i]);
        if (m_packet.size() == 64) {
            // Code 25 with a count of 100 waits for 128 data bytes, padding included. A length of
            // 0 means no data phase, and the command runs at once.
            m_dataWanted = dataLength(m_packet);
            if (m_dataWanted == 0)
                execute();
        }
    }
}

int DravoConnect2Firmware::dataLength(const std::vector<std::uint8_t> &p) const
{
    // The bootloader's commands carry their bytes inside the packet.
    if (m_mode != Application)
        return 0;
    const int n = be16(&p[1]);
    switch (p[0]) {
    case 19: case 21: case 25: return rounded(n);
    case 27: return rounded(2 * n);
    // Codes 35 and 36, like 33 below, are not carried out by executeApplication(), but their data
    // must still be consumed or it would be parsed as commands.
    case 26: case 28: case 29: case 35: case 36: return rounded(4 * n);
    case 33: return rounded(32 * n);
    default: return 0;
    }
}

void DravoConnect2Firmware::execute()
{
    // Taken into locals because a command may call restartAs(), which clears the members while the
    // packet is still in use. The members are cleared explicitly since a move alone doesn't
    // promise an empty vector.
    const std::vector<std::uint8_t> packet = std::move(m_packet);
    const std::vector<std::uint8_t> data = std::move(m_data);
    m_packet.clear();
    m_data.clear();
    m_dataWanted = 0;
    m_packets.push_back(packet);
    if (!data.empty())
        m_dataPhases.push_back(data);
    const std::uint8_t code = packet[0];
    // This code and 0x83 are handled before the mode split, so they work in both modes and without
    // an agent.
    if (code == 0x84) {
        const std::uint16_t *info = m_mode == Bootloader ? m_bootloaderInfo : m_applicationInfo;
        std::uint8_t r[8];
        for (int i = 0; i < 4; ++i)
            r[2 * i] = std::uint8_t(info[i] >> 8), r[2 * i + 1] = std::uint8_t(info[i]);
        reply(r, 8);
        return;
    }
    if (code == 0x83) {
        restartAs(Bootloader);
        return;
    }
    if (m_mode == Bootloader)
        executeBootloader(packet.data());
    else
        executeApplication(packet.data(), data.data());
}

void DravoConnect2Firmware::reply(const std::uint8_t *bytes, int count, int padTo)
{
    std::vector<std::uint8_t> r(bytes, bytes + count);
    // Pads with zeros and never shortens: padTo below count has no effect.
    r.resize(size_t(std::max(count, padTo)), 0);
    // Applies to one reply only, then switches itself off with -1. A value of 10 cuts a 64-byte
    // reply to 10 bytes, and 0 leaves no bytes at all.
    if (m_truncateNextReply >= 0) {
        r.resize(size_t(std::min<int>(int(r.size()), m_truncateNextReply)));
        m_truncateNextReply = -1;
    }
    m_out.insert(m_out.end(), r.begin(), r.end());
}

void DravoConnect2Firmware::reply32(std::uint32_t value)
{
    std::uint8_t r[4];
    put32(r, value);
    reply(r, 4);
}

void DravoConnect2Firmware::executeBootloader(const std::uint8_t *p)
{
    const int address = p[3] << 8 | p[4];
    // At most 32 bytes from offset 6, so the data ends at byte 38, well inside the 64-byte packet.
    const int count = std::min<int>(p[5], 32);
    switch (p[0]) {
    case 0x80:
        // The first 0x200 bytes survive an erase.
        std::fill(m_flash.begin() + 0x200, m_flash.end(), 0xFF);
        break;
    case 0x81:
        // Bytes past the end of the flash are dropped. At m_corruptAddress the complement is
        // stored, so a later 0x85 check of the same data reports a difference.
        for (int i = 0; i < count && address + i < int(m_flash.size()); ++i)
            m_flash[size_t(address + i)] =
                address + i == m_corruptAddress ? std::uint8_t(~p[6 + i]) : p[6 + i];
        break;
    case 0x82:
        restartAs(Application);
        break;
    case 0x85: {
        // A range that runs past the flash counts as different without being compared. The reply
        // is 0 for equal, 1 otherwise.
        bool same = address + count <= int(m_flash.size());
        for (int i = 0; same && i < count; ++i)
            same = m_flash[size_t(address + i)] == p[6 + i];
        const std::uint8_t r = same ? 0 : 1;
        reply(&r, 1);
        break;
    }
    default:
        m_unknown.push_back(p[0]);
    }
}

void DravoConnect2Firmware::executeApplication(const std::uint8_t *p, const std::uint8_t *data)
{
    _armd_t *a = m_agent;
    // Decoded for every command, though each one uses only the fields it defines.
    const int n = be16(p + 1);
    const std::uint32_t word = be32(p + 4);
    auto replyWords = [this](const std::vector<std::uint32_t> &words, int extra) {
        std::vector<std::uint8_t> r(words.size() * 4);
        for (size_t i = 0; i < words.size(); ++i)
            put32(&r[4 * i], words[i]);
        // Three words are 12 bytes and go out as one padded 64-byte packet.
        reply(r.data(), int(r.size()), rounded(int(r.size())) + extra);
    };
    // Without an agent only codes 0, 1 and 37 run. Others are noted and get no reply, so a host
    // waiting for one sees a timeout.
    if (!a && p[0] > 1 && p[0] != 37) {
        m_unknown.push_back(p[0]);
        return;
    }
    switch (p[0]) {
    case 0:
        m_targetState.push_back(p[3] * 2 + p[4]);
        break;
    case 1:
        m_flags = word;
        break;
    case 3:
        // 0xFF leaves a pin as it is; any other value is passed on as its level.
        if (p[3] != 0xFF) a->setTMS(a, p[3]);
        if (p[4] != 0xFF) a->setTCK(a, p[4]);
        if (p[5] != 0xFF) a->setTDI(a, p[5]);
        if (p[7] != 0xFF) a->setNSRST(a, p[7]);
        break;
    case 4: {
        std::uint8_t r[5] = {};
        // Each level comes back at the offset of its request byte; a pin not asked for reads 0.
        if (p[3]) r[3] = std::uint8_t(a->getTDO(a));
        if (p[4]) r[4] = std::uint8_t(a->getRTCK(a));
        reply(r, 5);
        break;
    }
    case 5: a->multiCycleTCK(a, n); break;
    case 6: a->scan(a, p[3]); break;
    case 7: a->shiftInIR(a, p[3]); break;
    case 8: reply32(a->shiftOutDR32(a)); break;
    case 9: a->setICEBreakerRegister(a, p[3], word); break;
    case 10: reply32(a->getICEBreakerRegister(a, p[3])); break;
    case 11: a->executeInstructionIn(a, word, p[3]); break;
    case 12: a->executeFullSpeedInstruction(a, word, p[3]); break;
    case 13: reply32(a->executeDataOut(a)); break;
    case 14: a->executeDataIn(a, word); break;
    case 15: a->setRegister(a, p[3], word); break;
    case 16: reply32(a->getRegister(a, p[3])); break;
    case 17: {
        std::uint32_t w[14];
        // Fourteen words from offset 8 end exactly at byte 64, so the cap keeps the reads inside
        // the packet.
        const int count = std::min<int>(p[4], 14);
        for (int i = 0; i < count; ++i)
            w[i] = be32(p + 8 + 4 * i);
        a->setRegisterWords(a, p[3], std::uint32_t(be16(p + 6)), count, w);
        break;
    }
    case 18: {
        // Sixteen words fill one 64-byte reply packet.
        std::vector<std::uint32_t> w(std::min<size_t>(p[4], 16));
        a->getRegisterWords(a, p[3], std::uint32_t(be16(p + 6)), int(w.size()), w.data());
        replyWords(w, 0);
        break;
    }
    case 19: a->wordAlignedPokeBytes(a, word, n, data, 1); break;
    case 20: case 23: {
        std::vector<std::uint8_t> r(static_cast<size_t>(n));
        if (p[0] == 20)
            a->wordAlignedPeekBytes(a, word, n, r.data(), 1);
        else
            a->peekBytes(a, word, n, r.data());
        // The reply is padded to whole packets: 70 bytes go out as 128.
        reply(r.data(), n, rounded(n));
        break;
    }
    case 21: reply32(std::uint32_t(a->wordAlignedVerifyBytes(a, word, n, data, 1))); break;
    case 22: {
        std::vector<std::uint32_t> w(static_cast<size_t>(n));
        a->peekWords(a, word, n, w.data());
        replyWords(w, 0);
        break;
    }
    case 24: {
        std::vector<std::uint16_t> h(static_cast<size_t>(n));
        a->peekHalfWords(a, word, n, h.data());
        std::vector<std::uint8_t> r(static_cast<size_t>(2 * n));
        // Split by hand, high byte first, so the wire order doesn't depend on the host's byte
        // order.
        for (int i = 0; i < n; ++i)
            r[size_t(2 * i)] = std::uint8_t(h[size_t(i)] >> 8), r[size_t(2 * i + 1)] = std::uint8_t(h[size_t(i)]);
        reply(r.data(), 2 * n, rounded(2 * n));
        break;
    }
    case 25: a->pokeBytes(a, word, n, data); break;
    case 26: {
        std::vector<std::uint32_t> w(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            w[size_t(i)] = be32(data + 4 * i);
        a->pokeWords(a, word, n, w.data());
        break;
    }
    case 27: {
        std::vector<std::uint16_t> h(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            h[size_t(i)] = std::uint16_t(be16(data + 2 * i));
        a->pokeHalfWords(a, word, n, h.data());
        break;
    }
    case 28: case 29: {
        std::vector<std::uint32_t> w(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            w[size_t(i)] = be32(data + 4 * i);
        const int written = a->commWriteWords(a, n, w.data());
        // Both codes write the words, but only 28 reports how many were taken.
        if (p[0] == 28)
            reply32(std::uint32_t(written));
        break;
    }
    case 30: {
        std::vector<std::uint32_t> w(static_cast<size_t>(n));
        // A negative result counts as nothing read, and the clamp keeps the resize and the copy
        // within n words.
        const int got = std::clamp(a->commReadWords(a, n, w.data()), 0, n);
        w.resize(size_t(got));
        std::vector<std::uint8_t> r(size_t(rounded(4 * n) + 64), 0);
        for (int i = 0; i < got; ++i)
            put32(&r[size_t(4 * i)], w[size_t(i)]);
        const int notRead = n - got;
        // The shortfall follows the padded data in a packet of its own. With n = 20 and 5 words
        // read, the data takes 128 bytes, bytes 128 and 129 hold 15, and the reply is 192 bytes
        // long.
        r[size_t(rounded(4 * n))] = std::uint8_t(notRead >> 8);
        r[size_t(rounded(4 * n) + 1)] = std::uint8_t(notRead);
        reply(r.data(), int(r.size()), int(r.size()));
        break;
    }
    case 37: {
        std::uint8_t r[6];
        for (int i = 0; i < 3; ++i)
            r[2 * i] = std::uint8_t(m_levels[i] >> 8), r[2 * i + 1] = std::uint8_t(m_levels[i]);
        reply(r, 6);
        break;
    }
    default:
        m_unknown.push_back(p[0]);
    }
}

int FtdiChip::bulkOut(int endpoint, const unsigned char *data, int count)
{
    // OUT endpoints 2, 4, 6 and 8 map to channels 0 to 3; others are clamped into that range.
    const int channel = std::clamp((endpoint - 2) / 2, 0, 3);
    m_written[channel].emplace_back(data, data + count);
    if (m_loopback)
        m_pending[channel].insert(m_pending[channel].end(), data, data + count);
    return count;
}

void FtdiChip::queue(int channel, const std::vector<std::uint8_t> &bytes)
{
    m_pending[channel].insert(m_pending[channel].end(), bytes.begin(), bytes.end());
}

int FtdiChip::bulkIn(int endpoint, unsigned char *buffer, int max, int)
{
    // Prepared raw reads come first, one for each call and without added status bytes. What
    // exceeds max is discarded with the entry.
    if (!m_rawReads.empty()) {
        std::vector<std::uint8_t> raw = m_rawReads.front();
        m_rawReads.pop_front();
        const int n = std::min<int>(max, int(raw.size()));
        std::copy(raw.begin(), raw.begin() + n, buffer);
        return n;
    }
    // IN endpoints 0x81, 0x83, 0x85 and 0x87 map to channels 0 to 3.
    std::deque<std::uint8_t> &pending = m_pending[std::clamp(((endpoint & 0x7F) - 1) / 2, 0, 3)];
    int at = 0;
    // Every packet opens with two status bytes, so even an idle channel returns 2. With
    // m_packetSize 64, 100 bytes pending and room enough, the read gives 64 + 40 = 104 bytes: 62
    // and 38 of data, each behind its status.
    do {
        if (max - at < 2)
            break;
        buffer[at++] = 0x31; // modem status
        buffer[at++] = 0x60; // line status
        const int n = std::min<int>({m_packetSize - 2, max - at, int(pending.size())});
        std::copy(pending.begin(), pending.begin() + n, buffer + at);
        pending.erase(pending.begin(), pending.begin() + n);
        at += n;
    } while (!pending.empty());
    if (at == 2)
        ++m_emptyReads;
    return at;
}

int FtdiChip::control(int type, int request, int value, int index, char *bytes, int size)
{
    if (request == m_failRequest)
        return -32;
    // Here ports count from 1 and 0 stands apart, so m_latency[1] and m_bitMode[1] belong to the
    // channel whose queue is m_pending[0].
    const int channel = std::clamp(index, 0, 4);
    switch (request) {
    case 0x00:
        // Value 0 purges both directions, 1 only the bytes waiting to be read, 2 only the transmit
        // side. Index 0 purges nothing.
        if ((value == 0 || value == 1) && channel >= 1)
            m_pending[channel - 1].clear();
        if ((value == 0 || value == 2) && channel >= 1)
            purgeTransmit(channel - 1);
        return 0;
    case 0x09: m_latency[channel] = value; return 0;
    case 0x0B: m_bitMode[channel] = value; return 0;
    case 0x90:
        if (type != 0xC0 || size < 2 || index < 0 || index >= 64)
            return -32;
        // One word for each request, low byte first: 0x1234 is returned as 0x34, 0x12.
        bytes[0] = char(m_eeprom[index] & 0xFF);
        bytes[1] = char(m_eeprom[index] >> 8);
        return 2;
    case 0x91:
        // With m_failAfterWords at 10, words 0 to 9 are written and word 10 onwards is refused; a
        // negative value disables this.
        if (index < 0 || index >= 64 || (m_failAfterWords >= 0 && index >= m_failAfterWords))
            return -32;
        m_eeprom[index] = std::uint16_t(value);
        return 0;
    case 0x92:
        for (auto &w : m_eeprom)
            w = 0xFFFF;
        return 0;
    default:
        return 0;
    }
}
