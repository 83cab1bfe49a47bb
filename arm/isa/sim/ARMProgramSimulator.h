// A complete simulator of user code over the RAM model: the register file, the prefetch buffer
// and the stepping loop, starting at an entry address with a given stack pointer (Thumb state
// for an odd entry). BKPT, an undefined instruction and SWI/SVC stop the run. Used by the
// simulator tools, the lock-step comparison and the benchmarks.
#pragma once

#include "arm/isa/sim/ARMDecodeCacheConfirm.h"
#include "arm/isa/sim/ARMInstructionBlocks.h"
#include "arm/isa/sim/ARMInstructionSetSimulatorWithRegisters.h"
#include "arm/isa/sim/ARMPrefetchSimulator.h"
#include "arm/isa/sim/ARMSimulatorRAM.h"

#include <cstdint>
#include <vector>

class ARMProgramSimulator final : public ARMInstructionSetSimulatorWithRegisters,
                                  public ARMPrefetchSimulator
{
public:
    enum StopReason : std::uint32_t {
        NotStopped = 0,
        StoppedAtBreakpoint = 1,
        StoppedAtUndefined = 2,
        StoppedAtSoftwareInterrupt = 3,
        StoppedAtMemoryError = 4,
        StoppedAtLimit = 5,
    };

    struct MemoryWrite {
        std::uint32_t address;
        std::uint32_t value;
        unsigned size;
        bool operator==(const MemoryWrite &) const = default;
    };

    // Selects the process-wide register model (classic or Cortex-M) for the core's architecture.
    ARMProgramSimulator(ARM::ARMInstructionSetArchitecture architecture, ARM::ARMCoreType coreType,
                        ARMSimulatorRAM *memory);

    // Resets the register file and run state; PC = entry (bit 0 cleared, Thumb when it was set
    // or the core is M-profile), SP = sp. Classic cores start in Supervisor mode with IRQ and
    // FIQ masked (the register file's reset value), Cortex-M in Thread mode.
    void start(std::uint32_t entry, std::uint32_t sp);

    // One whole instruction (both halfwords of a 32-bit Thumb instruction). Returns false once
    // the run has stopped; m_stopReason tells why.
    bool stepInstruction();
    // Until a stop or maxInstructions instructions; returns the instructions executed.
    std::uint64_t run(std::uint64_t maxInstructions);

    ARMRegisters &registers() { return m_file; }
    // When set, every data write is appended here (lock-step comparison).
    std::vector<MemoryWrite> *m_writeLog = nullptr;

    // ---- Interfaces ----
    unsigned PSRmask() override { return m_psrMask; }
    // The CPSR of the own plain file, without the PSRmask call.
    unsigned getCPSR() override { return m_file.slotArray()[ARMRegisters::cpsr] & m_psrMask; }
    void setCPSR(unsigned value) override
    {
        m_file.slotArray()[ARMRegisters::cpsr] = value & m_psrMask;
    }
    void executePokeByte(unsigned address, unsigned value) override;
    void executePokeShort(unsigned address, unsigned value) override;
    void executePokeWord(unsigned address, unsigned value) override;
    unsigned executePeekByte(unsigned address) override { return m_memory->read(address, 1); }
    unsigned executePeekShort(unsigned address) override { return m_memory->read(address, 2); }
    unsigned executePeekWord(unsigned address) override { return m_memory->read(address, 4); }
    void executeBkpt() override { stop(StoppedAtBreakpoint); }
    void executeUndef() override { stop(StoppedAtUndefined); }
    void executeSWI() override { stop(StoppedAtSoftwareInterrupt); }
    void executeCDP(unsigned, unsigned, unsigned, unsigned, unsigned, unsigned) override;
    void executeMCR(unsigned, unsigned, unsigned, unsigned, unsigned, unsigned) override;
    void executeMRC(unsigned, unsigned, unsigned *, unsigned, unsigned, unsigned) override;
    void executeMCRR(unsigned, unsigned, unsigned, unsigned, unsigned) override;
    void executeMRRC(unsigned *, unsigned *, unsigned, unsigned, unsigned) override;
    bool startLoadStore(bool, bool, bool, bool, bool, unsigned, unsigned, unsigned) override;
    bool executeLoadStore(unsigned *) override { return false; }
    bool executeFetchWord(unsigned address, std::uint32_t &word) override
    {
        word = m_memory->read(address, 4);
        return true;
    }
    bool executeFetchShort(unsigned address, std::uint16_t &halfword) override
    {
        halfword = std::uint16_t(m_memory->read(address, 2));
        return true;
    }
    void onJump(unsigned) override { ARMPrefetchSimulator::clear(); }
    void flushPipeline() override { ARMPrefetchSimulator::clear(); }

    // The three callbacks that touch modes and special registers.
    void ThumbChangeProcessorState(bool im, bool A, bool I, bool F) override;
    void Thumb2MoveToStatusFromRegister(bool R, unsigned Rn, unsigned mask,
                                        unsigned SYSm) override;
    void Thumb2MoveToRegisterFromStatus(bool R, unsigned Rd, unsigned SYSm) override;

    // The CPSR/xPSR bits an architecture has.
    static unsigned psrMaskOf(ARM::ARMInstructionSetArchitecture architecture);

private:
    // ARMPrefetchSimulator::fetch with the RAM read inline (the RAM never fails). In sequential
    // execution the unit handed out is the one read when the unit before it was handed out,
    // which is all the buffer's three entries can show: a jump refills it and reads the target
    // now, and every hand-out reads the next unit again.
    std::uint32_t fetchUnit(bool word, unsigned address)
    {
        const unsigned size = word ? 4 : 2;
        const std::uint32_t unit = address == m_nextAddress ? m_nextUnit
                                                            : m_memory->read(address, size);
        m_nextAddress = address + size;
        m_nextUnit = m_memory->read(m_nextAddress, size);
        return unit;
    }

    // What the Thumb-2 step needs that no instruction changes, kept in registers across a run.
    struct Thumb2Loop {
        ARMPredecodedInstruction *cache;
        std::uint32_t cacheMask;
        ARMSimulatorRAM::PageTable pages;
        unsigned itMask; // the IT bits the status register has
        const std::uint64_t *generation; // the memory's code generation
    };
    Thumb2Loop thumb2Loop();
    void executeOne();
    // One Thumb-2 instruction: from its cache entry alone where the entry is known to hold what
    // memory holds (executeCached), else fetched (executeThumb2), which then checks the entry
    // against memory and watches it, so that the next time it runs from the cache.
    void executeThumb2OrCached(const Thumb2Loop &loop);
    void executeThumb2(const Thumb2Loop &loop);
    void executeCached(const Thumb2Loop &loop, const ARMPredecodedInstruction &entry);
    void executeUnderIT(const Thumb2Loop &loop, const ARMPredecodedInstruction &entry);
    void executeIfITPasses(const Thumb2Loop &loop, const ARMPredecodedInstruction &entry);
    // Runs confirmed cache entries in Thumb state while they follow one another, up to
    // maxInstructions (counted in done), and returns at the first instruction that needs the
    // full step (a miss, ARM state) or once the run stopped. The state that only the last
    // instruction's step leaves behind is written on return.
    template <bool Trace, bool Count>
    void runCached(const Thumb2Loop &loop, std::uint64_t &done, std::uint64_t maxInstructions);
    void confirm(const Thumb2Loop &loop, ARMPredecodedInstruction &entry);
    // The register slots of a block run in this mode (the status register's mode bits on
    // classic cores).
    ARMBlockContext blockContext(unsigned mode) const;
    static constexpr unsigned kITBits = 0x0600FC00u; // IT[1:0] and IT[7:2] of the status register
    void stop(StopReason reason);
    // The trace of completed entries of the block at address, from its trace keys.
    [[gnu::noinline]] void traceBlockRun(std::uint32_t address, unsigned completed,
                                         std::uint32_t depth);
    void logWrite(unsigned address, unsigned value, unsigned size);

    ARMRegisters m_file;
    ARMSimulatorRAM *m_memory;
    unsigned m_psrMask;
    std::uint32_t m_nextUnit = 0; // the unit at m_nextAddress, read when the one before it was
    ARMDecodeCacheConfirmations m_confirmations; // of the cache entries against m_memory
    ARMInstructionBlocks m_blocks; // runs of confirmed entries, made as runs reach them
    // Execution counts by whole runs of a block, added to its entries' counts before the block
    // is made anew and when run ends.
    ARMBlockRunCounts m_blockRuns;
    // By slot: the trace keys (address + 1) of the block's entries, written as it is made.
    std::uint32_t m_blockKeys[ARMInstructionBlocks::kBlocks][ARMInstructionBlock::kMaxLength];
    bool m_thumb2;               // the architecture splits Thumb code into 16 and 32 bits
};

// The fetched or cached instruction under the IT state.
[[gnu::always_inline]] inline void
ARMProgramSimulator::executeIfITPasses(const Thumb2Loop &loop,
                                       const ARMPredecodedInstruction &entry)
{
    executeUnderITBits(m_file.slotArray()[ARMRegisters::cpsr] & loop.itMask, entry);
}
