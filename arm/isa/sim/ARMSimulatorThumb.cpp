// Thumb and Thumb-2 semantics of ARMInstructionSetSimulator.
#include "arm/isa/sim/ARMInstructionSetSimulator.h"

namespace {

constexpr unsigned bit31(unsigned x) { return x >> 31; }
constexpr unsigned signExtend(unsigned v, unsigned bits)
{
    const unsigned m = 1u << (bits - 1);
    return (v ^ m) - m;
}

} // namespace

// ---- 16-bit shifts, additions, moves --------------------------------------------------------

void ARMInstructionSetSimulator::ThumbShiftByImmediate(unsigned op, unsigned imm5, unsigned Rm,
                                                       unsigned Rd)
{
    // LSL, LSR and ASR by an immediate shift as in ARM state (op 3 is not a shift here).
    unsigned result;
    unsigned carry;
    executeARMImmediateShift(imm5, op, Rm, result, carry);
    if (flagsOutsideIT()) {
        writeC(carry);
        setReg(Rd, result);
        writeNZ(result);
    } else {
        setReg(Rd, result);
    }
}

void ARMInstructionSetSimulator::ThumbAddSubtractRegister(bool add, unsigned Rm, unsigned Rn,
                                                          unsigned Rd)
{
    const unsigned a = reg(Rn), b = reg(Rm);
    const unsigned r = add ? a + b : a - b;
    if (flagsOutsideIT()) {
        if (add)
            setFlagsAfterAdd(a, b, r);
        else
            setFlagsAfterSub(a, b, r);
    }
    setReg(Rd, r);
}

void ARMInstructionSetSimulator::ThumbAddSubtractImmediate(bool add, unsigned imm3, unsigned Rn,
                                                           unsigned Rd)
{
    const unsigned a = reg(Rn);
    const unsigned r = add ? a + imm3 : a - imm3;
    if (flagsOutsideIT()) {
        if (add)
            setFlagsAfterAdd(a, imm3, r);
        else
            setFlagsAfterSub(a, imm3, r);
    }
    setReg(Rd, r);
}

void ARMInstructionSetSimulator::ThumbAddSubtractCompareMoveImmediate(unsigned op, unsigned Rd,
                                                                      unsigned imm8)
{
    switch (op & 3) {
    case 0: thumbImmediate8<0>(Rd, imm8); return;
    case 1: thumbImmediate8<1>(Rd, imm8); return;
    case 2: thumbImmediate8<2>(Rd, imm8); return;
    default: thumbImmediate8<3>(Rd, imm8); return;
    }
}

void ARMInstructionSetSimulator::ThumbDataProcessingRegister(unsigned op, unsigned Rm, unsigned Rd)
{
    const bool outside = flagsOutsideIT();
    const unsigned d = reg(Rd);
    const unsigned m = reg(Rm);
    const unsigned c = carryFlag();
    unsigned r = 0;
    switch (op & 15) {
    case 0: r = d & m; break;
    case 1: r = d ^ m; break;
    case 2: case 3: case 4: case 7: {
        static constexpr unsigned kType[8] = {0, 0, 0, 1, 2, 0, 0, 3};
        unsigned carry = c;
        r = registerShift(d, kType[op], m & 0xFF, carry);
        if (outside)
            writeC(carry);
        setReg(Rd, r);
        if (outside)
            writeNZ(r);
        return;
    }
    case 5:
        r = d + m + c;
        if (outside)
            setFlagsAfterAdd(d, m, r);
        setReg(Rd, r);
        return;
    case 6:
        r = d - m - (1 - c);
        if (outside)
            setFlagsAfterSub(d, m, r);
        setReg(Rd, r);
        return;
    case 8: writeNZ(d & m); return;
    case 9:
        r = 0 - m;
        if (outside)
            setFlagsAfterSub(0, m, r);
        setReg(Rd, r);
        return;
    case 10: setFlagsAfterSub(d, m, d - m); return;
    case 11: setFlagsAfterAdd(d, m, d + m); return;
    case 12: r = d | m; break;
    case 13: r = d * m; break;
    case 14: r = d & ~m; break;
    default: r = ~m; break;
    }
    setReg(Rd, r);
    if (outside)
        writeNZ(r);
}

void ARMInstructionSetSimulator::ThumbSpecialDataProcessingRegister(unsigned op, unsigned Rm,
                                                                    unsigned Rd)
{
    switch (op) {
    case 0: setReg(Rd, reg(Rd) + reg(Rm)); return;
    case 1: {
        const unsigned a = reg(Rd), b = reg(Rm);
        setFlagsAfterSub(a, b, a - b);
        return;
    }
    case 2: setReg(Rd, reg(Rm)); return;
    default: return;
    }
}

void ARMInstructionSetSimulator::ThumbBranchExchangeInstructionSet(bool link, unsigned Rm)
{
    const unsigned target = reg(Rm);
    if (link && m_architecture != ARM::v4T)
        setReg(14, nextInstructionAddress() | 1);
    setTflag(target & 1);
    setReg(15, target & ~1u);
}

// ---- 16-bit loads and stores ----------------------------------------------------------------

void ARMInstructionSetSimulator::ThumbLoadFromLiteralPool(unsigned Rd, unsigned imm8)
{
    setReg(Rd, peekWord((reg(15) & ~3u) + 4 * imm8));
}

void ARMInstructionSetSimulator::ThumbLoadStoreRegisterOffset(unsigned op, unsigned Rm,
                                                              unsigned Rn, unsigned Rd)
{
    const unsigned address = reg(Rn) + reg(Rm);
    switch (op & 7) {
    case 0: pokeWord(address, reg(Rd)); return;
    case 1: pokeShort(address, reg(Rd) & 0xFFFF); return;
    case 2: pokeByte(address, reg(Rd) & 0xFF); return;
    case 3: setReg(Rd, signExtend(peekByte(address) & 0xFF, 8)); return;
    case 4: setReg(Rd, peekWord(address)); return;
    case 5: setReg(Rd, peekShort(address) & 0xFFFF); return;
    case 6: setReg(Rd, peekByte(address) & 0xFF); return;
    default: setReg(Rd, signExtend(peekShort(address) & 0xFFFF, 16)); return;
    }
}

void ARMInstructionSetSimulator::ThumbLoadStoreWordByteImmediateOffset(bool B, bool L,
                                                                       unsigned imm5, unsigned Rn,
                                                                       unsigned Rd)
{
    const unsigned address = reg(Rn) + (B ? imm5 : 4 * imm5);
    if (L)
        setReg(Rd, B ? peekByte(address) & 0xFF : peekWord(address));
    else if (B)
        pokeByte(address, reg(Rd) & 0xFF);
    else
        pokeWord(address, reg(Rd));
}

void ARMInstructionSetSimulator::ThumbLoadStoreHalfWordImmediateOffset(bool L, unsigned imm5,
                                                                       unsigned Rn, unsigned Rd)
{
    const unsigned address = reg(Rn) + 2 * imm5;
    if (L)
        setReg(Rd, peekShort(address) & 0xFFFF);
    else
        pokeShort(address, reg(Rd) & 0xFFFF);
}

void ARMInstructionSetSimulator::ThumbLoadStoreToFromStack(bool L, unsigned Rd, unsigned imm8)
{
    const unsigned address = reg(13) + 4 * imm8;
    if (L)
        setReg(Rd, peekWord(address));
    else
        pokeWord(address, reg(Rd));
}

void ARMInstructionSetSimulator::ThumbAddToSPorPC(bool PC, unsigned Rd, unsigned imm8)
{
    setReg(Rd, (PC ? (reg(15) & ~3u) : reg(13)) + 4 * imm8);
}

void ARMInstructionSetSimulator::ThumbAdjustStackPointer(bool add, unsigned imm7)
{
    const unsigned sp = reg(13);
    setReg(13, add ? sp + 4 * imm7 : sp - 4 * imm7);
}

void ARMInstructionSetSimulator::ThumbSignZeroExtend(unsigned op, unsigned Rm, unsigned Rd)
{
    const unsigned m = reg(Rm);
    switch (op & 3) {
    case 0: setReg(Rd, signExtend(m & 0xFFFF, 16)); return;
    case 1: setReg(Rd, signExtend(m & 0xFF, 8)); return;
    case 2: setReg(Rd, m & 0xFFFF); return;
    default: setReg(Rd, m & 0xFF); return;
    }
}

void ARMInstructionSetSimulator::ThumbReverseBytes(unsigned op, unsigned Rm, unsigned Rd)
{
    const unsigned m = reg(Rm);
    switch (op & 3) {
    case 0: setReg(Rd, __builtin_bswap32(m)); return;
    case 1: setReg(Rd, ((m >> 8) & 0x00FF00FFu) | ((m << 8) & 0xFF00FF00u)); return;
    case 3: setReg(Rd, signExtend(((m >> 8) & 0xFF) | ((m & 0xFF) << 8), 16)); return;
    default: return; // no such instruction: Rd is left unchanged
    }
}

// ---- Multiple transfers ---------------------------------------------------------------------

void ARMInstructionSetSimulator::ThumbPushPopRegisterList(bool L, bool R, unsigned list)
{
    if (L)
        ARMLoadStoreMultipleInstruction(false, true, false, true, true, 13,
                                        list | (R ? 0x8000u : 0));
    else
        ARMLoadStoreMultipleInstruction(true, false, false, true, false, 13,
                                        list | (R ? 0x4000u : 0));
}

void ARMInstructionSetSimulator::ThumbLoadStoreMultiple(bool L, unsigned Rn, unsigned list)
{
    const bool W = !(L && (list & (1u << Rn)));
    ARMLoadStoreMultipleInstruction(false, true, false, W, L, Rn, list);
}

// ---- 16-bit branches ------------------------------------------------------------------------

void ARMInstructionSetSimulator::ThumbConditionalBranch(unsigned condition, unsigned imm8)
{
    if (conditionPassed(condition))
        setReg(15, reg(15) + signExtend((imm8 & 0xFF) << 1, 9));
}

void ARMInstructionSetSimulator::ThumbUnconditionalBranch(unsigned imm11)
{
    setReg(15, reg(15) + signExtend((imm11 & 0x7FF) << 1, 12));
}

void ARMInstructionSetSimulator::ThumbCompareWithZeroAndBranch(bool nonzero, unsigned offset,
                                                               unsigned Rn)
{
    const bool zero = reg(Rn) == 0;
    if (zero != nonzero)
        setReg(15, reg(15) + offset);
}

void ARMInstructionSetSimulator::ThumbBLBLXprefix(unsigned imm11)
{
    setReg(14, reg(15) + signExtend((imm11 & 0x7FF) << 12, 23));
}

void ARMInstructionSetSimulator::ThumbBLsuffix(unsigned imm11)
{
    const unsigned next = nextInstructionAddress();
    setReg(15, reg(14) + 2 * (imm11 & 0x7FF));
    setReg(14, next | 1);
}

void ARMInstructionSetSimulator::ThumbBLXsuffix(unsigned imm11)
{
    const unsigned next = nextInstructionAddress();
    setReg(15, (reg(14) + 2 * (imm11 & 0x7FF)) & ~3u);
    setReg(14, next | 1);
    setTflag(0);
}

void ARMInstructionSetSimulator::ThumbSetEndianness(bool E) { setEflag(E); }

// ---- Thumb-2 data processing ----------------------------------------------------------------

void ARMInstructionSetSimulator::executeThumb2DataProcessing(unsigned op, bool S, unsigned Rn,
                                                             unsigned Rd, unsigned operand,
                                                             unsigned carry)
{
    switch (op & 15) {
    case 0: thumb2DataProcessing<0>(S, Rn, Rd, operand, carry); return;
    case 1: thumb2DataProcessing<1>(S, Rn, Rd, operand, carry); return;
    case 2: thumb2DataProcessing<2>(S, Rn, Rd, operand, carry); return;
    case 3: thumb2DataProcessing<3>(S, Rn, Rd, operand, carry); return;
    case 4: thumb2DataProcessing<4>(S, Rn, Rd, operand, carry); return;
    case 8: thumb2DataProcessing<8>(S, Rn, Rd, operand, carry); return;
    case 10: thumb2DataProcessing<10>(S, Rn, Rd, operand, carry); return;
    case 11: thumb2DataProcessing<11>(S, Rn, Rd, operand, carry); return;
    case 13: thumb2DataProcessing<13>(S, Rn, Rd, operand, carry); return;
    case 14: thumb2DataProcessing<14>(S, Rn, Rd, operand, carry); return;
    default: return;
    }
}

void ARMInstructionSetSimulator::Thumb2DataProcessingModified12BitImmediate(unsigned op, bool S,
                                                                            unsigned Rn,
                                                                            unsigned Rd,
                                                                            unsigned imm12)
{
    bool valid = false, carryOut = false;
    const unsigned operand = ThumbExpandImmWithC(imm12, &valid, &carryOut);
    executeThumb2DataProcessing(op, S, Rn, Rd, operand, valid ? unsigned(carryOut) : carryFlag());
}

void ARMInstructionSetSimulator::Thumb2DataProcessingWithConstantShift(unsigned op, bool S,
                                                                       unsigned Rn, unsigned Rd,
                                                                       unsigned imm5,
                                                                       unsigned type, unsigned Rm)
{
    if (op == 6) {
        if (!S)
            ARMHalfwordPack(Rn, Rd, imm5, (type >> 1) & 1, Rm);
        return;
    }
    unsigned operand = 0, carry = 0;
    executeARMImmediateShift(imm5, type, Rm, operand, carry);
    executeThumb2DataProcessing(op, S, Rn, Rd, operand, carry);
}

void ARMInstructionSetSimulator::Thumb2RegisterControlledShift(unsigned type, bool S, unsigned Rn,
                                                               unsigned Rd, unsigned, unsigned Rm)
{
    const unsigned v = reg(Rn);
    unsigned carry = carryFlag();
    const unsigned r = registerShift(v, type, reg(Rm) & 0xFF, carry);
    setReg(Rd, r);
    if (S) {
        writeNZ(r);
        writeC(carry);
    }
}

void ARMInstructionSetSimulator::Thumb2AddSubtractPlain12BitImmediate(bool sub, unsigned op,
                                                                      unsigned Rn, unsigned Rd,
                                                                      unsigned imm12)
{
    const unsigned base = Rn == 15 ? (reg(15) & ~3u) : reg(Rn);
    if (!sub && op == 0)
        setReg(Rd, base + imm12);
    else if (sub && op == 2)
        setReg(Rd, base - imm12);
}

void ARMInstructionSetSimulator::Thumb2DataProcessingPlain16BitImmediate(bool top, unsigned op,
                                                                         unsigned Rd,
                                                                         unsigned imm16)
{
    if (op != 0)
        return;
    ARMMov16BitImmediate(top, Rd, imm16);
}

void ARMInstructionSetSimulator::Thumb2ExceptionReturn(unsigned Rn, unsigned imm8)
{
    executeARMDataProcessingInstruction(2, true, Rn, 15, imm8, 0);
}

// ---- Thumb-2 single loads and stores ---------------------------------------------------------

void ARMInstructionSetSimulator::executeThumb2Load(bool S, unsigned size, unsigned Rt,
                                                   unsigned address)
{
    switch (size & 3) {
    case 0: S ? thumb2Load<0, true>(Rt, address) : thumb2Load<0, false>(Rt, address); return;
    case 1: S ? thumb2Load<1, true>(Rt, address) : thumb2Load<1, false>(Rt, address); return;
    default: thumb2Load<2, false>(Rt, address); return;
    }
}

void ARMInstructionSetSimulator::executeThumb2Store(unsigned size, unsigned Rt, unsigned address)
{
    switch (size & 3) {
    case 0: thumb2Store<0>(Rt, address); return;
    case 1: thumb2Store<1>(Rt, address); return;
    default: thumb2Store<2>(Rt, address); return;
    }
}

void ARMInstructionSetSimulator::Thumb2LoadStoreFormat1(bool S, bool U, unsigned size, bool L,
                                                        unsigned Rt, unsigned imm12)
{
    const unsigned base = reg(15) & ~3u;
    const unsigned address = U ? base + imm12 : base - imm12;
    if (L)
        executeThumb2Load(S, size, Rt, address);
    else
        executeThumb2Store(size, Rt, address);
}

void ARMInstructionSetSimulator::Thumb2LoadStoreFormat2(bool S, unsigned size, bool L,
                                                        unsigned Rn, unsigned Rt, unsigned imm12)
{
    const unsigned address = reg(Rn) + imm12;
    if (L)
        executeThumb2Load(S, size, Rt, address);
    else
        executeThumb2Store(size, Rt, address);
}

void ARMInstructionSetSimulator::Thumb2LoadStoreFormat3(bool S, unsigned size, bool L,
                                                        unsigned Rn, unsigned Rt, unsigned imm8)
{
    const unsigned address = reg(Rn) - imm8;
    if (L)
        executeThumb2Load(S, size, Rt, address);
    else
        executeThumb2Store(size, Rt, address);
}

void ARMInstructionSetSimulator::Thumb2LoadStoreFormat4(bool S, unsigned size, bool L,
                                                        unsigned Rn, unsigned Rt, unsigned imm8)
{
    const unsigned address = reg(Rn) + imm8;
    if (L)
        executeThumb2Load(S, size, Rt, address);
    else
        executeThumb2Store(size, Rt, address);
}

void ARMInstructionSetSimulator::Thumb2LoadStoreFormat5(bool S, unsigned size, bool L,
                                                        unsigned Rn, unsigned Rt, bool U,
                                                        unsigned imm8)
{
    const unsigned base = reg(Rn);
    if (L)
        executeThumb2Load(S, size, Rt, base);
    else
        executeThumb2Store(size, Rt, base);
    setReg(Rn, U ? base + imm8 : base - imm8);
}

void ARMInstructionSetSimulator::Thumb2LoadStoreFormat6(bool S, unsigned size, bool L,
                                                        unsigned Rn, unsigned Rt, bool U,
                                                        unsigned imm8)
{
    const unsigned base = reg(Rn);
    const unsigned address = U ? base + imm8 : base - imm8;
    if (L)
        executeThumb2Load(S, size, Rt, address);
    else
        executeThumb2Store(size, Rt, address);
    setReg(Rn, address);
}

void ARMInstructionSetSimulator::Thumb2LoadStoreFormat7(bool S, unsigned size, bool L,
                                                        unsigned Rn, unsigned Rt, unsigned shift,
                                                        unsigned Rm)
{
    const unsigned address = reg(Rn) + (reg(Rm) << (shift & 3));
    if (L)
        executeThumb2Load(S, size, Rt, address);
    else
        executeThumb2Store(size, Rt, address);
}

// ---- Doubleword, exclusive, table branch -----------------------------------------------------

void ARMInstructionSetSimulator::Thumb2LoadStoreDouble(bool P, bool U, bool W, bool L, unsigned Rn,
                                                       unsigned Rt, unsigned Rt2, unsigned imm8)
{
    const unsigned offset = 4 * imm8;
    const unsigned base = Rn == 15 ? (reg(15) & ~3u) : reg(Rn);
    const unsigned moved = U ? base + offset : base - offset;
    unsigned address = base;
    if (P) {
        address = moved;
        if (W)
            setReg(Rn, moved);
    } else {
        setReg(Rn, moved);
    }
    if (L) {
        setReg(Rt, peekWord(address));
        setReg(Rt2, peekWord(address + 4));
    } else {
        pokeWord(address, reg(Rt));
        pokeWord(address + 4, reg(Rt2));
    }
}

void ARMInstructionSetSimulator::Thumb2LoadStoreExclusive(bool L, unsigned Rn, unsigned Rt,
                                                          unsigned Rd, unsigned imm8)
{
    const unsigned address = reg(Rn) + 4 * imm8;
    if (L) {
        setReg(Rt, peekWord(address));
    } else {
        setReg(Rd, 0);
        pokeWord(address, reg(Rt));
    }
}

void ARMInstructionSetSimulator::Thumb2LoadStoreExclusiveByteHalfwordDoublewordTableBranch(
    bool L, unsigned Rn, unsigned Rt, unsigned Rt2, unsigned op, unsigned RdOrRm)
{
    const unsigned base = reg(Rn);
    switch (op) {
    case 0:
        setReg(15, reg(15) + 2 * (peekByte(base + reg(RdOrRm)) & 0xFF));
        return;
    case 1:
        setReg(15, reg(15) + 2 * (peekShort(base + 2 * reg(RdOrRm)) & 0xFFFF));
        return;
    case 4:
        if (L) {
            setReg(Rt, peekByte(base) & 0xFF);
        } else {
            setReg(RdOrRm, 0);
            pokeByte(base, reg(Rt));
        }
        return;
    case 5:
        if (L) {
            setReg(Rt, peekShort(base) & 0xFFFF);
        } else {
            setReg(RdOrRm, 0);
            pokeShort(base, reg(Rt));
        }
        return;
    case 7:
        if (L) {
            setReg(Rt, peekWord(base));
            setReg(Rt2, peekWord(base + 4));
        } else {
            setReg(RdOrRm, 0);
            pokeWord(base, reg(Rt));
            pokeWord(base + 4, reg(Rt2));
        }
        return;
    default: return;
    }
}

// ---- Thumb-2 multiple transfers and exception state -----------------------------------------

void ARMInstructionSetSimulator::Thumb2LoadStoreMultiple(bool DB, bool IA, bool W, bool L,
                                                         unsigned Rn, bool PC, bool LR,
                                                         unsigned list)
{
    ARMLoadStoreMultipleInstruction(DB, IA, false, W, L, Rn,
                                    (list & 0x1FFF) | (PC ? 0x8000u : 0) | (LR ? 0x4000u : 0));
}

void ARMInstructionSetSimulator::Thumb2ReturnFromException(bool ia, bool W, unsigned Rn)
{
    ARMReturnFromException(!ia, ia, W, Rn);
}

void ARMInstructionSetSimulator::Thumb2SaveReturnState(bool ia, bool W, unsigned, unsigned mode)
{
    ARMSaveReturnState(!ia, ia, W, mode);
}

void ARMInstructionSetSimulator::Thumb2ChangeProcessorState(unsigned imod, bool M, bool A, bool I,
                                                            bool F, unsigned mode)
{
    ARMChangeProcessorState(imod, M, A, I, F, mode);
}

// ---- Thumb-2 branches -----------------------------------------------------------------------

void ARMInstructionSetSimulator::Thumb2Branch(int offset) { setReg(15, reg(15) + unsigned(offset)); }

void ARMInstructionSetSimulator::Thumb2BranchWithLink(int offset)
{
    const unsigned next = nextInstructionAddress();
    setReg(15, reg(15) + unsigned(offset));
    setReg(14, next | 1);
}

void ARMInstructionSetSimulator::Thumb2BranchWithLinkAndExchange(int offset)
{
    const unsigned next = nextInstructionAddress();
    setReg(15, (reg(15) & ~3u) + unsigned(offset));
    setReg(14, next | 1);
    setTflag(0);
}

void ARMInstructionSetSimulator::Thumb2BranchConditional(unsigned condition, int offset)
{
    if (conditionPassed(condition))
        setReg(15, reg(15) + signExtend(unsigned(offset) & 0x1FFFFF, 21));
}

void ARMInstructionSetSimulator::Thumb2BranchChangeToJava(unsigned Rm)
{
    ThumbBranchExchangeInstructionSet(false, Rm);
}
