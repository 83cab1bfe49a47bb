/*
 * Halts, resumes, steps and resets an ARM core through its debug registers, two watchpoint units
 * and the debug communications channel. handlerMode selects the route: 0 works on the halted core
 * directly, 1 runs a debug handler on the core while it counts as stopped, and 2 uses a handler in
 * monitor mode. Watchpoints exist twice, as requested and as last written to the hardware;
 * requests made while stopped reach the units in exitDebugState. enterDebugState fills the
 * target's register file, and exitDebugState carries that file back to the core. debugBegin and
 * startupComplete prepare the handler, and clear drops it.
 */
#include "arm/target/ARMDIDebugInterface.h"

#include "arm/isa/ARMJumpCalculator.h"
#include "arm/target/ARMHardwareTargetInterface.h"
#include "arm/target/DebuggerBreakpointFailure.h"
#include "expr/loadfile/Crc32.h"
#include "foundation/HException.h"
#include "script/ESContext.h"
#include "script/ESHostCall.h"

#include <QElapsedTimer>
#include <QFile>

#include <memory>
#include <vector>

namespace {

using Regs = ARMDIDebugInterfaceWatchpointRegisters;

// Break on the fetch of any instruction.
Regs anyFetch() { return Regs{0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0x100, 0xF7}; }
// Break on the fetch of the instruction at address.
Regs fetchAt(unsigned address) { return Regs{address, 0, 0, 0xFFFFFFFF, 0x100, 0xFFFFFFF7}; }

// Ends a debug access of the target however the frame is left.
struct AccessBracket {
    ARMHardwareTargetInterface *target;
    bool open;
    // When beginDebugAccess throws, the object was not constructed, so its destructor does not run
    // and no unmatched endDebugAccess follows.
    AccessBracket(ARMHardwareTargetInterface *t, bool on) : target(t), open(on)
    {
        if (open)
            target->beginDebugAccess();
    }
    ~AccessBracket()
    {
        if (open)
            target->endDebugAccess(0);
    }
};

// Packs bytes 4i to 4i + 3 into one word, the lowest address in bits 0-7. Bytes past n read as
// zero: with n = 5, word 1 holds byte 4 in its low byte and zeros above.
unsigned long handlerWordOf(const unsigned char *bytes, unsigned n, unsigned i)
{
    unsigned long w = 0;
    for (unsigned k = 0; k < 4 && i * 4 + k < n; ++k)
        w |= static_cast<unsigned long>(bytes[i * 4 + k]) << (8 * k);
    return w;
}

} // namespace

ARMDIDebugInterface::ARMDIDebugInterface(ARMHardwareTargetInterface *owner) : ARMDebugInterface(owner) {}

ARMDIDebugInterface::~ARMDIDebugInterface() = default;

ARMHardwareTargetInterface::DebugInterfaceType ARMDIDebugInterface::type() const
{
    return target->debugInterfaceType();
}

void ARMDIDebugInterface::forgetWatchpoints()
{
    // After a reset of the debug logic the recorded unit contents no longer count, so the next
    // setBreakpoint2 has to write a unit in full. The requests are dropped too; a breakpoint that
    // is to survive must be set again.
    for (int u = 0; u < 2; ++u) {
        currentWatchpointsInvalid[u] = true;
        requestedWatchpoints[u] = Regs{};
    }
}

void ARMDIDebugInterface::resetDebugInterface2()
{
    trst();
    forgetWatchpoints();
}

void ARMDIDebugInterface::setControlBit(unsigned bit, bool on)
{
    // Read, change, write: the register also holds the interrupt, monitor and debug request bits,
    // which must survive a change of one of them.
    const unsigned long control = getDebugRegister(DebugControl);
    setDebugRegister(DebugControl, on ? (control | bit) : (control & ~static_cast<unsigned long>(bit)));
}

// ---- connection and reset ------------------------------------------------------------------------

void ARMDIDebugInterface::connect(unsigned long *idcode)
{
    handlerMode = 0;
    if (!idcode)
        return;
    // Two different patterns are written before either is read, so an interface that merely echoes
    // the last value fails on unit 0. Only address values are touched, which does not enable a
    // unit.
    setDebugRegister(Watchpoint0AddressValue, 0x12345678);
    setDebugRegister(Watchpoint1AddressValue, 0x5A5AA5A5);
    bool ok = getDebugRegister(Watchpoint0AddressValue) == 0x12345678
              && getDebugRegister(Watchpoint1AddressValue) == 0x5A5AA5A5;
    if (ok) {
        // A second value in the same register shows that it takes new data and did not just happen
        // to hold the first pattern.
        setDebugRegister(Watchpoint0AddressValue, 0x11223344);
        ok = getDebugRegister(Watchpoint0AddressValue) == 0x11223344;
    }
    if (!ok)
        throw HException("Target not responding.");
}

void ARMDIDebugInterface::reset()
{
    handlerMode = 0;
    setStoppedState(false);
    resetDebugInterface();
    forgetWatchpoints();
    // Bit 0 of the debug status is DBGACK. A core that is still halted after the reset is set
    // running, and since handlerMode is already 0, go takes the direct path.
    if (getDebugRegister(DebugStatus) & 1)
        go();
}

void ARMDIDebugInterface::assertDBGRQ()
{
    // For this type the whole control register is written, without reading it first or keeping its
    // other bits.
    if (type() == ARMHardwareTargetInterface::Feroceon) {
        setDebugRegister(DebugControl, 2);
        runTestIdle();
        setDebugRegister(DebugControl, 0);
        return;
    }
    // The request is a pulse: DBGRQ goes up, the interface passes through run-test/idle, and the
    // bit drops again with the others as they were. Left set, it would halt the core again as soon
    // as it resumed.
    const unsigned long control = getDebugRegister(DebugControl);
    setDebugRegister(DebugControl, control | ControlDBGRQ);
    runTestIdle();
    setDebugRegister(DebugControl, control & ~static_cast<unsigned long>(ControlDBGRQ));
}

void ARMDIDebugInterface::resetAndStop(unsigned delayMs)
{
    pulseNSRST(delayMs);
    resetDebugInterface();
    if (target->stopsCPUUsingDBGRQ())
        assertDBGRQ();
    else
        requestWatchpoint(0, anyFetch());
    const bool stopped = waitForDebugState(1000);
    // Withdrawn before the outcome is checked, so the failure path does not leave the request for
    // unit 0 behind. After a successful halt this is merely recorded, and exitDebugState writes
    // it.
    requestWatchpoint(0, Regs{});
    if (!stopped)
        throw HException("Cannot halt target after reset");
}

void ARMDIDebugInterface::stopAndReset(unsigned delayMs)
{
    // Asks for a halt before the reset pulse as well. resetAndStop sets the stop condition once
    // more after the pulse and does the waiting.
    if (!target->stopsCPUUsingDBGRQ()) {
        requestWatchpoint(0, anyFetch());
        runTestIdle();
    } else {
        assertDBGRQ();
    }
    resetAndStop(delayMs);
}

void ARMDIDebugInterface::resetAndStopAtZero(unsigned delayMs)
{
    // An address mask of 0 compares the full address, so unit 0 matches the fetch from address 0,
    // the reset vector, whatever the data.
    requestWatchpoint(0, Regs{0, 0, 0, 0xFFFFFFFF, 0x100, 0xF7});
    runTestIdle();
    resetAndStop(delayMs);
}

// ---- watchpoint units ------------------------------------------------------------------------------

void ARMDIDebugInterface::requestWatchpoint(int unit, const Regs &registers)
{
    // While the core is stopped the request is just stored, because exitDebugState writes both
    // units on the way out. On a running core it has to reach the hardware at once.
    requestedWatchpoints[unit & 1] = registers;
    if (!stoppedState)
        setBreakpoint2(unit & 1, registers, true);
}

void ARMDIDebugInterface::setBreakpoint2(int unit, const Regs &wanted, bool differential)
{
    unit &= 1;
    // The monitor enable bit follows handlerMode here, so a unit that matches enters the handler
    // in mode 2 and halts the core in the other modes.
    const unsigned long control = getDebugRegister(DebugControl);
    const bool monitor = handlerMode == 2;
    if (bool(control & ControlMonitorEnable) != monitor)
        setDebugRegister(DebugControl, monitor ? (control | ControlMonitorEnable)
                                               : (control & ~static_cast<unsigned long>(ControlMonitorEnable)));

    Regs &current = currentWatchpoints[unit];
    bool changed[5] = {false, false, false, false, false}; // address value, address mask, data value, data mask, control mask
    // The record says nothing reliable about this unit, so its registers are written in full. The
    // mark is used up by this one call.
    if (currentWatchpointRegistersInvalid(unit)) {
        currentWatchpointsInvalid[unit] = false;
        for (bool &c : changed)
            c = true;
    } else if (!differential) {
        for (bool &c : changed)
            c = true;
    } else if (wanted.controlValue & WatchEnable) {
        // A set mask bit makes the comparator ignore that bit, so a value under an all-ones mask
        // has no effect and need not be written. For a disabled unit the comparators are skipped
        // altogether; the record keeps what they really hold, and a later enable compares against
        // that.
        changed[0] = wanted.addressMask != 0xFFFFFFFF && wanted.addressValue != current.addressValue;
        changed[1] = wanted.addressMask != current.addressMask;
        changed[2] = wanted.dataMask != 0xFFFFFFFF && wanted.dataValue != current.dataValue;
        changed[3] = wanted.dataMask != current.dataMask;
        changed[4] = wanted.controlMask != current.controlMask;
    }
    bool any = false;
    for (bool c : changed)
        any = any || c;
    const bool controlChanged = wanted.controlValue != current.controlValue;
    // A unit that already holds the wanted registers costs no write, which matters because
    // exitDebugState comes here twice on each resume.
    if (!any && !controlChanged)
        return;

    unsigned controlValue = wanted.controlValue;
    unsigned controlMask = wanted.controlMask;
    // The ARM7DI has a narrower control register: bit 0 stays, bit 3 moves to bit 2 and the enable
    // bit 8 moves to bit 7. A value of 0x108 becomes 0x84, and a mask of 0xF7 becomes 0xFFFFFFFB.
    if (type() == ARMHardwareTargetInterface::ARM7DI) {
        controlValue = (wanted.controlValue & 1) | ((wanted.controlValue >> 3) & 1) << 2
                       | ((wanted.controlValue >> 8) & 1) << 7;
        controlMask = 0xFFFFFFFE | (wanted.controlMask & 1);
        if (!(wanted.controlMask & 0x8))
            controlMask &= ~0x4u;
    }
    const unsigned base = unit ? Watchpoint1AddressValue : Watchpoint0AddressValue;
    if (any) {
        // The unit is switched off first, so a half-written mixture of old and new comparators
        // cannot stop the core. Offsets 0 to 3 are address value, address mask, data value and
        // data mask; 4 is the control value and 5 the control mask.
        setDebugRegister(DebugRegisters(base + 4), 0);
        if (changed[0]) {
            setDebugRegister(DebugRegisters(base + 0), wanted.addressValue);
            current.addressValue = wanted.addressValue;
        }
        if (changed[1]) {
            setDebugRegister(DebugRegisters(base + 1), wanted.addressMask);
            current.addressMask = wanted.addressMask;
        }
        if (changed[2]) {
            setDebugRegister(DebugRegisters(base + 2), wanted.dataValue);
            current.dataValue = wanted.dataValue;
        }
        if (changed[3]) {
            setDebugRegister(DebugRegisters(base + 3), wanted.dataMask);
            current.dataMask = wanted.dataMask;
        }
        if (changed[4]) {
            setDebugRegister(DebugRegisters(base + 5), controlMask);
            // The record keeps the mask as requested, not the converted ARM7DI form, since later
            // calls compare it with unconverted requests.
            current.controlMask = wanted.controlMask;
        }
    }
    // Written last, so the unit becomes active with its comparators complete.
    setDebugRegister(DebugRegisters(base + 4), controlValue);
    current.controlValue = wanted.controlValue;
}

ARMRangedBreakpoint *ARMDIDebugInterface::createBreakpoint(unsigned address, unsigned length, unsigned dataValue,
                                                           unsigned dataMask, int count, unsigned flags)
{
    if (!(flags & (0x4 | 0x8 | 0x10)))
        throw DebuggerBreakpointFailure("Breakpoint must be execute, data read or data write");
    unsigned mask = 0xFFFFFFFF;
    // Address 0 with length 0 stands for the whole address space and keeps the all-ones mask,
    // which ignores the address.
    if (!(address == 0 && length == 0)) {
        if (length == 0 || (length & (length - 1)) != 0)
            throw DebuggerBreakpointFailure("Invalid ranged hardware breakpoint length");
        // A comparator can match nothing but an aligned power-of-two block. Address 0x8000 with
        // length 0x100 gives mask 0xFF and covers 0x8000 to 0x80FF; address 0x8010 with length
        // 0x20 is refused, because 0x8010 & 0x1F is 0x10.
        mask = length - 1;
        if (address & mask)
            throw DebuggerBreakpointFailure("Invalid ranged hardware breakpoint address");
        // Instruction fetches ignore the lowest address bit, or the two lowest with flag 0x20,
        // even when the given length is 1.
        if (flags & 0x4)
            mask |= (flags & 0x20) ? 0x3 : 0x1;
    }
    int unit;
    // Flags 0x80 and 0x100 are the two halves of a chained pair. Their units are fixed, because
    // the chain output of unit 1 feeds the chain input of unit 0. Other breakpoints take the first
    // free unit.
    if (flags & 0x80) {
        if (usedUnits & 2)
            throw DebuggerBreakpointFailure("Watchpoint 1 in use");
        unit = 1;
        // The first half of a chain is left disabled, and a differential write would skip the
        // comparators of a disabled unit. Marking the unit invalid makes the next write cover
        // them.
        currentWatchpointsInvalid[1] = true;
    } else if (flags & 0x100) {
        if (usedUnits & 1)
            throw DebuggerBreakpointFailure("Watchpoint 0 in use");
        unit = 0;
    } else if (!(usedUnits & 1)) {
        unit = 0;
    } else if (!(usedUnits & 2)) {
        unit = 1;
    } else {
        throw DebuggerBreakpointFailure("Not enough hardware breakpoints");
    }
    // The constructor marks the unit as used, so the choice made above holds from here until the
    // breakpoint is deleted.
    return new ARMDIHardwareBreakpoint(unit, mask, this, address, length, dataValue, dataMask, count, flags);
}

ARMDIHardwareBreakpoint::ARMDIHardwareBreakpoint(int unit, unsigned addressMask, ARMDIDebugInterface *owner,
                                                 unsigned address, unsigned length, unsigned dataValue,
                                                 unsigned dataMask, int count, unsigned flags)
    : ARMRangedBreakpoint(address, length, dataValue, dataMask, count, flags), m_owner(owner), m_unit(unit)
{
    Regs &r = m_registers;
    r.addressValue = address;
    r.addressMask = addressMask;
    r.dataValue = dataValue;
    r.dataMask = dataMask;
    const bool execute = flags & 0x4;
    const bool read = flags & 0x8, write = flags & 0x10;
    // In the control registers, bit 8 enables the unit, bit 3 is nOPC (0 for an instruction fetch)
    // and bit 0 is nRW (1 for a write). Mask 0xFFFFFFF7 therefore compares nOPC alone: value 0x100
    // matches fetches and 0x108 matches data accesses.
    if (!read && !write) {
        r.controlValue = 0x100;
        r.controlMask = execute ? 0xFFFFFFF7 : 0xFFFFFFFF;
    } else {
        if (!execute) {
            r.controlValue = 0x108;
            r.controlMask = 0xFFFFFFF7;
        } else {
            // Execute combined with a data access has to match both kinds, so nOPC is ignored as
            // well.
            r.controlValue = 0x100;
            r.controlMask = 0xFFFFFFFF;
        }
        // For reads or writes alone, bit 0 takes part in the comparison, as 0 for reads and 1 for
        // writes. With both flags it stays masked and either direction matches.
        if (read && !write) {
            r.controlMask &= ~1u;
        } else if (write && !read) {
            r.controlMask &= ~1u;
            r.controlValue |= 1;
        }
        if (length == 1) {
            const unsigned s = 8 * (3 - (address & 3));
            r.dataValue = (dataValue & 0xFF) << s;
            r.dataMask = ~(0xFFu << s) | ((dataMask & 0xFF) << s);
        } else if (length == 2) {
            const unsigned s = 16 * (1 - ((address >> 1) & 1));
            r.dataValue = (dataValue & 0xFFFF) << s;
            r.dataMask = ~(0xFFFFu << s) | ((dataMask & 0xFFFF) << s);
        }
    }
    // Unit 0 now matches only while its chain input is set. Unit 1 gets no enable bit: it does not
    // stop the core itself but supplies that chain condition.
    if (flags & 0x100) {
        r.controlValue |= ARMDIDebugInterface::WatchChain;
        r.controlMask &= ~unsigned(ARMDIDebugInterface::WatchChain);
    } else if (flags & 0x80) {
        r.controlValue &= ~unsigned(ARMDIDebugInterface::WatchEnable);
    }
    owner->usedUnits |= 1u << unit;
}

// Gives the unit back without touching the hardware or the request; an armed breakpoint has to be
// cleared first. The owner must outlive its breakpoints.
ARMDIHardwareBreakpoint::~ARMDIHardwareBreakpoint() { m_owner->usedUnits &= ~(1u << m_unit); }

void ARMDIHardwareBreakpoint::clear() { m_owner->requestWatchpoint(m_unit, Regs{}); }

void ARMDIHardwareBreakpoint::set() { m_owner->requestWatchpoint(m_unit, m_registers); }

// Just the unmasked address bits are compared, so a range hits anywhere inside it: value 0x8000
// with mask 0xFF accepts 0x80F0. Breakpoints that also watch data are left out.
bool ARMDIHardwareBreakpoint::requireSingleStep(unsigned address)
{
    // A unit that breaks on the fetch at the PC would stop the core again at once.
    return (m_flags & 0x4) && !(m_flags & (0x8 | 0x10)) && ((address ^ m_registers.addressValue) & ~m_registers.addressMask) == 0;
}

// ---- debug state -------------------------------------------------------------------------------------

void ARMDIDebugInterface::requireMonitorAddresses()
{
    if (monitorAddressesKnown)
        return;
    // Command 10 answers two addresses: the register block that the handler shares with the host,
    // and the place where stop sets its breakpoint. They are kept until debugBegin forgets them.
    handlerCommand(10, nullptr, 0);
    unsigned long reply[2] = {0, 0};
    commReadWords(2, reply, 10000);
    monitorAddresses[0] = unsigned(reply[0]);
    monitorAddresses[1] = unsigned(reply[1]);
    monitorAddressesKnown = true;
}

void ARMDIDebugInterface::handlerCommand(unsigned command, const unsigned long *rest, unsigned count, bool restNoSync)
{
    const unsigned long word = command;
    // The command word waits for the handler to take it, so the handler is listening by the time
    // the remaining words follow without that check. This is used for writes when fast memory
    // accesses are enabled.
    if (restNoSync) {
        commWriteWords(1, &word, 1000, false);
        if (count)
            commWriteWords(count, rest, 1000, true);
        return;
    }
    std::vector<unsigned long> all;
    all.reserve(count + 1);
    all.push_back(word);
    all.insert(all.end(), rest, rest + count);
    commWriteWords(unsigned(all.size()), all.data(), 1000, false);
}

void ARMDIDebugInterface::enterDebugState(bool viaHandler)
{
    ARMRegisters *file = target->registers2();
    if (viaHandler) {
        // The shared block is needed below. This comes first because it is a handler exchange of
        // its own and must be over before command 11.
        requireMonitorAddresses();
        setControlBit(ControlINTDIS, true);
        handlerCommand(11, nullptr, 0);
        setControlBit(ControlINTDIS, false);
        // Command 11 makes the handler store the registers in the shared block, which is then read
        // past the handler. Word i becomes register i, so the handler's layout has to follow the
        // numbering of ARMRegisters.
        unsigned block[kHandlerRegisterWords] = {};
        peekMultUint32Direct(monitorAddresses[0], kHandlerRegisterWords, block);
        for (unsigned i = 0; i < kHandlerRegisterWords; ++i)
            file->setRegister(ARMRegisters::Register(i), block[i]);
        // Word 28 of the block carries the reason for the stop, which getStoppedReason evaluates.
        handlerStopCause = int(file->getRegister(ARMRegisters::Register(28)));
        setStoppedState(true);
        return;
    }
    // A directly halted core has no handler cause; an old value would make getStoppedReason report
    // a vector catch.
    handlerStopCause = 0;
    enterDebugState2(HintFindOut);
    // When interrupts are disabled by request, the bit is already set. Here it is set just for the
    // stop, and exitDebugState takes it back.
    if (interruptsEnabled)
        setControlBit(ControlINTDIS, true);
    setStoppedState(true);
    if (handlerMode == 1) {
        // startDebugHandler may park a word of the application. It must not be handed out as the
        // answer to a handler command, so it stays unusable until the handler has ended.
        pendingCommWordUsable = false;
        startDebugHandler();
    }
}

void ARMDIDebugInterface::exitDebugState()
{
    // A downloaded handler is still running on the core. It is told to finish, and its one answer
    // word is read before the parked application word becomes readable again.
    if (handlerMode == 1 && handlerDownloaded) {
        handlerCommand(8, nullptr, 0);
        unsigned long word = 0;
        commReadWords(1, &word, 1000);
        pendingCommWordUsable = true;
        // Halts the core on its next fetch after the handler has finished. The request for unit 0
        // is left alone and replaces this setting below.
        setBreakpoint2(0, anyFetch(), true);
        // The registers read here are the handler's. They go into a temporary set that is popped
        // on both paths, so the application's registers, including edits made while stopped, are
        // still the ones restored.
        target->pushRegisterSet();
        try {
            enterDebugState2(HintFindOut);
        } catch (...) {
            target->popRegisterSet();
            throw;
        }
        target->popRegisterSet();
    }
    // Requests collected while stopped reach the hardware here, before the core runs again.
    setBreakpoint2(0, requestedWatchpoints[0], true);
    setBreakpoint2(1, requestedWatchpoints[1], true);
    // On these routes the core is halted, so the debug interface can load the registers itself.
    // The remaining cases resume through a handler that is part of the application.
    if (handlerMode == 0 || (handlerMode == 1 && handlerDownloaded)) {
        if (interruptsEnabled)
            setControlBit(ControlINTDIS, false);
        exitDebugState2(HintFindOut);
        setStoppedState(false);
        return;
    }
    // The reverse of entering through the handler: the registers go into the shared block, command
    // 12 has the handler take them over and command 8 lets the application continue. The block
    // must be complete before command 12 is sent.
    requireMonitorAddresses();
    ARMRegisters *file = target->registers2();
    unsigned block[kHandlerRegisterWords];
    for (unsigned i = 0; i < kHandlerRegisterWords; ++i)
        block[i] = file->getRegister(ARMRegisters::Register(i));
    pokeMultUint32Direct(monitorAddresses[0], kHandlerRegisterWords, block);
    if (interruptsEnabled)
        setControlBit(ControlINTDIS, true);
    handlerCommand(12, nullptr, 0);
    if (interruptsEnabled)
        setControlBit(ControlINTDIS, false);
    handlerCommand(8, nullptr, 0);
    runTestIdle();
    setStoppedState(false);
}

void ARMDIDebugInterface::go()
{
    exitDebugState();
    runTestIdle();
}

bool ARMDIDebugInterface::waitForDebugState(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The status is read before the clock, so a time-out of 0 still makes one check; stop relies
    // on that to notice a core that has already halted.
    for (;;) {
        if (getDebugRegister(DebugStatus) & 1) {
            enterDebugState(handlerMode == 2);
            return true;
        }
        target->progressing();
        if (timer.elapsed() > timeoutMs)
            return false;
    }
}

void ARMDIDebugInterface::step()
{
    const bool savedInterrupts = interruptsEnabled;
    // exitDebugState then leaves interrupts off for the step. Otherwise a pending interrupt could
    // divert the core before it reaches the predicted address.
    interruptsEnabled = false;
    bool ok = false;
    try {
        ARMRegisters *file = target->registers2();
        const unsigned pc = file->getPC();
        const bool thumb = file->inThumbState();
        unsigned next = pc + (thumb ? 2 : 4);
        const unsigned instruction = thumb ? unsigned(peekUint16(pc)) : unsigned(peekWord(pc));
        ARMJumpCalculator calculator(target, target->architecture(), target->coreType());
        bool known = false, pending = false;
        unsigned destination = 0;
        ARM::InstructionSet set = thumb ? ARM::InstructionSetThumb : ARM::InstructionSetARM;
        // The next address is predicted from the registers and the instruction. An ARM instruction
        // at 0x8000 that does not jump gives 0x8004; a taken jump gives its destination.
        bool transfers = calculator.calculateJump(file, pc, instruction, true, true, known, destination, set, pending);
        // A Thumb long branch spans two halfwords. When the first one leaves the jump pending, the
        // second is decoded too and the pair is stepped as one.
        if (pending)
            transfers = calculator.calculateJump(file, pc, peekUint16(pc + 2), true, true, known, destination, set,
                                                 pending);
        // Bit 0 of an interworking destination marks Thumb state and is not part of the address.
        // An unknown destination falls back to the following instruction.
        if (transfers && known)
            next = destination & ~1u;
        // The core is stopped, so this is recorded, and exitDebugState arms it just before
        // resuming.
        requestWatchpoint(0, fetchAt(next));
        exitDebugState();
        ok = waitForDebugState(target->stopTimeout());
    } catch (...) {
        // Both the request and the interrupt setting are restored here too, since an exception
        // must not leave the temporary step state behind.
        requestWatchpoint(0, Regs{});
        interruptsEnabled = savedInterrupts;
        throw;
    }
    requestWatchpoint(0, Regs{});
    interruptsEnabled = savedInterrupts;
    if (!ok)
        throw HException("Cannot single step");
}

void ARMDIDebugInterface::stop()
{
    if (stoppedState)
        return;
    const int timeout = target->stopTimeout();
    if (handlerMode == 2) {
        requireMonitorAddresses();
        // Mode 2 does not halt the core. A breakpoint at the address the handler supplied brings
        // the application into the handler, which announces itself with its identification word.
        setBreakpoint2(0, Regs{monitorAddresses[1], 0, 0, 0xFFFFFFFF, 0x100, 0xFFFFFFF7}, true);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() <= timeout) {
            if (getDebugRegister(CommsControl) & 2) {
                unsigned long word = 0;
                commReadWords2(1, &word, 10000);
                // Words other than the identification are read and dropped while waiting for the
                // handler.
                if (unsigned(word) == kHandlerIdentification) {
                    enterDebugState(true);
                    // The core now counts as stopped, so requestWatchpoint would merely store the
                    // change. Unit 0 has to be disarmed at once, because the handler keeps
                    // executing on the core.
                    requestedWatchpoints[0] = Regs{};
                    setBreakpoint2(0, Regs{}, true);
                    return;
                }
            }
            target->progressing();
        }
        throw HException("Cannot stop target");
    }
    if (target->stopsCPUUsingDBGRQ()) {
        // A core that has already stopped on its own returns here, without a debug request and
        // without the PC adjustment below.
        if (waitForDebugState(0))
            return;
        assertDBGRQ();
        if (!waitForDebugState(timeout))
            throw HException("Cannot stop target");
        if (type() != ARMHardwareTargetInterface::Feroceon) {
            ARMRegisters *file = target->registers2();
            const unsigned pc = file->getPC();
            // After a stop by debug request the PC moves on by one instruction, 2 bytes in Thumb
            // and 4 in ARM state, unless a breakpoint is set at the PC.
            if (!target->breakpointIsSet(pc, true))
                file->setPC(pc + (file->inThumbState() ? 2 : 4));
        }
        return;
    }
    requestWatchpoint(0, anyFetch());
    // When the first attempt times out, the debug interface is reset and the watchpoint armed
    // again. forgetWatchpoints comes in between, or the differential write would find nothing to
    // change and write nothing.
    if (!waitForDebugState(timeout)) {
        resetDebugInterface();
        forgetWatchpoints();
        requestWatchpoint(0, anyFetch());
        if (!waitForDebugState(timeout))
            throw HException("Cannot stop target");
    }
    requestWatchpoint(0, Regs{});
}

bool ARMDIDebugInterface::goBreakAt(unsigned address, unsigned timeoutMs)
{
    // Unit 0 is borrowed for this run. The core must be stopped, with the registers to run with in
    // the target's register file.
    const Regs saved = requestedWatchpoints[0];
    // Bit 0 of the address marks Thumb code and is removed for the comparison: 0x8001 breaks on
    // the fetch at 0x8000.
    setBreakpoint2(0, Regs{address & ~1u, 0, 0, 0xFFFFFFFF, 0x100, (address & 1) ? 0xF5u : 0xF7u}, true);
    // Bit 5 of the cpsr is the Thumb state bit. The state the core starts in also serves as the
    // hint when the registers are read back.
    const DebugStateHint hint = (target->registers2()->getRegister(ARMRegisters::cpsr) & 0x20) ? HintThumb : HintARM;
    exitDebugState2(hint);
    setStoppedState(false);
    QElapsedTimer timer;
    timer.start();
    bool stopped = false;
    for (;;) {
        if (getDebugRegister(DebugStatus) & 1) {
            stopped = true;
            break;
        }
        if (timer.elapsed() > qint64(timeoutMs))
            break;
        target->progressing();
    }
    if (!stopped) {
        // Halt a core that is still running before its registers are read back.
        assertDBGRQ();
        for (int i = 0; i < 100 && !(getDebugRegister(DebugStatus) & 1); ++i)
            target->progressing();
    }
    enterDebugState2(hint);
    setStoppedState(true);
    // The hardware still holds the temporary breakpoint; exitDebugState replaces it with the
    // request when the core next resumes.
    requestedWatchpoints[0] = saved;
    return stopped;
}

void ARMDIDebugInterface::poll(bool &stopped, bool &commDataReady)
{
    if (stoppedState) {
        stopped = true;
        commDataReady = false;
        return;
    }
    // The application and its built-in handler share one channel. A waiting word is the
    // identification if the handler has been entered; another value is application data and is
    // parked for commReadWords.
    if (applicationHandler) {
        if (getDebugRegister(CommsControl) & 2) {
            unsigned long word = 0;
            commReadWords2(1, &word, 10000);
            if (unsigned(word) == kHandlerIdentification) {
                enterDebugState(true);
                stopped = true;
                commDataReady = false;
            } else {
                pendingCommWord = unsigned(word);
                pendingCommWordTaken = false;
                commDataReady = true;
            }
            return;
        }
    }
    // With no word waiting, both outputs keep the values the caller gave them, since in this mode
    // a stop is announced through the channel and not by DBGACK.
    if (handlerMode == 2)
        return;
    if (getDebugRegister(DebugStatus) & 1) {
        enterDebugState(handlerMode == 2);
        stopped = true;
        commDataReady = false;
        return;
    }
    if (!applicationHandler) {
        stopped = false;
        commDataReady = getDebugRegister(CommsControl) & 2;
    }
}

int ARMDIDebugInterface::getStoppedReason()
{
    // Causes 1 and 2 map to mask bits 3 and 4, the prefetch abort and data abort vectors. They are
    // checked first because the handler itself runs from those exceptions.
    if (handlerStopCause == 1 || handlerStopCause == 2) {
        vectorCaughtMask = handlerStopCause == 1 ? 8 : 16;
        return StoppedVectorCatch;
    }
    if (type() == ARMHardwareTargetInterface::ARM9TDI) {
        vectorCaughtMask = 0;
        const unsigned pc = target->registers2()->getPC();
        if (pc <= 0x1F) {
            // Each vector takes 4 bytes and has one bit in the catch register: a PC of 0x18, the
            // IRQ vector, gives bit 6, mask 0x40. The stop counts as a catch only if that bit is
            // enabled.
            const unsigned bit = 1u << (pc / 4);
            if (getDebugRegister(VectorCatchRegister) & bit) {
                vectorCaughtMask = bit;
                return StoppedVectorCatch;
            }
        }
    }
    return StoppedOther;
}

// ---- channel, vector catch, interrupts ---------------------------------------------------------------

void ARMDIDebugInterface::commReadWords(unsigned n, unsigned long *words, unsigned timeoutMs)
{
    if (n == 0)
        return;
    // A word that was taken out of the channel early is delivered first, exactly once, so the
    // application's data keeps its order. The rest comes from the channel.
    if (pendingCommWordUsable && !pendingCommWordTaken) {
        words[0] = pendingCommWord;
        pendingCommWordTaken = true;
        ++words;
        --n;
    }
    if (n)
        commReadWords2(n, words, timeoutMs);
}

bool ARMDIDebugInterface::hasVectorCatch() { return type() == ARMHardwareTargetInterface::ARM9TDI; }

void ARMDIDebugInterface::setVectorCatch(unsigned mask)
{
    if (type() != ARMHardwareTargetInterface::ARM9TDI)
        return;
    // A handler inside the application is entered through the two abort vectors; catching them
    // would stop the core before the handler could run.
    if (applicationHandler)
        mask &= ~(0x8u | 0x10u);
    setDebugRegister(VectorCatchRegister, mask);
}

void ARMDIDebugInterface::setInterruptsEnabled(bool enabled)
{
    interruptsEnabled = enabled;
    // While stopped, the wish is just stored and exitDebugState applies it, so interrupts stay off
    // during the stop.
    if (!stoppedState)
        setControlBit(ControlINTDIS, !enabled);
}

// ---- memory ----------------------------------------------------------------------------------------------

bool ARMDIDebugInterface::handlerMemoryAccess() const
{
    // Even without a handler mode, a running core is accessed through its code in the channel when
    // monitor mode memory access is enabled; otherwise the direct route is used.
    return handlerMode != 0 || (!stoppedState && target->monitorModeMemoryEnabled());
}

void ARMDIDebugInterface::pokeBytes(unsigned address, unsigned n, const unsigned char *data)
{
    // The bracket is left out when monitor mode memory access is enabled. When it is used, it also
    // closes if the access throws.
    AccessBracket bracket(target, !target->monitorModeMemoryEnabled());
    if (!handlerMemoryAccess()) {
        pokeBytesDirect(address, n, data);
        return;
    }
    // A handler write is address, count and packed data. No answer is read afterwards, so a write
    // that failed on the target is not noticed here.
    std::vector<unsigned long> rest{address, n};
    for (unsigned i = 0; i < (n + 3) / 4; ++i)
        rest.push_back(handlerWordOf(data, n, i));
    handlerCommand(5, rest.data(), unsigned(rest.size()), target->fastMemoryAccessesEnabled());
}

void ARMDIDebugInterface::peekBytes(unsigned address, unsigned n, unsigned char *data)
{
    AccessBracket bracket(target, !target->monitorModeMemoryEnabled());
    if (!handlerMemoryAccess()) {
        peekBytesDirect(address, n, data);
        return;
    }
    const unsigned long rest[2] = {address, n};
    handlerCommand(2, rest, 2);
    // The count is rounded up to whole words: 5 bytes arrive as two words, and the surplus bytes
    // of the last one are ignored.
    std::vector<unsigned long> words((n + 3) / 4);
    commReadWords(unsigned(words.size()), words.data(), 1000);
    for (unsigned i = 0; i < n; ++i)
        data[i] = static_cast<unsigned char>(words[i / 4] >> (8 * (i % 4)));
}

void ARMDIDebugInterface::pokeMultUint16(unsigned address, unsigned n, const unsigned short *values)
{
    AccessBracket bracket(target, !target->monitorModeMemoryEnabled());
    if (!handlerMemoryAccess()) {
        pokeMultUint16Direct(address, n, values);
        return;
    }
    std::vector<unsigned long> rest{address, n};
    // Two values share a word, the lower address in the low half. An odd count leaves the upper
    // half of the last word zero.
    for (unsigned i = 0; i < n; i += 2)
        rest.push_back(values[i] | (i + 1 < n ? static_cast<unsigned long>(values[i + 1]) << 16 : 0));
    handlerCommand(4, rest.data(), unsigned(rest.size()), target->fastMemoryAccessesEnabled());
}

void ARMDIDebugInterface::peekMultUint16(unsigned address, unsigned n, unsigned short *values)
{
    AccessBracket bracket(target, !target->monitorModeMemoryEnabled());
    if (!handlerMemoryAccess()) {
        peekMultUint16Direct(address, n, values);
        return;
    }
    const unsigned long rest[2] = {address, n};
    handlerCommand(1, rest, 2);
    // Rounded up like the writes: three halfwords arrive in two words.
    std::vector<unsigned long> words((n + 1) / 2);
    commReadWords(unsigned(words.size()), words.data(), 1000);
    for (unsigned i = 0; i < n; ++i)
        values[i] = static_cast<unsigned short>(words[i / 2] >> (16 * (i % 2)));
}

void ARMDIDebugInterface::pokeMultUint32(unsigned address, unsigned n, const unsigned int *values)
{
    AccessBracket bracket(target, !target->monitorModeMemoryEnabled());
    if (!handlerMemoryAccess()) {
        pokeMultUint32Direct(address, n, values);
        return;
    }
    std::vector<unsigned long> rest{address, n};
    rest.insert(rest.end(), values, values + n);
    handlerCommand(3, rest.data(), unsigned(rest.size()), target->fastMemoryAccessesEnabled());
}

void ARMDIDebugInterface::peekMultUint32(unsigned address, unsigned n, unsigned int *values)
{
    AccessBracket bracket(target, !target->monitorModeMemoryEnabled());
    if (!handlerMemoryAccess()) {
        peekMultUint32Direct(address, n, values);
        return;
    }
    const unsigned long rest[2] = {address, n};
    handlerCommand(0, rest, 2);
    std::vector<unsigned long> words(n);
    commReadWords(n, words.data(), 1000);
    for (unsigned i = 0; i < n; ++i)
        values[i] = unsigned(words[i]);
}

void ARMDIDebugInterface::downloadBytes(unsigned address, unsigned n, const unsigned char *data)
{
    // The handler has no separate download command, so this route shares pokeBytes, including its
    // access bracket.
    if (handlerMemoryAccess())
        pokeBytes(address, n, data);
    else
        downloadBytesDirect(address, n, data);
}

void ARMDIDebugInterface::uploadBytes(unsigned address, unsigned n, unsigned char *data)
{
    if (handlerMemoryAccess())
        peekBytes(address, n, data);
    else
        uploadBytesDirect(address, n, data);
}

bool ARMDIDebugInterface::verifyBytes(unsigned address, unsigned n, const unsigned char *data)
{
    if (!handlerMemoryAccess())
        return verifyBytesDirect(address, n, data);
    // The handler receives the start value and polynomial with the request, and they have to agree
    // with calc_crc32 on the host. One CRC word comes back instead of the memory contents.
    const unsigned long rest[4] = {address, n, 0xFFFFFFFF, 0x04C11DB7};
    handlerCommand(6, rest, 4);
    unsigned long crc = 0;
    commReadWords(1, &crc, 10000);
    return unsigned(crc) == calc_crc32(data, int32_t(n));
}

void ARMDIDebugInterface::pokeWord(unsigned address, unsigned long long value)
{
    const unsigned word = unsigned(value);
    pokeMultUint32(address, 1, &word);
}

unsigned long long ARMDIDebugInterface::peekWord(unsigned address)
{
    unsigned word = 0;
    peekMultUint32(address, 1, &word);
    return word;
}

void ARMDIDebugInterface::pokeInstruction(unsigned address, unsigned instruction, bool arm)
{
    // With a handler active, the base class writes the instruction; the direct variant is for mode
    // 0.
    if (handlerMode != 0)
        ARMDebugInterface::pokeInstruction(address, instruction, arm);
    else
        pokeInstruction2(address, instruction, arm);
}

unsigned long ARMDIDebugInterface::executeFunction(unsigned long address, unsigned long r0, unsigned long r1,
                                                   unsigned long r2, unsigned long r3, unsigned long sp, int,
                                                   unsigned long *r1Out)
{
    if (handlerMode == 0)
        return 0;
    // The stack pointer and the function's address follow the four arguments, and the handler
    // depends on this order. Without a handler there is nothing to run the call, and the answer is
    // 0.
    const unsigned long rest[6] = {r0, r1, r2, r3, sp, address};
    handlerCommand(9, rest, 6);
    unsigned long reply[2] = {0, 0};
    // Both result words are read even when r1Out is null; an unread r1 would be taken for the
    // answer to the next command. The function has to return within the 1000 ms waited here.
    commReadWords(2, reply, 1000);
    if (r1Out)
        *r1Out = reply[1];
    return reply[0];
}

// ---- the debug handler ------------------------------------------------------------------------------

void ARMDIDebugInterface::debugBegin()
{
    // The addresses belong to the previous session's handler and are asked for again when next
    // needed.
    monitorAddressesKnown = false;
    applicationHandler = false;
    if (target->useDebugHandlerMode() != 2)
        return;
    if (!target->debugHandlerPath().isEmpty()) {
        downloadDebugHandler();
        return;
    }
    const QString text = target->debugHandlerAddress();
    // Without a handler file, the application contains the handler. Its address may be an
    // expression, and by default it is 0xC, the prefetch abort vector. handlerMode stays unset
    // until startupComplete.
    handlerAddress = text.isEmpty() ? 0xC : target->callbacks()->evaluateExpression(text);
    applicationHandler = true;
}

void ARMDIDebugInterface::downloadDebugHandler()
{
    const QString path = target->debugHandlerPath();
    if (path.isEmpty())
        return;
    const QString text = target->debugHandlerAddress().trimmed();
    if (text.isEmpty())
        throw HException("No debug handler load address specified");
    bool ok = false;
    // Base 0 lets the prefix decide: 0x20000000 is read as hexadecimal and 010 as octal 8.
    // Expressions are not evaluated on this path.
    const unsigned address = text.toUInt(&ok, 0);
    if (!ok)
        throw HException("No debug handler load address specified");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw HException(QStringLiteral("Cannot open file: ") + path);
    const QByteArray bytes = file.readAll();
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    downloadBytesDirect(address, unsigned(bytes.size()), data);
    // The mode changes only after the copy has been verified, so a failed download does not switch
    // to a handler that is not there.
    if (!verifyBytes(address, unsigned(bytes.size()), data))
        throw HException("Debug handler verify failed");
    handlerAddress = address;
    handlerMode = 1;
    handlerDownloaded = true;
    // A stopped core starts the handler at once; a running one starts it on its next entry to
    // debug state.
    if (stoppedState)
        startDebugHandler();
}

void ARMDIDebugInterface::startupComplete()
{
    // A downloaded handler was set up in debugBegin, so this covers just the handler inside the
    // application, and just once. handlerDownloaded stays false, which makes exitDebugState resume
    // through the shared register block.
    if (target->useDebugHandlerMode() != 2 || !target->debugHandlerPath().isEmpty() || handlerMode != 0)
        return;
    if (target->monitorModeDebugEnabled()) {
        handlerMode = 2;
        setControlBit(ControlMonitorEnable, true);
    } else {
        handlerMode = 1;
    }
    if (target->isStopped())
        startDebugHandler();
}

void ARMDIDebugInterface::startDebugHandler()
{
    // Bit 1 of the comms control register says that the core has sent a word. A word from the
    // application must be taken out first, or it would be read below as the handler's
    // identification.
    if (getDebugRegister(CommsControl) & 2) {
        unsigned long word = 0;
        commReadWords2(1, &word, 1000);
        pendingCommWord = unsigned(word);
        pendingCommWordTaken = false;
    }
    // An enabled unit could stop the core inside the handler. The requests are kept, and
    // exitDebugState arms the units again.
    for (int u = 0; u < 2; ++u)
        if (currentWatchpoints[u].controlValue & WatchEnable)
            setBreakpoint2(u, Regs{}, true);
    ARMRegisters *old = target->registers2();
    // Read before the push, because registers2 then yields the temporary set.
    const unsigned cpsr = old->getRegister(ARMRegisters::cpsr);
    target->pushRegisterSet();
    struct Pop {
        ARMHardwareTargetInterface *t;
        ~Pop() { t->popRegisterSet(); }
    } pop{target};
    // The handler starts with a register set of its own, which the guard drops on every way out,
    // so the application's registers stay intact for the debugger.
    ARMRegisters *file = target->registers2();
    file->reset();
    file->setPC(handlerAddress);
    // 0xD7 is abort mode, 0x17, with IRQ and FIQ masked, 0xC0, in ARM state. The application's
    // cpsr goes along in register 30.
    file->setRegister(ARMRegisters::cpsr, 0xD7);
    file->setRegister(ARMRegisters::Register(30), cpsr);
    exitDebugState2(HintFindOut);
    unsigned long word = 0;
    try {
        commReadWords2(1, &word, 1000);
    } catch (const HException &) {
        // Back to mode 0, so that later accesses use the direct route and do not wait for a
        // handler that gives no answer.
        handlerMode = 0;
        throw HException("Debug handler has not started");
    }
    if (unsigned(word) != kHandlerIdentification) {
        handlerMode = 0;
        throw HException("Debug handler has not started (invalid ID)");
    }
}

void ARMDIDebugInterface::clear()
{
    handlerDownloaded = false;
    if (handlerMode == 2) {
        setControlBit(ControlMonitorEnable, false);
        if (stoppedState) {
            exitDebugState();
            runTestIdle();
        }
    }
    // Reset last: exitDebugState above still needs mode 2 to resume the core through the handler.
    handlerMode = 0;
}

// ---- script methods --------------------------------------------------------------------------------

void ARMDIDebugInterface::installScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object)
{
    using H = ARMHardwareTargetInterface;
    // The ids listed here need a case in call; ids without one are passed on to the base class
    // there.
    for (int id : {int(H::ScriptStopAndReset), int(H::ScriptResetAndStop), int(H::ScriptResetAndStopAtZero),
                   int(H::ScriptSetICEBreakerBreakpoint), int(H::ScriptSetICEBreakerRegister),
                   int(H::ScriptGetICEBreakerRegister), int(H::ScriptSetDBGRQ), int(H::ScriptDownloadDebugHandler)})
        H::installScriptObjectMethod(context, hostClass, object, id);
    ARMDebugInterface::installScriptObjectMethods(context, hostClass, object);
}

void ARMDIDebugInterface::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    using H = ARMHardwareTargetInterface;
    const ESHostCall c{context, argc, args};
    // A missing argument reads as 0 (the script gave fewer than the method takes).
    const auto arg = [&](int i) { return c.has(i) ? c.u32(i) : 0u; };
    switch (function->builtinId) {
    case H::ScriptSetICEBreakerBreakpoint: {
        const unsigned n = arg(0);
        // There are two units, and requestWatchpoint would fold a larger number onto one of them,
        // so other numbers are ignored. The arguments follow in register order: address, data and
        // control, value before mask.
        if (n <= 1)
            requestWatchpoint(int(n), Regs{arg(1), arg(2), arg(3), arg(4), arg(5), arg(6)});
        c.result() = ESValue();
        return;
    }
    case H::ScriptSetICEBreakerRegister:
        // Debug register numbers have five bits, so the script's number is cut to the range 0 to
        // 31.
        setDebugRegister(DebugRegisters(arg(0) & 31), arg(1));
        c.result() = ESValue();
        return;
    case H::ScriptGetICEBreakerRegister:
        // Going through unsigned keeps a register value with bit 31 set positive in the script:
        // 0x80000000 arrives as 2147483648.
        c.result() = ESValue::fromNumber(double(unsigned(getDebugRegister(DebugRegisters(arg(0) & 31)))));
        return;
    case H::ScriptSetDBGRQ:
        setControlBit(ControlDBGRQ, arg(0) != 0);
        c.result() = ESValue();
        return;
    case H::ScriptStopAndReset:
        stopAndReset(arg(0));
        c.result() = ESValue();
        return;
    case H::ScriptResetAndStop:
        resetAndStop(arg(0));
        c.result() = ESValue();
        return;
    case H::ScriptResetAndStopAtZero:
        resetAndStopAtZero(arg(0));
        c.result() = ESValue();
        return;
    case H::ScriptDownloadDebugHandler:
        downloadDebugHandler();
        c.result() = ESValue();
        return;
    default:
        ARMDebugInterface::call(context, function, thisObject, argc, args);
    }
}
