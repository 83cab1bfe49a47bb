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

    // Once the register file is constructed: when it is a plain ARMRegisters, the unbanked
    // registers and the CPSR are then reached in its slots directly instead of by a call.
    void bindRegisterFileSlots();

    // One ARM instruction, counted.
    void executeARMInstruction(unsigned instruction);
    // One Thumb halfword; counted when it completes an instruction.
    void executeTHUMBInstruction(unsigned halfword);
    void addTrace(bool thumb, bool);
    // Resets the run state (not registers, memory, m_stopReason or m_instruction).
    void clear();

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
    unsigned psr() const
    {
        return m_slots ? m_slots[ARMRegisters::cpsr] : m_registers->getRegister(ARMRegisters::cpsr);
    }
    void setFlagBit(unsigned bitNumber, unsigned value);

    // Decode cache: each instruction is decoded once per address and opcode into its handler.
    // An entry is used only when the opcode fetched now is the one it was made for, so a write
    // to code simply makes its entry miss. Allocated on first use (a step simulator serves one
    // instruction).
    static constexpr unsigned kDecodeCacheSize = 4096;
    const ARMPredecodedInstruction &predecoded(ARMPredecodedInstruction::Kind kind,
                                               std::uint32_t opcode)
    {
        if (!m_decodeCache)
            m_decodeCache = std::make_unique<ARMPredecodedInstruction[]>(kDecodeCacheSize);
        ARMPredecodedInstruction &entry =
            m_decodeCache[(m_thisInstructionAddress >> 1) & (kDecodeCacheSize - 1)];
        if (!entry.holds(m_thisInstructionAddress, opcode, kind))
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
