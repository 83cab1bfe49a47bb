/*
 * Opens a pseudo-terminal pair and answers loader requests on a descriptor from a separate thread.
 * Bytes read by run() go to feed(), which collects them until the length implied by the command
 * byte is reached, passes the whole request to handle() and writes back the reply. The request log
 * and the flash are shared with the test thread under one mutex, while the pending buffer belongs
 * to the board thread alone. The descriptor has to stay open until the LoaderBoard destructor has
 * joined that thread.
 */
#include "LoaderBoardSupport.h"

#include "expr/links/HDataLinkLoader.h"
#include "foundation/HException.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace {

// CRC-32/BZIP2 bit by bit: the board's own computation, independent of the host's table.
uint32_t boardCrc(const unsigned char *p, size_t n)
{
    uint32_t reg = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        reg ^= uint32_t(p[i]) << 24;
        for (int b = 0; b < 8; ++b)
            reg = (reg & 0x80000000u) ? (reg << 1) ^ 0x04C11DB7u : reg << 1;
    }
    return n ? ~reg : 0;
}

uint32_t le32(const QByteArray &b, int pos)
{
    // Each byte goes through uint8_t first, since a signed char of 0x80 or above would sign-extend
    // and set all the higher bits.
    return uint32_t(uint8_t(b[pos])) | uint32_t(uint8_t(b[pos + 1])) << 8 | uint32_t(uint8_t(b[pos + 2])) << 16
        | uint32_t(uint8_t(b[pos + 3])) << 24;
}

void appendLe32(QByteArray &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char(v >> (8 * i)));
}

bool isRanged(unsigned char code)
{
    return code == HDataLinkLoader::Poke || code == HDataLinkLoader::Peek || code == HDataLinkLoader::Erase
        || code == HDataLinkLoader::Crc32;
}

} // namespace

PtyPair::PtyPair()
{
    char name[128] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) < 0) {
        ADD_FAILURE() << "openpty failed: " << std::strerror(errno);
        return;
    }
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_name = name;
}

// Holding the slave open until here lets a target disconnect and reconnect: on Linux a read of the
// master fails once the last slave descriptor is closed, and run() ends on a failed read.
PtyPair::~PtyPair()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

LoaderBoard::LoaderBoard(int fd, SimulatedFlashMemory &flash) : m_fd(fd), m_flash(flash)
{
    m_thread = std::thread([this] { run(); });
}

LoaderBoard::~LoaderBoard()
{
    m_stop = true;
    m_thread.join();
}

std::vector<unsigned char> LoaderBoard::commands()
{
    std::lock_guard lock(m_mutex);
    std::vector<unsigned char> out;
    for (const QByteArray &r : m_requests)
        out.push_back(uint8_t(r[0]));
    return out;
}

std::vector<std::pair<unsigned, unsigned>> LoaderBoard::ranges(unsigned char command)
{
    std::lock_guard lock(m_mutex);
    std::vector<std::pair<unsigned, unsigned>> out;
    for (const QByteArray &r : m_requests)
        if (uint8_t(r[0]) == command && r.size() >= 13)
            out.emplace_back(le32(r, 5), le32(r, 9));
    return out;
}

void LoaderBoard::run()
{
    while (!m_stop) {
        // The 10 ms timeout lets an idle loop notice m_stop, so the join in the destructor does
        // not hang.
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i)
            feed(static_cast<unsigned char>(chunk[i]));
    }
}

void LoaderBoard::feed(unsigned char byte)
{
    m_pending.append(char(byte));
    const unsigned char code = uint8_t(m_pending[0]);
    // Five bytes are the command and its four-byte guard; ranged commands add a four-byte address
    // and length. A Poke also carries its data, but that length is readable only once 13 bytes are
    // in: a 1024-byte Poke is complete at 1037.
    int need = isRanged(code) ? 13 : 5;
    if (code == HDataLinkLoader::Poke && m_pending.size() >= 13)
        need = 13 + int(le32(m_pending, 9));
    if (m_pending.size() < need)
        return;
    const QByteArray request = m_pending;
    m_pending.clear();
    // handle() logs the request before the reply goes out, so a test that has received the reply
    // finds the request in commands() and ranges().
    const QByteArray reply = handle(request);
    for (qsizetype done = 0; done < reply.size();) {
        const ssize_t n = ::write(m_fd, reply.constData() + done, size_t(reply.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

QByteArray LoaderBoard::handle(const QByteArray &request)
{
    std::lock_guard lock(m_mutex);
    m_requests.push_back(request);
    const unsigned char code = uint8_t(request[0]);
    const bool guarded = std::memcmp(request.constData() + 1, HDataLinkLoader::requestGuard, 4) == 0;
    const uint32_t address = request.size() >= 13 ? le32(request, 5) : 0;
    const uint32_t length = request.size() >= 13 ? le32(request, 9) : 0;
    QByteArray reply;
    // A reply starts with the complement of the command byte, then a status byte: 1 when the guard
    // matched, 0 when not.
    reply.append(char(~code));
    reply.append(char(guarded ? 1 : 0));
    QByteArray data;
    try {
        switch (code) {
        case HDataLinkLoader::Poke:
            if (guarded)
                m_flash.pokeBytes(address, length, reinterpret_cast<const unsigned char *>(request.constData()) + 13);
            break;
        case HDataLinkLoader::Peek:
            data = m_flash.contents(address, length);
            break;
        case HDataLinkLoader::Erase:
            if (guarded)
                m_flash.eraseBytes(address, length, nullptr, nullptr);
            break;
        case HDataLinkLoader::EraseAll:
            if (guarded)
                m_flash.eraseAll();
            reply.append("\0\0", 2);
            break;
        case HDataLinkLoader::Crc32: {
            const QByteArray bytes = m_flash.contents(address, length);
            appendLe32(reply, boardCrc(reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size())));
            break;
        }
        case HDataLinkLoader::LoaderInfo: {
            // This reply has no status byte: after the complement come four zero bytes, nine words
            // and a 36-byte name, 77 bytes in all.
            reply.truncate(1);
            reply.append(QByteArray(4, '\0'));
            for (uint32_t v : {m_flash.base(), m_flash.size(), m_flash.sectorSize, 0u, 0u, 0u, 0u, 1u, 2u})
                appendLe32(reply, v);
            QByteArray name("Emulated loader board");
            name.resize(36, '\0');
            reply.append(name);
            break;
        }
        default:
            break;
        }
    } catch (const HException &) {
        // A flash error becomes status 0. Crc32 still gets a zero checksum, so its reply stays six
        // bytes long.
        reply[1] = 0;
        if (code == HDataLinkLoader::Crc32)
            appendLe32(reply, 0);
    }
    // Peek data follows only a good status, so a refused read is answered with two bytes.
    if (code == HDataLinkLoader::Peek && reply[1] != 0)
        reply += data;
    return reply;
}
