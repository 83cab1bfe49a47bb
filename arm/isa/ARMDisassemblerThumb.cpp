// Text of the 16-bit Thumb instructions and the IT block.
#include "arm/isa/ARMInstructionSetDisassembler.h"

#include "arm/isa/ARMEncodingTable.h"

namespace {

constexpr std::uint32_t align4(std::uint32_t x) { return x & ~3u; }

// Extends a value of the given width to 32 bits by flipping its sign bit and subtracting that
// bit's weight. With 9 bits, 0x1FE becomes 0xFE - 0x100, which is -2 in wrapping unsigned
// arithmetic, so adding the result to an address moves it backwards. The value must have no bits
// set above its width.
constexpr std::uint32_t signExtend(std::uint32_t value, int bits)
{
    const std::uint32_t m = 1u << (bits - 1);
    return (value ^ m) - m;
}

} // namespace

// Flag-setting form in the unified syntax outside an IT block; the base form (followed by the
// condition) inside one, whatever its condition (AL included), and in the older syntax.
void ARMInstructionSetDisassembler::thumbFlagSetting(const char *base, const char *flagSetting)
{
    if (m_ual && !m_inITBlock)
        mnemonicWithCondition(flagSetting);
    else
        mnemonicWithCondition(base);
}

void ARMInstructionSetDisassembler::ThumbShiftByImmediate(unsigned op, unsigned imm5, unsigned Rm,
                                                          unsigned Rd)
{
    static constexpr const char *kBase[4] = {"lsl", "lsr", "asr", "???"};
    static constexpr const char *kFlags[4] = {"lsls", "lsrs", "asrs", "???"};
    // A left shift by zero is a register copy, so it is shown as mov and without an amount.
    const bool move = op == 0 && imm5 == 0;
    if (move)
        thumbFlagSetting("mov", "movs");
    else
        thumbFlagSetting(kBase[op & 3], kFlags[op & 3]);
    add(' ');
    addReg(Rd);
    add(", ");
    addReg(Rm);
    if (!move) {
        add(", #");
        // A shift by zero would be useless for lsr and asr, so their zero encodes 32: op 1 with
        // imm5 0 prints "#32".
        addPretty(imm5 == 0 && (op == 1 || op == 2) ? 32 : imm5);
    }
}

void ARMInstructionSetDisassembler::ThumbAddSubtractRegister(bool isAdd, unsigned Rm, unsigned Rn,
                                                             unsigned Rd)
{
    thumbFlagSetting(isAdd ? "add" : "sub", isAdd ? "adds" : "subs");
    add(' ');
    addReg(Rd);
    add(", ");
    addReg(Rn);
    add(", ");
    addReg(Rm);
}

void ARMInstructionSetDisassembler::ThumbAddSubtractImmediate(bool isAdd, unsigned imm3,
                                                              unsigned Rn, unsigned Rd)
{
    thumbFlagSetting(isAdd ? "add" : "sub", isAdd ? "adds" : "subs");
    add(' ');
    addReg(Rd);
    add(", ");
    addReg(Rn);
    add(", #");
    addPretty(imm3);
}

void ARMInstructionSetDisassembler::ThumbAddSubtractCompareMoveImmediate(unsigned op, unsigned Rd,
                                                                         unsigned imm8)
{
    static constexpr const char *kBase[4] = {"mov", "cmp", "add", "sub"};
    // cmp exists to set the flags and has no separate flag-setting name, so it is the same in both
    // tables. tst, cmp and cmn are treated alike in the register forms.
    static constexpr const char *kFlags[4] = {"movs", "cmp", "adds", "subs"};
    thumbFlagSetting(kBase[op & 3], kFlags[op & 3]);
    add(' ');
    addReg(Rd);
    add(", #");
    addPretty(imm8);
}

void ARMInstructionSetDisassembler::ThumbDataProcessingRegister(unsigned op, unsigned Rm,
                                                                unsigned Rd)
{
    static constexpr const char *kBase[16] = {"and", "eor", "lsl", "lsr", "asr", "adc",
                                              "sbc", "ror", "tst", "neg", "cmp", "cmn",
                                              "orr", "mul", "bic", "mvn"};
    static constexpr const char *kFlags[16] = {"ands", "eors", "lsls", "lsrs", "asrs", "adcs",
                                               "sbcs", "rors", "tst",  "negs", "cmp",  "cmn",
                                               "orrs", "muls", "bics", "mvns"};
    op &= 15;
    // Operation 9 subtracts the source from zero. The unified syntax spells this as a reverse
    // subtract with an explicit ", #0", the older one as neg with two operands.
    const bool rsb = op == 9 && m_ual;
    if (rsb)
        thumbFlagSetting("rsb", "rsbs");
    else
        thumbFlagSetting(kBase[op], kFlags[op]);
    add(' ');
    addReg(Rd);
    add(", ");
    addReg(Rm);
    if (rsb)
        add(", #0");
}

void ARMInstructionSetDisassembler::ThumbSpecialDataProcessingRegister(unsigned op, unsigned Rm,
                                                                       unsigned Rd)
{
    static constexpr const char *kNames[4] = {"add", "cmp", "mov", "bx"};
    mnemonicWithCondition(kNames[op & 3]);
    add(' ');
    addReg(Rd);
    if ((op & 3) != 3) {
        add(", ");
        addReg(Rm);
    }
}

void ARMInstructionSetDisassembler::ThumbBranchExchangeInstructionSet(bool link, unsigned Rm)
{
    mnemonicWithCondition(link ? "blx" : "bx");
    add(' ');
    addReg(Rm);
}

void ARMInstructionSetDisassembler::ThumbLoadFromLiteralPool(unsigned Rd, unsigned imm8)
{
    mnemonicWithCondition("ldr");
    add(' ');
    addReg(Rd);
    add(", ");
    // The program counter reads as the instruction's address plus 4, is rounded down to a word,
    // and imm8 counts words from there. At 0x1002 with imm8 3 this is 0x1004 + 12 = 0x1010. The
    // address has to be stored before addLabelAddress, which takes no argument.
    m_labelAddress = align4(m_address + 4) + imm8 * 4;
    addLabelAddress();
}

void ARMInstructionSetDisassembler::ThumbLoadStoreRegisterOffset(unsigned op, unsigned Rm,
                                                                 unsigned Rn, unsigned Rd)
{
    static constexpr const char *kNames[8] = {"str", "strh", "strb", "ldrsb",
                                              "ldr", "ldrh", "ldrb", "ldrsh"};
    mnemonicWithCondition(kNames[op & 7]);
    add(' ');
    addReg(Rd);
    add(", [");
    addReg(Rn);
    add(", ");
    addReg(Rm);
    add(']');
}

namespace {

// Prints the base register and a byte offset, leaving out an offset of zero. Callers must scale
// the encoded field to bytes first.
void thumbImmediateAddress(ARMInstructionSetDisassembler &d, unsigned Rn, unsigned offset)
{
    d.add(", [");
    d.addReg(Rn);
    if (offset) {
        d.add(", #");
        d.addPretty(offset);
    }
    d.add(']');
}

} // namespace

void ARMInstructionSetDisassembler::ThumbLoadStoreWordByteImmediateOffset(bool B, bool L,
                                                                          unsigned imm5,
                                                                          unsigned Rn, unsigned Rd)
{
    mnemonicWithCondition(B ? (L ? "ldrb" : "strb") : (L ? "ldr" : "str"));
    add(' ');
    addReg(Rd);
    // The encoded offset counts units of the access size, so a word access with imm5 5 reaches
    // byte offset 20, while a byte access uses the 5 unchanged.
    thumbImmediateAddress(*this, Rn, B ? imm5 : imm5 * 4);
}

void ARMInstructionSetDisassembler::ThumbLoadStoreHalfWordImmediateOffset(bool L, unsigned imm5,
                                                                          unsigned Rn, unsigned Rd)
{
    mnemonicWithCondition(L ? "ldrh" : "strh");
    add(' ');
    addReg(Rd);
    thumbImmediateAddress(*this, Rn, imm5 * 2);
}

void ARMInstructionSetDisassembler::ThumbLoadStoreToFromStack(bool L, unsigned Rd, unsigned imm8)
{
    mnemonicWithCondition(L ? "ldr" : "str");
    add(' ');
    addReg(Rd);
    // The base isn't encoded in these instructions; 13 is the stack pointer's register number.
    thumbImmediateAddress(*this, 13, imm8 * 4);
}

void ARMInstructionSetDisassembler::ThumbAddToSPorPC(bool PC, unsigned Rd, unsigned imm8)
{
    mnemonicWithCondition(PC ? "adr" : "add");
    add(' ');
    addReg(Rd);
    add(", ");
    if (PC) {
        // The address is formed as for a literal load, including the rounding down to a word.
        m_labelAddress = align4(m_address + 4) + imm8 * 4;
        addLabelAddress();
    } else {
        add("sp, #");
        addPretty(imm8 * 4);
    }
}

void ARMInstructionSetDisassembler::ThumbAdjustStackPointer(bool isAdd, unsigned imm7)
{
    mnemonicWithCondition(isAdd ? "add" : "sub");
    // The unified syntax names the stack pointer as both destination and source, the older one
    // just once.
    add(m_ual ? " sp, sp, #" : " sp, #");
    addPretty(imm7 * 4);
}

void ARMInstructionSetDisassembler::ThumbSignZeroExtend(unsigned op, unsigned Rm, unsigned Rd)
{
    static constexpr const char *kNames[4] = {"sxth", "sxtb", "uxth", "uxtb"};
    mnemonicWithCondition(kNames[op & 3]);
    add(' ');
    addReg(Rd);
    add(", ");
    addReg(Rm);
}

void ARMInstructionSetDisassembler::ThumbReverseBytes(unsigned op, unsigned Rm, unsigned Rd)
{
    static constexpr const char *kNames[4] = {"rev", "rev16", "???", "revsh"};
    // The Thumb-2 decoder calls this for the 32-bit forms, while the second halfword is pending.
    mnemonicWithCondition(kNames[op & 3], m_thumb32Pending && ARM::hasThumb2(m_architecture));
    add(' ');
    addReg(Rd);
    add(", ");
    addReg(Rm);
}

void ARMInstructionSetDisassembler::ThumbPushPopRegisterList(bool L, bool R, unsigned registerList)
{
    mnemonicWithCondition(L ? "pop" : "push");
    add(" {");
    // The eight encoded bits cover r0 to r7. The extra bit R adds pc (bit 15) to a pop and lr (bit
    // 14) to a push, so that a return address saved by one can be loaded straight into pc by the
    // other.
    addRlist((registerList & 0xFF) | (R ? (L ? 0x8000u : 0x4000u) : 0u));
    add('}');
}

void ARMInstructionSetDisassembler::ThumbSoftwareBreakpoint(unsigned imm8)
{
    // Written without a condition, because a breakpoint executes unconditionally even inside an IT
    // block.
    add("bkpt #");
    addPretty(imm8);
}

void ARMInstructionSetDisassembler::ThumbSetEndianness(bool E)
{
    add(E ? "setend be" : "setend le");
}

void ARMInstructionSetDisassembler::ThumbChangeProcessorState(bool disable, bool A, bool I, bool F)
{
    add(disable ? "cpsid " : "cpsie ");
    if (A)
        add('a');
    if (I)
        add('i');
    if (F)
        add('f');
}

void ARMInstructionSetDisassembler::ThumbCompareWithZeroAndBranch(bool nonzero, unsigned offset,
                                                                  unsigned Rn)
{
    mnemonicWithCondition(nonzero ? "cbnz" : "cbz");
    add(' ');
    addReg(Rn);
    add(", ");
    // The offset is added as it stands, so the caller must pass bytes. It is unsigned, as these
    // branches only go forwards.
    m_labelAddress = m_address + 4 + offset;
    addLabelAddress();
}

void ARMInstructionSetDisassembler::ThumbIfThen(unsigned firstCondition, unsigned mask)
{
    firstCondition &= 15;
    mask &= 15;
    add("it");
    // The lowest set bit of mask ends the block, and the bits above it each describe one further
    // instruction. Mask 0110 has two such bits, and 1000 has none and prints a plain "it".
    const unsigned letters = (mask & 1) ? 3 : (mask & 2) ? 2 : (mask & 4) ? 1 : 0;
    // Reads the mask from bit 3 downwards. A bit equal to the lowest bit of the condition means
    // "then" and a differing one "else", since inverting that bit inverts the condition. Condition
    // 0 with mask 0110 gives "itte".
    for (unsigned i = 0; i < letters; ++i)
        add(((mask >> (3 - i)) & 1) == (firstCondition & 1) ? 't' : 'e');
    add(' ');
    add(kBranchConditions[firstCondition]);
    // Keeps the condition in bits 7..4 and the mask in bits 3..0 for the instructions that follow.
    // The masking at the top keeps the two halves from overlapping.
    m_itState = firstCondition * 16 + mask;
}

void ARMInstructionSetDisassembler::ThumbNoOperation() { mnemonicWithCondition("nop"); }
void ARMInstructionSetDisassembler::ThumbSendEvent() { mnemonicWithCondition("sev"); }
void ARMInstructionSetDisassembler::ThumbWaitForEvent() { mnemonicWithCondition("wfe"); }
void ARMInstructionSetDisassembler::ThumbWaitForInterrupt() { mnemonicWithCondition("wfi"); }
void ARMInstructionSetDisassembler::ThumbYield() { mnemonicWithCondition("yield"); }

void ARMInstructionSetDisassembler::ThumbLoadStoreMultiple(bool L, unsigned Rn,
                                                           unsigned registerList)
{
    if (m_ual)
        mnemonicWithCondition(L ? "ldm" : "stm");
    else
        mnemonicWithCondition(L ? "ldmia" : "stmia");
    add(' ');
    addReg(Rn);
    // A load that includes its own base register leaves the loaded value there, so no write-back
    // is shown. Stores and other loads update the base and get the "!".
    if (!(L && (registerList >> Rn & 1)))
        add('!');
    add(", {");
    addRlist(registerList & 0xFF);
    add('}');
}

void ARMInstructionSetDisassembler::ThumbConditionalBranch(unsigned condition, unsigned imm8)
{
    // The condition is part of this instruction's own encoding, so it is added directly and not
    // through mnemonicWithCondition.
    add('b');
    add(kBranchConditions[condition & 15]);
    add(' ');
    // imm8 counts halfwords and is signed once doubled to nine bits. 0xFE becomes 0x1FC, which is
    // -4, and cancels the 4 of the program counter, giving a branch to itself.
    m_labelAddress = m_address + 4 + signExtend((imm8 & 0xFF) << 1, 9);
    addLabelAddress();
}

void ARMInstructionSetDisassembler::ThumbSoftwareInterrupt(unsigned imm8)
{
    mnemonicWithCondition(m_ual ? "svc" : "swi");
    add(" #");
    addPretty(imm8);
}

void ARMInstructionSetDisassembler::ThumbUnconditionalBranch(unsigned imm11)
{
    mnemonicWithCondition("b");
    add(' ');
    m_labelAddress = m_address + 4 + signExtend((imm11 & 0x7FF) << 1, 12);
    addLabelAddress();
}

void ARMInstructionSetDisassembler::ThumbBLXsuffix(unsigned imm11)
{
    mnemonicWithCondition("blx");
    add(' ');
    // Completes the address left by ThumbBLBLXprefix. The low two bits are cleared because blx
    // switches to ARM code, which is word-aligned.
    m_labelAddress = (m_labelAddress + (imm11 & 0x7FF) * 2) & ~3u;
    addLabelAddress();
}

// Prints nothing and only leaves the upper part of the target in m_labelAddress. The suffix must
// be handled next, because other instructions with a label, such as a literal load, overwrite that
// field.
void ARMInstructionSetDisassembler::ThumbBLBLXprefix(unsigned imm11)
{
    // At 0x8000 with imm11 0x7FF the offset is -0x1000, leaving 0x7004. A suffix of 0x7FE then
    // adds 0xFFC and gives 0x8000.
    m_labelAddress = m_address + 4 + signExtend((imm11 & 0x7FF) << 12, 23);
}

void ARMInstructionSetDisassembler::ThumbBLsuffix(unsigned imm11)
{
    mnemonicWithCondition("bl");
    add(' ');
    // Adds to the prefix's partial address and not to m_address, since the program counter was
    // already accounted for there.
    m_labelAddress = m_labelAddress + (imm11 & 0x7FF) * 2;
    addLabelAddress();
}

void ARMInstructionSetDisassembler::ThumbUndefinedInstruction()
{
    undefinedText();
}
