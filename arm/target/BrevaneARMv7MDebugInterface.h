// The Cortex-M layer over the debug agent through an ADIv5 debug port (SWD or JTAG): all
// memory, the debug registers included, goes through the MEM-AP transfers of the agent with
// the target's memory access time-out and the Cortex-M byte-order rules (the private
// peripheral bus is always little-endian); debug entry and exit move the register file with
// single agent entries; a Cortex-M4's floating-point registers are reached through the
// coprocessor operations. Reads of the code region may be made with the core halted
// ("peek_flash_workaround").
#pragma once

#include "arm/target/ARMv7MDebugInterface.h"
#include "arm/target/BrevaneDebugInterface.h"

class BrevaneARMv7MDebugInterface : public ARMv7MDebugInterface, public BrevaneADIv5DebugInterface
{
public:
    BrevaneARMv7MDebugInterface(ARMHardwareTargetInterface *target, _armd_t &agent);

    void connect(unsigned long *idcode) override;
    void resetDebugInterface() override { ARMDebugInterface::resetDebugInterface(); }
    unsigned long idcode() override { return BrevaneDebugInterface::idcode(); }
    void setNSRST(bool level) override { BrevaneDebugInterface::setNSRST(level); }
    void setNTRST(bool level) override { BrevaneDebugInterface::setNTRST(level); }
    void runTestIdle() override { BrevaneDebugInterface::runTestIdle(); }

    void peekBytes(unsigned address, unsigned n, unsigned char *data) override;
    void pokeBytes(unsigned address, unsigned n, const unsigned char *data) override;
    void peekMultUint16(unsigned address, unsigned n, unsigned short *values) override;
    void pokeMultUint16(unsigned address, unsigned n, const unsigned short *values) override;
    void peekMultUint32(unsigned address, unsigned n, unsigned *values) override;
    void pokeMultUint32(unsigned address, unsigned n, const unsigned *values) override;
    void uploadBytes(unsigned address, unsigned n, unsigned char *data) override;
    void downloadBytes(unsigned address, unsigned n, const unsigned char *data) override;
    bool verifyBytes(unsigned address, unsigned n, const unsigned char *data) override;

    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
    bool executeMCR(unsigned coprocessor, unsigned op1, unsigned crn, unsigned crm, unsigned op2,
                    unsigned long value) override;
    bool executeMRC(unsigned coprocessor, unsigned op1, unsigned crn, unsigned crm, unsigned op2,
                    unsigned long &value) override;
    bool executeInstruction(unsigned long instruction, int inputs, int outputs, unsigned long *r0,
                            unsigned long *r1) override;
    void resetDebugInterface2() override;
    // BASE of AP 0; 0 when it cannot be read.
    unsigned getROMBaseAddress() override;
    bool peekDebugWords(unsigned address, unsigned n, unsigned *words) override
    {
        return peekDebugWordsADIv5(address, n, words);
    }
    bool pokeDebugWords(unsigned address, unsigned n, unsigned *words) override
    {
        return pokeDebugWordsADIv5(address, n, words);
    }
    // HException "Cannot read processor state"; false when the core is not halted.
    bool enterDebugState() override;
    // HException "Cannot write processor state".
    void exitDebugState(bool step) override;
    bool getDebugRegister2(unsigned address, unsigned long &value) override
    {
        return BrevaneADIv5DebugInterface::getDebugRegister2(address, value);
    }
    bool setDebugRegister2(unsigned address, unsigned long value) override
    {
        return BrevaneADIv5DebugInterface::setDebugRegister2(address, value);
    }
    void message(const char *text) override { CoreSightDebugInterface::message(text); }

    bool peekFlashWorkaround = false;

private:
    int timeoutMs() const;
    bool bigEndian() const;
    // Big-endian data except on the private peripheral bus.
    bool wordsBigEndian(unsigned address) const;
    // The floating-point unit is enabled (CPACR bits 21:20).
    bool fpuEnabled();
    // Runs read with the core halted when the workaround asks for it at address.
    template <class Read>
    void codeRegionRead(unsigned address, Read read);
};
