// Byte-stream links over the bulk IN and OUT pipes of the maker's USB adapters: the libusb
// transport, a wrapper that ends transfers of whole 64-byte packets with a one-byte packet, and
// a write-batching wrapper.
#pragma once

#include "expr/links/HDataLink.h"
#include "probe/usb/USBDevice.h"

class UsbDravoConnectDataLink : public HDataLink
{
public:
    ~UsbDravoConnectDataLink() override = default;
    virtual int readNoThrow(unsigned char *buffer, int count) = 0;
    virtual int writeNoThrow(const unsigned char *data, int count) = 0;
    virtual int reenumerateMe() = 0;

    // A new libusb link opened on the device; the caller deletes it. Both options are unused.
    static UsbDravoConnectDataLink *mkUsbDravoConnectDataLink(const USBDevice &device, bool option1,
                                                             bool option2);
};

class UsbDravoConnectLibusbDataLink : public UsbDravoConnectDataLink
{
public:
    explicit UsbDravoConnectLibusbDataLink(const USBDevice &device);
    ~UsbDravoConnectLibusbDataLink() override;

    // One bulk transfer; a negative libusb result throws "read operation failed" /
    // "write operation failed", or the adapter's loss in the user's words when the result says
    // it left the bus or let the time-out pass.
    int read(unsigned char *buffer, int count) override;
    int write(const unsigned char *data, int count) override;
    int readNoThrow(unsigned char *buffer, int count) override;
    int writeNoThrow(const unsigned char *data, int count) override;
    int reenumerateMe() override;

    int inEndpoint() const;
    int outEndpoint() const;

private:
    void init(const USBDevice &device);
    struct OpenDevice;
    OpenDevice *m_device = nullptr;
};

class ConnectDataLinkWithPseudoZLP : public UsbDravoConnectDataLink
{
public:
    explicit ConnectDataLinkWithPseudoZLP(UsbDravoConnectDataLink *inner);
    ~ConnectDataLinkWithPseudoZLP() override;
    void disableZLP() { m_zlpEnabled = false; }

    int read(unsigned char *buffer, int count) override;
    int write(const unsigned char *data, int count) override;
    int readNoThrow(unsigned char *buffer, int count) override;
    int writeNoThrow(const unsigned char *data, int count) override;
    int reenumerateMe() override;
    // The transfers are the inner link's: so is what it saw of the adapter.
    Peer peer() const override { return m_inner->peer(); }
    void cancelTransfers() override
    {
        HDataLink::cancelTransfers();
        m_inner->cancelTransfers();
    }
    void setPeerName(const QString &name) override { m_inner->setPeerName(name); }
    QString peerName() const override { return m_inner->peerName(); }

private:
    UsbDravoConnectDataLink *m_inner;
    int m_lastWriteLength = 1;
    bool m_zlpEnabled = true;
};

class BufferedUsbDravoConnectDataLink
{
public:
    explicit BufferedUsbDravoConnectDataLink(UsbDravoConnectDataLink *inner);
    ~BufferedUsbDravoConnectDataLink();
    BufferedUsbDravoConnectDataLink(const BufferedUsbDravoConnectDataLink &) = delete;
    BufferedUsbDravoConnectDataLink &operator=(const BufferedUsbDravoConnectDataLink &) = delete;

    int write(const unsigned char *data, int count);
    int read(unsigned char *buffer, int count);
    void batchWriteFlush();
    int buffered() const { return m_count; }

private:
    enum { BufferSize = 8192 };
    UsbDravoConnectDataLink *m_inner;
    unsigned char m_buffer[BufferSize];
    int m_count = 0;
};
