// The driver of the maker's fourth USB adapter: firmware that runs the remote protocol behind
// the adapters' own USB link; the host computes the JTAG clock divider.
#pragma once

#include "probe/armd/armd.h"

struct USBDevice;

// ARMD_initRemoteDriver, this model's setMaximumJTAGFrequency, and a new DravoConnect USB
// link on the device (time-out 10000 ms) in link. The handle's open then takes a null device.
// A link that cannot be made throws HException (nothing is left in link).
_armd_t *ARMD_initDravoConnect4USBDriver(_armd_t *armd, const USBDevice &device);
// The clock divider for a frequency in Hz (1 to 255); 0 Hz throws HException.
int ARMD_DravoConnect4Divider(u32 frequency);
