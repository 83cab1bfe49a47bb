// Handlers for entries of a block (ARMInstructionBlocks), where the mode cannot change and
// the IT position of each entry is known.
#pragma once

#include "arm/isa/sim/ARMInstructionBlocks.h"
#include "arm/isa/sim/ARMInstructionSetSimulatorWithRegisters.h"
#include "arm/isa/sim/ARMPredecodedInstruction.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Handlers for entries of a block (ARMInstructionBlocks), where the mode cannot change and
// the IT position of each entry is known: register numbers are replaced by the register file's
// slots in the block's mode (args[0] the destination, [1] the first operand, [2] the second),
// the status mask is in args[4] and whether a 16-bit form sets the flags is fixed. Each runs
// the callback's own operation body (ARMInstructionSetSimulator's shared bodies) on the slots
// (ARMRegisterSlots); what is their own is the register slots and the inline memory access.
struct ARMBlockHandlers {
    using Simulator = ARMInstructionSetSimulatorWithRegisters;
    using Entry = ARMPredecodedInstruction;
    using Ops = ARMInstructionSetSimulator;
    static unsigned *fileSlots(Simulator &s) { return s.m_slots; }
    [[gnu::always_inline]] static ARMRegisterSlots view(Simulator &s, const Entry &e)
    {
        return ARMRegisterSlots{s.m_slots, e.args[4]};
    }

    // An entry whose work an earlier entry of its block has done (ARMFoldImmediateRuns).
    static void done(Simulator &, const Entry &) {}

    // A fast block's entries as a chain (ARMChainEntries): each entry's args[8..9], which no
    // block handler reads, hold the handler that runs it and then the entries after it up to
    // the tail, the tail's own handler ending the chain (the first entry's null where the block
    // runs its entries one by one). Each link jumps to the next from a place of its own, so
    // that the jump's prediction has the handler just run to go by.
    static Entry::Handler chainOf(const Entry &e)
    {
        Entry::Handler h;
        std::memcpy(&h, &e.args[8], sizeof h);
        return h;
    }
    static void setChain(Entry &e, Entry::Handler h) { std::memcpy(&e.args[8], &h, sizeof h); }
    // The entry N places after e, for a link to jump on with: the step is made on the register
    // e came in, which the next link takes it in, and the jump reads the new entry's chain
    // through it (two instructions; the compiler otherwise steps a copy of it, loads the
    // handler from the old one and moves the copy back, four at every link). The empty asm
    // only keeps the compiler from seeing through the step; it emits nothing.
    template <unsigned N> [[gnu::always_inline]] static const Entry &stepped(const Entry &e)
    {
        const Entry *p = &e + N;
        asm("" : "+r"(p));
        return *p;
    }
    // Copy 1 to 3: the same link at a jump site of its own (ARMSpreadJumpSites), which the empty
    // asm keeps the compiler from folding into copy 0.
    template <Entry::Handler H, unsigned Copy = 0>
    [[gnu::flatten]] static void chained(Simulator &s, const Entry &e)
    {
        if constexpr (Copy != 0)
            asm("" : : "i"(Copy));
        H(s, e);
        const Entry &next = stepped<1>(e);
        return chainOf(next)(s, next);
    }
    // A link followed by Skip entries whose work it has done (ARMFoldImmediateRuns): the
    // chain goes on after them.
    template <Entry::Handler H, unsigned Skip>
    [[gnu::flatten]] static void chainedOver(Simulator &s, const Entry &e)
    {
        H(s, e);
        const Entry &next = stepped<1 + Skip>(e);
        return chainOf(next)(s, next);
    }
    // An entry under an IT folded into its block (ARMInstructionBlock::folded): the condition in
    // callback (a block's copy is never decoded again), and until the block is chained its
    // handler in args[8..9]; its chain link (chainedIf, chainedIfToTail) runs the handler
    // where the condition passes on the flags. The condition is 0..13.
    [[gnu::always_inline]] static bool conditionPasses(Simulator &s, const Entry &e)
    {
        return (Simulator::kConditionPasses[e.callback] >> (fileSlots(s)[16] >> 28)) & 1;
    }
    static void underCondition(Simulator &s, const Entry &e)
    {
        if (conditionPasses(s, e))
            chainOf(e)(s, e);
    }
    template <Entry::Handler H> [[gnu::flatten]] static void chainedIf(Simulator &s, const Entry &e)
    {
        if (conditionPasses(s, e))
            H(s, e);
        const Entry &next = stepped<1>(e);
        return chainOf(next)(s, next);
    }
    // A load or store under such a condition, by its form with a link of its own (Linked: goOn's
    // Link 1 or 2), which goes on where the condition passes; where it fails the chain goes on as
    // that link would. Neither path saves registers or calls.
    template <Entry::Handler Linked, int Link>
    [[gnu::flatten]] static void linkedIf(Simulator &s, const Entry &e)
    {
        if (conditionPasses(s, e))
            return Linked(s, e);
        return goOn<Link>(s, e);
    }
    template <Entry::Handler H>
    [[gnu::flatten]] static void chainedIfToTail(Simulator &s, const Entry &e)
    {
        if (conditionPasses(s, e))
            H(s, e);
        fileSlots(s)[15] = e.args[7];
        const Entry &tail = stepped<1>(e);
        return tail.handler(s, tail);
    }
    // The link before the tail: the pc after the block's last entry (args[7], which no block
    // handler reads) is set before the tail runs, as the block's runner sets it.
    template <Entry::Handler H>
    [[gnu::flatten]] static void chainedToTail(Simulator &s, const Entry &e)
    {
        H(s, e);
        fileSlots(s)[15] = e.args[7];
        const Entry &tail = stepped<1>(e);
        return tail.handler(s, tail);
    }

    // Thumb-2 data processing (op hw1[8:5]) on the operand and its shifter carry. Variant: for
    // AND, EOR, ADD and SUB the test form (S to r15, nothing written); for ORR and ORN the MOV
    // and MVN form (Rn r15).
    template <unsigned Op, bool S, bool Variant, class View>
    [[gnu::always_inline]] static void dataProcessing(View &v, const Entry &e,
                                                      unsigned operand, unsigned shifterCarry)
    {
        Ops::dataProcessing<Op>(v, S, Variant, e.args[1], e.args[0], operand, shifterCarry);
    }
    // Key: op << 4 | type << 2 | S << 1 | variant; args[3] the shift amount (imm5).
    template <unsigned Key> static void shiftedRegister(Simulator &s, const Entry &e)
    {
        ARMRegisterSlots v = view(s, e);
        unsigned c = v.carryFlag();
        const unsigned operand = Simulator::immediateShift(v.reg(e.args[2]), (Key >> 2) & 3, e.args[3], c);
        dataProcessing<(Key >> 4), ((Key >> 1) & 1) != 0, (Key & 1) != 0>(v, e, operand, c);
    }
    // The slots for a logical operation whose immediate gives no carry: it keeps the flag's,
    // writing N and Z only, and never reads it.
    struct SlotsKeepingCarry : ARMRegisterSlots {
        [[gnu::always_inline]] void writeNZC(unsigned r, unsigned) { writeNZ(r); }
    };
    // Key: op << 2 | S << 1 | variant; args[3] the expanded immediate, args[5] whether the
    // expansion gives the carry, args[6] that carry.
    template <unsigned Key> static void modifiedImmediate(Simulator &s, const Entry &e)
    {
        if constexpr ((Key >> 2) < 5 && ((Key >> 1) & 1) != 0) {
            if (!e.args[5]) {
                SlotsKeepingCarry k{view(s, e)};
                dataProcessing<(Key >> 2), true, (Key & 1) != 0>(k, e, e.args[3], 0);
                return;
            }
        }
        ARMRegisterSlots v = view(s, e);
        const unsigned c = e.args[5] ? e.args[6] : v.carryFlag();
        dataProcessing<(Key >> 2), ((Key >> 1) & 1) != 0, (Key & 1) != 0>(v, e, e.args[3], c);
    }
    // The logical operations with S (Key as modifiedImmediate's, op 0..4) of an immediate known
    // to give no carry when the block is made: N and Z written, the carry kept, without a look
    // at args[5].
    template <unsigned Key> static void modifiedKeepingCarry(Simulator &s, const Entry &e)
    {
        SlotsKeepingCarry k{view(s, e)};
        dataProcessing<(Key >> 2), true, (Key & 1) != 0>(k, e, e.args[3], 0);
    }

    // 16-bit MOVS, CMP, ADDS, SUBS with imm8 (args[3]); Key: op << 1 | flags.
    template <unsigned Key> static void immediate8(Simulator &s, const Entry &e)
    {
        ARMRegisterSlots v = view(s, e);
        Ops::moveCompareAddSubtract8(v, Key >> 1, e.args[0], e.args[3], (Key & 1) != 0);
    }
    // 16-bit LSL, LSR, ASR by imm5 (args[3]) of args[2] into args[0]; Key: type << 1 | flags.
    template <unsigned Key> static void shiftByImmediate(Simulator &s, const Entry &e)
    {
        ARMRegisterSlots v = view(s, e);
        Ops::shiftByImmediate(v, Key >> 1, e.args[3], e.args[2], e.args[0], (Key & 1) != 0);
    }
    // 16-bit ADDS/SUBS of a register (args[2]) or imm3 (args[3]) to args[1] into args[0];
    // Key: immediate << 2 | add << 1 | flags.
    template <unsigned Key> static void addSubtract(Simulator &s, const Entry &e)
    {
        ARMRegisterSlots v = view(s, e);
        const unsigned operand = (Key >> 2) ? e.args[3] : v.reg(e.args[2]);
        Ops::addSubtract(v, ((Key >> 1) & 1) != 0, e.args[1], operand, e.args[0], (Key & 1) != 0);
    }
    // 16-bit data processing of Rd (args[0]) and Rm (args[2]); Key: op << 1 | flags.
    template <unsigned Key> static void dataProcessingRegister(Simulator &s, const Entry &e)
    {
        ARMRegisterSlots v = view(s, e);
        Ops::dataProcessingRegister(v, Key >> 1, e.args[2], e.args[0], (Key & 1) != 0);
    }
    // 16-bit ADD, CMP, MOV of any registers but r15 (op Key): Rd args[0] (CMP: Rn args[1]),
    // Rm args[2]. A register that is both read and written has one slot in a block.
    template <unsigned Key> static void special(Simulator &s, const Entry &e)
    {
        ARMRegisterSlots v = view(s, e);
        Ops::specialDataProcessing(v, Key, e.args[2], Key == 1 ? e.args[1] : e.args[0]);
    }
    // SXTH, SXTB, UXTH, UXTB (16-bit, op Key) of args[2] into args[0].
    template <unsigned Key> static void extend(Simulator &s, const Entry &e)
    {
        ARMRegisterSlots v = view(s, e);
        Ops::extend(v, Key, e.args[2], e.args[0]);
    }

    // A load of Size (0 byte, 1 halfword, 2 word; Signed) into args[0], a store from it.
    // A load of Size (0 byte, 1 halfword, 2 word; Signed) into the slot t, a store from it
    // (Masked: cut to its size first, as the 16-bit forms hand it to the memory interface; the
    // 32-bit forms hand it whole): the callbacks' load and store bodies, through the memory
    // interface, on the slots.
    struct SlotsAndMemory {
        Simulator &s;
        unsigned *r;
        [[gnu::always_inline]] unsigned reg(unsigned n) const { return r[n]; }
        [[gnu::always_inline]] void setLoaded(unsigned n, unsigned value) { r[n] = value; }
        template <unsigned Size> [[gnu::always_inline]] unsigned peekUnit(unsigned address)
        {
            return s.template peekUnit<Size>(address);
        }
        template <unsigned Size>
        [[gnu::always_inline]] void pokeUnit(unsigned address, unsigned value)
        {
            s.template pokeUnit<Size>(address, value);
        }
    };
    template <unsigned Size, bool Signed>
    [[gnu::always_inline]] static void load(Simulator &s, unsigned *r, unsigned t, unsigned address)
    {
        SlotsAndMemory v{s, r};
        Ops::loadInto<Size, Signed>(v, t, address);
    }
    template <unsigned Size, bool Masked>
    [[gnu::always_inline]] static void store(Simulator &s, unsigned *r, unsigned t, unsigned address)
    {
        SlotsAndMemory v{s, r};
        Ops::storeFrom<Size, Masked>(v, t, address);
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
            r[t] = ARMSimBits::loaded<sz, ((Key >> 3) & 1) != 0 && sz < 2>(
                ARMSimulatorRAM::loadFrom<bytes>(page, address));
        } else {
            std::uint8_t *page = s.template directWritePage<bytes, Space>(address);
            if (!page) [[unlikely]]
                return false;
            ARMSimulatorRAM::storeTo<bytes>(page, address, r[t]);
        }
        return true;
    }
    // Where a handler with a link of its own (a memory handler after its access, a side exit
    // not taken) goes: Link 0 back to its caller, 1 on along a fast block's chain (as chained),
    // 2 to the tail (as chainedToTail). A handler with a link
    // of its own runs its common path with no call, so that it saves no registers; its out of
    // line full path goes on along the chain itself.
    template <int Link> [[gnu::always_inline]] static void goOn(Simulator &s, const Entry &e)
    {
        if constexpr (Link == 1) {
            const Entry &next = stepped<1>(e);
            return chainOf(next)(s, next);
        } else if constexpr (Link == 2) {
            fileSlots(s)[15] = e.args[7];
            const Entry &tail = stepped<1>(e);
            return tail.handler(s, tail);
        }
    }
    // Rt args[0], Rn args[1], the offset (signed, as its bits) args[3].
    template <unsigned Key, int Link = 0>
    [[gnu::noinline]] static void offsetFull(Simulator &s, const Entry &e)
    {
        s.beforeFullAccess(e);
        unsigned *r = fileSlots(s);
        transfer<Key>(s, r, e.args[0], r[e.args[1]] + e.args[3]);
        s.afterFullAccess(e);
        return goOn<Link>(s, e);
    }
    template <unsigned Key, bool Space, int Link = 0> static void offset(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        if (transferDirect<Key, Space>(s, r, e.args[0], r[e.args[1]] + e.args[3])) [[likely]]
            return goOn<Link>(s, e);
        return offsetFull<Key, Link>(s, e);
    }
    template <unsigned Key, int Link = 0>
    [[gnu::noinline]] static void postIndexedFull(Simulator &s, const Entry &e)
    {
        s.beforeFullAccess(e);
        unsigned *r = fileSlots(s);
        const unsigned base = r[e.args[1]];
        transfer<Key>(s, r, e.args[0], base);
        r[e.args[1]] = base + e.args[3];
        s.afterFullAccess(e);
        return goOn<Link>(s, e);
    }
    template <unsigned Key, bool Space, int Link = 0> static void postIndexed(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        const unsigned base = r[e.args[1]];
        if (transferDirect<Key, Space>(s, r, e.args[0], base)) [[likely]] {
            r[e.args[1]] = base + e.args[3];
            return goOn<Link>(s, e);
        }
        return postIndexedFull<Key, Link>(s, e);
    }
    template <unsigned Key, int Link = 0>
    [[gnu::noinline]] static void preIndexedFull(Simulator &s, const Entry &e)
    {
        s.beforeFullAccess(e);
        unsigned *r = fileSlots(s);
        const unsigned address = r[e.args[1]] + e.args[3];
        transfer<Key>(s, r, e.args[0], address);
        r[e.args[1]] = address;
        s.afterFullAccess(e);
        return goOn<Link>(s, e);
    }
    template <unsigned Key, bool Space, int Link = 0> static void preIndexed(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        const unsigned address = r[e.args[1]] + e.args[3];
        if (transferDirect<Key, Space>(s, r, e.args[0], address)) [[likely]] {
            r[e.args[1]] = address;
            return goOn<Link>(s, e);
        }
        return preIndexedFull<Key, Link>(s, e);
    }
    // Rm args[2] shifted left by args[3].
    template <unsigned Key, int Link = 0>
    [[gnu::noinline]] static void registerOffsetFull(Simulator &s, const Entry &e)
    {
        s.beforeFullAccess(e);
        unsigned *r = fileSlots(s);
        transfer<Key>(s, r, e.args[0], r[e.args[1]] + (r[e.args[2]] << e.args[3]));
        s.afterFullAccess(e);
        return goOn<Link>(s, e);
    }
    template <unsigned Key, bool Space, int Link = 0> static void registerOffset(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        if (transferDirect<Key, Space>(s, r, e.args[0], r[e.args[1]] + (r[e.args[2]] << e.args[3])))
            [[likely]]
            return goOn<Link>(s, e);
        return registerOffsetFull<Key, Link>(s, e);
    }
    // LDRD/STRD: Rt args[0], Rn args[1], Rt2 args[2], offset args[3]; Key: P << 2 | W << 1 | L.
    template <unsigned Key, int Link = 0>
    [[gnu::noinline]] static void pairFull(Simulator &s, const Entry &e)
    {
        s.beforeFullAccess(e);
        unsigned *r = fileSlots(s);
        constexpr bool P = Key >> 2, W = (Key >> 1) & 1, L = Key & 1;
        const unsigned base = r[e.args[1]];
        const unsigned moved = base + e.args[3];
        if (!P || W)
            r[e.args[1]] = moved;
        const unsigned address = P ? moved : base;
        SlotsAndMemory v{s, r};
        if (L) {
            Ops::loadInto<2, false>(v, e.args[0], address);
            Ops::loadInto<2, false>(v, e.args[2], address + 4);
        } else {
            Ops::storeFrom<2, false>(v, e.args[0], address);
            Ops::storeFrom<2, false>(v, e.args[2], address + 4);
        }
        s.afterFullAccess(e);
        return goOn<Link>(s, e);
    }
    // Both words in one directly reached page: one test, and neither access can fault.
    template <unsigned Key, bool Space, int Link = 0> static void pair(Simulator &s, const Entry &e)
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
                return goOn<Link>(s, e);
            }
        } else {
            std::uint8_t *page = s.template directWritePageOfWords<Space>(address, 8);
            if (page) [[likely]] {
                if (!P || W)
                    r[e.args[1]] = moved; // before the registers are read, as pairFull
                ARMSimulatorRAM::storeTo<4>(page, address, r[e.args[0]]);
                ARMSimulatorRAM::storeTo<4>(page, address + 4, r[e.args[2]]);
                return goOn<Link>(s, e);
            }
        }
        return pairFull<Key, Link>(s, e);
    }
    // A load from an address known when the block is made (the literal pool): Rt args[0], the
    // address args[3].
    template <unsigned Key, int Link = 0>
    [[gnu::noinline]] static void absoluteFull(Simulator &s, const Entry &e)
    {
        s.beforeFullAccess(e);
        transfer<Key>(s, fileSlots(s), e.args[0], e.args[3]);
        s.afterFullAccess(e);
        return goOn<Link>(s, e);
    }
    template <unsigned Key, bool Space, int Link = 0> static void absolute(Simulator &s, const Entry &e)
    {
        if (transferDirect<Key, Space>(s, fileSlots(s), e.args[0], e.args[3])) [[likely]]
            return goOn<Link>(s, e);
        return absoluteFull<Key, Link>(s, e);
    }
    // LDM/STM, PUSH/POP without the PC: the list args[0], the base's slot args[1] and number
    // args[2], the bytes transferred args[3], the slots of r13 and r14 args[4] and args[5] (r0
    // to r12 in their own slots), the base's slot to write back args[6]. Key: L | increment
    // after << 1 (else decrement before) | W << 2 | base in list << 3 | base written back
    // through setReg << 4 (Cortex-M r13, whose stack pointer slot follows it).
    template <unsigned Key, int Link = 0>
    [[gnu::noinline]] static void multipleFull(Simulator &s, const Entry &e)
    {
        s.beforeFullAccess(e);
        constexpr bool L = Key & 1, up = (Key >> 1) & 1, W = (Key >> 2) & 1;
        s.ARMLoadStoreMultipleInstruction(!up, up, false, W, L, e.args[2], e.args[0]);
        s.afterFullAccess(e);
        return goOn<Link>(s, e);
    }
    // All words in one directly reached page: one test, and no access can fault; the registers
    // change in the general order (the base written back first unless listed).
    template <unsigned Key, bool Space, int Link = 0> static void multiple(Simulator &s, const Entry &e)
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
            return multipleFull<Key, Link>(s, e);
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
        return goOn<Link>(s, e);
    }
    // MUL (Key 0) and MLA (1) without flags, and MLS (2): Rd args[0], Rm args[1], Rs args[2],
    // Ra args[3] (MLA, MLS).
    template <unsigned Key> static void multiply(Simulator &s, const Entry &e)
    {
        if constexpr (Key == 2) {
            unsigned *r = fileSlots(s);
            r[e.args[0]] = r[e.args[3]] - r[e.args[1]] * r[e.args[2]];
        } else {
            ARMRegisterSlots v = view(s, e);
            Ops::multiplyAccumulate(v, false, e.args[0], e.args[3], e.args[2], e.args[1], Key != 0);
        }
    }
    // UDIV (Key 0) and SDIV (1): Rd args[0], Rn args[1], Rm args[2]. By zero, the core's hook,
    // which may trap: the step state written first, as an access that leaves plain memory
    // writes it (beforeFullAccess), so that a trap's exception entry and the run's end see the
    // instruction as an announced entry's would; then the result 0 as the general handler
    // writes it.
    [[gnu::noinline]] static void divideByZero(Simulator &s, const Entry &e)
    {
        s.beforeFullAccess(e);
        s.divideByZero();
        fileSlots(s)[e.args[0]] = 0;
        s.afterFullAccess(e);
    }
    template <unsigned Key> static void divide(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        const unsigned m = r[e.args[2]];
        if (m == 0) [[unlikely]]
            return divideByZero(s, e);
        const unsigned n = r[e.args[1]];
        if constexpr (Key == 0)
            r[e.args[0]] = n / m;
        else
            r[e.args[0]] = n == 0x80000000u && m == 0xFFFFFFFFu ? n : unsigned(int(n) / int(m));
    }
    // A divide as a link of a fast block's chain (Link 1 along the chain, 2 to the tail): its
    // rare divisors, and the chain after them, out of line, so that the divide itself saves no
    // registers. The rare divisors are 0 and, for SDIV, -1 (where its one overflow lies,
    // 0x80000000 by -1), both told by one test.
    template <unsigned Key> [[gnu::always_inline]] static bool rareDivisor(unsigned m)
    {
        return Key == 0 ? m == 0 : m + 1 <= 1;
    }
    template <unsigned Key, int Link> [[gnu::noinline]] static void divideRarelyThenOn(Simulator &s, const Entry &e)
    {
        divide<Key>(s, e);
        return goOn<Link>(s, e);
    }
    template <unsigned Key, int Link> static void divideLinked(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        const unsigned m = r[e.args[2]];
        if (rareDivisor<Key>(m)) [[unlikely]]
            return divideRarelyThenOn<Key, Link>(s, e);
        const unsigned n = r[e.args[1]];
        if constexpr (Key == 0)
            r[e.args[0]] = n / m;
        else
            r[e.args[0]] = unsigned(int(n) / int(m));
        return goOn<Link>(s, e);
    }
    // UDIV (Key 0) or SDIV (1) and the MLS right after it that takes the remainder (the
    // dividend less the divisor times the quotient, the quotient in neither operand's register)
    // as one link of a fast block's chain (ARMChainEntries): the quotient and the remainder
    // from one division, then on after the MLS (Link 1 along the chain, 2 to the tail). By the
    // rare divisors (rareDivisor: 0, and SDIV's -1) the divide's own handler runs, which may
    // trap, and then the MLS's own link: the entries' handlers are the plain ones throughout.
    template <unsigned Key> [[gnu::noinline]] static void divideThenRemainder(Simulator &s, const Entry &e)
    {
        divide<Key>(s, e);
        const Entry &mls = (&e)[1];
        return chainOf(mls)(s, mls);
    }
    template <unsigned Key, int Link>
    [[gnu::flatten]] static void divideRemainder(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        const unsigned n = r[e.args[1]];
        const unsigned m = r[e.args[2]];
        const Entry &mls = (&e)[1];
        if (rareDivisor<Key>(m)) [[unlikely]]
            return divideThenRemainder<Key>(s, e);
        if constexpr (Key == 0) {
            r[e.args[0]] = n / m;
            r[mls.args[0]] = n % m;
        } else {
            r[e.args[0]] = unsigned(int(n) / int(m));
            r[mls.args[0]] = unsigned(int(n) % int(m));
        }
        return goOn<Link>(s, mls);
    }
    // UMULL and SMULL without flags: RdLo args[0], Rm args[1], Rs args[2], RdHi args[3].
    template <unsigned Signed> static void multiplyLong(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        const std::uint64_t v = ARMSimBits::longProduct<Signed != 0>(r[e.args[1]], r[e.args[2]]);
        r[e.args[0]] = unsigned(v);
        r[e.args[3]] = unsigned(v >> 32);
    }
    // The compiler's signed division by a constant as one link of a fast block's chain
    // (ARMChainEntries): SMULL lo, hi of the magic number and the dividend; MOV t, x, ASR #31 (the
    // dividend's sign, (&e)[1]); RSB q, t, hi, ASR #k with k 1..31 ((&e)[2]): the quotient. Each
    // runs on the slots as its own handler would, in order (whatever registers they share), with
    // no flag read or written; the chain goes on after the RSB (Link 1 along the chain, 2 to the
    // tail).
    template <int Link> [[gnu::flatten]] static void divideByConstant(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        multiplyLong<1>(s, e);
        const Entry &sign = (&e)[1];
        r[sign.args[0]] = unsigned(int(r[sign.args[2]]) >> 31);
        const Entry &quotient = (&e)[2];
        r[quotient.args[0]] = unsigned(int(r[quotient.args[2]]) >> (quotient.args[3] & 31)) - r[quotient.args[1]];
        return goOn<Link>(s, quotient);
    }
    // MOVW (Key 0) and MOVT (Key 1) of args[3] into args[0].
    template <unsigned Key> static void move16(Simulator &s, const Entry &e)
    {
        ARMRegisterSlots v = view(s, e);
        Ops::move16(v, Key != 0, e.args[0], e.args[3]);
    }
    // ADDW/SUBW and ADR: args[1] plus args[3] (Key 0), or args[3] itself (Key 1: from the PC).
    template <unsigned Key> static void addImmediate(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        r[e.args[0]] = Key ? e.args[3] : r[e.args[1]] + e.args[3];
    }
    // SBFX (Key 0) and UBFX (Key 1) of args[1] into args[0]: the field shifted to the top by
    // args[3] (32 - lsb - width), then down by args[5] (32 - width), with its sign or zeros.
    template <unsigned Key> static void bitFieldExtract(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        const unsigned top = r[e.args[1]] << e.args[3];
        r[e.args[0]] = Key ? top >> e.args[5] : unsigned(int(top) >> e.args[5]);
    }
    // A mask from a bit field and a register operation on it, the compiler's select by a bit (a
    // bitwise CRC's step: the polynomial where the low bit is set), as one link of a fast block's
    // chain (ARMChainEntries) that keeps the mask in hand: SBFX (Key 0) or UBFX (1) into the
    // mask's register, the AND with an immediate of it right after (a run folded into one,
    // ARMFoldImmediateRuns), then, args[2] entries on from e (past the run's emptied entries),
    // an operation of the shifted-register form without flags whose first operand is the mask
    // (Op as shiftedRegister's Key: AND, ORR, EOR, ADD, SUB by LSL, LSR, ASR); the chain goes on
    // after it (Link 1 along the chain, 2 to the tail). None reads or writes a flag.
    template <unsigned Key, unsigned Op, int Link>
    [[gnu::flatten]] static void maskThenOperate(Simulator &s, const Entry &e)
    {
        static_assert((Op & 3) == 0 && ((Op >> 2) & 3) != 3);
        unsigned *r = fileSlots(s);
        const unsigned top = r[e.args[1]] << e.args[3];
        const unsigned field = Key ? top >> e.args[5] : unsigned(int(top) >> e.args[5]);
        const unsigned mask = field & (&e)[1].args[3];
        r[e.args[0]] = mask;
        const Entry &operation = (&e)[e.args[2]];
        unsigned carry = 0; // no flag is read or written: the shift's carry goes nowhere
        const unsigned operand =
            Simulator::immediateShift(r[operation.args[2]], (Op >> 2) & 3, operation.args[3], carry);
        unsigned result;
        switch (Op >> 4) {
        case 0: result = mask & operand; break;
        case 2: result = mask | operand; break;
        case 4: result = mask ^ operand; break;
        case 8: result = mask + operand; break;
        default: static_assert((Op >> 4) == 0 || (Op >> 4) == 2 || (Op >> 4) == 4 || (Op >> 4) == 8
                               || (Op >> 4) == 13);
            result = mask - operand;
            break;
        }
        r[operation.args[0]] = result;
        return goOn<Link>(s, operation);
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
        ARMRegisterSlots v = view(s, e);
        Ops::extendAdd(v, Op(Key >> 1), (Key & 1) != 0, e.args[1], e.args[0], e.args[3], e.args[2]);
    }
    // Branches to args[3] (the target), Key the condition (14 always).
    template <unsigned Key> static void branch(Simulator &s, const Entry &e)
    {
        if (Key == 14 || s.passes(Key))
            s.setReg(15, e.args[3]);
    }
    // BX (Key 0) and BLX (1) on an M-profile core, of Rm (its slot args[1]) to a plain Thumb
    // address: the pc at it, BLX's return address (args[3]) in LR (slot args[0]). An exception
    // return value, or an address with bit 0 clear, takes the general body (Rm args[2]) with
    // the step state written first (beforeFullAccess): a return is pended for the step's end,
    // which the fast chain leaves for (a tail without a target of its own never links on by
    // itself).
    template <unsigned Key> [[gnu::noinline]] static void branchExchangeFull(Simulator &s, const Entry &e)
    {
        s.beforeFullAccess(e);
        s.ThumbBranchExchangeInstructionSet(Key != 0, e.args[2]);
        s.afterFullAccess(e);
    }
    template <unsigned Key> static void branchExchange(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        const unsigned target = r[e.args[1]];
        if (!(target & 1) || (target & 0xFFFFFFF0u) == 0xFFFFFFF0u) [[unlikely]]
            return branchExchangeFull<Key>(s, e);
        if constexpr (Key != 0)
            r[e.args[0]] = e.args[3];
        r[15] = target & ~1u;
    }
    // CBZ (Key 0) and CBNZ (Key 1) of args[1] to args[3].
    template <unsigned Key> static void compareZeroBranch(Simulator &s, const Entry &e)
    {
        if ((fileSlots(s)[e.args[1]] == 0) != (Key != 0))
            s.setReg(15, e.args[3]);
    }
    // The tail of a fast block that branches (ARMLinkChain): Tail, then, where the block
    // under way last led into a block that starts at the pc now (of its two links, the one
    // for a pc after its last entry or the other), was made in the same code
    // generation, is still fast with a chain, fits the chain's budget (m_chainLeft) and holds
    // the owner's test serial where there is one, that block's chain, with no return to the
    // runner between them. Each whole run is recorded in the trail (m_chainTrail, m_chainRuns)
    // for the runner to count and trace, in order; a full trail returns to the runner. Nothing
    // in a fast block can pend an exception, stop the core or change code without ending the
    // block (afterFullAccess), so the runner's tests between blocks hold here too.
    // The flags a compare's tail owed to b, a block that leaves them alone (flagsPass), are still
    // owed at its tail: passed on to the block it leads into (passOwed), or written where the
    // chain ends there.
    template <Entry::Handler Tail> [[gnu::flatten]] static void linkTail(Simulator &s, const Entry &e)
    {
        Tail(s, e);
        ARMInstructionBlock &b = *s.m_block;
        const unsigned pc = fileSlots(s)[15] & ~1u;
        ARMInstructionBlock *const owed = b.flagsPass ? s.m_flagsOwedTo : nullptr;
        if (pc == b.address) {
            if (b.length > s.m_chainLeft) [[unlikely]]
                return payOwed(s, owed);
            return turnAgain(s, b, owed);
        }
        ARMInstructionBlock *const n = linkedAt(s, b, pc);
        if (!n) [[unlikely]]
            return payOwed(s, owed);
        return leadOn(s, *n, owed ? passOwed(s, *n) : nullptr);
    }
    // The flags owed (m_owedA - m_owedB under m_owedMask) written, where owed is not null.
    [[gnu::always_inline]] static void payOwed(Simulator &s, ARMInstructionBlock *owed)
    {
        if (owed) {
            ARMRegisterSlots v{s.m_slots, s.m_owedMask};
            Ops::flagsAfterSub(v, s.m_owedA, s.m_owedB, s.m_owedA - s.m_owedB);
            s.m_flagsOwedTo = nullptr;
        }
    }
    // The flags owed, for the block n a tail leads into: as owe gives them (owed to n, or
    // written, or dropped where nothing in n sees them).
    [[gnu::always_inline]] static ARMInstructionBlock *passOwed(Simulator &s, ARMInstructionBlock &n)
    {
        if (n.flagsAt == ARMInstructionBlock::kMaxLength && !n.flagsPass) {
            payOwed(s, &n);
            return nullptr;
        }
        return n.flagsUnseen ? nullptr : &n;
    }
    // The block that the tail of b, the block under way, leads into by itself at pc, another
    // block's start (linkTail), or null.
    [[gnu::always_inline]] static ARMInstructionBlock *linkedAt(Simulator &s, ARMInstructionBlock &b,
                                                                unsigned pc)
    {
        return linkedAt(s, b, pc, pc == b.fallThrough ? b.linkedFall : b.linked);
    }
    // linkedAt through the one of b's links (linked, linkedFall) to look at and keep.
    [[gnu::always_inline]] static ARMInstructionBlock *linkedAt(Simulator &s, ARMInstructionBlock &b,
                                                                unsigned pc,
                                                                ARMInstructionBlock *&link)
    {
        ARMInstructionBlock *n = link;
        if (!n || n->address != pc) [[unlikely]] {
            // The block the runner would find at pc, made in b's generation (the memory's:
            // nothing in the chain changed code without ending it), linked from now on.
            if (!s.m_chainBlocks)
                return nullptr;
            n = s.m_chainBlocks->find(pc, 0, b.generation);
            if (!n || n == &b)
                return nullptr;
            link = n;
        }
        // Made in b's generation, fast and chained whole (linkGeneration), within the budget.
        if (n->linkGeneration != b.generation || n->length > s.m_chainLeft
            || (s.m_chainSerial != 0 && n->through != s.m_chainSerial)
            || s.m_chainAt + 1 == Simulator::kChainTrail) [[unlikely]]
            return nullptr;
        return n;
    }
    // A loop's block again (only the budget can stop it: it is what it was when its turn
    // began, as it runs its tail only where nothing ended it): the whole run recorded, its chain
    // from the first entry, with the block owed the flags where the tail left them out (b),
    // else null.
    [[gnu::always_inline]] static void turnAgain(Simulator &s, ARMInstructionBlock &b,
                                                 ARMInstructionBlock *owed)
    {
        s.m_flagsOwedTo = owed;
        ++s.m_chainRuns[s.m_chainAt];
        s.m_chainLeft -= b.length;
        const Entry &head = b.entries[0];
        return chainOf(head)(s, head);
    }
    // The whole run of the block under way recorded, n's chain from its first entry (n from
    // linkedAt), with the block owed the flags where the tail left them out (n), else null.
    [[gnu::always_inline]] static void leadOn(Simulator &s, ARMInstructionBlock &n,
                                              ARMInstructionBlock *owed)
    {
        s.m_flagsOwedTo = owed;
        unsigned at = s.m_chainAt;
        ++s.m_chainRuns[at];
        s.m_chainTrail[++at] = &n;
        s.m_chainRuns[at] = 0;
        s.m_chainAt = at;
        s.m_block = &n;
        s.m_chainLeft -= n.length;
        const Entry &head = n.entries[0];
        return chainOf(head)(s, head);
    }
    // The operands of a compare or subtraction fused with its branch (Source): 0 CMP and 1 SUBS
    // of args[0] and imm8 (args[3]), 2 CMP.W and 3 SUBS.W of args[1] and the immediate
    // (args[3]), 4 the 16-bit CMP of args[0] and args[2], 5 CMP of any registers (args[1],
    // args[2]), 6 the 16-bit CMP of args[0] with zero (CMP Rn, #0: C always set, V clear).
    // SUBS and SUBS.W write the difference to args[0].
    template <unsigned Source>
    [[gnu::always_inline]] static void compared(const unsigned *r, const Entry &e, unsigned &a,
                                                unsigned &b)
    {
        if constexpr (Source <= 1) {
            a = r[e.args[0]];
            b = e.args[3];
        } else if constexpr (Source <= 3) {
            a = r[e.args[1]];
            b = e.args[3];
        } else if constexpr (Source == 4) {
            a = r[e.args[0]];
            b = r[e.args[2]];
        } else if constexpr (Source == 6) {
            a = r[e.args[0]];
            b = 0;
        } else {
            a = r[e.args[1]];
            b = r[e.args[2]];
        }
    }
    static constexpr bool writesDifference(unsigned source) { return source == 1 || source == 3; }
    // Whether condition Cond (0..14, 14 always) passes on the flags of a - b (difference d):
    // from the operands themselves, without the flags.
    template <unsigned Cond>
    [[gnu::always_inline]] static bool passesAfterSubtract(unsigned a, unsigned b, unsigned d)
    {
        static_assert(Cond <= 14);
        const bool v = (((a ^ b) & (a ^ d)) >> 31) != 0;
        switch (Cond) {
        case 0: return d == 0;                  // EQ: Z
        case 1: return d != 0;                  // NE
        case 2: return a >= b;                  // CS: C, no borrow
        case 3: return a < b;                   // CC
        case 4: return std::int32_t(d) < 0;     // MI: N
        case 5: return std::int32_t(d) >= 0;    // PL
        case 6: return v;                       // VS
        case 7: return !v;                      // VC
        case 8: return a > b;                   // HI: C and not Z
        case 9: return a <= b;                  // LS
        case 10: return std::int32_t(a) >= std::int32_t(b); // GE: N == V
        case 11: return std::int32_t(a) < std::int32_t(b);  // LT
        case 12: return std::int32_t(a) > std::int32_t(b);  // GT: not Z and N == V
        case 13: return std::int32_t(a) <= std::int32_t(b); // LE
        default: return true;
        }
    }
    // A compare or subtraction (its operands by Source) fused with its branch of condition
    // Cond, as the tail of a fast block that leads into the next by itself: linkTail of the
    // fused handler (thenBranch), with the branch taken from the operands, and the flags (the
    // operation's own body's, flagsAfterSub) written only where something may read them: not
    // where the chain goes on into a block that writes them all before it reads any
    // (flagsAt), with register operations and loads and stores on a block's handler before.
    // Nothing can leave the chain or look at the flags between but such an access that leaves
    // plain memory, which writes the flags owed first (m_flagsOwedTo).
    template <unsigned Source, unsigned Cond>
    [[gnu::flatten]] static void linkCompare(Simulator &s, const Entry &e)
    {
        unsigned *const r = fileSlots(s);
        unsigned a, b;
        compared<Source>(r, e, a, b);
        const unsigned d = a - b;
        const Entry &branch = (&e)[1];
        const bool taken = passesAfterSubtract<Cond>(a, b, d);
        const unsigned pc = taken ? branch.args[3] : branch.args[6];
        ARMRegisterSlots v = view(s, e);
        if constexpr (writesDifference(Source))
            v.setReg(e.args[0], d);
        r[15] = pc;
        ARMInstructionBlock &block = *s.m_block;
        if ((pc & ~1u) == block.address) {
            if (block.length > s.m_chainLeft) [[unlikely]]
                return Ops::flagsAfterSub(v, a, b, d);
            return turnAgain(s, block, owe(s, block, v, a, b, d));
        }
        // The link for the way the branch went (either holds only the block at its pc).
        ARMInstructionBlock *const n =
            linkedAt(s, block, pc & ~1u, taken ? block.linked : block.linkedFall);
        if (!n) [[unlikely]]
            return Ops::flagsAfterSub(v, a, b, d);
        return leadOn(s, *n, owe(s, *n, v, a, b, d));
    }
    // linkCompare for the tail of a block that loops to its own start by itself (its branch's
    // target): where the branch is taken the block turns again with no look at the pc or at the
    // block it leads into, the flags owed to the block where Owes (it writes them all before it
    // reads any: flagsAt) where Owes is 1, neither written nor owed where it is 2 (nothing can
    // see them before that: flagsUnseen), else written; where it is not, as linkCompare.
    template <unsigned Source, unsigned Cond, unsigned Owes>
    [[gnu::flatten]] static void loopCompare(Simulator &s, const Entry &e)
    {
        unsigned *const r = fileSlots(s);
        unsigned a, b;
        compared<Source>(r, e, a, b);
        const unsigned d = a - b;
        if (!passesAfterSubtract<Cond>(a, b, d)) [[unlikely]]
            return linkCompare<Source, Cond>(s, e);
        ARMRegisterSlots v = view(s, e);
        if constexpr (writesDifference(Source))
            v.setReg(e.args[0], d);
        ARMInstructionBlock &block = *s.m_block;
        if (block.length > s.m_chainLeft) [[unlikely]] {
            r[15] = (&e)[1].args[3];
            return Ops::flagsAfterSub(v, a, b, d);
        }
        if constexpr (Owes == 2) {
            return turnAgain(s, block, nullptr); // nothing sees them before they are written
        } else if constexpr (Owes == 1) {
            s.m_owedA = a;
            s.m_owedB = b;
            s.m_owedMask = v.psrMask;
            return turnAgain(s, block, &block);
        } else {
            Ops::flagsAfterSub(v, a, b, d);
            return turnAgain(s, block, nullptr);
        }
    }
    // The turns of a one-block store loop inside its link, while the compare of the stepped
    // register (reg, by step) with the limit lets it go on, the budget allows a whole turn and
    // the store (of value, at address(i, next)) goes straight to plain memory. The turns made
    // leave the register, the budget and the runs as the chain would, with the last turn's
    // compare owed (mask) as its tail owes it where it turns again.
    template <unsigned Key, bool Space, unsigned Cond, typename Address>
    [[gnu::always_inline]] static void turnStores(Simulator &s, unsigned *const r, ARMInstructionBlock &block,
                                                  unsigned value, unsigned reg, unsigned step, unsigned limit,
                                                  unsigned mask, Address address)
    {
        unsigned i = r[reg], left = s.m_chainLeft, turns = 0;
        for (;;) {
            const unsigned next = i + step;
            if (!passesAfterSubtract<Cond>(next, limit, next - limit) || block.length > left)
                break;
            if (!transferDirect<Key, Space>(s, r, value, address(i, next)))
                break;
            i = next;
            left -= block.length;
            ++turns;
        }
        if (turns == 0)
            return;
        r[reg] = i;
        s.m_chainLeft = left;
        s.m_chainRuns[s.m_chainAt] += turns;
        s.m_owedA = i;
        s.m_owedB = limit;
        s.m_owedMask = mask;
        s.m_flagsOwedTo = &block;
    }
    // A loop of one block that stores through an index and steps it, the whole loop in one link
    // while its branch back is taken: a store (registerOffset's Key) of args[0] at base args[1]
    // plus the index args[2] shifted by args[3]; ADD of a step register to the index ((&e)[1],
    // special<0>); and the tail, a compare of the index with a limit (an immediate, its args[3],
    // or, RegisterLimit, a register, its args[2]) fused with the branch back to the block's
    // start under Cond, which owes its flags to the block as it turns again (loopCompare's Owes
    // 1: the compare writes them all, after the store). Each turn whose branch is taken, that fits the
    // budget and whose store reaches plain memory inline is run here with the index in hand, and
    // counted as loopCompare's turnAgain counts it; the first turn that would not is the
    // entries' own chain's, from its store, with the registers, the flags of the last turn's
    // compare, the budget and the runs as that chain leaves them after the turns before it.
    // The base, the value, the step and the limit are none of them the index (nothing in the
    // block writes them).
    template <unsigned Key, bool Space, bool RegisterLimit, unsigned Cond>
    [[gnu::flatten]] static void storeLoop(Simulator &s, const Entry &e)
    {
        unsigned *const r = fileSlots(s);
        const Entry &add = (&e)[1], &tail = (&e)[2];
        ARMInstructionBlock &block = *s.m_block;
        const unsigned base = r[e.args[1]], shift = e.args[3];
        const unsigned limit = RegisterLimit ? r[tail.args[2]] : tail.args[3];
        turnStores<Key, Space, Cond>(s, r, block, e.args[0], e.args[2], r[add.args[2]], limit, tail.args[4],
                                     [base, shift](unsigned i, unsigned) { return base + (i << shift); });
        return registerOffset<Key, Space, 1>(s, e);
    }
    // A loop of one block that stores through a base it steps (STR, STRH, STRB with write-back,
    // Pre-indexed or post-indexed: Key as theirs, the value args[0], the base args[1], the step
    // args[3]; a memset's loop) and compares the base with a limit (as storeLoop's tail, the
    // entry after it), the whole loop in one link while its branch back is taken, as storeLoop:
    // the first turn that would not go on is the entry's own (its link to the tail).
    template <unsigned Key, bool Space, bool Pre, bool RegisterLimit, unsigned Cond>
    [[gnu::flatten]] static void steppedStoreLoop(Simulator &s, const Entry &e)
    {
        unsigned *const r = fileSlots(s);
        const Entry &tail = (&e)[1];
        ARMInstructionBlock &block = *s.m_block;
        const unsigned limit = RegisterLimit ? r[tail.args[2]] : tail.args[3];
        turnStores<Key, Space, Cond>(s, r, block, e.args[0], e.args[1], e.args[3], limit, tail.args[4],
                                     [](unsigned i, unsigned next) { return Pre ? next : i; });
        if constexpr (Pre)
            return preIndexed<Key, Space, 2>(s, e);
        else
            return postIndexed<Key, Space, 2>(s, e);
    }
    // Whether condition (0..13) passes on the flags of a - b (difference d), for a condition
    // known only when the block is made: the flags as their bits (N, Z, C, V), without a branch.
    [[gnu::always_inline]] static bool passesAfterSubtractAt(unsigned condition, unsigned a, unsigned b,
                                                             unsigned d)
    {
        const unsigned nzcv = (d >> 31) << 3 | unsigned(d == 0) << 2 | unsigned(a >= b) << 1
                              | (((a ^ b) & (a ^ d)) >> 31);
        return (Simulator::kConditionPasses[condition] >> nzcv) & 1;
    }
    // passesAfterSubtract of Cond where it is 0..13, else passesAfterSubtractAt of condition.
    template <unsigned Cond>
    [[gnu::always_inline]] static bool passesAfterSubtractOr(unsigned condition, unsigned a, unsigned b,
                                                             unsigned d)
    {
        if constexpr (Cond < 14)
            return passesAfterSubtract<Cond>(a, b, d);
        else
            return passesAfterSubtractAt(condition, a, b, d);
    }
    // A loop of one block that is a bit field's mask and the operation on it (maskThenOperate's
    // link, Key and Op as its own, the operation right before the tail) and a count stepped down
    // by the tail (SUBS of the counter and an immediate, its args[0] and args[3], fused with the
    // branch back under the condition in the branch's args[5], loopCompare's Owes 2: nothing sees
    // the flags before the block writes them again), where the field's source, the operation's
    // second operand and its result are one register, the mask another and the counter a third:
    // a bitwise CRC's bit loop. Its turns are run here with the value and the count in hand,
    // each counted as turnAgain counts it, while the branch back is taken and the budget allows
    // another; the last turn's mask and operation too, whose tail then runs as the chain runs it
    // (it leaves the loop or the chain) with the registers, the budget and the runs as the
    // chain leaves them after the turns before it. Cond: the condition where it is known (the
    // common one), else 14.
    template <unsigned Key, unsigned Op, unsigned Cond>
    [[gnu::flatten]] static void maskLoop(Simulator &s, const Entry &e)
    {
        unsigned *const r = fileSlots(s);
        const Entry &operation = (&e)[e.args[2]];
        const Entry &tail = (&e)[1 + e.args[2]];
        ARMInstructionBlock &block = *s.m_block;
        const unsigned condition = (&tail)[1].args[5], step = tail.args[3], length = block.length;
        const unsigned up = e.args[3], down = e.args[5], bits = (&e)[1].args[3], amount = operation.args[3];
        unsigned x = r[e.args[1]], count = r[tail.args[0]], left = s.m_chainLeft, turns = 0, mask;
        for (;;) {
            const unsigned top = x << up;
            mask = (Key ? top >> down : unsigned(int(top) >> down)) & bits;
            unsigned carry = 0;
            const unsigned operand = Simulator::immediateShift(x, (Op >> 2) & 3, amount, carry);
            switch (Op >> 4) {
            case 0: x = mask & operand; break;
            case 2: x = mask | operand; break;
            case 4: x = mask ^ operand; break;
            case 8: x = mask + operand; break;
            default: x = mask - operand; break;
            }
            const unsigned next = count - step;
            if (!passesAfterSubtractOr<Cond>(condition, count, step, next) || length > left)
                break;
            count = next;
            left -= length;
            ++turns;
        }
        r[e.args[1]] = x;
        r[e.args[0]] = mask;
        if (turns != 0) {
            r[tail.args[0]] = count;
            s.m_chainLeft = left;
            s.m_chainRuns[s.m_chainAt] += turns;
            s.m_flagsOwedTo = nullptr;
        }
        return goOn<2>(s, operation);
    }
    // A loop of one block that scans memory for a value (a sieve's scan for the next number not
    // struck out), with its exit out of the block: ADD of an immediate to an index (args[3]); a
    // compare of the index with an immediate fused with a side exit ((&e)[1], (&e)[2], whose
    // condition is kept in its args[5]); MOV of a pointer into another register ((&e)[3]); ADD of
    // an immediate to that copy into the pointer ((&e)[4]); a load (offset's Key) of a value
    // through the copy ((&e)[5]); and the tail, a compare of the value with an immediate fused
    // with the branch back under the condition in its branch's args[5] (loopCompare's Owes 2).
    // The index, the copy, the pointer and the value are four registers. Its turns are run here
    // with the registers in hand, each counted as turnAgain counts it, while the exit is not
    // taken, the load reaches plain memory inline, the branch back is taken and the budget allows
    // another turn. A turn whose exit is taken or whose load does not reach plain memory inline
    // is the entries' own chain's, from the index's ADD; in the last turn otherwise, the tail
    // runs as the chain runs it (it leaves the loop or the chain). Either way with the
    // registers, the budget and the runs as the chain leaves them after the turns before it; the
    // flags the ADD into the pointer may write are written again before anything can see them.
    // ExitCond and Cond: the exit's and the tail's conditions where they are known (the common
    // pair), else 14.
    template <unsigned Key, bool Space, unsigned ExitCond, unsigned Cond>
    [[gnu::flatten]] static void scanLoop(Simulator &s, const Entry &e)
    {
        constexpr unsigned sz = ((Key >> 1) & 3) > 2 ? 2 : (Key >> 1) & 3;
        constexpr bool Signed = ((Key >> 3) & 1) != 0 && sz < 2;
        unsigned *const r = fileSlots(s);
        const Entry &compare = (&e)[1], &copy = (&e)[3], &add = (&e)[4], &load = (&e)[5], &tail = (&e)[6];
        ARMInstructionBlock &block = *s.m_block;
        const unsigned exitCondition = (&e)[2].args[5], condition = (&tail)[1].args[5];
        const unsigned step = e.args[3], limit = compare.args[3], advance = add.args[3], offset = load.args[3];
        const unsigned sought = tail.args[3], length = block.length;
        unsigned index = r[e.args[0]], pointer = r[add.args[0]], left = s.m_chainLeft, turns = 0;
        const auto writeBack = [&](unsigned copied, unsigned value) {
            r[e.args[0]] = index;
            r[copy.args[0]] = copied;
            r[add.args[0]] = pointer;
            r[load.args[0]] = value;
            if (turns != 0) {
                s.m_chainLeft = left;
                s.m_chainRuns[s.m_chainAt] += turns;
                s.m_flagsOwedTo = nullptr;
            }
        };
        for (unsigned copied = r[copy.args[0]], value = r[load.args[0]];;) {
            const unsigned nextIndex = index + step;
            const unsigned address = pointer + offset;
            const std::uint8_t *page = s.template directReadPage<(1u << sz), Space>(address);
            if (passesAfterSubtractOr<ExitCond>(exitCondition, nextIndex, limit, nextIndex - limit) || !page)
                [[unlikely]] {
                writeBack(copied, value);
                return chained<&immediate8<4>>(s, e);
            }
            index = nextIndex;
            copied = pointer;
            pointer += advance;
            value = ARMSimBits::loaded<sz, Signed>(ARMSimulatorRAM::loadFrom<(1u << sz)>(page, address));
            if (!passesAfterSubtractOr<Cond>(condition, value, sought, value - sought) || length > left) {
                writeBack(copied, value);
                return goOn<2>(s, load);
            }
            left -= length;
            ++turns;
        }
    }
    // A loop of one block that moves words up while they are above a key (an insertion sort's
    // inner loop), with two exits out of the block: SUBS of an immediate from a position into
    // the next one (addSubtract's key 5); a word load (offset's) of a value through a pointer
    // at an offset; a compare of the key with the value (Source 4 or 5, as for linkCompare)
    // fused with the first side exit ((&e)[2], (&e)[3], whose condition is kept in its args[5]);
    // a word store of the value through the pointer, post-indexed by a step ((&e)[4]); a compare
    // of the next position with an immediate fused with the second side exit ((&e)[5], (&e)[6],
    // its condition kept likewise); and the tail, MOV of the next position into the position
    // fused with the branch back ((&e)[7]). The position, the next one, the pointer, the value
    // and the key are five registers. Its turns are run here with the registers in hand, each
    // counted as the tail's link counts it, while neither exit is taken, the load and the store
    // reach plain memory inline and the budget allows the turn after. A turn that would not is
    // the entries' own chain's, from the SUBS, with the registers, the budget and the runs as
    // the chain leaves them after the turns before it. The flags are not written: the chain's
    // SUBS, run straight after the turns here with no look, fault or stop between, writes all
    // four before anything can read them (the block's first entry is always outside IT, so its
    // 16-bit SUB always sets them, and the flags owed to the block or at its first compare are
    // left as the turns found them: the SUBS comes before any access that would write them, and
    // the compare sets its own again before the store's). ExitCond and LeaveCond: the exits'
    // conditions where they are known (the common pair: CS, EQ), else 14.
    template <bool Space, unsigned Source, unsigned ExitCond, unsigned LeaveCond>
    [[gnu::flatten]] static void insertLoop(Simulator &s, const Entry &e)
    {
        unsigned *const r = fileSlots(s);
        const Entry &load = (&e)[1], &compare = (&e)[2], &store = (&e)[4], &test = (&e)[5], &tail = (&e)[7];
        ARMInstructionBlock &block = *s.m_block;
        const unsigned exitCondition = (&e)[3].args[5], leaveCondition = (&e)[6].args[5];
        const unsigned decrement = e.args[3], offset = load.args[3], step = store.args[3], bound = test.args[3];
        const unsigned key = r[Source == 4 ? compare.args[0] : compare.args[1]], length = block.length;
        unsigned position = r[tail.args[0]], next = r[e.args[0]], pointer = r[load.args[1]],
                 value = r[load.args[0]], left = s.m_chainLeft, turns = 0;
        for (;;) {
            const unsigned nextPosition = position - decrement;
            const unsigned from = pointer + offset;
            const std::uint8_t *in = s.template directReadPage<4, Space>(from);
            std::uint8_t *out = s.template directWritePage<4, Space>(pointer);
            if (!in || !out || length > left) [[unlikely]]
                break;
            const unsigned loaded = ARMSimulatorRAM::loadFrom<4>(in, from);
            if (passesAfterSubtractOr<ExitCond>(exitCondition, key, loaded, key - loaded)
                || passesAfterSubtractOr<LeaveCond>(leaveCondition, nextPosition, bound, nextPosition - bound))
                break;
            ARMSimulatorRAM::storeTo<4>(out, pointer, loaded);
            next = position = nextPosition;
            value = loaded;
            pointer += step;
            left -= length;
            ++turns;
        }
        if (turns != 0) {
            r[tail.args[0]] = position;
            r[e.args[0]] = next;
            r[load.args[1]] = pointer;
            r[load.args[0]] = value;
            s.m_chainLeft = left;
            s.m_chainRuns[s.m_chainAt] += turns;
        }
        return chained<&addSubtract<5>>(s, e);
    }
    // The flags of a - b (difference d) for the block n a compare's tail leads into: owed to n
    // (recorded, and n returned) where it writes them all before it reads any or leaves them
    // alone to its tail (flagsPass, which passes them on), else written (and null returned).
    [[gnu::always_inline]] static ARMInstructionBlock *owe(Simulator &s, ARMInstructionBlock &n,
                                                           ARMRegisterSlots &v, unsigned a,
                                                           unsigned b, unsigned d)
    {
        if (n.flagsAt == ARMInstructionBlock::kMaxLength && !n.flagsPass) {
            Ops::flagsAfterSub(v, a, b, d);
            return nullptr;
        }
        if (n.flagsUnseen)
            return nullptr; // nothing in n sees them before it writes them all
        s.m_owedA = a;
        s.m_owedB = b;
        s.m_owedMask = v.psrMask;
        return &n;
    }
    // The chain of a fast block that is its tail alone (ARMLinkChain): the pc set after the
    // block's last entry (args[7], which no tail's handler reads), then the tail.
    template <Entry::Handler Tail> static void tailAlone(Simulator &s, const Entry &e)
    {
        fileSlots(s)[15] = e.args[7];
        return Tail(s, e);
    }
    // Whether condition (0..14, 14 always) passes, by the flags NZCV as bit index.
    static constexpr auto kPassesOrAlways = [] {
        std::array<std::uint16_t, 15> table{};
        for (unsigned c = 0; c < 14; ++c)
            table[c] = Simulator::kConditionPasses[c];
        table[14] = 0xFFFF;
        return table;
    }();
    // A conditional branch inside a fast block (a side exit: ARMInstructionBlock::exits), Key
    // its condition (0..13), as a link of the block's chain: where it passes, the pc at its
    // target (args[3]) and the chain left, the entry recorded (m_sideExit) for the runner to
    // count the block's run up to it and go on from the target; else the chain goes on with
    // the entry after it (goOn: Link 2 for the tail, the pc after the block's last entry set
    // first). The flags it reads are the status register's: no tail before it can owe them,
    // as it reads them before any entry of the block writes them all (ARMFlagsWrittenAt).
    template <unsigned Key> [[gnu::always_inline]] static bool exitPasses(const unsigned *r, const Entry &e)
    {
        if constexpr (Key < 14)
            return (Simulator::kConditionPasses[Key] >> (r[16] >> 28)) & 1;
        else // CBZ (14) and CBNZ (15) of args[1]
            return (r[e.args[1]] == 0) != (Key == 15);
    }
    template <unsigned Key, int Link> [[gnu::flatten]] static void sideExit(Simulator &s, const Entry &e)
    {
        unsigned *const r = fileSlots(s);
        if (exitPasses<Key>(r, e)) [[unlikely]] {
            r[15] = e.args[3];
            s.m_sideExit = &e;
            return;
        }
        return goOn<Link>(s, e);
    }
    // A compare or subtraction (its operands by Source, as for linkCompare) and the side exit
    // after it ((&e)[1], condition Cond) as one link of a fast block's chain: the exit taken
    // from the operands, the flags written where it is taken and, where it is not, as Flags
    // says: 1 written; 0 not (a later register operation writes them all before anything reads
    // them, with only register operations between); 2 owed (m_flagsOwedAt: the same, with
    // loads and stores too between, the first of them before any operation that writes a flag:
    // one whose access leaves plain memory writes them first). The chain goes on after the
    // exit's entry (ToTail: the tail, the pc after the block's last entry, the exit's args[7],
    // set first).
    template <unsigned Source, unsigned Cond, unsigned Flags, bool ToTail>
    [[gnu::flatten]] static void compareExit(Simulator &s, const Entry &e)
    {
        unsigned *const r = fileSlots(s);
        unsigned a, b;
        compared<Source>(r, e, a, b);
        const unsigned d = a - b;
        ARMRegisterSlots v = view(s, e);
        if constexpr (writesDifference(Source))
            v.setReg(e.args[0], d);
        const Entry &exit = (&e)[1];
        if (passesAfterSubtract<Cond>(a, b, d)) [[unlikely]] {
            Ops::flagsAfterSub(v, a, b, d);
            r[15] = exit.args[3];
            s.m_sideExit = &exit;
            return;
        }
        if constexpr (Flags == 1) {
            Ops::flagsAfterSub(v, a, b, d);
        } else if constexpr (Flags == 2) {
            s.m_owedAtA = a;
            s.m_owedAtB = b;
            s.m_flagsOwedAt = &e;
        }
        return goOn<ToTail ? 2 : 1>(s, exit);
    }
    // First's entry and then the branch of the entry after it, in one handler: the pc is left
    // at the branch's target (args[3]) where its condition (args[5]) passes on the flags First
    // left, else after the branch (args[6]). For a branch whose target is a plain pc value (the
    // branch handler's setReg writes the slot and nothing else), after an entry that reads no
    // step state and cannot fault.
    template <Entry::Handler First> [[gnu::flatten]] static void thenBranch(Simulator &s, const Entry &e)
    {
        First(s, e);
        const Entry &b = (&e)[1];
        unsigned *r = fileSlots(s);
        // A branch always (the loop's B back, most often) without a look at the flags, so that
        // the pc waits for no write of them.
        if (b.args[5] == 14) {
            r[15] = b.args[3];
            return;
        }
        r[15] = (kPassesOrAlways[b.args[5]] >> (r[16] >> 28)) & 1 ? b.args[3] : b.args[6];
    }
};
