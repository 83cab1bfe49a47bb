// Does one instruction change the program flow, and to which address and instruction set? The
// stepping code asks it for every instruction of a range it steps over, and the debug
// interfaces that step by planting a breakpoint for the instruction at the PC. It runs the
// simulator's own semantics of the instructions that can write the PC, over an ARMRegisters file
// and the target's memory, and writes nothing: register writes other than SP and PC are
// dropped and memory writes are ignored.
#pragma once

#include "arm/isa/ARMRegisters.h"
#include "arm/isa/sim/ARMInstructionSetSimulator.h"
#include "target/TargetMemoryInterface.h"

#include <cstdint>

class ARMJumpCalculator : public ARMInstructionSetSimulator
{
public:
    // The target's memory (an ARM target is one); the architecture and core type are not used:
    // every encoding of every architecture is recognised.
    ARMJumpCalculator(TargetMemoryInterface *target, ARM::ARMInstructionSetArchitecture,
                      ARM::ARMCoreType);
    virtual ~ARMJumpCalculator();

    // Whether the instruction at address changes the flow. In Thumb state (the file's T bit)
    // opcode is one halfword: when thumb32Pending comes back true the halfword opened a 32-bit
    // instruction and the caller calls again with the second halfword (same address,
    // thumb32Pending still true). Memory failures pass through as the target throws them.
    bool calculateJump(ARMRegisters *registers, unsigned address, unsigned opcode, bool evaluate,
                       bool followCalls, bool &targetKnown, unsigned &target,
                       ARM::InstructionSet &instructionSet, bool &thumb32Pending);

    // ---- Register interface ----
    unsigned getRegister(unsigned number, bool currentMode) override;
    void setRegister(unsigned number, unsigned value, bool currentMode) override;
    unsigned getCPSR() override;
    void resolveExceptionReturn();
    void setCPSR(unsigned) override {}
    void setCPSRfromSPSR() override;
    void alignPC() override {}
    ARMRegisters::OperatingMode getCurrentMode() override;
    unsigned getSPSR(ARMRegisters::OperatingMode mode) override;
    void setSPSR(ARMRegisters::OperatingMode, unsigned) override {}
    unsigned getNflag() override { return m_registers->getNflag(); }
    unsigned getZflag() override { return m_registers->getZflag(); }
    unsigned getCflag() override { return m_registers->getCflag(); }
    unsigned getVflag() override { return m_registers->getVflag(); }
    unsigned getTflag() override { return m_registers->inThumbState() ? 1 : 0; }
    unsigned getQflag() override { return m_registers->getQflag(); }
    unsigned getGEflags() override { return 0; }
    unsigned getEflag() override { return 0; }
    void setNZflags(unsigned) override {}
    void setNflag(unsigned) override {}
    void setZflag(unsigned) override {}
    void setCflag(unsigned) override {}
    void setVflag(unsigned) override {}
    void setTflag(unsigned value) override { m_armState = !value; }
    void setQflag(unsigned) override {}
    void setGEflags(unsigned) override {}
    void setEflag(unsigned) override {}
    unsigned nextInstructionAddress() override { return m_nextInstructionAddress; }
    unsigned thisInstructionAddress() override { return m_instructionAddress; }

    // ---- Memory: reads from the target, writes ignored ----
    void executePokeByte(unsigned, unsigned) override {}
    void executePokeShort(unsigned, unsigned) override {}
    void executePokeWord(unsigned, unsigned) override {}
    unsigned executePeekByte(unsigned address) override;
    unsigned executePeekShort(unsigned address) override;
    unsigned executePeekWord(unsigned address) override;

    // ---- Exceptions and coprocessors: nothing ----
    void executeBkpt() override {}
    void executeUndef() override {}
    void executeSWI() override {}
    void executeCDP(unsigned, unsigned, unsigned, unsigned, unsigned, unsigned) override {}
    void executeMCR(unsigned, unsigned, unsigned, unsigned, unsigned, unsigned) override {}
    void executeMRC(unsigned, unsigned, unsigned *, unsigned, unsigned, unsigned) override {}
    void executeMCRR(unsigned, unsigned, unsigned, unsigned, unsigned) override {}
    void executeMRRC(unsigned *, unsigned *, unsigned, unsigned, unsigned) override {}
    bool startLoadStore(bool, bool, bool, bool, bool, unsigned, unsigned, unsigned) override
    {
        return false;
    }
    bool executeLoadStore(unsigned *) override { return false; }
    void instructionNotImplemented(const char *) override {}
    void ThumbChangeProcessorState(bool, bool, bool, bool) override {}
    void Thumb2MoveToStatusFromRegister(bool, unsigned, unsigned, unsigned) override {}
    void Thumb2MoveToRegisterFromStatus(bool, unsigned, unsigned) override {}
    bool conditionPassed(unsigned) override { return true; }

    // ---- The callbacks of instructions that can change the flow ----
    void ARMLoadStoreImmediateOffset(bool P, bool U, bool B, bool W, bool L, unsigned Rn, unsigned Rd, unsigned imm12) override;
    void ARMLoadStoreRegisterOffset(bool P, bool U, bool B, bool W, bool L, unsigned Rn, unsigned Rd, unsigned shiftImm, unsigned shiftType, unsigned Rm) override;
    void ARMLoadStoreMultipleInstruction(bool P, bool U, bool S, bool W, bool L, unsigned Rn, unsigned registerList) override;
    void ARMDataProcessingImmediate(unsigned opcode, bool S, unsigned Rn, unsigned Rd, unsigned rotate, unsigned imm8) override;
    void ARMDataProcessingImmediateShift(unsigned opcode, bool S, unsigned Rn, unsigned Rd, unsigned shiftImm, unsigned shiftType, unsigned Rm) override;
    void ARMDataProcessingRegisterShift(unsigned opcode, bool S, unsigned Rn, unsigned Rd, unsigned Rs, unsigned shiftType, unsigned Rm) override;
    void ARMBranchAndBranchWithLink(bool L, unsigned imm24) override;
    void ARMBranchExchangeInstructionSet(unsigned kind, unsigned Rm) override;
    void ARMBranchExchangeInstructionSetImmediate(bool H, unsigned imm24) override;
    void ARMUndefinedInstruction() override;
    void ARMSoftwareInterrupt(unsigned imm24) override;
    void ARMReturnFromException(bool P, bool U, bool W, unsigned Rn) override;
    void ThumbSpecialDataProcessingRegister(unsigned op, unsigned Rm, unsigned Rd) override;
    void ThumbBranchExchangeInstructionSet(bool link, unsigned Rm) override;
    void ThumbPushPopRegisterList(bool L, bool R, unsigned registerList) override;
    void ThumbCompareWithZeroAndBranch(bool nonzero, unsigned offset, unsigned Rn) override;
    void ThumbConditionalBranch(unsigned condition, unsigned imm8) override;
    void ThumbUnconditionalBranch(unsigned imm11) override;
    void ThumbBLsuffix(unsigned imm11) override;
    void ThumbBLXsuffix(unsigned imm11) override;
    void ThumbSoftwareInterrupt(unsigned imm8) override;
    void ThumbUndefinedInstruction() override;
    void Thumb2DataProcessingModified12BitImmediate(unsigned op, bool S, unsigned Rn, unsigned Rd, unsigned imm12) override;
    void Thumb2DataProcessingWithConstantShift(unsigned op, bool S, unsigned Rn, unsigned Rd, unsigned imm5, unsigned type, unsigned Rm) override;
    void Thumb2AddSubtractPlain12BitImmediate(bool sub, unsigned op, unsigned Rn, unsigned Rd, unsigned imm12) override;
    void Thumb2DataProcessingPlain16BitImmediate(bool top, unsigned op, unsigned Rd, unsigned imm16) override;
    void Thumb2LoadStoreFormat1(bool S, bool U, unsigned size, bool L, unsigned Rt, unsigned imm12) override;
    void Thumb2LoadStoreFormat2(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, unsigned imm12) override;
    void Thumb2LoadStoreFormat3(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, unsigned imm8) override;
    void Thumb2LoadStoreFormat4(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, unsigned imm8) override;
    void Thumb2LoadStoreFormat5(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, bool U, unsigned imm8) override;
    void Thumb2LoadStoreFormat6(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, bool U, unsigned imm8) override;
    void Thumb2LoadStoreFormat7(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, unsigned shift, unsigned Rm) override;
    void Thumb2LoadStoreExclusiveByteHalfwordDoublewordTableBranch(bool L, unsigned Rn, unsigned Rt, unsigned Rt2, unsigned op, unsigned RdOrRm) override;
    void Thumb2LoadStoreMultiple(bool DB, bool IA, bool W, bool L, unsigned Rn, bool PC, bool LR, unsigned registerList) override;
    void Thumb2ReturnFromException(bool ia, bool W, unsigned Rn) override;
    void Thumb2ExceptionReturn(unsigned Rn, unsigned imm8) override;
    void Thumb2Branch(int offset) override;
    void Thumb2BranchWithLink(int offset) override;
    void Thumb2BranchWithLinkAndExchange(int offset) override;
    void Thumb2BranchConditional(unsigned condition, int offset) override;

    std::uint32_t m_instructionAddress;
    std::uint32_t m_nextInstructionAddress;
    bool m_evaluate;
    bool m_followCalls;
    bool m_jumps;
    std::uint32_t m_target;
    bool m_targetKnown;
    bool m_armState;
    std::uint32_t m_stackPointer;
    // An EXC_RETURN written to the PC, resolved when the instruction has completed.
    bool m_excReturnPending = false;
    std::uint32_t m_excReturnValue = 0;
    ARMRegisters *m_registers;
    TargetMemoryInterface *m_targetInterface;

private:
    // The condition test on the register file's flags.
    bool flagsPass(unsigned condition) { return ARMInstructionSetSimulator::conditionPassed(condition); }
    void knownTarget(unsigned address);
    unsigned vectorTableEntry(unsigned offset);
};
