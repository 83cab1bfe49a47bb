#include "arm/isa/sim/ARMInstructionSetSimulator.h"

#include "arm/architecture/ARMArchitecture.h"

#include <bit>

using ARMSimBits::bit31;
using ARMSimBits::rotateRight;
using ARMSimBits::signExtend;

ARMInstructionSetSimulator::ARMInstructionSetSimulator(
    ARM::ARMInstructionSetArchitecture architecture, ARM::ARMCoreType coreType)
    : ARMInstructionSetDecoder(architecture, coreType), m_inITBlock(false)
{
}

ARMInstructionSetSimulator::~ARMInstructionSetSimulator() = default;

void ARMInstructionSetSimulator::clear()
{
    m_thumb32Pending = false;
    m_inITBlock = false;
    m_exclusiveOpen = false;
}

// ---- Conditions and IT ----------------------------------------------------------------------

bool ARMInstructionSetSimulator::conditionPassed(unsigned condition)
{
    return passes(condition);
}

unsigned ARMInstructionSetSimulator::getConditionFromIT()
{
    return nextConditionFromIT();
}

void ARMInstructionSetSimulator::ThumbIfThen(unsigned firstCondition, unsigned mask)
{
    const unsigned psr = psrValue();
    setPsrValue(psr | (firstCondition & 0xF) << 12 | ((mask >> 2) & 3) << 10 | (mask & 3) << 25);
}

// ---- Flags and shifter ---------------------------------------------------------------------

void ARMInstructionSetSimulator::setQFlagAfterAdd(unsigned a, unsigned b, unsigned r)
{
    if (bit31(a) == bit31(b) && bit31(r) != bit31(a))
        setQflag(1);
}

// ---- ARM data processing -------------------------------------------------------------------

// ---- ARM loads and stores ------------------------------------------------------------------

void ARMInstructionSetSimulator::ARMLoadStoreExtras(bool P, bool U, bool I, bool W, bool L,
                                                    unsigned Rn, unsigned Rd, unsigned highNibble,
                                                    unsigned sh, unsigned lowNibble)
{
    const unsigned offset = I ? (highNibble << 4 | lowNibble) : reg(lowNibble);
    const unsigned base = reg(Rn);
    const unsigned moved = U ? base + offset : base - offset;
    const unsigned address = indexedAddress(P, W, Rn, base, moved);
    switch (sh) {
    case 1:
        if (L)
            setReg(Rd, peekShort(address) & 0xFFFF);
        else
            pokeShort(address, reg(Rd));
        return;
    case 2:
        if (L) {
            setReg(Rd, signExtend(peekByte(address) & 0xFF, 8));
        } else {
            setReg(Rd, peekWord(address));
            setReg((Rd + 1) & 15, peekWord(address + 4));
        }
        return;
    case 3:
        if (L) {
            setReg(Rd, signExtend(peekShort(address) & 0xFFFF, 16));
        } else {
            pokeWord(address, reg(Rd));
            pokeWord(address + 4, reg((Rd + 1) & 15));
        }
        return;
    default: return;
    }
}

void ARMInstructionSetSimulator::ARMLoadStoreMultipleInstruction(bool P, bool U, bool S, bool W,
                                                                 bool L, unsigned Rn,
                                                                 unsigned list)
{
    list &= 0xFFFF;
    const unsigned n = 4 * unsigned(std::popcount(list));
    const unsigned base = reg(Rn);
    unsigned address;
    unsigned after;
    if (U) {
        address = P ? base + 4 : base;
        after = base + n;
    } else {
        address = P ? base - n : base - n + 4;
        after = base - n;
    }
    // A load that lists its base ends with the loaded value there. A store that lists it still
    // writes back, as the architecture does (push {sp, lr} in library code relies on it); it
    // stores the original base, so the write-back comes after the transfers.
    const bool baseInList = list & (1u << Rn);
    if (W && !baseInList)
        setReg(Rn, after);
    for (unsigned r = 0; r < 16; ++r) {
        if (!(list & (1u << r)))
            continue;
        if (L) {
            const unsigned word = peekWord(address);
            if (r == 15) {
                if (S) {
                    setCPSRfromSPSR();
                } else if (loadInterworks()) {
                    setTflag(word & 1);
                }
                setReg(15, getTflag() ? word & ~1u : word & ~3u);
            } else if (S) {
                setRegister(r, word, false);
            } else {
                setReg(r, word);
            }
        } else {
            unsigned value;
            if (r == 15)
                value = reg(15) + (S && !isThumb() ? 4 : 0);
            else
                value = S ? getRegister(r, false) : reg(r);
            pokeWord(address, value);
        }
        address += 4;
    }
    if (W && baseInList && !L)
        setReg(Rn, after);
}

void ARMInstructionSetSimulator::ARMSwapWordSwapByte(bool B, unsigned Rn, unsigned Rd, unsigned Rm)
{
    const unsigned address = reg(Rn);
    const unsigned old = B ? (peekByte(address) & 0xFF) : executePeekWordWithRotation(address);
    if (B)
        pokeByte(address, reg(Rm));
    else
        pokeWord(address, reg(Rm));
    setReg(Rd, old);
}

void ARMInstructionSetSimulator::ARMLoadStoreRegisterExclusive(unsigned op, unsigned Rn,
                                                               unsigned Rd, unsigned Rm)
{
    const unsigned address = reg(Rn);
    if (!(op & 1)) {
        // STREX family: stores only while the monitor is open, and closes it either way.
        if (!storeExclusivePasses()) {
            setReg(Rd, 1);
            return;
        }
    } else {
        m_exclusiveOpen = true;
    }
    switch (op & 7) {
    case 0: setReg(Rd, 0); pokeWord(address, reg(Rm)); return;
    case 1: setReg(Rd, peekWord(address)); return;
    case 2:
        setReg(Rd, 0);
        pokeWord(address, reg(Rm));
        pokeWord(address + 4, reg((Rm + 1) & 15));
        return;
    case 3:
        setReg(Rd, peekWord(address));
        setReg((Rd + 1) & 15, peekWord(address + 4));
        return;
    case 4: setReg(Rd, 0); pokeByte(address, reg(Rm)); return;
    case 5: setReg(Rd, peekByte(address) & 0xFF); return;
    case 6: setReg(Rd, 0); pokeShort(address, reg(Rm)); return;
    default: setReg(Rd, peekShort(address) & 0xFFFF); return;
    }
}

// ---- Status registers ----------------------------------------------------------------------

void ARMInstructionSetSimulator::ARMMoveStatusRegisterToRegister(bool R, unsigned Rd)
{
    if (R) {
        const auto mode = getCurrentMode();
        setReg(Rd, (mode == ARMRegisters::User || mode == ARMRegisters::System) ? 0
                                                                                : getSPSR(mode));
    } else if (m_architecture == ARM::v7A || m_architecture == ARM::v7R) {
        // ARMv7 reads the execution state bits (IT, J, T) of the CPSR as zero.
        setReg(Rd, psrValue() & 0xF8FF03DFu);
    } else {
        setReg(Rd, psrValue());
    }
}

void ARMInstructionSetSimulator::ARMMoveStatusRegisterFromImmediate(bool R, unsigned fieldMask,
                                                                    unsigned rotate,
                                                                    unsigned imm8)
{
    msr(rotateRight(imm8, 2 * rotate), fieldMask, R);
}

void ARMInstructionSetSimulator::ARMMoveStatusRegisterFromRegister(bool R, unsigned fieldMask,
                                                                   unsigned Rm)
{
    msr(reg(Rm), fieldMask, R);
}

void ARMInstructionSetSimulator::msr(unsigned value, unsigned fieldMask, bool R)
{
    unsigned mask = 0;
    for (unsigned i = 0; i < 4; ++i)
        if (fieldMask & (1u << i))
            mask |= 0xFFu << (8 * i);
    const auto mode = getCurrentMode();
    if (R) {
        if (mode == ARMRegisters::User || mode == ARMRegisters::System)
            return;
        setSPSR(mode, (getSPSR(mode) & ~mask) | (value & mask));
        return;
    }
    if (mode == ARMRegisters::User)
        mask &= 0xFF000000u;
    // On ARMv7 only an exception return writes the execution state bits (IT, J, T): MSR keeps
    // them, so a value read by MRS (which shows them as zero) leaves Thumb state as it is.
    if (m_architecture == ARM::v7A || m_architecture == ARM::v7R)
        mask &= ~0x0700FC20u;
    setPsrValue((psrValue() & ~mask) | (value & mask));
}

// ---- Branches ------------------------------------------------------------------------------

void ARMInstructionSetSimulator::ARMBranchExchangeInstructionSet(unsigned kind, unsigned Rm)
{
    if (kind < 1 || kind > 3)
        return;
    const unsigned target = reg(Rm);
    setTflag(target & 1);
    if (kind == 3)
        setReg(14, nextInstructionAddress());
    setReg(15, target & ~1u);
}

void ARMInstructionSetSimulator::ARMBranchExchangeInstructionSetImmediate(bool H, unsigned imm24)
{
    const unsigned pc = reg(15);
    setReg(14, nextInstructionAddress());
    setReg(15, pc + (signExtend(imm24 & 0xFFFFFF, 24) << 2) + (H ? 2 : 0));
    setTflag(1);
}

// ---- Other register operations -------------------------------------------------------------

void ARMInstructionSetSimulator::ARMCountLeadingZeros(unsigned Rd, unsigned Rm)
{
    setReg(Rd, unsigned(std::countl_zero(reg(Rm))));
}

void ARMInstructionSetSimulator::ARMSetEndianness(bool E) { setEflag(E); }

void ARMInstructionSetSimulator::ARMChangeProcessorState(unsigned imod, bool M, bool A, bool I,
                                                         bool F, unsigned mode)
{
    if (getCurrentMode() == ARMRegisters::User)
        return;
    unsigned psr = psrValue();
    if (imod & 2) {
        const unsigned bits = (A ? 0x100u : 0) | (I ? 0x80u : 0) | (F ? 0x40u : 0);
        psr = (imod & 1) ? psr | bits : psr & ~bits;
    }
    if (M)
        psr = (psr & ~0x1Fu) | (mode & 0x1F);
    setPsrValue(psr);
}

// ---- Exception state -----------------------------------------------------------------------

unsigned ARMInstructionSetSimulator::get_SRS_RFE_address(bool P, bool U, bool W, unsigned Rn)
{
    // Rn is the base value here.
    (void)W;
    if (U)
        return P ? Rn + 4 : Rn;
    return P ? Rn - 8 : Rn - 4;
}

namespace {
int bankedSP(unsigned mode)
{
    switch (mode) {
    case ARMRegisters::User: case ARMRegisters::System: return 13;
    case ARMRegisters::FIQ: return 22;
    case ARMRegisters::IRQ: return 31;
    case ARMRegisters::Supervisor: return 25;
    case ARMRegisters::Abort: return 28;
    case ARMRegisters::Undefined: return 34;
    default: return -1;
    }
}
} // namespace

void ARMInstructionSetSimulator::ARMSaveReturnState(bool P, bool U, bool W, unsigned mode)
{
    const int slot = bankedSP(mode & 0x1F);
    if (slot < 0) {
        executeUndef();
        return;
    }
    const unsigned base = getRegister(unsigned(slot), false);
    const unsigned address = get_SRS_RFE_address(P, U, W, base);
    if (W)
        setRegister(unsigned(slot), U ? base + 8 : base - 8, false);
    pokeWord(address, reg(14));
    const auto current = getCurrentMode();
    if (current != ARMRegisters::User && current != ARMRegisters::System)
        pokeWord(address + 4, getSPSR(current));
}

void ARMInstructionSetSimulator::ARMReturnFromException(bool P, bool U, bool W, unsigned Rn)
{
    const unsigned base = reg(Rn);
    const unsigned address = get_SRS_RFE_address(P, U, W, base);
    if (W)
        setReg(Rn, U ? base + 8 : base - 8);
    setReg(15, peekWord(address));
    // Written straight into the file: no PSRmask.
    setRegister(16, peekWord(address + 4), true);
}

// ---- Coprocessors --------------------------------------------------------------------------

void ARMInstructionSetSimulator::ARMCoprocessorLoadStore(bool, bool P, bool U, bool N, bool W,
                                                         bool L, unsigned Rn, unsigned CRd,
                                                         unsigned coproc, unsigned imm8)
{
    const unsigned base = reg(Rn) & ~3u;
    const unsigned moved = U ? base + 4 * imm8 : base - 4 * imm8;
    unsigned address = base;
    if (P) {
        address = moved;
        if (W)
            setReg(Rn, moved);
    } else if (W) {
        setReg(Rn, moved);
    }
    if (!startLoadStore(P, U, N, W, L, CRd, coproc, imm8))
        return;
    bool more = true;
    while (more) {
        unsigned word = 0;
        if (L) {
            word = peekWord(address);
            more = executeLoadStore(&word);
        } else {
            more = executeLoadStore(&word);
            pokeWord(address, word);
        }
        address += 4;
    }
}

void ARMInstructionSetSimulator::ARMCoprocessorDoubleRegisterTransfers(bool, bool L, unsigned Rn,
                                                                       unsigned Rd,
                                                                       unsigned coproc,
                                                                       unsigned opcode,
                                                                       unsigned CRm)
{
    if (L) {
        unsigned first = 0, second = 0;
        executeMRRC(&first, &second, coproc, opcode, CRm);
        setReg(Rn, first);
        setReg(Rd, second);
    } else {
        executeMCRR(reg(Rn), reg(Rd), coproc, opcode, CRm);
    }
}

void ARMInstructionSetSimulator::ARMCoprocessorDataProcessing(bool, unsigned opcode1,
                                                              unsigned CRn, unsigned CRd,
                                                              unsigned coproc, unsigned opcode2,
                                                              unsigned CRm)
{
    executeCDP(opcode1, CRn, CRd, coproc, opcode2, CRm);
}

void ARMInstructionSetSimulator::ARMCoprocessorRegisterTransfers(bool, unsigned opcode1, bool L,
                                                                 unsigned CRn, unsigned Rd,
                                                                 unsigned coproc,
                                                                 unsigned opcode2, unsigned CRm)
{
    if (!L) {
        executeMCR(opcode1, CRn, reg(Rd), coproc, opcode2, CRm);
        return;
    }
    unsigned value = 0;
    executeMRC(opcode1, CRn, &value, coproc, opcode2, CRm);
    if (Rd == 15) {
        setNflag((value >> 31) & 1);
        setZflag((value >> 30) & 1);
        writeC((value >> 29) & 1);
        setVflag((value >> 28) & 1);
    } else {
        setReg(Rd, value);
    }
}

// ---- Exceptions, hints, unmodelled -----------------------------------------------------------

void ARMInstructionSetSimulator::ARMSoftwareBreakpoint(unsigned, unsigned)
{
    setReg(15, thisInstructionAddress());
    executeBkpt();
}

void ARMInstructionSetSimulator::ThumbSoftwareBreakpoint(unsigned)
{
    setReg(15, thisInstructionAddress());
    executeBkpt();
}

void ARMInstructionSetSimulator::ARMUndefinedInstruction() { executeUndef(); }
void ARMInstructionSetSimulator::ThumbUndefinedInstruction() { executeUndef(); }
void ARMInstructionSetSimulator::Thumb2UndefinedInstruction() { executeUndef(); }
void ARMInstructionSetSimulator::ARMSoftwareInterrupt(unsigned) { executeSWI(); }
void ARMInstructionSetSimulator::ThumbSoftwareInterrupt(unsigned) { executeSWI(); }
void ARMInstructionSetSimulator::ARMPreload(bool, bool, bool, unsigned, unsigned) {}
void ARMInstructionSetSimulator::ThumbNoOperation() {}
void ARMInstructionSetSimulator::ThumbSendEvent() {}
void ARMInstructionSetSimulator::ThumbWaitForEvent() {}
void ARMInstructionSetSimulator::ThumbWaitForInterrupt() {}
void ARMInstructionSetSimulator::ThumbYield() {}
void ARMInstructionSetSimulator::ARMThumb2NoOperation() {}
void ARMInstructionSetSimulator::ARMThumb2SendEvent() {}
void ARMInstructionSetSimulator::ARMThumb2WaitForEvent() {}
void ARMInstructionSetSimulator::ARMThumb2WaitForInterrupt() {}
void ARMInstructionSetSimulator::ARMThumb2Yield() {}
void ARMInstructionSetSimulator::ARMThumb2Debug(unsigned) {}
void ARMInstructionSetSimulator::ARMThumb2ClearExclusive() { m_exclusiveOpen = false; }
void ARMInstructionSetSimulator::ARMThumb2DataSynchronizationBarrier(unsigned) {}
void ARMInstructionSetSimulator::ARMThumb2DataMemoryBarrier(unsigned) {}
void ARMInstructionSetSimulator::ARMThumb2InstructionSynchronizationBarrier(unsigned)
{
    flushPipeline();
}
void ARMInstructionSetSimulator::Thumb2PreloadFormat1(bool, bool, unsigned) {}
void ARMInstructionSetSimulator::Thumb2PreloadFormat2(bool, unsigned, unsigned) {}
void ARMInstructionSetSimulator::Thumb2PreloadFormat3(bool, unsigned, unsigned) {}
void ARMInstructionSetSimulator::Thumb2PreloadFormat7(bool, unsigned, unsigned, unsigned) {}

void ARMInstructionSetSimulator::AdvancedSIMDDataProcessing(bool, unsigned)
{
    instructionNotImplemented("AdvancedSIMD Data Processing");
}

void ARMInstructionSetSimulator::AdvancedSIMDElementOrStructureLoadStore(unsigned)
{
    instructionNotImplemented("AdvancedSIMD Element or Structure Load/Store");
}

void ARMInstructionSetSimulator::Thumb2SecureMonitorInterrupt(unsigned)
{
    instructionNotImplemented("smc");
}

unsigned ARMInstructionSetSimulator::systemSpaceRead(unsigned address, unsigned size)
{
    switch (size) {
    case 1: return executePeekByte(address);
    case 2: return executePeekShort(address);
    default: return executePeekWord(address);
    }
}

void ARMInstructionSetSimulator::systemSpaceWrite(unsigned address, unsigned value, unsigned size)
{
    switch (size) {
    case 1: executePokeByte(address, value); break;
    case 2: executePokeShort(address, value); break;
    default: executePokeWord(address, value); break;
    }
}

unsigned ARMInstructionSetSimulator::peekSlow(unsigned address, unsigned size)
{
    if (inSystemSpace(address))
        return systemSpaceRead(address, size);
    if (m_directReads && !(address & m_directAlignment & (size - 1)))
        return m_directReads->read(address, size);
    switch (size) {
    case 1: return executePeekByte(address);
    case 2: return executePeekShort(address);
    default: return executePeekWord(address);
    }
}

void ARMInstructionSetSimulator::pokeSlow(unsigned address, unsigned value, unsigned size)
{
    const unsigned cut = size == 4 ? value : value & ((1u << (8 * size)) - 1);
    if (inSystemSpace(address))
        systemSpaceWrite(address, cut, size);
    else if (m_directWrites && !(address & m_directAlignment & (size - 1)))
        m_directWrites->write(address, cut, size);
    else if (m_directWatchedWrites && !(address & (size - 1))
             && m_directWatchedWrites->writeNextToWatches(address, cut, size))
        return;
    else if (size == 1)
        executePokeByte(address, value);
    else if (size == 2)
        executePokeShort(address, value);
    else
        executePokeWord(address, value);
}

unsigned ARMInstructionSetSimulator::regThroughInterface(unsigned n)
{
    return getRegister(n, true);
}

void ARMInstructionSetSimulator::setRegThroughInterface(unsigned n, unsigned value)
{
    setRegister(n, value, true);
}
