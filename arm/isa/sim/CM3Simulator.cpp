#include "arm/isa/sim/CM3Simulator.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

namespace {
constexpr unsigned kPendSVSet = 1u << 28, kPendSTSet = 1u << 26;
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
      m_exceptionDepth(0)
{
    bindRegisterFileSlots();
    reachRegisterFileDirectly();
    m_plainSlots =
        typeid(*registers) == typeid(ARMRegisters) ? registers->slotArray() : nullptr;
}

// r0..r12, SP and both stack pointers (slots 0..13, 17, 18) as the instruction found them.
void CM3Simulator::saveInstructionStart()
{
    if (m_plainSlots) {
        std::memcpy(m_startRegisters, m_plainSlots, 14 * sizeof(unsigned));
        m_startRegisters[14] = m_plainSlots[ARMRegisters::sp_main];
        m_startRegisters[15] = m_plainSlots[ARMRegisters::sp_process];
        return;
    }
    for (unsigned r = 0; r < 14; ++r)
        m_startRegisters[r] = m_registers->getRegister(ARMRegisters::Register(r));
    m_startRegisters[14] = m_registers->getRegister(ARMRegisters::sp_main);
    m_startRegisters[15] = m_registers->getRegister(ARMRegisters::sp_process);
}

// A data access fault abandons the instruction: registers it wrote before the faulting access
// (the base write-back of LDM/STM/PUSH, loaded registers) go back to their values at its start,
// so that the stacked frame is the state the instruction restarts from.
void CM3Simulator::restoreInstructionStart()
{
    for (unsigned r = 0; r < 14; ++r)
        m_registers->setRegister(ARMRegisters::Register(r), m_startRegisters[r]);
    m_registers->setRegister(ARMRegisters::sp_main, m_startRegisters[14]);
    m_registers->setRegister(ARMRegisters::sp_process, m_startRegisters[15]);
}

CM3Simulator::~CM3Simulator() = default;

unsigned CM3Simulator::peekOrZero(unsigned address)
{
    try {
        return executePeekWord(address);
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
        returnFromException(value | 1);
        return;
    }
    ARMInstructionSetSimulatorWithRegisters::setRegister(number, value, currentMode);
}

// ---- Exception entry and return ----------------------------------------------------------

void CM3Simulator::executeException(unsigned number)
{
    if (number == 1) {
        reset();
        return;
    }
    unsigned shcsr = peekOrZero(SHCSR);
    unsigned returnAddress = nextInstructionAddress();
    unsigned catchBit = CatchOther;
    // A fault that is not enabled escalates to HardFault, which has no active bit in SHCSR:
    // the escalated fault is not marked active (it never will be returned from).
    auto fault = [&](unsigned enableBit, unsigned bit) {
        returnAddress = thisInstructionAddress();
        catchBit = bit;
        if (!(shcsr & (1u << enableBit))) {
            number = 3;
            catchBit = CatchHardFault;
        }
    };
    switch (number) {
    case 3:
        returnAddress = thisInstructionAddress();
        catchBit = CatchHardFault;
        break;
    case 4: fault(16, CatchMemManage); break;
    case 5: fault(17, CatchBusFault); break;
    case 6: fault(18, CatchUsageFault); break;
    case 12: returnAddress = thisInstructionAddress(); break;
    case 14: executePokeWord(ICSR, peekOrZero(ICSR) & ~kPendSVSet); break;
    case 15: executePokeWord(ICSR, peekOrZero(ICSR) & ~kPendSTSet); break;
    default: break;
    }
    shcsr |= activeBit(number);
    executePokeWord(SHCSR, shcsr);

    // The frame: R0-R3, R12, LR, return address, xPSR, on MSP unless thread mode runs on PSP.
    const bool onProcess = processStackSelected() && m_handlerMode == 0;
    const ARMRegisters::Register stack = onProcess ? ARMRegisters::sp_process : ARMRegisters::sp_main;
    const unsigned xpsr = getCPSR();
    const unsigned frame = m_registers->getRegister(stack) - 0x20;
    m_registers->setRegister(stack, frame);
    const unsigned words[8] = {
        m_registers->getRegister(ARMRegisters::r0),  m_registers->getRegister(ARMRegisters::r1),
        m_registers->getRegister(ARMRegisters::r2),  m_registers->getRegister(ARMRegisters::r3),
        m_registers->getRegister(ARMRegisters::r12), m_registers->getRegister(ARMRegisters::r14),
        returnAddress,                               xpsr,
    };
    for (unsigned i = 0; i < 8; ++i)
        executePokeWord(frame + 4 * i, words[i]);
    for (auto r : {ARMRegisters::r0, ARMRegisters::r1, ARMRegisters::r2, ARMRegisters::r12})
        m_registers->setRegister(r, 0xFEFEFEFEu);

    const unsigned excReturn =
        m_handlerMode == 1 ? 0xFFFFFFF1u : (processStackSelected() ? 0xFFFFFFFDu : 0xFFFFFFF9u);
    setCfbp(cfbp() & ~(2u << 24));
    m_registers->setRegister(ARMRegisters::r13, m_registers->getRegister(ARMRegisters::sp_main));
    m_registers->setRegister(ARMRegisters::r14, excReturn);

    const unsigned handler = executePeekWord(peekOrZero(VTOR) + 4 * number);
    ARMInstructionSetSimulatorWithRegisters::setRegister(15, handler & ~1u, true);
    // The handler starts outside any IT block; the stacked xPSR keeps the interrupted state.
    setCPSR((getCPSR() & ~(0x1FFu | kITBits)) | (number & 0x1FF));
    // An exception between the halves of a 32-bit instruction drops the first half.
    m_thumb32Pending = false;
    m_inITBlock = false;

    m_activeExceptions |= 1u << (number & 31);
    ++m_exceptionDepth;
    m_handlerMode = 1;
    if (m_vectorCatch & (1u << catchBit)) {
        m_running = false;
        m_stopReason = 1u << catchBit;
    }
}

void CM3Simulator::returnFromException(unsigned excReturn)
{
    const bool onProcess = processStackSelected() && m_handlerMode == 0;
    m_registers->setRegister(onProcess ? ARMRegisters::sp_process : ARMRegisters::sp_main,
                             m_registers->getRegister(ARMRegisters::r13));
    const unsigned x = getCPSR();
    unsigned frame;
    switch (excReturn & 0xF) {
    case 0x1:
    case 0x9:
        frame = m_registers->getRegister(ARMRegisters::sp_main);
        m_registers->setRegister(ARMRegisters::sp_main, frame + 0x20);
        m_handlerMode = (excReturn & 0xF) == 0x1 ? 1 : 0;
        setCfbp(cfbp() & ~(2u << 24));
        break;
    case 0xD:
        frame = m_registers->getRegister(ARMRegisters::sp_process);
        m_registers->setRegister(ARMRegisters::sp_process, frame + 0x20);
        m_handlerMode = 0;
        setCfbp(cfbp() | 2u << 24);
        break;
    default:
        m_running = false;
        return;
    }
    m_activeExceptions &= ~(1u << ((x & 0x1FF) & 31));
    if (const unsigned bit = activeBit(x & 0x1FF))
        executePokeWord(SHCSR, peekOrZero(SHCSR) & ~bit);
    if ((x & 0x1FF) != 2)
        setCfbp(cfbp() & ~0x00FF0000u);
    if (m_exceptionDepth)
        --m_exceptionDepth;

    m_registers->setRegister(ARMRegisters::r13, frame + 0x20);
    const ARMRegisters::Register popped[6] = {ARMRegisters::r0, ARMRegisters::r1,
                                              ARMRegisters::r2, ARMRegisters::r3,
                                              ARMRegisters::r12, ARMRegisters::r14};
    for (unsigned i = 0; i < 6; ++i)
        m_registers->setRegister(popped[i], executePeekWord(frame + 4 * i));
    const unsigned pc = executePeekWord(frame + 24) & ~1u;
    const unsigned xpsr = executePeekWord(frame + 28);
    ARMInstructionSetSimulatorWithRegisters::setRegister(15, pc, true);
    setCPSR(xpsr);
}

void CM3Simulator::executeUsageFault(unsigned cfsrBit)
{
    executePokeWord(CFSR, peekOrZero(CFSR) | 1u << cfsrBit);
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

int CM3Simulator::executionPriority()
{
    int priority = 256;
    for (unsigned n = 2; n < 32; ++n)
        if (m_activeExceptions & (1u << n))
            priority = std::min(priority, exceptionPriority(n));
    const unsigned basepri = getCFBPByte(8);
    if (basepri != 0)
        priority = std::min(priority, int(basepri));
    if (getCFBPByte(0) & 1)
        priority = std::min(priority, 0);
    if (getCFBPByte(16) & 1)
        priority = std::min(priority, -1);
    return priority;
}

void CM3Simulator::takePendedSystemException()
{
    const unsigned icsr = peekOrZero(ICSR);
    if (!(icsr & (kPendSVSet | kPendSTSet)))
        return;
    // PendSV before SysTick at equal priority (the lower number wins a tie).
    int best = 0;
    int bestPriority = 0;
    for (unsigned n : {14u, 15u}) {
        if (!(icsr & (n == 14 ? kPendSVSet : kPendSTSet)) || (m_activeExceptions & (1u << n)))
            continue;
        const int p = exceptionPriority(n);
        if (best == 0 || p < bestPriority) {
            best = int(n);
            bestPriority = p;
        }
    }
    if (best != 0 && bestPriority < executionPriority())
        executeException(unsigned(best));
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
    const unsigned sp = peekOrZero(0) & ~3u;
    m_registers->setRegister(ARMRegisters::sp_main, sp);
    m_registers->setRegister(ARMRegisters::r13, sp);
    m_registers->setRegister(ARMRegisters::sp_process, 0xFFFFFFFCu);
    m_registers->setRegister(ARMRegisters::r14, 0xFFFFFFFFu);
    m_registers->setRegister(ARMRegisters::r15, peekOrZero(4) & ~1u);
    m_registers->setRegister(ARMRegisters::cpsr, 0x01000000u);
    m_activeExceptions = 0;
    m_exceptionDepth = 0;
    if (m_architecture == ARM::v6M)
        executePokeWord(CCR, 0x208);
}

void CM3Simulator::step()
{
    if (!m_thumb32Pending) {
        const int n = executePollForInterrupt(m_cycleCount);
        if (n != 0)
            m_pendingException = unsigned(n);
        if (m_pendingException != 0) {
            const unsigned pending = m_pendingException;
            m_pendingException = 0;
            executeException(pending);
        }
    }
    if (!m_thumb32Pending)
        saveInstructionStart();
    try {
        const unsigned address = m_registers->getRegister(ARMRegisters::r15) & ~1u;
        m_thisInstructionAddress = address;
        const unsigned halfword = fetchShort(address);
        m_instruction = m_thumb32Pending ? (m_thumb32FirstHalfword & 0xFFFF) << 16 | halfword
                                         : halfword;
        m_registers->setRegister(ARMRegisters::r15, address + 2);
        executeTHUMBInstruction(halfword);
    } catch (const MemoryError &) {
        restoreInstructionStart();
        executeException(5);
    } catch (const ExceptionRaised &) {
    }
    if (!m_thumb32Pending)
        takePendedSystemException();
}

// ---- Special registers ---------------------------------------------------------------------

void CM3Simulator::ThumbChangeProcessorState(bool disable, bool, bool I, bool F)
{
    if (I)
        setCFBPByte(disable ? 1 : 0, 0);
    if (F)
        setCFBPByte(disable ? 1 : 0, 16);
}

void CM3Simulator::Thumb2MoveToStatusFromRegister(bool, unsigned Rn, unsigned, unsigned SYSm)
{
    const unsigned value = reg(Rn);
    switch (SYSm >> 3) {
    case 0:
        if (!(SYSm & 4))
            setCPSR((getCPSR() & ~0xF80F0000u) | (value & 0xF80F0000u));
        return;
    case 1:
        if (SYSm == 8) {
            m_registers->setRegister(ARMRegisters::sp_main, value);
            if (!processStackSelected())
                m_registers->setRegister(ARMRegisters::r13, value);
        } else if (SYSm == 9) {
            m_registers->setRegister(ARMRegisters::sp_process, value);
            if (processStackSelected() && m_handlerMode == 0)
                m_registers->setRegister(ARMRegisters::r13, value);
        }
        return;
    case 2:
        switch (SYSm) {
        case 16: setCFBPByte(value & 1, 0); break;
        case 17: case 18: setCFBPByte(value & 0xFF, 8); break;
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
            value |= xpsr & 0xFF; // IPSR as the low byte
        if (!(SYSm & 4))
            value |= xpsr & 0xF80F0000u;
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
