// Core access for cores with ARMv6/ARMv7 halting debug whose registers and memory are reached
// by making the halted core execute ARM instructions fed through the instruction transfer
// register (ARM11 and Cortex-A/R). The transport supplies eight primitives: execute one
// instruction, move a core register through the data transfer register, move a block of words
// through memory, and bracket a memory operation. On them this class builds the register file's
// save at debug entry (the current mode first, the other modes only when one of their
// registers is asked for), the write-back of exactly what the debugger changed at debug exit,
// byte, halfword and block memory access of any alignment, and coprocessor access.
//
// It reports no errors of its own: the primitives' exceptions pass through.
#pragma once

#include "arm/isa/ARMRegisters.h"

class BrevaneARMv6DebugInterface
{
public:
    static constexpr unsigned kNumRegisters = 37;
    // What registers of modes not yet read hold.
    static constexpr unsigned kUnreadFiller = 0xFCFCFCFCu;

    // Instructions this class executes.
    enum : unsigned {
        MOV_R0_PC = 0xE1A0000Fu,
        MRS_R0_CPSR = 0xE10F0000u,
        MRS_R0_SPSR = 0xE14F0000u,
        MSR_CPSR_C_IMM = 0xE3210000u, // OR the mode
        MSR_SPSR_FSXC_R0 = 0xE16FF000u,
        MSR_CPSR_FSXC_R0 = 0xE12FF000u,
        ISB = 0xF57FF06Fu,
        MOV_PC_R0 = 0xE1A0F000u,
        STRB_R1_R0_POST1 = 0xE4C01001u,
        LDRB_R1_R0_POST1 = 0xE4D01001u,
        STRH_R1_R0_POST2 = 0xE0C010B2u,
        LDRH_R1_R0_POST2 = 0xE0D010B2u,
        MCR_BASE = 0xEE000010u,
        MRC_BASE = 0xEE100010u,
    };
    // MCR/MRC coprocessor, op1, r0, CRn, CRm, op2.
    static unsigned coprocessorTransfer(bool read, unsigned coprocessor, unsigned op1, unsigned crn, unsigned crm,
                                        unsigned op2)
    {
        return (read ? MRC_BASE : MCR_BASE) | (crn & 0xF) << 16 | (op1 & 7) << 21 | (coprocessor & 0xF) << 8 |
               (op2 & 7) << 5 | (crm & 0xF);
    }

    // Debug entry: r0-r14, the PC, the CPSR and (outside User/System) the SPSR of the current
    // mode; the other slots hold the filler and are marked unread.
    void saveCurrentModeRegisters(ARMRegisters &registers);
    // Reads the banked registers of every other mode; leaves the core in the last mode read.
    void saveOtherModeRegisters(ARMRegisters &registers);
    // Debug exit: the changed banked registers, the CPSR, the PC, the changed current-mode
    // registers and r0, r1 (always, as they were used as working registers).
    void restoreModifiedRegisters(ARMRegisters &registers);
    void writeRegisterIfModified(ARMRegisters &registers, int i);
    void saveRegister(ARMRegisters &registers, int i, unsigned value);
    void saveUserModeRegisters(unsigned *buffer);
    void saveUserModeRegistersFromFIQMode(unsigned *buffer);
    void saveFIQModeRegisters(unsigned *buffer);
    void saveNonCurrentModeRegisters(ARMRegisters::OperatingMode mode, unsigned *buffer);

    void pokeBytes(unsigned address, unsigned n, const unsigned char *bytes);
    void peekBytes(unsigned address, unsigned n, unsigned char *bytes);
    void pokeShorts(unsigned address, unsigned n, const unsigned short *values);
    void peekShorts(unsigned address, unsigned n, unsigned short *values);
    // Any alignment: a byte head, a word body (bytes of each word reversed with bigEndian) and a
    // byte tail.
    void downloadBytes(unsigned address, unsigned n, const unsigned char *bytes, bool bigEndian);
    void uploadBytes(unsigned address, unsigned n, unsigned char *bytes, bool bigEndian);

    bool executeMCR(unsigned coprocessor, unsigned op1, unsigned crn, unsigned crm, unsigned op2, unsigned long value);
    bool executeMRC(unsigned coprocessor, unsigned op1, unsigned crn, unsigned crm, unsigned op2, unsigned long &value);
    // inputs/outputs: 0 none, 1 r0, 2 r0 and r1.
    bool executeInstruction(unsigned long instruction, int inputs, int outputs, unsigned long *r0, unsigned long *r1);

    bool registerSaved[kNumRegisters] = {};
    bool registerModified[kNumRegisters] = {};

protected:
    ~BrevaneARMv6DebugInterface() = default;

    virtual void pokeWords(unsigned address, unsigned n, const unsigned *words) = 0;
    virtual void peekWords(unsigned address, unsigned n, unsigned *words) = 0;
    virtual bool ISBRequiredAfterCPSRWrite() = 0;
    // Executes one ARM instruction on the halted core and waits until it has completed.
    virtual void executeARMInstruction(unsigned instruction) = 0;
    // Core register rn (0-14) of the current mode, through the data transfer register.
    virtual unsigned readARMRegister(int n) = 0;
    virtual void writeARMRegister(int n, unsigned value) = 0;
    virtual void preMemoryOperation() = 0;
    virtual void postMemoryOperation() = 0;

private:
    void switchMode(unsigned mode) { executeARMInstruction(MSR_CPSR_C_IMM | mode); }
    unsigned readSPSR()
    {
        executeARMInstruction(MRS_R0_SPSR);
        return readARMRegister(0);
    }
    // Post-increment byte or halfword transfers of r1 through r0, in one bracket.
    template <class T>
    void transferUnits(unsigned address, unsigned n, T *values, bool store, unsigned instruction);
};
