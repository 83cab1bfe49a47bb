// One entry of the simulator's decode cache: an instruction decoded once into the handler that
// executes it and the fields the decoder cut out, so that executing it again needs neither the
// classification nor the decoder's dispatch.
#pragma once

#include "arm/architecture/ARMArchitecture.h"

#include <cstdint>

class ARMInstructionSetSimulatorWithRegisters;

struct ARMPredecodedInstruction {
    using Handler = void (*)(ARMInstructionSetSimulatorWithRegisters &,
                             const ARMPredecodedInstruction &);
    enum Kind : std::uint8_t { None = 0, ARMOpcode = 1, Thumb16 = 2, Thumb32 = 3 };

    // The entry holds the instruction of this kind and opcode at this address (a 32-bit Thumb
    // opcode is first halfword << 16 | second halfword).
    bool holds(std::uint32_t at, std::uint32_t op, Kind k) const
    {
        return address == at && opcode == op && kind == k;
    }

    std::uint32_t address = 0xFFFFFFFFu;
    std::uint32_t opcode = 0;
    Handler handler = nullptr;
    Kind kind = None;
    // For a simulator that runs from its cache without fetching (ARMProgramSimulator): the
    // halfword after the instruction, as memory held it when the entry was confirmed.
    std::uint16_t nextUnit = 0;
    // The callback's arguments in order (booleans as 0/1, signed offsets as their bits), or the
    // fields a specialised handler chose to keep.
    std::uint32_t args[10] = {};
    // The low half of the memory's code generation in which the entry was confirmed to hold what
    // memory holds, its bytes and nextUnit watched; 0 for none (ARMPredecode sets 0).
    std::uint32_t generation = 0;
};
static_assert(sizeof(ARMPredecodedInstruction) == 64, "one entry a cache line");

// Decodes opcode as an instruction of this kind for the architecture into entry's handler and
// arguments; address, opcode and kind are the caller's to set.
void ARMPredecode(ARM::ARMInstructionSetArchitecture architecture, ARM::ARMCoreType coreType,
                  ARMPredecodedInstruction::Kind kind, std::uint32_t opcode,
                  ARMPredecodedInstruction &entry);
