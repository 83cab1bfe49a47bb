/*
 * Adapts the remote driver to an adapter that wants a few bytes before the usual open and can
 * report a voltage. The init function overrides three entries of the remote driver and creates the
 * link, which open then writes to.
 */
#include "probe/drivers/armd_dravoconnectpro_usb.h"

#include "probe/armd/armd_remote.h"
#include "probe/drivers/armd_dravoconnect_private.h"
#include "probe/usb/UsbDravoConnectDataLink.h"

namespace {

// The preamble, then the remote driver's own open.
int open(_armd_t *a, void *device, _armd_params_t *params, char *versionText)
{
    try {
        for (u8 b : ARMD_DravoConnectProOpenPreamble)
            ARMD_REMOTE_write(a, &b, 1);
    } catch (...) {
        // The link is freed and cleared here because the remote open, which comes next, is never
        // reached.
        delete static_cast<HDataLink *>(a->link);
        a->link = nullptr;
        throw;
    }
    return ARMD_REMOTE_open(a, device, params, versionText);
}

// Millivolts, from two bytes least significant first.
int getOperatingVoltage(_armd_t *a)
{
    const u8 code = ARMD_RQ_GET_OPERATING_VOLTAGE;
    ARMD_REMOTE_write(a, &code, 1);
    u8 reply[2];
    ARMD_REMOTE_read(a, reply, 2);
    // Reply bytes 0xE4, 0x0C give 228 + 256 * 12 = 3300 mV.
    return reply[0] + 256 * reply[1];
}

// Firmware after 2.2 sets its clock itself; older firmware applies the host's divider.
int setMaximumJTAGFrequency(_armd_t *a, u32 frequency)
{
    armdCheckFrequency(frequency);
    // Tested before the version request, so adaptive clocking costs no exchange with the adapter.
    if (a->params.flags & ARMD_FLAG_ADAPTIVE_CLOCKING)
        return 1;
    u32 major = 0, minor = 0;
    a->getInterfaceVersion(a, &major, &minor);
    if (ARMD_REMOTE_versionAfter(major, minor, 2, 2))
        return ARMD_REMOTE_setMaximumJTAGFrequency(a, frequency);
    return armdApplyDivider(a, ARMD_DravoConnectProDivider(frequency));
}

} // namespace

int ARMD_DravoConnectProDivider(u32 frequency)
{
    armdCheckFrequency(frequency);
    const u32 d = 15000000u / frequency;
    // 50,000 Hz gives 300, capped to 255; 20 MHz gives 0, raised to 1.
    return d > 255 ? 255 : d == 0 ? 1 : int(d);
}

_armd_t *ARMD_initDravoConnectProUSBDriver(_armd_t *a, const USBDevice &device)
{
    ARMD_initRemoteDriver(a);
    a->open = open;
    a->getOperatingVoltage = getOperatingVoltage;
    a->setMaximumJTAGFrequency = setMaximumJTAGFrequency;
    armdInstallAdapterLink(
        a, [&] { return UsbDravoConnectDataLink::mkUsbDravoConnectDataLink(device, false, false); });
    return a;
}
