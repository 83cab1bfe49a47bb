// The shift-in/out driver: the scan-level entries re-expressed as bit buffers handed to the
// handle's shiftInOut entry, for probes that shift whole bit streams but know nothing of ARM
// debug logic. The concrete driver supplies shiftInOut, runTestIdle and the pin entries.
#include "probe/armd/armd.h"

#include "probe/armd/armd_private.h"

#include <cstring>

namespace {

// 16 bytes hold 128 bits, which is also the limit addressBitsFit checks: two 64-bit scans for a
// 31-bit address just fit.
constexpr int kMaxBytes = 16; // the longest scan here is 76 bits (two 38-bit scans)

// Starts all zero, so a scan only puts its nonzero fields. With first above last the value goes in
// mirrored: put(i, 32, 1) places bit 0 at position 32 and bit 31 at position 1.
struct Bits {
    u8 b[kMaxBytes];
    Bits() { std::memset(b, 0, sizeof b); }
    void put(u32 value, int first, int last) { ARMD_packScanChain(b, value, first, last); }
    u32 get(int first, int last) const { return ARMD_unpackScanChain(b, u32(first), u32(last)); }
};

// With count 2 both scans share one buffer, and the second starts at position bits. The last
// argument of shiftInOut is 0 for a data scan and 1 for an instruction scan.
void dataScan(_armd_t *a, int bits, const Bits *in, Bits *out, int count = 1)
{
    a->shiftInOut(a, bits, count, in ? in->b : nullptr, out ? out->b : nullptr, 0);
}
void rti(_armd_t *a) { a->runTestIdle(a); }

// An instruction scan of n bits, shortened by its trailing zeros on a lone TAP when allowed.
void instructionScan(_armd_t *a, u32 v, int n, bool shorten)
{
    // For 0xC the loop leaves v = 3 and n = 2. The two bits not sent are filled by the register's
    // captured upper bits moving down, so this relies on those being zero and on no other TAP
    // sharing the chain. A v of 0 would never leave the loop.
    if (shorten && a->params.irBitsAfter == 0 && a->params.irBitsBefore == 0 && v != 0) {
        while ((v & 1) == 0) {
            v >>= 1;
            --n;
        }
    }
    Bits in;
    in.put(v, 0, n - 1);
    a->shiftInOut(a, n, 1, in.b, nullptr, 1);
}

int xscaleIRBits(const _armd_t *a) { return (a->params.flags & ARMD_FLAG_XSCALE_7BIT_IR) ? 7 : 5; }

int setParams(_armd_t *a, _armd_params_t *p)
{
    a->params = *p;
    return 0;
}
void shiftInIR(_armd_t *a, u8 v) { instructionScan(a, v, 4, true); }
void xscaleShiftInIR(_armd_t *a, u8 v) { instructionScan(a, v, xscaleIRBits(a), true); }
u32 shiftOutDR32(_armd_t *a)
{
    Bits out;
    dataScan(a, 32, nullptr, &out);
    return out.get(0, 31);
}
void shiftInOutDR(_armd_t *a, int bits, int count, const u8 *in, u8 *out)
{
    a->shiftInOut(a, bits, count, in, out, 0);
}
void scan(_armd_t *a, u8 x)
{
    // Instruction 2 connects the chain select register, 5 bits wide on an ARM9 and 4 otherwise. It
    // stays loaded, so callers must load 0xC before they scan the selected chain.
    a->shiftInIR(a, 2);
    const int m = armdARM9(a) ? 5 : 4;
    Bits in;
    in.put(x, 0, m - 1);
    dataScan(a, m, &in, nullptr);
}
void executeInstructionIn(_armd_t *a, u32 i, int flag)
{
    Bits in;
    in.put(flag ? 1 : 0, 0, 0);
    // On an ARM9 these 33 bits end up in the top of the 67-bit chain: the flag at 34 and the
    // instruction at 35 to 66, the same mirrored place dataIn uses for its NOP.
    in.put(i, 32, 1);
    dataScan(a, 33, &in, nullptr);
    rti(a);
}
void dataIn(_armd_t *a, u32 d, u32 nop)
{
    Bits in;
    if (armdARM9(a)) {
        in.put(d, 0, 31);
        in.put(nop, 66, 35);
        dataScan(a, 67, &in, nullptr);
    } else {
        // Here data and instructions share one mirrored field, so nop is not used.
        in.put(d, 32, 1);
        dataScan(a, 33, &in, nullptr);
    }
    rti(a);
}
void executeDataIn(_armd_t *a, u32 d) { dataIn(a, d, ARMD_ARM_NOP); }
void executeDataInThumb(_armd_t *a, u32 d) { dataIn(a, d, ARMD_THUMB_NOP_PAIR); }
u32 executeDataOut(_armd_t *a)
{
    // On an ARM9 the data leaves first, so 33 bits are enough. The zeros shifted in land in the
    // instruction field, where ARM state decodes them as ANDEQ r0, r0, r0, which changes nothing.
    Bits in, out;
    dataScan(a, 33, &in, &out);
    rti(a);
    return armdARM9(a) ? out.get(0, 31) : out.get(32, 1);
}
// In Thumb state the word the ARM9 then fetches from the instruction field runs as a Thumb
// instruction: a zero there is LSLS r0, r0, #0, which changes the N and Z flags before the
// CPSR is read. The Thumb form therefore loads the Thumb NOP pair, as the default does.
u32 executeDataOutThumb(_armd_t *a)
{
    if (!armdARM9(a))
        return executeDataOut(a);
    Bits in, out;
    in.put(ARMD_THUMB_NOP_PAIR, 66, 35);
    dataScan(a, 67, &in, &out);
    rti(a);
    return out.get(0, 31);
}
void prime(_armd_t *a, u32 d, u32 next)
{
    Bits in;
    in.put(d, 0, 31);
    // Not mirrored, unlike the NOP in dataIn: this word is parked for pump, whose shift moves it
    // by 35 positions from 35-66 to the data field at 0-31.
    in.put(next, 35, 66);
    dataScan(a, 67, &in, nullptr);
    rti(a);
}
// Only used with drBitsBefore of 3 or less; more is clamped so no position is negative.
void pump(_armd_t *a, u32 next)
{
    int p = int(a->params.drBitsBefore);
    if (p > 3)
        p = 3;
    Bits in;
    // With p = 0 the word ends at 35 to 66 of the chain, ready to become the data of the next
    // pump. Each bit of p drops one of the three leading fill bits, so p = 3 leaves a plain 32-bit
    // scan.
    in.put(next, 3 - p, 34 - p);
    dataScan(a, 35 - p, &in, nullptr);
    rti(a);
}
void executeFullSpeedInstruction(_armd_t *a, u32 i, int thumb)
{
    const u32 nop = thumb ? ARMD_THUMB_NOP_PAIR : ARMD_ARM_NOP;
    // The flagged scan marks the change to system speed. An ARM9 takes the flag on the NOP after
    // the instruction, the other cores on the NOP before it, so the two orders cannot be merged.
    if (armdARM9(a)) {
        a->executeInstructionIn(a, i, 0);
        a->executeInstructionIn(a, nop, 1);
        if (a->state & ARMD_STATE_BYPASS_BEFORE_RESTART) {
            a->state &= ~u32(ARMD_STATE_BYPASS_BEFORE_RESTART);
            a->shiftInIR(a, 0xF);
        }
    } else {
        a->executeInstructionIn(a, nop, 1);
        a->executeInstructionIn(a, i, 0);
    }
    // Instruction 4 is RESTART, and the core only leaves debug state once the TAP passes through
    // Run-Test/Idle. Nothing here waits for the instruction to finish.
    a->shiftInIR(a, 4);
    rti(a);
}
void setICEBreakerRegister(_armd_t *a, int r, u32 v)
{
    a->scan(a, 2);
    a->shiftInIR(a, 0xC);
    Bits in;
    in.put(v, 0, 31);
    in.put(u32(r), 32, 36);
    // Position 37 makes the scan a write; readICE leaves it 0.
    in.put(1, 37, 37);
    dataScan(a, 38, &in, nullptr);
}
// A read request of register r in the first scan; the second scan brings its value.
u32 readICE(_armd_t *a, u32 r)
{
    Bits in, out;
    in.put(r, 32, 36);
    // The caller must already have chain 2 and instruction 0xC selected. The second scan's input
    // is all zeros, a read of register 0, so a read of the comms data register 5 is not requested
    // twice.
    dataScan(a, 38, &in, &out, 2);
    return out.get(38, 69);
}
u32 getICEBreakerRegister(_armd_t *a, int r)
{
    a->scan(a, 2);
    a->shiftInIR(a, 0xC);
    return readICE(a, u32(r));
}
// Two scans of 33 + n bits must fit the buffers: addresses of 1 to 31 bits.
bool addressBitsFit(u8 n) { return n >= 1 && 2 * (33 + int(n)) <= 8 * kMaxBytes; }

void setARMDIDebugRegister(_armd_t *a, u32 address, u8 n, u8 chain, const u32 *values, int count)
{
    if (!addressBitsFit(n))
        return;
    a->scan(a, chain);
    a->shiftInIR(a, 0xC);
    // The address does not advance: all values go in turn to the same register. With n = 7 the
    // address takes 32 to 38, the write bit 39, and the scan is 40 bits.
    for (int k = 0; k < count; ++k) {
        Bits in;
        in.put(values[k], 0, 31);
        in.put(address, 32, 31 + n);
        in.put(1, 32 + n, 32 + n);
        dataScan(a, 33 + n, &in, nullptr);
    }
}
void getARMDIDebugRegister(_armd_t *a, u32 address, u8 n, u8 chain, u32 *values, int count)
{
    // A width that does not fit returns without a scan and leaves values untouched.
    if (!addressBitsFit(n))
        return;
    a->scan(a, chain);
    a->shiftInIR(a, 0xC);
    for (int k = 0; k < count; ++k) {
        Bits in, out;
        in.put(address, 32, 31 + n);
        dataScan(a, 33 + n, &in, &out, 2);
        values[k] = out.get(33 + n, 64 + n);
    }
}
int commReadReady(_armd_t *a)
{
    a->scan(a, 2);
    a->shiftInIR(a, 0xC);
    return (readICE(a, 4) & 2) ? 2 : 0;
}
int commReadWords(_armd_t *a, int count, u32 *out)
{
    a->scan(a, 2);
    a->shiftInIR(a, 0xC);
    for (int k = 0; k < count; ++k) {
        bool ready = false;
        // Register 4 is polled up to 10 times for each word; bit 1 means the target has left one.
        // On a timeout the result is the number of words already stored in out.
        for (int attempt = 0; attempt < 10 && !ready; ++attempt)
            ready = readICE(a, 4) & 2;
        if (!ready)
            return k;
        out[k] = readICE(a, 5);
    }
    return count;
}
int commWriteWords(_armd_t *a, int count, const u32 *words)
{
    a->scan(a, 2);
    a->shiftInIR(a, 0xC);
    for (int k = 0; k < count; ++k) {
        bool free = false;
        // Bit 0 stays set until the target has taken the previous word, and writing earlier would
        // overwrite it.
        for (int attempt = 0; attempt < 10 && !free; ++attempt)
            free = !(readICE(a, 4) & 1);
        if (!free)
            return k;
        Bits in;
        in.put(words[k], 0, 31);
        in.put(5, 32, 36);
        in.put(1, 37, 37);
        dataScan(a, 38, &in, nullptr);
    }
    return count;
}
int commWriteWordsNoSync(_armd_t *a, int count, const u32 *words)
{
    a->scan(a, 2);
    a->shiftInIR(a, 0xC);
    // Register 4 is not polled, so the target must keep up by itself, and the result is count
    // whatever it received.
    for (int k = 0; k < count; ++k) {
        Bits in;
        in.put(words[k], 0, 31);
        in.put(5, 32, 36);
        in.put(1, 37, 37);
        dataScan(a, 38, &in, nullptr);
    }
    return count;
}
void xscaleSetSELDCSR(_armd_t *a, int h, int b, u32 dcsr)
{
    instructionScan(a, 0x09, xscaleIRBits(a), false);
    Bits in;
    in.put(h ? 1 : 0, 1, 1);
    in.put(b ? 1 : 0, 2, 2);
    in.put(dcsr, 3, 34);
    dataScan(a, 36, &in, nullptr);
    rti(a);
}
void xscaleLoadMiniICache(_armd_t *a, u32 address, const u32 *words, u32 lines)
{
    instructionScan(a, 0x07, xscaleIRBits(a), false);
    for (u32 line = 0; line < lines; ++line) {
        Bits command;
        command.put(3, 0, 5);
        // The low five address bits are dropped, since a line is 32 bytes: 0x40 is sent as 2.
        // Eight data scans must follow each command.
        command.put(address >> 5, 6, 32);
        dataScan(a, 33, &command, nullptr);
        for (u32 k = 0; k < 8; ++k) {
            const u32 w = words[line * 8 + k];
            Bits in;
            in.put(w, 0, 31);
            // Makes the number of ones in the 33 bits even: a word of 7 gets a 1.
            in.put(u32(__builtin_parity(w)), 32, 32);
            dataScan(a, 33, &in, nullptr);
        }
        address += 32;
    }
}
int xscaleCommReadWords(_armd_t *a, int count, u32 *out)
{
    a->XScale_shiftInIR(a, 0x10);
    for (int k = 0; k < count; ++k) {
        Bits o;
        dataScan(a, 36, nullptr, &o);
        // Position 0 marks a valid word. There is no retry, so the first empty scan ends the read
        // with k words stored.
        if (!o.get(0, 0))
            return k;
        out[k] = o.get(3, 34);
    }
    return count;
}
int xscaleCommWriteWords(_armd_t *a, int count, const u32 *words)
{
    a->XScale_shiftInIR(a, 2);
    int k = 0;
    for (; k < count; ++k) {
        // Position 34 is 0 in this scan, so it only fetches the status and offers the handler no
        // word.
        Bits zeros, o;
        dataScan(a, 35, &zeros, &o);
        if (o.get(0, 0))
            break; // the handler has not taken the previous word
        Bits in;
        in.put(words[k], 2, 33);
        in.put(1, 34, 34);
        dataScan(a, 35, &in, nullptr);
    }
    if (k == count)
        rti(a);
    return k;
}
void xscaleCommWriteWordsHighSpeed(_armd_t *a, int count, const u32 *words)
{
    a->XScale_shiftInIR(a, 2);
    for (int k = 0; k < count; ++k) {
        Bits in;
        // Set for every word but the last: three words send 1, 1, 0. The status is not read back.
        in.put(k + 1 < count ? 1 : 0, 1, 1);
        in.put(words[k], 2, 33);
        in.put(1, 34, 34);
        dataScan(a, 35, &in, nullptr);
    }
    rti(a);
}

// One DPACC/APACC scan; 100 WAIT answers abort whichever port was selected.
int adiScan(_armd_t *a, const Bits &in, Bits &out)
{
    for (int tries = 0; tries < 100; ++tries) {
        dataScan(a, 35, &in, &out);
        const u32 ack = out.get(0, 2);
        // On a JTAG-DP this answer covers both OK and FAULT, so 1 means the scan was accepted, not
        // that the access worked.
        if (ack == 2)
            return 1;
        if (ack != 1)
            return 0;
    }
    a->shiftInIR(a, 8);
    Bits abort;
    // Position 3 is bit 0 of the value field, the DAPABORT bit.
    abort.put(1, 3, 3);
    dataScan(a, 35, &abort, nullptr);
    rti(a);
    a->shiftInIR(a, 0xB);
    return -1;
}

int adiSetRegister(_armd_t *a, u32 r, u32 v)
{
    Bits in, out;
    in.put(r >> 2, 1, 2);
    in.put(v, 3, 34);
    if (adiScan(a, in, out) != 1)
        return 0;
    rti(a);
    return 1;
}

int adiGetRegister(_armd_t *a, u32 r, u32 mode, u32 *value)
{
    Bits in;
    in.put(1, 0, 0);
    in.put(r >> 2, 1, 2);
    // A JTAG-DP returns a read's value with the next transfer. Mode bit 0 therefore repeats the
    // read once to fetch its own value; without it, value gets the result of the read before. Mode
    // bit 1 discards the value.
    for (;;) {
        Bits out;
        const int result = adiScan(a, in, out);
        if (result != 1)
            return 0;
        rti(a);
        if (mode & 1) {
            mode &= ~1u;
            continue;
        }
        if (!(mode & 2) && value)
            *value = out.get(3, 34);
        return 1;
    }
}

} // namespace

_armd_t *ARMD_initShiftInOutDriver(_armd_t *a)
{
    // Must come first, as entries not replaced below keep what it installs. The functions above
    // call scan, shiftInIR and others through the handle, so a driver that replaces those
    // afterwards changes these too.
    ARMD_init(a);
    a->setParams = setParams;
    a->shiftInIR = shiftInIR;
    a->XScale_shiftInIR = xscaleShiftInIR;
    a->shiftOutDR32 = shiftOutDR32;
    a->shiftInOutDR = shiftInOutDR;
    a->scan = scan;
    a->executeInstructionIn = executeInstructionIn;
    a->executeDataIn = executeDataIn;
    a->executeDataInThumb = executeDataInThumb;
    a->executeDataOut = executeDataOut;
    a->executeDataOutThumb = executeDataOutThumb;
    a->ARM9_executeDataInPrime = prime;
    a->ARM9_executeDataInPump = pump;
    a->executeFullSpeedInstruction = executeFullSpeedInstruction;
    a->setICEBreakerRegister = setICEBreakerRegister;
    a->getICEBreakerRegister = getICEBreakerRegister;
    a->setARMDIDebugRegister = setARMDIDebugRegister;
    a->getARMDIDebugRegister = getARMDIDebugRegister;
    a->commReadReady = commReadReady;
    a->commReadWords = commReadWords;
    a->commWriteWords = commWriteWords;
    a->commWriteWordsNoSync = commWriteWordsNoSync;
    a->XScale_setSELSCSR = xscaleSetSELDCSR;
    a->XScale_loadMiniICache = xscaleLoadMiniICache;
    a->XScale_commReadWords = xscaleCommReadWords;
    a->XScale_commWriteWords = xscaleCommWriteWords;
    a->XScale_commWriteWordsHighSpeed = xscaleCommWriteWordsHighSpeed;
    a->ADIv5_setRegister = adiSetRegister;
    a->ADIv5_getRegister = adiGetRegister;
    return a;
}
