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

#include "arm/isa/sim/ARMPredecodedInstruction.h"

#include <cstdint>
#include <memory>

struct ARMInstructionBlock {
    static constexpr unsigned kMaxLength = 32;
    // How an entry runs, as bits: Plain (none of them) runs only its handler. Announce: the
    // step's state before the instruction (r15, the instruction's address) is written before
    // it runs, for a handler that may read it and for the last entry, whose state the block
    // leaves; the other entries' handlers read none of it, and the state is written for them
    // only where the block stops after them or they fault. LeaveIT: the IT state is set to
    // outside IT first. UnderIT: the condition comes from the IT bits. Stores: the entry may
    // write memory, so the code generation is checked after it.
    enum Step : std::uint8_t { Plain = 0, Announce = 1, LeaveIT = 2, UnderIT = 4, Stores = 8 };

    std::uint32_t address = 0xFFFFFFFFu; // of the first instruction
    std::uint32_t length = 0;            // entries, 1..kMaxLength
    std::uint32_t state = 0;             // the status register under the state mask
    std::uint64_t generation = 0;        // the memory's code generation it was made in
    std::uint8_t steps[kMaxLength] = {};
    ARMPredecodedInstruction entries[kMaxLength];
};

class ARMInstructionBlocks
{
public:
    static constexpr unsigned kBlocks = 512;

    // The block that starts at address, whatever it holds (a direct-mapped table).
    ARMInstructionBlock &at(std::uint32_t address)
    {
        if (!m_blocks) [[unlikely]]
            m_blocks = std::make_unique<ARMInstructionBlock[]>(kBlocks);
        return m_blocks[(address >> 1) & (kBlocks - 1)];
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
    template <class Prepare>
    ARMInstructionBlock *make(std::uint32_t address, std::uint32_t state, std::uint64_t generation,
                              const ARMPredecodedInstruction *cache, std::uint32_t cacheMask,
                              Prepare prepare)
    {
        ARMInstructionBlock &block = at(address);
        block.address = 0xFFFFFFFFu;
        unsigned length = 0;
        unsigned underIT = 0; // instructions still under the last IT
        bool leave = true;    // the next entry outside IT sets the IT state
        std::uint32_t at = address;
        while (length < ARMInstructionBlock::kMaxLength) {
            const ARMPredecodedInstruction &entry = cache[(at >> 1) & cacheMask];
            if (entry.address != at || entry.generation != std::uint32_t(generation)
                || entry.kind < ARMPredecodedInstruction::Thumb16)
                break;
            const ARMPredecodedFlow flow = ARMPredecodedFlowOf(entry);
            if (flow == ARMPredecodedFlow::IfThen && underIT)
                break; // IT within IT: the single step decides
            std::uint8_t step = ARMInstructionBlock::Plain;
            if (underIT) {
                step = ARMInstructionBlock::UnderIT;
                --underIT;
                leave = true;
            } else if (leave) {
                step = ARMInstructionBlock::LeaveIT;
                leave = false;
            }
            if (ARMPredecodedMayWriteMemory(entry))
                step |= ARMInstructionBlock::Stores;
            ARMPredecodedInstruction &copy = block.entries[length];
            copy = entry;
            if (!prepare(copy, !(step & ARMInstructionBlock::UnderIT)))
                step |= ARMInstructionBlock::Announce;
            block.steps[length] = step;
            ++length;
            if (flow == ARMPredecodedFlow::Ends)
                break;
            if (flow == ARMPredecodedFlow::IfThen)
                underIT = ARMPredecodedITLength(entry);
            at += entry.kind == ARMPredecodedInstruction::Thumb32 ? 4 : 2;
        }
        if (length == 0)
            return nullptr;
        block.steps[length - 1] |= ARMInstructionBlock::Announce;
        block.address = address;
        block.length = length;
        block.state = state;
        block.generation = generation;
        return &block;
    }

    // Every block forgotten.
    void clear()
    {
        if (m_blocks)
            for (unsigned i = 0; i < kBlocks; ++i)
                m_blocks[i].address = 0xFFFFFFFFu;
    }

private:
    std::unique_ptr<ARMInstructionBlock[]> m_blocks;
};

// Runs block's entries from the first for a simulator that provides, inline:
//   host.enter(entry)     the step's state before the instruction (r15, its address)
//   host.leaveIT()        the IT state outside IT (m_inITBlock false, condition 14)
//   host.executeUnderIT(entry)  the instruction with its condition from the IT bits
//   host.execute(entry)   the instruction outside IT
//   host.record(entry)    what the step does after it (cycle count, counts, trace)
//   host.generation()     the memory's code generation now
//   host.ran(count, last) the instructions run, the last of them (for the step's count and
//                         the state the last instruction leaves), also before a fault goes on
// Returns at the end of the block or after a store that advanced the generation.
template <class Host>
[[gnu::always_inline]] inline void runARMInstructionBlock(Host &host,
                                                         const ARMInstructionBlock &block)
{
    const unsigned length = block.length;
    unsigned i = 0;
    try {
        for (; i < length; ++i) {
            const ARMPredecodedInstruction &entry = block.entries[i];
            const std::uint8_t step = block.steps[i];
            if (step == ARMInstructionBlock::Plain) [[likely]] {
                host.execute(entry);
                host.record(entry);
                continue;
            }
            if (step & ARMInstructionBlock::Announce)
                host.enter(entry);
            if (step & ARMInstructionBlock::UnderIT) {
                host.executeUnderIT(entry);
            } else {
                if (step & ARMInstructionBlock::LeaveIT)
                    host.leaveIT();
                host.execute(entry);
            }
            host.record(entry);
            if ((step & ARMInstructionBlock::Stores) && host.generation() != block.generation)
                [[unlikely]] {
                if (!(step & ARMInstructionBlock::Announce))
                    host.enter(entry);
                host.ran(i + 1, entry);
                return;
            }
        }
    } catch (...) {
        // The faulting instruction counts as run and leaves its step state, as a single step's.
        const ARMPredecodedInstruction &entry = block.entries[i];
        if (!(block.steps[i] & ARMInstructionBlock::Announce))
            host.enter(entry);
        host.ran(i + 1, entry);
        throw;
    }
    host.ran(length, block.entries[length - 1]);
}
