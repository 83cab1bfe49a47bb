/*
 * Gives a probe handle working fallbacks and supplies the bit-level helpers for scan-chain
 * buffers. Control enters at ARMD_init or ARMD_dynamic_init, which set the connection and pin
 * entries and then let each protocol layer install its own. A driver has to put its entries in
 * after that, because another install overwrites them. The composite defaults, such as trst, reach
 * the pins through the table, so a driver that replaces setTMS and cycleTCK makes them work too.
 * The buffer helpers need no handle.
 */
#include "probe/armd/armd.h"

#include "probe/armd/armd_private.h"

namespace {

int defaultOpen(_armd_t *a, void *, _armd_params_t *, char *)
{
    a->state = 0;
    return 0;
}
int defaultClose(_armd_t *) { return 0; }
int defaultSetParams(_armd_t *, _armd_params_t *) { return 0; }
int defaultGetConnectionState(_armd_t *) { return 0; }
int defaultSetMaximumJTAGFrequency(_armd_t *, u32) { return 0; }
const char *defaultGetInterfaceVersion(_armd_t *, u32 *, u32 *) { return ""; }
int defaultDebugInterfaceSupported(_armd_t *, armd_debug_interface_t) { return 0; }
void defaultNothing(_armd_t *) {}
void defaultLevel(_armd_t *, int) {}
int defaultZero(_armd_t *) { return 0; }
void defaultMultiCycleTCK(_armd_t *a, int count)
{
    // A count of zero or less gives no clock.
    for (int i = 0; i < count; ++i)
        a->cycleTCK(a);
}
void defaultTrst(_armd_t *a)
{
    // Five clocks with TMS high take a JTAG TAP from any state to Test-Logic-Reset, so six are
    // enough wherever it was. TMS stays high afterwards.
    a->setTMS(a, 1);
    a->multiCycleTCK(a, 6);
}
void defaultRunTestIdle(_armd_t *a)
{
    a->setTMS(a, 0);
    a->cycleTCK(a);
}
// n times the default runTestIdle, not the table's (a driver may have replaced that one).
void defaultMultiRunTestIdle(_armd_t *a, int count)
{
    for (int i = 0; i < count; ++i)
        defaultRunTestIdle(a);
}
int defaultMaxShiftInOutBits(_armd_t *) { return 8192; }

// Position 0 gives 0x80; position 10 gives 0x20, to be used on byte 1.
inline u8 maskOf(u32 position) { return u8(1u << (7 - position % 8)); }

} // namespace

const char ARMD_TEXT_SYSTEM_SPEED_TIMEOUT[] =
    "the core did not finish a system-speed memory access in time";

_armd_t *ARMD_init(_armd_t *a)
{
    a->errorText = nullptr;
    return ARMD_dynamic_init(a);
}

_armd_t *ARMD_dynamic_init(_armd_t *a)
{
    a->open = defaultOpen;
    a->close = defaultClose;
    a->setParams = defaultSetParams;
    a->getConnectionState = defaultGetConnectionState;
    a->setMaximumJTAGFrequency = defaultSetMaximumJTAGFrequency;
    a->getInterfaceVersion = defaultGetInterfaceVersion;
    a->debugInterfaceSupported = defaultDebugInterfaceSupported;
    a->claimInterface = defaultNothing;
    a->releaseInterface = defaultNothing;
    a->setTDI = defaultLevel;
    a->setTargetState = defaultLevel;
    a->setTMS = defaultLevel;
    a->setTCK = defaultLevel;
    a->cycleTCK = defaultNothing;
    a->multiCycleTCK = defaultMultiCycleTCK;
    a->getTDO = defaultZero;
    a->getRTCK = defaultZero;
    a->setNSRST = defaultLevel;
    a->setNTRST = defaultLevel;
    // getOperatingVoltage keeps what it held.
    a->flush = defaultNothing;
    a->trst = defaultTrst;
    a->runTestIdle = defaultRunTestIdle;
    a->multiRunTestIdle = defaultMultiRunTestIdle;
    a->maxShiftInOutBits = defaultMaxShiftInOutBits;
    armdInstallJTAGDefaults(a);
    armdInstallEmbeddedICEDefaults(a);
    armdInstallCommDefaults(a);
    armdInstallXScaleDefaults(a);
    armdInstallADIv5Defaults(a);
    return a;
}

void ARMD_packScanChain(u8 *buffer, u32 value, int first, int last)
{
    const int step = first <= last ? 1 : -1;
    for (int i = 0, p = first;; ++i, p += step) {
        // The i < 32 test keeps the shift defined and clears positions beyond the 32nd. With value
        // 1, first 3 and last 0, position 3 (mask 0x10) is set, positions 2 to 0 are cleared and
        // the rest of the byte is kept.
        const bool bit = i < 32 && ((value >> i) & 1);
        if (bit)
            buffer[p / 8] |= maskOf(u32(p));
        else
            buffer[p / 8] &= u8(~maskOf(u32(p)));
        if (p == last)
            break;
    }
}

u32 ARMD_unpackScanChain(const u8 *buffer, u32 first, u32 last)
{
    const int step = first <= last ? 1 : -1;
    u32 value = 0;
    int p = int(first);
    // Stops after 32 bits even if last lies further on.
    for (int i = 0; i < 32; ++i, p += step) {
        if (buffer[p / 8] & maskOf(u32(p)))
            value |= 1u << i;
        if (u32(p) == last)
            break;
    }
    return value;
}

void ARMD_copyScanChain(u8 *destination, u32 destinationBit, const u8 *source, u32 sourceBit,
                        u32 count)
{
    while (count > 0) {
        // Whole bytes are copied once both positions are byte aligned. From bit 4 to bit 4 with
        // count 20, four single bits go first, then two bytes.
        if (destinationBit % 8 == 0 && sourceBit % 8 == 0 && count >= 8) {
            destination[destinationBit / 8] = source[sourceBit / 8];
            destinationBit += 8;
            sourceBit += 8;
            count -= 8;
            continue;
        }
        if (source[sourceBit / 8] & maskOf(sourceBit))
            destination[destinationBit / 8] |= maskOf(destinationBit);
        else
            destination[destinationBit / 8] &= u8(~maskOf(destinationBit));
        ++destinationBit;
        ++sourceBit;
        --count;
    }
}

void ARMD_fillScanChain(u8 *buffer, int value, u32 first, u32 last)
{
    if (last < first)
        return;
    // Testing for the end after the write includes last itself and also ends when last is the
    // highest u32.
    for (u32 p = first;; ++p) {
        if (value)
            buffer[p / 8] |= maskOf(p);
        else
            buffer[p / 8] &= u8(~maskOf(p));
        if (p == last)
            break;
    }
}
