// The ST-LINK/V2 debug-adapter plug-in: 16-byte command blocks over the probe's bulk pipes,
// each with an optional data phase and, for most commands, a two-byte status.
#pragma once

#include "probe/adapters/ARMGenericDebugInterface.h"

// The plug-in's face to the debugger. The can... methods tell the host what to offer; behind the
// ones that answer false, the calls are stubs that fail without touching the probe, except
// cycleJTAG. An object holds just its helpers and property handles, so two objects from one loaded
// library would work on the same connection.
class STLinkDebugInterface final : public ARMGenericDebugInterface
{
public:
    bool showUSBPixmap() override { return true; }
    const char *implementation() override { return "st-link"; }
    void init(ARMGenericDebugInterfaceHelpers *helpers) override;
    const char *getLastError() override;
    bool canListConnections() override { return false; }
    const char *connectionHelpDescription() override { return nullptr; }
    const char *getConnection(int) override { return nullptr; }
    // The type given to connect decides which debug mode the probe enters: SWD, or the other mode
    // for any other type.
    bool canSpecifyTargetInterfaceType() override { return true; }
    bool connect(const char *connectionName, TargetInterfaceType type) override;
    void disconnect() override;
    bool canResetTarget() override { return true; }
    bool resetTarget(int delay) override;
    bool setNSRST(bool level) override;
    bool canSetMaximumJTAGFrequency() override { return false; }
    bool setMaximumJTAGFrequency(unsigned) override { return false; }
    bool canJTAG() override { return false; }
    // Works although canJTAG answers false: it shifts nothing and stands for a system reset when
    // the sequence is long enough.
    bool cycleJTAG(const unsigned char *tdi, const unsigned char *tms, unsigned char *tdo, unsigned count) override;
    bool scanJTAG(bool, unsigned, unsigned, unsigned, const unsigned char *, unsigned char *) override { return false; }
    unsigned selectDevice(CoreType core, bool littleEndian, unsigned, unsigned, unsigned, unsigned) override;
    bool writeDebugRegister(unsigned, unsigned, const std::uint32_t *, unsigned, unsigned *) override { return false; }
    bool readDebugRegister(unsigned address, unsigned count, std::uint32_t *values, unsigned timeout,
                           unsigned *status) override;
    // The block must reach up to the SpecialRegisters index, not just to the 19 registers at its
    // start.
    bool enterDebugState(std::uint32_t *registers) override;
    bool exitDebugState(const std::uint32_t *registers, bool step) override;
    // byteAccess true forces 8-bit transfers, for memory that must not see wider ones; false lets
    // aligned parts go as words.
    bool writeBytes(std::uint32_t address, unsigned count, const unsigned char *data, bool byteAccess) override;
    bool readBytes(std::uint32_t address, unsigned count, unsigned char *data, bool byteAccess) override;
    bool writeHalfWords(std::uint32_t address, unsigned count, const std::uint16_t *data) override;
    bool readHalfWords(std::uint32_t address, unsigned count, std::uint16_t *data) override;
    bool writeWords(std::uint32_t address, unsigned count, const std::uint32_t *data) override;
    bool readWords(std::uint32_t address, unsigned count, std::uint32_t *data) override;
    bool readCPRegister(unsigned, unsigned, unsigned, unsigned, unsigned, std::uint32_t *) override { return false; }
    bool writeCPRegister(unsigned, unsigned, unsigned, unsigned, unsigned, std::uint32_t) override { return false; }
    bool canTrace() override { return false; }
    bool startTraceCapture() override { return false; }
    bool stopTraceCapture() override { return false; }
    bool getTraceData(unsigned char **, unsigned *) override { return false; }
    bool releaseTraceData(unsigned char *) override { return false; }

private:
    void message(const char *text);

    // Borrowed from the caller of init and not deleted here; null until then, so uses are guarded.
    ARMGenericDebugInterfaceHelpers *m_helpers = nullptr;
    // Opaque handles that the helpers return in init, used later to set the values connect finds.
    ARMGenericDebugInterfaceProperty *m_firmwareProperty = nullptr;
    ARMGenericDebugInterfaceProperty *m_voltageProperty = nullptr;
};
