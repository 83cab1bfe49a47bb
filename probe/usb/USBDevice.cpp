/*
 * Lists the attached USB devices as plain records and turns libusb results into a link's peer
 * state and message. Enumeration closes each device it opened, so a link finds and opens its
 * device anew from the record. The filters return new lists and can be chained.
 */
#include "probe/usb/USBDevice.h"

#include <usb.h>

#include <cstring>

std::string USB_readSerialNumber(usb_dev_handle *handle, struct usb_device *device)
{
    char buffer[256];
    std::memset(buffer, 0, sizeof buffer);
    if (device->descriptor.iSerialNumber != 0)
        usb_get_string_simple(handle, device->descriptor.iSerialNumber, buffer, sizeof buffer - 1);
    buffer[sizeof buffer - 1] = 0;
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}

USBDeviceList USBDeviceList::enumerateDevices()
{
    usb_init();
    usb_find_busses();
    usb_find_devices();
    USBDeviceList list;
    for (struct usb_bus *bus = usb_get_busses(); bus; bus = bus->next) {
        for (struct usb_device *dev = bus->devices; dev; dev = dev->next) {
            USBDevice record;
            record.vendorId = dev->descriptor.idVendor;
            record.productId = dev->descriptor.idProduct;
            // A device that cannot be opened, for want of permission for instance, is still
            // listed, with an empty serial number.
            if (usb_dev_handle *h = usb_open(dev)) {
                record.serialNumber = USB_readSerialNumber(h, dev);
                usb_close(h);
            }
            list.push_back(record);
        }
    }
    return list;
}

// Each id is a wildcard on its own: findById(0x0403, -1) returns every product of that vendor.
USBDeviceList USBDeviceList::findById(int vendorId, int productId) const
{
    USBDeviceList out;
    for (const USBDevice &d : *this)
        if ((vendorId < 0 || d.vendorId == vendorId) && (productId < 0 || d.productId == productId))
            out.push_back(d);
    return out;
}

// An empty serial number is no wildcard here; it finds the records that have none.
USBDeviceList USBDeviceList::findBySerial(const std::string &serial) const
{
    USBDeviceList out;
    for (const USBDevice &d : *this)
        if (d.serialNumber == serial)
            out.push_back(d);
    return out;
}

USBDeviceList &USBDeviceList::operator+=(const USBDeviceList &other)
{
    const USBDeviceList copy = other; // the list may be appended to itself
    insert(end(), copy.begin(), copy.end());
    return *this;
}

// Other errors, such as a stalled endpoint's -32, count as Present, so one refused transfer does
// not mark the device as lost.
HDataLink::Peer usbPeerAfter(int result)
{
    switch (result) {
    case -19:  // ENODEV: the device left the bus
    case -108: // ESHUTDOWN: its port or host controller went down with it
        return HDataLink::Peer::Gone;
    case -110: // ETIMEDOUT
        return HDataLink::Peer::Silent;
    default:
        return HDataLink::Peer::Present;
    }
}

QString probeLossText(const HDataLink *link, const QString &fallback)
{
    if (!link || link->peer() == HDataLink::Peer::Present)
        return fallback;
    // The space belongs to the name, so a link without one gives "The probe was disconnected" with
    // no double space.
    const QString name = link->peerName().isEmpty() ? QString() : QLatin1Char(' ') + link->peerName();
    return link->peer() == HDataLink::Peer::Gone ? QStringLiteral("The probe%1 was disconnected").arg(name)
                                                : QStringLiteral("The probe%1 stopped answering").arg(name);
}
