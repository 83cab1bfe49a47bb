// The classic core's run of confirmed entries in Thumb state, the Cortex-M core's and the
// program simulator's over the one loop of ARMBlockRunLoop.h (which the classic core's ARM-state
// blocks run over too, ARMStateBlocks.cpp): whole blocks where one is made for the state and
// fits the budget, else one instruction from its confirmed entry, until something needs the
// caller's full step. What differs between the cores comes from a hooks class: what is due
// before an instruction, where blocks run, how a block and a single entry run and what ends
// the run after them (the end of a step, the owner's test).
#include "arm/isa/sim/ARMBlockHandlers.h"
#include "arm/isa/sim/ARMBlockRunLoop.h"
#include "arm/isa/sim/ARMProgramSimulator.h"
#include "arm/isa/sim/ARMSimulator.h"
#include "arm/isa/sim/CM3Simulator.h"

#include <algorithm>

using simdetail::runBlockLoop;

// A fast chain goes from link to link by calls in tail position, which an optimizing build
// makes jumps; a sanitizer's build keeps them calls, so there a chain's stack grows with every
// instruction it runs. Its budget is bounded there (the chain then leaves to this loop, as at
// the end of any budget), so that a long loop that stays in its chain cannot run out of stack.
#if defined(__SANITIZE_ADDRESS__)
#define DRAVO_CHAIN_KEEPS_FRAMES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DRAVO_CHAIN_KEEPS_FRAMES 1
#endif
#endif

namespace {

// The status bits of a classic or Thumb-2 state: blocks are made for the bits of stateMask
// (the T bit, the IT bits, the mode bits where they select registers), in Thumb state outside
// IT; instructions run from entries in Thumb state.
struct ClassicStateHooks {
    unsigned *slot;
    unsigned t, stateMask, modeBits;
    [[gnu::always_inline]] bool blockState(unsigned c, unsigned &state) const
    {
        state = c & stateMask;
        return true;
    }
    [[gnu::always_inline]] bool makesBlockFor(unsigned state) const
    {
        return (state & ~modeBits) == t;
    }
    [[gnu::always_inline]] bool runsFromEntries(unsigned c) const { return c & t; }
};

} // namespace

// Up to budget (at least 1) instructions from confirmed entries, the first one's entry known to
// be confirmed with nothing due before it; each is the step that the step loop would make.
// Leaves at the first instruction that needs the step loop: an entry that is not confirmed, a
// change of the CPSR's state or mode bits (or a poll brought forward), an interrupt line
// raised, the core stopped. Returns the steps made; go is cleared when the owner's
// continueAfterStep ended the run. Bookkeeping: bit 0 the counts (inline, with the counts page
// in a local; whole blocks counted per run and added to their entries' counts where something
// reads the counts or a block is made), bit 1 the trace ring (a block's completed entries
// recorded at once from its keys).
template <int Bookkeeping, bool Blocks>
unsigned ARMSimulator::runConfirmed(ARMInstructionSetSimulatorWithRegisters *owner,
                                    unsigned budget, bool &go)
{
    unsigned *const slot = plainSlots();
    ARMPredecodedInstruction *const cache = decodeCache();
    const std::uint64_t *const generation = m_watchedFetch->codeGenerationPointer();
    const unsigned t = tBit();
    // The counts page of the run's first key (an empty page for a first instruction that faults
    // is not seen: only non-zero counts are).
    ARMExecutionCounts::Window countWindow;
    if constexpr ((Bookkeeping & 1) != 0)
        countWindow.hold(m_counts, (slot[ARMRegisters::r15] & ~1u) + 1);
    const std::uint32_t traceDepth = m_traceDepth;
    unsigned left = budget; // the steps the run may still make
    // The buffer's refill and the first half that no instruction of the run reads: written
    // for the last instruction when the run ends (no instruction changes the buffer's index or
    // entries; a jump only invalidates its next address). The block runs counted so far reach
    // the counts where something reads them or a block is made.
    const ARMPredecodedInstruction *last = nullptr;
    auto finish = [this, &last] {
        if (!last)
            return;
        m_fetched[m_index] = last->nextUnit;
        m_fetchOk[m_index] = true;
        if (last->kind == ARMPredecodedInstruction::Thumb32)
            m_thumb32FirstHalfword = last->opcode >> 16;
    };
    // The owner's test after a step (none where blocks run: the default one answers true).
    const auto continues = [owner]() __attribute__((always_inline)) {
        if constexpr (Blocks)
            return true;
        else
            return owner->continueAfterStep();
    };
    constexpr unsigned kModeBits = 0x1Fu, kITBits = 0x0600FC00u;
    const unsigned stateMask = t | kITBits | kModeBits;
    // What the step does around an entry's handler, for the block runner: the step state
    // (r15, the instruction's address, its first halfword) of the entries that read it or
    // end the block, the IT state, the counts.
    struct Host : ARMCoreBlockHost<ARMSimulator> {
        ARMInstructionBlock *block; // the one running
        [[gnu::always_inline]] void enter(const ARMPredecodedInstruction &entry)
        {
            const unsigned address = entry.address;
            core.m_thisInstructionAddress = address;
            const unsigned next = address + 2 + ((entry.kind & 1) << 1); // + 4 for Thumb32
            slot[ARMRegisters::r15] = next;
            core.m_nextAddress = next;
            core.m_instruction = entry.opcode & 0xFFFF;
        }
        [[gnu::always_inline]] void ran(unsigned, unsigned completed,
                                        const ARMPredecodedInstruction &entry)
        {
            core.m_cycleCount += completed;
            left -= completed;
            last = &entry;
            if constexpr ((Bookkeeping & 1) != 0)
                core.m_blockRuns.ran(*block, completed, core.m_counts, counts);
            if constexpr ((Bookkeeping & 2) != 0)
                core.traceBlockRun(*block, completed, traceDepth);
        }
        // The block to run after previous, which ran to its end: where the loop below would
        // run the block made for the state previous left, without a step between them (the
        // core runs, the budget fits it, no poll is due and no line raised). Else null, and
        // the loop decides as after any block.
        unsigned stateMask;
        unsigned t;
        [[gnu::always_inline]] ARMInstructionBlock *next(const ARMInstructionBlock &previous)
        {
            const unsigned c = slot[ARMRegisters::cpsr];
            if (!core.m_running || (c & (kPollStateBits | t)) != (core.m_pollState | t)
                || (core.m_irqPending | core.m_fiqPending)) [[unlikely]]
                return nullptr;
            ARMInstructionBlock *found =
                core.m_blocks.find(slot[ARMRegisters::r15] & ~1u, c & stateMask,
                                   previous.generation);
            if (!found || found->length > left) [[unlikely]]
                return nullptr;
            core.m_stopReason = 0;
            return block = found;
        }
        std::uint32_t traceDepth = 0; // the ring's depth, for ran
    } host{{*this, slot, generation, countWindow, left, last}, nullptr, stateMask, t};
    host.traceDepth = traceDepth;
    struct Hooks : ClassicStateHooks {
        ARMSimulator &core;
        Host &host;
        ARMInstructionBlocks &blocks;
        const std::uint64_t *generation;
        ARMPredecodedInstruction *cache;
        std::uint32_t cacheMask;
        unsigned &left;
        const ARMPredecodedInstruction *&last;
        ARMExecutionCounts::Window &countWindow;
        std::uint32_t traceDepth;
        bool &go;
        decltype(continues) &continuesAfterStep;
        // The poll's CPSR bits (or a poll brought forward), an interrupt line.
        [[gnu::always_inline]] bool nothingDue(unsigned c) const
        {
            return (c & (kPollStateBits | t)) == (core.m_pollState | t)
                   && !(core.m_irqPending | core.m_fiqPending);
        }
        [[gnu::always_inline]] bool fits(const ARMInstructionBlock &block, unsigned) const
        {
            return block.length <= left;
        }
        [[gnu::always_inline]] ARMInstructionBlock *make(unsigned address, unsigned state,
                                                         std::uint64_t made)
        {
            if (!makesBlockFor(state))
                return nullptr;
            // The block remade may hold runs, also those of a run with the counts on before
            // this one (they stay pending until something reads the counts).
            if (core.m_blockRuns.pending()) [[unlikely]]
                core.m_blockRuns.flush(core.m_counts);
            const ARMBlockContext context = ARMBlockContextFor(state & kModeBits, true, kPSRMask);
            ARMInstructionBlock *block =
                blocks.make(address, state, made, cache, cacheMask, true,
                            [&](ARMPredecodedInstruction &copy, bool outsideIT) {
                                return ARMSpecialiseForBlock(copy, context, outsideIT);
                            });
            if (block)
                core.keepBlockKeys(*block);
            return block;
        }
        // A whole block before the deadline: none of its instructions changes the state or
        // mode bits, raises a line or stops the core (those end a block), so none of the
        // checks before an instruction could fail inside it.
        [[gnu::always_inline]] bool runBlock(ARMInstructionBlock *block)
        {
            core.m_stopReason = 0;
            host.block = block;
            runARMInstructionBlockChain<false>(host, block);
            return left != 0 && core.m_running;
        }
        [[gnu::always_inline]] bool runEntry(const ARMPredecodedInstruction &entry)
        {
            const unsigned address = entry.address;
            last = &entry;
            core.m_stopReason = 0;
            core.m_thisInstructionAddress = address;
            static_assert(ARMPredecodedInstruction::Thumb16 == 2
                          && ARMPredecodedInstruction::Thumb32 == 3);
            const unsigned next = address + 2 + ((entry.kind & 1) << 1); // + 4 for Thumb32
            slot[ARMRegisters::r15] = next;
            core.m_nextAddress = next;
            core.m_instruction = entry.opcode & 0xFFFF;
            // executeOutsideOrInIT over the plain slots (the IT bits lie inside PSRmask).
            core.executeUnderITBits(slot[ARMRegisters::cpsr] & kITBits, entry);
            ++core.m_cycleCount;
            if constexpr ((Bookkeeping & 1) != 0)
                countWindow.add(core.m_counts, address + 1);
            if constexpr ((Bookkeeping & 2) != 0)
                core.m_trace.record(address + 1, traceDepth);
            --left;
            if (!continuesAfterStep()) [[unlikely]] {
                go = false;
                return false;
            }
            return left != 0 && core.m_running;
        }
    } hooks{{slot, t, stateMask, kModeBits}, *this, host, m_blocks, generation, cache,
            m_decodeMask, left, last, countWindow, traceDepth, go, continues};
    try {
        runBlockLoop<Blocks>(hooks);
    } catch (const MemoryError &) {
        finish();
        raiseException(ARM::DataAbortVector, false);
        if (!continues())
            go = false;
        return budget - left + 1;
    } catch (const ExceptionRaised &) {
        finish();
        if (!continues())
            go = false;
        return budget - left + 1;
    }
    finish();
    return budget - left;
}

#define DRAVO_CLASSIC_RUN(B, S)                                                                    \
    template unsigned ARMSimulator::runConfirmed<B, S>(ARMInstructionSetSimulatorWithRegisters *,  \
                                                       unsigned, bool &);
#define DRAVO_CLASSIC_RUNS(S)                                                                      \
    DRAVO_CLASSIC_RUN(0, S) DRAVO_CLASSIC_RUN(1, S) DRAVO_CLASSIC_RUN(2, S) DRAVO_CLASSIC_RUN(3, S)
DRAVO_CLASSIC_RUNS(false)
DRAVO_CLASSIC_RUNS(true)
#undef DRAVO_CLASSIC_RUNS
#undef DRAVO_CLASSIC_RUN

template <bool Trace, bool Count>
void ARMProgramSimulator::runCached(const Thumb2Loop &loop, std::uint64_t &done,
                               std::uint64_t maxInstructions)
{
    unsigned *slot = m_file.slotArray();
    const unsigned thumb = tBit();
    // The status bits a block is made for: the state, the IT bits and (classic cores) the mode,
    // which selects the registers the entries reach.
    const unsigned modeBits = ARMRegisters::m_ARMnotCM3 ? 0x1Fu : 0u;
    const unsigned stateMask = thumb | loop.itMask | modeBits;
    const std::uint32_t traceDepth = m_traceDepth;
    const ARMPredecodedInstruction *last = nullptr;
    std::uint32_t cycles = m_cycleCount;
    // On the way out, normal or by MemoryError: what executeCached would have left.
    struct Finish {
        ARMProgramSimulator &self;
        const ARMPredecodedInstruction *&last;
        std::uint32_t &cycles;
        ~Finish()
        {
            self.m_cycleCount = cycles;
            if (!last)
                return;
            self.m_nextUnit = last->nextUnit;
            self.m_instruction = last->opcode;
            if (last->kind == ARMPredecodedInstruction::Thumb32)
                self.m_thumb32FirstHalfword = last->opcode >> 16;
        }
    } finish{*this, last, cycles};
    // What executeCached does around an entry's handler, for the block runner and the single
    // instructions between blocks alike.
    struct Host {
        ARMProgramSimulator &self;
        const Thumb2Loop &loop;
        unsigned *slot;
        const ARMPredecodedInstruction *&last;
        std::uint64_t &done;
        std::uint32_t &cycles;
        std::uint32_t traceDepth;
        [[gnu::always_inline]] void enter(const ARMPredecodedInstruction &entry)
        {
            const unsigned address = entry.address;
            self.m_thisInstructionAddress = address;
            static_assert(ARMPredecodedInstruction::Thumb16 == 2
                          && ARMPredecodedInstruction::Thumb32 == 3);
            const unsigned next = address + 2 + ((entry.kind & 1) << 1); // + 2, or + 4 for Thumb32
            slot[ARMRegisters::r15] = next;
            self.m_nextAddress = next;
        }
        // The block being run, whose completed entries ran records (null between blocks).
        ARMInstructionBlock *block = nullptr;
        [[gnu::always_inline]] void ran(unsigned count, unsigned completed,
                                        const ARMPredecodedInstruction &entry)
        {
            done += count;
            cycles += completed;
            last = &entry;
            if constexpr (Trace || Count) {
                // What record after each completed entry records, at once: the trace appended
                // in one pass; counts for a whole run of the block kept as one more run of it
                // (added to every entry's count when the run loop ends), else per entry.
                if (!block)
                    return;
                const ARMPredecodedInstruction *const first = block->entries;
                if constexpr (Trace)
                    self.traceBlockRun(block->address, completed, traceDepth);
                if constexpr (Count) {
                    if (completed == block->length) [[likely]]
                        self.m_blockRuns.ran(*block);
                    else
                        for (unsigned i = 0; i < completed; ++i)
                            self.m_counts.increment(first[i].address + 1);
                }
            }
        }
        [[gnu::always_inline]] void leaveIT()
        {
            self.m_inITBlock = false;
            self.m_condition = 14;
        }
        [[gnu::always_inline]] void execute(const ARMPredecodedInstruction &entry)
        {
            entry.handler(self, entry);
        }
        // nextConditionFromIT, with what it reads and leaves known.
        [[gnu::always_inline]] void executeUnderIT(const ARMPredecodedInstruction &entry,
                                                   unsigned condition, std::uint32_t itBits)
        {
            self.executeUnderKnownIT(slot, self.m_psrMask, entry, condition, itBits);
        }
        [[gnu::always_inline]] void record(const ARMPredecodedInstruction &entry)
        {
            // addTrace, with the switches known.
            if constexpr (Trace)
                self.m_trace.record(entry.address + 1, traceDepth);
            if constexpr (Count)
                self.m_counts.increment(entry.address + 1);
        }
        [[gnu::always_inline]] const std::uint64_t *generationPointer() const
        {
            return loop.generation;
        }
        // The block to run after previous, where one is made for the state previous left and
        // fits the budget, and the run goes on; else null, and the loop below decides.
        // previous ran to its end, so the code generation is still the one it was made in.
        std::uint32_t stateMask;
        std::uint64_t maxInstructions;
        [[gnu::always_inline]] ARMInstructionBlock *next(const ARMInstructionBlock &previous)
        {
            if (!self.m_running) [[unlikely]]
                return block = nullptr;
            ARMInstructionBlock *found =
                self.m_blocks.find(slot[ARMRegisters::r15] & ~1u, slot[ARMRegisters::cpsr] & stateMask,
                                   previous.generation);
            if (!found || found->length > maxInstructions - done) [[unlikely]]
                return block = nullptr;
            return block = found;
        }
    } host{*this, loop, slot, last, done, cycles, traceDepth, nullptr, stateMask, maxInstructions};
    struct Hooks : ClassicStateHooks {
        ARMProgramSimulator &core;
        Host &host;
        const Thumb2Loop &loop;
        ARMInstructionBlocks &blocks;
        const std::uint64_t *generation;
        ARMPredecodedInstruction *cache;
        std::uint32_t cacheMask;
        std::uint64_t &done;
        std::uint64_t maxInstructions;
        std::uint32_t &cycles;
        [[gnu::always_inline]] bool nothingDue(unsigned) const { return done < maxInstructions; }
        [[gnu::always_inline]] bool fits(const ARMInstructionBlock &block, unsigned) const
        {
            return block.length <= maxInstructions - done;
        }
        [[gnu::always_inline]] ARMInstructionBlock *make(unsigned address, unsigned state,
                                                         std::uint64_t made)
        {
            if (!makesBlockFor(state)) // Thumb state outside IT
                return nullptr;
            if constexpr (Count)
                core.m_blockRuns.flush(core.m_counts, blocks.at(address)); // before it is made anew
            const ARMBlockContext context = core.blockContext(state & modeBits);
            ARMInstructionBlock *block =
                blocks.make(address, state, made, cache, cacheMask, loop.itMask == kITBits,
                            [&](ARMPredecodedInstruction &copy, bool outsideIT) {
                                return ARMSpecialiseForBlock(copy, context, outsideIT);
                            });
            if (block) {
                std::uint32_t *keys = core.m_blockKeys[ARMInstructionBlocks::slotOf(address)];
                for (unsigned i = 0; i < block->length; ++i)
                    keys[i] = block->entries[i].address + 1;
            }
            return block;
        }
        [[gnu::always_inline]] bool runBlock(ARMInstructionBlock *block)
        {
            host.block = block;
            runARMInstructionBlockChain<false>(host, block);
            host.block = nullptr;
            return core.m_running;
        }
        // One instruction from the cache, its entry confirmed.
        [[gnu::always_inline]] bool runEntry(const ARMPredecodedInstruction &entry)
        {
            host.enter(entry);
            host.ran(1, 0, entry);
            core.executeIfITPasses(loop, entry);
            ++cycles;
            host.record(entry);
            return core.m_running;
        }
    } hooks{{slot, thumb, stateMask, modeBits}, *this, host, loop, m_blocks, loop.generation,
            loop.cache, loop.cacheMask, done, maxInstructions, cycles};
    runBlockLoop<true>(hooks);
}

#define DRAVO_PROGRAM_RUN(T, C)                                                                    \
    template void ARMProgramSimulator::runCached<T, C>(const Thumb2Loop &, std::uint64_t &,        \
                                                       std::uint64_t);
DRAVO_PROGRAM_RUN(false, false)
DRAVO_PROGRAM_RUN(false, true)
DRAVO_PROGRAM_RUN(true, false)
DRAVO_PROGRAM_RUN(true, true)
#undef DRAVO_PROGRAM_RUN

// Up to budget (at least 1) steps from confirmed entries, the first one's entry known to be
// confirmed with nothing due before it; each is the step that stepBody<true> would make. A
// step whose end has something to do (an exception return, SysTick's deadline, something
// that may be pending, the core stopped, a fault) ends the run through endStep; so does an
// entry that is not confirmed. Returns the steps made; go is cleared when continueAfterStep
// ended the run. Bookkeeping: bit 0 the counts (inline, with the counts page in a local;
// whole blocks counted per run), bit 1 the trace ring (a block's completed entries recorded
// at once from its keys).
template <int Bookkeeping, bool Blocks, bool OwnTest>
unsigned CM3Simulator::runConfirmed(CM3Simulator *owner, unsigned budget, bool &go)
{
    unsigned *const slot = m_plainSlots;
    ARMPredecodedInstruction *const cache = decodeCache();
    const std::uint64_t *const generation = m_watchedFetch->codeGenerationPointer();
    // The counts page of the run's first key (an empty page for a first instruction that faults
    // is not seen: only non-zero counts are).
    ARMExecutionCounts::Window countWindow;
    if constexpr ((Bookkeeping & 1) != 0)
        countWindow.hold(m_counts, (slot[ARMRegisters::r15] & ~1u) + 1);
    const std::uint32_t traceDepth = m_traceDepth;
    unsigned left = budget; // the steps the run may still make
    // The block runs counted reach the counts where something reads them (m_blockRuns is their
    // Deferred), an owner's own test after the step too.
    // The buffer's refill and the first half, which no instruction of the run reads: written
    // for the last instruction when the run ends (no instruction changes the buffer's index or
    // entries).
    const ARMPredecodedInstruction *last = nullptr;
    auto finish = [this, &last] {
        if (!last)
            return;
        m_fetched[m_index] = last->nextUnit;
        m_fetchOk[m_index] = true;
        if (last->kind == ARMPredecodedInstruction::Thumb32)
            m_thumb32FirstHalfword = last->opcode >> 16;
    };
    // Blocks stand for the steps between two calls of continueAfterStep where it is the default
    // one (always true), or where the owner tells for a block's addresses that it would answer
    // m_running after each (continuesThroughBlock) and ends the run through
    // endRunAfterInstruction where an access must be looked at. Without blocks and an own
    // test, owner's (a class deriving from it may have one).
    constexpr bool kDefaultContinue = !OwnTest;
    // A block's side exits are given up for a while (forgetSideExits) where this many are taken
    // within this many instructions of the first of them. One taken after this many whole runs
    // of its block in a row is a loop's way out.
    constexpr std::uint32_t kSideExitSpan = 512, kSideExitsInSpan = 8, kSideExitAfterTurns = 2;
    const auto continues = [owner]() __attribute__((always_inline)) {
        if constexpr (Blocks && !OwnTest)
            return true;
        else
            return owner->continueAfterStep();
    };
    // What the step does around an entry's handler, for the block runner: the step state of
    // the entries that read it, may fault or end the block (the instruction's address, r15,
    // the opcode, the registers a fault restores, the instruction count so far), the IT
    // state, the counts.
    struct Host : ARMCoreBlockHost<CM3Simulator> {
        ARMInstructionBlock *block = nullptr; // the one under way
        [[gnu::always_inline]] void enter(const ARMPredecodedInstruction &entry, std::uint8_t how)
        {
            const unsigned address = entry.address;
            core.m_thisInstructionAddress = address;
            const unsigned next = address + 2 + ((entry.kind & 1) << 1); // + 4 for Thumb32
            slot[ARMRegisters::r15] = next;
            core.m_nextAddress = next;
            core.m_instruction = entry.opcode;
            // A block's handler reads neither the count nor the saved registers (its accesses
            // that leave plain memory write them, beforeFullAccess).
            if (how & kGeneralStep) {
                core.m_cycleCount = core.m_blockBase + std::uint32_t(&entry - block->entries);
                core.m_startSaved = false;
                if (how & kSavesStep) [[unlikely]]
                    core.saveInstructionStart();
            }
        }
        [[gnu::always_inline]] bool leaveAfterStore() const { return core.endsRunAfterStore(); }
        // A load or store on a block's handler announces itself where its access leaves plain
        // memory (beforeFullAccess): only then can it have done anything the run must see.
        [[gnu::always_inline]] bool leaveAfterUnannouncedStore(const ARMInstructionBlock &made)
        {
            if (!core.m_fullAccess) [[likely]]
                return false;
            core.m_fullAccess = false;
            return generation() != made.generation || leaveAfterStore();
        }
        // Only such an access can fault in an entry that was not announced, and it has written
        // the step state, with the registers its restore needs.
        [[gnu::always_inline]] void enterAtFault(const ARMPredecodedInstruction &entry,
                                                 std::uint8_t how)
        {
            if (!core.m_fullAccess)
                enter(entry, how);
            core.m_fullAccess = false;
        }
        [[gnu::always_inline]] void ran(unsigned, unsigned completed,
                                        const ARMPredecodedInstruction &entry)
        {
            core.m_blockBase += completed;
            core.m_cycleCount = core.m_blockBase;
            left -= completed;
            last = &entry;
            if constexpr ((Bookkeeping & 1) != 0)
                core.m_blockRuns.ran(*block, completed, core.m_counts, counts);
            if constexpr ((Bookkeeping & 2) != 0)
                core.traceBlockRun(*block, completed, traceDepth);
        }
        std::uint32_t traceDepth = 0;
        // The block made as the one under way, from the instruction count m_blockBase on.
        [[gnu::always_inline]] void begin(ARMInstructionBlock &made)
        {
            // m_fullAccess is false between entries (each access that sets it is looked at
            // after its entry, or at its fault).
            block = &made;
            core.m_block = &made;
        }
        // The block to run after previous, which ran to its end: where the loop below would
        // run the block made for the state previous left, without a step between them (the
        // budget fits it, nothing is pending or stopped, the IT state is outside IT, and
        // continueAfterStep would answer true after each of its instructions but the last).
        // Else null, and the loop decides as after any block.
        // The blocks to chain are those of the memory's generation now: previous's last entry,
        // which is not looked at after it, may have stored over code.
        CM3Simulator *self = nullptr;
        [[gnu::always_inline]] ARMInstructionBlock *next(const ARMInstructionBlock &previous)
        {
            if ((core.m_pendingReturn | core.m_pendingException) != 0 || core.m_maybePending
                || !core.m_running || (slot[ARMRegisters::cpsr] & 0x0600FC00u)
                || generation() != previous.generation) [[unlikely]]
                return nullptr;
            const unsigned address = slot[ARMRegisters::r15] & ~1u;
            // A loop's block that branches back to its own start is the one to run again.
            ARMInstructionBlock *found =
                address == previous.address ? const_cast<ARMInstructionBlock *>(&previous)
                                            : core.m_blocks.find(address, 0, previous.generation);
            // A block with side exits or folded IT blocks runs only as a fast chain (runFast,
            // from the loop).
            if (!found || found->length > left || found->exits || found->folded) [[unlikely]]
                return nullptr;
            if constexpr (!kDefaultContinue) {
                // previous's last instruction leaves the pc at address, inside the span.
                if (found->through != core.m_throughSerial) [[unlikely]] {
                    if (!self->continuesThroughBlock(address,
                                                     found->entries[found->length - 1].address))
                        return nullptr;
                    found->through = core.m_throughSerial;
                }
            }
            begin(*found);
            return found;
        }
        // The chain of fast blocks (markFast) from first on, as runARMInstructionBlockChain
        // runs them with this host: each block's entries up to its tail without a look at their
        // steps, the pc set after its last entry, its tail; the whole block counted and traced;
        // then the next block, where next would give one and that one is fast too. A block that
        // branches back to its own start turns again at once, its whole runs counted and traced
        // together as it is left. The step state of the last entry run (its address, opcode and
        // instruction count) is written where the chain ends, or by the host's enter where an
        // entry ends it. Kept in locals (the handlers are calls that could change anything
        // reached through this host).
        [[gnu::noinline]] void runFast(ARMInstructionBlock *first)
        {
            CM3Simulator &c = core;
            unsigned *const r = slot;
            ARMInstructionBlock *b = first;
            unsigned remaining = left;
            std::uint32_t base = c.m_blockBase;
            std::uint32_t turns = 0; // whole runs of b not yet counted and traced
            const std::uint64_t *const memoryGeneration = generationPointer();
            const ARMPredecodedInstruction *entry = b->entries;
            const ARMPredecodedInstruction *exitEntry = nullptr; // the side exit last taken
            const auto account = [&]() __attribute__((always_inline)) {
                if constexpr ((Bookkeeping & 1) != 0)
                    c.m_blockRuns.ran(*b, turns);
                if constexpr ((Bookkeeping & 2) != 0)
                    c.traceBlockRun(*b, b->length, traceDepth, turns);
                turns = 0;
            };
            // After a call of b's chain: the whole runs of the blocks it led through by itself
            // (ARMBlockHandlers::linkTail), counted and traced in order as the runner's own,
            // the one under way (or last) made b, its runs joining the turns. Its run under way
            // is not among them. chainDone() gives every whole run's instructions. trail[0] is
            // b as the runner called it, with the turns it made before the call.
            const auto replay = [&]() __attribute__((always_inline)) {
                const unsigned at = c.m_chainAt;
                ARMInstructionBlock *const *const trail = c.m_chainTrail;
                const std::uint32_t *const runs = c.m_chainRuns;
                const std::uint32_t done = c.chainDone();
                base += done;
                remaining -= done;
                turns += runs[0];
                if (at != 0) {
                    // Every block before the one under way has run whole at least once.
                    if constexpr ((Bookkeeping & 1) != 0) {
                        c.m_blockRuns.ran(*b, turns);
                        for (unsigned i = 1; i < at; ++i)
                            c.m_blockRuns.ran(*trail[i], runs[i]);
                    }
                    if constexpr ((Bookkeeping & 2) != 0) {
                        // Of the runs before the one under way only those within the newest
                        // traceDepth instructions of the trail can stay in the trace: the
                        // older ones are not logged. At least one run is logged from here on
                        // (a depth of 0 empties the trace as any run logged does).
                        const std::uint64_t need = traceDepth != 0 ? traceDepth : 1;
                        std::uint64_t covered = std::uint64_t(runs[at]) * trail[at]->length;
                        unsigned from = at;
                        while (from > 1 && covered < need) {
                            --from;
                            covered += std::uint64_t(runs[from]) * trail[from]->length;
                        }
                        if (from == 1 && covered < need)
                            c.traceBlockRun(*b, b->length, traceDepth, turns);
                        for (unsigned i = from; i < at; ++i)
                            c.traceBlockRun(*trail[i], trail[i]->length, traceDepth, runs[i]);
                    }
                    b = trail[at];
                    turns = runs[at];
                }
                c.m_chainAt = 0;
                c.m_chainRuns[0] = 0;
                c.m_chainBudget = 0;
                c.m_chainLeft = 0;
            };
            // The entry of the chain that ended it.
            const auto inChain = [&]() __attribute__((always_inline)) {
                replay();
                c.m_blockBase = base;
                return b->entries + (c.m_cycleCount - base);
            };
            c.m_chainSerial = kDefaultContinue ? 0 : c.m_throughSerial;
            leaveIT(); // no entry of a fast block runs under IT or changes the IT state
            try {
                for (;;) {
                    const ARMPredecodedInstruction *tail = b->entries + b->lead;
                    unsigned length = b->length;
                    // The entries up to the tail as a chain (markFast), where they are one.
                    ARMPredecodedInstruction::Handler chain =
                        b->chained ? ARMBlockHandlers::chainOf(b->entries[0]) : nullptr;
                    for (;;) {
                        if (chain) {
                            // Where one of them faults or ends the block, its access has told
                            // which it is (beforeFullAccess: the count in the turn). A tail
                            // that branches leads into the next block within the budget by
                            // itself (ARMLinkChain).
                            entry = nullptr;
                            c.m_chainTrail[0] = b;
#ifdef DRAVO_CHAIN_KEEPS_FRAMES
                            const unsigned budget = std::min<unsigned>(remaining, std::max(length, 1024u));
#else
                            const unsigned budget = remaining;
#endif
                            c.m_chainLeft = budget - length;
                            c.m_chainBudget = budget;
                            chain(c, *b->entries);
                            if (c.m_chainAt != 0 || c.m_chainRuns[0] != 0) {
                                replay();
                                tail = b->entries + b->lead;
                                length = b->length;
                                chain = ARMBlockHandlers::chainOf(b->entries[0]);
                            }
                            c.m_chainLeft = 0;
                            c.m_chainBudget = 0;
                            c.m_flagsOwedTo = nullptr; // the chain's tail wrote its flags
                            c.m_flagsOwedAt = nullptr;
                            entry = tail;
                            if (c.m_sideExit) [[unlikely]] {
                                // The block under way left at a side exit that passed: its
                                // run up to it counted and traced as one that ends inside
                                // the block, and the run goes on from the exit's target.
                                exitEntry = c.m_sideExit;
                                c.m_sideExit = nullptr;
                                const unsigned count = unsigned(exitEntry - b->entries) + 1;
                                // Whether the block turned a few times before in this visit
                                // (a loop's exit: it saved the ends of those turns).
                                const bool afterTurns = turns >= kSideExitAfterTurns;
                                if (turns != 0)
                                    account();
                                if constexpr ((Bookkeeping & 1) != 0)
                                    c.m_blockRuns.ran(*b, count, c.m_counts, counts);
                                if constexpr ((Bookkeeping & 2) != 0)
                                    c.traceBlockRun(*b, count, traceDepth);
                                base += count;
                                remaining -= count;
                                // Taken often, a side exit costs more than the block's end it
                                // saves: the block is made again without them for a while.
                                if (afterTurns) {
                                    std::uint8_t &loops =
                                        c.m_sideExitsAfterTurns[ARMInstructionBlocks::slotOf(b->address)];
                                    loops += loops < kSideExitsRanLong;
                                }
                                if (base - b->exitsSince > kSideExitSpan) {
                                    b->exitsSince = base;
                                    b->exitsTaken = 0;
                                }
                                if (++b->exitsTaken >= kSideExitsInSpan)
                                    c.forgetSideExits(*b, base);
                                if (c.m_pendingException != 0 || c.m_maybePending || !c.m_running)
                                    [[unlikely]]
                                    goto leave;
                                goto next;
                            }
                        } else {
                            for (entry = b->entries; entry != tail; ++entry)
                                entry->handler(c, *entry);
                            r[ARMRegisters::r15] = b->fallThrough;
                            tail->handler(c, *tail);
                        }
                        base += length;
                        remaining -= length;
                        ++turns;
                        // next's tests, for a fast block (which leaves the IT bits clear; only
                        // a BX or BLX tail to an exception return value pends a return).
                        if ((c.m_pendingException | c.m_pendingReturn) != 0 || c.m_maybePending
                            || !c.m_running) [[unlikely]]
                            goto leave;
                        if ((r[ARMRegisters::r15] & ~1u) != b->address || length > remaining)
                            break;
                        c.m_blockBase = base; // the turn under way's, for beforeFullAccess
                    }
                    account();
                next:
                    // A tail that stores (where it is not a branch, so not in a block that turns
                    // again) may have stored over code: the blocks to chain are those of the
                    // memory's generation now.
                    if (*memoryGeneration != b->generation) [[unlikely]]
                        goto leave;
                    const unsigned address = r[ARMRegisters::r15] & ~1u;
                    ARMInstructionBlock *found =
                        address == b->address ? b : c.m_blocks.find(address, 0, b->generation);
                    if (!found || !found->fast || found->length > remaining) [[unlikely]]
                        goto leave;
                    if constexpr (!kDefaultContinue) {
                        if (found->through != c.m_throughSerial) [[unlikely]] {
                            if (!self->continuesThroughBlock(
                                    address, found->entries[found->length - 1].address))
                                goto leave;
                            found->through = c.m_throughSerial;
                        }
                    }
                    // A block's own start again needs no link (linkTail tests it first); the
                    // links are its tail's, not its side exits'.
                    if (found != b && !exitEntry)
                        (address == b->fallThrough ? b->linkedFall : b->linked) = found;
                    exitEntry = nullptr;
                    b = found;
                    c.m_block = b;
                    c.m_blockBase = base;
                }
            } catch (const ARMBlockEndsAfterEntry &) {
                // As runARMInstructionBlockChain ends a block after such an entry (whose access
                // wrote any flags owed).
                c.m_flagsOwedTo = nullptr;
                c.m_flagsOwedAt = nullptr;
                if (!entry)
                    entry = inChain();
                if (turns != 0)
                    account();
                left = remaining;
                block = b;
                const unsigned count = unsigned(entry - b->entries) + 1;
                ARMEnterBlockEntry(*this, *entry, b->steps[count - 1]);
                ran(count, count, *entry);
                return;
            } catch (...) {
                // And as it leaves a block at a fault.
                c.m_flagsOwedTo = nullptr;
                c.m_flagsOwedAt = nullptr;
                if (!entry)
                    entry = inChain();
                if (turns != 0)
                    account();
                left = remaining;
                block = b;
                const unsigned count = unsigned(entry - b->entries) + 1;
                if (!(b->steps[count - 1] & ARMInstructionBlock::Announce))
                    ARMEnterBlockEntryAtFault(*this, *entry, b->steps[count - 1]);
                ran(count, count - 1, *entry);
                throw;
            }
        leave:
            if (turns != 0)
                account();
            // What enter and ran leave after the last block's last entry (or the side exit
            // that left it).
            const ARMPredecodedInstruction &end = exitEntry ? *exitEntry : b->entries[b->length - 1];
            c.m_thisInstructionAddress = end.address;
            c.m_nextAddress = exitEntry ? end.address + (end.kind == ARMPredecodedInstruction::Thumb32 ? 4 : 2)
                                        : b->fallThrough;
            c.m_instruction = end.opcode;
            c.m_blockBase = base;
            c.m_cycleCount = base;
            left = remaining;
            last = &end;
            block = b;
        }
    } host{{*this, slot, generation, countWindow, left, last}};
    host.traceDepth = traceDepth;
    host.self = owner;
    // After an instruction or a block: 0 to go on; kEndStep where the run ends with the step's
    // end (nothing left, something pending, a stop); kFinished where it ended here because the
    // owner's test after the step says so.
    constexpr int kEndStep = 1, kFinished = 2;
    const auto after = [&]() __attribute__((always_inline)) -> int {
        if (left == 0 || (m_pendingReturn | m_pendingException) != 0 || m_maybePending
            || !m_running) [[unlikely]]
            return kEndStep;
        if (!continues()) [[unlikely]] {
            go = false;
            m_inInstruction = false;
            finish();
            return kFinished;
        }
        // An owner's own test after the step may have changed what the next one looks at.
        if constexpr (!kDefaultContinue) {
            if (m_pendingException != 0 || m_maybePending || !m_running) {
                m_inInstruction = false;
                finish();
                return kFinished;
            }
        }
        return 0;
    };
    // What the run does where the shared loop asks: nothing is due before an instruction (the
    // caller has looked at the deadlines), blocks run outside IT, the step's end after each.
    struct Hooks {
        CM3Simulator &core;
        Host &host;
        CM3Simulator *owner;
        unsigned *slot;
        ARMInstructionBlocks &blocks;
        const std::uint64_t *generation;
        ARMPredecodedInstruction *cache;
        std::uint32_t cacheMask;
        unsigned &left;
        const ARMPredecodedInstruction *&last;
        ARMExecutionCounts::Window &countWindow;
        std::uint32_t traceDepth;
        decltype(after) &afterStep;
        int end = 0; // after's answer where it ended the run
        [[gnu::always_inline]] static bool nothingDue(unsigned) { return true; }
        // A whole block before the deadlines, outside IT: none of its instructions but the
        // last writes r15 or changes the state or the masks, and after each that reaches
        // memory the block ends where the checks after an instruction would end the run.
        [[gnu::always_inline]] static bool blockState(unsigned c, unsigned &state)
        {
            state = 0;
            return !(c & 0x0600FC00u);
        }
        [[gnu::always_inline]] ARMInstructionBlock *make(unsigned address, unsigned,
                                                         std::uint64_t made)
        {
            // The block remade may hold runs, also those of a run with the counts on before
            // this one (they stay pending until something reads the counts).
            if (core.m_blockRuns.pending()) [[unlikely]]
                core.m_blockRuns.flush(core.m_counts);
            return core.makeBlock(address, made);
        }
        [[gnu::always_inline]] bool fits(const ARMInstructionBlock &block, unsigned address) const
        {
            if (block.length > left)
                return false;
            if constexpr (OwnTest) {
                if (block.through == core.m_throughSerial)
                    return true;
                if (!owner->continuesThroughBlock(address, block.entries[block.length - 1].address))
                    return false;
                const_cast<ARMInstructionBlock &>(block).through = core.m_throughSerial;
            }
            return true;
        }
        [[gnu::always_inline]] bool runBlock(ARMInstructionBlock *block)
        {
            core.m_blockBase = core.m_cycleCount;
            host.begin(*block);
            if (block->fast)
                host.runFast(block);
            else
                runARMInstructionBlockChain<false>(host, block);
            end = afterStep();
            return end == 0;
        }
        // Every instruction on this core is Thumb.
        [[gnu::always_inline]] static bool runsFromEntries(unsigned) { return true; }
        [[gnu::always_inline]] bool runEntry(const ARMPredecodedInstruction &entry)
        {
            const unsigned address = entry.address;
            last = &entry;
            core.m_startSaved = false;
            core.m_thisInstructionAddress = address;
            // runConfirmedEntry, with the buffer's refill left to finish.
            const bool wide = entry.kind == ARMPredecodedInstruction::Thumb32;
            const unsigned next = address + (wide ? 4 : 2);
            slot[ARMRegisters::r15] = next;
            core.m_nextAddress = next;
            const unsigned first = wide ? entry.opcode >> 16 : entry.opcode;
            if (mayAccessData(first))
                core.saveInstructionStart();
            core.m_instruction = entry.opcode;
            // The first half opened the instruction (the pass from memory sets
            // m_thumb32Pending while it runs, but no instruction looks at it, and an exception
            // entry clears it).
            // executeOutsideOrInIT over the plain slots (the IT bits lie inside PSRmask).
            core.executeUnderITBits(slot[ARMRegisters::cpsr] & 0x0600FC00u, entry);
            ++core.m_cycleCount;
            if constexpr ((Bookkeeping & 1) != 0)
                countWindow.add(core.m_counts, address + 1);
            if constexpr ((Bookkeeping & 2) != 0)
                core.m_trace.recordLater(address + 1, traceDepth);
            --left;
            end = afterStep();
            return end == 0;
        }
    } hooks{*this, host, owner, slot, m_blocks, generation, cache, m_decodeMask,
            left, last, countWindow, traceDepth, after};
    // Between the instructions of the run nothing looks at it: it stays set throughout.
    m_inInstruction = true;
    m_pendingReturn = 0;
    // What the owner's test said of a block holds for this run, and for the runs after it while
    // the owner says it still holds.
    if constexpr (OwnTest)
        if (!owner->blockTestsStillHold())
            ++m_throughSerial;
    try {
        if (!runBlockLoop<Blocks>(hooks)) [[unlikely]] {
            // An entry that is not confirmed: nothing is left for the step before to do.
            m_inInstruction = false;
            finish();
            return budget - left;
        }
        if (hooks.end == kFinished)
            return budget - left;
        finish();
    } catch (const MemoryError &) {
        finish();
        --left; // the step ends with the fault's entry
        m_fullAccess = false; // also where an announced entry's access faulted
        m_inInstruction = false;
        m_pendingReturn = 0;
        restoreInstructionStart();
        executeException(5);
    } catch (const ExceptionRaised &) {
        finish();
        --left;
        m_fullAccess = false;
        m_pendingReturn = 0;
    }
    endStep();
    if (!continues())
        go = false;
    return budget - left;
}


#define DRAVO_CM3_RUN(B, S, O) \
    template unsigned CM3Simulator::runConfirmed<B, S, O>(CM3Simulator *, unsigned, bool &);
#define DRAVO_CM3_RUNS(S, O) \
    DRAVO_CM3_RUN(0, S, O) DRAVO_CM3_RUN(1, S, O) DRAVO_CM3_RUN(2, S, O) DRAVO_CM3_RUN(3, S, O)
DRAVO_CM3_RUNS(false, false)
DRAVO_CM3_RUNS(false, true)
DRAVO_CM3_RUNS(true, false)
DRAVO_CM3_RUNS(true, true)
#undef DRAVO_CM3_RUNS
#undef DRAVO_CM3_RUN
