// The OSJTAG debug-adapter plug-in: one command byte per packet, a fixed header for memory and
// core-register access, replies that echo the command byte; every packet and reply fits 64
// bytes.
#pragma once

#include "probe/adapters/ARMGenericDebugInterface.h"

class UsbDravoConnectDataLink;

class DravoosjtagDebugInterface final : public ARMGenericDebugInterface
{
public:
    bool showUSBPixmap() override { return true; }
    const char *implementation() override { return "dravoosjtag"; }
    void init(ARMGenericDebugInterfaceHelpers *helpers) override;
    const char *getLastError() override;
    bool canListConnections() override { return false; }
    const char *connectionHelpDescription() override { return nullptr; }
    const char *getConnection(int) override { return nullptr; }
    bool canSpecifyTargetInterfaceType() override { return false; }
    bool connect(const char *connectionName, TargetInterfaceType type) override;
    void disconnect() override;
    bool canResetTarget() override { return false; }
    bool resetTarget(int) override { return false; }
    bool setNSRST(bool) override { return false; }
    bool canSetMaximumJTAGFrequency() override { return false; }
    bool setMaximumJTAGFrequency(unsigned) override { return false; }
    bool canJTAG() override { return false; }
    bool cycleJTAG(const unsigned char *, const unsigned char *, unsigned char *, unsigned) override { return false; }
    bool scanJTAG(bool, unsigned, unsigned, unsigned, const unsigned char *, unsigned char *) override { return false; }
    unsigned selectDevice(CoreType, bool, unsigned, unsigned, unsigned, unsigned) override { return 0x0BA00000u; }
    bool writeDebugRegister(unsigned address, unsigned count, const std::uint32_t *values, unsigned timeout,
                            unsigned *status) override;
    bool readDebugRegister(unsigned address, unsigned count, std::uint32_t *values, unsigned timeout,
                           unsigned *status) override;
    bool enterDebugState(std::uint32_t *registers) override;
    bool exitDebugState(const std::uint32_t *registers, bool step) override;
    bool writeBytes(std::uint32_t address, unsigned count, const unsigned char *data, bool byteAccess) override;
    bool readBytes(std::uint32_t address, unsigned count, unsigned char *data, bool byteAccess) override;
    bool writeHalfWords(std::uint32_t address, unsigned count, const std::uint16_t *data) override;
    bool readHalfWords(std::uint32_t address, unsigned count, std::uint16_t *data) override;
    bool writeWords(std::uint32_t address, unsigned count, const std::uint32_t *data) override;
    bool readWords(std::uint32_t address, unsigned count, std::uint32_t *data) override;
    bool readCPRegister(unsigned coprocessor, unsigned crn, unsigned crm, unsigned opc1, unsigned opc2,
                        std::uint32_t *value) override;
    bool writeCPRegister(unsigned coprocessor, unsigned crn, unsigned crm, unsigned opc1, unsigned opc2,
                         std::uint32_t value) override;
    bool canTrace() override { return false; }
    bool startTraceCapture() override { return false; }
    bool stopTraceCapture() override { return false; }
    bool getTraceData(unsigned char **, unsigned *) override { return false; }
    bool releaseTraceData(unsigned char *) override { return false; }

private:
    bool sendCommand(unsigned char command);
    bool read_reg(unsigned number, std::uint32_t &value);
    bool write_reg(unsigned number, std::uint32_t value);
    bool read_memory(unsigned width, std::uint32_t address, unsigned char *buffer, unsigned length);
    bool write_memory(unsigned width, std::uint32_t address, const unsigned char *data, unsigned length);
    bool send(const unsigned char *bytes, int count);
    bool receive(unsigned char *buffer, int count);
    bool expectEcho(const unsigned char *reply, unsigned char command);
    bool floatingPointAccess(unsigned coprocessor, unsigned crn, unsigned opc1, unsigned opc2, unsigned &reg);

    UsbDravoConnectDataLink *m_link = nullptr;
    ARMGenericDebugInterfaceHelpers *m_helpers = nullptr;
    ARMGenericDebugInterfaceProperty *m_firmwareProperty = nullptr;
};
