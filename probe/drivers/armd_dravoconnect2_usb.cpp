#include "probe/drivers/armd_dravoconnect2_usb.h"

#include "foundation/HException.h"
#include "probe/bootloader/DravoConnectBootloader.h"
#include "probe/usb/UsbDravoConnectDataLink.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

unsigned short g_info[4];
unsigned char g_highSpeedBuffer[16384];
_armd_t g_defaults; // the generic entries, for requests larger than one packet can carry
bool g_defaultsReady = false;

UsbDravoConnectDataLink *link(_armd_t *a) { return static_cast<UsbDravoConnectDataLink *>(a->link); }

struct Packet {
    unsigned char b[64] = {};
    explicit Packet(u8 code) { b[0] = code; }
    void count(int n) // bytes 1-2
    {
        b[1] = static_cast<unsigned char>(n >> 8);
        b[2] = static_cast<unsigned char>(n);
    }
    void word(int at, u32 v)
    {
        b[at] = static_cast<unsigned char>(v >> 24);
        b[at + 1] = static_cast<unsigned char>(v >> 16);
        b[at + 2] = static_cast<unsigned char>(v >> 8);
        b[at + 3] = static_cast<unsigned char>(v);
    }
    void half(int at, u32 v)
    {
        b[at] = static_cast<unsigned char>(v >> 8);
        b[at + 1] = static_cast<unsigned char>(v);
    }
};

u32 be32(const unsigned char *p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3]; }
u16 be16(const unsigned char *p) { return static_cast<u16>(p[0] << 8 | p[1]); }
int rounded(int n) { return (n + 63) / 64 * 64; }

void send(_armd_t *a, const Packet &p) { link(a)->write(p.b, 64); }

// The data phase: the bytes padded to a multiple of 64, in one transfer.
void sendData(_armd_t *a, const unsigned char *data, int n)
{
    std::vector<unsigned char> padded(size_t(rounded(n)), 0);
    std::memcpy(padded.data(), data, size_t(n));
    link(a)->write(padded.data(), int(padded.size()));
}

// A reply of exactly n bytes; a short one would leave stale bytes in the caller's buffer, so
// it is a failed read.
void receive(_armd_t *a, unsigned char *buffer, int n)
{
    if (link(a)->read(buffer, n) < n)
        throw HException("read operation failed");
}

u32 request32(_armd_t *a, const Packet &p)
{
    send(a, p);
    unsigned char reply[64];
    receive(a, reply, 64);
    return be32(reply);
}

void setPin(_armd_t *a, int byte, int level)
{
    Packet p(DC2_SET_PINS);
    for (int i = 3; i <= 8; ++i)
        p.b[i] = 0xFF;
    p.b[byte] = level ? 1 : 0;
    send(a, p);
}

int getPin(_armd_t *a, int byte)
{
    Packet p(DC2_GET_PINS);
    p.b[byte] = 1;
    send(a, p);
    unsigned char reply[64];
    receive(a, reply, 64);
    return reply[byte];
}

void targetState(_armd_t *a, int state1, int state0)
{
    Packet p(DC2_TARGET_STATE);
    p.b[3] = static_cast<unsigned char>(state1);
    p.b[4] = static_cast<unsigned char>(state0);
    p.b[5] = p.b[6] = 0xFF;
    send(a, p);
}

int open(_armd_t *a, void *device, _armd_params_t *params, char *identification)
{
    a->params = *params;
    a->state = 0;
    UsbDravoConnectDataLink *l = UsbDravoConnectDataLink::mkUsbDravoConnectDataLink(
        *static_cast<const USBDevice *>(device), false, false);
    a->link = l;
    try {
        DravoConnectBootloader loader;
        DravoConnectBootloader::Info info{};
        loader.getInfo(*l, info);
        std::copy(info.value, info.value + 4, g_info);
        if (identification) {
            for (int i = 0; i < 4; ++i) {
                identification[2 * i] = char(g_info[i] >> 8);
                identification[2 * i + 1] = char(g_info[i]);
            }
        }
        Packet flags(DC2_FLAGS);
        flags.word(4, params->flags);
        send(a, flags);
        targetState(a, 0, 1);
    } catch (...) {
        delete l;
        a->link = nullptr;
        throw;
    }
    return 1;
}

int close(_armd_t *a)
{
    if (a->link) {
        try {
            targetState(a, 0, 0);
        } catch (const HException &) {
        }
        delete link(a);
        a->link = nullptr;
    }
    return 1;
}

const char *getInterfaceVersion(_armd_t *, u32 *major, u32 *minor)
{
    if (major)
        *major = g_info[1];
    if (minor)
        *minor = g_info[2];
    return "";
}

void setTargetState(_armd_t *a, int state)
{
    if (state == 0 || state == 1)
        targetState(a, state == 1, state == 0);
}

void multiCycleTCK(_armd_t *a, int count)
{
    // One packet carries at most 65,535 cycles.
    while (count > 0) {
        const int n = std::min(count, 0xFFFF);
        Packet p(DC2_CYCLE_TCK);
        p.count(n);
        send(a, p);
        count -= n;
    }
}

void byteCommand(_armd_t *a, u8 code, u8 value)
{
    Packet p(code);
    p.b[3] = value;
    send(a, p);
}

void setICE(_armd_t *a, int reg, u32 value)
{
    Packet p(DC2_SET_ICE);
    p.b[3] = static_cast<unsigned char>(reg);
    p.word(4, value);
    send(a, p);
}

u32 getICE(_armd_t *a, int reg)
{
    Packet p(DC2_GET_ICE);
    p.b[3] = static_cast<unsigned char>(reg);
    return request32(a, p);
}

void setRegister(_armd_t *a, int reg, u32 value)
{
    Packet p(DC2_SET_REGISTER);
    p.b[3] = static_cast<unsigned char>(reg);
    p.word(4, value);
    send(a, p);
}

u32 getRegister(_armd_t *a, int reg)
{
    Packet p(DC2_GET_REGISTER);
    p.b[3] = static_cast<unsigned char>(reg);
    return request32(a, p);
}

void setRegisterWords(_armd_t *a, int base, u32 mask, int count, const u32 *values)
{
    if (count > 14 || count < 0) {
        g_defaults.setRegisterWords(a, base, mask, count, values);
        return;
    }
    Packet p(DC2_SET_REGISTER_WORDS);
    p.b[3] = static_cast<unsigned char>(base);
    p.b[4] = static_cast<unsigned char>(count);
    p.half(6, mask);
    for (int i = 0; i < count; ++i)
        p.word(8 + 4 * i, values[i]);
    send(a, p);
}

void getRegisterWords(_armd_t *a, int base, u32 mask, int count, u32 *values)
{
    if (count > 16 || count < 0) {
        g_defaults.getRegisterWords(a, base, mask, count, values);
        return;
    }
    Packet p(DC2_GET_REGISTER_WORDS);
    p.b[3] = static_cast<unsigned char>(base);
    p.b[4] = static_cast<unsigned char>(count);
    p.half(6, mask);
    send(a, p);
    unsigned char reply[64];
    receive(a, reply, 64);
    for (int i = 0; i < count; ++i)
        values[i] = be32(reply + 4 * i);
}

// Memory in commands of at most `limit` elements of `size` bytes, each at the address the
// previous ones reached.
template <typename Each>
void split(int count, int limit, Each each)
{
    for (int done = 0; done < count;) {
        const int n = std::min(limit, count - done);
        each(done, n);
        done += n;
    }
}

Packet memoryPacket(u8 code, int n, u32 address)
{
    Packet p(code);
    p.count(n);
    p.word(4, address);
    return p;
}

void pokeBytes(_armd_t *a, u32 address, int count, const u8 *data)
{
    split(count, 16384, [&](int done, int n) {
        send(a, memoryPacket(DC2_POKE_BYTES, n, address + u32(done)));
        sendData(a, data + done, n);
    });
}

void peekBytes(_armd_t *a, u32 address, int count, u8 *data)
{
    split(count, 16384, [&](int done, int n) {
        send(a, memoryPacket(DC2_PEEK_BYTES, n, address + u32(done)));
        std::vector<unsigned char> reply(size_t(rounded(n)));
        receive(a, reply.data(), int(reply.size()));
        std::memcpy(data + done, reply.data(), size_t(n));
    });
}

void pokeHalfWords(_armd_t *a, u32 address, int count, const u16 *data)
{
    split(count, 8192, [&](int done, int n) {
        send(a, memoryPacket(DC2_POKE_HALFWORDS, n, address + u32(2 * done)));
        std::vector<unsigned char> bytes(size_t(2 * n));
        for (int i = 0; i < n; ++i) {
            bytes[size_t(2 * i)] = static_cast<unsigned char>(data[done + i] >> 8);
            bytes[size_t(2 * i + 1)] = static_cast<unsigned char>(data[done + i]);
        }
        sendData(a, bytes.data(), 2 * n);
    });
}

void peekHalfWords(_armd_t *a, u32 address, int count, u16 *data)
{
    split(count, 8192, [&](int done, int n) {
        send(a, memoryPacket(DC2_PEEK_HALFWORDS, n, address + u32(2 * done)));
        std::vector<unsigned char> reply(size_t(rounded(2 * n)));
        receive(a, reply.data(), int(reply.size()));
        for (int i = 0; i < n; ++i)
            data[done + i] = be16(reply.data() + 2 * i);
    });
}

void pokeWords(_armd_t *a, u32 address, int count, const u32 *data)
{
    split(count, 4096, [&](int done, int n) {
        send(a, memoryPacket(DC2_POKE_WORDS, n, address + u32(4 * done)));
        std::vector<unsigned char> bytes(size_t(4 * n));
        for (int i = 0; i < n; ++i) {
            Packet w(0);
            w.word(0, data[done + i]);
            std::memcpy(bytes.data() + 4 * i, w.b, 4);
        }
        sendData(a, bytes.data(), 4 * n);
    });
}

void peekWords(_armd_t *a, u32 address, int count, u32 *data)
{
    split(count, 4096, [&](int done, int n) {
        send(a, memoryPacket(DC2_PEEK_WORDS, n, address + u32(4 * done)));
        std::vector<unsigned char> reply(size_t(rounded(4 * n)));
        receive(a, reply.data(), int(reply.size()));
        for (int i = 0; i < n; ++i)
            data[done + i] = be32(reply.data() + 4 * i);
    });
}

// Host bytes b0 b1 b2 b3 travel as b3 b2 b1 b0 unless the byte-order flag is set.
void order(unsigned char *bytes, int n, int asIs)
{
    if (asIs)
        return;
    for (int i = 0; i + 4 <= n; i += 4) {
        std::swap(bytes[i], bytes[i + 3]);
        std::swap(bytes[i + 1], bytes[i + 2]);
    }
}

void wordAlignedPokeBytes(_armd_t *a, u32 address, int count, const u8 *data, int asIs)
{
    count &= ~3;
    split(count, 16384, [&](int done, int n) {
        Packet p = memoryPacket(DC2_WA_POKE_BYTES, n, address + u32(done));
        send(a, p);
        std::vector<unsigned char> bytes(data + done, data + done + n);
        order(bytes.data(), n, asIs);
        sendData(a, bytes.data(), n);
    });
}

void wordAlignedPeekBytes(_armd_t *a, u32 address, int count, u8 *data, int asIs)
{
    split(count, 16384, [&](int done, int n) {
        send(a, memoryPacket(DC2_WA_PEEK_BYTES, n, address + u32(done)));
        std::vector<unsigned char> reply(size_t(rounded(n)));
        receive(a, reply.data(), int(reply.size()));
        order(reply.data(), n & ~3, asIs);
        std::memcpy(data + done, reply.data(), size_t(n));
    });
}

int wordAlignedVerifyBytes(_armd_t *a, u32 address, int count, const u8 *expected, int asIs)
{
    count &= ~3;
    for (int done = 0; done < count;) {
        const int n = std::min(16384, count - done);
        send(a, memoryPacket(DC2_WA_VERIFY_BYTES, n, address + u32(done)));
        std::vector<unsigned char> bytes(expected + done, expected + done + n);
        order(bytes.data(), n, asIs);
        sendData(a, bytes.data(), n);
        unsigned char reply[64];
        receive(a, reply, 64);
        if (be32(reply) == 0)
            return 0;
        done += n;
    }
    return 1;
}

std::vector<unsigned char> wordBytes(const u32 *words, int n)
{
    std::vector<unsigned char> bytes(size_t(4 * n));
    for (int i = 0; i < n; ++i) {
        Packet w(0);
        w.word(0, words[i]);
        std::memcpy(bytes.data() + 4 * i, w.b, 4);
    }
    return bytes;
}

int commWrite(_armd_t *a, u8 code, int count, const u32 *words)
{
    int total = 0;
    for (int done = 0; done < count;) {
        const int n = std::min(4096, count - done);
        Packet p(code);
        p.count(n);
        send(a, p);
        const std::vector<unsigned char> bytes = wordBytes(words + done, n);
        sendData(a, bytes.data(), 4 * n);
        unsigned char reply[64];
        receive(a, reply, 64);
        const int written = int(static_cast<std::int32_t>(be32(reply)));
        total += std::clamp(written, 0, n);
        if (written < n)
            break;
        done += n;
    }
    return total;
}

int commRead(_armd_t *a, u8 code, int count, u32 *words)
{
    int total = 0;
    for (int done = 0; done < count;) {
        const int n = std::min(4096, count - done);
        Packet p(code);
        p.count(n);
        send(a, p);
        const int data = rounded(4 * n);
        std::vector<unsigned char> reply(size_t(data + 64));
        receive(a, reply.data(), int(reply.size()));
        const int notRead = static_cast<std::int16_t>(be16(reply.data() + data));
        const int got = std::clamp(n - notRead, 0, n);
        for (int i = 0; i < got; ++i)
            words[done + i] = be32(reply.data() + 4 * i);
        total += got;
        if (got < n)
            break;
        done += n;
    }
    return total;
}

int commWriteWords(_armd_t *a, int count, const u32 *words) { return commWrite(a, DC2_COMM_WRITE, count, words); }
int commReadWords(_armd_t *a, int count, u32 *words) { return commRead(a, DC2_COMM_READ, count, words); }
int xscaleCommWrite(_armd_t *a, int count, const u32 *words) { return commWrite(a, DC2_XSCALE_COMM_WRITE, count, words); }
int xscaleCommRead(_armd_t *a, int count, u32 *words) { return commRead(a, DC2_XSCALE_COMM_READ, count, words); }

int commWriteWordsNoSync(_armd_t *a, int count, const u32 *words)
{
    split(count, 4096, [&](int done, int n) {
        Packet p(DC2_COMM_WRITE_NOSYNC);
        p.count(n);
        send(a, p);
        const std::vector<unsigned char> bytes = wordBytes(words + done, n);
        sendData(a, bytes.data(), 4 * n);
    });
    return count;
}

void xscaleSetSELDCSR(_armd_t *a, int holdReset, int externalBreak, u32 dcsr)
{
    Packet p(DC2_XSCALE_SET_SELDCSR);
    p.b[3] = static_cast<unsigned char>(holdReset);
    p.b[4] = static_cast<unsigned char>(externalBreak);
    p.word(8, dcsr);
    send(a, p);
}

void xscaleLoadMiniICache(_armd_t *a, u32 address, const u32 *words, u32 lines)
{
    split(int(lines), 64, [&](int done, int n) {
        send(a, memoryPacket(DC2_XSCALE_LOAD_MINI_ICACHE, n, address + u32(32 * done)));
        const std::vector<unsigned char> bytes = wordBytes(words + 8 * done, 8 * n);
        sendData(a, bytes.data(), 32 * n);
    });
}

void xscaleCommWriteHighSpeed(_armd_t *a, int count, const u32 *words)
{
    split(count, 4096, [&](int done, int n) {
        Packet p(DC2_XSCALE_COMM_WRITE_HIGH_SPEED);
        p.count(n);
        p.b[3] = done + n == count ? 1 : 0;
        send(a, p);
        for (int i = 0; i < n; ++i) {
            Packet w(0);
            w.word(0, words[done + i]);
            std::memcpy(g_highSpeedBuffer + 4 * i, w.b, 4);
        }
        sendData(a, g_highSpeedBuffer, 4 * n);
    });
}

} // namespace

const unsigned short *ARMD_DravoConnect2Info() { return g_info; }

void ARMDDravoConnect_sampleLevels(_armd_t *a, unsigned short *first, unsigned short *second,
                                   unsigned short *third)
{
    send(a, Packet(DC2_SAMPLE_LEVELS));
    unsigned char reply[64];
    receive(a, reply, 64);
    *first = be16(reply);
    *second = be16(reply + 2);
    *third = be16(reply + 4);
}

_armd_t *ARMD_initDravoConnect2USBDriver(_armd_t *a)
{
    if (!g_defaultsReady) {
        std::memset(&g_defaults, 0, sizeof g_defaults);
        ARMD_init(&g_defaults);
        g_defaultsReady = true;
    }
    ARMD_init(a);
    a->open = open;
    a->close = close;
    a->getInterfaceVersion = getInterfaceVersion;
    a->setTargetState = setTargetState;
    a->setTMS = [](_armd_t *h, int level) { setPin(h, 3, level); };
    a->setTCK = [](_armd_t *h, int level) { setPin(h, 4, level); };
    a->setTDI = [](_armd_t *h, int level) { setPin(h, 5, level); };
    a->setNSRST = [](_armd_t *h, int level) { setPin(h, 7, level); };
    a->getTDO = [](_armd_t *h) { return getPin(h, 3); };
    a->getRTCK = [](_armd_t *h) { return getPin(h, 4); };
    a->cycleTCK = [](_armd_t *h) { multiCycleTCK(h, 1); };
    a->multiCycleTCK = multiCycleTCK;
    a->scan = [](_armd_t *h, u8 chain) { byteCommand(h, DC2_SCAN, chain); };
    a->shiftInIR = [](_armd_t *h, u8 ir) { byteCommand(h, DC2_SHIFT_IN_IR, ir); };
    a->shiftOutDR32 = [](_armd_t *h) { return request32(h, Packet(DC2_SHIFT_OUT_DR32)); };
    a->executeInstructionIn = [](_armd_t *h, u32 instruction, int flag) {
        Packet p(DC2_INSTRUCTION_IN);
        p.b[3] = static_cast<unsigned char>(flag);
        p.word(4, instruction);
        send(h, p);
    };
    a->executeFullSpeedInstruction = [](_armd_t *h, u32 instruction, int flag) {
        Packet p(DC2_FULL_SPEED);
        p.b[3] = flag ? 1 : 0;
        p.word(4, instruction);
        send(h, p);
    };
    a->executeDataOut = [](_armd_t *h) { return request32(h, Packet(DC2_DATA_OUT)); };
    a->executeDataIn = [](_armd_t *h, u32 data) {
        Packet p(DC2_DATA_IN);
        p.word(4, data);
        send(h, p);
    };
    a->setICEBreakerRegister = setICE;
    a->getICEBreakerRegister = getICE;
    a->setRegister = setRegister;
    a->getRegister = getRegister;
    a->setRegisterWords = setRegisterWords;
    a->getRegisterWords = getRegisterWords;
    a->pokeBytes = pokeBytes;
    a->peekBytes = peekBytes;
    a->pokeHalfWords = pokeHalfWords;
    a->peekHalfWords = peekHalfWords;
    a->pokeWords = pokeWords;
    a->peekWords = peekWords;
    a->wordAlignedPokeBytes = wordAlignedPokeBytes;
    a->wordAlignedPeekBytes = wordAlignedPeekBytes;
    a->wordAlignedVerifyBytes = wordAlignedVerifyBytes;
    a->commWriteWords = commWriteWords;
    a->commWriteWordsNoSync = commWriteWordsNoSync;
    a->commReadWords = commReadWords;
    a->XScale_shiftInIR = [](_armd_t *h, u8 ir) { byteCommand(h, DC2_XSCALE_SHIFT_IN_IR, ir); };
    a->XScale_setSELSCSR = xscaleSetSELDCSR;
    a->XScale_loadMiniICache = xscaleLoadMiniICache;
    a->XScale_commReadWords = xscaleCommRead;
    a->XScale_commWriteWords = xscaleCommWrite;
    a->XScale_commWriteWordsHighSpeed = xscaleCommWriteHighSpeed;
    return a;
}
