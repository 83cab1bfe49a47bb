/*
 * Decides for one opcode whether it leaves the straight path, and where it goes. calculateJump
 * resets the per-call state, classifies the opcode and decodes it when its class may write the PC.
 * The decoder then enters one of the callbacks below, which drops forms that leave the PC alone,
 * sets m_jumps and, where the needed values are available, runs the base class semantics. Those
 * semantics come back through getRegister, setRegister and the executePeek functions, so a write
 * to register 15 ends up as m_target. Condition and pending exception return are settled after
 * decoding, and then the results are copied out.
 */
#include "arm/isa/ARMJumpCalculator.h"

#include "arm/isa/ARMEncodingTable.h"

namespace {

using E = ARM::Encoding;

// The encoding classes whose callbacks can write the PC; every other instruction does not
// change the flow and is not decoded at all (so it reads no memory).
bool mayChangeFlow(E e)
{
    // A listed class is merely a candidate: its callback still checks the operands, so LDR r0
    // passes here and is dropped there. A class that falls to default never reaches its callback
    // from calculateJump, so a new override that can jump needs an entry here as well.
    switch (e) {
    case E::ARMLoadStoreImmediateOffset: case E::ARMLoadStoreRegisterOffset:
    case E::ARMLoadStoreMultipleInstruction: case E::ARMDataProcessingImmediate:
    case E::ARMDataProcessingImmediateShift: case E::ARMDataProcessingRegisterShift:
    case E::ARMBranchAndBranchWithLink: case E::ARMBranchExchangeInstructionSet:
    case E::ARMBranchExchangeInstructionSetImmediate: case E::ARMUndefinedInstruction:
    case E::ARMSoftwareInterrupt: case E::ARMReturnFromException:
    case E::ThumbSpecialDataProcessingRegister: case E::ThumbBranchExchangeInstructionSet:
    case E::ThumbPushPopRegisterList: case E::ThumbCompareWithZeroAndBranch:
    case E::ThumbConditionalBranch: case E::ThumbUnconditionalBranch: case E::ThumbBLsuffix:
    case E::ThumbBLXsuffix: case E::ThumbSoftwareInterrupt: case E::ThumbUndefinedInstruction:
    case E::Thumb2DataProcessingModified12BitImmediate:
    case E::Thumb2DataProcessingWithConstantShift: case E::Thumb2AddSubtractPlain12BitImmediate:
    case E::Thumb2DataProcessingPlain16BitImmediate: case E::Thumb2LoadStoreFormat1:
    case E::Thumb2LoadStoreFormat2: case E::Thumb2LoadStoreFormat3:
    case E::Thumb2LoadStoreFormat4: case E::Thumb2LoadStoreFormat5:
    case E::Thumb2LoadStoreFormat6: case E::Thumb2LoadStoreFormat7:
    case E::Thumb2LoadStoreExclusiveByteHalfwordDoublewordTableBranch:
    case E::Thumb2LoadStoreMultiple: case E::Thumb2ReturnFromException:
    case E::Thumb2ExceptionReturn: case E::Thumb2Branch: case E::Thumb2BranchWithLink:
    case E::Thumb2BranchWithLinkAndExchange: case E::Thumb2BranchConditional:
        return true;
    default:
        return false;
    }
}

// The T bit of a status-register value in the register model in use.
unsigned tBitOf(unsigned psr) { return psr & (ARMRegisters::m_ARMnotCM3 ? 1u << 5 : 1u << 24); }

} // namespace

using Base = ARMInstructionSetSimulator;

// Runs the simulator's semantics only when register and memory values are valid.
#define DRAVO_SIMULATE(call)                                                                     \
    do {                                                                                         \
        m_jumps = true;                                                                          \
        if (m_evaluate)                                                                          \
            Base::call;                                                                          \
    } while (0)
// Runs them whatever m_evaluate says: the target needs no register or memory value.
#define DRAVO_ALWAYS(call)                                                                       \
    do {                                                                                         \
        m_jumps = true;                                                                          \
        Base::call;                                                                              \
    } while (0)

// Both pointers are held without ownership, so the target must outlive the calculator. m_registers
// stays null until calculateJump sets it, so the register callbacks cannot be used before that.
// The other initial values are placeholders that calculateJump replaces or that count only once a
// flag is set.
ARMJumpCalculator::ARMJumpCalculator(TargetMemoryInterface *target,
                                     ARM::ARMInstructionSetArchitecture, ARM::ARMCoreType)
    : ARMInstructionSetSimulator(ARM::unknownArchitecture, ARM::unknownCoreType),
      m_instructionAddress(0),
      m_nextInstructionAddress(0),
      m_evaluate(false),
      m_followCalls(false),
      m_jumps(false),
      m_target(0),
      m_targetKnown(false),
      m_armState(true),
      m_stackPointer(0),
      m_registers(nullptr),
      m_targetInterface(target)
{
}

ARMJumpCalculator::~ARMJumpCalculator() = default;

// With evaluate false the answer means "may jump": a conditional branch returns true with
// targetKnown false, while an unconditional relative branch still gets its target. With evaluate
// true the flags, registers and memory decide. target has a meaning only when targetKnown is true,
// since m_target is not reset between calls, and instructionSet is left untouched otherwise. Calls
// are reported as jumps only when followCalls is set.
bool ARMJumpCalculator::calculateJump(ARMRegisters *registers, unsigned address, unsigned opcode,
                                      bool evaluate, bool followCalls, bool &targetKnown,
                                      unsigned &target, ARM::InstructionSet &instructionSet,
                                      bool &thumb32Pending)
{
    m_evaluate = evaluate;
    m_followCalls = followCalls;
    m_registers = registers;
    m_instructionAddress = address;
    m_jumps = false;
    m_targetKnown = false;
    // Starting value for an exception return that does not move SP, such as BX lr; a simulated
    // write to r13 replaces it.
    m_stackPointer = registers->getRegister(ARMRegisters::r13);
    m_excReturnPending = false;
    // 14 is the "always" condition, so an instruction that carries no condition of its own skips
    // the flag test at the end.
    m_condition = 14;
    if (!registers->inThumbState()) {
        m_nextInstructionAddress = address + 4;
        // Must be set before decoding: it selects the PC read offset in getRegister. The simulated
        // instruction may then change it, and its final value names the instruction set at the
        // target.
        m_armState = true;
        const E e = ARM::classifyARM(m_architecture, opcode);
        if (mayChangeFlow(e))
            decodeARMInstruction(opcode, e);
    } else {
        m_armState = false;
        // address is that of the first halfword in both calls. For a 32-bit instruction at 0x8000
        // the second call therefore gives 0x8004, and a 16-bit one gives 0x8002.
        m_nextInstructionAddress = address + (thumb32Pending ? 4 : 2);
        // The decoder's flag survives between calls. A caller starting a new instruction clears
        // one left by a sequence it abandoned. The flag is never raised from the argument, so both
        // halfwords must go to the same calculator.
        if (!thumb32Pending)
            m_thumb32Pending = false;
        // A first halfword cannot be judged by itself. It is decoded without a callback class, so
        // that the decoder can keep it for the second call.
        if (opensThumb32(opcode)) {
            decodeThumbInstruction(opcode, E::NoCallback);
        } else {
            const E e = classifyThumb(opcode);
            if (mayChangeFlow(e))
                decodeThumbInstruction(opcode, e);
            else
                m_thumb32Pending = false;
        }
    }
    // Has to wait until decoding is over, because m_stackPointer is final only then, and has to
    // precede the copying of m_target and m_targetKnown.
    if (m_excReturnPending)
        resolveExceptionReturn();
    bool result = m_jumps;
    targetKnown = m_targetKnown;
    target = m_target;
    thumb32Pending = m_thumb32Pending;
    // conditionPassed is overridden to return true, so the semantics run whatever the flags are
    // and the condition is applied here. BEQ with Z clear returns false when evaluating, although
    // its target is still filled in. Without evaluation the result stays true and the target is
    // withheld.
    if (result && m_condition != 14) {
        if (m_evaluate)
            result = flagsPass(m_condition);
        else
            targetKnown = false;
    }
    if (targetKnown) {
        instructionSet = m_armState ? ARM::InstructionSetARM : ARM::InstructionSetThumb;
        // Bit 0 of an interworking address selects the state and is not part of the address:
        // 0x8001 becomes 0x8000.
        target = m_target & ~1u;
    }
    return result;
}

// ---- Register interface ------------------------------------------------------------------------

unsigned ARMJumpCalculator::getRegister(unsigned number, bool)
{
    // The PC reads ahead of the instruction: at 0x8000 it is 0x8008 in ARM state and 0x8004 in
    // Thumb state. The bool argument is ignored, and other registers come from the current mode's
    // bank.
    if (number == 15)
        return m_instructionAddress + (m_armState ? 8 : 4);
    // r13 is also read from the file, so a stack pointer written during the simulation is not seen
    // here, just in m_stackPointer.
    return m_registers->getCurrentModeRegister(ARMRegisters::CurrentModeRegister(number));
}

void ARMJumpCalculator::setRegister(unsigned number, unsigned value, bool)
{
    // Writes are recorded in the calculator and never reach the register file. Numbers other than
    // 13, 15 and 16 are dropped, which includes the link register written by a call.
    if (number == 13) {
        m_stackPointer = value;
    } else if (number == 15) {
        // On Cortex-M a PC value from 0xFFFFFFF0 up is an exception return code, not an address.
        // Without evaluation it is ignored and the target stays unknown, so no stack frame is
        // read.
        if (ARMRegisters::m_ARMnotCM3 || value < 0xFFFFFFF0u) {
            m_target = value;
            m_targetKnown = true;
        } else if (m_evaluate) {
            // A Cortex-M exception return: the frame is read once the instruction has
            // completed, at the stack pointer it leaves (LDR pc, [sp], #4 writes the PC before
            // its base).
            m_excReturnPending = true;
            m_excReturnValue = value;
        }
    } else if (number == 16) {
        // RFE loads the status register: its T bit is the instruction set after the jump.
        m_armState = !tBitOf(value);
    }
}

void ARMJumpCalculator::resolveExceptionReturn()
{
    // The stacked PC of the frame: on the process stack for a return to thread mode on PSP, on
    // the main stack otherwise (bit 2 of EXC_RETURN; bit 0 may already be cleared by the
    // interworking branch).
    m_excReturnPending = false;
    // 0xFFFFFFFD has bit 2 set and selects the process stack; 0xFFFFFFF9 has it clear and uses the
    // tracked SP. For POP {pc} with SP at 0x20000FE0, the tracked value is already 0x20000FE4.
    const unsigned frame = (m_excReturnValue & 4)
                               ? m_registers->getRegister(ARMRegisters::sp_process)
                               : m_stackPointer;
    // The frame holds r0 to r3, r12, lr, pc and xPSR in that order, so the PC is word 6, at 6 * 4
    // = 24.
    m_target = executePeekWord(frame + 24) & ~1u;
    m_targetKnown = true;
}

unsigned ARMJumpCalculator::getCPSR() { return m_registers->getRegister(ARMRegisters::cpsr); }

void ARMJumpCalculator::setCPSRfromSPSR()
{
    // An exception return (SUBS pc, lr and the like) continues in the SPSR's instruction set.
    if (ARMRegisters::m_ARMnotCM3)
        m_armState = !tBitOf(getSPSR(getCurrentMode()));
}

ARMRegisters::OperatingMode ARMJumpCalculator::getCurrentMode()
{
    return ARMRegisters::OperatingMode(m_registers->getCurrentMode());
}

unsigned ARMJumpCalculator::getSPSR(ARMRegisters::OperatingMode mode)
{
    return m_registers->getSPSR(mode);
}

unsigned ARMJumpCalculator::executePeekByte(unsigned address)
{
    return m_targetInterface->peekByte(address);
}

unsigned ARMJumpCalculator::executePeekShort(unsigned address)
{
    return m_targetInterface->peekUint16(address);
}

unsigned ARMJumpCalculator::executePeekWord(unsigned address)
{
    return unsigned(m_targetInterface->peekWord(address));
}

// For exception entries, whose target does not come from the simulated semantics. It sets the
// target even when m_evaluate is false.
void ARMJumpCalculator::knownTarget(unsigned address)
{
    m_jumps = true;
    m_target = address;
    m_targetKnown = true;
}

// The table base is read from the Cortex-M vector table offset register, so a relocated table is
// followed. With base 0x08000000 and offset 44 the entry is the word at 0x0800002C, and its Thumb
// bit is cleared. Both reads go to the target even when m_evaluate is false.
unsigned ARMJumpCalculator::vectorTableEntry(unsigned offset)
{
    const unsigned base = executePeekWord(0xE000ED08u);
    return executePeekWord(base + offset) & ~1u;
}

// ---- ARM ---------------------------------------------------------------------------------------

void ARMJumpCalculator::ARMLoadStoreImmediateOffset(bool P, bool U, bool B, bool W, bool L,
                                                    unsigned Rn, unsigned Rd, unsigned imm12)
{
    // A store with Rd 15 writes the PC to memory and does not jump, hence the test of L. The
    // target is a loaded word, so it stays unknown without evaluation.
    if (L && Rd == 15)
        DRAVO_SIMULATE(ARMLoadStoreImmediateOffset(P, U, B, W, L, Rn, Rd, imm12));
}

void ARMJumpCalculator::ARMLoadStoreRegisterOffset(bool P, bool U, bool B, bool W, bool L,
                                                   unsigned Rn, unsigned Rd, unsigned shiftImm,
                                                   unsigned shiftType, unsigned Rm)
{
    if (L && Rd == 15)
        DRAVO_SIMULATE(ARMLoadStoreRegisterOffset(P, U, B, W, L, Rn, Rd, shiftImm, shiftType, Rm));
}

void ARMJumpCalculator::ARMLoadStoreMultipleInstruction(bool P, bool U, bool S, bool W, bool L,
                                                        unsigned Rn, unsigned list)
{
    // Bit 15 of the list stands for the PC.
    if (L && (list & 0x8000))
        DRAVO_SIMULATE(ARMLoadStoreMultipleInstruction(P, U, S, W, L, Rn, list));
}

void ARMJumpCalculator::ARMDataProcessingImmediate(unsigned opcode, bool S, unsigned Rn,
                                                   unsigned Rd, unsigned rotate, unsigned imm8)
{
    if (Rd == 15)
        DRAVO_SIMULATE(ARMDataProcessingImmediate(opcode, S, Rn, Rd, rotate, imm8));
}

void ARMJumpCalculator::ARMDataProcessingImmediateShift(unsigned opcode, bool S, unsigned Rn,
                                                        unsigned Rd, unsigned shiftImm,
                                                        unsigned shiftType, unsigned Rm)
{
    if (Rd == 15)
        DRAVO_SIMULATE(ARMDataProcessingImmediateShift(opcode, S, Rn, Rd, shiftImm, shiftType, Rm));
}

void ARMJumpCalculator::ARMDataProcessingRegisterShift(unsigned opcode, bool S, unsigned Rn,
                                                       unsigned Rd, unsigned Rs,
                                                       unsigned shiftType, unsigned Rm)
{
    if (Rd == 15)
        DRAVO_SIMULATE(ARMDataProcessingRegisterShift(opcode, S, Rn, Rd, Rs, shiftType, Rm));
}

void ARMJumpCalculator::ARMBranchAndBranchWithLink(bool L, unsigned imm24)
{
    // A plain branch counts in any case; with the link bit it is a call, which is stepped over
    // unless followCalls is set. The target is relative to the PC: imm24 = 2 at 0x8000 gives
    // 0x8000 + 8 + 2 * 4 = 0x8010.
    if (!L || m_followCalls)
        DRAVO_ALWAYS(ARMBranchAndBranchWithLink(L, imm24));
}

void ARMJumpCalculator::ARMBranchExchangeInstructionSet(unsigned kind, unsigned Rm)
{
    // Without followCalls only a branch through r14, the usual return, counts as a jump; kind is
    // not consulted for this.
    if (m_followCalls || Rm == 14)
        DRAVO_SIMULATE(ARMBranchExchangeInstructionSet(kind, Rm));
}

void ARMJumpCalculator::ARMBranchExchangeInstructionSetImmediate(bool H, unsigned imm24)
{
    // The immediate form of BLX is always a call, so followCalls alone decides.
    if (m_followCalls)
        DRAVO_ALWAYS(ARMBranchExchangeInstructionSetImmediate(H, imm24));
}

// Fixed entries of the classic ARM vector table, taken to start at address 0: 4 for an undefined
// instruction, 8 for a software interrupt.
void ARMJumpCalculator::ARMUndefinedInstruction() { knownTarget(4); }
void ARMJumpCalculator::ARMSoftwareInterrupt(unsigned) { knownTarget(8); }

void ARMJumpCalculator::ARMReturnFromException(bool P, bool U, bool W, unsigned Rn)
{
    // RFE loads the PC in every form, so there is no operand to test.
    DRAVO_SIMULATE(ARMReturnFromException(P, U, W, Rn));
}

// ---- Thumb -------------------------------------------------------------------------------------

void ARMJumpCalculator::ThumbSpecialDataProcessingRegister(unsigned op, unsigned Rm, unsigned Rd)
{
    // Operation 0 is ADD and 2 is MOV. Operation 1 is CMP, which sets flags and writes no
    // register, so Rd 15 does not make it a jump.
    if ((op == 0 || op == 2) && Rd == 15)
        DRAVO_SIMULATE(ThumbSpecialDataProcessingRegister(op, Rm, Rd));
}

void ARMJumpCalculator::ThumbBranchExchangeInstructionSet(bool link, unsigned Rm)
{
    // BX counts through any register here, while BLX, the linking form, is a call and needs
    // followCalls.
    if (!link || m_followCalls)
        DRAVO_SIMULATE(ThumbBranchExchangeInstructionSet(link, Rm));
}

void ARMJumpCalculator::ThumbPushPopRegisterList(bool L, bool R, unsigned list)
{
    // R adds the PC to a POP but the link register to a PUSH, so both bits are needed. The
    // simulated POP also moves SP, which an exception return taken from the stack depends on.
    if (L && R)
        DRAVO_SIMULATE(ThumbPushPopRegisterList(L, R, list));
}

void ARMJumpCalculator::ThumbCompareWithZeroAndBranch(bool nonzero, unsigned offset, unsigned Rn)
{
    // Stands as the answer when nothing may be evaluated: the branch may be taken, with its target
    // unknown.
    m_jumps = true;
    if (!m_evaluate)
        return;
    Base::ThumbCompareWithZeroAndBranch(nonzero, offset, Rn);
    // The base call supplies the target, and the register decides whether it is used. For CBNZ
    // with Rn equal to 0, zero is true and m_jumps becomes false.
    const bool zero = getRegister(Rn, true) == 0;
    m_jumps = nonzero ? !zero : zero;
}

void ARMJumpCalculator::ThumbConditionalBranch(unsigned condition, unsigned imm8)
{
    m_jumps = true;
    if (!m_evaluate)
        return;
    // Yields the target whatever the flags say, since conditionPassed is overridden to return
    // true. The real test is flagsPass, which goes to the base class version: BNE with Z set ends
    // with m_jumps false.
    Base::ThumbConditionalBranch(condition, imm8);
    m_jumps = flagsPass(condition);
}

void ARMJumpCalculator::ThumbUnconditionalBranch(unsigned imm11)
{
    DRAVO_ALWAYS(ThumbUnconditionalBranch(imm11));
}

void ARMJumpCalculator::ThumbBLsuffix(unsigned imm11)
{
    // This halfword completes a call, so without followCalls it is passed over like any other
    // instruction that continues at the next address.
    if (m_followCalls)
        DRAVO_ALWAYS(ThumbBLsuffix(imm11));
}

void ARMJumpCalculator::ThumbBLXsuffix(unsigned imm11)
{
    if (m_followCalls)
        DRAVO_ALWAYS(ThumbBLXsuffix(imm11));
}

void ARMJumpCalculator::ThumbSoftwareInterrupt(unsigned)
{
    if (ARMRegisters::m_ARMnotCM3) {
        knownTarget(8);
        return;
    }
    // 44 is 11 * 4, the SVCall entry.
    knownTarget(vectorTableEntry(44));
}

void ARMJumpCalculator::ThumbUndefinedInstruction()
{
    if (ARMRegisters::m_ARMnotCM3) {
        knownTarget(4);
        return;
    }
    // 24 is 6 * 4, the UsageFault entry.
    knownTarget(vectorTableEntry(24));
}

// ---- Thumb-2 -----------------------------------------------------------------------------------

void ARMJumpCalculator::Thumb2DataProcessingModified12BitImmediate(unsigned op, bool S,
                                                                   unsigned Rn, unsigned Rd,
                                                                   unsigned imm12)
{
    // With S set and Rd 15, AND, EOR, ADD and SUB (operations 0, 4, 8 and 13) encode TST, TEQ, CMN
    // and CMP. These only set flags, so Rd 15 does not mean the PC there.
    const bool compare = S && (op == 0 || op == 4 || op == 8 || op == 13);
    if (Rd == 15 && !compare)
        DRAVO_SIMULATE(Thumb2DataProcessingModified12BitImmediate(op, S, Rn, Rd, imm12));
}

void ARMJumpCalculator::Thumb2DataProcessingWithConstantShift(unsigned op, bool S, unsigned Rn,
                                                              unsigned Rd, unsigned imm5,
                                                              unsigned type, unsigned Rm)
{
    // Same comparison encodings as in the immediate form: CMP r0, r1 has operation 13, S set and
    // Rd 15, and must not be taken for a jump.
    const bool compare = S && (op == 0 || op == 4 || op == 8 || op == 13);
    if (Rd == 15 && !compare)
        DRAVO_SIMULATE(Thumb2DataProcessingWithConstantShift(op, S, Rn, Rd, imm5, type, Rm));
}

void ARMJumpCalculator::Thumb2AddSubtractPlain12BitImmediate(bool sub, unsigned op, unsigned Rn,
                                                             unsigned Rd, unsigned imm12)
{
    if (Rd == 15)
        DRAVO_SIMULATE(Thumb2AddSubtractPlain12BitImmediate(sub, op, Rn, Rd, imm12));
}

void ARMJumpCalculator::Thumb2DataProcessingPlain16BitImmediate(bool top, unsigned op,
                                                                unsigned Rd, unsigned imm16)
{
    if (Rd == 15)
        DRAVO_SIMULATE(Thumb2DataProcessingPlain16BitImmediate(top, op, Rd, imm16));
}

void ARMJumpCalculator::Thumb2LoadStoreFormat1(bool S, bool U, unsigned size, bool L, unsigned Rt,
                                               unsigned imm12)
{
    // The literal form has no base register; its address comes from the PC. The target is the word
    // loaded from there, so it still needs evaluation.
    if (L && Rt == 15)
        DRAVO_SIMULATE(Thumb2LoadStoreFormat1(S, U, size, L, Rt, imm12));
}

void ARMJumpCalculator::Thumb2LoadStoreFormat2(bool S, unsigned size, bool L, unsigned Rn,
                                               unsigned Rt, unsigned imm12)
{
    if (L && Rt == 15)
        DRAVO_SIMULATE(Thumb2LoadStoreFormat2(S, size, L, Rn, Rt, imm12));
}

void ARMJumpCalculator::Thumb2LoadStoreFormat3(bool S, unsigned size, bool L, unsigned Rn,
                                               unsigned Rt, unsigned imm8)
{
    if (L && Rt == 15)
        DRAVO_SIMULATE(Thumb2LoadStoreFormat3(S, size, L, Rn, Rt, imm8));
}

void ARMJumpCalculator::Thumb2LoadStoreFormat4(bool S, unsigned size, bool L, unsigned Rn,
                                               unsigned Rt, unsigned imm8)
{
    if (L && Rt == 15)
        DRAVO_SIMULATE(Thumb2LoadStoreFormat4(S, size, L, Rn, Rt, imm8));
}

void ARMJumpCalculator::Thumb2LoadStoreFormat5(bool S, unsigned size, bool L, unsigned Rn,
                                               unsigned Rt, bool U, unsigned imm8)
{
    if (L && Rt == 15)
        DRAVO_SIMULATE(Thumb2LoadStoreFormat5(S, size, L, Rn, Rt, U, imm8));
}

void ARMJumpCalculator::Thumb2LoadStoreFormat6(bool S, unsigned size, bool L, unsigned Rn,
                                               unsigned Rt, bool U, unsigned imm8)
{
    if (L && Rt == 15)
        DRAVO_SIMULATE(Thumb2LoadStoreFormat6(S, size, L, Rn, Rt, U, imm8));
}

void ARMJumpCalculator::Thumb2LoadStoreFormat7(bool S, unsigned size, bool L, unsigned Rn,
                                               unsigned Rt, unsigned shift, unsigned Rm)
{
    // Typical of a jump table of addresses: with Rn = 0x8100, Rm = 3 and shift = 2 the new PC is
    // the word at 0x810C.
    if (L && Rt == 15)
        DRAVO_SIMULATE(Thumb2LoadStoreFormat7(S, size, L, Rn, Rt, shift, Rm));
}

void ARMJumpCalculator::Thumb2LoadStoreExclusiveByteHalfwordDoublewordTableBranch(
    bool L, unsigned Rn, unsigned Rt, unsigned Rt2, unsigned op, unsigned RdOrRm)
{
    // Operations 0 and 1 are the table branches TBB and TBH; the exclusive loads and stores
    // sharing this callback do not write the PC. The entry is a count of halfwords: TBB [pc, r0]
    // at 0x8000 that reads a 5 goes to 0x8004 + 2 * 5 = 0x800E.
    if (op == 0 || op == 1)
        DRAVO_SIMULATE(
            Thumb2LoadStoreExclusiveByteHalfwordDoublewordTableBranch(L, Rn, Rt, Rt2, op, RdOrRm));
}

// POP.W / LDM.W with the PC in the list: a Thumb-2 epilogue.
void ARMJumpCalculator::Thumb2LoadStoreMultiple(bool DB, bool IA, bool W, bool L, unsigned Rn,
                                                bool PC, bool LR, unsigned list)
{
    // PC arrives as a flag of its own, so list is not tested. The write-back of SP is recorded by
    // setRegister for a return that pops an exception code.
    if (L && PC)
        DRAVO_SIMULATE(Thumb2LoadStoreMultiple(DB, IA, W, L, Rn, PC, LR, list));
}

void ARMJumpCalculator::Thumb2ReturnFromException(bool ia, bool W, unsigned Rn)
{
    DRAVO_SIMULATE(Thumb2ReturnFromException(ia, W, Rn));
}

// SUBS pc, lr, #imm8.
void ARMJumpCalculator::Thumb2ExceptionReturn(unsigned Rn, unsigned imm8)
{
    DRAVO_SIMULATE(Thumb2ExceptionReturn(Rn, imm8));
}

// The offset is encoded in the instruction, so the target is known even without evaluation.
void ARMJumpCalculator::Thumb2Branch(int offset) { DRAVO_ALWAYS(Thumb2Branch(offset)); }

void ARMJumpCalculator::Thumb2BranchWithLink(int offset)
{
    // A call: when it is not followed, m_jumps stays false and the caller sees an instruction that
    // falls through.
    if (m_followCalls)
        DRAVO_ALWAYS(Thumb2BranchWithLink(offset));
}

void ARMJumpCalculator::Thumb2BranchWithLinkAndExchange(int offset)
{
    if (m_followCalls)
        DRAVO_ALWAYS(Thumb2BranchWithLinkAndExchange(offset));
}

void ARMJumpCalculator::Thumb2BranchConditional(unsigned condition, int offset)
{
    m_jumps = true;
    if (!m_evaluate)
        return;
    // Handled as in ThumbConditionalBranch: the base call yields the target, then the flags
    // decide. The order matters, because m_jumps must end with the result of the test and not with
    // the provisional true set above.
    Base::Thumb2BranchConditional(condition, offset);
    m_jumps = flagsPass(condition);
}
