// Sanity of the encoding tables: no two ordinary rows overlap, every row can match something,
// the bucket index finds exactly what a plain scan of the rows finds, and every architecture
// classifies as the nested decode trees do.
#include "arm/isa/ARMEncodingTable.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace ARM;

namespace {

// The overlap and reachability tests loop over this list, so a table left out of it would skip
// both checks. The other tests name their tables directly.
constexpr EncodingTable kTables[] = {EncodingTable::ARMConditional,
                                     EncodingTable::ARMUnconditional, EncodingTable::Thumb16,
                                     EncodingTable::Thumb32};

const char *tableName(EncodingTable t)
{
    switch (t) {
    case EncodingTable::ARMConditional: return "ARM conditional";
    case EncodingTable::ARMUnconditional: return "ARM unconditional";
    case EncodingTable::Thumb16: return "Thumb 16-bit";
    case EncodingTable::Thumb32: return "Thumb 32-bit";
    }
    return "?";
}

// A pattern stands for the set of opcodes that agree with value on the bits of mask. Mask F0 value
// 10 and mask 0F value 03 meet in mask FF value 13. Mask F0 value 10 and mask 30 value 20 differ
// in bits both fix, so they share nothing. The result is written only when true is returned.
bool intersect(const BitPattern &a, const BitPattern &b, BitPattern *out)
{
    if ((a.value ^ b.value) & a.mask & b.mask)
        return false;
    *out = {a.mask | b.mask, a.value | b.value};
    return true;
}

// Whether the cube is covered by the union of the given cubes (exact, by splitting on bits).
bool covered(const BitPattern &cube, const std::vector<BitPattern> &cubes)
{
    // Cubes disjoint from this one cannot help to cover it, so they are dropped here and the
    // recursion carries only the rest.
    std::vector<BitPattern> touching;
    for (const BitPattern &c : cubes) {
        BitPattern common;
        if (!intersect(cube, c, &common))
            continue;
        // The cubes already agree on the bits both fix. If c also fixes no bit that the cube
        // leaves free, every opcode of the cube lies in c.
        if ((c.mask & ~cube.mask) == 0)
            return true; // c contains the whole cube
        touching.push_back(c);
    }
    // Nothing reaches the cube, so all of it is uncovered. A row without excepts therefore counts
    // as uncovered at once.
    if (touching.empty())
        return false;
    // This cannot be zero: a cube fixing no extra bit would have returned true in the loop. Each
    // level thus fixes one more bit, which bounds the depth at 32.
    const std::uint32_t free = touching.front().mask & ~cube.mask;
    // Isolates the lowest set bit: for free = 0C, ~free + 1 ends in F4 and the result is 04.
    const std::uint32_t splitBit = free & (~free + 1);
    // The two halves differ only in the split bit and together make up the cube. The zero half
    // reuses cube.value as it is, which needs value to have no bits set outside mask.
    const BitPattern zero{cube.mask | splitBit, cube.value};
    const BitPattern one{cube.mask | splitBit, cube.value | splitBit};
    // Two cubes may cover the whole only jointly. With an empty mask and the cubes "bit 0 clear"
    // and "bit 0 set", neither contains it, but after the split each half is contained in one of
    // them.
    return covered(zero, touching) && covered(one, touching);
}

// Only the first exceptCount entries count. An unused slot taken as a pattern could wrongly widen
// the holes.
std::vector<BitPattern> exceptsOf(const EncodingRow &r)
{
    return {r.excepts.begin(), r.excepts.begin() + r.exceptCount};
}

std::string describe(const EncodingRow &r)
{
    char buf[160];
    // A text longer than the buffer is cut short but stays terminated, and the returned string
    // owns its own copy.
    std::snprintf(buf, sizeof buf, "%s [%s] mask %08X value %08X", encodingName(r.encoding),
                  r.section, r.pattern.mask, r.pattern.value);
    return buf;
}

TEST(EncodingTable, OrdinaryRowsDoNotOverlap)
{
    for (EncodingTable t : kTables) {
        const auto rows = encodingRows(t);
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (std::size_t j = i + 1; j < rows.size(); ++j) {
                // Rows with equal flags are compared, so two fallbacks must be disjoint from each
                // other as well.
                if (rows[i].fallback != rows[j].fallback)
                    continue; // a fallback applies only where no ordinary row does
                BitPattern common;
                if (!intersect(rows[i].pattern, rows[j].pattern, &common))
                    continue;
                // An opcode excepted by either row is not matched by both, so the union of the two
                // lists is what may excuse the overlap. It need not be excused by one row alone.
                std::vector<BitPattern> holes = exceptsOf(rows[i]);
                for (const BitPattern &e : exceptsOf(rows[j]))
                    holes.push_back(e);
                // With no holes at all, any common opcode is a failure. EXPECT lets the loop go
                // on, so one run reports all clashing pairs.
                EXPECT_TRUE(covered(common, holes))
                    << tableName(t) << ": " << describe(rows[i]) << " overlaps "
                    << describe(rows[j]);
            }
    }
}

TEST(EncodingTable, EveryRowCanMatch)
{
    // A fixed seed makes this generator give the same sequence on every run, so a failure can be
    // reproduced.
    std::mt19937 random(12);
    for (EncodingTable t : kTables) {
        const auto rows = encodingRows(t);
        for (const EncodingRow &r : rows) {
            // This check is exact, unlike the sampling below: it fails only if the excepts swallow
            // the entire pattern.
            EXPECT_FALSE(covered(r.pattern, exceptsOf(r)))
                << tableName(t) << ": " << describe(r) << " is excluded entirely";
            if (!r.fallback)
                continue;
            // A fallback must be reachable past the ordinary rows: find a witness.
            bool reachable = false;
            // The loop stops at the first witness. Finding none in 200000 draws is reported as
            // unreachable, so a fallback left with a very thin set of opcodes could need more
            // draws.
            for (int n = 0; n < 200000 && !reachable; ++n) {
                // The fixed bits are forced to the pattern and only the free ones vary, so no draw
                // is wasted on words outside the pattern.
                const std::uint32_t x = (random() & ~r.pattern.mask) | r.pattern.value;
                if (!r.matches(x))
                    continue;
                // Assumed reachable until an ordinary row claims the same word; then the flag
                // drops back and the search continues with another word.
                reachable = true;
                for (const EncodingRow &o : rows)
                    if (!o.fallback && o.matches(x))
                        reachable = false;
            }
            EXPECT_TRUE(reachable) << tableName(t) << ": fallback " << describe(r)
                                   << " is shadowed by ordinary rows";
        }
    }
}

// The reference for the index: the first pass sees only ordinary rows, the second only fallbacks,
// so a fallback wins only when no ordinary row matches. The returned pointer has to outlive the
// local rows, so encodingRows must refer to lasting storage.
const EncodingRow *scan(EncodingTable t, std::uint32_t opcode)
{
    const auto rows = encodingRows(t);
    for (int pass = 0; pass < 2; ++pass)
        for (const EncodingRow &r : rows)
            if (r.fallback == (pass == 1) && r.matches(opcode))
                return &r;
    // An unmatched opcode gives null, and the index has to give null for it too.
    return nullptr;
}

TEST(EncodingTable, IndexAgreesWithAPlainScan)
{
    // All 65536 halfwords are tried. Pointers are compared, so the index must return the very same
    // row, not merely one with an equal encoding. The 32-bit counter is needed for the loop to
    // end, since a 16-bit one would wrap to 0.
    for (std::uint32_t h = 0; h < 0x10000; ++h)
        ASSERT_EQ(findEncodingRow(EncodingTable::Thumb16, h), scan(EncodingTable::Thumb16, h))
            << std::hex << h;
    std::mt19937 random(7);
    for (int n = 0; n < 300000; ++n) {
        const std::uint32_t arm = random();
        ASSERT_EQ(findEncodingRow(EncodingTable::ARMConditional, arm),
                  scan(EncodingTable::ARMConditional, arm))
            << std::hex << arm;
        // Forcing the top four bits to 1111 puts each random word in the unconditional space while
        // its other 28 bits still vary.
        ASSERT_EQ(findEncodingRow(EncodingTable::ARMUnconditional, arm | 0xF0000000),
                  scan(EncodingTable::ARMUnconditional, arm | 0xF0000000))
            << std::hex << arm;
        const std::uint32_t t2 = random() | 0xE8000000;
        ASSERT_EQ(findEncodingRow(EncodingTable::Thumb32, t2), scan(EncodingTable::Thumb32, t2))
            << std::hex << t2;
    }
}

TEST(EncodingTable, EncodingsBelongToTheirInstructionSet)
{
    // Slots 0..60 are ARM, 61..95 16-bit Thumb, 96..130 Thumb-2, 131.. shared.
    auto slot = [](const EncodingRow &r) { return static_cast<int>(r.encoding); };
    for (EncodingTable t : {EncodingTable::ARMConditional, EncodingTable::ARMUnconditional})
        for (const EncodingRow &r : encodingRows(t))
            EXPECT_TRUE(slot(r) <= 60 || slot(r) >= 131) << describe(r);
    for (const EncodingRow &r : encodingRows(EncodingTable::Thumb16))
        EXPECT_TRUE(slot(r) >= 61 && slot(r) <= 95) << describe(r);
    // Thumb-2 rows may reuse ARM and shared classes, such as the multiplies, so only the 16-bit
    // range is barred. ThumbReverseBytes is the one exception, because the 32-bit byte reversals
    // are classified under it as well.
    for (const EncodingRow &r : encodingRows(EncodingTable::Thumb32))
        EXPECT_FALSE(slot(r) >= 61 && slot(r) <= 95 && r.encoding != Encoding::ThumbReverseBytes)
            << describe(r);
    // These pin a name and several slot numbers. Inserting or removing an enumerator ahead of one
    // of them shifts its number and fails here, where the range checks above might still pass.
    EXPECT_STREQ(encodingName(Encoding::ARMLoadStoreImmediateOffset), "ARMLoadStoreImmediateOffset");
    EXPECT_EQ(static_cast<int>(Encoding::ARMUndefinedInstruction), 45);
    EXPECT_EQ(static_cast<int>(Encoding::ThumbUndefinedInstruction), 95);
    EXPECT_EQ(static_cast<int>(Encoding::Thumb2UndefinedInstruction), 130);
    EXPECT_EQ(static_cast<int>(Encoding::AdvancedSIMDElementOrStructureLoadStore), 145);
}

// ---- The classification written as the nested decode trees --------------------------------
// A second, independent statement of which class every opcode falls in on every architecture,
// tested in the order of the decode trees (the tables state it as unordered bit patterns).

unsigned bits(std::uint32_t x, int high, int low) { return (x >> low) & ((2u << (high - low)) - 1); }
bool bit(std::uint32_t x, int n) { return (x >> n) & 1; }

// Holds nothing but the architecture, so each answer depends only on it and the opcode. The order
// of tests in the methods carries meaning: a later test often relies on earlier ones having
// removed some opcodes, so moving one can change the result.
struct Tree {
    ARMInstructionSetArchitecture a;

    // unknownArchitecture appears in none of these predicates, so the restrictions they express do
    // not apply to it and it decodes as permissively as possible.
    bool v4() const { return a == v4T; }
    bool v4v5() const { return a == v4T || a == v5TE; }
    bool noCBZ() const { return a == v4T || a == v5TE || a == v6 || a == v6M; }
    bool noSetend() const { return v4v5() || a == v6M || a == v7M || a == v7EM; }
    // v6M is absent here although it is listed in noCBZ(): it has the hints but not
    // compare-and-branch. If-then is excluded for it separately in thumb16().
    bool noHints() const { return a == v4T || a == v5TE || a == v6; }

    // Used by both arm() and thumb32(), which pass their own undefined class for the gaps. Options
    // 5 to EF are gaps; F0 to FF are all debug hints, the low four bits being an operand.
    Encoding hint(unsigned h, Encoding undefined) const
    {
        switch (h) {
        case 0: return Encoding::ARMThumb2NoOperation;
        case 1: return Encoding::ARMThumb2Yield;
        case 2: return Encoding::ARMThumb2WaitForEvent;
        case 3: return Encoding::ARMThumb2WaitForInterrupt;
        case 4: return Encoding::ARMThumb2SendEvent;
        }
        return h >= 0xF0 ? Encoding::ARMThumb2Debug : undefined;
    }

    Encoding arm(std::uint32_t x) const
    {
        using E = Encoding;
        const E U = E::ARMUndefinedInstruction;
        // In several multiplies this field is the accumulator, and 15 there means there is none:
        // the same bits then name SMUAD instead of SMLAD.
        const bool ra15 = bits(x, 15, 12) == 15;
        // On v4T a word with condition 1111 skips this block and is decoded below like any
        // conditional one.
        if (x >> 28 == 15 && !v4()) {
            switch (bits(x, 27, 24)) {
            case 1:
                if (bits(x, 23, 20) == 0 && !bit(x, 16) && !bit(x, 5))
                    return v4v5() ? U : E::ARMChangeProcessorState;
                if (bits(x, 23, 16) == 1 && bits(x, 7, 4) == 0)
                    return noSetend() ? U : E::ARMSetEndianness;
                return U;
            case 2: case 3: return E::AdvancedSIMDDataProcessing;
            case 4: case 5: case 6: case 7: {
                // Tested before the preloads and barriers, which both need bit 20 set, so the two
                // groups cannot collide.
                if (bits(x, 27, 24) == 4 && !bit(x, 20))
                    return E::AdvancedSIMDElementOrStructureLoadStore;
                if (bits(x, 22, 20) == 5)
                    return E::ARMPreload;
                if (bits(x, 22, 20) != 7)
                    return U;
                // Bits 22..20 are all set here, the barrier space. v7M and v7EM get undefined in
                // ARM state, while thumb32() yields the barriers without asking for the
                // architecture. F57FF04F has 4 in bits 7..4 and is a data synchronization barrier.
                if (a != unknownArchitecture && a != v7R && a != v7A)
                    return U;
                switch (bits(x, 7, 4)) {
                case 1: return E::ARMThumb2ClearExclusive;
                case 4: return E::ARMThumb2DataSynchronizationBarrier;
                case 5: return E::ARMThumb2DataMemoryBarrier;
                case 6: return E::ARMThumb2InstructionSynchronizationBarrier;
                }
                return U;
            }
            case 8: case 9:
                if (bit(x, 22) && !bit(x, 20) && bits(x, 19, 16) == 13 && bits(x, 11, 8) == 5)
                    return v4v5() ? U : E::ARMSaveReturnState;
                if (!bit(x, 22) && bit(x, 20) && bits(x, 11, 8) == 10)
                    return v4v5() ? U : E::ARMReturnFromException;
                return U;
            // Bit 24 is part of the branch offset here, not a selector, so both values lead to the
            // same class.
            case 10: case 11: return E::ARMBranchExchangeInstructionSetImmediate;
            case 12: case 13:
                if (bits(x, 24, 23) != 0 || bit(x, 21))
                    return E::ARMCoprocessorLoadStore;
                // This unconditional form needs v6 or later, whereas the conditional form at the
                // end of this method is already accepted on v5TE.
                return bit(x, 22) && !v4v5() ? E::ARMCoprocessorDoubleRegisterTransfers : U;
            case 14:
                return bit(x, 4) ? E::ARMCoprocessorRegisterTransfers
                                 : E::ARMCoprocessorDataProcessing;
            }
            return U;
        }
        switch (bits(x, 27, 26)) {
        case 0:
            // Must precede the extra load/store test, which also accepts 9 in bits 7..4 and would
            // take the multiplies for swaps or exclusives.
            if (bits(x, 25, 24) == 0 && bits(x, 7, 4) == 9) {
                constexpr E kMultiplies[] = {E::ARM_MUL,   E::ARM_MLA,   E::ARM_UMAAL,
                                             E::ARM_MLS,   E::ARM_UMULL, E::ARM_UMLAL,
                                             E::ARM_SMULL, E::ARM_SMLAL};
                const unsigned op = bits(x, 23, 21);
                // Entries 2 and 3, UMAAL and MLS, have no flag-setting form, so bit 20 makes them
                // undefined. The other six accept either value.
                return (op == 2 || op == 3) && bit(x, 20) ? U : kMultiplies[op];
            }
            if (!bit(x, 25) && bit(x, 7) && bit(x, 4)) {
                if (bits(x, 6, 5) == 0) {
                    // Bit 24 is known to be set here, since the multiplies took the words with it
                    // clear. Bit 22 is left untested because it only picks byte or word.
                    if (!bit(x, 23) && bits(x, 21, 20) == 0)
                        return E::ARMSwapWordSwapByte;
                    return bit(x, 23) ? E::ARMLoadStoreRegisterExclusive : U;
                }
                const unsigned rd = bits(x, 15, 12);
                // With bit 20 clear and 2 or 3 in bits 6..5 this is a doubleword transfer. It
                // needs an even first register and a partner other than the program counter: 12 is
                // accepted, 3 and 14 are not.
                const bool pair = !v4() && rd % 2 == 0 && rd != 14;
                return bit(x, 20) || bits(x, 6, 5) == 1 || pair ? E::ARMLoadStoreExtras : U;
            }
            // Compare opcodes that do not set flags would have no effect, so that space holds the
            // miscellaneous instructions. Everything outside it is plain data processing.
            if (!(bits(x, 24, 23) == 2 && !bit(x, 20))) {
                if (bit(x, 25))
                    return E::ARMDataProcessingImmediate;
                return bit(x, 4) ? E::ARMDataProcessingRegisterShift
                                 : E::ARMDataProcessingImmediateShift;
            }
            if (bit(x, 25)) {
                if (!bit(x, 21))
                    return E::ARMMov16BitImmediate;
                // A status write with an empty field mask is reused for hints: E320F003 has zero
                // in bits 19..16 and option 3, wait for interrupt. Unlike thumb16(), no
                // architecture is excluded here.
                return bits(x, 19, 16) ? E::ARMMoveStatusRegisterFromImmediate
                                       : hint(bits(x, 7, 0), U);
            }
            // The odd values from 9 up were taken by the multiply and load/store tests. Values 4
            // and 6 have no case and end as undefined.
            switch (bits(x, 7, 4)) {
            case 0:
                return bit(x, 21) ? E::ARMMoveStatusRegisterFromRegister
                                  : E::ARMMoveStatusRegisterToRegister;
            case 1:
                if (bits(x, 22, 21) == 3)
                    return v4() ? U : E::ARMCountLeadingZeros;
                return bits(x, 22, 21) == 1 ? E::ARMBranchExchangeInstructionSet : U;
            case 2: return bits(x, 22, 21) == 1 ? E::ARMBranchExchangeInstructionSet : U;
            case 3: return bits(x, 22, 21) == 1 && !v4() ? E::ARMBranchExchangeInstructionSet : U;
            case 5: return v4() ? U : E::QAddSub;
            case 7: return bits(x, 22, 21) == 1 && !v4() ? E::ARMSoftwareBreakpoint : U;
            case 8: case 10: case 12: case 14: {
                if (v4())
                    return U;
                // Indexed by bits 22..21. For index 1, bit 5 tells the two word-by-halfword forms
                // apart: A in bits 7..4 gives SMULWx, 8 gives SMLAWx.
                const E kHalfword[] = {E::ARM_SMLAxy,
                                       bit(x, 5) ? E::ARM_SMULWx : E::ARM_SMLAWx,
                                       E::ARM_SMLALxy, E::ARM_SMULxy};
                return kHalfword[bits(x, 22, 21)];
            }
            }
            return U;
        case 1:
            if (!bit(x, 25))
                return E::ARMLoadStoreImmediateOffset;
            if (!bit(x, 4))
                return E::ARMLoadStoreRegisterOffset;
            // Register offsets require bit 4 to be clear, so words with it set are free for the
            // media instructions, which start with v6.
            if (v4v5())
                return U;
            switch (bits(x, 24, 23)) {
            case 0: {
                const unsigned group = bits(x, 22, 20), op = bits(x, 7, 5);
                return group == 0 || group == 4 || op == 5 || op == 6 ? U : E::parallelAddSub;
            }
            case 1:
                if (bits(x, 22, 20) == 0 && bits(x, 5, 4) == 1)
                    return E::ARMHalfwordPack;
                if (bit(x, 21) && bits(x, 5, 4) == 1)
                    return E::ARMWordSaturate;
                // This test and the select test must come before the reversal test below: 3 and 11
                // in bits 7..4 both leave 3 in bits 6..4 and would be taken for reversals.
                if (bits(x, 21, 20) == 2 && bits(x, 7, 4) == 3)
                    return E::ARMParallelHalfwordSaturate;
                if (bits(x, 22, 20) == 0 && bits(x, 7, 4) == 11)
                    return E::ARMSelectBytes;
                if (bits(x, 7, 4) == 7)
                    return bits(x, 21, 20) == 1 ? U : E::signZeroExtend;
                if (bits(x, 6, 4) == 3)
                    return bit(x, 22) && !bit(x, 7) ? E::ARMReverseBitOrder
                                                    : E::ARMReverseByteOrder;
                return U;
            case 2:
                switch (bits(x, 22, 20)) {
                case 0:
                    // Bit 6 picks subtraction over addition. E7001211 is SMLAD; with 15 in bits
                    // 15..12, as in E700F211, it becomes SMUAD.
                    if (!bit(x, 6))
                        return ra15 ? E::ARM_SMUAD : E::ARM_SMLAD;
                    return ra15 ? E::ARM_SMUSD : E::ARM_SMLSD;
                // No accumulator test here: in the long forms bits 15..12 name half of the 64-bit
                // result.
                case 4: return bit(x, 6) ? E::ARM_SMLSLD : E::ARM_SMLALD;
                case 5:
                    if (bits(x, 7, 6) == 0)
                        return ra15 ? E::ARM_SMMUL : E::ARM_SMMLA;
                    return bits(x, 7, 6) == 3 ? E::ARM_SMMLS : U;
                }
                // Needed so that unmatched words do not run on into the tests after the switch,
                // which are meant for 3 in bits 24..23.
                return U;
            }
            if (bits(x, 22, 20) == 0 && bits(x, 7, 5) == 0)
                return ra15 ? E::ARM_USAD8 : E::ARM_USADA8;
            if (bits(x, 22, 21) == 2 && bits(x, 6, 5) == 0)
                return E::ARMBitFieldClearInsert;
            // Bit 22 only selects signed or unsigned extraction and is not tested. E7E00050 has
            // bit 21 set and 2 in bits 6..5, so it lands here.
            return bit(x, 21) && bits(x, 6, 5) == 2 ? E::ARMBitFieldExtract : U;
        case 2:
            return bit(x, 25) ? E::ARMBranchAndBranchWithLink : E::ARMLoadStoreMultipleInstruction;
        }
        if (bit(x, 25)) {
            if (bit(x, 24))
                return E::ARMSoftwareInterrupt;
            return bit(x, 4) ? E::ARMCoprocessorRegisterTransfers : E::ARMCoprocessorDataProcessing;
        }
        if (bits(x, 24, 23) != 0 || bit(x, 21))
            return E::ARMCoprocessorLoadStore;
        return !v4() && bit(x, 22) ? E::ARMCoprocessorDoubleRegisterTransfers : U;
    }

    Encoding thumb16(std::uint32_t x) const
    {
        using E = Encoding;
        const E U = E::ThumbUndefinedInstruction;
        // Values 1D to 1F of the top five bits start at E800. Without Thumb-2 the same halfwords
        // go on to the end of the method, where they are the separate halves of a long branch.
        if (hasThumb2(a) && x >> 11 >= 0x1D)
            return E::NoCallback; // first half of a 32-bit instruction
        switch (bits(x, 15, 13)) {
        case 0:
            if (bits(x, 12, 11) == 3)
                return bit(x, 10) ? E::ThumbAddSubtractImmediate : E::ThumbAddSubtractRegister;
            return E::ThumbShiftByImmediate;
        case 1: return E::ThumbAddSubtractCompareMoveImmediate;
        case 2:
            if (bits(x, 12, 10) == 0)
                return E::ThumbDataProcessingRegister;
            if (bits(x, 12, 10) == 1) {
                if (bits(x, 9, 8) != 3)
                    return E::ThumbSpecialDataProcessingRegister;
                // Bit 7 marks the form that also links, which v4T lacks.
                return v4() && bit(x, 7) ? U : E::ThumbBranchExchangeInstructionSet;
            }
            return bits(x, 12, 11) == 1 ? E::ThumbLoadFromLiteralPool
                                        : E::ThumbLoadStoreRegisterOffset;
        case 3: return E::ThumbLoadStoreWordByteImmediateOffset;
        case 4:
            return bit(x, 12) ? E::ThumbLoadStoreToFromStack
                              : E::ThumbLoadStoreHalfWordImmediateOffset;
        case 5:
            if (!bit(x, 12))
                return E::ThumbAddToSPorPC;
            // The value 3 has no case on purpose: those halfwords, B6, B7, BE and BF in the high
            // byte, are handled after the switch.
            switch (bits(x, 10, 9)) {
            case 0:
                // B082 has bits 11 and 8 clear and adjusts the stack pointer; B100 has bit 8 set
                // and is a compare-and-branch where the architecture has one.
                if (!bit(x, 11) && !bit(x, 8))
                    return E::ThumbAdjustStackPointer;
                return bit(x, 8) && !noCBZ() ? E::ThumbCompareWithZeroAndBranch : U;
            case 1:
                if (!bit(x, 8))
                    return v4v5() ? U : bit(x, 11) ? E::ThumbReverseBytes : E::ThumbSignZeroExtend;
                return noCBZ() ? U : E::ThumbCompareWithZeroAndBranch;
            case 2: return E::ThumbPushPopRegisterList;
            }
            if (!bit(x, 11)) {
                if (bit(x, 8) || v4v5())
                    return U;
                if (bits(x, 7, 4) == 5)
                    return noSetend() ? U : E::ThumbSetEndianness;
                // B672 passes: its bits 7..5 are 3 and bit 3 is clear.
                return bits(x, 7, 5) == 3 && !bit(x, 3) ? E::ThumbChangeProcessorState : U;
            }
            if (!bit(x, 8))
                return v4() ? U : E::ThumbSoftwareBreakpoint;
            // A zero low nibble is an empty if-then mask, so it is reused for hints: BF30 is wait
            // for interrupt, BF08 an if-then.
            if (bits(x, 3, 0) == 0) {
                constexpr E kHints[] = {E::ThumbNoOperation, E::ThumbYield, E::ThumbWaitForEvent,
                                        E::ThumbWaitForInterrupt, E::ThumbSendEvent};
                // The range test comes first, so the five-entry array is never indexed past 4.
                return noHints() || bits(x, 7, 4) > 4 ? U : kHints[bits(x, 7, 4)];
            }
            return noHints() || a == v6M ? U : E::ThumbIfThen;
        case 6:
            if (!bit(x, 12))
                return E::ThumbLoadStoreMultiple;
            // Conditions 14 and 15 are not branches: DE is undefined and DF the software
            // interrupt.
            if (bits(x, 11, 8) == 14)
                return U;
            return bits(x, 11, 8) == 15 ? E::ThumbSoftwareInterrupt : E::ThumbConditionalBranch;
        }
        // Where Thumb-2 exists only case 0 is still reachable, as the first test of this method
        // took the rest.
        switch (bits(x, 12, 11)) {
        case 0: return E::ThumbUnconditionalBranch;
        case 1: return v4() ? U : E::ThumbBLXsuffix;
        case 2: return E::ThumbBLBLXprefix;
        }
        return E::ThumbBLsuffix;
    }

    // Expects h1 to be E800 or above, the range the test sweeps. Gaps yield U in some areas and
    // NoCallback in others; the test compares the exact value, so the two are not interchangeable.
    Encoding thumb32(std::uint32_t h1, std::uint32_t h2) const
    {
        using E = Encoding;
        const E U = E::Thumb2UndefinedInstruction, none = E::NoCallback;
        const bool ra15 = bits(h2, 15, 12) == 15;
        if (bits(h1, 15, 11) == 0x1E) {
            if (!bit(h2, 15)) {
                if (!bit(h1, 9)) {
                    // The operation field has gaps: h1 = F0A0 gives 5 in bits 8..5 and is
                    // undefined.
                    const unsigned op = bits(h1, 8, 5);
                    const bool undefined = op == 5 || op == 6 || op == 7 || op == 9 || op == 12
                                           || op == 15;
                    return undefined ? U : E::Thumb2DataProcessingModified12BitImmediate;
                }
                if (bits(h1, 9, 8) == 2)
                    return bit(h1, 6) ? E::Thumb2DataProcessingPlain16BitImmediate
                                      : E::Thumb2AddSubtractPlain12BitImmediate;
                return !bit(h1, 4) && bits(h1, 7, 5) != 7
                           ? E::Thumb2BitFieldExtractSaturationWithShift
                           : U;
            }
            // Bits 14 and 12 of h2 sort the branches. Both set is a linking branch and only 12 a
            // plain one; only 14 switches instruction set and requires bit 0 clear. With both
            // clear, conditional branches and system instructions remain.
            if (bit(h2, 12))
                return bit(h2, 14) ? E::Thumb2BranchWithLink : E::Thumb2Branch;
            if (bit(h2, 14))
                return bit(h2, 0) ? U : E::Thumb2BranchWithLinkAndExchange;
            // These are the top three condition bits. The value 7 would mean condition 14 or 15,
            // which no conditional branch uses, so that space holds the system instructions.
            if (bits(h1, 9, 7) != 7)
                return E::Thumb2BranchConditional;
            if (bit(h1, 10))
                return bits(h1, 6, 4) == 7 && !bit(h2, 13) ? E::Thumb2SecureMonitorInterrupt : U;
            // The value 1 has no case and continues below: with bit 4 set it is a barrier, as in
            // F3BF 8F4F, otherwise a processor state change or a hint, as in F3AF 8003.
            switch (bits(h1, 6, 5)) {
            case 0: return E::Thumb2MoveToStatusFromRegister;
            case 3: return E::Thumb2MoveToRegisterFromStatus;
            case 2: return bit(h1, 4) ? E::Thumb2ExceptionReturn : E::Thumb2BranchChangeToJava;
            }
            if (bit(h1, 4)) {
                switch (bits(h2, 7, 4)) {
                case 2: return E::ARMThumb2ClearExclusive;
                case 4: return E::ARMThumb2DataSynchronizationBarrier;
                case 5: return E::ARMThumb2DataMemoryBarrier;
                case 6: return E::ARMThumb2InstructionSynchronizationBarrier;
                }
                return none;
            }
            return bits(h2, 10, 8) ? E::Thumb2ChangeProcessorState : hint(bits(h2, 7, 0), U);
        }
        switch (bits(h1, 10, 9)) {
        case 0: {
            // Has to come first: later tests in this case would otherwise claim these halfwords as
            // ordinary loads and stores.
            if (bits(h1, 15, 8) == 0xF9 && !bit(h1, 4))
                return E::AdvancedSIMDElementOrStructureLoadStore;
            if (!bit(h1, 12)) {
                if (bit(h1, 6)) {
                    if (bit(h1, 8) || bit(h1, 5))
                        return E::Thumb2LoadStoreDouble;
                    return bit(h1, 7)
                               ? E::Thumb2LoadStoreExclusiveByteHalfwordDoublewordTableBranch
                               : E::Thumb2LoadStoreExclusive;
                }
                // Bits 8 and 7 give the addressing direction. Only two of the four combinations
                // are valid for multiple transfers, so the equal pairs are reused for exception
                // entry and return.
                if (bit(h1, 8) != bit(h1, 7))
                    return E::Thumb2LoadStoreMultiple;
                return bit(h1, 4) ? E::Thumb2ReturnFromException : E::Thumb2SaveReturnState;
            }
            // A byte load into register 15 has no use as a load and encodes a preload instead.
            const bool preload = bits(h1, 6, 5) == 0 && bit(h1, 4) && bits(h2, 15, 12) == 15;
            // The chain below splits this value as follows: 1 and 3 are format 5, 5 and 7 format
            // 6, 4 is format 3, 2 and 6 format 4. Only 0 reaches the last test, where bits 7..6
            // must be clear as well.
            const unsigned mode = bits(h2, 10, 8);
            // Base register 15 means a literal address and outranks the format bits. Tested later,
            // bit 7 would send half of these to format 2.
            if (bits(h1, 3, 0) == 15)
                return preload ? E::Thumb2PreloadFormat1 : E::Thumb2LoadStoreFormat1;
            if (bit(h1, 7))
                return preload ? E::Thumb2PreloadFormat2 : E::Thumb2LoadStoreFormat2;
            if (mode && bit(h2, 8))
                return bit(h2, 10) ? E::Thumb2LoadStoreFormat6 : E::Thumb2LoadStoreFormat5;
            if (mode && bits(h2, 9, 8) == 0)
                return preload ? E::Thumb2PreloadFormat3 : E::Thumb2LoadStoreFormat3;
            if (mode && bits(h2, 9, 8) == 2)
                return E::Thumb2LoadStoreFormat4;
            if (bits(h2, 10, 6) == 0)
                return preload ? E::Thumb2PreloadFormat7 : E::Thumb2LoadStoreFormat7;
            return U;
        }
        case 1: {
            if (!bit(h1, 12))
                return E::Thumb2DataProcessingWithConstantShift;
            const unsigned op1 = bits(h1, 6, 4);
            if (!bit(h1, 8)) {
                const unsigned op2 = bits(h2, 6, 4);
                if (!ra15)
                    return U;
                // Combines one bit of each halfword into 0 to 3. The value 3 leaves the switch for
                // the tests on op1 and op2: FAB0 F080 gives op1 3 and op2 0, count leading zeros.
                switch (bit(h1, 7) * 2 + bit(h2, 7)) {
                case 0: return E::Thumb2RegisterControlledShift;
                case 1: return op1 >= 6 ? U : E::signZeroExtend;
                case 2: return op1 % 4 == 3 || op2 % 4 == 3 ? U : E::parallelAddSub;
                }
                if (op1 == 3 && op2 == 0)
                    return E::ARMCountLeadingZeros;
                if (op1 == 0 && op2 <= 3)
                    return E::QAddSub;
                if (op1 == 1 && op2 == 2)
                    return E::ARMReverseBitOrder;
                if (op1 == 1 && (op2 == 0 || op2 == 1 || op2 == 3))
                    return E::ThumbReverseBytes;
                return op1 == 2 && op2 == 0 ? E::ARMSelectBytes : U;
            }
            if (!bit(h1, 7)) {
                // Bit 4 stays out of this test because it is an operand modifier in these forms,
                // not part of the opcode.
                const bool pair = bits(h2, 6, 5) == 0;
                switch (op1) {
                case 0:
                    if (bits(h2, 6, 4) == 0)
                        return ra15 ? E::ARM_MUL : E::ARM_MLA;
                    // Subtraction always needs an accumulator, so 15 in that field is no valid
                    // MLS.
                    return bits(h2, 6, 4) == 1 && !ra15 ? E::ARM_MLS : none;
                case 1: return bit(h2, 6) ? none : ra15 ? E::ARM_SMULxy : E::ARM_SMLAxy;
                case 2: return !pair ? none : ra15 ? E::ARM_SMUAD : E::ARM_SMLAD;
                case 3: return !pair ? none : ra15 ? E::ARM_SMULWx : E::ARM_SMLAWx;
                case 4: return !pair ? none : ra15 ? E::ARM_SMUSD : E::ARM_SMLSD;
                case 5: return !pair ? none : ra15 ? E::ARM_SMMUL : E::ARM_SMMLA;
                case 6: return !pair ? none : E::ARM_SMMLS;
                }
                return bits(h2, 6, 4) ? none : ra15 ? E::ARM_USAD8 : E::ARM_USADA8;
            }
            const unsigned op2 = bits(h2, 7, 4);
            switch (op1) {
            case 0: return op2 == 0 ? E::ARM_SMULL : none;
            case 1: case 3: return op2 == 15 ? E::Thumb2Divide : none;
            case 2: return op2 == 0 ? E::ARM_UMULL : none;
            case 4:
                if (op2 == 0)
                    return E::ARM_SMLAL;
                // op2 8 to 11 are the four halfword combinations of one class; 12 and 13 are the
                // dual form.
                if (op2 >> 2 == 2)
                    return E::ARM_SMLALxy;
                return op2 >> 1 == 6 ? E::ARM_SMLALD : none;
            case 5: return op2 >> 1 == 6 ? E::ARM_SMLSLD : none;
            case 6: return op2 == 0 ? E::ARM_UMLAL : op2 == 6 ? E::ARM_UMAAL : none;
            }
            return none;
        }
        }
        // Differs from arm() when bit 6 is also clear: EC00 is classified as a double transfer
        // here, while the matching ARM word EC000000 is undefined.
        if (!bit(h1, 9))
            return !bit(h1, 8) && !bit(h1, 7) && !bit(h1, 5)
                       ? E::ARMCoprocessorDoubleRegisterTransfers
                       : E::ARMCoprocessorLoadStore;
        if (!bit(h1, 8))
            return bit(h2, 4) ? E::ARMCoprocessorRegisterTransfers : E::ARMCoprocessorDataProcessing;
        return E::AdvancedSIMDDataProcessing;
    }
};

// Only the architectures in this list are compared with the trees, so a new one must be added here
// to be covered.
constexpr ARMInstructionSetArchitecture kArchitectures[] = {
    unknownArchitecture, v4T, v5TE, v6, v6T2, v6M, v7M, v7EM, v7R, v7A};

// Every halfword; every ARM condition, [27:20] and [7:4] with the register fields at the values
// that steer decoding (13, 15, 5, 10, even and odd) or random; every first Thumb-2 halfword
// with second halfwords that cover the hint and barrier values, Ra/Rt = 15 and random ones.
TEST(EncodingTable, ClassifiesLikeTheDecodeTrees)
{
    constexpr unsigned kFields[] = {0, 13, 15, 5, 10, 14, 1, 2};
    for (ARMInstructionSetArchitecture arch : kArchitectures) {
        const Tree tree{arch};
        const std::string name = archToString(arch).toStdString();
        // Seeding with the architecture's own value gives each its own repeatable sequence,
        // unaffected by the order of the list.
        std::mt19937 random(arch);
        // Shared by the three sweeps below, so ten failures in one also cut the later ones short
        // for this architecture. The count starts afresh for the next.
        int failures = 0;
        for (std::uint32_t h = 0; h < 0x10000 && failures < 10; ++h)
            if (classifyThumb16(arch, h) != tree.thumb16(h)) {
                ++failures;
                ADD_FAILURE() << name << " Thumb " << std::hex << h << ": table "
                              << encodingName(classifyThumb16(arch, h)) << ", tree "
                              << encodingName(tree.thumb16(h));
            }
        // top supplies bits 31..20, so condition 1111 is swept along with the others. Together
        // with op and k this makes 786432 words per architecture.
        for (std::uint32_t top = 0; top < 0x1000 && failures < 10; ++top)
            for (std::uint32_t op = 0; op < 16 && failures < 10; ++op)
                for (int k = 0; k < 12; ++k) {
                    const std::uint32_t r = random();
                    // The offsets 3 and 5 give the three register fields different entries at
                    // once: k = 0 puts 0 in bits 19..16, 5 in bits 15..12 and 14 in bits 11..8.
                    // The random mask leaves bits 7..4 clear for op.
                    const std::uint32_t fields =
                        k < 8 ? kFields[k] << 16 | kFields[(k + 3) & 7] << 12
                                    | kFields[(k + 5) & 7] << 8 | (r & 0xF)
                              : r & 0xFFF0F;
                    const std::uint32_t x = top << 20 | fields | op << 4;
                    if (classifyARM(arch, x) == tree.arm(x))
                        continue;
                    ++failures;
                    ADD_FAILURE() << name << " ARM " << std::hex << x << ": table "
                                  << encodingName(classifyARM(arch, x)) << ", tree "
                                  << encodingName(tree.arm(x));
                }
        for (std::uint32_t h1 = 0xE800; h1 <= 0xFFFF && failures < 10; ++h1)
            for (std::uint32_t k = 0; k < 640 && failures < 10; ++k) {
                const std::uint32_t r = random();
                // The first 256 values sweep the low byte, which holds the hint and barrier
                // options. The next 256 fix the top field at 15 and sweep bits 11..4, so k = 108
                // hex gives F08x. The last 128 are random.
                const std::uint32_t h2 = k < 256   ? 0x8000 | k
                                         : k < 512 ? 0xF000 | (k & 0xFF) << 4 | (r & 0xF)
                                                   : r & 0xFFFF;
                if (classifyThumb32(arch, h1, h2) == tree.thumb32(h1, h2))
                    continue;
                ++failures;
                ADD_FAILURE() << name << " Thumb-2 " << std::hex << h1 << ' ' << h2 << ": table "
                              << encodingName(classifyThumb32(arch, h1, h2)) << ", tree "
                              << encodingName(tree.thumb32(h1, h2));
            }
    }
}

} // namespace
