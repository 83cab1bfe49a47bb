// The debug-port half of the agent transports for CoreSight cores: connecting over SWD or
// JTAG, the debug port's power-up, the access-port listing, checked DP/AP register access and
// memory transfers through the agent's MEM-AP entries.
#include "arm/target/BrevaneDebugInterface.h"

#include "foundation/HException.h"
#include "probe/armd/armd_shiftinout_remote.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// These offsets address the debug port while ADIv5_setAPnotDP is 0. Offset 0x0 is ABORT when
// written but the identification code when read, which is how connectADIv5 gets the SWD idcode.
constexpr u32 kDpAbort = 0x0, kDpCtrlStat = 0x4, kDpSelect = 0x8;
constexpr u32 kApCfg = 0xF4, kApIdr = 0xFC;
// Bit 28 asks for debug power and bit 30 for system power. Each acknowledge sits one bit above its
// request, at 29 and 31, so a new request bit here needs its partner in the wait of initialiseDP.
constexpr u32 kPowerUpWithSystem = 0x50000032u, kPowerUpDebugOnly = 0x10000032u;
constexpr u32 kCdbgPwrUpAck = 1u << 29, kCsysPwrUpAck = 1u << 31;
constexpr int kPowerUpTimeoutMs = 1000;
constexpr int kJtagIdAttempts = 10;

// Reverses the byte order: 0x11223344 becomes 0x44332211.
u32 swap32(u32 v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }
u16 swap16(u16 v) { return u16((v >> 8) | (v << 8)); }

// Byte k of a bus word in target memory order.
u8 byteOf(u32 word, unsigned k, bool bigEndian) { return u8(word >> (8 * (bigEndian ? 3 - k : k))); }
// Replaces byte k and keeps the other three. For k = 1 the shift is 8 on a little-endian target
// and 16 on a big-endian one, matching byteOf, so a byte written here reads back through byteOf
// with the same k and order.
u32 withByte(u32 word, unsigned k, u8 byte, bool bigEndian)
{
    const unsigned shift = 8 * (bigEndian ? 3 - k : k);
    return (word & ~(0xFFu << shift)) | (u32(byte) << shift);
}

// An access port known by its IDR with the top four bits (the revision) cleared; an entry with a
// revision in idr could not match.
struct AccessPortKind {
    u32 idr;
    const char *text;
    int apbApNo; // -1: unchanged
};
constexpr AccessPortKind kAccessPorts[] = {
    {0x04770001u, "AHB-AP ", -1},         {0x04770002u, "APB-AP ", 1},         {0x04770010u, "JTAG-AP ", -1},
    {0x04770011u, "AHB-AP for CM3 ", 0}, {0x04770021u, "AHB-AP for CM0 ", 0},
};

// The loop of a transfer that the agent may answer in pieces: call(address, remaining,
// offset) returns the elements moved or a negative error; onError gets the offset reached.
template <class Call, class OnError>
void transferLoop(unsigned address, unsigned n, unsigned elementSize, int timeoutMs, const char *timeoutText,
                  Call call, OnError onError)
{
    // One timer covers the whole transfer and is not restarted by progress, so timeoutMs limits
    // the total time rather than the gap between pieces.
    QElapsedTimer timer;
    timer.start();
    unsigned done = 0;
    while (done < n) {
        // The address advances in bytes and done in elements: after 3 halfwords from 0x1000 the
        // next call starts at 0x1006. With n = 0 there is no call at all.
        const int moved = call(address + done * elementSize, n - done, done);
        if (moved < 0) {
            onError(done);
            return;
        }
        // The clamp keeps done from passing n, so the unsigned n - done cannot wrap. An answer of
        // 0 makes no progress and is tried again until the timeout.
        done += std::min(unsigned(moved), n - done);
        // Completion is tested before the clock, so a transfer that finishes late still counts as
        // done.
        if (done >= n)
            return;
        if (timer.elapsed() > timeoutMs)
            throw HException(timeoutText);
    }
}

} // namespace

bool BrevaneADIv5DebugInterface::usingSWD() const { return armd->params.flags & ARMD_FLAG_SWD; }

// Connects over SWD or JTAG and powers up the debug port. With a null idcode the two differ: SWD
// still powers up and lists the access ports, while JTAG resets the port and returns.
void BrevaneADIv5DebugInterface::connectADIv5(unsigned long *idcode)
{
    armd->setNSRST(armd, 1);
    armd->setNTRST(armd, 1);
    if (usingSWD()) {
        if (armd->ADIv5_enableSWD(armd, 1) == 0)
            throw HException("SWD adapter not detected");
        armd->ADIv5_resetDP(armd);
        if (idcode) {
            // The identification code is a debug-port register, so the DP side must be selected
            // first. A failed read is reported as 0 and does not end the connection; the checked
            // accesses in initialiseDP throw if the port stays silent.
            armd->ADIv5_setAPnotDP(armd, 0);
            u32 code = 0;
            if (armd->ADIv5_getRegister(armd, 0, 1, &code) == 0)
                code = 0;
            *idcode = code;
        }
        // The access ports can be listed once the debug port has acknowledged power, so this order
        // matters.
        initialiseDP();
        displayAccessPoints();
        return;
    }
    if (!idcode) {
        armd->ADIv5_enableSWD(armd, 0);
        armd->ADIv5_resetDP(armd);
        return;
    }
    bool valid = false;
    // Resets and reads up to ten times, stopping at the first plausible code. 0xE is the IDCODE
    // instruction of the JTAG debug port.
    for (int attempt = 0; attempt < kJtagIdAttempts && !valid; ++attempt) {
        resetDebugInterface();
        armd->shiftInIR(armd, 0xE);
        const u32 code = armd->shiftOutDR32(armd);
        *idcode = code;
        // All zeros or all ones is what a stuck or unconnected data line shifts in.
        valid = code != 0 && code != 0xFFFFFFFFu;
    }
    // No exception here: the caller sees the implausible value left in *idcode and must test it.
    // The debug port has not been powered up in that case.
    if (!valid)
        return;
    initialiseDP();
    displayAccessPoints();
}

// Reads from the side, DP or AP, that the last ADIv5_setAPnotDP chose, so the caller has to select
// it beforehand.
unsigned long BrevaneADIv5DebugInterface::getDebugRegister(unsigned long address, bool complete)
{
    u32 value = 0;
    if (armd->ADIv5_getRegister(armd, u32(address), complete ? 1 : 0, &value) == 0)
        throw HException("Cannot get debug register");
    return value;
}

void BrevaneADIv5DebugInterface::setDebugRegister(unsigned long address, unsigned long value)
{
    if (armd->ADIv5_setRegister(armd, u32(address), u32(value)) == 0)
        throw HException("Cannot set debug register");
}

// Requests power, waits for the acknowledge and leaves access port 0 selected with the AP side
// active, the resting state that the memory transfers and setAPBapno start from.
void BrevaneADIv5DebugInterface::initialiseDP()
{
    armd->ADIv5_setAPnotDP(armd, 0);
    setDebugRegister(kDpCtrlStat, csysPwrUp ? kPowerUpWithSystem : kPowerUpDebugOnly);
    // ABORT is where an SWD port has its sticky error flags cleared. The result is not checked;
    // the power-up poll below uses the throwing accessor.
    if (usingSWD())
        armd->ADIv5_setRegister(armd, kDpAbort, 0x1F);
    // With csysPwrUp the mask is 0xA0000000, otherwise 0x20000000. Both acknowledges must show in
    // the same read.
    const u32 wanted = kCdbgPwrUpAck | (csysPwrUp ? kCsysPwrUpAck : 0);
    QElapsedTimer timer;
    timer.start();
    while ((u32(getDebugRegister(kDpCtrlStat, true)) & wanted) != wanted)
        if (timer.elapsed() > kPowerUpTimeoutMs)
            throw HException("Cannot power up debug port");
    // SELECT 0 means access port 0, register bank 0. clearAPBapno returns to the same value.
    setDebugRegister(kDpSelect, 0);
    armd->ADIv5_setAPnotDP(armd, 1);
}

// Reports the access ports through message and, as a side effect, sets apbApNo, which decides
// where peekDebugWordsADIv5 and pokeDebugWordsADIv5 go.
void BrevaneADIv5DebugInterface::displayAccessPoints()
{
    for (unsigned ap = 0; ap < maxApNum; ++ap) {
        unsigned long idr = 0;
        // The port number goes in bits 31:24, so the IDR of port 1 is 0x010000FC. The first port
        // that cannot be read or has a zero IDR ends the list, and ports beyond such a gap are not
        // looked at.
        if (!getDebugRegister2((ap << 24) | kApIdr, idr) || idr == 0)
            break;
        const u32 id = u32(idr);
        QString line = QString::asprintf("AP %u 0x%08x ", ap, id);
        const AccessPortKind *kind = nullptr;
        // The revision is masked off before comparing: 0x24770011 matches the 0x04770011 entry and
        // is shown as Rev 2.
        for (const AccessPortKind &k : kAccessPorts)
            if (k.idr == (id & 0x0FFFFFFFu))
                kind = &k;
        // An unknown port has its IDR fields printed instead. For a designer field like that of
        // 0x04770001 the two JEP 106 numbers would be 0x4 and 0x3b.
        if (kind)
            line += QLatin1String(kind->text);
        else
            line += QString::asprintf("JEP 106 code = 0x%x 0x%x Class %s Variant %u Type %u ", (id >> 24) & 0xF,
                                      (id >> 17) & 0x7F, (id & 0x10000) ? "MEM-AP" : "not a MEM-AP", (id >> 4) & 0xF,
                                      id & 0xF);
        line += QString::asprintf("Rev %u", id >> 28);
        // The byte order of the MEM-APs the table knows (not the JTAG-AP).
        if (kind && (id & 0x0FFFFFFFu) != 0x04770010u) {
            unsigned long cfg = 0;
            // Bit 0 of CFG gives the byte order. If CFG cannot be read, the line goes out without
            // one.
            if (getDebugRegister2((ap << 24) | kApCfg, cfg))
                line += (cfg & 1) ? QStringLiteral(" Big Endian") : QStringLiteral(" Little Endian");
        }
        message(line.toUtf8().constData());
        // The number comes from the table, not from ap. A later match replaces an earlier one, and
        // entries with -1 leave the choice alone.
        if (kind && kind->apbApNo >= 0)
            apbApNo = unsigned(kind->apbApNo);
    }
}

// Points the agent's memory transfers at the access port used for debug registers. Pair it with
// clearAPBapno on every path, with apbApNo unchanged in between; for port 0 both do nothing, since
// that port is selected at rest.
void BrevaneADIv5DebugInterface::setAPBapno()
{
    if (!apbApNo)
        return;
    // CSW belongs to an individual access port, so the agent's value for port 0 is exchanged for 0
    // here and handed back by clearAPBapno.
    savedCSW = ARMD_shiftInOutRemote_csw(0);
    armd->ADIv5_setAPnotDP(armd, 0);
    // SELECT carries the port number in its top byte: port 1 gives 0x01000000. The write needs the
    // DP side, and the transfer that follows needs the AP side again.
    armd->ADIv5_setRegister(armd, kDpSelect, apbApNo << 24);
    armd->ADIv5_setAPnotDP(armd, 1);
}

void BrevaneADIv5DebugInterface::clearAPBapno()
{
    if (!apbApNo)
        return;
    armd->ADIv5_setAPnotDP(armd, 0);
    armd->ADIv5_setRegister(armd, kDpSelect, 0);
    armd->ADIv5_setAPnotDP(armd, 1);
    ARMD_shiftInOutRemote_csw(savedCSW);
}

// Reads debug registers through the APB port in one agent call. A short answer returns false and
// is not continued, unlike in transferLoop.
bool BrevaneADIv5DebugInterface::peekDebugWordsADIv5(unsigned address, unsigned n, unsigned *words)
{
    setAPBapno();
    int got = 0;
    try {
        got = armd->ADIv5_peekWords(armd, address, int(n), words);
    } catch (...) {
        // Without this the next ordinary memory access would still go to the debug port's APB
        // side.
        clearAPBapno();
        throw;
    }
    clearAPBapno();
    return got == int(n);
}

// The write counterpart of peekDebugWordsADIv5, with the same restore on both exits; false means
// that fewer than n words were accepted.
bool BrevaneADIv5DebugInterface::pokeDebugWordsADIv5(unsigned address, unsigned n, unsigned *words)
{
    setAPBapno();
    int put = 0;
    try {
        put = armd->ADIv5_pokeWords(armd, address, int(n), words);
    } catch (...) {
        clearAPBapno();
        throw;
    }
    clearAPBapno();
    return put == int(n);
}

// ---- memory --------------------------------------------------------------------------------------

void BrevaneADIv5DebugInterface::peekMultUint32(unsigned address, unsigned n, unsigned *words, int timeoutMs,
                                                bool bigEndian)
{
    // Used for big-endian transfers; little-endian words land directly in the caller's buffer. A
    // read error does not throw: the unread rest is filled with 0xFE bytes, so a word there shows
    // as 0xFEFEFEFE.
    std::vector<u32> scratch;
    transferLoop(
        address, n, 4, timeoutMs, "Memory read operation timed out",
        [&](unsigned at, unsigned remaining, unsigned offset) {
            if (!bigEndian)
                return armd->ADIv5_peekWords(armd, at, int(remaining), words + offset);
            scratch.assign(remaining, 0);
            const int got = armd->ADIv5_peekWords(armd, at, int(remaining), scratch.data());
            // A negative got skips the loop and is returned as it is, which lets transferLoop see
            // the error.
            for (int i = 0; i < got && unsigned(i) < remaining; ++i)
                words[offset + unsigned(i)] = swap32(scratch[size_t(i)]);
            return got;
        },
        [&](unsigned offset) { std::memset(words + offset, 0xFE, 4 * size_t(n - offset)); });
}

void BrevaneADIv5DebugInterface::pokeMultUint32(unsigned address, unsigned n, const unsigned *words, int timeoutMs,
                                                bool bigEndian)
{
    // The caller's words are const, so swapped values need a buffer of their own.
    std::vector<u32> scratch;
    transferLoop(
        address, n, 4, timeoutMs, "Memory write operation timed out",
        [&](unsigned at, unsigned remaining, unsigned offset) {
            if (!bigEndian)
                return armd->ADIv5_pokeWords(armd, at, int(remaining), words + offset);
            // After a partial answer this runs again for the remaining words, taken from the new
            // offset.
            scratch.resize(remaining);
            for (unsigned i = 0; i < remaining; ++i)
                scratch[i] = swap32(words[offset + i]);
            return armd->ADIv5_pokeWords(armd, at, int(remaining), scratch.data());
        },
        // A write into a faulting region must not look like a success.
        [](unsigned) { throw HException("Memory write operation failed"); });
}

// Swaps in place, touching the elements that this pass delivered; swapping beyond got would
// disturb elements a later pass still has to fill.
void BrevaneADIv5DebugInterface::peekMultUint16(unsigned address, unsigned n, unsigned short *values, int timeoutMs,
                                                bool bigEndian)
{
    transferLoop(
        address, n, 2, timeoutMs, "Memory read operation timed out",
        [&](unsigned at, unsigned remaining, unsigned offset) {
            const int got = armd->ADIv5_peekHalfWords(armd, at, int(remaining), values + offset);
            if (bigEndian)
                for (int i = 0; i < got && unsigned(i) < remaining; ++i)
                    values[offset + unsigned(i)] = swap16(values[offset + unsigned(i)]);
            return got;
        },
        [&](unsigned offset) { std::memset(values + offset, 0xFE, 2 * size_t(n - offset)); });
}

// Mirrors pokeMultUint32 for halfwords: the swap goes through a copy, and an agent error throws.
void BrevaneADIv5DebugInterface::pokeMultUint16(unsigned address, unsigned n, const unsigned short *values,
                                                int timeoutMs, bool bigEndian)
{
    std::vector<u16> scratch;
    transferLoop(
        address, n, 2, timeoutMs, "Memory write operation timed out",
        [&](unsigned at, unsigned remaining, unsigned offset) {
            if (!bigEndian)
                return armd->ADIv5_pokeHalfWords(armd, at, int(remaining), values + offset);
            scratch.resize(remaining);
            for (unsigned i = 0; i < remaining; ++i)
                scratch[i] = swap16(values[offset + i]);
            return armd->ADIv5_pokeHalfWords(armd, at, int(remaining), scratch.data());
        },
        [](unsigned) { throw HException("Memory write operation failed"); });
}

// Single bytes have no byte order to correct, hence no bigEndian argument. Errors fill the rest
// with 0xFE, as in the wider reads.
void BrevaneADIv5DebugInterface::peekBytes(unsigned address, unsigned n, unsigned char *bytes, int timeoutMs)
{
    transferLoop(
        address, n, 1, timeoutMs, "Memory read operation timed out",
        [&](unsigned at, unsigned remaining, unsigned offset) {
            return armd->ADIv5_peekBytes(armd, at, int(remaining), bytes + offset);
        },
        [&](unsigned offset) { std::memset(bytes + offset, 0xFE, size_t(n - offset)); });
}

void BrevaneADIv5DebugInterface::pokeBytes(unsigned address, unsigned n, const unsigned char *bytes, int timeoutMs)
{
    transferLoop(
        address, n, 1, timeoutMs, "Memory write operation timed out",
        [&](unsigned at, unsigned remaining, unsigned offset) {
            return armd->ADIv5_pokeBytes(armd, at, int(remaining), bytes + offset);
        },
        [](unsigned) { throw HException("Memory write operation failed"); });
}

// Picks bytes out of the one aligned word that holds address. The loop stops at the word's end, so
// callers must split longer runs. Address 0x1003 gives k = 3: bits 31:24 on a little-endian
// target, bits 7:0 on a big-endian one.
void BrevaneADIv5DebugInterface::peekBytesUsingPeekWord(unsigned address, unsigned n, unsigned char *bytes,
                                                        bool bigEndian)
{
    u32 word = 0;
    if (armd->ADIv5_peekWords(armd, address & ~3u, 1, &word) != 1)
        return;
    for (unsigned k = address & 3, i = 0; k < 4 && i < n; ++k, ++i)
        bytes[i] = byteOf(word, k, bigEndian);
}

void BrevaneADIv5DebugInterface::pokeBytesUsingPokeWord(unsigned address, unsigned n, const unsigned char *bytes,
                                                        bool bigEndian)
{
    u32 word = 0;
    if (armd->ADIv5_peekWords(armd, address & ~3u, 1, &word) != 1)
        return;
    // The bytes outside the range keep the value just read. This is a read followed by a write, so
    // a change the target makes to the same word in between is overwritten.
    for (unsigned k = address & 3, i = 0; k < 4 && i < n; ++k, ++i)
        word = withByte(word, k, bytes[i], bigEndian);
    if (armd->ADIv5_pokeWords(armd, address & ~3u, 1, &word) < 0)
        throw HException("Memory write operation failed");
}

// Splits the range into a partial first word, whole words and a partial last word. Ten bytes from
// 0x1001 become 3 bytes, one word at 0x1004 and 3 bytes from 0x1008.
void BrevaneADIv5DebugInterface::uploadBytes(unsigned address, unsigned n, unsigned char *bytes, int timeoutMs,
                                             bool bigEndian)
{
    if (n == 0)
        return;
    if (address & 3) {
        // The minimum with n covers a range that ends inside its first word: 2 bytes at 0x1001
        // make a head of 2 and leave nothing for the later steps.
        const unsigned head = std::min(4 - (address & 3), n);
        peekBytesUsingPeekWord(address, head, bytes, bigEndian);
        address += head;
        bytes += head;
        n -= head;
    }
    const unsigned words = n / 4;
    if (words) {
        std::vector<unsigned> body(words);
        // Asks for unswapped bus words whatever the target's order, because byteOf applies
        // bigEndian below. Passing bigEndian here would apply it twice.
        peekMultUint32(address, words, body.data(), timeoutMs, false);
        for (unsigned i = 0; i < words; ++i)
            for (unsigned k = 0; k < 4; ++k)
                bytes[4 * i + k] = byteOf(body[i], k, bigEndian);
        address += 4 * words;
        bytes += 4 * words;
        n -= 4 * words;
    }
    // address is word-aligned here and at most 3 bytes are left, so one word covers them.
    if (n)
        peekBytesUsingPeekWord(address, n, bytes, bigEndian);
}

// Uses the same three-part split as uploadBytes. The partial words at either end are merged with
// the target's contents, so neighbouring bytes survive.
void BrevaneADIv5DebugInterface::downloadBytes(unsigned address, unsigned n, const unsigned char *bytes, int timeoutMs,
                                               bool bigEndian)
{
    if (n == 0)
        return;
    if (address & 3) {
        const unsigned head = std::min(4 - (address & 3), n);
        pokeBytesUsingPokeWord(address, head, bytes, bigEndian);
        address += head;
        bytes += head;
        n -= head;
    }
    const unsigned words = n / 4;
    if (words) {
        std::vector<unsigned> body(words);
        for (unsigned i = 0; i < words; ++i) {
            u32 w = 0;
            // Bytes 11 22 33 44 (hex) become 0x44332211 for a little-endian target and 0x11223344
            // for a big-endian one. The word is then in bus form, so it is sent unswapped.
            for (unsigned k = 0; k < 4; ++k)
                w = withByte(w, k, bytes[4 * i + k], bigEndian);
            body[i] = w;
        }
        pokeMultUint32(address, words, body.data(), timeoutMs, false);
        address += 4 * words;
        bytes += 4 * words;
        n -= 4 * words;
    }
    if (n)
        pokeBytesUsingPokeWord(address, n, bytes, bigEndian);
}

// Compares the range with bytes using the split of uploadBytes and stops at the first part that
// differs. The timeout argument is ignored, and an empty range counts as equal.
bool BrevaneADIv5DebugInterface::verifyBytes(unsigned address, unsigned n, const unsigned char *bytes, int,
                                             bool bigEndian)
{
    // Compares bytes inside one aligned word. The loop has no check for the word's end, so at & 3
    // plus count must not exceed 4; the head and tail below keep to that. A failed read counts as
    // a mismatch.
    const auto partial = [&](unsigned at, unsigned count, const unsigned char *expected) {
        u32 word = 0;
        if (armd->ADIv5_peekWords(armd, at & ~3u, 1, &word) != 1)
            return false;
        for (unsigned k = at & 3, i = 0; i < count; ++k, ++i)
            if (byteOf(word, k, bigEndian) != expected[i])
                return false;
        return true;
    };
    if (n == 0)
        return true;
    if (address & 3) {
        const unsigned head = std::min(4 - (address & 3), n);
        if (!partial(address, head, bytes))
            return false;
        address += head;
        bytes += head;
        n -= head;
    }
    const unsigned words = n / 4;
    if (words) {
        std::vector<u32> expected(words);
        for (unsigned i = 0; i < words; ++i) {
            u32 w = 0;
            for (unsigned k = 0; k < 4; ++k)
                w = withByte(w, k, bytes[4 * i + k], bigEndian);
            expected[i] = w;
        }
        // The expected words go to the agent in one call, and an answer of 0 means the range does
        // not match.
        if (armd->ADIv5_verifyWords(armd, address, int(words), expected.data()) == 0)
            return false;
        address += 4 * words;
        bytes += 4 * words;
        n -= 4 * words;
    }
    return n == 0 || partial(address, n, bytes);
}
