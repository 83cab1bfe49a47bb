// ARM-state blocks of the classic core without Thumb-2: straight runs of confirmed ARM decode
// cache entries, copied with handlers that reach the registers in their slots in the block's
// mode and keep their operands worked out (the rotated immediate and its carry, a branch's
// target, a literal's address), checked once for the block (its address, mode, the memory's
// code generation, the prefetch buffer) and then run entry after entry. A conditional entry
// tests its condition on the status slot; an entry that reaches memory is followed by one look
// at what its access may have changed (the code generation, a device's interrupt poll, the
// core stopped); an entry whose handler is the general one is given the step state first.
// Every step leaves what the step of the same instruction from memory leaves.
//
// Each entry has two handlers: its step handler (kept beside the block), which runs the entry
// alone, and the handler in the block's copy, which runs it and then calls the next entry's
// handler in its tail, so that a block without bookkeeping runs as one chain of calls from its
// first entry. The chain ends at the last entry, or where an entry's access ends the block
// (m_armBlockEnd). Entries that run more than their operation (the step state written first,
// a condition, a look after the access) are chained through a wrapper over their step handler.
#include "arm/isa/sim/ARMPredecodeSupport.h"
#include "arm/isa/sim/ARMSimulator.h"
#include "arm/isa/sim/ARMBlockRunLoop.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

// A chain goes from entry to entry and block to block by calls in tail position, which an
// optimizing build makes jumps; a sanitizer's build keeps them calls, so there its stack grows
// with every instruction it runs: there fewer turns and blocks are run by one call of a chain.
#if defined(__SANITIZE_ADDRESS__)
#define DRAVO_ARM_CHAIN_KEEPS_FRAMES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DRAVO_ARM_CHAIN_KEEPS_FRAMES 1
#endif
#endif

namespace {

// kTurnsOnTrailMerge: the runs of a block led into that follow one another are one place of
// the trail (where the chain's calls stay frames, each is a place of its own, so that the
// trail's length bounds the chain's depth).
#ifdef DRAVO_ARM_CHAIN_KEEPS_FRAMES
constexpr unsigned kTurnsAtOnce = 16, kTrailUsed = 32;
constexpr bool kTurnsOnTrailMerge = false;
#else
constexpr unsigned kTurnsAtOnce = 256, kTrailUsed = 128;
constexpr bool kTurnsOnTrailMerge = true;
#endif

using Entry = ARMPredecodedInstruction;
using ARMPredecoding::Callback;

// The n places of a chain's trail (its blocks and their runs more) copied after the places kept,
// with room for four at least. Trails are mostly short: the first four are copied at once, in a
// few moves (past n they hold what no one reads), the rest after them.
[[gnu::always_inline]] inline void copyPlaces(ARMInstructionBlock **blocks, std::uint32_t *runs,
                                              ARMInstructionBlock *const *trail,
                                              const std::uint32_t *trailRuns, unsigned n)
{
    std::memcpy(blocks, trail, 4 * sizeof *blocks);
    std::memcpy(runs, trailRuns, 4 * sizeof *runs);
    if (n > 4) [[unlikely]] {
        std::memcpy(blocks + 4, trail + 4, (n - 4) * sizeof *blocks);
        std::memcpy(runs + 4, trailRuns + 4, (n - 4) * sizeof *runs);
    }
}

// How a block's ARM entry runs, as bits (0: its specialised handler alone).
enum ARMBlockStep : std::uint8_t {
    kAnnounce = 1,    // the step state is written first (general handler, or the last entry)
    kConditional = 2, // the condition (conditions[]) is tested on the status slot
    kLast = 4,        // the block's last entry: the chain ends after it
    kChecks = 8,      // a general handler that may reach memory: the block may end after it
    kEnds = 16,       // a conditional specialised load or store, which may end the block itself
    kExit = 32,       // a conditional B before the last entry: where it passes the block ends
};

// What an ARM entry does to the flow: Excluded entries start no block and end one before
// them (status register writes, coprocessors, exceptions, the unconditional space); Ends
// entries may write r15 or change the mode and end the block with themselves.
enum class ARMFlow { Excluded, Continues, Ends };

ARMFlow armFlowOf(const Entry &e, bool &memory)
{
    memory = false;
    if (e.callback == Entry::kNoCallback)
        return ARMFlow::Excluded;
    const std::uint32_t *a = e.args;
    const auto unless = [](bool ends) { return ends ? ARMFlow::Ends : ARMFlow::Continues; };
    switch (Callback(e.callback)) {
    case Callback::ARMDataProcessingImmediate:
    case Callback::ARMDataProcessingImmediateShift:
    case Callback::ARMDataProcessingRegisterShift: {
        const unsigned op = a[0] & 15;
        const bool test = op >= 8 && op <= 11;
        return unless(!test && a[3] == 15);
    }
    case Callback::ARMLoadStoreImmediateOffset:
    case Callback::ARMLoadStoreRegisterOffset: // P, U, B, W, L, Rn, Rd
        memory = true;
        return unless((a[4] && a[6] == 15) || ((!a[0] || a[3]) && a[5] == 15));
    case Callback::ARMLoadStoreExtras: // P, U, I, W, L, Rn, Rd (a pair may reach r15)
        memory = true;
        return unless(a[6] >= 14 || a[5] == 15);
    case Callback::ARMLoadStoreMultipleInstruction: // P, U, S, W, L, Rn, list
        memory = true;
        return unless(a[2] || a[5] == 15 || (a[4] && (a[6] & 0x8000)));
    case Callback::ARM_MLA:
    case Callback::ARM_MUL:
        return unless(a[1] == 15);
    case Callback::ARM_SMULL:
    case Callback::ARM_UMULL:
        return unless(a[1] == 15 || a[2] == 15);
    case Callback::ARMCountLeadingZeros:
        return unless(a[0] == 15);
    case Callback::ARMBranchAndBranchWithLink:
    case Callback::ARMBranchExchangeInstructionSet:
        return ARMFlow::Ends;
    default:
        return ARMFlow::Excluded;
    }
}

} // namespace

// The specialised handlers of a block's ARM entries. The copy's fields: args[0] the
// destination's slot (Rd, Rt), [1] the first operand's (Rn; Ra of MLA), [2] the second
// register's (Rm), [3] the immediate operand, offset, target or address, [4] the shift
// amount, [5] Rs's slot, [6] the immediate's shifter carry (0, 1, or 2 for the carry flag).
// A load or store whose access is not to plain memory reached inline announces its entry and
// makes the callback's own call with the fields of its opcode.
struct ARMStateBlockHandlers {
    using Simulator = ARMInstructionSetSimulatorWithRegisters;
    using Ops = ARMInstructionSetSimulator;

    [[gnu::always_inline]] static ARMSimulator &core(Simulator &s)
    {
        return static_cast<ARMSimulator &>(s);
    }
    [[gnu::always_inline]] static unsigned *fileSlots(Simulator &s) { return core(s).plainSlots(); }
    [[gnu::always_inline]] static ARMRegisterSlots view(Simulator &s)
    {
        return ARMRegisterSlots{fileSlots(s), ARMSimulator::kPSRMask};
    }
    // After an access: a store into watched code, an access to a device (whose poll is then
    // due at once) or a stop ends the block after the entry at index (true).
    [[gnu::always_inline]] static bool endsBlockAfter(Simulator &s, const ARMInstructionBlock &block,
                                                      unsigned index)
    {
        ARMSimulator &c = core(s);
        if (*c.m_watchedFetch->codeGenerationPointer() == block.generation
            && c.m_pollState == (fileSlots(s)[ARMRegisters::cpsr] & ARMSimulator::kPollStateBits)
            && c.m_running) [[likely]]
            return false;
        c.m_armBlockEnd = index + 1;
        return true;
    }
    // The chain: the next entry of the block runs (a tail call where Chain is set).
    template <bool Chain> [[gnu::always_inline]] static void next(Simulator &s, const Entry &e)
    {
        if constexpr (Chain) {
            const Entry &n = (&e)[1];
            n.handler(s, n);
        }
    }

    // The data-processing operation Op (the ARM opcode) on Rn and the second operand with its
    // shifter carry, as executeARMDataProcessingInstruction does it for an Rd other than r15.
    template <unsigned Op, bool S>
    [[gnu::always_inline]] static void dataProcessing(ARMRegisterSlots &v, const Entry &e,
                                                      unsigned operand, unsigned carry)
    {
        constexpr bool test = Op >= 8 && Op <= 11;
        const unsigned n = (Op == 13 || Op == 15) ? 0 : v.reg(e.args[1]);
        unsigned r = 0;
        Ops::DataProcessingKind kind = Ops::Logical;
        if constexpr (Op == 0 || Op == 8) {
            r = n & operand;
        } else if constexpr (Op == 1 || Op == 9) {
            r = n ^ operand;
        } else if constexpr (Op == 2 || Op == 10) {
            r = n - operand;
            kind = Ops::Sub;
        } else if constexpr (Op == 3) {
            r = operand - n;
            kind = Ops::ReverseSub;
        } else if constexpr (Op == 4 || Op == 11) {
            r = n + operand;
            kind = Ops::Add;
        } else if constexpr (Op == 5) {
            r = n + operand + v.carryFlag();
            kind = Ops::Add;
        } else if constexpr (Op == 6) {
            r = n - operand - (1 - v.carryFlag());
            kind = Ops::Sub;
        } else if constexpr (Op == 7) {
            r = operand - n - (1 - v.carryFlag());
            kind = Ops::ReverseSub;
        } else if constexpr (Op == 12) {
            r = n | operand;
        } else if constexpr (Op == 13) {
            r = operand;
        } else if constexpr (Op == 14) {
            r = n & ~operand;
        } else {
            r = ~operand;
        }
        if constexpr (!test)
            v.setReg(e.args[0], r);
        if constexpr (S)
            Ops::dataProcessingFlags(v, kind, n, operand, r, carry);
    }
    // The chain's form of a conditional entry of the data-processing operation Op without
    // flags on the second operand (Shifted: Rm shifted by an immediate, shift type Key & 3,
    // else the immediate): the result is written where the condition passes on the status slot
    // and the destination keeps its value where it fails, selected by a mask rather than
    // branched to (a condition on data goes either way as often), then the next entry.
    // Key as for dataImmediate or dataShifted, S clear.
    template <unsigned Key, bool Shifted> static void dataSelected(Simulator &s, const Entry &e)
    {
        {
            unsigned *r = fileSlots(s);
            select<Key, Shifted>(r, e, r[ARMRegisters::cpsr]);
        }
        next<true>(s, e);
    }
    // Its operation on the registers' slots r under the status word status.
    template <unsigned Key, bool Shifted>
    [[gnu::always_inline]] static void select(unsigned *r, const Entry &e, const unsigned status)
    {
        {
            constexpr unsigned Op = Shifted ? Key >> 3 : Key >> 1;
            static_assert(Op < 8 || Op > 11, "the tests always set the flags");
            unsigned operand = e.args[3];
            if constexpr (Shifted) {
                unsigned carry = (status >> 29) & 1;
                operand = Ops::immediateShift(r[e.args[2]], Key & 3, e.args[4], carry);
            }
            const unsigned n = (Op == 13 || Op == 15) ? 0 : r[e.args[1]];
            const unsigned c = (status >> 29) & 1;
            unsigned result;
            if constexpr (Op == 0)
                result = n & operand;
            else if constexpr (Op == 1)
                result = n ^ operand;
            else if constexpr (Op == 2)
                result = n - operand;
            else if constexpr (Op == 3)
                result = operand - n;
            else if constexpr (Op == 4)
                result = n + operand;
            else if constexpr (Op == 5)
                result = n + operand + c;
            else if constexpr (Op == 6)
                result = n - operand - (1 - c);
            else if constexpr (Op == 7)
                result = operand - n - (1 - c);
            else if constexpr (Op == 12)
                result = n | operand;
            else if constexpr (Op == 13)
                result = operand;
            else if constexpr (Op == 14)
                result = n & ~operand;
            else
                result = ~operand;
            const unsigned passes =
                0u - ((ARMSimulator::kConditionPasses[e.opcode >> 28] >> (status >> 28)) & 1u);
            unsigned &d = r[e.args[0]];
            d = (result & passes) | (d & ~passes);
        }
    }
    // A bit test with an immediate (ANDS, or TST where Test) and the conditional operation
    // without flags after it that selects its result under the test's flags (dataSelected's Key
    // and Shifted), in one handler: the status word kept in hand for the second's condition and
    // written only where something may see it (Flags; else a later entry of the block writes
    // all four flags again first). Neither can fault; the chain goes on after the second.
    template <bool Test, unsigned Key, bool Shifted, bool Flags>
    static void bitTestThenSelected(Simulator &s, const Entry &e)
    {
        {
            unsigned *r = fileSlots(s);
            const unsigned result = r[e.args[1]] & e.args[3];
            if constexpr (!Test)
                r[e.args[0]] = result;
            unsigned psr = r[ARMRegisters::cpsr];
            const unsigned carry = e.args[6] > 1 ? (psr >> 29) & 1 : e.args[6];
            psr = ARMSimFlags::merged(psr, ARMSimFlags::kKeepNZC, ARMSimFlags::nzc(result, carry),
                                      ARMSimulator::kPSRMask);
            if constexpr (Flags)
                r[ARMRegisters::cpsr] = psr;
            select<Key, Shifted>(r, (&e)[1], psr);
        }
        const Entry &after = (&e)[2];
        return after.handler(s, after);
    }
    // Key: op << 1 | S.
    template <unsigned Key, bool Chain> static void dataImmediate(Simulator &s, const Entry &e)
    {
        {
            ARMRegisterSlots v = view(s);
            constexpr bool S = Key & 1;
            unsigned carry = 0;
            if constexpr (S)
                carry = e.args[6] > 1 ? v.carryFlag() : e.args[6];
            dataProcessing<(Key >> 1), S>(v, e, e.args[3], carry);
        }
        next<Chain>(s, e);
    }
    // Key: op << 3 | S << 2 | shift type; the amount in args[4] (0 with its ARM meanings).
    template <unsigned Key, bool Chain> static void dataShifted(Simulator &s, const Entry &e)
    {
        {
            ARMRegisterSlots v = view(s);
            unsigned carry = v.carryFlag();
            const unsigned operand =
                Ops::immediateShift(v.reg(e.args[2]), Key & 3, e.args[4], carry);
            dataProcessing<(Key >> 3), ((Key >> 2) & 1) != 0>(v, e, operand, carry);
        }
        next<Chain>(s, e);
    }
    // The same with the amount in Rs (its slot args[5]).
    template <unsigned Key, bool Chain>
    static void dataRegisterShifted(Simulator &s, const Entry &e)
    {
        {
            ARMRegisterSlots v = view(s);
            const unsigned amount = v.reg(e.args[5]) & 0xFF;
            unsigned carry = v.carryFlag();
            const unsigned operand = Ops::registerShift(v.reg(e.args[2]), Key & 3, amount, carry);
            dataProcessing<(Key >> 3), ((Key >> 2) & 1) != 0>(v, e, operand, carry);
        }
        next<Chain>(s, e);
    }

    // LDR, LDRB, STR, STRB; Key: P << 4 | U << 3 | B << 2 | W << 1 | L. Register: the offset is
    // Rm (args[2]) shifted left by args[4], else args[3]. The access reaches plain memory
    // inline where it is aligned (an unaligned word takes the callback, which rotates or
    // aligns it as the core does); the base's write-back and the loaded register change once
    // it has completed (Rd is never the written-back base here).
    template <unsigned Key, bool Register, bool Chain>
    [[gnu::noinline]] static void transferFull(Simulator &s, const Entry &e)
    {
        constexpr bool P = (Key >> 4) & 1, U = (Key >> 3) & 1, B = (Key >> 2) & 1,
                       W = (Key >> 1) & 1, L = Key & 1;
        ARMSimulator &c = core(s);
        const unsigned index = unsigned(&e - c.m_armBlock->entries);
        c.announceARMBlockEntry(index);
        const unsigned op = e.opcode;
        const unsigned Rn = (op >> 16) & 15, Rd = (op >> 12) & 15;
        if constexpr (Register)
            s.ARMLoadStoreRegisterOffset(P, U, B, W, L, Rn, Rd, (op >> 7) & 31, (op >> 5) & 3,
                                         op & 15);
        else
            s.ARMLoadStoreImmediateOffset(P, U, B, W, L, Rn, Rd, op & 0xFFF);
        // Only such an access can have written watched code, reached a device or stopped the
        // core.
        if (endsBlockAfter(s, *c.m_armBlock, index)) [[unlikely]]
            return;
        next<Chain>(s, e);
    }
    template <unsigned Key, bool Register, bool Chain>
    static void transfer(Simulator &s, const Entry &e)
    {
        constexpr bool P = (Key >> 4) & 1, U = (Key >> 3) & 1, B = (Key >> 2) & 1,
                       W = (Key >> 1) & 1, L = Key & 1;
        constexpr unsigned bytes = B ? 1 : 4;
        unsigned *r = fileSlots(s);
        const unsigned offset = Register ? r[e.args[2]] << e.args[4] : e.args[3];
        const unsigned base = r[e.args[1]];
        const unsigned moved = U ? base + offset : base - offset;
        const unsigned address = P ? moved : base;
        if constexpr (L) {
            const std::uint8_t *page = core(s).template directReadPage<bytes, false>(address);
            if (page) [[likely]] {
                const unsigned value = ARMSimulatorRAM::loadFrom<bytes>(page, address);
                if constexpr (!P || W)
                    r[e.args[1]] = moved;
                r[e.args[0]] = value;
                return next<Chain>(s, e);
            }
        } else {
            std::uint8_t *page = core(s).template directWritePage<bytes, false>(address);
            if (page) [[likely]] {
                if constexpr (!P || W)
                    r[e.args[1]] = moved;
                ARMSimulatorRAM::storeTo<bytes>(page, address, r[e.args[0]]);
                return next<Chain>(s, e);
            }
            // Data in a grain with code, outside the code's watched chunks: nothing for the
            // watches to note, nothing that could end the block.
            if (core(s).template pokeBesideWatchedCode<bytes>(address, r[e.args[0]])) {
                if constexpr (!P || W)
                    r[e.args[1]] = moved;
                return next<Chain>(s, e);
            }
        }
        transferFull<Key, Register, Chain>(s, e);
    }
    // LDR and LDRB from the PC plus or minus an offset, without write-back: the address
    // (args[3]) is known when the block is made. Key as for transfer.
    template <unsigned Key, bool Chain> static void literal(Simulator &s, const Entry &e)
    {
        constexpr unsigned bytes = (Key >> 2) & 1 ? 1 : 4;
        const unsigned address = e.args[3];
        if (const std::uint8_t *page = core(s).template directReadPage<bytes, false>(address))
            [[likely]] {
            fileSlots(s)[e.args[0]] = ARMSimulatorRAM::loadFrom<bytes>(page, address);
            return next<Chain>(s, e);
        }
        transferFull<Key, false, Chain>(s, e);
    }

    // LDM and STM without the PC, the user bank or an empty list (PUSH and POP of other
    // registers); Key: W << 1 | L. The list args[0], the base's slot args[1], the first word's
    // offset from the base args[3] and the written-back base's args[6] (both signed, as their
    // bits), the bytes transferred args[7], the slots of r13 and r14 args[4] and args[5] (r0 to
    // r12 in their own slots). Where every word lies in one directly reached page the registers
    // change as the callback changes them (the base written back first unless listed; a listed
    // base that a store writes back, after the stores); else the callback with the step state
    // written first, and the look after its access.
    template <unsigned Key, bool Chain>
    [[gnu::noinline]] static void multipleFull(Simulator &s, const Entry &e)
    {
        ARMSimulator &c = core(s);
        const unsigned index = unsigned(&e - c.m_armBlock->entries);
        c.announceARMBlockEntry(index);
        const unsigned op = e.opcode;
        s.ARMLoadStoreMultipleInstruction((op >> 24) & 1, (op >> 23) & 1, false, (op >> 21) & 1,
                                          (op >> 20) & 1, (op >> 16) & 15, op & 0xFFFF);
        if (endsBlockAfter(s, *c.m_armBlock, index)) [[unlikely]]
            return;
        next<Chain>(s, e);
    }
    // The registers of the list in order with their slots.
    template <typename Each>
    [[gnu::always_inline]] static void forEachListed(const Entry &e, Each each)
    {
        unsigned offset = 0;
        for (unsigned list = e.args[0]; list; list &= list - 1, offset += 4) {
            const unsigned n = unsigned(std::countr_zero(list));
            each(n < 13 ? n : e.args[4 + (n - 13)], offset);
        }
    }
    template <unsigned Key, bool Chain> static void multiple(Simulator &s, const Entry &e)
    {
        constexpr bool W = (Key >> 1) & 1, L = Key & 1;
        unsigned *r = fileSlots(s);
        const unsigned base = r[e.args[1]];
        const unsigned start = base + e.args[3];
        const unsigned baseNumber = (e.opcode >> 16) & 15;
        const bool listed = (e.opcode >> baseNumber) & 1;
        if constexpr (L) {
            const std::uint8_t *page = core(s).directReadPageOfWords<false>(start, e.args[7]);
            if (page) [[likely]] {
                if (W && !listed)
                    r[e.args[1]] = base + e.args[6];
                forEachListed(e, [&](unsigned slot, unsigned offset) __attribute__((always_inline)) {
                    r[slot] = ARMSimulatorRAM::loadFrom<4>(page, start + offset);
                });
                return next<Chain>(s, e);
            }
        } else {
            std::uint8_t *page = core(s).directWritePageOfWords<false>(start, e.args[7]);
            if (page) [[likely]] {
                if (W && !listed)
                    r[e.args[1]] = base + e.args[6];
                forEachListed(e, [&](unsigned slot, unsigned offset) __attribute__((always_inline)) {
                    ARMSimulatorRAM::storeTo<4>(page, start + offset, r[slot]);
                });
                if (W && listed)
                    r[e.args[1]] = base + e.args[6];
                return next<Chain>(s, e);
            }
        }
        multipleFull<Key, Chain>(s, e);
    }

    // A branch whose condition fails: the step state it leaves (r15 and the buffer's next
    // address on the next instruction); false, leaving nothing, when the condition passes.
    [[gnu::always_inline]] static bool passedOver(Simulator &s, const Entry &e, unsigned *r)
    {
        if ((ARMSimulator::kConditionPasses[e.opcode >> 28] >> (r[ARMRegisters::cpsr] >> 28)) & 1)
            return false;
        r[ARMRegisters::r15] = e.address + 4;
        core(s).m_nextAddress = e.address + 4;
        return true;
    }

    // B and BL to args[3]; BL's return address args[5] into r14's slot args[4].
    template <bool Link, bool Chain> static void branch(Simulator &s, const Entry &e)
    {
        if constexpr (Link)
            fileSlots(s)[e.args[4]] = e.args[5];
        core(s).setReg(15, e.args[3]);
        next<Chain>(s, e);
    }
    // BX and BLX of a register (Rm's slot args[2]) that ends its block; BLX's return address
    // args[5] into r14's slot args[4]. A target in ARM state (its two low bits clear) is
    // branched to as B branches (the chain's form leaves the same state as lastBranch); any
    // other (Thumb state, or an unaligned ARM address) takes the general body with the step
    // state written first, and the runner sees the state change after the block. Link: BLX.
    // Conditional: the chain's form tests the entry's condition itself.
    // Chain: the chain's form, which leads on (leadOn) where the state stays ARM.
    template <bool Link, bool Conditional, bool Chain = false>
    static void exchange(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        if constexpr (Conditional) {
            if (passedOver(s, e, r)) {
                if constexpr (Chain)
                    return leadOn(s);
                return;
            }
        }
        const unsigned target = r[e.args[2]];
        if (target & 3) [[unlikely]]
            return exchangeFull<Link>(s, e);
        if constexpr (Link)
            r[e.args[4]] = e.args[5];
        core(s).setReg(15, target);
        if constexpr (Chain)
            return leadOn<!Link>(s);
    }
    template <bool Link> [[gnu::noinline]] static void exchangeFull(Simulator &s, const Entry &e)
    {
        ARMSimulator &c = core(s);
        c.announceARMBlockEntry(unsigned(&e - c.m_armBlock->entries));
        s.ARMBranchExchangeInstructionSet(Link ? 3 : 1, e.opcode & 15);
    }
    // MUL and MLA without flags: Rd args[0] = Rm args[2] * Rs args[5] (+ Ra args[1]).
    template <bool Accumulate, bool Chain> static void multiply(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        r[e.args[0]] = r[e.args[2]] * r[e.args[5]] + (Accumulate ? r[e.args[1]] : 0);
        next<Chain>(s, e);
    }

    // UMULL and SMULL without flags: RdLo args[0], RdHi args[1] = Rm args[2] * Rs args[5],
    // the low word written first (as the callback writes them).
    template <bool Signed, bool Chain> static void multiplyLong(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        const std::uint64_t v = ARMSimBits::longProduct<Signed>(r[e.args[2]], r[e.args[5]]);
        r[e.args[0]] = unsigned(v);
        r[e.args[1]] = unsigned(v >> 32);
        next<Chain>(s, e);
    }

    // A run of entries (args[8] of them, from this one) that each apply the same operation Op
    // (AND, EOR, SUB, ADD, ORR or BIC, its ARM opcode) with an immediate to one register,
    // unconditionally and without flags, as compilers build a constant that no one immediate
    // holds: the register (args[0], also args[1]) takes them at once with their immediates
    // folded into one (args[7]), and the chain goes on after the last of them. None of them
    // can fault or end the block, so the chain runs all of them or none.
    template <unsigned Op> static void immediateRun(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        const unsigned n = r[e.args[1]], folded = e.args[7];
        if constexpr (Op == 0)
            r[e.args[0]] = n & folded;
        else if constexpr (Op == 1)
            r[e.args[0]] = n ^ folded;
        else if constexpr (Op == 2)
            r[e.args[0]] = n - folded;
        else if constexpr (Op == 4)
            r[e.args[0]] = n + folded;
        else if constexpr (Op == 12)
            r[e.args[0]] = n | folded;
        else
            r[e.args[0]] = n & ~folded;
        const Entry &after = (&e)[e.args[8]];
        after.handler(s, after);
    }

    // CMP Rn, Rm, <shift>; SUBCS Rd, Rn, Rm, <the same shift>; ORRCS Ro, Rp, Rs, <a shift>,
    // the step of the shift-and-subtract division loops (there Rd is Rn and Ro is Rp), in one
    // handler: the compare's flags, then where it leaves C set the difference and the bit. The
    // compare's fields as its chained form has them, the SUB's and ORR's in their own copies;
    // Key: the compare's shift type << 2 | the ORR's. The difference and the bit are selected,
    // not branched to, as the compare's outcome is as often one way as the other. Nothing among
    // them can fault or end the block, so the chain runs all three or none; it goes on after
    // the ORR. Flags: the compare's flags are written (else they are dead: see deadFlags).
    template <unsigned Key, bool Flags = true> static void compareSubtractOr(Simulator &s, const Entry &e)
    {
        {
            ARMRegisterSlots v = view(s);
            unsigned *r = fileSlots(s);
            unsigned carry = v.carryFlag();
            const unsigned n = r[e.args[1]];
            const unsigned operand = Ops::immediateShift(r[e.args[2]], Key >> 2, e.args[4], carry);
            const unsigned d = n - operand;
            if constexpr (Flags)
                Ops::dataProcessingFlags(v, Ops::Sub, n, operand, d, carry);
            // All ones where the compare leaves C set (as masks: a compiler turns a choice
            // between a register and memory into a branch).
            const unsigned taken = 0u - unsigned(n >= operand);
            unsigned &difference = r[(&e)[1].args[0]];
            difference = (d & taken) | (difference & ~taken);
            const Entry &orr = (&e)[2];
            unsigned unused = 1;
            const unsigned bit = r[orr.args[1]] | Ops::immediateShift(r[orr.args[2]], Key & 3, orr.args[4], unused);
            unsigned &quotient = r[orr.args[0]];
            quotient = (bit & taken) | (quotient & ~taken);
        }
        const Entry &after = (&e)[3];
        return after.handler(s, after);
    }

    // Count division steps in a row (each a compareSubtractOr on the three entries after the
    // step before) on one dividend (each compare's Rn, each SUB's Rn and Rd) and one quotient
    // (each ORR's Rd and Rn), which are neither step's divisor nor bit register: the two stay in
    // hand from step to step rather than in their slots. The first step's shift types Key as for
    // compareSubtractOr, the others' LSR and LSR; only the last compare's flags are written
    // (where Flags is set), the others' being written again by the compare after them. Nothing
    // among them can fault or end the block; the chain goes on after the last ORR.
    template <unsigned Key, unsigned Count, bool Flags> static void divisionSteps(Simulator &s, const Entry &e)
    {
        {
            unsigned *r = fileSlots(s);
            unsigned &dividend = r[e.args[1]];
            unsigned &quotient = r[(&e)[2].args[0]];
            unsigned d = dividend, q = quotient, n = 0, operand = 0;
            [&]<std::size_t... K>(std::index_sequence<K...>) __attribute__((always_inline)) {
                ((n = d, operand = step<K == 0 ? Key : 5u>(r, (&e)[3 * K], (&e)[3 * K + 2], d, q)), ...);
            }(std::make_index_sequence<Count>());
            dividend = d;
            quotient = q;
            if constexpr (Flags) {
                ARMRegisterSlots v = view(s);
                Ops::dataProcessingFlags(v, Ops::Sub, n, operand, n - operand, 0);
            }
        }
        const Entry &after = (&e)[3 * Count];
        return after.handler(s, after);
    }
    // One of them on the dividend d and quotient q in hand: the compare's operand, returned.
    template <unsigned Key>
    [[gnu::always_inline]] static unsigned step(const unsigned *r, const Entry &cmp, const Entry &orr, unsigned &d,
                                                unsigned &q)
    {
        unsigned unused = 0;
        const unsigned operand = Ops::immediateShift(r[cmp.args[2]], Key >> 2, cmp.args[4], unused);
        const unsigned bit = Ops::immediateShift(r[orr.args[2]], Key & 3, orr.args[4], unused);
        const unsigned taken = 0u - unsigned(d >= operand);
        d = ((d - operand) & taken) | (d & ~taken);
        q = ((q | bit) & taken) | (q & ~taken);
        return operand;
    }

    // The chain's form of a conditional entry that is its specialised handler alone (Chained,
    // that handler's chaining form, which goes on to the next entry or ends the block itself):
    // Chained where the condition passes on the status slot, else the next entry.
    template <Entry::Handler Chained> static void onCondition(Simulator &s, const Entry &e)
    {
        if ((ARMSimulator::kConditionPasses[e.opcode >> 28] >> (fileSlots(s)[ARMRegisters::cpsr] >> 28))
            & 1)
            return Chained(s, e);
        next<true>(s, e);
    }

    // The chain's wrapper of an entry whose steps (How) are more than its operation: the step
    // state first, the condition, the look after a general handler's access; its step handler
    // runs it. After the last entry, or where the look ends the block, the chain ends.
    template <unsigned How> static void stepped(Simulator &s, const Entry &e)
    {
        ARMSimulator &c = core(s);
        const ARMInstructionBlock &block = *c.m_armBlock;
        const unsigned index = unsigned(&e - block.entries);
        if constexpr ((How & kAnnounce) != 0)
            c.announceARMBlockEntry(index);
        if (!(How & kConditional)
            || ((ARMSimulator::kConditionPasses[block.conditions[index]]
                 >> (fileSlots(s)[ARMRegisters::cpsr] >> 28)) & 1))
            c.m_armStepHandlers[ARMInstructionBlocks::slotOf(block.address)][index](s, e);
        if constexpr ((How & kLast) != 0) {
            return;
        } else {
            if constexpr ((How & kEnds) != 0) {
                if (c.m_armBlockEnd == index + 1) [[unlikely]]
                    return;
            }
            if constexpr ((How & kChecks) != 0) {
                if (endsBlockAfter(s, block, index)) [[unlikely]]
                    return;
            }
            next<true>(s, e);
        }
    }

    // A conditional B before the block's last entry (a side exit): where its condition passes
    // on the status slot, the branch with the step state it leaves in r15 and the buffer's next
    // address, and the block ends after it (m_armBlockEnd, m_armExited) for the runner to go on
    // from the target; else the next entry. The rest of its step state is written as for the
    // block's last B (settleARMBlockEnd) where the run ends there.
    static void sideExit(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        if (!((ARMSimulator::kConditionPasses[e.opcode >> 28] >> (r[ARMRegisters::cpsr] >> 28)) & 1))
            return next<true>(s, e);
        ARMSimulator &c = core(s);
        r[ARMRegisters::r15] = e.args[3];
        c.m_nextAddress = 0xFFFFFFFFu;
        c.m_armBlockEnd = unsigned(&e - c.m_armBlock->entries) + 1;
        c.m_armExited = true;
    }

    // The chain's form of a B or BL that ends its block: the branch with the step state it
    // leaves in r15 and the buffer's next address. The rest of that state (the instruction's
    // address, opcode and condition) is written once, for the last block of the run
    // (settleARMBlockEnd); the instruction count by the runner after the block.
    template <bool Link, bool Conditional>
    [[gnu::always_inline]] static void setBranch(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        if constexpr (Conditional) {
            if (passedOver(s, e, r))
                return;
        }
        if constexpr (Link)
            r[e.args[4]] = e.args[5];
        // setReg(15) over the plain slots, which the core's blocks run on: the slot and the
        // buffer's invalidation (a word-aligned target lies below the limit of direct writes).
        r[ARMRegisters::r15] = e.args[3];
        core(s).m_nextAddress = 0xFFFFFFFFu;
    }
    template <bool Link, bool Conditional> static void lastBranch(Simulator &s, const Entry &e)
    {
        setBranch<Link, Conditional>(s, e);
        return leadOn(s);
    }

    // The tail of a block that ends in a B, BL, BX or BLX, once it has set the pc: where the
    // runner lets the chain lead on (m_armLinkLeft, the instructions it may still run), the
    // chain of the block at the pc (the one this block last led into, its link for the pc
    // after its last entry or the other, else the one made there), with no return to the
    // runner between them, where that block holds the pc, this block's generation (the memory's: nothing in a chain changes
    // code without ending it before its tail) and mode, fits the budget, is run as its chain
    // by a run with bookkeeping where the run has any (m_armLinkRecords), and was found to run
    // whole by the owner's test in this run where there is one (m_armLinkSerial). Each block
    // led into is put on the trail (m_armTrail) for the runner to count and trace in order;
    // a full trail returns to the runner. Between such blocks nothing is due, as between the
    // runner's own (runARMBlocks).
    // Relinks: where the link holds another block (a return to another caller than the last,
    // a block remade), the one made at the pc for the mode in this generation, if any, becomes
    // the link and is led into; else (a BLX, whose calls through a table go to many places in
    // turn, and which measured faster leaving to the runner) the chain ends.
    template <bool Relinks = true> [[gnu::always_inline]] static void leadOn(Simulator &s)
    {
        ARMSimulator &c = core(s);
        ARMInstructionBlock &b = const_cast<ARMInstructionBlock &>(*c.m_armBlock);
        const unsigned pc = fileSlots(s)[ARMRegisters::r15];
        ARMInstructionBlock *n = pc == b.fallThrough ? b.linkedFall : b.linked;
        if (!n || n->address != pc || n->generation != b.generation || n->state != b.state) [[unlikely]] {
            if constexpr (!Relinks)
                return;
            n = c.m_blocks.find(pc, b.state, b.generation);
            if (!n)
                return;
            (pc == b.fallThrough ? b.linkedFall : b.linked) = n;
        }
        if ((c.m_armLinkRecords && !n->chainsWithBookkeeping)
            || (c.m_armLinkSerial != 0 && n->through != c.m_armLinkSerial)) [[unlikely]]
            return;
        return leadInto(s, *n);
    }
    // The chain of n, a block that may follow the one under way, where the budget and the trail
    // hold it (leadOn; or the block under way itself, turnBranch).
    [[gnu::always_inline]] static void leadInto(Simulator &s, ARMInstructionBlock &n)
    {
        static_assert(kTrailUsed <= ARMSimulator::kARMTrail);
        ARMSimulator &c = core(s);
        if (n.length > c.m_armLinkLeft || c.m_armTrailAt + 1 == kTrailUsed) [[unlikely]]
            return;
        c.m_armTrail[++c.m_armTrailAt] = &n;
        c.m_armTrailRuns[c.m_armTrailAt] = 0;
        c.m_armLinkLeft -= n.length;
        c.m_armBlockBase += c.m_armBlock->length;
        c.m_armBlock = &n;
        c.m_armBlockEnd = n.length;
        const Entry &head = n.entries[0];
        return head.handler(s, head);
    }

    // Another whole run of the block under way, which a tail led into (the last place of the
    // trail), where the budget holds it: counted on its place (m_armTrailRuns, which the runner
    // clears as it reads it), or where the chain's calls stay frames, a place of its own.
    [[gnu::always_inline]] static void turnOnTrail(Simulator &s)
    {
        ARMSimulator &c = core(s);
        ARMInstructionBlock &n = const_cast<ARMInstructionBlock &>(*c.m_armBlock);
        if constexpr (!kTurnsOnTrailMerge) {
            return leadInto(s, n);
        } else {
            if (n.length > c.m_armLinkLeft) [[unlikely]]
                return;
            ++c.m_armTrailRuns[c.m_armTrailAt];
            c.m_armLinkLeft -= n.length;
            c.m_armBlockBase += n.length;
            const Entry &head = n.entries[0];
            return head.handler(s, head);
        }
    }

    // The same for a B or BL back to the start of its block, which then runs the block's chain
    // again at once where the runner allows another whole run (m_armTurnsAllowed, taken off as
    // the run begins): a loop of one block turns without a return to the runner between its
    // runs. Nothing is due after a whole run of such a block (see runARMBlocks), the block was
    // made in the memory's generation still and the owner's test for it holds for its start.
    template <bool Link, bool Conditional> static void turnBranch(Simulator &s, const Entry &e)
    {
        setBranch<Link, Conditional>(s, e);
        ARMSimulator &c = core(s);
        if constexpr (Conditional) {
            if (c.m_nextAddress != 0xFFFFFFFFu) {
                // Not taken: a block led into leads on (the block the runner called the chain
                // for returns to it, which counts the turns it allowed).
                if (c.m_armTrailAt != 0)
                    return leadOn(s);
                return;
            }
        }
        return turnTaken(s);
    }
    // The branch back taken: the next whole run of the block, where the runner allows one.
    [[gnu::always_inline]] static void turnTaken(Simulator &s)
    {
        ARMSimulator &c = core(s);
        if (c.m_armTurnsAllowed == 0) {
            // A block another one's tail led into (the runner allows turns only to the block it
            // calls the chain for): its turns are counted on its place of the trail where the
            // budget holds them.
            if (c.m_armTrailAt != 0)
                return turnOnTrail(s);
            return;
        }
        --c.m_armTurnsAllowed;
        const ARMInstructionBlock &block = *c.m_armBlock;
        c.m_armBlockBase += block.length;
        const Entry &head = block.entries[0];
        return head.handler(s, head);
    }

    // Whether the condition Cond (0..13) passes on the flags that a subtraction of operand from
    // n leaves (CMP, SUBS), from the operands themselves.
    template <unsigned Cond>
    [[gnu::always_inline]] static bool subtractionPasses(unsigned n, unsigned operand)
    {
        const unsigned d = n - operand;
        const bool negative = int(d) < 0;
        const bool overflow = (((n ^ operand) & (n ^ d)) >> 31) != 0;
        if constexpr (Cond == 0)
            return n == operand;
        else if constexpr (Cond == 1)
            return n != operand;
        else if constexpr (Cond == 2)
            return n >= operand;
        else if constexpr (Cond == 3)
            return n < operand;
        else if constexpr (Cond == 4)
            return negative;
        else if constexpr (Cond == 5)
            return !negative;
        else if constexpr (Cond == 6)
            return overflow;
        else if constexpr (Cond == 7)
            return !overflow;
        else if constexpr (Cond == 8)
            return n > operand;
        else if constexpr (Cond == 9)
            return n <= operand;
        else if constexpr (Cond == 10)
            return int(n) >= int(operand);
        else if constexpr (Cond == 11)
            return int(n) < int(operand);
        else if constexpr (Cond == 12)
            return int(n) > int(operand);
        else
            return int(n) <= int(operand);
    }
    // A CMP or SUBS with an immediate (Shifted false) or CMP of a register shifted left by an
    // immediate (Shifted), Step its step form, and the B under condition Cond that ends the
    // block after it (Turn: back to the block's start), in one handler that takes the branch
    // by the operands rather than by the flags it has just written: the flags as the step
    // writes them, then the branch as lastBranch or turnBranch take it.
    template <Entry::Handler Step, bool Shifted, unsigned Cond, bool Turn>
    [[gnu::flatten]] static void compareThenBranch(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        const unsigned n = r[e.args[1]];
        unsigned unused = 0;
        const unsigned operand = Shifted ? Ops::immediateShift(r[e.args[2]], 0, e.args[4], unused) : e.args[3];
        Step(s, e);
        const Entry &branch = (&e)[1];
        ARMSimulator &c = core(s);
        if (!subtractionPasses<Cond>(n, operand)) {
            r[ARMRegisters::r15] = branch.address + 4;
            c.m_nextAddress = branch.address + 4;
            if constexpr (Turn) {
                if (c.m_armTrailAt != 0)
                    return leadOn(s);
                return;
            } else {
                return leadOn(s);
            }
        }
        r[ARMRegisters::r15] = branch.args[3];
        c.m_nextAddress = 0xFFFFFFFFu;
        if constexpr (Turn)
            return turnTaken(s);
        else
            return leadOn(s);
    }

    // A compare and a compare after it under condition Cond (0..13) on the first one's flags
    // (CMP then CMPCC, say, as a condition made of two joined by && or || is built), in one
    // handler: whether the second runs is decided from the first one's operands, and the
    // flags are written once, the second's where it runs, else the first's. Shifted (for
    // each): a register shifted left by an immediate (args[2], args[4]), else the immediate
    // args[3]. Neither can fault; the chain goes on after the second.
    template <bool FirstShifted, unsigned Cond, bool SecondShifted>
    static void compareThenCompare(Simulator &s, const Entry &e)
    {
        {
            unsigned *r = fileSlots(s);
            const Entry &second = (&e)[1];
            unsigned unused = 0;
            unsigned n = r[e.args[1]];
            unsigned operand = FirstShifted ? Ops::immediateShift(r[e.args[2]], 0, e.args[4], unused) : e.args[3];
            if (subtractionPasses<Cond>(n, operand)) {
                n = r[second.args[1]];
                operand = SecondShifted ? Ops::immediateShift(r[second.args[2]], 0, second.args[4], unused)
                                        : second.args[3];
            }
            ARMRegisterSlots v = view(s);
            Ops::flagsAfterSub(v, n, operand, n - operand);
        }
        const Entry &after = (&e)[2];
        return after.handler(s, after);
    }

    // A CMP of an immediate and a MOV or MOVS of a register shifted by an immediate under
    // condition Cond (0..13) on its flags (CMP then MOVSNE, as the division routines' loops
    // end), in one handler that keeps the status word in hand between them and writes it once:
    // the compare's flags, the condition tested on them, the move (Key: S << 2 | shift type)
    // with the carry they leave and, for MOVS, its N, Z and shifter carry. Neither can fault
    // or end the block; the chain goes on after the move.
    // Second: 0, or a MOV without S of a register shifted by an immediate right after the
    // first (MOVNE after MOVSNE), its shift type + 1, run on the status word in hand under its
    // own condition; the chain then goes on after it.
    template <unsigned Cond, unsigned Key, unsigned Second = 0>
    static void compareThenMove(Simulator &s, const Entry &e)
    {
        {
            ARMRegisterSlots v = view(s);
            unsigned *r = v.slot;
            const unsigned n = r[e.args[1]], operand = e.args[3], d = n - operand;
            unsigned psr = ARMSimFlags::merged(r[ARMRegisters::cpsr], ARMSimFlags::kKeepNZCV,
                                               ARMSimFlags::nzcv(d, ARMSimFlags::carryAfterSub(n, operand, d),
                                                                 ARMSimFlags::overflowAfterSub(n, operand, d)),
                                               v.psrMask);
            if ((ARMSimulator::kConditionPasses[Cond] >> (psr >> 28)) & 1) {
                const Entry &move = (&e)[1];
                unsigned carry = (psr >> 29) & 1;
                const unsigned result = Ops::immediateShift(r[move.args[2]], Key & 3, move.args[4], carry);
                r[move.args[0]] = result;
                if constexpr ((Key & 4) != 0)
                    psr = ARMSimFlags::merged(psr, ARMSimFlags::kKeepNZC, ARMSimFlags::nzc(result, carry),
                                              v.psrMask);
            }
            if constexpr (Second != 0) {
                const Entry &move = (&e)[2];
                if ((ARMSimulator::kConditionPasses[move.opcode >> 28] >> (psr >> 28)) & 1) {
                    unsigned carry = (psr >> 29) & 1;
                    r[move.args[0]] = Ops::immediateShift(r[move.args[2]], Second - 1, move.args[4], carry);
                }
            }
            r[ARMRegisters::cpsr] = psr;
        }
        const Entry &after = (&e)[Second != 0 ? 3 : 2];
        return after.handler(s, after);
    }

    // After a run of a loop of one block whose B back passes, in a handler that turns the loop
    // itself: whether the block may run again at once, as turnTaken would lead it there (a turn
    // the runner allows, or a run more counted on the block's place of the trail where the
    // budget holds it), that run's start counted. Where not, the handler leaves its registers
    // in their slots and the pc at the block's start, and turnTaken decides.
    [[gnu::always_inline]] static bool turnsAgain(Simulator &s)
    {
        ARMSimulator &c = core(s);
        const unsigned length = c.m_armBlock->length;
        if (c.m_armTurnsAllowed != 0) {
            --c.m_armTurnsAllowed;
            c.m_armBlockBase += length;
            return true;
        }
        if constexpr (kTurnsOnTrailMerge) {
            if (c.m_armTrailAt != 0 && length <= c.m_armLinkLeft) {
                ++c.m_armTrailRuns[c.m_armTrailAt];
                c.m_armLinkLeft -= length;
                c.m_armBlockBase += length;
                return true;
            }
        }
        return false;
    }
    // The loop's B back not taken at the end of a run: the chain goes on as turnBranch's does.
    [[gnu::always_inline]] static void leaveLoop(Simulator &s, const Entry &branch)
    {
        ARMSimulator &c = core(s);
        fileSlots(s)[ARMRegisters::r15] = branch.address + 4;
        c.m_nextAddress = branch.address + 4;
        if (c.m_armTrailAt != 0)
            return leadOn(s);
    }
    // Whether condition cond passes on the status word psr.
    [[gnu::always_inline]] static bool passesOn(unsigned cond, unsigned psr)
    {
        return ((ARMSimulator::kConditionPasses[cond] >> (psr >> 28)) & 1) != 0;
    }

    // A division loop of one block as libgcc builds it: Count division steps in a row (the first
    // one's shift types Key as for divisionSteps, its flags unwritten), then a CMP of the
    // dividend with an immediate, a conditional MOV or MOVS (MoveKey: S << 2 | shift type) of
    // the steps' bit register onto itself, a conditional MOV of their divisor register onto
    // itself by the same shift type, and the conditional B back to the block's start. The turns
    // the loop may make by itself run inside the handler with the dividend, quotient, divisor,
    // bit and status word in hand (four distinct registers), each turn as the chain of its
    // entries runs it; they are written back once the B is not taken or no further turn is
    // allowed. Nothing among them can fault or end the block.
    template <unsigned Key, unsigned Count, unsigned MoveKey>
    static void divisionLoop(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        const Entry &cmp = (&e)[3 * Count], &move = (&e)[3 * Count + 1], &second = (&e)[3 * Count + 2],
                    &branch = (&e)[3 * Count + 3];
        unsigned &dividendSlot = r[e.args[1]], &quotientSlot = r[(&e)[2].args[0]], &divisorSlot = r[e.args[2]],
                 &bitSlot = r[(&e)[2].args[2]];
        unsigned d = dividendSlot, q = quotientSlot, v = divisorSlot, t = bitSlot, psr = r[ARMRegisters::cpsr];
        unsigned compareBy[Count], bitBy[Count];
        for (unsigned k = 0; k < Count; ++k) {
            compareBy[k] = (&e)[3 * k].args[4];
            bitBy[k] = (&e)[3 * k + 2].args[4];
        }
        const unsigned limit = cmp.args[3], moveBy = move.args[4], secondBy = second.args[4];
        const unsigned moveCondition = move.opcode >> 28, secondCondition = second.opcode >> 28,
                       branchCondition = branch.opcode >> 28;
        for (;;) {
            [&]<std::size_t... K>(std::index_sequence<K...>) __attribute__((always_inline)) {
                ((loopStep<K == 0 ? Key : 5u>(v, t, compareBy[K], bitBy[K], d, q)), ...);
            }(std::make_index_sequence<Count>());
            const unsigned difference = d - limit;
            psr = ARMSimFlags::merged(psr, ARMSimFlags::kKeepNZCV,
                                      ARMSimFlags::nzcv(difference, ARMSimFlags::carryAfterSub(d, limit, difference),
                                                        ARMSimFlags::overflowAfterSub(d, limit, difference)),
                                      ARMSimulator::kPSRMask);
            if (passesOn(moveCondition, psr)) {
                unsigned carry = (psr >> 29) & 1;
                t = Ops::immediateShift(t, MoveKey & 3, moveBy, carry);
                if constexpr ((MoveKey & 4) != 0)
                    psr = ARMSimFlags::merged(psr, ARMSimFlags::kKeepNZC, ARMSimFlags::nzc(t, carry),
                                              ARMSimulator::kPSRMask);
            }
            if (passesOn(secondCondition, psr)) {
                unsigned carry = (psr >> 29) & 1;
                v = Ops::immediateShift(v, MoveKey & 3, secondBy, carry);
            }
            const bool taken = passesOn(branchCondition, psr);
            if (taken && turnsAgain(s))
                continue;
            dividendSlot = d;
            quotientSlot = q;
            divisorSlot = v;
            bitSlot = t;
            r[ARMRegisters::cpsr] = psr;
            if (!taken)
                return leaveLoop(s, branch);
            r[ARMRegisters::r15] = branch.args[3];
            core(s).m_nextAddress = 0xFFFFFFFFu;
            return turnTaken(s);
        }
    }
    // One division step of divisionLoop on the divisor v and bit t in hand, shifted by the
    // step's amounts (the compare's and SUB's, and the ORR's).
    template <unsigned Key>
    [[gnu::always_inline]] static void loopStep(unsigned v, unsigned t, unsigned compareBy, unsigned bitBy,
                                                unsigned &d, unsigned &q)
    {
        unsigned unused = 0;
        const unsigned operand = Ops::immediateShift(v, Key >> 2, compareBy, unused);
        const unsigned bit = Ops::immediateShift(t, Key & 3, bitBy, unused);
        const unsigned taken = 0u - unsigned(d >= operand);
        d = ((d - operand) & taken) | (d & ~taken);
        q = ((q | bit) & taken) | (q & ~taken);
    }

    // The bit loop of a bitwise CRC as compilers build it, a loop of one block: ANDS of the CRC
    // register c with an immediate into t, MOV or MVN (Op, its ARM opcode) of an immediate into t
    // where the ANDS leaves Z clear (NE; EQ where Equal), a run of ANDs or BICs of immediates on
    // t (Run: that run's operation, or 16 for none), EOR of t and c shifted right by an
    // immediate into c, and SUBS of an immediate from a count k with the BNE back to the block's
    // start after it (t, c and k distinct). The turns the loop may make by itself run inside the
    // handler with the three registers in hand, each as the chain of its entries runs it; they
    // are written back once the B is not taken or no further turn is allowed, with the flags of
    // the last SUBS (which writes all four over the ANDS's).
    template <unsigned Op, unsigned Run, bool Equal> static void bitLoop(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        const Entry &select = (&e)[1];
        const unsigned runLength = Run == 16 ? 0 : (&e)[2].args[8];
        const Entry &eor = (&e)[2 + runLength], &subs = (&e)[3 + runLength], &branch = (&e)[4 + runLength];
        unsigned &tSlot = r[e.args[0]], &cSlot = r[e.args[1]], &kSlot = r[subs.args[0]];
        unsigned t = tSlot, c = cSlot, k = kSlot, n = k;
        const unsigned mask = e.args[3], selected = Op == 15 ? ~select.args[3] : select.args[3],
                       folded = Run == 16 ? 0 : (&e)[2].args[7], by = eor.args[4], step = subs.args[3];
        for (;;) {
            t = c & mask;
            if ((t == 0) == Equal)
                t = selected;
            if constexpr (Run == 0)
                t &= folded;
            else if constexpr (Run == 14)
                t &= ~folded;
            unsigned unused = 0;
            c = t ^ Ops::immediateShift(c, 1, by, unused);
            n = k;
            k = n - step;
            const bool taken = k != 0;
            if (taken && turnsAgain(s))
                continue;
            tSlot = t;
            cSlot = c;
            kSlot = k;
            ARMRegisterSlots view{r, ARMSimulator::kPSRMask};
            Ops::flagsAfterSub(view, n, step, k);
            if (!taken)
                return leaveLoop(s, branch);
            r[ARMRegisters::r15] = branch.args[3];
            core(s).m_nextAddress = 0xFFFFFFFFu;
            return turnTaken(s);
        }
    }

    // A loop of one block that stores a register over an array: STR or STRB (Byte) of a
    // register at a base plus an index shifted left (pre-indexed, added, no write-back), ADD to
    // the index of a register shifted by an immediate or of an immediate (AddImmediate), and
    // CMP of the index with an immediate with the B back to the block's start under Cond after
    // it (the index neither the value, the base nor the added register). The turns the loop may
    // make by itself run inside the handler with the index in hand while each store reaches
    // plain memory inline; a store that does not (a device, watched code, an unaligned word, an
    // observer) leaves the turn to the chain of the block's entries, from its store.
    template <bool Byte, bool AddImmediate, unsigned Cond> static void storeLoop(Simulator &s, const Entry &e)
    {
        constexpr unsigned bytes = Byte ? 1 : 4;
        unsigned *r = fileSlots(s);
        const Entry &add = (&e)[1], &cmp = (&e)[2], &branch = (&e)[3];
        unsigned &indexSlot = r[e.args[2]];
        unsigned i = indexSlot, unused = 0;
        const unsigned value = r[e.args[0]], base = r[e.args[1]], shift = e.args[4], bound = cmp.args[3];
        const unsigned stride = AddImmediate ? add.args[3] : Ops::immediateShift(r[add.args[2]], 0, add.args[4], unused);
        ARMSimulator &c = core(s);
        for (;;) {
            const unsigned address = base + (i << shift);
            std::uint8_t *page = c.template directWritePage<bytes, false>(address);
            if (!page) [[unlikely]] {
                indexSlot = i;
                return transfer<Byte ? 28u : 24u, true, true>(s, e);
            }
            ARMSimulatorRAM::storeTo<bytes>(page, address, value);
            const unsigned n = i;
            i = n + stride;
            const bool taken = subtractionPasses<Cond>(i, bound);
            if (taken && turnsAgain(s))
                continue;
            indexSlot = i;
            ARMRegisterSlots view{r, ARMSimulator::kPSRMask};
            Ops::flagsAfterSub(view, i, bound, i - bound);
            if (!taken)
                return leaveLoop(s, branch);
            r[ARMRegisters::r15] = branch.args[3];
            c.m_nextAddress = 0xFFFFFFFFu;
            return turnTaken(s);
        }
    }

    // A loop of one block that stores a register through a base it steps by write-back, as a
    // memset does: STR or STRB of a register at the base plus or minus an immediate, pre-indexed
    // with write-back or post-indexed (Key as for transfer), then CMP of the base with an
    // immediate (Immediate) or with a register shifted left by an immediate, and the B back to
    // the block's start under Cond after it (neither the stored register nor the compared one
    // the base). The turns the loop may make by itself run inside the handler with the base in
    // hand while each store reaches plain memory inline; a store that does not leaves the turn
    // to the chain of the block's entries, from its store.
    template <unsigned Key, bool Immediate, unsigned Cond> static void baseStoreLoop(Simulator &s, const Entry &e)
    {
        constexpr bool P = (Key >> 4) & 1, U = (Key >> 3) & 1, B = (Key >> 2) & 1;
        constexpr unsigned bytes = B ? 1 : 4;
        unsigned *r = fileSlots(s);
        const Entry &cmp = (&e)[1], &branch = (&e)[2];
        unsigned &baseSlot = r[e.args[1]];
        unsigned base = baseSlot, unused = 0;
        const unsigned value = r[e.args[0]], offset = e.args[3];
        const unsigned bound = Immediate ? cmp.args[3] : Ops::immediateShift(r[cmp.args[2]], 0, cmp.args[4], unused);
        ARMSimulator &c = core(s);
        for (;;) {
            const unsigned moved = U ? base + offset : base - offset;
            const unsigned address = P ? moved : base;
            std::uint8_t *page = c.template directWritePage<bytes, false>(address);
            if (!page) [[unlikely]] {
                baseSlot = base;
                return transfer<Key, false, true>(s, e);
            }
            ARMSimulatorRAM::storeTo<bytes>(page, address, value);
            base = moved;
            const bool taken = subtractionPasses<Cond>(base, bound);
            if (taken && turnsAgain(s))
                continue;
            baseSlot = base;
            ARMRegisterSlots view{r, ARMSimulator::kPSRMask};
            Ops::flagsAfterSub(view, base, bound, base - bound);
            if (!taken)
                return leaveLoop(s, branch);
            r[ARMRegisters::r15] = branch.args[3];
            c.m_nextAddress = 0xFFFFFFFFu;
            return turnTaken(s);
        }
    }

    // A loop of one block that scans bytes for one equal to an immediate while counting, as a
    // sieve looks for its next prime (the next zero): ADD of an immediate to a count x, CMP of x with an immediate, a conditional
    // B forward out of the block (a side exit) on its flags, MOV of a pointer q into p, ADD of an
    // immediate to p into q, LDRB of v at p plus an immediate, and CMP of v with an immediate with
    // the BNE back to the block's start after it (x, p, q and v distinct). The turns the loop may
    // make by itself run inside the handler with the four registers in hand while each load
    // reaches plain memory inline; where the side exit is taken the registers and flags are
    // written and the side exit leaves the block, and a load that does not reach plain memory
    // inline leaves its turn to the chain from the load.
    static void scanLoop(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        const Entry &cmp = (&e)[1], &exit = (&e)[2], &move = (&e)[3], &add = (&e)[4], &load = (&e)[5],
                    &test = (&e)[6], &branch = (&e)[7];
        unsigned &xSlot = r[e.args[0]], &pSlot = r[move.args[0]], &qSlot = r[move.args[2]], &vSlot = r[load.args[0]];
        unsigned x = xSlot, p = pSlot, q = qSlot, v = vSlot;
        const unsigned step = e.args[3], limit = cmp.args[3], exitCondition = exit.opcode >> 28, stride = add.args[3],
                       offset = load.args[3], sentinel = test.args[3];
        ARMSimulator &c = core(s);
        ARMRegisterSlots view{r, ARMSimulator::kPSRMask};
        for (;;) {
            x += step;
            const unsigned left = x - limit;
            const bool exits =
                passesOn(exitCondition, ARMSimFlags::merged(r[ARMRegisters::cpsr], ARMSimFlags::kKeepNZCV,
                                                            ARMSimFlags::nzcv(left, ARMSimFlags::carryAfterSub(x, limit, left),
                                                                              ARMSimFlags::overflowAfterSub(x, limit, left)),
                                                            ARMSimulator::kPSRMask));
            if (exits || !c.template directReadPage<1, false>(q + offset)) [[unlikely]] {
                // (The side exit, or a load that leaves the inline path: the entries from there
                // on as the chain runs them.)
                xSlot = x;
                Ops::flagsAfterSub(view, x, limit, left);
                pSlot = p;
                qSlot = q;
                vSlot = v;
                if (exits)
                    return sideExit(s, exit);
                return move.handler(s, move);
            }
            p = q;
            q = p + stride;
            v = ARMSimulatorRAM::loadFrom<1>(c.template directReadPage<1, false>(p + offset), p + offset);
            const bool taken = v != sentinel;
            if (taken && turnsAgain(s))
                continue;
            xSlot = x;
            pSlot = p;
            qSlot = q;
            vSlot = v;
            Ops::flagsAfterSub(view, v, sentinel, v - sentinel);
            if (!taken)
                return leaveLoop(s, branch);
            r[ARMRegisters::r15] = branch.args[3];
            c.m_nextAddress = 0xFFFFFFFFu;
            return turnTaken(s);
        }
    }

    // The loop of one block that shifts a divisor up as libgcc builds it: CMP of a register A
    // with an immediate, CMP under condition Cond (0..13) of A with a register B shifted left by
    // an immediate, MOV under Cond of A onto itself shifted left by an immediate, the same of a
    // third register C, and the B back to the block's start under Cond (A, B and C distinct).
    // The turns the loop may make by itself run inside the handler with A and C in hand, each
    // decided from the operands of the compare that ran last; the flags are written once, the
    // last compare's, where the loop ends or no further turn is allowed.
    template <unsigned Cond> static void shiftUpLoop(Simulator &s, const Entry &e)
    {
        unsigned *r = fileSlots(s);
        const Entry &second = (&e)[1], &first = (&e)[2], &other = (&e)[3], &branch = (&e)[4];
        unsigned &aSlot = r[e.args[1]], &cSlot = r[other.args[0]];
        unsigned a = aSlot, c = cSlot;
        const unsigned b = r[second.args[2]], limit = e.args[3], bBy = second.args[4], aBy = first.args[4],
                       cBy = other.args[4];
        unsigned unused = 0;
        const unsigned operandB = Ops::immediateShift(b, 0, bBy, unused);
        for (;;) {
            unsigned operand = limit;
            if (subtractionPasses<Cond>(a, limit))
                operand = operandB;
            const bool taken = subtractionPasses<Cond>(a, operand);
            if (taken) {
                const unsigned compared = a;
                a = Ops::immediateShift(a, 0, aBy, unused);
                c = Ops::immediateShift(c, 0, cBy, unused);
                if (turnsAgain(s))
                    continue;
                ARMRegisterSlots view{r, ARMSimulator::kPSRMask};
                Ops::flagsAfterSub(view, compared, operand, compared - operand);
                aSlot = a;
                cSlot = c;
                r[ARMRegisters::r15] = branch.args[3];
                core(s).m_nextAddress = 0xFFFFFFFFu;
                return turnTaken(s);
            }
            ARMRegisterSlots view{r, ARMSimulator::kPSRMask};
            Ops::flagsAfterSub(view, a, operand, a - operand);
            aSlot = a;
            cSlot = c;
            return leaveLoop(s, branch);
        }
    }

    // An entry that sets the flags (Step, its step form) and the conditional B that ends the
    // block after it (Last, that B's form in the chain), in one handler: the two as the chain
    // runs them one after the other, without its call between them.
    template <Entry::Handler Step, Entry::Handler Last>
    [[gnu::flatten]] static void flagsThenBranch(Simulator &s, const Entry &e)
    {
        Step(s, e);
        const Entry &branch = (&e)[1];
        return Last(s, branch);
    }

    // Replaces the copy's handler by a specialised one where the entry has one in the block's
    // context (and sets chained to its chaining form, conditional to that form under the
    // entry's condition); false leaves it as it is (the general handler, which takes the step
    // state).
    static bool specialise(Entry &copy, const ARMBlockContext &context, Entry::Handler &chained,
                           Entry::Handler &conditional);
};

namespace {

using H = ARMStateBlockHandlers;
using ARMPredecoding::byOperation;

// Each table in its three forms: 0 the step handlers, 1 the chaining ones, 2 the chaining ones
// under the entry's condition.
template <int Form, Entry::Handler Step, Entry::Handler Chained>
constexpr Entry::Handler kFormOf = Form == 0 ? Step : Form == 1 ? Chained : &H::onCondition<Chained>;
template <int Form>
constexpr auto kDataImmediateOf = byOperation<32>([](auto key) -> Entry::Handler {
    constexpr unsigned k = decltype(key)::value;
    return kFormOf<Form, &H::dataImmediate<k, false>, &H::dataImmediate<k, true>>;
});
template <int Form>
constexpr auto kDataShiftedOf = byOperation<128>([](auto key) -> Entry::Handler {
    constexpr unsigned k = decltype(key)::value;
    return kFormOf<Form, &H::dataShifted<k, false>, &H::dataShifted<k, true>>;
});
// The chain's forms of the conditional operations without flags that select their result
// (dataSelected), by the keys of the two tables above; null for the others.
constexpr auto kDataImmediateSelected = byOperation<32>([](auto key) -> Entry::Handler {
    constexpr unsigned k = decltype(key)::value;
    constexpr unsigned op = k >> 1;
    if constexpr ((k & 1) == 0 && (op < 8 || op > 11))
        return &H::dataSelected<k, false>;
    else
        return nullptr;
});
constexpr auto kDataShiftedSelected = byOperation<128>([](auto key) -> Entry::Handler {
    constexpr unsigned k = decltype(key)::value;
    constexpr unsigned op = k >> 3;
    if constexpr (((k >> 2) & 1) == 0 && (op < 8 || op > 11))
        return &H::dataSelected<k, true>;
    else
        return nullptr;
});
template <int Form>
constexpr auto kDataRegisterShiftedOf = byOperation<128>([](auto key) -> Entry::Handler {
    constexpr unsigned k = decltype(key)::value;
    return kFormOf<Form, &H::dataRegisterShifted<k, false>, &H::dataRegisterShifted<k, true>>;
});
template <int Form>
constexpr auto kTransferImmediateOf = byOperation<32>([](auto key) -> Entry::Handler {
    constexpr unsigned k = decltype(key)::value;
    return kFormOf<Form, &H::transfer<k, false, false>, &H::transfer<k, false, true>>;
});
template <int Form>
constexpr auto kTransferRegisterOf = byOperation<32>([](auto key) -> Entry::Handler {
    constexpr unsigned k = decltype(key)::value;
    return kFormOf<Form, &H::transfer<k, true, false>, &H::transfer<k, true, true>>;
});
template <int Form>
constexpr auto kLiteralOf = byOperation<32>([](auto key) -> Entry::Handler {
    constexpr unsigned k = decltype(key)::value;
    return kFormOf<Form, &H::literal<k, false>, &H::literal<k, true>>;
});
template <int Form>
constexpr auto kMultipleOf = byOperation<4>([](auto key) -> Entry::Handler {
    constexpr unsigned k = decltype(key)::value;
    return kFormOf<Form, &H::multiple<k, false>, &H::multiple<k, true>>;
});
constexpr auto kCompareSubtractOr = byOperation<16>([](auto key) -> Entry::Handler {
    return &H::compareSubtractOr<decltype(key)::value>;
});
constexpr auto kCompareSubtractOrWithoutFlags = byOperation<16>([](auto key) -> Entry::Handler {
    return &H::compareSubtractOr<decltype(key)::value, false>;
});
// divisionSteps by the first step's shifts (LSL and LSL, or LSR and LSR) << 4 | the count of
// steps (2 to 4) << 1 | whether the last one's flags are written.
constexpr auto kDivisionSteps = byOperation<32>([](auto key) -> Entry::Handler {
    constexpr unsigned k = decltype(key)::value;
    constexpr unsigned count = (k >> 1) & 7;
    if constexpr (count < 2 || count > 4)
        return nullptr;
    else
        return &H::divisionSteps<(k >> 4) != 0 ? 5u : 0u, count, (k & 1) != 0>;
});
// compareThenCompare by whether the first is of a shifted register << 5 | the condition << 1 |
// whether the second is.
constexpr auto kCompareThenCompare = byOperation<64>([](auto key) -> Entry::Handler {
    constexpr unsigned k = decltype(key)::value;
    constexpr unsigned condition = (k >> 1) & 15;
    if constexpr (condition >= 14)
        return nullptr;
    else
        return &H::compareThenCompare<(k >> 5) != 0, condition, (k & 1) != 0>;
});
// compareThenMove by the condition << 3 | the move's S << 2 | its shift type.
constexpr auto kCompareThenMove = byOperation<128>([](auto key) -> Entry::Handler {
    constexpr unsigned k = decltype(key)::value;
    if constexpr ((k >> 3) >= 14)
        return nullptr;
    else
        return &H::compareThenMove<(k >> 3), (k & 7)>;
});
// compareThenMove with a second move, by the condition << 5 | the first move's S << 4 | its
// shift type << 2 | the second's.
constexpr auto kCompareThenMoves = byOperation<512>([](auto key) -> Entry::Handler {
    constexpr unsigned k = decltype(key)::value;
    if constexpr ((k >> 5) >= 14)
        return nullptr;
    else
        return &H::compareThenMove<(k >> 5), ((k >> 2) & 7), (k & 3) + 1>;
});
// bitTestThenSelected by whether the test is a TST << 8 | whether its flags are written << 7 |
// the second's key in kDataShiftedSelected (its shifted form) or kDataImmediateSelected with
// bit 6 set (its immediate form).
constexpr auto kBitTestThenSelected = byOperation<512>([](auto key) -> Entry::Handler {
    constexpr unsigned k = decltype(key)::value;
    constexpr bool test = (k >> 8) != 0, flags = ((k >> 7) & 1) != 0, immediate = ((k >> 6) & 1) != 0;
    constexpr unsigned second = immediate ? k & 31 : k & 63;
    constexpr unsigned op = immediate ? second >> 1 : second >> 2;
    if constexpr ((immediate && (second & 1) != 0) || (op >= 8 && op <= 11))
        return nullptr;
    else
        return &H::bitTestThenSelected<test, immediate ? second : (op << 3 | (second & 3)), !immediate, flags>;
});
// divisionLoop by the first step's shifts (LSL and LSL, or LSR and LSR) << 6 | the count of
// steps (2 to 4) << 3 | the bit register's move's S << 2 | the moves' shift type.
constexpr auto kDivisionLoop = byOperation<128>([](auto key) -> Entry::Handler {
    constexpr unsigned k = decltype(key)::value;
    constexpr unsigned count = (k >> 3) & 7;
    if constexpr (count < 2 || count > 4)
        return nullptr;
    else
        return &H::divisionLoop<(k >> 6) != 0 ? 5u : 0u, count, (k & 7)>;
});
// storeLoop by whether it stores bytes << 5 | whether it adds an immediate << 4 | the condition.
constexpr auto kStoreLoop = byOperation<64>([](auto key) -> Entry::Handler {
    constexpr unsigned k = decltype(key)::value;
    if constexpr ((k & 15) >= 14)
        return nullptr;
    else
        return &H::storeLoop<(k >> 5) != 0, ((k >> 4) & 1) != 0, (k & 15)>;
});
// The chain's STR and STRB with an immediate offset that write their base back, by the form
// (P << 2 | U << 1 | B: pre-indexed with write-back or post-indexed, up or down, bytes).
template <unsigned Form> constexpr unsigned kBaseStoreKey = (Form >> 2) << 4 | (Form & 3) << 2 | (Form >> 2) << 1;
constexpr auto kBaseStores = byOperation<8>([](auto key) -> Entry::Handler {
    return &H::transfer<kBaseStoreKey<decltype(key)::value>, false, true>;
});
// baseStoreLoop by the store's form << 5 | whether the CMP is of an immediate << 4 | the condition.
constexpr auto kBaseStoreLoop = byOperation<256>([](auto key) -> Entry::Handler {
    constexpr unsigned k = decltype(key)::value;
    if constexpr ((k & 15) >= 14)
        return nullptr;
    else
        return &H::baseStoreLoop<kBaseStoreKey<(k >> 5)>, ((k >> 4) & 1) != 0, (k & 15)>;
});
// shiftUpLoop by its condition.
constexpr auto kShiftUpLoop = byOperation<16>([](auto key) -> Entry::Handler {
    constexpr unsigned k = decltype(key)::value;
    if constexpr (k >= 14)
        return nullptr;
    else
        return &H::shiftUpLoop<k>;
});
// The chain's wrappers by their steps (ARMBlockStep bits).
constexpr auto kStepped = byOperation<32>([](auto key) -> Entry::Handler {
    return &H::stepped<decltype(key)::value>;
});

// The operations that set the flags which a conditional B after them may share a handler with
// (flagsThenBranch): each step form, and the handler of the pair before a B that leaves the
// block and before one that turns.
struct FlagsThenBranch {
    Entry::Handler step, beforeBranch, beforeTurn;
};
template <Entry::Handler Step>
constexpr FlagsThenBranch kFlagsThenBranchOf{Step, &H::flagsThenBranch<Step, &H::lastBranch<false, true>>,
                                             &H::flagsThenBranch<Step, &H::turnBranch<false, true>>};
constexpr FlagsThenBranch kFlagsThenBranch[] = {
    kFlagsThenBranchOf<&H::dataImmediate<21u, false>>, // CMP
    kFlagsThenBranchOf<&H::dataImmediate<23u, false>>, // CMN
    kFlagsThenBranchOf<&H::dataImmediate<17u, false>>, // TST
    kFlagsThenBranchOf<&H::dataImmediate<5u, false>>,  // SUBS
    kFlagsThenBranchOf<&H::dataImmediate<9u, false>>,  // ADDS
    kFlagsThenBranchOf<&H::dataShifted<84u, false>>,   // CMP of registers
};

// compareThenBranch for the compare or subtraction whose step form is Step, by the branch's
// condition << 1 | whether it turns.
template <Entry::Handler Step, bool Shifted>
constexpr auto kCompareThenBranchOf = byOperation<28>([](auto key) -> Entry::Handler {
    constexpr unsigned k = decltype(key)::value;
    return &H::compareThenBranch<Step, Shifted, (k >> 1), (k & 1) != 0>;
});
struct CompareThenBranch {
    Entry::Handler step;
    const std::array<Entry::Handler, 28> &forms;
};
const CompareThenBranch kCompareThenBranch[] = {
    {&H::dataImmediate<21u, false>, kCompareThenBranchOf<&H::dataImmediate<21u, false>, false>}, // CMP
    {&H::dataImmediate<5u, false>, kCompareThenBranchOf<&H::dataImmediate<5u, false>, false>},   // SUBS
    {&H::dataShifted<84u, false>, kCompareThenBranchOf<&H::dataShifted<84u, false>, true>},      // CMP of registers
};

// Sets the copy's handler, chained and conditional to the three forms of table's row.
#define DRAVO_ARM_BLOCK_TABLE(name)                                                                \
    [[gnu::always_inline]] inline void name(Entry &copy, Entry::Handler &chained,                 \
                                            Entry::Handler &conditional, unsigned row)             \
    {                                                                                              \
        copy.handler = name##Of<0>[row];                                                           \
        chained = name##Of<1>[row];                                                                \
        conditional = name##Of<2>[row];                                                            \
    }
DRAVO_ARM_BLOCK_TABLE(kDataImmediate)
DRAVO_ARM_BLOCK_TABLE(kDataShifted)
DRAVO_ARM_BLOCK_TABLE(kDataRegisterShifted)
DRAVO_ARM_BLOCK_TABLE(kTransferImmediate)
DRAVO_ARM_BLOCK_TABLE(kTransferRegister)
DRAVO_ARM_BLOCK_TABLE(kLiteral)
DRAVO_ARM_BLOCK_TABLE(kMultiple)
#undef DRAVO_ARM_BLOCK_TABLE

} // namespace

bool ARMStateBlockHandlers::specialise(Entry &copy, const ARMBlockContext &context,
                                       Entry::Handler &chained, Entry::Handler &conditional)
{
    if (copy.callback == Entry::kNoCallback)
        return false;
    const std::uint32_t a[10] = {copy.args[0], copy.args[1], copy.args[2], copy.args[3],
                                 copy.args[4], copy.args[5], copy.args[6], copy.args[7],
                                 copy.args[8], copy.args[9]};
    constexpr std::uint8_t kNone = ARMBlockContext::kNone;
    const auto read = [&](unsigned n) { return context.readSlot[n & 15]; };
    const auto written = [&](unsigned n) { return context.writeSlot[n & 15]; };
    switch (Callback(copy.callback)) {
    case Callback::ARMDataProcessingImmediate:      // opcode, S, Rn, Rd, rotate, imm8
    case Callback::ARMDataProcessingImmediateShift: // opcode, S, Rn, Rd, imm5, type, Rm
    case Callback::ARMDataProcessingRegisterShift: { // opcode, S, Rn, Rd, Rs, type, Rm
        const unsigned op = a[0] & 15;
        const bool S = a[1] != 0;
        const bool test = op >= 8 && op <= 11, move = op == 13 || op == 15;
        const std::uint8_t rd = test ? 0 : written(a[3]);
        const std::uint8_t rn = move ? 0 : read(a[2]);
        if (rd == kNone || rn == kNone || (test && !S))
            return false;
        const Callback callback = Callback(copy.callback);
        if (callback == Callback::ARMDataProcessingImmediate) {
            const unsigned operand = ARMSimBits::rotateRight(a[5] & 0xFF, 2 * (a[4] & 15));
            copy.args[3] = operand;
            copy.args[6] = (a[4] & 15) == 0 ? 2 : operand >> 31;
            kDataImmediate(copy, chained, conditional, op << 1 | S);
        } else {
            const std::uint8_t rm = read(a[6]);
            if (rm == kNone)
                return false;
            copy.args[2] = rm;
            if (callback == Callback::ARMDataProcessingImmediateShift) {
                copy.args[4] = a[4] & 31;
                kDataShifted(copy, chained, conditional, op << 3 | unsigned(S) << 2 | (a[5] & 3));
            } else {
                const std::uint8_t rs = read(a[4]);
                if (rs == kNone)
                    return false;
                copy.args[5] = rs;
                kDataRegisterShifted(copy, chained, conditional, op << 3 | unsigned(S) << 2 | (a[5] & 3));
            }
        }
        copy.args[0] = rd;
        copy.args[1] = rn;
        return true;
    }
    case Callback::ARMLoadStoreImmediateOffset: // P, U, B, W, L, Rn, Rd, imm12
    case Callback::ARMLoadStoreRegisterOffset: { // ..., imm5, type, Rm
        const bool P = a[0] != 0, U = a[1] != 0, B = a[2] != 0, W = a[3] != 0, L = a[4] != 0;
        const unsigned Rn = a[5] & 15, Rd = a[6] & 15;
        const bool writeBack = !P || W;
        // The unprivileged forms, stores of the PC, write-back into the transferred register.
        if ((!P && W) || Rd == 15 || (writeBack && Rn == Rd))
            return false;
        const unsigned key = unsigned(P) << 4 | unsigned(U) << 3 | unsigned(B) << 2
                             | unsigned(W) << 1 | unsigned(L);
        const std::uint8_t rd = L ? written(Rd) : read(Rd);
        if (rd == kNone)
            return false;
        const bool registerOffset = Callback(copy.callback) == Callback::ARMLoadStoreRegisterOffset;
        if (Rn == 15) {
            if (registerOffset || writeBack || !L)
                return false;
            const unsigned base = copy.address + 8;
            copy.args[0] = rd;
            copy.args[3] = U ? base + (a[7] & 0xFFF) : base - (a[7] & 0xFFF);
            kLiteral(copy, chained, conditional, key);
            return true;
        }
        const std::uint8_t rn = read(Rn);
        if (rn == kNone || (writeBack && written(Rn) != rn))
            return false;
        if (registerOffset) {
            const std::uint8_t rm = read(a[9]);
            if ((a[8] & 3) != 0 || rm == kNone) // LSL only
                return false;
            copy.args[2] = rm;
            copy.args[4] = a[7] & 31;
            kTransferRegister(copy, chained, conditional, key);
        } else {
            copy.args[3] = a[7] & 0xFFF;
            kTransferImmediate(copy, chained, conditional, key);
        }
        copy.args[0] = rd;
        copy.args[1] = rn;
        return true;
    }
    case Callback::ARMLoadStoreMultipleInstruction: { // P, U, S, W, L, Rn, list
        const bool P = a[0] != 0, U = a[1] != 0, S = a[2] != 0, W = a[3] != 0, L = a[4] != 0;
        const unsigned Rn = a[5] & 15, list = a[6] & 0xFFFF;
        if (S || list == 0 || (list & 0x8000) || Rn == 15)
            return false;
        const std::uint8_t rn = read(Rn);
        if (rn == kNone || (W && written(Rn) != rn))
            return false;
        for (unsigned n = 0; n < 15; ++n) {
            if (!((list >> n) & 1))
                continue;
            const std::uint8_t slot = L ? written(n) : read(n);
            if (slot == kNone || (n < 13 && slot != n))
                return false;
        }
        const unsigned bytes = 4 * unsigned(std::popcount(list));
        copy.args[0] = list;
        copy.args[1] = rn;
        copy.args[3] = U ? (P ? 4u : 0u) : (P ? 0u - bytes : 4u - bytes);
        copy.args[4] = L ? written(13) : read(13);
        copy.args[5] = L ? written(14) : read(14);
        copy.args[6] = U ? bytes : 0u - bytes;
        copy.args[7] = bytes;
        kMultiple(copy, chained, conditional, unsigned(W) << 1 | unsigned(L));
        return true;
    }
    case Callback::ARMBranchAndBranchWithLink: { // L, imm24
        const bool link = a[0] != 0;
        copy.args[3] = copy.address + 8 + (ARMSimBits::signExtend(a[1] & 0xFFFFFF, 24) << 2);
        if (link) {
            const std::uint8_t lr = written(14);
            if (lr == kNone)
                return false;
            copy.args[4] = lr;
            copy.args[5] = copy.address + 4;
            copy.handler = &H::branch<true, false>;
            chained = &H::branch<true, true>;
            conditional = &H::onCondition<&H::branch<true, true>>;
        } else {
            copy.handler = &H::branch<false, false>;
            chained = &H::branch<false, true>;
            conditional = &H::onCondition<&H::branch<false, true>>;
        }
        return true;
    }
    case Callback::ARMBranchExchangeInstructionSet: { // kind (1 BX, 3 BLX), Rm
        const bool link = a[0] == 3;
        const std::uint8_t rm = read(a[1]);
        const std::uint8_t lr = link ? written(14) : 0;
        if ((a[0] != 1 && !link) || rm == kNone || lr == kNone)
            return false;
        copy.args[2] = rm;
        copy.args[4] = lr;
        copy.args[5] = copy.address + 4;
        // Always a block's last entry: its chain form is set with the block's end.
        copy.handler = link ? &H::exchange<true, false> : &H::exchange<false, false>;
        chained = copy.handler;
        conditional = nullptr;
        return true;
    }
    case Callback::ARM_SMULL: // S, RdHi, RdLo, Rs, Rm
    case Callback::ARM_UMULL: {
        const bool isSigned = Callback(copy.callback) == Callback::ARM_SMULL;
        const std::uint8_t hi = written(a[1]), lo = written(a[2]), rs = read(a[3]), rm = read(a[4]);
        if (a[0] || hi == kNone || lo == kNone || rs == kNone || rm == kNone)
            return false;
        copy.args[0] = lo;
        copy.args[1] = hi;
        copy.args[2] = rm;
        copy.args[5] = rs;
        copy.handler = isSigned ? &H::multiplyLong<true, false> : &H::multiplyLong<false, false>;
        chained = isSigned ? &H::multiplyLong<true, true> : &H::multiplyLong<false, true>;
        conditional = isSigned ? &H::onCondition<&H::multiplyLong<true, true>>
                               : &H::onCondition<&H::multiplyLong<false, true>>;
        return true;
    }
    case Callback::ARM_MLA:   // S, Rd, Ra, Rs, Rm
    case Callback::ARM_MUL: { // S, Rd, Rs, Rm
        const bool accumulate = Callback(copy.callback) == Callback::ARM_MLA;
        const unsigned Rs = accumulate ? a[3] : a[2], Rm = accumulate ? a[4] : a[3];
        const std::uint8_t rd = written(a[1]), rs = read(Rs), rm = read(Rm);
        const std::uint8_t ra = accumulate ? read(a[2]) : 0;
        if (a[0] || rd == kNone || rs == kNone || rm == kNone || ra == kNone)
            return false;
        copy.args[0] = rd;
        copy.args[1] = ra;
        copy.args[2] = rm;
        copy.args[5] = rs;
        copy.handler = accumulate ? &H::multiply<true, false> : &H::multiply<false, false>;
        chained = accumulate ? &H::multiply<true, true> : &H::multiply<false, true>;
        conditional = accumulate ? &H::onCondition<&H::multiply<true, true>>
                                 : &H::onCondition<&H::multiply<false, true>>;
        return true;
    }
    default:
        return false;
    }
}

ARMInstructionBlock *ARMSimulator::makeARMBlock(std::uint32_t address, std::uint32_t state,
                                                std::uint64_t generation)
{
    const ARMPredecodedInstruction *const cache = decodeCache();
    const std::uint32_t mask = m_decodeMask;
    const ARMBlockContext context = ARMBlockContextFor(state & 0x1F, true, kPSRMask);
    // Runs counted for the block this one replaces (or any other) reach the counts first, the
    // places of whole runs (which name the blocks and their keys) the trace and the counts.
    if (m_armPlaced != 0)
        settleARMPlaces();
    if (m_blockRuns.pending())
        m_blockRuns.flushBefore(m_counts, m_blocks.at(address));
    if (!m_armStepHandlers) [[unlikely]]
        m_armStepHandlers = std::make_unique<Entry::Handler[][ARMInstructionBlock::kMaxLength]>(
            ARMInstructionBlocks::kBlocks);
    Entry::Handler *const stepHandlers = m_armStepHandlers[ARMInstructionBlocks::slotOf(address)];
    Entry::Handler chained[ARMInstructionBlock::kMaxLength];
    Entry::Handler conditional[ARMInstructionBlock::kMaxLength] = {};
    ARMInstructionBlock &block = m_blocks.at(address);
    block.address = 0xFFFFFFFFu;
    block.through = 0;
    block.linked = nullptr;
    block.linkedFall = nullptr;
    unsigned length = 0;
    std::uint32_t at = address, last = address;
    while (length < ARMInstructionBlock::kMaxLength) {
        const Entry &entry = cache[(at >> 1) & mask];
        if (entry.address != at || entry.generation != std::uint32_t(generation)
            || entry.kind != Entry::ARMOpcode)
            break;
        const unsigned condition = entry.opcode >> 28;
        if (condition == 15)
            break; // the unconditional space takes the step's own rule
        bool memory = false;
        const ARMFlow flow = armFlowOf(entry, memory);
        if (flow == ARMFlow::Excluded)
            break;
        Entry &copy = block.entries[length];
        copy = entry;
        std::uint8_t how = 0;
        if (!ARMStateBlockHandlers::specialise(copy, context, chained[length], conditional[length]))
            how |= kAnnounce;
        stepHandlers[length] = copy.handler;
        if (condition != 14)
            how |= kConditional;
        // A conditional B forward goes on in the block where it does not pass (a side exit,
        // unless it turns out to be the last entry); one back (a loop's, mostly taken) ends the
        // block, which then turns or leads into the loop's block by itself.
        const bool exits =
            condition != 14 && copy.handler == &H::branch<false, false> && copy.args[3] > at;
        if (exits)
            how |= kExit;
        // A specialised load or store looks after its own access where it leaves the inline
        // path (transferFull); an access through a general handler is looked at after it.
        if (memory && (how & kAnnounce))
            how |= kChecks;
        else if (memory && (how & kConditional))
            how |= kEnds; // its step handler looks after its own access (transferFull)
        block.conditions[length] = std::uint8_t(condition);
        block.steps[length] = how;
        ++length;
        last = at;
        if ((flow == ARMFlow::Ends && !exits) || at >= 0xFFFFFFF8u)
            break;
        at += 4;
    }
    if (length == 0)
        return nullptr;
    // The last entry leaves the step state; the look after it is the block's end.
    block.steps[length - 1] =
        std::uint8_t((block.steps[length - 1] & ~(kChecks | kExit)) | kAnnounce | kLast);
    // The chain: an entry's operation alone where it has no more steps, its operation under its
    // condition where that is its only other step (a load or store that ends the block after
    // itself where its access leaves plain memory), else its wrapper; a B or BL at the end in
    // its own form, after which nothing is to be looked at.
    for (unsigned i = 0; i < length; ++i) {
        const std::uint8_t how = block.steps[i];
        block.entries[i].handler = (how & kExit) != 0 ? &H::sideExit
                                   : how == 0 ? chained[i]
                                   : (how & ~kEnds) == kConditional && conditional[i]
                                       ? conditional[i]
                                       : kStepped[how];
    }
    // A conditional operation without flags under the flags of a logical operation before it
    // in the block (a test of bits, TST or ANDS say, with only such conditional operations
    // between them) selects its result rather than branching: a condition on bits of data
    // goes either way as often, where one on a compare of a count or a bound mostly goes one
    // way (and a branch then keeps the result off the flags' path). Not where a conditional
    // entry after it under the same flags branches anyway (a store, say, or the block's B):
    // that branch then goes the way this one would have, and the selection only adds work.
    const auto selectedFor = [&](unsigned i) -> Entry::Handler {
        const Entry &entry = block.entries[i];
        if (block.steps[i] != kConditional || entry.handler != conditional[i])
            return nullptr;
        const std::uint32_t op = entry.opcode;
        const Callback callback = Callback(entry.callback);
        if (callback == Callback::ARMDataProcessingImmediate)
            return kDataImmediateSelected[((op >> 21) & 15) << 1 | ((op >> 20) & 1)];
        if (callback == Callback::ARMDataProcessingImmediateShift)
            return kDataShiftedSelected[((op >> 21) & 15) << 3 | ((op >> 20) & 1) << 2 | ((op >> 5) & 3)];
        return nullptr;
    };
    for (unsigned i = 1; i < length; ++i) {
        Entry &entry = block.entries[i];
        const Entry::Handler selected = selectedFor(i);
        if (!selected)
            continue;
        bool branchesAfter = false;
        for (unsigned k = i + 1; k < length && (block.steps[k] & kConditional) != 0 && !branchesAfter; ++k)
            branchesAfter = !selectedFor(k);
        if (branchesAfter)
            continue;
        for (unsigned j = i; j-- > 0;) {
            const std::uint32_t before = block.entries[j].opcode;
            const Callback kind = Callback(block.entries[j].callback);
            const bool dataProcessing = kind == Callback::ARMDataProcessingImmediate
                                        || kind == Callback::ARMDataProcessingImmediateShift
                                        || kind == Callback::ARMDataProcessingRegisterShift;
            if (!dataProcessing)
                break;
            if (before & (1u << 20)) { // sets the flags
                const unsigned operation = (before >> 21) & 15;
                const bool logical = operation <= 1 || operation == 8 || operation == 9 || operation >= 12;
                if (logical && (before >> 28) == 14)
                    entry.handler = selected;
                break;
            }
            if ((before >> 28) == 14)
                break; // an unconditional operation between them
        }
    }
    // Runs of entries that apply one operation with an immediate to one register (immediateRun),
    // from entries that run their specialised handler alone, before the last.
    const auto foldable = [&](unsigned i) {
        const std::uint32_t op = block.entries[i].opcode;
        const unsigned operation = (op >> 21) & 15;
        return block.steps[i] == 0 && Callback(block.entries[i].callback) == Callback::ARMDataProcessingImmediate
               && (op >> 28) == 14 && !(op & (1u << 20)) && ((op >> 16) & 15) == ((op >> 12) & 15)
               && (operation <= 2 || operation == 4 || operation == 12 || operation == 14);
    };
    for (unsigned i = 0; i + 2 < length;) {
        if (!foldable(i)) {
            ++i;
            continue;
        }
        Entry &first = block.entries[i];
        const unsigned operation = (first.opcode >> 21) & 15;
        std::uint32_t folded = first.args[3];
        unsigned j = i + 1;
        for (; j + 1 < length && foldable(j) && ((block.entries[j].opcode >> 21) & 15) == operation
               && block.entries[j].args[0] == first.args[0];
             ++j) {
            const std::uint32_t operand = block.entries[j].args[3];
            folded = operation == 0 ? folded & operand
                     : operation == 1 ? folded ^ operand
                     : operation <= 4 ? folded + operand // SUB and ADD
                                      : folded | operand; // ORR and BIC
        }
        if (j - i >= 2) {
            first.args[7] = folded;
            first.args[8] = j - i;
            first.handler = operation == 0   ? &H::immediateRun<0>
                            : operation == 1 ? &H::immediateRun<1>
                            : operation == 2 ? &H::immediateRun<2>
                            : operation == 4 ? &H::immediateRun<4>
                            : operation == 12 ? &H::immediateRun<12>
                                              : &H::immediateRun<14>;
        }
        i = j;
    }
    // A CMP and a conditional CMP after it (compareThenCompare), each of an immediate or of a
    // register shifted left by an immediate, before the entries a block's end may pair.
    const auto compareForm = [&](unsigned i, bool &shifted) {
        const std::uint32_t op = block.entries[i].opcode;
        const Callback kind = Callback(block.entries[i].callback);
        shifted = kind == Callback::ARMDataProcessingImmediateShift;
        const unsigned bits = (op >> 20) & 0xFF; // I, the operation and S
        return (bits == 0x35 && kind == Callback::ARMDataProcessingImmediate)
               || (bits == 0x15 && shifted && ((op >> 5) & 3) == 0);
    };
    for (unsigned i = 0; i + 2 < length; ++i) {
        bool firstShifted = false, secondShifted = false;
        const unsigned condition = block.entries[i + 1].opcode >> 28;
        if (block.steps[i] != 0 || block.entries[i].handler != chained[i] || block.steps[i + 1] != kConditional
            || block.entries[i + 1].handler != conditional[i + 1] || condition >= 14
            || (block.entries[i].opcode >> 28) != 14 || !compareForm(i, firstShifted)
            || !compareForm(i + 1, secondShifted))
            continue;
        block.entries[i].handler =
            kCompareThenCompare[unsigned(firstShifted) << 5 | condition << 1 | unsigned(secondShifted)];
        ++i;
    }
    // A CMP of an immediate and a conditional MOV or MOVS of a register shifted by an immediate
    // after it (compareThenMove), where the chain goes on after the move.
    for (unsigned i = 0; i + 2 < length; ++i) {
        const std::uint32_t cmp = block.entries[i].opcode, move = block.entries[i + 1].opcode;
        const unsigned condition = move >> 28;
        if (block.steps[i] != 0 || block.entries[i].handler != chained[i] || block.steps[i + 1] != kConditional
            || block.entries[i + 1].handler != conditional[i + 1] || condition >= 14
            || Callback(block.entries[i].callback) != Callback::ARMDataProcessingImmediate
            || (cmp & 0xFFF00000u) != 0xE3500000u
            || Callback(block.entries[i + 1].callback) != Callback::ARMDataProcessingImmediateShift
            || (move & 0x0FE00010u) != 0x01A00000u || ((move >> 12) & 15) == 15)
            continue;
        block.entries[i].handler = kCompareThenMove[condition << 3 | ((move >> 20) & 1) << 2 | ((move >> 5) & 3)];
        ++i;
        // A MOV without S of a register shifted by an immediate under a condition right after it,
        // where the chain goes on after that one too.
        const std::uint32_t second = block.entries[i + 1].opcode;
        if (i + 2 < length && block.steps[i + 1] == kConditional && block.entries[i + 1].handler == conditional[i + 1]
            && (second >> 28) < 14
            && Callback(block.entries[i + 1].callback) == Callback::ARMDataProcessingImmediateShift
            && (second & 0x0FF00010u) == 0x01A00000u && ((second >> 12) & 15) != 15) {
            block.entries[i - 1].handler =
                kCompareThenMoves[condition << 5 | ((move >> 20) & 1) << 4 | ((move >> 5) & 3) << 2 | ((second >> 5) & 3)];
            ++i;
        }
    }
    // The division loops' step (compareSubtractOr), before the entries a block's end may pair.
    for (unsigned i = 0; i + 4 < length; ++i) {
        const std::uint32_t cmp = block.entries[i].opcode, sub = block.entries[i + 1].opcode,
                            orr = block.entries[i + 2].opcode;
        const unsigned rn = (cmp >> 16) & 15;
        if ((cmp & 0xFFF00010u) != 0xE1500000u || (sub & 0xFFF00010u) != 0x20400000u
            || (orr & 0xFFF00010u) != 0x21800000u || block.steps[i] != 0
            || block.steps[i + 1] != kConditional || block.steps[i + 2] != kConditional
            || block.entries[i].handler != chained[i] || block.entries[i + 1].handler != conditional[i + 1]
            || block.entries[i + 2].handler != conditional[i + 2]
            || ((sub >> 16) & 15) != rn || (sub & 0xFFFu) != (cmp & 0xFFFu)
            || (cmp & 0xFE0u) == 0x060u || (orr & 0xFE0u) == 0x060u) // RRX reads the carry
            continue;
        block.entries[i].handler = kCompareSubtractOr[((cmp >> 5) & 3) << 2 | ((orr >> 5) & 3)];
        i += 2;
    }
    Entry &end = block.entries[length - 1];
    const bool link = stepHandlers[length - 1] == &H::branch<true, false>;
    const bool branchEnd = link || stepHandlers[length - 1] == &H::branch<false, false>;
    // A BX or BLX of a register: the chain ends in its own form (to Thumb state through the
    // general body, after which the runner leaves ARM-state blocks).
    const bool exchangeLink = stepHandlers[length - 1] == &H::exchange<true, false>;
    const bool exchangeEnd = exchangeLink || stepHandlers[length - 1] == &H::exchange<false, false>;
    const bool quietEnd = branchEnd || exchangeEnd;
    const bool turns = branchEnd && end.args[3] == address; // a loop of one block
    m_armBlockTurns[ARMInstructionBlocks::slotOf(address)] = turns;
    if (exchangeEnd) {
        const bool conditional = (block.steps[length - 1] & kConditional) != 0;
        end.handler = exchangeLink ? (conditional ? &H::exchange<true, true, true> : &H::exchange<true, false, true>)
                                   : (conditional ? &H::exchange<false, true, true>
                                                  : &H::exchange<false, false, true>);
    }
    if (branchEnd) {
        const bool conditional = (block.steps[length - 1] & kConditional) != 0;
        if (turns)
            end.handler = link ? (conditional ? &H::turnBranch<true, true> : &H::turnBranch<true, false>)
                               : (conditional ? &H::turnBranch<false, true>
                                              : &H::turnBranch<false, false>);
        else
            end.handler = link ? (conditional ? &H::lastBranch<true, true> : &H::lastBranch<true, false>)
                               : (conditional ? &H::lastBranch<false, true>
                                              : &H::lastBranch<false, false>);
    }
    // A compare (or another operation that sets the flags) right before a conditional B that
    // ends the block, in one handler with it.
    if (branchEnd && !link && length >= 2 && (block.steps[length - 1] & kConditional)
        && block.steps[length - 2] == 0 && block.entries[length - 2].handler == chained[length - 2]) {
        for (const FlagsThenBranch &pair : kFlagsThenBranch)
            if (stepHandlers[length - 2] == pair.step)
                block.entries[length - 2].handler = turns ? pair.beforeTurn : pair.beforeBranch;
        const unsigned condition = end.opcode >> 28;
        for (const CompareThenBranch &pair : kCompareThenBranch)
            if (stepHandlers[length - 2] == pair.step && condition < 14)
                block.entries[length - 2].handler = pair.forms[condition << 1 | unsigned(turns)];
    }
    // Flags that nothing can see: an operation that sets them (in the chain by its specialised
    // handler alone, or a division step) followed in the block by a compare or an arithmetic
    // operation that writes all four unconditionally, with only entries between that neither read
    // the flags nor may leave the block (no condition, no carry read by ADC, SBC, RSC or RRX, no
    // access, which may fault or end the block, no side exit, no entry run by its step handler):
    // the chain runs its form without the flags (the step handlers, which a run with bookkeeping
    // may use instead, still write them).
    const auto dataProcessingAt = [&](unsigned i) {
        const Callback kind = Callback(block.entries[i].callback);
        return kind == Callback::ARMDataProcessingImmediate || kind == Callback::ARMDataProcessingImmediateShift
               || kind == Callback::ARMDataProcessingRegisterShift;
    };
    const auto readsCarry = [&](unsigned i) { // of a data-processing entry
        const std::uint32_t op = block.entries[i].opcode;
        const unsigned operation = (op >> 21) & 15;
        const bool rrx = Callback(block.entries[i].callback) == Callback::ARMDataProcessingImmediateShift
                         && (op & 0xFE0u) == 0x060u;
        return (operation >= 5 && operation <= 7) || rrx;
    };
    const auto writesAllFlags = [&](unsigned i) {
        const std::uint32_t op = block.entries[i].opcode;
        const unsigned operation = (op >> 21) & 15;
        const bool arithmetic = operation == 2 || operation == 3 || operation == 4 || operation == 10
                                || operation == 11;
        return dataProcessingAt(i) && (op >> 28) == 14 && (op & (1u << 20)) && arithmetic && !readsCarry(i)
               && ((op >> 12) & 15) != 15 && (block.steps[i] == 0 || i + 1 == length);
    };
    const auto passesOver = [&](unsigned i) {
        if (block.steps[i] != 0)
            return false;
        const Callback kind = Callback(block.entries[i].callback);
        return (dataProcessingAt(i) && !readsCarry(i)) || kind == Callback::ARM_MUL || kind == Callback::ARM_MLA
               || kind == Callback::ARM_UMULL || kind == Callback::ARM_SMULL;
    };
    const auto flagsDeadFrom = [&](unsigned k) {
        for (; k < length; ++k) {
            if (writesAllFlags(k))
                return true;
            if (!passesOver(k))
                return false;
        }
        return false;
    };
    for (unsigned i = 0; i + 1 < length; ++i) {
        Entry &entry = block.entries[i];
        const std::uint32_t op = entry.opcode;
        const unsigned operation = (op >> 21) & 15, type = (op >> 5) & 3;
        if (entry.handler == chained[i] && block.steps[i] == 0 && dataProcessingAt(i) && (op & (1u << 20))
            && flagsDeadFrom(i + 1)) {
            const Callback kind = Callback(entry.callback);
            entry.handler = kind == Callback::ARMDataProcessingImmediate ? kDataImmediateOf<1>[operation << 1]
                            : kind == Callback::ARMDataProcessingImmediateShift
                                ? kDataShiftedOf<1>[operation << 3 | type]
                                : kDataRegisterShiftedOf<1>[operation << 3 | type];
            continue;
        }
        for (unsigned key = 0; key < kCompareSubtractOr.size(); ++key)
            if (entry.handler == kCompareSubtractOr[key] && flagsDeadFrom(i + 3))
                entry.handler = kCompareSubtractOrWithoutFlags[key];
    }
    // A bit test with an immediate (ANDS, TST) and the conditional operation after it that
    // selects its result (bitTestThenSelected), the flags written where they may be seen.
    for (unsigned i = 0; i + 2 < length; ++i) {
        const Entry &test = block.entries[i], &second = block.entries[i + 1];
        const std::uint32_t op = test.opcode, op2 = second.opcode;
        const unsigned bits = (op >> 20) & 0xFF; // I, the operation and S
        if (block.steps[i] != 0 || test.handler != chained[i] || (op >> 28) != 14
            || Callback(test.callback) != Callback::ARMDataProcessingImmediate
            || (bits != 0x21 && bits != 0x31) || (bits == 0x21 && ((op >> 12) & 15) == 15))
            continue;
        const unsigned operation = (op2 >> 21) & 15;
        unsigned key = 0;
        if (Callback(second.callback) == Callback::ARMDataProcessingImmediate
            && second.handler == kDataImmediateSelected[operation << 1])
            key = 1u << 6 | operation << 1;
        else if (Callback(second.callback) == Callback::ARMDataProcessingImmediateShift
                 && second.handler == kDataShiftedSelected[operation << 3 | ((op2 >> 5) & 3)])
            key = operation << 2 | ((op2 >> 5) & 3);
        else
            continue;
        block.entries[i].handler =
            kBitTestThenSelected[unsigned(bits == 0x31) << 8 | unsigned(!flagsDeadFrom(i + 2)) << 7 | key];
        ++i;
    }
    // Division steps in a row on one dividend and one quotient (divisionSteps).
    const auto stepKey = [&](unsigned i, bool &flags) -> int {
        for (unsigned key = 0; key < kCompareSubtractOr.size(); ++key) {
            if (block.entries[i].handler == kCompareSubtractOr[key] || block.entries[i].handler == kCompareSubtractOrWithoutFlags[key]) {
                flags = block.entries[i].handler == kCompareSubtractOr[key];
                return int(key);
            }
        }
        return -1;
    };
    for (unsigned i = 0; i + 5 < length; ++i) {
        bool flags = false;
        const int first = stepKey(i, flags);
        if (first != 0 && first != 5)
            continue;
        const Entry &cmp = block.entries[i];
        const std::uint32_t dividend = cmp.args[1], quotient = block.entries[i + 2].args[0];
        const auto sameRegisters = [&](unsigned j) {
            const Entry &c = block.entries[j], &sub = block.entries[j + 1], &orr = block.entries[j + 2];
            return c.args[1] == dividend && sub.args[0] == dividend && orr.args[0] == quotient
                   && orr.args[1] == quotient && dividend != quotient && c.args[2] != dividend
                   && c.args[2] != quotient && orr.args[2] != dividend && orr.args[2] != quotient;
        };
        if (!sameRegisters(i))
            continue;
        unsigned count = 1;
        bool lastFlags = flags;
        while (count < 4 && i + 3 * count + 2 < length) {
            bool more = false;
            if (stepKey(i + 3 * count, more) != 5 || !sameRegisters(i + 3 * count))
                break;
            lastFlags = more;
            ++count;
        }
        if (count < 2)
            continue;
        block.entries[i].handler = kDivisionSteps[unsigned(first == 5) << 4 | count << 1 | unsigned(lastFlags)];
        i += 3 * count - 1;
    }
    // Loops of one block that the chain turns inside one handler (divisionLoop, shiftUpLoop),
    // from the entries as they are paired above and the B back to the start.
    const auto plainMove = [&](unsigned i, unsigned condition, unsigned slot, bool flags) {
        // MOV (or MOVS where flags) under condition of a register shifted by an immediate onto
        // its own register.
        const Entry &m = block.entries[i];
        return block.steps[i] == kConditional && m.handler == conditional[i]
               && Callback(m.callback) == Callback::ARMDataProcessingImmediateShift
               && (m.opcode & (flags ? 0x0FEF0010u : 0x0FFF0010u)) == 0x01A00000u && (m.opcode >> 28) == condition
               && m.args[0] == slot && m.args[2] == slot && ((m.opcode >> 12) & 15) != 15 && (m.opcode & 15) != 15;
    };
    if (turns && !link && end.handler == &H::turnBranch<false, true>) {
        const Entry &head = block.entries[0];
        for (unsigned key = 0; key < 32; ++key) {
            const unsigned count = (key >> 1) & 7;
            if (count < 2 || count > 4 || (key & 1) != 0 || head.handler != kDivisionSteps[key]
                || length != 3 * count + 4)
                continue;
            const Entry &cmp = block.entries[3 * count], &move = block.entries[3 * count + 1];
            const unsigned dividend = head.args[1], quotient = block.entries[2].args[0], divisor = head.args[2],
                           bit = block.entries[2].args[2];
            bool same = dividend != quotient && divisor != bit && divisor != dividend && divisor != quotient
                        && bit != dividend && bit != quotient;
            for (unsigned k = 0; k < count; ++k)
                same = same && block.entries[3 * k].args[2] == divisor && block.entries[3 * k + 2].args[2] == bit;
            // (The pair's handler also tells the second move's shift type the same.)
            const std::uint32_t moveOp = move.opcode;
            const unsigned type = (moveOp >> 5) & 3, s = (moveOp >> 20) & 1;
            if (!same || cmp.args[1] != dividend
                || cmp.handler != kCompareThenMoves[(moveOp >> 28) << 5 | s << 4 | type << 2 | type]
                || !plainMove(3 * count + 1, moveOp >> 28, bit, true)
                || !plainMove(3 * count + 2, block.entries[3 * count + 2].opcode >> 28, divisor, false))
                continue;
            block.entries[0].handler = kDivisionLoop[(key >> 4) << 6 | count << 3 | s << 2 | type];
            break;
        }
        const unsigned condition = end.opcode >> 28;
        // A store over an array (storeLoop).
        if (length == 4 && condition < 14 && block.steps[0] == 0 && block.steps[1] == 0
            && (head.handler == &H::transfer<24, true, true> || head.handler == &H::transfer<28, true, true>)
            && block.entries[2].handler == kCompareThenBranch[0].forms[condition << 1 | 1u]) {
            const Entry &add = block.entries[1], &cmp = block.entries[2];
            const unsigned index = head.args[2];
            const std::uint32_t op = add.opcode;
            const bool immediate = (op & 0xFFF00000u) == 0xE2800000u;
            const bool shifted = (op & 0xFFF00070u) == 0xE0800000u;
            if ((immediate || (shifted && add.args[2] != index)) && add.handler == chained[1]
                && add.args[0] == index && add.args[1] == index && cmp.args[1] == index
                && head.args[0] != index && head.args[1] != index && index != 15
                && ((head.opcode >> 12) & 15) != 15)
                block.entries[0].handler =
                    kStoreLoop[unsigned(head.handler == &H::transfer<28, true, true>) << 5 | unsigned(immediate) << 4 | condition];
        }
        // A store through a base that it steps by write-back (baseStoreLoop).
        if (length == 3 && condition < 14 && block.steps[0] == 0 && block.steps[1] == 0) {
            const Entry &cmp = block.entries[1];
            const bool immediate = cmp.handler == kCompareThenBranch[0].forms[condition << 1 | 1u];
            const bool registers = cmp.handler == kCompareThenBranch[2].forms[condition << 1 | 1u];
            // (None of the three reaches r15, which has no slot, and a store's specialised
            // handler never writes back into the stored register.)
            const unsigned base = head.args[1];
            for (unsigned form = 0; form < kBaseStores.size() && (immediate || registers); ++form)
                if (head.handler == kBaseStores[form] && cmp.args[1] == base && (immediate || cmp.args[2] != base))
                    block.entries[0].handler = kBaseStoreLoop[form << 5 | unsigned(immediate) << 4 | condition];
        }
        // A scan of bytes while counting (scanLoop).
        if (length == 8 && block.steps[0] == 0 && block.steps[1] == 0 && block.steps[3] == 0 && block.steps[4] == 0
            && block.steps[5] == 0 && block.entries[2].handler == &H::sideExit
            && head.handler == chained[0] && (head.opcode & 0xFFF00000u) == 0xE2800000u
            && block.entries[1].handler == chained[1] && (block.entries[1].opcode & 0xFFF00000u) == 0xE3500000u
            && block.entries[3].handler == chained[3] && (block.entries[3].opcode & 0xFFFF0FF0u) == 0xE1A00000u
            && block.entries[4].handler == chained[4] && (block.entries[4].opcode & 0xFFF00000u) == 0xE2800000u
            && block.entries[5].handler == &H::transfer<29, false, true>
            && block.entries[6].handler == &H::compareThenBranch<&H::dataImmediate<21u, false>, false, 1u, true>) {
            const Entry &cmp = block.entries[1], &move = block.entries[3], &add = block.entries[4],
                        &load = block.entries[5], &test = block.entries[6];
            const unsigned x = head.args[0], p = move.args[0], q = move.args[2], v = load.args[0];
            const bool distinct = x != p && x != q && x != v && p != q && p != v && q != v;
            if (distinct && head.args[1] == x && cmp.args[1] == x && add.args[0] == q && add.args[1] == p
                && load.args[1] == p && test.args[1] == v && x != 15 && p != 15 && q != 15 && v != 15)
                block.entries[0].handler = &H::scanLoop;
        }
        // The CRC's bit loop (bitLoop).
        for (const unsigned op : {13u, 15u}) {
            if (head.handler != kBitTestThenSelected[1u << 6 | op << 1] || length < 5)
                continue;
            const unsigned t = head.args[0], c = head.args[1];
            const Entry &run = block.entries[2];
            const bool folds = run.handler == &H::immediateRun<0> || run.handler == &H::immediateRun<14>;
            const unsigned at = folds ? 2 + run.args[8] : 2;
            if (at + 3 != length || block.entries[1].args[0] != t || (folds && run.args[0] != t))
                break;
            const Entry &eor = block.entries[at], &subs = block.entries[at + 1];
            const unsigned k = subs.args[0];
            if (block.steps[at] != 0 || eor.handler != chained[at] || (eor.opcode & 0xFFF00070u) != 0xE0200020u
                || eor.args[0] != c || eor.args[1] != t || eor.args[2] != c
                || subs.handler != &H::compareThenBranch<&H::dataImmediate<5u, false>, false, 1u, true>
                || subs.args[1] != k || t == c || t == k || c == k || c == 15 || k == 15)
                break;
            const unsigned condition = block.entries[1].opcode >> 28;
            if (condition > 1)
                break;
            static constexpr Entry::Handler loops[2][3][2] = {
                {{&H::bitLoop<13, 16, false>, &H::bitLoop<13, 16, true>},
                 {&H::bitLoop<13, 0, false>, &H::bitLoop<13, 0, true>},
                 {&H::bitLoop<13, 14, false>, &H::bitLoop<13, 14, true>}},
                {{&H::bitLoop<15, 16, false>, &H::bitLoop<15, 16, true>},
                 {&H::bitLoop<15, 0, false>, &H::bitLoop<15, 0, true>},
                 {&H::bitLoop<15, 14, false>, &H::bitLoop<15, 14, true>}}};
            block.entries[0].handler =
                loops[op == 15][!folds ? 0 : run.handler == &H::immediateRun<0> ? 1 : 2][condition == 1 ? 0 : 1];
        }
        if (length == 5 && condition < 14
            && head.handler == kCompareThenCompare[0u << 5 | condition << 1 | 1u]) {
            const Entry &second = block.entries[1];
            const unsigned a = head.args[1], b = second.args[2], c = block.entries[3].args[0];
            if (second.args[1] == a && (second.opcode >> 28) == condition && a != b && a != c && b != c
                && plainMove(2, condition, a, false) && plainMove(3, condition, c, false)
                && ((block.entries[2].opcode | block.entries[3].opcode) & 0x60u) == 0)
                block.entries[0].handler = kShiftUpLoop[condition];
        }
    }
    m_armBlockQuietEnds[ARMInstructionBlocks::slotOf(address)] = quietEnd;
    // Where every entry has its specialised handler (none takes the step state, none can enter
    // an exception that records itself), a run with bookkeeping runs the chain too and records
    // the entries it completed after it.
    bool general = false;
    for (unsigned i = 0; i + 1 < length; ++i)
        general = general || (block.steps[i] & kAnnounce) != 0;
    m_armBlockChainsWithBookkeeping[ARMInstructionBlocks::slotOf(address)] = quietEnd && !general;
    block.chainsWithBookkeeping = quietEnd && !general;
    block.length = length;
    block.plain = 0;
    block.fallThrough = last + 4;
    // The trace's values of its entries, for a run recorded at once (by reference: the runs
    // logged with the values this slot held reach the ring first).
    m_trace.settle();
    std::uint32_t *const keys = m_blockKeys[ARMInstructionBlocks::slotOf(address)];
    for (unsigned i = 0; i < length; ++i)
        keys[i] = block.entries[i].address;
    m_armBlockNextWords[ARMInstructionBlocks::slotOf(address)] = m_nextWords[(last >> 1) & mask];
    block.address = address;
    block.state = state;
    block.generation = generation;
    return &block;
}

// The places of runs in the trace (of them, only the newest that fill its depth, the part of
// the oldest before them skipped: the rest would be dropped from the ring) and in the counts,
// those of whole runs as runs of their blocks (a part of a run counted itself at once).
void ARMSimulator::settleARMPlaces()
{
    const unsigned placed = std::exchange(m_armPlaced, 0);
    if ((m_armPlacesKept & 2) != 0) {
        const std::uint32_t depth = m_armPlacesDepth;
        // A place's block, its first entry's trace key and the entries it covers.
        const auto covers = [this](unsigned k) -> std::uint64_t {
            const ARMInstructionBlock &b = placeBlock(m_armPlaces[k]);
            return isPartPlace(m_armPlaces[k]) ? m_armPlaceRuns[k]
                                               : std::uint64_t(b.length) * (1 + std::uint64_t(m_armPlaceRuns[k]));
        };
        const auto keysOf = [this](unsigned k) {
            return m_blockKeys[ARMInstructionBlocks::slotOf(placeBlock(m_armPlaces[k]).address)];
        };
        unsigned first = placed;
        std::uint64_t need = depth, skip = 0;
        // (At depth 0 one entry still goes, which leaves the ring empty.)
        if (depth == 0 && placed != 0)
            m_trace.recordRunLater(keysOf(placed - 1), 1, 0);
        while (first > 0 && need > 0) {
            const std::uint64_t n = covers(--first);
            if (n >= need) {
                skip = n - need;
                need = 0;
            } else {
                need -= n;
            }
        }
        for (unsigned k = first; k < placed; ++k) {
            const std::uint32_t *const keys = keysOf(k);
            const std::uint64_t from = k == first ? skip : 0;
            if (isPartPlace(m_armPlaces[k])) {
                m_trace.recordRunLater(keys + from, std::uint32_t(m_armPlaceRuns[k] - from), depth);
                continue;
            }
            const std::uint32_t n = placeBlock(m_armPlaces[k]).length;
            std::uint64_t runs = 1 + std::uint64_t(m_armPlaceRuns[k]) - from / n;
            const std::uint32_t part = std::uint32_t(from % n);
            if (part != 0) {
                m_trace.recordRunLater(keys + part, n - part, depth);
                --runs;
            }
            if (runs != 0)
                m_trace.recordRunLater(keys, n, depth, runs);
        }
    }
    if ((m_armPlacesKept & 1) != 0 && placed != 0) {
        for (unsigned k = 0; k < placed; ++k)
            if (!isPartPlace(m_armPlaces[k]))
                ARMBlockRunCounts::ranUnlisted(*m_armPlaces[k], 1 + m_armPlaceRuns[k]);
        m_blockRuns.unlistedRuns();
    }
}

template <int Bookkeeping, bool OwnTest> unsigned ARMSimulator::runARMBlocks(unsigned budget)
{
    unsigned *const slot = plainSlots();
    const std::uint64_t *const generation = m_watchedFetch->codeGenerationPointer();
    const std::uint32_t traceDepth = m_traceDepth;
    const unsigned t = tBit();
    ARMExecutionCounts::Window window;
    if constexpr ((Bookkeeping & 1) != 0)
        window.hold(m_counts, slot[ARMRegisters::r15] & ~1u);
    // What the step records after each instruction, a failed condition's too.
    const auto record = [&](const ARMPredecodedInstruction &entry) __attribute__((always_inline)) {
        if constexpr ((Bookkeeping & 2) != 0)
            m_trace.recordLater(entry.address, traceDepth);
        if constexpr ((Bookkeeping & 1) != 0)
            window.add(m_counts, entry.address);
    };
    unsigned left = budget;
    m_stopReason = 0;
    m_armPlacesKept = Bookkeeping;
    m_armPlacesDepth = traceDepth;
    // A whole run of block and more runs of it in a row, kept as a place (settleARMPlaces; the
    // chains make room for theirs), and the places settled before anything else is recorded.
    const auto place = [&](ARMInstructionBlock *block, std::uint32_t more) __attribute__((always_inline)) {
        m_armPlaces[m_armPlaced] = block;
        m_armPlaceRuns[m_armPlaced] = more;
        ++m_armPlaced;
    };
    const auto settlePlaces = [&]() __attribute__((always_inline)) {
        if constexpr (Bookkeeping != 0) {
            if (m_armPlaced != 0)
                settleARMPlaces();
        }
    };
    // What the owner's test said of a block holds for this run, and for the runs after it while
    // the owner says it still holds.
    if constexpr (OwnTest)
        if (!armBlockTestsStillHold())
            ++m_armThroughSerial;
    // What a block's tail may lead into by itself in this run (ARMStateBlockHandlers::leadOn).
    m_armLinkRecords = Bookkeeping != 0;
    m_armLinkSerial = OwnTest ? m_armThroughSerial : 0;
    m_armLinkLeft = 0;
    m_armTrailAt = 0;
    // The block that ran last and the index of its last instruction: the prefetch buffer is
    // left as that step leaves it when the run ends. Between blocks nothing reads the buffer:
    // a block that follows one that fell through starts at the word read after its last
    // entry, confirmed in the same generation, so the buffer holds that block's first opcode.
    const ARMInstructionBlock *ran = nullptr;
    unsigned ranIndex = 0;
    bool ranExited = false; // its chain left it at a side exit (sideExit)
    // Where a block's instruction ended the run in an exception: the steps made then.
    bool raised = false;
    unsigned raisedSteps = 0;

    // The block may run whole: the budget holds it, the buffer hands out its first entry's
    // opcode, and the owner's test would go on after each of its instructions but the last
    // (the pc after them lies in the block; the one after the last is the caller's to test).
    const auto blockFits = [&](const ARMInstructionBlock &block, unsigned address) __attribute__((always_inline)) {
        if ((!ran && address == m_nextAddress
                && !(m_fetchOk[m_index] && m_fetched[m_index] == block.entries[0].opcode))) [[unlikely]]
            return false;
        if constexpr (OwnTest) {
            // Asked once a run for each block (the answer holds for the run).
            if (block.through != m_armThroughSerial) [[unlikely]] {
                if (!continuesThroughARMBlock(address, block.entries[block.length - 1].address))
                    return false;
                const_cast<ARMInstructionBlock &>(block).through = m_armThroughSerial;
            }
        }
        return true;
    };
    // Where the block's entry index ended the run in an exception, at the start of the block's
    // run under way at base with left instructions of the budget: the steps made then. A data
    // abort: the instruction ends at it, uncounted, as its step ends. Any other: the
    // instruction counted and traced itself as it entered its exception.
    const auto abortAt = [&](const ARMInstructionBlock &block, unsigned index) {
        announceARMBlockEntry(index);
        leaveARMBlockBuffer(block, index);
        raiseException(ARM::DataAbortVector, false);
        raised = true;
        raisedSteps = budget - left + index + 1;
    };
    const auto raisedAt = [&](const ARMInstructionBlock &block, unsigned index, std::uint32_t base) {
        m_cycleCount = base + index + 1;
        leaveARMBlockBuffer(block, index);
        raised = true;
        raisedSteps = budget - left + index + 1;
    };
    // One block's chain, and after each whole run that ends in a B or BL the chain of the block
    // at the pc it leaves, while one is found in the memory's generation for the mode and fits
    // the run as the loop's tests would find (else the loop decides); false ends the run.
    // Between such blocks nothing is due: none of their entries changed the state, mode or
    // masks, raised a line or stopped the core (an access that could have ends the block before
    // its end), so the loop would go on to the next block without asking, as it does here.
    const auto runChains = [&](ARMInstructionBlock *block) __attribute__((always_inline)) -> int {
        std::uint32_t base = m_cycleCount; // at the start of the block's run under way
        for (;;) {
            // Room for the places this block's chain may leave: its own whole runs and part of
            // a run, its trail's places (copied four at least) and the last one's runs.
            if constexpr (Bookkeeping != 0) {
                static_assert(kTrailUsed + 8 <= ARMSimulator::kARMPlaces);
                if (m_armPlaced > ARMSimulator::kARMPlaces - (kTrailUsed + 8)) [[unlikely]]
                    settleARMPlaces();
            }
            unsigned address = block->address;
            unsigned length = block->length;
            unsigned blockSlot = ARMInstructionBlocks::slotOf(address);
            m_armBlock = block;
            m_armBlockBase = base;
            m_armBlockEnd = length;
            unsigned i = 0;
            // Whole runs of a chain that branched back to its own start (turns), made before the
            // one under way and not yet recorded.
            std::uint32_t turns = 0;
            // The entries completed by the chain, recorded in their order: the whole runs as a
            // place (the turns before them and a whole run after them one place); the part of
            // a run that ends inside the block (at a side exit, say) as a place of a part for
            // the trace, and in the counts entry by entry at once.
            const auto recordChain = [&](unsigned completed) __attribute__((always_inline)) {
                if (completed == length) [[likely]] {
                    if constexpr (Bookkeeping != 0)
                        place(block, turns);
                    turns = 0;
                    return;
                }
                if constexpr (Bookkeeping != 0) {
                    if (turns != 0)
                        place(block, turns - 1);
                }
                turns = 0;
                if constexpr ((Bookkeeping & 2) != 0) {
                    if (completed != 0)
                        place(partPlace(block), completed);
                }
                if constexpr ((Bookkeeping & 1) != 0) {
                    for (unsigned k = 0; k < completed; ++k)
                        window.add(m_counts, block->entries[k].address);
                }
            };
            // A chain that ran whole to a B or BL back to its own start leaves nothing due and
            // the block made in the memory's generation still (an access that could have
            // changed it ends the chain before its end): it runs again at once where the budget
            // holds it. The owner's test for it holds also for the pc it leaves then, its first
            // address.
            bool quietEnd = m_armBlockQuietEnds[blockSlot];
            std::uint32_t linkStart = 0; // m_armLinkLeft as the chain was called
            // The whole runs more that the chain may make by itself where it turns (its last
            // entry a turnBranch): those the budget holds after the run under way, at most
            // kTurnsAtOnce (each nests the chain's calls where they are not tail calls).
            // Taken off as each begins: the turns it made are counted back from them.
            const bool turnsItself = m_armBlockTurns[blockSlot];
            unsigned allowed = 0;
            const auto allowTurns = [&]() __attribute__((always_inline)) {
                if (!turnsItself)
                    return;
                allowed = left >= (kTurnsAtOnce + 1) * length ? kTurnsAtOnce : left / length - 1;
                m_armTurnsAllowed = allowed;
            };
            const auto takeTurns = [&]() __attribute__((always_inline)) {
                if (allowed == 0)
                    return;
                const unsigned made = allowed - m_armTurnsAllowed;
                m_armTurnsAllowed = 0;
                allowed = 0;
                turns += made;
                left -= made * length;
                base += made * length; // (m_armBlockBase is past the blocks led into since)
            };
            // After a call of the chain: the blocks its tails led into by themselves
            // (ARMStateBlockHandlers::leadOn), each but the last run whole once and as many
            // times more as its place of the trail says (m_armTrailRuns), kept as places in
            // order after the runs of the block the chain was called for; the run goes on as the
            // last one's, the block under way, after the whole runs of it its place holds.
            // (Where the chain's calls stay frames, a loop's block that turned on the trail is
            // there once for each run. Elsewhere its turns are counted on its one place.)
            const auto replay = [&]() __attribute__((always_inline)) {
                const std::uint32_t linkLeft = std::exchange(m_armLinkLeft, 0);
                const unsigned at = m_armTrailAt;
                if (at == 0)
                    return;
                m_armTrailAt = 0;
                recordChain(length);
                base += length;
                left -= length;
                if constexpr (Bookkeeping != 0) {
                    copyPlaces(m_armPlaces + m_armPlaced, m_armPlaceRuns + m_armPlaced, m_armTrail + 1,
                               m_armTrailRuns + 1, at - 1);
                    m_armPlaced += at - 1;
                }
                block = m_armTrail[at];
                address = block->address;
                length = block->length;
                blockSlot = ARMInstructionBlocks::slotOf(address);
                quietEnd = m_armBlockQuietEnds[blockSlot];
                const unsigned more = m_armTrailRuns[at];
                // Each block led into took its length off m_armLinkLeft as each of its runs
                // began: all but the last block's run under way are done.
                const std::uint32_t led = linkStart - linkLeft - length;
                turns += more;
                left -= led;
                base += led;
            };
            try {
                // The whole block as one chain (it ends at the last entry or where an access
                // ends the block); every entry that may throw has written its step state. Its
                // tail may lead into other blocks within the run's budget (a block that turns
                // by itself leads into none).
                for (;;) {
                    allowTurns();
                    linkStart = left - length;
                    m_armLinkLeft = linkStart;
                    block->entries[0].handler(*this, block->entries[0]);
                    takeTurns();
                    if (m_armTrailAt != 0) {
                        replay();
                        i = m_armBlockEnd;
                        break;
                    }
                    m_armLinkLeft = 0;
                    i = m_armBlockEnd;
                    if (!quietEnd || i != length || slot[ARMRegisters::r15] != address
                        || left < 2 * length) [[unlikely]]
                        break;
                    ++turns;
                    left -= length;
                    base += length;
                    m_armBlockBase = base;
                }
            } catch (const MemoryError &) {
                takeTurns();
                replay();
                i = faultingARMBlockEntry(*block);
                recordChain(i);
                abortAt(*block, i);
                return 0;
            } catch (const ExceptionRaised &) {
                takeTurns();
                replay();
                // (A chain with bookkeeping holds no entry that can enter one.)
                i = faultingARMBlockEntry(*block);
                recordChain(i);
                raisedAt(*block, i, base);
                return 0;
            }
            recordChain(i);
            m_cycleCount = base + i;
            ran = block;
            ranIndex = i - 1;
            left -= i;
            // A side exit taken leaves as a B at the block's end would (nothing changed the
            // state, mode or masks, nor raised a line, nor stopped the core).
            const bool exited = std::exchange(m_armExited, false);
            ranExited = exited;
            if ((i < length && !exited) || left == 0) [[unlikely]]
                return 0;
            if (!quietEnd && !exited) [[unlikely]]
                return m_running ? 1 : 0;
            // A BX or BLX into Thumb state: the loop's own test ends the run there.
            if (slot[ARMRegisters::cpsr] & t) [[unlikely]]
                return 1;
            // The loop's steps before the next block, where nothing is due: the block made at
            // the pc for the mode in the memory's generation, which the budget holds and the
            // owner's test was found to go on through in this run (the buffer is the one the
            // block before left). Anything else is the loop's to decide.
            const unsigned pc = slot[ARMRegisters::r15] & ~1u;
            ARMInstructionBlock *const next =
                m_blocks.find(pc, slot[ARMRegisters::cpsr] & 0x1F, *generation);
            if (!next || next->length > left || !(Bookkeeping == 0 || next->chainsWithBookkeeping))
                [[unlikely]]
                return simdetail::kNothingDueAfter;
            if constexpr (OwnTest) {
                if (next->through != m_armThroughSerial) [[unlikely]]
                    return simdetail::kNothingDueAfter;
            }
            // The block's tail leads into it by itself from now on (leadOn).
            (pc == block->fallThrough ? block->linkedFall : block->linked) = next;
            base += i; // (the whole block, or the entries up to its side exit)
            block = next;
        }
    };
    // One block: its chain (and the blocks it leads into), or with bookkeeping where the block
    // holds entries the chain cannot record, entry by entry from their step handlers, each then
    // recorded; false ends the run. Where the budget ends inside the block (the last steps
    // before the owner's next look or a poll), the entries it holds run so, and the run ends
    // after them with the step state of the last (as their single steps would leave it).
    const auto runOneBlock = [&](ARMInstructionBlock *block) __attribute__((always_inline)) -> int {
        const unsigned address = block->address;
        const unsigned blockSlot = ARMInstructionBlocks::slotOf(address);
        const unsigned length = block->length;
        if ((Bookkeeping == 0 || m_armBlockChainsWithBookkeeping[blockSlot]) && length <= left) [[likely]]
            return runChains(block);
        settlePlaces();
        const std::uint64_t made = block->generation;
        m_armBlock = block;
        const std::uint32_t base = m_cycleCount; // at the start of the block's run
        m_armBlockBase = base;
        const unsigned pollState = m_pollState;
        const unsigned held = std::min(length, left); // the entries the budget holds
        m_armBlockEnd = held;
        unsigned i = 0;
        bool leaves = false, exited = false;
        try {
            const ARMPredecodedInstruction::Handler *const stepHandlers = m_armStepHandlers[blockSlot];
            for (; i < m_armBlockEnd; ++i) {
                const ARMPredecodedInstruction &entry = block->entries[i];
                const std::uint8_t how = block->steps[i];
                if (how == 0) [[likely]] {
                    stepHandlers[i](*this, entry);
                    record(entry);
                    continue;
                }
                const bool passes =
                    !(how & kConditional)
                    || ((kConditionPasses[block->conditions[i]] >> (slot[ARMRegisters::cpsr] >> 28)) & 1);
                if (how & kExit) {
                    // A side exit: where it passes, the block ends after its branch.
                    if (!passes) {
                        record(entry);
                        continue;
                    }
                    announceARMBlockEntry(i);
                    stepHandlers[i](*this, entry);
                    record(entry);
                    ++i;
                    exited = true;
                    break;
                }
                if (how & kAnnounce)
                    announceARMBlockEntry(i);
                if (passes)
                    stepHandlers[i](*this, entry);
                record(entry);
                // A store into watched code, an access to a device (whose poll is then due at
                // once), a stop: the block ends after the instruction.
                if ((how & kChecks)
                    && (*generation != made || m_pollState != pollState || !m_running)) [[unlikely]] {
                    if (!(how & kAnnounce))
                        announceARMBlockEntry(i);
                    ++i;
                    leaves = true;
                    break;
                }
            }
        } catch (const MemoryError &) {
            abortAt(*block, i);
            return 0;
        } catch (const ExceptionRaised &) {
            raisedAt(*block, i, base);
            return 0;
        }
        // The budget's end inside the block: the last entry run leaves its step state, as its
        // single step would (where an access ended the block there, it wrote the same).
        if (i == held && held < length && !exited && !(block->steps[i - 1] & kAnnounce))
            announceARMBlockEntry(i - 1);
        leaves = leaves || (i < length && !exited);
        m_cycleCount = base + i;
        ran = block;
        ranIndex = i - 1;
        ranExited = false; // (its step state written as it ran)
        left -= i;
        if (leaves || left == 0) [[unlikely]]
            return 0;
        return m_running ? 1 : 0;
    };

    // The shared loop's hooks for ARM state: blocks made for the mode (which selects the
    // registers their entries reach), whole blocks only (a single entry is the caller's).
    struct Hooks {
        enum { kKnowsNothingDueAfter = 1 };
        ARMSimulator &core;
        unsigned *slot;
        const std::uint64_t *generation;
        ARMInstructionBlocks &blocks;
        ARMPredecodedInstruction *cache;
        std::uint32_t cacheMask;
        unsigned t;
        decltype(blockFits) &fitsBlock;
        decltype(runOneBlock) &runWholeBlock;
        // The state, mode and masks as the poll left them, no line raised.
        [[gnu::always_inline]] bool nothingDue(unsigned c) const
        {
            return !(c & t) && (c & kPollStateBits) == core.m_pollState
                   && !(core.m_irqPending | core.m_fiqPending);
        }
        [[gnu::always_inline]] bool blockState(unsigned c, unsigned &state) const
        {
            state = c & 0x1F;
            return true;
        }
        [[gnu::always_inline]] ARMInstructionBlock *make(unsigned address, unsigned state, std::uint64_t made)
        {
            return core.makeARMBlock(address, state, made);
        }
        [[gnu::always_inline]] bool fits(const ARMInstructionBlock &block, unsigned address) const
        {
            return fitsBlock(block, address);
        }
        [[gnu::always_inline]] bool runsFromEntries(unsigned) const { return false; }
        [[gnu::always_inline]] int runBlock(ARMInstructionBlock *block) { return runWholeBlock(block); }
        [[gnu::always_inline]] bool runEntry(const ARMPredecodedInstruction &) { return false; }
    } hooks{*this, slot, generation, m_blocks, decodeCache(), m_decodeMask, t, blockFits, runOneBlock};
    simdetail::runBlockLoop<true>(hooks);
    settlePlaces();
    if (raised)
        return raisedSteps;
    if (ran) {
        const unsigned ranSlot = ARMInstructionBlocks::slotOf(ran->address);
        if (ranExited)
            settleARMBlockEntry(*ran, ranIndex);
        else if (ranIndex + 1 == ran->length && m_armBlockQuietEnds[ranSlot]
                 && (Bookkeeping == 0 || m_armBlockChainsWithBookkeeping[ranSlot]))
            settleARMBlockEnd(*ran);
        leaveARMBlockBuffer(*ran, ranIndex);
    }
    return budget - left;
}

template unsigned ARMSimulator::runARMBlocks<0, false>(unsigned);
template unsigned ARMSimulator::runARMBlocks<1, false>(unsigned);
template unsigned ARMSimulator::runARMBlocks<2, false>(unsigned);
template unsigned ARMSimulator::runARMBlocks<3, false>(unsigned);
template unsigned ARMSimulator::runARMBlocks<0, true>(unsigned);
template unsigned ARMSimulator::runARMBlocks<1, true>(unsigned);
template unsigned ARMSimulator::runARMBlocks<2, true>(unsigned);
template unsigned ARMSimulator::runARMBlocks<3, true>(unsigned);
