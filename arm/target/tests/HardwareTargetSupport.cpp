/*
 * Gives the hardware target a debug interface that needs no wire: it notes calls on the probe's
 * one event list and answers from a plan copied when it is made. ETM and ETB accesses pass to
 * emulated units that belong to the probe, so their contents outlive a single interface. The
 * probe's own coprocessor calls go the other way, through whichever debug interface the base
 * currently holds. Since an interface writes into its probe even while being deleted, it must go
 * before the probe's members do.
 */
#include "arm/target/tests/HardwareTargetSupport.h"

#include "foundation/HException.h"

FakeARMDebugInterface::FakeARMDebugInterface(FakeProbeTarget *target, const FakeDebugInterfacePlan &p)
    : ARMDebugInterface(target), plan(p), probe(target)
{
    ++probe->liveInterfaces;
}

FakeARMDebugInterface::~FakeARMDebugInterface()
{
    --probe->liveInterfaces;
    note("deleted");
}

void FakeARMDebugInterface::note(const QString &event)
{
    probe->events << QStringLiteral("debug ") + event;
}

void FakeARMDebugInterface::connect(unsigned long *code)
{
    note(code ? "connect with a code" : "connect");
    // The event is noted before the throw, so a failing connect still shows in the list, while the
    // caller's code stays unwritten.
    if (!plan.connectThrows.isEmpty())
        throw HException(plan.connectThrows);
    if (code)
        *code = plan.idcode;
}

void FakeARMDebugInterface::reset()
{
    note("reset");
    if (!plan.resetThrows.isEmpty())
        throw HException(plan.resetThrows);
}

unsigned FakeARMDebugInterface::getETMRegister(unsigned reg)
{
    return probe->etm.read(reg);
}

void FakeARMDebugInterface::setETMRegister(unsigned reg, unsigned value)
{
    probe->etm.write(reg, value);
}

unsigned FakeARMDebugInterface::getETBRegister(unsigned reg)
{
    return probe->etb.readRegister(reg);
}

void FakeARMDebugInterface::setETBRegister(unsigned reg, unsigned value)
{
    probe->etb.writeRegister(reg, value);
}

void FakeARMDebugInterface::getETBData(unsigned count, unsigned *words)
{
    probe->etb.readData(count, words);
}

bool FakeARMDebugInterface::executeMCR(unsigned cp, unsigned op1, unsigned crn, unsigned crm, unsigned op2,
                                       unsigned long value)
{
    note(QStringLiteral("MCR p%1 %2 c%3 c%4 %5 %6").arg(cp).arg(op1).arg(crn).arg(crm).arg(op2).arg(value, 0, 16));
    return true;
}

bool FakeARMDebugInterface::executeMRC(unsigned cp, unsigned op1, unsigned crn, unsigned crm, unsigned op2,
                                       unsigned long &value)
{
    note(QStringLiteral("MRC p%1 %2 c%3 c%4 %5").arg(cp).arg(op1).arg(crn).arg(crm).arg(op2));
    // A fixed answer whatever register is asked for; a script sees it in decimal, as 1090949733.
    value = 0x41069265;
    return true;
}

FakeProbeTarget::FakeProbeTarget(TargetInterfaceHelperFunctions *host)
    : ARMHardwareTargetInterface("", "", "Fake Probe", host)
{
}

FakeProbeTarget::~FakeProbeTarget()
{
    // Disconnecting here, not in a base destructor, matters: deleting the interface changes
    // liveInterfaces and events, which are already destroyed once the base destructor runs.
    if (isConnected())
        disconnect();
}

ARMDebugInterface *FakeProbeTarget::createDebugInterface(const QString &, DebugInterfaceType type, ARM::ARMCoreType)
{
    madeForType = type;
    events << "createDebugInterface";
    return plan.make ? new FakeARMDebugInterface(this, plan) : nullptr;
}

bool FakeProbeTarget::getCPRegister(unsigned cp, unsigned op1, unsigned op2, unsigned crn, unsigned crm,
                                    unsigned &value)
{
    // Without a debug interface the read fails and value becomes 0. Note the argument order: op2
    // comes before crn here but last in executeMRC.
    unsigned long v = 0;
    const bool ok = debugInterface && debugInterface->executeMRC(cp, op1, crn, crm, op2, v);
    value = unsigned(v);
    return ok;
}

bool FakeProbeTarget::setCPRegister(unsigned cp, unsigned op1, unsigned op2, unsigned crn, unsigned crm,
                                    unsigned value)
{
    return debugInterface && debugInterface->executeMCR(cp, op1, crn, crm, op2, value);
}

void FakeProbeTarget::setMaximumJTAGFrequency(unsigned hz)
{
    // Unless a test sets the flag, the base class answers, and the script test expects its refusal
    // as an exception.
    if (!overridesFrequency) {
        ARMHardwareTargetInterface::setMaximumJTAGFrequency(hz);
        return;
    }
    events << QStringLiteral("frequency %1").arg(hz);
}
