/*
 * Turns debugger calls into ST-LINK/V2 commands over USB: a small helper builds a 16-byte block,
 * SendRequestAndAnalyzeStatus exchanges it, and the resulting code lands in lastError for
 * getLastError to turn into text. connect has to come first, since it opens the link in m_datalink
 * that the exchanges use, and disconnect gives it back. Byte and half-word calls are split so that
 * their aligned middle goes through the word calls, which cut their range at 4096-byte boundaries.
 * A memory command's outcome comes from a second command sent right after it. Link and error state
 * belong to the loaded library, so its objects share them.
 */
#include "plugins/adapters/stlink/STLinkDebugInterface.h"

#include "foundation/HException.h"
#include "plugins/adapters/common/AdapterRules.h"
#include "probe/usb/UsbDravoConnectDataLink.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// The whole connection state lives here: one connection per loaded library.
UsbDravoConnectDataLink *m_datalink = nullptr;
// Holds an index into errorTexts, except that DEV_DLL_TEXT sends getLastError to the text in
// DLL_ERR instead.
int lastError = 0;
char DLL_ERR[1024];
bool m_bIsDravostlink = false;

// Result codes of the probe layer (getLastError's texts below).
enum : int {
    DEV_NO_ERR = 0, DEV_DLL_TEXT = 2, DEV_USB_COMM_ERR = 3, DEV_NO_DEVICE = 4, DEV_UNKNOWN_MCU_TARGET = 7,
    DEV_FIRMWARE_TOO_OLD_FOR_API2 = 14, DEV_TARGET_CMD_ERR = 19,
};

// Indexed by result code, so the order is fixed: entry 19 must stay DEV_TARGET_CMD_ERR. Entry 2 is
// null because getLastError answers that code from DLL_ERR before it looks here.
const char *const errorTexts[] = {
    "DEV_NO_ERR", "DEV_CONNECT_ERR", nullptr, "DEV_USB_COMM_ERR", "DEV_NO_DEVICE", "DEV_NO_MORE_HW_BKPT",
    "DEV_BAD_BKPT_ADDRESS", "DEV_UNKNOWN_MCU_TARGET", "DEV_FLASH_MONITOR_OPEN_ERR", "DEV_FLASH_MONITOR_READ_ERR",
    "DEV_FLASH_MONITOR_EXEC_ERR", "DEV_FLASH_PROG_ERR", "DEV_FLASH_VERIFY_ERR", "DEV_FLASH_PROG_TIMEOUT",
    "DEV_FIRMWARE_TOO_OLD_FOR_API2", "DEV_OLD_FIRMWARE_WARNING", "DEV_TARGET_RESET_ERR",
    "DEV_TARGET_HELD_UNDER_RESET", "DEV_TARGET_NOT_HALTED", "DEV_TARGET_CMD_ERR", "DEV_PARAM_ERR",
};

constexpr unsigned short VendorId = 0x0483, ProductId = 0x3748;
// DHCSR ignores a write whose upper half is not the key 0xA05F, so the halt word carries it
// together with the control bits.
constexpr std::uint32_t DEMCR = 0xE000EDFCu, DEMCR_VC_CORERESET = 0x1u, DHCSR_HALT = 0xA05F0003u;
// Largest piece of one 8-bit transfer, and the address boundary that a 32-bit transfer does not
// cross.
constexpr unsigned BytePiece = 64, WordBlock = 4096;

// One probe request: a 16-byte command block (the only part that travels), then an optional
// data phase read from (input) or written to the probe.
struct TDeviceRequest {
    std::uint8_t cdbLength = 10;
    std::uint8_t cdb[16] = {};
    std::uint8_t inputFlag = 0;
    unsigned char *buffer = nullptr;
    std::uint32_t length = 0;
    std::uint8_t senseLength = 14;
    std::uint8_t sense[14] = {};
};

// Stores the low byte first whatever the host's byte order: 0x20000200 becomes 00 02 00 20.
void putLe32(std::uint8_t *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

std::uint32_t le32(const unsigned char *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Folds the probe's 16-bit status into the result codes above. Values without a case of their own
// become DEV_TARGET_CMD_ERR, so a caller that needs the exact status must look at its own buffer,
// as WriteRegister does.
int statusCode(unsigned status)
{
    switch (status) {
    case 0x80: return DEV_NO_ERR;
    case 5: case 9: return DEV_NO_DEVICE;
    case 4: return DEV_UNKNOWN_MCU_TARGET;
    default: return DEV_TARGET_CMD_ERR;
    }
}

// Exchanges one request; with a status, its first two data bytes are mapped to a code.
int SendRequestAndAnalyzeStatus(TDeviceRequest &request, bool hasStatus)
{
    // Makes target calls before connect or after disconnect fail with an error code instead of
    // using a null link.
    if (!m_datalink)
        return DEV_USB_COMM_ERR;
    // The block goes out at its full 16 bytes, whatever the command uses of it; a shorter write
    // counts as a failed exchange.
    if (m_datalink->write(request.cdb, 16) != 16)
        return DEV_USB_COMM_ERR;
    // A zero length means there is no data phase. Otherwise a partial transfer is an error too, so
    // on success the buffer has been moved completely.
    if (request.length != 0) {
        const int n = request.inputFlag ? m_datalink->read(request.buffer, int(request.length))
                                        : m_datalink->write(request.buffer, int(request.length));
        if (n != int(request.length))
            return DEV_USB_COMM_ERR;
    }
    // Needs an input phase of at least two bytes. The status is little-endian, so 80 00 gives 0x80
    // and means success.
    if (hasStatus)
        return statusCode(unsigned(request.buffer[0]) | unsigned(request.buffer[1]) << 8);
    return DEV_NO_ERR;
}

// Bytes not listed stay zero from the struct's initializer. The list must fit the 16 bytes of cdb;
// the longest here has three, and callers write addresses, lengths and values behind it. The
// buffer is borrowed and has to outlive the exchange.
TDeviceRequest command(std::initializer_list<std::uint8_t> bytes, unsigned char *buffer = nullptr,
                       std::uint32_t length = 0, bool input = true)
{
    TDeviceRequest r;
    std::size_t i = 0;
    for (std::uint8_t b : bytes)
        r.cdb[i++] = b;
    r.buffer = buffer;
    r.length = length;
    r.inputFlag = input ? 1 : 0;
    return r;
}

struct VERSION {
    std::uint8_t stlink = 0, jtag = 0, swim = 0;
    std::uint16_t vendorId = 0, productId = 0;
};

// The reply has no status word, so its first bytes are already data: four bits of main version,
// six of JTAG and six of SWIM, then two little-endian ids. On failure v keeps what it held.
int ST_GetVersion(VERSION &v)
{
    unsigned char b[6] = {};
    TDeviceRequest r = command({0xF1, 0x80}, b, 6);
    const int code = SendRequestAndAnalyzeStatus(r, false);
    if (code == DEV_NO_ERR) {
        v.stlink = b[0] >> 4;
        // The JTAG number straddles two bytes: with b[0] = 0x25 and b[1] = 0xC7 it is 5 * 4 + 3 =
        // 23, beside main version 2 and SWIM version 7.
        v.jtag = std::uint8_t((b[0] & 0xF) * 4 + (b[1] >> 6));
        v.swim = b[1] & 0x3F;
        v.vendorId = std::uint16_t(b[2] | b[3] << 8);
        v.productId = std::uint16_t(b[4] | b[5] << 8);
    }
    return code;
}

int DFU_Exit()
{
    TDeviceRequest r = command({0xF3, 0x07});
    return SendRequestAndAnalyzeStatus(r, false);
}

// Mode 1 is what connect passes for SWD; other values select the probe's other entry code, 0x00.
int JTAG_Enter(int mode)
{
    unsigned char b[2] = {};
    TDeviceRequest r = command({0xF2, 0x30, std::uint8_t(mode == 1 ? 0xA3 : 0x00)}, b, 2);
    return SendRequestAndAnalyzeStatus(r, true);
}

int JTAG_Exit()
{
    TDeviceRequest r = command({0xF2, 0x21});
    return SendRequestAndAnalyzeStatus(r, false);
}

// The mode is the first reply byte, not a status, hence the exchange without status analysis. On
// failure the caller's value is left alone.
int Get_CurrentMode(int &mode)
{
    unsigned char b[2] = {};
    TDeviceRequest r = command({0xF5}, b, 2);
    const int code = SendRequestAndAnalyzeStatus(r, false);
    if (code == DEV_NO_ERR)
        mode = b[0];
    return code;
}

int GetTargetVoltage(double &voltage)
{
    unsigned char b[8] = {};
    TDeviceRequest r = command({0xF7}, b, 8);
    const int code = SendRequestAndAnalyzeStatus(r, false);
    if (code == DEV_NO_ERR) {
        const std::uint32_t w0 = le32(b), w1 = le32(b + 4);
        // Both words are raw readings and their ratio gives the voltage: w0 = 1500 and w1 = 2000
        // yield 2 * 2000 * 1.2 / 1500 = 3.2. A zero w0 gives 0.0 rather than a division by zero.
        voltage = w0 != 0 ? 2.0 * double(w1) * 1.2 / double(w0) : 0.0;
    }
    return code;
}

int TargetHardReset(std::uint8_t x)
{
    unsigned char b[2] = {};
    TDeviceRequest r = command({0xF2, 0x3C, x}, b, 2);
    return SendRequestAndAnalyzeStatus(r, true);
}

// Asks how the preceding memory command went. It must follow that command directly, because the
// memory data phase has no room for a status.
int GetLastReadWriteStatus()
{
    unsigned char b[2] = {};
    TDeviceRequest r = command({0xF2, 0x3B}, b, 2);
    return SendRequestAndAnalyzeStatus(r, true);
}

// The status takes the start of the reply, so the two id words begin at offsets 4 and 8. Both
// outputs stay unchanged on failure.
int ReadIdCodes(std::uint32_t &first, std::uint32_t &second)
{
    unsigned char b[12] = {};
    TDeviceRequest r = command({0xF2, 0x31}, b, 12);
    const int code = SendRequestAndAnalyzeStatus(r, true);
    if (code == DEV_NO_ERR) {
        first = le32(b + 4);
        second = le32(b + 8);
    }
    return code;
}

int ResetSystem()
{
    unsigned char b[2] = {};
    TDeviceRequest r = command({0xF2, 0x32}, b, 2);
    return SendRequestAndAnalyzeStatus(r, true);
}

// The register number sits in byte 2 of the block and the value in bytes 3 to 6, low byte first.
int WriteRegister(unsigned number, std::uint32_t value)
{
    unsigned char b[2] = {};
    TDeviceRequest r = command({0xF2, 0x34, std::uint8_t(number)}, b, 2);
    putLe32(r.cdb + 3, value);
    int code = SendRequestAndAnalyzeStatus(r, true);
    // The raw status 0x0D is accepted as success for a register write. statusCode has already
    // folded it into the general command error, so it is read again from the reply; a failed USB
    // exchange has another code and does not get here.
    if (code == DEV_TARGET_CMD_ERR && (unsigned(b[0]) | unsigned(b[1]) << 8) == 0x0D)
        code = DEV_NO_ERR;
    return code;
}

// A memory command (F2 op, address, 16-bit length) with its data phase, then the probe's
// read/write status, whose code is the command's result.
int memoryCommand(std::uint8_t op, std::uint32_t address, unsigned char *buffer, unsigned length,
                  unsigned phaseLength, bool input)
{
    // length is what the probe is told, phaseLength what crosses the pipe; they differ for
    // one-byte transfers. The address fills bytes 2 to 5 and the length bytes 6 and 7.
    TDeviceRequest r = command({0xF2, op}, buffer, phaseLength, input);
    putLe32(r.cdb + 2, address);
    // Two bytes limit a command to 65535 data bytes; the callers stay at 4096 for words and 64 for
    // bytes.
    r.cdb[6] = std::uint8_t(length);
    r.cdb[7] = std::uint8_t(length >> 8);
    // No status analysis here: the buffer holds target memory, and its first two bytes would be
    // mistaken for a status.
    const int code = SendRequestAndAnalyzeStatus(r, false);
    if (code != DEV_NO_ERR)
        return code;
    return GetLastReadWriteStatus();
}

int ReadMemory_32Bit(std::uint32_t address, unsigned char *buffer, unsigned length)
{
    return memoryCommand(0x07, address, buffer, length, length, true);
}

int WriteMemory_32Bit(std::uint32_t address, const unsigned char *buffer, unsigned length)
{
    // The cast only fits the request's shared buffer type; with input false the buffer is passed
    // to the link's write, not to its read.
    return memoryCommand(0x08, address, const_cast<unsigned char *>(buffer), length, length, false);
}

// A one-byte transfer moves two bytes in its data phase (the probe's minimum); the command
// block still says 1.
int ReadMemory_8Bit(std::uint32_t address, unsigned char *buffer, unsigned length)
{
    if (length == 1) {
        // Reading straight into buffer would store a second byte past the single one the caller
        // provided.
        unsigned char scratch[2] = {};
        const int code = memoryCommand(0x0C, address, scratch, 1, 2, true);
        buffer[0] = scratch[0];
        return code;
    }
    return memoryCommand(0x0C, address, buffer, length, length, true);
}

int WriteMemory_8Bit(std::uint32_t address, const unsigned char *buffer, unsigned length)
{
    if (length == 1) {
        // The zero is filler for the two-byte data phase; taking it from buffer would read beyond
        // the caller's one byte.
        unsigned char scratch[2] = {buffer[0], 0};
        return memoryCommand(0x0D, address, scratch, 1, 2, false);
    }
    return memoryCommand(0x0D, address, const_cast<unsigned char *>(buffer), length, length, false);
}

// Deleting a null link does nothing, so this may run without a connection. Clearing the pointer is
// what makes later calls take the no-link path.
void releaseLink()
{
    delete m_datalink;
    m_datalink = nullptr;
}

} // namespace

// Without helpers the property handles stay null; message and the property updates test for that,
// so the adapter works silently.
void STLinkDebugInterface::init(ARMGenericDebugInterfaceHelpers *helpers)
{
    m_helpers = helpers;
    if (!helpers)
        return;
    m_firmwareProperty = helpers->addStatusProperty("ST-LINK", "Firmware Version",
                                                    "The Main, JTAG and SWIM firmware versions.");
    m_voltageProperty = helpers->addStatusProperty("Target", "Voltage", "The target reference voltage.");
}

void STLinkDebugInterface::message(const char *text)
{
    if (m_helpers)
        m_helpers->outputMessage(text);
}

// The DLL_ERR text lives in a shared buffer that the next failed device search rewrites, so a
// caller that wants to keep it has to copy it.
const char *STLinkDebugInterface::getLastError()
{
    if (lastError == DEV_DLL_TEXT)
        return DLL_ERR;
    if (lastError >= 0 && lastError <= 20)
        return errorTexts[lastError];
    return "Bad error state";
}

// Opens the first matching probe, whatever connection name is given, then checks its firmware,
// leaves an unsuitable mode and enters debug mode. Each failing step sets lastError before
// returning false.
bool STLinkDebugInterface::connect(const char *, TargetInterfaceType type)
{
    const USBDeviceList devices = USBDeviceList::enumerateDevices().findById(VendorId, ProductId);
    if (devices.empty()) {
        std::snprintf(DLL_ERR, sizeof DLL_ERR, "ST-LINK/V2 device not found\n");
        lastError = DEV_DLL_TEXT;
        return false;
    }
    // A new connection replaces an earlier one instead of leaking it.
    releaseLink();
    m_datalink = UsbDravoConnectDataLink::mkUsbDravoConnectDataLink(devices.front(), false, false);

    VERSION version;
    if (ST_GetVersion(version) != DEV_NO_ERR) {
        lastError = DEV_USB_COMM_ERR;
        return false;
    }
    m_bIsDravostlink = version.productId == ProductId;
    char text[256];
    // Version 1 firmware needs at least JTAG version 11: V1.J10 ends the connection here, V1.J11
    // goes on.
    if (version.stlink == 1 && version.jtag <= 10) {
        std::snprintf(text, sizeof text,
                      "The detected STM32 firmware version (V1.J%d) is too old for the PC software (V1.J%d min "
                      "expected): use ST-LinkUpgrade.exe",
                      version.jtag, 11);
        message(text);
        lastError = DEV_FIRMWARE_TOO_OLD_FOR_API2;
        return false;
    }
    if (version.stlink == 2 && version.jtag <= 12) {
        std::snprintf(text, sizeof text,
                      "The detected STM32 firmware version (V1.J%d) is compatible with PC software but is not the "
                      "most recent one",
                      version.jtag);
        message(text);
    }
    std::snprintf(text, sizeof text, "V%d.J%d.S%d", version.stlink, version.jtag, version.swim);
    if (m_helpers && m_firmwareProperty)
        m_helpers->setPropertyValue(m_firmwareProperty, text);

    int mode = 0;
    if (Get_CurrentMode(mode) != DEV_NO_ERR) {
        lastError = DEV_USB_COMM_ERR;
        return false;
    }
    // Modes 1, 2 and 3 can go straight on to JTAG_Enter. In another mode the probe is first told
    // to leave it, with a short pause before the next command.
    if (mode != 1 && mode != 2 && mode != 3) {
        if (DFU_Exit() != DEV_NO_ERR) {
            lastError = DEV_USB_COMM_ERR;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Voltage is informational: if the query fails, the property keeps its value and the
    // connection still goes on. Probes that fail this test show N/A.
    if (m_bIsDravostlink && version.jtag > 12) {
        double voltage = 0;
        if (GetTargetVoltage(voltage) == DEV_NO_ERR) {
            std::snprintf(text, sizeof text, "%f V", voltage);
            if (m_helpers && m_voltageProperty)
                m_helpers->setPropertyValue(m_voltageProperty, text);
        }
    } else if (m_helpers && m_voltageProperty) {
        m_helpers->setPropertyValue(m_voltageProperty, "N/A");
    }

    // The result of entering debug mode is the result of connect, and storing it also clears an
    // error left by an earlier attempt.
    lastError = JTAG_Enter(type == SWD ? 1 : 0);
    return lastError == DEV_NO_ERR;
}

// Has no effect without a link, so calling it twice is harmless.
void STLinkDebugInterface::disconnect()
{
    if (!m_datalink)
        return;
    // The exit command's result does not matter: the link is given back whatever happens.
    try {
        // Has to run while the link still exists, hence before releaseLink.
        JTAG_Exit();
    } catch (const HException &) {
    }
    releaseLink();
}

// Resets the system with the core caught at its reset vector: halted, with the reset vector
// catch set around the probe's system reset and restored afterwards.
bool STLinkDebugInterface::resetTarget(int)
{
    if (!m_datalink) {
        lastError = DEV_USB_COMM_ERR;
        return false;
    }
    // The old DEMCR value is read first so that its other bits survive both the catch and the
    // restore at the end.
    std::uint32_t demcr = 0;
    if (!readWords(DEMCR, 1, &demcr))
        return false;
    const std::uint32_t halt = DHCSR_HALT, catchReset = demcr | DEMCR_VC_CORERESET;
    // Halting comes first and the catch is armed before ResetSystem; armed later, the core could
    // already have left its reset vector.
    if (!writeWords(AdapterRules::DHCSR, 1, &halt) || !writeWords(DEMCR, 1, &catchReset))
        return false;
    lastError = ResetSystem();
    if (lastError != DEV_NO_ERR)
        return false;
    // Writes back the saved word, which turns the catch off unless it was on before the call.
    return writeWords(DEMCR, 1, &demcr);
}

bool STLinkDebugInterface::setNSRST(bool level)
{
    lastError = TargetHardReset(level ? 0x01 : 0x00);
    return lastError == DEV_NO_ERR;
}

// Shifts no JTAG bits: a long enough sequence is taken as a request for a system reset. A first
// TMS byte of 0xFF with count 8 resets, while 0x1E (30) or a count of 4 returns false and leaves
// lastError as it was.
bool STLinkDebugInterface::cycleJTAG(const unsigned char *, const unsigned char *tms, unsigned char *,
                                     unsigned count)
{
    if (!tms || tms[0] <= 30 || count <= 4)
        return false;
    lastError = ResetSystem();
    return lastError == DEV_NO_ERR;
}

// Returns the first id word of the reply, with 0 standing for failure; the arguments do not
// influence the choice.
unsigned STLinkDebugInterface::selectDevice(CoreType, bool, unsigned, unsigned, unsigned, unsigned)
{
    std::uint32_t first = 0, second = 0;
    lastError = ReadIdCodes(first, second);
    return lastError == DEV_NO_ERR ? first : 0;
}

// Answers a single register, the memory access port's base, with a fixed value and without asking
// the probe. Just values[0] is filled, even for a larger count.
bool STLinkDebugInterface::readDebugRegister(unsigned address, unsigned count, std::uint32_t *values, unsigned,
                                             unsigned *)
{
    if (address != AdapterRules::MemApBaseRegister || count < 1 || !values)
        return false;
    values[0] = 0xE00FF003u;
    return true;
}

// The probe's register reply: a status word, R0-R15, xPSR, MSP, PSP, one word not used here,
// then the CONTROL/FAULTMASK/BASEPRI/PRIMASK word.
bool STLinkDebugInterface::enterDebugState(std::uint32_t *registers)
{
    // 88 bytes are four for the status and 21 words: registers 0 to 18 at offsets 4 to 76, the
    // skipped word at 80 and the special registers at 84.
    unsigned char b[88] = {};
    TDeviceRequest r = command({0xF2, 0x3A}, b, 88);
    lastError = SendRequestAndAnalyzeStatus(r, true);
    if (lastError != DEV_NO_ERR)
        return false;
    for (int n = 0; n < 19; ++n)
        registers[n] = le32(b + 4 + 4 * n);
    registers[SpecialRegisters] = le32(b + 84);
    return true;
}

// Writes registers 0 to 18 one by one and then resumes or steps the core. The resume word has to
// come last; a failed register write returns before it is sent.
bool STLinkDebugInterface::exitDebugState(const std::uint32_t *registers, bool step)
{
    for (unsigned n = 0; n <= 18; ++n) {
        std::uint32_t value = registers[n];
        // Stack pointers are cut to a word boundary, as Cortex-M ignores their low two bits:
        // 0x20000FFE is sent as 0x20000FFC.
        if (n == 13 || n == MSP || n == PSP)
            value &= ~3u;
        lastError = WriteRegister(n, value);
        if (lastError != DEV_NO_ERR)
            return false;
    }
    const std::uint32_t dhcsr = AdapterRules::resumeWord(step);
    writeWords(AdapterRules::DHCSR, 1, &dhcsr);
    return true;
}

// Sends the words in pieces that end at 4096-byte boundaries. A zero count succeeds without an
// exchange, which is why lastError is cleared up front. After a failure the earlier pieces are
// already in the target.
bool STLinkDebugInterface::writeWords(std::uint32_t address, unsigned count, const std::uint32_t *data)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    std::uint64_t at = address;
    // 64-bit arithmetic keeps a range at the top of memory valid: one word at 0xFFFFFFFC ends at
    // 0x100000000, which would wrap to 0 in 32 bits and skip the loop.
    const std::uint64_t end = std::uint64_t(address) + 4ull * count;
    lastError = DEV_NO_ERR;
    while (at < end) {
        // Next boundary above at: 16 bytes from 0x20000FF8 go as 8 bytes up to 0x20001000 and 8
        // after it.
        const std::uint64_t next = (at / WordBlock + 1) * WordBlock;
        const unsigned length = unsigned((next < end ? next : end) - at);
        lastError = WriteMemory_32Bit(std::uint32_t(at), bytes + (at - address), length);
        if (lastError != DEV_NO_ERR)
            return false;
        at += length;
    }
    return true;
}

// Mirrors writeWords, with the same boundaries and 64-bit end. On failure the front of data may
// already be filled.
bool STLinkDebugInterface::readWords(std::uint32_t address, unsigned count, std::uint32_t *data)
{
    auto *bytes = reinterpret_cast<unsigned char *>(data);
    std::uint64_t at = address;
    const std::uint64_t end = std::uint64_t(address) + 4ull * count;
    lastError = DEV_NO_ERR;
    while (at < end) {
        const std::uint64_t next = (at / WordBlock + 1) * WordBlock;
        const unsigned length = unsigned((next < end ? next : end) - at);
        lastError = ReadMemory_32Bit(std::uint32_t(at), bytes + (at - address), length);
        if (lastError != DEV_NO_ERR)
            return false;
        at += length;
    }
    return true;
}

// With byteAccess the whole range goes as 8-bit transfers; without it, just the unaligned ends do
// and the middle moves as words.
bool STLinkDebugInterface::writeBytes(std::uint32_t address, unsigned count, const unsigned char *data,
                                      bool byteAccess)
{
    lastError = DEV_NO_ERR;
    if (byteAccess) {
        for (unsigned done = 0; done < count;) {
            // 150 bytes go out as 64, 64 and 22.
            const unsigned n = count - done < BytePiece ? count - done : BytePiece;
            lastError = WriteMemory_8Bit(address + done, data + done, n);
            if (lastError != DEV_NO_ERR)
                return false;
            done += n;
        }
        return true;
    }
    const AdapterRules::ByteRangeSplit s = AdapterRules::splitByteRange(address, count);
    // The recursive call asks for byte access, so it ends in the loop above and goes no deeper.
    if (s.head && !writeBytes(address, s.head, data, true))
        return false;
    if (s.words) {
        // data + s.head need not be aligned for 32-bit access on the host, so the words are copied
        // bytewise into an aligned vector first.
        std::vector<std::uint32_t> words(s.words);
        std::memcpy(words.data(), data + s.head, 4u * s.words);
        if (!writeWords(address + s.head, s.words, words.data()))
            return false;
    }
    // Offset of the tail in both data and target: a head of 3 and 36 words put it at 3 + 144 =
    // 147.
    const unsigned tailAt = s.head + 4 * s.words;
    return !s.tail || writeBytes(address + tailAt, s.tail, data + tailAt, true);
}

// The counterpart of writeBytes with the same split. The word part passes through an aligned
// vector and is copied out once its read has succeeded.
bool STLinkDebugInterface::readBytes(std::uint32_t address, unsigned count, unsigned char *data, bool byteAccess)
{
    lastError = DEV_NO_ERR;
    if (byteAccess) {
        for (unsigned done = 0; done < count;) {
            const unsigned n = count - done < BytePiece ? count - done : BytePiece;
            lastError = ReadMemory_8Bit(address + done, data + done, n);
            if (lastError != DEV_NO_ERR)
                return false;
            done += n;
        }
        return true;
    }
    const AdapterRules::ByteRangeSplit s = AdapterRules::splitByteRange(address, count);
    if (s.head && !readBytes(address, s.head, data, true))
        return false;
    if (s.words) {
        std::vector<std::uint32_t> words(s.words);
        if (!readWords(address + s.head, s.words, words.data()))
            return false;
        std::memcpy(data + s.head, words.data(), 4u * s.words);
    }
    const unsigned tailAt = s.head + 4 * s.words;
    return !s.tail || readBytes(address + tailAt, s.tail, data + tailAt, true);
}

// Sends the host's bytes as they lie in memory, so the target's little-endian order relies on a
// little-endian host. Aligned parts travel as words, not as 16-bit accesses.
bool STLinkDebugInterface::writeHalfWords(std::uint32_t address, unsigned count, const std::uint16_t *data)
{
    return writeBytes(address, 2 * count, reinterpret_cast<const unsigned char *>(data), false);
}

bool STLinkDebugInterface::readHalfWords(std::uint32_t address, unsigned count, std::uint16_t *data)
{
    return readBytes(address, 2 * count, reinterpret_cast<unsigned char *>(data), false);
}

// The caller owns the object and hands it back through the release function below, so that the
// library that allocated it also frees it.
extern "C" __attribute__((visibility("default"))) ARMGenericDebugInterface *AllocateARMGenericDebugInterface()
{
    return new STLinkDebugInterface;
}

// Call disconnect before this: the link is held outside the object, and deleting the object does
// not close it.
extern "C" __attribute__((visibility("default"))) void ReleaseARMGenericDebugInterface(ARMGenericDebugInterface *p)
{
    delete static_cast<STLinkDebugInterface *>(p);
}
