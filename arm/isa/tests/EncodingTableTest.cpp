// Sanity of the encoding tables: no two ordinary rows overlap, every row can match something,
// and the bucket index finds exactly what a plain scan of the rows finds.
#include "arm/isa/ARMEncodingTable.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace ARM;

namespace {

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
    std::vector<BitPattern> touching;
    for (const BitPattern &c : cubes) {
        BitPattern common;
        if (!intersect(cube, c, &common))
            continue;
        if ((c.mask & ~cube.mask) == 0)
            return true; // c contains the whole cube
        touching.push_back(c);
    }
    if (touching.empty())
        return false;
    const std::uint32_t free = touching.front().mask & ~cube.mask;
    const std::uint32_t splitBit = free & (~free + 1);
    const BitPattern zero{cube.mask | splitBit, cube.value};
    const BitPattern one{cube.mask | splitBit, cube.value | splitBit};
    return covered(zero, touching) && covered(one, touching);
}

std::vector<BitPattern> exceptsOf(const EncodingRow &r)
{
    return {r.excepts.begin(), r.excepts.begin() + r.exceptCount};
}

std::string describe(const EncodingRow &r)
{
    char buf[160];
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
                if (rows[i].fallback != rows[j].fallback)
                    continue; // a fallback applies only where no ordinary row does
                BitPattern common;
                if (!intersect(rows[i].pattern, rows[j].pattern, &common))
                    continue;
                std::vector<BitPattern> holes = exceptsOf(rows[i]);
                for (const BitPattern &e : exceptsOf(rows[j]))
                    holes.push_back(e);
                EXPECT_TRUE(covered(common, holes))
                    << tableName(t) << ": " << describe(rows[i]) << " overlaps "
                    << describe(rows[j]);
            }
    }
}

TEST(EncodingTable, EveryRowCanMatch)
{
    std::mt19937 random(12);
    for (EncodingTable t : kTables) {
        const auto rows = encodingRows(t);
        for (const EncodingRow &r : rows) {
            EXPECT_FALSE(covered(r.pattern, exceptsOf(r)))
                << tableName(t) << ": " << describe(r) << " is excluded entirely";
            if (!r.fallback)
                continue;
            // A fallback must be reachable past the ordinary rows: find a witness.
            bool reachable = false;
            for (int n = 0; n < 200000 && !reachable; ++n) {
                const std::uint32_t x = (random() & ~r.pattern.mask) | r.pattern.value;
                if (!r.matches(x))
                    continue;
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

const EncodingRow *scan(EncodingTable t, std::uint32_t opcode)
{
    const auto rows = encodingRows(t);
    for (int pass = 0; pass < 2; ++pass)
        for (const EncodingRow &r : rows)
            if (r.fallback == (pass == 1) && r.matches(opcode))
                return &r;
    return nullptr;
}

TEST(EncodingTable, IndexAgreesWithAPlainScan)
{
    for (std::uint32_t h = 0; h < 0x10000; ++h)
        ASSERT_EQ(findEncodingRow(EncodingTable::Thumb16, h), scan(EncodingTable::Thumb16, h))
            << std::hex << h;
    std::mt19937 random(7);
    for (int n = 0; n < 300000; ++n) {
        const std::uint32_t arm = random();
        ASSERT_EQ(findEncodingRow(EncodingTable::ARMConditional, arm),
                  scan(EncodingTable::ARMConditional, arm))
            << std::hex << arm;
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
    for (const EncodingRow &r : encodingRows(EncodingTable::Thumb32))
        EXPECT_FALSE(slot(r) >= 61 && slot(r) <= 95 && r.encoding != Encoding::ThumbReverseBytes)
            << describe(r);
    EXPECT_STREQ(encodingName(Encoding::ARMLoadStoreImmediateOffset), "ARMLoadStoreImmediateOffset");
    EXPECT_EQ(static_cast<int>(Encoding::ARMUndefinedInstruction), 45);
    EXPECT_EQ(static_cast<int>(Encoding::ThumbUndefinedInstruction), 95);
    EXPECT_EQ(static_cast<int>(Encoding::Thumb2UndefinedInstruction), 130);
    EXPECT_EQ(static_cast<int>(Encoding::AdvancedSIMDElementOrStructureLoadStore), 145);
}

} // namespace
