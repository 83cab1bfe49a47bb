// The default ADIv5 layer: SWD/JTAG switching, debug-port reset, single DP and AP register
// transfers over JTAG-DP or SW-DP with WAIT retry and abort, MEM-AP memory blocks with posted
// reads and pushed verify, and the Cortex-M core registers through the debug control block.
#include "probe/armd/armd.h"

#include "probe/armd/armd_private.h"

namespace {

// The first row holds 4-bit JTAG instructions. DP and AP registers share the same small addresses,
// so 0x4 means CTRL/STAT or TAR depending on which port is selected. DP_ABORT and DP_IDCODE are
// both 0 because one is written and the other read. The last three addresses are Cortex-M debug
// registers, reached as ordinary target memory.
enum : u32 {
    JTAG_ABORT = 0x8, JTAG_DPACC = 0xA, JTAG_APACC = 0xB,
    DP_ABORT = 0x0, DP_IDCODE = 0x0, DP_CTRL_STAT = 0x4, DP_RDBUFF = 0xC,
    AP_CSW = 0x0, AP_TAR = 0x4, AP_DRW = 0xC,
    CTRL_STICKYCMP = 0x10, CTRL_STICKYERR = 0x20,
    DHCSR = 0xE000EDF0u, DCRSR = 0xE000EDF4u, DCRDR = 0xE000EDF8u,
    S_REGRDY = 0x10000,
};
// Number of WAIT answers accepted before a transfer gives up with -1.
constexpr int kTries = 100;

inline bool swd(const _armd_t *a) { return a->params.flags & ARMD_FLAG_SWD; }
inline bool apSelected(const _armd_t *a) { return a->state & ARMD_STATE_AP_SELECTED; }

void tmsSequence(_armd_t *a, const int *bits, int n)
{
    for (int i = 0; i < n; ++i) {
        a->setTMS(a, bits[i]);
        armdClock(a);
    }
}
void tmsOnes(_armd_t *a, int n)
{
    // TMS is left high, which swdTransfer relies on when it sends its request.
    a->setTMS(a, 1);
    armdClocks(a, n);
}

int enableSWDDefault(_armd_t *a, int enable)
{
    if (enable) {
        static constexpr int pattern[] = {0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0};
        // At least 50 clocks with the line high reset the SWD side before the switch sequence. The
        // 13 pattern bits and the first three of the 53 ones form the 16-bit JTAG-to-SWD value
        // 0xE79E, lowest bit first; the other 50 ones are the line reset that has to follow.
        tmsOnes(a, 50);
        tmsSequence(a, pattern, 13);
        tmsOnes(a, 53);
        a->setNTRST(a, 0);
        // TDO must follow TDI at both levels, four times over, or SWD is reported as not
        // available.
        for (int i = 0; i < 4; ++i) {
            a->setTDI(a, 0);
            if (a->getTDO(a))
                return 0;
            a->setTDI(a, 1);
            if (!a->getTDO(a))
                return 0;
        }
        return 1;
    }
    // With the first three of the 8 ones this is the SWD-to-JTAG value 0xE73C, lowest bit first.
    // The remaining five ones bring the TAP to Test-Logic-Reset.
    static constexpr int pattern[] = {0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0};
    a->setNTRST(a, 1);
    tmsOnes(a, 50);
    tmsSequence(a, pattern, 13);
    tmsOnes(a, 8);
    return 1;
}

// One JTAG-DP transfer of the instruction already loaded (DPACC or APACC).
int jtagTransfer(_armd_t *a, u32 r, bool read, u32 v, u32 mode, u32 *value)
{
    // Bits of the other devices in the chain: after is skipped before the acknowledge, before is
    // clocked at the end so that the data comes to rest in the target.
    const int after = int(a->params.drBitsAfter), before = int(a->params.drBitsBefore);
    for (int tries = 0; tries < kTries; ++tries) {
        // From Run-Test/Idle, or from Update-DR after a WAIT, these clocks pass Select-DR and
        // Capture-DR and reach Shift-DR.
        a->setTMS(a, 1);
        armdClock(a);
        a->setTMS(a, 0);
        armdClocks(a, 2);
        if (after)
            a->multiCycleTCK(a, after);
        // The three acknowledge bits come out while the read flag and address bits 2 and 3 go in.
        // For a read of 0xC all three bits sent are 1.
        a->setTDI(a, read ? 1 : 0);
        armdClock(a);
        u32 ack = u32(armdRead(a));
        a->setTDI(a, int((r >> 2) & 1));
        armdClock(a);
        ack |= u32(armdRead(a)) << 1;
        a->setTDI(a, int((r >> 3) & 1));
        armdClock(a);
        ack |= u32(armdRead(a)) << 2;
        // Exit1-DR and Update-DR end the scan before any data bit was sent, so v is still whole
        // for the next try.
        if (ack == 1) { // WAIT
            a->setTMS(a, 1);
            armdClocks(a, 2);
            continue;
        }
        if (ack != 2)
            return 0;
        if (!read) {
            for (int i = 0; i < 31; ++i) {
                a->setTDI(a, int(v & 1));
                armdClock(a);
                v >>= 1;
            }
            // Bit 31 goes out on the clock that leaves Shift-DR, or earlier when other devices
            // follow. With before at 2 there are 31 + 2 + 1 = 34 clocks, and the repeats of bit 31
            // fill the two extra positions.
            a->setTDI(a, int(v & 1));
            armdClocks(a, before);
            a->setTMS(a, 1);
            armdClocks(a, 2);
            a->setTMS(a, 0);
            armdClock(a);
            return 1;
        }
        // JTAG-DP returns the result of the previous read, so mode 0 collects what an earlier
        // transfer started.
        if (mode == 0) {
            u32 d = 0;
            for (int i = 0; i < 31; ++i) {
                armdClock(a);
                d |= u32(armdRead(a)) << i;
            }
            // The last bit of the scan must be clocked with TMS high. That is bit 31 itself when
            // nothing follows the target, otherwise the last padding bit.
            if (before == 0) {
                a->setTMS(a, 1);
                armdClock(a);
                d |= u32(armdRead(a)) << 31;
            } else {
                armdClock(a);
                d |= u32(armdRead(a)) << 31;
                armdClocks(a, before - 1);
                a->setTMS(a, 1);
                armdClock(a);
            }
            armdClock(a); // Update-DR
            a->setTMS(a, 0);
            armdClock(a);
            *value = d;
            return 1;
        }
        // In modes 1 and 2 this scan just starts the read, and the data shifted out belongs to an
        // earlier one.
        armdClocks(a, before + 31);
        a->setTMS(a, 1);
        armdClocks(a, 2);
        a->setTMS(a, 0);
        armdClock(a);
        if (mode == 2)
            return 1;
        // Mode 1 therefore reads the register twice, which matters for one with a side effect such
        // as DRW. The decrement keeps the second pass from counting as a WAIT try.
        mode = 0; // the value comes with the next transfer
        --tries;
    }
    return -1; // WAIT every time
}

inline int parity(u32 v) { return __builtin_parity(v); }

int swdTransfer(_armd_t *a, u32 r, bool read, u32 v, u32 mode, u32 *value)
{
    // On SWD the port is chosen by a bit in each request, taken from the state flag, not by a
    // loaded instruction.
    const u32 apndp = apSelected(a) ? 1 : 0;
    const u32 a2 = (r >> 2) & 1, a3 = (r >> 3) & 1;
    for (int tries = 0; tries < kTries; ++tries) {
        // Start, port, read flag, two address bits, parity over those four, stop and park. A read
        // of DP_IDCODE gives 1, 0, 1, 0, 0, 1, 0, 1.
        const int request[8] = {1, int(apndp), read ? 1 : 0, int(a2), int(a3),
                                parity(apndp | (read ? 2 : 0) | a2 << 2 | a3 << 3), 0, 1};
        for (int bit : request) {
            a->setTDI(a, bit);
            armdClock(a);
        }
        // TMS is low just while the target answers; every way out of the loop body raises it again
        // for the next request.
        a->setTMS(a, 0);
        u32 ack = 0;
        for (int i = 0; i < 3; ++i) {
            armdClock(a);
            ack |= u32(armdRead(a)) << i;
        }
        // The codes differ from JTAG-DP: here 1 is OK and 2 is WAIT.
        if (ack == 2) { // WAIT
            a->setTMS(a, 1);
            armdClocks(a, 2);
            continue;
        }
        if (ack != 1) {
            a->setTMS(a, 1);
            armdClocks(a, 2);
            return 0;
        }
        if (!read) {
            // The line is handed back to the host before the data. As v is shifted away only after
            // an OK, a retry after WAIT still has the full value.
            a->setTMS(a, 1);
            armdClocks(a, 2);
            const int p = parity(v);
            for (int i = 0; i < 32; ++i) {
                a->setTDI(a, int(v & 1));
                armdClock(a);
                v >>= 1;
            }
            a->setTDI(a, p);
            armdClock(a);
            return 1;
        }
        u32 d = 0;
        for (int i = 0; i < 32; ++i) {
            armdClock(a);
            if (mode == 0)
                d |= u32(armdRead(a)) << i;
        }
        armdClock(a); // parity, not checked
        a->setTMS(a, 1);
        armdClocks(a, 2);
        // As on JTAG, the first read of mode 1 is thrown away and the second one delivers the
        // value, without using up a try.
        if (mode == 1) {
            mode = 0;
            --tries;
            continue;
        }
        if (mode == 0)
            *value = d;
        return 1;
    }
    return -1;
}

int transfer(_armd_t *a, u32 r, bool read, u32 v, u32 mode, u32 *value)
{
    return swd(a) ? swdTransfer(a, r, read, v, mode, value)
                  : jtagTransfer(a, r, read, v, mode, value);
}

// A transfer with the abort after 100 WAIT answers on the access port.
int transferOrAbort(_armd_t *a, u32 r, bool read, u32 v, u32 mode, u32 *value)
{
    const int result = transfer(a, r, read, v, mode, value);
    if (result >= 0)
        return result;
    // A stuck access port is freed by writing 1 to the DP ABORT register. The low-level transfers
    // are called directly, so a WAIT on the abort itself cannot start another abort. The original
    // transfer is not repeated and still counts as failed.
    if (apSelected(a)) {
        const u32 saved = a->state;
        u32 ignored = 0;
        if (swd(a)) {
            // The flag must be clear, or the request would address AP register 0 instead of ABORT.
            // It is put back below.
            a->state &= ~u32(ARMD_STATE_AP_SELECTED);
            swdTransfer(a, DP_ABORT, false, 1, 0, &ignored);
        } else {
            armdShiftInIR(a, JTAG_ABORT, 4);
            jtagTransfer(a, DP_ABORT, false, 1, 0, &ignored);
            // Callers expect the APACC instruction to remain loaded between transfers.
            armdShiftInIR(a, JTAG_APACC, 4);
        }
        a->state = saved;
    }
    return 0;
}

void resetDPDefault(_armd_t *a)
{
    if (swd(a)) {
        // A line reset, then idle zeros. After it SW-DP expects a read of IDCODE before other
        // transfers, so the value is read and dropped.
        a->setTDI(a, 1);
        armdClocks(a, 64);
        a->setTDI(a, 0);
        armdClocks(a, 8);
        a->state &= ~u32(ARMD_STATE_AP_SELECTED);
        u32 idcode = 0;
        a->ADIv5_getRegister(a, DP_IDCODE, 0, &idcode);
        return;
    }
    // A TAP reset also replaces the loaded instruction, so ADIv5_setAPnotDP has to run before the
    // next register transfer.
    a->trst(a);
    a->runTestIdle(a);
}

void setAPnotDPDefault(_armd_t *a, int ap)
{
    // The flag and the loaded JTAG instruction have to agree, since transferOrAbort decides by the
    // flag whether an abort is due.
    if (ap)
        a->state |= ARMD_STATE_AP_SELECTED;
    else
        a->state &= ~u32(ARMD_STATE_AP_SELECTED);
    // Through the table, so that a driver that shifts whole scans loads it in one.
    if (!swd(a))
        a->shiftInIR(a, u8(ap ? JTAG_APACC : JTAG_DPACC));
}

int setRegisterDefault(_armd_t *a, u32 r, u32 v)
{
    // Callers see just 1 or 0, because transferOrAbort turns the -1 of repeated WAIT into 0.
    u32 ignored = 0;
    return transferOrAbort(a, r, false, v, 0, &ignored);
}

int getRegisterDefault(_armd_t *a, u32 r, u32 mode, u32 *value)
{
    u32 scratch = 0;
    // A null value is allowed, as for mode 2, where nothing is delivered.
    return transferOrAbort(a, r, true, 0, mode, value ? value : &scratch);
}

int setMemoryAccessModeDefault(_armd_t *a, u8 mode)
{
    u32 csw = 0;
    if (!a->ADIv5_getRegister(a, AP_CSW, 1, &csw))
        return 0;
    // Bits 0 to 2 hold the access size and bits 4 and 5 the address increment; all other CSW bits
    // keep their values. The access port must already be selected. With CSW at 0x40000002, mode
    // 0x10 gives 0x40000010.
    const u32 wanted = (csw & ~0x37u) | (mode & 0x37u);
    if (wanted == csw)
        return 1;
    return a->ADIv5_setRegister(a, AP_CSW, wanted) ? 1 : 0;
}

int checkStickyErrorDefault(_armd_t *a)
{
    a->ADIv5_setAPnotDP(a, 0);
    u32 status = 0;
    int found = 0;
    if (a->ADIv5_getRegister(a, DP_CTRL_STAT, 1, &status) && (status & CTRL_STICKYERR)) {
        // SW-DP clears the flag through ABORT, while JTAG-DP clears it when a 1 is written back to
        // it, which status already contains.
        if (swd(a))
            a->ADIv5_setRegister(a, DP_ABORT, 0x4); // STKERRCLR
        else
            a->ADIv5_setRegister(a, DP_CTRL_STAT, status);
        found = 1;
    }
    // The access port is selected on return, whatever was selected before; the block functions
    // rely on this.
    a->ADIv5_setAPnotDP(a, 1);
    return found;
}

inline bool bigEndian(const _armd_t *a) { return a->params.flags & ARMD_FLAG_BIG_ENDIAN; }

// The DRW lane shift of an element of size bytes at address.
unsigned laneShift(const _armd_t *a, u32 address, unsigned size)
{
    if (size == 4)
        return 0;
    // MEM-AP expects a narrow element on the byte lanes of its address. A byte at 0x1002 is
    // shifted by 16 in little-endian and by 8 in big-endian order.
    if (size == 1)
        return bigEndian(a) ? 24 - 8 * (address & 3) : 8 * (address & 3);
    const bool upper = address & 2;
    return bigEndian(a) ? (upper ? 0 : 16) : (upper ? 16 : 0);
}

// The elements of one piece lie inside one 1 KiB block (TAR auto-increment wraps there).
template <typename T>
int pokeBlock(_armd_t *a, u32 address, int count, const T *data, u8 mode)
{
    constexpr unsigned size = sizeof(T);
    if (!a->ADIv5_setMemoryAccessMode(a, mode))
        return 0;
    // An unaligned address is rounded down to the element size, not refused.
    address &= ~u32(size - 1);
    int done = 0;
    bool failed = false;
    while (done < count && !failed) {
        // For words at 0x13F8 there is room for (0x400 - 0x3F8) / 4 = 2 elements; then TAR is
        // written anew with 0x1400.
        const u32 room = (0x400 - (address & 0x3FF)) / size;
        const int piece = int(u32(count - done) < room ? u32(count - done) : room);
        if (!a->ADIv5_setRegister(a, AP_TAR, address))
            break;
        for (int k = 0; k < piece; ++k) {
            const u32 lane = u32(data[done]) << laneShift(a, address, size);
            if (!a->ADIv5_setRegister(a, AP_DRW, lane)) {
                failed = true;
                break;
            }
            ++done;
            // Follows the increment that TAR makes by itself, because the lane depends on the
            // address.
            address += size;
        }
    }
    // A memory fault may show only after the write was accepted, so it is looked for once at the
    // end. The result is -1 for a fault, otherwise the number of elements accepted, which can be
    // less than count.
    return a->ADIv5_checkStickyError(a) ? -1 : done;
}

template <typename T>
int peekBlock(_armd_t *a, u32 address, int count, T *data, u8 mode)
{
    constexpr unsigned size = sizeof(T);
    if (!a->ADIv5_setMemoryAccessMode(a, mode))
        return 0;
    address &= ~u32(size - 1);
    int done = 0;
    bool failed = false;
    while (done < count && !failed) {
        const u32 room = (0x400 - (address & 0x3FF)) / size;
        const int piece = int(u32(count - done) < room ? u32(count - done) : room);
        // Starts the first read without taking data. From here each DRW read returns the element
        // before it and starts the next, so a piece of 4 takes four DRW reads and one RDBUFF read.
        if (!a->ADIv5_setRegister(a, AP_TAR, address) || !a->ADIv5_getRegister(a, AP_DRW, 2, nullptr))
            break;
        // Address of the element being delivered, one behind the access that has just been
        // started.
        u32 elementAddress = address;
        for (int k = 1; k < piece; ++k) {
            u32 word = 0;
            if (!a->ADIv5_getRegister(a, AP_DRW, 0, &word)) {
                failed = true;
                break;
            }
            data[done++] = T(word >> laneShift(a, elementAddress, size));
            elementAddress += size;
        }
        if (failed)
            break;
        // The last element is fetched from RDBUFF, because another DRW read would start an access
        // beyond the piece.
        a->ADIv5_setAPnotDP(a, 0);
        u32 last = 0;
        const bool ok = a->ADIv5_getRegister(a, DP_RDBUFF, 0, &last);
        a->ADIv5_setAPnotDP(a, 1);
        if (!ok)
            break;
        data[done++] = T(last >> laneShift(a, elementAddress, size));
        address += u32(piece) * size;
    }
    return a->ADIv5_checkStickyError(a) ? -1 : done;
}

// In the mode, 0x10 selects a single increment after each access and the low bits the size: 0 for
// a byte, 1 for a halfword, 2 for a word.
int pokeBytesDefault(_armd_t *a, u32 address, int n, const u8 *d) { return pokeBlock(a, address, n, d, 0x10); }
int peekBytesDefault(_armd_t *a, u32 address, int n, u8 *d) { return peekBlock(a, address, n, d, 0x10); }
int pokeHalfWordsDefault(_armd_t *a, u32 address, int n, const u16 *d) { return pokeBlock(a, address, n, d, 0x11); }
int peekHalfWordsDefault(_armd_t *a, u32 address, int n, u16 *d) { return peekBlock(a, address, n, d, 0x11); }
int pokeWordsDefault(_armd_t *a, u32 address, int n, const u32 *d) { return pokeBlock(a, address, n, d, 0x12); }
int peekWordsDefault(_armd_t *a, u32 address, int n, u32 *d) { return peekBlock(a, address, n, d, 0x12); }

int verifyWordsDefault(_armd_t *a, u32 address, int count, const u32 *expected)
{
    if (!a->ADIv5_setMemoryAccessMode(a, 0x12))
        return 0;
    address &= ~3u;
    a->ADIv5_setAPnotDP(a, 0);
    u32 status = 0;
    a->ADIv5_getRegister(a, DP_CTRL_STAT, 1, &status);
    a->ADIv5_setAPnotDP(a, 1);
    int done = 0;
    while (done < count) {
        const u32 room = (0x400 - (address & 0x3FF)) / 4;
        const int piece = int(u32(count - done) < room ? u32(count - done) : room);
        a->ADIv5_setRegister(a, AP_TAR, address);
        a->ADIv5_setAPnotDP(a, 0);
        // Each DRW write now makes the port read the word and compare it on all four byte lanes. A
        // difference sets the sticky compare flag, so no data has to travel back.
        a->ADIv5_setRegister(a, DP_CTRL_STAT, (status & ~0x8u) | 0xF04); // pushed verify
        a->ADIv5_setAPnotDP(a, 1);
        for (int k = 0; k < piece; ++k)
            a->ADIv5_setRegister(a, AP_DRW, expected[done + k]);
        a->ADIv5_setAPnotDP(a, 0);
        // Normal transfers must be back before the next TAR write, which would otherwise be taken
        // as a comparison as well.
        a->ADIv5_setRegister(a, DP_CTRL_STAT, status & 0xFC000000u);
        a->ADIv5_setAPnotDP(a, 1);
        done += piece;
        address += u32(piece) * 4;
    }
    a->ADIv5_setAPnotDP(a, 0);
    u32 after = 0;
    a->ADIv5_getRegister(a, DP_CTRL_STAT, 1, &after);
    // The flag is examined once for all pieces, so the result tells that some word differs but not
    // which. A count of zero compares nothing and gives 1.
    const int equal = (after & CTRL_STICKYCMP) ? 0 : 1;
    if (!equal && swd(a))
        a->ADIv5_setRegister(a, DP_ABORT, 0x12);
    // Writing 1 to bit 4 clears the compare flag on JTAG-DP; SW-DP needs the ABORT write above.
    a->ADIv5_setRegister(a, DP_CTRL_STAT, (after & 0xFC000000u) | 0x10);
    a->ADIv5_setAPnotDP(a, 1);
    return a->ADIv5_checkStickyError(a) ? -1 : equal;
}

int getRegister2Default(_armd_t *a, u32 r, int count, u32 *out)
{
    if (count <= 0)
        return 0;
    int done = 0;
    // Uses the same delayed reads as peekBlock: the first delivers nothing, and each later one
    // fills the slot of the read before it. The access port must be selected on entry.
    if (!a->ADIv5_getRegister(a, r, 2, nullptr))
        return a->ADIv5_checkStickyError(a) ? -1 : 0;
    for (int k = 1; k < count; ++k) {
        if (!a->ADIv5_getRegister(a, r, 0, &out[done]))
            return a->ADIv5_checkStickyError(a) ? -1 : done;
        ++done;
    }
    a->ADIv5_setAPnotDP(a, 0);
    if (a->ADIv5_getRegister(a, r == AP_DRW ? u32(DP_RDBUFF) : r, 0, &out[done]))
        ++done;
    a->ADIv5_setAPnotDP(a, 1);
    return a->ADIv5_checkStickyError(a) ? -1 : done;
}

int setRegister2Default(_armd_t *a, u32 r, int count, const u32 *values)
{
    int done = 0;
    // Stops at the first refused write. Sticky errors are not examined here, so the count covers
    // accepted transfers and not the accesses behind them.
    while (done < count && a->ADIv5_setRegister(a, r, values[done]))
        ++done;
    return done;
}

// The comparison with 1 matters, as the block functions also return -1, which would pass as true.
bool pokeWord(_armd_t *a, u32 address, u32 v) { return a->ADIv5_pokeWords(a, address, 1, &v) == 1; }
bool peekWord(_armd_t *a, u32 address, u32 *v) { return a->ADIv5_peekWords(a, address, 1, v) == 1; }

bool waitRegisterReady(_armd_t *a)
{
    // Polls at most 11 times; a failed read ends the wait at once.
    for (int i = 0; i < 11; ++i) {
        u32 dhcsr = 0;
        if (!peekWord(a, DHCSR, &dhcsr))
            return false;
        if (dhcsr & S_REGRDY)
            return true;
    }
    return false;
}

int getCoreRegisterDefault(_armd_t *a, u32 n, u32 *value)
{
    // Writing the register number to DCRSR starts the copy into DCRDR, which is valid only once
    // the ready bit is set.
    if (!pokeWord(a, DCRSR, n) || !waitRegisterReady(a))
        return 0;
    return peekWord(a, DCRDR, value) ? 1 : 0;
}

int setCoreRegisterDefault(_armd_t *a, u32 n, u32 v)
{
    // The value has to be in DCRDR first, because the DCRSR write starts the transfer. Bit 16 of
    // DCRSR selects the direction towards the core.
    if (!pokeWord(a, DCRDR, v) || !pokeWord(a, DCRSR, n | 0x10000))
        return 0;
    return waitRegisterReady(a) ? 1 : 0;
}

int enterDebugStateDefault(_armd_t *a, u32 *regs)
{
    // Words 0 to 18 use their index as the register number, while word 19 holds register 20, the
    // combined special registers. The core is not halted here and must be halted already.
    for (u32 i = 0; i < ARMD_CM_REGISTER_ARRAY_WORDS; ++i)
        if (!a->ADIv5_getCoreRegister(a, i < 19 ? i : 20, &regs[i]))
            return 0;
    return 1;
}

int exitDebugStateDefault(_armd_t *a, u32 *regs, int step)
{
    // Words 17 to 19 are not written back.
    for (u32 i = 0; i <= 16; ++i)
        if (!a->ADIv5_setCoreRegister(a, i, regs[i]))
            return 0;
    // This has to come last, since it lets the core run. The upper half is the key DHCSR demands;
    // the low bits keep debug enabled and, with 5, step one instruction.
    return pokeWord(a, DHCSR, step ? 0xA05F0005u : 0xA05F0001u) ? 1 : 0;
}

} // namespace

void armdInstallADIv5Defaults(_armd_t *a)
{
    // The memory and core-register defaults call one another through these entries, so a driver
    // that replaces ADIv5_setRegister and ADIv5_getRegister changes the transport of all of them.
    a->ADIv5_enableSWD = enableSWDDefault;
    a->ADIv5_resetDP = resetDPDefault;
    a->ADIv5_setAPnotDP = setAPnotDPDefault;
    a->ADIv5_setRegister = setRegisterDefault;
    a->ADIv5_getRegister = getRegisterDefault;
    a->ADIv5_setMemoryAccessMode = setMemoryAccessModeDefault;
    a->ADIv5_checkStickyError = checkStickyErrorDefault;
    a->ADIv5_pokeBytes = pokeBytesDefault;
    a->ADIv5_peekBytes = peekBytesDefault;
    a->ADIv5_pokeHalfWords = pokeHalfWordsDefault;
    a->ADIv5_peekHalfWords = peekHalfWordsDefault;
    a->ADIv5_pokeWords = pokeWordsDefault;
    a->ADIv5_peekWords = peekWordsDefault;
    a->ADIv5_verifyWords = verifyWordsDefault;
    a->ADIv5_enterDebugState = enterDebugStateDefault;
    a->ADIv5_exitDebugState = exitDebugStateDefault;
    a->ADIv5_getCoreRegister = getCoreRegisterDefault;
    a->ADIv5_setCoreRegister = setCoreRegisterDefault;
    a->ADIv5_getRegister2 = getRegister2Default;
    a->ADIv5_setRegister2 = setRegister2Default;
}
