// The attached USB devices, listed over libusb 0.1, and the filters that pick a probe by its
// vendor and product id and by its serial number.
#pragma once

#include "expr/links/HDataLink.h"

#include <QString>

#include <string>
#include <vector>

struct USBDevice {
    unsigned short vendorId = 0;
    unsigned short productId = 0;
    std::string serialNumber; // empty when the device could not be opened or has none
    std::string secondText;   // empty in every record enumeration makes
};

class USBDeviceList : public std::vector<USBDevice>
{
public:
    // One record per device on every bus, in bus and device order, whether or not it opened.
    static USBDeviceList enumerateDevices();
    // A negative id matches any.
    USBDeviceList findById(int vendorId, int productId) const;
    // Exact match: same length and bytes.
    USBDeviceList findBySerial(const std::string &serial) const;
    USBDeviceList &operator+=(const USBDeviceList &other);
};

struct usb_device;
struct usb_dev_handle;
// The serial-number string of an open device: a cleared 256-byte buffer, read when the
// descriptor names a string, taken up to its first zero byte.
std::string USB_readSerialNumber(usb_dev_handle *handle, struct usb_device *device);

// What a failed libusb 0.1 transfer says of the device: Gone when it has left the bus (-ENODEV,
// -ESHUTDOWN), Silent when the transfer's time-out passed (-ETIMEDOUT), Present otherwise.
HDataLink::Peer usbPeerAfter(int result);
// The loss of a link's probe in the user's words: "The probe NAME was disconnected" or "The
// probe NAME stopped answering"; otherwise, while the probe is there, fallback.
QString probeLossText(const HDataLink *link, const QString &fallback);
