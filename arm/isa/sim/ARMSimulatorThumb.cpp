// Thumb and Thumb-2 semantics of ARMInstructionSetSimulator.
#include "arm/isa/sim/ARMInstructionSetSimulator.h"

using ARMSimBits::signExtend;

// ---- 16-bit shifts, additions, moves --------------------------------------------------------

void ARMInstructionSetSimulator::ThumbBranchExchangeInstructionSet(bool link, unsigned Rm)
{
    // Read before register 14 is written, so that a linking branch through register 14 itself
    // still goes to the old value.
    const unsigned target = reg(Rm);
    if (link && m_architecture != ARM::v4T)
        setReg(14, nextInstructionAddress() | 1);
    // Bit 0 of the target selects the state and is then stripped from the address: 0x8001
    // continues at 0x8000 in Thumb state, 0x8000 in ARM state.
    setTflag(target & 1);
    setReg(15, target & ~1u);
}

// ---- 16-bit loads and stores ----------------------------------------------------------------

void ARMInstructionSetSimulator::ThumbReverseBytes(unsigned op, unsigned Rm, unsigned Rd)
{
    const unsigned m = reg(Rm);
    switch (op & 3) {
    case 0: setReg(Rd, __builtin_bswap32(m)); return;
    // Swaps the bytes within each halfword: 0x11223344 becomes 0x22114433.
    case 1: setReg(Rd, ((m >> 8) & 0x00FF00FFu) | ((m << 8) & 0xFF00FF00u)); return;
    // Swaps the low halfword only and extends its new sign: 0x0080 becomes 0xFFFF8000.
    case 3: setReg(Rd, signExtend(((m >> 8) & 0xFF) | ((m & 0xFF) << 8), 16)); return;
    default: return; // no such instruction: Rd is left unchanged
    }
}

// ---- Multiple transfers ---------------------------------------------------------------------

void ARMInstructionSetSimulator::ThumbPushPopRegisterList(bool L, bool R, unsigned list)
{
    // A pop is an increment-after load from register 13 and a push a decrement-before store, both
    // with writeback. The extra bit R means the PC (bit 15) for a pop but the link register (bit
    // 14) for a push.
    if (L)
        ARMLoadStoreMultipleInstruction(false, true, false, true, true, 13,
                                        list | (R ? 0x8000u : 0));
    else
        ARMLoadStoreMultipleInstruction(true, false, false, true, false, 13,
                                        list | (R ? 0x4000u : 0));
}

void ARMInstructionSetSimulator::ThumbLoadStoreMultiple(bool L, unsigned Rn, unsigned list)
{
    // A load whose list holds the base does no writeback, so the loaded value stays in Rn: with Rn
    // 1, list 0x06 turns it off and list 0x0C leaves it on. Stores always write back.
    const bool W = !(L && (list & (1u << Rn)));
    ARMLoadStoreMultipleInstruction(false, true, false, W, L, Rn, list);
}

// ---- 16-bit branches ------------------------------------------------------------------------

void ARMInstructionSetSimulator::ThumbBLBLXprefix(unsigned imm11)
{
    // First half of a two-instruction call: register 14 carries the partial target to the suffix,
    // so it must not change in between. The offset is signed; 0x7FF gives -0x1000, and a suffix of
    // 0x7FE then adds 0xFFC, for a total of -4.
    setReg(14, reg(15) + signExtend((imm11 & 0x7FF) << 12, 23));
}

void ARMInstructionSetSimulator::ThumbBLsuffix(unsigned imm11)
{
    // Taken before the PC changes. Register 14 still holds the partial target from the prefix, so
    // it may be overwritten only after the branch has used it. Bit 0 of the link makes a later
    // exchange return to Thumb state.
    const unsigned next = nextInstructionAddress();
    setReg(15, reg(14) + 2 * (imm11 & 0x7FF));
    setReg(14, next | 1);
}

void ARMInstructionSetSimulator::ThumbBLXsuffix(unsigned imm11)
{
    const unsigned next = nextInstructionAddress();
    // The destination is ARM code, so it is rounded down to a word: 0x8004 + 2 * 3 = 0x800A
    // becomes 0x8008.
    setReg(15, (reg(14) + 2 * (imm11 & 0x7FF)) & ~3u);
    setReg(14, next | 1);
    setTflag(0);
}

void ARMInstructionSetSimulator::ThumbSetEndianness(bool E) { setEflag(E); }

// ---- Thumb-2 data processing ----------------------------------------------------------------

void ARMInstructionSetSimulator::Thumb2RegisterControlledShift(unsigned type, bool S, unsigned Rn,
                                                               unsigned Rd, unsigned, unsigned Rm)
{
    const unsigned v = reg(Rn);
    // Starts as the current C flag because a shift by zero leaves C unchanged.
    unsigned carry = carryFlag();
    // Only the low byte of Rm counts, so 0x120 shifts by 32. The sources are read before Rd is
    // written, which lets Rd name one of them.
    const unsigned r = registerShift(v, type, reg(Rm) & 0xFF, carry);
    setReg(Rd, r);
    if (S) {
        writeNZ(r);
        writeC(carry);
    }
}

void ARMInstructionSetSimulator::Thumb2ExceptionReturn(unsigned Rn, unsigned imm8)
{
    // Opcode 2 is SUB: the return address is Rn - imm8. With S set and the PC as destination, the
    // ARM operation also restores the status register from the saved one.
    executeARMDataProcessingInstruction(2, true, Rn, 15, imm8, 0);
}

// ---- Thumb-2 single loads and stores ---------------------------------------------------------

// ---- Doubleword, exclusive, table branch -----------------------------------------------------

void ARMInstructionSetSimulator::Thumb2LoadStoreExclusive(bool L, unsigned Rn, unsigned Rt,
                                                          unsigned Rd, unsigned imm8)
{
    // The offset counts words: imm8 of 3 reaches 12 bytes past Rn.
    const unsigned address = reg(Rn) + 4 * imm8;
    if (L) {
        m_exclusiveOpen = true;
        setReg(Rt, peekWord(address));
    } else if (storeExclusivePasses()) {
        setReg(Rd, 0);
        pokeWord(address, reg(Rt));
    } else {
        setReg(Rd, 1);
    }
}

void ARMInstructionSetSimulator::Thumb2LoadStoreExclusiveByteHalfwordDoublewordTableBranch(
    bool L, unsigned Rn, unsigned Rt, unsigned Rt2, unsigned op, unsigned RdOrRm)
{
    // TBB and TBH exist only in Thumb state: the PC (as base and as the origin of the offset)
    // is the instruction's address + 4 whatever the state bit says (a debugger may have
    // written the status register with it clear).
    const unsigned base = Rn == 15 ? thumbPC() : reg(Rn);
    // The first switch completes the table branches and decides whether an exclusive access may go
    // on; the second makes the transfer. A refused store returns here, before memory is touched.
    switch (op) {
    case 0:
        // Entries are unsigned counts of halfwords, so the branch only goes forward: an entry of 5
        // lands 10 bytes past the PC value.
        setReg(15, thumbPC() + 2 * (peekByte(base + reg(RdOrRm)) & 0xFF));
        return;
    case 1:
        // The table holds halfwords, hence the index is doubled as well as the entry.
        setReg(15, thumbPC() + 2 * (peekShort(base + 2 * reg(RdOrRm)) & 0xFFFF));
        return;
    case 4:
    case 5:
    case 7:
        if (L) {
            m_exclusiveOpen = true;
        } else if (!storeExclusivePasses()) {
            setReg(RdOrRm, 1);
            return;
        }
        break;
    default: return;
    }
    switch (op) {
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
            // The base was copied beforehand, so loading Rt cannot disturb the address of the
            // second word even where Rt is Rn.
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
    // The mask drops bits 13 to 15 of the list: register 13 is never transferred, and the PC and
    // link register come only from their own flags.
    ARMLoadStoreMultipleInstruction(DB, IA, false, W, L, Rn,
                                    (list & 0x1FFF) | (PC ? 0x8000u : 0) | (LR ? 0x4000u : 0));
}

void ARMInstructionSetSimulator::Thumb2ReturnFromException(bool ia, bool W, unsigned Rn)
{
    // One bit chooses between the two addressing modes, so exactly one of the decrement-before and
    // increment-after flags is set.
    ARMReturnFromException(!ia, ia, W, Rn);
}

void ARMInstructionSetSimulator::Thumb2SaveReturnState(bool ia, bool W, unsigned, unsigned mode)
{
    // The unnamed register argument is ignored; the ARM form is given the mode instead.
    ARMSaveReturnState(!ia, ia, W, mode);
}

void ARMInstructionSetSimulator::Thumb2ChangeProcessorState(unsigned imod, bool M, bool A, bool I,
                                                            bool F, unsigned mode)
{
    ARMChangeProcessorState(imod, M, A, I, F, mode);
}

// ---- Thumb-2 branches -----------------------------------------------------------------------

void ARMInstructionSetSimulator::Thumb2BranchWithLinkAndExchange(int offset)
{
    const unsigned next = nextInstructionAddress();
    // The PC is rounded down to a word before the offset is added, as the target is ARM code:
    // 0x8006 with offset 0x100 gives 0x8104.
    setReg(15, (reg(15) & ~3u) + unsigned(offset));
    setReg(14, next | 1);
    setTflag(0);
}

void ARMInstructionSetSimulator::Thumb2BranchChangeToJava(unsigned Rm)
{
    // No Java state is entered: the instruction acts as a plain exchange branch to Rm without a
    // link.
    ThumbBranchExchangeInstructionSet(false, Rm);
}
