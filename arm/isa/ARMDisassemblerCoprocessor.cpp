// Text of the coprocessor instructions: the generic forms, the XScale accumulator (coprocessor 0)
// and the VFP and Advanced SIMD register file (coprocessors 10 and 11).
#include "arm/isa/ARMInstructionSetDisassembler.h"

// The number passed here is already joined from its encoding fields. For s registers the extra bit
// is the lowest one (field * 2 + bit), for d registers the highest (field + 16 * bit). Field 1
// with the bit set is therefore s3 or d17, and mixing up the two formulas names a wrong but
// plausible register.
void ARMInstructionSetDisassembler::addSReg(unsigned n)
{
    add('s');
    addNumber(n);
}

void ARMInstructionSetDisassembler::addDReg(unsigned n)
{
    add('d');
    addNumber(n);
}

// n counts d registers even for a quad operand. Each q register overlays two d registers, so quad
// with n = 6 prints q3, while the same n without quad prints d6.
void ARMInstructionSetDisassembler::addVReg(bool quad, unsigned n)
{
    if (quad) {
        add('q');
        addNumber(n / 2);
    } else {
        addDReg(n);
    }
}

namespace {

// PC value for PC-relative coprocessor addresses, bits 1:0 cleared.
std::uint32_t alignedPC(const ARMInstructionSetDisassembler &d)
{
    // In ARM state the PC reads as the instruction address plus 8. Clearing bits 1:0 keeps the
    // base word aligned, as the word-scaled offsets of these instructions expect.
    return (d.m_address + (d.m_armState ? 8 : 2)) & ~3u;
}

// Prints the plain number whatever the register, so 13 comes out as r13. The vdup and the byte and
// halfword vmov forms use it, while the 32-bit moves go through addReg.
void numberedReg(ARMInstructionSetDisassembler &d, unsigned r)
{
    d.add('r');
    d.addNumber(r);
}

} // namespace

// ---- Load and store ----------------------------------------------------------------------------

void ARMInstructionSetDisassembler::ARMCoprocessorLoadStore(bool two, bool P, bool U, bool N,
                                                            bool W, bool L, unsigned Rn,
                                                            unsigned CRd, unsigned coproc,
                                                            unsigned imm8)
{
    // Coprocessors 10 and 11 are taken out first because they have their own mnemonics and
    // register names. The number also carries the precision: 10 means single, 11 means double. N
    // is handed on as the extra bit of the register number.
    if (coproc == 10 || coproc == 11) {
        if (two)
            undefinedText(); // the unconditional forms are no VFP instruction of these architectures
        else
            VFPLoadStore(coproc == 10, P, U, N, W, L, Rn, CRd, imm8);
        return;
    }
    // The two syntaxes put the condition in different places. Unified syntax ends with it, so the
    // suffixes go first and the empty mnemonic adds just the condition (ldcleq). The older syntax
    // puts the condition straight after the base name and the l last (ldceql).
    if (m_ual) {
        add(L ? "ldc" : "stc");
        if (two)
            add('2');
        if (N)
            add('l');
        mnemonicWithCondition("");
    } else {
        mnemonicWithCondition(L ? "ldc" : "stc");
        if (two)
            add('2');
        if (N)
            add('l');
    }
    add(" p");
    addNumber(coproc);
    add(", c");
    addNumber(CRd);
    // imm8 counts words, so a field of 3 is a byte offset of 12.
    const unsigned offset = imm8 * 4;
    // Only a PC-relative load with an offset applied before the access turns into a label. A
    // subtracted offset of zero is kept out, because a label would lose the clear U bit; it falls
    // through to the bracket form and prints #-0.
    if (L && Rn == 15 && P && (U || offset != 0)) {
        add(", ");
        // addLabelAddress takes no argument: the target is passed through m_labelAddress, which
        // has to be set before the call.
        m_labelAddress = U ? alignedPC(*this) + offset : alignedPC(*this) - offset;
        addLabelAddress();
        return;
    }
    add(", [");
    addReg(Rn);
    if (P) {
        add(U ? ", #" : ", #-");
        addPretty(offset);
        add(']');
        if (W)
            add('!');
    } else if (W) {
        // With P clear and W set the offset is applied after the access, so the bracket closes
        // before the offset.
        add(U ? "], #" : "], #-");
        addPretty(offset);
    } else {
        // With P and W both clear there is no offset. The eight bits are an option for the
        // coprocessor, so they print unscaled, in hex and in braces.
        add("], {");
        addHexString(imm8, 2, true);
        add('}');
    }
}

// P, U and W choose the form. P without W is a single register transfer; P clear with U set is a
// multiple transfer going up, with W as optional writeback; P and W set with U clear is a multiple
// transfer going down, where writeback is mandatory.
void ARMInstructionSetDisassembler::VFPLoadStore(bool single, bool P, bool U, bool D, bool W,
                                                 bool L, unsigned Rn, unsigned Vd,
                                                 unsigned offset8)
{
    if (P && !W) {
        if (m_ual)
            mnemonicWithCondition(L ? "vldr" : "vstr");
        else
            mnemonicWithCondition(L ? (single ? "flds" : "fldd") : (single ? "fsts" : "fstd"));
        add(' ');
        // The extra bit D is the low bit of a single register number and bit 4 of a double one. Vd
        // = 2 with D = 1 gives s5 or d18.
        if (single)
            addSReg(Vd * 2 + D);
        else
            addDReg(Vd + 16 * D);
        const unsigned offset = offset8 * 4;
        // Unlike the generic form, stores relative to the PC also get a label here. A zero offset
        // with U clear is again left to the bracket form, to keep its sign visible.
        if (Rn == 15 && (offset8 != 0 || U)) {
            add(", ");
            m_labelAddress = U ? alignedPC(*this) + offset : alignedPC(*this) - offset;
            addLabelAddress();
            return;
        }
        add(", [");
        addReg(Rn);
        // A zero offset is normally dropped, giving [r1]. The exception is the PC base with U
        // clear, which prints #-0 so that it cannot be mistaken for the U-set encoding.
        if (offset8 != 0 || (Rn == 15 && !U)) {
            add(U ? ", #" : ", #-");
            addPretty(offset);
        }
        add(']');
        return;
    }
    if ((!P && U) || (P && !U && W)) {
        // The register number is resolved here, so vfpMultiple receives the first register of the
        // list and need not know about the D bit.
        vfpMultiple(single, P, U, W, L, Rn, single ? Vd * 2 + D : Vd + 16 * D, offset8);
        return;
    }
    if (W) // P clear, U clear, W set; P set, U set, W set
        undefinedText();
}

// The U argument is unnamed because P settles the direction: the caller gets here with P set only
// when U is clear, and with P clear only when U is set. P set also implies W set.
void ARMInstructionSetDisassembler::vfpMultiple(bool single, bool P, bool, bool W, bool L,
                                                unsigned Rn, unsigned first, unsigned offset8)
{
    // offset8 counts words, and a double takes two. An odd count in the double form marks the x
    // variant, which keeps its old mnemonic even in unified syntax. With offset8 = 5 the name ends
    // in x and the list has 5 / 2 = 2 registers.
    const bool xForm = !single && (offset8 & 1);
    if (!m_ual || xForm) {
        const char *base;
        // With r13 as the base the stack names are used instead of the direction names. A load and
        // a store in the same direction get opposite stack names: decrement before is fldmea for a
        // load but fstmfd for a store.
        if (P)
            base = L ? (Rn == 13 ? "fldmea" : "fldmdb") : (Rn == 13 ? "fstmfd" : "fstmdb");
        else
            base = L ? (Rn == 13 ? "fldmfd" : "fldmia") : (Rn == 13 ? "fstmea" : "fstmia");
        add(base);
        add(xForm ? "x" : single ? "s" : "d");
        mnemonicWithCondition("");
        add(' ');
        addReg(Rn);
        if (W)
            add('!');
        add(", {");
    } else if (!L && P && Rn == 13) {
        // W need not be tested for vpush, since P set already implies writeback here. The vpop
        // test below must check it, because an increment-after load without writeback is also
        // valid and has to print as vldmia.
        mnemonicWithCondition("vpush");
        add(" {");
    } else if (L && !P && W && Rn == 13) {
        mnemonicWithCondition("vpop");
        add(" {");
    } else {
        mnemonicWithCondition(L ? (P ? "vldmdb" : "vldmia") : (P ? "vstmdb" : "vstmia"));
        add(' ');
        addReg(Rn);
        if (W)
            add('!');
        add(", {");
    }
    // A double-precision list holds at most 16 registers and ends at d31: lists that start in
    // d16-d31 (VFPv3-D32 and Advanced SIMD code) are real lists, not invalid ones.
    const unsigned count = single ? offset8 : offset8 / 2;
    // The list is checked before the loop so that no register above s31 or d31 is printed. For
    // example, first = 30 with offset8 = 6 in the double form means three registers, 30 + 3 > 32,
    // and the text replaces the list. The closing brace is still added after it.
    const bool invalid = single ? (offset8 == 0 || first + count > 32)
                                : (offset8 < 2 || count > 16 || first + count > 32);
    if (invalid) {
        add("invalid register list");
    } else {
        for (unsigned i = 0; i < count; ++i) {
            if (i)
                add(", ");
            if (single)
                addSReg(first + i);
            else
                addDReg(first + i);
        }
    }
    add('}');
}

// ---- Register transfers ------------------------------------------------------------------------

void ARMInstructionSetDisassembler::ARMCoprocessorRegisterTransfers(bool two, unsigned opcode1,
                                                                    bool L, unsigned CRn,
                                                                    unsigned Rd, unsigned coproc,
                                                                    unsigned opcode2, unsigned CRm)
{
    if (coproc == 10 || coproc == 11) {
        if (two)
            undefinedText();
        else
            VFPRegisterTransfer(coproc == 10, opcode1, L, CRn, Rd, opcode2);
        return;
    }
    // Coprocessor 0 has the accumulator meaning on XScale cores only. On other core types the same
    // encoding prints as a generic mrc or mcr.
    if (coproc == 0 && m_coreType == ARM::XScale) {
        XScaleRegisterTransfer(CRn, Rd, opcode2, CRm);
        return;
    }
    add(L ? "mrc" : "mcr");
    if (two)
        add('2');
    mnemonicWithCondition("");
    add(" p");
    addNumber(coproc);
    add(", ");
    addNumber(opcode1);
    add(", ");
    addReg(Rd);
    add(", c");
    addNumber(CRn);
    add(", c");
    addNumber(CRm);
    // A zero opcode2 is left out, as assembler syntax lets it be optional.
    if (opcode2) {
        add(", ");
        addNumber(opcode2);
    }
}

// CRn does not name a register here but selects the multiply-accumulate variant. The accumulator
// number comes from opc2, and the two factors print with CRm before Rt.
void ARMInstructionSetDisassembler::XScaleRegisterTransfer(unsigned CRn, unsigned Rt,
                                                           unsigned opc2, unsigned CRm)
{
    const char *name = nullptr;
    switch (CRn) {
    case 0: name = "mia"; break;
    case 8: name = "miaph"; break;
    case 12: name = "miabb"; break;
    case 13: name = "miabt"; break;
    case 14: name = "miatb"; break;
    case 15: name = "miatt"; break;
    default: undefinedText(); return;
    }
    mnemonicWithCondition(name);
    add(" acc");
    addNumber(opc2);
    add(", ");
    addReg(CRm);
    add(", ");
    addReg(Rt);
}

void ARMInstructionSetDisassembler::VFPRegisterTransfer(bool single, unsigned opc1, bool L,
                                                        unsigned CRn, unsigned Rt, unsigned opc2)
{
    if (single) {
        // A core-to-single move uses only the top bit of opc2, as the low bit of the s register
        // number. CRn = 3 with opc2 = 4 gives s7; other opc2 values are rejected.
        if (opc1 == 0 && (opc2 == 0 || opc2 == 4)) {
            const unsigned sn = CRn * 2 + (opc2 >> 2 & 1);
            mnemonicWithCondition(m_ual ? "vmov" : L ? "fmrs" : "fmsr");
            add(' ');
            if (L) {
                addReg(Rt);
                add(", ");
                addSReg(sn);
            } else {
                addSReg(sn);
                add(", ");
                addReg(Rt);
            }
            return;
        }
        if (opc1 == 7) {
            // A read into register 15 does not write the PC but copies the status flags to the
            // core flags, so it has a mnemonic without operands. It must be tested before the
            // general system register read.
            if (L && Rt == 15) {
                mnemonicWithCondition("fmstat");
                return;
            }
            // An unlisted CRn still prints as a transfer, with question marks in place of the
            // system register name.
            const char *name = CRn == 0 ? "fpsid" : CRn == 1 ? "fpscr" : CRn == 8 ? "fpexc"
                                                                                 : "?????";
            if (L) {
                mnemonicWithCondition(m_ual ? "vmrs" : "fmrx");
                add(' ');
                addReg(Rt);
                add(", ");
                add(name);
            } else {
                mnemonicWithCondition(m_ual ? "vmsr" : "fmxr");
                add(' ');
                add(name);
                add(", ");
                addReg(Rt);
            }
            return;
        }
        undefinedText();
        return;
    }
    // Bit 2 of opc1 means "unsigned" on a read but selects vdup on a write. This test therefore
    // has to look at L too, and the next one can then assume a write.
    if ((opc1 & 4) && L) {
        // The unsigned element reads: like the signed ones, with ".u8" or ".u16".
        const unsigned dn = CRn + 16 * (opc2 >> 2 & 1);
        const bool byte = opc1 & 2;
        if (!byte && !(opc2 & 1)) {
            undefinedText();
            return;
        }
        mnemonicWithCondition("vmov");
        add(byte ? ".u8 " : ".u16 ");
        numberedReg(*this, Rt);
        add(", ");
        addDReg(dn);
        add('[');
        // The element size decides how many opc2 bits belong to the index. With opc1 = 7 and opc2
        // = 2 it is byte 1 << 2 | 2 = 6. A halfword has bit 0 of opc2 set as a size marker, so
        // only bit 1 counts: opc1 = 5 with opc2 = 3 gives 1 << 1 | 1 = 3.
        addNumber(byte ? ((opc1 & 1) << 2 | (opc2 & 3)) : ((opc1 & 1) << 1 | (opc2 >> 1 & 1)));
        add(']');
        return;
    }
    if (opc1 & 4) {
        // The size is split over two fields: bit 1 of opc1 and bit 0 of opc2. 0 is 32 bits, 1 is
        // 16 bits and 2 is 8 bits; 3 has no vdup form.
        const unsigned size = (opc1 >> 1 & 1) << 1 | (opc2 & 1);
        if (size == 3) {
            undefinedText();
            return;
        }
        mnemonicWithCondition("vdup");
        add(size == 0 ? ".32 " : size == 1 ? ".16 " : ".8 ");
        const unsigned n = CRn + 8 * (opc2 >> 1 & 1) + 16 * (opc2 >> 2 & 1);
        if (opc1 & 1) {
            add('q');
            addNumber(n / 2);
        } else {
            addDReg(n);
        }
        add(", ");
        numberedReg(*this, Rt);
        return;
    }
    const unsigned dn = CRn + 16 * (opc2 >> 2 & 1);
    const unsigned index8 = (opc1 & 1) << 2 | (opc2 & 3);
    const unsigned index16 = (opc1 & 1) << 1 | (opc2 >> 1 & 1);
    auto scalar = [&](unsigned index) {
        addDReg(dn);
        add('[');
        addNumber(index);
        add(']');
    };
    // The 32-bit element has bit 1 of opc1 and the two low bits of opc2 clear. Taking it first
    // lets the code below tell just bytes from halfwords. The index is 0 for the low half of the d
    // register and 1 for the high half, which the older syntax expresses in the mnemonic instead.
    if (!(opc1 & 2) && (opc2 & 3) == 0) {
        const unsigned index = opc1 & 1;
        if (m_ual) {
            mnemonicWithCondition("vmov");
            add(".32 ");
            if (L) {
                addReg(Rt);
                add(", ");
                scalar(index);
            } else {
                scalar(index);
                add(", ");
                addReg(Rt);
            }
        } else if (L) {
            mnemonicWithCondition(index ? "fmrdh" : "fmrdl");
            add(' ');
            addReg(Rt);
            add(", ");
            addDReg(dn);
        } else {
            mnemonicWithCondition(index ? "fmdhr" : "fmdlr");
            add(' ');
            addDReg(dn);
            add(", ");
            addReg(Rt);
        }
        return;
    }
    const bool byte = opc1 & 2;
    // Zero in these two bits was handled above as a 32-bit element, so 2 is the one value left
    // that is neither byte nor halfword.
    if (!byte && (opc2 & 3) == 2) {
        undefinedText();
        return;
    }
    mnemonicWithCondition("vmov");
    // A read has to say how the element is extended, hence .s8 and .s16. A write just stores the
    // low bits, so its type has no sign.
    add(byte ? (L ? ".s8 " : ".8 ") : (L ? ".s16 " : ".16 "));
    const unsigned index = byte ? index8 : index16;
    if (L) {
        numberedReg(*this, Rt);
        add(", ");
        scalar(index);
    } else {
        scalar(index);
        add(", ");
        numberedReg(*this, Rt);
    }
}

void ARMInstructionSetDisassembler::ARMCoprocessorDoubleRegisterTransfers(bool two, bool L,
                                                                          unsigned Rn, unsigned Rd,
                                                                          unsigned coproc,
                                                                          unsigned opcode,
                                                                          unsigned CRm)
{
    if (coproc == 0) {
        XScaleDoubleRegisterTransfer(L, Rn, Rd, CRm);
        return;
    }
    if (coproc == 10 || coproc == 11) {
        if (two)
            undefinedText();
        else
            VFPDoubleRegisterTransfer(coproc == 10, L, Rn, Rd, opcode >> 1 & 1, CRm);
        return;
    }
    add(L ? "mrrc" : "mcrr");
    if (two)
        add('2');
    mnemonicWithCondition("");
    add(" p");
    addNumber(coproc);
    add(", ");
    addNumber(opcode);
    add(", ");
    addReg(Rd);
    add(", ");
    addReg(Rn);
    add(", c");
    addNumber(CRm);
}

void ARMInstructionSetDisassembler::XScaleDoubleRegisterTransfer(bool L, unsigned Rt2, unsigned Rt,
                                                                 unsigned CRm)
{
    if (!L) {
        mnemonicWithCondition("mar");
        add(" acc");
        addNumber(CRm);
        add(", ");
        addReg(Rt);
        add(", ");
        addReg(Rt2);
    } else {
        mnemonicWithCondition("mra");
        add(' ');
        addReg(Rt);
        add(", ");
        addReg(Rt2);
        add(", acc");
        addNumber(CRm);
    }
}

void ARMInstructionSetDisassembler::VFPDoubleRegisterTransfer(bool single, bool L, unsigned Rt2,
                                                              unsigned Rt, bool M, unsigned CRm)
{
    auto cores = [&] {
        addReg(Rt);
        add(", ");
        addReg(Rt2);
    };
    if (single) {
        // Only the first single register is encoded; the second is the next one up. CRm = 4 with M
        // = 1 gives s9 and s10.
        const unsigned sm = CRm * 2 + M;
        // The older syntax writes the pair as a register list in braces, the unified one as two
        // plain operands.
        auto pair = [&](bool braces) {
            if (braces)
                add('{');
            addSReg(sm);
            add(", ");
            addSReg(sm + 1);
            if (braces)
                add('}');
        };
        mnemonicWithCondition(m_ual ? "vmov" : L ? "fmrrs" : "fmsrr");
        add(' ');
        if (L) {
            cores();
            add(", ");
            pair(!m_ual);
        } else {
            pair(!m_ual);
            add(", ");
            cores();
        }
        return;
    }
    const unsigned dm = CRm + 16 * M;
    mnemonicWithCondition(m_ual ? "vmov" : L ? "fmrrd" : "fmdrr");
    add(' ');
    if (L) {
        cores();
        add(", ");
        addDReg(dm);
    } else {
        addDReg(dm);
        add(", ");
        cores();
    }
}

// ---- Data processing ---------------------------------------------------------------------------

void ARMInstructionSetDisassembler::ARMCoprocessorDataProcessing(bool two, unsigned opcode1,
                                                                 unsigned CRn, unsigned CRd,
                                                                 unsigned coproc, unsigned opcode2,
                                                                 unsigned CRm)
{
    if (coproc == 10 || coproc == 11) {
        if (two)
            undefinedText();
        else
            VFPDataProcessing(coproc == 10, opcode1, CRn, CRd, opcode2, CRm);
        return;
    }
    mnemonicWithCondition(two ? "cdp2" : "cdp");
    add(" p");
    addNumber(coproc);
    add(", ");
    addNumber(opcode1);
    add(", c");
    addNumber(CRd);
    add(", c");
    addNumber(CRn);
    add(", c");
    addNumber(CRm);
    add(", ");
    addNumber(opcode2);
}

namespace {

// Maps an older base name, without its precision letter, to the unified mnemonic and its type
// suffix. Two suffixes are stored because conversions name both types, and their order differs
// between entries.
struct UnifiedName {
    const char *base;
    const char *unified;
    const char *typeSingle;
    const char *typeDouble;
};

// The names do not map by likeness: fnmac is vmls, while fnmsc is vnmla. The z of the integer
// conversions means rounding toward zero, which is plain vcvt; the forms without it use the
// current rounding mode and become vcvtr.
constexpr UnifiedName kUnifiedNames[] = {
    {"fabs", "vabs", ".f32", ".f64"},     {"fconst", "vmov", ".f32", ".f64"},
    {"fcpy", "vmov", ".f32", ".f64"},     {"fneg", "vneg", ".f32", ".f64"},
    {"fsqrt", "vsqrt", ".f32", ".f64"},   {"fcmp", "vcmp", ".f32", ".f64"},
    {"fcmpe", "vcmpe", ".f32", ".f64"},   {"fcmpz", "vcmp", ".f32", ".f64"},
    {"fcmpez", "vcmpe", ".f32", ".f64"},  {"fnmac", "vmls", ".f32", ".f64"},
    {"fnmsc", "vnmla", ".f32", ".f64"},   {"fmul", "vmul", ".f32", ".f64"},
    {"fnmul", "vnmul", ".f32", ".f64"},   {"fadd", "vadd", ".f32", ".f64"},
    {"fsub", "vsub", ".f32", ".f64"},     {"fdiv", "vdiv", ".f32", ".f64"},
    {"fmac", "vmla", ".f32", ".f64"},     {"fmsc", "vnmls", ".f32", ".f64"},
    {"ftosiz", "vcvt", ".s32.f32", ".s32.f64"}, {"ftosi", "vcvtr", ".s32.f32", ".s32.f64"},
    {"ftouiz", "vcvt", ".u32.f32", ".u32.f64"}, {"ftoui", "vcvtr", ".u32.f32", ".u32.f64"},
    {"fsito", "vcvt", ".f32.s32", ".f64.s32"},  {"fuito", "vcvt", ".f32.u32", ".f64.u32"},
    {"fcvtd", "vcvt", ".f64.f32", ".f64.f32"},  {"fcvts", "vcvt", ".f32.f64", ".f32.f64"},
};

// Compares whole strings, so fcmp does not match fcmpe. That matters because the table holds names
// that are prefixes of others, and a prefix match would make the result depend on the table order.
bool sameText(const char *a, const char *b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

} // namespace

// Callers pass the older base name in both syntaxes. The older one appends s or d and then the
// condition, as in fadds with eq giving faddseq; the unified one puts the condition before the
// type, as in vaddeq.f32.
void ARMInstructionSetDisassembler::VFPInstructionName(const char *name, bool single)
{
    if (!m_ual) {
        add(name);
        add(single ? 's' : 'd');
        mnemonicWithCondition("");
        return;
    }
    for (const UnifiedName &n : kUnifiedNames) {
        if (sameText(n.base, name)) {
            mnemonicWithCondition(n.unified);
            add(single ? n.typeSingle : n.typeDouble);
            return;
        }
    }
    // Names that the table lacks, such as vfma, are already unified and need only the condition
    // and the type.
    mnemonicWithCondition(name);
    add(single ? ".f32" : ".f64");
}

void ARMInstructionSetDisassembler::VFPTwoRegister(const char *name, bool single, unsigned d,
                                                   unsigned m)
{
    VFPInstructionName(name, single);
    add(' ');
    if (single) {
        addSReg(d);
        add(", ");
        addSReg(m);
    } else {
        addDReg(d);
        add(", ");
        addDReg(m);
    }
}

void ARMInstructionSetDisassembler::VFPOneRegister(const char *name, bool single, unsigned d)
{
    VFPInstructionName(name, single);
    add(' ');
    if (single)
        addSReg(d);
    else
        addDReg(d);
}

// opc1 without its D bit (p, q, r) selects the operation, and op selects between its two variants.
// All three bits set opens a second space, where CRn stops being an operand and becomes a further
// opcode.
void ARMInstructionSetDisassembler::VFPDataProcessing(bool single, unsigned opc1, unsigned CRn,
                                                      unsigned CRd, unsigned opc2, unsigned CRm)
{
    const bool p = opc1 >> 3 & 1, D = opc1 >> 2 & 1, q = opc1 >> 1 & 1, r = opc1 & 1;
    const bool N = opc2 >> 2 & 1, op = opc2 >> 1 & 1, M = opc2 & 1;
    // Both numberings are computed up front because the conversions mix precisions: one operand
    // may be an s register while the other is a d register. rd, rn and rm follow the precision of
    // the instruction.
    const unsigned sd = CRd * 2 + D, sn = CRn * 2 + N, sm = CRm * 2 + M;
    const unsigned dd = CRd + 16 * D, dn = CRn + 16 * N, dm = CRm + 16 * M;
    const unsigned rd = single ? sd : dd, rn = single ? sn : dn, rm = single ? sm : dm;
    auto reg = [&](unsigned n) {
        if (single)
            addSReg(n);
        else
            addDReg(n);
    };

    if (!(p && q && r)) {
        static constexpr const char *kNames[7][2] = {
            {"fmac", "fnmac"}, {"fmsc", "fnmsc"}, {"fmul", "fnmul"}, {"fadd", "fsub"},
            {"fdiv", nullptr}, {"vfnms", "vfnma"}, {"vfma", "vfms"}};
        // p, q and r form the row, op the column. p = 0, q = 1, r = 1 is row 3: fadd with op
        // clear, fsub with op set. Row 7 cannot occur after the test above, and the null entry
        // marks division, which has no second variant.
        const char *name = kNames[p << 2 | q << 1 | r][op];
        if (!name) {
            undefinedText();
            return;
        }
        VFPInstructionName(name, single);
        add(' ');
        reg(rd);
        add(", ");
        reg(rn);
        add(", ");
        reg(rm);
        return;
    }
    if (!op) {
        VFPInstructionName("fconst", single);
        add(' ');
        reg(rd);
        add(", #");
        // The two four-bit fields join into one eight-bit immediate, printed as a plain integer:
        // CRn = 7 with CRm = 0 gives #112.
        addNumber(CRn * 16 + CRm);
        return;
    }
    switch (CRn) {
    case 0: VFPTwoRegister(N ? "fabs" : "fcpy", single, rd, rm); return;
    case 1: VFPTwoRegister(N ? "fsqrt" : "fneg", single, rd, rm); return;
    case 2:
    case 3:
        mnemonicWithCondition(N ? "vcvtt" : "vcvtb");
        add(CRn == 2 ? ".f32.f16 " : ".f16.f32 ");
        addSReg(rd);
        add(", ");
        addSReg(rm);
        return;
    case 4: VFPTwoRegister(N ? "fcmpe" : "fcmp", single, rd, rm); return;
    case 5:
        if (m_ual) {
            VFPOneRegister(N ? "fcmpez" : "fcmpz", single, rd);
            // The older names carry the comparison with zero in their z. The unified names lose it
            // in the table, so the operand has to be written out.
            add(", #0");
        } else {
            VFPOneRegister(N ? "fcmpez" : "fcmpz", single, rd);
        }
        return;
    case 7:
        if (!N)
            break;
        // The instruction's precision is that of the source, and the destination has the other
        // one. In the older syntax the base name gives the target and the appended letter the
        // source: fcvtd plus s is fcvtds, which writes a d register from an s register.
        VFPInstructionName(single ? "fcvtd" : "fcvts", single);
        add(' ');
        if (single) {
            addDReg(dd);
            add(", ");
            addSReg(sm);
        } else {
            addSReg(sd);
            add(", ");
            addDReg(dm);
        }
        return;
    case 8:
        // The integer operand is 32 bits wide and so sits in an s register whatever the precision;
        // only the result follows it. The conversions to integer below are the mirror image, with
        // the s register as destination.
        VFPInstructionName(N ? "fsito" : "fuito", single);
        add(' ');
        reg(rd);
        add(", ");
        addSReg(sm);
        return;
    case 12:
    case 13:
        VFPInstructionName(CRn == 12 ? (N ? "ftouiz" : "ftoui") : (N ? "ftosiz" : "ftosi"),
                           single);
        add(' ');
        addSReg(sd);
        add(", ");
        reg(rm);
        return;
    case 10:
    case 11:
    case 14:
    case 15: {
        const unsigned size = N ? 32 : 16;
        const char *fixed = CRn == 10 || CRn == 14 ? (N ? ".s32" : ".s16") : (N ? ".u32" : ".u16");
        const char *floating = single ? ".f32" : ".f64";
        mnemonicWithCondition("vcvt");
        // CRn 10 and 11 convert from fixed point, 14 and 15 to fixed point. The destination type
        // comes first, so the two suffixes swap places.
        add(CRn <= 11 ? floating : fixed);
        add(CRn <= 11 ? fixed : floating);
        add(' ');
        reg(rd);
        add(", ");
        // The conversion works in place: one register field is encoded, and it prints as both
        // destination and source.
        reg(rd);
        add(", #");
        // The encoding holds the size minus the number of fraction bits, so the subtraction
        // recovers that number. With N set, CRm = 12 and M = 0, it is 32 - 24 = 8.
        addNumber(size - (CRm * 2 + M));
        return;
    }
    default: break;
    }
    undefinedText();
}
