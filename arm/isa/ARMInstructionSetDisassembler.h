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
#define DRAVO_DECODER_CALLBACK(name, parameters, arguments) void name parameters override;
#include "arm/isa/ARMDecoderCallbacks.def"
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
