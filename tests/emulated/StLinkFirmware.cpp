/*
 * Decodes command blocks from the OUT pipe and answers them from the simulated target. bulkOut()
 * hands a transfer to command() unless a write opcode is pending in m_writeOp; then the bytes are
 * collected in m_phase until finishWrite() turns them into target writes. Answers go through
 * status() and reply(), where the test's overrides apply, and are queued for the IN pipe. Memory
 * commands leave their outcome in m_lastReadWriteStatus, which command 0x3B reports until the next
 * memory command replaces it.
 */
#include "tests/emulated/StLinkFirmware.h"

namespace {

std::uint32_t le32(const unsigned char *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void put32(std::vector<unsigned char> &v, std::uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back((unsigned char)(x >> (8 * i)));
}

constexpr unsigned StatusOk = 0x80, StatusFault = 0x14;

} // namespace

int StLinkFirmware::bulkOut(int, const unsigned char *data, int count)
{
    // Target time advances before the transfer is handled, so a core that the host polls makes
    // progress between commands.
    m_target->run(clocksPerTransfer);
    // While a write is pending, a transfer counts as data whatever its first byte is, and the data
    // may come in several pieces.
    if (m_writeOp) {
        m_phase.insert(m_phase.end(), data, data + count);
        if (m_phase.size() >= m_phaseLength)
            finishWrite();
        return count;
    }
    if (count >= 16)
        command(data);
    return count;
}

void StLinkFirmware::reply(int key, std::vector<unsigned char> bytes)
{
    auto s = shortReply.find(key);
    if (s != shortReply.end()) {
        // The length stops at zero: a two-byte status cut by three becomes an empty reply, which
        // is still queued.
        bytes.resize(bytes.size() > std::size_t(s->second) ? bytes.size() - std::size_t(s->second) : 0);
        shortReply.erase(s);
    }
    queue(bytes);
}

std::vector<unsigned char> StLinkFirmware::status(int key, unsigned value)
{
    // An override changes the answer but not what the command did, and it stays in force until the
    // test removes it.
    auto o = statusOverride.find(key);
    if (o != statusOverride.end())
        value = o->second;
    return {(unsigned char)value, (unsigned char)(value >> 8)};
}

void StLinkFirmware::finishWrite()
{
    bool ok = true;
    if (m_writeOp == 0x08) {
        // Only whole words are written: a length of 10 gives two words and leaves the last two
        // bytes unused. The write stands before "&& ok" so that a failed word does not skip the
        // later ones.
        for (unsigned i = 0; i + 4 <= m_writeLength; i += 4)
            ok = m_target->write(m_writeAddress + i, 4, le32(m_phase.data() + i)) && ok;
    } else {
        for (unsigned i = 0; i < m_writeLength; ++i)
            ok = m_target->write(m_writeAddress + i, 1, m_phase[i]) && ok;
    }
    m_lastReadWriteStatus = ok ? StatusOk : StatusFault;
    m_writeOp = 0;
    m_phase.clear();
}

void StLinkFirmware::command(const unsigned char *b)
{
    commands.push_back({b[0], b[1], b[2]});
    const int key = b[0] == 0xF2 ? b[1] : b[0];
    switch (b[0]) {
    case 0xF1: { // version
        // The JTAG version straddles two bytes. With versions 2, 17 and 4 the first byte is 0x24
        // (17 >> 2 is 4) and the second is 0x44 (17 & 3 is 1, shifted to bit 6).
        std::vector<unsigned char> v = {
            (unsigned char)((stlinkVersion << 4) | ((jtagVersion >> 2) & 0xF)),
            (unsigned char)(((jtagVersion & 3) << 6) | (swimVersion & 0x3F)),
            (unsigned char)vendorId, (unsigned char)(vendorId >> 8),
            (unsigned char)productId, (unsigned char)(productId >> 8)};
        reply(key, v);
        return;
    }
    case 0xF3:
        if (b[1] == 0x07)
            mode = 1;
        return;
    case 0xF5:
        reply(key, {(unsigned char)mode, 0});
        return;
    case 0xF7: {
        std::vector<unsigned char> v;
        put32(v, voltageW0);
        put32(v, voltageW1);
        reply(key, v);
        return;
    }
    case 0xF2: break;
    default: return;
    }
    // These fields have a meaning for memory commands only; register writes and mode changes read
    // the same bytes differently.
    const std::uint32_t address = le32(b + 2);
    const unsigned length = unsigned(b[6]) | unsigned(b[7]) << 8;
    switch (b[1]) {
    case 0x30: // enter debug mode
        swd = b[2] == 0xA3;
        inDebugMode = true;
        mode = 2;
        reply(key, status(key, StatusOk));
        return;
    case 0x21:
        inDebugMode = false;
        mode = 1;
        return;
    case 0x31: {
        std::vector<unsigned char> v = status(key, StatusOk);
        v.resize(4, 0);
        put32(v, swd ? m_target->idcode() : 0x4BA00477u);
        put32(v, 0);
        reply(key, v);
        return;
    }
    case 0x32: // system reset through AIRCR
        ++resets;
        m_target->write(CortexMSystem::AIRCR, 4, 0x05FA0004u);
        reply(key, status(key, StatusOk));
        return;
    case 0x3C:
        nrstLevel = b[2];
        reply(key, status(key, StatusOk));
        return;
    case 0x3B:
        reply(key, status(key, m_lastReadWriteStatus));
        return;
    case 0x34: {
        const bool ok = m_target->writeCore(b[2], le32(b + 3));
        reply(key, status(key, ok ? StatusOk : StatusFault));
        return;
    }
    // The reply is 88 bytes: the padded status, 19 registers, a zero word and register 20.
    case 0x3A: { // all registers
        std::vector<unsigned char> v = status(key, StatusOk);
        v.resize(4, 0);
        for (unsigned n = 0; n <= 18; ++n) {
            std::uint32_t r = 0;
            m_target->readCore(n, r);
            put32(v, r);
        }
        put32(v, 0);
        std::uint32_t special = 0;
        m_target->readCore(20, special);
        put32(v, special);
        reply(key, v);
        return;
    }
    case 0x07: case 0x0C: { // memory reads
        std::vector<unsigned char> v;
        bool ok = true;
        if (b[1] == 0x07) {
            for (unsigned i = 0; i + 4 <= length; i += 4) {
                std::uint32_t w = 0;
                ok = m_target->read(address + i, 4, w) && ok;
                put32(v, w);
            }
        } else {
            for (unsigned i = 0; i < length; ++i) {
                std::uint32_t w = 0;
                ok = m_target->read(address + i, 1, w) && ok;
                v.push_back((unsigned char)w);
            }
            if (length == 1)
                v.push_back(0xEE); // the probe's two-byte minimum
        }
        // The data reply carries no status, so a failed read shows up only when the host asks with
        // 0x3B.
        m_lastReadWriteStatus = ok ? StatusOk : StatusFault;
        reply(key, v);
        return;
    }
    case 0x08: case 0x0D: // memory writes: the data phase follows
        m_writeOp = b[1];
        m_writeAddress = address;
        m_writeLength = length;
        // A single byte travels as two. finishWrite() goes by m_writeLength, so the second one is
        // awaited but not written.
        m_phaseLength = (b[1] == 0x0D && length == 1) ? 2 : length;
        // With no data to come the write ends here; otherwise the next command would be swallowed
        // as its data.
        if (m_phaseLength == 0)
            finishWrite();
        return;
    default: return;
    }
}
