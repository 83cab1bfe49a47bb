// The effect of every ARM, Thumb and Thumb-2 instruction. Derives from the decoder and
// implements its callbacks; reaches registers, memory, exceptions and coprocessors only through
// the four interfaces, which the derived simulators (and the jump calculator) implement.
#pragma once

#include "arm/isa/ARMInstructionSetDecoder.h"
#include "arm/isa/sim/ARMSimulatorRAM.h"
#include "arm/isa/sim/InstructionSetSimulatorInterfaces.h"

#include <array>
#include <bit>
#include <cstdint>

// The register, flag and memory accessors of the semantics: inlined everywhere, since each is a
// few instructions and is used by every instruction.
#define DRAVO_SIM_INLINE [[gnu::always_inline]]

namespace ARMSimBits
{
constexpr unsigned bit31(unsigned x)
{
    return x >> 31;
}
constexpr unsigned rotateRight(unsigned v, unsigned n)
{
    n &= 31;
    return n == 0 ? v : (v >> n) | (v << (32 - n));
}
constexpr unsigned signExtend(unsigned v, unsigned bits)
{
    const unsigned m = 1u << (bits - 1);
    return (v ^ m) - m;
}
// A loaded byte (Size 0), halfword (1) or word (2) as it goes into a register: zero- or, where
// Signed, sign-extended.
template <unsigned Size, bool Signed> constexpr unsigned loaded(unsigned raw)
{
    if constexpr (Size == 0)
        return Signed ? ((raw & 0xFFu) ^ 0x80u) - 0x80u : raw & 0xFFu;
    else if constexpr (Size == 1)
        return Signed ? ((raw & 0xFFFFu) ^ 0x8000u) - 0x8000u : raw & 0xFFFFu;
    else
        return raw;
}
// The low Size (0 byte, 1 halfword, 2 word) of a register, as the 16-bit stores hand it on.
template <unsigned Size> constexpr unsigned truncated(unsigned v)
{
    return Size == 0 ? v & 0xFFu : Size == 1 ? v & 0xFFFFu : v;
}
// The 64-bit product of UMULL (and UMLAL) or, Signed, SMULL (and SMLAL).
template <bool Signed> constexpr std::uint64_t longProduct(unsigned m, unsigned s)
{
    if constexpr (Signed)
        return std::uint64_t(std::int64_t(int(m)) * int(s));
    else
        return std::uint64_t(m) * s;
}
} // namespace ARMSimBits

// The condition flags in the status register's top bits (N 31, Z 30, C 29, V 28): what every
// flag-setting instruction writes, in the callbacks and in the block handlers alike.
namespace ARMSimFlags
{
// N and Z of a result, with C, with C and V.
constexpr unsigned nz(unsigned r)
{
    return (r & 0x80000000u) | (r == 0 ? 0x40000000u : 0);
}
constexpr unsigned nzc(unsigned r, unsigned c)
{
    return nz(r) | (c ? 0x20000000u : 0);
}
constexpr unsigned nzcv(unsigned r, unsigned c, unsigned v)
{
    return nz(r) | c << 29 | v << 28;
}
// The carry out of bit 31 and the signed overflow of r = a + b (+ carry in) and of r = a - b
// (- borrow), from the three words.
constexpr unsigned carryAfterAdd(unsigned a, unsigned b, unsigned r)
{
    // With a carry in (r = a + b + 1) the sum carries out when it wraps to a or below, without
    // one when it wraps below a; the test folds away where r is a + b.
    return r != a + b ? r <= a : r < a;
}
constexpr unsigned overflowAfterAdd(unsigned a, unsigned b, unsigned r)
{
    return ((a ^ r) & (b ^ r)) >> 31;
}
constexpr unsigned carryAfterSub(unsigned a, unsigned b, unsigned r)
{
    // No borrow out: a >= b, or a > b with a borrow in (r = a - b - 1).
    return r != a - b ? a > b : a >= b;
}
constexpr unsigned overflowAfterSub(unsigned a, unsigned b, unsigned r)
{
    return ((a ^ b) & (a ^ r)) >> 31;
}
// The status register psr with the flags in keep's complement replaced by flags, under mask.
constexpr unsigned merged(unsigned psr, unsigned keep, unsigned flags, unsigned mask)
{
    return ((psr & keep) | flags) & mask;
}
constexpr unsigned kKeepNZ = 0x3FFFFFFFu, kKeepNZC = 0x1FFFFFFFu, kKeepNZCV = 0x0FFFFFFFu;
} // namespace ARMSimFlags

// The registers of a block's mode in the slots of a plain register file (the status register in
// slot 16, under its mask), as the block handlers reach them: a register view for the shared
// operation bodies of ARMInstructionSetSimulator, as the simulator itself is one.
struct ARMRegisterSlots {
    unsigned *slot;
    unsigned psrMask;
    DRAVO_SIM_INLINE unsigned reg(unsigned n) const { return slot[n]; }
    DRAVO_SIM_INLINE void setReg(unsigned n, unsigned value) { slot[n] = value; }
    DRAVO_SIM_INLINE unsigned carryFlag() const { return (slot[16] >> 29) & 1; }
    DRAVO_SIM_INLINE void writeNZ(unsigned r)
    {
        slot[16] = ARMSimFlags::merged(slot[16], ARMSimFlags::kKeepNZ, ARMSimFlags::nz(r), psrMask);
    }
    DRAVO_SIM_INLINE void writeNZC(unsigned r, unsigned c)
    {
        slot[16] =
            ARMSimFlags::merged(slot[16], ARMSimFlags::kKeepNZC, ARMSimFlags::nzc(r, c), psrMask);
    }
    DRAVO_SIM_INLINE void writeNZCV(unsigned r, unsigned c, unsigned v)
    {
        slot[16] = ARMSimFlags::merged(slot[16], ARMSimFlags::kKeepNZCV, ARMSimFlags::nzcv(r, c, v),
                                       psrMask);
    }
};

class ARMInstructionSetSimulator : public InstructionSetSimulatorRegisterInterface,
                                   public InstructionSetSimulatorMemoryInterface,
                                   public InstructionSetSimulatorExceptionInterface,
                                   public InstructionSetSimulatorCoprocessorInterface,
                                   public ARMInstructionSetDecoder
{
public:
    ARMInstructionSetSimulator(ARM::ARMInstructionSetArchitecture architecture,
                               ARM::ARMCoreType coreType);
    virtual ~ARMInstructionSetSimulator();

    // ---- Decoder callbacks (all but the three that touch modes and special registers) ----
    void ARMLoadStoreImmediateOffset(bool P, bool U, bool B, bool W, bool L, unsigned Rn, unsigned Rd, unsigned imm12) override;
    void ARMLoadStoreRegisterOffset(bool P, bool U, bool B, bool W, bool L, unsigned Rn, unsigned Rd, unsigned shiftImm, unsigned shiftType, unsigned Rm) override;
    void ARMBranchAndBranchWithLink(bool L, unsigned imm24) override;
    void ARMLoadStoreMultipleInstruction(bool P, bool U, bool S, bool W, bool L, unsigned Rn, unsigned registerList) override;
    void ARMDataProcessingImmediate(unsigned opcode, bool S, unsigned Rn, unsigned Rd, unsigned rotate, unsigned imm8) override;
    void ARMDataProcessingImmediateShift(unsigned opcode, bool S, unsigned Rn, unsigned Rd, unsigned shiftImm, unsigned shiftType, unsigned Rm) override;
    void ARMDataProcessingRegisterShift(unsigned opcode, bool S, unsigned Rn, unsigned Rd, unsigned Rs, unsigned shiftType, unsigned Rm) override;
    void ARMSwapWordSwapByte(bool B, unsigned Rn, unsigned Rd, unsigned Rm) override;
    void ARMLoadStoreRegisterExclusive(unsigned op, unsigned Rn, unsigned Rd, unsigned Rm) override;
    void ARMLoadStoreExtras(bool P, bool U, bool I, bool W, bool L, unsigned Rn, unsigned Rd, unsigned highNibble, unsigned sh, unsigned lowNibble) override;
    void ARMMoveStatusRegisterToRegister(bool R, unsigned Rd) override;
    void ARMMoveStatusRegisterFromImmediate(bool R, unsigned fieldMask, unsigned rotate, unsigned imm8) override;
    void ARMMoveStatusRegisterFromRegister(bool R, unsigned fieldMask, unsigned Rm) override;
    void ARMBranchExchangeInstructionSet(unsigned kind, unsigned Rm) override;
    void ARMBranchExchangeInstructionSetImmediate(bool H, unsigned imm24) override;
    void ARMCoprocessorLoadStore(bool two, bool P, bool U, bool N, bool W, bool L, unsigned Rn, unsigned CRd, unsigned coproc, unsigned imm8) override;
    void ARMCoprocessorDoubleRegisterTransfers(bool two, bool L, unsigned Rn, unsigned Rd, unsigned coproc, unsigned opcode, unsigned CRm) override;
    void ARMCoprocessorDataProcessing(bool two, unsigned opcode1, unsigned CRn, unsigned CRd, unsigned coproc, unsigned opcode2, unsigned CRm) override;
    void ARMCoprocessorRegisterTransfers(bool two, unsigned opcode1, bool L, unsigned CRn, unsigned Rd, unsigned coproc, unsigned opcode2, unsigned CRm) override;
    void ARMCountLeadingZeros(unsigned Rd, unsigned Rm) override;
    void ARMSoftwareBreakpoint(unsigned imm12, unsigned imm4) override;
    void ARM_MLA(bool S, unsigned Rd, unsigned Ra, unsigned Rs, unsigned Rm) override;
    void ARM_MLS(unsigned Rd, unsigned Ra, unsigned Rs, unsigned Rm) override;
    void ARM_MUL(bool S, unsigned Rd, unsigned Rs, unsigned Rm) override;
    void ARM_SMULL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm) override;
    void ARM_SMLAL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm) override;
    void ARM_UMAAL(unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm) override;
    void ARM_UMULL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm) override;
    void ARM_UMLAL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm) override;
    void ARM_SMLAxy(unsigned Rd, unsigned Ra, unsigned Rs, bool y, bool x, unsigned Rm) override;
    void ARM_SMLAWx(unsigned Rd, unsigned Ra, unsigned Rs, bool y, unsigned Rm) override;
    void ARM_SMULWx(unsigned Rd, unsigned Rs, bool y, unsigned Rm) override;
    void ARM_SMLALxy(unsigned RdHi, unsigned RdLo, unsigned Rs, bool y, bool x, unsigned Rm) override;
    void ARM_SMULxy(unsigned Rd, unsigned Rs, bool y, bool x, unsigned Rm) override;
    void ARM_SMLAD(unsigned Rd, unsigned Ra, unsigned Rs, bool X, unsigned Rm) override;
    void ARM_SMLALD(unsigned RdHi, unsigned RdLo, unsigned Rs, bool X, unsigned Rm) override;
    void ARM_SMUAD(unsigned Rd, unsigned Rs, bool X, unsigned Rm) override;
    void ARM_SMLSD(unsigned Rd, unsigned Ra, unsigned Rs, bool X, unsigned Rm) override;
    void ARM_SMLSLD(unsigned RdHi, unsigned RdLo, unsigned Rs, bool X, unsigned Rm) override;
    void ARM_SMUSD(unsigned Rd, unsigned Rs, bool X, unsigned Rm) override;
    void ARM_SMMUL(unsigned Rd, unsigned Rs, bool R, unsigned Rm) override;
    void ARM_SMMLA(unsigned Rd, unsigned Ra, unsigned Rs, bool R, unsigned Rm) override;
    void ARM_SMMLS(unsigned Rd, unsigned Ra, unsigned Rs, bool R, unsigned Rm) override;
    void ARM_USAD8(unsigned Rd, unsigned Rs, unsigned Rm) override;
    void ARM_USADA8(unsigned Rd, unsigned Ra, unsigned Rs, unsigned Rm) override;
    void ARMUndefinedInstruction() override;
    void ARMSoftwareInterrupt(unsigned imm24) override;
    void ARMChangeProcessorState(unsigned imod, bool M, bool A, bool I, bool F, unsigned mode) override;
    void ARMSetEndianness(bool E) override;
    void ARMPreload(bool instruction, bool registerForm, bool U, unsigned Rn, unsigned offset) override;
    void ARMSaveReturnState(bool P, bool U, bool W, unsigned mode) override;
    void ARMReturnFromException(bool P, bool U, bool W, unsigned Rn) override;
    void ARMHalfwordPack(unsigned Rn, unsigned Rd, unsigned shiftImm, bool tb, unsigned Rm) override;
    void ARMWordSaturate(bool U, unsigned satImm, unsigned Rd, unsigned shiftImm, bool sh, unsigned Rm) override;
    void ARMParallelHalfwordSaturate(bool U, unsigned satImm, unsigned Rd, unsigned Rm) override;
    void ARMSelectBytes(unsigned Rn, unsigned Rd, unsigned Rm) override;
    void ARMReverseByteOrder(bool b22, unsigned Rd, bool b7, unsigned Rm) override;
    void ARMBitFieldClearInsert(unsigned msb, unsigned Rd, unsigned lsb, unsigned Rn) override;
    void ARMBitFieldExtract(bool U, unsigned widthm1, unsigned Rd, unsigned lsb, unsigned Rn) override;
    void ARMMov16BitImmediate(bool top, unsigned Rd, unsigned imm16) override;
    void ARMReverseBitOrder(unsigned Rd, unsigned Rm) override;
    void ThumbShiftByImmediate(unsigned op, unsigned imm5, unsigned Rm, unsigned Rd) override;
    void ThumbAddSubtractRegister(bool add, unsigned Rm, unsigned Rn, unsigned Rd) override;
    void ThumbAddSubtractImmediate(bool add, unsigned imm3, unsigned Rn, unsigned Rd) override;
    void ThumbAddSubtractCompareMoveImmediate(unsigned op, unsigned Rd, unsigned imm8) override;
    void ThumbDataProcessingRegister(unsigned op, unsigned Rm, unsigned Rd) override;
    void ThumbSpecialDataProcessingRegister(unsigned op, unsigned Rm, unsigned Rd) override;
    void ThumbBranchExchangeInstructionSet(bool link, unsigned Rm) override;
    void ThumbLoadFromLiteralPool(unsigned Rd, unsigned imm8) override;
    void ThumbLoadStoreRegisterOffset(unsigned op, unsigned Rm, unsigned Rn, unsigned Rd) override;
    void ThumbLoadStoreWordByteImmediateOffset(bool B, bool L, unsigned imm5, unsigned Rn, unsigned Rd) override;
    void ThumbLoadStoreHalfWordImmediateOffset(bool L, unsigned imm5, unsigned Rn, unsigned Rd) override;
    void ThumbLoadStoreToFromStack(bool L, unsigned Rd, unsigned imm8) override;
    void ThumbAddToSPorPC(bool PC, unsigned Rd, unsigned imm8) override;
    void ThumbAdjustStackPointer(bool add, unsigned imm7) override;
    void ThumbSignZeroExtend(unsigned op, unsigned Rm, unsigned Rd) override;
    void ThumbReverseBytes(unsigned op, unsigned Rm, unsigned Rd) override;
    void ThumbPushPopRegisterList(bool L, bool R, unsigned registerList) override;
    void ThumbSoftwareBreakpoint(unsigned imm8) override;
    void ThumbSetEndianness(bool E) override;
    void ThumbCompareWithZeroAndBranch(bool nonzero, unsigned offset, unsigned Rn) override;
    void ThumbIfThen(unsigned firstCondition, unsigned mask) override;
    void ThumbNoOperation() override;
    void ThumbSendEvent() override;
    void ThumbWaitForEvent() override;
    void ThumbWaitForInterrupt() override;
    void ThumbYield() override;
    void ThumbLoadStoreMultiple(bool L, unsigned Rn, unsigned registerList) override;
    void ThumbConditionalBranch(unsigned condition, unsigned imm8) override;
    void ThumbSoftwareInterrupt(unsigned imm8) override;
    void ThumbUnconditionalBranch(unsigned imm11) override;
    void ThumbBLXsuffix(unsigned imm11) override;
    void ThumbBLBLXprefix(unsigned imm11) override;
    void ThumbBLsuffix(unsigned imm11) override;
    void ThumbUndefinedInstruction() override;
    void Thumb2DataProcessingModified12BitImmediate(unsigned op, bool S, unsigned Rn, unsigned Rd, unsigned imm12) override;
    void Thumb2AddSubtractPlain12BitImmediate(bool sub, unsigned op, unsigned Rn, unsigned Rd, unsigned imm12) override;
    void Thumb2DataProcessingPlain16BitImmediate(bool top, unsigned op, unsigned Rd, unsigned imm16) override;
    void Thumb2BitFieldExtractSaturationWithShift(unsigned op, unsigned Rn, unsigned Rd, unsigned imm5, unsigned field) override;
    void Thumb2DataProcessingWithConstantShift(unsigned op, bool S, unsigned Rn, unsigned Rd, unsigned imm5, unsigned type, unsigned Rm) override;
    void Thumb2RegisterControlledShift(unsigned type, bool S, unsigned Rn, unsigned Rd, unsigned op2, unsigned Rm) override;
    void Thumb2Divide(bool isUnsigned, unsigned Rn, unsigned Rd, unsigned Rm) override;
    void Thumb2LoadStoreFormat1(bool S, bool U, unsigned size, bool L, unsigned Rt, unsigned imm12) override;
    void Thumb2LoadStoreFormat2(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, unsigned imm12) override;
    void Thumb2LoadStoreFormat3(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, unsigned imm8) override;
    void Thumb2LoadStoreFormat4(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, unsigned imm8) override;
    void Thumb2LoadStoreFormat5(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, bool U, unsigned imm8) override;
    void Thumb2LoadStoreFormat6(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, bool U, unsigned imm8) override;
    void Thumb2LoadStoreFormat7(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, unsigned shift, unsigned Rm) override;
    void Thumb2PreloadFormat1(bool PLI, bool U, unsigned imm12) override;
    void Thumb2PreloadFormat2(bool PLI, unsigned Rn, unsigned imm12) override;
    void Thumb2PreloadFormat3(bool PLI, unsigned Rn, unsigned imm8) override;
    void Thumb2PreloadFormat7(bool PLI, unsigned Rn, unsigned shift, unsigned Rm) override;
    void Thumb2LoadStoreDouble(bool P, bool U, bool W, bool L, unsigned Rn, unsigned Rt, unsigned Rt2, unsigned imm8) override;
    void Thumb2LoadStoreExclusive(bool L, unsigned Rn, unsigned Rt, unsigned Rd, unsigned imm8) override;
    void Thumb2LoadStoreExclusiveByteHalfwordDoublewordTableBranch( bool L, unsigned Rn, unsigned Rt, unsigned Rt2, unsigned op, unsigned RdOrRm) override;
    void Thumb2LoadStoreMultiple(bool DB, bool IA, bool W, bool L, unsigned Rn, bool PC, bool LR, unsigned registerList) override;
    void Thumb2ReturnFromException(bool ia, bool W, unsigned Rn) override;
    void Thumb2SaveReturnState(bool ia, bool W, unsigned Rn, unsigned mode) override;
    void Thumb2Branch(int offset) override;
    void Thumb2BranchWithLink(int offset) override;
    void Thumb2BranchWithLinkAndExchange(int offset) override;
    void Thumb2BranchConditional(unsigned condition, int offset) override;
    void Thumb2SecureMonitorInterrupt(unsigned value) override;
    void Thumb2ChangeProcessorState(unsigned imod, bool M, bool A, bool I, bool F, unsigned mode) override;
    void Thumb2BranchChangeToJava(unsigned Rm) override;
    void Thumb2ExceptionReturn(unsigned Rn, unsigned imm8) override;
    void Thumb2UndefinedInstruction() override;
    void QAddSub(QAddSubOperation operation, unsigned Rn, unsigned Rd, unsigned Rm) override;
    void parallelAddSub(SIMDAddSubGroup group, SIMDAddSubOperation operation, unsigned Rd, unsigned Rm, unsigned Rn) override;
    void signZeroExtend(signZeroExtendOperation operation, unsigned Rn, unsigned Rd, unsigned rotate, unsigned Rm) override;
    void ARMThumb2NoOperation() override;
    void ARMThumb2SendEvent() override;
    void ARMThumb2WaitForEvent() override;
    void ARMThumb2WaitForInterrupt() override;
    void ARMThumb2Yield() override;
    void ARMThumb2Debug(unsigned option) override;
    void ARMThumb2ClearExclusive() override;
    void ARMThumb2DataSynchronizationBarrier(unsigned option) override;
    void ARMThumb2DataMemoryBarrier(unsigned option) override;
    void ARMThumb2InstructionSynchronizationBarrier(unsigned option) override;
    void AdvancedSIMDDataProcessing(bool U, unsigned body) override;
    void AdvancedSIMDElementOrStructureLoadStore(unsigned body) override;
    bool conditionPassed(unsigned condition) override;
    unsigned getConditionFromIT() override;
    // ---- Hooks ----
    // ISB; the core simulators invalidate their prefetch buffer.
    virtual void flushPipeline() {}
    // An instruction that is decoded but not simulated.
    virtual void instructionNotImplemented(const char *text) = 0;
    // SDIV/UDIV by zero; the result 0 is written unless the hook throws (a trap).
    virtual void divideByZero() {}
    // ARMv6 with the control register's U bit clear loads an unaligned word as ARMv4T does:
    // the aligned word, rotated. Only a core that models the control register can say so.
    virtual bool rotatesUnalignedWordLoads() { return false; }

    // ---- Shared by several callbacks ----
    // N, Z, C and V of r = a + b (+ carry in) and of r = a - b (- borrow).
    DRAVO_SIM_INLINE void setFlagsAfterAdd(unsigned a, unsigned b, unsigned r)
    {
        flagsAfterAdd(*this, a, b, r);
    }
    DRAVO_SIM_INLINE void setFlagsAfterSub(unsigned a, unsigned b, unsigned r)
    {
        flagsAfterSub(*this, a, b, r);
    }
    DRAVO_SIM_INLINE void writeNZCV(unsigned r, unsigned c, unsigned v)
    {
        if (m_direct) [[likely]]
            m_direct[16] = ARMSimFlags::merged(m_direct[16], ARMSimFlags::kKeepNZCV,
                                               ARMSimFlags::nzcv(r, c, v), m_directPsrMask);
        else
            setPsrValue((psrValue() & ARMSimFlags::kKeepNZCV) | ARMSimFlags::nzcv(r, c, v));
    }

    // ---- One body per operation ----
    // The operations that the callbacks and the block handlers (ARMBlockHandlers) both execute,
    // written once over a register view: the simulator itself (registers through reg and
    // setReg, in the current mode) or a block's slots (ARMRegisterSlots). A view has reg, setReg,
    // carryFlag, writeNZ, writeNZC and writeNZCV. flags: whether a 16-bit form sets the flags
    // (outside IT). The bodies are in ARMSimulatorHotPath.inc.
    template <class View> static void flagsAfterAdd(View &v, unsigned a, unsigned b, unsigned r);
    template <class View> static void flagsAfterSub(View &v, unsigned a, unsigned b, unsigned r);
    // The flags of a data-processing result r of n and the second operand: NZ and the shifter
    // carry for the logical operations, NZCV for the arithmetic ones.
    enum DataProcessingKind { Logical, Add, Sub, ReverseSub };
    template <class View>
    static void dataProcessingFlags(View &v, DataProcessingKind kind, unsigned n, unsigned operand,
                                    unsigned r, unsigned carry);
    // 16-bit MOVS, CMP, ADDS, SUBS with imm8 (op 0..3).
    template <class View>
    static void moveCompareAddSubtract8(View &v, unsigned op, unsigned Rd, unsigned imm8,
                                        bool flags);
    // 16-bit LSL, LSR, ASR by imm5 (type 0..2).
    template <class View>
    static void shiftByImmediate(View &v, unsigned type, unsigned imm5, unsigned Rm, unsigned Rd,
                                 bool flags);
    // 16-bit ADDS and SUBS of Rn and an operand (a register's value or imm3).
    template <class View>
    static void addSubtract(View &v, bool add, unsigned Rn, unsigned operand, unsigned Rd,
                            bool flags);
    // 16-bit data processing of Rd and Rm (op 0..15: AND ... MVN).
    template <class View>
    static void dataProcessingRegister(View &v, unsigned op, unsigned Rm, unsigned Rd, bool flags);
    // 16-bit ADD, CMP, MOV of any registers (op 0..2; the caller keeps r15 out).
    template <class View>
    static void specialDataProcessing(View &v, unsigned op, unsigned Rm, unsigned Rd);
    // 16-bit SXTH, SXTB, UXTH, UXTB (op 0..3).
    template <class View> static void extend(View &v, unsigned op, unsigned Rm, unsigned Rd);
    // Thumb-2 data processing (op hw1[8:5]) of Rn and the second operand with its shifter
    // carry. variant: for AND, EOR, ADD and SUB the test form (TST, TEQ, CMN, CMP: S with Rd
    // 15, nothing written), for ORR and ORN the MOV and MVN form (Rn 15, not read).
    template <unsigned Op, class View>
    static void dataProcessing(View &v, bool S, bool variant, unsigned Rn, unsigned Rd,
                               unsigned operand, unsigned carry);
    // A load of Size (0 byte, 1 halfword, 2 word), zero- or (Signed) sign-extended, into Rt, and
    // the store of Rt, whole or (Masked, as the 16-bit forms hand it on) cut to its size. The
    // view has besides peekUnit<Size>(address), pokeUnit<Size>(address, value) and
    // setLoaded(Rt, value) (the simulator's interworks for a loaded PC, as loadPC says).
    template <unsigned Size, bool Signed, class View>
    static void loadInto(View &v, unsigned Rt, unsigned address);
    template <unsigned Size, bool Masked, class View>
    static void storeFrom(View &v, unsigned Rt, unsigned address);
    // MUL and (accumulate) MLA.
    template <class View>
    static void multiplyAccumulate(View &v, bool S, unsigned Rd, unsigned Ra, unsigned Rs,
                                   unsigned Rm, bool accumulate);
    // MOVW and (top) MOVT.
    template <class View> static void move16(View &v, bool top, unsigned Rd, unsigned imm16);
    // SXTAH ... UXTB: Rm rotated right by rotation bits, extended, added to Rn unless noRn.
    template <class View>
    static void extendAdd(View &v, signZeroExtendOperation operation, bool noRn, unsigned Rn,
                          unsigned Rd, unsigned rotation, unsigned Rm);

    void setQFlagAfterAdd(unsigned a, unsigned b, unsigned r);
    // Shift of v by an immediate amount (0..31, with the ARM meanings of 0) of type 0 LSL,
    // 1 LSR, 2 ASR, 3 ROR/RRX; carry is the carry flag in and the shifter carry out.
    DRAVO_SIM_INLINE static unsigned immediateShift(unsigned v, unsigned type, unsigned amount, unsigned &carry)
    {
        amount &= 31;
        switch (type & 3) {
        case 0:
            if (amount == 0)
                return v;
            carry = (v >> (32 - amount)) & 1;
            return v << amount;
        case 1:
            if (amount == 0) {
                carry = v >> 31;
                return 0;
            }
            carry = (v >> (amount - 1)) & 1;
            return v >> amount;
        case 2:
            if (amount == 0) {
                carry = v >> 31;
                return carry ? 0xFFFFFFFFu : 0;
            }
            carry = (v >> (amount - 1)) & 1;
            return unsigned(int(v) >> amount);
        default:
            if (amount == 0) {
                const unsigned in = carry;
                carry = v & 1;
                return (in << 31) | (v >> 1);
            }
            carry = (v >> (amount - 1)) & 1;
            return (v >> amount) | (v << (32 - amount));
        }
    }
    void executeARMImmediateShift(unsigned amount, unsigned type, unsigned Rm, unsigned &result,
                                  unsigned &carry)
    {
        carry = carryFlag();
        result = immediateShift(reg(Rm), type, amount, carry);
    }
    // Register-specified shift of value by bits 7:0 of amount; carry is in and out.
    static unsigned registerShift(unsigned value, unsigned type, unsigned amount,
                                  unsigned &carry);
    void executeARMDataProcessingInstruction(unsigned opcode, bool S, unsigned Rn, unsigned Rd,
                                             unsigned operand, unsigned carry);
    unsigned executePeekWordWithRotation(unsigned address);
    void executeARMLoadStore(unsigned address, bool B, bool L, unsigned Rd);
    void executeThumb2DataProcessing(unsigned op, bool S, unsigned Rn, unsigned Rd,
                                     unsigned operand, unsigned carry);
    // The operation op (hw1[8:5]) of the Thumb-2 data-processing groups on Rn and the second
    // operand with its shifter carry; TST, TEQ, CMN and CMP are the S forms with Rd 15.
    template <unsigned Op>
    DRAVO_SIM_INLINE void thumb2DataProcessing(bool S, unsigned Rn, unsigned Rd, unsigned operand, unsigned carry)
    {
        constexpr bool testOp = Op == 0 || Op == 4 || Op == 8 || Op == 13;
        constexpr bool moveOp = Op == 2 || Op == 3;
        const bool variant = testOp ? S && Rd == 15 : moveOp && Rn == 15;
        dataProcessing<Op>(*this, S, variant, Rn, Rd, operand, carry);
    }
    DRAVO_SIM_INLINE void writeDataProcessingFlags(DataProcessingKind kind, unsigned n,
                                                   unsigned operand, unsigned r, unsigned carry)
    {
        dataProcessingFlags(*this, kind, n, operand, r, carry);
    }
    // The address of a pre-indexed (P) or post-indexed access from base and the moved base;
    // Rn takes the moved base after a post-indexed access and, with W, a pre-indexed one.
    DRAVO_SIM_INLINE unsigned indexedAddress(bool P, bool W, unsigned Rn, unsigned base,
                                             unsigned moved)
    {
        if (!P || W)
            setReg(Rn, moved);
        return P ? moved : base;
    }
    DRAVO_SIM_INLINE void thumb2Transfer(bool S, unsigned size, bool L, unsigned Rt,
                                         unsigned address)
    {
        if (L)
            executeThumb2Load(S, size, Rt, address);
        else
            executeThumb2Store(size, Rt, address);
    }
    void executeThumb2Load(bool S, unsigned size, unsigned Rt, unsigned address);
    void executeThumb2Store(unsigned size, unsigned Rt, unsigned address);
    // A Thumb-2 load of Size (0 byte, 1 halfword, 2 word), sign-extended when Signed, into Rt
    // (a PC load interworks as loadPC says), and the store of Rt's low Size bytes.
    template <unsigned Size, bool Signed> DRAVO_SIM_INLINE void thumb2Load(unsigned Rt, unsigned address)
    {
        loadInto<Size, Signed>(*this, Rt, address);
    }
    template <unsigned Size> DRAVO_SIM_INLINE void thumb2Store(unsigned Rt, unsigned address)
    {
        storeFrom<Size, false>(*this, Rt, address);
    }
    void msr(unsigned value, unsigned fieldMask, bool R);
    unsigned get_SRS_RFE_address(bool P, bool U, bool W, unsigned Rn);
    // No pending first halfword, not in an IT block.
    void clear();

    // Whether a PC loaded by LDR/LDM/POP selects the instruction set by its bit 0: every
    // classic architecture from v5TE on (v4T only aligns; M-profile stays in Thumb state).
    bool loadInterworks() const;

    bool m_inITBlock;

    // For a deriving class whose registers are a plain ARMRegisters file and whose PSRmask is
    // fixed: r0..r12 outside the banked cases and the status register are then read and
    // written in the file's slots directly instead of through the register interface (whose
    // implementation would do the same). Null turns it off.
    // thisAddress, when given, is where the deriving class keeps the address of the executing
    // instruction, so that reading r15 (that address + 8, or + 4 in Thumb state) is inline too.
    // prefetchNext, when given, means that a write of r15 is only a store to the file's slot
    // plus the invalidation of the prefetch buffer, done by setting *prefetchNext (the
    // buffer's next address) to 0xFFFFFFFF: the register interface and onJump would do just
    // that. PC values from directPCLimit up still take the register interface (the Cortex-M
    // core's EXC_RETURN values).
    void enableDirectRegisterAccess(unsigned *fileSlots, unsigned psrMask,
                                    const std::uint32_t *thisAddress = nullptr,
                                    std::uint32_t *prefetchNext = nullptr,
                                    std::uint32_t directPCLimit = 0xFFFFFFFFu)
    {
        m_direct = fileSlots;
        m_directPsrMask = psrMask;
        m_directThisAddress = fileSlots ? thisAddress : nullptr;
        m_directPrefetchNext = fileSlots ? prefetchNext : nullptr;
        m_directPCLimit = directPCLimit;
    }

    // For a deriving class whose data memory is exactly the RAM model: data reads (and, when
    // writes is set, data writes) then reach it inline instead of through the memory
    // interface, whose implementation would do the same. Null turns it off. With
    // unalignedThroughInterface, halfword and word accesses at unaligned addresses still take
    // the interface (a memory layer that checks them, as the Cortex-M one does).
    void enableDirectMemoryAccess(ARMSimulatorRAM *reads, ARMSimulatorRAM *writes,
                                  bool unalignedThroughInterface = false)
    {
        m_directReads = reads;
        m_directWrites = writes;
        m_directWatchedWrites = nullptr;
        m_directReadPages = reads ? reads->pageTable() : ARMSimulatorRAM::noPages();
        m_directWriteTable = writes ? writes->writeTable() : ARMSimulatorRAM::noWriteGrains();
        m_directAlignment = unalignedThroughInterface ? 3 : 0;
    }
    // For a deriving class whose memory layer holds plain pages of its own: aligned data reads
    // and writes within the non-null pages of the two tables (as ARMSimulatorRAM::pageTable and
    // writeTable; either may be null) reach them inline; every other access takes the memory
    // interface. The tables must outlive their use; their entries may change. watchedWrites,
    // where set, is the RAM whose write table writes is: an aligned write to one of its pages
    // that the table leaves out only because the write's grain holds watched code (plain memory
    // next to code) is made there too, out of line, and told to the RAM's watches, as the
    // memory layer's own write of a plain page would be.
    void enableDirectPages(ARMSimulatorRAM::PageTable reads, ARMSimulatorRAM::WriteTable writes,
                           ARMSimulatorRAM *watchedWrites = nullptr)
    {
        m_directReads = nullptr;
        m_directWrites = nullptr;
        m_directReadPages = reads ? reads : ARMSimulatorRAM::noPages();
        m_directWriteTable = writes ? writes : ARMSimulatorRAM::noWriteGrains();
        m_directWatchedWrites = writes ? watchedWrites : nullptr;
        m_directAlignment = 0;
    }

protected:
    // Register access in the current mode, the common case of the semantics.
    DRAVO_SIM_INLINE unsigned reg(unsigned n)
    {
        if (m_direct) [[likely]] {
            if (directlyReached(n)) [[likely]]
                return m_direct[n];
            if (n == 13 || n == 14)
                return m_direct[stackSlot() + (n - 13)];
            if (n == 15 && m_directThisAddress)
                return *m_directThisAddress
                       + ((m_direct[16] & (ARMRegisters::m_ARMnotCM3 ? 0x20u : 0x01000000u)) ? 4
                                                                                              : 8);
        }
        return regThroughInterface(n);
    }
    // r15 as a Thumb instruction reads it (its address + 4), without testing the state.
    DRAVO_SIM_INLINE unsigned thumbPC()
    {
        return m_directThisAddress ? *m_directThisAddress + 4 : reg(15);
    }
    DRAVO_SIM_INLINE void setReg(unsigned n, unsigned value)
    {
        if (m_direct && directlyReached(n)) [[likely]]
            m_direct[n] = value;
        else if (n == 15 && m_directPrefetchNext && value < m_directPCLimit) {
            m_direct[15] = value;
            *m_directPrefetchNext = 0xFFFFFFFFu;
        } else if (m_direct && (n == 14 || (n == 13 && ARMRegisters::m_ARMnotCM3)))
            m_direct[stackSlot() + (n - 13)] = value;
        else if (m_direct && n == 13) {
            // r13 on Cortex-M also keeps the active stack's own slot in step: CONTROL bit 1
            // (bit 25 of the combined special register) selects the process stack.
            // Its bits 1:0 are always zero.
            m_direct[13] = value & ~3u;
            m_direct[(m_direct[ARMRegisters::cfbp] >> 25) & 1 ? ARMRegisters::sp_process
                                                              : ARMRegisters::sp_main] = value & ~3u;
        } else [[unlikely]]
            setRegThroughInterface(n, value);
    }
    // The status register and the flags the semantics use most, by the same rule.
    DRAVO_SIM_INLINE unsigned psrValue()
    {
        if (m_direct) [[likely]]
            return m_direct[16] & m_directPsrMask;
        return getCPSR();
    }
    DRAVO_SIM_INLINE void setPsrValue(unsigned value)
    {
        if (m_direct) [[likely]]
            m_direct[16] = value & m_directPsrMask;
        else
            setCPSR(value);
    }
    DRAVO_SIM_INLINE unsigned carryFlag()
    {
        if (m_direct) [[likely]]
            return (m_direct[16] >> 29) & 1;
        return getCflag();
    }
    DRAVO_SIM_INLINE void writeNZ(unsigned result)
    {
        if (m_direct) [[likely]]
            setPsrValue((m_direct[16] & ARMSimFlags::kKeepNZ) | ARMSimFlags::nz(result));
        else
            setNZflags(result);
    }
    // N and Z of result with C (a logical operation's shifter carry), in one update.
    DRAVO_SIM_INLINE void writeNZC(unsigned result, unsigned carry)
    {
        if (m_direct) [[likely]] {
            m_direct[16] = ARMSimFlags::merged(m_direct[16], ARMSimFlags::kKeepNZC,
                                               ARMSimFlags::nzc(result, carry), m_directPsrMask);
        } else {
            writeNZ(result);
            writeC(carry);
        }
    }
    DRAVO_SIM_INLINE void writeC(unsigned value)
    {
        if (m_direct) [[likely]]
            setPsrValue(value ? m_direct[16] | 0x20000000u : m_direct[16] & ~0x20000000u);
        else
            setCflag(value);
    }
    DRAVO_SIM_INLINE bool isThumb()
    {
        if (m_direct)
            return m_direct[16] & (ARMRegisters::m_ARMnotCM3 ? 0x20u : 0x01000000u);
        return getTflag() != 0;
    }
    // The bodies of conditionPassed and getConditionFromIT, for callers that know which
    // simulator they are in and so need no virtual call.
    DRAVO_SIM_INLINE bool passes(unsigned condition)
    {
        if (condition >= 14) [[unlikely]]
            return condition == 15 ? m_architecture == ARM::v5TE : true;
        return (kConditionPasses[condition] >> (psrValue() >> 28)) & 1;
    }
    // Bit NZCV (N the high bit) of entry c: whether condition c passes with those flags.
    static constexpr auto kConditionPasses = [] {
        std::array<std::uint16_t, 14> table{};
        for (unsigned c = 0; c < 14; ++c)
            for (unsigned f = 0; f < 16; ++f) {
                const bool n = f & 8, z = f & 4, cy = f & 2, v = f & 1;
                const bool pass[14] = {z,       !z,      cy,     !cy,          n,
                                       !n,      v,       !v,     cy && !z,     !cy || z,
                                       n == v,  n != v,  !z && n == v,        z || n != v};
                table[c] |= std::uint16_t(pass[c] << f);
            }
        return table;
    }();
    DRAVO_SIM_INLINE unsigned nextConditionFromIT()
    {
        const unsigned psr = psrValue();
        unsigned it = ((psr >> 8) & 0xFC) | ((psr >> 25) & 3);
        if (it == 0) {
            m_inITBlock = false;
            return 14;
        }
        m_inITBlock = true;
        const unsigned condition = it >> 4;
        if ((it & 0xF) == 0x8)
            it = 0;
        else
            it = (it & 0xE0) | ((it << 1) & 0x1F);
        setPsrValue((psr & ~0x0600FC00u) | ((it & 0xFC) << 8) | ((it & 3) << 25));
        return condition;
    }
    // Data memory by the same rule.
    // A core that models a system control space of its own (the Cortex-M core) sees its
    // program's accesses to it before any memory layer does.
    DRAVO_SIM_INLINE bool inSystemSpace(unsigned address) const
    {
        return m_modelsSystemSpace && inSystemSpaceGrain(address);
    }
    // Aligned accesses to allocated pages of the RAM (outside the system control space) are
    // one combined test and the load or store; everything else (unaligned or page-crossing
    // accesses, unallocated or watched pages, the memory interface, the system control space)
    // is out of line, so that handlers compile without saving registers for those calls.
    template <unsigned Size> DRAVO_SIM_INLINE unsigned peek(unsigned address)
    {
        if (!(address & (Size - 1)) && !inSystemSpace(address)) [[likely]] {
            if (const std::uint8_t *page = m_directReadPages[address >> ARMSimulatorRAM::kPageBits])
                [[likely]]
                return ARMSimulatorRAM::loadFrom<Size>(page, address);
        }
        return peekSlow(address, Size);
    }
    template <unsigned Size> DRAVO_SIM_INLINE void poke(unsigned address, unsigned value)
    {
        if (!(address & (Size - 1)) && !inSystemSpace(address)) [[likely]] {
            if (std::uint8_t *page = ARMSimulatorRAM::writePageOf(m_directWriteTable, address))
                [[likely]] {
                ARMSimulatorRAM::storeTo<Size>(page, address, value);
                return;
            }
        }
        pokeSlow(address, value, Size);
    }
    // The page an aligned access of Size bytes at address reaches inline (as peek and poke
    // reach it), else null: then the access takes peek or poke. For a caller that knows whether
    // the simulator models a system control space (a block's handler, from its context):
    // SystemSpace keeps that grain out whether or not it does (its accesses then take peek and
    // poke, which tell), and the test costs no look at the flag; without it, the caller knows
    // that the simulator models none.
    DRAVO_SIM_INLINE static bool inSystemSpaceGrain(unsigned address)
    {
        return (address & 0xFFFFF000u) == 0xE000E000u;
    }
    template <unsigned Size, bool SystemSpace>
    DRAVO_SIM_INLINE const std::uint8_t *directReadPage(unsigned address) const
    {
        if (!(address & (Size - 1)) && !(SystemSpace && inSystemSpaceGrain(address))) [[likely]]
            return m_directReadPages[address >> ARMSimulatorRAM::kPageBits];
        return nullptr;
    }
    template <unsigned Size, bool SystemSpace>
    DRAVO_SIM_INLINE std::uint8_t *directWritePage(unsigned address) const
    {
        if (!(address & (Size - 1)) && !(SystemSpace && inSystemSpaceGrain(address))) [[likely]]
            return ARMSimulatorRAM::writePageOf(m_directWriteTable, address);
        return nullptr;
    }
    // An aligned store of Size bytes that directWritePage leaves out only because its grain
    // holds watched code (plain memory next to code, enableDirectPages' watchedWrites), made in
    // place where its own chunk is not watched: true; else false and nothing written (poke then
    // decides). What pokeSlow would do for it, without the memory's look at its watches.
    template <unsigned Size>
    DRAVO_SIM_INLINE bool pokeBesideWatchedCode(unsigned address, unsigned value)
    {
        return m_directWatchedWrites && !inSystemSpace(address)
               && m_directWatchedWrites->storeOutsideWatches<Size>(address, value);
    }
    // The page that holds the words in [address, address + bytes) (bytes a multiple of 4, 4 to
    // 4096) where address is aligned and they are all reached inline (one test for a run of word
    // accesses, LDRD/STRD and LDM/STM: the words lie in one 4 KiB write grain, which is either
    // wholly inside the system control space or wholly outside it), else null: then each word
    // takes peekWord or pokeWord on its own. SystemSpace as for directReadPage.
    template <bool SystemSpace>
    DRAVO_SIM_INLINE const std::uint8_t *directReadPageOfWords(unsigned address,
                                                               unsigned bytes) const
    {
        if (!(address & 3) && (address & 0xFFFu) <= 0x1000u - bytes
            && !(SystemSpace && inSystemSpaceGrain(address))) [[likely]]
            return m_directReadPages[address >> ARMSimulatorRAM::kPageBits];
        return nullptr;
    }
    template <bool SystemSpace>
    DRAVO_SIM_INLINE std::uint8_t *directWritePageOfWords(unsigned address, unsigned bytes) const
    {
        static_assert(ARMSimulatorRAM::kWriteGrainSize == 0x1000u);
        if (!(address & 3) && (address & 0xFFFu) <= 0x1000u - bytes
            && !(SystemSpace && inSystemSpaceGrain(address))) [[likely]]
            return ARMSimulatorRAM::writePageOf(m_directWriteTable, address);
        return nullptr;
    }
    // The register view's memory and loaded register (loadInto, storeFrom).
    template <unsigned Size> DRAVO_SIM_INLINE unsigned peekUnit(unsigned address)
    {
        return peek<(1u << Size)>(address);
    }
    template <unsigned Size> DRAVO_SIM_INLINE void pokeUnit(unsigned address, unsigned value)
    {
        poke<(1u << Size)>(address, value);
    }
    DRAVO_SIM_INLINE void setLoaded(unsigned Rt, unsigned value)
    {
        if (Rt == 15)
            loadPC(value);
        else
            setReg(Rt, value);
    }
    DRAVO_SIM_INLINE unsigned peekByte(unsigned address) { return peek<1>(address); }
    DRAVO_SIM_INLINE unsigned peekShort(unsigned address) { return peek<2>(address); }
    DRAVO_SIM_INLINE unsigned peekWord(unsigned address) { return peek<4>(address); }
    DRAVO_SIM_INLINE void pokeByte(unsigned address, unsigned value) { poke<1>(address, value); }
    DRAVO_SIM_INLINE void pokeShort(unsigned address, unsigned value) { poke<2>(address, value); }
    DRAVO_SIM_INLINE void pokeWord(unsigned address, unsigned value) { poke<4>(address, value); }
    // The rest of peek and poke: the system control space, then the RAM where it is direct
    // (unaligned accesses there when the memory layer does not check them), else the memory
    // interface. size is 1, 2 or 4; the memory interface gets a poked value as the caller gave it.
    [[gnu::noinline, gnu::cold]] unsigned peekSlow(unsigned address, unsigned size);
    [[gnu::noinline, gnu::cold]] void pokeSlow(unsigned address, unsigned value, unsigned size);
    // The register interface, out of line for the same reason.
    [[gnu::noinline, gnu::cold]] unsigned regThroughInterface(unsigned n);
    [[gnu::noinline, gnu::cold]] void setRegThroughInterface(unsigned n, unsigned value);
    // The system control space of a core that models one (size 1, 2 or 4 bytes); the base
    // has none and is never asked.
    virtual unsigned systemSpaceRead(unsigned address, unsigned size);
    virtual void systemSpaceWrite(unsigned address, unsigned value, unsigned size);
    bool m_modelsSystemSpace = false;
    // Set by a deriving class whose direct page tables never hold the page of the system control
    // space, whatever it passes to enableDirectPages for as long as it lives: an inline access
    // that finds its page there is then outside that space, and its blocks' loads and stores
    // make no test for it (an access to it finds no page and takes peek or poke, which tell).
    bool m_directPagesOutsideSystemSpace = false;

public:
    // The local exclusive monitor of a single core: LDREX opens it; STREX stores only while it
    // is open and closes it; CLREX, exception entry and reset close it.
    bool m_exclusiveOpen = false;

protected:
    bool storeExclusivePasses()
    {
        const bool open = m_exclusiveOpen;
        m_exclusiveOpen = false;
        return open;
    }
    bool isMProfile() const;
    void loadPC(unsigned value); // a loaded PC, interworking where the architecture does
    DRAVO_SIM_INLINE void writeFlags(unsigned n, unsigned z, unsigned c, unsigned v)
    {
        const unsigned psr = psrValue() & 0x0FFFFFFFu;
        setPsrValue(psr | (n & 1) << 31 | (z & 1) << 30 | (c & 1) << 29 | (v & 1) << 28);
    }
    // The 16-bit Thumb flag setters honour IT: outside IT only.
    DRAVO_SIM_INLINE bool flagsOutsideIT() const { return !m_inITBlock; }

private:
    // r8..r12 are banked in FIQ mode only. The mode field is not tested for the register model:
    // on Cortex-M those bits hold the exception number, and where it equals the FIQ mode's
    // value the registers take the register interface, which reaches the same slots.
    DRAVO_SIM_INLINE bool directlyReached(unsigned n) const
    {
        return n < 8 || (n < 13 && (m_direct[16] & 0x1F) != ARMRegisters::FIQ);
    }

    // The file's slot of r13 in the current mode; r14 is the slot after it. Cortex-M has one
    // pair (its two stack pointers are kept in step with slot 13 by the register file).
    static_assert(ARMRegisters::r14_fiq == ARMRegisters::r13_fiq + 1
                  && ARMRegisters::r14_svc == ARMRegisters::r13_svc + 1
                  && ARMRegisters::r14_abt == ARMRegisters::r13_abt + 1
                  && ARMRegisters::r14_irq == ARMRegisters::r13_irq + 1
                  && ARMRegisters::r14_und == ARMRegisters::r13_und + 1);
    DRAVO_SIM_INLINE unsigned stackSlot() const
    {
        if (!ARMRegisters::m_ARMnotCM3)
            return ARMRegisters::r13;
        return kStackSlots[m_direct[16] & 0x1F];
    }
    // By mode bits: User, System and any other value use the user bank.
    static constexpr unsigned char kStackSlots[32] = {
        13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, // 0x00..0x0F
        13, ARMRegisters::r13_fiq, ARMRegisters::r13_irq, ARMRegisters::r13_svc, 13, 13, 13,
        ARMRegisters::r13_abt, 13, 13, 13, ARMRegisters::r13_und, 13, 13, 13, 13};

    unsigned *m_direct = nullptr;
    const std::uint32_t *m_directThisAddress = nullptr;
    std::uint32_t *m_directPrefetchNext = nullptr;
    std::uint32_t m_directPCLimit = 0xFFFFFFFFu;
    ARMSimulatorRAM *m_directReads = nullptr;
    ARMSimulatorRAM *m_directWrites = nullptr;
    ARMSimulatorRAM *m_directWatchedWrites = nullptr; // enableDirectPages' watchedWrites
    // m_directReads' pages and m_directWrites' writable grains, or tables without any page.
    ARMSimulatorRAM::PageTable m_directReadPages = ARMSimulatorRAM::noPages();
    ARMSimulatorRAM::WriteTable m_directWriteTable = ARMSimulatorRAM::noWriteGrains();
    unsigned m_directAlignment = 0; // 3: unaligned accesses take the memory interface
    unsigned m_directPsrMask = 0;
};

#include "arm/isa/sim/ARMSimulatorHotPath.inc"
