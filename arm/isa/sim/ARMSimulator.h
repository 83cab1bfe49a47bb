// The simulated classic ARM core (ARM7, ARM9, ARM11, XScale, Cortex-A/R): processor modes and
// exception entry, IRQ/FIQ delivery, CP15 system control, the CP14 debug channel, CP10/CP11
// through the VFP unit, a programmable breakpoint pattern and the step loop. It owns no memory:
// a derived class supplies data memory (the memory interface), the two prefetch reads and the
// interrupt poll.
#pragma once

#include "arm/isa/sim/ARMDecodeCacheConfirm.h"
#include "arm/isa/sim/ARMInstructionBlocks.h"
#include "arm/isa/sim/ARMInstructionSetSimulatorWithRegisters.h"
#include "arm/isa/sim/ARMPrefetchSimulator.h"
#include "arm/isa/sim/VFPSimulator.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace ARM {
// The classic exception vectors as their offsets from the vector base.
enum ExceptionVectors : unsigned {
    ResetVector = 0x00,
    UndefinedInstructionVector = 0x04,
    SoftwareInterruptVector = 0x08,
    PrefetchAbortVector = 0x0C,
    DataAbortVector = 0x10,
    IRQVector = 0x18,
    FIQVector = 0x1C,
};
} // namespace ARM

class ARMSimulator : public ARMInstructionSetSimulatorWithRegisters,
                     public ARMPrefetchSimulator,
                     public VFPSimulator
{
public:
    // The register file is not owned; bigEndian selects the word order of doubles in memory.
    // The core is not reset here: call reset before the first step.
    ARMSimulator(ARMRegisters *registers, ARM::ARMInstructionSetArchitecture architecture,
                 ARM::ARMCoreType coreType, bool bigEndian);
    ~ARMSimulator() override;

    // The vector-catch bit (and stop-reason bit) of a vector: reset 0, undefined 1, SWI 2,
    // prefetch abort 3, data abort 4, IRQ 6, FIQ 7; 0 for any other value.
    static unsigned vectorCatchBit(unsigned vector);

    // Runs on another register file from the next instruction on (not owned).
    void useRegisterFile(ARMRegisters *registers);

    // Enters an exception; throws ExceptionRaised afterwards when raise is true. A masked IRQ
    // or FIQ changes nothing and neither throws nor is caught.
    void raiseException(ARM::ExceptionVectors vector, bool raise);
    // Counts and traces the instruction, then raises its exception (never returns).
    [[noreturn]] void raiseInstructionException(ARM::ExceptionVectors vector);
    // The vector-catch test of an exception entry.
    void handleException(ARM::ExceptionVectors vector);

    // Enters the data abort (without throwing) and returns true when CP15 control bit 1 (A) is
    // set; false otherwise. For a memory layer that checks unaligned accesses.
    bool trapOnUnaligned();

    // Called after every debug-channel access, so that a derived class can serve it at once.
    virtual void reschedule() {}

    // For an interrupt source, while it answers executePollForInterrupt: its answer stays 0
    // until the instruction count reaches count (less than 2^31 ahead), as long as the CPSR's
    // mode and mask bits (7:6 and 4:0) stay as they are. The core then asks again only when
    // one of them changes or the count is reached. A source that never says so is asked before
    // every instruction.
    void pollAgainAt(unsigned count)
    {
        m_nextPoll = count;
        m_pollDeferred = true;
    }
    // Brings the next poll forward to the next instruction (a line raised out of turn).
    void requestInterruptPoll()
    {
        m_pollState = kPollNow;
        m_pollDeferred = false;
    }

    // ---- Hooks ----
    void flushPipeline() override { ARMPrefetchSimulator::clear(); }
    void onJump(unsigned) override { ARMPrefetchSimulator::clear(); }
    void reset() override;
    void step() override;
    void stepWholeInstruction() override;
    unsigned runSteps(unsigned maxSteps) override;
    void setInterruptsEnabled(bool enabled) override { m_interruptsEnabled = enabled; }
    bool interruptsEnabled() override { return m_interruptsEnabled; }
    void setInstructionExecuteBkpt(unsigned thumbPattern, unsigned armPattern,
                                   unsigned dontCare) override;
    bool matchInstructionExecuteBkpt(bool thumb, unsigned instruction) override;
    static constexpr unsigned kPSRMask = 0xFF0FFFFFu;
    unsigned PSRmask() override { return kPSRMask; }

    // ---- Decoder callbacks ----
    void ARMUndefinedInstruction() override;
    void ARMSoftwareInterrupt(unsigned imm24) override;
    void ThumbChangeProcessorState(bool disable, bool A, bool I, bool F) override;
    void Thumb2MoveToStatusFromRegister(bool R, unsigned Rn, unsigned mask, unsigned SYSm) override;
    void Thumb2MoveToRegisterFromStatus(bool R, unsigned Rd, unsigned SYSm) override;

    // ---- Exceptions ----
    void executeBkpt() override { m_running = false; }
    void executeUndef() override;
    void executeSWI() override;

    // ---- Coprocessors ----
    void executeCDP(unsigned opc1, unsigned CRn, unsigned CRd, unsigned coproc, unsigned opc2,
                    unsigned CRm) override;
    void executeMCR(unsigned opc1, unsigned CRn, unsigned value, unsigned coproc, unsigned opc2,
                    unsigned CRm) override;
    void executeMRC(unsigned opc1, unsigned CRn, unsigned *value, unsigned coproc,
                    unsigned opc2, unsigned CRm) override;
    void executeMCRR(unsigned first, unsigned second, unsigned coproc, unsigned opc,
                     unsigned CRm) override;
    void executeMRRC(unsigned *first, unsigned *second, unsigned coproc, unsigned opc,
                     unsigned CRm) override;
    bool startLoadStore(bool P, bool U, bool N, bool W, bool L, unsigned CRd, unsigned coproc,
                        unsigned offset) override;
    bool executeLoadStore(unsigned *word) override;

    bool m_txFull;
    bool m_rxFull;
    std::uint32_t m_txData;
    std::uint32_t m_rxData;
    bool m_interruptsEnabled;
    std::uint32_t m_vectorBase;
    bool m_irqPending;
    bool m_fiqPending;
    std::uint32_t m_cp15[16][4];
    std::uint32_t m_bkptThumbValue;
    std::uint32_t m_bkptARMValue;
    std::uint32_t m_bkptMask;

protected:
    // For an owner whose fetches go through its reads while its code memory is, for now, also a
    // watched view (enableWatchedFetch): view becomes the memory the core watches (null: none),
    // and nothing confirmed against the one before is run from the decode cache. A run that
    // is under way returns after its current step where the view changes.
    void watchCodeIn(ARMSimulatorRAM *view)
    {
        if (view == m_watchedFetch)
            return;
        enableWatchedFetch(view);
        forgetConfirmations();
    }
    // For an owner with a test of its own after each step (continueAfterStep): whether that
    // test would answer m_running after each instruction whose next pc lies in [first, last]
    // (at most one page). Where it says so, ARM-state blocks whose addresses lie in the span run
    // whole, with the test made once after the run. By default no block runs.
    virtual bool continuesThroughARMBlock(unsigned first, unsigned last)
    {
        (void)first;
        (void)last;
        return false;
    }
    // For such an owner, as a run of ARM-state blocks starts: whether what
    // continuesThroughARMBlock answered in the runs before still holds (nothing it looks at has
    // changed since), so that the blocks it let run whole then need no new look. By default
    // every run asks anew.
    virtual bool armBlockTestsStillHold() { return false; }

    // step's body with the poll and the breakpoint match called on self: a final derived class
    // passes itself, so that those calls are direct.
    template <class Self> void stepAs(Self &self);
    // stepWholeInstruction's and runSteps's bodies over stepAs, with continueAfterStep called
    // on self.
    template <class Self> [[gnu::always_inline]] void stepWholeAs(Self &self)
    {
        if (m_thumb32Pending) [[unlikely]] {
            do
                stepAs(self);
            while (m_thumb32Pending && m_running);
            return;
        }
        stepBody<true>(self);
        while (m_thumb32Pending && m_running)
            stepAs(self);
    }
    template <class Self> unsigned runStepsAs(Self &self, unsigned maxSteps)
    {
        // The breakpoint pattern is tested inline below: only with this class's own test.
        using OwnMatch = bool (ARMSimulator::*)(bool, unsigned);
        if constexpr (std::is_same_v<decltype(&Self::matchInstructionExecuteBkpt), OwnMatch>) {
            if (m_watchedFetch && plainSlots()) [[likely]]
                return m_thumb2 ? runCachedAs(self, maxSteps) : runCachedARMAs(self, maxSteps);
        }
        return runStepsLoop(self, maxSteps, [&]() __attribute__((always_inline)) { stepWholeAs(self); });
    }

private:
    // whole: the second half of a 32-bit Thumb-2 instruction is taken in the same pass, as the
    // next step would take it (no poll comes between the halves).
    template <bool whole, class Self> void stepBody(Self &self);
    // CP14 on this core's architecture; false when the access is undefined.
    bool debugChannelRead(unsigned CRn, unsigned CRm, unsigned *value);
    bool debugChannelWrite(unsigned CRn, unsigned CRm, unsigned value);

    // runSteps over a RAM model that the core may watch: a Thumb-2 instruction whose decode
    // cache entry is known to hold what memory holds runs from the entry alone, without the
    // fetch, the poll (until it is due) or the decoder; everything else takes stepWholeAs.
    template <class Self> unsigned runCachedAs(Self &self, unsigned maxSteps);
    // runSteps over a watched RAM model for a core without Thumb-2: an ARM instruction whose
    // decode cache entry is confirmed runs from the entry, without the fetch or the decoder, as
    // its step would run it; everything else takes stepWholeAs.
    template <class Self> unsigned runCachedARMAs(Self &self, unsigned maxSteps);
    // The run of confirmed entries (in the block run loop's file). Blocks: the owner's
    // continueAfterStep is the default one, which looks at nothing, so whole blocks may stand
    // for the steps between its calls and owner is null; else owner is asked after each step.
    template <int Bookkeeping, bool Blocks>
    unsigned runConfirmed(ARMInstructionSetSimulatorWithRegisters *owner, unsigned budget,
                          bool &go);
    // The CPSR bits whose change makes a deferred poll due.
    static constexpr unsigned kPollStateBits = 0xDFu, kPollNow = 0xFFFFFFFFu;
    [[gnu::always_inline]] bool pollDue(unsigned cpsr) const
    {
        return (cpsr & kPollStateBits) != m_pollState
               || std::int32_t(m_cycleCount - m_nextPoll) >= 0;
    }
    // Marks a Thumb entry as holding what memory holds now, in the memory's code generation,
    // with its bytes and the halfword after them watched (not when memory holds something else).
    void confirmThumbEntry(ARMPredecodedInstruction &entry);
    void forgetConfirmations();
    // The same for an ARM entry, keeping the word after it in m_nextWords.
    void confirmARMEntry(ARMPredecodedInstruction &entry);
    // ARM-state blocks (cores without Thumb-2, for a Self whose continueAfterStep is the
    // default one): runs of confirmed ARM entries copied with handlers that reach the registers
    // in their slots, checked once per block (in ARMStateBlocks.cpp). Up to budget instructions
    // as whole blocks, each block leading into the next while nothing is due before it; the
    // first instruction's entry is known to be confirmed with nothing due. Returns the steps
    // made (0 where no block runs at the pc: the caller steps from the entry). Bookkeeping:
    // bit 0 the counts, bit 1 the trace ring, each instruction recorded as it runs.
    // OwnTest: the owner has a test of its own after each step; a block runs only where
    // continuesThroughARMBlock says the test would go on through it.
    template <int Bookkeeping, bool OwnTest> unsigned runARMBlocks(unsigned budget);
    // The block of the confirmed ARM entries from address for the mode bits state, or null
    // where the entry at address cannot start one.
    ARMInstructionBlock *makeARMBlock(std::uint32_t address, std::uint32_t state,
                                      std::uint64_t generation);
    // The step state of the running ARM block's entry index (r15, the instruction's address and
    // opcode, its condition, the instruction count before it): what a handler that reads it, an
    // access through the memory interface or an exception entry sees.
    [[gnu::always_inline]] void announceARMBlockEntry(unsigned index)
    {
        const ARMPredecodedInstruction &entry = m_armBlock->entries[index];
        const unsigned address = entry.address;
        m_thisInstructionAddress = address;
        plainSlots()[ARMRegisters::r15] = address + 4;
        m_nextAddress = address + 4;
        m_instruction = entry.opcode;
        m_condition = entry.opcode >> 28;
        m_cycleCount = m_armBlockBase + index;
    }
    void announceARMBlockEntry(const ARMPredecodedInstruction &entry)
    {
        announceARMBlockEntry(unsigned(&entry - m_armBlock->entries));
    }
    // The prefetch buffer as the step of the block's entry index leaves it: the word after it
    // read (the next entry's opcode, or for the last the word kept when the block was made).
    [[gnu::always_inline]] void leaveARMBlockBuffer(const ARMInstructionBlock &block, unsigned index)
    {
        m_fetched[m_index] = index + 1 < block.length
                                 ? block.entries[index + 1].opcode
                                 : m_armBlockNextWords[ARMInstructionBlocks::slotOf(block.address)];
        m_fetchOk[m_index] = true;
    }
    // The step state that the chain's last B or BL of a block leaves unwritten (lastBranch):
    // its address, opcode and condition.
    void settleARMBlockEnd(const ARMInstructionBlock &block) { settleARMBlockEntry(block, block.length - 1); }
    // The same for the B of entry index (the block's last, or a side exit taken).
    void settleARMBlockEntry(const ARMInstructionBlock &block, unsigned index)
    {
        const ARMPredecodedInstruction &entry = block.entries[index];
        m_thisInstructionAddress = entry.address;
        m_instruction = entry.opcode;
        m_condition = entry.opcode >> 28;
    }
    // The entry of the running chain that threw: every entry that may throw has written its
    // address first (announceARMBlockEntry).
    [[gnu::always_inline]] unsigned faultingARMBlockEntry(const ARMInstructionBlock &block) const
    {
        return (m_thisInstructionAddress - block.address) >> 2;
    }
    friend struct ARMStateBlockHandlers;
    const ARMInstructionBlock *m_armBlock = nullptr; // the ARM block under way
    // Per block slot, the step handler of each entry of the ARM block there (the copies in the
    // block hold the chaining ones); allocated with the first ARM block.
    std::unique_ptr<ARMPredecodedInstruction::Handler[][ARMInstructionBlock::kMaxLength]>
        m_armStepHandlers;
    std::uint32_t m_armBlockBase = 0;                // the instruction count at its start
    std::uint32_t m_armBlockEnd = 0; // its entries to run: brought forward by an access
    // Set where the chain of the ARM block under way left it at a conditional B before its
    // last entry whose condition passed (ARMStateBlockHandlers::sideExit; m_armBlockEnd is then
    // the entries up to it); the runner clears it as it reads it.
    bool m_armExited = false;
    // The whole runs more that the chain of the ARM block under way may make by itself where
    // its last B or BL goes back to its start (ARMStateBlockHandlers::turnBranch), each taken
    // off as it begins; set by the runner before it calls the chain.
    std::uint32_t m_armTurnsAllowed = 0;
    // The ARM blocks that the chain under way led into by itself (ARMStateBlockHandlers::leadOn):
    // m_armTrail[0] the block the runner called it for, then each block a tail led into, all
    // but the last (m_armTrailAt) run whole once and m_armTrailRuns times more (a loop of one
    // block led into), the last as many times before the run under way (fewer than kARMTrail
    // places in all); m_armLinkLeft the instructions the chain may
    // still lead into (0 outside a chain the runner lets lead on); m_armLinkRecords: the run
    // counts or traces, so only blocks that such a run runs as their chains may be led into;
    // m_armLinkSerial: where not 0, only blocks whose through it is.
    static constexpr unsigned kARMTrail = 128;
    ARMInstructionBlock *m_armTrail[kARMTrail] = {};
    std::uint32_t m_armTrailRuns[kARMTrail] = {}; // whole runs more of each place (0 once read)
    unsigned m_armTrailAt = 0;
    std::uint32_t m_armLinkLeft = 0;
    bool m_armLinkRecords = false;
    std::uint64_t m_armLinkSerial = 0;
    // The whole runs of ARM blocks that a run with bookkeeping made, in order, not yet in the
    // trace or the counts: each block, with the whole runs more it made in a row after its
    // first (m_armPlaceRuns), or the part of a run before its end (partPlace). A chain's trail is copied here as it returns; the places reach
    // the trace (the newest of them only, as many as its depth can hold) and the counts (as
    // runs of their blocks) before anything else is traced, before a block is made and as
    // the run ends (settleARMPlaces): none are left outside runARMBlocks.
    static constexpr unsigned kARMPlaces = 2048;
    ARMInstructionBlock *m_armPlaces[kARMPlaces];
    std::uint32_t m_armPlaceRuns[kARMPlaces];
    unsigned m_armPlaced = 0;
    std::uint32_t m_armPlacesDepth = 0; // the trace's depth for them
    int m_armPlacesKept = 0;            // what they go to: 1 the counts, 2 the trace
    [[gnu::noinline]] void settleARMPlaces();
    // A place of the first m_armPlaceRuns entries of a block's run (not a whole run), for the
    // trace only, is its block's address tagged in its lowest bit (blocks are aligned).
    static ARMInstructionBlock *partPlace(ARMInstructionBlock *block)
    {
        return reinterpret_cast<ARMInstructionBlock *>(reinterpret_cast<std::uintptr_t>(block) | 1);
    }
    static bool isPartPlace(const ARMInstructionBlock *place)
    {
        return (reinterpret_cast<std::uintptr_t>(place) & 1) != 0;
    }
    static const ARMInstructionBlock &placeBlock(const ARMInstructionBlock *place)
    {
        return *reinterpret_cast<const ARMInstructionBlock *>(reinterpret_cast<std::uintptr_t>(place)
                                                              & ~std::uintptr_t(1));
    }
    // Per block slot, whether the chain of the ARM block there ends in a B or BL (lastBranch).
    bool m_armBlockQuietEnds[ARMInstructionBlocks::kBlocks] = {};
    // Per block slot, whether that B or BL goes back to the block's start (turnBranch).
    bool m_armBlockTurns[ARMInstructionBlocks::kBlocks] = {};
    // Per block slot, whether a run with bookkeeping runs the ARM block there as its chain.
    bool m_armBlockChainsWithBookkeeping[ARMInstructionBlocks::kBlocks] = {};
    // Per block slot, the word after an ARM block's last entry as memory held it.
    std::uint32_t m_armBlockNextWords[ARMInstructionBlocks::kBlocks] = {};
    // Raised at the start of a run of ARM blocks with the owner's test (runARMBlocks), unless
    // the owner's answers still hold (armBlockTestsStillHold): a block whose through equals it
    // was found to run whole by continuesThroughARMBlock in this run or one before it with the
    // same answers. Nothing changes the owner's breakpoints inside a run, and a data breakpoint
    // that matches brings the poll forward, which ends it.
    std::uint64_t m_armThroughSerial = 0;
    // Per decode cache entry, the word after a confirmed ARM entry as memory held it (allocated
    // with the first run from ARM entries).
    std::unique_ptr<std::uint32_t[]> m_nextWords;

    bool m_thumb2; // Thumb state splits code into 16- and 32-bit instructions
    // The interrupt poll's deadline (pollAgainAt): the count, and the CPSR bits it holds for
    // (kPollNow: the next instruction polls).
    std::uint32_t m_nextPoll = 0;
    std::uint32_t m_pollState = kPollNow;
    bool m_pollDeferred = false;
    ARMDecodeCacheConfirmations m_confirmations;
    // Runs of confirmed entries (for a Self whose continueAfterStep is the default one), made
    // from the decode cache over m_blockMemory.
    ARMInstructionBlocks m_blocks;
    const void *m_blockMemory = nullptr;
    // Whole block runs with counts on, added to the counts before runConfirmed returns.
    ARMBlockRunCounts m_blockRuns;
    // The trace keys (address + 1) of each block slot's entries, written as the block is made,
    // so that a run of a block reaches the trace ring in one copy.
    std::uint32_t m_blockKeys[ARMInstructionBlocks::kBlocks][ARMInstructionBlock::kMaxLength];
    void keepBlockKeys(const ARMInstructionBlock &block)
    {
        // ARM-state runs are logged in the trace by reference to the keys: they reach the ring
        // before the keys change.
        m_trace.settle();
        std::uint32_t *const keys = m_blockKeys[ARMInstructionBlocks::slotOf(block.address)];
        for (unsigned i = 0; i < block.length; ++i)
            keys[i] = block.entries[i].address + 1;
    }
    [[gnu::noinline]] void traceBlockRun(const ARMInstructionBlock &block, unsigned completed,
                                         std::uint32_t depth)
    {
        m_trace.recordRun(m_blockKeys[ARMInstructionBlocks::slotOf(block.address)], completed, depth);
    }
    // The Thumb breakpoint pattern that the confirmations were made with.
    std::uint32_t m_confirmedMask = 0;
    std::uint32_t m_confirmedThumbValue = 0;
    std::uint32_t m_confirmedARMValue = 0;
};

inline bool ARMSimulator::matchInstructionExecuteBkpt(bool thumb, unsigned instruction)
{
    if (m_bkptMask == 0)
        return false;
    const bool match = thumb ? (m_bkptMask & instruction & 0xFFFF) == m_bkptThumbValue
                             : (m_bkptMask & instruction) == m_bkptARMValue;
    if (!match)
        return false;
    setRegister(15, m_thisInstructionAddress, true);
    executeBkpt();
    return true;
}

template <class Self> inline void ARMSimulator::stepAs(Self &self)
{
    stepBody<false>(self);
}

template <bool whole, class Self>
[[gnu::always_inline]] inline void ARMSimulator::stepBody(Self &self)
{
    unsigned *const slot = plainSlots();
    m_stopReason = 0;
    // Interrupts come between instructions, never between the halves of a 32-bit Thumb-2
    // instruction: the second half completes what the first opened.
    if (!m_thumb32Pending || !m_thumb2) [[likely]] {
        const unsigned c = slot ? psrValue() : getCPSR();
        // Interrupt lines are level-held: a request raised while masked stays pending until the
        // core unmasks it and takes it. A poll that its source deferred would answer 0.
        if (pollDue(c)) {
            m_pollDeferred = false;
            switch (self.executePollForInterrupt(m_cycleCount)) {
            case 1: m_irqPending = true; break;
            case 2: m_fiqPending = true; break;
            default: break;
            }
            m_pollState = m_pollDeferred ? c & kPollStateBits : kPollNow;
        }
        // The vector's instruction runs in the same step, unless vector catch stopped the core
        // on the entry or an execution breakpoint holds the vector: then the step ends before
        // it, as at the other vectors, and the breakpoint is tested there.
        if (m_fiqPending && !(c & (1u << 6))) [[unlikely]] {
            raiseException(ARM::FIQVector, false);
            m_fiqPending = false;
            if (m_stopReason || self.executionBreakpointAt(storedPC()))
                return;
        } else if (m_irqPending && !(c & (1u << 7))) [[unlikely]] {
            raiseException(ARM::IRQVector, false);
            m_irqPending = false;
            if (m_stopReason || self.executionBreakpointAt(storedPC()))
                return;
        }
    }

    bool fetched = false;
    try {
        unsigned address;
        bool thumb;
        if (slot) [[likely]] {
            address = slot[ARMRegisters::r15] & ~1u;
            thumb = slot[ARMRegisters::cpsr] & tBit();
            slot[ARMRegisters::r15] = address + (thumb ? 2 : 4);
        } else {
            address = m_registers->getRegister(ARMRegisters::r15) & ~1u;
            thumb = m_registers->inThumbState();
            m_registers->setRegister(ARMRegisters::r15, address + (thumb ? 2 : 4));
        }
        m_thisInstructionAddress = address;
        unsigned unit = thumb ? fetchShort(address) : fetchWord(address);
        m_instruction = unit;
        if (self.matchInstructionExecuteBkpt(thumb, unit)) [[unlikely]]
            return;
        if (whole && thumb && unit >= 0xE800 && m_thumb2 && slot) {
            // The first half only opens the instruction (executeTHUMBInstruction's rule).
            m_thumb32FirstHalfword = unit;
            m_thumb32Pending = true;
            if (!m_running)
                return;
            m_stopReason = 0;
            slot[ARMRegisters::r15] = address + 4;
            m_thisInstructionAddress = address + 2;
            unit = fetchShort(address + 2);
            m_instruction = unit;
            if (self.matchInstructionExecuteBkpt(true, unit)) [[unlikely]]
                return;
        }
        fetched = true;
        if (thumb)
            executeTHUMBInstruction(unit);
        else
            executeARMInstruction(unit);
    } catch (const MemoryError &) {
        // An abort ends the instruction, a 32-bit one too: no first half stays pending.
        m_thumb32Pending = false;
        raiseException(fetched ? ARM::DataAbortVector : ARM::PrefetchAbortVector, false);
    } catch (const ExceptionRaised &) {
        m_thumb32Pending = false;
    }
}

template <class Self> inline unsigned ARMSimulator::runCachedARMAs(Self &self, unsigned maxSteps)
{
    unsigned *const slot = plainSlots();
    allocateDecodeCache();
    ARMPredecodedInstruction *const cache = decodeCache();
    const std::uint32_t cacheMask = m_decodeMask;
    if (!m_nextWords) [[unlikely]]
        m_nextWords = std::make_unique<std::uint32_t[]>(cacheMask + 1);
    // Confirmations hold for the memory and the breakpoint pattern they were made with.
    m_confirmations.useMemory(m_watchedFetch, cache, cacheMask);
    if (m_bkptMask != m_confirmedMask || m_bkptThumbValue != m_confirmedThumbValue
        || m_bkptARMValue != m_confirmedARMValue) [[unlikely]] {
        forgetConfirmations();
        m_confirmedMask = m_bkptMask;
        m_confirmedThumbValue = m_bkptThumbValue;
        m_confirmedARMValue = m_bkptARMValue;
    }
    const std::uint64_t *const generation = m_watchedFetch->codeGenerationPointer();
    const unsigned t = tBit();
    std::uint32_t *const nextWords = m_nextWords.get();
    // Whole blocks stand for the steps between two calls of continueAfterStep where it is the
    // default one, which always answers true, or where the owner tells for each block that its
    // own would go on through it (continuesThroughARMBlock): then it is called after the run.
    using DefaultContinue = bool (ARMInstructionSetSimulatorWithRegisters::*)();
    constexpr bool kDefaultContinue =
        std::is_final_v<Self> && std::is_same_v<decltype(&Self::continueAfterStep), DefaultContinue>;
    constexpr bool kOwnTest = !kDefaultContinue && std::is_final_v<Self>
                              && requires { Self::kRunsARMBlocksWithItsTest; };
    constexpr bool kBlocks = kDefaultContinue || kOwnTest;
    // The memory watched for the run: where the owner changes it (watchCodeIn), the run ends.
    const ARMSimulatorRAM *const watched = m_watchedFetch;
    if constexpr (kBlocks) {
        if (m_blockMemory != m_watchedFetch) [[unlikely]] {
            m_blocks.clear();
            m_blockMemory = m_watchedFetch;
        }
    }
    // Whether the instruction at address in state c may run from its entry: the entry holds
    // what memory holds, without the breakpoint pattern, and nothing has written its word or
    // the word after it since; the buffer would hand out its opcode (read from memory, or the
    // unit it holds for this address) and read that next word. Besides, nothing is to happen
    // before it: no interrupt pending, the poll's CPSR bits unchanged (a poll brought forward
    // changes them), no first half of a Thumb BL pending. The poll's deadline is the caller's.
    const auto runsFromEntry = [&](unsigned c, unsigned address,
                                   const ARMPredecodedInstruction &entry) __attribute__((always_inline)) {
        return !(c & t) && entry.address == address
               && entry.generation == std::uint32_t(*generation)
               && entry.kind == ARMPredecodedInstruction::ARMOpcode && !m_thumb32Pending
               && (address != m_nextAddress
                   || (m_fetchOk[m_index] && m_fetched[m_index] == entry.opcode))
               && !(m_irqPending | m_fiqPending) && (c & kPollStateBits) == m_pollState;
    };
    unsigned done = 0;
    while (done < maxSteps && m_running) {
        const unsigned c = slot[ARMRegisters::cpsr];
        const unsigned address = slot[ARMRegisters::r15] & ~1u;
        const unsigned index = (address >> 1) & cacheMask;
        ARMPredecodedInstruction &entry = cache[index];
        if (runsFromEntry(c, address, entry) && std::int32_t(m_cycleCount - m_nextPoll) < 0) [[likely]] {
            // Until the poll's deadline (each instruction counts one) or the end of the budget,
            // the instructions from confirmed entries follow one another here, each as its step
            // would run it: the fetch, then what it fetched.
            unsigned left = std::min(maxSteps - done, m_nextPoll - m_cycleCount);
            if constexpr (kBlocks) {
                unsigned ran = 0;
                switch ((m_traceEnabled ? 2 : 0) | (m_countEnabled ? 1 : 0)) {
                case 0: ran = runARMBlocks<0, kOwnTest>(left); break;
                case 1: ran = runARMBlocks<1, kOwnTest>(left); break;
                case 2: ran = runARMBlocks<2, kOwnTest>(left); break;
                default: ran = runARMBlocks<3, kOwnTest>(left); break;
                }
                if (ran) [[likely]] {
                    done += ran;
                    if constexpr (kOwnTest) {
                        if (!self.continueAfterStep()) [[unlikely]]
                            return done;
                    }
                    continue;
                }
                // No block here: this instruction from its entry, then blocks again.
                left = 1;
            }
            const ARMPredecodedInstruction *run = &entry;
            unsigned at = address;
            for (;;) {
                m_stopReason = 0;
                slot[ARMRegisters::r15] = at + 4;
                m_thisInstructionAddress = at;
                m_nextAddress = at + 4;
                m_fetched[m_index] = nextWords[(at >> 1) & cacheMask];
                m_fetchOk[m_index] = true;
                m_instruction = run->opcode;
                try {
                    executeARMEntry(*run);
                } catch (const MemoryError &) {
                    m_thumb32Pending = false;
                    raiseException(ARM::DataAbortVector, false);
                } catch (const ExceptionRaised &) {
                    m_thumb32Pending = false;
                }
                ++done;
                if (!self.continueAfterStep()) [[unlikely]]
                    return done;
                if (--left == 0 || !m_running) [[unlikely]]
                    break;
                const unsigned cn = slot[ARMRegisters::cpsr];
                at = slot[ARMRegisters::r15] & ~1u;
                run = &cache[(at >> 1) & cacheMask];
                if (!runsFromEntry(cn, at, *run)) [[unlikely]]
                    break;
            }
            continue;
        }
        stepWholeAs(self);
        if (m_watchedFetch != watched) [[unlikely]] {
            // The step changed the memory the core watches (the owner's address translation,
            // say): the next run starts over with it.
            ++done;
            self.continueAfterStep();
            return done;
        }
        // What ran from memory can run from its entry next time.
        if (!(c & t) && entry.address == address && entry.kind == ARMPredecodedInstruction::ARMOpcode
            && entry.generation != std::uint32_t(*generation))
            confirmARMEntry(entry);
        ++done;
        if (!self.continueAfterStep())
            break;
    }
    return done;
}

template <class Self> inline unsigned ARMSimulator::runCachedAs(Self &self, unsigned maxSteps)
{
    unsigned *const slot = plainSlots();
    allocateDecodeCache();
    ARMPredecodedInstruction *const cache = decodeCache();
    // Confirmations hold for the memory and the breakpoint pattern they were made with.
    m_confirmations.useMemory(m_watchedFetch, cache, m_decodeMask);
    if (m_blockMemory != m_watchedFetch) [[unlikely]] {
        m_blocks.clear();
        m_blockMemory = m_watchedFetch;
    }
    if (m_bkptMask != m_confirmedMask || m_bkptThumbValue != m_confirmedThumbValue) [[unlikely]] {
        forgetConfirmations();
        m_confirmedMask = m_bkptMask;
        m_confirmedThumbValue = m_bkptThumbValue;
    }
    // Blocks stand for the steps between two calls of continueAfterStep only where it is the
    // default one, which always answers true.
    using DefaultContinue = bool (ARMInstructionSetSimulatorWithRegisters::*)();
    constexpr bool kBlocks =
        std::is_final_v<Self> && std::is_same_v<decltype(&Self::continueAfterStep), DefaultContinue>;
    ARMInstructionSetSimulatorWithRegisters *const owner = kBlocks ? nullptr : &self;
    const std::uint32_t cacheMask = m_decodeMask;
    const std::uint64_t *const generation = m_watchedFetch->codeGenerationPointer();
    const unsigned t = tBit();
    // Only the steps from memory change these: no first half is pending, and the buffer holds
    // no failed read that its next hand-out would give.
    auto sound = [this] {
        return !m_thumb32Pending && (m_nextAddress == 0xFFFFFFFFu || m_fetchOk[m_index]);
    };
    bool quiet = sound();
    unsigned done = 0;
    while (done < maxSteps && m_running) {
        const unsigned c = slot[ARMRegisters::cpsr];
        const unsigned address = slot[ARMRegisters::r15] & ~1u;
        ARMPredecodedInstruction &entry = cache[(address >> 1) & cacheMask];
        // The entry holds what memory holds, without the breakpoint pattern, and nothing has
        // written its bytes or the halfword after them since: the buffer would hand out its
        // opcode (or, when it holds a unit for this address, that same unit, read after the
        // confirmation) and nextUnit next. Besides, nothing is to happen before the
        // instruction: no poll due, no interrupt pending.
        if ((c & t) && entry.address == address && entry.generation == std::uint32_t(*generation)
            && quiet && !m_irqPending && !m_fiqPending && !pollDue(c)) [[likely]] {
            // Until the poll's deadline, the instructions from confirmed entries run one after
            // another in runConfirmed.
            const unsigned budget = std::min(maxSteps - done, m_nextPoll - m_cycleCount);
            bool go = true;
            switch ((m_traceEnabled ? 2 : 0) | (m_countEnabled ? 1 : 0)) {
            case 0: done += runConfirmed<0, kBlocks>(owner, budget, go); break;
            case 1: done += runConfirmed<1, kBlocks>(owner, budget, go); break;
            case 2: done += runConfirmed<2, kBlocks>(owner, budget, go); break;
            default: done += runConfirmed<3, kBlocks>(owner, budget, go); break;
            }
            if (!go)
                break;
            continue;
        }
        stepWholeAs(self);
        // What ran from memory can run from its entry next time.
        if ((c & t) && entry.address == address
            && entry.kind != ARMPredecodedInstruction::ARMOpcode
            && entry.generation != std::uint32_t(*generation))
            confirmThumbEntry(entry);
        quiet = sound();
        ++done;
        if (!self.continueAfterStep())
            break;
    }
    return done;
}

