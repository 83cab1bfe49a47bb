// The drivers of the maker's USB adapters by product id (vendor id 0x131E), as the hardware
// targets choose them.
#pragma once

#include "probe/armd/armd.h"

#include <span>

struct USBDevice;

enum : unsigned short {
    ARMD_DRAVOCONNECT_VENDOR_ID = 0x131E,
    ARMD_DRAVOCONNECT2_PRODUCT_ID = 2,
    ARMD_DRAVOCONNECT3_PRODUCT_ID = 3,
    ARMD_DRAVOCONNECT4_PRODUCT_ID = 4,
    ARMD_DRAVOCONNECT_PRO_PRODUCT_ID = 16,
};

struct ARMDDravoConnectDriver {
    unsigned short productId;
    const char *name;
    // Fills the handle's table (and, for the later models, opens the data link on the device).
    _armd_t *(*init)(_armd_t *armd, const USBDevice &device);
    // The handle's open takes the USBDevice* (the first model) or a null device (the others).
    bool openTakesDevice;
};

// The four models, in product-id order.
std::span<const ARMDDravoConnectDriver> ARMD_dravoConnectDrivers();
// The driver of a product id, or null.
const ARMDDravoConnectDriver *ARMD_findDravoConnectDriver(unsigned productId);
