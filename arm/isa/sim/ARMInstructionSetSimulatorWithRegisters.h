// The instruction-set simulator bound to an ARMRegisters file, with the per-instruction
// bookkeeping (instruction count, trace, execution counts) and the hooks that the core
// simulators and the step simulator override.
#pragma once

#include "arm/isa/sim/ARMExecutionCounts.h"
#include "arm/isa/sim/ARMInstructionSetSimulator.h"
#include "arm/isa/sim/ARMPredecodedInstruction.h"
#include "arm/isa/sim/ARMTraceBuffer.h"

#include <string>

#include <QList>

#include <cstdint>
#include <memory>

struct ARMInstructionBlock;
class ARMInstructionBlocks;

class ARMInstructionSetSimulatorWithRegisters : public ARMInstructionSetSimulator
{
    friend struct ARMFastHandlers;
    friend struct ARMBlockHandlers;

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
#define DRAVO_DECODER_CALLBACK(name, parameters, arguments)
#define DRAVO_DECODER_HOT_CALLBACK(name, parameters, arguments)                                   \
    DRAVO_SIM_INLINE void name parameters final { ARMInstructionSetSimulator::name arguments; }
#include "arm/isa/ARMDecoderCallbacks.def"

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
    // Whether an execution breakpoint holds address: the step that enters an exception ends
    // before the vector's (or handler's) first instruction when one does. A final core over a
    // target hides this with the target's answer; the cores' step loops call it on self.
    bool executionBreakpointAt(unsigned address) const
    {
        (void)address;
        return false;
    }

    // One ARM instruction, counted.
    DRAVO_SIM_INLINE void executeARMInstruction(unsigned instruction);
    // The same from its decode cache entry (one that holds the instruction at
    // m_thisInstructionAddress).
    DRAVO_SIM_INLINE void executeARMEntry(const ARMPredecodedInstruction &entry);
    // One Thumb halfword; counted when it completes an instruction.
    DRAVO_SIM_INLINE void executeTHUMBInstruction(unsigned halfword);
    DRAVO_SIM_INLINE void addTrace(bool thumb, bool)
    {
        const std::uint32_t key = m_thisInstructionAddress + (thumb ? 1 : 0);
        // Kept in the trace's log beside the block runs logged by reference, so that a step
        // between runs of blocks does not write the ring out each time.
        if (m_traceEnabled)
            m_trace.recordLater(key, m_traceDepth);
        if (m_countEnabled)
            m_counts.increment(key);
    }
    // Resets the run state (not registers, memory, m_stopReason or m_instruction).
    void clear();
    // After clear has set the instruction count back to 0 from countBefore: for a core that
    // keeps timers as deadlines in instructions.
    virtual void instructionCountCleared(std::uint32_t countBefore) { (void)countBefore; }
    // A Thumb-2 instruction under the IT state: outside an IT block (no IT bits set) it always
    // executes, as nextConditionFromIT would say.
    DRAVO_SIM_INLINE void executeOutsideOrInIT(const ARMPredecodedInstruction &entry)
    {
        executeUnderITBits(psrValue() & 0x0600FC00u, entry);
    }
    // The same, given the status register's IT bits (for a run loop that reads them from a
    // plain register file).
    DRAVO_SIM_INLINE void executeUnderITBits(std::uint32_t itBits,
                                             const ARMPredecodedInstruction &entry)
    {
        if (!itBits) [[likely]] {
            m_inITBlock = false;
            m_condition = 14;
            entry.handler(*this, entry);
            return;
        }
        m_condition = nextConditionFromIT();
        if (passes(m_condition))
            entry.handler(*this, entry);
    }
    // A block's entry under IT over a plain register file's status slot: what nextConditionFromIT
    // would read and leave is known from the block, the condition and the IT bits after it.
    DRAVO_SIM_INLINE void executeUnderKnownIT(unsigned *slot, std::uint32_t psrMask,
                                              const ARMPredecodedInstruction &entry,
                                              unsigned condition, std::uint32_t itBits)
    {
        const unsigned psr = ((slot[ARMRegisters::cpsr] & ~0x0600FC00u) | itBits) & psrMask;
        slot[ARMRegisters::cpsr] = psr;
        m_inITBlock = true;
        m_condition = condition;
        // passes, on the status register just written.
        if (condition < 14 ? (kConditionPasses[condition] >> (psr >> 28)) & 1 : passes(condition))
            entry.handler(*this, entry);
    }

    // Called by a block's load or store handler before its access takes the memory interface
    // instead of a page reached inline (the only way such a handler can fault or reach anything
    // but plain memory), before it writes a register: a core that writes the step state of such
    // entries only where it can be read writes it here.
    virtual void beforeFullAccess(const ARMPredecodedInstruction &) {}
    // Called by the same handler once such an access has completed the instruction (it may
    // end the block after the entry, ARMBlockEndsAfterEntry).
    virtual void afterFullAccess(const ARMPredecodedInstruction &) {}

    // The T bit of the register model in use (5 classic, 24 Cortex-M).
    static unsigned tBit() { return ARMRegisters::m_ARMnotCM3 ? 1u << 5 : 1u << 24; }

    ARMRegisters *m_registers;
    std::uint32_t m_thisInstructionAddress;
    std::uint32_t m_instruction;
    bool m_running;
    std::uint32_t m_vectorCatch;
    std::uint32_t m_stopReason;
    // Why the core locked up (a fault that could not be taken), empty while it has not; the
    // core then executes nothing until its reset.
    std::string m_lockup;
    // Exceptions entered since construction (for a tool that lists them).
    std::uint32_t m_exceptionEntries = 0;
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

public:
    // The block under way, for the handlers of its entries (its loads and stores that leave
    // plain memory, its tail that leads into the next block).
    ARMInstructionBlock *m_block = nullptr;
    // For a runner of fast blocks' chains whose tails lead from one block into the next by
    // themselves (ARMBlockHandlers::linkTail): the instructions the chain may still run after
    // the block under way (0 outside the runner's call of a chain, so that such a tail run by
    // anything else leaves after its branch), and the blocks it ran in turn: m_chainTrail[0] the one the runner called,
    // m_chainTrail[m_chainAt] the one under way, with the whole runs each completed in a row
    // (m_chainRuns). m_chainSerial is the owner's test serial a block must hold to be led into
    // (ARMInstructionBlock::through), 0 where no owner tests blocks.
    static constexpr unsigned kChainTrail = 256;
    std::uint32_t m_chainLeft = 0;
    // The instructions the runner's call of the chain had for it (0 outside the call): of them
    // the whole block runs completed in the call are those neither left nor the block under way's,
    // m_chainBudget - m_chainLeft - m_block->length (chainDone).
    std::uint32_t m_chainBudget = 0;
    template <class Block = ARMInstructionBlock> std::uint32_t chainDone() const
    {
        return m_chainBudget != 0
                   ? m_chainBudget - m_chainLeft - static_cast<const Block *>(m_block)->length
                   : 0;
    }
    std::uint32_t m_chainAt = 0;
    std::uint64_t m_chainSerial = 0;
    // Where a tail's link does not hold the block at the pc it leaves (a call through a table
    // of functions leads to many): the runner's blocks, in which the tail finds that block as
    // the runner would (null: the tail leaves to the runner).
    ARMInstructionBlocks *m_chainBlocks = nullptr;
    ARMInstructionBlock *m_chainTrail[kChainTrail] = {};
    std::uint32_t m_chainRuns[kChainTrail] = {};
    // Where a compare's tail led into the block under way without writing its flags
    // (ARMBlockHandlers::linkCompare): that block (null where none is owed), and the operands
    // of the subtraction whose flags the status register (under m_owedMask) would hold until
    // the block's entry flagsAt writes them all. A load or store before that entry whose access
    // leaves plain memory writes them first (the simulator's beforeFullAccess); the runner of
    // the chain forgets them as the chain's call ends.
    // (The operands lie apart, so that the tails store them one by one, not packed first.)
    std::uint32_t m_owedA = 0;
    ARMInstructionBlock *m_flagsOwedTo = nullptr;
    std::uint32_t m_owedB = 0, m_owedMask = 0;
    // Where a compare fused with the side exit after it went on without writing its flags
    // (ARMBlockHandlers::compareExit), as the entries after it up to the one that writes them all
    // again are register operations and loads and stores: the compare's entry (null where
    // none is owed; its args[7] the index of that entry, its args[4] the status mask) and the
    // operands. A load or store between whose access leaves plain memory writes them first
    // (beforeFullAccess); the runner of the chain forgets them as the chain's call ends.
    const ARMPredecodedInstruction *m_flagsOwedAt = nullptr;
    std::uint32_t m_owedAtA = 0, m_owedAtB = 0;
    // The side exit of the block under way that left the chain (ARMBlockHandlers::sideExit),
    // null where none did; the runner of the chain takes it as the call ends.
    const ARMPredecodedInstruction *m_sideExit = nullptr;

private:
    std::unique_ptr<ARMPredecodedInstruction[]> m_decodeCache;
};

// Both execute the decoder's condition handling (decodeARMInstruction and
// decodeThumbInstruction) with the conditions evaluated inline and the instruction's handler
// taken from the decode cache.
inline void ARMInstructionSetSimulatorWithRegisters::executeARMInstruction(unsigned instruction)
{
    executeARMEntry(predecoded(ARMPredecodedInstruction::ARMOpcode, instruction));
}

inline void ARMInstructionSetSimulatorWithRegisters::executeARMEntry(const ARMPredecodedInstruction &entry)
{
    const unsigned cond = entry.opcode >> 28;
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
