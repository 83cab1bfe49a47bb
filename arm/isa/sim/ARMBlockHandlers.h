// Handlers for entries of a block (ARMInstructionBlocks), where the mode cannot change and
// the IT position of each entry is known.
#pragma once

#include "arm/isa/sim/ARMInstructionSetSimulatorWithRegisters.h"
#include "arm/isa/sim/ARMPredecodedInstruction.h"

#include <bit>
#include <cstdint>
#include <type_traits>

// Handlers for entries of a block (ARMInstructionBlocks), where the mode cannot change and
// the IT position of each entry is known: register numbers are replaced by the register file's
// slots in the block's mode (args[0] the destination, [1] the first operand, [2] the second),
// the status mask is in args[4] and whether a 16-bit form sets the flags is fixed. Each does
// exactly what the callback's body does for its operation.
struct ARMBlockHandlers {
    using Simulator = ARMInstructionSetSimulatorWithRegisters;
    using Entry = ARMPredecodedInstruction;

    static unsigned *fileSlots(Simulator &s) { return s.m_slots; }
    [[gnu::always_inline]] static void nz(unsigned *r, unsigned mask, unsigned v)
    {
        r[16] = ((r[16] & 0x3FFFFFFFu) | (v & 0x80000000u) | (v == 0 ? 0x40000000u : 0)) & mask;
    }
    [[gnu::always_inline]] static void nzc(unsigned *r, unsigned mask, unsigned v, unsigned c)
    {
        r[16] = ((r[16] & 0x1FFFFFFFu) | (v & 0x80000000u) | (v == 0 ? 0x40000000u : 0)
                 | (c ? 0x20000000u : 0))
                & mask;
    }
    [[gnu::always_inline]] static void nzcv(unsigned *r, unsigned mask, unsigned v, unsigned c,
                                            unsigned o)
    {
        r[16] = ((r[16] & 0x0FFFFFFFu) | (v & 0x80000000u) | (v == 0 ? 0x40000000u : 0) | c << 29
                 | o << 28)
                & mask;
    }
    // r = a + b (+ carry in), r = a - b (- borrow in).
    [[gnu::always_inline]] static void addFlags(unsigned *r, unsigned mask, unsigned a, unsigned b,
                                                unsigned v)
    {
        const bool carryIn = v != a + b;
        nzcv(r, mask, v, carryIn ? v <= a : v < a, ((a ^ v) & (b ^ v)) >> 31);
    }
    [[gnu::always_inline]] static void subFlags(unsigned *r, unsigned mask, unsigned a, unsigned b,
                                                unsigned v)
    {
        const bool borrowIn = v != a - b;
        nzcv(r, mask, v, borrowIn ? a > b : a >= b, ((a ^ b) & (a ^ v)) >> 31);
    }
    static unsigned carry(const unsigned *r) { return (r[16] >> 29) & 1; }

    // Thumb-2 data processing (op hw1[8:5]) on the operand and its shifter carry. Variant: for
    // AND, EOR, ADD and SUB the test form (S to r15, nothing written); for ORR and ORN the MOV
    // and MVN form (Rn r15).
    template <unsigned Op, bool S, bool Variant>
    [[gnu::always_inline]] static void dataProcessing(unsigned *r, const Entry &e,
                                                      unsigned operand, unsigned shifterCarry)
    {
        constexpr bool test = Variant && (Op == 0 || Op == 4 || Op == 8 || Op == 13);
        constexpr bool noRn = Variant && (Op == 2 || Op == 3);
        const unsigned mask = e.args[4];
        const unsigned n = noRn ? 0 : r[e.args[1]];
        unsigned v = 0;
        if constexpr (Op == 0) v = n & operand;
        else if constexpr (Op == 1) v = n & ~operand;
        else if constexpr (Op == 2) v = noRn ? operand : n | operand;
        else if constexpr (Op == 3) v = noRn ? ~operand : n | ~operand;
        else if constexpr (Op == 4) v = n ^ operand;
        else if constexpr (Op == 8) v = n + operand;
        else if constexpr (Op == 10) v = n + operand + carry(r);
        else if constexpr (Op == 11) v = n - operand - (1 - carry(r));
        else if constexpr (Op == 13) v = n - operand;
        else if constexpr (Op == 14) v = operand - n;
        else return;
        if constexpr (!test)
            r[e.args[0]] = v;
        if constexpr (S) {
            if constexpr (Op == 8 || Op == 10)
                addFlags(r, mask, n, operand, v);
            else if constexpr (Op == 11 || Op == 13)
                subFlags(r, mask, n, operand, v);
            else if constexpr (Op == 14)
                subFlags(r, mask, operand, n, v);
            else
                nzc(r, mask, v, shifterCarry);
        }
    }
    // Key: op << 4 | type << 2 | S << 1 | variant; args[3] the shift amount (imm5).
    template <unsigned Key> static void shiftedRegister(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        unsigned c = carry(r);
        const unsigned operand = Simulator::immediateShift(r[e.args[2]], (Key >> 2) & 3, e.args[3], c);
        dataProcessing<(Key >> 4), ((Key >> 1) & 1) != 0, (Key & 1) != 0>(r, e, operand, c);
    }
    // Key: op << 2 | S << 1 | variant; args[3] the expanded immediate, args[5] whether the
    // expansion gives the carry, args[6] that carry.
    template <unsigned Key> static void modifiedImmediate(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        const unsigned c = e.args[5] ? e.args[6] : carry(r);
        dataProcessing<(Key >> 2), ((Key >> 1) & 1) != 0, (Key & 1) != 0>(r, e, e.args[3], c);
    }

    // 16-bit MOVS, CMP, ADDS, SUBS with imm8 (args[3]); Key: op << 1 | flags.
    template <unsigned Key> static void immediate8(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        constexpr unsigned op = Key >> 1;
        constexpr bool flags = Key & 1;
        const unsigned d = e.args[0], imm = e.args[3], mask = e.args[4];
        const unsigned a = r[d];
        if constexpr (op == 0) {
            r[d] = imm;
            if (flags)
                nz(r, mask, imm);
        } else if constexpr (op == 1) {
            subFlags(r, mask, a, imm, a - imm);
        } else {
            const unsigned v = op == 2 ? a + imm : a - imm;
            if (flags) {
                if (op == 2)
                    addFlags(r, mask, a, imm, v);
                else
                    subFlags(r, mask, a, imm, v);
            }
            r[d] = v;
        }
    }
    // 16-bit LSL, LSR, ASR by imm5 (args[3]) of args[2] into args[0]; Key: type << 1 | flags.
    template <unsigned Key> static void shiftByImmediate(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        unsigned c = carry(r);
        const unsigned v = Simulator::immediateShift(r[e.args[2]], Key >> 1, e.args[3], c);
        r[e.args[0]] = v;
        if (Key & 1)
            nzc(r, e.args[4], v, c);
    }
    // 16-bit ADDS/SUBS of a register (args[2]) or imm3 (args[3]) to args[1] into args[0];
    // Key: immediate << 2 | add << 1 | flags.
    template <unsigned Key> static void addSubtract(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        constexpr bool add = (Key >> 1) & 1, flags = Key & 1;
        const unsigned a = r[e.args[1]], b = (Key >> 2) ? e.args[3] : r[e.args[2]];
        const unsigned v = add ? a + b : a - b;
        if (flags) {
            if (add)
                addFlags(r, e.args[4], a, b, v);
            else
                subFlags(r, e.args[4], a, b, v);
        }
        r[e.args[0]] = v;
    }
    // 16-bit data processing of Rd (args[0]) and Rm (args[2]); Key: op << 1 | flags.
    template <unsigned Key> static void dataProcessingRegister(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        constexpr unsigned op = Key >> 1;
        constexpr bool outside = Key & 1;
        const unsigned rd = e.args[0], mask = e.args[4];
        const unsigned d = r[rd], m = r[e.args[2]], c = carry(r);
        unsigned v = 0;
        if constexpr (op == 2 || op == 3 || op == 4 || op == 7) {
            constexpr unsigned type = op == 2 ? 0 : op == 3 ? 1 : op == 4 ? 2 : 3;
            unsigned cy = c;
            v = Simulator::registerShift(d, type, m & 0xFF, cy);
            r[rd] = v;
            if (outside)
                nzc(r, mask, v, cy);
            return;
        } else if constexpr (op == 5) {
            v = d + m + c;
            if (outside)
                addFlags(r, mask, d, m, v);
            r[rd] = v;
            return;
        } else if constexpr (op == 6) {
            v = d - m - (1 - c);
            if (outside)
                subFlags(r, mask, d, m, v);
            r[rd] = v;
            return;
        } else if constexpr (op == 8) {
            nz(r, mask, d & m);
            return;
        } else if constexpr (op == 9) {
            v = 0 - m;
            if (outside)
                subFlags(r, mask, 0, m, v);
            r[rd] = v;
            return;
        } else if constexpr (op == 10) {
            subFlags(r, mask, d, m, d - m);
            return;
        } else if constexpr (op == 11) {
            addFlags(r, mask, d, m, d + m);
            return;
        } else {
            v = op == 0 ? d & m : op == 1 ? d ^ m : op == 12 ? d | m : op == 13 ? d * m
                : op == 14 ? d & ~m : ~m;
        }
        r[rd] = v;
        if (outside)
            nz(r, mask, v);
    }
    // 16-bit ADD, CMP, MOV of any registers but r15 (op Key).
    template <unsigned Key> static void special(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        if constexpr (Key == 0) {
            r[e.args[0]] = r[e.args[1]] + r[e.args[2]];
        } else if constexpr (Key == 1) {
            const unsigned a = r[e.args[1]], b = r[e.args[2]];
            subFlags(r, e.args[4], a, b, a - b);
        } else {
            r[e.args[0]] = r[e.args[2]];
        }
    }
    // SXTH, SXTB, UXTH, UXTB (16-bit, op Key) of args[2] into args[0].
    template <unsigned Key> static void extend(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        const unsigned m = r[e.args[2]];
        r[e.args[0]] = Key == 0 ? ARMSimBits::signExtend(m & 0xFFFF, 16)
                       : Key == 1 ? ARMSimBits::signExtend(m & 0xFF, 8)
                       : Key == 2 ? m & 0xFFFF : m & 0xFF;
    }

    // A load of Size (0 byte, 1 halfword, 2 word; Signed) into args[0], a store from it.
    template <unsigned Size, bool Signed>
    [[gnu::always_inline]] static void load(Simulator &s, unsigned *r, unsigned t, unsigned address)
    {
        unsigned v;
        if constexpr (Size == 0) {
            v = s.peekByte(address) & 0xFF;
            if (Signed)
                v = (v ^ 0x80u) - 0x80u;
        } else if constexpr (Size == 1) {
            v = s.peekShort(address) & 0xFFFF;
            if (Signed)
                v = (v ^ 0x8000u) - 0x8000u;
        } else {
            v = s.peekWord(address);
        }
        r[t] = v;
    }
    // Masked: the value cut to its size first, as the 16-bit forms hand it to the memory
    // interface (the 32-bit forms hand it whole).
    template <unsigned Size, bool Masked>
    [[gnu::always_inline]] static void store(Simulator &s, unsigned *r, unsigned t, unsigned address)
    {
        const unsigned v = r[t];
        if constexpr (Size == 0)
            s.pokeByte(address, Masked ? v & 0xFF : v);
        else if constexpr (Size == 1)
            s.pokeShort(address, Masked ? v & 0xFFFF : v);
        else
            s.pokeWord(address, v);
    }
    // Key: masked << 4 | S << 3 | size << 1 | L, with size 3 as a word; masked for the 16-bit
    // stores.
    template <unsigned Key>
    [[gnu::always_inline]] static void transfer(Simulator &s, unsigned *r, unsigned t, unsigned address)
    {
        constexpr unsigned size = (Key >> 1) & 3;
        constexpr unsigned sz = size > 2 ? 2 : size;
        if constexpr (Key & 1)
            load<sz, ((Key >> 3) & 1) != 0 && sz < 2>(s, r, t, address);
        else
            store<sz, ((Key >> 4) & 1) != 0>(s, r, t, address);
    }
    // transfer where the memory is reached inline: false (nothing done) where the access
    // takes the full path. A handler runs this inline and leaves everything else to an out of
    // line copy of itself, so that its common path saves no registers. Space: the simulator may
    // model a system control space (directReadPage's SystemSpace); every handler that reaches
    // memory inline takes it, from the block's context.
    template <unsigned Key, bool Space>
    [[gnu::always_inline]] static bool transferDirect(Simulator &s, unsigned *r, unsigned t,
                                                      unsigned address)
    {
        constexpr unsigned size = (Key >> 1) & 3;
        constexpr unsigned sz = size > 2 ? 2 : size;
        constexpr unsigned bytes = 1u << sz;
        if constexpr (Key & 1) {
            const std::uint8_t *page = s.template directReadPage<bytes, Space>(address);
            if (!page) [[unlikely]]
                return false;
            unsigned v = ARMSimulatorRAM::loadFrom<bytes>(page, address);
            if constexpr (((Key >> 3) & 1) != 0 && sz == 0)
                v = (v ^ 0x80u) - 0x80u;
            else if constexpr (((Key >> 3) & 1) != 0 && sz == 1)
                v = (v ^ 0x8000u) - 0x8000u;
            r[t] = v;
        } else {
            std::uint8_t *page = s.template directWritePage<bytes, Space>(address);
            if (!page) [[unlikely]]
                return false;
            ARMSimulatorRAM::storeTo<bytes>(page, address, r[t]);
        }
        return true;
    }
    // Rt args[0], Rn args[1], the offset (signed, as its bits) args[3].
    template <unsigned Key> [[gnu::noinline]] static void offsetFull(Simulator &s, const Entry &e)
    {
        s.beforeFullAccess(e);
        unsigned *r = fileSlots(s);
        transfer<Key>(s, r, e.args[0], r[e.args[1]] + e.args[3]);
        s.afterFullAccess(e);
    }
    template <unsigned Key, bool Space> static void offset(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        if (transferDirect<Key, Space>(s, r, e.args[0], r[e.args[1]] + e.args[3])) [[likely]]
            return;
        offsetFull<Key>(s, e);
    }
    template <unsigned Key> [[gnu::noinline]] static void postIndexedFull(Simulator &s, const Entry &e)
    {
        s.beforeFullAccess(e);
        unsigned *r = fileSlots(s);
        const unsigned base = r[e.args[1]];
        transfer<Key>(s, r, e.args[0], base);
        r[e.args[1]] = base + e.args[3];
        s.afterFullAccess(e);
    }
    template <unsigned Key, bool Space> static void postIndexed(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        const unsigned base = r[e.args[1]];
        if (transferDirect<Key, Space>(s, r, e.args[0], base)) [[likely]] {
            r[e.args[1]] = base + e.args[3];
            return;
        }
        postIndexedFull<Key>(s, e);
    }
    template <unsigned Key> [[gnu::noinline]] static void preIndexedFull(Simulator &s, const Entry &e)
    {
        s.beforeFullAccess(e);
        unsigned *r = fileSlots(s);
        const unsigned address = r[e.args[1]] + e.args[3];
        transfer<Key>(s, r, e.args[0], address);
        r[e.args[1]] = address;
        s.afterFullAccess(e);
    }
    template <unsigned Key, bool Space> static void preIndexed(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        const unsigned address = r[e.args[1]] + e.args[3];
        if (transferDirect<Key, Space>(s, r, e.args[0], address)) [[likely]] {
            r[e.args[1]] = address;
            return;
        }
        preIndexedFull<Key>(s, e);
    }
    // Rm args[2] shifted left by args[3].
    template <unsigned Key>
    [[gnu::noinline]] static void registerOffsetFull(Simulator &s, const Entry &e)
    {
        s.beforeFullAccess(e);
        unsigned *r = fileSlots(s);
        transfer<Key>(s, r, e.args[0], r[e.args[1]] + (r[e.args[2]] << e.args[3]));
        s.afterFullAccess(e);
    }
    template <unsigned Key, bool Space> static void registerOffset(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        if (transferDirect<Key, Space>(s, r, e.args[0], r[e.args[1]] + (r[e.args[2]] << e.args[3])))
            [[likely]]
            return;
        registerOffsetFull<Key>(s, e);
    }
    // LDRD/STRD: Rt args[0], Rn args[1], Rt2 args[2], offset args[3]; Key: P << 2 | W << 1 | L.
    template <unsigned Key> [[gnu::noinline]] static void pairFull(Simulator &s, const Entry &e)
    {
        s.beforeFullAccess(e);
        unsigned *r = fileSlots(s);
        constexpr bool P = Key >> 2, W = (Key >> 1) & 1, L = Key & 1;
        const unsigned base = r[e.args[1]];
        const unsigned moved = base + e.args[3];
        if (!P || W)
            r[e.args[1]] = moved;
        const unsigned address = P ? moved : base;
        if (L) {
            r[e.args[0]] = s.peekWord(address);
            r[e.args[2]] = s.peekWord(address + 4);
        } else {
            s.pokeWord(address, r[e.args[0]]);
            s.pokeWord(address + 4, r[e.args[2]]);
        }
        s.afterFullAccess(e);
    }
    // Both words in one directly reached page: one test, and neither access can fault.
    template <unsigned Key, bool Space> static void pair(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        constexpr bool P = Key >> 2, W = (Key >> 1) & 1, L = Key & 1;
        const unsigned base = r[e.args[1]];
        const unsigned moved = base + e.args[3];
        const unsigned address = P ? moved : base;
        if constexpr (L) {
            const std::uint8_t *page = s.template directReadPageOfWords<Space>(address, 8);
            if (page) [[likely]] {
                const unsigned first = ARMSimulatorRAM::loadFrom<4>(page, address);
                const unsigned second = ARMSimulatorRAM::loadFrom<4>(page, address + 4);
                if (!P || W)
                    r[e.args[1]] = moved;
                r[e.args[0]] = first;
                r[e.args[2]] = second;
                return;
            }
        } else {
            std::uint8_t *page = s.template directWritePageOfWords<Space>(address, 8);
            if (page) [[likely]] {
                if (!P || W)
                    r[e.args[1]] = moved; // before the registers are read, as pairFull
                ARMSimulatorRAM::storeTo<4>(page, address, r[e.args[0]]);
                ARMSimulatorRAM::storeTo<4>(page, address + 4, r[e.args[2]]);
                return;
            }
        }
        pairFull<Key>(s, e);
    }
    // A load from an address known when the block is made (the literal pool): Rt args[0], the
    // address args[3].
    template <unsigned Key> [[gnu::noinline]] static void absoluteFull(Simulator &s, const Entry &e)
    {
        s.beforeFullAccess(e);
        transfer<Key>(s, fileSlots(s), e.args[0], e.args[3]);
        s.afterFullAccess(e);
    }
    template <unsigned Key, bool Space> static void absolute(Simulator &s, const Entry &e)
    {
        if (transferDirect<Key, Space>(s, fileSlots(s), e.args[0], e.args[3])) [[likely]]
            return;
        absoluteFull<Key>(s, e);
    }
    // LDM/STM, PUSH/POP without the PC: the list args[0], the base's slot args[1] and number
    // args[2], the bytes transferred args[3], the slots of r13 and r14 args[4] and args[5] (r0
    // to r12 in their own slots), the base's slot to write back args[6]. Key: L | increment
    // after << 1 (else decrement before) | W << 2 | base in list << 3 | base written back
    // through setReg << 4 (Cortex-M r13, whose stack pointer slot follows it).
    template <unsigned Key> [[gnu::noinline]] static void multipleFull(Simulator &s, const Entry &e)
    {
        s.beforeFullAccess(e);
        constexpr bool L = Key & 1, up = (Key >> 1) & 1, W = (Key >> 2) & 1;
        s.ARMLoadStoreMultipleInstruction(!up, up, false, W, L, e.args[2], e.args[0]);
        s.afterFullAccess(e);
    }
    // All words in one directly reached page: one test, and no access can fault; the registers
    // change in the general order (the base written back first unless listed).
    template <unsigned Key, bool Space> static void multiple(Simulator &s, const Entry &e)
    {
        constexpr bool L = Key & 1, up = (Key >> 1) & 1, W = (Key >> 2) & 1;
        constexpr bool listed = (Key >> 3) & 1, viaSetReg = (Key >> 4) & 1;
        unsigned *r = fileSlots(s);
        const unsigned base = r[e.args[1]];
        const unsigned bytes = e.args[3];
        const unsigned start = up ? base : base - bytes;
        const unsigned after = up ? base + bytes : base - bytes;
        using Page = std::conditional_t<L, const std::uint8_t *, std::uint8_t *>;
        Page page;
        if constexpr (L)
            page = s.template directReadPageOfWords<Space>(start, bytes);
        else
            page = s.template directWritePageOfWords<Space>(start, bytes);
        if (!page) [[unlikely]] {
            multipleFull<Key>(s, e);
            return;
        }
        const auto writeBack = [&] {
            if constexpr (viaSetReg)
                s.setReg(e.args[2], after);
            else
                r[e.args[6]] = after;
        };
        if constexpr (W && !listed)
            writeBack();
        unsigned address = start;
        for (unsigned list = e.args[0]; list; list &= list - 1, address += 4) {
            const unsigned n = unsigned(std::countr_zero(list));
            const unsigned slot = n < 13 ? n : e.args[4 + (n - 13)];
            if constexpr (L)
                r[slot] = ARMSimulatorRAM::loadFrom<4>(page, address);
            else
                ARMSimulatorRAM::storeTo<4>(page, address, r[slot]);
        }
        if constexpr (W && listed && !L)
            writeBack();
    }
    // MLA and MUL without flags: Rd args[0], Rm args[1], Rs args[2], Ra args[3] (MLA).
    template <unsigned Accumulate> static void multiply(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        r[e.args[0]] = r[e.args[1]] * r[e.args[2]] + (Accumulate ? r[e.args[3]] : 0);
    }
    // UMULL and SMULL without flags: RdLo args[0], Rm args[1], Rs args[2], RdHi args[3].
    template <unsigned Signed> static void multiplyLong(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        const std::uint64_t v =
            Signed ? std::uint64_t(std::int64_t(int(r[e.args[1]])) * int(r[e.args[2]]))
                   : std::uint64_t(r[e.args[1]]) * r[e.args[2]];
        r[e.args[0]] = unsigned(v);
        r[e.args[3]] = unsigned(v >> 32);
    }
    // MOVW (Key 0) and MOVT (Key 1) of args[3] into args[0].
    template <unsigned Key> static void move16(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        const unsigned imm = e.args[3];
        r[e.args[0]] = Key ? (imm << 16) | (r[e.args[0]] & 0xFFFF) : imm;
    }
    // ADDW/SUBW and ADR: args[1] plus args[3] (Key 0), or args[3] itself (Key 1: from the PC).
    template <unsigned Key> static void addImmediate(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        r[e.args[0]] = Key ? e.args[3] : r[e.args[1]] + e.args[3];
    }
    // IT: the IT bits (args[3]) into the status register.
    static void ifThen(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        r[16] = (r[16] | e.args[3]) & e.args[4];
    }
    // SXTAH ... UXTB (Thumb-2, operation Key >> 1), of args[2] rotated by args[3] into args[0],
    // added to args[1] unless Key & 1 (Rn r15).
    template <unsigned Key> static void extendAdd(Simulator &s, const Entry &e)
    {
        using Op = ARMInstructionSetDecoder::signZeroExtendOperation;
        constexpr Op op = Op(Key >> 1);
        constexpr bool noRn = Key & 1;
        unsigned *r = fileSlots(s);
        const unsigned v = ARMSimBits::rotateRight(r[e.args[2]], e.args[3]);
        unsigned x;
        bool dual = false;
        if constexpr (op == Op::SXTAH) {
            x = unsigned(int(std::int16_t(v & 0xFFFF)));
        } else if constexpr (op == Op::UXTAH) {
            x = v & 0xFFFF;
        } else if constexpr (op == Op::SXTAB16) {
            x = (unsigned(int(std::int8_t(v & 0xFF))) & 0xFFFF)
                | (unsigned(int(std::int8_t((v >> 16) & 0xFF))) << 16);
            dual = true;
        } else if constexpr (op == Op::UXTAB16) {
            x = v & 0x00FF00FFu;
            dual = true;
        } else if constexpr (op == Op::SXTAB) {
            x = unsigned(int(std::int8_t(v & 0xFF)));
        } else {
            x = v & 0xFF;
        }
        if constexpr (noRn) {
            r[e.args[0]] = x;
        } else {
            const unsigned n = r[e.args[1]];
            r[e.args[0]] = dual ? ((n + x) & 0xFFFF) | (((n >> 16) + (x >> 16)) << 16) : n + x;
        }
    }
    // Branches to args[3] (the target), Key the condition (14 always).
    template <unsigned Key> static void branch(Simulator &s, const Entry &e)
    {
        if (Key == 14 || s.passes(Key))
            s.setReg(15, e.args[3]);
    }
};
