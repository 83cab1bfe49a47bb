// The driver of the maker's third USB adapter: an FTDI chip in front of firmware that runs the
// remote protocol. The JTAG clock divider it applies itself comes from the host on firmware up
// to 2.5.
#pragma once

#include "probe/armd/armd.h"

struct USBDevice;

// ARMD_initRemoteDriver, this model's setMaximumJTAGFrequency, and a new FTDI data link on the
// device (channel -1, time-out 10000 ms) in link. The handle's open then takes a null device.
// A link that cannot be made throws HException (nothing is left in link).
_armd_t *ARMD_initDravoConnect3USBDriver(_armd_t *armd, const USBDevice &device);
// The clock divider for a frequency in Hz (1 to 255); 0 Hz throws HException.
int ARMD_DravoConnect3Divider(u32 frequency);
