// The USB layers over the real libusb 0.1, as the programs link it (this test uses no emulated
// device, so the emulated library is not linked in): enumeration works on whatever bus the
// machine has, and no adapter with a made-up serial number is found.
#include "probe/usb/USBDevice.h"
#include "probe/usb/UsbDravoConnectDataLink.h"

#include "foundation/HException.h"

#include <usb.h>

#include <dlfcn.h>

#include <gtest/gtest.h>

TEST(RealLibusb, EnumeratesAndFindsNoMadeUpAdapter)
{
    // The enumeration functions come from the system's libusb, not from a test double.
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void *>(&usb_open), &info), 0);
    ASSERT_NE(info.dli_fname, nullptr);
    EXPECT_NE(std::string(info.dli_fname).find("libusb"), std::string::npos) << info.dli_fname;

    const USBDeviceList all = USBDeviceList::enumerateDevices();
    EXPECT_EQ(all.findById(-1, -1).size(), all.size());
    const USBDevice none{0x131E, 2, "no such adapter 4f1c", ""};
    try {
        delete UsbDravoConnectDataLink::mkUsbDravoConnectDataLink(none, false, false);
        ADD_FAILURE();
    } catch (const HException &e) {
        EXPECT_STREQ(e.what(), "cannot find USB device");
    }
}
