// Straight-line runs of Thumb decode-cache entries, for a simulator that runs confirmed entries
// without fetching them: a block copies the confirmed entries from an address up to the first
// instruction that can change the flow (a write of r15, a change of state, mode or masks, a
// stop), so that it is checked once (its address, the memory's code generation, the status
// bits it was made for) and then runs entry after entry without per-instruction checks.
//
// A block is made only from entries confirmed in the memory's current code generation (see
// ARMDecodeCacheConfirmations): while the generation stays, every entry of the block holds
// what memory holds and its nextUnit what the prefetch read after it gives, so a block runs
// exactly what the per-instruction run from the cache would run. A store that advances the
// generation in mid-block ends the block after the storing instruction.
//
// IT inside a block: the instructions an IT makes conditional are known from its mask, so the
// block records, per entry, whether it runs under IT (its condition taken from the IT bits as
// the per-instruction step takes it) or outside, and where the IT state is to be reset.
#pragma once

#include "arm/isa/sim/ARMExecutionCounts.h"
#include "arm/isa/sim/ARMPredecodedInstruction.h"
#include "arm/isa/ARMRegisters.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

struct ARMInstructionBlock {
    static constexpr unsigned kMaxLength = 32;
    // How an entry runs, as bits (the first entry's IT state is set before the block runs):
    // Plain (none of them) runs only its handler. Announce: the
    // step's state before the instruction (r15, the instruction's address) is written before
    // it runs, for a handler that may read it and for the last entry, whose state the block
    // leaves; the other entries' handlers read none of it, and the state is written for them
    // only where the block stops after them or they fault. LeaveIT: the IT state is set to
    // outside IT first. UnderIT: the condition comes from the IT bits. Stores: the entry may
    // write memory, so the code generation is checked after it. Own0, Own1: the simulator's
    // that made the block, set only on entries that announce; its enter(entry, how) reads them.
    enum Step : std::uint8_t {
        Plain = 0,
        Announce = 1,
        LeaveIT = 2,
        UnderIT = 4,
        Stores = 8,
        Own0 = 16,
        Own1 = 32,
    };

    std::uint32_t address = 0xFFFFFFFFu; // of the first instruction
    std::uint32_t length = 0;            // entries, 1..kMaxLength
    std::uint32_t state = 0;             // the status register under the state mask
    std::uint64_t generation = 0;        // the memory's code generation it was made in
    // For a core whose tails lead from block to block by themselves (ARMBlockHandlers::linkTail):
    // its generation while it is fast with a chain that runs it whole, so that one compare tells
    // a tail that it may be led into; else kNoLink (when it is made, and once it is forgotten or
    // no longer fast). The core that sets fast and chained keeps it.
    static constexpr std::uint64_t kNoLink = ~std::uint64_t(0) - 1;
    std::uint64_t linkGeneration = kNoLink;
    // Whole runs not yet added to the execution counts (ARMBlockRunCounts); 0 when it is made.
    std::uint32_t runs = 0;
    std::uint32_t plain = 0;             // the leading entries that run as Plain (< length)
    // For a core whose runs with bookkeeping run only some blocks as their chains: whether
    // this one's is such (that core sets it as it makes the block).
    bool chainsWithBookkeeping = false;
    // For the simulator that runs it: the run in which it was last found to run whole by an
    // owner's test (0 when it is made).
    std::uint64_t through = 0;
    // For a core with a chain of its own for blocks of one shape (every entry Plain but the
    // last, which only announces): whether the block has that shape (false when it is made;
    // the core sets it), the index of its tail (the entry run last: the last one, or the one
    // before it where that entry's handler also takes the last one's branch) and the address
    // after its last entry.
    bool fast = false;
    std::uint32_t lead = 0;
    std::uint32_t fallThrough = 0;
    // For such a core: the blocks that last ran after this one, one where its tail went on
    // after its last entry (linkedFall), one where it went elsewhere (linked); null when it is
    // made. Its tail may lead into the one for the pc it leaves by itself while that holds the
    // address, the generation and the shape (ARMBlockHandlers::linkTail). Two, so that a
    // conditional branch that goes both ways in turn keeps a link for each.
    ARMInstructionBlock *linked = nullptr;
    ARMInstructionBlock *linkedFall = nullptr;
    // Whether its first entry's chain handler (ARMBlockHandlers::chainOf) runs it whole, up to
    // and with its tail (false when it is made).
    bool chained = false;
    // For such a core: the entry that completes the block's writes of N, Z, C and V where it
    // writes them all before it reads any, with only register operations and loads, stores and
    // divides on a block's handler before (ARMFlagsWrittenAt; kMaxLength where it does not, and
    // when it is made). Only the accesses before it that leave plain memory, and its divides by
    // zero, could see the flags it is entered with
    // (ARMInstructionSetSimulatorWithRegisters::m_flagsOwedTo).
    std::uint8_t flagsAt = kMaxLength;
    // Whether only register operations come before that entry, so that nothing can see the
    // flags the block is entered with (a tail before it need neither write nor owe them).
    bool flagsUnseen = false;
    // Whether no entry reads or writes the flags, all are register operations and the tail is a
    // branch that reads none (B, CBZ, CBNZ): flags owed to the block are still owed at its tail,
    // which passes them on to the block it leads into or writes them as the chain ends there.
    bool flagsPass = false;
    // For such a core: the entries that are conditional branches the block goes on after where
    // they do not pass (its side exits, bit n for entry n; 0 when it is made). A fast block's
    // chain leaves the block at one that passes, the run of the block up to it counted as a
    // run that ends inside the block (ARMBlockHandlers::sideExit). exitsTaken counts those
    // taken since the instruction count exitsSince, so that a block whose side exit is taken
    // often is made again without them.
    std::uint32_t exits = 0;
    // For such a core: the entries under an IT that the block runs without the IT state (bit n
    // for entry n; 0 when it is made): each runs its operation where its condition passes on the
    // flags, and their IT does nothing (the core's IT blocks in fast chains). Only a fast block
    // with a chain holds such entries.
    std::uint32_t folded = 0;
    std::uint32_t exitsSince = 0;
    std::uint32_t exitsTaken = 0;
    std::uint8_t steps[kMaxLength] = {};
    // The indices of the entries that are not Plain, in order (the last entry is always one).
    std::uint8_t special[kMaxLength] = {};
    // For an entry under IT: its condition, and the IT bits of the status register after it
    // (as the step leaves them: the IT state advanced, or 0 after the last).
    std::uint8_t conditions[kMaxLength] = {};
    std::uint32_t itBits[kMaxLength] = {};
    ARMPredecodedInstruction entries[kMaxLength];
};

// Thrown by a handler of a block's entry that has completed and ends the block after itself
// (runARMInstructionBlockChain).
struct ARMBlockEndsAfterEntry {};

class ARMInstructionBlocks
{
public:
    static constexpr unsigned kBlocks = 512;

    // The table slot of the block that starts at address.
    static unsigned slotOf(std::uint32_t address) { return (address >> 1) & (kBlocks - 1); }
    // The block that starts at address, whatever it holds (a direct-mapped table whose blocks
    // are allocated as they are first made, so that a short run pays for the few it uses).
    ARMInstructionBlock &at(std::uint32_t address) { return inSlot(slotOf(address)); }
    ARMInstructionBlock &inSlot(unsigned slot)
    {
        std::unique_ptr<ARMInstructionBlock> &block = m_blocks[slot];
        if (!block) [[unlikely]]
            block = std::make_unique<ARMInstructionBlock>();
        return *block;
    }

    // The block made at address for the status bits state in generation, or null.
    [[gnu::always_inline]] ARMInstructionBlock *find(std::uint32_t address, std::uint32_t state,
                                                     std::uint64_t generation)
    {
        ARMInstructionBlock *block = m_blocks[(address >> 1) & (kBlocks - 1)].get();
        if (!block || block->address != address || block->generation != generation
            || block->state != state) [[unlikely]]
            return nullptr;
        return block;
    }

    // Makes the block at address in the table from the decode cache's entries confirmed in
    // generation (its low half in the entries), for the status bits state: the run of entries
    // that follow one another from address up to the first that ends a block, the first not
    // confirmed, or kMaxLength. Returns null where the entry at address is not confirmed.
    // prepare(copy, outsideIT) may replace a copied entry's handler by one for the block's
    // context (ARMSpecialiseForBlock); outsideIT tells whether the entry runs outside IT.
    // prepare(copy, outsideIT) may replace a copied entry's handler by one for the block's
    // context (ARMSpecialiseForBlock, whose handlers read no step state); it returns whether the
    // copy's handler is such a one. outsideIT tells whether the entry runs outside IT.
    // withIT: the status register keeps the IT bits (else an IT ends the block). checked(entry)
    // tells which entries are marked Stores, to be checked after they run (by default those
    // that may write memory; a core whose loads can also have effects a run must see marks more).
    // goesOn(copy) tells, of a prepared entry outside IT that would end the block, whether the
    // block goes on after it (a side exit, recorded in exits; by default none does).
    struct NoSideExits {
        bool operator()(const ARMPredecodedInstruction &) const { return false; }
    };
    template <class Prepare, class Checked = bool (*)(const ARMPredecodedInstruction &),
              class GoesOn = NoSideExits>
    ARMInstructionBlock *make(std::uint32_t address, std::uint32_t state, std::uint64_t generation,
                              const ARMPredecodedInstruction *cache, std::uint32_t cacheMask,
                              bool withIT, Prepare prepare,
                              Checked checked = &ARMPredecodedMayWriteMemory,
                              GoesOn goesOn = NoSideExits())
    {
        ARMInstructionBlock &block = at(address);
        block.address = 0xFFFFFFFFu;
        block.runs = 0; // ARMBlockRunCounts::flush comes first where runs are counted
        block.through = 0;
        block.fast = false;
        block.linkGeneration = ARMInstructionBlock::kNoLink;
        block.linked = nullptr;
        block.linkedFall = nullptr;
        block.chained = false;
        block.flagsAt = ARMInstructionBlock::kMaxLength;
        block.flagsUnseen = false;
        block.flagsPass = false;
        block.exits = 0;
        block.folded = 0;
        block.exitsTaken = 0;
        unsigned length = 0;
        unsigned underIT = 0; // instructions still under the last IT
        unsigned it = 0;      // the IT state (ITSTATE[7:0]) they run in
        bool leave = false;   // the next entry outside IT sets the IT state (the runner sets
                              // it before the first)
        std::uint32_t at = address;
        while (length < ARMInstructionBlock::kMaxLength) {
            const ARMPredecodedInstruction &entry = cache[(at >> 1) & cacheMask];
            if (entry.address != at || entry.generation != std::uint32_t(generation)
                || entry.kind < ARMPredecodedInstruction::Thumb16)
                break;
            ARMPredecodedFlow flow = ARMPredecodedFlowOf(entry);
            if (flow == ARMPredecodedFlow::IfThen && !withIT)
                flow = ARMPredecodedFlow::Ends;
            if (flow == ARMPredecodedFlow::IfThen && underIT)
                break; // IT within IT: the single step decides
            std::uint8_t step = ARMInstructionBlock::Plain;
            if (underIT) {
                step = ARMInstructionBlock::UnderIT;
                --underIT;
                leave = true;
                // What the step's nextConditionFromIT takes and leaves.
                block.conditions[length] = std::uint8_t(it >> 4);
                it = (it & 0xF) == 0x8 ? 0 : (it & 0xE0) | ((it << 1) & 0x1F);
                block.itBits[length] = (it & 0xFC) << 8 | (it & 3) << 25;
            } else if (leave) {
                step = ARMInstructionBlock::LeaveIT;
                leave = false;
            }
            if (checked(entry))
                step |= ARMInstructionBlock::Stores;
            ARMPredecodedInstruction &copy = block.entries[length];
            copy = entry;
            if (!prepare(copy, !(step & ARMInstructionBlock::UnderIT)))
                step |= ARMInstructionBlock::Announce;
            block.steps[length] = step;
            ++length;
            if (flow == ARMPredecodedFlow::Ends) {
                if ((step & (ARMInstructionBlock::UnderIT | ARMInstructionBlock::LeaveIT))
                    || !goesOn(copy))
                    break;
                block.exits |= 1u << (length - 1);
            }
            if (flow == ARMPredecodedFlow::IfThen) {
                underIT = ARMPredecodedITLength(entry);
                it = ARMPredecodedITState(entry);
            }
            at += entry.kind == ARMPredecodedInstruction::Thumb32 ? 4 : 2;
        }
        if (length == 0)
            return nullptr;
        // A side exit that came last (the block could not go on after it) is its tail.
        block.exits &= ~(1u << (length - 1));
        // Leaving after the last entry is the block's end: it needs no look after it.
        block.steps[length - 1] =
            (block.steps[length - 1] & ~ARMInstructionBlock::Stores) | ARMInstructionBlock::Announce;
        block.length = length;
        index(block);
        block.address = address;
        block.state = state;
        block.generation = generation;
        return &block;
    }

    // The block's plain and special from its steps, again after a change of its steps.
    static void index(ARMInstructionBlock &block)
    {
        block.plain = 0;
        while (block.steps[block.plain] == ARMInstructionBlock::Plain)
            ++block.plain;
        for (unsigned i = 0, k = 0; i < block.length; ++i)
            if (block.steps[i] != ARMInstructionBlock::Plain)
                block.special[k++] = std::uint8_t(i);
    }

    // The block in slot, null where none was ever made there.
    ARMInstructionBlock *existing(unsigned slot) const { return m_blocks[slot].get(); }

    // Every block forgotten.
    void clear()
    {
        for (std::unique_ptr<ARMInstructionBlock> &block : m_blocks)
            if (block)
                block->address = 0xFFFFFFFFu;
    }

private:
    std::unique_ptr<ARMInstructionBlock> m_blocks[kBlocks];
};

// Execution counts of whole block runs for a run loop with counts on: a whole run of a block
// adds one to the block's runs, and flush adds the runs to the count of each of its entries, so
// that a loop of blocks pays one increment per run instead of one per instruction. What a run
// that ends inside the block (a store into watched code, a fault) completed is counted entry by
// entry at once. Flush before the counts are read (or leave that to the counts, as their
// Deferred) and before a counted block is remade (ARMInstructionBlocks::make; a block that is
// only forgotten keeps its entries until then).
class ARMBlockRunCounts final : public ARMExecutionCounts::Deferred
{
public:
    // For a core that leaves the runs pending until the counts are read (setDeferred).
    void addTo(ARMExecutionCounts &counts) override
    {
        if (pending())
            flush(counts);
    }
    void drop() override
    {
        for (ARMInstructionBlock *block : m_pending)
            block->runs = 0;
        m_pending.clear();
        if (std::exchange(m_tableRuns, false))
            for (unsigned slot = 0; slot < ARMInstructionBlocks::kBlocks; ++slot)
                if (ARMInstructionBlock *block = m_table->existing(slot))
                    block->runs = 0;
    }
    // For a core that adds many runs at once: runs of the blocks of table may be added
    // unlisted (ranUnlisted, then unlistedRuns), and are found in the table when flushed.
    void findUnlistedIn(const ARMInstructionBlocks *table) { m_table = table; }
    [[gnu::always_inline]] static void ranUnlisted(ARMInstructionBlock &block, std::uint32_t times)
    {
        block.runs += times;
    }
    void unlistedRuns() { m_tableRuns = true; }
    [[gnu::always_inline]] void ran(ARMInstructionBlock &block)
    {
        if (block.runs++ == 0) [[unlikely]]
            m_pending.push_back(&block);
    }
    // times whole runs of the block (times > 0).
    [[gnu::always_inline]] void ran(ARMInstructionBlock &block, std::uint32_t times)
    {
        if (block.runs == 0) [[unlikely]]
            m_pending.push_back(&block);
        block.runs += times;
    }
    // The entries a run of the block completed: the whole block once, or those before its end
    // each at once, through the run loop's window on the counts.
    [[gnu::always_inline]] void ran(ARMInstructionBlock &block, unsigned completed,
                                    ARMExecutionCounts &counts, ARMExecutionCounts::Window &window)
    {
        if (completed == block.length) [[likely]] {
            ran(block);
        } else {
            for (unsigned i = 0; i < completed; ++i)
                window.add(counts, block.entries[i].address + 1);
        }
    }
    bool pending() const { return !m_pending.empty() || m_tableRuns; }
    // The runs listed, and the unlisted ones of the block in one slot of the table only: what
    // must reach the counts before that block is made anew (the others stay as they are).
    void flushBefore(ARMExecutionCounts &counts, ARMInstructionBlock &remade)
    {
        if (!m_pending.empty()) {
            const bool table = std::exchange(m_tableRuns, false);
            flush(counts);
            m_tableRuns = table;
        }
        if (m_tableRuns)
            flush(counts, remade);
    }
    // Flushes the runs into the counts on its way out of a scope.
    struct FlushOnExit {
        ARMBlockRunCounts &runs;
        ARMExecutionCounts &counts;
        ~FlushOnExit()
        {
            if (runs.pending())
                runs.flush(counts);
        }
    };
    // Thumb entries are counted at their address + 1, ARM entries at their address.
    void flush(ARMExecutionCounts &counts)
    {
        ARMExecutionCounts::Window window;
        if (!m_pending.empty())
            window.hold(counts, m_pending.front()->entries[0].address + 1);
        for (ARMInstructionBlock *block : m_pending)
            add(counts, window, *block);
        m_pending.clear();
        if (std::exchange(m_tableRuns, false)) {
            for (unsigned slot = 0; slot < ARMInstructionBlocks::kBlocks; ++slot) {
                ARMInstructionBlock *const block = m_table->existing(slot);
                if (block && block->runs != 0) {
                    if (!window.page)
                        window.hold(counts, block->entries[0].address + 1);
                    add(counts, window, *block);
                }
            }
        }
    }
    // One block's runs only, before that block is remade: it stays pending, with none.
    void flush(ARMExecutionCounts &counts, ARMInstructionBlock &block)
    {
        if (block.runs == 0)
            return;
        // (The window holds no page before its first hold: a key in the first page would
        // otherwise be added through none.)
        ARMExecutionCounts::Window window;
        window.hold(counts, block.entries[0].address + 1);
        add(counts, window, block);
    }

private:
    static void add(ARMExecutionCounts &counts, ARMExecutionCounts::Window &window,
                    ARMInstructionBlock &block)
    {
        if (block.runs == 0)
            return;
        // ARM entries are counted at their address, Thumb entries at their address + 1.
        for (unsigned i = 0; i < block.length; ++i)
            window.add(counts, block.entries[i].address + (block.entries[i].kind != ARMPredecodedInstruction::ARMOpcode),
                       block.runs);
        block.runs = 0;
    }

    std::vector<ARMInstructionBlock *> m_pending; // the blocks whose runs were not 0
    const ARMInstructionBlocks *m_table = nullptr; // (findUnlistedIn)
    bool m_tableRuns = false; // runs were added unlisted since the last flush
};

// What a core simulator's block host (runARMInstructionBlockChain's protocol) holds and does
// the same way in every core: the core over a plain register file, the memory's code
// generation, the run loop's window on the counts, its budget and the last entry run; the IT
// state, the handlers, the code generation. Each core adds enter, ran and next (and any
// optional calls).
template <class Core> struct ARMCoreBlockHost {
    Core &core;
    unsigned *slot;
    const std::uint64_t *generationNow;
    ARMExecutionCounts::Window &counts;
    unsigned &left;
    const ARMPredecodedInstruction *&last;
    [[gnu::always_inline]] void leaveIT()
    {
        core.m_inITBlock = false;
        core.m_condition = 14;
    }
    [[gnu::always_inline]] void execute(const ARMPredecodedInstruction &entry)
    {
        entry.handler(core, entry);
    }
    // nextConditionFromIT, with what it reads and leaves known from the block.
    [[gnu::always_inline]] void executeUnderIT(const ARMPredecodedInstruction &entry,
                                               unsigned condition, std::uint32_t itBits)
    {
        core.executeUnderKnownIT(slot, Core::kPSRMask, entry, condition, itBits);
    }
    [[gnu::always_inline]] void record(const ARMPredecodedInstruction &) {}
    [[gnu::always_inline]] std::uint64_t generation() const { return *generationNow; }
    [[gnu::always_inline]] const std::uint64_t *generationPointer() const { return generationNow; }
};

// The register slots of a plain register file (ARMRegisters' layout) that block handlers use in
// mode: r15 and the FIQ bank's r8-r12 have none; classic r13 and r14 are the mode's bank; on
// Cortex-M a write of r13 keeps the active stack pointer's own slot in step, so it takes the
// general handler. Only the Cortex-M register model goes with a system control space.
inline ARMBlockContext ARMBlockContextFor(unsigned mode, bool classic, std::uint32_t psrMask)
{
    ARMBlockContext context{};
    for (unsigned n = 0; n < 16; ++n) {
        std::uint8_t slot = std::uint8_t(n);
        if (n == 15 || (classic && n >= 8 && n < 13 && mode == ARMRegisters::FIQ))
            slot = ARMBlockContext::kNone;
        context.readSlot[n] = context.writeSlot[n] = slot;
    }
    if (classic) {
        // r13 and r14 of the mode's bank (User, System and other values the user bank).
        unsigned bank = 13;
        switch (mode) {
        case ARMRegisters::FIQ: bank = ARMRegisters::r13_fiq; break;
        case ARMRegisters::IRQ: bank = ARMRegisters::r13_irq; break;
        case ARMRegisters::Supervisor: bank = ARMRegisters::r13_svc; break;
        case ARMRegisters::Abort: bank = ARMRegisters::r13_abt; break;
        case ARMRegisters::Undefined: bank = ARMRegisters::r13_und; break;
        default: break;
        }
        for (unsigned n : {13u, 14u})
            context.readSlot[n] = context.writeSlot[n] = std::uint8_t(bank + n - 13);
    } else {
        context.writeSlot[13] = ARMBlockContext::kNone;
    }
    context.psrMask = psrMask;
    context.cortexM = !classic;
    context.systemSpace = !classic;
    return context;
}

// The step state of an entry: host.enter(entry, how) where the host takes the entry's step,
// else host.enter(entry).
template <class Host>
[[gnu::always_inline]] inline void ARMEnterBlockEntry(Host &host,
                                                     const ARMPredecodedInstruction &entry,
                                                     std::uint8_t how)
{
    if constexpr (requires { host.enter(entry, how); })
        host.enter(entry, how);
    else
        host.enter(entry);
}

// The step state of an entry not announced that faulted: host.enterAtFault (with the step
// where it takes one) where the host has it, else ARMEnterBlockEntry.
template <class Host>
[[gnu::always_inline]] inline void ARMEnterBlockEntryAtFault(Host &host,
                                                            const ARMPredecodedInstruction &entry,
                                                            std::uint8_t how)
{
    if constexpr (requires { host.enterAtFault(entry, how); })
        host.enterAtFault(entry, how);
    else if constexpr (requires { host.enterAtFault(entry); })
        host.enterAtFault(entry);
    else
        ARMEnterBlockEntry(host, entry, how);
}

// An entry of a block whose step is not Plain: announced where the step says, then run under
// IT or outside it, then recorded.
template <bool Record, class Host>
[[gnu::always_inline]] inline void ARMRunBlockEntry(Host &host, const ARMInstructionBlock &block,
                                                    const ARMPredecodedInstruction &entry,
                                                    std::uint8_t how)
{
    if (how & ARMInstructionBlock::Announce)
        ARMEnterBlockEntry(host, entry, how);
    if (how & ARMInstructionBlock::UnderIT) {
        const unsigned i = unsigned(&entry - block.entries);
        host.executeUnderIT(entry, block.conditions[i], block.itBits[i]);
    } else {
        if (how & ARMInstructionBlock::LeaveIT)
            host.leaveIT();
        host.execute(entry);
    }
    if constexpr (Record)
        host.record(entry);
}

// Runs block's entries from the first, and after each block that ran to its end the block
// host.next(block) gives to run from the state it left (or null, where the caller's loop
// decides: no block made for that address and state, the budget, a stop), so that one block
// leads into the next without a return to the caller between them. For a simulator that
// provides, inline:
//   host.enter(entry)     the step's state before the instruction (r15, its address); or
//                         host.enter(entry, how), given the entry's step
//   host.leaveIT()        the IT state outside IT (m_inITBlock false, condition 14)
//   host.executeUnderIT(entry, condition, itBits)  the instruction under IT, with the
//                         condition the IT bits give it and the IT bits it leaves
//   host.execute(entry)   the instruction outside IT
//   host.record(entry)    what the step records after it (counts, trace), if anything
//   host.generationPointer()  where the memory keeps its code generation
//   host.leaveAfterStore() (optional) true where the block is to end after a Stores entry
//   host.leaveAfterUnannouncedStore(block) (optional) the whole test after a Stores entry
//                         that was not announced
//   host.enterAtFault(entry) (optional) instead of enter for an entry not announced that
//                         faulted (a host whose handlers announce themselves before they can);
//                         or host.enterAtFault(entry, how)
//   host.ran(count, completed, last)  the instructions run in the block (the step's
//                         instruction count), those completed (the cycle count; one less where
//                         the last faulted) and the last of them (the state it leaves), also
//                         before a fault goes on
//   host.next(block)      the block to run next, or null
// A handler may also end the block after its own entry, once that has completed, by throwing
// ARMBlockEndsAfterEntry (a Plain entry whose access left something the run must look at):
// the block then ends there as after a Stores entry that leaves.
// Out of line, so that the loop keeps its few values in registers. Returns at the end of the
// last block run or after a store that advanced the generation (or after which the host
// leaves).
template <bool Record, class Host>
[[gnu::noinline]] void runARMInstructionBlockChain(Host &host, const ARMInstructionBlock *block)
{
    const std::uint64_t *const generation = host.generationPointer();
    // Whether the block under way ends after a Stores entry, announced or not: the code
    // generation moved on, or the host, where it has leaveAfterStore, has something to do before
    // the next instruction; after one not announced, leaveAfterUnannouncedStore decides where
    // the host tells the two apart (a handler whose accesses all reached plain memory inline
    // leaves nothing to look at).
    const auto leaves = [&](bool announced) __attribute__((always_inline)) {
        if constexpr (requires { host.leaveAfterUnannouncedStore(*block); }) {
            if (!announced)
                return host.leaveAfterUnannouncedStore(*block);
        }
        if constexpr (requires { host.leaveAfterStore(); })
            return *generation != block->generation || host.leaveAfterStore();
        else
            return *generation != block->generation;
    };
    do {
        const ARMPredecodedInstruction *entry = block->entries;
        const std::uint8_t *special = block->special;
        host.leaveIT();
        try {
            for (;;) {
                // The Plain entries up to the next that is not, without a look at their steps.
                const unsigned i = *special++;
                for (const ARMPredecodedInstruction *const stop = block->entries + i; entry != stop;
                     ++entry) {
                    host.execute(*entry);
                    if constexpr (Record)
                        host.record(*entry);
                }
                const std::uint8_t how = block->steps[i];
                if (how == ARMInstructionBlock::Stores) { // never the last: that one announces
                    host.execute(*entry);
                    if constexpr (Record)
                        host.record(*entry);
                    if (leaves(false)) [[unlikely]] {
                        ARMEnterBlockEntry(host, *entry, how);
                        host.ran(i + 1, i + 1, *entry);
                        return;
                    }
                    ++entry;
                    continue;
                }
                ARMRunBlockEntry<Record>(host, *block, *entry, how);
                if ((how & ARMInstructionBlock::Stores)
                    && leaves((how & ARMInstructionBlock::Announce) != 0)) [[unlikely]] {
                    if (!(how & ARMInstructionBlock::Announce))
                        ARMEnterBlockEntry(host, *entry, how);
                    host.ran(i + 1, i + 1, *entry);
                    return;
                }
                if (i + 1 == block->length)
                    break;
                ++entry;
            }
        } catch (const ARMBlockEndsAfterEntry &) {
            const unsigned count = unsigned(entry - block->entries) + 1;
            ARMEnterBlockEntry(host, *entry, block->steps[count - 1]);
            host.ran(count, count, *entry);
            return;
        } catch (...) {
            const unsigned count = unsigned(entry - block->entries) + 1;
            if (!(block->steps[count - 1] & ARMInstructionBlock::Announce))
                ARMEnterBlockEntryAtFault(host, *entry, block->steps[count - 1]);
            host.ran(count, count - 1, *entry);
            throw;
        }
        host.ran(block->length, block->length, *entry);
        // The block ran to its end: no store changed its code generation.
    } while ((block = host.next(*block)) != nullptr);
}
