/*
 * Recognises a semihosting call from the registers and memory of a stopped ARM target and works
 * out the exit status. callAtStop picks the instruction to look at by how the stop came about,
 * compares it with the semihosting encodings and then reads r0 and r1. The smaller functions tell
 * whether the core is one that needs the SWI vector watched, and set that breakpoint through the
 * debugger.
 */
#include "debugger/arm/SemihostingExit.h"

#include "arm/architecture/ARMArchitecture.h"
#include "arm/target/ARMTargetInterface.h"
#include "debugger/arm/ARMDebugger.h"
#include "foundation/HException.h"
#include "target/DebuggerBreakpoint.h"

namespace semihosting {

std::optional<Call> callAtStop(SymbolicDebuggerInterface *d, TargetInterface *target, bool swiByBreakpoint)
{
    auto *arm = dynamic_cast<ARMTargetInterface *>(target);
    if (!arm)
        return std::nullopt;
    Call found;
    try {
        ARMRegisters *r = arm->registers2();
        const unsigned pc = r->getPC();
        bool call = false;
        if ((d && d->lastMatchedException() == QLatin1String("SWI")) || (swiByBreakpoint && pc == kSWIVector)) {
            // After the exception lr is the address behind the SWI, and bit 5 of the SPSR tells
            // the state it was made in: a Thumb SWI lies 2 bytes back, an ARM one 4. The mask
            // drops the condition field, so 0xEF123456 matches as 0x0F123456.
            const unsigned lr = r->getCurrentModeRegister(ARMRegisters::CurrentLR);
            const bool thumb = (r->getCurrentModeRegister(ARMRegisters::CurrentSPSR) >> 5) & 1;
            call = thumb ? arm->peekUint16(lr - 2) == 0xDFAB : (arm->peekUint32(lr - 4) & 0x0FFFFFFF) == 0x0F123456;
        } else if (r->inThumbState()) {
            call = arm->peekUint16(pc) == 0xBEAB;
        } else {
            call = arm->peekUint32(pc) == 0xE1200A7B;
        }
        if (!call)
            return std::nullopt;
        found.operation = r->getRegister(ARMRegisters::r0);
        found.argument = r->getRegister(ARMRegisters::r1);
        if (found.operation == kSysExitExtended) {
            // r1 points at two words here: {0x20026, 3} gives status 3.
            const unsigned reason = arm->peekUint32(found.argument);
            found.argument = reason == 0x20026 ? arm->peekUint32(found.argument + 4) : 1;
        } else if (found.operation == kSysExit) {
            found.argument = found.argument == 0x20026 ? 0 : 1;
        }
    } catch (const HException &) {
        return std::nullopt;
    }
    return found;
}

bool classicCore(TargetInterface *target)
{
    auto *arm = dynamic_cast<ARMTargetInterface *>(target);
    return arm && ARM::isARMnotCM(arm->architecture());
}

bool atSWIVector(TargetInterface *target)
{
    auto *arm = dynamic_cast<ARMTargetInterface *>(target);
    try {
        return arm && arm->registers2()->getPC() == kSWIVector;
    } catch (const HException &) {
        return false;
    }
}

bool catchSWIByBreakpoint(SymbolicDebuggerInterface *d, TargetInterface *target)
{
    auto *debugger = dynamic_cast<ARMDebugger *>(d);
    if (!debugger || !classicCore(target))
        return false;
    return debugger->catchSWIExit();
}

} // namespace semihosting
