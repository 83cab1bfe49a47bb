// Text of the Advanced SIMD data-processing and element/structure load/store instructions
// (unified syntax only; the same bit layout for ARM and Thumb-2).
#include "arm/isa/ARMInstructionSetDisassembler.h"

#include <cstring>

namespace {

// Extracts the field from bit high down to bit low, both included, moved down to bit 0. The mask
// has high - low + 1 ones: for bits 11..8 it is (2 << 3) - 1 = 15. Starting from 2u instead of 1u
// lets a field of all 32 bits work too, because the shifted bit drops out and 0 - 1 gives all
// ones.
constexpr unsigned bits(unsigned x, int high, int low)
{
    return (x >> low) & ((2u << (high - low)) - 1);
}
constexpr bool bitOf(unsigned x, int n) { return (x >> n) & 1; }

} // namespace

// The arguments index the tables directly, so the order of the strings must follow the SIMD type
// and size constants. A value past the end of its table prints nothing, which is how callers leave
// out the type or the size.
void ARMInstructionSetDisassembler::AdvancedSIMDTypeSize(unsigned type, unsigned size)
{
    static constexpr const char *kTypes[5] = {".s", ".u", ".i", ".f", ".p"};
    static constexpr const char *kSizes[4] = {"8", "16", "32", "64"};
    if (type < 5)
        add(kTypes[type]);
    if (size < 4)
        add(kSizes[size]);
}

// Prints the operand list. The form says which of the three register fields take part, in which
// order, and which of them have a width fixed by the instruction instead of one taken from Q.
void ARMInstructionSetDisassembler::AdvancedSIMDRegisters(unsigned body, unsigned form)
{
    const bool Q = bitOf(body, 6);
    // A register number has five bits, with the top one stored apart from the other four: bit 22
    // set and 3 in bits 15..12 give 19. The numbers count D registers even when Q is set, so
    // addVReg needs both the width and the D number.
    const unsigned dd = bitOf(body, 22) * 16 + bits(body, 15, 12);
    const unsigned dn = bitOf(body, 7) * 16 + bits(body, 19, 16);
    const unsigned dm = bitOf(body, 5) * 16 + bits(body, 3, 0);
    // Prints the "dm[x]" operand with its leading separator. With 16-bit elements bit 3 belongs to
    // the index, leaving three bits for the register; otherwise it belongs to the register. With
    // bit 5 set and 1010 in bits 3..0, the text is "d2[3]" for 16-bit elements and "d10[1]" for
    // 32-bit ones.
    auto scalar = [&] {
        add(", d");
        if (bits(body, 21, 20) == 1) {
            addNumber(bits(body, 2, 0));
            add('[');
            addNumber(bitOf(body, 5) * 2 + bitOf(body, 3));
        } else {
            addNumber(bits(body, 3, 0));
            add('[');
            addNumber(bitOf(body, 5));
        }
        add(']');
    };
    add(' ');
    switch (form) {
    case FormDNM: addVReg(Q, dd); add(", "); addVReg(Q, dn); add(", "); addVReg(Q, dm); break;
    // The shifts by register name the value (Vm) before the shift count (Vn), so the two sources
    // change places in the text.
    case FormDMN: addVReg(Q, dd); add(", "); addVReg(Q, dm); add(", "); addVReg(Q, dn); break;
    case FormLong: addVReg(true, dd); add(", "); addDReg(dn); add(", "); addDReg(dm); break;
    case FormNarrow: addDReg(dd); add(", "); addVReg(true, dn); add(", "); addVReg(true, dm); break;
    case FormWide: addVReg(true, dd); add(", "); addVReg(true, dn); add(", "); addDReg(dm); break;
    case FormDM: addVReg(Q, dd); add(", "); addVReg(Q, dm); break;
    case FormD: addVReg(Q, dd); break;
    case FormQdDm: addVReg(true, dd); add(", "); addDReg(dm); break;
    case FormDdQm: addDReg(dd); add(", "); addVReg(true, dm); break;
    case FormScalar: addVReg(Q, dd); add(", "); addVReg(Q, dn); scalar(); break;
    case FormLongScalar: addVReg(true, dd); add(", "); addDReg(dn); scalar(); break;
    default: break;
    }
}

// Writes mnemonic, condition, data type and operands in that order. Text is only ever appended, so
// a caller with a trailing immediate must add it after this returns, and must test for undefined
// encodings before calling.
void ARMInstructionSetDisassembler::simdLine(const char *mnemonic, unsigned type, unsigned size,
                                             unsigned body, unsigned form)
{
    // A name that carries its own data type ("vrecpe.u32", "vcvt.f16.f32") takes the condition
    // between the base name and the type, as every other name does.
    if (const char *dot = std::strchr(mnemonic, '.')) {
        // For "vcvt.f16.f32" this writes "vcvt", the empty name below then adds just the
        // condition, and ".f16.f32" follows from dot onwards.
        m_text.put(mnemonic, static_cast<std::size_t>(dot - mnemonic));
        mnemonicWithCondition("");
        add(dot);
    } else {
        mnemonicWithCondition(mnemonic);
    }
    // A size without a type ("size only") still takes its ".".
    if (type == SIMDNoType && size < SIMDNoSize)
        add('.');
    // A type string brings its own dot, so ".i" and size 1 give ".i16", while no type and size 1
    // give ".16" with the dot added above.
    AdvancedSIMDTypeSize(type, size);
    AdvancedSIMDRegisters(body, form);
}

// Sorts an instruction into its group by testing bits from the broadest split to the narrowest.
// The order matters: the tests further down look at bits that mean something else in the groups
// already taken out above them.
void ARMInstructionSetDisassembler::AdvancedSIMDDataProcessing(bool U, unsigned body)
{
    if (!bitOf(body, 23)) {
        simdThreeSame(U, body);
        return;
    }
    if (bitOf(body, 4)) {
        // A shift marks its element size with the highest set bit among bit 7 and bits 21..19.
        // When all four are zero there is no size, and the encoding is a modified immediate
        // instead. This test also guarantees simdShift a 6-bit field of at least 8 when bit 7 is
        // clear, which its subtractions rely on.
        if (bits(body, 21, 19) == 0 && !bitOf(body, 7))
            simdImmediate(U, body);
        else
            simdShift(U, body);
        return;
    }
    // 3 is not an element size for these two groups, so it marks the remaining instructions. Bit 6
    // is not Q here: it separates the three-register forms of differing widths from the forms with
    // a scalar operand.
    if (bits(body, 21, 20) != 3) {
        if (!bitOf(body, 6))
            simdThreeDifferent(U, body);
        else
            simdScalar(U, body);
        return;
    }
    if (!U) {
        // The offset in bits 11..8 counts bytes, hence the fixed size of 8.
        simdLine("vext", SIMDNoType, SIMDSize8, body, FormDNM);
        add(", #");
        addNumber(bits(body, 11, 8));
        return;
    }
    if (!bitOf(body, 11)) {
        simdMisc(body);
    } else if (bits(body, 11, 10) == 2) {
        mnemonicWithCondition("vtbl/vtbx");
    } else if (bits(body, 11, 7) == 0x18) {
        const unsigned imm4 = bits(body, 19, 16);
        unsigned size, index;
        // The lowest set bit of imm4 gives the element size and the bits above it give the lane.
        // 0110 is a 16-bit element in lane 1, and 1011 an 8-bit element in lane 5. With 0000 or
        // 1000 none of the three bits is set and the encoding is undefined.
        if (imm4 & 1) {
            size = SIMDSize8;
            index = imm4 >> 1;
        } else if (imm4 & 2) {
            size = SIMDSize16;
            index = imm4 >> 2;
        } else if (imm4 & 4) {
            size = SIMDSize32;
            index = imm4 >> 3;
        } else {
            undefinedText();
            return;
        }
        mnemonicWithCondition("vdup");
        add('.');
        AdvancedSIMDTypeSize(SIMDNoType, size);
        add(' ');
        // The destination follows Q, but the source is a lane of a D register whatever the width,
        // so the operands are written here and not through one of the forms.
        addVReg(bitOf(body, 6), bitOf(body, 22) * 16 + bits(body, 15, 12));
        add(", d");
        addNumber(bitOf(body, 5) * 16 + bits(body, 3, 0));
        add('[');
        addNumber(index);
        add(']');
    } else {
        undefinedText();
    }
}

// Handles three registers of equal width. A and B select the operation and U either selects a
// variant or the signedness. The bitwise operations are taken out first, then the switch covers
// the irregular rows, and the rest come from the table.
void ARMInstructionSetDisassembler::simdThreeSame(bool U, unsigned body)
{
    const unsigned A = bits(body, 11, 8);
    const bool B = bitOf(body, 4);
    const unsigned size = bits(body, 21, 20);
    const unsigned su = U ? SIMDUnsigned : SIMDSigned;
    // One row per value of A. A null name stands for a combination that is undefined or that is
    // handled before the table is reached.
    struct Row {
        const char *name[2][2]; // [B][U]
        int form;
    };
    // The table stops at row 11 because A values 12 to 15 have their own cases. Rows 8, 9 and 11
    // are placeholders that keep the index equal to A, and the empty half of row 1 belongs to the
    // bitwise operations.
    static constexpr Row kIntegerRows[12] = {
        {{{"vhadd", "vhadd"}, {"vqadd", "vqadd"}}, FormDNM},
        {{{"vrhadd", "vrhadd"}, {nullptr, nullptr}}, FormDNM},
        {{{"vhsub", "vhsub"}, {"vqsub", "vqsub"}}, FormDNM},
        {{{"vcgt", "vcgt"}, {"vcge", "vcge"}}, FormDNM},
        {{{"vshl", "vshl"}, {"vqshl", "vqshl"}}, FormDMN},
        {{{"vrshl", "vrshl"}, {"vqrshl", "vqrshl"}}, FormDMN},
        {{{"vmax", "vmax"}, {"vmin", "vmin"}}, FormDNM},
        {{{"vabd", "vabd"}, {"vaba", "vaba"}}, FormDNM},
        {{{nullptr, nullptr}, {nullptr, nullptr}}, FormDNM},
        {{{nullptr, nullptr}, {nullptr, nullptr}}, FormDNM},
        {{{"vpmax", "vpmax"}, {"vpmin", "vpmin"}}, FormDNM},
        {{{nullptr, nullptr}, {nullptr, nullptr}}, FormDNM},
    };
    // Bitwise operations have no element size, so the size field is free to choose among four of
    // them, and no type is printed.
    if (A == 1 && B) {
        static constexpr const char *kLogic[2][4] = {{"vand", "vbic", "vorr", "vorn"},
                                                     {"veor", "vbsl", "vbit", "vbif"}};
        // vorr of a register with itself is a plain copy and is shown as vmov with one source. The
        // comparison has to include bits 7 and 5, the top bits of the two numbers; without them d1
        // and d17 would count as equal.
        const bool move = !U && size == 2 && bits(body, 19, 16) == bits(body, 3, 0)
                          && bitOf(body, 7) == bitOf(body, 5);
        if (move)
            simdLine("vmov", SIMDNoType, SIMDNoSize, body, FormDM);
        else
            simdLine(kLogic[U][size], SIMDNoType, SIMDNoSize, body, FormDNM);
        return;
    }
    switch (A) {
    // Addition, subtraction and equality give the same bits for signed and unsigned elements, so U
    // is free to pick the operation and the type is ".i". vtst only tests bits and prints a bare
    // size.
    case 8:
        if (!B)
            simdLine(U ? "vsub" : "vadd", SIMDInteger, size, body, FormDNM);
        else if (!U)
            simdLine("vtst", SIMDNoType, size, body, FormDNM);
        else
            simdLine("vceq", SIMDInteger, size, body, FormDNM);
        return;
    case 9:
        // For vmul, U chooses polynomial instead of integer multiplication; without B it chooses
        // subtracting instead of adding the product.
        if (!B)
            simdLine(U ? "vmls" : "vmla", SIMDInteger, size, body, FormDNM);
        else
            simdLine("vmul", U ? SIMDPolynomial : SIMDInteger, size, body, FormDNM);
        return;
    case 11:
        if (!B)
            simdLine(U ? "vqrdmulh" : "vqdmulh", SIMDSigned, size, body, FormDNM);
        else
            simdLine("vpadd", SIMDInteger, size, body, FormDNM);
        return;
    case 12: undefinedText(); return;
    case 13:
    case 14:
    case 15: {
        // In the floating-point rows the upper bit of the size field picks the second operation of
        // a pair and the element size is printed as 32. With A 13, B and U clear and that bit set,
        // the result is "vsub.f32".
        const bool second = size & 2;
        const char *name = nullptr;
        if (A == 13 && !B)
            name = U ? (second ? "vabd" : "vpadd") : (second ? "vsub" : "vadd");
        else if (A == 13)
            name = U ? "vmul" : (second ? "vmls" : "vmla");
        else if (A == 14 && !B)
            name = U ? (second ? "vcgt" : "vcge") : "vceq";
        else if (A == 14)
            name = U ? (second ? "vacgt" : "vacge") : nullptr;
        else if (!B)
            name = U ? (second ? "vpmin" : "vpmax") : (second ? "vmin" : "vmax");
        else
            name = U ? nullptr : (second ? "vrsqrts" : "vrecps");
        // Two combinations leave the name null: A 14 with B set and U clear, and A 15 with both
        // set.
        if (!name) {
            undefinedText();
            return;
        }
        simdLine(name, SIMDFloat, SIMDSize32, body, FormDNM);
        return;
    }
    default: {
        // Only A values 0 to 7 and 10 arrive here, so the index stays inside the table.
        const Row &row = kIntegerRows[A];
        const char *name = row.name[B][U];
        if (!name) {
            undefinedText();
            return;
        }
        simdLine(name, su, size, body, static_cast<unsigned>(row.form));
        return;
    }
    }
}

// Handles operations whose operands differ in width. A picks the row, and the row's form tells
// which operands are Q registers. The size field is never 3, because the dispatcher sends that
// value elsewhere.
void ARMInstructionSetDisassembler::simdThreeDifferent(bool U, unsigned body)
{
    const unsigned A = bits(body, 11, 8);
    const unsigned size = bits(body, 21, 20);
    const unsigned su = U ? SIMDUnsigned : SIMDSigned;
    struct Row {
        const char *plain;
        const char *withU;
        int form;
    };
    // U changes the name only in the two narrowing rows, where it adds rounding. Row 12 and row 14
    // share the name vmull and differ in the printed type, integer or polynomial.
    static constexpr Row kRows[15] = {
        {"vaddl", "vaddl", FormLong},     {"vaddw", "vaddw", FormWide},
        {"vsubl", "vsubl", FormLong},     {"vsubw", "vsubw", FormWide},
        {"vaddhn", "vraddhn", FormNarrow}, {"vabal", "vabal", FormLong},
        {"vsubhn", "vrsubhn", FormNarrow}, {"vabdl", "vabdl", FormLong},
        {"vmlal", "vmlal", FormLong},     {"vqdmlal", "vqdmlal", FormLong},
        {"vmlsl", "vmlsl", FormLong},     {"vqdmlsl", "vqdmlsl", FormLong},
        {"vmull", "vmull", FormLong},     {"vqdmull", "vqdmull", FormLong},
        {"vmull", "vmull", FormLong},
    };
    // The table has no row 15, so this test must come before the lookup.
    if (A == 15) {
        undefinedText();
        return;
    }
    const Row &row = kRows[A];
    // The narrowing operations encode the size of the result but print the size of the sources,
    // which is twice as wide: size 0 gives "vaddhn.i16" with a D destination and two Q sources.
    if (A == 4 || A == 6)
        simdLine(U ? row.withU : row.plain, SIMDInteger, size + 1, body,
                 static_cast<unsigned>(row.form));
    else if (A == 14)
        simdLine(row.plain, SIMDPolynomial, size, body, FormLong);
    else
        simdLine(U ? row.withU : row.plain, su, size, body, static_cast<unsigned>(row.form));
}

// Handles a vector combined with one lane of a D register. Bit 6 was used up by the dispatcher to
// select this group, so Q is encoded in U. The copy b carries U in bit 6, where
// AdvancedSIMDRegisters looks for Q. With U set, case 8 and size 2 print "vmul.i32" on Q
// registers.
void ARMInstructionSetDisassembler::simdScalar(bool U, unsigned body)
{
    const unsigned A = bits(body, 11, 8);
    const unsigned size = bits(body, 21, 20);
    const unsigned su = U ? SIMDUnsigned : SIMDSigned;
    // U is the Q bit of the scalar forms.
    const unsigned b = U ? (body | 1u << 6) : (body & ~(1u << 6));
    switch (A) {
    case 0: simdLine("vmla", SIMDInteger, size, b, FormScalar); return;
    case 1: simdLine("vmla", SIMDFloat, size, b, FormScalar); return;
    // The long forms have a fixed Q destination and D source, so they don't need U as a width and
    // use it for signedness.
    case 2: simdLine("vmlal", su, size, b, FormLongScalar); return;
    case 4: simdLine("vmls", SIMDInteger, size, b, FormScalar); return;
    case 5: simdLine("vmls", SIMDFloat, size, b, FormScalar); return;
    case 6: simdLine("vmlsl", su, size, b, FormLongScalar); return;
    case 8: simdLine("vmul", SIMDInteger, size, b, FormScalar); return;
    case 9: simdLine("vmul", SIMDFloat, SIMDSize32, b, FormScalar); return;
    case 10: simdLine("vmull", su, size, b, FormLongScalar); return;
    case 3:
    case 7:
    case 11:
        // These saturating doubling operations exist for signed elements only, which leaves the
        // encodings with U set undefined.
        if (U) {
            undefinedText();
            return;
        }
        simdLine(A == 3 ? "vqdmlal" : A == 7 ? "vqdmlsl" : "vqdmull", SIMDSigned, size, b,
                 FormLongScalar);
        return;
    case 12: simdLine("vqdmulh", SIMDSigned, size, b, FormScalar); return;
    case 13: simdLine("vqrdmulh", SIMDSigned, size, b, FormScalar); return;
    default: undefinedText(); return;
    }
}

// Handles shifts by an immediate. Size and amount share one field: the highest set bit of bit 7
// and imm6 gives the element size, and the bits below it give the amount. A, with U and sometimes
// B, selects the operation.
void ARMInstructionSetDisassembler::simdShift(bool U, unsigned body)
{
    const unsigned A = bits(body, 11, 8);
    const bool L = bitOf(body, 7);
    const bool B = bitOf(body, 6);
    const unsigned imm6 = bits(body, 21, 16);
    unsigned size, esize;
    if (L) {
        size = SIMDSize64;
        esize = 64;
    } else if (imm6 & 0x20) {
        size = SIMDSize32;
        esize = 32;
    } else if (imm6 & 0x10) {
        size = SIMDSize16;
        esize = 16;
    } else {
        size = SIMDSize8;
        esize = 8;
    }
    // Right shifts count down from twice the element size and left shifts count up from it. An
    // imm6 of 13 means 8-bit elements, a right shift of 16 - 13 = 3 or a left shift of 13 - 8 = 5.
    // Right amounts thus run from 1 to the element size, and left amounts from 0 to one less.
    const unsigned right = L ? 64 - imm6 : 2 * esize - imm6;
    const unsigned left = L ? imm6 : imm6 - esize;
    const unsigned su = U ? SIMDUnsigned : SIMDSigned;
    auto amount = [&](unsigned value) {
        add(", #");
        addPretty(value);
    };
    switch (A) {
    case 0: simdLine("vshr", su, size, body, FormDM); amount(right); return;
    case 1: simdLine("vsra", su, size, body, FormDM); amount(right); return;
    case 2: simdLine("vrshr", su, size, body, FormDM); amount(right); return;
    case 3: simdLine("vrsra", su, size, body, FormDM); amount(right); return;
    case 4:
        if (!U) {
            undefinedText();
            return;
        }
        simdLine("vsri", SIMDNoType, size, body, FormDM);
        amount(right);
        return;
    case 5:
        // vsli inserts bits into the destination without interpreting them, so it prints a bare
        // size.
        if (U)
            simdLine("vsli", SIMDNoType, size, body, FormDM);
        else
            simdLine("vshl", SIMDInteger, size, body, FormDM);
        amount(left);
        return;
    case 6: simdLine("vqshlu", SIMDSigned, size, body, FormDM); amount(left); return;
    case 7: simdLine("vqshl", su, size, body, FormDM); amount(left); return;
    case 8:
    case 9: {
        // Narrowing shifts have a fixed D destination and Q source, so bit 6 selects rounding
        // instead of the width. As in the other narrowing operations the printed size is that of
        // the source: an imm6 of 13 prints ".i16" or similar and "#3". There is no wider source
        // for 64-bit results, so L is undefined.
        if (L) {
            undefinedText();
            return;
        }
        const char *name;
        unsigned type;
        if (A == 8) {
            name = U ? (B ? "vqrshrun" : "vqshrun") : (B ? "vrshrn" : "vshrn");
            type = U ? SIMDSigned : SIMDInteger;
        } else {
            name = B ? "vqrshrn" : "vqshrn";
            type = su;
        }
        simdLine(name, type, size + 1, body, FormDdQm);
        amount(right);
        return;
    }
    case 10:
        if (L) {
            undefinedText();
            return;
        }
        // Lengthening by a shift of zero is plain widening, written vmovl without an amount. It
        // occurs when imm6 is exactly 8, 16 or 32.
        if (left == 0) {
            simdLine("vmovl", su, size, body, FormQdDm);
        } else {
            simdLine("vshll", su, size, body, FormQdDm);
            amount(left);
        }
        return;
    case 14:
    case 15:
        // Conversion between floating point and fixed point. Both types are written out here
        // because simdLine takes just one, and the immediate is the number of fraction bits: an
        // imm6 of 48 gives "#16".
        mnemonicWithCondition("vcvt");
        add(A == 14 ? (U ? ".f32.u32" : ".f32.s32") : (U ? ".u32.f32" : ".s32.f32"));
        AdvancedSIMDRegisters(body, FormDM);
        amount(64 - imm6);
        return;
    default: undefinedText(); return;
    }
}

// Handles a single destination and a constant built from eight encoded bits. cmode and op together
// select the operation, the element size and how the eight bits are spread over an element.
void ARMInstructionSetDisassembler::simdImmediate(bool U, unsigned body)
{
    const unsigned cmode = bits(body, 11, 8);
    const bool op = bitOf(body, 5);
    // The eight bits are scattered over three fields. U set, 010 in bits 18..16 and 0101 in bits
    // 3..0 give 0xA5.
    const unsigned imm8 = static_cast<unsigned>(U) << 7 | bits(body, 18, 16) << 4 | bits(body, 3, 0);
    const char *name = nullptr;
    unsigned type = SIMDInteger, size = SIMDSize32, value = imm8;
    if (cmode < 8) {
        name = (cmode & 1) ? (op ? "vbic" : "vorr") : (op ? "vmvn" : "vmov");
        // The upper bits of cmode choose which byte of the element receives imm8, and its lowest
        // bit chooses vorr or vbic over a move. With cmode 4, 0xA5 becomes 0xA50000. The 16-bit
        // case below works alike but has just two byte positions.
        value = imm8 << (8 * (cmode >> 1));
    } else if (cmode < 12) {
        name = (cmode & 1) ? (op ? "vbic" : "vorr") : (op ? "vmvn" : "vmov");
        size = SIMDSize16;
        value = imm8 << (8 * ((cmode >> 1) & 1));
    } else if (cmode == 12 || cmode == 13) {
        // These two fill the bytes below imm8 with ones instead of zeros: 0xA5 becomes 0xA5FF for
        // 12 and 0xA5FFFF for 13.
        name = op ? "vmvn" : "vmov";
        value = cmode == 12 ? (imm8 << 8 | 0xFF) : (imm8 << 16 | 0xFFFF);
    } else if (cmode == 14) {
        name = "vmov";
        size = op ? SIMDSize64 : SIMDSize8;
    } else {
        if (op) {
            undefinedText();
            return;
        }
        name = "vmov";
        type = SIMDFloat;
    }
    simdLine(name, type, size, body, FormD);
    add(", #");
    if (cmode == 14 && op) {
        // Each bit of imm8 stands for a whole byte of the 64-bit value.
        unsigned high = 0, low = 0;
        // The low four bits of imm8 fill the lower word and the high four bits the upper word. An
        // imm8 of 0x81 sets bit 0 and bit 7, giving a low word of 0xFF and a high word of
        // 0xFF000000.
        for (unsigned i = 0; i < 4; ++i) {
            if (imm8 >> i & 1)
                low |= 0xFFu << (8 * i);
            if (imm8 >> (i + 4) & 1)
                high |= 0xFFu << (8 * i);
        }
        // The value is printed as two 32-bit halves. The lower half needs its leading zeros once
        // something stands before it: halves of 0xFF and 0xFF must read 0xFF000000FF, not 0xFFFF.
        if (high == 0) {
            addPretty(low);
        } else {
            addHexString(high, 0, true);
            addHexString(low, 8, false);
        }
        return;
    }
    addPretty(value);
}

// Handles operations on two registers. Bits 17..16 select one of four groups and op selects within
// the group, with bit 6 left as Q except where group 2 uses it as part of the opcode.
void ARMInstructionSetDisassembler::simdMisc(unsigned body)
{
    const unsigned size = bits(body, 19, 18);
    const unsigned A = bits(body, 17, 16);
    const unsigned op = bits(body, 10, 7);
    switch (A) {
    case 0: {
        struct Row {
            const char *name;
            unsigned type;
        };
        static constexpr Row kRows[16] = {
            {"vrev64", SIMDNoType}, {"vrev32", SIMDNoType}, {"vrev16", SIMDNoType},
            {nullptr, 0},           {"vpaddl", SIMDSigned}, {"vpaddl", SIMDUnsigned},
            {nullptr, 0},           {nullptr, 0},           {"vcls", SIMDSigned},
            {"vclz", SIMDSigned},   {"vcnt", SIMDNoType},   {"vmvn", SIMDNoType},
            {"vpadal", SIMDSigned}, {"vpadal", SIMDUnsigned}, {"vqabs", SIMDSigned},
            {"vqneg", SIMDSigned},
        };
        const Row &row = kRows[op];
        if (!row.name) {
            undefinedText();
            return;
        }
        // Entry 11, vmvn, inverts bits regardless of element size and so prints none. The cast
        // gives both arms of the conditional the same type.
        simdLine(row.name, row.type, op == 11 ? unsigned(SIMDNoSize) : size, body, FormDM);
        return;
    }
    case 1: {
        static constexpr const char *kNames[8] = {"vcgt", "vcge", "vceq", "vcle",
                                                  "vclt", nullptr, "vabs", "vneg"};
        const char *name = kNames[op & 7];
        if (!name) {
            undefinedText();
            return;
        }
        // The top bit of op switches the whole group to floating point and the lower three select
        // the name. Equality doesn't depend on sign, so integer vceq prints ".i" while the others
        // print ".s".
        const bool fp = op & 8;
        const unsigned type = fp ? SIMDFloat : (op & 7) == 2 ? SIMDInteger : SIMDSigned;
        simdLine(name, type, size, body, FormDM);
        // The first five names are comparisons against zero, which is written as an operand. An op
        // of 10 with size 2 prints "vceq.f32", the registers and ", #0".
        if ((op & 7) < 5)
            add(", #0");
        return;
    }
    case 2: {
        // The opcode is read here together with bit 6. Operations that exist in both widths
        // therefore take two adjacent cases, while those with operands of mixed width take one.
        const unsigned B = bits(body, 10, 6);
        switch (B) {
        case 0: case 1: simdLine("vswp", SIMDNoType, SIMDNoSize, body, FormDM); return;
        case 2: case 3: simdLine("vtrn", SIMDNoType, size, body, FormDM); return;
        case 4: case 5: simdLine("vuzp", SIMDNoType, size, body, FormDM); return;
        case 6: case 7: simdLine("vzip", SIMDNoType, size, body, FormDM); return;
        case 8: simdLine("vmovn", SIMDInteger, size + 1, body, FormDdQm); return;
        case 9: simdLine("vqmovun", SIMDSigned, size + 1, body, FormDdQm); return;
        case 10: simdLine("vqmovn", SIMDSigned, size + 1, body, FormDdQm); return;
        case 11: simdLine("vqmovn", SIMDUnsigned, size + 1, body, FormDdQm); return;
        case 12:
            simdLine("vshll", SIMDInteger, size, body, FormQdDm);
            add(", #");
            // This form shifts by exactly the element size, so the amount isn't encoded but
            // derived: size 1 gives 8 << 1 = 16.
            addNumber(8u << size);
            return;
        // Half-precision values take half the space of single-precision ones, so one side is a D
        // register and the other a Q register. The types come from the name, which simdLine splits
        // at the first dot.
        case 24: simdLine("vcvt.f16.f32", SIMDNoType, SIMDNoSize, body, FormDdQm); return;
        case 28: simdLine("vcvt.f32.f16", SIMDNoType, SIMDNoSize, body, FormQdDm); return;
        default: undefinedText(); return;
        }
    }
    default: {
        static constexpr const char *kNames[4] = {"vrecpe.u32", "vrsqrte.u32", "vrecpe.f32",
                                                  "vrsqrte.f32"};
        if (op >= 8 && op <= 11) {
            simdLine(kNames[op - 8], SIMDNoType, SIMDNoSize, body, FormDM);
            return;
        }
        if (op >= 12) {
            static constexpr const char *kTypes[4] = {".f32.s32", ".f32.u32", ".s32.f32",
                                                      ".u32.f32"};
            mnemonicWithCondition("vcvt");
            if (size == 2)
                add(kTypes[op - 12]);
            AdvancedSIMDRegisters(body, FormDM);
            return;
        }
        undefinedText();
        return;
    }
    }
}

// ---- Element and structure loads and stores ----------------------------------------------------

void ARMInstructionSetDisassembler::AdvancedSIMDAddressingMode(unsigned Rn, unsigned alignment,
                                                               unsigned Rm)
{
    // An alignment of 0 means that none was requested, and nothing is printed for it.
    add("[r");
    addNumber(Rn);
    if (alignment) {
        add(",:");
        addNumber(alignment);
    }
    // Rm values 15 and 13 don't name an index register. 15 leaves the base unchanged and 13
    // advances it by the size of the transfer; another value is a register added to the base
    // afterwards. Base 1 with alignment 64 gives "[r1,:64]!" for 13, and without alignment "[r1],
    // r2" for 2.
    if (Rm == 15) {
        add(']');
    } else if (Rm == 13) {
        add("]!");
    } else {
        add("], r");
        addNumber(Rm);
    }
}

// Bit 23 separates transfers of whole registers from those of one lane, and within the latter a 3
// in bits 11..10 marks loading one structure to all lanes. Each branch works out the structure
// size, register spacing and alignment, then prints through head, list and
// AdvancedSIMDAddressingMode in that order.
void ARMInstructionSetDisassembler::AdvancedSIMDElementOrStructureLoadStore(unsigned body)
{
    static constexpr const char *kSizes[4] = {".8", ".16", ".32", ".64"};
    const bool A = bitOf(body, 23);
    const bool L = bitOf(body, 21);
    const unsigned Rn = bits(body, 19, 16);
    const unsigned first = bitOf(body, 22) * 16 + bits(body, 15, 12);
    const unsigned Rm = bits(body, 3, 0);
    const char digits[5] = {'0', '1', '2', '3', '4'};

    // Builds the name from its parts, such as "vld3" for a load with n of 3, and opens the
    // register list. n must be between 1 and 4.
    auto head = [&](bool load, unsigned n, const char *sizeText) {
        const char name[5] = {'v', load ? 'l' : 's', load ? 'd' : 't', digits[n], 0};
        mnemonicWithCondition(name);
        add(sizeText);
        add(" { ");
    };
    // Prints the registers and closes the list. A lane of 0 or more is printed as an index, -1
    // means whole registers and -2 means all lanes, written "[]". With first 4, count 2, spacing 2
    // and lane 1 the text is "d4[1], d6[1] }, ".
    auto list = [&](unsigned count, unsigned spacing, int lane) {
        for (unsigned i = 0; i < count; ++i) {
            if (i)
                add(", ");
            addDReg(first + i * spacing);
            if (lane >= 0) {
                add('[');
                addNumber(static_cast<unsigned>(lane));
                add(']');
            } else if (lane == -2) {
                add("[]");
            }
        }
        add(" }, ");
    };

    if (!A) {
        const unsigned type = bits(body, 11, 8);
        const unsigned size = bits(body, 7, 6);
        // Indexed by type: elements per structure, registers listed and the step between them.
        // Type 3 is a two-element structure over four consecutive registers, and type 9 is one
        // over two registers with a gap between them.
        static constexpr unsigned kStructs[11] = {4, 4, 1, 2, 3, 3, 1, 1, 2, 2, 1};
        static constexpr unsigned kRegs[11] = {4, 4, 4, 4, 3, 3, 3, 1, 2, 2, 2};
        static constexpr unsigned kSpacing[11] = {1, 2, 1, 1, 1, 2, 1, 1, 1, 2, 1};
        // The range test must stay first, since it keeps the lookup beside it within the 11
        // entries. Elements of 64 bits can't be interleaved, so they are accepted only with
        // one-element structures.
        if (type > 10 || (size == 3 && kStructs[type] != 1)) {
            undefinedText();
            return;
        }
        head(L, kStructs[type], kSizes[size]);
        list(kRegs[type], kSpacing[type], -1);
        const unsigned align = bits(body, 5, 4);
        // Nonzero values 1, 2 and 3 stand for 64, 128 and 256 bits.
        AdvancedSIMDAddressingMode(Rn, align ? 32u << align : 0, Rm);
        return;
    }
    const unsigned n = bits(body, 9, 8) + 1;
    if (bits(body, 11, 10) != 3) {
        const unsigned size = bits(body, 11, 10);
        // One 4-bit field holds the lane, the register spacing and the alignment. Wider elements
        // mean fewer lanes, so the lane takes three, two or one of the top bits and the rest is
        // left for the other two. For 16-bit elements and n of 2, 1011 means lane 2, spacing 2 and
        // 32-bit alignment.
        const unsigned ia = bits(body, 7, 4);
        unsigned index = 0, spacing = 1, align = 0;
        if (size == 0) {
            index = ia >> 1;
            if (ia & 1)
                align = n == 2 ? 16 : n == 4 ? 32 : 0;
        } else if (size == 1) {
            index = ia >> 2;
            if (n >= 2 && (ia & 2))
                spacing = 2;
            if (ia & 1)
                align = n == 1 ? 16 : n == 2 ? 32 : n == 4 ? 64 : 0;
        } else {
            index = ia >> 3;
            if (n >= 2 && (ia & 4))
                spacing = 2;
            // With 32-bit elements two bits remain for alignment. Four-element structures use them
            // to choose between 64 and 128 bits, and three-element structures have no alignment to
            // request.
            if (n == 1 && (ia & 3))
                align = 32;
            else if (n == 2 && (ia & 1))
                align = 64;
            else if (n == 4)
                align = (ia & 3) == 1 ? 64 : (ia & 3) == 2 ? 128 : 0;
        }
        head(L, n, kSizes[size]);
        list(n, spacing, static_cast<int>(index));
        AdvancedSIMDAddressingMode(Rn, align, Rm);
        return;
    }
    const unsigned size = bits(body, 7, 6);
    const bool T = bitOf(body, 5);
    const bool a = bitOf(body, 4);
    unsigned count = n, spacing = T ? 2 : 1, align = 0;
    const char *sizeText = kSizes[size];
    // Size 3 is reused here for four 32-bit elements with 128-bit alignment, and has no meaning
    // for smaller structures.
    if (size == 3) {
        if (n != 4) {
            undefinedText();
            return;
        }
        sizeText = ".32";
        align = 128;
    } else if (n == 1) {
        // With a single element there is nothing to space out, so T gives the number of registers
        // to fill instead.
        count = T ? 2 : 1;
        spacing = 1;
        if (a)
            align = size == 1 ? 16 : size == 2 ? 32 : 0;
    } else if (n == 2) {
        // The alignment equals the size of the two-element structure: 16 bits for 8-bit elements
        // and 64 for 32-bit ones.
        if (a)
            align = 16u << size;
    } else if (n == 4) {
        if (a)
            align = size == 0 ? 32 : 64;
    }
    head(true, n, sizeText);
    list(count, spacing, -2);
    AdvancedSIMDAddressingMode(Rn, align, Rm);
}
