// The EmbeddedICE architecture layer (ARM7/ARM9) over the debug agent: EmbeddedICE registers,
// entering and leaving debug state with the register file, scan chains, the raw memory
// transfers (unaligned heads and tails by bytes, the body as aligned words), CP15 access without
// a debug handler by core, instruction writes with cache maintenance, the debug channel with
// time-outs that measure time without progress, and ETM and ETB registers.
#pragma once

#include "arm/target/ARMDIDebugInterface.h"
#include "arm/target/BrevaneDebugInterface.h"

class BrevaneARMDIDebugInterface : public ARMDIDebugInterface, public BrevaneARMDebugInterface
{
public:
    BrevaneARMDIDebugInterface(ARMHardwareTargetInterface *target, _armd_t &agent);
    ~BrevaneARMDIDebugInterface() override;

    // Both reset lines released; with idcode up to ten tries of a debug-logic reset and the
    // identification code, then the EmbeddedICE check. After ten codes of 0 or all ones it
    // returns with the last code for the caller to judge.
    void connect(unsigned long *idcode) override;
    void disconnect() override {}
    unsigned long idcode() override { return BrevaneDebugInterface::idcode(); }
    void setNSRST(bool level) override { BrevaneDebugInterface::setNSRST(level); }
    void setNTRST(bool level) override { BrevaneDebugInterface::setNTRST(level); }
    void runTestIdle() override { BrevaneDebugInterface::runTestIdle(); }
    // HException "Write to ARM debug comm port timed out" after timeoutMs without progress
    // (0xFFFFFFFF: no limit).
    void commWriteWords(unsigned n, const unsigned long *words, unsigned timeoutMs, bool noSync) override;
    bool commReadReady() override { return armd->commReadReady(armd) != 0; }
    unsigned getETMRegister(unsigned n) override;
    void setETMRegister(unsigned n, unsigned value) override;
    unsigned getETBRegister(unsigned n) override { return BrevaneARMDebugInterface::getETBRegister(n); }
    void getETBData(unsigned count, unsigned *words) override { BrevaneARMDebugInterface::getETBData(count, words); }
    void setETBRegister(unsigned n, unsigned value) override { BrevaneARMDebugInterface::setETBRegister(n, value); }

    void setDebugRegister(DebugRegisters reg, unsigned long value) override;
    unsigned long getDebugRegister(DebugRegisters reg) override;
    // Also the adapter's running indicator.
    void setStoppedState(bool stopped) override;
    void trst() override;
    void shiftIR(unsigned instruction) override { armd->shiftInIR(armd, u8(instruction & 0xFF)); }
    void setScanChain(unsigned chain) override { armd->scan(armd, u8(chain & 0xFF)); }
    void enterDebugState2(DebugStateHint hint) override;
    void exitDebugState2(DebugStateHint hint) override;
    void pokeBytesDirect(unsigned address, unsigned n, const unsigned char *data) override;
    void peekBytesDirect(unsigned address, unsigned n, unsigned char *data) override;
    void downloadBytesDirect(unsigned address, unsigned n, const unsigned char *data) override;
    void uploadBytesDirect(unsigned address, unsigned n, unsigned char *data) override;
    bool verifyBytesDirect(unsigned address, unsigned n, const unsigned char *data) override;
    void pokeMultUint16Direct(unsigned address, unsigned n, const unsigned short *values) override;
    void peekMultUint16Direct(unsigned address, unsigned n, unsigned short *values) override;
    void pokeMultUint32Direct(unsigned address, unsigned n, const unsigned int *values) override;
    void peekMultUint32Direct(unsigned address, unsigned n, unsigned int *values) override;
    bool peekCP15(unsigned crn, unsigned crm, unsigned op1, unsigned op2, unsigned long *value) override;
    bool pokeCP15(unsigned crn, unsigned crm, unsigned op1, unsigned op2, unsigned long value) override;
    void pokeInstruction2(unsigned address, unsigned instruction, bool arm) override;
    // HException "Read from ARM debug comm port timed out" after timeoutMs without progress.
    void commReadWords2(unsigned n, unsigned long *words, unsigned timeoutMs) override;

    unsigned getIRLength() override { return 4; }

    void getARMDIDebugRegister(unsigned long address, unsigned char addressBits, unsigned char chain,
                               unsigned long *words, int count);
    void setARMDIDebugRegister(unsigned long address, unsigned char addressBits, unsigned char chain,
                               const unsigned long *words, int count);
    // The CP15 register addresses on scan chain 15; false when the combination is not there.
    static bool ARM920T_getCP15Address(unsigned crn, unsigned crm, unsigned op1, unsigned op2, unsigned long *address);
    static bool ARM946ES_getCP15Address(unsigned crn, unsigned crm, unsigned op1, unsigned op2, unsigned long *address);
    static bool ARM966ES_getCP15Address(unsigned crn, unsigned crm, unsigned op1, unsigned op2, unsigned long *address);
    unsigned ARM920T_readPhysical(unsigned address);
    void ARM920T_writePhysical(unsigned address, unsigned value);
    unsigned ARM920T_InterpretedCP15Access(unsigned instruction, bool read, unsigned value);

private:
    bool bigEndian() const;
    // The 6-bit register access of the ARM946E-S, ARM966E-S and ARM968E-S.
    unsigned long readChain15(unsigned long address);
    void writeChain15(unsigned long address, unsigned long value);
    bool arm926Access(unsigned crn, unsigned crm, unsigned op1, unsigned op2, bool write, unsigned long &value);
};
