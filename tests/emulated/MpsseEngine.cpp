/*
 * Host bytes collect in m_pending until commandLength says that a command is whole; run() then
 * carries it out on the target's pins. Captured bytes gather in m_reply and are queued once at the
 * end of each bulkOut. m_levels links the commands: a line level left by one is what a later
 * command holds or reads back.
 */
#include "tests/emulated/MpsseEngine.h"

namespace {

enum : std::uint16_t { TCK = 0x1, TDI = 0x2, TDO = 0x4, TMS = 0x8 };

} // namespace

// The whole length of the command that starts c, or 0 when more bytes are needed to know it.
int MpsseEngine::commandLength(const std::vector<std::uint8_t> &c) const
{
    // The length field holds the byte count less one: 0x19 0x03 0x00 announces four data bytes, so
    // the command is 3 + 3 + 1 = 7 long. An unknown byte counts as a whole command, so run() logs
    // it and parsing goes on with the next byte.
    switch (c[0]) {
    case 0x19: case 0x39: case 0x11:
        return c.size() < 3 ? 0 : 3 + (c[1] | c[2] << 8) + 1;
    case 0x28: case 0x2C: case 0x80: case 0x82: case 0x86: return 3;
    case 0x1B: case 0x3B: case 0x4B: case 0x6B: case 0x13: return 3;
    case 0x2A: case 0x26: return 2;
    case 0x81: case 0x8A: case 0x96: return 1;
    default: return 1;
    }
}

int MpsseEngine::bulkOut(int endpoint, const unsigned char *data, int count)
{
    const int n = FtdiChip::bulkOut(endpoint, data, count);
    for (int i = 0; i < count; ++i) {
        m_pending.push_back(data[i]);
        const int length = commandLength(m_pending);
        // Bytes are added one at a time, so the size meets the length exactly and cannot jump over
        // it.
        if (length > 0 && int(m_pending.size()) == length) {
            run(m_pending);
            m_pending.clear();
        }
    }
    if (!m_reply.empty()) {
        queue(0, m_reply);
        m_reply.clear();
    }
    return n;
}

int MpsseEngine::clock(int tdi, int tms)
{
    // Keeps the recorded levels in step with the pins, so later commands start from the last bit
    // driven.
    m_levels = std::uint16_t((m_levels & ~(TDI | TMS)) | (tdi ? TDI : 0) | (tms ? TMS : 0));
    m_target->setTDI(tdi);
    m_target->setTMS(tms);
    m_target->clock();
    ++m_clocks;
    return m_target->tdo() ? 1 : 0;
}

void MpsseEngine::setLow(std::uint8_t value, std::uint8_t direction)
{
    const std::uint16_t before = m_levels;
    m_levels = std::uint16_t((m_levels & 0xFF00) | value);
    m_directions = std::uint16_t((m_directions & 0xFF00) | direction);
    // The data lines are set before the edge, so a write that changes TDI and raises TCK together
    // gives the target the new TDI.
    m_target->setTDI((value & TDI) ? 1 : 0);
    m_target->setTMS((value & TMS) ? 1 : 0);
    // Only a change of TCK makes an edge. Edges made here are not counted in m_clocks.
    if ((before & TCK) && !(value & TCK))
        m_target->fallingEdge();
    if (!(before & TCK) && (value & TCK))
        m_target->risingEdge();
}

void MpsseEngine::run(const std::vector<std::uint8_t> &c)
{
    m_commands.push_back(c[0]);
    // Read before any clocking, since clock() changes m_levels.
    const int tdi = (m_levels & TDI) ? 1 : 0, tms = (m_levels & TMS) ? 1 : 0;
    switch (c[0]) {
    case 0x19: case 0x28: case 0x39: case 0x2C: case 0x11: {
        const int bytes = (c[1] | c[2] << 8) + 1;
        for (int k = 0; k < bytes; ++k) {
            // 0x28 and 0x2C carry no data bytes to index; TDI stays at its held level while they
            // read.
            const std::uint8_t out = (c[0] == 0x28 || c[0] == 0x2C) ? 0 : c[size_t(3 + k)];
            std::uint8_t in = 0;
            for (int j = 0; j < 8; ++j) {
                // 0x11 sends the most significant bit first, the others the least significant.
                const int bit = c[0] == 0x11 ? (out >> (7 - j)) & 1 : (out >> j) & 1;
                const int level = (c[0] == 0x28 || c[0] == 0x2C) ? tdi : bit;
                in |= std::uint8_t(clock(level, tms) << j);
            }
            if (c[0] == 0x28 || c[0] == 0x39 || c[0] == 0x2C)
                m_reply.push_back(in);
        }
        break;
    }
    case 0x1B: case 0x2A: case 0x3B: case 0x13: case 0x26: {
        const int bits = c[1] + 1;
        const std::uint8_t out = (c[0] == 0x2A || c[0] == 0x26) ? 0 : c[2];
        std::uint8_t in = 0;
        for (int j = 0; j < bits; ++j) {
            const int bit = c[0] == 0x13 ? (out >> (7 - j)) & 1 : (out >> j) & 1;
            const int level = (c[0] == 0x2A || c[0] == 0x26) ? tdi : bit;
            const int sample = clock(level, tms);
            // Fewer than eight samples end at opposite sides: 1, 0, 1 gives 0x05 for 0x26 but 0xA0
            // for the other reads, which fill from bit 7 down.
            if (c[0] == 0x26)
                in = std::uint8_t(in << 1 | sample); // most significant bit first
            else
                in = std::uint8_t(in >> 1 | sample << 7);
        }
        if (c[0] == 0x2A || c[0] == 0x3B || c[0] == 0x26)
            m_reply.push_back(in);
        break;
    }
    case 0x4B: case 0x6B: {
        const int bits = c[1] + 1;
        // Bit 7 of the data is the TDI level for the whole command; the lower bits go out on TMS.
        // 0x4B 0x02 0x83 clocks TMS 1, 1, 0 with TDI at 1.
        const int held = (c[2] >> 7) & 1;
        std::uint8_t in = 0;
        for (int j = 0; j < bits; ++j)
            in = std::uint8_t(in >> 1 | clock(held, (c[2] >> j) & 1) << 7);
        if (c[0] == 0x6B)
            m_reply.push_back(in);
        break;
    }
    case 0x80: setLow(c[1], c[2]); m_levelLog.push_back(m_levels); break;
    case 0x82:
        m_levels = std::uint16_t((m_levels & 0xFF) | c[1] << 8);
        m_directions = std::uint16_t((m_directions & 0xFF) | c[2] << 8);
        m_levelLog.push_back(m_levels);
        break;
    case 0x81: {
        // TDO and bit 7 (RTCK) come live from the target; the other bits read back the recorded
        // levels.
        std::uint8_t v = std::uint8_t(m_levels & ~TDO & 0x7F);
        if (m_target->tdo())
            v |= TDO;
        if (m_target->rtck())
            v |= 0x80;
        m_reply.push_back(v);
        break;
    }
    case 0x86: m_divisor = c[1] | c[2] << 8; break;
    case 0x8A: m_divideBy5Off = true; break;
    case 0x96: m_adaptive = true; break;
    default: m_unknown.push_back(c[0]);
    }
}
