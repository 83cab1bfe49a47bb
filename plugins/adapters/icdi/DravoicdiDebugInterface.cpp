/*
 * Drives a debug probe over USB bulk transfers with GDB remote serial protocol packets, and offers
 * it as an ARM debug interface through two exported C functions. connect opens the link and learns
 * the packet size, without which sendPacket refuses to work. A request goes out through
 * sendPacket; getReturnData collects the reply in the shared m_buffer, where the caller parses it,
 * so one exchange must be finished before the next begins. Register, memory and coprocessor access
 * all rest on that pair. Protocol failures return false with a text in m_lastError, while failed
 * USB transfers are thrown as HException.
 */
#include "plugins/adapters/icdi/DravoicdiDebugInterface.h"

#include "expr/links/HDataLink.h"
#include "foundation/HException.h"
#include "plugins/adapters/common/AdapterRules.h"
#include "plugins/adapters/icdi/RspPackets.h"
#include "probe/usb/USBDevice.h"

#include <usb.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using RspPackets::escapeBinary;
using RspPackets::framePacket;
using RspPackets::getIntFromChar;
using RspPackets::getIntFromCharPair;
using RspPackets::isHexDigit;

namespace {

constexpr unsigned short VendorId = 0x1CBE, ProductId = 0x00FD;
constexpr int DebugInterface = 2;
// Room for the reply to the first query, made before the probe's own packet size is known.
constexpr unsigned InitialBufferSize = 1024;
// A packet size must leave room for one data byte in an X packet; larger ones are refused
// rather than allocated.
constexpr unsigned MinimumPacketSize = 26, MaximumPacketSize = 0x10000;
// Reads that may pass before a reply's '#' arrives; one more is then made and dropped.
constexpr int ReplyReads = 11;

// The probe's debug interface: interface 2 of the composite device, when it has one, with the
// first IN and OUT endpoints of its first alternate setting; no configuration is selected.
class IcdiUsbDataLink : public HDataLink
{
public:
    // Walks every bus and opens each device in turn, because the serial number is read through an
    // open handle. The constructor ends with m_handle set or throws.
    explicit IcdiUsbDataLink(const USBDevice &device)
    {
        usb_init();
        usb_find_busses();
        usb_find_devices();
        for (struct usb_bus *bus = usb_get_busses(); bus; bus = bus->next) {
            for (struct usb_device *dev = bus->devices; dev; dev = dev->next) {
                usb_dev_handle *h = usb_open(dev);
                if (!h)
                    continue;
                if (dev->descriptor.idVendor != device.vendorId || dev->descriptor.idProduct != device.productId
                    || USB_readSerialNumber(h, dev) != device.serialNumber) {
                    usb_close(h);
                    continue;
                }
                const struct usb_interface_descriptor *alt = debugInterface(dev);
                if (alt) {
                    if (usb_claim_interface(h, DebugInterface) < 0) {
                        // The destructor does not run when a constructor throws, so the handle has
                        // to be closed here.
                        usb_close(h);
                        throw HException("cannot claim USB interface");
                    }
                    m_claimed = true;
                    bool in = false, out = false;
                    // Bit 7 of an endpoint address gives its direction: 0x81 is IN, 0x02 is OUT.
                    // The first of each direction is kept and later ones are passed over.
                    for (int i = 0; i < alt->bNumEndpoints && alt->endpoint; ++i) {
                        const int address = alt->endpoint[i].bEndpointAddress;
                        if ((address & 0x80) && !in) {
                            m_in = address;
                            in = true;
                        } else if (!(address & 0x80) && !out) {
                            m_out = address;
                            out = true;
                        }
                    }
                }
                // Also reached when the device has no such interface; then nothing is claimed and
                // the default endpoint addresses stay in use.
                m_handle = h;
                setTimeouts(10000, 10000);
                return;
            }
        }
        throw HException("cannot find USB device");
    }
    ~IcdiUsbDataLink() override
    {
        // The release needs the handle still open, so it comes before the close, and only for an
        // interface that was really claimed.
        if (m_claimed)
            usb_release_interface(m_handle, DebugInterface);
        usb_close(m_handle);
    }
    // A copy would release the interface and close the same handle a second time.
    IcdiUsbDataLink(const IcdiUsbDataLink &) = delete;
    IcdiUsbDataLink &operator=(const IcdiUsbDataLink &) = delete;

    // Returns the number of bytes that came, which may be fewer than count, so callers gather a
    // reply in a loop.
    int read(unsigned char *buffer, int count) override
    {
        const int r = usb_bulk_read(m_handle, m_in, reinterpret_cast<char *>(buffer), count, int(readTimeout));
        if (r < 0)
            throw HException("read operation failed");
        return r;
    }
    int write(const unsigned char *data, int count) override
    {
        // libusb 0.1 takes a non-const pointer but does not write through it.
        const int r = usb_bulk_write(m_handle, m_out, const_cast<char *>(reinterpret_cast<const char *>(data)),
                                     count, int(writeTimeout));
        if (r < 0)
            throw HException("write operation failed");
        return r;
    }

private:
    // Matches the interface by its own number, not by its place in the array. Gives null when
    // libusb holds no configuration descriptor for the device.
    static const struct usb_interface_descriptor *debugInterface(struct usb_device *dev)
    {
        if (!dev->config || dev->descriptor.bNumConfigurations == 0)
            return nullptr;
        const struct usb_config_descriptor &config = dev->config[0];
        for (int i = 0; i < config.bNumInterfaces && config.interface; ++i) {
            const struct usb_interface &iface = config.interface[i];
            if (iface.num_altsetting > 0 && iface.altsetting && iface.altsetting[0].bInterfaceNumber == DebugInterface)
                return &iface.altsetting[0];
        }
        return nullptr;
    }

    usb_dev_handle *m_handle = nullptr;
    // Used for a direction in which the interface names no endpoint.
    int m_in = 0x81, m_out = 0x02;
    bool m_claimed = false;
};

// The link lives at module level: one connection per loaded library.
IcdiUsbDataLink *m_datalink = nullptr;

// Lower-case digits without prefix or leading zeros, as the packets carry numbers: 0 gives "0", 20
// gives "14".
std::string hex(unsigned v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%x", v);
    return b;
}

} // namespace

// Always returns false, so a caller can record the reason and leave in one statement.
bool DravoicdiDebugInterface::failure(const std::string &text)
{
    m_lastError = text;
    return false;
}

int DravoicdiDebugInterface::isPresent()
{
    return int(USBDeviceList::enumerateDevices().findById(VendorId, ProductId).size());
}

// The packet size stays 0 until connect has succeeded, so a link left open by a failed connect is
// refused here too.
bool DravoicdiDebugInterface::sendPacket(const std::string &payload)
{
    if (!m_datalink || m_packetSize == 0)
        return failure("not connected");
    const std::string packet = framePacket(payload);
    const int n = m_datalink->write(reinterpret_cast<const unsigned char *>(packet.data()), int(packet.size()));
    if (n != int(packet.size()))
        return failure("short write to the probe");
    return true;
}

// Collects one reply from the start of m_buffer and returns its length in bytes, or 0 with the
// error text set. piece is the length of the reply expected and caps a single read; a reply split
// over several transfers is joined.
int DravoicdiDebugInterface::getReturnData(unsigned piece)
{
    const int capacity = int(m_buffer.size());
    int have = 0;
    for (int reads = 0; reads < ReplyReads; ++reads) {
        const int room = capacity - have;
        // Keeps a reply that never shows its '#' from being written past the end of m_buffer.
        if (room <= 0) {
            failure("reply longer than the packet size");
            return 0;
        }
        const int ask = int(piece) < room ? int(piece) : room;
        auto *at = reinterpret_cast<unsigned char *>(m_buffer.data() + have);
        const int n = m_datalink->read(at, ask);
        const int before = have;
        have += n;
        // Only the bytes just read are searched; an empty read finds nothing and uses up one of
        // the attempts.
        if (const void *hash = std::memchr(m_buffer.data() + before, '#', size_t(n))) {
            drainChecksum(int(static_cast<const char *>(hash) - m_buffer.data()), have);
            return have;
        }
    }
    // The reply never ended: one more read drains what may still come, then it counts as missing.
    std::vector<unsigned char> scratch(piece ? piece : 1);
    m_datalink->read(scratch.data(), int(scratch.size()));
    failure("no reply");
    return 0;
}

// Reads the checksum digits that did not arrive with the '#', which would otherwise stand at the
// front of the next reply. With '#' at index 10 and 12 bytes read, 10 + 3 - 12 = 1 digit is
// missing. As the '#' is itself among the bytes read, at most two can be missing, which is what
// digits holds.
void DravoicdiDebugInterface::drainChecksum(int hash, int have)
{
    int missing = hash + 3 - have;
    unsigned char digits[2];
    for (int k = 0; k < 2 && missing > 0; ++k) {
        const int got = m_datalink->read(digits, missing);
        if (got <= 0)
            break;
        missing -= got;
    }
}

// Index of the first byte after the '$' that follows the acknowledging '+': "+$OK#9a" gives 2.
// Gives -1 when either mark is absent or nothing comes after the '$'.
int DravoicdiDebugInterface::payloadStart(int count) const
{
    const char *b = m_buffer.data();
    int i = 0;
    while (i < count && b[i] != '+')
        ++i;
    while (i < count && b[i] != '$')
        ++i;
    return i + 1 < count ? i + 1 : -1;
}

// Takes the reply to a write command; 7 is the length of "+$OK#9a". An 'E' with two hex digits is
// passed on in the error text.
bool DravoicdiDebugInterface::getOK_EResponse()
{
    const int count = getReturnData(7);
    if (count == 0)
        return false;
    const char *b = m_buffer.data();
    int plus = 0;
    while (plus < count && b[plus] != '+')
        ++plus;
    if (count - plus >= 5 && std::memcmp(b + plus, "+$OK#", 5) == 0)
        return true;
    const int p = payloadStart(count);
    if (p >= 0 && b[p] == 'E' && p + 2 < count && isHexDigit(b[p + 1]) && isHexDigit(b[p + 2]))
        return failure(std::string("probe error E") + b[p + 1] + b[p + 2]);
    return failure("unexpected reply from the probe");
}

// Sends a "p" packet and decodes eight hex digits. value is changed only after all the digits have
// been checked, so a failure leaves it as it was.
bool DravoicdiDebugInterface::readRegister(unsigned number, std::uint32_t &value)
{
    if (!sendPacket("p" + hex(number)))
        return false;
    // '+', '$', eight digits, '#' and two checksum digits make 13.
    const int count = getReturnData(13);
    if (count == 0)
        return false;
    const int p = payloadStart(count);
    if (p < 0)
        return failure("no reply");
    const char *b = m_buffer.data();
    int payloadEnd = p;
    while (payloadEnd < count && b[payloadEnd] != '#')
        ++payloadEnd;
    // An error reply is 'E' and two digits; a value in upper-case digits may begin with 'E'.
    if (b[p] == 'E' && payloadEnd - p != 8)
        return failure("register read error E" + std::string(b + p + 1, b + std::min(count, p + 3)));
    if (p + 8 > count)
        return failure("short register reply");
    for (int i = 0; i < 8; ++i)
        if (!isHexDigit(b[p + i]))
            return failure("bad register reply");
    value = 0;
    // The lowest byte comes first: "78563412" gives 0x12345678.
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(getIntFromCharPair(b + p + 2 * i)) << (8 * i);
    return true;
}

// Sends the bytes lowest first, as readRegister expects them: 0x12345678 for register 15 becomes
// "Pf=78563412". Succeeds only when the probe answers OK.
bool DravoicdiDebugInterface::writeRegister(unsigned number, std::uint32_t value)
{
    char v[16];
    std::snprintf(v, sizeof v, "=%02x%02x%02x%02x", value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF,
                  value >> 24);
    return sendPacket("P" + hex(number) + v) && getOK_EResponse();
}

// Uses the first matching probe and ignores both arguments. The devices are listed before the old
// link is dropped, so a call that finds no probe leaves an existing connection as it was.
bool DravoicdiDebugInterface::connect(const char *, TargetInterfaceType)
{
    const USBDeviceList devices = USBDeviceList::enumerateDevices().findById(VendorId, ProductId);
    if (devices.empty())
        return failure("Stellaris ICDI device not found\n");
    // The old link must give up its claim on the interface before the new one asks for it. This
    // also sets the packet size to 0, so a failure below leaves the object unconnected.
    disconnect();
    m_datalink = new IcdiUsbDataLink(devices.front());
    m_buffer.assign(InitialBufferSize, 0);
    m_lastError = "no error";
    // Written straight to the link, as sendPacket refuses while the packet size is 0; hence the
    // frame is spelled out, 14 bytes with its checksum.
    static const char query[] = "$qSupported#37";
    if (m_datalink->write(reinterpret_cast<const unsigned char *>(query), 14) != 14)
        return failure("short write to the probe");
    int have = 0;
    for (int reads = 0; reads < 12; ++reads) {
        const int room = int(m_buffer.size()) - have;
        if (room <= 0)
            break;
        const int n = m_datalink->read(reinterpret_cast<unsigned char *>(m_buffer.data() + have), room < 43 ? room : 43);
        have += n;
        if (const void *hash = std::memchr(m_buffer.data() + have - n, '#', size_t(n))) {
            drainChecksum(int(static_cast<const char *>(hash) - m_buffer.data()), have);
            break;
        }
    }
    static const char key[] = "$PacketSize=";
    // One byte, the acknowledgement, stands before the 12 of the key, so the first digit is at
    // index 13.
    if (have < 13 || std::memcmp(m_buffer.data() + 1, key, 12) != 0)
        return failure("no packet size in the probe's reply");
    unsigned long size = 0;
    int i = 13;
    // The size is in hex: "400" gives 1024. Stopping once it has passed the maximum keeps a long
    // run of digits from overflowing.
    for (; i < have && isHexDigit(m_buffer[size_t(i)]) && size <= MaximumPacketSize; ++i)
        size = size * 16 + unsigned(getIntFromChar(m_buffer[size_t(i)]));
    // i is still 13 when no digit followed the key. The lower limit also keeps the piece sizes in
    // readBytes and writeBytes above zero: (26 - 24) / 2 = 1.
    if (i == 13 || size < MinimumPacketSize || size > MaximumPacketSize)
        return failure("bad packet size");
    // Set last, since a packet size other than 0 is what marks the object as connected.
    m_packetSize = unsigned(size);
    m_buffer.assign(m_packetSize, 0);
    return true;
}

// May be called with no connection, as deleting a null pointer does nothing. The pointer is
// cleared so that sendPacket sees the link is gone.
void DravoicdiDebugInterface::disconnect()
{
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_packetSize = 0;
    delete m_datalink;
    m_datalink = nullptr;
}

// Passes nothing to the probe; the answer depends only on the first TMS byte and the count, so 31
// with a count of 5 gives true.
bool DravoicdiDebugInterface::cycleJTAG(const unsigned char *, const unsigned char *tms, unsigned char *,
                                        unsigned count)
{
    return tms && tms[0] > 30 && count > 4;
}

// Answers for the MEM-AP base register alone, with a fixed ROM table address and no exchange with
// the probe. Only values[0] is filled, whatever the count.
bool DravoicdiDebugInterface::readDebugRegister(unsigned address, unsigned count, std::uint32_t *values, unsigned,
                                                unsigned *)
{
    if (address != AdapterRules::MemApBaseRegister || count < 1 || !values)
        return false;
    values[0] = 0xE00FF000u;
    return true;
}

// Probe registers 0-18 are block entries 0-18; probe register 20 is the special word.
bool DravoicdiDebugInterface::enterDebugState(std::uint32_t *registers)
{
    // The first failed read ends the loop, leaving the entries before it already filled.
    for (unsigned n = 0; n <= 18; ++n)
        if (!readRegister(n, registers[n]))
            return false;
    return readRegister(20, registers[SpecialRegisters]);
}

// All registers are written back before DHCSR, because that word sets the core running and the
// saved state must be in place by then.
bool DravoicdiDebugInterface::exitDebugState(const std::uint32_t *registers, bool step)
{
    for (unsigned n = 0; n <= 18; ++n)
        if (!writeRegister(n, registers[n]))
            return false;
    if (!writeRegister(20, registers[SpecialRegisters]))
        return false;
    const std::uint32_t dhcsr = AdapterRules::resumeWord(step);
    // DHCSR is reached as a word of memory, not as a probe register.
    writeWords(AdapterRules::DHCSR, 1, &dhcsr);
    return true;
}

// Reads in pieces whose replies fit m_buffer, two hex digits to a byte. A count of 0 succeeds
// without traffic; after a failure, data keeps the pieces already read.
bool DravoicdiDebugInterface::readBytes(std::uint32_t address, unsigned count, unsigned char *data, bool)
{
    if (m_packetSize == 0)
        return failure("not connected");
    // With a packet size of 1024 a piece is 509 bytes, and its reply is 2 * 509 + 5 = 1023 bytes
    // long.
    const unsigned piece = (m_packetSize - 6) / 2;
    for (unsigned done = 0; done < count;) {
        const unsigned n = count - done < piece ? count - done : piece;
        if (!sendPacket("m" + hex(address + done) + "," + hex(n)))
            return false;
        const int have = getReturnData(2 * n + 5);
        if (have == 0)
            return false;
        const int p = payloadStart(have);
        if (p < 0)
            return failure("no reply");
        const char *b = m_buffer.data();
        int payloadEnd = p;
        while (payloadEnd < have && b[payloadEnd] != '#')
            ++payloadEnd;
        // An error reply is 'E' and two digits; data in upper-case digits may begin with 'E' too.
        if (b[p] == 'E' && payloadEnd - p != int(2 * n))
            return failure("memory read error E" + std::string(b + p + 1, b + std::min(have, p + 3)));
        unsigned got = 0;
        // Stops at the '#' or at the end of what was read, so a reply with too little data leaves
        // got below n.
        for (int i = p; got < n && i + 1 < have && b[i] != '#'; i += 2) {
            if (!isHexDigit(b[i]) || !isHexDigit(b[i + 1]))
                return failure("bad memory reply");
            data[done + got++] = (unsigned char)getIntFromCharPair(b + i);
        }
        if (got < n)
            return failure("short memory reply");
        // In the remote protocol '+' acknowledges a packet; it is sent once the whole piece has
        // been decoded.
        const unsigned char ack = '+';
        m_datalink->write(&ack, 1);
        done += n;
    }
    return true;
}

// Writes in pieces with binary "X" packets, each confirmed before the next is sent. A failure
// leaves the earlier pieces written.
bool DravoicdiDebugInterface::writeBytes(std::uint32_t address, unsigned count, const unsigned char *data, bool)
{
    if (m_packetSize == 0)
        return failure("not connected");
    // Escaping can turn one byte into two, hence the half; the 24 covers the command, address,
    // length, separators and checksum. A packet size of 1024 gives pieces of 500 bytes.
    const unsigned piece = (m_packetSize - 24) / 2;
    for (unsigned done = 0; done < count;) {
        // The length field counts the bytes before escaping.
        const unsigned n = count - done < piece ? count - done : piece;
        if (!sendPacket("X" + hex(address + done) + "," + hex(n) + ":" + escapeBinary(data + done, n))
            || !getOK_EResponse())
            return false;
        done += n;
    }
    return true;
}

// The values go out as they lie in host memory, so the host's byte order has to be the target's;
// the same holds for the three methods that follow.
bool DravoicdiDebugInterface::writeHalfWords(std::uint32_t address, unsigned count, const std::uint16_t *data)
{
    return writeBytes(address, 2 * count, reinterpret_cast<const unsigned char *>(data), false);
}

bool DravoicdiDebugInterface::readHalfWords(std::uint32_t address, unsigned count, std::uint16_t *data)
{
    return readBytes(address, 2 * count, reinterpret_cast<unsigned char *>(data), false);
}

bool DravoicdiDebugInterface::writeWords(std::uint32_t address, unsigned count, const std::uint32_t *data)
{
    return writeBytes(address, 4 * count, reinterpret_cast<const unsigned char *>(data), false);
}

// Counts words, where readBytes counts bytes: 3 words are read as 12 bytes.
bool DravoicdiDebugInterface::readWords(std::uint32_t address, unsigned count, std::uint32_t *data)
{
    return readBytes(address, 4 * count, reinterpret_cast<unsigned char *>(data), false);
}

// Checks an access and turns it into a probe register number; reg is set only on success. With crn
// 3, opc1 0 and opc2 4 it is 64 + 6 + 1 = 71, the register S7.
bool DravoicdiDebugInterface::floatingPointAccess(unsigned coprocessor, unsigned crn, unsigned opc1, unsigned opc2,
                                                  unsigned &reg)
{
    if (coprocessor != 10)
        return failure("only the floating-point coprocessor is reachable");
    std::uint32_t cpacr = 0;
    // CPACR is read from the target at every access, so a program that enables the unit later is
    // noticed.
    if (!readWords(AdapterRules::CPACR, 1, &cpacr))
        return false;
    if (!(cpacr & AdapterRules::CPACR_CP10))
        return failure("floating-point unit access not enabled");
    if (!AdapterRules::floatingPointRegister(coprocessor, crn, opc1, opc2, reg))
        return failure("no such floating-point register");
    return true;
}

// The chain stops at the first false, so a null value is refused before anything is sent.
bool DravoicdiDebugInterface::readCPRegister(unsigned coprocessor, unsigned crn, unsigned, unsigned opc1,
                                             unsigned opc2, std::uint32_t *value)
{
    unsigned reg = 0;
    return value && floatingPointAccess(coprocessor, crn, opc1, opc2, reg) && readRegister(reg, *value);
}

bool DravoicdiDebugInterface::writeCPRegister(unsigned coprocessor, unsigned crn, unsigned, unsigned opc1,
                                              unsigned opc2, std::uint32_t value)
{
    unsigned reg = 0;
    // The register is written only after the access check has passed and filled in reg.
    return floatingPointAccess(coprocessor, crn, opc1, opc2, reg) && writeRegister(reg, value);
}

// C linkage keeps the name unmangled, so it can be looked up in the loaded library. The caller
// owns the object and hands it back to ReleaseARMGenericDebugInterface; all objects share the one
// m_datalink.
extern "C" __attribute__((visibility("default"))) ARMGenericDebugInterface *AllocateARMGenericDebugInterface()
{
    return new DravoicdiDebugInterface;
}

// Deletes inside the library that allocated the object. The cast is unchecked, so p must come from
// AllocateARMGenericDebugInterface; null is allowed.
extern "C" __attribute__((visibility("default"))) void ReleaseARMGenericDebugInterface(ARMGenericDebugInterface *p)
{
    delete static_cast<DravoicdiDebugInterface *>(p);
}
