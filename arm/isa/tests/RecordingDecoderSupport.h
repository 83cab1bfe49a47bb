// A decoder consumer that records every callback as text, "Name(arg, arg, ...)", with booleans
// as 0/1, for checking the decoder's classification and field cutting.
#pragma once

#include "arm/isa/ARMInstructionSetDecoder.h"

#include <string>
#include <vector>

class RecordingDecoder : public ARMInstructionSetDecoder
{
public:
    explicit RecordingDecoder(ARM::ARMInstructionSetArchitecture architecture,
                              ARM::ARMCoreType coreType = ARM::unknownCoreType)
        : ARMInstructionSetDecoder(architecture, coreType)
    {
    }

    // Every callback and question, in call order.
    std::vector<std::string> calls;
    // Answers to the questions.
    bool passCondition = true;
    unsigned itCondition = 14;

    // The calls of one decode, then cleared.
    std::vector<std::string> takeCalls();
    // The only encoding callback of the last decode (questions left out), or "" when none.
    std::string decodeARM(unsigned opcode);
    std::string decodeThumb(unsigned halfword);
    std::string decodeThumb(unsigned hw1, unsigned hw2);

    bool conditionPassed(unsigned condition) override;
    unsigned getConditionFromIT() override;

    void ARMLoadStoreImmediateOffset(bool P, bool U, bool B, bool W, bool L, unsigned Rn, unsigned Rd, unsigned imm12) override { record("ARMLoadStoreImmediateOffset", P, U, B, W, L, Rn, Rd, imm12); }
    void ARMLoadStoreRegisterOffset(bool P, bool U, bool B, bool W, bool L, unsigned Rn, unsigned Rd, unsigned shiftImm, unsigned shiftType, unsigned Rm) override { record("ARMLoadStoreRegisterOffset", P, U, B, W, L, Rn, Rd, shiftImm, shiftType, Rm); }
    void ARMBranchAndBranchWithLink(bool L, unsigned imm24) override { record("ARMBranchAndBranchWithLink", L, imm24); }
    void ARMLoadStoreMultipleInstruction(bool P, bool U, bool S, bool W, bool L, unsigned Rn, unsigned registerList) override { record("ARMLoadStoreMultipleInstruction", P, U, S, W, L, Rn, registerList); }
    void ARMDataProcessingImmediate(unsigned opcode, bool S, unsigned Rn, unsigned Rd, unsigned rotate, unsigned imm8) override { record("ARMDataProcessingImmediate", opcode, S, Rn, Rd, rotate, imm8); }
    void ARMDataProcessingImmediateShift(unsigned opcode, bool S, unsigned Rn, unsigned Rd, unsigned shiftImm, unsigned shiftType, unsigned Rm) override { record("ARMDataProcessingImmediateShift", opcode, S, Rn, Rd, shiftImm, shiftType, Rm); }
    void ARMDataProcessingRegisterShift(unsigned opcode, bool S, unsigned Rn, unsigned Rd, unsigned Rs, unsigned shiftType, unsigned Rm) override { record("ARMDataProcessingRegisterShift", opcode, S, Rn, Rd, Rs, shiftType, Rm); }
    void ARMSwapWordSwapByte(bool B, unsigned Rn, unsigned Rd, unsigned Rm) override { record("ARMSwapWordSwapByte", B, Rn, Rd, Rm); }
    void ARMLoadStoreRegisterExclusive(unsigned op, unsigned Rn, unsigned Rd, unsigned Rm) override { record("ARMLoadStoreRegisterExclusive", op, Rn, Rd, Rm); }
    void ARMLoadStoreExtras(bool P, bool U, bool I, bool W, bool L, unsigned Rn, unsigned Rd, unsigned highNibble, unsigned sh, unsigned lowNibble) override { record("ARMLoadStoreExtras", P, U, I, W, L, Rn, Rd, highNibble, sh, lowNibble); }
    void ARMMoveStatusRegisterToRegister(bool R, unsigned Rd) override { record("ARMMoveStatusRegisterToRegister", R, Rd); }
    void ARMMoveStatusRegisterFromImmediate(bool R, unsigned fieldMask, unsigned rotate, unsigned imm8) override { record("ARMMoveStatusRegisterFromImmediate", R, fieldMask, rotate, imm8); }
    void ARMMoveStatusRegisterFromRegister(bool R, unsigned fieldMask, unsigned Rm) override { record("ARMMoveStatusRegisterFromRegister", R, fieldMask, Rm); }
    void ARMBranchExchangeInstructionSet(unsigned kind, unsigned Rm) override { record("ARMBranchExchangeInstructionSet", kind, Rm); }
    void ARMBranchExchangeInstructionSetImmediate(bool H, unsigned imm24) override { record("ARMBranchExchangeInstructionSetImmediate", H, imm24); }
    void ARMCoprocessorLoadStore(bool two, bool P, bool U, bool N, bool W, bool L, unsigned Rn, unsigned CRd, unsigned coproc, unsigned imm8) override { record("ARMCoprocessorLoadStore", two, P, U, N, W, L, Rn, CRd, coproc, imm8); }
    void ARMCoprocessorDoubleRegisterTransfers(bool two, bool L, unsigned Rn, unsigned Rd, unsigned coproc, unsigned opcode, unsigned CRm) override { record("ARMCoprocessorDoubleRegisterTransfers", two, L, Rn, Rd, coproc, opcode, CRm); }
    void ARMCoprocessorDataProcessing(bool two, unsigned opcode1, unsigned CRn, unsigned CRd, unsigned coproc, unsigned opcode2, unsigned CRm) override { record("ARMCoprocessorDataProcessing", two, opcode1, CRn, CRd, coproc, opcode2, CRm); }
    void ARMCoprocessorRegisterTransfers(bool two, unsigned opcode1, bool L, unsigned CRn, unsigned Rd, unsigned coproc, unsigned opcode2, unsigned CRm) override { record("ARMCoprocessorRegisterTransfers", two, opcode1, L, CRn, Rd, coproc, opcode2, CRm); }
    void ARMCountLeadingZeros(unsigned Rd, unsigned Rm) override { record("ARMCountLeadingZeros", Rd, Rm); }
    void ARMSoftwareBreakpoint(unsigned imm12, unsigned imm4) override { record("ARMSoftwareBreakpoint", imm12, imm4); }
    void ARM_MLA(bool S, unsigned Rd, unsigned Ra, unsigned Rs, unsigned Rm) override { record("ARM_MLA", S, Rd, Ra, Rs, Rm); }
    void ARM_MLS(unsigned Rd, unsigned Ra, unsigned Rs, unsigned Rm) override { record("ARM_MLS", Rd, Ra, Rs, Rm); }
    void ARM_MUL(bool S, unsigned Rd, unsigned Rs, unsigned Rm) override { record("ARM_MUL", S, Rd, Rs, Rm); }
    void ARM_SMULL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm) override { record("ARM_SMULL", S, RdHi, RdLo, Rs, Rm); }
    void ARM_SMLAL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm) override { record("ARM_SMLAL", S, RdHi, RdLo, Rs, Rm); }
    void ARM_UMAAL(unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm) override { record("ARM_UMAAL", RdHi, RdLo, Rs, Rm); }
    void ARM_UMULL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm) override { record("ARM_UMULL", S, RdHi, RdLo, Rs, Rm); }
    void ARM_UMLAL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm) override { record("ARM_UMLAL", S, RdHi, RdLo, Rs, Rm); }
    void ARM_SMLAxy(unsigned Rd, unsigned Ra, unsigned Rs, bool y, bool x, unsigned Rm) override { record("ARM_SMLAxy", Rd, Ra, Rs, y, x, Rm); }
    void ARM_SMLAWx(unsigned Rd, unsigned Ra, unsigned Rs, bool y, unsigned Rm) override { record("ARM_SMLAWx", Rd, Ra, Rs, y, Rm); }
    void ARM_SMULWx(unsigned Rd, unsigned Rs, bool y, unsigned Rm) override { record("ARM_SMULWx", Rd, Rs, y, Rm); }
    void ARM_SMLALxy(unsigned RdHi, unsigned RdLo, unsigned Rs, bool y, bool x, unsigned Rm) override { record("ARM_SMLALxy", RdHi, RdLo, Rs, y, x, Rm); }
    void ARM_SMULxy(unsigned Rd, unsigned Rs, bool y, bool x, unsigned Rm) override { record("ARM_SMULxy", Rd, Rs, y, x, Rm); }
    void ARM_SMLAD(unsigned Rd, unsigned Ra, unsigned Rs, bool X, unsigned Rm) override { record("ARM_SMLAD", Rd, Ra, Rs, X, Rm); }
    void ARM_SMLALD(unsigned RdHi, unsigned RdLo, unsigned Rs, bool X, unsigned Rm) override { record("ARM_SMLALD", RdHi, RdLo, Rs, X, Rm); }
    void ARM_SMUAD(unsigned Rd, unsigned Rs, bool X, unsigned Rm) override { record("ARM_SMUAD", Rd, Rs, X, Rm); }
    void ARM_SMLSD(unsigned Rd, unsigned Ra, unsigned Rs, bool X, unsigned Rm) override { record("ARM_SMLSD", Rd, Ra, Rs, X, Rm); }
    void ARM_SMLSLD(unsigned RdHi, unsigned RdLo, unsigned Rs, bool X, unsigned Rm) override { record("ARM_SMLSLD", RdHi, RdLo, Rs, X, Rm); }
    void ARM_SMUSD(unsigned Rd, unsigned Rs, bool X, unsigned Rm) override { record("ARM_SMUSD", Rd, Rs, X, Rm); }
    void ARM_SMMUL(unsigned Rd, unsigned Rs, bool R, unsigned Rm) override { record("ARM_SMMUL", Rd, Rs, R, Rm); }
    void ARM_SMMLA(unsigned Rd, unsigned Ra, unsigned Rs, bool R, unsigned Rm) override { record("ARM_SMMLA", Rd, Ra, Rs, R, Rm); }
    void ARM_SMMLS(unsigned Rd, unsigned Ra, unsigned Rs, bool R, unsigned Rm) override { record("ARM_SMMLS", Rd, Ra, Rs, R, Rm); }
    void ARM_USAD8(unsigned Rd, unsigned Rs, unsigned Rm) override { record("ARM_USAD8", Rd, Rs, Rm); }
    void ARM_USADA8(unsigned Rd, unsigned Ra, unsigned Rs, unsigned Rm) override { record("ARM_USADA8", Rd, Ra, Rs, Rm); }
    void ARMUndefinedInstruction() override { record("ARMUndefinedInstruction"); }
    void ARMSoftwareInterrupt(unsigned imm24) override { record("ARMSoftwareInterrupt", imm24); }
    void ARMChangeProcessorState(unsigned imod, bool M, bool A, bool I, bool F, unsigned mode) override { record("ARMChangeProcessorState", imod, M, A, I, F, mode); }
    void ARMSetEndianness(bool E) override { record("ARMSetEndianness", E); }
    void ARMPreload(bool instruction, bool registerForm, bool U, unsigned Rn, unsigned offset) override { record("ARMPreload", instruction, registerForm, U, Rn, offset); }
    void ARMSaveReturnState(bool P, bool U, bool W, unsigned mode) override { record("ARMSaveReturnState", P, U, W, mode); }
    void ARMReturnFromException(bool P, bool U, bool W, unsigned Rn) override { record("ARMReturnFromException", P, U, W, Rn); }
    void ARMHalfwordPack(unsigned Rn, unsigned Rd, unsigned shiftImm, bool tb, unsigned Rm) override { record("ARMHalfwordPack", Rn, Rd, shiftImm, tb, Rm); }
    void ARMWordSaturate(bool U, unsigned satImm, unsigned Rd, unsigned shiftImm, bool sh, unsigned Rm) override { record("ARMWordSaturate", U, satImm, Rd, shiftImm, sh, Rm); }
    void ARMParallelHalfwordSaturate(bool U, unsigned satImm, unsigned Rd, unsigned Rm) override { record("ARMParallelHalfwordSaturate", U, satImm, Rd, Rm); }
    void ARMSelectBytes(unsigned Rn, unsigned Rd, unsigned Rm) override { record("ARMSelectBytes", Rn, Rd, Rm); }
    void ARMReverseByteOrder(bool b22, unsigned Rd, bool b7, unsigned Rm) override { record("ARMReverseByteOrder", b22, Rd, b7, Rm); }
    void ARMBitFieldClearInsert(unsigned msb, unsigned Rd, unsigned lsb, unsigned Rn) override { record("ARMBitFieldClearInsert", msb, Rd, lsb, Rn); }
    void ARMBitFieldExtract(bool U, unsigned widthm1, unsigned Rd, unsigned lsb, unsigned Rn) override { record("ARMBitFieldExtract", U, widthm1, Rd, lsb, Rn); }
    void ARMMov16BitImmediate(bool top, unsigned Rd, unsigned imm16) override { record("ARMMov16BitImmediate", top, Rd, imm16); }
    void ARMReverseBitOrder(unsigned Rd, unsigned Rm) override { record("ARMReverseBitOrder", Rd, Rm); }
    void ThumbShiftByImmediate(unsigned op, unsigned imm5, unsigned Rm, unsigned Rd) override { record("ThumbShiftByImmediate", op, imm5, Rm, Rd); }
    void ThumbAddSubtractRegister(bool add, unsigned Rm, unsigned Rn, unsigned Rd) override { record("ThumbAddSubtractRegister", add, Rm, Rn, Rd); }
    void ThumbAddSubtractImmediate(bool add, unsigned imm3, unsigned Rn, unsigned Rd) override { record("ThumbAddSubtractImmediate", add, imm3, Rn, Rd); }
    void ThumbAddSubtractCompareMoveImmediate(unsigned op, unsigned Rd, unsigned imm8) override { record("ThumbAddSubtractCompareMoveImmediate", op, Rd, imm8); }
    void ThumbDataProcessingRegister(unsigned op, unsigned Rm, unsigned Rd) override { record("ThumbDataProcessingRegister", op, Rm, Rd); }
    void ThumbSpecialDataProcessingRegister(unsigned op, unsigned Rm, unsigned Rd) override { record("ThumbSpecialDataProcessingRegister", op, Rm, Rd); }
    void ThumbBranchExchangeInstructionSet(bool link, unsigned Rm) override { record("ThumbBranchExchangeInstructionSet", link, Rm); }
    void ThumbLoadFromLiteralPool(unsigned Rd, unsigned imm8) override { record("ThumbLoadFromLiteralPool", Rd, imm8); }
    void ThumbLoadStoreRegisterOffset(unsigned op, unsigned Rm, unsigned Rn, unsigned Rd) override { record("ThumbLoadStoreRegisterOffset", op, Rm, Rn, Rd); }
    void ThumbLoadStoreWordByteImmediateOffset(bool B, bool L, unsigned imm5, unsigned Rn, unsigned Rd) override { record("ThumbLoadStoreWordByteImmediateOffset", B, L, imm5, Rn, Rd); }
    void ThumbLoadStoreHalfWordImmediateOffset(bool L, unsigned imm5, unsigned Rn, unsigned Rd) override { record("ThumbLoadStoreHalfWordImmediateOffset", L, imm5, Rn, Rd); }
    void ThumbLoadStoreToFromStack(bool L, unsigned Rd, unsigned imm8) override { record("ThumbLoadStoreToFromStack", L, Rd, imm8); }
    void ThumbAddToSPorPC(bool PC, unsigned Rd, unsigned imm8) override { record("ThumbAddToSPorPC", PC, Rd, imm8); }
    void ThumbAdjustStackPointer(bool add, unsigned imm7) override { record("ThumbAdjustStackPointer", add, imm7); }
    void ThumbSignZeroExtend(unsigned op, unsigned Rm, unsigned Rd) override { record("ThumbSignZeroExtend", op, Rm, Rd); }
    void ThumbReverseBytes(unsigned op, unsigned Rm, unsigned Rd) override { record("ThumbReverseBytes", op, Rm, Rd); }
    void ThumbPushPopRegisterList(bool L, bool R, unsigned registerList) override { record("ThumbPushPopRegisterList", L, R, registerList); }
    void ThumbSoftwareBreakpoint(unsigned imm8) override { record("ThumbSoftwareBreakpoint", imm8); }
    void ThumbSetEndianness(bool E) override { record("ThumbSetEndianness", E); }
    void ThumbChangeProcessorState(bool im, bool A, bool I, bool F) override { record("ThumbChangeProcessorState", im, A, I, F); }
    void ThumbCompareWithZeroAndBranch(bool nonzero, unsigned offset, unsigned Rn) override { record("ThumbCompareWithZeroAndBranch", nonzero, offset, Rn); }
    void ThumbIfThen(unsigned firstCondition, unsigned mask) override { record("ThumbIfThen", firstCondition, mask); }
    void ThumbNoOperation() override { record("ThumbNoOperation"); }
    void ThumbSendEvent() override { record("ThumbSendEvent"); }
    void ThumbWaitForEvent() override { record("ThumbWaitForEvent"); }
    void ThumbWaitForInterrupt() override { record("ThumbWaitForInterrupt"); }
    void ThumbYield() override { record("ThumbYield"); }
    void ThumbLoadStoreMultiple(bool L, unsigned Rn, unsigned registerList) override { record("ThumbLoadStoreMultiple", L, Rn, registerList); }
    void ThumbConditionalBranch(unsigned condition, unsigned imm8) override { record("ThumbConditionalBranch", condition, imm8); }
    void ThumbSoftwareInterrupt(unsigned imm8) override { record("ThumbSoftwareInterrupt", imm8); }
    void ThumbUnconditionalBranch(unsigned imm11) override { record("ThumbUnconditionalBranch", imm11); }
    void ThumbBLXsuffix(unsigned imm11) override { record("ThumbBLXsuffix", imm11); }
    void ThumbBLBLXprefix(unsigned imm11) override { record("ThumbBLBLXprefix", imm11); }
    void ThumbBLsuffix(unsigned imm11) override { record("ThumbBLsuffix", imm11); }
    void ThumbUndefinedInstruction() override { record("ThumbUndefinedInstruction"); }
    void Thumb2DataProcessingModified12BitImmediate(unsigned op, bool S, unsigned Rn, unsigned Rd, unsigned imm12) override { record("Thumb2DataProcessingModified12BitImmediate", op, S, Rn, Rd, imm12); }
    void Thumb2AddSubtractPlain12BitImmediate(bool sub, unsigned op, unsigned Rn, unsigned Rd, unsigned imm12) override { record("Thumb2AddSubtractPlain12BitImmediate", sub, op, Rn, Rd, imm12); }
    void Thumb2DataProcessingPlain16BitImmediate(bool top, unsigned op, unsigned Rd, unsigned imm16) override { record("Thumb2DataProcessingPlain16BitImmediate", top, op, Rd, imm16); }
    void Thumb2BitFieldExtractSaturationWithShift(unsigned op, unsigned Rn, unsigned Rd, unsigned imm5, unsigned field) override { record("Thumb2BitFieldExtractSaturationWithShift", op, Rn, Rd, imm5, field); }
    void Thumb2DataProcessingWithConstantShift(unsigned op, bool S, unsigned Rn, unsigned Rd, unsigned imm5, unsigned type, unsigned Rm) override { record("Thumb2DataProcessingWithConstantShift", op, S, Rn, Rd, imm5, type, Rm); }
    void Thumb2RegisterControlledShift(unsigned type, bool S, unsigned Rn, unsigned Rd, unsigned op2, unsigned Rm) override { record("Thumb2RegisterControlledShift", type, S, Rn, Rd, op2, Rm); }
    void Thumb2Divide(bool isUnsigned, unsigned Rn, unsigned Rd, unsigned Rm) override { record("Thumb2Divide", isUnsigned, Rn, Rd, Rm); }
    void Thumb2LoadStoreFormat1(bool S, bool U, unsigned size, bool L, unsigned Rt, unsigned imm12) override { record("Thumb2LoadStoreFormat1", S, U, size, L, Rt, imm12); }
    void Thumb2LoadStoreFormat2(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, unsigned imm12) override { record("Thumb2LoadStoreFormat2", S, size, L, Rn, Rt, imm12); }
    void Thumb2LoadStoreFormat3(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, unsigned imm8) override { record("Thumb2LoadStoreFormat3", S, size, L, Rn, Rt, imm8); }
    void Thumb2LoadStoreFormat4(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, unsigned imm8) override { record("Thumb2LoadStoreFormat4", S, size, L, Rn, Rt, imm8); }
    void Thumb2LoadStoreFormat5(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, bool U, unsigned imm8) override { record("Thumb2LoadStoreFormat5", S, size, L, Rn, Rt, U, imm8); }
    void Thumb2LoadStoreFormat6(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, bool U, unsigned imm8) override { record("Thumb2LoadStoreFormat6", S, size, L, Rn, Rt, U, imm8); }
    void Thumb2LoadStoreFormat7(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, unsigned shift, unsigned Rm) override { record("Thumb2LoadStoreFormat7", S, size, L, Rn, Rt, shift, Rm); }
    void Thumb2PreloadFormat1(bool PLI, bool U, unsigned imm12) override { record("Thumb2PreloadFormat1", PLI, U, imm12); }
    void Thumb2PreloadFormat2(bool PLI, unsigned Rn, unsigned imm12) override { record("Thumb2PreloadFormat2", PLI, Rn, imm12); }
    void Thumb2PreloadFormat3(bool PLI, unsigned Rn, unsigned imm8) override { record("Thumb2PreloadFormat3", PLI, Rn, imm8); }
    void Thumb2PreloadFormat7(bool PLI, unsigned Rn, unsigned shift, unsigned Rm) override { record("Thumb2PreloadFormat7", PLI, Rn, shift, Rm); }
    void Thumb2LoadStoreDouble(bool P, bool U, bool W, bool L, unsigned Rn, unsigned Rt, unsigned Rt2, unsigned imm8) override { record("Thumb2LoadStoreDouble", P, U, W, L, Rn, Rt, Rt2, imm8); }
    void Thumb2LoadStoreExclusive(bool L, unsigned Rn, unsigned Rt, unsigned Rd, unsigned imm8) override { record("Thumb2LoadStoreExclusive", L, Rn, Rt, Rd, imm8); }
    void Thumb2LoadStoreExclusiveByteHalfwordDoublewordTableBranch(bool L, unsigned Rn, unsigned Rt, unsigned Rt2, unsigned op, unsigned RdOrRm) override { record("Thumb2LoadStoreExclusiveByteHalfwordDoublewordTableBranch", L, Rn, Rt, Rt2, op, RdOrRm); }
    void Thumb2LoadStoreMultiple(bool DB, bool IA, bool W, bool L, unsigned Rn, bool PC, bool LR, unsigned registerList) override { record("Thumb2LoadStoreMultiple", DB, IA, W, L, Rn, PC, LR, registerList); }
    void Thumb2ReturnFromException(bool ia, bool W, unsigned Rn) override { record("Thumb2ReturnFromException", ia, W, Rn); }
    void Thumb2SaveReturnState(bool ia, bool W, unsigned Rn, unsigned mode) override { record("Thumb2SaveReturnState", ia, W, Rn, mode); }
    void Thumb2Branch(int offset) override { record("Thumb2Branch", offset); }
    void Thumb2BranchWithLink(int offset) override { record("Thumb2BranchWithLink", offset); }
    void Thumb2BranchWithLinkAndExchange(int offset) override { record("Thumb2BranchWithLinkAndExchange", offset); }
    void Thumb2BranchConditional(unsigned condition, int offset) override { record("Thumb2BranchConditional", condition, offset); }
    void Thumb2SecureMonitorInterrupt(unsigned value) override { record("Thumb2SecureMonitorInterrupt", value); }
    void Thumb2MoveToStatusFromRegister(bool R, unsigned Rn, unsigned mask, unsigned SYSm) override { record("Thumb2MoveToStatusFromRegister", R, Rn, mask, SYSm); }
    void Thumb2ChangeProcessorState(unsigned imod, bool M, bool A, bool I, bool F, unsigned mode) override { record("Thumb2ChangeProcessorState", imod, M, A, I, F, mode); }
    void Thumb2BranchChangeToJava(unsigned Rm) override { record("Thumb2BranchChangeToJava", Rm); }
    void Thumb2ExceptionReturn(unsigned Rn, unsigned imm8) override { record("Thumb2ExceptionReturn", Rn, imm8); }
    void Thumb2MoveToRegisterFromStatus(bool R, unsigned Rd, unsigned SYSm) override { record("Thumb2MoveToRegisterFromStatus", R, Rd, SYSm); }
    void Thumb2UndefinedInstruction() override { record("Thumb2UndefinedInstruction"); }
    void QAddSub(QAddSubOperation operation, unsigned Rn, unsigned Rd, unsigned Rm) override { record("QAddSub", operation, Rn, Rd, Rm); }
    void parallelAddSub(SIMDAddSubGroup group, SIMDAddSubOperation operation, unsigned Rd, unsigned Rm, unsigned Rn) override { record("parallelAddSub", group, operation, Rd, Rm, Rn); }
    void signZeroExtend(signZeroExtendOperation operation, unsigned Rn, unsigned Rd, unsigned rotate, unsigned Rm) override { record("signZeroExtend", operation, Rn, Rd, rotate, Rm); }
    void ARMThumb2NoOperation() override { record("ARMThumb2NoOperation"); }
    void ARMThumb2SendEvent() override { record("ARMThumb2SendEvent"); }
    void ARMThumb2WaitForEvent() override { record("ARMThumb2WaitForEvent"); }
    void ARMThumb2WaitForInterrupt() override { record("ARMThumb2WaitForInterrupt"); }
    void ARMThumb2Yield() override { record("ARMThumb2Yield"); }
    void ARMThumb2Debug(unsigned option) override { record("ARMThumb2Debug", option); }
    void ARMThumb2ClearExclusive() override { record("ARMThumb2ClearExclusive"); }
    void ARMThumb2DataSynchronizationBarrier(unsigned option) override { record("ARMThumb2DataSynchronizationBarrier", option); }
    void ARMThumb2DataMemoryBarrier(unsigned option) override { record("ARMThumb2DataMemoryBarrier", option); }
    void ARMThumb2InstructionSynchronizationBarrier(unsigned option) override { record("ARMThumb2InstructionSynchronizationBarrier", option); }
    void AdvancedSIMDDataProcessing(bool U, unsigned body) override { record("AdvancedSIMDDataProcessing", U, body); }
    void AdvancedSIMDElementOrStructureLoadStore(unsigned body) override { record("AdvancedSIMDElementOrStructureLoadStore", body); }

private:
    template <typename... Args>
    void record(const char *name, Args... args)
    {
        std::string s = name;
        s += '(';
        bool first = true;
        ((s += (first ? "" : ", "), s += std::to_string(static_cast<long long>(args)),
          first = false),
         ...);
        s += ')';
        calls.push_back(std::move(s));
    }
    std::string onlyEncodingCall();
};
