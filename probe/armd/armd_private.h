// The default entries of the agent, shared by its source units (not for other libraries).
#pragma once

#include "probe/armd/armd.h"

// Pin-level helpers: one clock, one read after it.
inline void armdClock(_armd_t *a) { a->cycleTCK(a); }
inline void armdClocks(_armd_t *a, int n)
{
    for (int i = 0; i < n; ++i)
        a->cycleTCK(a);
}
inline int armdRead(_armd_t *a) { return a->getTDO(a) ? 1 : 0; }
inline bool armdARM9(const _armd_t *a) { return (a->params.flags & ARMD_FLAG_ARM9) != 0; }

// Installs the defaults of each source unit (called by ARMD_dynamic_init).
void armdInstallJTAGDefaults(_armd_t *a);
void armdInstallEmbeddedICEDefaults(_armd_t *a);
void armdInstallCommDefaults(_armd_t *a);
void armdInstallXScaleDefaults(_armd_t *a);
void armdInstallADIv5Defaults(_armd_t *a);

// The internal instruction load of the JTAG layer (instruction v of n bits).
void armdShiftInIR(_armd_t *a, u32 v, int n);

// ARM instructions of the EmbeddedICE layer.
enum : u32 {
    ARMD_ARM_NOP = 0xE1A00000u,
    ARMD_THUMB_NOP_PAIR = 0x46C046C0u,
};
