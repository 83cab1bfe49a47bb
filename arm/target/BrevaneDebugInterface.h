// What the debug interfaces that run over the debug agent share, whatever the architecture:
// the agent's driver table, the reset and test-reset lines, Run-Test/Idle and the JTAG
// identification code; for ARM7/ARM9 and ARM11, the Embedded Trace Buffer as a TAP next to the
// core; for ADIv5, debug-port register access through SELECT. The combining classes (an
// architecture layer and one of these) forward their operations of the same names here.
#pragma once

#include "probe/armd/armd.h"

class BrevaneDebugInterface
{
public:
    // The agent is not owned: its target keeps it.
    explicit BrevaneDebugInterface(_armd_t &agent) : armd(&agent) {}

    void setNSRST(bool level) { armd->setNSRST(armd, level ? 1 : 0); }
    void setNTRST(bool level) { armd->setNTRST(armd, level ? 1 : 0); }
    void runTestIdle() { armd->runTestIdle(armd); }
    // IDCODE (0xE) into the instruction register, then the 32-bit data register.
    unsigned long idcode();
    _armd_t &agent() const { return *armd; }

protected:
    ~BrevaneDebugInterface() = default;
    _armd_t *armd;
};

class BrevaneARMDebugInterface : public BrevaneDebugInterface
{
public:
    using BrevaneDebugInterface::BrevaneDebugInterface;
    virtual ~BrevaneARMDebugInterface() = default;

    // The instruction-register length of the core's TAP.
    virtual unsigned getIRLength() = 0;

    // The ETB's 4-bit TAP, which lies before the core in the chain, becomes the addressed
    // device (and back): every ETB access is bracketed by the two.
    void selectETB();
    void deSelectETB();
    void setETBRegister(unsigned n, unsigned value);
    unsigned getETBRegister(unsigned n);
    // count words of the RAM read data register (4).
    void getETBData(unsigned count, unsigned *words);
};

class BrevaneADIv5DebugInterface : public BrevaneDebugInterface
{
public:
    using BrevaneDebugInterface::BrevaneDebugInterface;
    virtual ~BrevaneADIv5DebugInterface() = default;

    virtual void resetDebugInterface() = 0;
    virtual void message(const char *text) = 0;

    // A register of an access port: SELECT = address (APSEL in bits 27:24, the register in
    // 7:0), the access, then SELECT back to 0; true when that last write succeeded.
    bool getDebugRegister2(unsigned address, unsigned long &value);
    bool setDebugRegister2(unsigned address, unsigned long value);
};
