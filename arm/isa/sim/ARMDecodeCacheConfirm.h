// Confirmation of Thumb decode-cache entries against the RAM model that holds the code, for the
// simulators that run confirmed entries without fetching them. A confirmed entry holds what
// memory holds at its address in the memory's current code generation, with its bytes and the
// halfword after them (its nextUnit) watched: no write reaches them without advancing the
// generation, so an entry whose generation is the memory's low half is still what a fetch would
// read, and nextUnit what the prefetch read after it would give.
#pragma once

#include "arm/isa/sim/ARMPredecodedInstruction.h"
#include "arm/isa/sim/ARMSimulatorRAM.h"

#include <cstdint>

class ARMDecodeCacheConfirmations
{
public:
    // Forgets every confirmation in the cache (entries 0..mask).
    static void forget(ARMPredecodedInstruction *cache, std::uint32_t mask)
    {
        if (cache)
            for (std::uint32_t i = 0; i <= mask; ++i)
                cache[i].generation = 0;
    }

    // Before a run from the cache over ram: confirmations made over other memory are forgotten.
    void useMemory(const ARMSimulatorRAM *ram, ARMPredecodedInstruction *cache, std::uint32_t mask)
    {
        if (ram != m_ram) [[unlikely]] {
            forget(cache, mask);
            m_ram = ram;
        }
    }

    // Confirms a Thumb16 or Thumb32 entry of the cache in ram's code generation now. Not where
    // memory holds something else (a store after the prefetch read the unit), where refuse(unit)
    // is true for one of its halfwords (a unit the caller's step must see, such as a breakpoint
    // pattern), nor in a generation whose low half is 0 (no generation). A new high half of
    // the generation forgets every earlier confirmation first: the low halves repeat.
    template <class Refuse>
    bool confirm(ARMSimulatorRAM &ram, ARMPredecodedInstruction *cache, std::uint32_t mask,
                 ARMPredecodedInstruction &entry, Refuse refuse)
    {
        const std::uint64_t generation = ram.codeGeneration();
        if (std::uint32_t(generation >> 32) != m_epoch) {
            forget(cache, mask);
            m_epoch = std::uint32_t(generation >> 32);
        }
        if (std::uint32_t(generation) == 0)
            return false;
        const std::uint32_t address = entry.address;
        const unsigned size = entry.kind == ARMPredecodedInstruction::Thumb32 ? 4 : 2;
        const ARMSimulatorRAM::PageTable pages = ram.pageTable();
        // Over a view of memory held elsewhere a null page is memory the view does not hold
        // (the fetch read it elsewhere): nothing there, nor a nextUnit there, is confirmed.
        // Over the RAM model itself such a page has never been written.
        if (!pages[address >> ARMSimulatorRAM::kPageBits] || !pages[(address + size) >> ARMSimulatorRAM::kPageBits])
            return false;
        std::uint32_t opcode = ARMSimulatorRAM::readAlignedHalfword(pages, address);
        if (size == 4)
            opcode = opcode << 16 | ARMSimulatorRAM::readAlignedHalfword(pages, address + 2);
        if (opcode != entry.opcode)
            return false;
        if (refuse(opcode & 0xFFFF) || (size == 4 && refuse(opcode >> 16)))
            return false;
        ram.watch(address, size + 2);
        entry.nextUnit = std::uint16_t(ARMSimulatorRAM::readAlignedHalfword(pages, address + size));
        entry.generation = std::uint32_t(generation);
        return true;
    }

    // Confirms an ARM entry (a word at an aligned address) the same way, watching its word and
    // the word after it, which nextWord receives: what the prefetch read after it gives while
    // the generation stays.
    template <class Refuse>
    bool confirmARM(ARMSimulatorRAM &ram, ARMPredecodedInstruction *cache, std::uint32_t mask,
                    ARMPredecodedInstruction &entry, Refuse refuse, std::uint32_t &nextWord)
    {
        const std::uint64_t generation = ram.codeGeneration();
        if (std::uint32_t(generation >> 32) != m_epoch) {
            forget(cache, mask);
            m_epoch = std::uint32_t(generation >> 32);
        }
        const std::uint32_t address = entry.address;
        if (std::uint32_t(generation) == 0 || (address & 3) || entry.kind != ARMPredecodedInstruction::ARMOpcode
            || address > 0xFFFFFFF8u)
            return false;
        const ARMSimulatorRAM::PageTable pages = ram.pageTable();
        if (!pages[address >> ARMSimulatorRAM::kPageBits] || !pages[(address + 4) >> ARMSimulatorRAM::kPageBits])
            return false;
        const std::uint32_t opcode = ram.read(address, 4);
        if (opcode != entry.opcode || refuse(opcode))
            return false;
        ram.watch(address, 8);
        nextWord = ram.read(address + 4, 4);
        entry.generation = std::uint32_t(generation);
        return true;
    }

private:
    std::uint32_t m_epoch = 0;                // the generation's high half of the confirmations
    const ARMSimulatorRAM *m_ram = nullptr; // the memory they were made over
};
