// The shift-in/out remote driver: a layer over the shift-in/out driver for adapters that shift
// bit streams in their own hardware behind USB, where an operation costs USB exchanges rather
// than clocks. JTAG-DP transfers are single 35-bit scans (acknowledged, or fast: no acknowledge
// check and a fixed number of idle clocks after each); block reads go in pieces, each run as a
// queue pass (every command sent, no read) and a collect pass (nothing sent, every read);
// fast ADIv5 blocks run inside an overrun guard and are made again the slow way after an
// overrun; the memory access port's CSW is cached for the whole process.
//
// The concrete driver obeys the handle's state bits: 0x4 (queue pass) skip every read, 0x2
// (collect pass) send nothing and perform every read. 0x8 marks fast ADIv5 transfers.
#pragma once

#include "probe/armd/armd.h"

// ARMD_initShiftInOutDriver, then this layer's entries (the ARM7/ARM9 two-pass reads only when
// params holds ARMD_FLAG_FAST_MEMORY); the fast delay becomes 16 and the fragment 128 bytes.
// The parameters are not stored.
void ARMD_initShiftInOutRemoteDriver(_armd_t *armd, _armd_params_t *params);
// The fragment in bytes (at least 4: an ADIv5 piece holds one element or more). Process-wide.
void ARMD_shiftInOutRemote_setMaxFrag(_armd_t *armd, int bytes);
int ARMD_shiftInOutRemote_maxFrag();
// Idle clocks after every fast ADIv5 transfer. Process-wide.
void ARMD_shiftInOutRemote_setADIv5FastDelayCycles(_armd_t *armd, int cycles);
extern int armd_adiv5_fast_delay_cycles;
// Sets the cached CSW of the memory access port and returns the value it held.
u32 ARMD_shiftInOutRemote_csw(u32 value);
