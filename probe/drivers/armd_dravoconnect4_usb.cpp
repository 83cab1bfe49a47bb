/*
 * Sets up a handle for a remote-protocol adapter whose clock divider is computed here whatever the
 * firmware version. The init function replaces the remote driver's clock entry, and that entry
 * turns a frequency into a divider and sends it with the parameters.
 */
#include "probe/drivers/armd_dravoconnect4_usb.h"

#include "probe/armd/armd_remote.h"
#include "probe/drivers/armd_dravoconnect_private.h"
#include "probe/usb/UsbDravoConnectDataLink.h"

namespace {

int setMaximumJTAGFrequency(_armd_t *a, u32 frequency)
{
    armdCheckFrequency(frequency);
    if (a->params.flags & ARMD_FLAG_ADAPTIVE_CLOCKING)
        return 1;
    return armdApplyDivider(a, ARMD_DravoConnect4Divider(frequency));
}

} // namespace

int ARMD_DravoConnect4Divider(u32 frequency)
{
    armdCheckFrequency(frequency);
    if (frequency > 20833349)
        return 1;
    if (frequency > 19230749)
        return 2;
    if (frequency > 1543209)
        return 3;
    // At 1,000,000 Hz this is ceil((1 + 0.0516) / 0.2336) = ceil(4.5006) = 5.
    return armdFittedDivider(frequency, 0.051567256599212, 0.233648806608683);
}

_armd_t *ARMD_initDravoConnect4USBDriver(_armd_t *a, const USBDevice &device)
{
    ARMD_initRemoteDriver(a);
    a->setMaximumJTAGFrequency = setMaximumJTAGFrequency;
    armdInstallAdapterLink(
        a, [&] { return UsbDravoConnectDataLink::mkUsbDravoConnectDataLink(device, false, false); });
    return a;
}
