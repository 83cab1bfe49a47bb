/*
 * Drives FTDI chips over libusb 0.1. The constructor picks the channel first, because opening the
 * device claims that channel's interface, and the later requests need the open handle. read()
 * takes raw packets from read2(), drops their status bytes and keeps any surplus in m_receive for
 * the next call; settings and EEPROM words go out through vendorWrite(). Failed transfers are
 * recorded with notePeer(), after which a lost device is answered for without another transfer.
 */
#include "probe/usb/Ftd2xxDataLink.h"

#include "foundation/HException.h"
#include "foundation/QTxHost.h"

#include <usb.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

// Release number 0x0200 covers two types, told apart by whether the device names a serial string.
// An unlisted number leaves type 0 and 64-byte packets.
void Ftd2xxDataLinkInterface::setDevice(unsigned int bcdDevice, unsigned int serialIndex)
{
    // The Hi-Speed chips (0x0700 FT2232H, 0x0800 FT4232H, 0x0900 FT232H) send 512-byte
    // packets; stripping status bytes every 64 bytes would delete data from their reads.
    struct Row {
        unsigned bcd;
        int type, packet;
    };
    static constexpr Row rows[] = {{0x0400, 1, 64}, {0x0500, 4, 64}, {0x0600, 5, 64},
                                   {0x0700, 6, 512}, {0x0800, 7, 512}, {0x0900, 8, 512}};
    m_chipType = 0;
    m_packetSize = 64;
    if (bcdDevice == 0x0200) {
        m_chipType = serialIndex ? 2 : 1;
        return;
    }
    for (const Row &r : rows)
        if (r.bcd == bcdDevice) {
            m_chipType = r.type;
            m_packetSize = r.packet;
        }
}

// Buffered bytes are handed over before another block is fetched. With 100 bytes buffered and a
// count of 30, the call returns 30 and leaves 70 for the next one. A count of zero or less returns
// 0 without a transfer.
int Ftd2xxDataLink::read(unsigned char *buffer, int count)
{
    if (count <= 0)
        return 0;
    const uint32_t start = OS_ticks();
    int delivered = 0;
    for (;;) {
        while (m_buffered > 0) {
            const int n = std::min(m_buffered, count - delivered);
            std::memcpy(buffer + delivered, m_readPosition, size_t(n));
            delivered += n;
            m_readPosition += n;
            m_buffered -= n;
            if (delivered == count)
                return count;
        }
        unsigned char raw[4096];
        const int r = read2(raw, int(sizeof raw));
        if (r < 0) {
            notePeer(usbPeerAfter(r));
            return r;
        }
        int kept = 0;
        // The status bytes lead every packet, not just the transfer. With 64-byte packets and r =
        // 130 the chunks are 64, 64 and 2 bytes, which keep 62 + 62 + 0 = 124. Stripping shortens
        // the block, so it fits m_receive.
        for (int chunk = 0; chunk < r; chunk += m_packetSize) {
            const int length = std::min(m_packetSize, r - chunk);
            if (length > 2) {
                std::memcpy(m_receive + kept, raw + chunk + 2, size_t(length - 2));
                kept += length - 2;
            }
        }
        m_buffered = kept;
        m_readPosition = m_receive;
        // The clock is consulted after a block without payload, so a target that keeps sending is
        // not cut short. On a time-out the result can be 0.
        if (m_buffered == 0 && OS_ticks() - start > readTimeout)
            return delivered;
    }
}

void Ftd2xxDataLink::purge()
{
    if (!vendorWrite(0x00, 1, m_index))
        throw HException(probeLossText(this, QStringLiteral("cannot purge RX")));
    if (!vendorWrite(0x00, 2, m_index))
        throw HException(probeLossText(this, QStringLiteral("cannot purge TX")));
}

// The mode is the high byte of the value and the mask the low byte: mode 2 with mask 0x0B sends
// 0x020B.
void Ftd2xxDataLink::setBitMode(unsigned char mask, unsigned char mode)
{
    if (!vendorWrite(0x0B, mode * 256 + mask, m_index))
        throw HException(probeLossText(this, QStringLiteral("cannot set bit mode")));
}

void Ftd2xxDataLink::setLatencyTimer(int milliseconds)
{
    if (!vendorWrite(0x09, milliseconds, m_index))
        throw HException(probeLossText(this, QStringLiteral("Cannot set latency timer")));
}

void Ftd2xxDataLink::resetDevice()
{
    if (!vendorWrite(0x00, 0, m_index))
        throw HException("cannot reset FT2232 device");
    if (!vendorWrite(0x00, 2, m_index))
        throw HException(probeLossText(this, QStringLiteral("cannot purge TX")));
    for (int i = 0; i < 6; ++i)
        if (!vendorWrite(0x00, 1, m_index))
            throw HException(probeLossText(this, QStringLiteral("cannot purge RX")));
}

void Ftd2xxDataLink::eraseEEPROM()
{
    if (!vendorWrite(0x92, 0, 1))
        throw HException("Cannot erase EEPROM");
}

void Ftd2xxDataLink::configureEEPROM(unsigned short vendorId, unsigned short productId,
                                     unsigned short maxPower, const std::string &serial,
                                     const std::string &manufacturer, const std::string &product)
{
    // The image is built before anything is erased, so texts that do not fit leave the chip's
    // configuration as it was.
    unsigned char image[128];
    ftdiConfigureEEPROM(image, vendorId, productId, maxPower, serial, manufacturer, product);
    eraseEEPROM();
    // The index is the word address, and the low byte comes first in the image: image[2] = 0x03
    // and image[3] = 0x04 go to address 1 as 0x0403. A failure here comes after the erase, with
    // the earlier words already written.
    for (int i = 0; i < 64; ++i)
        if (!vendorWrite(0x91, image[2 * i] + 256 * image[2 * i + 1], i))
            throw HException("EEPROM write failed");
}

// Channel 2, for example, gets interface 2, index 3 and endpoints 0x06 and 0x85; numbers outside 1
// to 3 select the first channel. Call it before opening, since usbOpen() claims m_interface and
// looks up m_inEndpoint.
void Ftd2xxDataLink::setChannel(int channel)
{
    switch (channel) {
    case 1: m_interface = 1, m_index = 2, m_outEndpoint = 0x04, m_inEndpoint = 0x83; break;
    case 2: m_interface = 2, m_index = 3, m_outEndpoint = 0x06, m_inEndpoint = 0x85; break;
    case 3: m_interface = 3, m_index = 4, m_outEndpoint = 0x08, m_inEndpoint = 0x87; break;
    default: m_interface = 0, m_index = 1, m_outEndpoint = 0x02, m_inEndpoint = 0x81; break;
    }
}

// The last word, bytes 126 and 127, is left out because it holds the result. A first word of
// 0x0001 turns 0xAAAA into 0xAAAB, which rotates to 0x5557.
unsigned short ftdiCalculateEEPROMChecksum(const unsigned char *image)
{
    unsigned short sum = 0xAAAA;
    for (int i = 0; i < 63; ++i) {
        sum ^= static_cast<unsigned short>(image[2 * i] | (image[2 * i + 1] << 8));
        sum = static_cast<unsigned short>((sum << 1) | (sum >> 15));
    }
    return sum;
}

// The text "ABC" at offset 20 with byteIndex 14 has length 2 * 3 + 2 = 8, so image[14] becomes
// 0x94, image[15] becomes 8 and the next string starts at 28. The 3 is the USB string descriptor
// type.
unsigned char *ftdiPackEEPROMString(unsigned char *position, unsigned char *image, int byteIndex,
                                    const std::string &text)
{
    const int length = 2 * int(text.size()) + 2;
    position[0] = static_cast<unsigned char>(length);
    position[1] = 3;
    for (size_t i = 0; i < text.size(); ++i) {
        position[2 + 2 * i] = static_cast<unsigned char>(text[i]);
        position[3 + 2 * i] = 0;
    }
    image[byteIndex] = static_cast<unsigned char>((position - image) | 0x80);
    image[byteIndex + 1] = static_cast<unsigned char>(length);
    return position + length;
}

void ftdiConfigureEEPROM(unsigned char *image, unsigned short vendorId, unsigned short productId,
                         unsigned short maxPower, const std::string &serial,
                         const std::string &manufacturer, const std::string &product)
{
    // Three strings of 50 characters together take 2 * 50 + 3 * 2 = 106 bytes. Starting at offset
    // 20 they end at 126, exactly where the checksum begins, so a higher limit would let text run
    // into it.
    if (serial.size() + manufacturer.size() + product.size() > 50)
        throw HException("EEPROM strings too long");
    std::memset(image, 0, 128);
    auto put16 = [image](int at, unsigned value) {
        image[at] = static_cast<unsigned char>(value);
        image[at + 1] = static_cast<unsigned char>(value >> 8);
    };
    put16(2, vendorId);
    put16(4, productId);
    put16(6, 0x0400);
    image[9] = static_cast<unsigned char>(maxPower);
    image[10] = 0x18;
    put16(12, 0x0200);
    unsigned char *p = image + 20;
    p = ftdiPackEEPROMString(p, image, 14, manufacturer);
    p = ftdiPackEEPROMString(p, image, 16, product);
    ftdiPackEEPROMString(p, image, 18, serial);
    put16(126, ftdiCalculateEEPROMChecksum(image));
}

LibusbFtd2xxDataLink::LibusbFtd2xxDataLink(const USBDevice &device, int channel)
{
    setChannel(channel);
    usb_init();
    usb_dev_handle *h = usbOpen(device);
    if (!h) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "cannot find LibUSB driver for USB device (vid=0x%04X, pid=0x%04X, "
                      "serial=%s, channel=%d)",
                      device.vendorId, device.productId, device.serialNumber.c_str(), channel);
        throw HException(text);
    }
    // vendorWrite() takes the handle from here, so it must be stored before the latency timer is
    // set.
    m_deviceRecord = h;
    try {
        setLatencyTimer(1);
        purge();
    } catch (...) {
        // An exception leaving a constructor skips the destructor, so the interface and handle are
        // given back here.
        usb_release_interface(h, m_interface);
        usb_close(h);
        m_deviceRecord = nullptr;
        throw;
    }
}

LibusbFtd2xxDataLink::~LibusbFtd2xxDataLink()
{
    if (auto *h = static_cast<usb_dev_handle *>(m_deviceRecord)) {
        usb_release_interface(h, m_interface);
        usb_close(h);
    }
}

// Takes the first device with the wanted ids; an empty wanted serial number accepts any. Reading a
// serial string needs an open handle, so devices that do not match are closed again. A match that
// cannot be claimed throws instead of trying the next device.
usb_dev_handle *LibusbFtd2xxDataLink::usbOpen(const USBDevice &device)
{
    usb_find_busses();
    usb_find_devices();
    for (struct usb_bus *bus = usb_get_busses(); bus; bus = bus->next) {
        for (struct usb_device *dev = bus->devices; dev; dev = dev->next) {
            usb_dev_handle *h = usb_open(dev);
            if (!h)
                continue;
            const std::string serial = USB_readSerialNumber(h, dev);
            if (dev->descriptor.idVendor != device.vendorId
                || dev->descriptor.idProduct != device.productId
                || (!device.serialNumber.empty() && device.serialNumber != serial)) {
                usb_close(h);
                continue;
            }
            usb_set_configuration(h, 1);
            if (usb_claim_interface(h, m_interface) < 0) {
                usb_close(h);
                throw HException("cannot claim USB interface - check you have permission to "
                                 "access the USB device and that the device is not in use");
            }
            m_serial = serial;
            setDevice(dev->descriptor.bcdDevice, dev->descriptor.iSerialNumber);
            // The packet size the chip really uses is its IN endpoint's, where the descriptor
            // tells it.
            if (dev->config && dev->config[0].interface
                && m_interface < dev->config[0].bNumInterfaces
                && dev->config[0].interface[m_interface].num_altsetting > 0) {
                const auto &alt = dev->config[0].interface[m_interface].altsetting[0];
                // This follows setDevice() so that the descriptor overrides the table. Sizes up to
                // 2 are refused: they leave no payload, and a zero would stop the packet loop in
                // read() from advancing.
                for (int i = 0; i < alt.bNumEndpoints && alt.endpoint; ++i)
                    if (alt.endpoint[i].bEndpointAddress == m_inEndpoint
                        && alt.endpoint[i].wMaxPacketSize > 2)
                        m_packetSize = alt.endpoint[i].wMaxPacketSize;
            }
            return h;
        }
    }
    return nullptr;
}

namespace {
// What a transfer to a probe found lost answers without reaching the bus again: one that left
// it is still gone, one that stopped answering would keep each caller waiting a whole time-out.
int lostResult(HDataLink::Peer peer) { return peer == HDataLink::Peer::Gone ? -19 : -110; }
} // namespace

int LibusbFtd2xxDataLink::write(const unsigned char *data, int count)
{
    if (transfersCancelled())
        return -110;
    if (peer() != Peer::Present)
        return lostResult(peer());
    const int r = usb_bulk_write(static_cast<usb_dev_handle *>(m_deviceRecord), m_outEndpoint,
                                 const_cast<char *>(reinterpret_cast<const char *>(data)), count,
                                 int(readTimeout));
    if (r < 0)
        notePeer(usbPeerAfter(r));
    return r;
}

int LibusbFtd2xxDataLink::read2(unsigned char *buffer, int count)
{
    if (transfersCancelled())
        return -110;
    if (peer() != Peer::Present)
        return lostResult(peer());
    // The chip sends its status bytes every latency period whatever the target does: a slice
    // without them is a chip that stopped answering, which a Stop or a disconnect need not
    // wait out.
    auto *handle = static_cast<usb_dev_handle *>(m_deviceRecord);
    return waitInSlices(readTimeout, true, [&](int timeout) {
        return usb_bulk_read(handle, m_inEndpoint, reinterpret_cast<char *>(buffer), count, timeout);
    });
}

// Type 0x40 is a vendor request to the device, sent here without data, so success is a result of
// exactly 0. The reason for a false is kept in the peer state, which probeLossText() puts into
// words.
bool LibusbFtd2xxDataLink::vendorWrite(int request, int value, int index)
{
    if (transfersCancelled())
        return false;
    if (peer() != Peer::Present)
        return false;
    const int r = usb_control_msg(static_cast<usb_dev_handle *>(m_deviceRecord), 0x40, request, value, index,
                                  nullptr, 0, 1000);
    if (r < 0)
        notePeer(usbPeerAfter(r));
    return r == 0;
}
