/*
 * Emulates the device end of a byte-wise request protocol and carries out the requests on an
 * emulated target. feed() collects a frame, made of a code, fixed fields and sometimes data, and
 * wanted() tells when it is complete; execute() records it and run() calls the matching entry of
 * m_agent. Replies gather in one output queue that take() empties. The link classes at the end
 * only carry bytes between a driver and these two calls, so they can cut the stream anywhere.
 */
#include "tests/emulated/RemoteFirmware.h"

#include "foundation/HException.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint32_t le32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
         | std::uint32_t(p[3]) << 24;
}
int i32(const std::uint8_t *p) { return int(le32(p)); }
// The 16-bit fields are signed: FF FF reads as -1, not 65535.
int i16(const std::uint8_t *p) { return std::int16_t(p[0] | p[1] << 8); }

// Counts from the host bound what the emulator allocates.
int bounded(long long n) { return int(std::clamp<long long>(n, 0, 1 << 24)); }

// This code lies below the range 16 to 98 of the other requests, so isRequest() names it
// separately.
constexpr int kLoaderInfo = 8;
constexpr std::uint8_t kLoaderGuard[4] = {0x5A, 0xA5, 0xC3, 0x3C};

// The fields after the code, before any data.
int fieldLength(int code)
{
    // These lengths decide where a frame ends, so they must match what run() reads. A wrong one
    // shifts the stream, and later data bytes would be taken for request codes.
    switch (code) {
    case kLoaderInfo: return 4;
    case 16: case 80: return 20;
    case 19: case 20: case 21: case 26: case 28: case 29: case 36: case 38: case 56: case 94: return 1;
    case 23: case 32: case 52: case 53: case 54: case 60: case 61: case 62: case 77: case 85:
    case 86: case 90: case 92: case 95: return 4;
    case 31: case 34: case 35: case 37: case 57: return 5;
    case 39: case 40: return 4;
    // run() reads ARMD_REGISTER_ARRAY_WORDS words from these fields, so that constant and the 37
    // belong together.
    case 42: return 37 * 4;
    case 43: case 44: case 45: case 46: case 47: case 48: case 49: case 50: case 51: case 58: case 59:
    case 66: case 67: case 69: case 70: case 71: case 72: case 73: case 74: case 93: case 96:
    case 97: case 98: return 8;
    case 64: return 6;
    // One leading byte, then the ARMD_CM_REGISTER_ARRAY_WORDS words that run() reads from f + 1.
    case 76: return 1 + 20 * 4;
    case 78: case 79: return 10;
    case 81: return 7;
    case 88: return 9;
    default: return 0; // 17, 22, 24, 25, 33, 41, 65, 75, 82, 83, 84, 87, 89, 91
    }
}

// The data that follow the fields (f: the fields).
int dataLength(int code, const std::uint8_t *f)
{
    // The host announces the length in the fields, mostly as a count of items after a 4-byte
    // address. The products are formed in 64 bits before they are bounded, so a count of
    // 0x7FFFFFFF words cannot overflow an int on the way.
    switch (code) {
    case 39: return 4 * f[1];
    case 43: case 49: case 51: case 69: return bounded(i32(f + 4));
    case 45: case 71: return bounded(2LL * i32(f + 4));
    case 47: case 73: case 93: case 98: return bounded(4LL * i32(f + 4));
    case 52: case 53: case 61: case 62: return bounded(4LL * i32(f));
    // Each item here is 8 words, or 32 bytes; run() reads 8 * n1 words to match.
    case 58: return bounded(32LL * i32(f + 4));
    case 64: return f[4];
    case 78: return bounded(4LL * i32(f + 6));
    case 81: return f[5];
    case 88: return bounded(i16(f + 5));
    default: return 0;
    }
}

// The version that brought each newer request.
struct Introduced {
    int code;
    unsigned major, minor;
};
// A request missing from this table counts as present in every version.
constexpr Introduced kIntroduced[] = {
    {77, 2, 0}, {78, 2, 2}, {79, 2, 2}, {80, 2, 2}, {81, 2, 2}, {82, 2, 5}, {86, 2, 8}, {87, 2, 8},
    {88, 2, 10}, {90, 2, 13}, {91, 2, 13}, {92, 2, 13}, {93, 2, 13}, {94, 2, 13}, {95, 2, 14},
    {96, 2, 14}, {97, 2, 14}, {98, 2, 14},
};

// 89 is excluded because knows() decides it by m_pro before it asks here.
bool isRequest(int code)
{
    return code == kLoaderInfo || (code >= 16 && code <= 98 && code != 18 && code != 27 && code != 30
                                   && code != 55 && code != 63 && code != 68 && code != 89);
}

} // namespace

bool RemoteFirmware::knows(int code) const
{
    if (code == 89)
        return m_pro;
    if (!isRequest(code))
        return false;
    // The minor version is compared as a number: 88 came with 2.10, so 2.8 refuses it, 2.13 takes
    // it, and so does 3.0 by its major version alone.
    for (const Introduced &i : kIntroduced)
        if (i.code == code)
            return m_major > i.major || (m_major == i.major && m_minor >= i.minor);
    return true;
}

// The codes come in the order the frames were completed, repeats included.
std::vector<int> RemoteFirmware::codes() const
{
    std::vector<int> c;
    for (const Request &r : m_requests)
        c.push_back(r.code);
    return c;
}

// Only the record goes. Queued replies, a half-received frame, the parameters and the counters
// stay as they are.
void RemoteFirmware::clearRecord()
{
    m_requests.clear();
    m_unknown.clear();
    m_preamble.clear();
}

void RemoteFirmware::put16(unsigned v)
{
    put8(v & 0xFF);
    put8((v >> 8) & 0xFF);
}

// Low byte first: 0x11223344 is queued as 44 33 22 11.
void RemoteFirmware::put32(std::uint32_t v)
{
    for (int i = 0; i < 32; i += 8)
        put8((v >> i) & 0xFF);
}

// What does not fit in max stays queued for the next call; an empty queue gives 0.
int RemoteFirmware::take(std::uint8_t *buffer, int max)
{
    const int n = std::min<int>(max, int(m_out.size()));
    std::copy(m_out.begin(), m_out.begin() + n, buffer);
    m_out.erase(m_out.begin(), m_out.begin() + n);
    return n;
}

// The data length is known only once the fields are in, so the answer comes in two steps. For code
// 43 with a count of 3 it is 9 until 9 bytes have arrived, then 9 + 3 = 12. The frame must hold at
// least its code.
int RemoteFirmware::wanted() const
{
    const int code = m_frame[0];
    const int fields = 1 + fieldLength(code);
    if (int(m_frame.size()) < fields)
        return fields;
    return fields + dataLength(code, m_frame.data() + 1);
}

void RemoteFirmware::feed(const std::uint8_t *data, int count)
{
    for (int i = 0; i < count; ++i) {
        // A byte is judged as a code only at the start of a frame; inside one, the same value is
        // plain data.
        if (m_frame.empty()) {
            const int code = data[i];
            if (m_pro && code >= 0xF8 && code <= 0xFA) {
                m_preamble.push_back(code);
                continue;
            }
            // An unknown code is noted and dropped without a reply, and the next byte is tried as
            // a code. Any fields sent after it are therefore read as codes too.
            if (!knows(code)) {
                m_unknown.push_back(code);
                continue;
            }
        }
        m_frame.push_back(data[i]);
        // Checked after every byte, because wanted() can grow when the last field arrives. A
        // request without fields runs as soon as its code is in.
        if (int(m_frame.size()) == wanted())
            execute();
    }
}

void RemoteFirmware::execute()
{
    // The frame moves to a local, so m_frame is ready for the next request while f and data still
    // point to live bytes during run().
    std::vector<std::uint8_t> frame = std::move(m_frame);
    m_frame.clear();
    const int code = frame[0];
    // The record is made before the request runs, so it holds even those that have no target or
    // fail a check.
    m_requests.push_back({code, frame});
    const std::uint8_t *f = frame.data() + 1;
    run(code, f, f + fieldLength(code));
}

void RemoteFirmware::run(int code, const std::uint8_t *f, const std::uint8_t *data)
{
    _armd_t *a = m_agent;
    // The two words are read only where the fields are long enough, which keeps the reads inside
    // the frame. Requests with a leading byte, such as 31, ignore w0 and take their word from f +
    // 1.
    const std::uint32_t w0 = fieldLength(code) >= 4 ? le32(f) : 0;
    const std::uint32_t w1 = fieldLength(code) >= 8 ? le32(f + 4) : 0;
    const int n1 = bounded(int(w1)); // the count of the address-and-count requests
    auto words = [](const std::uint8_t *p, int n) {
        std::vector<std::uint32_t> w(size_t(std::max(n, 0)));
        for (int i = 0; i < n; ++i)
            w[size_t(i)] = le32(p + 4 * i);
        return w;
    };
    auto putWords = [this](const std::uint32_t *w, int n) {
        for (int i = 0; i < n; ++i)
            put32(w[i]);
    };

    // These requests need no target and are answered even when m_agent is null; the ones in the
    // second switch are not.
    switch (code) {
    case kLoaderInfo: {
        // With other guard bytes the code is listed as unknown and nothing is sent back.
        if (!std::equal(f, f + 4, kLoaderGuard)) {
            m_unknown.push_back(code);
            return;
        }
        // The reply always has 77 bytes: the major version at 33 to 36, the minor at 37 to 40, and
        // the name from 41. The name is cut at 36 bytes, since 41 + 36 = 77.
        std::uint8_t reply[77] = {};
        reply[0] = 0xF7;
        for (int i = 0; i < 4; ++i) {
            reply[33 + i] = std::uint8_t(m_major >> (8 * i));
            reply[37 + i] = std::uint8_t(m_minor >> (8 * i));
        }
        std::memcpy(reply + 41, m_name.data(), std::min<size_t>(m_name.size(), 36));
        putBytes(reply, 77);
        return;
    }
    case 16: {
        for (int i = 0; i < 5; ++i)
            m_params[i] = le32(f + 4 * i);
        if (a) {
            std::memcpy(&a->params, m_params, sizeof m_params);
            // Opening also clears the state; request 80 further down changes the same parameters
            // but keeps the state and sends no reply.
            a->state = 0;
        }
        std::uint8_t reply[64] = {};
        reply[0] = m_openAck;
        // The text is cut at 62 bytes, so the last of the 64 stays 0 and ends the string.
        std::memcpy(reply + 1, m_versionText.data(), std::min<size_t>(m_versionText.size(), 62));
        putBytes(reply, 64);
        return;
    }
    case 17: put8(0); return;
    case 65: put32(std::uint32_t(m_connectionState)); return;
    case 77: put32(m_debugInterfaces.count(int(w0)) ? 1 : 0); return;
    case 80:
        for (int i = 0; i < 5; ++i)
            m_params[i] = le32(f + 4 * i);
        if (a)
            std::memcpy(&a->params, m_params, sizeof m_params);
        return;
    case 83: ++m_claims; return;
    case 84: ++m_releases; return;
    case 85: m_frequency = w0; return;
    case 89: put16(unsigned(m_millivolts)); return;
    default: break;
    }

    if (!a) {
        // No target behind the firmware: the request is recorded only.
        return;
    }

    switch (code) {
    case 19: a->setTDI(a, f[0]); break;
    case 20: a->setTMS(a, f[0]); break;
    case 21: a->setTCK(a, f[0]); break;
    case 22: a->cycleTCK(a); break;
    case 23: a->multiCycleTCK(a, int(w0)); break;
    case 24: put8(unsigned(a->getTDO(a))); break;
    case 25: put8(unsigned(a->getRTCK(a))); break;
    case 26: a->setNSRST(a, f[0]); break;
    case 28: a->shiftInIR(a, f[0]); break;
    case 29: a->scan(a, f[0]); break;
    case 31: a->executeInstructionIn(a, le32(f + 1), f[0]); break;
    case 32: a->executeDataIn(a, w0); break;
    case 86: a->executeDataInThumb(a, w0); break;
    case 33: put32(a->executeDataOut(a)); break;
    case 87: put32(a->executeDataOutThumb(a)); break;
    case 34: a->executeFullSpeedInstruction(a, le32(f + 1), f[0]); break;
    case 35: a->setICEBreakerRegister(a, f[0], le32(f + 1)); break;
    case 36: put32(a->getICEBreakerRegister(a, f[0])); break;
    case 37: a->setRegister(a, f[0], le32(f + 1)); break;
    case 38: put32(a->getRegister(a, f[0])); break;
    case 39: {
        // The count is f[1], the same byte from which dataLength() takes the data size; the 16-bit
        // value after it is low byte first.
        const auto w = words(data, f[1]);
        a->setRegisterWords(a, f[0], std::uint32_t(f[2] | f[3] << 8), f[1], w.data());
        break;
    }
    case 40: {
        std::vector<std::uint32_t> w(f[1]);
        a->getRegisterWords(a, f[0], std::uint32_t(f[2] | f[3] << 8), f[1], w.data());
        putWords(w.data(), f[1]);
        break;
    }
    case 41: {
        // The array starts as zeros, so the reply has its full length and defined contents even if
        // the target fills in only part.
        std::uint32_t r[ARMD_REGISTER_ARRAY_WORDS] = {};
        a->enterDebugState(a, r, ARMD_DEBUG_STATE_FIND_OUT);
        putWords(r, ARMD_REGISTER_ARRAY_WORDS);
        break;
    }
    case 42: {
        auto r = words(f, ARMD_REGISTER_ARRAY_WORDS);
        a->exitDebugState(a, r.data(), ARMD_DEBUG_STATE_FIND_OUT);
        break;
    }
    case 43: a->pokeBytes(a, w0, n1, data); break;
    case 44: {
        std::vector<std::uint8_t> b(static_cast<size_t>(n1));
        a->peekBytes(a, w0, n1, b.data());
        putBytes(b.data(), n1);
        break;
    }
    case 45: {
        std::vector<std::uint16_t> h(static_cast<size_t>(n1));
        // Halfwords are put together from bytes, so neither the alignment of the frame nor the
        // host's byte order matters.
        for (int i = 0; i < n1; ++i)
            h[size_t(i)] = std::uint16_t(data[2 * i] | data[2 * i + 1] << 8);
        a->pokeHalfWords(a, w0, n1, h.data());
        break;
    }
    case 46: {
        std::vector<std::uint16_t> h(static_cast<size_t>(n1));
        a->peekHalfWords(a, w0, n1, h.data());
        for (std::uint16_t v : h)
            put16(v);
        break;
    }
    case 47: {
        const auto w = words(data, n1);
        a->pokeWords(a, w0, n1, w.data());
        break;
    }
    case 48: {
        std::vector<std::uint32_t> w(static_cast<size_t>(n1));
        a->peekWords(a, w0, n1, w.data());
        putWords(w.data(), n1);
        break;
    }
    case 49: a->wordAlignedPokeBytes(a, w0, n1, data, 0); break;
    case 50: {
        std::vector<std::uint8_t> b(static_cast<size_t>(n1));
        a->wordAlignedPeekBytes(a, w0, n1, b.data(), 0);
        putBytes(b.data(), n1);
        break;
    }
    case 51: put32(std::uint32_t(a->wordAlignedVerifyBytes(a, w0, n1, data, 0))); break;
    case 52: case 53: case 61: case 62: {
        const int n = bounded(int(w0));
        const auto w = words(data, n);
        // 52 and 61 send back the call's result; 53 and 62 are silent, and a host that waited for
        // an answer to them would get none.
        if (code == 52)
            put32(std::uint32_t(a->commWriteWords(a, n, w.data())));
        else if (code == 53)
            a->commWriteWordsNoSync(a, n, w.data());
        else if (code == 61)
            put32(std::uint32_t(a->XScale_commWriteWords(a, n, w.data())));
        else
            a->XScale_commWriteWordsHighSpeed(a, n, w.data());
        break;
    }
    case 54: case 60: {
        const int n = bounded(int(w0));
        std::vector<std::uint32_t> w(static_cast<size_t>(n));
        // The result is held between 0 and n, so the count sent equals the number of words that
        // follow and a negative result sends none.
        const int got = std::clamp(code == 54 ? a->commReadWords(a, n, w.data())
                                              : a->XScale_commReadWords(a, n, w.data()),
                                   0, n);
        put32(std::uint32_t(got));
        putWords(w.data(), got);
        break;
    }
    case 56: a->XScale_shiftInIR(a, f[0]); break;
    // Two flags share the first byte: a value of 2 passes 0 and then 1.
    case 57: a->XScale_setSELSCSR(a, f[0] & 1, (f[0] >> 1) & 1, le32(f + 1)); break;
    case 58: {
        const auto w = words(data, 8 * n1);
        a->XScale_loadMiniICache(a, w0, w.data(), std::uint32_t(n1));
        break;
    }
    case 59: a->XScale_invalidateMiniICacheLines(a, w0, w1); break;
    case 64: case 81: case 88: {
        // Three generations of one request. 64 has no flags and one-byte lengths, 81 puts a flags
        // byte first, and 88 also widens the lengths to 16 bits, which moves the data from offset
        // 7 to 9.
        int bits, count, inBytes, outBytes;
        u32 flags = 0;
        if (code == 64)
            bits = i16(f), count = i16(f + 2), inBytes = f[4], outBytes = f[5];
        else if (code == 81)
            flags = f[0], bits = i16(f + 1), count = i16(f + 3), inBytes = f[5], outBytes = f[6];
        else
            flags = f[0], bits = i16(f + 1), count = i16(f + 3), inBytes = i16(f + 5),
            outBytes = i16(f + 7);
        // The buffers follow the shift as well as the announced lengths: 3 scans of 10 bits are 30
        // bits and need 4 bytes, even if the host announced 1. The missing input bytes are then 0.
        const int need = bounded((static_cast<long long>(std::max(bits, 0)) * std::max(count, 0) + 7) / 8);
        std::vector<std::uint8_t> in(size_t(std::max(need, inBytes)), 0), out(size_t(std::max(need, outBytes)), 0);
        std::copy(data, data + inBytes, in.begin());
        // A length of 0 becomes a null pointer, which is how the shift entries are told that there
        // is no input or no output.
        const std::uint8_t *inp = inBytes ? in.data() : nullptr;
        std::uint8_t *outp = outBytes ? out.data() : nullptr;
        if (code == 64)
            a->shiftInOutDR(a, bits, count, inp, outp);
        else if (code == 81)
            a->shiftInOut(a, bits, count, inp, outp, int(flags));
        else
            a->shiftInOut2(a, bits, count, inp, outp, flags);
        // The reply has the length the host announced, not the length of the shift.
        putBytes(out.data(), outBytes);
        break;
    }
    case 66: put32(std::uint32_t(a->ADIv5_setRegister(a, w0, w1))); break;
    case 67: {
        std::uint32_t v = 0;
        put32(std::uint32_t(a->ADIv5_getRegister(a, w0, w1, &v)));
        // With bit 1 of the second word set and after(2, 13) true, only the result goes back.
        // Otherwise the value follows it, so the reply is 4 or 8 bytes long.
        if (!(after(2, 13) && (w1 & 2)))
            put32(v);
        break;
    }
    case 69: put32(std::uint32_t(a->ADIv5_pokeBytes(a, w0, n1, data))); break;
    case 70: case 72: case 74: {
        const int size = code == 70 ? 1 : code == 72 ? 2 : 4;
        std::vector<std::uint8_t> b(size_t(n1) * size_t(size));
        int got;
        if (code == 70)
            got = a->ADIv5_peekBytes(a, w0, n1, b.data());
        else if (code == 72)
            got = a->ADIv5_peekHalfWords(a, w0, n1, reinterpret_cast<std::uint16_t *>(b.data()));
        else
            got = a->ADIv5_peekWords(a, w0, n1, reinterpret_cast<std::uint32_t *>(b.data()));
        put32(std::uint32_t(got));
        // The result goes first and also limits the items sent: a result of 2 for 5 requested
        // sends two, and a negative one sends no items.
        for (int i = 0; i < std::min(got, n1); ++i) {
            std::uint32_t v = 0;
            std::memcpy(&v, b.data() + i * size, size_t(size)); // host order (little-endian)
            for (int k = 0; k < size; ++k)
                put8((v >> (8 * k)) & 0xFF);
        }
        break;
    }
    case 71: {
        std::vector<std::uint16_t> h(static_cast<size_t>(n1));
        for (int i = 0; i < n1; ++i)
            h[size_t(i)] = std::uint16_t(data[2 * i] | data[2 * i + 1] << 8);
        put32(std::uint32_t(a->ADIv5_pokeHalfWords(a, w0, n1, h.data())));
        break;
    }
    case 73: case 93: {
        const auto w = words(data, n1);
        put32(std::uint32_t(code == 73 ? a->ADIv5_pokeWords(a, w0, n1, w.data())
                                       : a->ADIv5_verifyWords(a, w0, n1, w.data())));
        break;
    }
    case 75: {
        std::uint32_t r[ARMD_CM_REGISTER_ARRAY_WORDS] = {};
        // The result comes before the registers, and all of them follow even if it reports a
        // failure.
        put32(std::uint32_t(a->ADIv5_enterDebugState(a, r)));
        putWords(r, ARMD_CM_REGISTER_ARRAY_WORDS);
        break;
    }
    case 76: {
        auto r = words(f + 1, ARMD_CM_REGISTER_ARRAY_WORDS);
        put32(std::uint32_t(a->ADIv5_exitDebugState(a, r.data(), f[0])));
        break;
    }
    case 78: {
        // The count sits at offset 6, after a 4-byte word and two single bytes.
        const int n = bounded(i32(f + 6));
        const auto w = words(data, n);
        a->setARMDIDebugRegister(a, w0, f[4], f[5], w.data(), n);
        break;
    }
    case 79: {
        const int n = bounded(i32(f + 6));
        std::vector<std::uint32_t> w(static_cast<size_t>(n));
        a->getARMDIDebugRegister(a, w0, f[4], f[5], w.data(), n);
        putWords(w.data(), n);
        break;
    }
    case 82: a->runTestIdle(a); break;
    case 90: put32(std::uint32_t(a->ADIv5_enableSWD(a, int(w0)))); break;
    case 91: a->ADIv5_resetDP(a); break;
    case 92: a->ADIv5_setAPnotDP(a, int(w0)); break;
    case 94: a->setNTRST(a, f[0]); break;
    case 95: {
        std::uint32_t v = 0;
        const int result = a->ADIv5_getCoreRegister(a, w0, &v);
        // Here the value precedes the result, the reverse of request 67.
        put32(v);
        put32(std::uint32_t(result));
        break;
    }
    case 96: put32(std::uint32_t(a->ADIv5_setCoreRegister(a, w0, w1))); break;
    case 97: {
        std::vector<std::uint32_t> w(static_cast<size_t>(n1));
        const int result = a->ADIv5_getRegister2(a, w0, n1, w.data());
        // All n1 words are sent whatever the result, which comes last; the host can rely on a
        // reply of 4 * n1 + 4 bytes.
        putWords(w.data(), n1);
        put32(std::uint32_t(result));
        break;
    }
    case 98: {
        const auto w = words(data, n1);
        put32(std::uint32_t(a->ADIv5_setRegister2(a, w0, n1, w.data())));
        break;
    }
    // A code that knows() accepts but that has no case ends up here, and so appears in both
    // records.
    default: m_unknown.push_back(code);
    }
}

int RemoteFirmwareLink::write(const unsigned char *buffer, int length)
{
    if (m_throwOnWrite)
        throw HException("emulated link failure");
    // A limit of 0 or more imitates a link that accepts only part of a write. With a limit of 3
    // and 5 bytes offered, the firmware sees 3 and the caller gets 3, while m_writes keeps all 5.
    const int n = m_writeTakes >= 0 ? std::min(length, m_writeTakes) : length;
    m_writes.emplace_back(buffer, buffer + length);
    m_firmware->feed(buffer, n);
    return n;
}

int RemoteFirmwareLink::read(unsigned char *buffer, int length)
{
    // The requested length is recorded, not the number of bytes delivered, which can be smaller or
    // 0.
    m_reads.push_back(length);
    return m_firmware->take(buffer, length);
}

int RemoteFirmwareUsb::bulkOut(int, const unsigned char *data, int count)
{
    m_firmware->feed(data, count);
    return count;
}

int RemoteFirmwareUsb::bulkIn(int, unsigned char *buffer, int max, int)
{
    // An empty queue is reported as a negative error, not as a transfer of 0 bytes.
    if (m_firmware->pending() == 0)
        return -110;
    return m_firmware->take(buffer, max);
}

int RemoteFirmwareFtdi::bulkOut(int endpoint, const unsigned char *data, int count)
{
    // The chip model handles the transfer first and its return value is passed on. The firmware
    // then consumes the same bytes, and its whole reply moves at once into the chip's queue, where
    // reads find it.
    const int n = FtdiChip::bulkOut(endpoint, data, count);
    m_firmware->feed(data, count);
    std::vector<std::uint8_t> reply(size_t(m_firmware->pending()));
    m_firmware->take(reply.data(), int(reply.size()));
    // Endpoints 2, 4, 6 and 8 map to channels 0, 1, 2 and 3; others are clamped into that range.
    queue(std::clamp((endpoint - 2) / 2, 0, 3), reply);
    return n;
}
