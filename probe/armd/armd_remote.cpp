/*
 * Drives a JTAG adapter over a data link by turning calls on the handle's entries into
 * little-endian byte requests and decoding the replies. ARMD_initRemoteDriver fills the handle
 * with the functions of the unnamed namespace; these build a Frame, send it through
 * ARMD_REMOTE_write and fetch any answer through ARMD_REMOTE_read, which throw when the link moves
 * fewer bytes than asked. Requests and replies carry no sequence marks, so each function must read
 * exactly the bytes its request produces, or the next reply is misread. Many entries first compare
 * the cached firmware version and fall back to an older request, to other handle entries or to the
 * default driver. The handle owns its link: closing it or failing to open deletes the link.
 */
#include "probe/armd/armd_remote.h"

#include "probe/armd/armd_private.h"

#include "expr/links/HDataLink.h"
#include "expr/links/HDataLinkLoader.h"
#include "foundation/HException.h"
#include "probe/usb/USBDevice.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const char kWriteTimedOut[] = "hardware error: target JTAG adapter data link write timed out";
const char kReadTimedOut[] = "hardware error: target JTAG adapter data link read timed out";
const char kTooMuchData[] = "hardware error: target JTAG adapter sent more data than requested";
const char kNotOpen[] = "hardware error: target JTAG adapter is not connected";
const char kScanTooLong[] = "ARMD_shiftInOut scan too long";

// The adapter's firmware version and name, asked once per process through the loader
// protocol (the adapters answer its information request).
struct VersionCache {
    // Shared by all handles of the process; stays true until ARMD_initRemoteDriver resets the
    // cache.
    bool known = false;
    u32 major = 0, minor = 0;
    // Holds 40 characters and a terminating zero.
    char name[41] = {};
} g_version;

// The defaults, for the entries that older firmware leaves to them.
_armd_t g_defaults;

// The handle stores the link untyped. Every request passes through here, so using a closed handle
// raises an exception instead of dereferencing null.
HDataLink *link(_armd_t *a)
{
    if (!a->link)
        throw HException(kNotOpen);
    return static_cast<HDataLink *>(a->link);
}

// Clearing the pointer makes later calls fail in link() and lets a second close return 0 instead
// of deleting twice.
void freeLink(_armd_t *a)
{
    delete static_cast<HDataLink *>(a->link);
    a->link = nullptr;
}

// Runs a loader exchange on the same link the first time, so it must not be called between a
// request and its reply. Callers compare versions before they send anything.
void ensureVersion(_armd_t *a)
{
    if (g_version.known)
        return;
    _loader_info_t info;
    HDataLinkLoader::getLoaderInfo(link(a), &info);
    g_version.major = info.majorVersion;
    g_version.minor = info.minorVersion;
    std::memset(g_version.name, 0, sizeof g_version.name);
    // At most 40 bytes are copied into the zeroed 41, so the name ends in a zero even if the
    // adapter's field has none.
    std::memcpy(g_version.name, info.name, strnlen(info.name, 40));
    // Set last: if the query throws, the version stays unknown and the next call asks again.
    g_version.known = true;
}

// The firmware is after m.n (asks the adapter the first time).
bool after(_armd_t *a, u32 m, u32 n)
{
    ensureVersion(a);
    return ARMD_REMOTE_versionAfter(g_version.major, g_version.minor, m, n);
}
// The firmware is m.n or later.
bool from(_armd_t *a, u32 m, u32 n) { return n == 0 ? after(a, m - 1, ~0u) : after(a, m, n - 1); }

// One request: the code, its fields and, for codes sent as one frame, its data.
class Frame
{
public:
    explicit Frame(u8 code) { m_bytes.push_back(code); }
    // Keeps only the low 8 bits, so callers must check wider values first, as checkRegisterCount
    // does: 256 would travel as 0.
    Frame &u8v(u32 v)
    {
        m_bytes.push_back(u8(v));
        return *this;
    }
    // Low byte first: 0x1234 travels as 34 12. Higher bits are dropped.
    Frame &u16v(u32 v)
    {
        m_bytes.push_back(u8(v));
        m_bytes.push_back(u8(v >> 8));
        return *this;
    }
    // Low byte first whatever the host's byte order: 0x12345678 travels as 78 56 34 12.
    Frame &u32v(u32 v)
    {
        for (int i = 0; i < 32; i += 8)
            m_bytes.push_back(u8(v >> i));
        return *this;
    }
    // A null pointer adds nothing, so the length field sent before it must be 0 as well;
    // streamBytes gives 0 for a null buffer.
    Frame &bytes(const u8 *p, int n)
    {
        if (p && n > 0)
            m_bytes.insert(m_bytes.end(), p, p + n);
        return *this;
    }
    Frame &words(const u32 *p, int n)
    {
        for (int i = 0; i < n; ++i)
            u32v(p[i]);
        return *this;
    }
    void send(_armd_t *a) const { ARMD_REMOTE_write(a, m_bytes.data(), int(m_bytes.size())); }

private:
    std::vector<u8> m_bytes;
};

// The data part of a request, written after its fixed part.
void sendWords(_armd_t *a, const u32 *p, int n)
{
    if (n <= 0)
        return;
    std::vector<u8> b(size_t(n) * 4);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 4; ++k)
            b[size_t(4 * i + k)] = u8(p[i] >> (8 * k));
    ARMD_REMOTE_write(a, b.data(), int(b.size()));
}
void sendHalfWords(_armd_t *a, const u16 *p, int n)
{
    if (n <= 0)
        return;
    std::vector<u8> b(size_t(n) * 2);
    for (int i = 0; i < n; ++i)
        b[size_t(2 * i)] = u8(p[i]), b[size_t(2 * i + 1)] = u8(p[i] >> 8);
    ARMD_REMOTE_write(a, b.data(), int(b.size()));
}

// Assembled by shifts, so the result does not depend on the host's byte order or alignment.
u32 readU32(_armd_t *a)
{
    u8 b[4];
    ARMD_REMOTE_read(a, b, 4);
    return u32(b[0]) | u32(b[1]) << 8 | u32(b[2]) << 16 | u32(b[3]) << 24;
}
int readI32(_armd_t *a) { return int(readU32(a)); }
u8 readU8(_armd_t *a)
{
    u8 b;
    ARMD_REMOTE_read(a, &b, 1);
    return b;
}
// Reads the whole block before storing any word, so a failed read leaves the caller's array
// unchanged. A count of 0 or less reads nothing.
void readWords(_armd_t *a, u32 *p, int n)
{
    if (n <= 0)
        return;
    std::vector<u8> b(size_t(n) * 4);
    ARMD_REMOTE_read(a, b.data(), int(b.size()));
    for (int i = 0; i < n; ++i)
        p[i] = u32(b[size_t(4 * i)]) | u32(b[size_t(4 * i + 1)]) << 8
             | u32(b[size_t(4 * i + 2)]) << 16 | u32(b[size_t(4 * i + 3)]) << 24;
}
void readHalfWords(_armd_t *a, u16 *p, int n)
{
    if (n <= 0)
        return;
    std::vector<u8> b(size_t(n) * 2);
    ARMD_REMOTE_read(a, b.data(), int(b.size()));
    for (int i = 0; i < n; ++i)
        p[i] = u16(b[size_t(2 * i)] | b[size_t(2 * i + 1)] << 8);
}
// A reply count n of at most `asked` elements (a larger one would overrun the caller's buffer).
int checkedCount(int n, int asked)
{
    if (n > asked)
        throw HException(kTooMuchData);
    return n;
}

// Connection and version.

int open(_armd_t *a, void *device, _armd_params_t *params, char *versionText)
{
    return ARMD_REMOTE_open(a, device, params, versionText);
}

// Returns 1 only if the adapter answered the close request. The value of the answer byte is
// ignored; reading it just waits until the request has been handled. The link is deleted on both
// paths, and errors are swallowed, so the handle always ends up without a link.
int close(_armd_t *a)
{
    if (!a->link)
        return 0;
    try {
        Frame(ARMD_RQ_CLOSE).send(a);
        readU8(a);
    } catch (...) {
        freeLink(a);
        return 0;
    }
    freeLink(a);
    return 1;
}

// Firmware up to 2.1 gets no request, and the handle's parameters stay as they were. Otherwise the
// host copy is updated along with the adapter, with the fields in the same order as in the open
// request. There is no reply.
int setParams(_armd_t *a, _armd_params_t *p)
{
    if (!after(a, 2, 1))
        return 0;
    a->params = *p;
    Frame(ARMD_RQ_SET_PARAMS).u32v(p->flags).u32v(p->irBitsAfter).u32v(p->irBitsBefore)
        .u32v(p->drBitsAfter).u32v(p->drBitsBefore).send(a);
    return 1;
}

// Straight through the link: a lost adapter is an answer here, not an error.
int getConnectionState(_armd_t *a)
{
    try {
        // A missing link throws inside the try block and is thus reported as -2, like a short
        // write or read.
        HDataLink *l = link(a);
        const u8 code = ARMD_RQ_GET_CONNECTION_STATE;
        if (l->write(&code, 1) != 1)
            return -2;
        u8 b[4];
        if (l->read(b, 4) != 4)
            return -2;
        return int(u32(b[0]) | u32(b[1]) << 8 | u32(b[2]) << 16 | u32(b[3]) << 24);
    } catch (...) {
        return -2;
    }
}

// The returned name points into the shared cache and must not be freed; a later
// ARMD_initRemoteDriver clears it. Either number pointer may be null.
const char *getInterfaceVersion(_armd_t *a, u32 *major, u32 *minor)
{
    ensureVersion(a);
    if (major)
        *major = g_version.major;
    if (minor)
        *minor = g_version.minor;
    return g_version.name;
}

// Answers -1 without asking the adapter.
int getOperatingVoltage(_armd_t *) { return -1; }
// Gives the same limits that shiftInOut2 and shiftInOut enforce, so a caller that splits its
// streams by this value does not run into the too-long exception there.
int maxShiftInOutBits(_armd_t *a)
{
    return after(a, 2, 9) ? ARMD_REMOTE_SHIFT_IN_OUT2_BITS : ARMD_REMOTE_SHIFT_IN_OUT_BITS;
}

int debugInterfaceSupported(_armd_t *a, armd_debug_interface_t kind)
{
    // Firmware before 2.0 is not asked: the answer is whether the kind lies between these two
    // enumerators, so it depends on the order of the enumeration.
    if (!from(a, 2, 0))
        return kind >= ARMD_DEBUG_INTERFACE_ARM7DI && kind <= ARMD_DEBUG_INTERFACE_XSCALE_7BIT_IR;
    Frame(ARMD_RQ_DEBUG_INTERFACE_SUPPORTED).u32v(u32(kind)).send(a);
    return readI32(a);
}

void claimInterface(_armd_t *a) { Frame(ARMD_RQ_CLAIM_INTERFACE).send(a); }
void releaseInterface(_armd_t *a) { Frame(ARMD_RQ_RELEASE_INTERFACE).send(a); }

// Pins.

void levelRequest(_armd_t *a, u8 code, int level) { Frame(code).u8v(level ? 1 : 0).send(a); }
void setTDI(_armd_t *a, int level) { levelRequest(a, ARMD_RQ_SET_TDI, level); }
void setTMS(_armd_t *a, int level) { levelRequest(a, ARMD_RQ_SET_TMS, level); }
void setTCK(_armd_t *a, int level) { levelRequest(a, ARMD_RQ_SET_TCK, level); }
void setNSRST(_armd_t *a, int level) { levelRequest(a, ARMD_RQ_SET_NSRST, level); }
// With firmware up to 2.12 the call does nothing and reports nothing.
void setNTRST(_armd_t *a, int level)
{
    if (after(a, 2, 12))
        levelRequest(a, ARMD_RQ_SET_NTRST, level);
}
void cycleTCK(_armd_t *a) { Frame(ARMD_RQ_CYCLE_TCK).send(a); }
// One frame of five bytes replaces count separate clock requests. The count is not checked here.
void multiCycleTCK(_armd_t *a, int count) { Frame(ARMD_RQ_MULTI_CYCLE_TCK).u32v(u32(count)).send(a); }
// Costs a round trip, as the reply byte has to come back before the call returns. The byte is
// passed on as it is.
int getTDO(_armd_t *a)
{
    Frame(ARMD_RQ_GET_TDO).send(a);
    return readU8(a);
}
int getRTCK(_armd_t *a)
{
    Frame(ARMD_RQ_GET_RTCK).send(a);
    return readU8(a);
}
void runTestIdle(_armd_t *a)
{
    if (after(a, 2, 4)) {
        Frame(ARMD_RQ_RUN_TEST_IDLE).send(a);
        return;
    }
    // One clock with TMS low takes the TAP from an Update state to Run-Test/Idle, or leaves it
    // there.
    a->setTMS(a, 0);
    a->cycleTCK(a);
}

// JTAG scans.

void shiftInIR(_armd_t *a, u8 instruction) { Frame(ARMD_RQ_SHIFT_IN_IR).u8v(instruction).send(a); }
void scan(_armd_t *a, u8 chain) { Frame(ARMD_RQ_SCAN).u8v(chain).send(a); }

// Total bits of a bit-stream call, or 0 when there is nothing to shift.
long long streamBits(int bits, int count)
{
    return bits > 0 && count > 0 ? static_cast<long long>(bits) * count : 0;
}
// Rounds up to whole bytes, so 37 bits take 5. A direction without a buffer has length 0, which
// tells the adapter to expect or return nothing.
int streamBytes(long long bits, const void *buffer) { return buffer ? int((bits + 7) / 8) : 0; }

void shiftInOut2(_armd_t *a, int bits, int count, const u8 *in, u8 *out, u32 flags)
{
    // The older request has no way to end in Pause, so flag 2 is refused here rather than ignored.
    if (!after(a, 2, 9)) {
        if (flags & 2)
            throw HException("ARMD_shiftInOut2 function not supported");
        a->shiftInOut(a, bits, count, in, out, int(flags & 1));
        return;
    }
    const long long total = streamBits(bits, count);
    if (total == 0)
        return;
    // Checked before anything is sent, so an oversized call leaves the link idle and usable.
    if (total > ARMD_REMOTE_SHIFT_IN_OUT2_BITS)
        throw HException(kScanTooLong);
    const int inBytes = streamBytes(total, in), outBytes = streamBytes(total, out);
    Frame(ARMD_RQ_SHIFT_IN_OUT2).u8v(flags).u16v(u32(bits)).u16v(u32(count)).u16v(u32(inBytes))
        .u16v(u32(outBytes)).bytes(in, inBytes).send(a);
    // With no output buffer outBytes is 0 and the read returns without touching the link.
    ARMD_REMOTE_read(a, out, outBytes);
}

void shiftInOut(_armd_t *a, int bits, int count, const u8 *in, u8 *out, int ir)
{
    // This and shiftInOut2 pass calls to each other, but on opposite outcomes of the same 2.9
    // test. Both must keep the same version, or the calls would never end.
    if (after(a, 2, 9)) {
        a->shiftInOut2(a, bits, count, in, out, ir ? 1u : 0u);
        return;
    }
    if (!from(a, 2, 2))
        throw HException("ARMD_shiftInOut function not supported");
    const long long total = streamBits(bits, count);
    if (total == 0)
        return;
    if (total > ARMD_REMOTE_SHIFT_IN_OUT_BITS)
        throw HException(kScanTooLong);
    const int inBytes = streamBytes(total, in), outBytes = streamBytes(total, out);
    // The byte counts take one byte each here, where shiftInOut2 gives them two.
    Frame(ARMD_RQ_SHIFT_IN_OUT).u8v(ir ? 1 : 0).u16v(u32(bits)).u16v(u32(count)).u8v(u32(inBytes))
        .u8v(u32(outBytes)).bytes(in, inBytes).send(a);
    ARMD_REMOTE_read(a, out, outBytes);
}

void shiftInOutDR(_armd_t *a, int bits, int count, const u8 *in, u8 *out)
{
    // Later firmware takes the general path, which may lead on to shiftInOut2; only firmware up to
    // 2.1 gets the DR request itself.
    if (after(a, 2, 1)) {
        a->shiftInOut(a, bits, count, in, out, 0);
        return;
    }
    const long long total = streamBits(bits, count);
    if (total == 0)
        return;
    // The frame of request 64 carries at most 63 data bytes each way.
    if ((total + 7) / 8 > ARMD_REMOTE_SHIFT_IN_OUT_DR_BYTES)
        throw HException(kScanTooLong);
    const int inBytes = streamBytes(total, in), outBytes = streamBytes(total, out);
    Frame(ARMD_RQ_SHIFT_IN_OUT_DR).u16v(u32(bits)).u16v(u32(count)).u8v(u32(inBytes))
        .u8v(u32(outBytes)).bytes(in, inBytes).send(a);
    ARMD_REMOTE_read(a, out, outBytes);
}

// Reads through one 32-bit DR scan without input data, so the four bytes hold the result exactly
// and the handle's shiftInOutDR picks the request that fits the firmware.
u32 shiftOutDR32(_armd_t *a)
{
    u8 out[4] = {};
    a->shiftInOutDR(a, 32, 1, nullptr, out);
    return ARMD_unpackScanChain(out, 0, 31);
}

// EmbeddedICE.

void executeInstructionIn(_armd_t *a, u32 instruction, int flag)
{
    Frame(ARMD_RQ_EXECUTE_INSTRUCTION_IN).u8v(u32(flag)).u32v(instruction).send(a);
}
void executeDataIn(_armd_t *a, u32 data) { Frame(ARMD_RQ_EXECUTE_DATA_IN).u32v(data).send(a); }
// Firmware up to 2.7 gets the ordinary data request instead; executeDataOutThumb follows the same
// rule.
void executeDataInThumb(_armd_t *a, u32 data)
{
    Frame(after(a, 2, 7) ? ARMD_RQ_EXECUTE_DATA_IN_THUMB : ARMD_RQ_EXECUTE_DATA_IN).u32v(data).send(a);
}
u32 executeDataOut(_armd_t *a)
{
    Frame(ARMD_RQ_EXECUTE_DATA_OUT).send(a);
    return readU32(a);
}
u32 executeDataOutThumb(_armd_t *a)
{
    Frame(after(a, 2, 7) ? ARMD_RQ_EXECUTE_DATA_OUT_THUMB : ARMD_RQ_EXECUTE_DATA_OUT).send(a);
    return readU32(a);
}
void executeFullSpeedInstruction(_armd_t *a, u32 instruction, int thumb)
{
    Frame(ARMD_RQ_EXECUTE_FULL_SPEED_INSTRUCTION).u8v(u32(thumb)).u32v(instruction).send(a);
}
void setICEBreakerRegister(_armd_t *a, int r, u32 value)
{
    Frame(ARMD_RQ_SET_ICEBREAKER_REGISTER).u8v(u32(r)).u32v(value).send(a);
}
u32 getICEBreakerRegister(_armd_t *a, int r)
{
    Frame(ARMD_RQ_GET_ICEBREAKER_REGISTER).u8v(u32(r)).send(a);
    return readU32(a);
}
// Register 4 is the control register of the debug communications channel, and its bit 1 is set
// when the target has written a word for the debugger. The result is 2 or 0, so test it for
// nonzero, not for 1.
int commReadReady(_armd_t *a) { return int(getICEBreakerRegister(a, 4) & 2); }

// Scan chain access of older firmware: the bit buffers of the shift-in/out driver, each
// through shiftInOutDR. Two scans of 33 + n bits must fit the buffer.
constexpr int kDebugRegisterBytes = 16;
// 16 bytes hold 128 bits, so n may be 1 to 31: two scans of 33 + 31 bits are exactly 128. At n = 5
// they take 76.
bool addressBitsFit(u8 n) { return n >= 1 && 2 * (33 + int(n)) <= 8 * kDebugRegisterBytes; }

// Each scan is 32 data bits, n address bits and a final bit that is 1 for a write; with n = 5 the
// address sits in bits 32 to 36 and the write bit is bit 37. On the older path the address does
// not advance, so all values go to the same register in turn.
void setARMDIDebugRegister(_armd_t *a, u32 address, u8 n, u8 chain, const u32 *values, int count)
{
    if (after(a, 2, 1)) {
        Frame(ARMD_RQ_SET_ARMDI_DEBUG_REGISTER).u32v(address).u8v(n).u8v(chain).u32v(u32(count))
            .words(values, count).send(a);
        return;
    }
    if (!addressBitsFit(n))
        return;
    // The chain has to be selected before INTEST (0xC) is loaded, since selecting it loads SCAN_N
    // into the instruction register.
    a->scan(a, chain);
    a->shiftInIR(a, 0xC);
    for (int k = 0; k < count; ++k) {
        u8 in[kDebugRegisterBytes] = {};
        ARMD_packScanChain(in, values[k], 0, 31);
        ARMD_packScanChain(in, address, 32, 31 + n);
        ARMD_packScanChain(in, 1, 32 + n, 32 + n);
        a->shiftInOutDR(a, 33 + n, 1, in, nullptr);
    }
}

void getARMDIDebugRegister(_armd_t *a, u32 address, u8 n, u8 chain, u32 *values, int count)
{
    if (after(a, 2, 1)) {
        Frame(ARMD_RQ_GET_ARMDI_DEBUG_REGISTER).u32v(address).u8v(n).u8v(chain).u32v(u32(count)).send(a);
        readWords(a, values, count);
        return;
    }
    if (!addressBitsFit(n))
        return;
    a->scan(a, chain);
    a->shiftInIR(a, 0xC);
    for (int k = 0; k < count; ++k) {
        u8 in[kDebugRegisterBytes] = {}, out[kDebugRegisterBytes] = {};
        ARMD_packScanChain(in, address, 32, 31 + n);
        // Two scans are needed for each value: the first carries the address with the write bit 0,
        // and the data it asks for comes out during the second, whose input is all zeros.
        a->shiftInOutDR(a, 33 + n, 2, in, out);
        // Skips the output of the first scan. With n = 5 each scan has 38 bits, so the value is in
        // bits 38 to 69.
        values[k] = ARMD_unpackScanChain(out, 33u + n, 64u + n);
    }
}

void setRegister(_armd_t *a, int r, u32 value)
{
    Frame(ARMD_RQ_SET_REGISTER).u8v(u32(r)).u32v(value).send(a);
}
u32 getRegister(_armd_t *a, int r)
{
    Frame(ARMD_RQ_GET_REGISTER).u8v(u32(r)).send(a);
    return readU32(a);
}
// The frame carries the count in one byte.
void checkRegisterCount(int count)
{
    if (count > 0xFF)
        throw HException("ARMD_setRegisterWords too many registers");
}
// The mask travels as 16 bits, so its upper half is dropped. A negative count sends nothing, while
// a count above 255 throws before anything is sent.
void setRegisterWords(_armd_t *a, int base, u32 mask, int count, const u32 *values)
{
    if (count < 0)
        return;
    checkRegisterCount(count);
    Frame(ARMD_RQ_SET_REGISTER_WORDS).u8v(u32(base)).u8v(u32(count)).u16v(mask).words(values, count).send(a);
}
void getRegisterWords(_armd_t *a, int base, u32 mask, int count, u32 *values)
{
    if (count < 0)
        return;
    checkRegisterCount(count);
    Frame(ARMD_RQ_GET_REGISTER_WORDS).u8v(u32(base)).u8v(u32(count)).u16v(mask).send(a);
    readWords(a, values, count);
}
// The caller's array must hold ARMD_REGISTER_ARRAY_WORDS words. The hint is not sent, and the
// result is 1 whenever no exception is thrown.
int enterDebugState(_armd_t *a, u32 *registers, armd_debug_state_hint_t)
{
    Frame(ARMD_RQ_ENTER_DEBUG_STATE).send(a);
    readWords(a, registers, ARMD_REGISTER_ARRAY_WORDS);
    return 1;
}
// Sends the whole register array in the request's own frame and does not wait for an answer, so 1
// means only that the bytes were written.
int exitDebugState(_armd_t *a, u32 *registers, armd_debug_state_hint_t)
{
    Frame(ARMD_RQ_EXIT_DEBUG_STATE).words(registers, ARMD_REGISTER_ARRAY_WORDS).send(a);
    return 1;
}

// Memory of the ARM7/ARM9 layer. A negative count sends nothing.

Frame memoryRequest(u8 code, u32 address, int count)
{
    Frame f(code);
    f.u32v(address).u32v(u32(count));
    return f;
}
// The header and the data are separate writes, and no reply confirms them. A count of 0 still
// sends the header.
void pokeBytes(_armd_t *a, u32 address, int count, const u8 *data)
{
    if (count < 0)
        return;
    memoryRequest(ARMD_RQ_POKE_BYTES, address, count).send(a);
    ARMD_REMOTE_write(a, data, count);
}
void peekBytes(_armd_t *a, u32 address, int count, u8 *data)
{
    if (count < 0)
        return;
    memoryRequest(ARMD_RQ_PEEK_BYTES, address, count).send(a);
    ARMD_REMOTE_read(a, data, count);
}
void pokeHalfWords(_armd_t *a, u32 address, int count, const u16 *data)
{
    if (count < 0)
        return;
    memoryRequest(ARMD_RQ_POKE_HALFWORDS, address, count).send(a);
    sendHalfWords(a, data, count);
}
void peekHalfWords(_armd_t *a, u32 address, int count, u16 *data)
{
    if (count < 0)
        return;
    memoryRequest(ARMD_RQ_PEEK_HALFWORDS, address, count).send(a);
    readHalfWords(a, data, count);
}
void pokeWords(_armd_t *a, u32 address, int count, const u32 *data)
{
    if (count < 0)
        return;
    memoryRequest(ARMD_RQ_POKE_WORDS, address, count).send(a);
    sendWords(a, data, count);
}
void peekWords(_armd_t *a, u32 address, int count, u32 *data)
{
    if (count < 0)
        return;
    memoryRequest(ARMD_RQ_PEEK_WORDS, address, count).send(a);
    readWords(a, data, count);
}

// Word-aligned blocks travel in the target's little-endian order; big-endian memory has each
// group of four bytes reversed on the host.
void reverseWords(u8 *p, int count)
{
    for (int i = 0; i + 4 <= count; i += 4) {
        std::swap(p[i], p[i + 3]);
        std::swap(p[i + 1], p[i + 2]);
    }
}
// Shared by poke and verify, which have the same layout; verify then reads a result. The
// big-endian case works on a copy because the caller's data is const.
void wordAlignedBlock(_armd_t *a, u8 code, u32 address, int count, const u8 *data, int bigEndian)
{
    memoryRequest(code, address, count).send(a);
    if (!bigEndian || count <= 0) {
        ARMD_REMOTE_write(a, data, count);
        return;
    }
    std::vector<u8> reversed(data, data + count);
    reverseWords(reversed.data(), count);
    ARMD_REMOTE_write(a, reversed.data(), count);
}
void wordAlignedPokeBytes(_armd_t *a, u32 address, int count, const u8 *data, int bigEndian)
{
    if (count >= 0)
        wordAlignedBlock(a, ARMD_RQ_WORD_ALIGNED_POKE_BYTES, address, count, data, bigEndian);
}
void wordAlignedPeekBytes(_armd_t *a, u32 address, int count, u8 *data, int bigEndian)
{
    if (count < 0)
        return;
    memoryRequest(ARMD_RQ_WORD_ALIGNED_PEEK_BYTES, address, count).send(a);
    if (!bigEndian || count == 0) {
        ARMD_REMOTE_read(a, data, count);
        return;
    }
    // The reversal happens in a temporary, so in this branch a failed read leaves the caller's
    // buffer unchanged.
    std::vector<u8> temporary(static_cast<size_t>(count));
    ARMD_REMOTE_read(a, temporary.data(), count);
    reverseWords(temporary.data(), count);
    std::memcpy(data, temporary.data(), size_t(count));
}
int wordAlignedVerifyBytes(_armd_t *a, u32 address, int count, const u8 *expected, int bigEndian)
{
    if (count < 0)
        return 0;
    wordAlignedBlock(a, ARMD_RQ_WORD_ALIGNED_VERIFY_BYTES, address, count, expected, bigEndian);
    return readI32(a);
}

// Debug communications channel.

int commWriteWords(_armd_t *a, int count, const u32 *words)
{
    if (count < 0)
        return 0;
    Frame(ARMD_RQ_COMM_WRITE_WORDS).u32v(u32(count)).send(a);
    sendWords(a, words, count);
    // The adapter answers only after it has received the data, so the reply must be read last.
    return readI32(a);
}
// No reply follows, so the result is simply the count sent and says nothing about what the target
// has taken.
int commWriteWordsNoSync(_armd_t *a, int count, const u32 *words)
{
    if (count < 0)
        return 0;
    Frame(ARMD_RQ_COMM_WRITE_WORDS_NOSYNC).u32v(u32(count)).send(a);
    sendWords(a, words, count);
    return count;
}
// The reply is a count followed by that many words. It may be smaller than asked, and only the
// first n entries of the array are then written.
int countedRead(_armd_t *a, u8 code, int count, u32 *words)
{
    if (count < 0)
        return 0;
    Frame(code).u32v(u32(count)).send(a);
    const int n = checkedCount(readI32(a), count);
    readWords(a, words, n);
    return n;
}
int commReadWords(_armd_t *a, int count, u32 *words)
{
    return countedRead(a, ARMD_RQ_COMM_READ_WORDS, count, words);
}

// XScale.

void xscaleShiftInIR(_armd_t *a, u8 instruction)
{
    Frame(ARMD_RQ_XSCALE_SHIFT_IN_IR).u8v(instruction).send(a);
}
void xscaleSetSELDCSR(_armd_t *a, int holdReset, int externalBreak, u32 dcsr)
{
    // Both switches share one byte: holdReset is bit 0 and externalBreak bit 1, so both together
    // give 3.
    Frame(ARMD_RQ_XSCALE_SET_SELDCSR).u8v((holdReset ? 1u : 0u) | (externalBreak ? 2u : 0u)).u32v(dcsr).send(a);
}
void xscaleLoadMiniICache(_armd_t *a, u32 address, const u32 *words, u32 lines)
{
    // Eight words make a line of 32 bytes; the data must fit one link write.
    if (lines > 0x7FFFFFFFu / 32)
        throw HException("ARMD_XScale_loadMiniICache too many lines");
    Frame(ARMD_RQ_XSCALE_LOAD_MINI_ICACHE).u32v(address).u32v(lines).send(a);
    sendWords(a, words, int(lines * 8));
}
void xscaleInvalidateMiniICacheLines(_armd_t *a, u32 address, u32 lines)
{
    Frame(ARMD_RQ_XSCALE_INVALIDATE_MINI_ICACHE_LINES).u32v(address).u32v(lines).send(a);
}
int xscaleCommReadWords(_armd_t *a, int count, u32 *words)
{
    return countedRead(a, ARMD_RQ_XSCALE_COMM_READ_WORDS, count, words);
}
int xscaleCommWriteWords(_armd_t *a, int count, const u32 *words)
{
    if (count < 0)
        return 0;
    Frame(ARMD_RQ_XSCALE_COMM_WRITE_WORDS).u32v(u32(count)).send(a);
    sendWords(a, words, count);
    return readI32(a);
}
// Unlike xscaleCommWriteWords it reads no reply, so the caller does not learn how many words
// arrived.
void xscaleCommWriteWordsHighSpeed(_armd_t *a, int count, const u32 *words)
{
    if (count < 0)
        return;
    Frame(ARMD_RQ_XSCALE_COMM_WRITE_WORDS_HIGH_SPEED).u32v(u32(count)).send(a);
    sendWords(a, words, count);
}

// ADIv5.

int adiEnableSWD(_armd_t *a, int enable)
{
    // Firmware up to 2.12 has no SWD request. Switching it off therefore succeeds with 1 and sends
    // nothing, while switching it on throws.
    if (!after(a, 2, 12)) {
        if (enable)
            throw HException("SWD not supported");
        return 1;
    }
    Frame(ARMD_RQ_ADIV5_ENABLE_SWD).u32v(u32(enable)).send(a);
    return readI32(a);
}
void adiResetDP(_armd_t *a)
{
    if (after(a, 2, 12)) {
        Frame(ARMD_RQ_ADIV5_RESET_DP).send(a);
        return;
    }
    // The older path is built from handle entries: trst, which ARMD_initRemoteDriver does not
    // replace, and then a step to Run-Test/Idle.
    a->trst(a);
    a->runTestIdle(a);
}
void adiSetAPnotDP(_armd_t *a, int accessPort)
{
    if (after(a, 2, 12)) {
        Frame(ARMD_RQ_ADIV5_SET_AP_NOT_DP).u32v(u32(accessPort)).send(a);
        return;
    }
    // In the JTAG debug port's instruction register, 0xB selects the access port (APACC) and 0xA
    // the debug port (DPACC).
    a->shiftInIR(a, accessPort ? 0xB : 0xA);
}
int adiSetRegister(_armd_t *a, u32 r, u32 value)
{
    Frame(ARMD_RQ_ADIV5_SET_REGISTER).u32v(r).u32v(value).send(a);
    return readI32(a);
}
int adiGetRegister(_armd_t *a, u32 r, u32 mode, u32 *value)
{
    const bool newReply = after(a, 2, 13);
    // Bit 1 of the mode asks for a reply without the value. Firmware up to 2.13 sends the value
    // regardless, so the bit is withheld from it.
    Frame(ARMD_RQ_ADIV5_GET_REGISTER).u32v(r).u32v(newReply ? mode : (mode & 1)).send(a);
    const int result = readI32(a);
    if (newReply && (mode & 2))
        return result;
    // The value is read even if the caller passed null; its four bytes would otherwise be taken
    // for the start of the next reply.
    const u32 v = readU32(a);
    if (value)
        *value = v;
    return result;
}
// The element size selects the serialiser at compile time, so bytes go out directly and wider
// elements low byte first. The adapter's result comes after all the data.
template <typename T>
int adiPoke(_armd_t *a, u8 code, u32 address, int count, const T *data)
{
    if (count < 0)
        return 0;
    memoryRequest(code, address, count).send(a);
    if constexpr (sizeof(T) == 1)
        ARMD_REMOTE_write(a, data, count);
    else if constexpr (sizeof(T) == 2)
        sendHalfWords(a, data, count);
    else
        sendWords(a, data, count);
    return readI32(a);
}
// The reply is a count, checked against the request, and then the elements. A smaller count is
// returned as it is, so callers must compare it with what they asked for.
template <typename T>
int adiPeek(_armd_t *a, u8 code, u32 address, int count, T *data)
{
    if (count < 0)
        return 0;
    memoryRequest(code, address, count).send(a);
    const int n = checkedCount(readI32(a), count);
    if constexpr (sizeof(T) == 1)
        ARMD_REMOTE_read(a, data, n);
    else if constexpr (sizeof(T) == 2)
        readHalfWords(a, data, n);
    else
        readWords(a, data, n);
    return n;
}
// These wrappers pair each element type with its request code and give the handle plain functions
// with the signatures its entries need.
int adiPokeBytes(_armd_t *a, u32 address, int n, const u8 *d) { return adiPoke(a, ARMD_RQ_ADIV5_POKE_BYTES, address, n, d); }
int adiPeekBytes(_armd_t *a, u32 address, int n, u8 *d) { return adiPeek(a, ARMD_RQ_ADIV5_PEEK_BYTES, address, n, d); }
int adiPokeHalfWords(_armd_t *a, u32 address, int n, const u16 *d) { return adiPoke(a, ARMD_RQ_ADIV5_POKE_HALFWORDS, address, n, d); }
int adiPeekHalfWords(_armd_t *a, u32 address, int n, u16 *d) { return adiPeek(a, ARMD_RQ_ADIV5_PEEK_HALFWORDS, address, n, d); }
int adiPokeWords(_armd_t *a, u32 address, int n, const u32 *d) { return adiPoke(a, ARMD_RQ_ADIV5_POKE_WORDS, address, n, d); }
int adiPeekWords(_armd_t *a, u32 address, int n, u32 *d) { return adiPeek(a, ARMD_RQ_ADIV5_PEEK_WORDS, address, n, d); }

// Older firmware verifies by reading back in pieces of at most 1024 words. A piece that comes
// back short is a failed verify, like a difference.
int adiVerifyWords(_armd_t *a, u32 address, int count, const u32 *expected)
{
    // The verify request has the layout of a poke, data included, but its result is the adapter's
    // verdict on the comparison.
    if (after(a, 2, 12))
        return adiPoke(a, ARMD_RQ_ADIV5_VERIFY_WORDS, address, count, expected);
    std::vector<u32> got(size_t(std::min(std::max(count, 0), 1024)));
    for (int done = 0; done < count;) {
        const int piece = std::min(count - done, 1024);
        // 2500 words are read as 1024, 1024 and 452, at byte offsets 0, 4096 and 8192. One buffer
        // of the largest piece serves them all.
        const int n = adiPeek(a, ARMD_RQ_ADIV5_PEEK_WORDS, address + u32(done) * 4, piece, got.data());
        if (n < piece || !std::equal(got.begin(), got.begin() + piece, expected + done))
            return 0;
        done += piece;
    }
    return 1;
}

int adiEnterDebugState(_armd_t *a, u32 *registers)
{
    Frame(ARMD_RQ_ADIV5_ENTER_DEBUG_STATE).send(a);
    const int result = readI32(a);
    // The register block follows the result even when entering failed, so it is always read to
    // keep the link in step. It goes to a local array first, and the caller's registers change
    // only on result 1.
    u32 words[ARMD_CM_REGISTER_ARRAY_WORDS];
    readWords(a, words, ARMD_CM_REGISTER_ARRAY_WORDS);
    if (result == 1)
        std::copy(words, words + ARMD_CM_REGISTER_ARRAY_WORDS, registers);
    return result;
}
int adiExitDebugState(_armd_t *a, u32 *registers, int step)
{
    Frame(ARMD_RQ_ADIV5_EXIT_DEBUG_STATE).u8v(u32(step)).words(registers, ARMD_CM_REGISTER_ARRAY_WORDS).send(a);
    return readI32(a);
}
int adiGetCoreRegister(_armd_t *a, u32 number, u32 *value)
{
    // The default works on the handle passed to it, so its accesses still reach the adapter
    // through this driver's entries; g_defaults only supplies the function.
    if (!after(a, 2, 13))
        return g_defaults.ADIv5_getCoreRegister(a, number, value);
    Frame(ARMD_RQ_ADIV5_GET_CORE_REGISTER).u32v(number).send(a);
    // Here the value comes before the result, the reverse of adiGetRegister. The value is stored
    // even when the result reports a failure, so callers must look at the result before using it.
    const u32 v = readU32(a);
    if (value)
        *value = v;
    return readI32(a);
}
int adiSetCoreRegister(_armd_t *a, u32 number, u32 value)
{
    if (!after(a, 2, 13))
        return g_defaults.ADIv5_setCoreRegister(a, number, value);
    Frame(ARMD_RQ_ADIV5_SET_CORE_REGISTER).u32v(number).u32v(value).send(a);
    return readI32(a);
}
int adiGetRegister2(_armd_t *a, u32 r, int count, u32 *values)
{
    if (!after(a, 2, 13))
        return g_defaults.ADIv5_getRegister2(a, r, count, values);
    if (count < 0)
        return 0;
    Frame(ARMD_RQ_ADIV5_GET_REGISTER2).u32v(r).u32v(u32(count)).send(a);
    // All count words come before the result, so the array is filled whatever the result says.
    readWords(a, values, count);
    return readI32(a);
}
int adiSetRegister2(_armd_t *a, u32 r, int count, const u32 *values)
{
    if (!after(a, 2, 13))
        return g_defaults.ADIv5_setRegister2(a, r, count, values);
    if (count < 0)
        return 0;
    Frame(ARMD_RQ_ADIV5_SET_REGISTER2).u32v(r).u32v(u32(count)).send(a);
    sendWords(a, values, count);
    return readI32(a);
}

} // namespace

// A count of 0 or less returns before the link is looked up, so empty data parts need no test by
// the caller. A short write is an error and is not resumed.
void ARMD_REMOTE_write(_armd_t *a, const u8 *bytes, int count)
{
    if (count <= 0)
        return;
    if (link(a)->write(bytes, count) != count)
        throw HException(probeLossText(link(a), QString::fromLatin1(kWriteTimedOut)));
}

// Insists on exactly count bytes. After a short read the buffer may be partly filled, so its
// contents must not be used.
void ARMD_REMOTE_read(_armd_t *a, u8 *bytes, int count)
{
    if (count <= 0)
        return;
    if (link(a)->read(bytes, count) != count)
        throw HException(probeLossText(link(a), QString::fromLatin1(kReadTimedOut)));
}

// The handle must already have its link. Null params keep those in the handle, and the device
// pointer is ignored. On any failure the link is deleted and the exception passed on, so another
// attempt needs a new link.
int ARMD_REMOTE_open(_armd_t *a, void *, _armd_params_t *params, char *versionText)
{
    try {
        if (params)
            a->params = *params;
        a->state = 0;
        const _armd_params_t &p = a->params;
        Frame(ARMD_RQ_OPEN).u32v(p.flags).u32v(p.irBitsAfter).u32v(p.irBitsBefore).u32v(p.drBitsAfter)
            .u32v(p.drBitsBefore).send(a);
        u8 reply[64];
        ARMD_REMOTE_read(a, reply, 64);
        if (reply[0] != ARMD_REMOTE_OPEN_ACK)
            throw HException("unexpected response from open command");
        if (versionText) {
            // The text takes up to 63 bytes after the acknowledge byte and may lack a terminator,
            // so the caller's buffer needs room for 64.
            const size_t n = strnlen(reinterpret_cast<const char *>(reply + 1), 63);
            std::memcpy(versionText, reply + 1, n);
            versionText[n] = 0;
        }
    } catch (...) {
        freeLink(a);
        throw;
    }
    return 1;
}

// No reply is read: 1 means that the request was written, not that the adapter accepted the
// frequency.
int ARMD_REMOTE_setMaximumJTAGFrequency(_armd_t *a, u32 frequency)
{
    Frame(ARMD_RQ_SET_MAXIMUM_JTAG_FREQUENCY).u32v(frequency).send(a);
    return 1;
}

_armd_t *ARMD_initRemoteDriver(_armd_t *a)
{
    // Forgets the version so that the next comparison asks the adapter again. This affects every
    // handle, since the cache is shared.
    g_version = VersionCache();
    ARMD_init(&g_defaults);
    // Must come before the assignments below, which replace the entries this driver sends to the
    // adapter. Entries not listed, such as trst, keep what ARMD_init gave them.
    ARMD_init(a);
    a->open = open;
    a->close = close;
    a->setParams = setParams;
    a->getConnectionState = getConnectionState;
    a->getInterfaceVersion = getInterfaceVersion;
    a->getOperatingVoltage = getOperatingVoltage;
    a->maxShiftInOutBits = maxShiftInOutBits;
    a->debugInterfaceSupported = debugInterfaceSupported;
    a->setTDI = setTDI;
    a->setTMS = setTMS;
    a->setTCK = setTCK;
    a->cycleTCK = cycleTCK;
    a->multiCycleTCK = multiCycleTCK;
    a->getTDO = getTDO;
    a->getRTCK = getRTCK;
    a->setNSRST = setNSRST;
    a->setNTRST = setNTRST;
    a->runTestIdle = runTestIdle;
    a->shiftInIR = shiftInIR;
    a->scan = scan;
    a->shiftOutDR32 = shiftOutDR32;
    a->shiftInOut = shiftInOut;
    a->shiftInOut2 = shiftInOut2;
    a->shiftInOutDR = shiftInOutDR;
    a->executeInstructionIn = executeInstructionIn;
    a->executeDataIn = executeDataIn;
    a->executeDataInThumb = executeDataInThumb;
    a->executeDataOut = executeDataOut;
    a->executeDataOutThumb = executeDataOutThumb;
    a->executeFullSpeedInstruction = executeFullSpeedInstruction;
    a->setICEBreakerRegister = setICEBreakerRegister;
    a->getICEBreakerRegister = getICEBreakerRegister;
    a->setARMDIDebugRegister = setARMDIDebugRegister;
    a->getARMDIDebugRegister = getARMDIDebugRegister;
    a->setRegister = setRegister;
    a->getRegister = getRegister;
    a->setRegisterWords = setRegisterWords;
    a->getRegisterWords = getRegisterWords;
    a->enterDebugState = enterDebugState;
    a->exitDebugState = exitDebugState;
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
    a->commReadReady = commReadReady;
    a->XScale_shiftInIR = xscaleShiftInIR;
    a->XScale_setSELSCSR = xscaleSetSELDCSR;
    a->XScale_loadMiniICache = xscaleLoadMiniICache;
    a->XScale_invalidateMiniICacheLines = xscaleInvalidateMiniICacheLines;
    a->XScale_commReadWords = xscaleCommReadWords;
    a->XScale_commWriteWords = xscaleCommWriteWords;
    a->XScale_commWriteWordsHighSpeed = xscaleCommWriteWordsHighSpeed;
    a->ADIv5_enableSWD = adiEnableSWD;
    a->ADIv5_resetDP = adiResetDP;
    a->ADIv5_setAPnotDP = adiSetAPnotDP;
    a->ADIv5_setRegister = adiSetRegister;
    a->ADIv5_getRegister = adiGetRegister;
    a->ADIv5_pokeBytes = adiPokeBytes;
    a->ADIv5_peekBytes = adiPeekBytes;
    a->ADIv5_pokeHalfWords = adiPokeHalfWords;
    a->ADIv5_peekHalfWords = adiPeekHalfWords;
    a->ADIv5_pokeWords = adiPokeWords;
    a->ADIv5_peekWords = adiPeekWords;
    a->ADIv5_verifyWords = adiVerifyWords;
    a->ADIv5_enterDebugState = adiEnterDebugState;
    a->ADIv5_exitDebugState = adiExitDebugState;
    a->ADIv5_getCoreRegister = adiGetCoreRegister;
    a->ADIv5_setCoreRegister = adiSetCoreRegister;
    a->ADIv5_getRegister2 = adiGetRegister2;
    a->ADIv5_setRegister2 = adiSetRegister2;
    return a;
}

// Adds the claim and release requests to the ordinary remote driver; with ARMD_initRemoteDriver
// alone those two entries stay as ARMD_init left them.
_armd_t *ARMD_initRemoteMulticonnDriver(_armd_t *a)
{
    ARMD_initRemoteDriver(a);
    a->claimInterface = claimInterface;
    a->releaseInterface = releaseInterface;
    return a;
}
