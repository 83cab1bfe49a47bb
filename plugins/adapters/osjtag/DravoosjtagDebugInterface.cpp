#include "plugins/adapters/osjtag/DravoosjtagDebugInterface.h"

#include "plugins/adapters/common/AdapterRules.h"
#include "plugins/adapters/osjtag/OsjtagPackets.h"
#include "probe/usb/UsbDravoConnectDataLink.h"

#include <cstdio>
#include <cstring>

namespace {

// The text of the last failure; it outlives a connection.
char lastError[512];

constexpr unsigned short VendorId = 0x15A2, ProductId = 0x0058;
using OsjtagPackets::ContinuationLength;
using OsjtagPackets::HeaderLength;
using OsjtagPackets::packet_data_size;
using OsjtagPackets::PacketSize;
constexpr unsigned char CMD_START = 0x11, CMD_RUN = 0x21, CMD_STEP = 0x22, CMD_READ = 0x30, CMD_WRITE = 0x31,
                        CMD_READ_NEXT = 0x32, CMD_WRITE_NEXT = 0x33, CMD_VERSION = 0x50;
constexpr unsigned char KIND_MEMORY = 0, KIND_REGISTER = 1;
constexpr unsigned DebugRegister1000 = 1000, DebugRegister1001 = 1001;

// osbdm_mem_header: command, kind, address or register number, width in bits, byte count.
void putHeader(unsigned char *p, unsigned char command, unsigned char kind, std::uint32_t address,
               unsigned width, std::uint32_t count)
{
    p[0] = command;
    p[1] = kind;
    for (int i = 0; i < 4; ++i)
        p[2 + i] = (unsigned char)(address >> (8 * i));
    p[6] = (unsigned char)width;
    for (int i = 0; i < 4; ++i)
        p[7 + i] = (unsigned char)(count >> (8 * i));
}

} // namespace

void DravoosjtagDebugInterface::init(ARMGenericDebugInterfaceHelpers *helpers)
{
    m_helpers = helpers;
    if (helpers)
        m_firmwareProperty = helpers->addStatusProperty("Kinetis Dravoosjtag", "Firmware Version",
                                                        "The Firmware version of the Kinetis Dravoosjtag.");
}

const char *DravoosjtagDebugInterface::getLastError() { return lastError; }

bool DravoosjtagDebugInterface::send(const unsigned char *bytes, int count)
{
    if (!m_link) {
        std::snprintf(lastError, sizeof lastError, "Dravoosjtag not connected");
        return false;
    }
    const int sent = m_link->write(bytes, count);
    if (sent != count) {
        std::snprintf(lastError, sizeof lastError, "Dravoosjtag write error tried to send %d bytes sent %d", count,
                      sent);
        return false;
    }
    return true;
}

bool DravoosjtagDebugInterface::receive(unsigned char *buffer, int count)
{
    const int got = m_link->read(buffer, count);
    if (got != count) {
        std::snprintf(lastError, sizeof lastError, "Dravoosjtag read error tried to read %d bytes sent %d", count,
                      got);
        return false;
    }
    return true;
}

bool DravoosjtagDebugInterface::expectEcho(const unsigned char *reply, unsigned char command)
{
    if (reply[0] != command) {
        std::snprintf(lastError, sizeof lastError, "Dravoosjtag command error expected response 0x%x got 0x%x",
                      command, reply[0]);
        return false;
    }
    return true;
}

bool DravoosjtagDebugInterface::sendCommand(unsigned char command)
{
    unsigned char reply[2] = {};
    return send(&command, 1) && receive(reply, 2) && expectEcho(reply, command);
}

bool DravoosjtagDebugInterface::read_reg(unsigned number, std::uint32_t &value)
{
    unsigned char packet[HeaderLength], reply[6] = {};
    putHeader(packet, CMD_READ, KIND_REGISTER, number, 32, 4);
    if (!send(packet, HeaderLength) || !receive(reply, 6) || !expectEcho(reply, CMD_READ))
        return false;
    value = std::uint32_t(reply[2]) | std::uint32_t(reply[3]) << 8 | std::uint32_t(reply[4]) << 16
            | std::uint32_t(reply[5]) << 24;
    return true;
}

bool DravoosjtagDebugInterface::write_reg(unsigned number, std::uint32_t value)
{
    unsigned char packet[HeaderLength + 4], reply[2] = {};
    putHeader(packet, CMD_WRITE, KIND_REGISTER, number, 32, 4);
    for (int i = 0; i < 4; ++i)
        packet[HeaderLength + i] = (unsigned char)(value >> (8 * i));
    return send(packet, HeaderLength + 4) && receive(reply, 2) && expectEcho(reply, CMD_WRITE);
}

bool DravoosjtagDebugInterface::write_memory(unsigned width, std::uint32_t address, const unsigned char *data,
                                             unsigned length)
{
    unsigned char packet[PacketSize], reply[2];
    if (length == 0)
        return true;
    unsigned done = 0;
    bool first = true;
    while (first || done < length) {
        const unsigned header = first ? HeaderLength : ContinuationLength;
        const unsigned n = packet_data_size(header, width, length - done);
        const unsigned char command = first ? CMD_WRITE : CMD_WRITE_NEXT;
        if (first) {
            putHeader(packet, CMD_WRITE, KIND_MEMORY, address, width, n);
        } else {
            packet[0] = CMD_WRITE_NEXT;
            packet[1] = (unsigned char)n;
        }
        std::memcpy(packet + header, data + done, n);
        if (!send(packet, int(header + n)) || !receive(reply, 2) || !expectEcho(reply, command))
            return false;
        done += n;
        first = false;
    }
    return true;
}

bool DravoosjtagDebugInterface::read_memory(unsigned width, std::uint32_t address, unsigned char *buffer,
                                            unsigned length)
{
    unsigned char packet[HeaderLength], reply[PacketSize];
    if (length == 0)
        return true;
    unsigned done = 0;
    bool first = true;
    while (first || done < length) {
        const unsigned header = first ? HeaderLength : ContinuationLength;
        const unsigned n = packet_data_size(header, width, length - done);
        const unsigned char command = first ? CMD_READ : CMD_READ_NEXT;
        if (first) {
            putHeader(packet, CMD_READ, KIND_MEMORY, address, width, n);
        } else {
            packet[0] = CMD_READ_NEXT;
            packet[1] = (unsigned char)n;
        }
        if (!send(packet, int(header)) || !receive(reply, int(n + 2)) || !expectEcho(reply, command))
            return false;
        std::memcpy(buffer + done, reply + 2, n);
        done += n;
        first = false;
    }
    return true;
}

bool DravoosjtagDebugInterface::connect(const char *, TargetInterfaceType)
{
    const USBDeviceList devices = USBDeviceList::enumerateDevices().findById(VendorId, ProductId);
    if (devices.empty()) {
        std::snprintf(lastError, sizeof lastError, "Dravoosjtag device not found\n");
        return false;
    }
    disconnect();
    m_link = UsbDravoConnectDataLink::mkUsbDravoConnectDataLink(devices.front(), false, false);
    const unsigned char version = CMD_VERSION;
    unsigned char reply[12] = {};
    if (!send(&version, 1) || !receive(reply, 12))
        return false;
    char text[64];
    std::snprintf(text, sizeof text, "%d Build:%d.%d", reply[3], reply[4], reply[7]);
    if (m_helpers && m_firmwareProperty)
        m_helpers->setPropertyValue(m_firmwareProperty, text);
    // A probe that does not start cannot be driven: the failure is the connection's.
    return sendCommand(CMD_START);
}

void DravoosjtagDebugInterface::disconnect()
{
    delete m_link;
    m_link = nullptr;
}

bool DravoosjtagDebugInterface::readDebugRegister(unsigned address, unsigned count, std::uint32_t *values,
                                                  unsigned, unsigned *)
{
    if (!values)
        return false;
    if (address == AdapterRules::MemApBaseRegister) {
        if (count < 1)
            return false;
        values[0] = 0xE00FF003u;
        return true;
    }
    unsigned reg;
    if (address == 0x01000000u)
        reg = DebugRegister1000;
    else if (address == 0x01000004u)
        reg = DebugRegister1001;
    else
        return false;
    for (unsigned i = 0; i < count; ++i)
        if (!read_reg(reg, values[i]))
            return false;
    return true;
}

bool DravoosjtagDebugInterface::writeDebugRegister(unsigned address, unsigned count, const std::uint32_t *values,
                                                   unsigned, unsigned *)
{
    if (address != 0x01000004u || !values)
        return false;
    for (unsigned i = 0; i < count; ++i)
        if (!write_reg(DebugRegister1001, values[i]))
            return false;
    return true;
}

bool DravoosjtagDebugInterface::enterDebugState(std::uint32_t *registers)
{
    for (unsigned n = 0; n < RegisterBlockWords; ++n)
        if (!read_reg(n, registers[n]))
            return false;
    return true;
}

bool DravoosjtagDebugInterface::exitDebugState(const std::uint32_t *registers, bool step)
{
    for (unsigned n = 0; n <= 12; ++n)
        if (!write_reg(n, registers[n]))
            return false;
    for (unsigned n : {14u, 15u, 16u})
        if (!write_reg(n, registers[n]))
            return false;
    // Entry 13 is the stack pointer in use: CONTROL.SPSEL (bit 25 of the special word) says which.
    const bool processStack = registers[SpecialRegisters] & (1u << 25);
    const std::uint32_t msp = processStack ? registers[MSP] : registers[13];
    const std::uint32_t psp = processStack ? registers[13] : registers[PSP];
    if (!write_reg(MSP, msp) || !write_reg(PSP, psp) || !write_reg(SpecialRegisters, registers[SpecialRegisters]))
        return false;
    return sendCommand(step ? CMD_STEP : CMD_RUN);
}

bool DravoosjtagDebugInterface::writeWords(std::uint32_t address, unsigned count, const std::uint32_t *data)
{
    return write_memory(32, address, reinterpret_cast<const unsigned char *>(data), 4 * count);
}

bool DravoosjtagDebugInterface::readWords(std::uint32_t address, unsigned count, std::uint32_t *data)
{
    return read_memory(32, address, reinterpret_cast<unsigned char *>(data), 4 * count);
}

bool DravoosjtagDebugInterface::writeHalfWords(std::uint32_t address, unsigned count, const std::uint16_t *data)
{
    return write_memory(16, address, reinterpret_cast<const unsigned char *>(data), 2 * count);
}

bool DravoosjtagDebugInterface::readHalfWords(std::uint32_t address, unsigned count, std::uint16_t *data)
{
    return read_memory(16, address, reinterpret_cast<unsigned char *>(data), 2 * count);
}

bool DravoosjtagDebugInterface::writeBytes(std::uint32_t address, unsigned count, const unsigned char *data,
                                           bool byteAccess)
{
    if (byteAccess)
        return write_memory(8, address, data, count);
    const AdapterRules::ByteRangeSplit s = AdapterRules::splitByteRange(address, count);
    const unsigned tailAt = s.head + 4 * s.words;
    return (!s.head || write_memory(8, address, data, s.head))
           && (!s.words || write_memory(32, address + s.head, data + s.head, 4 * s.words))
           && (!s.tail || write_memory(8, address + tailAt, data + tailAt, s.tail));
}

bool DravoosjtagDebugInterface::readBytes(std::uint32_t address, unsigned count, unsigned char *data,
                                          bool byteAccess)
{
    if (byteAccess)
        return read_memory(8, address, data, count);
    const AdapterRules::ByteRangeSplit s = AdapterRules::splitByteRange(address, count);
    const unsigned tailAt = s.head + 4 * s.words;
    return (!s.head || read_memory(8, address, data, s.head))
           && (!s.words || read_memory(32, address + s.head, data + s.head, 4 * s.words))
           && (!s.tail || read_memory(8, address + tailAt, data + tailAt, s.tail));
}

bool DravoosjtagDebugInterface::floatingPointAccess(unsigned coprocessor, unsigned crn, unsigned opc1, unsigned opc2,
                                                    unsigned &reg)
{
    if (coprocessor != 10)
        return false;
    std::uint32_t cpacr = 0;
    if (!readWords(AdapterRules::CPACR, 1, &cpacr))
        return false;
    if (!(cpacr & AdapterRules::CPACR_CP10)) {
        std::snprintf(lastError, sizeof lastError, "Dravoosjtag floating-point unit access not enabled");
        return false;
    }
    return AdapterRules::floatingPointRegister(coprocessor, crn, opc1, opc2, reg);
}

bool DravoosjtagDebugInterface::readCPRegister(unsigned coprocessor, unsigned crn, unsigned, unsigned opc1,
                                               unsigned opc2, std::uint32_t *value)
{
    unsigned reg = 0;
    return value && floatingPointAccess(coprocessor, crn, opc1, opc2, reg) && read_reg(reg, *value);
}

bool DravoosjtagDebugInterface::writeCPRegister(unsigned coprocessor, unsigned crn, unsigned, unsigned opc1,
                                                unsigned opc2, std::uint32_t value)
{
    unsigned reg = 0;
    return floatingPointAccess(coprocessor, crn, opc1, opc2, reg) && write_reg(reg, value);
}

extern "C" __attribute__((visibility("default"))) ARMGenericDebugInterface *AllocateARMGenericDebugInterface()
{
    return new DravoosjtagDebugInterface;
}

extern "C" __attribute__((visibility("default"))) void ReleaseARMGenericDebugInterface(ARMGenericDebugInterface *p)
{
    delete static_cast<DravoosjtagDebugInterface *>(p);
}
