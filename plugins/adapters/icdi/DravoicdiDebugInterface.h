// The Stellaris ICDI debug-adapter plug-in: the probe serves the GDB remote serial protocol
// on interface 2 of its composite USB device; the plug-in uses qSupported, m, X, p and P.
#pragma once

#include "probe/adapters/ARMGenericDebugInterface.h"

#include <string>
#include <vector>

class DravoicdiDebugInterface final : public ARMGenericDebugInterface
{
public:
    bool showUSBPixmap() override { return true; }
    const char *implementation() override { return "Stellaris-ICDI"; }
    void init(ARMGenericDebugInterfaceHelpers *helpers) override { m_helpers = helpers; }
    const char *getLastError() override { return m_lastError.c_str(); }
    bool canListConnections() override { return false; }
    const char *connectionHelpDescription() override { return nullptr; }
    const char *getConnection(int) override { return nullptr; }
    bool canSpecifyTargetInterfaceType() override { return false; }
    bool connect(const char *connectionName, TargetInterfaceType type) override;
    void disconnect() override;
    bool canResetTarget() override { return false; }
    bool resetTarget(int) override { return false; }
    bool setNSRST(bool) override { return true; }
    bool canSetMaximumJTAGFrequency() override { return false; }
    bool setMaximumJTAGFrequency(unsigned) override { return false; }
    bool canJTAG() override { return false; }
    bool cycleJTAG(const unsigned char *tdi, const unsigned char *tms, unsigned char *tdo, unsigned count) override;
    bool scanJTAG(bool, unsigned, unsigned, unsigned, const unsigned char *, unsigned char *) override { return false; }
    unsigned selectDevice(CoreType, bool, unsigned, unsigned, unsigned, unsigned) override { return 0x0BA00000u; }
    bool writeDebugRegister(unsigned, unsigned, const std::uint32_t *, unsigned, unsigned *) override { return false; }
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

    // Not part of the contract: the number of attached ICDI probes.
    int isPresent();


private:
    bool sendPacket(const std::string &payload);
    // Reads into the packet buffer, in reads of up to piece bytes and never past its end,
    // until a '#' has arrived; the byte count, or 0 (with the error set) when the reply is
    // missing or does not fit.
    int getReturnData(unsigned piece);
    // Reads the checksum digits of a reply whose '#' is at offset hash of the have bytes read,
    // when they did not come with it (they are not kept).
    void drainChecksum(int hash, int have);
    bool getOK_EResponse();
    bool readRegister(unsigned number, std::uint32_t &value);
    bool writeRegister(unsigned number, std::uint32_t value);
    // The payload of the reply in the first count bytes of the buffer: the offset after the
    // first '+' and the '$' that follows it, or -1.
    int payloadStart(int count) const;
    bool failure(const std::string &text);
    bool floatingPointAccess(unsigned coprocessor, unsigned crn, unsigned opc1, unsigned opc2, unsigned &reg);

    ARMGenericDebugInterfaceHelpers *m_helpers = nullptr;
    unsigned m_packetSize = 0;
    std::vector<char> m_buffer;
    std::string m_lastError = "no error";
};
