// The default JTAG layer: instruction loads, scan-chain select, 32-bit reads and bit-stream
// scans, all by walking the TAP state machine with the handle's pin entries.
#include "probe/armd/armd.h"

#include "probe/armd/armd_private.h"

// Expects the TAP in Run-Test/Idle or an Update state and ends in Update-IR with TMS still high,
// which ARMD_scan relies on. Bits go out least significant first, and the other TAPs of the chain
// are filled with ones, the BYPASS instruction.
void armdShiftInIR(_armd_t *a, u32 v, int n)
{
    const u32 after = a->params.irBitsAfter, before = a->params.irBitsBefore;
    // On a lone TAP the trailing zero bits are left to Capture-IR's upper bits (00). A zero
    // instruction has no set bit to stop at: it is clocked at its full length.
    if (after == 0 && before == 0 && v != 0) {
        // For example, 0xC of 4 bits becomes 3 of 2 bits: two ones are shifted in and the captured
        // 00 slides down below them, which gives 1100.
        while ((v & 1) == 0) {
            v >>= 1;
            --n;
        }
    }
    a->setTMS(a, 1);
    armdClocks(a, 2); // Select-DR-Scan, Select-IR-Scan
    a->setTMS(a, 0);
    armdClocks(a, 2); // Capture-IR, Shift-IR
    if (after > 0) {
        a->setTDI(a, 1);
        armdClocks(a, int(after));
    }
    for (int i = 0; i < n - 1; ++i) {
        a->setTDI(a, int(v & 1));
        armdClock(a);
        v >>= 1;
    }
    a->setTDI(a, int(v & 1));
    // With padding to follow, the last instruction bit must be clocked without leaving Shift-IR.
    // The final padding bit then goes out on the clock to Exit1-IR.
    if (before > 0) {
        armdClock(a);
        a->setTDI(a, 1);
        armdClocks(a, int(before) - 1);
    }
    a->setTMS(a, 1);
    armdClocks(a, 2); // Exit1-IR (shifting the last bit), Update-IR
}

void ARMD_shiftInIR(_armd_t *a, u8 instruction) { armdShiftInIR(a, instruction, 4); }

void ARMD_XScale_shiftInIR(_armd_t *a, u8 instruction)
{
    armdShiftInIR(a, instruction, (a->params.flags & ARMD_FLAG_XSCALE_7BIT_IR) ? 7 : 5);
}

void ARMD_scan(_armd_t *a, u8 chain)
{
    armdShiftInIR(a, 2, 4); // SCAN_N
    armdClock(a);           // TMS is still high: Select-DR-Scan
    a->setTMS(a, 0);
    armdClocks(a, 2); // Capture-DR, Shift-DR
    u32 x = chain;
    const int m = armdARM9(a) ? 5 : 4;
    for (int i = 0; i < m - 1; ++i) {
        a->setTDI(a, int(x & 1));
        armdClock(a);
        x >>= 1;
    }
    a->setTDI(a, int(x & 1));
    // TDI keeps the last chain bit, so these clocks only push the number on through the TAPs
    // before this one. The clock to Exit1-DR shifts once more.
    armdClocks(a, int(a->params.drBitsBefore));
    a->setTMS(a, 1);
    armdClocks(a, 2); // Exit1-DR, Update-DR
}

u32 ARMD_shiftOutDR32(_armd_t *a)
{
    a->setTMS(a, 1);
    armdClock(a);
    a->setTMS(a, 0);
    armdClocks(a, 2);
    // The bypass bits of the TAPs between this one and TDO come out first and are dropped.
    armdClocks(a, int(a->params.drBitsAfter));
    u32 v = 0;
    for (int i = 0; i < 31; ++i) {
        armdClock(a);
        v |= u32(armdRead(a)) << i;
    }
    // TMS rises before the last bit because the clock that leaves Shift-DR still shifts.
    a->setTMS(a, 1);
    armdClock(a);
    v |= u32(armdRead(a)) << 31;
    armdClock(a); // Update-DR
    return v;
}

void ARMD_shiftInOut(_armd_t *a, int bits, int count, const u8 *in, u8 *out, int ir)
{
    a->shiftInOut2(a, bits, count, in, out, ir ? 1 : 0);
}

void ARMD_shiftInOutDR(_armd_t *a, int bits, int count, const u8 *in, u8 *out)
{
    a->shiftInOut2(a, bits, count, in, out, 0);
}

namespace {

// Streams are packed from the top bit of each byte down: bit 0 is mask 0x80 of byte 0, bit 9 is
// mask 0x40 of byte 1.
inline int inBit(const u8 *in, u32 c) { return (in[c / 8] >> (7 - c % 8)) & 1; }
inline void storeBit(u8 *out, u32 c, int bit)
{
    // A byte is cleared when its first bit arrives, so the buffer needs no zeroing and unused low
    // bits of the last byte end as 0.
    if (c % 8 == 0)
        out[c / 8] = 0;
    if (bit)
        out[c / 8] |= u8(1u << (7 - c % 8));
}

} // namespace

void ARMD_shiftInOut2(_armd_t *a, int bits, int count, const u8 *in, u8 *out, u32 flags)
{
    if (count <= 0 || bits <= 0)
        return;
    const bool ir = flags & 1;
    // A DR scan pads only for the direction in use: leading clocks matter to what is read,
    // trailing ones to what is written. An IR scan pads at both ends so that the other TAPs
    // receive ones.
    const int lead = ir ? int(a->params.irBitsAfter) : (out ? int(a->params.drBitsAfter) : 0);
    const int trail = ir ? int(a->params.irBitsBefore) : (in ? int(a->params.drBitsBefore) : 0);
    if (out)
        out[0] = 0;
    // The position runs on across scans without byte alignment: with 37 bits a scan, the second
    // one starts at bit 37, mask 0x04 of byte 4.
    u32 c = 0;
    for (int k = 0; k < count; ++k) {
        a->setTMS(a, 1);
        armdClock(a);
        if (ir)
            armdClock(a);
        a->setTMS(a, 0);
        armdClocks(a, 2);
        if (lead > 0) {
            if (ir)
                a->setTDI(a, 1);
            armdClocks(a, lead);
        }
        for (int i = 0; i < bits - 1; ++i) {
            if (in)
                a->setTDI(a, inBit(in, c));
            armdClock(a);
            if (out)
                storeBit(out, c, armdRead(a));
            ++c;
        }
        if (trail == 0) {
            if (in)
                a->setTDI(a, inBit(in, c));
            a->setTMS(a, 1);
            armdClock(a);
            if (out)
                storeBit(out, c, armdRead(a));
        } else {
            if (in)
                a->setTDI(a, inBit(in, c));
            armdClock(a);
            if (out)
                storeBit(out, c, armdRead(a));
            if (ir)
                a->setTDI(a, 1);
            armdClocks(a, trail - 1);
            a->setTMS(a, 1);
            armdClock(a);
        }
        if (k == count - 1) {
            // Flag 2 parks only the last scan in Pause; the earlier ones still pass through
            // Update.
            if (flags & 2) {
                a->setTMS(a, 0);
                armdClock(a); // Pause
            } else {
                armdClock(a); // Update
            }
        } else {
            ++c;
            armdClock(a); // Update
        }
        // From Update this clock enters Run-Test/Idle; from Pause it stays in Pause.
        if (flags & 4) {
            a->setTMS(a, 0);
            armdClock(a);
        }
    }
}

void armdInstallJTAGDefaults(_armd_t *a)
{
    a->shiftInIR = ARMD_shiftInIR;
    a->XScale_shiftInIR = ARMD_XScale_shiftInIR;
    a->scan = ARMD_scan;
    a->shiftOutDR32 = ARMD_shiftOutDR32;
    a->shiftInOut = ARMD_shiftInOut;
    a->shiftInOut2 = ARMD_shiftInOut2;
    a->shiftInOutDR = ARMD_shiftInOutDR;
}
