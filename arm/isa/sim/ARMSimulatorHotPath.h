// The bodies of the instructions that programs execute most, inline so that the decode cache's
// handlers compile them in place (with the operation of the decoded instruction fixed). Part of
// ARMInstructionSetSimulator.h; not included on its own.
#pragma once

#include <bit>
#include <cstdint>

namespace ARMSimBits
{
constexpr unsigned bit31(unsigned x)
{
    return x >> 31;
}
constexpr unsigned rotateRight(unsigned v, unsigned n)
{
    n &= 31;
    return n == 0 ? v : (v >> n) | (v << (32 - n));
}
constexpr unsigned signExtend(unsigned v, unsigned bits)
{
    const unsigned m = 1u << (bits - 1);
    return (v ^ m) - m;
}
} // namespace ARMSimBits

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::ThumbShiftByImmediate(unsigned op,
                                                                               unsigned imm5,
                                                                               unsigned Rm,
                                                                               unsigned Rd)
{
    // LSL, LSR and ASR by an immediate shift as in ARM state (op 3 is not a shift here).
    unsigned result;
    unsigned carry;
    executeARMImmediateShift(imm5, op, Rm, result, carry);
    setReg(Rd, result);
    if (flagsOutsideIT())
        writeNZC(result, carry);
}

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::ThumbAddSubtractRegister(bool add,
                                                                                  unsigned Rm,
                                                                                  unsigned Rn,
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

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::ThumbAddSubtractImmediate(bool add,
                                                                                   unsigned imm3,
                                                                                   unsigned Rn,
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

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::ThumbAddSubtractCompareMoveImmediate(unsigned op, unsigned Rd,
                                                                 unsigned imm8)
{
    switch (op & 3) {
    case 0:
        setReg(Rd, imm8);
        if (flagsOutsideIT())
            writeNZ(imm8);
        return;
    case 1: {
        const unsigned a = reg(Rd);
        setFlagsAfterSub(a, imm8, a - imm8);
        return;
    }
    default: {
        const unsigned a = reg(Rd);
        const unsigned r = (op & 3) == 2 ? a + imm8 : a - imm8;
        if (flagsOutsideIT()) {
            if ((op & 3) == 2)
                setFlagsAfterAdd(a, imm8, r);
            else
                setFlagsAfterSub(a, imm8, r);
        }
        setReg(Rd, r);
        return;
    }
    }
}

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::ThumbDataProcessingRegister(unsigned op, unsigned Rm, unsigned Rd)
{
    const bool outside = flagsOutsideIT();
    const unsigned d = reg(Rd);
    const unsigned m = reg(Rm);
    const unsigned c = carryFlag();
    unsigned r = 0;
    switch (op & 15) {
    case 0: r = d & m; break;
    case 1: r = d ^ m; break;
    case 2:
    case 3:
    case 4:
    case 7: {
        static constexpr unsigned kType[8] = {0, 0, 0, 1, 2, 0, 0, 3};
        unsigned carry = c;
        r = registerShift(d, kType[op], m & 0xFF, carry);
        setReg(Rd, r);
        if (outside)
            writeNZC(r, carry);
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

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::ThumbSpecialDataProcessingRegister(unsigned op, unsigned Rm,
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

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::ThumbLoadFromLiteralPool(unsigned Rd,
                                                                                  unsigned imm8)
{
    setReg(Rd, peekWord((thumbPC() & ~3u) + 4 * imm8));
}

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::ThumbLoadStoreRegisterOffset(unsigned op,
                                                                                      unsigned Rm,
                                                                                      unsigned Rn,
                                                                                      unsigned Rd)
{
    const unsigned address = reg(Rn) + reg(Rm);
    switch (op & 7) {
    case 0: pokeWord(address, reg(Rd)); return;
    case 1: pokeShort(address, reg(Rd) & 0xFFFF); return;
    case 2: pokeByte(address, reg(Rd) & 0xFF); return;
    case 3: setReg(Rd, ARMSimBits::signExtend(peekByte(address) & 0xFF, 8)); return;
    case 4: setReg(Rd, peekWord(address)); return;
    case 5: setReg(Rd, peekShort(address) & 0xFFFF); return;
    case 6: setReg(Rd, peekByte(address) & 0xFF); return;
    default: setReg(Rd, ARMSimBits::signExtend(peekShort(address) & 0xFFFF, 16)); return;
    }
}

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::ThumbLoadStoreWordByteImmediateOffset(bool B, bool L, unsigned imm5,
                                                                  unsigned Rn, unsigned Rd)
{
    const unsigned address = reg(Rn) + (B ? imm5 : 4 * imm5);
    if (L)
        setReg(Rd, B ? peekByte(address) & 0xFF : peekWord(address));
    else if (B)
        pokeByte(address, reg(Rd) & 0xFF);
    else
        pokeWord(address, reg(Rd));
}

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::ThumbLoadStoreHalfWordImmediateOffset(bool L, unsigned imm5,
                                                                  unsigned Rn, unsigned Rd)
{
    const unsigned address = reg(Rn) + 2 * imm5;
    if (L)
        setReg(Rd, peekShort(address) & 0xFFFF);
    else
        pokeShort(address, reg(Rd) & 0xFFFF);
}

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::ThumbLoadStoreToFromStack(bool L, unsigned Rd, unsigned imm8)
{
    const unsigned address = reg(13) + 4 * imm8;
    if (L)
        setReg(Rd, peekWord(address));
    else
        pokeWord(address, reg(Rd));
}

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::ThumbAddToSPorPC(bool PC, unsigned Rd,
                                                                          unsigned imm8)
{
    setReg(Rd, (PC ? (thumbPC() & ~3u) : reg(13)) + 4 * imm8);
}

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::ThumbAdjustStackPointer(bool add,
                                                                                 unsigned imm7)
{
    const unsigned sp = reg(13);
    setReg(13, add ? sp + 4 * imm7 : sp - 4 * imm7);
}

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::ThumbSignZeroExtend(unsigned op, unsigned Rm, unsigned Rd)
{
    const unsigned m = reg(Rm);
    switch (op & 3) {
    case 0: setReg(Rd, ARMSimBits::signExtend(m & 0xFFFF, 16)); return;
    case 1: setReg(Rd, ARMSimBits::signExtend(m & 0xFF, 8)); return;
    case 2: setReg(Rd, m & 0xFFFF); return;
    default: setReg(Rd, m & 0xFF); return;
    }
}

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::ThumbConditionalBranch(unsigned condition,
                                                                                unsigned imm8)
{
    if (passes(condition)) // conditionPassed, without the virtual call
        setReg(15, thumbPC() + ARMSimBits::signExtend((imm8 & 0xFF) << 1, 9));
}

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::ThumbUnconditionalBranch(unsigned imm11)
{
    setReg(15, thumbPC() + ARMSimBits::signExtend((imm11 & 0x7FF) << 1, 12));
}

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::ThumbCompareWithZeroAndBranch(bool nonzero, unsigned offset,
                                                          unsigned Rn)
{
    const bool zero = reg(Rn) == 0;
    if (zero != nonzero)
        setReg(15, thumbPC() + offset);
}

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::executeThumb2DataProcessing(
    unsigned op, bool S, unsigned Rn, unsigned Rd, unsigned operand, unsigned carry)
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

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::Thumb2DataProcessingModified12BitImmediate(
    unsigned op, bool S, unsigned Rn, unsigned Rd, unsigned imm12)
{
    bool valid = false, carryOut = false;
    const unsigned operand = ThumbExpandImmWithC(imm12, &valid, &carryOut);
    executeThumb2DataProcessing(op, S, Rn, Rd, operand, valid ? unsigned(carryOut) : carryFlag());
}

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::Thumb2DataProcessingWithConstantShift(
    unsigned op, bool S, unsigned Rn, unsigned Rd, unsigned imm5, unsigned type, unsigned Rm)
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

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::Thumb2AddSubtractPlain12BitImmediate(bool sub, unsigned op, unsigned Rn,
                                                                 unsigned Rd, unsigned imm12)
{
    const unsigned base = Rn == 15 ? (thumbPC() & ~3u) : reg(Rn);
    if (!sub && op == 0)
        setReg(Rd, base + imm12);
    else if (sub && op == 2)
        setReg(Rd, base - imm12);
}

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::Thumb2DataProcessingPlain16BitImmediate(bool top, unsigned op,
                                                                    unsigned Rd, unsigned imm16)
{
    if (op != 0)
        return;
    ARMMov16BitImmediate(top, Rd, imm16);
}

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::executeThumb2Load(bool S, unsigned size, unsigned Rt, unsigned address)
{
    switch (size & 3) {
    case 0: S ? thumb2Load<0, true>(Rt, address) : thumb2Load<0, false>(Rt, address); return;
    case 1: S ? thumb2Load<1, true>(Rt, address) : thumb2Load<1, false>(Rt, address); return;
    default: thumb2Load<2, false>(Rt, address); return;
    }
}

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::executeThumb2Store(unsigned size, unsigned Rt, unsigned address)
{
    switch (size & 3) {
    case 0: thumb2Store<0>(Rt, address); return;
    case 1: thumb2Store<1>(Rt, address); return;
    default: thumb2Store<2>(Rt, address); return;
    }
}

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::Thumb2LoadStoreFormat1(bool S, bool U,
                                                                                unsigned size,
                                                                                bool L, unsigned Rt,
                                                                                unsigned imm12)
{
    const unsigned base = thumbPC() & ~3u;
    const unsigned address = U ? base + imm12 : base - imm12;
    thumb2Transfer(S, size, L, Rt, address);
}

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::Thumb2LoadStoreFormat2(bool S, unsigned size, bool L, unsigned Rn,
                                                   unsigned Rt, unsigned imm12)
{
    const unsigned address = reg(Rn) + imm12;
    thumb2Transfer(S, size, L, Rt, address);
}

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::Thumb2LoadStoreFormat3(bool S, unsigned size, bool L, unsigned Rn,
                                                   unsigned Rt, unsigned imm8)
{
    const unsigned address = reg(Rn) - imm8;
    thumb2Transfer(S, size, L, Rt, address);
}

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::Thumb2LoadStoreFormat4(bool S, unsigned size, bool L, unsigned Rn,
                                                   unsigned Rt, unsigned imm8)
{
    // The unprivileged forms behave as the positive offset ones: user code has no privilege.
    ARMInstructionSetSimulator::Thumb2LoadStoreFormat2(S, size, L, Rn, Rt, imm8);
}

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::Thumb2LoadStoreFormat5(bool S, unsigned size, bool L, unsigned Rn,
                                                   unsigned Rt, bool U, unsigned imm8)
{
    const unsigned base = reg(Rn);
    thumb2Transfer(S, size, L, Rt, base);
    setReg(Rn, U ? base + imm8 : base - imm8);
}

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::Thumb2LoadStoreFormat6(bool S, unsigned size, bool L, unsigned Rn,
                                                   unsigned Rt, bool U, unsigned imm8)
{
    const unsigned base = reg(Rn);
    const unsigned address = U ? base + imm8 : base - imm8;
    thumb2Transfer(S, size, L, Rt, address);
    setReg(Rn, address);
}

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::Thumb2LoadStoreFormat7(bool S, unsigned size, bool L, unsigned Rn,
                                                   unsigned Rt, unsigned shift, unsigned Rm)
{
    const unsigned address = reg(Rn) + (reg(Rm) << (shift & 3));
    thumb2Transfer(S, size, L, Rt, address);
}

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::Thumb2LoadStoreDouble(bool P, bool U, bool W, bool L, unsigned Rn,
                                                  unsigned Rt, unsigned Rt2, unsigned imm8)
{
    const unsigned offset = 4 * imm8;
    const unsigned base = Rn == 15 ? (thumbPC() & ~3u) : reg(Rn);
    const unsigned moved = U ? base + offset : base - offset;
    const unsigned address = indexedAddress(P, W, Rn, base, moved);
    if (L) {
        setReg(Rt, peekWord(address));
        setReg(Rt2, peekWord(address + 4));
    } else {
        pokeWord(address, reg(Rt));
        pokeWord(address + 4, reg(Rt2));
    }
}

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::Thumb2Branch(int offset)
{
    setReg(15, thumbPC() + unsigned(offset));
}

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::Thumb2BranchWithLink(int offset)
{
    const unsigned next = nextInstructionAddress();
    setReg(15, thumbPC() + unsigned(offset));
    setReg(14, next | 1);
}

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::Thumb2BranchConditional(unsigned condition,
                                                                                 int offset)
{
    if (passes(condition)) // conditionPassed, without the virtual call
        setReg(15, thumbPC() + ARMSimBits::signExtend(unsigned(offset) & 0x1FFFFF, 21));
}

DRAVO_SIM_INLINE inline unsigned ARMInstructionSetSimulator::registerShift(unsigned v,
                                                                           unsigned type,
                                                                           unsigned amount,
                                                                           unsigned &carry)
{
    const unsigned s = amount & 0xFF;
    if (s == 0)
        return v;
    switch (type & 3) {
    case 0:
        if (s < 32) {
            carry = (v >> (32 - s)) & 1;
            return v << s;
        }
        carry = s == 32 ? (v & 1) : 0;
        return 0;
    case 1:
        if (s < 32) {
            carry = (v >> (s - 1)) & 1;
            return v >> s;
        }
        carry = s == 32 ? ARMSimBits::bit31(v) : 0;
        return 0;
    case 2:
        if (s < 32) {
            carry = (v >> (s - 1)) & 1;
            return unsigned(int(v) >> s);
        }
        carry = ARMSimBits::bit31(v);
        return ARMSimBits::bit31(v) ? 0xFFFFFFFFu : 0;
    default: {
        const unsigned r = s & 31;
        if (r == 0) {
            carry = ARMSimBits::bit31(v);
            return v;
        }
        carry = (v >> (r - 1)) & 1;
        return ARMSimBits::rotateRight(v, r);
    }
    }
}

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::ARMDataProcessingImmediate(unsigned opcode, bool S, unsigned Rn,
                                                       unsigned Rd, unsigned rotate, unsigned imm8)
{
    const unsigned operand = ARMSimBits::rotateRight(imm8, 2 * rotate);
    const unsigned carry = rotate == 0 ? carryFlag() : ARMSimBits::bit31(operand);
    executeARMDataProcessingInstruction(opcode, S, Rn, Rd, operand, carry);
}

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::ARMDataProcessingImmediateShift(unsigned opcode, bool S, unsigned Rn,
                                                            unsigned Rd, unsigned shiftImm,
                                                            unsigned shiftType, unsigned Rm)
{
    unsigned operand = 0, carry = 0;
    executeARMImmediateShift(shiftImm, shiftType, Rm, operand, carry);
    executeARMDataProcessingInstruction(opcode, S, Rn, Rd, operand, carry);
}

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::ARMDataProcessingRegisterShift(
    unsigned opcode, bool S, unsigned Rn, unsigned Rd, unsigned Rs, unsigned shiftType, unsigned Rm)
{
    const unsigned s = reg(Rs) & 0xFF;
    const unsigned v = reg(Rm);
    unsigned carry = carryFlag();
    const unsigned operand = registerShift(v, shiftType, s, carry);
    executeARMDataProcessingInstruction(opcode, S, Rn, Rd, operand, carry);
}

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::executeARMDataProcessingInstruction(
    unsigned opcode, bool S, unsigned Rn, unsigned Rd, unsigned op, unsigned carry)
{
    const unsigned n = (opcode == 13 || opcode == 15) ? 0 : reg(Rn);
    const unsigned c = carryFlag();
    unsigned r = 0;
    DataProcessingKind kind = Logical;
    switch (opcode & 15) {
    case 0:
    case 8: r = n & op; break;
    case 1:
    case 9: r = n ^ op; break;
    case 2:
    case 10:
        r = n - op;
        kind = Sub;
        break;
    case 3:
        r = op - n;
        kind = ReverseSub;
        break;
    case 4:
    case 11:
        r = n + op;
        kind = Add;
        break;
    case 5:
        r = n + op + c;
        kind = Add;
        break;
    case 6:
        r = n - op - (1 - c);
        kind = Sub;
        break;
    case 7:
        r = op - n - (1 - c);
        kind = ReverseSub;
        break;
    case 12: r = n | op; break;
    case 13: r = op; break;
    case 14: r = n & ~op; break;
    default: r = ~op; break;
    }
    const bool test = opcode >= 8 && opcode <= 11;
    if (!test) {
        setReg(Rd, r);
        if (!S)
            return;
        if (Rd == 15) {
            setCPSRfromSPSR();
            alignPC();
            return;
        }
    }
    writeDataProcessingFlags(kind, n, op, r, carry);
}

DRAVO_SIM_INLINE inline unsigned
ARMInstructionSetSimulator::executePeekWordWithRotation(unsigned address)
{
    // ARMv4T and ARMv5TE (and ARMv6 with U clear) read the aligned word and rotate it by the
    // address's low bits; the memory layer is asked for the aligned word only, so a layer that
    // returns unaligned words (the RAM model) is not rotated twice.
    if (m_architecture == ARM::v4T || m_architecture == ARM::v5TE ||
        ((address & 3) && m_architecture == ARM::v6 && rotatesUnalignedWordLoads()))
        return ARMSimBits::rotateRight(peekWord(address & ~3u), 8 * (address & 3));
    return peekWord(address);
}

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::loadPC(unsigned value)
{
    // LDR and Thumb-2 word loads into the PC.
    if (loadInterworks()) {
        setReg(15, value & ~1u);
        setTflag(value & 1);
    } else if (isMProfile()) {
        setReg(15, value & ~1u);
    } else {
        setReg(15, value & ~3u);
    }
}

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::executeARMLoadStore(unsigned address, bool B, bool L, unsigned Rd)
{
    if (L) {
        if (B) {
            setReg(Rd, peekByte(address) & 0xFF);
            return;
        }
        const unsigned word = executePeekWordWithRotation(address);
        if (Rd == 15)
            loadPC(word);
        else
            setReg(Rd, word);
        return;
    }
    unsigned value = reg(Rd);
    // A stored PC is the instruction's address + 12 before ARMv7 (the choice for what those
    // architectures leave implementation defined) and + 8 from ARMv7 on (PCStoreValue).
    if (Rd == 15 && !isThumb() && m_architecture != ARM::v7A && m_architecture != ARM::v7R)
        value += 4;
    if (B)
        pokeByte(address, value);
    else if (m_architecture == ARM::v4T || m_architecture == ARM::v5TE)
        pokeWord(address & ~3u, value); // the aligned word, as the bus of these cores stores it
    else
        pokeWord(address, value);
}

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::ARMLoadStoreImmediateOffset(bool P, bool U, bool B, bool W, bool L,
                                                        unsigned Rn, unsigned Rd, unsigned imm12)
{
    const unsigned base = reg(Rn);
    const unsigned moved = U ? base + imm12 : base - imm12;
    executeARMLoadStore(indexedAddress(P, W, Rn, base, moved), B, L, Rd);
}

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::ARMLoadStoreRegisterOffset(bool P, bool U, bool B, bool W, bool L,
                                                       unsigned Rn, unsigned Rd, unsigned shiftImm,
                                                       unsigned shiftType, unsigned Rm)
{
    unsigned offset = 0, carry = 0;
    executeARMImmediateShift(shiftImm, shiftType, Rm, offset, carry);
    const unsigned base = reg(Rn);
    const unsigned moved = U ? base + offset : base - offset;
    executeARMLoadStore(indexedAddress(P, W, Rn, base, moved), B, L, Rd);
}

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::ARMBranchAndBranchWithLink(bool L,
                                                                                    unsigned imm24)
{
    const unsigned pc = reg(15);
    if (L)
        setReg(14, pc - 4);
    setReg(15, pc + (ARMSimBits::signExtend(imm24 & 0xFFFFFF, 24) << 2));
}

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::ARMMov16BitImmediate(bool top, unsigned Rd,
                                                                              unsigned imm16)
{
    imm16 &= 0xFFFF;
    setReg(Rd, top ? (imm16 << 16) | (reg(Rd) & 0xFFFF) : imm16);
}

DRAVO_SIM_INLINE inline bool ARMInstructionSetSimulator::isMProfile() const
{
    return !ARM::isARMnotCM(m_architecture);
}

DRAVO_SIM_INLINE inline bool ARMInstructionSetSimulator::loadInterworks() const
{
    return m_architecture != ARM::v4T && ARM::isARMnotCM(m_architecture);
}

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::ARM_MLA(bool S, unsigned Rd, unsigned Ra,
                                                                 unsigned Rs, unsigned Rm)
{
    const unsigned r = reg(Rm) * reg(Rs) + reg(Ra);
    setReg(Rd, r);
    if (S)
        writeNZ(r);
}

DRAVO_SIM_INLINE inline void ARMInstructionSetSimulator::ARM_MUL(bool S, unsigned Rd, unsigned Rs,
                                                                 unsigned Rm)
{
    const unsigned r = reg(Rm) * reg(Rs);
    setReg(Rd, r);
    if (S)
        writeNZ(r);
}

DRAVO_SIM_INLINE inline void
ARMInstructionSetSimulator::signZeroExtend(signZeroExtendOperation operation, unsigned Rn,
                                           unsigned Rd, unsigned rotate, unsigned Rm)
{
    const unsigned r = ARMSimBits::rotateRight(reg(Rm), 8 * (rotate & 3));
    unsigned x;
    bool dual = false;
    switch (operation) {
    case SXTAH: x = unsigned(int(std::int16_t(r & 0xFFFF))); break;
    case UXTAH: x = r & 0xFFFF; break;
    case SXTAB16:
        x = (unsigned(int(std::int8_t(r & 0xFF))) & 0xFFFF) |
            (unsigned(int(std::int8_t((r >> 16) & 0xFF))) << 16);
        dual = true;
        break;
    case UXTAB16:
        x = r & 0x00FF00FFu;
        dual = true;
        break;
    case SXTAB: x = unsigned(int(std::int8_t(r & 0xFF))); break;
    default: x = r & 0xFF; break;
    }
    if (Rn == 15) {
        setReg(Rd, x);
        return;
    }
    const unsigned n = reg(Rn);
    if (dual)
        setReg(Rd, ((n + x) & 0xFFFF) | (((n >> 16) + (x >> 16)) << 16));
    else
        setReg(Rd, n + x);
}
