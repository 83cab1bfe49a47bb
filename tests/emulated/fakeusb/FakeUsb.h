// An emulated libusb 0.1 (test-only): the fourteen functions the probe's USB layers call,
// over the real <usb.h> structures, answered by virtual devices that a test attaches. A test
// program that links dravo_fakeusb and uses FakeUsb gets these definitions in place of the
// real library's; it is a library of its own so that other test programs keep the real one.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The behaviour of one attached device: bulk pipes, control requests and bus reset.
class UsbFunction
{
public:
    virtual ~UsbFunction() = default;
    // Returns the count taken, or a negative libusb result.
    virtual int bulkOut(int, const unsigned char *, int count) { return count; }
    // Returns the count delivered (at most max), or a negative result (-110: time-out).
    virtual int bulkIn(int, unsigned char *, int, int) { return -110; }
    // Returns libusb's result (0 for a request without data).
    virtual int control(int, int, int, int, char *, int) { return 0; }
    // The host reset the device on the bus.
    virtual void reset() {}
};

struct FakeUsbEndpoint {
    std::uint8_t address;
    std::uint16_t maxPacket;
};

struct FakeUsbDevice {
    // Identity and descriptor.
    int bus = 1;
    std::uint16_t vendorId = 0, productId = 0, bcdDevice = 0x0100;
    std::uint8_t serialIndex = 3;
    std::string serial, manufacturer = "Maker", product = "Adapter";
    // Failure flags.
    bool openFails = false, claimBusy = false, setConfigurationFails = false;
    bool noConfig = false, noInterfaces = false, stringFails = false;
    // The first alternate setting of each interface.
    std::vector<std::vector<FakeUsbEndpoint>> interfaces = {{{0x81, 64}, {0x02, 64}}};
    UsbFunction *function = nullptr;

    // Re-enumeration: the device is absent from this many further enumerations, and open
    // handles from before no longer reach it.
    int hiddenFor = 0;
    unsigned generation = 0;
    void reenumerate(std::uint16_t newProductId, int absentEnumerations)
    {
        productId = newProductId;
        hiddenFor = absentEnumerations;
        ++generation;
    }

    // Unplugging: while this answers true the device is off the bus. Enumerations skip it, and
    // the handles opened before it left no longer reach it, also once it is back (a device
    // plugged in again is a new device to the host).
    std::function<bool()> offBus;
    bool wasOffBus = false;

    // What the host did.
    int opens = 0, closes = 0, bulkWrites = 0, bulkReads = 0, controls = 0, resets = 0;
    int configuration = -1;
    std::vector<int> claimed, released;
    std::vector<std::vector<unsigned char>> writes; // every bulk OUT transfer, in order
    struct Control {
        int type, request, value, index;
    };
    std::vector<Control> controlLog;
    unsigned long long bulkTransfers() const { return (unsigned long long)(bulkWrites + bulkReads); }
};

namespace FakeUsb {
// Attaches a device behind the earlier ones (bus order, then attach order); the reference
// stays valid until clear.
FakeUsbDevice &attach(const FakeUsbDevice &device);
// Removes every device and every structure handed out.
void clear();
// Handles opened and not yet closed.
int openHandles();
// Enumerations (usb_find_devices calls) so far.
int enumerations();
} // namespace FakeUsb
