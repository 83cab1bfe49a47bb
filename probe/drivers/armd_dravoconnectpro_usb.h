// The driver of the maker's Pro USB adapter: the remote protocol with its own open preamble,
// a measured target voltage, and the adapter's clock setting on firmware after 2.2.
#pragma once

#include "probe/armd/armd.h"

struct USBDevice;

// ARMD_initRemoteDriver, the Pro's open, getOperatingVoltage and setMaximumJTAGFrequency, and
// a new DravoConnect USB link on the device (time-out 10000 ms) in link. The handle's open then
// takes a null device. A link that cannot be made throws HException (nothing is left in link).
_armd_t *ARMD_initDravoConnectProUSBDriver(_armd_t *armd, const USBDevice &device);
// The clock divider for a frequency in Hz (1 to 255); 0 Hz throws HException.
int ARMD_DravoConnectProDivider(u32 frequency);

// The single bytes the Pro's open writes, each in a transfer of its own, before request 16.
inline constexpr u8 ARMD_DravoConnectProOpenPreamble[4] = {0xF8, 0xF8, 0xF9, 0xFA};
