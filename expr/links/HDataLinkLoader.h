// The host side of the request/reply protocol of target-resident loader programs.
//
// Request: byte 0 the command code, bytes 1-4 the request guard; requests with a range add
// the address (bytes 5-8) and the length (bytes 9-12), 32-bit little-endian. Reply: byte 0
// the complement of the command code, byte 1 the status (0 failed; for open 0xFF "not ready,
// ask again"; anything else success); reply values little-endian.
#pragma once

#include "expr/links/HDataLink.h"

#include "foundation/QTxHost.h"

#include <cstdint>

// The loader's description (the reply to the information request).
struct _loader_info_t {
    uint16_t word0 = 0;  // loader-defined, stored unchanged
    uint16_t word1 = 0;
    uint32_t param0 = 0, param1 = 0, param2 = 0, param3 = 0, param4 = 0, param5 = 0, param6 = 0;
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    char name[40] = {};  // zero-terminated: the reply's 36 name bytes, then four zero bytes
};

class HDataLinkLoader
{
public:
    // Wire codes that the loaders know: never renumber.
    enum Command : unsigned char {
        Open = 1,
        Close = 2,
        Poke = 3,
        Peek = 4,
        Erase = 5,
        EraseAll = 6,
        Crc32 = 7,
        LoaderInfo = 8,
    };

    // The fixed bytes 1-4 of every request, checked by the target-resident loaders.
    static constexpr unsigned char requestGuard[4] = {0x5A, 0xA5, 0xC3, 0x3C};
    static constexpr int infoReplyLength = 77;
    static constexpr int openAttempts = 10;
    static constexpr unsigned openRetryPauseMs = 1000;

    using Pause = void (*)(unsigned milliseconds);

    // Every operation sends one request and reads its fixed-length reply. Failures throw
    // HException: "write timed out" when the link takes fewer bytes than sent, "hardware
    // error: target JTAG adapter data link read timed out" when it delivers fewer than
    // expected, otherwise "<operation> failed, unexpected tag returned" for a wrong reply tag
    // and "<operation> failed" for status 0. A transfer is never split: keeping requests
    // within what the loader accepts is the caller's business.

    // Greets the loader: up to ten attempts while it answers "not ready", with `pause` of
    // 1000 ms between attempts; each attempt purges the link first. Returns true once the
    // loader accepts ("connect failed" after the tenth "not ready").
    static bool open(HDataLink *link, Pause pause = OS_sleep);
    // Ends the connection; the link is purged before the reply is examined.
    static void close(HDataLink *link);
    static void getLoaderInfo(HDataLink *link, _loader_info_t *info);
    static void eraseAll(HDataLink *link);
    static void eraseBytes(HDataLink *link, uint32_t address, uint32_t length);
    static void peekBytes(HDataLink *link, uint32_t address, uint32_t length, unsigned char *buffer);
    static void pokeBytes(HDataLink *link, uint32_t address, uint32_t length, const unsigned char *data);
    // The loader's CRC-32 of the range; throws "memory crc failed, unexpected tag returned" or
    // "memory crc failed" for a reply that carries none.
    static uint32_t crc32(HDataLink *link, uint32_t address, uint32_t length);
    // Whether the loader's CRC-32 of the range equals calc_crc32 of the host's bytes; false
    // (no exception) for a wrong tag or status 0 as well.
    static bool verifyBytes(HDataLink *link, uint32_t address, uint32_t length,
                            const unsigned char *data);
};
