/*
 * Drives JTAG and Serial Wire Debug through the MPSSE engine of an FTDI chip. The init function
 * fills the handle's table and creates the link, and open then switches the chip to MPSSE and sets
 * pins and clock. After that the entries append commands to one buffer, which goes out when it is
 * full, on an explicit flush, or before a read. The handle remembers pin levels and directions so
 * that changes can be worked out without asking the chip. Scans and SWD transfers are built from
 * the same queue and read helpers, and close frees both buffer and link.
 */
#include "probe/drivers/armd_ftd2xx.h"

#include "foundation/HException.h"
#include "probe/armd/armd_shiftinout_remote.h"
#include "probe/usb/Ftd2xxDataLink.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

enum : u16 { LINE_TCK = 0x1, LINE_TDI = 0x2, LINE_TDO = 0x4, LINE_TMS = 0x8 };
enum : u8 {
    MPSSE_BYTES_OUT = 0x19, MPSSE_BITS_OUT = 0x1B, MPSSE_BYTES_IN = 0x28, MPSSE_BITS_IN = 0x2A,
    MPSSE_BYTES_IO = 0x39, MPSSE_BITS_IO = 0x3B, MPSSE_TMS_OUT = 0x4B, MPSSE_TMS_IO = 0x6B,
    MPSSE_SET_LOW = 0x80, MPSSE_READ_LOW = 0x81, MPSSE_SET_HIGH = 0x82, MPSSE_DIVISOR = 0x86,
    MPSSE_NO_DIV5 = 0x8A, MPSSE_ADAPTIVE = 0x96,
    MPSSE_BYTES_OUT_MSB = 0x11, MPSSE_BITS_OUT_MSB = 0x13, MPSSE_BITS_IN_MSB = 0x26,
    MPSSE_BYTES_IN_FALLING = 0x2C,
};

// One sample for the whole process, not one per handle: cycleTCK stores it and getTDO reports it,
// so getTDO must follow the cycleTCK of the same handle.
u8 g_lastTdoSample = 0;

// A failed transfer: the probe's loss in the user's words when the link saw it go, else what.
[[noreturn]] void transferFailed(_armd_t *a, const char *what)
{
    throw HException(probeLossText(static_cast<HDataLink *>(a->link), QString::fromLatin1(what)));
}

// The cast relies on armd standing at the very start of _armd_ftd2xx_t, so these entries work only
// on handles set up by ARMD_initFtd2xxDriver.
_armd_ftd2xx_t *ft(_armd_t *a) { return reinterpret_cast<_armd_ftd2xx_t *>(a); }
Ftd2xxDataLink *link(_armd_t *a)
{
    if (!a->link)
        throw HException("write failed");
    return static_cast<Ftd2xxDataLink *>(a->link);
}
bool highSpeed(_armd_t *a)
{
    // These chip types get the undivided clock in open, which is what makes the 30 MHz base in
    // setMaximumJTAGFrequency right for them.
    const int type = static_cast<Ftd2xxDataLinkInterface *>(a->link)->chipType();
    return type == 6 || type == 7;
}

// The command queue.

void flush(_armd_t *a)
{
    Buffer *b = ft(a)->commandBuffer;
    if (!b || b->write == b->start)
        return;
    const int n = int(b->write - b->start);
    // Emptied before the transfer, so after a failed write the same commands are not sent a second
    // time by the next flush.
    b->write = b->start;
    if (link(a)->write(b->start, n) != n)
        transferFailed(a, "write failed");
}

void queue(_armd_t *a, const u8 *bytes, int n)
{
    // In a collect pass the commands are dropped while readBytes still reads; in a queue pass it
    // is the other way round. Running the same calls once in each pass therefore sends first and
    // picks up the answers later, in the same order.
    if (a->state & ARMD_STATE_COLLECT_PASS)
        return;
    Buffer *b = ft(a)->commandBuffer;
    if (!b) {
        // Before open (or after close) commands go straight out.
        if (link(a)->write(bytes, n) != n)
            transferFailed(a, "write failed");
        return;
    }
    if (b->write + n > b->end)
        flush(a);
    // Larger than the whole buffer: the flush above has already sent what was waiting, so writing
    // directly keeps the commands in order.
    if (b->start + n > b->end) {
        if (link(a)->write(bytes, n) != n)
            transferFailed(a, "write failed");
        return;
    }
    std::memcpy(b->write, bytes, size_t(n));
    b->write += n;
}
void queue(_armd_t *a, std::initializer_list<u8> bytes) { queue(a, bytes.begin(), int(bytes.size())); }

// Reads n bytes; false (nothing read) in a queue pass.
bool readBytes(_armd_t *a, u8 *buffer, int n)
{
    if (a->state & ARMD_STATE_QUEUE_PASS)
        return false;
    // The chip can only answer commands it has received, so a read without this flush would wait
    // for bytes that never come.
    flush(a);
    if (n <= 0)
        return true;
    if (link(a)->read(buffer, n) != n)
        transferFailed(a, "read failed");
    return true;
}

// Pin changes: only the bytes whose level or direction changes go out.
void setPins(_armd_t *a, u16 state, u16 direction)
{
    _armd_ftd2xx_t *f = ft(a);
    if ((state & 0xFF) != (f->pinState & 0xFF) || (direction & 0xFF) != (f->pinDirection & 0xFF))
        queue(a, {MPSSE_SET_LOW, u8(state), u8(direction)});
    if ((state >> 8) != (f->pinState >> 8) || (direction >> 8) != (f->pinDirection >> 8))
        queue(a, {MPSSE_SET_HIGH, u8(state >> 8), u8(direction >> 8)});
    f->pinState = state;
    f->pinDirection = direction;
}
// The XOR mask turns active-low lines round. With mask and x both 0x10, setting gives (0 | 0x10) ^
// 0x10 = 0, a low line, and clearing gives 0x10, a high one. Bits of x should lie inside the mask,
// since one outside it would flip on each call.
u16 setLines(u16 state, u16 mask, u16 x) { return u16((state | mask) ^ x); }
u16 clearLines(u16 state, u16 mask, u16 x) { return u16((state & ~mask) ^ x); }
void changeLines(_armd_t *a, bool set, u16 mask, u16 x)
{
    _armd_ftd2xx_t *f = ft(a);
    setPins(a, set ? setLines(f->pinState, mask, x) : clearLines(f->pinState, mask, x), f->pinDirection);
}
void sendAllPins(_armd_t *a)
{
    _armd_ftd2xx_t *f = ft(a);
    // Sent without comparing, unlike setPins: on open pinState already holds the wanted levels
    // though the chip has not been told them yet, so setPins would skip both bytes.
    queue(a, {MPSSE_SET_LOW, u8(f->pinState), u8(f->pinDirection)});
    queue(a, {MPSSE_SET_HIGH, u8(f->pinState >> 8), u8(f->pinDirection >> 8)});
}

bool tdiHigh(_armd_t *a) { return ft(a)->pinState & LINE_TDI; }
bool tmsHigh(_armd_t *a) { return ft(a)->pinState & LINE_TMS; }

// Connection.

void freeAll(_armd_t *a)
{
    // The handle owns both objects. Clearing the pointers makes a second close return 0 and lets
    // link() refuse later commands.
    delete ft(a)->commandBuffer;
    ft(a)->commandBuffer = nullptr;
    delete static_cast<HDataLink *>(a->link);
    a->link = nullptr;
}

// The device argument is ignored because the link comes from ARMD_initFtd2xxDriver. A failure
// frees link and buffer, so the handle has to be initialised again before another open.
int open(_armd_t *a, void *, _armd_params_t *params, char *)
{
    _armd_ftd2xx_t *f = ft(a);
    try {
        if (params)
            a->params = *params;
        a->state = 0;
        const u32 divider = (a->params.flags & ARMD_FLAG_JTAG_DIVIDER_MASK) >> 8;
        // The chip counts from 0, so a divider of 3 becomes divisor 2, which is 10 MHz from a 30
        // MHz base or 2 MHz from 6 MHz. A divider of 0 is treated as 1, the fastest clock.
        const u32 divisor = divider ? divider - 1 : 0;
        delete f->commandBuffer;
        f->commandBuffer = new Buffer(ARMD_FTD2XX_COMMAND_BUFFER);
        Ftd2xxDataLink *l = link(a);
        l->setTimeout(10000);
        l->purge();
        // 0x0B is TCK, TDI and TMS as outputs, with TDO left an input; mode 2 is MPSSE, and the
        // command bytes below have no meaning to the chip before it is set.
        l->setBitMode(0x0B, 2);
        sendAllPins(a);
        flush(a);
        // A second set of levels follows the first in a transfer of its own, so the lines really
        // pass through outputValue before reaching outputValue2. Zero means there is no second
        // step.
        if (f->pins.outputValue2) {
            queue(a, {MPSSE_SET_LOW, u8(f->pins.outputValue2), u8(f->pinDirection)});
            queue(a, {MPSSE_SET_HIGH, u8(f->pins.outputValue2 >> 8), u8(f->pinDirection >> 8)});
            flush(a);
            f->pinState = f->pins.outputValue2;
        }
        if (f->pins.connectedLedMask)
            changeLines(a, true, f->pins.connectedLedMask, f->pins.connectedLedXORMask);
        flush(a);
        if (highSpeed(a))
            queue(a, {MPSSE_NO_DIV5});
        if (highSpeed(a) && (a->params.flags & ARMD_FLAG_ADAPTIVE_CLOCKING))
            queue(a, {MPSSE_ADAPTIVE, MPSSE_DIVISOR, 0, 0});
        else
            queue(a, {MPSSE_DIVISOR, u8(divisor), u8(divisor >> 8)});
        if (a->params.flags & ARMD_FLAG_SWD)
            a->state &= ~u32(ARMD_STATE_AP_SELECTED);
    } catch (...) {
        freeAll(a);
        throw;
    }
    return 1;
}

int close(_armd_t *a)
{
    if (!a->link)
        return 0;
    _armd_ftd2xx_t *f = ft(a);
    int result = 1;
    try {
        // The TAP reset has to be queued while the lines are still driven, as the next command
        // turns them all into inputs.
        a->trst(a);
        queue(a, {MPSSE_SET_LOW, 0, 0, MPSSE_SET_HIGH, 0, 0});
        // The LED changes below send this direction along, so a stale value would switch the lines
        // back to outputs.
        f->pinDirection = 0;
        flush(a);
        if (f->pins.connectedLedMask)
            changeLines(a, false, f->pins.connectedLedMask, f->pins.connectedLedXORMask);
        if (f->pins.runningLedMask)
            changeLines(a, false, f->pins.runningLedMask, f->pins.runningLedXORMask);
        flush(a);
    } catch (...) {
        // A probe that has gone away only changes the result to 0; link and buffer are freed
        // either way.
        result = 0;
    }
    freeAll(a);
    return result;
}

void setTargetState(_armd_t *a, int state)
{
    _armd_ftd2xx_t *f = ft(a);
    if (state == 0 || state == 1)
        changeLines(a, state == 0, f->pins.runningLedMask, f->pins.runningLedXORMask);
    flush(a);
}

const char *getInterfaceVersion(_armd_t *, u32 *major, u32 *minor)
{
    if (major)
        *major = 1;
    if (minor)
        *minor = 0;
    return "";
}

// The highest TCK of base / (divisor + 1) not above f.
int setMaximumJTAGFrequency(_armd_t *a, u32 frequency)
{
    const u32 base = highSpeed(a) ? 30000000u : 6000000u;
    // The + 1 makes exact quotients come out right: for 1 MHz from 6 MHz, 6000000 / 1000001 = 5
    // and TCK is 6 MHz / 6 = 1 MHz, where dividing by 1000000 would give 6 and a slower clock. It
    // also lets 0 Hz through, which ends at the 0xFFFF limit.
    const u32 divisor = std::min<u32>(base / (frequency + 1u), 0xFFFF);
    queue(a, {MPSSE_DIVISOR, u8(divisor), u8(divisor >> 8)});
    return 1;
}

// JTAG primitives.

void setTDI(_armd_t *a, int level)
{
    // Nothing is sent here. The level reaches the pin with the next TMS command, which carries TDI
    // in bit 7, or with the next write of the low pin byte.
    ft(a)->pinState = level ? u16(ft(a)->pinState | LINE_TDI) : u16(ft(a)->pinState & ~LINE_TDI);
}
void setTMS(_armd_t *a, int level)
{
    ft(a)->pinState = level ? u16(ft(a)->pinState | LINE_TMS) : u16(ft(a)->pinState & ~LINE_TMS);
}
void setTCK(_armd_t *a, int level)
{
    _armd_ftd2xx_t *f = ft(a);
    f->pinState = level ? u16(f->pinState | LINE_TCK) : u16(f->pinState & ~LINE_TCK);
    // Carries the TDI and TMS levels stored by setTDI and setTMS along with the clock edge.
    queue(a, {MPSSE_SET_LOW, u8(f->pinState), u8(f->pinDirection)});
    flush(a);
}
void cycleTCK(_armd_t *a)
{
    // Length 0 means one clock. The sampled TDO bit is shifted in from the top of the reply byte,
    // which is why getTDO tests bit 7; its result is 0 or 0x80, not 0 or 1.
    queue(a, {MPSSE_TMS_IO, 0, u8((tdiHigh(a) ? 0x80 : 0) | (tmsHigh(a) ? 1 : 0))});
    u8 b;
    if (readBytes(a, &b, 1))
        g_lastTdoSample = b;
}
int getTDO(_armd_t *) { return g_lastTdoSample & 0x80; }
int getRTCK(_armd_t *a)
{
    queue(a, {MPSSE_READ_LOW});
    u8 b = 0;
    readBytes(a, &b, 1);
    return (b >> 7) & 1;
}
void multiCycleTCK(_armd_t *a, int n)
{
    while (n > 0) {
        // Bit 7 of the data byte is the TDI level, which leaves room for seven TMS bits: 50 clocks
        // go out as seven commands of 7 and one of 1.
        const int piece = std::min(n, 7);
        queue(a, {MPSSE_TMS_OUT, u8(piece - 1), u8((tdiHigh(a) ? 0x80 : 0) | (tmsHigh(a) ? 0x7F : 0))});
        n -= piece;
    }
}
void setNSRST(_armd_t *a, int level)
{
    changeLines(a, level != 0, ft(a)->pins.srstMask, ft(a)->pins.srstXORMask);
    flush(a);
}
void setNTRST(_armd_t *a, int level)
{
    changeLines(a, level != 0, ft(a)->pins.trstMask, ft(a)->pins.trstXORMask);
    flush(a);
}
// Six clocks with TMS high, one more than the five that bring a TAP to Test-Logic-Reset from any
// state. The reset line itself is not touched; that is setNTRST.
void trst(_armd_t *a) { queue(a, {MPSSE_TMS_OUT, 5, 0xFF}); }
void runTestIdle(_armd_t *a) { queue(a, {MPSSE_TMS_OUT, 0, 0}); }
void multiRunTestIdle(_armd_t *a, int n)
{
    for (; n > 7; n -= 8)
        queue(a, {MPSSE_TMS_OUT, 7, 0});
    if (n > 0)
        queue(a, {MPSSE_TMS_OUT, u8(n - 1), 0});
}

// Scans. The buffers are scan-chain buffers (position 0 = bit 7 of byte 0); MPSSE shifts least
// significant bit first, so each byte is assembled from the scan cursor bit by bit.

inline int bitAt(const u8 *p, long long i) { return (p[i / 8] >> (7 - i % 8)) & 1; }
// Can only turn bits on, so the target must be zeroed first. Position 10 is bit 5 of byte 1.
inline void setBit(u8 *p, long long i) { p[i / 8] |= u8(0x80 >> (i % 8)); }

// What one read-back byte holds: whole bytes (8 bits from bit 0), a partial command of r bits
// (bits 8 - r to 7) or the TMS read of the last bit (bit 6).
struct ReadItem {
    // Bits enter a reply byte from the top and move down, so a partial read of 3 bits ends in bits
    // 5 to 7. The last bit is read by a two-clock TMS command, whose first sample has moved down
    // to bit 6.
    enum Kind { Byte, Partial, Last } kind;
    int bits;
};

void padding(_armd_t *a, int n, bool ones)
{
    for (; n > 0; n -= 8)
        queue(a, {MPSSE_BITS_OUT, u8(std::min(n, 8) - 1), u8(ones ? 0xFF : 0x00)});
}

// n data bits from scan position at, out as bytes then a partial command.
void dataBits(_armd_t *a, const u8 *in, bool reading, long long at, long long n, std::vector<ReadItem> &reads)
{
    // Without input or reading, zeros are sent to keep the clock count right. With reading alone,
    // the commands used carry no data bytes.
    const u8 byteCommand = in ? (reading ? MPSSE_BYTES_IO : MPSSE_BYTES_OUT) : (reading ? MPSSE_BYTES_IN : MPSSE_BYTES_OUT);
    const u8 bitCommand = in ? (reading ? MPSSE_BITS_IO : MPSSE_BITS_OUT) : (reading ? MPSSE_BITS_IN : MPSSE_BITS_OUT);
    long long bytes = n / 8;
    while (bytes > 0) {
        // The length field holds the count less one in 16 bits, so 65536 bytes, sent as 0xFF 0xFF,
        // is the most one command can move.
        const int piece = int(std::min<long long>(bytes, 65536));
        queue(a, {byteCommand, u8(piece - 1), u8((piece - 1) >> 8)});
        if (byteCommand != MPSSE_BYTES_IN) {
            std::vector<u8> data(size_t(piece), 0);
            if (in)
                for (int k = 0; k < piece; ++k)
                    for (int j = 0; j < 8; ++j)
                        data[size_t(k)] |= u8(bitAt(in, at + 8 * k + j) << j);
            queue(a, data.data(), piece);
        }
        if (reading)
            reads.insert(reads.end(), size_t(piece), ReadItem{ReadItem::Byte, 8});
        at += 8LL * piece;
        bytes -= piece;
    }
    const int r = int(n % 8);
    if (r == 0)
        return;
    if (bitCommand == MPSSE_BITS_IN) {
        queue(a, {bitCommand, u8(r - 1)});
    } else {
        u8 data = 0;
        if (in)
            for (int j = 0; j < r; ++j)
                data |= u8(bitAt(in, at + j) << j);
        queue(a, {bitCommand, u8(r - 1), data});
    }
    if (reading)
        reads.push_back({ReadItem::Partial, r});
}

void shiftInOut2(_armd_t *a, int bits, int count, const u8 *in, u8 *out, u32 flags)
{
    if (bits <= 0 || count <= 0)
        return;
    const bool ir = flags & 1;
    const _armd_params_t &p = a->params;
    // A DR scan pads only where it must: leading bits bring captured data past the devices nearer
    // TDO, and trailing bits push new data on into place. An IR scan pads both ends with ones,
    // which loads BYPASS into the other devices.
    const int lead = ir ? int(p.irBitsAfter) : (out ? int(p.drBitsAfter) : 0);
    const int trail = ir ? int(p.irBitsBefore) : (in ? int(p.drBitsBefore) : 0);
    std::vector<ReadItem> reads;
    long long cursor = 0;
    for (int scan = 0; scan < count; ++scan) {
        // Two TMS bits, lowest first: 0x03 goes through Exit1 to Update, while 0x01 stops in
        // Pause, for the last scan when flag 2 is set. Flag 4 adds a clock with TMS low, which
        // takes Update to Run-Test/Idle.
        const u8 exit = (scan == count - 1 && (flags & 2)) ? 0x01 : 0x03;
        // From Run-Test/Idle or Update, TMS 1, 1, 0, 0 leads to Shift-IR and 1, 0, 0 to Shift-DR.
        // Starting from another state would end elsewhere.
        if (ir)
            queue(a, {MPSSE_TMS_OUT, 3, 0x03});
        else
            queue(a, {MPSSE_TMS_OUT, 2, 0x01});
        padding(a, lead, ir);
        // The clock that leaves Shift still moves a bit, so the final bit has to travel in the TMS
        // command. With trailing padding that is a padding bit; without it, it is the last data
        // bit, held back from dataBits.
        if (trail > 0) {
            dataBits(a, in, out != nullptr, cursor, bits, reads);
            padding(a, trail - 1, ir);
            queue(a, {MPSSE_TMS_OUT, 1, u8(exit | (ir ? 0x80 : 0))});
        } else {
            dataBits(a, in, out != nullptr, cursor, bits - 1, reads);
            const u8 last = u8(exit | ((in && bitAt(in, cursor + bits - 1)) ? 0x80 : 0));
            queue(a, {out ? MPSSE_TMS_IO : MPSSE_TMS_OUT, 1, last});
            if (out)
                reads.push_back({ReadItem::Last, 1});
        }
        if (flags & 4)
            queue(a, {MPSSE_TMS_OUT, 0, 0});
        cursor += bits;
    }
    if (!out)
        return;
    // One reply byte per item: a 32-bit read without trailing padding gives three whole bytes, a
    // partial of 7 bits and a last bit, so five bytes. In a queue pass out is left untouched.
    std::vector<u8> answer(reads.size());
    if (!readBytes(a, answer.data(), int(answer.size())))
        return;
    std::memset(out, 0, size_t((static_cast<long long>(bits) * count + 7) / 8));
    // The reads in scan order: a Last item is the final bit of its scan.
    long long at = 0;
    for (size_t i = 0; i < reads.size(); ++i) {
        const u8 b = answer[i];
        switch (reads[i].kind) {
        case ReadItem::Byte:
            for (int j = 0; j < 8; ++j, ++at)
                if ((b >> j) & 1)
                    setBit(out, at);
            break;
        case ReadItem::Partial:
            for (int j = 8 - reads[i].bits; j < 8; ++j, ++at)
                if ((b >> j) & 1)
                    setBit(out, at);
            break;
        case ReadItem::Last:
            if ((b >> 6) & 1)
                setBit(out, at);
            ++at;
            break;
        }
    }
}

// Serial Wire Debug.

void clockTMS(_armd_t *a, bool high, int n)
{
    setTMS(a, high);
    multiCycleTCK(a, n);
}

// SWDIO is driven from the TDI pin. Making that pin an input in releaseSWDIO hands the wire to the
// target, and the direction lines are switched along with it.
void driveSWDIO(_armd_t *a)
{
    _armd_ftd2xx_t *f = ft(a);
    setPins(a, setLines(f->pinState, f->pins.swdDirectionMask, f->pins.swdDirectionXORMask),
            u16(f->pinDirection | LINE_TDI));
}
void releaseSWDIO(_armd_t *a)
{
    _armd_ftd2xx_t *f = ft(a);
    setPins(a, clearLines(f->pinState, f->pins.swdDirectionMask, f->pins.swdDirectionXORMask),
            u16(f->pinDirection & ~LINE_TDI));
}

int enableSWD(_armd_t *a, int enable)
{
    _armd_ftd2xx_t *f = ft(a);
    if (enable) {
        // After 50 high clocks comes the 16-bit JTAG-to-SWD sequence 0xE79E, lowest bit first: 0,
        // 1111, 00, 1111, 00, 111. Its last three ones are part of the run of 53, which leaves 50
        // for the line reset.
        clockTMS(a, true, 50);
        clockTMS(a, false, 1);
        clockTMS(a, true, 4);
        clockTMS(a, false, 2);
        setTMS(a, 1);
        for (int i = 0; i < 4; ++i) // the default multiCycleTCK: four cycleTCK entries
            a->cycleTCK(a);
        clockTMS(a, false, 2);
        clockTMS(a, true, 53);
        changeLines(a, true, f->pins.swdEnableMask, f->pins.swdEnableXORMask);
        driveSWDIO(a);
        // Checks the wiring: each level put on TDI must come back on TDO, or the adapter is taken
        // as unable to run SWD.
        for (int pass = 0; pass < 4; ++pass) {
            for (int level = 0; level < 2; ++level) {
                const u16 lines = level ? u16(f->pinState | LINE_TDI) : u16(f->pinState & ~LINE_TDI);
                queue(a, {MPSSE_SET_LOW, u8(lines), u8(f->pinDirection), MPSSE_READ_LOW});
                u8 b = 0;
                readBytes(a, &b, 1);
                if (((b & LINE_TDO) != 0) != (level != 0))
                    return 0;
            }
        }
        return 1;
    }
    changeLines(a, false, f->pins.swdEnableMask, f->pins.swdEnableXORMask);
    driveSWDIO(a);
    setTMS(a, 1);
    // The way back is 0xE73C, lowest bit first: 00, 1111, 00, 111, 00, 111. The final run of 8
    // holds its last three ones and five more that reset the TAP.
    clockTMS(a, true, 50);
    clockTMS(a, false, 2);
    clockTMS(a, true, 4);
    clockTMS(a, false, 2);
    clockTMS(a, true, 3);
    clockTMS(a, false, 2);
    clockTMS(a, true, 8);
    return 1;
}

void resetDP(_armd_t *a)
{
    driveSWDIO(a);
    // Seven bytes of ones are 56 clocks, above the 50 a line reset needs, and the zero byte is
    // idle time. 0xA5 is then the request to read DP register 0, the access that must follow a
    // line reset.
    queue(a, {MPSSE_BYTES_OUT_MSB, 7, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00});
    queue(a, {MPSSE_BITS_OUT_MSB, 7, 0xA5});
    releaseSWDIO(a);
    queue(a, {MPSSE_BITS_IN_MSB, 2, MPSSE_BYTES_IN_FALLING, 3, 0, MPSSE_BITS_IN_MSB, 2});
    // One byte for the first three bits, four of data and one for the closing three. They are read
    // so that they cannot be mistaken for later replies.
    u8 ignored[6];
    readBytes(a, ignored, 6);
}

// The request byte, most significant bit first: Start, APnDP, RnW, A2, A3, parity, Stop, Park.
u8 swdRequest(_armd_t *a, u32 r, bool read)
{
    const int ap = (a->state & ARMD_STATE_AP_SELECTED) ? 1 : 0;
    const int a2 = (r >> 2) & 1, a3 = (r >> 3) & 1;
    // Even parity over APnDP, RnW, A2 and A3. Writing DP register 4 has one bit set, so parity is
    // 1 and the byte is 0x95.
    const int parity = (ap + (read ? 1 : 0) + a2 + a3) & 1;
    return u8(0x80 | ap << 6 | (read ? 0x20 : 0) | a2 << 4 | a3 << 3 | parity << 2 | 0x01);
}

void fastIdle(_armd_t *a)
{
    // Fast transfers never look at the acknowledge, so these idle clocks give the target time to
    // finish instead. A count of 48 is sent as 4 bytes and then 2.
    int n = armd_adiv5_fast_delay_cycles;
    for (int bytes = n / 8; bytes > 0;) {
        const int piece = std::min(bytes, 4);
        std::vector<u8> c = {MPSSE_BYTES_OUT, u8(piece - 1), 0};
        c.insert(c.end(), size_t(piece), 0);
        queue(a, c.data(), int(c.size()));
        bytes -= piece;
    }
    if (n % 8)
        queue(a, {MPSSE_BITS_OUT_MSB, u8(n % 8 - 1), 0});
}

void dataPhase(_armd_t *a, u32 v)
{
    queue(a, {MPSSE_BYTES_OUT, 3, 0, u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)});
    // The parity bit sits in bit 7 because this command sends the top bit first. A value of 7 has
    // three ones, so 0x80 is sent.
    queue(a, {MPSSE_BITS_OUT_MSB, 0, u8(__builtin_parity(v) ? 0x80 : 0)});
}

int swdSetRegister(_armd_t *a, u32 r, u32 v);

int swdGaveUp(_armd_t *a)
{
    // Writing 1 to DP register 0 aborts the stuck AP access. The AP flag is cleared meanwhile
    // because swdRequest takes APnDP from it, and with it cleared a WAIT on the abort itself ends
    // here instead of recursing.
    if (a->state & ARMD_STATE_AP_SELECTED) {
        a->state &= ~u32(ARMD_STATE_AP_SELECTED);
        a->ADIv5_setRegister(a, 0, 1);
        a->state |= ARMD_STATE_AP_SELECTED;
    }
    return 0;
}

int swdSetRegister(_armd_t *a, u32 r, u32 v)
{
    driveSWDIO(a);
    if (a->state & ARMD_STATE_FAST_ADIV5) {
        // The five clocks of acknowledge and turnaround are sent without reading, which saves a
        // round trip per write, so a refused write still returns 1.
        queue(a, {MPSSE_BITS_OUT_MSB, 7, swdRequest(a, r, false), MPSSE_BITS_OUT_MSB, 4, 0});
        dataPhase(a, v);
        fastIdle(a);
        return 1;
    }
    for (int tries = 0; tries < 100; ++tries) {
        queue(a, {MPSSE_BITS_OUT_MSB, 7, swdRequest(a, r, false)});
        releaseSWDIO(a);
        queue(a, {MPSSE_BITS_IN_MSB, 4});
        driveSWDIO(a);
        u8 b = 0;
        readBytes(a, &b, 1);
        // The acknowledge is the first three of the five bits read, first bit on top. OK is 1, 0,
        // 0 on the wire and reads as 4, WAIT reads as 2 and is tried again, and anything else ends
        // the transfer.
        const int ack = (b >> 2) & 7;
        if (ack == 4) {
            dataPhase(a, v);
            return 1;
        }
        if (ack != 2)
            return 0;
    }
    return swdGaveUp(a);
}

int swdGetRegister(_armd_t *a, u32 r, u32 mode, u32 *value)
{
    driveSWDIO(a);
    if (a->state & ARMD_STATE_FAST_ADIV5) {
        for (;;) {
            queue(a, {MPSSE_BITS_OUT_MSB, 7, swdRequest(a, r, true)});
            releaseSWDIO(a);
            queue(a, {MPSSE_BITS_OUT_MSB, 2, 0, MPSSE_BYTES_IN_FALLING, 3, 0, MPSSE_BITS_OUT_MSB, 2, 0});
            driveSWDIO(a);
            u8 b[4] = {};
            const bool got = readBytes(a, b, 4);
            fastIdle(a);
            // Mode bit 0 asks for the read to be done twice, because an AP read returns the result
            // of the one before it. Mode bit 1 leaves value unwritten.
            if (mode & 1) {
                mode &= ~1u;
                continue;
            }
            if (!(mode & 2) && value && got)
                *value = u32(b[0]) | u32(b[1]) << 8 | u32(b[2]) << 16 | u32(b[3]) << 24;
            return 1;
        }
    }
    for (int tries = 0; tries < 100; ++tries) {
        queue(a, {MPSSE_BITS_OUT_MSB, 7, swdRequest(a, r, true)});
        releaseSWDIO(a);
        queue(a, {MPSSE_BITS_IN_MSB, 2});
        u8 b = 0;
        readBytes(a, &b, 1);
        const int ack = b & 7;
        if (ack == 4) {
            queue(a, {MPSSE_BYTES_IN_FALLING, 3, 0, MPSSE_BITS_IN_MSB, 2});
            driveSWDIO(a);
            // The fifth byte holds the bits after the data. It is not part of the value but must
            // be taken out of the link before the next reply.
            u8 d[5] = {};
            readBytes(a, d, 5);
            if (!(mode & 2) && value)
                *value = u32(d[0]) | u32(d[1]) << 8 | u32(d[2]) << 16 | u32(d[3]) << 24;
            if (mode & 1) {
                mode &= ~1u;
                // The loop's increment brings this to 0, so the second read has its full 100
                // tries.
                tries = -1;
                continue;
            }
            return 1;
        }
        queue(a, {MPSSE_BITS_OUT_MSB, 1, 0});
        driveSWDIO(a);
        if (ack != 2)
            return 0;
    }
    return swdGaveUp(a);
}

} // namespace

void ARMD_initFtd2xxDriver(_armd_ftd2xx_t *f, _armd_params_t *params, int vendorId, int productId,
                           const std::string &serialNumber, const armd_ftd2xx_pins_t &pins, int channel,
                           const char *)
{
    _armd_t *a = &f->armd;
    ARMD_initShiftInOutRemoteDriver(a, params);
    f->pins = pins;
    // Without SWD pins of its own, the adapter uses the TRST line as the enable in the opposite
    // sense: with trstMask 0x10 and no XOR mask, the enable XOR mask becomes 0x10. The direction
    // line is then TMS.
    if (f->pins.swdEnableMask == 0 && f->pins.swdDirectionMask == 0) {
        f->pins.swdEnableMask = pins.trstMask;
        f->pins.swdEnableXORMask = pins.trstXORMask == 0 ? pins.trstMask : 0;
        f->pins.swdDirectionMask = 0x0008;
        f->pins.swdDirectionXORMask = 0;
    }
    f->pins.swdEnableMask |= 0x0002;
    f->pinState = pins.outputValue;
    f->pinDirection = pins.outputDirection;
    f->commandBuffer = nullptr;
    a->open = open;
    a->close = close;
    a->setTargetState = setTargetState;
    a->getInterfaceVersion = getInterfaceVersion;
    a->setMaximumJTAGFrequency = setMaximumJTAGFrequency;
    a->setTDI = setTDI;
    a->setTMS = setTMS;
    a->setTCK = setTCK;
    a->cycleTCK = cycleTCK;
    a->multiCycleTCK = multiCycleTCK;
    a->getTDO = getTDO;
    a->getRTCK = getRTCK;
    a->setNSRST = setNSRST;
    a->setNTRST = setNTRST;
    a->flush = flush;
    a->trst = trst;
    a->runTestIdle = runTestIdle;
    a->multiRunTestIdle = multiRunTestIdle;
    a->shiftInOut2 = shiftInOut2;
    a->ADIv5_enableSWD = enableSWD;
    // Decided by the parameters given here. Setting the SWD flag first in the parameters to open
    // does not install these entries.
    if (params && (params->flags & ARMD_FLAG_SWD)) {
        a->ADIv5_resetDP = resetDP;
        a->ADIv5_setRegister = swdSetRegister;
        a->ADIv5_getRegister = swdGetRegister;
    }
    // Cleared before the link is made, so a constructor that throws leaves no stale pointer for
    // close to free.
    a->link = nullptr;
    USBDevice device;
    device.vendorId = u16(vendorId);
    device.productId = u16(productId);
    device.serialNumber = serialNumber;
    auto *l = new LibusbFtd2xxDataLink(device, channel);
    a->link = l;
    ARMD_shiftInOutRemote_setADIv5FastDelayCycles(a, (l->chipType() == 6 || l->chipType() == 7) ? 48 : 16);
    ARMD_shiftInOutRemote_csw(0);
}

std::string ARMD_ftd2xxGetSerialNumber(_armd_t *a)
{
    return a->link ? static_cast<Ftd2xxDataLinkInterface *>(a->link)->serial() : std::string();
}
