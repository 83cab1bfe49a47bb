// The one run loop of confirmed decode cache entries and blocks that the classic core (in ARM
// and in Thumb state), the Cortex-M core and the program simulator share; what differs between
// them comes from a hooks class. Internal to the simulators.
#pragma once

#include "arm/isa/ARMRegisters.h"
#include "arm/isa/sim/ARMInstructionBlocks.h"
#include "arm/isa/sim/ARMPredecodedInstruction.h"

#include <cstdint>

namespace simdetail {

// Hooks: slot, generation (the memory's code generation), blocks, cache and cacheMask (the
// decode cache), and
//   bool nothingDue(unsigned cpsr)   nothing is to happen before the next instruction;
//   bool blockState(unsigned cpsr, unsigned &state)
//                                    a block may run here, made for state;
//   ARMInstructionBlock *make(unsigned address, unsigned state, std::uint64_t generation)
//                                    the block made for it where one can be (else null);
//   bool fits(const ARMInstructionBlock &, unsigned address)
//                                    the block may run whole (the budget, the owner);
//   bool runsFromEntries(unsigned cpsr)
//                                    an instruction may run from its confirmed entry;
//   bool runBlock(ARMInstructionBlock *), bool runEntry(const ARMPredecodedInstruction &)
//                                    run it; false ends the run. Hooks with the enumerator
//                                    kKnowsNothingDueAfter answer an int from runBlock: 0 ends
//                                    the run, 1 goes on, kNothingDueAfter goes on to the next
//                                    block without asking nothingDue (the block ran whole and
//                                    none of its instructions could change what it looks at).
// Returns true where runBlock or runEntry ended the run, false where it ended before an
// instruction: something due, an entry that is not confirmed.
constexpr int kNothingDueAfter = 2;

template <bool Blocks, class Hooks> [[gnu::always_inline]] inline bool runBlockLoop(Hooks &hooks)
{
    unsigned *const slot = hooks.slot;
    [[maybe_unused]] bool nothingDue = false; // known after the block that ran last
    for (;;) {
        const unsigned c = slot[ARMRegisters::cpsr];
        const unsigned address = slot[ARMRegisters::r15] & ~1u;
        if constexpr (requires { Hooks::kKnowsNothingDueAfter; }) {
            if (!nothingDue && !hooks.nothingDue(c)) [[unlikely]]
                return false;
            nothingDue = false;
        } else {
            if (!hooks.nothingDue(c)) [[unlikely]]
                return false;
        }
        const std::uint64_t generation = *hooks.generation;
        if constexpr (Blocks) {
            // A block made in the memory's generation holds confirmed entries, whatever the
            // decode cache holds now.
            unsigned state;
            if (hooks.blockState(c, state)) [[likely]] {
                ARMInstructionBlock *block = hooks.blocks.find(address, state, generation);
                if (!block) [[unlikely]]
                    block = hooks.make(address, state, generation);
                if (block && hooks.fits(*block, address)) [[likely]] {
                    if constexpr (requires { Hooks::kKnowsNothingDueAfter; }) {
                        const int goesOn = hooks.runBlock(block);
                        if (!goesOn) [[unlikely]]
                            return true;
                        nothingDue = goesOn == kNothingDueAfter;
                    } else {
                        if (!hooks.runBlock(block)) [[unlikely]]
                            return true;
                    }
                    continue;
                }
            }
        }
        // One instruction from its entry, where the entry is confirmed.
        const ARMPredecodedInstruction &entry = hooks.cache[(address >> 1) & hooks.cacheMask];
        if (!hooks.runsFromEntries(c) || entry.address != address
            || entry.generation != std::uint32_t(generation)) [[unlikely]]
            return false;
        if (!hooks.runEntry(entry)) [[unlikely]]
            return true;
    }
}

} // namespace simdetail
