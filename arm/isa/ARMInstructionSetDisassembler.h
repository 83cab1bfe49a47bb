// Turns one ARM, Thumb or Thumb-2 instruction into one line of assembler text, in the unified
// (UAL) or the older pre-UAL syntax. A decoder consumer: every encoding callback writes the
// mnemonic and operands of its class. The text goes straight into the caller's buffer through a
// bounded writer; nothing is allocated.
//
// Text conventions: mnemonic (with suffixes), one blank, operands joined by ", "; registers r0..r12,
// sp, lr, pc; immediates "#" and decimal up to 32, "0x" and upper-case hexadecimal above;
// address operands (branch targets, literal addresses) through the virtual addLabelAddress.
#pragma once

#include "arm/isa/ARMDisassemblerText.h"
#include "arm/isa/ARMInstructionSetDecoder.h"

#include <cstddef>
#include <cstdint>

class ARMInstructionSetDisassembler : public ARMInstructionSetDecoder
{
public:
    // Size of the line buffer every caller in the system passes.
    static constexpr std::size_t kLineSize = 1024;

    enum SIMDType { SIMDSigned = 0, SIMDUnsigned = 1, SIMDInteger = 2, SIMDFloat = 3,
                    SIMDPolynomial = 4, SIMDNoType = 5 };
    enum SIMDSize { SIMDSize8 = 0, SIMDSize16 = 1, SIMDSize32 = 2, SIMDSize64 = 3,
                    SIMDNoSize = 4 };
    // Operand layouts of the Advanced SIMD data-processing instructions.
    enum SIMDRegisterForm { FormDNM = 0, FormDMN = 1, FormLong = 2, FormNarrow = 3, FormWide = 4,
                            FormDM = 5, FormD = 6, FormQdDm = 7, FormDdQm = 8, FormScalar = 9,
                            FormLongScalar = 10 };

    ARMInstructionSetDisassembler(ARM::ARMInstructionSetArchitecture architecture,
                                  ARM::ARMCoreType coreType);

    // One instruction into text (size bytes, terminator included; the line is cut to fit).
    // arm: opcode is an ARM word; otherwise a Thumb halfword in its low 16 bits. For the first
    // half of a 32-bit Thumb instruction the text is empty and secondHalfwordNeeded is true: call
    // again with the next halfword and its address. A caller starting a new Thumb instruction
    // clears m_thumb32Pending first.
    void disassemble(bool arm, unsigned address, unsigned opcode, char *text, std::size_t size,
                     bool &secondHalfwordNeeded);
    template <std::size_t N>
    void disassemble(bool arm, unsigned address, unsigned opcode, char (&text)[N],
                     bool &secondHalfwordNeeded)
    {
        disassemble(arm, address, opcode, text, N, secondHalfwordNeeded);
    }
    // The same into a buffer of its own, written with a newline to standard output.
    void disassembleToStdout(bool arm, unsigned address, unsigned opcode);

    // Condition suffixes of branches and IT ("" for always, "nv" for 15) and shift names, shared
    // by the ARM, Thumb and Thumb-2 texts.
    static constexpr const char *kBranchConditions[16] = {"eq", "ne", "cs", "cc", "mi", "pl",
                                                          "vs", "vc", "hi", "ls", "ge", "lt",
                                                          "gt", "le", "",   "nv"};
    static constexpr const char *kShiftNames[4] = {"lsl", "lsr", "asr", "ror"};

    // ---- Text primitives (append at the write position) ----
    void add(const char *text) { m_text.put(text); }
    void add(char c) { m_text.put(c); }
    void addPretty(unsigned value);
    void addNumber(unsigned value) { m_text.putDecimal(value); }
    void addHexString(unsigned value, unsigned minDigits, bool prefix)
    {
        m_text.putHex(value, minDigits, prefix);
    }
    void addReg(unsigned r);
    void addRlist(unsigned mask);
    void addMSRFieldMask(bool spsr, unsigned mask);
    void addSYSm(unsigned sysm);
    // "0x" and m_labelAddress as 8 upper-case hexadecimal digits; subclasses add a name.
    virtual void addLabelAddress();
    void mnemonicWithCondition(const char *mnemonic, bool wide = false);

    // ---- Shared ARM operations ----
    void dataProcessing(unsigned opcode, bool S, unsigned Rn, unsigned Rd);
    void dataProcessingShift(unsigned type);
    void loadStoreWordByte(bool L, bool B, bool T, unsigned Rd);
    void addressingMode2Immediate(bool P, bool U, bool W, unsigned Rn, unsigned offset12);
    void addressingMode2Register(bool P, bool U, bool W, unsigned Rn, unsigned shiftImm,
                                 unsigned shiftType, unsigned Rm);
    void moveStatusRegisterField(bool spsr, unsigned mask);

    // ---- Coprocessor, VFP and XScale formatters ----
    void VFPLoadStore(bool single, bool P, bool U, bool D, bool W, bool L, unsigned Rn,
                      unsigned Vd, unsigned offset8);
    void VFPRegisterTransfer(bool single, unsigned opc1, bool L, unsigned CRn, unsigned Rt,
                             unsigned opc2);
    void XScaleRegisterTransfer(unsigned CRn, unsigned Rt, unsigned opc2, unsigned CRm);
    void VFPDoubleRegisterTransfer(bool single, bool L, unsigned Rt2, unsigned Rt, bool M,
                                   unsigned CRm);
    void XScaleDoubleRegisterTransfer(bool L, unsigned Rt2, unsigned Rt, unsigned CRm);
    void VFPDataProcessing(bool single, unsigned opc1, unsigned CRn, unsigned CRd, unsigned opc2,
                           unsigned CRm);
    void VFPInstructionName(const char *name, bool single);
    void VFPTwoRegister(const char *name, bool single, unsigned d, unsigned m);
    void VFPOneRegister(const char *name, bool single, unsigned d);

    // ---- Advanced SIMD ----
    void AdvancedSIMDTypeSize(unsigned type, unsigned size);
    void AdvancedSIMDRegisters(unsigned body, unsigned form);
    void AdvancedSIMDAddressingMode(unsigned Rn, unsigned alignment, unsigned Rm);

    // ---- Thumb-2 loads and stores ----
    void ldr_str_b_sb_h_sh(bool isSigned, unsigned size, bool load, bool unprivileged, bool wide);

    // ---- Decoder callbacks ----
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
    void ThumbChangeProcessorState(bool im, bool A, bool I, bool F) override;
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
    void Thumb2MoveToStatusFromRegister(bool R, unsigned Rn, unsigned mask, unsigned SYSm) override;
    void Thumb2ChangeProcessorState(unsigned imod, bool M, bool A, bool I, bool F, unsigned mode) override;
    void Thumb2BranchChangeToJava(unsigned Rm) override;
    void Thumb2ExceptionReturn(unsigned Rn, unsigned imm8) override;
    void Thumb2MoveToRegisterFromStatus(bool R, unsigned Rd, unsigned SYSm) override;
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

    std::uint32_t m_labelAddress; // address operand of the instruction being printed
    bool m_armState;              // an ARM opcode is being disassembled
    bool m_ual;                   // unified syntax (default) or pre-UAL
    ARMDisassemblerText m_text;   // write position in the caller's buffer
    std::uint32_t m_address;      // address of the opcode (of the second halfword for Thumb-2)
    std::uint32_t m_itState;      // firstcond [7:4], mask [3:0]; 0 outside an IT block
    bool m_inITBlock;             // the instruction being printed stands inside an IT block

protected:
    ~ARMInstructionSetDisassembler() = default;

private:
    void undefinedText();
    void thumbFlagSetting(const char *base, const char *flagSetting);
    void addSReg(unsigned n);
    void addDReg(unsigned n);
    void addVReg(bool quad, unsigned n);
    void vfpMultiple(bool single, bool P, bool U, bool W, bool L, unsigned Rn, unsigned Vd,
                     unsigned offset8);
    void simdThreeSame(bool U, unsigned body);
    void simdThreeDifferent(bool U, unsigned body);
    void simdScalar(bool U, unsigned body);
    void simdShift(bool U, unsigned body);
    void simdImmediate(bool U, unsigned body);
    void simdMisc(unsigned body);
    void simdLine(const char *mnemonic, unsigned type, unsigned size, unsigned body,
                  unsigned form);
};

// A disassembler whose instances can be created and destroyed directly.
class ARMDisassembler final : public ARMInstructionSetDisassembler
{
public:
    using ARMInstructionSetDisassembler::ARMInstructionSetDisassembler;
};
