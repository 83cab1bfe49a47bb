// The four interfaces through which the instruction-set simulator reaches the outside world:
// registers and flags, data memory, exceptions and coprocessors. Every simulator and the jump
// calculator implement them; the semantics in ARMInstructionSetSimulator use nothing else.
#pragma once

#include "arm/isa/ARMRegisters.h"

// A fetch or data access hit memory that does not exist or faults. Thrown by value by the
// prefetch buffer and the memory interface implementations; the core simulators' step turns it
// into an abort of the simulated program.
class MemoryError
{
};

// The core simulator entered an exception whose entry ends the current instruction.
class ExceptionRaised
{
};

// No virtual destructors and no data: these are mixed into the simulator as bases.
class InstructionSetSimulatorRegisterInterface
{
public:
    // Register 15 reads as the instruction's address + 8 (ARM) or + 4 (Thumb). currentMode false
    // reaches the register file's own slot (the user bank for 8..14).
    virtual unsigned getRegister(unsigned number, bool currentMode) = 0;
    // A write of register 15 reaches onJump.
    virtual void setRegister(unsigned number, unsigned value, bool currentMode) = 0;
    virtual unsigned getCPSR() = 0;
    virtual void setCPSR(unsigned value) = 0;
    virtual void setCPSRfromSPSR() = 0;
    virtual void alignPC() = 0;
    virtual ARMRegisters::OperatingMode getCurrentMode() = 0;
    virtual unsigned getSPSR(ARMRegisters::OperatingMode mode) = 0;
    virtual void setSPSR(ARMRegisters::OperatingMode mode, unsigned value) = 0;
    virtual unsigned getNflag() = 0;
    virtual unsigned getZflag() = 0;
    virtual unsigned getCflag() = 0;
    virtual unsigned getVflag() = 0;
    virtual unsigned getTflag() = 0;
    virtual unsigned getQflag() = 0;
    virtual unsigned getGEflags() = 0;
    virtual unsigned getEflag() = 0;
    virtual void setNZflags(unsigned result) = 0;
    virtual void setNflag(unsigned value) = 0;
    virtual void setZflag(unsigned value) = 0;
    virtual void setCflag(unsigned value) = 0;
    virtual void setVflag(unsigned value) = 0;
    virtual void setTflag(unsigned value) = 0;
    virtual void setQflag(unsigned value) = 0;
    virtual void setGEflags(unsigned value) = 0;
    virtual void setEflag(unsigned value) = 0;
    // The PC register of the file: already advanced past the instruction.
    virtual unsigned nextInstructionAddress() = 0;
    virtual unsigned thisInstructionAddress() = 0;

protected:
    ~InstructionSetSimulatorRegisterInterface() = default;
};

// Peeks return zero-extended values; byte and halfword pokes keep the low 8 or 16 bits of the
// value. Addresses reach the implementation unaligned. A fault is reported by throwing
// MemoryError.
class InstructionSetSimulatorMemoryInterface
{
public:
    virtual void executePokeByte(unsigned address, unsigned value) = 0;
    virtual void executePokeShort(unsigned address, unsigned value) = 0;
    virtual void executePokeWord(unsigned address, unsigned value) = 0;
    virtual unsigned executePeekByte(unsigned address) = 0;
    virtual unsigned executePeekShort(unsigned address) = 0;
    virtual unsigned executePeekWord(unsigned address) = 0;

protected:
    ~InstructionSetSimulatorMemoryInterface() = default;
};

class InstructionSetSimulatorExceptionInterface
{
public:
    // BKPT (after the PC was set back to the BKPT) and every unmodelled instruction.
    virtual void executeBkpt() = 0;
    virtual void executeUndef() = 0;
    virtual void executeSWI() = 0;
    // Asked before each instruction with the instruction count; 0 means no interrupt.
    virtual int executePollForInterrupt(unsigned instructionCount)
    {
        (void)instructionCount;
        return 0;
    }

protected:
    ~InstructionSetSimulatorExceptionInterface() = default;
};

class InstructionSetSimulatorCoprocessorInterface
{
public:
    virtual void executeCDP(unsigned opcode1, unsigned CRn, unsigned CRd, unsigned coproc,
                            unsigned opcode2, unsigned CRm) = 0;
    virtual void executeMCR(unsigned opcode1, unsigned CRn, unsigned value, unsigned coproc,
                            unsigned opcode2, unsigned CRm) = 0;
    virtual void executeMRC(unsigned opcode1, unsigned CRn, unsigned *value, unsigned coproc,
                            unsigned opcode2, unsigned CRm) = 0;
    virtual void executeMCRR(unsigned first, unsigned second, unsigned coproc, unsigned opcode,
                             unsigned CRm) = 0;
    virtual void executeMRRC(unsigned *first, unsigned *second, unsigned coproc, unsigned opcode,
                             unsigned CRm) = 0;
    // LDC/STC after the base write-back; false: the coprocessor does not take the instruction.
    virtual bool startLoadStore(bool P, bool U, bool N, bool W, bool L, unsigned CRd,
                                unsigned coproc, unsigned offset) = 0;
    // Once per word (LDC: the word read; STC: fill in the word to store); true: another follows.
    virtual bool executeLoadStore(unsigned *word) = 0;

protected:
    ~InstructionSetSimulatorCoprocessorInterface() = default;
};
