/*
 * Hands out the two instruction and two data breakpoint registers and turns breakpoint objects
 * into debug register writes. createBreakpoint picks a free index, the new object's constructor
 * marks it in the interface's used masks and its destructor unmarks it, while set and clear reach
 * the core through the transport's setDebugRegister. goBreakAt, setBreakpoint and clearBreakpoint
 * write the instruction registers directly and do not look at the masks. Data breakpoints also
 * share one DBCON copy, so each changes its own two-bit field and leaves the other alone.
 */
#include "arm/target/ARMXScaleDebugInterface.h"

#include "arm/target/ARMHardwareTargetInterface.h"
#include "arm/target/DebuggerBreakpointFailure.h"
#include "script/ESContext.h"
#include "script/ESHostCall.h"
#include "script/ESObject.h"

std::uint32_t ARMXScaleDataBreakpoint::m_dbcon = 0;

ARMXScaleInstructionBreakpoint::ARMXScaleInstructionBreakpoint(int index, ARMXScaleDebugInterface *debugInterface,
                                                               unsigned address, int count, unsigned flags)
    : ARMXScaleBreakpoint(index, debugInterface, address, count, flags)
{
    debugInterface->usedIBCRs |= 1u << index;
}

ARMXScaleInstructionBreakpoint::~ARMXScaleInstructionBreakpoint()
{
    // Only the mask changes here. A breakpoint that is still set stays in the hardware unless
    // clear ran first.
    debugInterface->usedIBCRs &= ~(1u << index);
}

void ARMXScaleInstructionBreakpoint::set()
{
    // The index doubles as the register number because IBCR0 is 0. Address 0x8000 is written as
    // 0x8001.
    debugInterface->setDebugRegister(ARMXScaleDebugInterface::DebugRegisters(index), m_address | 1);
}

void ARMXScaleInstructionBreakpoint::clear()
{
    debugInterface->setDebugRegister(ARMXScaleDebugInterface::DebugRegisters(index), 0);
}

ARMXScaleDataBreakpoint::ARMXScaleDataBreakpoint(int index, ARMXScaleDebugInterface *debugInterface,
                                                 unsigned address, int count, unsigned flags)
    : ARMXScaleBreakpoint(index, debugInterface, address, count, flags)
{
    const bool reads = flags & 0x8, writes = flags & 0x10;
    // Flags 0x18 give 2, 0x8 alone gives 3 and 0x10 alone gives 1. With neither bit the type is 0,
    // so set leaves the register disabled.
    accessType = reads && writes ? 2 : reads ? 3 : writes ? 1 : 0;
    debugInterface->usedDBRs |= 1u << index;
}

ARMXScaleDataBreakpoint::~ARMXScaleDataBreakpoint()
{
    debugInterface->usedDBRs &= ~(1u << index);
}

void ARMXScaleDataBreakpoint::set()
{
    // The address goes in before DBCON enables the register, so a newly enabled breakpoint cannot
    // match on the address of an earlier one.
    debugInterface->setDebugRegister(ARMXScaleDebugInterface::DebugRegisters(ARMXScaleDebugInterface::DBR0 + index),
                                     m_address);
    const unsigned shift = 2 * unsigned(index);
    // The old field is cleared before the new one is merged. Index 1 with load only shifts 3 by 2
    // and puts 0xC into bits 3:2, leaving bits 1:0 to the other register.
    m_dbcon = (m_dbcon & ~(3u << shift)) | (accessType << shift);
    debugInterface->setDebugRegister(ARMXScaleDebugInterface::DBCON, m_dbcon);
}

void ARMXScaleDataBreakpoint::clear()
{
    m_dbcon &= ~(3u << (2 * unsigned(index)));
    debugInterface->setDebugRegister(ARMXScaleDebugInterface::DBCON, m_dbcon);
}

ARMXScaleDebugInterface::ARMXScaleDebugInterface(ARMHardwareTargetInterface *target) : ARMDebugInterface(target) {}

ARMXScaleDebugInterface::~ARMXScaleDebugInterface() = default;

bool ARMXScaleDebugInterface::goBreakAt(unsigned address, unsigned timeoutMs)
{
    // IBCR0 is borrowed without asking usedIBCRs. A breakpoint object that owns it is out of force
    // during this run, and restoring the whole value brings back its enable bit too.
    const unsigned long old = getDebugRegister(IBCR0);
    setDebugRegister(IBCR0, address | 1);
    go();
    // A failure of the transport leaves the temporary breakpoint in IBCR0.
    const bool stopped = waitForDebugState(int(timeoutMs));
    setDebugRegister(IBCR0, old);
    return stopped;
}

ARMRangedBreakpoint *ARMXScaleDebugInterface::createBreakpoint(unsigned address, unsigned, unsigned,
                                                               unsigned dataMask, int count, unsigned flags)
{
    // An all-ones mask asks for no value comparison and is the only one accepted.
    if (dataMask != 0xFFFFFFFFu)
        throw DebuggerBreakpointFailure("Data value match breakpoints not supported");
    const bool instruction = flags & 0x4;
    const std::uint32_t used = instruction ? usedIBCRs : usedDBRs;
    // Takes the lowest free index: a used mask of 1 gives index 1, and a mask of 3 ends at 2,
    // meaning none is free.
    int index = 0;
    while (index < 2 && (used & (1u << index)))
        ++index;
    if (index == 2)
        throw DebuggerBreakpointFailure("Not enough hardware breakpoints");
    if (instruction)
        return new ARMXScaleInstructionBreakpoint(index, this, address, count, flags);
    return new ARMXScaleDataBreakpoint(index, this, address, count, flags);
}

void ARMXScaleDebugInterface::resetAllocatedBreakpoints()
{
    // Objects from before the reset should be deleted before new ones are created, since a late
    // destructor would clear the mask bit of a register that has been handed out again.
    usedIBCRs = 0;
    usedDBRs = 0;
    ARMXScaleDataBreakpoint::m_dbcon = 0;
}

bool ARMXScaleDebugInterface::setBreakpoint(int index, unsigned address)
{
    // Index 2 would already be DBR0 in the register numbering, so the check also keeps data
    // registers from being overwritten.
    if (index != 0 && index != 1)
        return false;
    setDebugRegister(DebugRegisters(index), address | 1);
    return true;
}

bool ARMXScaleDebugInterface::clearBreakpoint(int index)
{
    if (index != 0 && index != 1)
        return false;
    setDebugRegister(DebugRegisters(index), 0);
    return true;
}

void ARMXScaleDebugInterface::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc,
                                   ESValue *args)
{
    // Both a name and a value are needed. A call with fewer arguments goes to the base, as does
    // one with an unknown name.
    if (function->builtinId == ARMHardwareTargetInterface::ScriptSetDebugInterfaceProperty && argc > 1) {
        const ESHostCall c{context, argc, args};
        const QString name = c.text(0);
        std::uint32_t *number = name == QLatin1String("reset_delay")           ? &reset_delay
                                : name == QLatin1String("post_reset_delay")  ? &post_reset_delay
                                : name == QLatin1String("post_reset_cycles") ? &post_reset_cycles
                                : name == QLatin1String("post_ldic_cycles")  ? &post_ldic_cycles
                                                                             : nullptr;
        if (number) {
            *number = c.u32(1);
            c.result() = ESValue();
            return;
        }
        // The one boolean setting cannot share the number pointer above, so it is matched
        // separately.
        if (name == QLatin1String("sync_exception_vectors")) {
            sync_exception_vectors = c.boolean(1);
            c.result() = ESValue();
            return;
        }
    }
    ARMDebugInterface::call(context, function, thisObject, argc, args);
}
