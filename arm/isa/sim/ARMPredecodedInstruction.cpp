#include "arm/isa/sim/ARMPredecodedInstruction.h"

#include "arm/isa/sim/ARMInstructionSetSimulatorWithRegisters.h"

#include <array>
#include <bit>
#include <type_traits>
#include <utility>

namespace {

using Simulator = ARMInstructionSetSimulatorWithRegisters;
using Entry = ARMPredecodedInstruction;

} // namespace

// Handlers that do what a callback does with its operation fixed at decode time and its
// constants computed once. Each does exactly what the callback's body does for that operation.
struct ARMFastHandlers {
    // Thumb-2 data processing with a shifted register: op, S, Rn, Rd, imm5, type, Rm. Key is
    // op << 3 | type << 1 | (imm5 == 0), the operation and the kind of shift.
    template <unsigned Key> static void shiftedRegister(Simulator &s, const Entry &e)
    {
        constexpr unsigned type = (Key >> 1) & 3;
        unsigned carry = s.carryFlag();
        const unsigned operand =
            Simulator::immediateShift(s.reg(e.args[6]), type, Key & 1 ? 0 : e.args[4], carry);
        s.thumb2DataProcessing<(Key >> 3)>(e.args[1] != 0, e.args[2], e.args[3], operand, carry);
    }
    // Thumb-2 data processing with a modified immediate: op, S, Rn, Rd, imm12, then the
    // expanded operand, whether the expansion gives the carry, and that carry.
    template <unsigned Op> static void modifiedImmediate(Simulator &s, const Entry &e)
    {
        const unsigned carry = e.args[6] ? e.args[7] : s.carryFlag();
        s.thumb2DataProcessing<Op>(e.args[1] != 0, e.args[2], e.args[3], e.args[5], carry);
    }
};

// Handlers for entries of a block (ARMInstructionBlocks), where the mode cannot change and
// the IT position of each entry is known: register numbers are replaced by the register file's
// slots in the block's mode (args[0] the destination, [1] the first operand, [2] the second),
// the status mask is in args[4] and whether a 16-bit form sets the flags is fixed. Each does
// exactly what the callback's body does for its operation.
struct ARMBlockHandlers {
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

namespace {

// The handlers of a callback for each value 0..N-1 of its operation fields (their bits as
// the table's index), so that the callback's body is compiled with those fields fixed. The
// 3-bit register fields of 16-bit Thumb encodings are passed as such (& 7), so that the
// compiler knows they name r0..r7, which no mode banks.
template <std::size_t N, class Make> constexpr std::array<Entry::Handler, N> byOperation(Make make)
{
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Entry::Handler, N>{make(std::integral_constant<unsigned, I>())...};
    }(std::make_index_sequence<N>());
}

constexpr auto kShiftedRegister = byOperation<128>([](auto op) -> Entry::Handler {
    return &ARMFastHandlers::shiftedRegister<decltype(op)::value>;
});
constexpr auto kModifiedImmediate = byOperation<16>([](auto op) -> Entry::Handler {
    return &ARMFastHandlers::modifiedImmediate<decltype(op)::value>;
});
constexpr auto kThumbAddSubtractCompareMoveImmediate =
    byOperation<4>([](auto operation) -> Entry::Handler {
        return [](Simulator &s, const Entry &e) {
            s.ThumbAddSubtractCompareMoveImmediate(decltype(operation)::value, e.args[1] & 7,
                                                   e.args[2]);
        };
    });
constexpr auto kThumbConditionalBranch = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        s.ThumbConditionalBranch(decltype(operation)::value, e.args[1]);
    };
});

constexpr auto kThumbShiftByImmediate = byOperation<4>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.ThumbShiftByImmediate(k, e.args[1], e.args[2] & 7, e.args[3] & 7);
    };
});
constexpr auto kThumbAddSubtractRegister = byOperation<2>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.ThumbAddSubtractRegister(k, e.args[1] & 7, e.args[2] & 7, e.args[3] & 7);
    };
});
constexpr auto kThumbAddSubtractImmediate = byOperation<2>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.ThumbAddSubtractImmediate(k, e.args[1], e.args[2] & 7, e.args[3] & 7);
    };
});
constexpr auto kThumbDataProcessingRegister = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.ThumbDataProcessingRegister(k, e.args[1] & 7, e.args[2] & 7);
    };
});
constexpr auto kThumbSpecialDataProcessingRegister =
    byOperation<4>([](auto operation) -> Entry::Handler {
        return [](Simulator &s, const Entry &e) {
            constexpr unsigned k = decltype(operation)::value;
            s.ThumbSpecialDataProcessingRegister(k, e.args[1], e.args[2]);
        };
    });
constexpr auto kThumbLoadStoreRegisterOffset = byOperation<8>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.ThumbLoadStoreRegisterOffset(k, e.args[1] & 7, e.args[2] & 7, e.args[3] & 7);
    };
});
constexpr auto kThumbLoadStoreWordByteImmediateOffset =
    byOperation<4>([](auto operation) -> Entry::Handler {
        return [](Simulator &s, const Entry &e) {
            constexpr unsigned k = decltype(operation)::value;
            s.ThumbLoadStoreWordByteImmediateOffset((k >> 1) & 1, k & 1, e.args[2], e.args[3] & 7,
                                                    e.args[4] & 7);
        };
    });
constexpr auto kThumbLoadStoreHalfWordImmediateOffset =
    byOperation<2>([](auto operation) -> Entry::Handler {
        return [](Simulator &s, const Entry &e) {
            constexpr unsigned k = decltype(operation)::value;
            s.ThumbLoadStoreHalfWordImmediateOffset(k, e.args[1], e.args[2] & 7, e.args[3] & 7);
        };
    });
constexpr auto kThumbLoadStoreToFromStack = byOperation<2>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.ThumbLoadStoreToFromStack(k, e.args[1] & 7, e.args[2]);
    };
});
constexpr auto kThumbSignZeroExtend = byOperation<4>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.ThumbSignZeroExtend(k, e.args[1] & 7, e.args[2] & 7);
    };
});
constexpr auto kThumb2LoadStoreFormat1 = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.Thumb2LoadStoreFormat1((k >> 3) & 1, e.args[1] != 0, (k >> 1) & 3, k & 1, e.args[4],
                                 e.args[5]);
    };
});
constexpr auto ksignZeroExtend = byOperation<8>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.signZeroExtend(ARMInstructionSetDecoder::signZeroExtendOperation(k), e.args[1], e.args[2],
                         e.args[3], e.args[4]);
    };
});
constexpr auto kARMLoadStoreImmediateOffset = byOperation<32>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.ARMLoadStoreImmediateOffset((k >> 4) & 1, (k >> 3) & 1, (k >> 2) & 1, (k >> 1) & 1, k & 1,
                                      e.args[5], e.args[6], e.args[7]);
    };
});
constexpr auto kThumb2LoadStoreFormat2 = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.Thumb2LoadStoreFormat2((k >> 3) & 1, (k >> 1) & 3, k & 1, e.args[3], e.args[4],
                                 e.args[5]);
    };
});
constexpr auto kThumb2LoadStoreFormat3 = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.Thumb2LoadStoreFormat3((k >> 3) & 1, (k >> 1) & 3, k & 1, e.args[3], e.args[4],
                                 e.args[5]);
    };
});
constexpr auto kThumb2LoadStoreFormat4 = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.Thumb2LoadStoreFormat4((k >> 3) & 1, (k >> 1) & 3, k & 1, e.args[3], e.args[4],
                                 e.args[5]);
    };
});
constexpr auto kThumb2LoadStoreFormat5 = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.Thumb2LoadStoreFormat5((k >> 3) & 1, (k >> 1) & 3, k & 1, e.args[3], e.args[4],
                                 e.args[5] != 0, e.args[6]);
    };
});
constexpr auto kThumb2LoadStoreFormat6 = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.Thumb2LoadStoreFormat6((k >> 3) & 1, (k >> 1) & 3, k & 1, e.args[3], e.args[4],
                                 e.args[5] != 0, e.args[6]);
    };
});
constexpr auto kThumb2LoadStoreFormat7 = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.Thumb2LoadStoreFormat7((k >> 3) & 1, (k >> 1) & 3, k & 1, e.args[3], e.args[4], e.args[5],
                                 e.args[6]);
    };
});
constexpr auto kARMDataProcessingImmediate = byOperation<32>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.ARMDataProcessingImmediate(k >> 1, k & 1, e.args[2], e.args[3], e.args[4], e.args[5]);
    };
});
constexpr auto kARMDataProcessingImmediateShift =
    byOperation<32>([](auto operation) -> Entry::Handler {
        return [](Simulator &s, const Entry &e) {
            constexpr unsigned k = decltype(operation)::value;
            s.ARMDataProcessingImmediateShift(k >> 1, k & 1, e.args[2], e.args[3], e.args[4],
                                              e.args[5], e.args[6]);
        };
    });
constexpr auto kARMDataProcessingRegisterShift =
    byOperation<32>([](auto operation) -> Entry::Handler {
        return [](Simulator &s, const Entry &e) {
            constexpr unsigned k = decltype(operation)::value;
            s.ARMDataProcessingRegisterShift(k >> 1, k & 1, e.args[2], e.args[3], e.args[4],
                                             e.args[5], e.args[6]);
        };
    });

constexpr auto kThumb2LoadStoreDouble = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.Thumb2LoadStoreDouble((k >> 3) & 1, (k >> 2) & 1, (k >> 1) & 1, k & 1, e.args[4],
                                e.args[5], e.args[6], e.args[7]);
    };
});

constexpr auto kThumb2BranchConditional = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        s.Thumb2BranchConditional(decltype(operation)::value, int(e.args[1]));
    };
});

// The callbacks by name.
enum class Callback {
#define DRAVO_DECODER_CALLBACK(name, parameters, arguments) name,
#include "arm/isa/ARMDecoderCallbacks.def"
    Count
};

// The specialised handler of a callback for the arguments recorded in e.args (booleans as 0/1),
// keeping any fields it computes once in the entry; null where the callback has none.
Entry::Handler specialisedHandler(Callback callback, Entry &e)
{
    const std::uint32_t *a = e.args;
    switch (callback) {
    case Callback::ARMLoadStoreImmediateOffset:
        return kARMLoadStoreImmediateOffset[a[0] << 4 | a[1] << 3 | a[2] << 2 | a[3] << 1 | a[4]];
    case Callback::ARMDataProcessingImmediate:
        return kARMDataProcessingImmediate[(a[0] & 15) << 1 | a[1]];
    case Callback::ARMDataProcessingImmediateShift:
        return kARMDataProcessingImmediateShift[(a[0] & 15) << 1 | a[1]];
    case Callback::ARMDataProcessingRegisterShift:
        return kARMDataProcessingRegisterShift[(a[0] & 15) << 1 | a[1]];
    case Callback::ThumbShiftByImmediate:
        return kThumbShiftByImmediate[a[0] & 3];
    case Callback::ThumbAddSubtractRegister:
        return kThumbAddSubtractRegister[a[0]];
    case Callback::ThumbAddSubtractImmediate:
        return kThumbAddSubtractImmediate[a[0]];
    case Callback::ThumbAddSubtractCompareMoveImmediate:
        return kThumbAddSubtractCompareMoveImmediate[a[0] & 3];
    case Callback::ThumbDataProcessingRegister:
        return kThumbDataProcessingRegister[a[0] & 15];
    case Callback::ThumbSpecialDataProcessingRegister:
        return kThumbSpecialDataProcessingRegister[a[0] & 3];
    case Callback::ThumbLoadStoreRegisterOffset:
        return kThumbLoadStoreRegisterOffset[a[0] & 7];
    case Callback::ThumbLoadStoreWordByteImmediateOffset:
        return kThumbLoadStoreWordByteImmediateOffset[a[0] << 1 | a[1]];
    case Callback::ThumbLoadStoreHalfWordImmediateOffset:
        return kThumbLoadStoreHalfWordImmediateOffset[a[0]];
    case Callback::ThumbLoadStoreToFromStack:
        return kThumbLoadStoreToFromStack[a[0]];
    case Callback::ThumbSignZeroExtend:
        return kThumbSignZeroExtend[a[0] & 3];
    case Callback::ThumbConditionalBranch:
        return kThumbConditionalBranch[a[0] & 15];
    case Callback::Thumb2DataProcessingModified12BitImmediate: {
        // op, S, Rn, Rd, imm12, then the expansion and its carry.
        bool valid = false, carryOut = false;
        e.args[5] = ARMInstructionSetDecoder::ThumbExpandImmWithC(a[4], &valid, &carryOut);
        e.args[6] = valid;
        e.args[7] = carryOut;
        return kModifiedImmediate[a[0] & 15];
    }
    case Callback::Thumb2DataProcessingWithConstantShift:
        if (a[0] == 6) // PKH
            return nullptr;
        return kShiftedRegister[(a[0] & 15) << 3 | (a[5] & 3) << 1 | ((a[4] & 31) == 0 ? 1 : 0)];
    case Callback::Thumb2LoadStoreFormat1: // S, U, size, L
        return kThumb2LoadStoreFormat1[a[0] << 3 | (a[2] & 3) << 1 | a[3]];
    case Callback::Thumb2LoadStoreFormat2:
    case Callback::Thumb2LoadStoreFormat3:
    case Callback::Thumb2LoadStoreFormat4:
    case Callback::Thumb2LoadStoreFormat5:
    case Callback::Thumb2LoadStoreFormat6:
    case Callback::Thumb2LoadStoreFormat7: { // S, size, L
        static_assert(unsigned(Callback::Thumb2LoadStoreFormat7)
                      == unsigned(Callback::Thumb2LoadStoreFormat2) + 5);
        static constexpr const std::array<Entry::Handler, 16> *kFormats[] = {
            &kThumb2LoadStoreFormat2, &kThumb2LoadStoreFormat3, &kThumb2LoadStoreFormat4,
            &kThumb2LoadStoreFormat5, &kThumb2LoadStoreFormat6, &kThumb2LoadStoreFormat7};
        const auto &table =
            *kFormats[unsigned(callback) - unsigned(Callback::Thumb2LoadStoreFormat2)];
        return table[a[0] << 3 | (a[1] & 3) << 1 | a[2]];
    }
    case Callback::Thumb2LoadStoreDouble:
        return kThumb2LoadStoreDouble[a[0] << 3 | a[1] << 2 | a[2] << 1 | a[3]];
    case Callback::Thumb2BranchConditional:
        return kThumb2BranchConditional[a[0] & 15];
    case Callback::signZeroExtend:
        return ksignZeroExtend[a[0] & 7];
    default:
        return nullptr;
    }
}

// An argument kept in an entry, as the callback's parameter type.
template <class T> T argument(std::uint32_t value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value != 0;
    else
        return T(value);
}

// Calls f with the entry's arguments converted to the parameter types of Signature.
template <class Signature> struct Arguments;
template <class... Parameters> struct Arguments<void(Parameters...)> {
    template <class F> static void apply([[maybe_unused]] const Entry &e, F f)
    {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            f(argument<Parameters>(e.args[I])...);
        }(std::index_sequence_for<Parameters...>());
    }
};

// A decoder whose every callback records itself into an entry: the handler that makes the same
// call on a simulator (a specialised one where there is one), and its arguments. The decoder's
// field extraction is so the one that the pre-decoded path executes.
class Recorder final : public ARMInstructionSetDecoder
{
public:
    Recorder(ARM::ARMInstructionSetArchitecture architecture, ARM::ARMCoreType coreType,
             Entry *entry)
        : ARMInstructionSetDecoder(architecture, coreType), m_entry(entry)
    {
    }

    bool conditionPassed(unsigned) override { return true; }
    unsigned getConditionFromIT() override { return 14; }

#define DRAVO_DECODER_CALLBACK(name, parameters, arguments)                                       \
    static void call##name(Simulator &s, const Entry &e)                                         \
    {                                                                                            \
        Arguments<void parameters>::apply(e, [&](auto... values) { s.name(values...); });          \
    }                                                                                            \
    void name parameters override                                                                \
    {                                                                                            \
        record(Callback::name, &call##name DRAVO_DECODER_THEN arguments);                          \
    }
#include "arm/isa/ARMDecoderCallbacks.def"

private:
    template <class... Values>
    void record(Callback callback, Entry::Handler generic, Values... values)
    {
        unsigned i = 0;
        ((m_entry->args[i++] = std::uint32_t(values)), ...);
        static_assert(unsigned(Callback::Count) <= Entry::kNoCallback);
        m_entry->callback = std::uint8_t(callback);
        const Entry::Handler specialised = specialisedHandler(callback, *m_entry);
        m_entry->handler = specialised ? specialised : generic;
    }

    Entry *m_entry;
};

} // namespace

void ARMPredecode(ARM::ARMInstructionSetArchitecture architecture, ARM::ARMCoreType coreType,
                  Entry::Kind kind, std::uint32_t opcode, Entry &entry)
{
    entry.generation = 0;
    entry.callback = Entry::kNoCallback;
    // A Thumb-2 group whose operation field matches no row makes no call.
    entry.handler = [](Simulator &, const Entry &) {};
    Recorder recorder(architecture, coreType, &entry);
    switch (kind) {
    case Entry::ARMOpcode:
        recorder.dispatchARM(ARM::classifyARM(architecture, opcode), opcode);
        return;
    case Entry::Thumb16: {
        const ARM::Encoding encoding = ARM::classifyThumb16(architecture, opcode & 0xFFFF);
        if (!ARM::hasThumb2(architecture) && (opcode & 0xFFFF) >> 11 >= 0x1D) {
            // BL/BLX prefix and suffix halves (and the undefined suffix position) also open or
            // close the pending prefix: the simulator's own dispatch keeps that state.
            entry.args[0] = std::uint32_t(encoding);
            entry.handler = [](Simulator &s, const Entry &e) {
                s.dispatchThumb16(ARM::Encoding(e.args[0]), e.opcode);
            };
            return;
        }
        recorder.dispatchThumb16(encoding, opcode & 0xFFFF);
        return;
    }
    case Entry::Thumb32: {
        const unsigned first = opcode >> 16, second = opcode & 0xFFFF;
        recorder.dispatchThumb32(ARM::classifyThumb32(architecture, first, second), first, second);
        return;
    }
    case Entry::None:
        return;
    }
}

ARMPredecodedFlow ARMPredecodedFlowOf(const Entry &e)
{
    using Flow = ARMPredecodedFlow;
    if (e.callback == Entry::kNoCallback)
        return Flow::Ends;
    const std::uint32_t *a = e.args;
    const auto unless = [](bool writesPC) { return writesPC ? Flow::Ends : Flow::Continues; };
    switch (Callback(e.callback)) {
    // 16-bit forms that reach r0..r7, SP and memory only.
    case Callback::ThumbShiftByImmediate:
    case Callback::ThumbAddSubtractRegister:
    case Callback::ThumbAddSubtractImmediate:
    case Callback::ThumbAddSubtractCompareMoveImmediate:
    case Callback::ThumbDataProcessingRegister:
    case Callback::ThumbLoadFromLiteralPool:
    case Callback::ThumbLoadStoreRegisterOffset:
    case Callback::ThumbLoadStoreWordByteImmediateOffset:
    case Callback::ThumbLoadStoreHalfWordImmediateOffset:
    case Callback::ThumbLoadStoreToFromStack:
    case Callback::ThumbAddToSPorPC:
    case Callback::ThumbAdjustStackPointer:
    case Callback::ThumbSignZeroExtend:
    case Callback::ThumbReverseBytes:
    case Callback::ThumbNoOperation:
    case Callback::ThumbLoadStoreMultiple:
    case Callback::Thumb2PreloadFormat1:
    case Callback::Thumb2PreloadFormat2:
    case Callback::Thumb2PreloadFormat3:
    case Callback::Thumb2PreloadFormat7:
    case Callback::ARMThumb2NoOperation:
    case Callback::ARMThumb2DataMemoryBarrier:
    case Callback::ARMThumb2DataSynchronizationBarrier:
        return Flow::Continues;
    case Callback::ThumbPushPopRegisterList: // L, R: POP with the PC
        return unless(a[0] && a[1]);
    case Callback::ThumbSpecialDataProcessingRegister: // op, Rm, Rd: CMP, or ADD/MOV not to PC
        return a[0] == 1 ? Flow::Continues : unless(a[0] == 3 || a[2] == 15);
    case Callback::ThumbIfThen: // firstCondition, mask
        return (a[1] & 15) ? Flow::IfThen : Flow::Ends;
    case Callback::Thumb2DataProcessingModified12BitImmediate: // op, S, Rn, Rd
    case Callback::Thumb2DataProcessingWithConstantShift: {
        // TST, TEQ, CMN and CMP are the S forms of AND, EOR, ADD and SUB to r15.
        const unsigned op = a[0] & 15;
        const bool test = a[1] && (op == 0 || op == 4 || op == 8 || op == 13);
        return unless(a[3] == 15 && !test);
    }
    case Callback::Thumb2AddSubtractPlain12BitImmediate: // sub, op, Rn, Rd
        return unless(a[3] == 15);
    case Callback::Thumb2DataProcessingPlain16BitImmediate: // top, op, Rd
    case Callback::Thumb2BitFieldExtractSaturationWithShift: // op, Rn, Rd
    case Callback::Thumb2Divide:                              // U, Rn, Rd
        return unless(a[2] == 15);
    case Callback::Thumb2RegisterControlledShift: // type, S, Rn, Rd
        return unless(a[3] == 15);
    case Callback::Thumb2LoadStoreFormat1: // S, U, size, L, Rt
        return unless(a[3] && a[4] == 15);
    case Callback::Thumb2LoadStoreFormat2: // S, size, L, Rn, Rt
    case Callback::Thumb2LoadStoreFormat3:
    case Callback::Thumb2LoadStoreFormat4:
    case Callback::Thumb2LoadStoreFormat7:
        return unless(a[2] && a[4] == 15);
    case Callback::Thumb2LoadStoreFormat5: // and the base written back
    case Callback::Thumb2LoadStoreFormat6:
        return unless((a[2] && a[4] == 15) || a[3] == 15);
    case Callback::Thumb2LoadStoreDouble: // P, U, W, L, Rn, Rt, Rt2
        return unless((a[3] && (a[5] == 15 || a[6] == 15)) || ((!a[0] || a[2]) && a[4] == 15));
    case Callback::Thumb2LoadStoreMultiple: // DB, IA, W, L, Rn, PC
        return unless((a[3] && a[5]) || (a[2] && a[4] == 15));
    case Callback::ARM_MLA: // S, Rd
    case Callback::ARM_MUL:
    case Callback::ARMReverseByteOrder: // b22, Rd
    case Callback::ARMMov16BitImmediate: // top, Rd
        return unless(a[1] == 15);
    case Callback::ARM_SMULL: // S, RdHi, RdLo
    case Callback::ARM_SMLAL:
    case Callback::ARM_UMULL:
    case Callback::ARM_UMLAL:
        return unless(a[1] == 15 || a[2] == 15);
    case Callback::ARM_UMAAL: // RdHi, RdLo
        return unless(a[0] == 15 || a[1] == 15);
    case Callback::ARM_MLS: // Rd
    case Callback::ARMReverseBitOrder:
    case Callback::ARMCountLeadingZeros:
        return unless(a[0] == 15);
    case Callback::ARMBitFieldClearInsert: // msb, Rd
        return unless(a[1] == 15);
    case Callback::ARMBitFieldExtract: // U, widthm1, Rd
    case Callback::signZeroExtend:     // operation, Rn, Rd
        return unless(a[2] == 15);
    default:
        return Flow::Ends;
    }
}

unsigned ARMPredecodedITState(const Entry &e)
{
    // As ThumbIfThen sets the status register's IT bits.
    return (e.args[0] & 15) << 4 | (e.args[1] & 15);
}

unsigned ARMPredecodedITLength(const Entry &e)
{
    // The mask's lowest set bit ends the block: 1000 one instruction, x100 two, xx10 three,
    // xxx1 four.
    return 4 - unsigned(std::countr_zero(e.args[1] & 15));
}

bool ARMPredecodedMayWriteMemory(const Entry &e)
{
    if (e.callback == Entry::kNoCallback)
        return true;
    const std::uint32_t *a = e.args;
    switch (Callback(e.callback)) {
    case Callback::ThumbShiftByImmediate:
    case Callback::ThumbAddSubtractRegister:
    case Callback::ThumbAddSubtractImmediate:
    case Callback::ThumbAddSubtractCompareMoveImmediate:
    case Callback::ThumbDataProcessingRegister:
    case Callback::ThumbSpecialDataProcessingRegister:
    case Callback::ThumbLoadFromLiteralPool:
    case Callback::ThumbAddToSPorPC:
    case Callback::ThumbAdjustStackPointer:
    case Callback::ThumbSignZeroExtend:
    case Callback::ThumbReverseBytes:
    case Callback::ThumbNoOperation:
    case Callback::ThumbIfThen:
    case Callback::Thumb2DataProcessingModified12BitImmediate:
    case Callback::Thumb2DataProcessingWithConstantShift:
    case Callback::Thumb2AddSubtractPlain12BitImmediate:
    case Callback::Thumb2DataProcessingPlain16BitImmediate:
    case Callback::Thumb2BitFieldExtractSaturationWithShift:
    case Callback::Thumb2RegisterControlledShift:
    case Callback::Thumb2Divide:
    case Callback::ARM_MLA:
    case Callback::ARM_MUL:
    case Callback::ARM_MLS:
    case Callback::ARM_SMULL:
    case Callback::ARM_SMLAL:
    case Callback::ARM_UMULL:
    case Callback::ARM_UMLAL:
    case Callback::ARM_UMAAL:
    case Callback::ARMReverseByteOrder:
    case Callback::ARMReverseBitOrder:
    case Callback::ARMCountLeadingZeros:
    case Callback::ARMBitFieldClearInsert:
    case Callback::ARMBitFieldExtract:
    case Callback::ARMMov16BitImmediate:
    case Callback::signZeroExtend:
        return false;
    case Callback::ThumbLoadStoreRegisterOffset: // op: 3..7 load
        return (a[0] & 7) < 3;
    case Callback::ThumbLoadStoreWordByteImmediateOffset: // B, L
        return !a[1];
    case Callback::ThumbLoadStoreHalfWordImmediateOffset: // L
    case Callback::ThumbLoadStoreToFromStack:
        return !a[0];
    case Callback::Thumb2LoadStoreFormat1: // S, U, size, L
        return !a[3];
    case Callback::Thumb2LoadStoreFormat2: // S, size, L
    case Callback::Thumb2LoadStoreFormat3:
    case Callback::Thumb2LoadStoreFormat4:
    case Callback::Thumb2LoadStoreFormat5:
    case Callback::Thumb2LoadStoreFormat6:
    case Callback::Thumb2LoadStoreFormat7:
        return !a[2];
    case Callback::Thumb2LoadStoreDouble: // P, U, W, L
        return !a[3];
    default:
        return true;
    }
}

namespace {


#define DRAVO_BLOCK_TABLE(name, count, handler)                                                   \
    constexpr auto name = byOperation<count>([](auto k) -> Entry::Handler {                      \
        return &ARMBlockHandlers::handler<decltype(k)::value>;                                   \
    })
// The memory handlers by whether the simulator may model a system control space.
#define DRAVO_BLOCK_MEMORY_TABLE(name, count, handler)                                            \
    constexpr std::array<std::array<Entry::Handler, count>, 2> name = {                           \
        byOperation<count>([](auto k) -> Entry::Handler {                                         \
            return &ARMBlockHandlers::handler<decltype(k)::value, false>;                         \
        }),                                                                                       \
        byOperation<count>([](auto k) -> Entry::Handler {                                         \
            return &ARMBlockHandlers::handler<decltype(k)::value, true>;                          \
        })}
DRAVO_BLOCK_TABLE(kBlockShifted, 256, shiftedRegister);
DRAVO_BLOCK_TABLE(kBlockModified, 64, modifiedImmediate);
DRAVO_BLOCK_TABLE(kBlockImmediate8, 8, immediate8);
DRAVO_BLOCK_TABLE(kBlockShiftByImmediate, 6, shiftByImmediate);
DRAVO_BLOCK_TABLE(kBlockAddSubtract, 8, addSubtract);
DRAVO_BLOCK_TABLE(kBlockDataProcessingRegister, 32, dataProcessingRegister);
DRAVO_BLOCK_TABLE(kBlockSpecial, 3, special);
DRAVO_BLOCK_TABLE(kBlockExtend, 4, extend);
DRAVO_BLOCK_MEMORY_TABLE(kBlockOffset, 32, offset);
DRAVO_BLOCK_MEMORY_TABLE(kBlockPostIndexed, 16, postIndexed);
DRAVO_BLOCK_MEMORY_TABLE(kBlockPreIndexed, 16, preIndexed);
DRAVO_BLOCK_MEMORY_TABLE(kBlockRegisterOffset, 32, registerOffset);
DRAVO_BLOCK_MEMORY_TABLE(kBlockAbsolute, 16, absolute);
DRAVO_BLOCK_MEMORY_TABLE(kBlockMultiple, 32, multiple);
DRAVO_BLOCK_MEMORY_TABLE(kBlockPair, 8, pair);
DRAVO_BLOCK_TABLE(kBlockMultiply, 2, multiply);
DRAVO_BLOCK_TABLE(kBlockMultiplyLong, 2, multiplyLong);
DRAVO_BLOCK_TABLE(kBlockMove16, 2, move16);
DRAVO_BLOCK_TABLE(kBlockAddImmediate, 2, addImmediate);
DRAVO_BLOCK_TABLE(kBlockBranch, 15, branch);
DRAVO_BLOCK_TABLE(kBlockExtendAdd, 16, extendAdd);
#undef DRAVO_BLOCK_TABLE
#undef DRAVO_BLOCK_MEMORY_TABLE

} // namespace

bool ARMSpecialiseForBlock(Entry &e, const ARMBlockContext &context, bool outsideIT)
{
    if (e.callback == Entry::kNoCallback)
        return false;
    const std::uint32_t a[10] = {e.args[0], e.args[1], e.args[2], e.args[3],
                                 e.args[4], e.args[5], e.args[6], e.args[7],
                                 e.args[8], e.args[9]};
    constexpr std::uint8_t none = ARMBlockContext::kNone;
    const auto read = [&](unsigned n) { return context.readSlot[n & 15]; };
    const auto write = [&](unsigned n) { return context.writeSlot[n & 15]; };
    const unsigned flags = outsideIT ? 1 : 0;
    const unsigned space = context.systemSpace ? 1 : 0;
    // Installs handler with destination d, operands n and m (slots), value v; false where a
    // register has no slot.
    const auto install = [&](Entry::Handler handler, unsigned d, unsigned n, unsigned m,
                             std::uint32_t v) {
        if (d == none || n == none || m == none)
            return;
        e.handler = handler;
        e.args[0] = d;
        e.args[1] = n;
        e.args[2] = m;
        e.args[3] = v;
        e.args[4] = context.psrMask;
    };
    const std::uint8_t any = 0; // an operand the form does not read
    const std::uint32_t pc = (e.address + 4) & ~3u; // the aligned PC an instruction reads
    const Entry::Handler before = e.handler;
    [&] {
    switch (Callback(e.callback)) {
    case Callback::Thumb2DataProcessingWithConstantShift: { // op, S, Rn, Rd, imm5, type, Rm
        const unsigned op = a[0] & 15;
        if (op == 6)
            return;
        const bool testForm = a[1] && a[3] == 15 && (op == 0 || op == 4 || op == 8 || op == 13);
        const bool noRn = (op == 2 || op == 3) && a[2] == 15;
        const unsigned key = op << 4 | (a[5] & 3) << 2 | (a[1] ? 2 : 0) | (testForm || noRn);
        install(kBlockShifted[key], testForm ? any : write(a[3]), noRn ? any : read(a[2]),
                read(a[6]), a[4] & 31);
        return;
    }
    case Callback::Thumb2DataProcessingModified12BitImmediate: { // op, S, Rn, Rd, imm12
        const unsigned op = a[0] & 15;
        const bool testForm = a[1] && a[3] == 15 && (op == 0 || op == 4 || op == 8 || op == 13);
        const bool noRn = (op == 2 || op == 3) && a[2] == 15;
        bool valid = false, carryOut = false;
        const unsigned operand = ARMInstructionSetDecoder::ThumbExpandImmWithC(a[4], &valid, &carryOut);
        install(kBlockModified[op << 2 | (a[1] ? 2 : 0) | (testForm || noRn)],
                testForm ? any : write(a[3]), noRn ? any : read(a[2]), any, operand);
        if (e.handler != before) {
            e.args[5] = valid;
            e.args[6] = carryOut;
        }
        return;
    }
    case Callback::ThumbAddSubtractCompareMoveImmediate: // op, Rd, imm8
        install(kBlockImmediate8[(a[0] & 3) << 1 | flags], a[1] & 7, any, any, a[2]);
        return;
    case Callback::ThumbShiftByImmediate: // op, imm5, Rm, Rd
        if ((a[0] & 3) == 3)
            return;
        install(kBlockShiftByImmediate[(a[0] & 3) << 1 | flags], a[3] & 7, any, a[2] & 7, a[1]);
        return;
    case Callback::ThumbAddSubtractRegister: // add, Rm, Rn, Rd
        install(kBlockAddSubtract[(a[0] ? 2 : 0) | flags], a[3] & 7, a[2] & 7, a[1] & 7, 0);
        return;
    case Callback::ThumbAddSubtractImmediate: // add, imm3, Rn, Rd
        install(kBlockAddSubtract[4 | (a[0] ? 2 : 0) | flags], a[3] & 7, a[2] & 7, any, a[1]);
        return;
    case Callback::ThumbDataProcessingRegister: // op, Rm, Rd
        install(kBlockDataProcessingRegister[(a[0] & 15) << 1 | flags], a[2] & 7, any, a[1] & 7,
                0);
        return;
    case Callback::ThumbSpecialDataProcessingRegister: // op, Rm, Rd
        if (a[0] == 1)
            install(kBlockSpecial[1], any, read(a[2]), read(a[1]), 0);
        else if (a[0] == 0)
            install(kBlockSpecial[0], write(a[2]), read(a[2]), read(a[1]), 0);
        else if (a[0] == 2)
            install(kBlockSpecial[2], write(a[2]), any, read(a[1]), 0);
        return;
    case Callback::ThumbSignZeroExtend: // op, Rm, Rd
        install(kBlockExtend[a[0] & 3], a[2] & 7, any, a[1] & 7, 0);
        return;
    case Callback::Thumb2LoadStoreFormat2: // S, size, L, Rn, Rt, imm12
    case Callback::Thumb2LoadStoreFormat3: // S, size, L, Rn, Rt, imm8 (down)
    case Callback::Thumb2LoadStoreFormat4: {
        const unsigned key = a[0] << 3 | (a[1] & 3) << 1 | a[2];
        const std::uint32_t offset =
            Callback(e.callback) == Callback::Thumb2LoadStoreFormat3 ? 0u - a[5] : a[5];
        install(kBlockOffset[space][key], a[2] ? write(a[4]) : read(a[4]), read(a[3]), any, offset);
        return;
    }
    case Callback::Thumb2LoadStoreFormat5: // S, size, L, Rn, Rt, U, imm8
    case Callback::Thumb2LoadStoreFormat6: {
        const unsigned key = a[0] << 3 | (a[1] & 3) << 1 | a[2];
        const std::uint32_t offset = a[5] ? a[6] : 0u - a[6];
        if (write(a[3]) == none)
            return;
        const auto &table = Callback(e.callback) == Callback::Thumb2LoadStoreFormat5
                                ? kBlockPostIndexed[space]
                                : kBlockPreIndexed[space];
        install(table[key], a[2] ? write(a[4]) : read(a[4]), read(a[3]), any, offset);
        return;
    }
    case Callback::Thumb2LoadStoreFormat7: { // S, size, L, Rn, Rt, shift, Rm
        const unsigned key = a[0] << 3 | (a[1] & 3) << 1 | a[2];
        install(kBlockRegisterOffset[space][key], a[2] ? write(a[4]) : read(a[4]), read(a[3]),
                read(a[6]), a[5] & 3);
        return;
    }
    case Callback::Thumb2LoadStoreDouble: { // P, U, W, L, Rn, Rt, Rt2, imm8
        if ((!a[0] || a[2]) && write(a[4]) == none)
            return;
        const std::uint32_t offset = a[1] ? 4 * a[7] : 0u - 4 * a[7];
        const auto t = [&](unsigned n) { return a[3] ? write(n) : read(n); };
        install(kBlockPair[space][a[0] << 2 | a[2] << 1 | a[3]], t(a[5]), read(a[4]), t(a[6]),
                offset);
        return;
    }
    // The 16-bit single loads and stores: r0..r7 (and SP as the base), the stored value cut
    // to its size.
    case Callback::ThumbLoadStoreWordByteImmediateOffset: { // B, L, imm5, Rn, Rd
        const unsigned key = a[0] ? (a[1] ? 1u : 16u) : 4u | a[1];
        install(kBlockOffset[space][key], a[4] & 7, a[3] & 7, any, a[0] ? a[2] : 4 * a[2]);
        return;
    }
    case Callback::ThumbLoadStoreHalfWordImmediateOffset: // L, imm5, Rn, Rd
        install(kBlockOffset[space][a[0] ? 2u | 1u : 16u | 2u], a[3] & 7, a[2] & 7, any, 2 * a[1]);
        return;
    case Callback::ThumbLoadStoreToFromStack: // L, Rd, imm8
        install(kBlockOffset[space][4 | a[0]], a[1] & 7, read(13), any, 4 * a[2]);
        return;
    case Callback::ThumbLoadStoreRegisterOffset: { // op, Rm, Rn, Rd
        // STR, STRH, STRB, LDRSB, LDR, LDRH, LDRB, LDRSH as masked << 4 | S << 3 | size << 1 | L.
        static constexpr std::uint8_t kKeys[8] = {4,     16 | 2, 16 | 0, 8 | 1,
                                                  4 | 1, 2 | 1,  1,      8 | 2 | 1};
        install(kBlockRegisterOffset[space][kKeys[a[0] & 7]], a[3] & 7, a[2] & 7, a[1] & 7, 0);
        return;
    }
    case Callback::ThumbLoadFromLiteralPool: // Rd, imm8
        install(kBlockAbsolute[space][4 | 1], a[0] & 7, any, any, pc + 4 * a[1]);
        return;
    case Callback::Thumb2LoadStoreFormat1: // S, U, size, L, Rt, imm12: loads only
        if (a[3])
            install(kBlockAbsolute[space][a[0] << 3 | (a[2] & 3) << 1 | 1], write(a[4]), any, any,
                    a[1] ? pc + a[5] : pc - a[5]);
        return;
    // LDM/STM and PUSH/POP as ARMLoadStoreMultipleInstruction takes them: P, U, W, L, Rn, the
    // list; not with the PC, or with r0..r12 outside their own slots.
    case Callback::ThumbPushPopRegisterList: // L, R, list
    case Callback::ThumbLoadStoreMultiple:   // L, Rn, list
    case Callback::Thumb2LoadStoreMultiple: { // DB, IA, W, L, Rn, PC, LR, list
        bool P, U, W, L;
        unsigned n, list;
        if (Callback(e.callback) == Callback::ThumbPushPopRegisterList) {
            L = a[0];
            P = !L, U = L, W = true, n = 13;
            list = (a[2] & 0xFF) | (a[1] ? (L ? 0x8000u : 0x4000u) : 0);
        } else if (Callback(e.callback) == Callback::ThumbLoadStoreMultiple) {
            L = a[0], n = a[1] & 7, list = a[2] & 0xFF;
            P = false, U = true, W = !(L && (list & (1u << n)));
        } else {
            if (a[0] == a[1])
                return;
            P = a[0], U = a[1], W = a[2], L = a[3], n = a[4] & 15;
            list = (a[7] & 0x1FFF) | (a[5] ? 0x8000u : 0) | (a[6] ? 0x4000u : 0);
        }
        if (list == 0 || (list & 0x8000u) || P == U)
            return;
        for (unsigned r = 0; r < 13; ++r)
            if ((list >> r) & 1 && (L ? write(r) : read(r)) != r)
                return;
        const auto slot = [&](unsigned r) { return L ? write(r) : read(r); };
        if (((list >> 13) & 1 && slot(13) == none) || ((list >> 14) & 1 && slot(14) == none)
            || read(n) == none)
            return;
        const bool listed = (list >> n) & 1;
        const bool viaSetReg = W && write(n) == none;
        if (viaSetReg && n != 13)
            return;
        e.handler = kBlockMultiple[space][unsigned(L) | unsigned(U) << 1 | unsigned(W) << 2
                                   | unsigned(listed) << 3 | unsigned(viaSetReg) << 4];
        e.args[0] = list;
        e.args[1] = read(n);
        e.args[2] = n;
        e.args[3] = 4 * unsigned(std::popcount(list));
        e.args[4] = slot(13);
        e.args[5] = slot(14);
        e.args[6] = W ? write(n) : 0;
        return;
    }
    case Callback::ARM_MLA: // S, Rd, Ra, Rs, Rm
        if (a[0] || read(a[2]) == none)
            return;
        install(kBlockMultiply[1], write(a[1]), read(a[4]), read(a[3]), read(a[2]));
        return;
    case Callback::ARM_MUL: // S, Rd, Rs, Rm
        if (a[0])
            return;
        install(kBlockMultiply[0], write(a[1]), read(a[3]), read(a[2]), 0);
        return;
    case Callback::ARM_UMULL: // S, RdHi, RdLo, Rs, Rm
    case Callback::ARM_SMULL:
        if (a[0] || write(a[1]) == none)
            return;
        install(kBlockMultiplyLong[Callback(e.callback) == Callback::ARM_SMULL],
                write(a[2]), read(a[4]), read(a[3]), write(a[1]));
        return;
    case Callback::Thumb2DataProcessingPlain16BitImmediate: // top, op, Rd, imm16
        if (a[1] == 0)
            install(kBlockMove16[a[0] ? 1 : 0], write(a[2]), any, any, a[3] & 0xFFFF);
        return;
    case Callback::Thumb2AddSubtractPlain12BitImmediate: { // sub, op, Rn, Rd, imm12
        const bool add = !a[0] && a[1] == 0, sub = a[0] && a[1] == 2;
        if (!add && !sub)
            return;
        const std::uint32_t offset = add ? a[4] : 0u - a[4];
        if (a[2] == 15)
            install(kBlockAddImmediate[1], write(a[3]), any, any, pc + offset);
        else
            install(kBlockAddImmediate[0], write(a[3]), read(a[2]), any, offset);
        return;
    }
    case Callback::ThumbIfThen: // firstCondition, mask
        install(&ARMBlockHandlers::ifThen, any, any, any,
                (a[0] & 0xF) << 12 | ((a[1] >> 2) & 3) << 10 | (a[1] & 3) << 25);
        return;
    case Callback::signZeroExtend: // operation, Rn, Rd, rotate, Rm
        install(kBlockExtendAdd[(a[0] & 7) << 1 | (a[1] == 15)], write(a[2]),
                a[1] == 15 ? any : read(a[1]), read(a[4]), 8 * (a[3] & 3));
        return;
    case Callback::ThumbConditionalBranch: // condition, imm8
        if ((a[0] & 15) < 14)
            install(kBlockBranch[a[0] & 15], any, any, any,
                    e.address + 4 + ARMSimBits::signExtend((a[1] & 0xFF) << 1, 9));
        return;
    case Callback::ThumbUnconditionalBranch: // imm11
        install(kBlockBranch[14], any, any, any,
                e.address + 4 + ARMSimBits::signExtend((a[0] & 0x7FF) << 1, 12));
        return;
    case Callback::Thumb2BranchConditional: // condition, offset
        if ((a[0] & 15) < 14)
            install(kBlockBranch[a[0] & 15], any, any, any,
                    e.address + 4 + ARMSimBits::signExtend(a[1] & 0x1FFFFF, 21));
        return;
    case Callback::Thumb2Branch: // offset
        install(kBlockBranch[14], any, any, any, e.address + 4 + a[0]);
        return;
    default:
        return;
    }
    }();
    return e.handler != before;
}
