// Links to adapters built on FTDI USB chips: status-byte stripping and receive buffering, the
// FTDI vendor requests, and the configuration EEPROM image.
#pragma once

#include "expr/links/HDataLink.h"
#include "probe/usb/USBDevice.h"

#include <string>

class Ftd2xxDataLinkInterface : public HDataLink
{
public:
    ~Ftd2xxDataLinkInterface() override = default;
    virtual void setBitMode(unsigned char mask, unsigned char mode) = 0;
    virtual std::string serial() = 0;

    // Chip type and packet size from the descriptor's release number and serial-string index.
    void setDevice(unsigned int bcdDevice, unsigned int serialIndex);
    int chipType() const { return m_chipType; }
    int packetSize() const { return m_packetSize; }

protected:
    int m_chipType = 0;
    int m_packetSize = 64;
};

class Ftd2xxDataLink : public Ftd2xxDataLinkInterface
{
public:
    ~Ftd2xxDataLink() override = default;

    // Payload bytes, the two status bytes of every packet removed; a short count after the
    // read time-out, or libusb's negative result.
    int read(unsigned char *buffer, int count) override;
    void purge() override;
    void setBitMode(unsigned char mask, unsigned char mode) override;
    std::string serial() override { return m_serial; }

    virtual int read2(unsigned char *buffer, int count) = 0;
    virtual bool vendorWrite(int request, int value, int index) = 0;

    void setLatencyTimer(int milliseconds);
    void resetDevice();
    void eraseEEPROM();
    void configureEEPROM(unsigned short vendorId, unsigned short productId,
                         unsigned short maxPower, const std::string &serial,
                         const std::string &manufacturer, const std::string &product);
    void setChannel(int channel);

    int interfaceNumber() const { return m_interface; }
    int index() const { return m_index; }
    int outEndpoint() const { return m_outEndpoint; }
    int inEndpoint() const { return m_inEndpoint; }

protected:
    void *m_deviceRecord = nullptr;
    unsigned char m_receive[4096];
    int m_buffered = 0;
    unsigned char *m_readPosition = m_receive;
    std::string m_serial;
    int m_interface = 0;
    int m_index = 1;
    int m_outEndpoint = 0x02;
    int m_inEndpoint = 0x81;
};

class LibusbFtd2xxDataLink : public Ftd2xxDataLink
{
public:
    LibusbFtd2xxDataLink(const USBDevice &device, int channel);
    ~LibusbFtd2xxDataLink() override;

    int write(const unsigned char *data, int count) override;
    int read2(unsigned char *buffer, int count) override;
    bool vendorWrite(int request, int value, int index) override;

    struct usb_dev_handle *usbOpen(const USBDevice &device);
};

// The checksum of a 128-byte image: 0xAAAA, each of the first 63 little-endian words XORed in
// and the result rotated left by one.
unsigned short ftdiCalculateEEPROMChecksum(const unsigned char *image);
// Writes a string descriptor of the text at position, enters its offset (OR 0x80) and length
// into the image at byteIndex, and returns the position behind it.
unsigned char *ftdiPackEEPROMString(unsigned char *position, unsigned char *image, int byteIndex,
                                    const std::string &text);
// Fills the 128-byte image; more than 50 characters of text throw "EEPROM strings too long".
void ftdiConfigureEEPROM(unsigned char *image, unsigned short vendorId, unsigned short productId,
                         unsigned short maxPower, const std::string &serial,
                         const std::string &manufacturer, const std::string &product);
