/*
 * Each transfer is one command, chosen by its first byte, and a reply starts with that byte. The
 * core first runs for a while, then the command acts on its memory, registers or DHCSR. 0x30 and
 * 0x31 set the address and width for memory in m_next and m_width; 0x32 and 0x33 carry on from
 * there, so they must come after one of those.
 */
#include "tests/emulated/OsjtagFirmware.h"

#include <algorithm>

namespace {

std::uint32_t le32(const unsigned char *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

} // namespace

void OsjtagFirmware::reply(unsigned char command, std::vector<unsigned char> bytes)
{
    // bytes is a copy, so spoiling it leaves versionReply intact for the next request. The flipped
    // echo can never equal the command.
    if (wrongEcho.count(command))
        bytes[0] = (unsigned char)(command ^ 0xFF);
    if (shortReply.count(command))
        bytes.pop_back();
    queue(bytes);
}

bool OsjtagFirmware::readRegister(std::uint32_t n, std::uint32_t &value)
{
    if (n == 1000) {
        value = register1000;
        return true;
    }
    if (n == 1001) {
        value = register1001;
        return true;
    }
    // Number 19 is passed to the core as 20; other numbers go through unchanged.
    return m_target->readCore(n == 19 ? 20 : n, value);
}

bool OsjtagFirmware::writeRegister(std::uint32_t n, std::uint32_t value)
{
    if (n == 1001) {
        register1001 = value;
        register1001Writes.push_back(value);
        return true;
    }
    return m_target->writeCore(n == 19 ? 20 : n, value);
}

bool OsjtagFirmware::readData(unsigned count, std::vector<unsigned char> &out)
{
    // m_width is in bits: 32 gives 4 bytes, and anything below 8 falls back to single bytes.
    const unsigned size = m_width / 8 ? m_width / 8 : 1;
    bool ok = true;
    for (unsigned i = 0; i < count; i += size) {
        std::uint32_t v = 0;
        // The access stands before "&& ok", so a failure doesn't stop the later ones and the
        // output keeps its full length.
        ok = m_target->read(m_next, size, v) && ok;
        // Six bytes at width 32 take two reads; the second adds only two bytes, yet m_next moves
        // on by eight.
        for (unsigned k = 0; k < size && i + k < count; ++k)
            out.push_back((unsigned char)(v >> (8 * k)));
        m_next += size;
    }
    return ok;
}

bool OsjtagFirmware::writeData(const unsigned char *data, unsigned count)
{
    const unsigned size = m_width / 8 ? m_width / 8 : 1;
    bool ok = true;
    // Only whole units are written: six bytes at width 32 write one word and move m_next by four.
    for (unsigned i = 0; i + size <= count; i += size) {
        std::uint32_t v = 0;
        for (unsigned k = 0; k < size; ++k)
            v |= std::uint32_t(data[i + k]) << (8 * k);
        ok = m_target->write(m_next, size, v) && ok;
        m_next += size;
    }
    return ok;
}

int OsjtagFirmware::bulkOut(int, const unsigned char *data, int count)
{
    m_target->run(clocksPerTransfer);
    // Recorded before the size check, so packets that get no reply are listed too.
    packets.emplace_back(data, data + count);
    if (count < 1 || count > 64)
        return count;
    const unsigned char c = data[0];
    switch (c) {
    case 0x50:
        reply(c, versionReply);
        break;
    case 0x11:
        started = true;
        reply(c, {c, 0});
        break;
    case 0x21: case 0x22: {
        // 0xA05F is the key a DHCSR write needs. The halt bit is clear in both values; bit 2 makes
        // 0x22 a single step.
        const std::uint32_t dhcsr = c == 0x22 ? 0xA05F0005u : 0xA05F0001u;
        m_target->write(CortexMSystem::DHCSR, 4, dhcsr);
        reply(c, {c, 0});
        break;
    }
    case 0x30: case 0x31: {
        // The header takes 11 bytes: kind at 1, address at 2, width at 6, count at 7.
        if (count < 11)
            break;
        const unsigned kind = data[1], width = data[6];
        const std::uint32_t address = le32(data + 2), n = le32(data + 7);
        // For kind 1 the address is a register number. This leaves before m_next and m_width are
        // set, so a register access doesn't disturb a memory transfer in progress.
        if (kind == 1) {
            std::uint32_t v = 0;
            if (c == 0x30) {
                readRegister(address, v);
                reply(c, {c, 0, (unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                          (unsigned char)(v >> 24)});
            } else if (count >= 15) {
                writeRegister(address, le32(data + 11));
                reply(c, {c, 0});
            }
            break;
        }
        m_next = address;
        m_width = width;
        if (c == 0x30) {
            std::vector<unsigned char> r = {c, 0};
            readData(n, r);
            reply(c, r);
        } else {
            // The count may exceed what the packet holds: 64 bytes less the header leave at most
            // 53.
            writeData(data + 11, std::min<unsigned>(n, unsigned(count - 11)));
            reply(c, {c, 0});
        }
        break;
    }
    case 0x32:
        if (count >= 2) {
            std::vector<unsigned char> r = {c, 0};
            readData(data[1], r);
            reply(c, r);
        }
        break;
    case 0x33:
        if (count >= 2) {
            writeData(data + 2, std::min<unsigned>(data[1], unsigned(count - 2)));
            reply(c, {c, 0});
        }
        break;
    default:
        break;
    }
    return count;
}
