// Text of the 32-bit Thumb-2 instructions: data processing, branches, system instructions,
// hints and barriers, loads and stores. The PC value is the second halfword's address + 2.
#include "arm/isa/ARMInstructionSetDisassembler.h"

#include "arm/isa/ARMEncodingTable.h"

#include <initializer_list>

namespace {

constexpr std::uint32_t align4(std::uint32_t x) { return x & ~3u; }

// Base mnemonic, "s" when S, then the condition and ".w" when wide.
void t2Mnemonic(ARMInstructionSetDisassembler &d, const char *base, bool S, bool wide)
{
    d.add(base);
    if (S)
        d.add('s');
    d.mnemonicWithCondition("", wide);
}

void regs(ARMInstructionSetDisassembler &d, std::initializer_list<unsigned> list)
{
    bool first = true;
    for (unsigned r : list) {
        d.add(first ? " " : ", ");
        first = false;
        d.addReg(r);
    }
}

void immediate(ARMInstructionSetDisassembler &d, unsigned value)
{
    d.add(", #");
    d.addPretty(value);
}

void decimalImmediate(ARMInstructionSetDisassembler &d, unsigned value)
{
    d.add(", #");
    d.addNumber(value);
}

// ", lsl #n" and the other shifts of a constant-shifted register operand.
void constantShift(ARMInstructionSetDisassembler &d, unsigned type, unsigned imm5)
{
    if (type == 0 && imm5 == 0)
        return;
    if (type == 3 && imm5 == 0) {
        d.add(", rrx");
        return;
    }
    d.add(", ");
    d.dataProcessingShift(type);
    d.add(" #");
    d.addNumber(imm5 == 0 ? 32 : imm5);
}

} // namespace

void ARMInstructionSetDisassembler::Thumb2DataProcessingModified12BitImmediate(unsigned op, bool S,
                                                                               unsigned Rn,
                                                                               unsigned Rd,
                                                                               unsigned imm12)
{
    const unsigned value = ThumbExpandImmWithC(imm12, nullptr, nullptr);
    const char *compare = nullptr;
    bool compareWide = false;
    const char *base = "????";
    bool wide = false;
    switch (op) {
    case 0: base = "and"; if (Rd == 15 && S) compare = "tst"; break;
    case 1: base = "bic"; break;
    case 2:
        if (Rn == 15) {
            t2Mnemonic(*this, "mov", S, true);
            regs(*this, {Rd});
            immediate(*this, value);
            return;
        }
        base = "orr";
        break;
    case 3:
        if (Rn == 15) {
            t2Mnemonic(*this, "mvn", S, false);
            regs(*this, {Rd});
            immediate(*this, value);
            return;
        }
        base = "orn";
        break;
    case 4: base = "eor"; if (Rd == 15 && S) compare = "teq"; break;
    case 8: base = "add"; wide = true; if (Rd == 15 && S) compare = "cmn"; break;
    case 10: base = "adc"; break;
    case 11: base = "sbc"; break;
    case 13:
        base = "sub";
        wide = true;
        if (Rd == 15 && S) {
            compare = "cmp";
            compareWide = true;
        }
        break;
    case 14: base = "rsb"; wide = true; break;
    default: break;
    }
    if (compare) {
        mnemonicWithCondition(compare, compareWide);
        regs(*this, {Rn});
    } else {
        t2Mnemonic(*this, base, S, wide);
        regs(*this, {Rd, Rn});
    }
    immediate(*this, value);
}

void ARMInstructionSetDisassembler::Thumb2AddSubtractPlain12BitImmediate(bool sub, unsigned op,
                                                                         unsigned Rn, unsigned Rd,
                                                                         unsigned imm12)
{
    const std::uint32_t pc = align4(m_address + 2);
    if (!sub && op == 0) {
        if (Rn == 15) {
            mnemonicWithCondition("adr", true);
            regs(*this, {Rd});
            add(", ");
            m_labelAddress = pc + imm12;
            addLabelAddress();
            return;
        }
        mnemonicWithCondition("addw");
    } else if (sub && op == 2) {
        if (Rn == 15 && imm12 == 0) {
            mnemonicWithCondition("sub");
            regs(*this, {Rd, 15});
            add(", #0");
            return;
        }
        if (Rn == 15) {
            mnemonicWithCondition("adr", true);
            regs(*this, {Rd});
            add(", ");
            m_labelAddress = pc - imm12;
            addLabelAddress();
            return;
        }
        mnemonicWithCondition("subw");
    } else {
        mnemonicWithCondition("????");
    }
    regs(*this, {Rd, Rn});
    immediate(*this, imm12);
}

void ARMInstructionSetDisassembler::Thumb2DataProcessingPlain16BitImmediate(bool top, unsigned op,
                                                                            unsigned Rd,
                                                                            unsigned imm16)
{
    mnemonicWithCondition(op != 0 ? "????" : top ? "movt" : "movw");
    regs(*this, {Rd});
    immediate(*this, imm16);
}

void ARMInstructionSetDisassembler::Thumb2BitFieldExtractSaturationWithShift(unsigned op,
                                                                             unsigned Rn,
                                                                             unsigned Rd,
                                                                             unsigned imm5,
                                                                             unsigned low5)
{
    switch (op) {
    case 0:
    case 4:
        mnemonicWithCondition(op == 0 ? "ssat" : "usat");
        regs(*this, {Rd});
        immediate(*this, op == 0 ? low5 + 1 : low5);
        add(", ");
        addReg(Rn);
        if (imm5) {
            add(", lsl #");
            addNumber(imm5);
        }
        return;
    case 1:
    case 5:
        if (imm5 == 0) {
            mnemonicWithCondition(op == 1 ? "ssat16" : "usat16");
            regs(*this, {Rd});
            immediate(*this, op == 1 ? low5 + 1 : low5);
            add(", ");
            addReg(Rn);
            return;
        }
        mnemonicWithCondition(op == 1 ? "ssat" : "usat");
        regs(*this, {Rd});
        immediate(*this, op == 1 ? low5 + 1 : low5);
        add(", ");
        addReg(Rn);
        add(", asr #");
        addNumber(imm5);
        return;
    case 2:
    case 6:
        mnemonicWithCondition(op == 2 ? "sbfx" : "ubfx");
        regs(*this, {Rd, Rn});
        immediate(*this, imm5);
        immediate(*this, low5 + 1);
        return;
    case 3:
        if (Rn == 15) {
            mnemonicWithCondition("bfc");
            regs(*this, {Rd});
        } else {
            mnemonicWithCondition("bfi");
            regs(*this, {Rd, Rn});
        }
        immediate(*this, imm5);
        immediate(*this, low5 - imm5 + 1);
        return;
    default:
        Thumb2UndefinedInstruction();
        return;
    }
}

void ARMInstructionSetDisassembler::Thumb2DataProcessingWithConstantShift(unsigned op, bool S,
                                                                          unsigned Rn, unsigned Rd,
                                                                          unsigned imm5,
                                                                          unsigned type,
                                                                          unsigned Rm)
{
    type &= 3;
    const char *compare = nullptr;
    bool compareWide = true;
    const char *base = "????";
    bool wide = true;
    bool withS = S;
    switch (op) {
    case 0: base = "and"; if (Rd == 15 && S) compare = "tst"; break;
    case 1: base = "bic"; break;
    case 2:
        if (Rn == 15) {
            if (type == 0 && imm5 == 0) {
                t2Mnemonic(*this, "mov", S, true);
                regs(*this, {Rd, Rm});
            } else if (type == 3 && imm5 == 0) {
                t2Mnemonic(*this, "rrx", S, false);
                regs(*this, {Rd, Rm});
            } else {
                t2Mnemonic(*this, kShiftNames[type], S, type != 3);
                regs(*this, {Rd, Rm});
                decimalImmediate(*this, imm5 == 0 ? 32 : imm5);
            }
            return;
        }
        base = "orr";
        break;
    case 3:
        if (Rn == 15) {
            t2Mnemonic(*this, "mvn", S, true);
            regs(*this, {Rd, Rm});
            constantShift(*this, type, imm5);
            return;
        }
        base = "orn";
        break;
    case 4:
        base = "eor";
        if (Rd == 15 && S) {
            compare = "teq";
            compareWide = false;
        }
        break;
    case 6:
        base = S ? "????" : type == 0 ? "pkhbt" : "pkhtb";
        withS = false;
        wide = false;
        break;
    case 8: base = "add"; if (Rd == 15 && S) compare = "cmn"; break;
    case 10: base = "adc"; break;
    case 11: base = "sbc"; break;
    case 13:
        base = "sub";
        wide = Rn != 13;
        if (Rd == 15 && S)
            compare = "cmp";
        break;
    case 14: base = "rsb"; wide = false; break;
    default: withS = false; break;
    }
    if (compare) {
        mnemonicWithCondition(compare, compareWide);
        regs(*this, {Rn, Rm});
    } else {
        t2Mnemonic(*this, base, withS, wide);
        regs(*this, {Rd, Rn, Rm});
    }
    constantShift(*this, type, imm5);
}

void ARMInstructionSetDisassembler::Thumb2RegisterControlledShift(unsigned type, bool S,
                                                                  unsigned Rn, unsigned Rd,
                                                                  unsigned op2, unsigned Rm)
{
    if (op2 == 0)
        t2Mnemonic(*this, kShiftNames[type & 3], S, true);
    else
        mnemonicWithCondition("????", true);
    regs(*this, {Rd, Rn, Rm});
}

void ARMInstructionSetDisassembler::Thumb2Divide(bool isUnsigned, unsigned Rn, unsigned Rd,
                                                 unsigned Rm)
{
    mnemonicWithCondition(isUnsigned ? "udiv" : "sdiv");
    regs(*this, {Rd, Rn, Rm});
}

// ---- Branches and system instructions ----------------------------------------------------------

void ARMInstructionSetDisassembler::Thumb2Branch(int offset)
{
    mnemonicWithCondition("b", true);
    add(' ');
    m_labelAddress = m_address + 2 + static_cast<std::uint32_t>(offset);
    addLabelAddress();
}

void ARMInstructionSetDisassembler::Thumb2BranchWithLink(int offset)
{
    mnemonicWithCondition("bl");
    add(' ');
    m_labelAddress = m_address + 2 + static_cast<std::uint32_t>(offset);
    addLabelAddress();
}

void ARMInstructionSetDisassembler::Thumb2BranchWithLinkAndExchange(int offset)
{
    mnemonicWithCondition("blx");
    add(' ');
    m_labelAddress = align4(m_address + 2) + static_cast<std::uint32_t>(offset);
    addLabelAddress();
}

void ARMInstructionSetDisassembler::Thumb2BranchConditional(unsigned condition, int offset)
{
    add('b');
    add(kBranchConditions[condition & 15]);
    add(".w ");
    m_labelAddress = m_address + 2 + static_cast<std::uint32_t>(offset);
    addLabelAddress();
}

void ARMInstructionSetDisassembler::Thumb2SecureMonitorInterrupt(unsigned value)
{
    mnemonicWithCondition("smc");
    add(" #");
    addPretty(value);
}

void ARMInstructionSetDisassembler::Thumb2MoveToStatusFromRegister(bool R, unsigned Rn,
                                                                   unsigned mask, unsigned SYSm)
{
    mnemonicWithCondition("msr");
    add(' ');
    if (!ARM::isARMnotCM(m_architecture))
        addSYSm(SYSm);
    else
        addMSRFieldMask(R, mask);
    add(", ");
    addReg(Rn);
}

void ARMInstructionSetDisassembler::Thumb2MoveToRegisterFromStatus(bool R, unsigned Rd,
                                                                   unsigned SYSm)
{
    mnemonicWithCondition("mrs");
    add(' ');
    addReg(Rd);
    add(", ");
    if (!ARM::isARMnotCM(m_architecture))
        addSYSm(SYSm);
    else
        add(R ? "spsr" : "cpsr");
}

void ARMInstructionSetDisassembler::Thumb2ChangeProcessorState(unsigned imod, bool M, bool A,
                                                               bool I, bool F, unsigned mode)
{
    const bool effect = imod == 2 || imod == 3;
    if (effect) {
        add(imod == 2 ? "cpsie.w " : "cpsid.w ");
        if (A)
            add('a');
        if (I)
            add('i');
        if (F)
            add('f');
    } else {
        add("cps ");
    }
    if (M) {
        if (effect)
            add(", ");
        add('#');
        addPretty(mode);
    }
}

void ARMInstructionSetDisassembler::Thumb2BranchChangeToJava(unsigned Rm)
{
    mnemonicWithCondition("bxj");
    regs(*this, {Rm});
}

void ARMInstructionSetDisassembler::Thumb2ExceptionReturn(unsigned Rn, unsigned imm8)
{
    mnemonicWithCondition("subs");
    add(" pc, ");
    addReg(Rn);
    immediate(*this, imm8);
}

void ARMInstructionSetDisassembler::Thumb2UndefinedInstruction()
{
    undefinedText();
}

// ---- Hints and barriers (ARM and Thumb-2) ------------------------------------------------------

void ARMInstructionSetDisassembler::ARMThumb2NoOperation() { mnemonicWithCondition("nop", !m_armState); }
void ARMInstructionSetDisassembler::ARMThumb2SendEvent() { mnemonicWithCondition("sev", !m_armState); }
void ARMInstructionSetDisassembler::ARMThumb2WaitForEvent() { mnemonicWithCondition("wfe", !m_armState); }
void ARMInstructionSetDisassembler::ARMThumb2WaitForInterrupt() { mnemonicWithCondition("wfi", !m_armState); }
void ARMInstructionSetDisassembler::ARMThumb2Yield() { mnemonicWithCondition("yield", !m_armState); }

void ARMInstructionSetDisassembler::ARMThumb2Debug(unsigned option)
{
    mnemonicWithCondition("dbg");
    add(" #");
    addPretty(option);
}

void ARMInstructionSetDisassembler::ARMThumb2ClearExclusive()
{
    mnemonicWithCondition("clrex");
}

namespace {

const char *barrierOption(unsigned option)
{
    switch (option & 15) {
    case 2: return "oshst";
    case 3: return "osh";
    case 6: return "nshst";
    case 7: return "nsh";
    case 10: return "ishst";
    case 11: return "ish";
    case 14: return "st";
    case 15: return "sy";
    default: return "?";
    }
}

} // namespace

void ARMInstructionSetDisassembler::ARMThumb2DataSynchronizationBarrier(unsigned option)
{
    mnemonicWithCondition("dsb");
    add(' ');
    add(barrierOption(option));
}

void ARMInstructionSetDisassembler::ARMThumb2DataMemoryBarrier(unsigned option)
{
    mnemonicWithCondition("dmb");
    add(' ');
    add(barrierOption(option));
}

void ARMInstructionSetDisassembler::ARMThumb2InstructionSynchronizationBarrier(unsigned)
{
    mnemonicWithCondition("isb");
}

// ---- Loads and stores --------------------------------------------------------------------------

void ARMInstructionSetDisassembler::ldr_str_b_sb_h_sh(bool isSigned, unsigned size, bool load,
                                                      bool unprivileged, bool wide)
{
    static constexpr const char *kLoads[2][4] = {{"ldrb", "ldrh", "ldr", "????"},
                                                 {"ldrsb", "ldrsh", "????", "????"}};
    static constexpr const char *kStores[4] = {"strb", "strh", "str", "????"};
    const char *name = load ? kLoads[isSigned][size & 3] : kStores[size & 3];
    if (unprivileged) {
        add(name);
        mnemonicWithCondition("t", wide);
    } else {
        mnemonicWithCondition(name, wide);
    }
}

void ARMInstructionSetDisassembler::Thumb2LoadStoreFormat1(bool S, bool U, unsigned size, bool L,
                                                           unsigned Rt, unsigned imm12)
{
    ldr_str_b_sb_h_sh(S, size, L, false, size == 2 || S);
    regs(*this, {Rt});
    add(", ");
    if (!U && imm12 == 0) {
        add("[pc, #-0]");
        return;
    }
    const std::uint32_t pc = align4(m_address + 2);
    m_labelAddress = U ? pc + imm12 : pc - imm12;
    addLabelAddress();
}

void ARMInstructionSetDisassembler::Thumb2LoadStoreFormat2(bool S, unsigned size, bool L,
                                                           unsigned Rn, unsigned Rt,
                                                           unsigned imm12)
{
    ldr_str_b_sb_h_sh(S, size, L, false, true);
    regs(*this, {Rt});
    add(", [");
    addReg(Rn);
    immediate(*this, imm12);
    add(']');
}

void ARMInstructionSetDisassembler::Thumb2LoadStoreFormat3(bool S, unsigned size, bool L,
                                                           unsigned Rn, unsigned Rt, unsigned imm8)
{
    ldr_str_b_sb_h_sh(S, size, L, false, false);
    regs(*this, {Rt});
    add(", [");
    addReg(Rn);
    add(", #-");
    addPretty(imm8);
    add(']');
}

void ARMInstructionSetDisassembler::Thumb2LoadStoreFormat4(bool S, unsigned size, bool L,
                                                           unsigned Rn, unsigned Rt, unsigned imm8)
{
    ldr_str_b_sb_h_sh(S, size, L, true, false);
    regs(*this, {Rt});
    add(", [");
    addReg(Rn);
    immediate(*this, imm8);
    add(']');
}

void ARMInstructionSetDisassembler::Thumb2LoadStoreFormat5(bool S, unsigned size, bool L,
                                                           unsigned Rn, unsigned Rt, bool U,
                                                           unsigned imm8)
{
    if (!S && size == 2 && L && Rn == 13 && U && imm8 == 4) {
        mnemonicWithCondition("pop", true);
        add(" {");
        addReg(Rt);
        add('}');
        return;
    }
    ldr_str_b_sb_h_sh(S, size, L, false, false);
    regs(*this, {Rt});
    add(", [");
    addReg(Rn);
    add(U ? "], #" : "], #-");
    addPretty(imm8);
}

void ARMInstructionSetDisassembler::Thumb2LoadStoreFormat6(bool S, unsigned size, bool L,
                                                           unsigned Rn, unsigned Rt, bool U,
                                                           unsigned imm8)
{
    if (!S && size == 2 && !L && Rn == 13 && !U && imm8 == 4) {
        mnemonicWithCondition("push", true);
        add(" {");
        addReg(Rt);
        add('}');
        return;
    }
    ldr_str_b_sb_h_sh(S, size, L, false, false);
    regs(*this, {Rt});
    add(", [");
    addReg(Rn);
    add(U ? ", #+" : ", #-");
    addPretty(imm8);
    add("]!");
}

void ARMInstructionSetDisassembler::Thumb2LoadStoreFormat7(bool S, unsigned size, bool L,
                                                           unsigned Rn, unsigned Rt,
                                                           unsigned shift, unsigned Rm)
{
    ldr_str_b_sb_h_sh(S, size, L, false, true);
    regs(*this, {Rt});
    add(", [");
    addReg(Rn);
    add(", ");
    addReg(Rm);
    if (shift) {
        add(", lsl #");
        addPretty(shift);
    }
    add(']');
}

void ARMInstructionSetDisassembler::Thumb2PreloadFormat1(bool PLI, bool U, unsigned imm12)
{
    mnemonicWithCondition(PLI ? "pli" : "pld");
    add(U ? " [pc, #" : " [pc, #-");
    addPretty(imm12);
    add(']');
}

void ARMInstructionSetDisassembler::Thumb2PreloadFormat2(bool PLI, unsigned Rn, unsigned imm12)
{
    mnemonicWithCondition(PLI ? "pli" : "pld");
    add(" [");
    addReg(Rn);
    add(", #+");
    addPretty(imm12);
    add(']');
}

void ARMInstructionSetDisassembler::Thumb2PreloadFormat3(bool PLI, unsigned Rn, unsigned imm8)
{
    mnemonicWithCondition(PLI ? "pli" : "pld");
    add(" [");
    addReg(Rn);
    add(", #-");
    addPretty(imm8);
    add(']');
}

void ARMInstructionSetDisassembler::Thumb2PreloadFormat7(bool PLI, unsigned Rn, unsigned shift,
                                                         unsigned Rm)
{
    mnemonicWithCondition(PLI ? "pli" : "pld");
    add(" [");
    addReg(Rn);
    add(", ");
    addReg(Rm);
    if (shift) {
        add(", lsl #");
        addPretty(shift);
    }
    add(']');
}

void ARMInstructionSetDisassembler::Thumb2LoadStoreDouble(bool P, bool U, bool W, bool L,
                                                          unsigned Rn, unsigned Rt, unsigned Rt2,
                                                          unsigned imm8)
{
    mnemonicWithCondition(L ? "ldrd" : "strd");
    regs(*this, {Rt, Rt2});
    add(", ");
    const unsigned offset = imm8 * 4;
    if (Rn == 15 && !(!U && imm8 == 0)) {
        const std::uint32_t pc = align4(m_address + 2);
        m_labelAddress = U ? pc + offset : pc - offset;
        addLabelAddress();
        return;
    }
    add('[');
    addReg(Rn);
    add(P ? ", #" : "], #");
    if (!U)
        add('-');
    addPretty(offset);
    if (P) {
        add(']');
        if (W)
            add('!');
    }
}

void ARMInstructionSetDisassembler::Thumb2LoadStoreExclusive(bool L, unsigned Rn, unsigned Rt,
                                                             unsigned Rd, unsigned imm8)
{
    if (L) {
        mnemonicWithCondition("ldrex");
        regs(*this, {Rt});
    } else {
        mnemonicWithCondition("strex");
        regs(*this, {Rd, Rt});
    }
    add(", [");
    addReg(Rn);
    if (imm8)
        immediate(*this, imm8 * 4);
    add(']');
}

void ARMInstructionSetDisassembler::Thumb2LoadStoreExclusiveByteHalfwordDoublewordTableBranch(
    bool L, unsigned Rn, unsigned Rt, unsigned Rt2, unsigned op, unsigned RdOrRm)
{
    switch (op) {
    case 0:
    case 1:
        mnemonicWithCondition(op == 0 ? "tbb" : "tbh");
        add(" [");
        addReg(Rn);
        add(", ");
        addReg(RdOrRm);
        add(op == 0 ? "]" : ", lsl #1]");
        return;
    case 4:
    case 5:
        if (L) {
            mnemonicWithCondition(op == 4 ? "ldrexb" : "ldrexh");
            regs(*this, {Rt});
        } else {
            mnemonicWithCondition(op == 4 ? "strexb" : "strexh");
            regs(*this, {RdOrRm, Rt});
        }
        break;
    case 7:
        if (L) {
            mnemonicWithCondition("ldrexd");
            regs(*this, {Rt, Rt2});
        } else {
            mnemonicWithCondition("strexd");
            regs(*this, {RdOrRm, Rt, Rt2});
        }
        break;
    default:
        return;
    }
    add(", [");
    addReg(Rn);
    add(']');
}

void ARMInstructionSetDisassembler::Thumb2LoadStoreMultiple(bool DB, bool IA, bool W, bool L,
                                                            unsigned Rn, bool PC, bool LR,
                                                            unsigned registerList)
{
    const unsigned list = (registerList & 0x1FFF) | (LR ? 0x4000u : 0u) | (PC ? 0x8000u : 0u);
    if (Rn == 13 && W && ((DB && !L) || (IA && L))) {
        mnemonicWithCondition(L ? "pop" : "push", true);
        add(" {");
        addRlist(list);
        add('}');
        return;
    }
    if (IA)
        mnemonicWithCondition(L ? "ldm" : "stm");
    else
        mnemonicWithCondition(L ? "ldmdb" : "stmdb");
    add(' ');
    addReg(Rn);
    if (W)
        add('!');
    add(", {");
    addRlist(list);
    add('}');
}

void ARMInstructionSetDisassembler::Thumb2ReturnFromException(bool ia, bool W, unsigned Rn)
{
    mnemonicWithCondition(ia ? "rfeia" : "rfedb");
    add(' ');
    addReg(Rn);
    if (W)
        add('!');
}

void ARMInstructionSetDisassembler::Thumb2SaveReturnState(bool ia, bool W, unsigned, unsigned mode)
{
    mnemonicWithCondition(ia ? "srsia" : "srsdb");
    add(" #");
    addPretty(mode);
    if (W)
        add('!');
}
