/*
 * Carries out what the instruction decoder cannot do alone on a classic ARM core: exception entry,
 * reset, coprocessor transfers and the breakpoint pattern. Decoder callbacks arrive here, and what
 * a coprocessor refuses becomes an undefined-instruction exception. raiseException writes the
 * banked registers, PC and CPSR first and throws only afterwards, so the step that catches
 * ExceptionRaised finds the core already at its vector. The same breakpoint pattern serves the
 * step's test and the confirmation of decode cache entries, so changing it drops the confirmations
 * and the blocks built from them.
 */
#include "arm/isa/sim/ARMSimulator.h"

#include <cstring>

namespace {
// The CPSR's IRQ and FIQ mask bits; a set bit holds the interrupt off.
constexpr unsigned kIBit = 1u << 7, kFBit = 1u << 6;
}

ARMSimulator::ARMSimulator(ARMRegisters *registers, ARM::ARMInstructionSetArchitecture architecture,
                           ARM::ARMCoreType coreType, bool bigEndian)
    : ARMInstructionSetSimulatorWithRegisters(architecture, coreType, registers),
      VFPSimulator(bigEndian),
      m_txFull(false),
      m_rxFull(false),
      m_txData(0),
      m_rxData(0),
      m_interruptsEnabled(false),
      m_vectorBase(0),
      m_irqPending(false),
      m_fiqPending(false),
      m_bkptThumbValue(0xDFFF),
      m_bkptARMValue(0xDFFFDFFFu),
      m_bkptMask(0xFFFFFFFFu),
      m_thumb2(ARM::hasThumb2(architecture))
{
    std::memset(m_cp15, 0, sizeof m_cp15);
    useRegisterFile(registers);
    // Whole block runs reach the counts when something reads them (or a block is remade).
    m_counts.setDeferred(&m_blockRuns);
    m_blockRuns.findUnlistedIn(&m_blocks);
}

void ARMSimulator::useRegisterFile(ARMRegisters *registers)
{
    m_registers = registers;
    // Binding comes before plainSlots() is read below, so that direct access gets the slots of the
    // new file and not of the one before.
    bindRegisterFileSlots();
    // A PC write is the file's store and the invalidation of the prefetch buffer, as onJump
    // does.
    enableDirectRegisterAccess(plainSlots(), PSRmask(), &m_thisInstructionAddress, &m_nextAddress);
}

// m_counts belongs to a base class and outlives m_blockRuns, so the link to that member is cut
// before the member is destroyed.
ARMSimulator::~ARMSimulator() { m_counts.setDeferred(nullptr); }

unsigned ARMSimulator::vectorCatchBit(unsigned vector)
{
    switch (vector) {
    case ARM::UndefinedInstructionVector: return 1;
    case ARM::SoftwareInterruptVector: return 2;
    case ARM::PrefetchAbortVector: return 3;
    case ARM::DataAbortVector: return 4;
    case ARM::IRQVector: return 6;
    case ARM::FIQVector: return 7;
    // Reset lands here too, as its bit is 0.
    default: return 0;
    }
}

void ARMSimulator::handleException(ARM::ExceptionVectors vector)
{
    // For an IRQ the bit is 6, so the catch mask and the stop reason are both 0x40. Only the run
    // flag and the reason change here: raiseException still completes the entry, and the core
    // halts with its PC at the vector.
    const unsigned bit = vectorCatchBit(vector);
    if (m_vectorCatch & (1u << bit)) {
        m_running = false;
        m_stopReason = 1u << bit;
    }
}

void ARMSimulator::raiseException(ARM::ExceptionVectors vector, bool raise)
{
    // The old CPSR is taken before anything is written: it goes to the SPSR, decides the masks and
    // supplies the flags kept at the end.
    const unsigned c = getCPSR();
    // The old FIQ mask is carried into the new CPSR, so only reset and FIQ entry set it
    // themselves.
    const unsigned f = c & kFBit;
    unsigned newCPSR;
    // The banked slots are written by name, so this works before the mode has changed.
    auto bank = [&](ARMRegisters::Register lr, ARMRegisters::Register spsr, unsigned value) {
        m_registers->setRegister(lr, value);
        m_registers->setRegister(spsr, c);
    };
    switch (vector) {
    case ARM::ResetVector:
        for (unsigned n = 0; n < ARMRegisters::numberOfRegisterSlots; ++n)
            m_registers->setRegister(ARMRegisters::Register(n), 0xCDCDCDCDu);
        // From ARMv6 on, reset also masks asynchronous aborts (A, bit 8).
        newCPSR = m_architecture == ARM::v4T || m_architecture == ARM::v5TE ? 0xD3 : 0x1D3;
        break;
    case ARM::UndefinedInstructionVector:
        // The handler returns to the instruction after this one, so the link register needs no
        // offset.
        bank(ARMRegisters::r14_und, ARMRegisters::spsr_und, nextInstructionAddress());
        newCPSR = f | 0x9B;
        break;
    case ARM::SoftwareInterruptVector:
        bank(ARMRegisters::r14_svc, ARMRegisters::spsr_svc, nextInstructionAddress());
        newCPSR = f | 0x93;
        break;
    case ARM::PrefetchAbortVector:
        // A handler returns with SUBS pc, lr, #4 to fetch the same instruction again: an abort at
        // 0x8000 stores 0x8004.
        bank(ARMRegisters::r14_abt, ARMRegisters::spsr_abt, thisInstructionAddress() + 4);
        newCPSR = f | 0x97;
        break;
    case ARM::DataAbortVector:
        // Data aborts use an offset of 8, so an access at 0x8000 stores 0x8008 and SUBS pc, lr, #8
        // repeats it.
        bank(ARMRegisters::r14_abt, ARMRegisters::spsr_abt, thisInstructionAddress() + 8);
        newCPSR = f | 0x97;
        break;
    case ARM::IRQVector:
        if (c & kIBit)
            return;
        // An interrupt comes before the next instruction, and its handler returns with SUBS pc,
        // lr, #4. With 0x8004 next, the link register gets 0x8008.
        bank(ARMRegisters::r14_irq, ARMRegisters::spsr_irq, nextInstructionAddress() + 4);
        newCPSR = f | 0x92;
        break;
    case ARM::FIQVector:
        if (c & kFBit)
            return;
        bank(ARMRegisters::r14_fiq, ARMRegisters::spsr_fiq, nextInstructionAddress() + 4);
        // FIQ entry masks both interrupts, whatever F was before.
        newCPSR = 0xD1;
        break;
    default:
        return;
    }
    m_exclusiveOpen = false;
    ++m_exceptionEntries;
    handleException(vector);
    setRegister(15, unsigned(vector) + m_vectorBase, true);
    // Entry changes the mode, state and masks only: the condition flags and Q stay as they were.
    if (vector != ARM::ResetVector)
        newCPSR |= c & 0xF8000000u;
    setCPSR(newCPSR);
    if (raise)
        throw ExceptionRaised();
}

bool ARMSimulator::trapOnUnaligned()
{
    // This is CP15 register 1, which reset clears, so unaligned accesses do not trap until the
    // program sets the bit through MCR.
    if (!(m_cp15[1][0] & 2))
        return false;
    raiseException(ARM::DataAbortVector, false);
    return true;
}

// The identification word is written after CP15 is cleared, and the reset exception comes after
// the stop reason is cleared, so a caught reset leaves reason 1 behind. The vector base and the
// breakpoint pattern keep their values.
void ARMSimulator::reset()
{
    std::memset(m_cp15, 0, sizeof m_cp15);
    switch (m_coreType) {
    case ARM::ARM720T: m_cp15[0][0] = 0x42807201u; break;
    case ARM::ARM920T: m_cp15[0][0] = 0x42029201u; break;
    case ARM::ARM966E_S: m_cp15[0][0] = 0x42059661u; break;
    case ARM::ARM926EJ_S: m_cp15[0][0] = 0x42059261u; break;
    case ARM::XScale: m_cp15[0][0] = 0x42050001u; break;
    default: break;
    }
    ARMInstructionSetSimulatorWithRegisters::clear();
    ARMPrefetchSimulator::clear();
    VFPSimulator::clear();
    m_txFull = false;
    m_rxFull = false;
    m_stopReason = 0;
    m_interruptsEnabled = false;
    m_irqPending = false;
    m_fiqPending = false;
    // A deadline from before the reset no longer holds, so the first instruction polls.
    m_pollState = kPollNow;
    m_pollDeferred = false;
    raiseException(ARM::ResetVector, false);
    m_running = false;
}

// ARMSimulator is not final, so run through these three bodies the hooks stay virtual and whole
// blocks are not used; a final derived class gets both by passing itself.
void ARMSimulator::step() { stepAs(*this); }
void ARMSimulator::stepWholeInstruction() { stepWholeAs(*this); }
unsigned ARMSimulator::runSteps(unsigned maxSteps) { return runStepsAs(*this, maxSteps); }

// Bits set in dontCare are ignored for both patterns. Thumb pattern 0xBE00 with dontCare 0xFF
// gives the mask 0xFFFFFF00 and matches 0xBE00 to 0xBEFF. With dontCare all ones the mask is 0,
// which turns matching off.
void ARMSimulator::setInstructionExecuteBkpt(unsigned thumbPattern, unsigned armPattern,
                                             unsigned dontCare)
{
    m_bkptMask = ~dontCare;
    m_bkptThumbValue = thumbPattern & m_bkptMask & 0xFFFF;
    m_bkptARMValue = armPattern & m_bkptMask;
    // What ran from the decode cache was confirmed against the pattern before.
    forgetConfirmations();
    // Recorded here so that the next run sees no difference and does not discard its confirmations
    // again.
    m_confirmedMask = m_bkptMask;
    m_confirmedThumbValue = m_bkptThumbValue;
    m_confirmedARMValue = m_bkptARMValue;
}


// ---- Decoder callbacks -----------------------------------------------------------------------

// An undefined instruction or SWI is executed like any other: it is counted and traced before
// its exception ends the instruction.
void ARMSimulator::raiseInstructionException(ARM::ExceptionVectors vector)
{
    ++m_cycleCount;
    // The state is read before the exception entry, which switches the core to ARM state.
    if (m_traceEnabled || m_countEnabled)
        addTrace(m_registers->inThumbState(), true);
    raiseException(vector, true);
    throw ExceptionRaised(); // not reached: these exceptions are never masked
}

void ARMSimulator::ARMUndefinedInstruction() { raiseInstructionException(ARM::UndefinedInstructionVector); }
void ARMSimulator::ARMSoftwareInterrupt(unsigned) { raiseInstructionException(ARM::SoftwareInterruptVector); }
void ARMSimulator::executeUndef() { raiseInstructionException(ARM::UndefinedInstructionVector); }
void ARMSimulator::executeSWI() { raiseInstructionException(ARM::SoftwareInterruptVector); }

void ARMSimulator::ThumbChangeProcessorState(bool disable, bool A, bool I, bool F)
{
    // In the CPS encoding 3 disables and 2 enables. The mode is not changed, so the last argument
    // is unused.
    ARMChangeProcessorState(disable ? 3 : 2, false, A, I, F, 0);
}

void ARMSimulator::Thumb2MoveToStatusFromRegister(bool R, unsigned Rn, unsigned mask, unsigned)
{
    // The SYSm operand selects M-profile special registers and has no role here; the argument
    // order differs from the ARM form.
    ARMMoveStatusRegisterFromRegister(R, mask, Rn);
}

void ARMSimulator::Thumb2MoveToRegisterFromStatus(bool R, unsigned Rd, unsigned)
{
    ARMMoveStatusRegisterToRegister(R, Rd);
}

// ---- Coprocessors ----------------------------------------------------------------------------

bool ARMSimulator::debugChannelRead(unsigned CRn, unsigned CRm, unsigned *value)
{
    // The status layout depends on the architecture. With both directions full, v5TE reads
    // 0x10000003 and v7-A reads 0x60000000.
    switch (m_architecture) {
    case ARM::v4T: case ARM::v5TE:
        if (CRn == 0 && CRm == 0) {
            *value = 0x10000000u | (m_txFull ? 2 : 0) | (m_rxFull ? 1 : 0);
            return true;
        }
        if (CRn == 1 && CRm == 0) {
            *value = m_rxData;
            // Reading the data empties the receive side but leaves m_rxData as it is, so a read
            // while empty gives the last word again.
            m_rxFull = false;
            return true;
        }
        return false;
    case ARM::v6: case ARM::v6T2: case ARM::v7R: case ARM::v7A:
        if (CRn == 0 && CRm == 1) {
            *value = (m_txFull ? 0x20000000u : 0) | (m_rxFull ? 0x40000000u : 0);
            return true;
        }
        if (CRn == 0 && CRm == 5) {
            *value = m_rxData;
            m_rxFull = false;
            return true;
        }
        return false;
    default:
        // No channel on the M profile (and an unknown architecture): the read gives 0.
        if (CRn == 0) {
            *value = 0;
            return true;
        }
        return false;
    }
}

bool ARMSimulator::debugChannelWrite(unsigned CRn, unsigned CRm, unsigned value)
{
    switch (m_architecture) {
    case ARM::v4T: case ARM::v5TE:
        if (CRn == 1 && CRm == 0) {
            // A word still waiting is overwritten; the program is expected to look at the status
            // first.
            m_txData = value;
            m_txFull = true;
            return true;
        }
        return false; // CRn 0 (the status) is read-only
    case ARM::v6: case ARM::v6T2: case ARM::v7R: case ARM::v7A:
        if (CRn == 0 && CRm == 5) {
            m_txData = value;
            m_txFull = true;
            return true;
        }
        return false;
    default:
        // Writes to CRn 0 are accepted and dropped, matching the read that gives 0.
        return CRn == 0;
    }
}

namespace {
// The last test also keeps CRn within the 16 rows of m_cp15.
bool cp15Undefined(unsigned CRn) { return CRn == 4 || CRn == 11 || CRn == 12 || CRn == 14 || CRn > 15; }
} // namespace

void ARMSimulator::executeMRC(unsigned opc1, unsigned CRn, unsigned *value, unsigned coproc,
                              unsigned opc2, unsigned CRm)
{
    // Stays false for any coprocessor not handled below, so the access ends as undefined.
    bool ok = false;
    if (coproc == 14) {
        ok = debugChannelRead(CRn, CRm, value);
        if (ok)
            reschedule();
    } else if (coproc == 15) {
        ok = !cp15Undefined(CRn);
        if (ok)
            *value = m_cp15[CRn][opc2 & 3];
    } else if (coproc == 10 || coproc == 11) {
        ok = transferFromVFP(opc1, CRn, value, coproc, opc2);
    }
    if (!ok)
        raiseException(ARM::UndefinedInstructionVector, true);
}

void ARMSimulator::executeMCR(unsigned opc1, unsigned CRn, unsigned value, unsigned coproc,
                              unsigned opc2, unsigned CRm)
{
    bool ok = false;
    if (coproc == 14) {
        ok = debugChannelWrite(CRn, CRm, value);
        if (ok)
            reschedule();
    } else if (coproc == 15) {
        // A write is only stored; it takes effect where the value is read, as in trapOnUnaligned.
        ok = !cp15Undefined(CRn);
        if (ok)
            m_cp15[CRn][opc2 & 3] = value;
    } else if (coproc == 10 || coproc == 11) {
        ok = transferToVFP(opc1, CRn, value, coproc, opc2);
    }
    if (!ok)
        raiseException(ARM::UndefinedInstructionVector, true);
}

void ARMSimulator::executeMCRR(unsigned first, unsigned second, unsigned coproc, unsigned opc,
                               unsigned CRm)
{
    // Register pairs go to the VFP unit alone, and what it refuses is undefined.
    if (!transferPairToVFP(first, second, coproc, opc, CRm))
        raiseException(ARM::UndefinedInstructionVector, true);
}

void ARMSimulator::executeMRRC(unsigned *first, unsigned *second, unsigned coproc, unsigned opc,
                               unsigned CRm)
{
    if (!transferPairFromVFP(first, second, coproc, opc, CRm))
        raiseException(ARM::UndefinedInstructionVector, true);
}

void ARMSimulator::executeCDP(unsigned opc1, unsigned CRn, unsigned CRd, unsigned coproc,
                              unsigned opc2, unsigned CRm)
{
    if (!executeCoprocessorDataProcessing(opc1, CRn, CRd, coproc, opc2, CRm))
        raiseException(ARM::UndefinedInstructionVector, true);
}

bool ARMSimulator::startLoadStore(bool P, bool U, bool N, bool W, bool L, unsigned CRd,
                                  unsigned coproc, unsigned offset)
{
    // The throw leaves the function, so only coprocessors 10 and 11 reach the VFP unit.
    if (coproc != 10 && coproc != 11)
        raiseException(ARM::UndefinedInstructionVector, true);
    return VFPSimulator::startLoadStore(P, U, N, W, L, CRd, coproc, offset);
}

bool ARMSimulator::executeLoadStore(unsigned *word) { return VFPSimulator::executeLoadStore(word); }

void ARMSimulator::confirmThumbEntry(ARMPredecodedInstruction &entry)
{
    // A unit that matches the breakpoint pattern always takes the step that tests it.
    m_confirmations.confirm(*m_watchedFetch, decodeCache(), m_decodeMask, entry,
                            [this](std::uint32_t unit) {
                                // Must agree with matchInstructionExecuteBkpt: instructions run
                                // from a confirmed entry are not tested against the pattern again.
                                // A mask of 0 means there is no pattern.
                                return m_bkptMask != 0
                                       && (m_bkptMask & unit & 0xFFFF) == m_bkptThumbValue;
                            });
}

// m_nextWords must be allocated, as runCachedARMAs does before its loop. It is indexed like the
// decode cache, so the word kept belongs to the entry in the same place.
void ARMSimulator::confirmARMEntry(ARMPredecodedInstruction &entry)
{
    // A word that matches the breakpoint pattern always takes the step that tests it.
    m_confirmations.confirmARM(*m_watchedFetch, decodeCache(), m_decodeMask, entry,
                               [this](std::uint32_t unit) {
                                   return m_bkptMask != 0 && (m_bkptMask & unit) == m_bkptARMValue;
                               },
                               m_nextWords[(entry.address >> 1) & m_decodeMask]);
}

// Needed whenever the watched memory or the pattern changes. An instruction then takes the full
// step again before its entry can be confirmed anew.
void ARMSimulator::forgetConfirmations()
{
    ARMDecodeCacheConfirmations::forget(decodeCache(), m_decodeMask);
    m_blocks.clear(); // made from what was confirmed
}
