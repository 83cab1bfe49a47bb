// Text of the ARM integer, multiply, media and system instructions.
#include "arm/isa/ARMInstructionSetDisassembler.h"

#include <initializer_list>

namespace {

struct DataProcessingOp {
    const char *plain;
    const char *withS;
    bool hasRd;
    bool hasRn;
};
constexpr DataProcessingOp kDataProcessing[16] = {
    {"and", "ands", true, true}, {"eor", "eors", true, true}, {"sub", "subs", true, true},
    {"rsb", "rsbs", true, true}, {"add", "adds", true, true}, {"adc", "adcs", true, true},
    {"sbc", "sbcs", true, true}, {"rsc", "rscs", true, true}, {"tst", "tst", false, true},
    {"teq", "teq", false, true}, {"cmp", "cmp", false, true}, {"cmn", "cmn", false, true},
    {"orr", "orrs", true, true}, {"mov", "movs", true, false}, {"bic", "bics", true, true},
    {"mvn", "mvns", true, false},
};

constexpr unsigned rotateRight(unsigned value, unsigned amount)
{
    amount &= 31;
    return amount ? (value >> amount | value << (32 - amount)) : value;
}

} // namespace

// ---- Shared operations -------------------------------------------------------------------------

void ARMInstructionSetDisassembler::dataProcessing(unsigned opcode, bool S, unsigned Rn,
                                                   unsigned Rd)
{
    const DataProcessingOp &op = kDataProcessing[opcode & 15];
    const bool compare = opcode >= 8 && opcode <= 11;
    if (m_ual) {
        mnemonicWithCondition(S ? op.withS : op.plain);
    } else {
        mnemonicWithCondition(op.plain);
        if (S && !compare)
            add('s');
    }
    add(' ');
    if (op.hasRd) {
        addReg(Rd);
        add(", ");
    }
    if (op.hasRn) {
        addReg(Rn);
        add(", ");
    }
}

void ARMInstructionSetDisassembler::dataProcessingShift(unsigned type)
{
    add(kShiftNames[type & 3]);
}

void ARMInstructionSetDisassembler::loadStoreWordByte(bool L, bool B, bool T, unsigned Rd)
{
    if (m_ual) {
        add(L ? "ldr" : "str");
        if (B)
            add('b');
        if (T)
            add('t');
        mnemonicWithCondition("");
    } else {
        mnemonicWithCondition(L ? "ldr" : "str");
        if (B)
            add('b');
        if (T)
            add('t');
    }
    add(' ');
    addReg(Rd);
    add(", ");
}

void ARMInstructionSetDisassembler::addressingMode2Immediate(bool P, bool U, bool W, unsigned Rn,
                                                             unsigned offset12)
{
    if (Rn == 15 && P) {
        if (!U && offset12 == 0) {
            add("[pc, #-0]");
        } else {
            m_labelAddress = U ? m_address + 8 + offset12 : m_address + 8 - offset12;
            addLabelAddress();
        }
        return;
    }
    add('[');
    addReg(Rn);
    if (offset12 == 0) {
        add(']');
    } else {
        add(P ? ", #" : "], #");
        if (!U)
            add('-');
        addPretty(offset12);
        if (P)
            add(']');
    }
    if (W)
        add('!');
}

void ARMInstructionSetDisassembler::addressingMode2Register(bool P, bool U, bool W, unsigned Rn,
                                                            unsigned shiftImm, unsigned shiftType,
                                                            unsigned Rm)
{
    add('[');
    addReg(Rn);
    add(P ? ", " : "], ");
    add(U ? '+' : '-');
    addReg(Rm);
    if (shiftImm || shiftType) {
        add(", ");
        if (shiftType == 3 && shiftImm == 0) {
            add("rrx");
        } else {
            dataProcessingShift(shiftType);
            add(" #");
            addNumber(shiftImm == 0 && (shiftType == 1 || shiftType == 2) ? 32 : shiftImm);
        }
    }
    if (P)
        add(']');
    if (W)
        add('!');
}

void ARMInstructionSetDisassembler::moveStatusRegisterField(bool spsr, unsigned mask)
{
    mnemonicWithCondition("msr");
    add(' ');
    addMSRFieldMask(spsr, mask);
    add(", ");
}

// ---- Data processing ---------------------------------------------------------------------------

void ARMInstructionSetDisassembler::ARMDataProcessingImmediate(unsigned opcode, bool S,
                                                               unsigned Rn, unsigned Rd,
                                                               unsigned rotate, unsigned imm8)
{
    const unsigned value = rotateRight(imm8, 2 * rotate);
    if (Rn == 15 && !S && (opcode == 4 || (opcode == 2 && imm8 != 0))) {
        mnemonicWithCondition("adr");
        add(' ');
        addReg(Rd);
        add(", ");
        m_labelAddress = opcode == 4 ? m_address + 8 + value : m_address + 8 - value;
        addLabelAddress();
        return;
    }
    dataProcessing(opcode, S, Rn, Rd);
    add('#');
    addPretty(value);
}

void ARMInstructionSetDisassembler::ARMDataProcessingImmediateShift(unsigned opcode, bool S,
                                                                    unsigned Rn, unsigned Rd,
                                                                    unsigned shiftImm,
                                                                    unsigned shiftType,
                                                                    unsigned Rm)
{
    const unsigned amount = shiftImm == 0 && (shiftType == 1 || shiftType == 2) ? 32 : shiftImm;
    if (m_ual && opcode == 13 && (shiftImm || shiftType)) {
        if (shiftType == 3 && shiftImm == 0) {
            mnemonicWithCondition(S ? "rrxs" : "rrx");
            add(' ');
            addReg(Rd);
            add(", ");
            addReg(Rm);
            return;
        }
        static constexpr const char *kS[4] = {"lsls", "lsrs", "asrs", "rors"};
        mnemonicWithCondition(S ? kS[shiftType] : kShiftNames[shiftType]);
        add(' ');
        addReg(Rd);
        add(", ");
        addReg(Rm);
        add(", #");
        addNumber(amount);
        return;
    }
    dataProcessing(opcode, S, Rn, Rd);
    addReg(Rm);
    if (shiftImm || shiftType) {
        add(", ");
        if (shiftType == 3 && shiftImm == 0) {
            add("rrx");
        } else {
            dataProcessingShift(shiftType);
            add(" #");
            addNumber(amount);
        }
    }
}

void ARMInstructionSetDisassembler::ARMDataProcessingRegisterShift(unsigned opcode, bool S,
                                                                   unsigned Rn, unsigned Rd,
                                                                   unsigned Rs,
                                                                   unsigned shiftType,
                                                                   unsigned Rm)
{
    if (m_ual && opcode == 13) {
        static constexpr const char *kS[4] = {"lsls", "lsrs", "asrs", "rors"};
        mnemonicWithCondition(S ? kS[shiftType & 3] : kShiftNames[shiftType & 3]);
        add(' ');
        addReg(Rd);
        add(", ");
        addReg(Rm);
        add(", ");
        addReg(Rs);
        return;
    }
    dataProcessing(opcode, S, Rn, Rd);
    addReg(Rm);
    add(", ");
    dataProcessingShift(shiftType);
    add(' ');
    addReg(Rs);
}

// ---- Loads and stores --------------------------------------------------------------------------

void ARMInstructionSetDisassembler::ARMLoadStoreImmediateOffset(bool P, bool U, bool B, bool W,
                                                                bool L, unsigned Rn, unsigned Rd,
                                                                unsigned imm12)
{
    const bool T = !P && W;
    loadStoreWordByte(L, B, T, Rd);
    addressingMode2Immediate(P, U, W && !T, Rn, imm12);
}

void ARMInstructionSetDisassembler::ARMLoadStoreRegisterOffset(bool P, bool U, bool B, bool W,
                                                               bool L, unsigned Rn, unsigned Rd,
                                                               unsigned shiftImm,
                                                               unsigned shiftType, unsigned Rm)
{
    const bool T = !P && W;
    loadStoreWordByte(L, B, T, Rd);
    addressingMode2Register(P, U, W && !T, Rn, shiftImm, shiftType, Rm);
}

void ARMInstructionSetDisassembler::ARMLoadStoreExtras(bool P, bool U, bool I, bool W, bool L,
                                                       unsigned Rn, unsigned Rd,
                                                       unsigned highNibble, unsigned sh,
                                                       unsigned lowNibble)
{
    static constexpr const char *kTail[4][2] = {{"", ""}, {"h", "h"}, {"d", "sb"}, {"d", "sh"}};
    const char *tail = kTail[sh & 3][L];
    const bool doubleword = !L && sh >= 2;
    bool showW = W;
    if (m_ual) {
        add(doubleword ? (sh == 2 ? "ldr" : "str") : (L ? "ldr" : "str"));
        add(tail);
        if (!P && W && !doubleword) {
            add('t');
            showW = false;
        }
        mnemonicWithCondition("");
    } else {
        mnemonicWithCondition(doubleword ? (sh == 2 ? "ldr" : "str") : (L ? "ldr" : "str"));
        add(tail);
    }
    add(' ');
    addReg(Rd);
    if (doubleword && m_ual) {
        add(", ");
        addReg((Rd + 1) & 15);
    }
    add(", ");
    if (I) {
        const unsigned offset = highNibble << 4 | lowNibble;
        if (Rn == 15 && P) {
            if (!U && offset == 0) {
                add("[pc, #-0]");
            } else {
                m_labelAddress = U ? m_address + 8 + offset : m_address + 8 - offset;
                addLabelAddress();
            }
        } else {
            add('[');
            addReg(Rn);
            if (offset == 0) {
                add(']');
            } else {
                add(P ? ", #" : "], #");
                if (!U)
                    add('-');
                addPretty(offset);
                if (P)
                    add(']');
            }
        }
    } else {
        add('[');
        addReg(Rn);
        add(P ? ", " : "], ");
        add(U ? '+' : '-');
        addReg(lowNibble);
        if (P)
            add(']');
    }
    if (showW)
        add('!');
}

void ARMInstructionSetDisassembler::ARMLoadStoreMultipleInstruction(bool P, bool U, bool S,
                                                                    bool W, bool L, unsigned Rn,
                                                                    unsigned registerList)
{
    if (m_ual) {
        if (Rn == 13 && !S && W && ((!L && P && !U) || (L && !P && U))) {
            mnemonicWithCondition(L ? "pop" : "push");
            add(" {");
            addRlist(registerList);
            add('}');
            return;
        }
        add(L ? "ldm" : "stm");
        if (U && !P) {
            if (S)
                add("ia");
        } else if (U) {
            add("ib");
        } else {
            add(P ? "db" : "da");
        }
        mnemonicWithCondition("");
    } else {
        mnemonicWithCondition(L ? "ldm" : "stm");
        if (Rn == 13) {
            add(P == L ? 'e' : 'f');
            add(U == L ? 'd' : 'a');
        } else {
            add(U ? 'i' : 'd');
            add(P ? 'b' : 'a');
        }
    }
    add(' ');
    addReg(Rn);
    if (W)
        add('!');
    add(", {");
    addRlist(registerList);
    add('}');
    if (S)
        add('^');
}

void ARMInstructionSetDisassembler::ARMSwapWordSwapByte(bool B, unsigned Rn, unsigned Rd,
                                                        unsigned Rm)
{
    if (m_ual) {
        mnemonicWithCondition(B ? "swpb" : "swp");
    } else {
        mnemonicWithCondition("swp");
        if (B)
            add('b');
    }
    add(' ');
    addReg(Rd);
    add(", ");
    addReg(Rm);
    add(", [");
    addReg(Rn);
    add(']');
}

void ARMInstructionSetDisassembler::ARMLoadStoreRegisterExclusive(unsigned op, unsigned Rn,
                                                                  unsigned Rd, unsigned Rm)
{
    static constexpr const char *kSize[4] = {"", "d", "b", "h"};
    const bool load = op & 1;
    const unsigned size = op >> 1 & 3;
    add(load ? "ldrex" : "strex");
    add(kSize[size]);
    mnemonicWithCondition("");
    add(' ');
    addReg(Rd);
    if (load) {
        if (size == 1) {
            add(", ");
            addReg((Rd + 1) & 15);
        }
    } else {
        add(", ");
        addReg(Rm);
        if (size == 1) {
            add(", ");
            addReg((Rm + 1) & 15);
        }
    }
    add(", [");
    addReg(Rn);
    add(']');
}

// ---- Status registers, branches, miscellaneous -------------------------------------------------

void ARMInstructionSetDisassembler::ARMMoveStatusRegisterToRegister(bool R, unsigned Rd)
{
    mnemonicWithCondition("mrs");
    add(' ');
    addReg(Rd);
    add(R ? ", spsr" : ", cpsr");
}

void ARMInstructionSetDisassembler::ARMMoveStatusRegisterFromImmediate(bool R, unsigned fieldMask,
                                                                       unsigned rotate,
                                                                       unsigned imm8)
{
    moveStatusRegisterField(R, fieldMask);
    add('#');
    addPretty(rotateRight(imm8, 2 * rotate));
}

void ARMInstructionSetDisassembler::ARMMoveStatusRegisterFromRegister(bool R, unsigned fieldMask,
                                                                      unsigned Rm)
{
    moveStatusRegisterField(R, fieldMask);
    addReg(Rm);
}

void ARMInstructionSetDisassembler::ARMBranchAndBranchWithLink(bool L, unsigned imm24)
{
    mnemonicWithCondition(L ? "bl" : "b");
    add(' ');
    const std::int32_t offset = static_cast<std::int32_t>(imm24 << 8) >> 8;
    m_labelAddress = m_address + 8 + 4u * static_cast<std::uint32_t>(offset);
    addLabelAddress();
}

void ARMInstructionSetDisassembler::ARMBranchExchangeInstructionSetImmediate(bool H,
                                                                             unsigned imm24)
{
    add("blx ");
    const std::int32_t offset = static_cast<std::int32_t>(imm24 << 8) >> 8;
    m_labelAddress = m_address + 8 + 4u * static_cast<std::uint32_t>(offset) + (H ? 2 : 0);
    addLabelAddress();
}

void ARMInstructionSetDisassembler::ARMBranchExchangeInstructionSet(unsigned kind, unsigned Rm)
{
    mnemonicWithCondition(kind == 2 ? "bxj" : kind == 3 ? "blx" : "bx");
    add(' ');
    addReg(Rm);
}

void ARMInstructionSetDisassembler::ARMCountLeadingZeros(unsigned Rd, unsigned Rm)
{
    mnemonicWithCondition("clz");
    add(' ');
    addReg(Rd);
    add(", ");
    addReg(Rm);
}

void ARMInstructionSetDisassembler::QAddSub(QAddSubOperation operation, unsigned Rn, unsigned Rd,
                                            unsigned Rm)
{
    static constexpr const char *kNames[4] = {"qadd", "qdadd", "qsub", "qdsub"};
    mnemonicWithCondition(kNames[operation & 3]);
    add(' ');
    addReg(Rd);
    add(", ");
    addReg(Rm);
    add(", ");
    addReg(Rn);
}

void ARMInstructionSetDisassembler::ARMSoftwareBreakpoint(unsigned imm12, unsigned imm4)
{
    mnemonicWithCondition("bkpt");
    add(" #");
    addPretty(imm12 * 16 + imm4);
}

void ARMInstructionSetDisassembler::ARMSoftwareInterrupt(unsigned imm24)
{
    mnemonicWithCondition(m_ual ? "svc" : "swi");
    add(" #");
    addPretty(imm24);
}

void ARMInstructionSetDisassembler::ARMUndefinedInstruction()
{
    undefinedText();
}

// ---- Multiplies --------------------------------------------------------------------------------

namespace {

// Mnemonic with an optional S in the syntax's place, then the registers.
struct MultiplyText {
    ARMInstructionSetDisassembler &d;
    void head(const char *base, bool S)
    {
        if (S && d.m_ual) {
            d.add(base);
            d.add('s');
            d.mnemonicWithCondition("");
        } else {
            d.mnemonicWithCondition(base);
            if (S)
                d.add('s');
        }
    }
    void regs(std::initializer_list<unsigned> list)
    {
        bool first = true;
        for (unsigned r : list) {
            d.add(first ? " " : ", ");
            first = false;
            d.addReg(r);
        }
    }
    void suffixed(const char *base, const char *suffix)
    {
        d.add(base);
        d.add(suffix);
        d.mnemonicWithCondition("");
    }
};

} // namespace

void ARMInstructionSetDisassembler::ARM_MLA(bool S, unsigned Rd, unsigned Ra, unsigned Rs,
                                            unsigned Rm)
{
    MultiplyText t{*this};
    t.head("mla", S);
    t.regs({Rd, Rm, Rs, Ra});
}
void ARMInstructionSetDisassembler::ARM_MLS(unsigned Rd, unsigned Ra, unsigned Rs, unsigned Rm)
{
    MultiplyText t{*this};
    t.head("mls", false);
    t.regs({Rd, Rm, Rs, Ra});
}
void ARMInstructionSetDisassembler::ARM_MUL(bool S, unsigned Rd, unsigned Rs, unsigned Rm)
{
    MultiplyText t{*this};
    t.head("mul", S);
    t.regs({Rd, Rm, Rs});
}
void ARMInstructionSetDisassembler::ARM_SMULL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs,
                                              unsigned Rm)
{
    MultiplyText t{*this};
    t.head("smull", S);
    t.regs({RdLo, RdHi, Rm, Rs});
}
void ARMInstructionSetDisassembler::ARM_SMLAL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs,
                                              unsigned Rm)
{
    MultiplyText t{*this};
    t.head("smlal", S);
    t.regs({RdLo, RdHi, Rm, Rs});
}
void ARMInstructionSetDisassembler::ARM_UMAAL(unsigned RdHi, unsigned RdLo, unsigned Rs,
                                              unsigned Rm)
{
    MultiplyText t{*this};
    t.head("umaal", false);
    t.regs({RdLo, RdHi, Rm, Rs});
}
void ARMInstructionSetDisassembler::ARM_UMULL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs,
                                              unsigned Rm)
{
    MultiplyText t{*this};
    t.head("umull", S);
    t.regs({RdLo, RdHi, Rm, Rs});
}
void ARMInstructionSetDisassembler::ARM_UMLAL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs,
                                              unsigned Rm)
{
    MultiplyText t{*this};
    t.head("umlal", S);
    t.regs({RdLo, RdHi, Rm, Rs});
}
void ARMInstructionSetDisassembler::ARM_SMLAxy(unsigned Rd, unsigned Ra, unsigned Rs, bool y,
                                               bool x, unsigned Rm)
{
    MultiplyText t{*this};
    const char xy[3] = {x ? 't' : 'b', y ? 't' : 'b', 0};
    t.suffixed("smla", xy);
    t.regs({Rd, Rm, Rs, Ra});
}
void ARMInstructionSetDisassembler::ARM_SMLAWx(unsigned Rd, unsigned Ra, unsigned Rs, bool y,
                                               unsigned Rm)
{
    MultiplyText t{*this};
    t.suffixed("smlaw", y ? "t" : "b");
    t.regs({Rd, Rm, Rs, Ra});
}
void ARMInstructionSetDisassembler::ARM_SMULWx(unsigned Rd, unsigned Rs, bool y, unsigned Rm)
{
    MultiplyText t{*this};
    t.suffixed("smulw", y ? "t" : "b");
    t.regs({Rd, Rm, Rs});
}
void ARMInstructionSetDisassembler::ARM_SMLALxy(unsigned RdHi, unsigned RdLo, unsigned Rs, bool y,
                                                bool x, unsigned Rm)
{
    MultiplyText t{*this};
    const char xy[3] = {x ? 't' : 'b', y ? 't' : 'b', 0};
    t.suffixed("smlal", xy);
    t.regs({RdLo, RdHi, Rm, Rs});
}
void ARMInstructionSetDisassembler::ARM_SMULxy(unsigned Rd, unsigned Rs, bool y, bool x,
                                               unsigned Rm)
{
    MultiplyText t{*this};
    const char xy[3] = {x ? 't' : 'b', y ? 't' : 'b', 0};
    t.suffixed("smul", xy);
    t.regs({Rd, Rm, Rs});
}
void ARMInstructionSetDisassembler::ARM_SMLAD(unsigned Rd, unsigned Ra, unsigned Rs, bool X,
                                              unsigned Rm)
{
    MultiplyText t{*this};
    t.suffixed("smlad", X ? "x" : "");
    t.regs({Rd, Rm, Rs, Ra});
}
void ARMInstructionSetDisassembler::ARM_SMLALD(unsigned RdHi, unsigned RdLo, unsigned Rs, bool X,
                                               unsigned Rm)
{
    MultiplyText t{*this};
    t.suffixed("smlald", X ? "x" : "");
    t.regs({RdLo, RdHi, Rm, Rs});
}
void ARMInstructionSetDisassembler::ARM_SMUAD(unsigned Rd, unsigned Rs, bool X, unsigned Rm)
{
    MultiplyText t{*this};
    t.suffixed("smuad", X ? "x" : "");
    t.regs({Rd, Rm, Rs});
}
void ARMInstructionSetDisassembler::ARM_SMLSD(unsigned Rd, unsigned Ra, unsigned Rs, bool X,
                                              unsigned Rm)
{
    MultiplyText t{*this};
    t.suffixed("smlsd", X ? "x" : "");
    t.regs({Rd, Rm, Rs, Ra});
}
void ARMInstructionSetDisassembler::ARM_SMLSLD(unsigned RdHi, unsigned RdLo, unsigned Rs, bool X,
                                               unsigned Rm)
{
    MultiplyText t{*this};
    t.suffixed("smlsld", X ? "x" : "");
    t.regs({RdLo, RdHi, Rm, Rs});
}
void ARMInstructionSetDisassembler::ARM_SMUSD(unsigned Rd, unsigned Rs, bool X, unsigned Rm)
{
    MultiplyText t{*this};
    t.suffixed("smusd", X ? "x" : "");
    t.regs({Rd, Rm, Rs});
}
void ARMInstructionSetDisassembler::ARM_SMMUL(unsigned Rd, unsigned Rs, bool R, unsigned Rm)
{
    MultiplyText t{*this};
    t.suffixed("smmul", R ? "r" : "");
    t.regs({Rd, Rm, Rs});
}
void ARMInstructionSetDisassembler::ARM_SMMLA(unsigned Rd, unsigned Ra, unsigned Rs, bool R,
                                              unsigned Rm)
{
    MultiplyText t{*this};
    t.suffixed("smmla", R ? "r" : "");
    t.regs({Rd, Rm, Rs, Ra});
}
void ARMInstructionSetDisassembler::ARM_SMMLS(unsigned Rd, unsigned Ra, unsigned Rs, bool R,
                                              unsigned Rm)
{
    MultiplyText t{*this};
    t.suffixed("smmls", R ? "r" : "");
    t.regs({Rd, Rm, Rs, Ra});
}
void ARMInstructionSetDisassembler::ARM_USAD8(unsigned Rd, unsigned Rs, unsigned Rm)
{
    MultiplyText t{*this};
    t.suffixed("usad8", "");
    t.regs({Rd, Rm, Rs});
}
void ARMInstructionSetDisassembler::ARM_USADA8(unsigned Rd, unsigned Ra, unsigned Rs, unsigned Rm)
{
    MultiplyText t{*this};
    t.suffixed("usada8", "");
    t.regs({Rd, Rm, Rs, Ra});
}

// ---- Media and system --------------------------------------------------------------------------

void ARMInstructionSetDisassembler::ARMChangeProcessorState(unsigned imod, bool M, bool A, bool I,
                                                            bool F, unsigned mode)
{
    mnemonicWithCondition("cps");
    if (imod < 2) {
        add(' ');
        if (M) {
            add('#');
            addPretty(mode);
        }
        return;
    }
    add(imod == 2 ? "ie " : "id ");
    if (A)
        add('a');
    if (I)
        add('i');
    if (F)
        add('f');
    if (M) {
        add(", #");
        addPretty(mode);
    }
}

void ARMInstructionSetDisassembler::ARMSetEndianness(bool E)
{
    mnemonicWithCondition("setend");
    add(E ? " be" : " le");
}

void ARMInstructionSetDisassembler::ARMPreload(bool instruction, bool registerForm, bool U,
                                               unsigned Rn, unsigned offset)
{
    mnemonicWithCondition(instruction ? "pli" : "pld");
    add(' ');
    if (registerForm)
        addressingMode2Register(true, U, false, Rn, offset >> 7 & 31, offset >> 5 & 3,
                                offset & 15);
    else
        addressingMode2Immediate(true, U, false, Rn, offset & 0xFFF);
}

void ARMInstructionSetDisassembler::ARMSaveReturnState(bool P, bool U, bool W, unsigned mode)
{
    add("srs");
    add(U ? 'i' : 'd');
    add(P ? 'b' : 'a');
    mnemonicWithCondition("");
    add(" sp, #");
    addPretty(mode);
    if (W)
        add('!');
}

void ARMInstructionSetDisassembler::ARMReturnFromException(bool P, bool U, bool W, unsigned Rn)
{
    add("rfe");
    add(U ? 'i' : 'd');
    add(P ? 'b' : 'a');
    mnemonicWithCondition("");
    add(' ');
    addReg(Rn);
    if (W)
        add('!');
}

void ARMInstructionSetDisassembler::parallelAddSub(SIMDAddSubGroup group,
                                                   SIMDAddSubOperation operation, unsigned Rd,
                                                   unsigned Rm, unsigned Rn)
{
    static constexpr const char *kGroups[6] = {"s", "q", "sh", "u", "uq", "uh"};
    static constexpr const char *kOps[6] = {"add8", "add16", "asx", "sub8", "sub16", "sax"};
    add(kGroups[group % 6]);
    const unsigned op = operation % 6;
    if (!m_ual && op == SIMDASX)
        add("addsubx");
    else if (!m_ual && op == SIMDSAX)
        add("subaddx");
    else
        add(kOps[op]);
    mnemonicWithCondition("");
    add(' ');
    addReg(Rd);
    add(", ");
    addReg(Rn);
    add(", ");
    addReg(Rm);
}

void ARMInstructionSetDisassembler::ARMHalfwordPack(unsigned Rn, unsigned Rd, unsigned shiftImm,
                                                    bool tb, unsigned Rm)
{
    mnemonicWithCondition(tb ? "pkhtb" : "pkhbt");
    add(' ');
    addReg(Rd);
    add(", ");
    addReg(Rn);
    add(", ");
    addReg(Rm);
    if (shiftImm) {
        add(tb ? ", asr #" : ", lsl #");
        addNumber(shiftImm);
    }
}

void ARMInstructionSetDisassembler::ARMWordSaturate(bool U, unsigned satImm, unsigned Rd,
                                                    unsigned shiftImm, bool sh, unsigned Rm)
{
    mnemonicWithCondition(U ? "usat" : "ssat");
    add(' ');
    addReg(Rd);
    add(", #");
    addNumber(U ? satImm : satImm + 1);
    add(", ");
    addReg(Rm);
    if (sh) {
        add(", asr #");
        addNumber(shiftImm ? shiftImm : 32);
    } else if (shiftImm) {
        add(", lsl #");
        addNumber(shiftImm);
    }
}

void ARMInstructionSetDisassembler::ARMParallelHalfwordSaturate(bool U, unsigned satImm,
                                                                unsigned Rd, unsigned Rm)
{
    mnemonicWithCondition(U ? "usat16" : "ssat16");
    add(' ');
    addReg(Rd);
    add(", #");
    addNumber(U ? satImm : satImm + 1);
    add(", ");
    addReg(Rm);
}

void ARMInstructionSetDisassembler::ARMSelectBytes(unsigned Rn, unsigned Rd, unsigned Rm)
{
    mnemonicWithCondition("sel");
    add(' ');
    addReg(Rd);
    add(", ");
    addReg(Rn);
    add(", ");
    addReg(Rm);
}

void ARMInstructionSetDisassembler::signZeroExtend(signZeroExtendOperation operation, unsigned Rn,
                                                   unsigned Rd, unsigned rotate, unsigned Rm)
{
    static constexpr const char *kWithAdd[6] = {"sxtah", "uxtah", "sxtab16", "uxtab16", "sxtab",
                                                "uxtab"};
    static constexpr const char *kPlain[6] = {"sxth", "uxth", "sxtb16", "uxtb16", "sxtb", "uxtb"};
    const unsigned op = operation % 6;
    mnemonicWithCondition(Rn == 15 ? kPlain[op] : kWithAdd[op]);
    add(' ');
    addReg(Rd);
    add(", ");
    if (Rn != 15) {
        addReg(Rn);
        add(", ");
    }
    addReg(Rm);
    if (rotate & 3) {
        add(", ror #");
        addNumber((rotate & 3) * 8);
    }
}

void ARMInstructionSetDisassembler::ARMReverseByteOrder(bool b22, unsigned Rd, bool b7,
                                                        unsigned Rm)
{
    mnemonicWithCondition(b22 ? "revsh" : b7 ? "rev16" : "rev");
    add(' ');
    addReg(Rd);
    add(", ");
    addReg(Rm);
}

void ARMInstructionSetDisassembler::ARMBitFieldClearInsert(unsigned msb, unsigned Rd, unsigned lsb,
                                                           unsigned Rn)
{
    mnemonicWithCondition(Rn == 15 ? "bfc" : "bfi");
    add(' ');
    addReg(Rd);
    if (Rn != 15) {
        add(", ");
        addReg(Rn);
    }
    add(", #");
    addNumber(lsb);
    add(", #");
    addNumber(msb - lsb + 1);
}

void ARMInstructionSetDisassembler::ARMBitFieldExtract(bool U, unsigned widthm1, unsigned Rd,
                                                       unsigned lsb, unsigned Rn)
{
    mnemonicWithCondition(U ? "ubfx" : "sbfx");
    add(' ');
    addReg(Rd);
    add(", ");
    addReg(Rn);
    add(", #");
    addNumber(lsb);
    add(", #");
    addNumber(widthm1 + 1);
}

void ARMInstructionSetDisassembler::ARMMov16BitImmediate(bool top, unsigned Rd, unsigned imm16)
{
    mnemonicWithCondition(top ? "movt" : "movw");
    add(' ');
    addReg(Rd);
    add(", #");
    addPretty(imm16);
}

void ARMInstructionSetDisassembler::ARMReverseBitOrder(unsigned Rd, unsigned Rm)
{
    mnemonicWithCondition("rbit");
    add(' ');
    addReg(Rd);
    add(", ");
    addReg(Rm);
}
