// The instruction-set simulator bound to an ARMRegisters file, with the per-instruction
// bookkeeping (instruction count, trace, execution counts) and the hooks that the core
// simulators and the step simulator override.
#pragma once

#include "arm/isa/sim/ARMExecutionCounts.h"
#include "arm/isa/sim/ARMInstructionSetSimulator.h"
#include "arm/isa/sim/ARMPredecodedInstruction.h"
#include "arm/isa/sim/ARMTraceBuffer.h"

#include <QList>

#include <cstdint>
#include <memory>

class ARMInstructionSetSimulatorWithRegisters : public ARMInstructionSetSimulator
{
    friend struct ARMFastHandlers;

public:
    ARMInstructionSetSimulatorWithRegisters(ARM::ARMInstructionSetArchitecture architecture,
                                            ARM::ARMCoreType coreType, ARMRegisters *registers);

    // ---- Register interface over m_registers ----
    unsigned getRegister(unsigned number, bool currentMode) override;
    void setRegister(unsigned number, unsigned value, bool currentMode) override;
    unsigned getCPSR() override;
    void setCPSR(unsigned value) override;
    void setCPSRfromSPSR() override;
    void alignPC() override;
    ARMRegisters::OperatingMode getCurrentMode() override;
    unsigned getSPSR(ARMRegisters::OperatingMode mode) override;
    void setSPSR(ARMRegisters::OperatingMode mode, unsigned value) override;
    unsigned getNflag() override;
    unsigned getZflag() override;
    unsigned getCflag() override;
    unsigned getVflag() override;
    unsigned getTflag() override;
    unsigned getQflag() override;
    unsigned getGEflags() override;
    unsigned getEflag() override;
    void setNZflags(unsigned result) override;
    void setNflag(unsigned value) override;
    void setZflag(unsigned value) override;
    void setCflag(unsigned value) override;
    void setVflag(unsigned value) override;
    void setTflag(unsigned value) override;
    void setQflag(unsigned value) override;
    void setGEflags(unsigned value) override;
    void setEflag(unsigned value) override;
    unsigned nextInstructionAddress() override;
    unsigned thisInstructionAddress() override;

    // Final, so that executeARMInstruction and executeTHUMBInstruction may evaluate conditions
    // and IT state inline, without a call.
    bool conditionPassed(unsigned condition) final { return passes(condition); }
    unsigned getConditionFromIT() final { return nextConditionFromIT(); }

    // The callbacks of the common instructions are final: the decode cache's handlers call
    // them without a virtual call, or do what they do.
    DRAVO_SIM_INLINE void ThumbShiftByImmediate(unsigned op, unsigned imm5, unsigned Rm, unsigned Rd) final
    {
        ARMInstructionSetSimulator::ThumbShiftByImmediate(op, imm5, Rm, Rd);
    }
    DRAVO_SIM_INLINE void ThumbAddSubtractRegister(bool add, unsigned Rm, unsigned Rn, unsigned Rd) final
    {
        ARMInstructionSetSimulator::ThumbAddSubtractRegister(add, Rm, Rn, Rd);
    }
    DRAVO_SIM_INLINE void ThumbAddSubtractImmediate(bool add, unsigned imm3, unsigned Rn, unsigned Rd) final
    {
        ARMInstructionSetSimulator::ThumbAddSubtractImmediate(add, imm3, Rn, Rd);
    }
    DRAVO_SIM_INLINE void ThumbAddSubtractCompareMoveImmediate(unsigned op, unsigned Rd, unsigned imm8) final
    {
        ARMInstructionSetSimulator::ThumbAddSubtractCompareMoveImmediate(op, Rd, imm8);
    }
    DRAVO_SIM_INLINE void ThumbDataProcessingRegister(unsigned op, unsigned Rm, unsigned Rd) final
    {
        ARMInstructionSetSimulator::ThumbDataProcessingRegister(op, Rm, Rd);
    }
    DRAVO_SIM_INLINE void ThumbSpecialDataProcessingRegister(unsigned op, unsigned Rm, unsigned Rd) final
    {
        ARMInstructionSetSimulator::ThumbSpecialDataProcessingRegister(op, Rm, Rd);
    }
    DRAVO_SIM_INLINE void ThumbBranchExchangeInstructionSet(bool link, unsigned Rm) final
    {
        ARMInstructionSetSimulator::ThumbBranchExchangeInstructionSet(link, Rm);
    }
    DRAVO_SIM_INLINE void ThumbLoadFromLiteralPool(unsigned Rd, unsigned imm8) final
    {
        ARMInstructionSetSimulator::ThumbLoadFromLiteralPool(Rd, imm8);
    }
    DRAVO_SIM_INLINE void ThumbLoadStoreRegisterOffset(unsigned op, unsigned Rm, unsigned Rn, unsigned Rd) final
    {
        ARMInstructionSetSimulator::ThumbLoadStoreRegisterOffset(op, Rm, Rn, Rd);
    }
    DRAVO_SIM_INLINE void ThumbLoadStoreWordByteImmediateOffset(bool B, bool L, unsigned imm5, unsigned Rn, unsigned Rd) final
    {
        ARMInstructionSetSimulator::ThumbLoadStoreWordByteImmediateOffset(B, L, imm5, Rn, Rd);
    }
    DRAVO_SIM_INLINE void ThumbLoadStoreHalfWordImmediateOffset(bool L, unsigned imm5, unsigned Rn, unsigned Rd) final
    {
        ARMInstructionSetSimulator::ThumbLoadStoreHalfWordImmediateOffset(L, imm5, Rn, Rd);
    }
    DRAVO_SIM_INLINE void ThumbLoadStoreToFromStack(bool L, unsigned Rd, unsigned imm8) final
    {
        ARMInstructionSetSimulator::ThumbLoadStoreToFromStack(L, Rd, imm8);
    }
    DRAVO_SIM_INLINE void ThumbAddToSPorPC(bool PC, unsigned Rd, unsigned imm8) final
    {
        ARMInstructionSetSimulator::ThumbAddToSPorPC(PC, Rd, imm8);
    }
    DRAVO_SIM_INLINE void ThumbAdjustStackPointer(bool add, unsigned imm7) final
    {
        ARMInstructionSetSimulator::ThumbAdjustStackPointer(add, imm7);
    }
    DRAVO_SIM_INLINE void ThumbSignZeroExtend(unsigned op, unsigned Rm, unsigned Rd) final
    {
        ARMInstructionSetSimulator::ThumbSignZeroExtend(op, Rm, Rd);
    }
    DRAVO_SIM_INLINE void ThumbPushPopRegisterList(bool L, bool R, unsigned registerList) final
    {
        ARMInstructionSetSimulator::ThumbPushPopRegisterList(L, R, registerList);
    }
    DRAVO_SIM_INLINE void ThumbCompareWithZeroAndBranch(bool nonzero, unsigned offset, unsigned Rn) final
    {
        ARMInstructionSetSimulator::ThumbCompareWithZeroAndBranch(nonzero, offset, Rn);
    }
    DRAVO_SIM_INLINE void ThumbIfThen(unsigned firstCondition, unsigned mask) final
    {
        ARMInstructionSetSimulator::ThumbIfThen(firstCondition, mask);
    }
    DRAVO_SIM_INLINE void ThumbLoadStoreMultiple(bool L, unsigned Rn, unsigned registerList) final
    {
        ARMInstructionSetSimulator::ThumbLoadStoreMultiple(L, Rn, registerList);
    }
    DRAVO_SIM_INLINE void ThumbConditionalBranch(unsigned condition, unsigned imm8) final
    {
        ARMInstructionSetSimulator::ThumbConditionalBranch(condition, imm8);
    }
    DRAVO_SIM_INLINE void ThumbUnconditionalBranch(unsigned imm11) final
    {
        ARMInstructionSetSimulator::ThumbUnconditionalBranch(imm11);
    }
    DRAVO_SIM_INLINE void Thumb2DataProcessingModified12BitImmediate(unsigned op, bool S, unsigned Rn, unsigned Rd, unsigned imm12) final
    {
        ARMInstructionSetSimulator::Thumb2DataProcessingModified12BitImmediate(op, S, Rn, Rd, imm12);
    }
    DRAVO_SIM_INLINE void Thumb2AddSubtractPlain12BitImmediate(bool sub, unsigned op, unsigned Rn, unsigned Rd, unsigned imm12) final
    {
        ARMInstructionSetSimulator::Thumb2AddSubtractPlain12BitImmediate(sub, op, Rn, Rd, imm12);
    }
    DRAVO_SIM_INLINE void Thumb2DataProcessingPlain16BitImmediate(bool top, unsigned op, unsigned Rd, unsigned imm16) final
    {
        ARMInstructionSetSimulator::Thumb2DataProcessingPlain16BitImmediate(top, op, Rd, imm16);
    }
    DRAVO_SIM_INLINE void Thumb2BitFieldExtractSaturationWithShift(unsigned op, unsigned Rn, unsigned Rd, unsigned imm5, unsigned field) final
    {
        ARMInstructionSetSimulator::Thumb2BitFieldExtractSaturationWithShift(op, Rn, Rd, imm5, field);
    }
    DRAVO_SIM_INLINE void Thumb2DataProcessingWithConstantShift(unsigned op, bool S, unsigned Rn, unsigned Rd, unsigned imm5, unsigned type, unsigned Rm) final
    {
        ARMInstructionSetSimulator::Thumb2DataProcessingWithConstantShift(op, S, Rn, Rd, imm5, type, Rm);
    }
    DRAVO_SIM_INLINE void Thumb2RegisterControlledShift(unsigned type, bool S, unsigned Rn, unsigned Rd, unsigned op2, unsigned Rm) final
    {
        ARMInstructionSetSimulator::Thumb2RegisterControlledShift(type, S, Rn, Rd, op2, Rm);
    }
    DRAVO_SIM_INLINE void Thumb2Divide(bool isUnsigned, unsigned Rn, unsigned Rd, unsigned Rm) final
    {
        ARMInstructionSetSimulator::Thumb2Divide(isUnsigned, Rn, Rd, Rm);
    }
    DRAVO_SIM_INLINE void Thumb2LoadStoreFormat1(bool S, bool U, unsigned size, bool L, unsigned Rt, unsigned imm12) final
    {
        ARMInstructionSetSimulator::Thumb2LoadStoreFormat1(S, U, size, L, Rt, imm12);
    }
    DRAVO_SIM_INLINE void Thumb2LoadStoreFormat2(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, unsigned imm12) final
    {
        ARMInstructionSetSimulator::Thumb2LoadStoreFormat2(S, size, L, Rn, Rt, imm12);
    }
    DRAVO_SIM_INLINE void Thumb2LoadStoreFormat3(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, unsigned imm8) final
    {
        ARMInstructionSetSimulator::Thumb2LoadStoreFormat3(S, size, L, Rn, Rt, imm8);
    }
    DRAVO_SIM_INLINE void Thumb2LoadStoreFormat4(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, unsigned imm8) final
    {
        ARMInstructionSetSimulator::Thumb2LoadStoreFormat4(S, size, L, Rn, Rt, imm8);
    }
    DRAVO_SIM_INLINE void Thumb2LoadStoreFormat5(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, bool U, unsigned imm8) final
    {
        ARMInstructionSetSimulator::Thumb2LoadStoreFormat5(S, size, L, Rn, Rt, U, imm8);
    }
    DRAVO_SIM_INLINE void Thumb2LoadStoreFormat6(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, bool U, unsigned imm8) final
    {
        ARMInstructionSetSimulator::Thumb2LoadStoreFormat6(S, size, L, Rn, Rt, U, imm8);
    }
    DRAVO_SIM_INLINE void Thumb2LoadStoreFormat7(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, unsigned shift, unsigned Rm) final
    {
        ARMInstructionSetSimulator::Thumb2LoadStoreFormat7(S, size, L, Rn, Rt, shift, Rm);
    }
    DRAVO_SIM_INLINE void Thumb2LoadStoreDouble(bool P, bool U, bool W, bool L, unsigned Rn, unsigned Rt, unsigned Rt2, unsigned imm8) final
    {
        ARMInstructionSetSimulator::Thumb2LoadStoreDouble(P, U, W, L, Rn, Rt, Rt2, imm8);
    }
    DRAVO_SIM_INLINE void Thumb2LoadStoreMultiple(bool DB, bool IA, bool W, bool L, unsigned Rn, bool PC, bool LR, unsigned registerList) final
    {
        ARMInstructionSetSimulator::Thumb2LoadStoreMultiple(DB, IA, W, L, Rn, PC, LR, registerList);
    }
    DRAVO_SIM_INLINE void Thumb2Branch(int offset) final
    {
        ARMInstructionSetSimulator::Thumb2Branch(offset);
    }
    DRAVO_SIM_INLINE void Thumb2BranchWithLink(int offset) final
    {
        ARMInstructionSetSimulator::Thumb2BranchWithLink(offset);
    }
    DRAVO_SIM_INLINE void Thumb2BranchConditional(unsigned condition, int offset) final
    {
        ARMInstructionSetSimulator::Thumb2BranchConditional(condition, offset);
    }
    DRAVO_SIM_INLINE void signZeroExtend(signZeroExtendOperation operation, unsigned Rn, unsigned Rd, unsigned rotate, unsigned Rm) final
    {
        ARMInstructionSetSimulator::signZeroExtend(operation, Rn, Rd, rotate, Rm);
    }
    DRAVO_SIM_INLINE void ARM_MLA(bool S, unsigned Rd, unsigned Ra, unsigned Rs, unsigned Rm) final
    {
        ARMInstructionSetSimulator::ARM_MLA(S, Rd, Ra, Rs, Rm);
    }
    DRAVO_SIM_INLINE void ARM_MUL(bool S, unsigned Rd, unsigned Rs, unsigned Rm) final
    {
        ARMInstructionSetSimulator::ARM_MUL(S, Rd, Rs, Rm);
    }
    DRAVO_SIM_INLINE void ARM_UMULL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm) final
    {
        ARMInstructionSetSimulator::ARM_UMULL(S, RdHi, RdLo, Rs, Rm);
    }
    DRAVO_SIM_INLINE void ARM_SMULL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm) final
    {
        ARMInstructionSetSimulator::ARM_SMULL(S, RdHi, RdLo, Rs, Rm);
    }
    DRAVO_SIM_INLINE void ARMLoadStoreImmediateOffset(bool P, bool U, bool B, bool W, bool L, unsigned Rn, unsigned Rd, unsigned imm12) final
    {
        ARMInstructionSetSimulator::ARMLoadStoreImmediateOffset(P, U, B, W, L, Rn, Rd, imm12);
    }
    DRAVO_SIM_INLINE void ARMLoadStoreRegisterOffset(bool P, bool U, bool B, bool W, bool L, unsigned Rn, unsigned Rd, unsigned shiftImm, unsigned shiftType, unsigned Rm) final
    {
        ARMInstructionSetSimulator::ARMLoadStoreRegisterOffset(P, U, B, W, L, Rn, Rd, shiftImm, shiftType, Rm);
    }
    DRAVO_SIM_INLINE void ARMBranchAndBranchWithLink(bool L, unsigned imm24) final
    {
        ARMInstructionSetSimulator::ARMBranchAndBranchWithLink(L, imm24);
    }
    DRAVO_SIM_INLINE void ARMLoadStoreMultipleInstruction(bool P, bool U, bool S, bool W, bool L, unsigned Rn, unsigned registerList) final
    {
        ARMInstructionSetSimulator::ARMLoadStoreMultipleInstruction(P, U, S, W, L, Rn, registerList);
    }
    DRAVO_SIM_INLINE void ARMDataProcessingImmediate(unsigned opcode, bool S, unsigned Rn, unsigned Rd, unsigned rotate, unsigned imm8) final
    {
        ARMInstructionSetSimulator::ARMDataProcessingImmediate(opcode, S, Rn, Rd, rotate, imm8);
    }
    DRAVO_SIM_INLINE void ARMDataProcessingImmediateShift(unsigned opcode, bool S, unsigned Rn, unsigned Rd, unsigned shiftImm, unsigned shiftType, unsigned Rm) final
    {
        ARMInstructionSetSimulator::ARMDataProcessingImmediateShift(opcode, S, Rn, Rd, shiftImm, shiftType, Rm);
    }
    DRAVO_SIM_INLINE void ARMDataProcessingRegisterShift(unsigned opcode, bool S, unsigned Rn, unsigned Rd, unsigned Rs, unsigned shiftType, unsigned Rm) final
    {
        ARMInstructionSetSimulator::ARMDataProcessingRegisterShift(opcode, S, Rn, Rd, Rs, shiftType, Rm);
    }
    DRAVO_SIM_INLINE void ARMLoadStoreExtras(bool P, bool U, bool I, bool W, bool L, unsigned Rn, unsigned Rd, unsigned highNibble, unsigned sh, unsigned lowNibble) final
    {
        ARMInstructionSetSimulator::ARMLoadStoreExtras(P, U, I, W, L, Rn, Rd, highNibble, sh, lowNibble);
    }
    DRAVO_SIM_INLINE void ARMBranchExchangeInstructionSet(unsigned kind, unsigned Rm) final
    {
        ARMInstructionSetSimulator::ARMBranchExchangeInstructionSet(kind, Rm);
    }
    DRAVO_SIM_INLINE void ARMMov16BitImmediate(bool top, unsigned Rd, unsigned imm16) final
    {
        ARMInstructionSetSimulator::ARMMov16BitImmediate(top, Rd, imm16);
    }

    // An unmodelled instruction stops the simulation as a BKPT would.
    void instructionNotImplemented(const char *text) override;

    // ---- Hooks of the core simulators ----
    virtual void reset() {}
    virtual void step() {}
    virtual void setInterruptsEnabled(bool enabled) { (void)enabled; }
    virtual bool interruptsEnabled() { return true; }
    virtual void setInstructionExecuteBkpt(unsigned, unsigned, unsigned) {}
    // After every write of register 15, with the new value.
    virtual void onJump(unsigned pc) { (void)pc; }
    // The CPSR bits that exist on the simulated core.
    virtual unsigned PSRmask() = 0;
    virtual bool matchInstructionExecuteBkpt(bool thumb, unsigned instruction)
    {
        (void)thumb;
        (void)instruction;
        return false;
    }
    // One whole instruction: steps until no first halfword of a 32-bit Thumb instruction is
    // pending (or the run stopped). A deriving class may do the same without a call per step.
    virtual void stepWholeInstruction()
    {
        do
            step();
        while (m_thumb32Pending && m_running);
    }
    // Up to maxSteps whole instructions (stepWholeInstruction each) while the core runs, ending
    // after a step for which continueAfterStep answers false; returns the steps made. A deriving
    // class may do the same without two calls per step.
    virtual unsigned runSteps(unsigned maxSteps)
    {
        return runStepsLoop(*this, maxSteps, [this] { stepWholeInstruction(); });
    }
    // Asked after every step of runSteps (an owner's breakpoint test); false ends the run there.
    virtual bool continueAfterStep() { return true; }

    // Once the register file is constructed: when it is a plain ARMRegisters, the unbanked
    // registers and the CPSR are then reached in its slots directly instead of by a call.
    void bindRegisterFileSlots();
    // After bindRegisterFileSlots, for a deriving class whose PSRmask is fixed: the semantics
    // then reach those registers, the status register and r15 inline (enableDirectRegisterAccess).
    void reachRegisterFileDirectly()
    {
        if (m_slots)
            enableDirectRegisterAccess(m_slots, PSRmask(), &m_thisInstructionAddress);
    }

    // Register 15 of the file as it stands (not the value an instruction reads).
    unsigned storedPC() const
    {
        return m_slots ? m_slots[ARMRegisters::r15] : m_registers->getRegister(ARMRegisters::r15);
    }

    // One ARM instruction, counted.
    DRAVO_SIM_INLINE void executeARMInstruction(unsigned instruction);
    // One Thumb halfword; counted when it completes an instruction.
    DRAVO_SIM_INLINE void executeTHUMBInstruction(unsigned halfword);
    DRAVO_SIM_INLINE void addTrace(bool thumb, bool)
    {
        const std::uint32_t key = m_thisInstructionAddress + (thumb ? 1 : 0);
        if (m_traceEnabled)
            m_trace.record(key, m_traceDepth);
        if (m_countEnabled)
            m_counts.increment(key);
    }
    // Resets the run state (not registers, memory, m_stopReason or m_instruction).
    void clear();
    // A Thumb-2 instruction under the IT state: outside an IT block (no IT bits set) it always
    // executes, as nextConditionFromIT would say.
    DRAVO_SIM_INLINE void executeOutsideOrInIT(const ARMPredecodedInstruction &entry)
    {
        if (!(psrValue() & 0x0600FC00u)) [[likely]] {
            m_inITBlock = false;
            m_condition = 14;
            entry.handler(*this, entry);
            return;
        }
        m_condition = nextConditionFromIT();
        if (passes(m_condition))
            entry.handler(*this, entry);
    }

    // The T bit of the register model in use (5 classic, 24 Cortex-M).
    static unsigned tBit() { return ARMRegisters::m_ARMnotCM3 ? 1u << 5 : 1u << 24; }

    ARMRegisters *m_registers;
    std::uint32_t m_thisInstructionAddress;
    std::uint32_t m_instruction;
    bool m_running;
    std::uint32_t m_vectorCatch;
    std::uint32_t m_stopReason;
    std::uint32_t m_cycleCount;
    bool m_traceEnabled;
    std::uint32_t m_traceDepth;
    ARMTraceBuffer m_trace;
    bool m_countEnabled;
    ARMExecutionCounts m_counts;

protected:
    // runSteps's loop over a whole-instruction step, with continueAfterStep called on self
    // (directly when self is a final class).
    template <class Self, class StepWhole>
    [[gnu::always_inline]] unsigned runStepsLoop(Self &self, unsigned maxSteps, StepWhole stepWhole)
    {
        unsigned done = 0;
        while (done < maxSteps && m_running) {
            stepWhole();
            ++done;
            if (!self.continueAfterStep())
                break;
        }
        return done;
    }

    // The register file's slots when it is a plain ARMRegisters, else null.
    unsigned *plainSlots() const { return m_slots; }
    unsigned psr() const
    {
        return m_slots ? m_slots[ARMRegisters::cpsr] : m_registers->getRegister(ARMRegisters::cpsr);
    }
    void setFlagBit(unsigned bitNumber, unsigned value);

    // Decode cache: each instruction is decoded once per address and opcode into its handler.
    // An entry is used only when the opcode fetched now is the one it was made for, so a write
    // to code simply makes its entry miss. Allocated on first use.
    static constexpr unsigned kDecodeCacheSize = 4096;
    const ARMPredecodedInstruction &predecoded(ARMPredecodedInstruction::Kind kind,
                                               std::uint32_t opcode)
    {
        allocateDecodeCache();
        return predecodedInAllocatedCache(kind, opcode);
    }
    // Decode cache entries - 1 (a power of two less one), before the first instruction; a
    // simulator that executes one instruction and is gone needs one entry.
    std::uint32_t m_decodeMask = kDecodeCacheSize - 1;
    ARMPredecodedInstruction *decodeCache() { return m_decodeCache.get(); }
    void allocateDecodeCache()
    {
        if (!m_decodeCache)
            m_decodeCache = std::make_unique<ARMPredecodedInstruction[]>(m_decodeMask + 1);
    }
    const ARMPredecodedInstruction &predecodedInAllocatedCache(ARMPredecodedInstruction::Kind kind,
                                                               std::uint32_t opcode)
    {
        ARMPredecodedInstruction &entry =
            m_decodeCache[(m_thisInstructionAddress >> 1) & m_decodeMask];
        if (!entry.holds(m_thisInstructionAddress, opcode, kind)) [[unlikely]]
            fill(entry, kind, opcode);
        return entry;
    }
    void fill(ARMPredecodedInstruction &entry, ARMPredecodedInstruction::Kind kind,
              std::uint32_t opcode);

private:
    // Registers that need no banking lookup in the current mode (r0..r7 always, r8..r12 outside
    // FIQ mode), read and written straight in a plain register file.
    bool unbanked(unsigned number) const
    {
        return number < 8
               || (number < 13
                   && (!ARMRegisters::m_ARMnotCM3
                       || (m_slots[ARMRegisters::cpsr] & 0x1F) != ARMRegisters::FIQ));
    }

    unsigned *m_slots; // the file's slots when it is a plain ARMRegisters, else null
    std::unique_ptr<ARMPredecodedInstruction[]> m_decodeCache;
};

// Both execute the decoder's condition handling (decodeARMInstruction and
// decodeThumbInstruction) with the conditions evaluated inline and the instruction's handler
// taken from the decode cache.
inline void ARMInstructionSetSimulatorWithRegisters::executeARMInstruction(unsigned instruction)
{
    const ARMPredecodedInstruction &entry = predecoded(ARMPredecodedInstruction::ARMOpcode,
                                                       instruction);
    const unsigned cond = instruction >> 28;
    if (cond != 15 || !ARM::hasUnconditionalSpace(m_architecture)) {
        m_condition = cond;
        if (passes(cond))
            entry.handler(*this, entry);
    } else {
        m_condition = 14;
        entry.handler(*this, entry);
    }
    ++m_cycleCount;
    if (m_traceEnabled || m_countEnabled)
        addTrace(false, true);
}

inline void ARMInstructionSetSimulatorWithRegisters::executeTHUMBInstruction(unsigned passed)
{
    const unsigned halfword = passed & 0xFFFF;
    if (m_thumb32Pending)
        m_thisInstructionAddress -= 2;
    if (!ARM::hasThumb2(m_architecture)) {
        // Every halfword is a 16-bit instruction; a BL/BLX prefix leaves m_thumb32Pending set.
        const ARMPredecodedInstruction &entry = predecoded(ARMPredecodedInstruction::Thumb16,
                                                           halfword);
        entry.handler(*this, entry);
    } else if (m_thumb32Pending) {
        const std::uint32_t opcode = (m_thumb32FirstHalfword & 0xFFFF) << 16 | halfword;
        const ARMPredecodedInstruction &entry = predecoded(ARMPredecodedInstruction::Thumb32,
                                                           opcode);
        executeOutsideOrInIT(entry);
        m_thumb32Pending = false;
    } else if ((halfword >> 11) >= 0x1D) { // 11101, 11110, 11111: opens a 32-bit instruction
        m_thumb32FirstHalfword = passed;
        m_thumb32Pending = true;
        return;
    } else {
        const ARMPredecodedInstruction &entry = predecoded(ARMPredecodedInstruction::Thumb16,
                                                           halfword);
        executeOutsideOrInIT(entry);
    }
    if (m_thumb32Pending)
        return;
    ++m_cycleCount;
    if (m_traceEnabled || m_countEnabled)
        addTrace(true, true);
}
