/*
 * Swaps an instruction in target memory for a breakpoint instruction and back, keeping the
 * original in the object meanwhile. Read-write memory is written at once, while writes to
 * read-only memory join one list shared by all these breakpoints. A new breakpoint searches that
 * list first, so removing and re-adding one before the list is written costs no flash write.
 */
#include "arm/target/ARMSoftwareBreakpoint.h"

#include "arm/target/ARMDebugInterface.h"
#include "arm/target/ARMHardwareTargetInterface.h"
#include "arm/target/DebuggerBreakpointFailure.h"

PatchReadOnlyWords &patchReadOnlyWords()
{
    // Built on the first call, so it is usable whatever the order of static initialisation.
    static PatchReadOnlyWords list;
    return list;
}

void clearPatchReadOnlyWords() { patchReadOnlyWords().clear(); }

ARMSoftwareBreakpoint::ARMSoftwareBreakpoint(ARMDebugInterface *di, unsigned address, unsigned size,
                                             unsigned dataValue, unsigned dataMask, int count, unsigned flags)
    : ARMRangedBreakpoint(address, size, dataValue, dataMask, count, flags), debugInterface(di)
{
    // Sizes 0 and 1 both pass; the bytes replaced depend on the ARM flag, 4 with it and 2 without.
    if (size > 1)
        throw DebuggerBreakpointFailure("Cannot set ranged software breakpoint");
    inReadOnlyMemory = di->owner()->inReadOnlyMemoryRange(address, instructionSize());
    if (!inReadOnlyMemory)
        return;
    PatchReadOnlyWords &pending = patchReadOnlyWords();
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (it->address == address) {
            // The flash still holds a breakpoint whose removal is not written yet.
            savedInstruction = it->value;
            patched = true;
            // Erasing invalidates the iterator, so the loop must end here.
            pending.erase(it);
            break;
        }
    }
}

// Restores nothing in the target: clear must run first, while the saved instruction still exists.
ARMSoftwareBreakpoint::~ARMSoftwareBreakpoint() = default;

void ARMSoftwareBreakpoint::patch()
{
    // A second pass would read back the breakpoint instruction and save it as the original.
    if (patched)
        return;
    savedInstruction = isARM() ? unsigned(debugInterface->peekWord(m_address)) : debugInterface->peekUint16(m_address);
    if (inReadOnlyMemory)
        patchReadOnlyWords().push_back({m_address, instructionSize(), breakpointInstruction()});
    else
        debugInterface->pokeInstruction(m_address, breakpointInstruction(), isARM());
    patched = true;
}

void ARMSoftwareBreakpoint::unpatch()
{
    if (!patched)
        return;
    // The entry carries its own copy of the instruction, so it outlives this object.
    if (inReadOnlyMemory)
        patchReadOnlyWords().push_back({m_address, instructionSize(), savedInstruction});
    else
        debugInterface->pokeInstruction(m_address, savedInstruction, isARM());
    patched = false;
}

void ARMSoftwareBreakpoint::refresh()
{
    if (!patched || inReadOnlyMemory)
        return;
    const unsigned found =
        isARM() ? unsigned(debugInterface->peekWord(m_address)) : debugInterface->peekUint16(m_address);
    if (found == breakpointInstruction())
        return;
    // With 0xBE00 inserted and 0x2001 found, 0xBE00 is written again and a later unpatch restores
    // 0x2001, not the stale instruction.
    debugInterface->pokeInstruction(m_address, breakpointInstruction(), isARM());
    savedInstruction = found;
}

void ARMSoftwareBreakpoint::getBreakpointInfo(unsigned &address, unsigned &size, unsigned &saved) const
{
    address = m_address;
    size = instructionSize();
    saved = savedInstruction;
}
