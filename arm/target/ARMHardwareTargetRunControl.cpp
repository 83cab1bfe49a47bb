// The hardware target's run control: go with stepping off a breakpoint, start, stop, poll,
// the end of debugging, functions run on the core, vector catch, interrupt masking while
// stepping and the debug communications channel.
#include "arm/target/ARMHardwareTargetInterface.h"

#include "arm/isa/StepSimulator.h"
#include "arm/target/ARMDebugInterface.h"
#include "arm/target/ARMSoftwareBreakpoint.h"
#include "foundation/HException.h"

namespace {

ARMDebugInterface &requireInterface(ARMDebugInterface *debugInterface)
{
    if (!debugInterface)
        throw HException("No ARM debug interface");
    return *debugInterface;
}

} // namespace

// Lets the core execute the instruction under a breakpoint once. There is no null check on the
// interface here; go() has already made it.
void ARMHardwareTargetInterface::hardwareStepOver(ARMBreakpoint *breakpoint)
{
    auto *software = dynamic_cast<ARMSoftwareBreakpoint *>(breakpoint);
    if (software) {
        software->unpatch();
        setReadOnlyBreakpoints();
    } else {
        breakpoint->clear();
    }
    // The breakpoint goes back also when the step fails.
    struct PutBack {
        ARMHardwareTargetInterface *target;
        ARMBreakpoint *breakpoint;
        ARMSoftwareBreakpoint *software;
        // Putting a breakpoint back can itself throw, and a destructor is noexcept by default,
        // which would end the program. While another exception is unwinding,
        // setReadOnlyBreakpoints() is left out.
        ~PutBack() noexcept(false)
        {
            if (software) {
                software->patch();
                if (std::uncaught_exceptions() == 0)
                    target->setReadOnlyBreakpoints();
            } else {
                breakpoint->set();
            }
        }
    } putBack{this, breakpoint, software};
    debugInterface->step();
}

// Leaves a breakpoint under the PC first, since otherwise the core would stop on it again without
// moving. Only then are the vector catch and the breakpoints set and the core run.
void ARMHardwareTargetInterface::go()
{
    m_windowReads.clear();
    ARMDebugInterface &di = requireInterface(debugInterface);
    if (isDebugging()) {
        ARMRegisters *file = registers2();
        if (ARMBreakpoint *over = breakpoints.requireSingleStep(file->getPC())) {
            StepSimulator simulator(this, file, architecture(), coreType());
            // The simulator gets the first try; the breakpoint is lifted and the core really
            // stepped only when it reports that it could not execute the instruction.
            if (!simulator.executeInstruction())
                hardwareStepOver(over);
            // Read again because the step has moved it, and the new address may hold a breakpoint
            // of its own.
            const unsigned pc = registers2()->getPC();
            bool counted = false;
            bool stay = breakpoints.hasHit(pc, counted);
            if (!stay && di.hasVectorCatch()) {
                // Each bit number is the vector address divided by four. With the PC at 16 after
                // the step, bit 4 (mask 0x10) decides whether to stay.
                static const struct {
                    unsigned address, bit;
                } vectors[] = {{4, 1}, {8, 2}, {12, 3}, {16, 4}, {24, 6}, {28, 7}};
                for (const auto &v : vectors)
                    if (pc == v.address && (vectorCatch & (1u << v.bit)))
                        stay = true;
            }
            // The step already ended somewhere the user wants to stop, so the core stays halted
            // and neither the trace nor the run script is started.
            if (stay)
                return;
        }
        di.setVectorCatch(vectorCatch);
        setBreakpoints();
    }
    startTrace();
    executeRunScript();
    di.go();
    flush();
    // Set last, so an exception on the way leaves the recorded state as it was.
    targetStopped = 0;
}

void ARMHardwareTargetInterface::start(bool setPC, unsigned address)
{
    clearPatchReadOnlyWords();
    // Without setPC the program starts at address 0. The PC must be set before go(), which looks
    // for a breakpoint at that address.
    registers2()->setPC(setPC ? address : 0);
    // A Cortex-M core has no ARM state: with its xPSR's Thumb bit clear (a register file not yet
    // read from the core holds zero there) the first instruction would take a usage fault.
    if (setPC && !ARMRegisters::m_ARMnotCM3)
        registers2()->setThumbState(true);
    go();
}

void ARMHardwareTargetInterface::stop()
{
    m_windowReads.clear();
    requireInterface(debugInterface).stop();
    targetStopped = 1;
    stopTrace();
    executeStopScript();
    if (isDebugging())
        clearTemporaryBreakpoints();
}

// The quiet form of stop(): no stop script is run and temporary breakpoints stay, because the
// program is only paused for an access.
void ARMHardwareTargetInterface::haltForAccess()
{
    m_windowReads.clear();
    requireInterface(debugInterface).stop();
    targetStopped = 1;
    stopTrace();
}

// Counterpart of haltForAccess(); the run script is not executed here, just as the stop script was
// not there.
void ARMHardwareTargetInterface::resumeAfterAccess()
{
    m_windowReads.clear();
    ARMDebugInterface &di = requireInterface(debugInterface);
    // What the access changed of the breakpoints (one planted while the program runs) is set
    // before the core goes on, and so is every breakpoint the halt took a unit of (an ARM7's
    // halt takes watchpoint unit 0): outside a debug session too, where a run's own catch of
    // its exit is the one breakpoint.
    if (isDebugging())
        di.setVectorCatch(vectorCatch);
    setBreakpoints();
    startTrace();
    di.go();
    flush();
    targetStopped = 0;
}

void ARMHardwareTargetInterface::poll(bool &stopped, bool &commDataReady)
{
    ARMDebugInterface &di = requireInterface(debugInterface);
    di.poll(stopped, commDataReady);
    // What the window read while the core runs is a look at the running program, kept until
    // the window asks for the next; once the core has stopped none of it holds.
    if (!stopped)
        return;
    m_windowReads.clear();
    targetStopped = 1;
    stopTrace();
    executeStopScript();
    if (!isDebugging())
        return;
    const int reason = di.getStoppedReason();
    if (reason == ARMDebugInterface::StoppedOther || reason == ARMDebugInterface::StoppedWatchpoint) {
        bool countPending = false;
        const bool hit = breakpoints.hasHit(registers2()->getPC(), countPending);
        // A breakpoint was reached but its count has not run out, so the core is sent on and the
        // caller is told it is still running.
        if (!hit && countPending) {
            stopped = false;
            go();
        }
    } else if (reason == ARMDebugInterface::StoppedVectorCatch) {
        // A caught vector is not a breakpoint hit, so matches left from an earlier stop are
        // dropped.
        breakpoints.clearMatchedBreakpoints();
    }
}

// Does not update targetStopped after the wait; poll() or stop() does that.
bool ARMHardwareTargetInterface::gowait(unsigned timeout)
{
    go();
    return requireInterface(debugInterface).waitForDebugState(int(timeout));
}

void ARMHardwareTargetInterface::clear()
{
    ARMDebugInterface &di = requireInterface(debugInterface);
    beginDebugAccess();
    try {
        breakpoints.clearAndRemoveBreakpoints(false);
        // The unit is owned here. Nulling the pointer after the delete lets a second clear() pass
        // over it.
        if (softwareBreakpointUnit) {
            softwareBreakpointUnit->clear();
            delete softwareBreakpointUnit;
            softwareBreakpointUnit = nullptr;
        }
        softwareBreakpointUnitUsers = 0;
    } catch (...) {
        di.resetAllocatedBreakpoints();
        softwareBreakpointUnitUsers = 0;
        throw;
    }
    di.resetAllocatedBreakpoints();
    // Flag 1 lets the core run even if it was stopped before. The breakpoints must be gone by now,
    // or the program could run into one.
    endDebugAccess(1);
    di.clear();
    ARMTargetInterface::clear();
    clearTrace();
    // Has to come after endDebugAccess(), because letting the core go starts the trace again.
    stopTrace();
    traceEnabled = false;
}

unsigned ARMHardwareTargetInterface::executeFunction(unsigned address, unsigned a0, unsigned a1, unsigned a2,
                                                     unsigned a3, unsigned sp, int timeout, unsigned *r1Out)
{
    ARMDebugInterface &di = requireInterface(debugInterface);
    beginDebugAccess();
    ARMRegisters *file = registers2();
    // By the ARM calling convention a function may change r0 to r3, r12 and r14 freely, so these
    // are saved with the stack pointer and the PC; r4 to r11 are the function's own duty to
    // preserve.
    static const ARMRegisters::CurrentModeRegister saved[] = {
        ARMRegisters::CurrentModeRegister(0), ARMRegisters::CurrentModeRegister(1),
        ARMRegisters::CurrentModeRegister(2), ARMRegisters::CurrentModeRegister(3),
        ARMRegisters::CurrentModeRegister(12), ARMRegisters::CurrentSP, ARMRegisters::CurrentModeRegister(14),
        ARMRegisters::CurrentModeRegister(15), ARMRegisters::CurrentModeRegister(16)};
    unsigned values[9];
    for (int i = 0; i < 9; ++i)
        values[i] = file->getCurrentModeRegister(saved[i]);
    const auto restore = [&] {
        for (int i = 0; i < 9; ++i)
            file->setCurrentModeRegister(saved[i], values[i]);
    };
    // All ones means the function runs on the current stack; values[5] is the saved stack pointer.
    if (sp == 0xFFFFFFFFu)
        sp = values[5];
    unsigned result = 0;
    try {
        file->setThumbState(address & 1);
        if (di.canExecuteFunction()) {
            unsigned long r1 = 0;
            result = unsigned(di.executeFunction(address, a0, a1, a2, a3, sp, timeout, &r1));
            if (r1Out)
                *r1Out = unsigned(r1);
        } else {
            file->setPC(address & ~1u);
            file->setCurrentModeRegister(ARMRegisters::CurrentModeRegister(0), a0);
            file->setCurrentModeRegister(ARMRegisters::CurrentModeRegister(1), a1);
            file->setCurrentModeRegister(ARMRegisters::CurrentModeRegister(2), a2);
            file->setCurrentModeRegister(ARMRegisters::CurrentModeRegister(3), a3);
            file->setCurrentModeRegister(ARMRegisters::CurrentSP, sp);
            // The function returns to address 0, where the breakpoint waits. For address 0x8001
            // the PC is 0x8000, and both the return address and the breakpoint are 1, bit 0
            // carrying the Thumb state.
            file->setCurrentModeRegister(ARMRegisters::CurrentModeRegister(14), address & 1);
            if (!di.goBreakAt(address & 1, unsigned(timeout)))
                throw HException("execute function timed out");
            result = file->getCurrentModeRegister(ARMRegisters::CurrentModeRegister(0));
            if (r1Out)
                *r1Out = file->getCurrentModeRegister(ARMRegisters::CurrentModeRegister(1));
        }
    } catch (...) {
        restore();
        endDebugAccess(0);
        throw;
    }
    // The result has been copied out by now; restoring earlier would overwrite r0 and r1.
    restore();
    endDebugAccess(0);
    return result;
}

void ARMHardwareTargetInterface::setVectorCatch(unsigned mask)
{
    vectorCatch = mask;
    // While the core is stopped the mask is only remembered; in a debug session go() or
    // resumeAfterAccess() passes it on.
    if (targetStopped != 1 && debugInterface)
        debugInterface->setVectorCatch(mask);
}

// The state queries answer false or 0 without an interface, whereas the communications channel
// methods throw.
bool ARMHardwareTargetInterface::hasVectorCatch() { return debugInterface && debugInterface->hasVectorCatch(); }

unsigned ARMHardwareTargetInterface::getVectorCaught()
{
    return debugInterface ? debugInterface->getVectorCaught() : 0;
}

bool ARMHardwareTargetInterface::hasInterruptsEnabled()
{
    return debugInterface && debugInterface->hasInterruptsEnabled();
}

void ARMHardwareTargetInterface::setInterruptsEnabled(bool on)
{
    // Remembered even when there is no interface to pass it to.
    interruptsEnabledFlag = on;
    if (debugInterface)
        debugInterface->setInterruptsEnabled(on);
}

void ARMHardwareTargetInterface::commWriteWords(unsigned count, const unsigned long *words, unsigned timeout,
                                                bool noSync)
{
    requireInterface(debugInterface).commWriteWords(count, words, timeout, noSync);
}

void ARMHardwareTargetInterface::commReadWords(unsigned count, unsigned long *words, unsigned timeout)
{
    requireInterface(debugInterface).commReadWords(count, words, timeout);
}

bool ARMHardwareTargetInterface::commReadReady() { return requireInterface(debugInterface).commReadReady(); }
