// The default debug communications channel of ARM7/ARM9 cores (EmbeddedICE registers 4 and 5)
// and the XScale debug registers (SELDCSR, LDIC, DBGTX, DBGRX).
#include "probe/armd/armd.h"

#include "probe/armd/armd_private.h"

namespace {

// DCC_R set means the core has yet to take the host's last word, DCC_W that a word from the core
// is waiting. The status scans below see them as the first two data bits, R first.
enum : u32 {
    DCC_CONTROL = 4, DCC_DATA = 5,
    DCC_R = 0x1, DCC_W = 0x2,
    kAttempts = 10,
    XS_SELDCSR = 0x09, XS_LDIC = 0x07, XS_DBGTX = 0x10, XS_DBGRX = 0x02,
};

// Lowest bit first, one per clock. TDI keeps the last bit afterwards, so later clocks repeat it.
// The caller must already be in Shift-DR with TMS low.
void bitsOut(_armd_t *a, u32 v, int n)
{
    for (int i = 0; i < n; ++i) {
        a->setTDI(a, int(v & 1));
        armdClock(a);
        v >>= 1;
    }
}

// A request of register r: Shift-DR, the address bits, the bypass bits and a 0 read bit, so
// that Update-DR asks for the register; then Capture-DR takes it and Shift-DR is reached.
void request(_armd_t *a, u32 r)
{
    armdClock(a); // Select-DR-Scan
    a->setTMS(a, 0);
    armdClocks(a, 2);
    // The 32 data bits are left out: the address and the read bit are the last to be shifted in a
    // full scan, so a short scan puts them in the same place, and a read ignores the data field.
    bitsOut(a, r, 5);
    a->setTDI(a, 0);
    armdClocks(a, int(a->params.drBitsBefore));
    a->setTMS(a, 1);
    // The first of these clocks still shifts the read bit while it leaves Shift-DR; the other two
    // pass through Update-DR to Select-DR-Scan.
    armdClocks(a, 3);
    a->setTMS(a, 0);
    armdClocks(a, 2);
}

// The rest of a status scan that wrote nothing: clocks over the data bits, address 0.
void finishIdle(_armd_t *a, int dataClocks)
{
    // dataClocks is what remains of the 32 data bits: 30 once R and W were read, 31 after R alone.
    // The closing bit is 0 too, so Update-DR asks for a read and no register changes.
    armdClocks(a, dataClocks);
    a->setTDI(a, 0);
    armdClocks(a, 5);
    armdClocks(a, int(a->params.drBitsBefore));
    a->setTMS(a, 1);
    armdClocks(a, 2);
}

// Selects the EmbeddedICE chain with INTEST. TMS is left high, and the scans below end in
// Update-DR with TMS high, so the first clock of the next one reaches Select-DR-Scan.
void commStart(_armd_t *a)
{
    a->scan(a, 2);
    a->shiftInIR(a, 0xC);
    a->setTMS(a, 1);
}

// A waiting word gives 2, the value of DCC_W, not 1. The word stays in the data register, as only
// the control register is read.
int commReadReadyDefault(_armd_t *a)
{
    commStart(a);
    request(a, DCC_CONTROL);
    armdClocks(a, int(a->params.drBitsAfter));
    armdClock(a);
    (void)armdRead(a); // R
    armdClock(a);
    const int w = armdRead(a);
    armdClocks(a, 30);
    a->setTDI(a, 0);
    armdClocks(a, 5);
    armdClocks(a, int(a->params.drBitsBefore));
    a->setTMS(a, 1);
    armdClocks(a, 2);
    return w ? 2 : 0;
}

// Returns the number of words received. It is below count when W stayed clear for kAttempts status
// scans in a row; the words before that are in out, the rest of out is untouched.
int commReadWordsDefault(_armd_t *a, int count, u32 *out)
{
    commStart(a);
    for (int k = 0; k < count; ++k) {
        bool ready = false;
        for (u32 attempt = 0; attempt < kAttempts && !ready; ++attempt) {
            request(a, DCC_CONTROL);
            armdClocks(a, int(a->params.drBitsAfter));
            // The first clock passes over R, the second brings W.
            armdClock(a);
            armdClock(a);
            ready = armdRead(a);
            if (!ready)
                finishIdle(a, 30);
        }
        if (!ready)
            return k;
        armdClocks(a, 30);
        // The tail of the status scan asks for the data register.
        bitsOut(a, DCC_DATA, 5);
        a->setTDI(a, 0);
        armdClocks(a, int(a->params.drBitsBefore));
        a->setTMS(a, 1);
        armdClocks(a, 3);
        a->setTMS(a, 0);
        armdClocks(a, 2);
        armdClocks(a, int(a->params.drBitsAfter));
        u32 v = 0;
        for (int i = 0; i < 32; ++i) {
            armdClock(a);
            v |= u32(armdRead(a)) << i;
        }
        out[k] = v;
        // Address 0 with a read bit ends the scan, so that it does not ask for the data register a
        // second time.
        a->setTDI(a, 0);
        armdClocks(a, 5);
        armdClocks(a, int(a->params.drBitsBefore));
        a->setTMS(a, 1);
        armdClocks(a, 2);
    }
    return count;
}

// Returns the number of words sent, stopping at the first one for which R was still set after
// kAttempts scans.
int commWriteWordsDefault(_armd_t *a, int count, const u32 *words)
{
    commStart(a);
    for (int k = 0; k < count; ++k) {
        bool busy = true;
        for (u32 attempt = 0; attempt < kAttempts && busy; ++attempt) {
            request(a, DCC_CONTROL);
            armdClocks(a, int(a->params.drBitsAfter));
            // Bit 0 must be on TDI before R is known, because the clock that brings R out also
            // shifts the first data bit in. If R is set, finishIdle turns the scan into a read and
            // the bit has no effect.
            a->setTDI(a, int(words[k] & 1));
            armdClock(a);
            busy = armdRead(a);
            if (busy)
                finishIdle(a, 31);
        }
        if (busy)
            return k;
        // The status check and the write share one scan.
        bitsOut(a, words[k] >> 1, 31);
        bitsOut(a, DCC_DATA, 5);
        a->setTDI(a, 1);
        armdClocks(a, int(a->params.drBitsBefore));
        a->setTMS(a, 1);
        armdClocks(a, 2);
    }
    return count;
}

// R is not looked at, so the result is count whatever the core does, and a word the core has not
// taken when the next one arrives is lost. Each scan is 32 data bits, 5 address bits and a write
// bit.
int commWriteWordsNoSyncDefault(_armd_t *a, int count, const u32 *words)
{
    commStart(a);
    for (int k = 0; k < count; ++k) {
        armdClock(a);
        a->setTMS(a, 0);
        armdClocks(a, 2);
        bitsOut(a, words[k], 32);
        bitsOut(a, DCC_DATA, 5);
        a->setTDI(a, 1);
        armdClocks(a, int(a->params.drBitsBefore));
        a->setTMS(a, 1);
        armdClocks(a, 2);
    }
    return count;
}

// ---- XScale ----

void drStart(_armd_t *a)
{
    a->setTMS(a, 1);
    armdClock(a);
    a->setTMS(a, 0);
    armdClocks(a, 2);
}
// Expects the last bit on TDI, not yet clocked. The bypass clocks and the first TMS-high clock
// shift it in, the second TMS-high clock reaches Update-DR.
void drEnd(_armd_t *a)
{
    if (a->params.drBitsBefore)
        a->multiCycleTCK(a, int(a->params.drBitsBefore));
    a->setTMS(a, 1);
    armdClocks(a, 2);
}
// n bits from bit 0, the last one set up but not clocked.
void bitsOutLastPending(_armd_t *a, u32 v, int n)
{
    bitsOut(a, v, n - 1);
    a->setTDI(a, int((v >> (n - 1)) & 1));
}

// The scan has 36 bits: a 0, the two flags, dcsr and a closing 0 that drEnd shifts. The last clock
// goes on to Run-Test/Idle.
void setSELDCSRDefault(_armd_t *a, int holdReset, int externalBreak, u32 dcsr)
{
    a->XScale_shiftInIR(a, XS_SELDCSR);
    drStart(a);
    a->setTDI(a, 0);
    armdClock(a);
    a->setTDI(a, holdReset ? 1 : 0);
    armdClock(a);
    a->setTDI(a, externalBreak ? 1 : 0);
    armdClock(a);
    bitsOut(a, dcsr, 32);
    a->setTDI(a, 0);
    drEnd(a);
    a->setTMS(a, 0);
    armdClock(a);
}

// words must hold eight words for each line. The shift by 5 drops the offset within a 32-byte
// line, so an address of 0x1004 loads the line at 0x1000.
void loadMiniICacheDefault(_armd_t *a, u32 address, const u32 *words, u32 lines)
{
    a->XScale_shiftInIR(a, XS_LDIC);
    for (u32 line = 0; line < lines; ++line) {
        drStart(a);
        bitsOut(a, 3, 6);
        bitsOutLastPending(a, address >> 5, 27);
        drEnd(a);
        for (int k = 0; k < 8; ++k) {
            const u32 w = words[line * 8 + u32(k)];
            drStart(a);
            bitsOut(a, w, 32);
            // Even parity over the word and this bit: 7 has three ones and gives 1, 3 has two and
            // gives 0.
            a->setTDI(a, __builtin_parity(w));
            drEnd(a);
        }
        address += 32;
    }
}

// The same address scan as for a load, but with command 0 and no data scans after it.
void invalidateMiniICacheLinesDefault(_armd_t *a, u32 address, u32 lines)
{
    a->XScale_shiftInIR(a, XS_LDIC);
    for (u32 line = 0; line < lines; ++line) {
        drStart(a);
        a->setTDI(a, 0);
        armdClocks(a, 6);
        bitsOutLastPending(a, address >> 5, 27);
        drEnd(a);
        address += 32;
    }
}

// There is no retry: the first scan without a valid word ends the call. That scan is still clocked
// to its end, so the TAP is in Update-DR on return, and out[k] is not written.
int xscaleCommReadWordsDefault(_armd_t *a, int count, u32 *out)
{
    a->XScale_shiftInIR(a, XS_DBGTX);
    for (int k = 0; k < count; ++k) {
        armdClock(a); // TMS is high
        a->setTMS(a, 0);
        armdClocks(a, 2);
        armdClocks(a, int(a->params.drBitsAfter));
        armdClock(a);
        const int valid = armdRead(a);
        armdClocks(a, 2);
        u32 v = 0;
        for (int i = 0; i < 32; ++i) {
            armdClock(a);
            if (valid)
                v |= u32(armdRead(a)) << i;
        }
        armdClocks(a, int(a->params.drBitsBefore));
        a->setTMS(a, 1);
        armdClocks(a, 2);
        if (!valid)
            return k;
        out[k] = v;
    }
    return count;
}

int xscaleCommWriteWordsDefault(_armd_t *a, int count, const u32 *words)
{
    a->XScale_shiftInIR(a, XS_DBGRX);
    for (int k = 0; k < count; ++k) {
        drStart(a);
        armdClocks(a, int(a->params.drBitsAfter));
        a->setTDI(a, 0);
        armdClock(a);
        const int busy = armdRead(a);
        armdClock(a);
        if (!busy) {
            bitsOut(a, words[k], 32);
            a->setTDI(a, 1); // valid
        } else {
            // TDI is still 0, so the valid bit that drEnd shifts is 0 and no word is delivered.
            armdClocks(a, 32);
        }
        drEnd(a);
        if (busy)
            return k;
    }
    a->setTMS(a, 0);
    armdClock(a);
    return count;
}

// Nothing is read back, so there is no busy check and no clocks for drBitsAfter. The receiver has
// to keep up.
void xscaleCommWriteWordsHighSpeedDefault(_armd_t *a, int count, const u32 *words)
{
    a->XScale_shiftInIR(a, XS_DBGRX);
    for (int k = 0; k < count; ++k) {
        drStart(a);
        a->setTDI(a, 0);
        armdClock(a);
        // Tells that more words follow: three words get 1, 1 and 0.
        a->setTDI(a, k + 1 < count ? 1 : 0);
        armdClock(a);
        bitsOut(a, words[k], 32);
        a->setTDI(a, 1);
        drEnd(a);
    }
    a->setTMS(a, 0);
    armdClock(a);
}

} // namespace

// The TAP entries these functions call, such as scan, shiftInIR, setTMS and setTDI, are not set
// here and must be in place before the first transfer.
void armdInstallCommDefaults(_armd_t *a)
{
    a->commReadReady = commReadReadyDefault;
    a->commReadWords = commReadWordsDefault;
    a->commWriteWords = commWriteWordsDefault;
    a->commWriteWordsNoSync = commWriteWordsNoSyncDefault;
}

void armdInstallXScaleDefaults(_armd_t *a)
{
    a->XScale_setSELSCSR = setSELDCSRDefault;
    a->XScale_loadMiniICache = loadMiniICacheDefault;
    a->XScale_invalidateMiniICacheLines = invalidateMiniICacheLinesDefault;
    a->XScale_commReadWords = xscaleCommReadWordsDefault;
    a->XScale_commWriteWords = xscaleCommWriteWordsDefault;
    a->XScale_commWriteWordsHighSpeed = xscaleCommWriteWordsHighSpeedDefault;
}
