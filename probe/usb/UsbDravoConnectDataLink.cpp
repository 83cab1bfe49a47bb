/*
 * Carries bytes over one bulk IN and one bulk OUT endpoint, with two wrappers that each own and
 * delete the link they are given. The libusb link opens its device in the constructor, so an
 * existing object has a claimed handle. One wrapper remembers the length of the last write and may
 * send a padding byte before the next read. The other gathers small writes and sends them before
 * it reads, so that a command reaches the adapter ahead of the wait for its answer.
 */
#include "probe/usb/UsbDravoConnectDataLink.h"

#include "foundation/HException.h"

#include <usb.h>

#include <cstring>

// The endpoint defaults stay in force for a direction in which the interface descriptor lists no
// endpoint.
struct UsbDravoConnectLibusbDataLink::OpenDevice {
    usb_dev_handle *handle = nullptr;
    int inEndpoint = 0x81;
    int outEndpoint = 0x02;
};

UsbDravoConnectDataLink *UsbDravoConnectDataLink::mkUsbDravoConnectDataLink(const USBDevice &device,
                                                                           bool, bool)
{
    return new UsbDravoConnectLibusbDataLink(device);
}

// When init() throws, the destructor does not run, so init() closes the handle itself before each
// throw that follows opening and sets m_device last.
UsbDravoConnectLibusbDataLink::UsbDravoConnectLibusbDataLink(const USBDevice &device)
{
    setTimeouts(1000, 1000);
    init(device);
}

UsbDravoConnectLibusbDataLink::~UsbDravoConnectLibusbDataLink()
{
    if (m_device && m_device->handle) {
        usb_release_interface(m_device->handle, 0);
        usb_close(m_device->handle);
    }
    delete m_device;
}

void UsbDravoConnectLibusbDataLink::init(const USBDevice &device)
{
    usb_init();
    usb_find_busses();
    usb_find_devices();
    for (struct usb_bus *bus = usb_get_busses(); bus; bus = bus->next) {
        for (struct usb_device *dev = bus->devices; dev; dev = dev->next) {
            usb_dev_handle *h = usb_open(dev);
            if (!h)
                continue;
            // The serial number must match exactly, so an empty one in the record selects a device
            // whose serial number also reads as empty.
            if (dev->descriptor.idVendor != device.vendorId
                || dev->descriptor.idProduct != device.productId
                || USB_readSerialNumber(h, dev) != device.serialNumber) {
                usb_close(h);
                continue;
            }
            // libusb leaves config null when it could not read the descriptors, and the
            // configuration value below comes from there.
            if (!dev->config) {
                usb_close(h);
                throw HException("cannot get USB descriptors");
            }
            if (usb_set_configuration(h, dev->config[0].bConfigurationValue) < 0) {
                usb_close(h);
                throw HException("cannot set USB configuration");
            }
            if (usb_claim_interface(h, 0) < 0) {
                usb_close(h);
                throw HException("cannot claim USB interface");
            }
            auto *open = new OpenDevice;
            open->handle = h;
            const struct usb_config_descriptor &config = dev->config[0];
            if (config.interface && config.bNumInterfaces > 0 && config.interface[0].altsetting
                && config.interface[0].num_altsetting > 0) {
                const struct usb_interface_descriptor &alt = config.interface[0].altsetting[0];
                bool in = false, out = false;
                for (int i = 0; i < alt.bNumEndpoints && alt.endpoint; ++i) {
                    const int address = alt.endpoint[i].bEndpointAddress;
                    // Bit 0x80 of the address marks an IN endpoint, and the first of each
                    // direction wins: from 0x81, 0x02 and 0x83 the link uses 0x81 and 0x02.
                    if ((address & 0x80) && !in) {
                        open->inEndpoint = address;
                        in = true;
                    } else if (!(address & 0x80) && !out) {
                        open->outEndpoint = address;
                        out = true;
                    }
                }
            }
            m_device = open;
            setTimeout(10000);
            return;
        }
    }
    throw HException("cannot find USB device");
}

int UsbDravoConnectLibusbDataLink::inEndpoint() const { return m_device->inEndpoint; }
int UsbDravoConnectLibusbDataLink::outEndpoint() const { return m_device->outEndpoint; }

// Returns the byte count or a negative result and does not record a failure; read() does that with
// notePeer(). A caller using this directly sees peer() unchanged by the error.
int UsbDravoConnectLibusbDataLink::readNoThrow(unsigned char *buffer, int count)
{
    // A lost adapter is not asked again (one that stopped answering would keep every caller
    // waiting a whole time-out).
    if (transfersCancelled())
        return -110;
    if (peer() != Peer::Present)
        return peer() == Peer::Gone ? -19 : -110;
    return usb_bulk_read(m_device->handle, m_device->inEndpoint, reinterpret_cast<char *>(buffer),
                         count, int(readTimeout));
}

int UsbDravoConnectLibusbDataLink::writeNoThrow(const unsigned char *data, int count)
{
    if (transfersCancelled())
        return -110;
    if (peer() != Peer::Present)
        return peer() == Peer::Gone ? -19 : -110;
    // libusb 0.1 takes a non-const pointer but does not write through it.
    return usb_bulk_write(m_device->handle, m_device->outEndpoint,
                          const_cast<char *>(reinterpret_cast<const char *>(data)), count,
                          int(readTimeout));
}

int UsbDravoConnectLibusbDataLink::read(unsigned char *buffer, int count)
{
    const int r = readNoThrow(buffer, count);
    if (r < 0) {
        notePeer(usbPeerAfter(r));
        throw HException(probeLossText(this, QStringLiteral("read operation failed")));
    }
    return r;
}

int UsbDravoConnectLibusbDataLink::write(const unsigned char *data, int count)
{
    const int r = writeNoThrow(data, count);
    if (r < 0) {
        notePeer(usbPeerAfter(r));
        throw HException(probeLossText(this, QStringLiteral("write operation failed")));
    }
    return r;
}

// After usb_reset() the device enumerates again and libusb 0.1 requires it to be found and opened
// anew, so the handle held here is no longer usable.
int UsbDravoConnectLibusbDataLink::reenumerateMe() { return usb_reset(m_device->handle); }

ConnectDataLinkWithPseudoZLP::ConnectDataLinkWithPseudoZLP(UsbDravoConnectDataLink *inner)
    : m_inner(inner)
{
    setTimeouts(1000, 1000);
}

ConnectDataLinkWithPseudoZLP::~ConnectDataLinkWithPseudoZLP() { delete m_inner; }

int ConnectDataLinkWithPseudoZLP::write(const unsigned char *data, int count)
{
    const int r = m_inner->write(data, count);
    m_lastWriteLength = count;
    return r;
}

int ConnectDataLinkWithPseudoZLP::writeNoThrow(const unsigned char *data, int count)
{
    const int r = m_inner->writeNoThrow(data, count);
    m_lastWriteLength = count;
    return r;
}

int ConnectDataLinkWithPseudoZLP::read(unsigned char *buffer, int count)
{
    // A transfer of whole 64-byte packets has no short packet to mark its end, so one extra byte
    // supplies it: a last write of 128 bytes is padded, one of 130 is not. A write of zero bytes
    // also counts as a multiple.
    if (m_lastWriteLength % 64 == 0 && m_zlpEnabled) {
        const unsigned char pad = 0xFF;
        m_inner->write(&pad, 1);
    }
    // Any length that is not a multiple of 64 would do; it keeps a second read in a row from
    // padding again.
    m_lastWriteLength = 1;
    return m_inner->read(buffer, count);
}

int ConnectDataLinkWithPseudoZLP::readNoThrow(unsigned char *buffer, int count)
{
    if (m_lastWriteLength % 64 == 0) {
        const unsigned char pad = 0xFF;
        m_inner->writeNoThrow(&pad, 1);
    }
    m_lastWriteLength = 1;
    return m_inner->readNoThrow(buffer, count);
}

int ConnectDataLinkWithPseudoZLP::reenumerateMe() { return m_inner->reenumerateMe(); }

BufferedUsbDravoConnectDataLink::BufferedUsbDravoConnectDataLink(UsbDravoConnectDataLink *inner)
    : m_inner(inner)
{
}

BufferedUsbDravoConnectDataLink::~BufferedUsbDravoConnectDataLink() { delete m_inner; }

// The count is cleared after the write, so if the inner link throws, the bytes stay buffered for
// the next flush.
void BufferedUsbDravoConnectDataLink::batchWriteFlush()
{
    if (m_count > 0) {
        m_inner->write(m_buffer, m_count);
        m_count = 0;
    }
}

// Flushing first keeps the byte order and the buffer below 8192: with 8000 bytes held, a write of
// 192 sends the 8000 and then buffers the 192. Larger blocks of 8192 or more go straight through.
// The returned count can mean buffered, not sent, so a transfer error may surface in a later call.
int BufferedUsbDravoConnectDataLink::write(const unsigned char *data, int count)
{
    if (count < 0)
        return count;
    if (m_count + count >= BufferSize && m_count > 0)
        batchWriteFlush();
    if (count >= BufferSize) {
        m_inner->write(data, count);
    } else {
        std::memcpy(m_buffer + m_count, data, size_t(count));
        m_count += count;
    }
    return count;
}

int BufferedUsbDravoConnectDataLink::read(unsigned char *buffer, int count)
{
    batchWriteFlush();
    return m_inner->read(buffer, count);
}
