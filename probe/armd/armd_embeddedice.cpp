// The default ARM7/ARM9 EmbeddedICE layer: scan chain 1 transfers while the core is in debug
// state, system-speed execution, the debug-register chains, core registers, memory and the
// whole register state on entering and leaving debug state.
#include "probe/armd/armd.h"

#include "probe/armd/armd_private.h"

#include "foundation/QTxHost.h"

namespace {

enum : u32 {
    TAP_SCAN_N = 0x2,
    TAP_RESTART = 0x4,
    TAP_INTEST = 0xC,
    TAP_BYPASS = 0xF,

    OP_LDR_PC = 0xE59F0000u,   // LDR r, [pc]
    OP_STR_PC = 0xE58F0000u,   // STR r, [pc]
    OP_LDMIA = 0xE8900000u,    // LDMIA b, {mask}
    OP_STMDA = 0xE8000000u,    // STMDA b, {mask}
    OP_B_NEXT = 0xEAFFFFFFu,   // B to the next instruction
    // These take the address from r0. The stores take the value from r1; the loads put theirs in
    // r0, over the address.
    OP_STRB = 0xE5C01000u, OP_LDRB = 0xE5D00000u,
    OP_STRH = 0xE1C010B0u, OP_LDRH = 0xE1D000B0u,
    OP_STR = 0xE5801000u, OP_LDR = 0xE5900000u,
    OP_STMIA_WB = 0xE8A00000u, OP_LDMIA_WB = 0xE8B00000u,
    OP_MRS_CPSR = 0xE10F0000u, OP_MRS_SPSR = 0xE14F0000u,
    OP_MSR_CPSR_C = 0xE121F000u,
    OP_MSR_CPSR_FSXC = 0xE12FF000u, OP_MSR_SPSR_FSXC = 0xE16FF000u,
    OP_BX_R0 = 0xE12FFF10u,
    // Each Thumb opcode stands in both halves of the word, so the core finds it whichever half it
    // fetches.
    THUMB_STR_R0 = 0x60006000u, THUMB_MOV_R0_PC = 0x46784678u, THUMB_BX_PC = 0x47784778u,
    THUMB_LDR_R0_PC = 0x48004800u, THUMB_BRANCH_PAIR = 0xE000E000u,
    // A branch counts words from its own address plus 8. 0xFFFFFC is -4, so ARM7 lands 8 bytes
    // below the branch; ARM9 with -3 lands 4 bytes below, Feroceon with -9 lands 28 below.
    OP_B_BACK_ARM7 = 0xEAFFFFFCu, OP_B_BACK_ARM9 = 0xEAFFFFFDu, OP_B_BACK_FEROCEON = 0xEAFFFFF7u,

    ICE_DEBUG_STATUS = 1,
    STATUS_DBGACK = 0x1, STATUS_NMREQ = 0x8, STATUS_THUMB = 0x10,
};

// Scan chain 1: Shift-DR from Run-Test/Idle or Update, and back through Update-DR to one
// Run-Test/Idle clock, which clocks the core once.
void chainStart(_armd_t *a)
{
    a->setTMS(a, 1);
    armdClock(a);
    a->setTMS(a, 0);
    armdClocks(a, 2);
}
void chainEnd(_armd_t *a)
{
    a->setTMS(a, 1);
    armdClocks(a, 2);
    a->setTMS(a, 0);
    armdClock(a);
}

// 32 bits from bit 31 down, the last one set up but not clocked.
void shiftHighFirst(_armd_t *a, u32 w)
{
    for (int i = 0; i < 31; ++i) {
        a->setTDI(a, int(w >> 31));
        armdClock(a);
        w <<= 1;
    }
    a->setTDI(a, int(w >> 31));
}

// The chain takes the breakpoint bit first, then the word from bit 31. Bit 0 stays on TDI over the
// bypass clocks and is finished by the first clock of chainEnd.
void arm7WordIn(_armd_t *a, u32 w, int breakpoint)
{
    chainStart(a);
    a->setTDI(a, breakpoint ? 1 : 0);
    armdClock(a);
    shiftHighFirst(a, w);
    armdClocks(a, int(a->params.drBitsBefore));
    chainEnd(a);
}

// Bit 31 comes out first, so v is built by shifting left.
u32 arm7WordOut(_armd_t *a)
{
    chainStart(a);
    armdClocks(a, int(a->params.drBitsAfter));
    a->setTDI(a, 0);
    armdClock(a); // the breakpoint bit
    u32 v = 0;
    for (int i = 0; i < 31; ++i) {
        armdClock(a);
        v = (v << 1) | u32(armdRead(a));
    }
    // The 32nd bit is read on the clock that leaves Shift-DR, which is why the loop stops at 31.
    a->setTMS(a, 1);
    armdClock(a);
    v = (v << 1) | u32(armdRead(a));
    armdClock(a); // Update-DR
    a->setTMS(a, 0);
    armdClock(a);
    return v;
}

// Only the system-speed bit and the instruction are shifted, 33 bits of the 67. They lie at the
// end nearest TDI, so the short scan fills them properly while the data field gets leftovers.
void arm9InstructionIn(_armd_t *a, u32 i, int systemSpeed)
{
    chainStart(a);
    a->setTDI(a, systemSpeed ? 1 : 0);
    armdClock(a);
    shiftHighFirst(a, i);
    armdClocks(a, int(a->params.drBitsBefore));
    chainEnd(a);
}

// The full 67 bits: data from bit 0, three zeros of which the last is the system-speed bit, then
// the instruction from bit 31. The two fields run in opposite bit orders.
void arm9DataAndInstructionIn(_armd_t *a, u32 d, u32 i)
{
    chainStart(a);
    for (int k = 0; k < 32; ++k) {
        a->setTDI(a, int(d & 1));
        armdClock(a);
        d >>= 1;
    }
    a->setTDI(a, 0);
    armdClocks(a, 3);
    shiftHighFirst(a, i);
    armdClocks(a, int(a->params.drBitsBefore));
    chainEnd(a);
}

// Data leaves while the next instruction enters. The first clock shifts a 0 system-speed bit in
// and brings data bit 0 out; i then follows one clock behind, so its bit 0 is left for chainEnd.
u32 arm9DataOut(_armd_t *a, u32 i)
{
    chainStart(a);
    armdClocks(a, int(a->params.drBitsAfter));
    a->setTDI(a, 0);
    armdClock(a);
    u32 v = u32(armdRead(a));
    for (int k = 1; k < 32; ++k) {
        a->setTDI(a, int(i >> 31));
        armdClock(a);
        v |= u32(armdRead(a)) << k;
        i <<= 1;
    }
    a->setTDI(a, int(i >> 31));
    armdClocks(a, int(a->params.drBitsBefore));
    chainEnd(a);
    return v;
}

// next from bit 0 up into the instruction field (prime and pump).
void stageNext(_armd_t *a, u32 next)
{
    // Two cases, because the TMS-high clock of chainEnd shifts too: with no bypass bits it carries
    // the last bit of next, otherwise it is the last of the bypass clocks.
    const int before = int(a->params.drBitsBefore);
    if (before == 0) {
        for (int k = 0; k < 31; ++k) {
            a->setTDI(a, int(next & 1));
            armdClock(a);
            next >>= 1;
        }
        a->setTDI(a, int(next & 1)); // shifted by the TMS-high clock
    } else {
        for (int k = 0; k < 32; ++k) {
            a->setTDI(a, int(next & 1));
            armdClock(a);
            next >>= 1;
        }
        a->setTDI(a, 0);
        armdClocks(a, before - 1);
    }
}

// On ARM9 flag is the system-speed bit, on ARM7 the breakpoint bit of the word.
void executeInstructionInDefault(_armd_t *a, u32 i, int flag)
{
    if (armdARM9(a))
        arm9InstructionIn(a, i, flag);
    else
        arm7WordIn(a, i, flag != 0);
}
// ARM9 has separate data and instruction fields, so a NOP goes in beside the data. On ARM7 both
// share one bus and the word goes in alone.
void executeDataInDefault(_armd_t *a, u32 d)
{
    if (armdARM9(a))
        arm9DataAndInstructionIn(a, d, ARMD_ARM_NOP);
    else
        arm7WordIn(a, d, 0);
}
void executeDataInThumbDefault(_armd_t *a, u32 d)
{
    if (armdARM9(a))
        arm9DataAndInstructionIn(a, d, ARMD_THUMB_NOP_PAIR);
    else
        arm7WordIn(a, d, 0);
}
u32 executeDataOutDefault(_armd_t *a)
{
    return armdARM9(a) ? arm9DataOut(a, ARMD_ARM_NOP) : arm7WordOut(a);
}
u32 executeDataOutThumbDefault(_armd_t *a)
{
    return armdARM9(a) ? arm9DataOut(a, ARMD_THUMB_NOP_PAIR) : arm7WordOut(a);
}

// Gives the core d now and leaves next in the instruction field, in data bit order, ready for pump
// to move it on.
void prime(_armd_t *a, u32 d, u32 next)
{
    chainStart(a);
    for (int k = 0; k < 32; ++k) {
        a->setTDI(a, int(d & 1));
        armdClock(a);
        d >>= 1;
    }
    a->setTDI(a, 0);
    armdClocks(a, 3);
    stageNext(a, next);
    chainEnd(a);
}

// Shifts 35 bits, which moves the staged word past the three control bits into the data field and
// puts next in its old place. Bypass bits capture 0 and supply some of the three zeros: with one
// of them only two are clocked here. More than three would shift too far, so callers must not use
// it then.
void pump(_armd_t *a, u32 next)
{
    chainStart(a);
    const int before = int(a->params.drBitsBefore);
    if (before < 3) {
        a->setTDI(a, 0);
        armdClocks(a, 3 - before);
    }
    stageNext(a, next);
    chainEnd(a);
}

// The mark for system speed goes on the word after the instruction on ARM9 but on the word before
// it on ARM7, hence the two orders. RESTART then lets the core run from Run-Test/Idle. The
// instruction register is left at RESTART, so chain 1 needs INTEST again, which systemSpeedWait
// sees to.
void executeFullSpeed(_armd_t *a, u32 i, int thumb)
{
    const u32 nop = thumb ? ARMD_THUMB_NOP_PAIR : ARMD_ARM_NOP;
    if (armdARM9(a)) {
        arm9InstructionIn(a, i, 0);
        arm9InstructionIn(a, nop, 1);
        if (a->state & ARMD_STATE_BYPASS_BEFORE_RESTART) {
            // Cleared at once, so that BYPASS is shifted for a single restart.
            a->state &= ~u32(ARMD_STATE_BYPASS_BEFORE_RESTART);
            armdShiftInIR(a, TAP_BYPASS, 4);
        }
    } else {
        arm7WordIn(a, nop, 1);
        arm7WordIn(a, i, 0);
    }
    armdShiftInIR(a, TAP_RESTART, 4);
    a->setTMS(a, 0);
    armdClock(a);
}

// The address does not advance: all count values go to the same register in turn. The given chain
// stays selected, so a caller that goes on with chain 1 has to select it again.
void setDebugRegister(_armd_t *a, u32 address, u8 bits, u8 chain, const u32 *values, int count)
{
    if (count <= 0)
        return;
    ARMD_scan(a, chain);
    armdShiftInIR(a, TAP_INTEST, 4);
    a->setTMS(a, 1);
    for (int k = 0; k < count; ++k) {
        armdClock(a);
        a->setTMS(a, 0);
        armdClocks(a, 2);
        u32 v = values[k];
        for (int i = 0; i < 32; ++i) {
            a->setTDI(a, int(v & 1));
            armdClock(a);
            v >>= 1;
        }
        u32 r = address;
        for (int i = 0; i < bits; ++i) {
            a->setTDI(a, int(r & 1));
            armdClock(a);
            r >>= 1;
        }
        a->setTDI(a, 1); // write
        armdClocks(a, int(a->params.drBitsBefore));
        a->setTMS(a, 1);
        armdClocks(a, 2); // Exit1-DR, Update-DR: the write
    }
}

// Each value takes two scans, a short one with the address and a read bit, then one that shifts
// the captured value out. As with setDebugRegister, the same register is read count times and the
// chain stays selected.
void getDebugRegister(_armd_t *a, u32 address, u8 bits, u8 chain, u32 *values, int count)
{
    if (count <= 0)
        return;
    ARMD_scan(a, chain);
    armdShiftInIR(a, TAP_INTEST, 4);
    a->setTMS(a, 1);
    for (int k = 0; k < count; ++k) {
        armdClock(a);
        a->setTMS(a, 0);
        armdClocks(a, 2);
        u32 r = address;
        for (int i = 0; i < bits; ++i) {
            a->setTDI(a, int(r & 1));
            armdClock(a);
            r >>= 1;
        }
        a->setTDI(a, 0); // read
        armdClocks(a, int(a->params.drBitsBefore));
        a->setTMS(a, 1);
        armdClocks(a, 3); // Exit1-DR, Update-DR, Select-DR-Scan
        a->setTMS(a, 0);
        armdClocks(a, 2); // Capture-DR takes the register's value
        armdClocks(a, int(a->params.drBitsAfter));
        u32 v = 0;
        for (int i = 0; i < 32; ++i) {
            armdClock(a);
            v |= u32(armdRead(a)) << i;
        }
        values[k] = v;
        // Ends the second scan as a read of address 0, not as another request for this register.
        a->setTDI(a, 0);
        armdClocks(a, bits + int(a->params.drBitsBefore));
        a->setTMS(a, 1);
        armdClocks(a, 2);
    }
}

void setICEBreakerRegisterDefault(_armd_t *a, int r, u32 v)
{
    a->setARMDIDebugRegister(a, u32(r), 5, 2, &v, 1);
}
u32 getICEBreakerRegisterDefault(_armd_t *a, int r)
{
    u32 v = 0;
    a->getARMDIDebugRegister(a, u32(r), 5, 2, &v, 1);
    return v;
}

// Waits for the system-speed access to finish (DBGACK and nMREQ), unless memory is fast; then
// back to scan chain 1 with INTEST. False when the time limit passed first.
bool systemSpeedWait(_armd_t *a)
{
    bool done = true;
    if (!(a->params.flags & ARMD_FLAG_FAST_MEMORY)) {
        const u32 t0 = OS_ticks();
        for (;;) {
            const u32 status = a->getICEBreakerRegister(a, ICE_DEBUG_STATUS);
            if ((status & (STATUS_DBGACK | STATUS_NMREQ)) == (STATUS_DBGACK | STATUS_NMREQ))
                break;
            // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFFA to
            // 5 is 11 ticks, which is over the limit. The status is read before the time, so it is
            // looked at once at least.
            if (u32(OS_ticks() - t0) > 10) {
                done = false;
                break;
            }
        }
    }
    // Needed with fast memory as well, since RESTART is still in the instruction register, and
    // after a timeout, since polling selected chain 2.
    a->scan(a, 1);
    a->shiftInIR(a, TAP_INTEST);
    return done;
}

// A memory entry's wait: a core that did not finish leaves its result meaningless, so the
// failure is kept for the caller's report instead of being passed over.
void memoryWait(_armd_t *a)
{
    // Nothing here clears the text or stops the transfer; the loops go on with the next element.
    if (!systemSpeedWait(a))
        a->errorText = ARMD_TEXT_SYSTEM_SPEED_TIMEOUT;
}

// Loads r from the chain, not from memory: for r3 the opcode is 0xE59F3000. Each word shifted in
// clocks the core once and runTestIdle clocks it without a new word, so the order and number of
// steps is what puts v in the load's data cycle.
void setRegisterDefault(_armd_t *a, int r, u32 v)
{
    a->executeInstructionIn(a, OP_LDR_PC | u32(r) << 12, 0);
    a->executeInstructionIn(a, ARMD_ARM_NOP, 0);
    a->runTestIdle(a);
    a->executeDataIn(a, v);
    a->runTestIdle(a);
    a->executeInstructionIn(a, ARMD_ARM_NOP, 0);
}

// The store puts the register on the data bus, where the chain captures it. The clock between the
// NOP and the capture brings the core to the store's data cycle.
u32 getRegisterDefault(_armd_t *a, int r)
{
    a->executeInstructionIn(a, OP_STR_PC | u32(r) << 12, 0);
    a->executeInstructionIn(a, ARMD_ARM_NOP, 0);
    a->runTestIdle(a);
    const u32 v = a->executeDataOut(a);
    a->executeInstructionIn(a, ARMD_ARM_NOP, 0);
    return v;
}

// A store multiple puts out the lowest register first, so out is in register order. n must equal
// the number of bits in mask. There is no writeback, so b keeps its value.
void getRegisterWordsDefault(_armd_t *a, int b, u32 mask, int n, u32 *out)
{
    a->executeInstructionIn(a, OP_STMDA | u32(b) << 16 | mask, 0);
    a->executeInstructionIn(a, ARMD_ARM_NOP, 0);
    a->runTestIdle(a);
    for (int k = 0; k < n; ++k)
        out[k] = a->executeDataOut(a);
    a->executeInstructionIn(a, ARMD_ARM_NOP, 0);
}

// Takes the values in register order, lowest first, and n must equal the number of bits in mask.
// The base b only forms an address, as the data comes from the chain.
void setRegisterWordsDefault(_armd_t *a, int b, u32 mask, int n, const u32 *values)
{
    a->executeInstructionIn(a, OP_LDMIA | u32(b) << 16 | mask, 0);
    a->executeInstructionIn(a, OP_B_NEXT, 0);
    a->runTestIdle(a);
    const u32 flags = a->params.flags;
    // Prime and pump save about half the clocks of a full scan per word, but need the separate
    // ARM9 fields and no more than three bypass bits, the most pump can make up for.
    if ((flags & ARMD_FLAG_ARM9) && !(flags & ARMD_FLAG_FEROCEON) && n > 1
        && a->params.drBitsBefore <= 3) {
        // The core gets values[0] here while values[1] is staged. Each pump delivers the word
        // staged before it, so one pump more is needed after the last value is staged.
        a->ARM9_executeDataInPrime(a, values[0], values[1]);
        for (int k = 2; k < n; ++k) {
            // Before this step the data field holds values[k - 2] and the staged field values[k -
            // 1]. Only when all three are equal would a pump change neither, and a bare core clock
            // does.
            if (values[k] == values[k - 1] && values[k] == values[k - 2])
                a->runTestIdle(a); // the fields already hold it
            else
                a->ARM9_executeDataInPump(a, values[k]);
        }
        a->ARM9_executeDataInPump(a, 0x785);
        return;
    }
    if (n > 0)
        a->executeDataIn(a, values[0]);
    for (int k = 1; k < n; ++k) {
        // The data field still holds the last word, so clocking the core again delivers it once
        // more.
        if (values[k] == values[k - 1])
            a->runTestIdle(a);
        else
            a->executeDataIn(a, values[k]);
    }
    a->executeInstructionIn(a, ARMD_ARM_NOP, 0);
    a->runTestIdle(a);
}

// Uses r0 and r1 of the core, so their contents must have been saved by then. memoryWait also
// returns to chain 1, without which the next setRegister would not reach the core.
template <typename T>
void pokeElements(_armd_t *a, u32 address, int count, const T *data, u32 op)
{
    a->scan(a, 1);
    a->shiftInIR(a, TAP_INTEST);
    for (int k = 0; k < count; ++k) {
        a->setRegister(a, 0, address);
        a->setRegister(a, 1, u32(data[k]));
        a->executeFullSpeedInstruction(a, op, 0);
        memoryWait(a);
        address += sizeof(T);
    }
}

// The load replaces the address in r0 with the value, so r0 is set again for each element.
template <typename T>
void peekElements(_armd_t *a, u32 address, int count, T *data, u32 op)
{
    a->scan(a, 1);
    a->shiftInIR(a, TAP_INTEST);
    for (int k = 0; k < count; ++k) {
        a->setRegister(a, 0, address);
        a->executeFullSpeedInstruction(a, op, 0);
        memoryWait(a);
        data[k] = T(a->getRegister(a, 0));
        address += sizeof(T);
    }
}

void pokeBytesDefault(_armd_t *a, u32 address, int count, const u8 *d) { pokeElements(a, address, count, d, OP_STRB); }
void peekBytesDefault(_armd_t *a, u32 address, int count, u8 *d) { peekElements(a, address, count, d, OP_LDRB); }
void pokeHalfWordsDefault(_armd_t *a, u32 address, int count, const u16 *d) { pokeElements(a, address, count, d, OP_STRH); }
void peekHalfWordsDefault(_armd_t *a, u32 address, int count, u16 *d) { peekElements(a, address, count, d, OP_LDRH); }
void pokeWordsDefault(_armd_t *a, u32 address, int count, const u32 *d) { pokeElements(a, address, count, d, OP_STR); }
void peekWordsDefault(_armd_t *a, u32 address, int count, u32 *d) { peekElements(a, address, count, d, OP_LDR); }

// The bytes 11 22 33 44 give 0x11223344 when bigEndian is set, else 0x44332211. putWord is the
// inverse.
u32 wordOf(const u8 *p, int bigEndian)
{
    return bigEndian ? u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3]
                     : u32(p[3]) << 24 | u32(p[2]) << 16 | u32(p[1]) << 8 | p[0];
}
void putWord(u8 *p, u32 w, int bigEndian)
{
    for (int i = 0; i < 4; ++i)
        p[i] = u8(bigEndian ? w >> (24 - 8 * i) : w >> (8 * i));
}

// Moves up to 14 words at a time through r1 to r14, which it overwrites together with r0. Bytes
// beyond the last whole word are left out: 70 bytes are 17 words, sent as 14 and 3, and two bytes
// are not written.
void wordAlignedPokeBytesDefault(_armd_t *a, u32 address, int bytes, const u8 *data, int bigEndian)
{
    int words = bytes / 4;
    a->scan(a, 1);
    a->shiftInIR(a, TAP_INTEST);
    a->setRegister(a, 0, address);
    while (words > 0) {
        const int n = words < 14 ? words : 14;
        // Bit 0 stays clear to keep r0 out of the list: three words give 0xE, fourteen give
        // 0x7FFE.
        const u32 mask = (1u << (n + 1)) - 2; // r1 to rn
        u32 block[14];
        for (int k = 0; k < n; ++k)
            block[k] = wordOf(data + 4 * k, bigEndian);
        a->setRegisterWords(a, 0, mask, n, block);
        // The writeback moves r0 past the block, so the address is set only once, before the loop.
        a->executeFullSpeedInstruction(a, OP_STMIA_WB | mask, 0);
        memoryWait(a);
        data += 4 * n;
        words -= n;
    }
}

// The mirror of the poke: the core loads r1 to rn at system speed, then the chain reads them out.
// Reading them does not write back, so r0 still points to the next block.
void wordAlignedPeekBytesDefault(_armd_t *a, u32 address, int bytes, u8 *data, int bigEndian)
{
    int words = bytes / 4;
    a->scan(a, 1);
    a->shiftInIR(a, TAP_INTEST);
    a->setRegister(a, 0, address);
    while (words > 0) {
        const int n = words < 14 ? words : 14;
        const u32 mask = (1u << (n + 1)) - 2;
        a->executeFullSpeedInstruction(a, OP_LDMIA_WB | mask, 0);
        memoryWait(a);
        u32 block[14];
        a->getRegisterWords(a, 0, mask, n, block);
        for (int k = 0; k < n; ++k)
            putWord(data + 4 * k, block[k], bigEndian);
        data += 4 * n;
        words -= n;
    }
}

int wordAlignedVerifyBytesDefault(_armd_t *a, u32 address, int bytes, const u8 *expected,
                                  int bigEndian)
{
    static constexpr int kChunk = 16384;
    // Static to keep 16 KB off the stack, and one per thread so that callers on different threads
    // do not share it.
    static thread_local u8 buffer[kChunk];
    for (int done = 0; done < bytes; done += kChunk) {
        const int n = bytes - done < kChunk ? bytes - done : kChunk;
        a->wordAlignedPeekBytes(a, address + u32(done), n, buffer, bigEndian);
        // The peek fills whole words only, so a tail of one to three bytes is not compared: of 10
        // bytes, 8 count.
        for (int i = 0; i < (n & ~3); ++i)
            if (buffer[i] != expected[done + i])
                return 0;
    }
    return 1;
}

// The processor modes in visiting order, with where their banked registers go in the array.
struct ModeSlots {
    u32 mode;
    u32 mask;   // banked registers read or written with LDM/STM from r0
    // Must equal the number of bits in mask. The registers go to consecutive array words from
    // first on.
    int count;
    int first;  // array word of the first banked register
    int spsr;   // array word of the SPSR, -1 for User
};
// User and FIQ bank r8 to r14 here, the others r13 and r14 only. modeIndex returns positions in
// this table, and the walks below go round it from there.
constexpr ModeSlots kModes[] = {
    {0x10, 0x7F00, 7, 8, -1},
    {0x13, 0x6000, 2, ARMD_REG_R13_SVC, ARMD_REG_SPSR_SVC},
    {0x11, 0x7F00, 7, ARMD_REG_R8_FIQ, ARMD_REG_SPSR_FIQ},
    {0x12, 0x6000, 2, ARMD_REG_R13_IRQ, ARMD_REG_SPSR_IRQ},
    {0x17, 0x6000, 2, ARMD_REG_R13_ABT, ARMD_REG_SPSR_ABT},
    {0x1B, 0x6000, 2, ARMD_REG_R13_UND, ARMD_REG_SPSR_UND},
};
constexpr int kModeCount = int(sizeof kModes / sizeof kModes[0]);

// System shares User's registers and has no SPSR, so 0x1F gives the index of 0x10. An unknown mode
// gives -1, and entering or leaving debug state then returns 0.
int modeIndex(u32 cpsr)
{
    u32 mode = cpsr & 0x1F;
    if (mode == 0x1F)
        mode = 0x10; // System is handled as User
    for (int i = 0; i < kModeCount; ++i)
        if (kModes[i].mode == mode)
            return i;
    return -1;
}

// Extra core clocks for an MSR to take effect before registers of the new mode are used.
void threeIdles(_armd_t *a)
{
    for (int i = 0; i < 3; ++i)
        a->runTestIdle(a);
}

// Fills regs with the core's state at the stop. r0 to r7 are saved first, because r0 is the
// scratch register for all that follows. With FIND_OUT the walk through the modes is done too;
// otherwise only r0 to r7, PC and CPSR are valid.
int enterDebugStateDefault(_armd_t *a, u32 *regs, armd_debug_state_hint_t hint)
{
    bool thumb;
    if (hint == ARMD_DEBUG_STATE_FIND_OUT)
        thumb = (a->params.flags & ARMD_FLAG_THUMB)
                && (a->getICEBreakerRegister(a, ICE_DEBUG_STATUS) & STATUS_THUMB);
    else
        thumb = hint == ARMD_DEBUG_STATE_THUMB;
    // Must come after the status read above, which selects chain 2.
    a->scan(a, 1);
    a->shiftInIR(a, TAP_INTEST);
    const bool arm9 = armdARM9(a);
    if (thumb) {
        a->executeInstructionIn(a, THUMB_STR_R0, 0);
        a->executeInstructionIn(a, ARMD_THUMB_NOP_PAIR, 0);
        a->setTMS(a, 0);
        armdClock(a);
        regs[0] = a->executeDataOutThumb(a);
        a->executeInstructionIn(a, THUMB_MOV_R0_PC, 0);
        a->executeInstructionIn(a, ARMD_THUMB_NOP_PAIR, 0);
        a->executeInstructionIn(a, THUMB_STR_R0, 0);
        a->executeInstructionIn(a, ARMD_THUMB_NOP_PAIR, 0);
        a->setTMS(a, 0);
        armdClock(a);
        const u32 v = a->executeDataOutThumb(a);
        // BX pc needs a word-aligned PC to go to ARM state. The number of instructions since PC
        // was copied is fixed, so bit 1 of v tells whether one more NOP is needed to move PC on by
        // 2.
        if (!(v & 2))
            a->executeInstructionIn(a, ARMD_THUMB_NOP_PAIR, 0);
        // Takes off how far PC had run ahead: on ARM9 a stored 0x8012 means a stop at 0x8000.
        regs[ARMD_REG_PC] = v - (arm9 ? 0x12 : 0x10);
        a->executeInstructionIn(a, THUMB_BX_PC, 0);
        a->executeInstructionIn(a, ARMD_ARM_NOP, 0);
        a->setTMS(a, 0);
        armdClock(a); // now in ARM state
        a->getRegisterWords(a, 14, 0xFE, 7, regs + 1);
    } else {
        // Mask 0x80FF is r0 to r7 and PC, so PC lands in regs[8]. It is only passing through
        // there: the User step of the walk puts r8 in its place.
        a->getRegisterWords(a, 14, 0x80FF, 9, regs);
        regs[ARMD_REG_PC] = regs[8] - 0x18;
    }
    a->executeInstructionIn(a, OP_MRS_CPSR, 0);
    a->executeInstructionIn(a, ARMD_ARM_NOP, 0);
    a->runTestIdle(a);
    const u32 cpsr = a->getRegister(a, 0);
    // The CPSR was read in ARM state, where its Thumb bit is clear, so the bit is put back: 0x10
    // becomes 0x30.
    regs[ARMD_REG_CPSR] = thumb ? cpsr + 0x20 : cpsr;
    if (hint != ARMD_DEBUG_STATE_FIND_OUT)
        return 1;
    const int current = modeIndex(cpsr);
    if (current < 0)
        return 0;
    // Starts with the mode after the current one and ends with the current one, which leaves the
    // core in its own mode. From Supervisor, index 1, the order is 2, 3, 4, 5, 0, 1.
    for (int step = 1; step <= kModeCount; ++step) {
        const ModeSlots &m = kModes[(current + step) % kModeCount];
        const bool isCurrent = step == kModeCount;
        // The last step uses cpsr unchanged, so a core in System mode returns there and not to
        // User.
        a->setRegister(a, 0, isCurrent ? cpsr : (cpsr & ~0x1Fu) | m.mode);
        a->executeInstructionIn(a, OP_MSR_CPSR_C, 0);
        a->executeInstructionIn(a, ARMD_ARM_NOP, 0);
        threeIdles(a);
        a->getRegisterWords(a, 0, m.mask, m.count, regs + m.first);
        if (m.spsr >= 0) {
            a->executeInstructionIn(a, OP_MRS_SPSR, 0);
            a->executeInstructionIn(a, ARMD_ARM_NOP, 0);
            a->runTestIdle(a);
            regs[m.spsr] = a->getRegister(a, 0);
        }
    }
    return 1;
}

// Writes regs back and restarts the core. Banked registers and SPSRs go first, as they need r0 for
// scratch, then r0 to r7, then PC with the final branch.
int exitDebugStateDefault(_armd_t *a, u32 *regs, armd_debug_state_hint_t hint)
{
    const bool thumb = regs[ARMD_REG_CPSR] & 0x20;
    a->scan(a, 1);
    a->shiftInIR(a, TAP_INTEST);
    // An MSR must not set the Thumb bit; the BX further down makes the switch. The bit stays clear
    // in the caller's array.
    if (thumb)
        regs[ARMD_REG_CPSR] &= ~0x20u;
    const u32 cpsr = regs[ARMD_REG_CPSR];
    const int current = modeIndex(cpsr);
    if (current < 0)
        return 0;
    for (int step = 1; step <= kModeCount; ++step) {
        const bool isCurrent = step == kModeCount;
        // With a hint the other modes are skipped and only the current mode's banked registers,
        // SPSR and CPSR are written.
        if (hint != ARMD_DEBUG_STATE_FIND_OUT && !isCurrent)
            continue;
        const ModeSlots &m = kModes[(current + step) % kModeCount];
        a->setRegister(a, 0, isCurrent ? cpsr : (cpsr & ~0x1Fu) | m.mode);
        a->executeInstructionIn(a, OP_MSR_CPSR_FSXC, 0);
        a->executeInstructionIn(a, ARMD_ARM_NOP, 0);
        threeIdles(a);
        a->setRegisterWords(a, 0, m.mask, m.count, regs + m.first);
        if (m.spsr >= 0) {
            a->setRegister(a, 0, regs[m.spsr]);
            a->executeInstructionIn(a, OP_MSR_SPSR_FSXC, 0);
            a->executeInstructionIn(a, ARMD_ARM_NOP, 0);
            threeIdles(a);
        }
    }
    // Comes after the last use of r0 as scratch by the mode loop.
    a->setRegisterWords(a, 0, 0xFF, 8, regs);
    const u32 flags = a->params.flags;
    const bool arm9 = flags & ARMD_FLAG_ARM9;
    if (thumb) {
        // Starts early by the distance the core advances before the final branch, with bit 0 set
        // for Thumb: a PC of 0x8000 gives 0x7FF1 on ARM9.
        a->setRegister(a, 0, (regs[ARMD_REG_PC] - (arm9 ? 0x10 : 0x0E)) | 1);
        a->executeInstructionIn(a, OP_BX_R0, 0);
        a->executeInstructionIn(a, ARMD_THUMB_NOP_PAIR, 0);
        a->setTMS(a, 0);
        armdClock(a);
        a->executeInstructionIn(a, THUMB_LDR_R0_PC, 0);
        a->executeInstructionIn(a, ARMD_THUMB_NOP_PAIR, 0);
        a->setTMS(a, 0);
        armdClock(a);
        // r0 held the branch target, so its real value is loaded once more, now in Thumb state.
        a->executeDataInThumb(a, regs[0]);
        a->setTMS(a, 0);
        armdClock(a);
        a->executeInstructionIn(a, ARMD_THUMB_NOP_PAIR, 0);
        a->executeFullSpeedInstruction(a, THUMB_BRANCH_PAIR, 1);
    } else {
        // As r15 is the target, this load is itself a jump. The backward branch below then makes
        // up for the instructions clocked in after it.
        a->setRegister(a, 15, regs[ARMD_REG_PC]);
        if (flags & ARMD_FLAG_FEROCEON) {
            for (int i = 0; i < 3; ++i)
                a->executeInstructionIn(a, ARMD_ARM_NOP, 0);
            // The next executeFullSpeedInstruction uses this up by shifting BYPASS before RESTART.
            a->state |= ARMD_STATE_BYPASS_BEFORE_RESTART;
            a->executeFullSpeedInstruction(a, OP_B_BACK_FEROCEON, 0);
        } else if (arm9) {
            a->executeFullSpeedInstruction(a, OP_B_BACK_ARM9, 0);
        } else {
            a->executeFullSpeedInstruction(a, OP_B_BACK_ARM7, 0);
        }
    }
    return 1;
}

} // namespace

// Returns 0 when the core did not finish in time, and leaves errorText alone, unlike the memory
// functions. With ARMD_FLAG_FAST_MEMORY the result is 1 without a check.
int ARMD_executeARMInstruction(_armd_t *a, u32 instruction)
{
    a->executeFullSpeedInstruction(a, instruction, 0);
    return systemSpeedWait(a) ? 1 : 0;
}

// The register, memory and debug-state functions call each other through these entries, so
// replacing one, say executeInstructionIn, changes all that build on it.
void armdInstallEmbeddedICEDefaults(_armd_t *a)
{
    a->executeInstructionIn = executeInstructionInDefault;
    a->executeDataIn = executeDataInDefault;
    a->executeDataInThumb = executeDataInThumbDefault;
    a->executeDataOut = executeDataOutDefault;
    a->executeDataOutThumb = executeDataOutThumbDefault;
    a->ARM9_executeDataInPrime = prime;
    a->ARM9_executeDataInPump = pump;
    a->executeFullSpeedInstruction = executeFullSpeed;
    a->setICEBreakerRegister = setICEBreakerRegisterDefault;
    a->getICEBreakerRegister = getICEBreakerRegisterDefault;
    a->setARMDIDebugRegister = setDebugRegister;
    a->getARMDIDebugRegister = getDebugRegister;
    a->setRegister = setRegisterDefault;
    a->getRegister = getRegisterDefault;
    a->setRegisterWords = setRegisterWordsDefault;
    a->getRegisterWords = getRegisterWordsDefault;
    a->enterDebugState = enterDebugStateDefault;
    a->exitDebugState = exitDebugStateDefault;
    a->pokeBytes = pokeBytesDefault;
    a->peekBytes = peekBytesDefault;
    a->pokeHalfWords = pokeHalfWordsDefault;
    a->peekHalfWords = peekHalfWordsDefault;
    a->pokeWords = pokeWordsDefault;
    a->peekWords = peekWordsDefault;
    a->wordAlignedPokeBytes = wordAlignedPokeBytesDefault;
    a->wordAlignedPeekBytes = wordAlignedPeekBytesDefault;
    a->wordAlignedVerifyBytes = wordAlignedVerifyBytesDefault;
}
