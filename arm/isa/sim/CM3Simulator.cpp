#include "arm/isa/sim/CM3Simulator.h"
#include "arm/isa/sim/ARMBlockHandlers.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <typeinfo>

namespace {
// ITSTATE in the xPSR: bits 26:25 and 15:10.
constexpr unsigned kITBits = 0x0600FC00u;
} // namespace

CM3Simulator::CM3Simulator(ARMRegisters *registers, ARM::ARMInstructionSetArchitecture architecture,
                           ARM::ARMCoreType coreType, bool bigEndian)
    : ARMInstructionSetSimulatorWithRegisters(architecture, coreType, registers),
      VFPSimulator(bigEndian),
      m_pendingException(0),
      m_handlerMode(0),
      m_activeExceptions(0),
      m_exceptionDepth(0),
      m_thumb2(ARM::hasThumb2(architecture))
{
    m_modelsSystemSpace = true;
    useRegisterFile(registers);
    // Whole block runs reach the counts when something reads them.
    m_counts.setDeferred(&m_blockRuns);
    m_chainBlocks = &m_blocks;
}

void CM3Simulator::useRegisterFile(ARMRegisters *registers)
{
    m_registers = registers;
    bindRegisterFileSlots();
    // A PC write is the file's store (this core leaves the prefetch buffer to the fetch's
    // address test), except for the EXC_RETURN values, which setRegister handles.
    enableDirectRegisterAccess(plainSlots(), PSRmask(), &m_thisInstructionAddress, &m_unusedInvalidation,
                               0xFFFFFFF0u);
    m_plainSlots = plainSlots();
}


// A data access fault abandons the instruction: registers it wrote before the faulting access
// (the base write-back of LDM/STM/PUSH, loaded registers) go back to their values at its start,
// so that the stacked frame is the state the instruction restarts from.
void CM3Simulator::restoreInstructionStart()
{
    if (!m_startSaved)
        return; // the instruction has written no register the fault must undo
    for (unsigned r = 0; r < 14; ++r)
        m_registers->setRegister(ARMRegisters::Register(r), m_startRegisters[r]);
    m_registers->setRegister(ARMRegisters::sp_main, m_startRegisters[14]);
    m_registers->setRegister(ARMRegisters::sp_process, m_startRegisters[15]);
}

CM3Simulator::~CM3Simulator() { m_counts.setDeferred(nullptr); }

unsigned CM3Simulator::peekOrZero(unsigned address)
{
    try {
        return readSystemRegister(address);
    } catch (const MemoryError &) {
        return 0;
    }
}

unsigned CM3Simulator::activeBit(unsigned number)
{
    switch (number) {
    case 4: return 1u << 0;   // MEMFAULTACT
    case 5: return 1u << 1;   // BUSFAULTACT
    case 6: return 1u << 3;   // USGFAULTACT
    case 11: return 1u << 7;  // SVCALLACT
    case 12: return 1u << 8;  // MONITORACT
    case 14: return 1u << 10; // PENDSVACT
    case 15: return 1u << 11; // SYSTICKACT
    default: return 0;
    }
}

unsigned CM3Simulator::getCFBPByte(unsigned shift) { return (cfbp() >> shift) & 0xFF; }

void CM3Simulator::setCFBPByte(unsigned value, unsigned shift)
{
    setCfbp((cfbp() & ~(0xFFu << shift)) | (value & 0xFF) << shift);
}

void CM3Simulator::setRegister(unsigned number, unsigned value, bool currentMode)
{
    if (number == 15 && (value & 0xFFFFFFF0u) == 0xFFFFFFF0u && m_handlerMode == 1) {
        // Inside an instruction the return comes when the instruction has completed, so that
        // its other effects (the base write-back of LDR pc, [sp], #4) are on the stack first.
        if (m_inInstruction)
            m_pendingReturn = value | 1;
        else
            returnFromException(value | 1);
        return;
    }
    if (number == 13 || number == ARMRegisters::sp_main || number == ARMRegisters::sp_process)
        value &= ~3u; // stack pointers keep bits 1:0 zero
    ARMInstructionSetSimulatorWithRegisters::setRegister(number, value, currentMode);
}

// ---- Exception entry and return ----------------------------------------------------------

void CM3Simulator::executeException(unsigned number)
{
    if (number == 1) {
        reset();
        return;
    }
    if (!m_lockup.empty())
        return; // a locked-up core takes nothing until its reset
    unsigned returnAddress = nextInstructionAddress();
    if (number == kInvalidStateEntry) {
        // The first instruction of a handler (or of reset) entered through a vector with bit 0
        // clear: the Thumb bit is clear, so it faults (INVSTATE) before it executes. A PC
        // moved meanwhile (a debugger, a loader starting at the entry point) leaves it.
        if (storedPC() != m_invalidStateAt)
            return;
        m_cfsr |= 1u << 17; // INVSTATE
        m_thisInstructionAddress = m_invalidStateAt;
        number = 6;
    }
    // An entry inside an instruction (SVC, an undefined instruction, a usage fault) whose
    // stacking faults goes back to the instruction's start registers.
    if (m_inInstruction && !m_startSaved)
        saveInstructionStart();
    m_exclusiveOpen = false;
    unsigned shcsr = peekOrZero(SHCSR);
    unsigned catchBit = CatchOther;
    unsigned hfsr = 0;
    // A fault or SVC that cannot be taken (not enabled, or its priority does not preempt the
    // current execution priority) escalates to HardFault with HFSR.FORCED. HardFault has no
    // active bit in SHCSR: the escalated fault is not marked active.
    auto escalate = [&] {
        number = 3;
        catchBit = CatchHardFault;
        hfsr |= 1u << 30;
    };
    auto blocked = [&] { return groupPriority(exceptionPriority(number)) >= executionPriority(); };
    auto fault = [&](unsigned enableBit, unsigned bit) {
        returnAddress = thisInstructionAddress();
        catchBit = bit;
        if (!(shcsr & (1u << enableBit)) || blocked())
            escalate();
    };
    switch (number) {
    case 3:
        returnAddress = thisInstructionAddress();
        catchBit = CatchHardFault;
        break;
    case 4: fault(16, CatchMemManage); break;
    case 5: fault(17, CatchBusFault); break;
    case 6: fault(18, CatchUsageFault); break;
    case 11:
        if (blocked())
            escalate();
        break;
    case 12: returnAddress = thisInstructionAddress(); break;
    default: break;
    }
    // A HardFault where the execution priority is already HardFault's or NMI's (inside
    // either handler, or with FAULTMASK set) cannot be taken: the core locks up.
    const int current = executionPriority();
    const bool raised = m_enteringRaised;
    m_enteringRaised = false; // a nested entry (INVSTATE at the handler) is the program's own
    if (number == 3 && current <= -1 && !raised)
        return lockUp(returnAddress, current);

    // The frame: R0-R3, R12, LR, return address, xPSR, on MSP unless thread mode runs on PSP.
    // With CCR.STKALIGN it starts on an 8-byte boundary; bit 9 of the stacked xPSR records the
    // pad word so that the return can undo it.
    const bool onProcess = processStackSelected() && m_handlerMode == 0;
    const ARMRegisters::Register stack = onProcess ? ARMRegisters::sp_process : ARMRegisters::sp_main;
    const unsigned sp = fileRegister(stack) & ~3u;
    const bool pad = m_stkAlign && (sp & 4);
    const unsigned xpsr = getCPSR() | (pad ? 1u << 9 : 0u);
    const unsigned frame = (sp - 0x20) & ~(pad ? 4u : 0u);
    setFileRegister(stack, frame);
    const unsigned words[8] = {
        fileRegister(ARMRegisters::r0),  fileRegister(ARMRegisters::r1),
        fileRegister(ARMRegisters::r2),  fileRegister(ARMRegisters::r3),
        fileRegister(ARMRegisters::r12), fileRegister(ARMRegisters::r14),
        returnAddress,                               xpsr,
    };
    // Where the frame lies in plain memory reached inline (as the program's stores reach it),
    // no word of it can fault: one test for the eight.
    bool stackingFault = false;
    if (std::uint8_t *page = directWritePageOfWords<true>(frame, 32)) {
        for (unsigned i = 0; i < 8; ++i)
            ARMSimulatorRAM::storeTo<4>(page, frame + 4 * i, words[i]);
    } else {
        // A refused word is a derived fault (STKERR), not an access of the program: the
        // memory layer's PRECISERR and BFAR do not apply, and the entry is not made again.
        const std::uint32_t cfsr = m_cfsr, bfar = m_bfar;
        try {
            for (unsigned i = 0; i < 8; ++i)
                executePokeWord(frame + 4 * i, words[i]);
        } catch (const MemoryError &) {
            m_cfsr = cfsr | 1u << 12; // STKERR
            m_bfar = bfar;
            stackingFault = true;
        }
    }
    if (stackingFault) {
        // The derived BusFault is taken instead of the exception being entered (which stays
        // pending where it is an interrupt) when it is enabled and preempts that exception;
        // else it escalates to HardFault. A derived fault on the entry to HardFault itself is
        // that HardFault's (FORCED, the handler entered on the frame address, as the
        // architecture's derived exceptions on entry have it and qemu-system-arm takes it): a
        // lockup is for a fault at HardFault's priority in its handler or on its vector read.
        // Where NMI is entered nothing preempts it: the core locks up.
        const int entering = groupPriority(exceptionPriority(number));
        if ((shcsr & (1u << 17)) && groupPriority(exceptionPriority(5)) < entering) {
            number = 5;
            catchBit = CatchBusFault;
        } else if (entering > -1 || number == 3) {
            number = 3;
            catchBit = CatchHardFault;
            hfsr |= 1u << 30;
        } else {
            return lockUp(returnAddress, entering);
        }
    }
    switch (number) {
    case 2: m_pendNMI = false; break;
    case 14: m_pendSV = false; break;
    case 15: m_pendSysTick = false; break;
    default:
        if (number >= 16 && number < 16 + kExternalInterrupts) {
            setExternalBit(m_nvicPending, number, false);
            setExternalBit(m_nvicActive, number, true);
            nvicSetsChanged();
        }
        break;
    }
    m_hfsr |= hfsr;
    shcsr |= activeBit(number);
    writeSystemRegister(SHCSR, shcsr);
    for (auto r : {ARMRegisters::r0, ARMRegisters::r1, ARMRegisters::r2, ARMRegisters::r12})
        setFileRegister(r, 0xFEFEFEFEu);

    const unsigned excReturn =
        m_handlerMode == 1 ? 0xFFFFFFF1u : (processStackSelected() ? 0xFFFFFFFDu : 0xFFFFFFF9u);
    setCfbp(cfbp() & ~(2u << 24));
    setFileRegister(ARMRegisters::r13, fileRegister(ARMRegisters::sp_main));
    setFileRegister(ARMRegisters::r14, excReturn);

    // A vector that cannot be read is a HardFault (HFSR.VECTTBL); reading HardFault's own
    // vector so locks the core up.
    const unsigned vtor = peekOrZero(VTOR);
    unsigned handler;
    try {
        handler = executePeekWord(vtor + 4 * number);
    } catch (const MemoryError &) {
        if (number == 3 || number == 2)
            return lockUp(returnAddress, number == 3 ? -1 : -2);
        number = 3;
        catchBit = CatchHardFault;
        m_hfsr |= 1u << 1; // VECTTBL
        try {
            handler = executePeekWord(vtor + 4 * 3);
        } catch (const MemoryError &) {
            return lockUp(returnAddress, -1);
        }
    }
    ARMInstructionSetSimulatorWithRegisters::setRegister(15, handler & ~1u, true);
    // The handler starts outside any IT block; the stacked xPSR keeps the interrupted state.
    setCPSR((getCPSR() & ~(0x1FFu | kITBits)) | (number & 0x1FF));
    // An exception between the halves of a 32-bit instruction drops the first half.
    m_thumb32Pending = false;
    m_inITBlock = false;

    m_activeExceptions |= 1u << (number & 31);
    ++m_exceptionDepth;
    ++m_exceptionEntries;
    m_handlerMode = 1;
    if (m_vectorCatch & (1u << catchBit)) {
        m_running = false;
        m_stopReason = 1u << catchBit;
    }
    // A vector with bit 0 clear leaves the Thumb bit clear: the handler's first instruction
    // faults before it executes (at most three entries deep: the fault escalates, then locks
    // up inside HardFault).
    if (!(handler & 1)) {
        m_invalidStateAt = handler & ~1u;
        executeException(kInvalidStateEntry);
    }
}

void CM3Simulator::invalidStateAt(unsigned address)
{
    m_invalidStateAt = address;
    m_pendingException = kInvalidStateEntry;
}

void CM3Simulator::lockUp(unsigned address, int priority)
{
    char text[96];
    std::snprintf(text, sizeof text, "core locked up at 0x%08X: fault during %s entry", address,
                  priority <= -2 ? "NMI" : "HardFault");
    m_lockup = text;
    m_running = false;
    m_pendingException = 0;
}

void CM3Simulator::returnFromException(unsigned excReturn)
{
    const bool onProcess = processStackSelected() && m_handlerMode == 0;
    setFileRegister(onProcess ? ARMRegisters::sp_process : ARMRegisters::sp_main,
                    fileRegister(ARMRegisters::r13));
    const unsigned x = getCPSR();
    ARMRegisters::Register stack;
    switch (excReturn & 0xF) {
    case 0x1:
    case 0x9:
        stack = ARMRegisters::sp_main;
        m_handlerMode = (excReturn & 0xF) == 0x1 ? 1 : 0;
        setCfbp(cfbp() & ~(2u << 24));
        break;
    case 0xD:
        stack = ARMRegisters::sp_process;
        m_handlerMode = 0;
        setCfbp(cfbp() | 2u << 24);
        break;
    default:
        m_running = false;
        return;
    }
    m_exclusiveOpen = false;
    const unsigned number = x & 0x1FF;
    m_activeExceptions &= ~(1u << (number & 31));
    if (number >= 16 && number < 16 + kExternalInterrupts) {
        setExternalBit(m_nvicActive, number, false);
        nvicSetsChanged();
    }
    if (const unsigned bit = activeBit(number))
        writeSystemRegister(SHCSR, peekOrZero(SHCSR) & ~bit);
    if (number != 2)
        setCfbp(cfbp() & ~0x00FF0000u);
    if (m_exceptionDepth)
        --m_exceptionDepth;
    // Whatever waited for this exception's priority may now be taken.
    m_maybePending = true;

    const unsigned frame = fileRegister(stack);
    // The frame's words, read inline where it lies in plain memory reached so (no word of it
    // can fault), else through the memory interface in this order.
    const std::uint8_t *page = directReadPageOfWords<true>(frame, 32);
    const auto stacked = [&](unsigned offset) {
        return page ? ARMSimulatorRAM::loadFrom<4>(page, frame + offset)
                    : executePeekWord(frame + offset);
    };
    const unsigned xpsr = stacked(28);
    const unsigned after = frame + 0x20 + (m_stkAlign && (xpsr & (1u << 9)) ? 4 : 0);
    setFileRegister(stack, after);
    setFileRegister(ARMRegisters::r13, after);
    const ARMRegisters::Register popped[6] = {ARMRegisters::r0, ARMRegisters::r1,
                                              ARMRegisters::r2, ARMRegisters::r3,
                                              ARMRegisters::r12, ARMRegisters::r14};
    for (unsigned i = 0; i < 6; ++i)
        setFileRegister(popped[i], stacked(4 * i));
    const unsigned pc = stacked(24) & ~1u;
    ARMInstructionSetSimulatorWithRegisters::setRegister(15, pc, true);
    setCPSR(xpsr);
}

void CM3Simulator::executeUsageFault(unsigned cfsrBit)
{
    m_cfsr |= 1u << cfsrBit;
    executeException(6);
}

void CM3Simulator::executeUndef()
{
    executeUsageFault(16); // UNDEFINSTR
}

void CM3Simulator::divideByZero()
{
    if (!(peekOrZero(CCR) & (1u << 4)))
        return;
    executeUsageFault(25); // DIVBYZERO
    // The divide does not complete: no result may reach the handler's registers.
    throw ExceptionRaised();
}

bool CM3Simulator::trapOnUnaligned()
{
    bool allowed = false;
    if (!(peekOrZero(CCR) & (1u << 3))) {
        if (m_instruction > 0xFFFF) {
            const unsigned h = m_instruction >> 16;
            for (unsigned mask : {0xF850u, 0xF830u, 0xF8A0u, 0xF820u, 0xF8C0u, 0xF840u})
                allowed = allowed || (h & mask) == mask;
        } else {
            const unsigned top = (m_instruction >> 12) & 0xF;
            const unsigned op = (m_instruction >> 9) & 7;
            allowed = top == 0x6 || top == 0x8 || top == 0x9
                      || (top == 0x5 && (op == 0 || op == 1 || op == 4 || op == 5 || op == 7));
        }
    }
    if (allowed)
        return false;
    restoreInstructionStart();
    // Every refused access is reported, also when earlier faults left CFSR bits set: the
    // caller ends the instruction, so without the entry it would silently be skipped.
    executeUsageFault(24); // UNALIGNED
    return true;
}

// ---- Priorities ----------------------------------------------------------------------------

int CM3Simulator::exceptionPriority(unsigned number)
{
    switch (number) {
    case 1: return -3;
    case 2: return -2;
    case 3: return -1;
    default: break;
    }
    if (number < 16) {
        const unsigned word = peekOrZero(SHPR1 + ((number - 4) & ~3u));
        return int((word >> (8 * (number & 3))) & 0xFF);
    }
    const unsigned word = peekOrZero(NVIC_IPR + ((number - 16) & ~3u));
    return int((word >> (8 * (number & 3))) & 0xFF);
}

// The group priority under AIRCR.PRIGROUP: the bits above the subpriority field. Negative
// priorities (reset, NMI, HardFault) are fixed.
int CM3Simulator::groupPriority(int priority)
{
    if (priority < 0)
        return priority;
    const unsigned prigroup = (peekOrZero(AIRCR) >> 8) & 7;
    return int(unsigned(priority) & (0xFFu << (prigroup + 1)) & 0xFF);
}

int CM3Simulator::executionPriority()
{
    int priority = 256;
    for (unsigned n = 2; n < 16; ++n)
        if (m_activeExceptions & (1u << n))
            priority = std::min(priority, groupPriority(exceptionPriority(n)));
    for (std::uint32_t words = m_nvicActiveWords; words; words &= words - 1) {
        const unsigned w = unsigned(std::countr_zero(words));
        for (std::uint32_t bits = m_nvicActive[w]; bits; bits &= bits - 1)
            priority = std::min(priority, groupPriority(exceptionPriority(
                                              16 + 32 * w + unsigned(std::countr_zero(bits)))));
    }
    const unsigned basepri = getCFBPByte(8);
    if (basepri != 0)
        priority = std::min(priority, groupPriority(int(basepri)));
    if (getCFBPByte(0) & 1)
        priority = std::min(priority, 0);
    if (getCFBPByte(16) & 1)
        priority = std::min(priority, -1);
    return priority;
}

void CM3Simulator::takePendingException()
{
    if (!m_maybePending)
        return;
    // The candidate of lowest priority value; between equal values the lower number.
    unsigned best = 0;
    int bestPriority = 0;
    auto consider = [&](unsigned number, int priority) {
        if (best == 0 || priority < bestPriority) {
            best = number;
            bestPriority = priority;
        }
    };
    if (m_pendNMI)
        consider(2, -2);
    if (m_pendSV)
        consider(14, exceptionPriority(14));
    if (m_pendSysTick)
        consider(15, exceptionPriority(15));
    for (std::uint32_t words = m_nvicPendingWords; words; words &= words - 1) {
        const unsigned w = unsigned(std::countr_zero(words));
        for (std::uint32_t bits = m_nvicPending[w] & m_nvicEnabled[w] & ~m_nvicActive[w]; bits;
             bits &= bits - 1) {
            const unsigned n = 16 + 32 * w + unsigned(std::countr_zero(bits));
            consider(n, exceptionPriority(n));
        }
    }
    if (best == 0) {
        m_maybePending = false;
        return;
    }
    if (groupPriority(bestPriority) < executionPriority())
        executeException(best);
}

void CM3Simulator::nvicSetsChanged()
{
    m_nvicPendingWords = m_nvicActiveWords = 0;
    for (unsigned w = 0; w < kNvicWords; ++w) {
        if (m_nvicPending[w])
            m_nvicPendingWords |= 1u << w;
        if (m_nvicActive[w])
            m_nvicActiveWords |= 1u << w;
    }
}

void CM3Simulator::syncSysTick()
{
    if (!(m_systCsr & 1))
        return;
    std::uint32_t clocks = m_cycleCount - m_systSync;
    m_systSync = m_cycleCount;
    if (clocks == 0)
        return;
    if (m_systCvr == 0) {
        m_systCvr = m_systRvr & 0xFFFFFFu;
        --clocks;
    }
    // Fewer clocks than the value: reaching 0 is met at its own count (sysTickReachedZero).
    m_systCvr -= std::min(clocks, m_systCvr);
}

void CM3Simulator::armSysTick()
{
    // A run of confirmed entries that took the old deadline as its end looks again.
    m_maybePending = true;
    m_sysTickArmed = false;
    if (!(m_systCsr & 1))
        return;
    if (m_systCvr != 0) {
        m_sysTickAt = m_systSync + m_systCvr;
        m_sysTickArmed = true;
    } else if ((m_systRvr & 0xFFFFFFu) != 0) {
        // One clock reloads, the reload value's clocks reach 0.
        m_sysTickAt = m_systSync + 1 + (m_systRvr & 0xFFFFFFu);
        m_sysTickArmed = true;
    }
}

void CM3Simulator::instructionCountCleared(std::uint32_t countBefore)
{
    const std::uint32_t now = m_cycleCount;
    m_cycleCount = countBefore;
    syncSysTick();
    m_cycleCount = now;
    m_systSync = now;
    armSysTick();
}

void CM3Simulator::sysTickReachedZero()
{
    syncSysTick();
    m_systCvr = 0;
    m_systCsr |= 1u << 16; // COUNTFLAG
    if (m_systCsr & 2) {   // TICKINT
        m_pendSysTick = true;
        m_maybePending = true;
    }
    armSysTick();
}

// ---- The modelled system control space -------------------------------------------------------

unsigned CM3Simulator::modelledRead(unsigned word, bool &modelled)
{
    modelled = true;
    const auto nvicWord = [&](const std::uint32_t *set, unsigned base) -> unsigned {
        const unsigned i = (word - base) / 4;
        return i < kNvicWords ? set[i] : 0;
    };
    if (word >= NVIC_ISER && word < NVIC_ISER + 0x40)
        return nvicWord(m_nvicEnabled, NVIC_ISER);
    if (word >= NVIC_ICER && word < NVIC_ICER + 0x40)
        return nvicWord(m_nvicEnabled, NVIC_ICER);
    if (word >= NVIC_ISPR && word < NVIC_ISPR + 0x40)
        return nvicWord(m_nvicPending, NVIC_ISPR);
    if (word >= NVIC_ICPR && word < NVIC_ICPR + 0x40)
        return nvicWord(m_nvicPending, NVIC_ICPR);
    if (word >= NVIC_IABR && word < NVIC_IABR + 0x40)
        return nvicWord(m_nvicActive, NVIC_IABR);
    switch (word) {
    case SYST_CSR: {
        const unsigned value = m_systCsr;
        m_systCsr &= ~(1u << 16); // COUNTFLAG clears when read
        return value;
    }
    case SYST_RVR: return m_systRvr;
    case SYST_CVR: syncSysTick(); return m_systCvr;
    case ICSR: {
        unsigned value = (getCPSR() & 0x1FF) | (m_pendNMI ? 1u << 31 : 0)
                         | (m_pendSV ? 1u << 28 : 0) | (m_pendSysTick ? 1u << 26 : 0);
        unsigned active = unsigned(std::popcount(m_activeExceptions & 0xFFFCu));
        unsigned pendingNumber = 0;
        int pendingPriority = 0;
        bool external = false;
        for (unsigned w = 0; w < kNvicWords; ++w) {
            active += unsigned(std::popcount(m_nvicActive[w]));
            external = external || m_nvicPending[w];
            for (std::uint32_t bits = m_nvicPending[w] & m_nvicEnabled[w]; bits; bits &= bits - 1) {
                const unsigned n = 16 + 32 * w + unsigned(std::countr_zero(bits));
                const int p = exceptionPriority(n);
                if (pendingNumber == 0 || p < pendingPriority) {
                    pendingNumber = n;
                    pendingPriority = p;
                }
            }
        }
        for (unsigned n : {15u, 14u, 2u}) {
            const bool pending = n == 2 ? m_pendNMI : n == 14 ? m_pendSV : m_pendSysTick;
            const int p = n == 2 ? -2 : exceptionPriority(n);
            if (pending && (pendingNumber == 0 || p <= pendingPriority)) {
                pendingNumber = n;
                pendingPriority = p;
            }
        }
        value |= (pendingNumber & 0x1FF) << 12; // VECTPENDING
        if (external)
            value |= 1u << 22; // ISRPENDING
        if (active < 2)
            value |= 1u << 11; // RETTOBASE
        return value;
    }
    case AIRCR: return 0xFA050000u | (peekOrZero(AIRCR) & 0x700);
    case CCR:
        if (m_architecture == ARM::v6M)
            return 0x208;
        return (peekOrZero(CCR) & ~0x200u) | (m_stkAlign ? 0x200u : 0);
    case CFSR: return m_cfsr;
    case HFSR: return m_hfsr;
    case BFAR: return m_bfar;
    case STIR: return 0;
    default: modelled = false; return 0;
    }
}

void CM3Simulator::modelledWrite(unsigned word, unsigned value, unsigned mask, bool &modelled)
{
    modelled = true;
    const unsigned bits = value & mask;
    const auto nvicSet = [&](std::uint32_t *set, unsigned base, bool on) {
        const unsigned i = (word - base) / 4;
        if (i >= kNvicWords)
            return;
        set[i] = on ? set[i] | bits : set[i] & ~bits;
        nvicSetsChanged();
        m_maybePending = true;
    };
    if (word >= NVIC_ISER && word < NVIC_ISER + 0x40)
        return nvicSet(m_nvicEnabled, NVIC_ISER, true);
    if (word >= NVIC_ICER && word < NVIC_ICER + 0x40)
        return nvicSet(m_nvicEnabled, NVIC_ICER, false);
    if (word >= NVIC_ISPR && word < NVIC_ISPR + 0x40)
        return nvicSet(m_nvicPending, NVIC_ISPR, true);
    if (word >= NVIC_ICPR && word < NVIC_ICPR + 0x40)
        return nvicSet(m_nvicPending, NVIC_ICPR, false);
    if (word >= NVIC_IABR && word < NVIC_IABR + 0x40)
        return; // read-only
    switch (word) {
    case SYST_CSR:
        // The counter stops, or starts, at the count the instruction under way found.
        syncSysTick();
        m_systSync = m_cycleCount;
        m_systCsr = (m_systCsr & ~(mask & 7)) | (bits & 7);
        armSysTick();
        return;
    case SYST_RVR:
        syncSysTick();
        m_systRvr = ((m_systRvr & ~mask) | bits) & 0xFFFFFFu;
        armSysTick();
        return;
    case SYST_CVR: // any write clears the counter and COUNTFLAG
        syncSysTick();
        m_systCvr = 0;
        m_systCsr &= ~(1u << 16);
        armSysTick();
        return;
    case ICSR:
        // Write-one-to-set and write-one-to-clear bits; zeros change nothing.
        if (bits & (1u << 31))
            m_pendNMI = true;
        if (bits & (1u << 28))
            m_pendSV = true;
        else if (bits & (1u << 27))
            m_pendSV = false;
        if (bits & (1u << 26))
            m_pendSysTick = true;
        else if (bits & (1u << 25))
            m_pendSysTick = false;
        m_maybePending = true;
        return;
    case AIRCR:
        // Only writes with VECTKEY 0x05FA take effect; PRIGROUP is kept.
        if ((mask & 0xFFFF0000u) == 0xFFFF0000u && (value >> 16) == 0x05FA && (mask & 0x700))
            writeSystemRegister(AIRCR, value & 0x700);
        return;
    case CCR:
        if (m_architecture == ARM::v6M)
            return;
        if (mask & 0x200)
            m_stkAlign = bits & 0x200;
        writeSystemRegister(CCR, (peekOrZero(CCR) & ~mask) | (bits & ~0x200u));
        return;
    case SHPR2:
    case SHPR3: {
        // Only the bytes of existing exceptions hold a priority: SVCall's in SHPR2,
        // DebugMonitor's (not on v6-M), PendSV's and SysTick's in SHPR3; the others read zero.
        const unsigned kept = word == SHPR2 ? 0xFF000000u
                                            : (m_architecture == ARM::v6M ? 0xFFFF0000u : 0xFFFF00FFu);
        writeSystemRegister(word, ((peekOrZero(word) & ~mask) | bits) & kept);
        return;
    }
    case CFSR: m_cfsr &= ~bits; return; // write-one-to-clear
    case HFSR: m_hfsr &= ~bits; return;
    case BFAR: m_bfar = (m_bfar & ~mask) | bits; return;
    case STIR:
        if (mask & 0x1FF) {
            const unsigned n = 16 + (value & 0x1FF);
            if (n < 16 + kExternalInterrupts) {
                setExternalBit(m_nvicPending, n, true);
                nvicSetsChanged();
                m_maybePending = true;
            }
        }
        return;
    default: modelled = false; return;
    }
}

unsigned CM3Simulator::systemSpaceRead(unsigned address, unsigned size)
{
    bool modelled;
    const unsigned value = modelledRead(address & ~3u, modelled);
    if (!modelled)
        return ARMInstructionSetSimulator::systemSpaceRead(address, size);
    if (size == 4)
        return value;
    return (value >> (8 * (address & 3))) & (size == 1 ? 0xFFu : 0xFFFFu);
}

void CM3Simulator::systemSpaceWrite(unsigned address, unsigned value, unsigned size)
{
    const unsigned shift = 8 * (address & 3);
    const unsigned mask = size == 4 ? 0xFFFFFFFFu : (size == 1 ? 0xFFu : 0xFFFFu) << shift;
    bool modelled;
    modelledWrite(address & ~3u, size == 4 ? value : value << shift, mask, modelled);
    if (!modelled)
        ARMInstructionSetSimulator::systemSpaceWrite(address, value, size);
}

// ---- Reset and step ------------------------------------------------------------------------

void CM3Simulator::reset()
{
    m_handlerMode = 0;
    m_pendingException = 0;
    ARMInstructionSetSimulatorWithRegisters::clear();
    ARMPrefetchSimulator::clear();
    VFPSimulator::clear();
    m_running = false;
    m_stopReason = 0;
    for (unsigned r = 0; r <= 12; ++r)
        m_registers->setRegister(ARMRegisters::Register(r), 0);
    m_registers->setRegister(ARMRegisters::cfbp, 0);
    // The vector table at VTOR's reset value, where VTOR then points.
    const unsigned table = m_resetVectorTable;
    const unsigned sp = peekOrZero(table) & ~3u;
    m_registers->setRegister(ARMRegisters::sp_main, sp);
    m_registers->setRegister(ARMRegisters::r13, sp);
    m_registers->setRegister(ARMRegisters::sp_process, 0xFFFFFFFCu);
    m_registers->setRegister(ARMRegisters::r14, 0xFFFFFFFFu);
    const unsigned resetVector = peekOrZero(table + 4);
    m_registers->setRegister(ARMRegisters::r15, resetVector & ~1u);
    m_registers->setRegister(ARMRegisters::cpsr, 0x01000000u);
    m_activeExceptions = 0;
    m_exceptionDepth = 0;
    m_pendSV = m_pendSysTick = m_pendNMI = false;
    m_cfsr = m_hfsr = m_bfar = 0;
    m_systCsr = m_systRvr = m_systCvr = 0;
    m_systSync = m_cycleCount;
    m_sysTickArmed = false;
    m_stkAlign = true;
    std::fill(std::begin(m_nvicEnabled), std::end(m_nvicEnabled), 0u);
    std::fill(std::begin(m_nvicPending), std::end(m_nvicPending), 0u);
    std::fill(std::begin(m_nvicActive), std::end(m_nvicActive), 0u);
    nvicSetsChanged();
    m_maybePending = false;
    m_pollDeferred = false;
    if (m_architecture == ARM::v6M)
        writeSystemRegister(CCR, 0x208);
    if (table != 0)
        writeSystemRegister(VTOR, table);
    m_lockup.clear();
    if (!(resetVector & 1))
        invalidStateAt(resetVector & ~1u);
}

void CM3Simulator::enterPendingException(int polled)
{
    if (polled != 0)
        m_pendingException = unsigned(polled);
    const unsigned pending = m_pendingException;
    m_pendingException = 0;
    // An exception raised from outside (a target raising one by hand, an interrupt source) is
    // entered as asked, also HardFault inside HardFault; only the program's own faults that
    // cannot be taken lock the core up.
    m_enteringRaised = pending != kInvalidStateEntry;
    executeException(pending);
    m_enteringRaised = false;
}

void CM3Simulator::step() { stepAs(*this); }
void CM3Simulator::stepWholeInstruction() { stepWholeAs(*this); }
unsigned CM3Simulator::runSteps(unsigned maxSteps) { return runStepsAs(*this, maxSteps); }

// ---- Special registers ---------------------------------------------------------------------

void CM3Simulator::ThumbChangeProcessorState(bool disable, bool, bool I, bool F)
{
    if (I)
        setCFBPByte(disable ? 1 : 0, 0);
    if (F)
        setCFBPByte(disable ? 1 : 0, 16);
    m_maybePending = true;
}

void CM3Simulator::Thumb2MoveToStatusFromRegister(bool, unsigned Rn, unsigned mask, unsigned SYSm)
{
    const unsigned value = reg(Rn);
    switch (SYSm >> 3) {
    case 0:
        if (!(SYSm & 4)) {
            // APSR: the flags and Q with mask bit 1 (nzcvq), the GE bits with mask bit 0 (g)
            // on cores with the DSP extension; ARMv7-M has no GE bits.
            unsigned bits = 0;
            if (mask & 8)
                bits |= 0xF8000000u;
            if ((mask & 4) && m_architecture == ARM::v7EM)
                bits |= 0x000F0000u;
            setCPSR((getCPSR() & ~bits) | (value & bits));
        }
        return;
    case 1:
        // Stack pointers keep bits 1:0 zero.
        if (SYSm == 8) {
            m_registers->setRegister(ARMRegisters::sp_main, value & ~3u);
            if (!processStackSelected())
                m_registers->setRegister(ARMRegisters::r13, value & ~3u);
        } else if (SYSm == 9) {
            m_registers->setRegister(ARMRegisters::sp_process, value & ~3u);
            if (processStackSelected() && m_handlerMode == 0)
                m_registers->setRegister(ARMRegisters::r13, value & ~3u);
        }
        return;
    case 2:
        switch (SYSm) {
        case 16: setCFBPByte(value & 1, 0); break;
        case 17: setCFBPByte(value & 0xFF, 8); break;
        case 18: {
            // BASEPRI_MAX only raises the priority: a non-zero value below BASEPRI, or any
            // non-zero value while BASEPRI is 0.
            const unsigned now = getCFBPByte(8), next = value & 0xFF;
            if (next != 0 && (now == 0 || next < now))
                setCFBPByte(next, 8);
            break;
        }
        case 19: setCFBPByte(value & 1, 16); break;
        case 20: {
            // Keep the stack pointer that was active in its own slot, then switch.
            const bool wasProcess = processStackSelected() && m_handlerMode == 0;
            m_registers->setRegister(wasProcess ? ARMRegisters::sp_process : ARMRegisters::sp_main,
                                     m_registers->getRegister(ARMRegisters::r13));
            setCFBPByte(value & 0xFF, 24);
            const bool process = processStackSelected() && m_handlerMode == 0;
            m_registers->setRegister(
                ARMRegisters::r13,
                m_registers->getRegister(process ? ARMRegisters::sp_process : ARMRegisters::sp_main));
            break;
        }
        default: break;
        }
        // A lowered mask may let a pending exception in.
        m_maybePending = true;
        return;
    default:
        return;
    }
}

void CM3Simulator::Thumb2MoveToRegisterFromStatus(bool, unsigned Rd, unsigned SYSm)
{
    unsigned value = 0;
    if (SYSm < 8) {
        const unsigned xpsr = getCPSR();
        if (SYSm & 1)
            value |= xpsr & 0x1FF; // IPSR
        if (!(SYSm & 4))
            value |= xpsr & (m_architecture == ARM::v7EM ? 0xF80F0000u : 0xF8000000u);
    } else {
        switch (SYSm) {
        case 8: value = m_registers->getRegister(ARMRegisters::sp_main); break;
        case 9: value = m_registers->getRegister(ARMRegisters::sp_process); break;
        case 16: value = getCFBPByte(0); break;
        case 17: case 18: value = getCFBPByte(8); break;
        case 19: value = getCFBPByte(16); break;
        case 20: value = getCFBPByte(24); break;
        default: break;
        }
    }
    setReg(Rd, value);
}

// ---- Coprocessors --------------------------------------------------------------------------

void CM3Simulator::noCoprocessor()
{
    executeUsageFault(19); // NOCP
    throw ExceptionRaised();
}

void CM3Simulator::executeCDP(unsigned opc1, unsigned CRn, unsigned CRd, unsigned coproc,
                              unsigned opc2, unsigned CRm)
{
    if (!hasFPU() || !executeCoprocessorDataProcessing(opc1, CRn, CRd, coproc, opc2, CRm))
        noCoprocessor();
}

void CM3Simulator::executeMCR(unsigned opc1, unsigned CRn, unsigned value, unsigned coproc,
                              unsigned opc2, unsigned)
{
    if (!hasFPU() || !transferToVFP(opc1, CRn, value, coproc, opc2))
        noCoprocessor();
}

void CM3Simulator::executeMRC(unsigned opc1, unsigned CRn, unsigned *value, unsigned coproc,
                              unsigned opc2, unsigned)
{
    if (!hasFPU() || !transferFromVFP(opc1, CRn, value, coproc, opc2))
        noCoprocessor();
}

void CM3Simulator::executeMCRR(unsigned first, unsigned second, unsigned coproc, unsigned opc,
                               unsigned CRm)
{
    if (!hasFPU() || !transferPairToVFP(first, second, coproc, opc, CRm))
        noCoprocessor();
}

void CM3Simulator::executeMRRC(unsigned *first, unsigned *second, unsigned coproc, unsigned opc,
                               unsigned CRm)
{
    if (!hasFPU() || !transferPairFromVFP(first, second, coproc, opc, CRm))
        noCoprocessor();
}

bool CM3Simulator::startLoadStore(bool P, bool U, bool N, bool W, bool L, unsigned CRd,
                                  unsigned coproc, unsigned offset)
{
    if (!hasFPU() || (coproc != 10 && coproc != 11))
        noCoprocessor();
    return VFPSimulator::startLoadStore(P, U, N, W, L, CRd, coproc, offset);
}

void CM3Simulator::confirmEntry(ARMPredecodedInstruction &entry)
{
    // The core tests no breakpoint pattern: every unit may run from its entry.
    m_confirmations.confirm(*m_watchedFetch, decodeCache(), m_decodeMask, entry,
                            [](std::uint32_t) { return false; });
}

bool CM3Simulator::mayReachMemory(const ARMPredecodedInstruction &entry)
{
    if (ARMPredecodedMayWriteMemory(entry))
        return true;
    // IT shares its opcode row with PUSH/POP but only sets the IT bits.
    if (ARMPredecodedFlowOf(entry) == ARMPredecodedFlow::IfThen)
        return false;
    if (entry.kind == ARMPredecodedInstruction::Thumb32)
        return mayAccessData(entry.opcode >> 16);
    // 16-bit: the literal load (01001), the load/store rows 0101 to 1001, PUSH/POP (1011 x10x),
    // LDM/STM (1100).
    const unsigned halfword = entry.opcode & 0xFFFF;
    if ((halfword >> 12) == 0xB)
        return (halfword & 0x0600) == 0x0400;
    return ((0x13E0u >> (halfword >> 12)) & 1) || (halfword & 0xF800) == 0x4800;
}

void CM3Simulator::beforeFullAccess(const ARMPredecodedInstruction &entry)
{
    // What the block's Host::enter writes, with the registers a fault restores (a pair writes
    // its base before its accesses).
    if (!m_block)
        return;
    const std::uintptr_t offset =
        reinterpret_cast<std::uintptr_t>(&entry) - reinterpret_cast<std::uintptr_t>(m_block->entries);
    const std::uintptr_t index = offset / sizeof(ARMPredecodedInstruction);
    if (index >= m_block->length)
        return; // not an entry of the block under way
    // The flags a compare's tail left out leading into the block, where this access comes
    // before the entry that writes them all (after it they are that entry's).
    if (m_flagsOwedTo) [[unlikely]] {
        if (m_flagsOwedTo == m_block && index < m_block->flagsAt) {
            ARMRegisterSlots v{m_plainSlots, m_owedMask};
            flagsAfterSub(v, m_owedA, m_owedB, m_owedA - m_owedB);
        }
        m_flagsOwedTo = nullptr;
    }
    // The flags a compare before this access left out, where this access comes before the
    // entry that writes them again (its args[7]).
    if (m_flagsOwedAt) [[unlikely]] {
        const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(m_flagsOwedAt)
                                   - reinterpret_cast<std::uintptr_t>(m_block->entries))
                                  / sizeof(ARMPredecodedInstruction);
        if (at < index && index < m_flagsOwedAt->args[7]) {
            ARMRegisterSlots v{m_plainSlots, m_flagsOwedAt->args[4]};
            flagsAfterSub(v, m_owedAtA, m_owedAtB, m_owedAtA - m_owedAtB);
        }
        m_flagsOwedAt = nullptr;
    }
    // An entry under a folded IT: the IT state as the general chain runs it (the IT bits it
    // leaves, its condition), for a fault's stacking or the steps after it where it ends the
    // block.
    if ((m_block->folded >> index) & 1) {
        unsigned &psr = m_plainSlots[ARMRegisters::cpsr];
        psr = ((psr & ~kITBits) | m_block->itBits[index]) & PSRmask();
        m_inITBlock = true;
        m_condition = m_block->conditions[index];
    }
    m_fullAccess = true;
    // With the whole block runs the chain made by itself before this one (runFast).
    m_cycleCount = m_blockBase + chainDone() + index;
    m_thisInstructionAddress = entry.address;
    const unsigned next = entry.address + (entry.kind == ARMPredecodedInstruction::Thumb32 ? 4 : 2);
    m_plainSlots[ARMRegisters::r15] = next;
    m_nextAddress = next;
    m_instruction = entry.opcode;
    saveInstructionStart();
}

void CM3Simulator::afterFullAccess(const ARMPredecodedInstruction &entry)
{
    // An entry of the block under way that runs without a check after it (Plain) ends the
    // block where its access left something the run must look at, as the check would; the
    // entry is checked from then on, so that a load or store that keeps reaching such memory
    // pays for the check and not for the block's end each time.
    if (!m_fullAccess || !m_block)
        return;
    const std::uintptr_t offset =
        reinterpret_cast<std::uintptr_t>(&entry) - reinterpret_cast<std::uintptr_t>(m_block->entries);
    const std::uintptr_t index = offset / sizeof(ARMPredecodedInstruction);
    if (index >= m_block->length)
        return;
    const std::uint8_t how = m_block->steps[index];
    if (how != ARMInstructionBlock::Plain) {
        // A checked entry's check looks at m_fullAccess; after an announced one nothing does.
        if (how & ARMInstructionBlock::Announce)
            m_fullAccess = false;
        return;
    }
    m_fullAccess = false;
    const bool folded = (m_block->folded >> index) & 1;
    if (m_watchedFetch->codeGeneration() == m_block->generation && !endsRunAfterStore()) [[likely]] {
        if (folded) { // the fast chain goes on outside IT
            m_plainSlots[ARMRegisters::cpsr] &= ~kITBits;
            m_inITBlock = false;
            m_condition = 14;
        }
        return;
    }
    if (m_block->folded) {
        // The block ends here with the IT state its entry leaves (beforeFullAccess); it is
        // made again with its IT blocks on the general chain, whose checks see such entries.
        forgetFoldedIT(*m_block);
        throw ARMBlockEndsAfterEntry();
    }
    if (m_block->exits) {
        // Only a fast block's chain runs side exits: the block is made again without them,
        // and it is that block whose entry is checked from then on.
        forgetSideExits(*m_block, m_cycleCount);
        throw ARMBlockEndsAfterEntry();
    }
    m_block->steps[index] = ARMInstructionBlock::Stores;
    ARMInstructionBlocks::index(*m_block);
    m_block->fast = false; // an entry is checked now
    m_block->linkGeneration = ARMInstructionBlock::kNoLink;
    throw ARMBlockEndsAfterEntry();
}

void CM3Simulator::markFast(ARMInstructionBlock &block)
{
    // The fast chain (runConfirmed) runs the entries before the tail without a look at their
    // steps, sets the pc after the last entry and runs the tail; the step state the last entry
    // leaves (its address, opcode, the count) is written once, where the chain ends. So every
    // entry but the last is Plain, and the last only announces: it is on a block's handler,
    // which reads none of that state (a load or store that leaves plain memory writes it
    // itself, beforeFullAccess). A branch whose target is an exception return value takes the
    // register interface, which may: such a block stays with the general chain. So does one
    // whose tail is an IT, the one entry of a block that could leave the IT bits set: the fast
    // chain does not look at them between its blocks.
    const unsigned last = block.length - 1;
    block.fast = false;
    block.linkGeneration = ARMInstructionBlock::kNoLink;
    block.flagsPass = false;
    for (unsigned i = 0; i < last; ++i)
        if (block.steps[i] != ARMInstructionBlock::Plain)
            return;
    if (block.steps[last] != ARMInstructionBlock::Announce)
        return;
    ARMPredecodedInstruction &tail = block.entries[last];
    if (ARMPredecodedFlowOf(tail) == ARMPredecodedFlow::IfThen)
        return;
    std::uint32_t target;
    unsigned condition;
    if (ARMBlockBranchTarget(tail, target, condition) && target >= 0xFFFFFFF0u)
        return;
    block.fallThrough = tail.address + (tail.kind == ARMPredecodedInstruction::Thumb32 ? 4 : 2);
    block.lead = last;
    // Where a tail before it may leave out the flags it leads in with (linkCompare).
    const unsigned flagsAt = ARMFlagsWrittenAt(block.entries, block.length);
    block.flagsAt = std::uint8_t(flagsAt < block.length ? flagsAt : ARMInstructionBlock::kMaxLength);
    block.flagsUnseen = flagsAt < block.length && ARMOnlyRegisterOperations(block.entries, flagsAt);
    // Where it leaves the flags alone, up to and with a tail that branches without reading them
    // (told before the entries are fused; kept where the tail leads on by itself, below).
    const bool passesFlags = ARMPassesFlagsThrough(block.entries, block.length);
    // Flags written again before anything could read them are not computed.
    ARMDropDeadFlags(block.entries, block.length);
    // A register operation before the branch takes the branch too: one call for both.
    if (last > 0 && ARMFuseWithBranch(block.entries[last - 1], tail))
        block.lead = last - 1;
    // The entries before the tail run with nothing between them: a run of logical operations
    // with immediates on one register (a mask built from several immediates) runs as one.
    ARMFoldImmediateRuns(block.entries, block.lead);
    // They and the tail run as a chain where each has a chained form (runConfirmed's runFast);
    // a tail that branches (to its target, or BX and BLX to a register's) leads into the next
    // block's chain by itself. A tail alone (lead 0) is a chain where it links.
    const bool chained = block.lead == 0 || ARMChainEntries(block.entries, block.lead, block.fallThrough);
    if (chained
        && ARMLinkChain(block.entries[block.lead], block.lead == 0, block.fallThrough,
                        block.address,
                        block.flagsAt == ARMInstructionBlock::kMaxLength ? 0
                        : block.flagsUnseen                               ? 2
                                                                          : 1)) {
        block.chained = true;
        // Its tail is linkTail's, which passes on the flags owed to the block or writes them
        // (a side exit, which leaves the chain to the runner, would drop them).
        block.flagsPass = passesFlags && block.exits == 0;
        // A loop that stores through a stepped index turns in one link while it goes on.
        // So do a CRC's bit loop, a loop that scans memory (with its exit out of the block) and
        // an insertion sort's inner loop (with two).
        if (block.exits == 0 && block.folded == 0
            && !ARMTurnStoreLoop(block.entries, block.length, block.lead))
            ARMTurnMaskLoop(block.entries, block.length, block.lead);
        if (block.exits == 1u << 2 && block.folded == 0) // the third entry its one side exit
            ARMTurnScanLoop(block.entries, block.length, block.lead);
        if (block.exits == (1u << 3 | 1u << 6) && block.folded == 0) // an insertion sort's
            ARMTurnInsertLoop(block.entries, block.length, block.lead);
        // Its links final, a register operation's link that recurs in it jumps from a site of
        // its own each time.
        ARMSpreadJumpSites(block.entries, block.lead);
    } else
        block.chained = block.lead != 0 && chained;
    block.fast = true;
    // A tail leads into it by itself where it is chained whole (linkTail).
    if (block.chained)
        block.linkGeneration = block.generation;
}

void CM3Simulator::foldIT(ARMInstructionBlock &block, std::uint32_t specialised)
{
    const unsigned last = block.length - 1;
    for (unsigned k = 0; k < last; ++k) {
        // An IT on its block's handler; its instructions are the entries under IT after it,
        // where the block holds them all (the entry after them leaves the IT state), before
        // the tail (never under IT in a fast block).
        if (block.entries[k].handler != &ARMBlockHandlers::ifThen)
            continue;
        unsigned count = 0;
        while (k + count + 1 < block.length && (block.steps[k + count + 1] & ARMInstructionBlock::UnderIT))
            ++count;
        if (count == 0 || k + count >= last || !(block.steps[k + count + 1] & ARMInstructionBlock::LeaveIT))
            return;
        // Only entries on a block's handler (not announced; a load or store checked only for
        // the IT state: where its access leaves plain memory, afterFullAccess looks at it).
        for (unsigned j = k + 1; j <= k + count; ++j)
            if ((block.steps[j] & ~ARMInstructionBlock::Stores) != ARMInstructionBlock::UnderIT
                || block.conditions[j] >= 14)
                return;
        std::uint32_t folded = 0;
        for (unsigned j = k + 1; j <= k + count; ++j) {
            ARMPredecodedInstruction &entry = block.entries[j];
            ARMBlockHandlers::setChain(entry, entry.handler);
            entry.handler = &ARMBlockHandlers::underCondition;
            entry.callback = block.conditions[j];
            block.steps[j] = ARMInstructionBlock::Plain;
            folded |= 1u << j;
        }
        block.entries[k].handler = &ARMBlockHandlers::done;
        block.steps[k] = ARMInstructionBlock::Plain;
        // The entry after them leaves no IT state (a load or store on a block's handler is
        // then as unchecked as one outside IT, finishBlock).
        std::uint8_t &after = block.steps[k + count + 1];
        after &= std::uint8_t(~ARMInstructionBlock::LeaveIT);
        if (after == ARMInstructionBlock::Stores && ((specialised >> (k + count + 1)) & 1))
            after = ARMInstructionBlock::Plain;
        block.folded |= folded;
        k += count;
    }
}

void CM3Simulator::forgetFoldedIT(ARMInstructionBlock &block)
{
    m_noFoldedIT[ARMInstructionBlocks::slotOf(block.address)] = true;
    forget(block);
}

// The steps of a block just made (an entry left on its general handler announced, a load or
// store on a block's handler unchecked), its fast form and its trace keys.
void CM3Simulator::finishBlock(ARMInstructionBlock &block, const ARMPredecodedInstruction *cache,
                               bool fold)
{
    std::uint32_t specialisedEntries = 0;
    for (unsigned i = 0; i < block.length; ++i) {
        const ARMPredecodedInstruction &copy = block.entries[i];
        const bool wide = copy.kind == ARMPredecodedInstruction::Thumb32;
        const unsigned first = wide ? copy.opcode >> 16 : copy.opcode;
        const bool specialised =
            copy.handler != cache[(copy.address >> 1) & m_decodeMask].handler;
        specialisedEntries |= std::uint32_t(specialised) << i;
        // Of row 1011 only PUSH/POP write registers before an access.
        const bool row1011 = !wide && (first >> 12) == 0xB;
        const bool stack = !row1011 || (first & 0x0600) == 0x0400;
        // An entry on its general handler is announced (its copy was not specialised).
        if (!specialised)
            block.steps[i] |= kGeneralStep;
        if (mayAccessData(first) && !specialised && stack)
            block.steps[i] |= kSavesStep;
        // A load or store on a block's handler needs no check after it where its access stays
        // in plain memory: where it leaves it, afterFullAccess ends the block if it must.
        if (specialised && block.steps[i] == ARMInstructionBlock::Stores)
            block.steps[i] = ARMInstructionBlock::Plain;
    }
    if (fold)
        foldIT(block, specialisedEntries);
    ARMInstructionBlocks::index(block);
    markFast(block);
    std::uint32_t *const keys = m_blockKeys[ARMInstructionBlocks::slotOf(block.address)];
    for (unsigned i = 0; i < block.length; ++i)
        keys[i] = block.entries[i].address + 1;
}

void CM3Simulator::forget(ARMInstructionBlock &block)
{
    // Made again where a run reaches it. Its address stays: the run under way may still count
    // and trace runs of it, by its slot's keys.
    block.generation = ~std::uint64_t(0);
    block.linkGeneration = ARMInstructionBlock::kNoLink;
}

void CM3Simulator::forgetSideExits(ARMInstructionBlock &block, std::uint32_t now)
{
    const unsigned slot = ARMInstructionBlocks::slotOf(block.address);
    std::uint8_t &shift = m_sideExitsWaitShift[slot];
    if (m_sideExitsAfterTurns[slot] >= kSideExitsRanLong)
        shift = 0;
    else if ((kSideExitsWait << shift) < kSideExitsLongestWait)
        ++shift;
    m_noSideExits[slot] = true;
    m_sideExitsGivenUpAt[slot] = now;
    forget(block);
    // The next look at the waiting slots no later than this one's wait.
    std::uint32_t wait = kSideExitsWait << shift;
    if (m_sideExitsWaiting) {
        const std::uint32_t since = now - m_sideExitsLookedAt;
        wait = std::min(wait, since < m_sideExitsWaitLeft ? m_sideExitsWaitLeft - since : 0u);
    }
    m_sideExitsWaiting = true;
    m_sideExitsLookedAt = now;
    m_sideExitsWaitLeft = wait;
}

void CM3Simulator::retrySideExits(std::uint32_t now)
{
    std::uint32_t next = kSideExitsLongestWait;
    bool waiting = false;
    for (unsigned slot = 0; slot < ARMInstructionBlocks::kBlocks; ++slot) {
        if (!m_noSideExits[slot])
            continue;
        const std::uint32_t wait = kSideExitsWait << m_sideExitsWaitShift[slot];
        const std::uint32_t since = now - m_sideExitsGivenUpAt[slot];
        if (since >= wait) {
            // Its block (or another in its slot) made again where a run reaches it.
            m_noSideExits[slot] = false;
            forget(m_blocks.inSlot(slot));
        } else {
            waiting = true;
            next = std::min(next, wait - since);
        }
    }
    m_sideExitsWaiting = waiting;
    m_sideExitsLookedAt = now;
    m_sideExitsWaitLeft = next;
}

ARMInstructionBlock *CM3Simulator::makeBlock(unsigned address, std::uint64_t generation)
{
    // The trace may still hold runs of the block in this slot by reference to its keys.
    m_trace.settle();
    ARMBlockContext context = ARMBlockContextFor(0, false, PSRmask());
    context.systemSpace = !m_directPagesOutsideSystemSpace;
    // Only the block's own register and flag operations, IT, branches and loads and stores on
    // a block's handler run without a look after them: an entry that reaches memory or keeps
    // its general handler may pend an exception, stop the core, reprogram SysTick or match a
    // data breakpoint, and is checked. A load or store on a block's handler is not announced:
    // it writes the step state that a fault or a modelled register reads (the instruction,
    // its address and count, the registers a fault restores) where its access leaves plain
    // memory (beforeFullAccess), and where that left something to look at it ends the block
    // (afterFullAccess), or its check does (under IT or after it). Whether an entry is
    // specialised does not depend on its IT position.
    const auto prepare = [&](ARMPredecodedInstruction &copy, bool outsideIT) {
        return ARMSpecialiseForBlock(copy, context, outsideIT);
    };
    const ARMPredecodedInstruction *const cache = decodeCache();
    const auto checked = [&](const ARMPredecodedInstruction &entry) {
        if (mayReachMemory(entry))
            return true;
        ARMPredecodedInstruction probe = entry;
        return !prepare(probe, true);
    };
    // A conditional branch need not end the block (but one back to its start: that is its
    // loop's): the fast chain leaves it there only where it passes (a side exit), so that a loop
    // whose body holds such a branch (a test that seldom leaves the loop, forward or back to
    // the code around an inner loop) runs as one block. Not where the slot's block had one taken
    // often (forgetSideExits), nor where the block made with them would not be fast.
    const unsigned slot = ARMInstructionBlocks::slotOf(address);
    ARMInstructionBlock *block =
        m_blocks.make(address, 0, generation, cache, m_decodeMask, true, prepare, checked,
                      [&](const ARMPredecodedInstruction &copy) {
                          return !m_noSideExits[slot] && ARMBlockMaySideExit(copy, address);
                      });
    if (!block)
        return nullptr;
    const bool fold = !m_noFoldedIT[slot];
    finishBlock(*block, cache, fold);
    m_sideExitsAfterTurns[slot] = 0;
    // Folded IT blocks run only in a fast chain (the general chain runs the IT state).
    if ((block->exits || block->folded) && (!block->fast || !block->chained)) {
        const bool folded = block->folded != 0;
        block = m_blocks.make(address, 0, generation, cache, m_decodeMask, true, prepare, checked);
        if (!block)
            return nullptr;
        finishBlock(*block, cache, fold && !folded);
        if (block->folded && (!block->fast || !block->chained)) {
            block = m_blocks.make(address, 0, generation, cache, m_decodeMask, true, prepare, checked);
            if (!block)
                return nullptr;
            finishBlock(*block, cache, false);
        }
    }
    return block;
}
