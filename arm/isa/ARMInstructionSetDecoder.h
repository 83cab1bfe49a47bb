// Classifies ARM, Thumb and Thumb-2 opcodes into encoding classes and calls one callback per
// class with the opcode's fields cut out. Consumers (disassembler, simulators, jump calculator,
// trace decoder) derive from it and implement every callback; the decoder has no semantics.
//
// Which encodings exist for an architecture, and how each opcode is classified, comes from the
// tables in arm/isa/ARMEncodingTable.h; this class walks them and cuts out the fields.
#pragma once

#include "arm/architecture/ARMArchitecture.h"
#include "arm/isa/ARMEncodingTable.h"

#include <cstdint>

// Field notation in the comments: [h:l] bits of the ARM opcode; hw1[h:l] / hw2[h:l] bits of the
// first / second halfword of a 32-bit Thumb opcode. Register numbers are 0..15 (13 SP, 14 LR,
// 15 PC). Booleans are the named bit (1 = true) unless the comment says otherwise.
//
// The decoder never throws; exceptions thrown by a callback pass through unchanged. Each call of
// a decode entry point ends in at most one encoding callback: the class's callback, the
// undefined callback of the instruction set, or none (condition failed, first half of a 32-bit
// Thumb instruction, or a Thumb-2 group whose operation field matches no row).
//
// No virtual destructor: subclasses are destroyed through their own type.
class ARMInstructionSetDecoder
{
public:
    // Values passed to QAddSub; fixed.
    enum QAddSubOperation { QADD = 0, QDADD = 1, QSUB = 2, QDSUB = 3 };
    // Prefix of a parallel add/subtract (S, Q, SH, U, UQ, UH); fixed.
    enum SIMDAddSubGroup {
        SIMDGroupS = 0,  // signed
        SIMDGroupQ = 1,  // signed saturating
        SIMDGroupSH = 2, // signed halving
        SIMDGroupU = 3,  // unsigned
        SIMDGroupUQ = 4, // unsigned saturating
        SIMDGroupUH = 5, // unsigned halving
    };
    enum SIMDAddSubOperation {
        SIMDADD8 = 0,
        SIMDADD16 = 1,
        SIMDASX = 2, // add and subtract with exchange
        SIMDSUB8 = 3,
        SIMDSUB16 = 4,
        SIMDSAX = 5, // subtract and add with exchange
    };
    // The accumulating form; with the Rn argument 15 it is the plain form (SXTAH -> SXTH, ...).
    enum signZeroExtendOperation {
        SXTAH = 0,
        UXTAH = 1,
        SXTAB16 = 2,
        UXTAB16 = 3,
        SXTAB = 4,
        UXTAB = 5,
    };

    ARMInstructionSetDecoder(ARM::ARMInstructionSetArchitecture architecture,
                             ARM::ARMCoreType coreType);

    // One 32-bit ARM opcode. Conditional opcodes (and, on v4T, condition 15) ask
    // conditionPassed first and stop when it answers false. Neither reads nor clears the
    // pending Thumb halfword.
    void decodeARMInstruction(unsigned opcode);

    // One Thumb halfword (low 16 bits used). On Thumb-2 architectures the first half of a 32-bit
    // instruction is kept (m_thumb32Pending) and produces no callback; the second half asks
    // getConditionFromIT and conditionPassed once for the whole instruction. On v4T, v5TE and v6
    // every halfword is a 16-bit instruction (BL/BLX are a prefix and a suffix) and no condition
    // is asked.
    void decodeThumbInstruction(unsigned halfword);

    // The 16-bit and 32-bit Thumb decodes without condition handling.
    void decode1(unsigned halfword);
    void decode2(unsigned firstHalfword, unsigned secondHalfword);

    // The same decodes with the class already known (a consumer that caches classifications):
    // encoding must be what the tables give for this architecture and opcode (for Thumb, the
    // class of the instruction the halfword completes; anything for a halfword that only opens
    // a 32-bit instruction).
    void decodeARMInstruction(unsigned opcode, ARM::Encoding encoding);
    void decodeThumbInstruction(unsigned halfword, ARM::Encoding encoding);
    // Whether this halfword only opens a 32-bit instruction (nothing to classify yet), and the
    // class of the instruction that it completes otherwise.
    bool opensThumb32(unsigned halfword) const
    {
        return ARM::hasThumb2(m_architecture) && !m_thumb32Pending
               && ((halfword & 0xFFFF) >> 11) >= 0x1D; // 11101, 11110, 11111
    }
    ARM::Encoding classifyThumb(unsigned halfword) const;
    // The callback of a class, with the fields cut out; no condition handling.
    void dispatchARM(ARM::Encoding encoding, unsigned opcode);
    void dispatchThumb16(ARM::Encoding encoding, unsigned halfword);
    void dispatchThumb32(ARM::Encoding encoding, unsigned firstHalfword, unsigned secondHalfword);

    // Thumb-2 modified-immediate expansion of the 12-bit field i:imm3:imm8. For the replicated
    // forms (imm12[11:10] = 00) *carryValid becomes false and *carryOut is left alone; for the
    // rotated forms *carryValid becomes true and *carryOut gets bit 31 of the result. Either
    // pointer may be null; carryOut is written only when carryValid is not null.
    static unsigned ThumbExpandImmWithC(unsigned imm12, bool *carryValid, bool *carryOut);

    // ---- ARM encodings ----------------------------------------------------------------------
    virtual void ARMLoadStoreImmediateOffset(bool P, bool U, bool B, bool W, bool L, unsigned Rn,
                                             unsigned Rd, unsigned imm12) = 0;
    virtual void ARMLoadStoreRegisterOffset(bool P, bool U, bool B, bool W, bool L, unsigned Rn,
                                            unsigned Rd, unsigned shiftImm, unsigned shiftType,
                                            unsigned Rm) = 0;
    // imm24 unshifted and unsigned.
    virtual void ARMBranchAndBranchWithLink(bool L, unsigned imm24) = 0;
    virtual void ARMLoadStoreMultipleInstruction(bool P, bool U, bool S, bool W, bool L,
                                                 unsigned Rn, unsigned registerList) = 0;
    virtual void ARMDataProcessingImmediate(unsigned opcode, bool S, unsigned Rn, unsigned Rd,
                                            unsigned rotate, unsigned imm8) = 0;
    virtual void ARMDataProcessingImmediateShift(unsigned opcode, bool S, unsigned Rn, unsigned Rd,
                                                 unsigned shiftImm, unsigned shiftType,
                                                 unsigned Rm) = 0;
    virtual void ARMDataProcessingRegisterShift(unsigned opcode, bool S, unsigned Rn, unsigned Rd,
                                                unsigned Rs, unsigned shiftType, unsigned Rm) = 0;
    virtual void ARMSwapWordSwapByte(bool B, unsigned Rn, unsigned Rd, unsigned Rm) = 0;
    // op = [22:20]: bit 0 load; bits 2:1 size (00 word, 01 doubleword, 10 byte, 11 halfword).
    virtual void ARMLoadStoreRegisterExclusive(unsigned op, unsigned Rn, unsigned Rd,
                                               unsigned Rm) = 0;
    // highNibble is the high offset nibble or Rs [11:8]; lowNibble the low nibble or Rm [3:0].
    virtual void ARMLoadStoreExtras(bool P, bool U, bool I, bool W, bool L, unsigned Rn,
                                    unsigned Rd, unsigned highNibble, unsigned sh,
                                    unsigned lowNibble) = 0;
    virtual void ARMMoveStatusRegisterToRegister(bool R, unsigned Rd) = 0;
    virtual void ARMMoveStatusRegisterFromImmediate(bool R, unsigned fieldMask, unsigned rotate,
                                                    unsigned imm8) = 0;
    virtual void ARMMoveStatusRegisterFromRegister(bool R, unsigned fieldMask, unsigned Rm) = 0;
    // kind [7:4]: 1 BX, 2 BXJ, 3 BLX.
    virtual void ARMBranchExchangeInstructionSet(unsigned kind, unsigned Rm) = 0;
    virtual void ARMBranchExchangeInstructionSetImmediate(bool H, unsigned imm24) = 0;
    // two: the unconditional LDC2/STC2 forms (Thumb-2: hw1[12]).
    virtual void ARMCoprocessorLoadStore(bool two, bool P, bool U, bool N, bool W, bool L,
                                         unsigned Rn, unsigned CRd, unsigned coproc,
                                         unsigned imm8) = 0;
    // Rn is the second core register [19:16].
    virtual void ARMCoprocessorDoubleRegisterTransfers(bool two, bool L, unsigned Rn, unsigned Rd,
                                                       unsigned coproc, unsigned opcode,
                                                       unsigned CRm) = 0;
    virtual void ARMCoprocessorDataProcessing(bool two, unsigned opcode1, unsigned CRn,
                                              unsigned CRd, unsigned coproc, unsigned opcode2,
                                              unsigned CRm) = 0;
    virtual void ARMCoprocessorRegisterTransfers(bool two, unsigned opcode1, bool L, unsigned CRn,
                                                 unsigned Rd, unsigned coproc, unsigned opcode2,
                                                 unsigned CRm) = 0;
    // Thumb-2: Rd hw2[11:8], Rm hw2[3:0].
    virtual void ARMCountLeadingZeros(unsigned Rd, unsigned Rm) = 0;
    virtual void ARMSoftwareBreakpoint(unsigned imm12, unsigned imm4) = 0;

    // Multiplies. ARM fields: Rd [19:16], Ra [15:12], Rs [11:8], Rm [3:0]; long forms RdHi
    // [19:16], RdLo [15:12]. Thumb-2 fields: Rd/RdHi hw2[11:8], Ra/RdLo hw2[15:12], Rs hw2[3:0],
    // Rm hw1[3:0]; S is false for every Thumb-2 encoding.
    virtual void ARM_MLA(bool S, unsigned Rd, unsigned Ra, unsigned Rs, unsigned Rm) = 0;
    virtual void ARM_MLS(unsigned Rd, unsigned Ra, unsigned Rs, unsigned Rm) = 0;
    virtual void ARM_MUL(bool S, unsigned Rd, unsigned Rs, unsigned Rm) = 0;
    virtual void ARM_SMULL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm) = 0;
    virtual void ARM_SMLAL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm) = 0;
    virtual void ARM_UMAAL(unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm) = 0;
    virtual void ARM_UMULL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm) = 0;
    virtual void ARM_UMLAL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm) = 0;
    // y [6] selects the half of Rs, x [5] the half of Rm (Thumb-2: y hw2[4], x hw2[5]).
    virtual void ARM_SMLAxy(unsigned Rd, unsigned Ra, unsigned Rs, bool y, bool x,
                            unsigned Rm) = 0;
    virtual void ARM_SMLAWx(unsigned Rd, unsigned Ra, unsigned Rs, bool y, unsigned Rm) = 0;
    virtual void ARM_SMULWx(unsigned Rd, unsigned Rs, bool y, unsigned Rm) = 0;
    virtual void ARM_SMLALxy(unsigned RdHi, unsigned RdLo, unsigned Rs, bool y, bool x,
                             unsigned Rm) = 0;
    virtual void ARM_SMULxy(unsigned Rd, unsigned Rs, bool y, bool x, unsigned Rm) = 0;
    // X [5] exchanges the halves (Thumb-2: hw2[4]).
    virtual void ARM_SMLAD(unsigned Rd, unsigned Ra, unsigned Rs, bool X, unsigned Rm) = 0;
    virtual void ARM_SMLALD(unsigned RdHi, unsigned RdLo, unsigned Rs, bool X, unsigned Rm) = 0;
    virtual void ARM_SMUAD(unsigned Rd, unsigned Rs, bool X, unsigned Rm) = 0;
    virtual void ARM_SMLSD(unsigned Rd, unsigned Ra, unsigned Rs, bool X, unsigned Rm) = 0;
    virtual void ARM_SMLSLD(unsigned RdHi, unsigned RdLo, unsigned Rs, bool X, unsigned Rm) = 0;
    virtual void ARM_SMUSD(unsigned Rd, unsigned Rs, bool X, unsigned Rm) = 0;
    // R [5] rounds (Thumb-2: hw2[4]).
    virtual void ARM_SMMUL(unsigned Rd, unsigned Rs, bool R, unsigned Rm) = 0;
    virtual void ARM_SMMLA(unsigned Rd, unsigned Ra, unsigned Rs, bool R, unsigned Rm) = 0;
    virtual void ARM_SMMLS(unsigned Rd, unsigned Ra, unsigned Rs, bool R, unsigned Rm) = 0;
    virtual void ARM_USAD8(unsigned Rd, unsigned Rs, unsigned Rm) = 0;
    virtual void ARM_USADA8(unsigned Rd, unsigned Ra, unsigned Rs, unsigned Rm) = 0;

    virtual void ARMUndefinedInstruction() = 0;
    virtual void ARMSoftwareInterrupt(unsigned imm24) = 0;
    virtual void ARMChangeProcessorState(unsigned imod, bool M, bool A, bool I, bool F,
                                         unsigned mode) = 0;
    virtual void ARMSetEndianness(bool E) = 0;
    // instruction: true for PLI (not [24]); registerForm [25]; offset is [11:0].
    virtual void ARMPreload(bool instruction, bool registerForm, bool U, unsigned Rn,
                            unsigned offset) = 0;
    virtual void ARMSaveReturnState(bool P, bool U, bool W, unsigned mode) = 0;
    virtual void ARMReturnFromException(bool P, bool U, bool W, unsigned Rn) = 0;
    virtual void ARMHalfwordPack(unsigned Rn, unsigned Rd, unsigned shiftImm, bool tb,
                                 unsigned Rm) = 0;
    virtual void ARMWordSaturate(bool U, unsigned satImm, unsigned Rd, unsigned shiftImm, bool sh,
                                 unsigned Rm) = 0;
    virtual void ARMParallelHalfwordSaturate(bool U, unsigned satImm, unsigned Rd,
                                             unsigned Rm) = 0;
    // Thumb-2: Rn hw1[3:0], Rd hw2[11:8], Rm hw2[3:0].
    virtual void ARMSelectBytes(unsigned Rn, unsigned Rd, unsigned Rm) = 0;
    // (b22, b7): false/false REV, false/true REV16, true/true REVSH.
    virtual void ARMReverseByteOrder(bool b22, unsigned Rd, bool b7, unsigned Rm) = 0;
    // Rn 15 means BFC.
    virtual void ARMBitFieldClearInsert(unsigned msb, unsigned Rd, unsigned lsb, unsigned Rn) = 0;
    virtual void ARMBitFieldExtract(bool U, unsigned widthm1, unsigned Rd, unsigned lsb,
                                    unsigned Rn) = 0;
    // top: MOVT; imm16 = [19:16]:[11:0].
    virtual void ARMMov16BitImmediate(bool top, unsigned Rd, unsigned imm16) = 0;
    // Thumb-2: Rd hw2[11:8], Rm hw1[3:0].
    virtual void ARMReverseBitOrder(unsigned Rd, unsigned Rm) = 0;

    // ---- 16-bit Thumb encodings -------------------------------------------------------------
    // op 0 LSL, 1 LSR, 2 ASR; imm5 raw (0 is not turned into 32).
    virtual void ThumbShiftByImmediate(unsigned op, unsigned imm5, unsigned Rm, unsigned Rd) = 0;
    virtual void ThumbAddSubtractRegister(bool add, unsigned Rm, unsigned Rn, unsigned Rd) = 0;
    virtual void ThumbAddSubtractImmediate(bool add, unsigned imm3, unsigned Rn, unsigned Rd) = 0;
    // op 0 MOV, 1 CMP, 2 ADD, 3 SUB.
    virtual void ThumbAddSubtractCompareMoveImmediate(unsigned op, unsigned Rd,
                                                      unsigned imm8) = 0;
    virtual void ThumbDataProcessingRegister(unsigned op, unsigned Rm, unsigned Rd) = 0;
    // op 0 ADD, 1 CMP, 2 MOV; Rd = [7]:[2:0], Rm [6:3].
    virtual void ThumbSpecialDataProcessingRegister(unsigned op, unsigned Rm, unsigned Rd) = 0;
    virtual void ThumbBranchExchangeInstructionSet(bool link, unsigned Rm) = 0;
    virtual void ThumbLoadFromLiteralPool(unsigned Rd, unsigned imm8) = 0;
    virtual void ThumbLoadStoreRegisterOffset(unsigned op, unsigned Rm, unsigned Rn,
                                              unsigned Rd) = 0;
    virtual void ThumbLoadStoreWordByteImmediateOffset(bool B, bool L, unsigned imm5, unsigned Rn,
                                                       unsigned Rd) = 0;
    virtual void ThumbLoadStoreHalfWordImmediateOffset(bool L, unsigned imm5, unsigned Rn,
                                                       unsigned Rd) = 0;
    virtual void ThumbLoadStoreToFromStack(bool L, unsigned Rd, unsigned imm8) = 0;
    // PC: true for the PC-relative form (not [11]).
    virtual void ThumbAddToSPorPC(bool PC, unsigned Rd, unsigned imm8) = 0;
    virtual void ThumbAdjustStackPointer(bool add, unsigned imm7) = 0;
    // op 0 SXTH, 1 SXTB, 2 UXTH, 3 UXTB.
    virtual void ThumbSignZeroExtend(unsigned op, unsigned Rm, unsigned Rd) = 0;
    // op 0 REV, 1 REV16, 3 REVSH (Thumb-2: Rm hw1[3:0], Rd hw2[11:8]).
    virtual void ThumbReverseBytes(unsigned op, unsigned Rm, unsigned Rd) = 0;
    // L: POP; R: LR on push, PC on pop.
    virtual void ThumbPushPopRegisterList(bool L, bool R, unsigned registerList) = 0;
    virtual void ThumbSoftwareBreakpoint(unsigned imm8) = 0;
    virtual void ThumbSetEndianness(bool E) = 0;
    // im: disable.
    virtual void ThumbChangeProcessorState(bool im, bool A, bool I, bool F) = 0;
    // nonzero: CBNZ; offset in bytes: i:imm5:0.
    virtual void ThumbCompareWithZeroAndBranch(bool nonzero, unsigned offset, unsigned Rn) = 0;
    virtual void ThumbIfThen(unsigned firstCondition, unsigned mask) = 0;
    virtual void ThumbNoOperation() = 0;
    virtual void ThumbSendEvent() = 0;
    virtual void ThumbWaitForEvent() = 0;
    virtual void ThumbWaitForInterrupt() = 0;
    virtual void ThumbYield() = 0;
    virtual void ThumbLoadStoreMultiple(bool L, unsigned Rn, unsigned registerList) = 0;
    // imm8 unshifted.
    virtual void ThumbConditionalBranch(unsigned condition, unsigned imm8) = 0;
    virtual void ThumbSoftwareInterrupt(unsigned imm8) = 0;
    // imm11 unshifted.
    virtual void ThumbUnconditionalBranch(unsigned imm11) = 0;
    virtual void ThumbBLXsuffix(unsigned imm11) = 0;
    virtual void ThumbBLBLXprefix(unsigned imm11) = 0;
    virtual void ThumbBLsuffix(unsigned imm11) = 0;
    virtual void ThumbUndefinedInstruction() = 0;

    // ---- 32-bit Thumb-2 encodings -----------------------------------------------------------
    // imm12 is i:imm3:imm8 = hw1[10]:hw2[14:12]:hw2[7:0], not expanded (see ThumbExpandImmWithC);
    // imm5 is imm3:imm2 = hw2[14:12]:hw2[7:6].
    virtual void Thumb2DataProcessingModified12BitImmediate(unsigned op, bool S, unsigned Rn,
                                                            unsigned Rd, unsigned imm12) = 0;
    // sub: hw1[7] (SUBW).
    virtual void Thumb2AddSubtractPlain12BitImmediate(bool sub, unsigned op, unsigned Rn,
                                                      unsigned Rd, unsigned imm12) = 0;
    // top: hw1[7] (MOVT); imm16 = hw1[3:0]:imm12.
    virtual void Thumb2DataProcessingPlain16BitImmediate(bool top, unsigned op, unsigned Rd,
                                                         unsigned imm16) = 0;
    // op hw1[7:5]: 0 SSAT, 1 SSAT/SSAT16, 2 SBFX, 3 BFI/BFC, 4 USAT, 5 USAT/USAT16, 6 UBFX;
    // field hw2[4:0] is sat_imm, widthm1 or msb.
    virtual void Thumb2BitFieldExtractSaturationWithShift(unsigned op, unsigned Rn, unsigned Rd,
                                                          unsigned imm5, unsigned field) = 0;
    // op hw1[8:5], all 16 values (6 is PKH).
    virtual void Thumb2DataProcessingWithConstantShift(unsigned op, bool S, unsigned Rn,
                                                       unsigned Rd, unsigned imm5, unsigned type,
                                                       unsigned Rm) = 0;
    // op2 hw2[6:4].
    virtual void Thumb2RegisterControlledShift(unsigned type, bool S, unsigned Rn, unsigned Rd,
                                               unsigned op2, unsigned Rm) = 0;
    virtual void Thumb2Divide(bool isUnsigned, unsigned Rn, unsigned Rd, unsigned Rm) = 0;
    // Single loads and stores: S hw1[8] (signed), size hw1[6:5], L hw1[4], Rn hw1[3:0],
    // Rt hw2[15:12]. Format1 PC-relative literal (U hw1[7]), 2 positive imm12, 3 negative imm8,
    // 4 unprivileged imm8, 5 post-indexed, 6 pre-indexed with write-back (U hw2[9]),
    // 7 register offset (shift hw2[5:4], Rm hw2[3:0]).
    virtual void Thumb2LoadStoreFormat1(bool S, bool U, unsigned size, bool L, unsigned Rt,
                                        unsigned imm12) = 0;
    virtual void Thumb2LoadStoreFormat2(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt,
                                        unsigned imm12) = 0;
    virtual void Thumb2LoadStoreFormat3(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt,
                                        unsigned imm8) = 0;
    virtual void Thumb2LoadStoreFormat4(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt,
                                        unsigned imm8) = 0;
    virtual void Thumb2LoadStoreFormat5(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt,
                                        bool U, unsigned imm8) = 0;
    virtual void Thumb2LoadStoreFormat6(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt,
                                        bool U, unsigned imm8) = 0;
    virtual void Thumb2LoadStoreFormat7(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt,
                                        unsigned shift, unsigned Rm) = 0;
    // PLI: hw1[8]. The formats match the load/store formats of the same number.
    virtual void Thumb2PreloadFormat1(bool PLI, bool U, unsigned imm12) = 0;
    virtual void Thumb2PreloadFormat2(bool PLI, unsigned Rn, unsigned imm12) = 0;
    virtual void Thumb2PreloadFormat3(bool PLI, unsigned Rn, unsigned imm8) = 0;
    virtual void Thumb2PreloadFormat7(bool PLI, unsigned Rn, unsigned shift, unsigned Rm) = 0;
    virtual void Thumb2LoadStoreDouble(bool P, bool U, bool W, bool L, unsigned Rn, unsigned Rt,
                                       unsigned Rt2, unsigned imm8) = 0;
    virtual void Thumb2LoadStoreExclusive(bool L, unsigned Rn, unsigned Rt, unsigned Rd,
                                          unsigned imm8) = 0;
    // op hw2[7:4]; RdOrRm hw2[3:0].
    virtual void Thumb2LoadStoreExclusiveByteHalfwordDoublewordTableBranch(
        bool L, unsigned Rn, unsigned Rt, unsigned Rt2, unsigned op, unsigned RdOrRm) = 0;
    // list is hw2[12:0]; PC hw2[15], LR hw2[14].
    virtual void Thumb2LoadStoreMultiple(bool DB, bool IA, bool W, bool L, unsigned Rn, bool PC,
                                         bool LR, unsigned registerList) = 0;
    // ia: hw1[8] (1 for the increment-after forms).
    virtual void Thumb2ReturnFromException(bool ia, bool W, unsigned Rn) = 0;
    virtual void Thumb2SaveReturnState(bool ia, bool W, unsigned Rn, unsigned mode) = 0;
    // Signed byte offsets relative to the instruction's PC value; for BLX bits 1:0 are cleared.
    virtual void Thumb2Branch(int offset) = 0;
    virtual void Thumb2BranchWithLink(int offset) = 0;
    virtual void Thumb2BranchWithLinkAndExchange(int offset) = 0;
    virtual void Thumb2BranchConditional(unsigned condition, int offset) = 0;
    // value = hw2[3:0] * 4096 + hw2[11:4] * 16 + hw1[3:0].
    virtual void Thumb2SecureMonitorInterrupt(unsigned value) = 0;
    virtual void Thumb2MoveToStatusFromRegister(bool R, unsigned Rn, unsigned mask,
                                                unsigned SYSm) = 0;
    virtual void Thumb2ChangeProcessorState(unsigned imod, bool M, bool A, bool I, bool F,
                                            unsigned mode) = 0;
    virtual void Thumb2BranchChangeToJava(unsigned Rm) = 0;
    virtual void Thumb2ExceptionReturn(unsigned Rn, unsigned imm8) = 0;
    virtual void Thumb2MoveToRegisterFromStatus(bool R, unsigned Rd, unsigned SYSm) = 0;
    virtual void Thumb2UndefinedInstruction() = 0;

    // ---- Shared by ARM and Thumb-2 ----------------------------------------------------------
    // ARM Rn [19:16], Rd [15:12], Rm [3:0]; Thumb-2 Rn hw1[3:0], Rd hw2[11:8], Rm hw2[3:0].
    virtual void QAddSub(QAddSubOperation operation, unsigned Rn, unsigned Rd, unsigned Rm) = 0;
    virtual void parallelAddSub(SIMDAddSubGroup group, SIMDAddSubOperation operation, unsigned Rd,
                                unsigned Rm, unsigned Rn) = 0;
    // rotate: [11:10] (Thumb-2 hw2[5:4]), in units of 8 bits.
    virtual void signZeroExtend(signZeroExtendOperation operation, unsigned Rn, unsigned Rd,
                                unsigned rotate, unsigned Rm) = 0;
    virtual void ARMThumb2NoOperation() = 0;
    virtual void ARMThumb2SendEvent() = 0;
    virtual void ARMThumb2WaitForEvent() = 0;
    virtual void ARMThumb2WaitForInterrupt() = 0;
    virtual void ARMThumb2Yield() = 0;
    virtual void ARMThumb2Debug(unsigned option) = 0;
    virtual void ARMThumb2ClearExclusive() = 0;
    virtual void ARMThumb2DataSynchronizationBarrier(unsigned option) = 0;
    virtual void ARMThumb2DataMemoryBarrier(unsigned option) = 0;
    virtual void ARMThumb2InstructionSynchronizationBarrier(unsigned option) = 0;
    // The 24-bit body is passed undecoded: ARM [23:0]; Thumb-2 hw1[7:0] * 65536 + hw2.
    // U: ARM [24], Thumb-2 hw1[12].
    virtual void AdvancedSIMDDataProcessing(bool U, unsigned body) = 0;
    virtual void AdvancedSIMDElementOrStructureLoadStore(unsigned body) = 0;

    // ---- Questions to the consumer ----------------------------------------------------------
    // Whether an instruction under this condition (0 EQ .. 13 LE, 14 AL, 15 NV) executes; the
    // disassembler answers true, the simulators evaluate the flags.
    virtual bool conditionPassed(unsigned condition) = 0;
    // The condition of the next Thumb instruction (the consumer keeps the IT state); 14 outside
    // an IT block.
    virtual unsigned getConditionFromIT() = 0;

    // State readable by consumers.
    bool m_thumb32Pending;              // first halfword of a 32-bit Thumb instruction (or a
                                        // v4T/v5TE/v6 BL/BLX prefix) seen, second expected
    std::uint32_t m_thumb32FirstHalfword; // as passed; only the low 16 bits are used
    ARM::ARMInstructionSetArchitecture m_architecture; // fixed at construction
    ARM::ARMCoreType m_coreType;        // fixed at construction; for consumers, unused here
    std::uint32_t m_condition;          // condition of the instruction being decoded, 0..15

protected:
    // Not for deletion through the base.
    ~ARMInstructionSetDecoder() = default;
    ARMInstructionSetDecoder(const ARMInstructionSetDecoder &) = default;
    ARMInstructionSetDecoder &operator=(const ARMInstructionSetDecoder &) = default;
};
