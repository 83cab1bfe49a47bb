/*
 * Keeps one constant table that pairs each product id with the function that sets up its handle,
 * so a caller can list the models or look one up and then call init the same way for each.
 */
#include "probe/drivers/armd_dravoconnect_drivers.h"

#include "probe/drivers/armd_dravoconnect2_usb.h"
#include "probe/drivers/armd_dravoconnect3_usb.h"
#include "probe/drivers/armd_dravoconnect4_usb.h"
#include "probe/drivers/armd_dravoconnectpro_usb.h"

namespace {

// The first model opens its link in open, from the device given there.
_armd_t *initDravoConnect2(_armd_t *a, const USBDevice &) { return ARMD_initDravoConnect2USBDriver(a); }

// An entry with openTakesDevice true ignores the device given to init, so the caller must pass it
// to open instead.
constexpr ARMDDravoConnectDriver kDrivers[] = {
    {ARMD_DRAVOCONNECT2_PRODUCT_ID, "DravoConnect 2", initDravoConnect2, true},
    {ARMD_DRAVOCONNECT3_PRODUCT_ID, "DravoConnect 3", ARMD_initDravoConnect3USBDriver, false},
    {ARMD_DRAVOCONNECT4_PRODUCT_ID, "DravoConnect 4", ARMD_initDravoConnect4USBDriver, false},
    {ARMD_DRAVOCONNECT_PRO_PRODUCT_ID, "DravoConnect Pro", ARMD_initDravoConnectProUSBDriver, false},
};

} // namespace

std::span<const ARMDDravoConnectDriver> ARMD_dravoConnectDrivers() { return kDrivers; }

const ARMDDravoConnectDriver *ARMD_findDravoConnectDriver(unsigned productId)
{
    for (const ARMDDravoConnectDriver &d : kDrivers)
        if (d.productId == productId)
            return &d;
    return nullptr;
}
