/*
 * Sets up a handle for an adapter that speaks the remote protocol. The init function takes the
 * remote driver's entries, replaces the clock entry and then creates the link. When called, the
 * clock entry asks the firmware for its version, then either passes the frequency on or works out
 * a divider and sends it with the parameters.
 */
#include "probe/drivers/armd_dravoconnect3_usb.h"

#include "probe/armd/armd_remote.h"
#include "probe/drivers/armd_dravoconnect_private.h"
#include "probe/usb/Ftd2xxDataLink.h"

namespace {

// Firmware after 2.5 sets its clock itself; older firmware applies the host's divider.
int setMaximumJTAGFrequency(_armd_t *a, u32 frequency)
{
    armdCheckFrequency(frequency);
    u32 major = 0, minor = 0;
    a->getInterfaceVersion(a, &major, &minor);
    if (ARMD_REMOTE_versionAfter(major, minor, 2, 5))
        return ARMD_REMOTE_setMaximumJTAGFrequency(a, frequency);
    if (a->params.flags & ARMD_FLAG_ADAPTIVE_CLOCKING)
        return 1;
    return armdApplyDivider(a, ARMD_DravoConnect3Divider(frequency));
}

} // namespace

int ARMD_DravoConnect3Divider(u32 frequency)
{
    armdCheckFrequency(frequency);
    if (frequency > 6578949)
        return 1;
    if (frequency > 4545454)
        return 2;
    if (frequency > 1275509)
        return 3;
    // At 1,000,000 Hz this is ceil((1 + 0.4151) / 0.3999) = ceil(3.54) = 4.
    return armdFittedDivider(frequency, 0.415058857460529, 0.399927802876629);
}

_armd_t *ARMD_initDravoConnect3USBDriver(_armd_t *a, const USBDevice &device)
{
    ARMD_initRemoteDriver(a);
    a->setMaximumJTAGFrequency = setMaximumJTAGFrequency;
    armdInstallAdapterLink(a, [&] { return new LibusbFtd2xxDataLink(device, -1); });
    return a;
}
