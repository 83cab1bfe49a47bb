// A debug-adapter plug-in without a probe: it records every call into its control block and
// answers from it (see RecordingAdapter.h). Memory is a sparse byte map.
#include "arm/target/tests/plugin/RecordingAdapter.h"

#include "probe/adapters/ARMGenericDebugInterface.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// One block for the whole plug-in, shared by every adapter object and by the test. It outlives the
// adapters, so calls and registers can still be examined after a release.
RecordingAdapterControl control;

// Lower case without prefix or padding: 0x100 is recorded as 100.
std::string hex(std::uint32_t v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%x", v);
    return b;
}

// Most operations note themselves in the control block first and then answer from it, so even a
// call that is made to fail shows up in the record. The plain capability queries are not recorded.
class RecordingAdapter final : public ARMGenericDebugInterface
{
public:
    bool showUSBPixmap() override { return true; }
    const char *implementation() override { return "Recording Adapter"; }
    // Has to come before connect(), which uses the helpers kept here.
    void init(ARMGenericDebugInterfaceHelpers *h) override
    {
        helpers = h;
        note("init");
        // Without properties, speed and status stay null, and connect() leaves them out.
        if (!control.declareProperties)
            return;
        speed = h->addEnumerationProperty("speed", "Slow;;Fast;", "Adapter", "Speed", "The clock speed.", "Fast");
        h->addIntegerRangeProperty("retries", 0, 10, "times", "Never", "Adapter", "Retries", "How often to retry.", 3);
        h->addFilenameProperty("script", "Adapter", "Script", "A start-up script.", "");
        status = h->addStatusProperty("Adapter", "Firmware", "The firmware version.");
        h->addIntegerStatusProperty("mV", nullptr, "Target", "Voltage", "The target voltage.");
    }
    // Points into the control block's string, so it holds only until that string is changed.
    const char *getLastError() override { return control.lastError.c_str(); }
    bool canListConnections() override { return control.canListConnections; }
    const char *connectionHelpDescription() override { return "The emulated adapter's serial number."; }
    // Null for an index outside the list, so a caller can count up from 0 until it comes.
    const char *getConnection(int index) override
    {
        return index >= 0 && std::size_t(index) < control.connections.size() ? control.connections[index].c_str()
                                                                               : nullptr;
    }
    bool canSpecifyTargetInterfaceType() override { return true; }
    bool connect(const char *name, TargetInterfaceType type) override
    {
        note("connect " + std::string(name ? name : "(null)") + " " + std::to_string(int(type)));
        // Read at this moment, so the test sees the setting that was in force when the connection
        // was made.
        if (speed)
            control.speedAtConnect = helpers->getPropertyValue(speed);
        if (status)
            helpers->setPropertyValue(status, "V1.2");
        helpers->outputMessage("connected to the recording adapter");
        // The failure is decided last: a refused connection has still been recorded, read the
        // speed, set the status and printed its message.
        return !control.connectFails;
    }
    void disconnect() override { note("disconnect"); }
    bool canResetTarget() override { return control.canReset; }
    bool resetTarget(int delay) override
    {
        note("resetTarget " + std::to_string(delay));
        return true;
    }
    bool setNSRST(bool level) override
    {
        note("setNSRST " + std::to_string(int(level)));
        return true;
    }
    bool canSetMaximumJTAGFrequency() override { return true; }
    bool setMaximumJTAGFrequency(unsigned f) override
    {
        note("setMaximumJTAGFrequency " + std::to_string(f));
        return true;
    }
    bool canJTAG() override { return true; }
    // Only the first byte of tdi and tms is recorded, so both need at least one byte even for a
    // count of 0. The answer comes from tdoBits, lowest byte first, with the count rounded up: 10
    // cycles fill 2 bytes. A count must not ask for more bytes than tdoBits holds.
    bool cycleJTAG(const unsigned char *tdi, const unsigned char *tms, unsigned char *tdo, unsigned count) override
    {
        note("cycleJTAG " + hex(tdi[0]) + " " + hex(tms[0]) + " " + std::to_string(count));
        for (unsigned i = 0; i < (count + 7) / 8; ++i)
            tdo[i] = static_cast<unsigned char>(control.tdoBits >> (8 * i));
        return true;
    }
    bool scanJTAG(bool ir, unsigned before, unsigned after, unsigned bits, const unsigned char *in,
                  unsigned char *out) override
    {
        note("scanJTAG " + std::to_string(int(ir)) + " " + std::to_string(before) + " " + std::to_string(after) + " "
             + std::to_string(bits));
        // Echo the chain, one bit late (a one-bit bypass register). The scan buffers hold bit n
        // of the chain in byte n / 8 under the mask 0x80 >> n % 8, the host's packing.
        unsigned carry = 0;
        // Input bits 1011 come out as 0101: a 0 enters first and the last input bit is dropped.
        // Each input bit is read before the output bit at its place is written, so both may be the
        // same buffer. Output bits past the end keep their value.
        for (unsigned i = 0; i < bits; ++i) {
            const unsigned mask = 0x80u >> (i % 8);
            const unsigned bit = (in[i / 8] & mask) ? 1 : 0;
            out[i / 8] = static_cast<unsigned char>((out[i / 8] & ~mask) | (carry ? mask : 0));
            carry = bit;
        }
        return true;
    }
    unsigned selectDevice(CoreType core, bool little, unsigned a, unsigned b, unsigned c, unsigned d) override
    {
        note("selectDevice " + std::to_string(int(core)) + " " + std::to_string(int(little)) + " " + std::to_string(a)
             + " " + std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(d));
        return control.idcode;
    }
    // All values go to the one address, not to successive ones, so a write of three leaves the
    // third. A count of 0 stores nothing.
    bool writeDebugRegister(unsigned address, unsigned count, const std::uint32_t *values, unsigned timeout,
                            unsigned *) override
    {
        note("writeDebugRegister " + hex(address) + " " + std::to_string(count) + " " + std::to_string(timeout));
        for (unsigned i = 0; i < count; ++i)
            control.debugRegisters[address] = values[i];
        return true;
    }
    bool readDebugRegister(unsigned address, unsigned count, std::uint32_t *values, unsigned timeout,
                           unsigned *) override
    {
        note("readDebugRegister " + hex(address) + " " + std::to_string(count) + " " + std::to_string(timeout));
        // Looked up without creating an entry, so reading does not make a register count as
        // written.
        auto it = control.debugRegisters.find(address);
        // This one address fails until a value has been stored for it; the others read 0 instead.
        if (address == 0xF8 && it == control.debugRegisters.end())
            return false;
        for (unsigned i = 0; i < count; ++i)
            values[i] = it == control.debugRegisters.end() ? 0 : it->second;
        return true;
    }
    bool enterDebugState(std::uint32_t *registers) override
    {
        note("enterDebugState");
        // Only the program counter is filled in; the other entries keep what the caller had there.
        registers[15] = 0x100;
        return true;
    }
    bool exitDebugState(const std::uint32_t *, bool step) override
    {
        note("exitDebugState " + std::to_string(int(step)));
        return true;
    }
    bool writeBytes(std::uint32_t a, unsigned n, const unsigned char *d, bool byteAccess) override
    {
        note("writeBytes " + hex(a) + " " + std::to_string(n) + " " + std::to_string(int(byteAccess)));
        // Tested after the note, so the attempt is on record while memory stays unchanged.
        if (control.memoryFails)
            return false;
        for (unsigned i = 0; i < n; ++i)
            memory[a + i] = d[i];
        return true;
    }
    bool readBytes(std::uint32_t a, unsigned n, unsigned char *d, bool byteAccess) override
    {
        note("readBytes " + hex(a) + " " + std::to_string(n) + " " + std::to_string(int(byteAccess)));
        if (control.memoryFails)
            return false;
        // Bytes never written read 0, and the count() test keeps such reads from adding entries to
        // the map.
        for (unsigned i = 0; i < n; ++i)
            d[i] = memory.count(a + i) ? memory[a + i] : 0;
        return true;
    }
    // Goes through writeBytes(), so it is recorded under that name with a length in bytes: 3
    // halfwords at 0x100 appear as writeBytes 100 6 0. The bytes are stored in the host's order.
    bool writeHalfWords(std::uint32_t a, unsigned n, const std::uint16_t *d) override
    {
        return writeBytes(a, 2 * n, reinterpret_cast<const unsigned char *>(d), false);
    }
    bool readHalfWords(std::uint32_t a, unsigned n, std::uint16_t *d) override
    {
        return readBytes(a, 2 * n, reinterpret_cast<unsigned char *>(d), false);
    }
    // Recorded as a byte write too, four bytes a word; memoryFails applies through the same path.
    bool writeWords(std::uint32_t a, unsigned n, const std::uint32_t *d) override
    {
        return writeBytes(a, 4 * n, reinterpret_cast<const unsigned char *>(d), false);
    }
    bool readWords(std::uint32_t a, unsigned n, std::uint32_t *d) override
    {
        return readBytes(a, 4 * n, reinterpret_cast<unsigned char *>(d), false);
    }
    bool readCPRegister(unsigned cp, unsigned crn, unsigned crm, unsigned op1, unsigned op2,
                        std::uint32_t *value) override
    {
        note("readCPRegister " + std::to_string(cp) + " " + std::to_string(crn) + " " + std::to_string(crm) + " "
             + std::to_string(op1) + " " + std::to_string(op2));
        *value = control.cpRegisters[key(cp, crn, crm, op1, op2)];
        return true;
    }
    bool writeCPRegister(unsigned cp, unsigned crn, unsigned crm, unsigned op1, unsigned op2,
                         std::uint32_t value) override
    {
        note("writeCPRegister " + std::to_string(cp) + " " + std::to_string(crn) + " " + std::to_string(crm) + " "
             + std::to_string(op1) + " " + std::to_string(op2) + " " + hex(value));
        // Stored under the same key readCPRegister() uses, so a later read with the same five
        // numbers returns it.
        control.cpRegisters[key(cp, crn, crm, op1, op2)] = value;
        return true;
    }
    bool canTrace() override { return control.canTrace; }
    bool startTraceCapture() override
    {
        note("startTraceCapture");
        return true;
    }
    bool stopTraceCapture() override
    {
        note("stopTraceCapture");
        return true;
    }
    // The caller holds the buffer until it passes it to releaseTraceData(), which must do the
    // freeing because it matches the new[] here.
    bool getTraceData(unsigned char **data, unsigned *length) override
    {
        note("getTraceData");
        *data = new unsigned char[4]{1, 2, 3, 4};
        *length = 4;
        return true;
    }
    bool releaseTraceData(unsigned char *data) override
    {
        note("releaseTraceData");
        delete[] data;
        return true;
    }

private:
    // Packs the five numbers into separate bit fields: 15, 1, 0, 0, 2 becomes 0x0F010002. op1 and
    // op2 have four bits each, so values of 16 or more would run into the neighbouring field.
    static std::uint32_t key(unsigned cp, unsigned crn, unsigned crm, unsigned op1, unsigned op2)
    {
        return cp << 24 | crn << 16 | crm << 8 | op1 << 4 | op2;
    }
    // Appends in call order and is never cleared here, so a test sees the calls of earlier
    // adapters as well.
    void note(const std::string &s) { control.calls.push_back(s); }
    // Borrowed from init() and not freed by the adapter.
    ARMGenericDebugInterfaceHelpers *helpers = nullptr;
    ARMGenericDebugInterfaceProperty *speed = nullptr, *status = nullptr;
    // Belongs to the object, unlike the registers in the control block: a new adapter starts with
    // empty memory.
    std::map<std::uint32_t, unsigned char> memory;
};

} // namespace

extern "C" {
// Counts the attempt even when allocateNull makes it return null, so allocations can exceed the
// objects that exist.
__attribute__((visibility("default"))) ARMGenericDebugInterface *AllocateARMGenericDebugInterface()
{
    ++control.allocations;
    return control.allocateNull ? nullptr : new RecordingAdapter;
}
// Counts every call, also one with null, for which the delete does nothing.
__attribute__((visibility("default"))) void ReleaseARMGenericDebugInterface(ARMGenericDebugInterface *object)
{
    ++control.releases;
    delete static_cast<RecordingAdapter *>(object);
}
// Gives the test the block itself, not a copy, so settings made through it take effect at the next
// call. It is static and must not be freed.
__attribute__((visibility("default"))) RecordingAdapterControl *RecordingAdapterControlBlock()
{
    return &control;
}
}
