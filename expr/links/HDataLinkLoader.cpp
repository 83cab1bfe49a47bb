#include "expr/links/HDataLinkLoader.h"

#include "expr/Endian.h"
#include "expr/loadfile/Crc32.h"
#include "foundation/HException.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace {

using Request = std::array<unsigned char, 13>;

constexpr int kShortRequest = 5;
constexpr int kRangeRequest = 13;

Request request(HDataLinkLoader::Command code, uint32_t address = 0, uint32_t length = 0)
{
    Request r{};
    r[0] = code;
    std::memcpy(&r[1], HDataLinkLoader::requestGuard, 4);
    Endian::packUINT32(r.data(), 5, address, Endian::Little);
    Endian::packUINT32(r.data(), 9, length, Endian::Little);
    return r;
}

constexpr unsigned char tagOf(HDataLinkLoader::Command code)
{
    return static_cast<unsigned char>(~code);
}

// Links move at most INT_MAX bytes a call; a longer buffer goes in pieces of one transfer.
void linkWrite(HDataLink *link, const unsigned char *bytes, uint32_t count)
{
    do {
        const int piece = int(std::min<uint32_t>(count, INT_MAX));
        if (link->write(bytes, piece) != piece)
            throw HException("write timed out");
        bytes += piece;
        count -= uint32_t(piece);
    } while (count > 0);
}

void linkRead(HDataLink *link, unsigned char *buffer, uint32_t count)
{
    do {
        const int piece = int(std::min<uint32_t>(count, INT_MAX));
        if (link->read(buffer, piece) != piece)
            throw HException("hardware error: target JTAG adapter data link read timed out");
        buffer += piece;
        count -= uint32_t(piece);
    } while (count > 0);
}

// Sends a request and reads a reply of `replyLength` bytes into reply.
void exchange(HDataLink *link, const Request &r, int requestLength, unsigned char *reply,
              int replyLength)
{
    linkWrite(link, r.data(), uint32_t(requestLength));
    linkRead(link, reply, uint32_t(replyLength));
}

void check(const unsigned char *reply, HDataLinkLoader::Command code, const char *operation)
{
    if (reply[0] != tagOf(code))
        throw HException(QStringLiteral("%1 failed, unexpected tag returned").arg(QLatin1String(operation)));
    if (reply[1] == 0)
        throw HException(QStringLiteral("%1 failed").arg(QLatin1String(operation)));
}

} // namespace

bool HDataLinkLoader::open(HDataLink *link, Pause pause)
{
    const Request r = request(Open);
    for (int attempt = 0; attempt < openAttempts; ++attempt) {
        if (attempt > 0)
            pause(openRetryPauseMs);
        link->purge();
        unsigned char reply[2];
        exchange(link, r, kShortRequest, reply, 2);
        if (reply[0] != tagOf(Open))
            throw HException("connect failed, unexpected tag returned");
        if (reply[1] == 0)
            throw HException("connect failed");
        if (reply[1] != 0xFF)
            return true;
    }
    throw HException("connect failed");
}

void HDataLinkLoader::close(HDataLink *link)
{
    unsigned char reply[2];
    exchange(link, request(Close), kShortRequest, reply, 2);
    link->purge();
    if (reply[0] != tagOf(Close))
        throw HException("disconnect failed, unexpected tag returned");
    if (reply[1] == 0)
        throw HException("disconnect failed");
}

void HDataLinkLoader::getLoaderInfo(HDataLink *link, _loader_info_t *info)
{
    unsigned char reply[infoReplyLength];
    exchange(link, request(LoaderInfo), kShortRequest, reply, infoReplyLength);
    if (reply[0] != tagOf(LoaderInfo))
        throw HException("get loader info failed, unexpected tag returned");
    auto u16 = [&](int pos) { return Endian::unpackUINT16(reply, pos, Endian::Little); };
    auto u32 = [&](int pos) { return Endian::unpackUINT32(reply, pos, Endian::Little); };
    info->word0 = u16(1);
    info->word1 = u16(3);
    uint32_t *params[] = {&info->param0, &info->param1, &info->param2, &info->param3,
                          &info->param4, &info->param5, &info->param6};
    for (int i = 0; i < 7; ++i)
        *params[i] = u32(5 + 4 * i);
    info->majorVersion = uint16_t(u32(33));
    info->minorVersion = uint16_t(u32(37));
    // The reply carries 36 name bytes; the rest of the field is zero so that the name always
    // ends within the field.
    std::memset(info->name, 0, sizeof info->name);
    std::memcpy(info->name, reply + 41, 36);
}

void HDataLinkLoader::eraseAll(HDataLink *link)
{
    unsigned char reply[4];
    exchange(link, request(EraseAll), kShortRequest, reply, 4);
    check(reply, EraseAll, "memory erase all");
}

void HDataLinkLoader::eraseBytes(HDataLink *link, uint32_t address, uint32_t length)
{
    unsigned char reply[2];
    exchange(link, request(Erase, address, length), kRangeRequest, reply, 2);
    check(reply, Erase, "memory erase");
}

void HDataLinkLoader::peekBytes(HDataLink *link, uint32_t address, uint32_t length,
                                unsigned char *buffer)
{
    unsigned char reply[2];
    exchange(link, request(Peek, address, length), kRangeRequest, reply, 2);
    check(reply, Peek, "memory read");
    if (length > 0)
        linkRead(link, buffer, length);
}

void HDataLinkLoader::pokeBytes(HDataLink *link, uint32_t address, uint32_t length,
                                const unsigned char *data)
{
    const Request r = request(Poke, address, length);
    linkWrite(link, r.data(), kRangeRequest);
    if (length > 0)
        linkWrite(link, data, length);
    unsigned char reply[2];
    linkRead(link, reply, 2);
    check(reply, Poke, "memory write");
}

uint32_t HDataLinkLoader::crc32(HDataLink *link, uint32_t address, uint32_t length)
{
    unsigned char reply[6];
    exchange(link, request(Crc32, address, length), kRangeRequest, reply, 6);
    check(reply, Crc32, "memory crc");
    return Endian::unpackUINT32(reply, 2, Endian::Little);
}

bool HDataLinkLoader::verifyBytes(HDataLink *link, uint32_t address, uint32_t length,
                                  const unsigned char *data)
{
    linkWrite(link, request(Crc32, address, length).data(), kRangeRequest);
    // Computed while the loader computes its own; equals calc_crc32 for every length.
    const uint32_t host = length ? ~crc32Update(0xFFFFFFFFu, data, length) : 0;
    unsigned char reply[6];
    linkRead(link, reply, 6);
    if (reply[0] != tagOf(Crc32) || reply[1] == 0)
        return false;
    return Endian::unpackUINT32(reply, 2, Endian::Little) == host;
}
