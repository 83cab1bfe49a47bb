// The RAM model as a view of memory held elsewhere (pages mapped onto another object's bytes):
// what its owner reports as written advances the code generation exactly where a watched chunk
// changed, ends those watches, and gives each 4 KiB grain back to direct writes once none is
// left in it, unless the owner keeps the page blocked.
#include "arm/isa/sim/ARMSimulatorRAM.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr unsigned kPage = ARMSimulatorRAM::kPageSize;

// The page that a direct write at address reaches, or null.
std::uint8_t *directPage(const ARMSimulatorRAM &ram, std::uint32_t address)
{
    return ARMSimulatorRAM::writePageOf(ram.writeTable(), address);
}

struct ViewCase
{
    const char *name;
    std::vector<std::pair<std::uint32_t, unsigned>> watches;
    std::function<void(ARMSimulatorRAM &)> write;
    bool advances;              // the generation moves
    std::uint32_t look;         // an address to look at afterwards
    bool directAfter;           // whether writes to its grain may then be direct
};

const std::vector<ViewCase> &viewCases()
{
    static const std::vector<ViewCase> table = {
        {"WriteInWatchedChunk", {{0x10100, 4}}, [](auto &r) { r.noteWritten(0x10102, 1); }, true, 0x10100, true},
        {"WriteElsewhereInWatchedGrain", {{0x10100, 4}}, [](auto &r) { r.noteWritten(0x10200, 4); }, false, 0x10200,
         false},
        // The grains of a page are watched apart: the rest of the page stays direct.
        {"GrainNextToWatchedGrain", {{0x10FFC, 2}}, [](auto &r) { r.noteWritten(0x11000, 4); }, false, 0x11000, true},
        {"WatchEndsInLastChunkOfGrain", {{0x10FFE, 2}}, [](auto &r) { r.noteWritten(0x10FFF, 1); }, true, 0x10000,
         true},
        {"WatchAcrossGrainEndKeepsNextGrain", {{0x10FFE, 4}}, [](auto &r) { r.noteWritten(0x10FFE, 1); }, true,
         0x11000, false},
        {"OneOfTwoWatchesEnds", {{0x10100, 4}, {0x10800, 4}}, [](auto &r) { r.noteWritten(0x10100, 2); }, true,
         0x10100, false},
        {"OneOfTwoGrainsEnds", {{0x10100, 4}, {0x12800, 4}}, [](auto &r) { r.noteWritten(0x10100, 2); }, true,
         0x10100, true},
        {"WriteAcrossPageEndIntoWatchedChunk", {{0x20000, 4}}, [](auto &r) { r.noteWritten(0x1FFFE, 4); }, true,
         0x20000, true},
        {"LongWriteOverLaterPage", {{0x30010, 4}}, [](auto &r) { r.noteWritten(0x10000, 0x30000); }, true, 0x30010,
         true},
        {"WriteWrappingAt4GiB", {{0x00000000, 2}}, [](auto &r) { r.noteWritten(0xFFFFFF00u, 0x200); }, true, 0, true},
        {"EmptyWrite", {{0x10100, 4}}, [](auto &r) { r.noteWritten(0x10100, 0); }, false, 0x10100, false},
        {"WatchSpanningTwoChunks", {{0x100FE, 4}}, [](auto &r) { r.noteWritten(0x10100, 1); }, true, 0x10000, false},
        {"ForgetWatches", {{0x10100, 4}, {0x20000, 4}}, [](auto &r) { r.forgetWatches(); }, true, 0x20000, true},
        {"SecondWriteToEndedWatch", {{0x10100, 4}},
         [](auto &r) {
             r.noteWritten(0x10100, 4);
             const std::uint64_t g = r.codeGeneration();
             r.noteWritten(0x10100, 4);
             EXPECT_EQ(r.codeGeneration(), g);
         },
         true, 0x10100, true},
    };
    return table;
}

class RAMView : public ::testing::TestWithParam<ViewCase>
{
};

TEST_P(RAMView, WritesReportedByTheOwner)
{
    const ViewCase &c = GetParam();
    // Pages 0 to 3 and the last page held elsewhere.
    std::vector<std::vector<std::uint8_t>> held(5, std::vector<std::uint8_t>(kPage, 0));
    ARMSimulatorRAM ram;
    for (unsigned i = 0; i < 4; ++i)
        ram.mapExternalPage(i, held[i].data());
    ram.mapExternalPage(0xFFFF, held[4].data());
    for (const auto &[address, size] : c.watches)
        ram.watch(address, size);
    const std::uint64_t before = ram.codeGeneration();
    c.write(ram);
    EXPECT_EQ(ram.codeGeneration() != before, c.advances);
    const unsigned page = c.look >> ARMSimulatorRAM::kPageBits;
    EXPECT_EQ(directPage(ram, c.look) != nullptr, c.directAfter);
    if (c.directAfter) {
        EXPECT_EQ(directPage(ram, c.look), held[page == 0xFFFF ? 4 : page].data());
    }
    // Grains never watched take direct writes throughout.
    EXPECT_EQ(directPage(ram, 0x1F000), held[1].data());
    // The view reads the held bytes.
    held[1][0x123] = 0x5A;
    EXPECT_EQ(ram.read(0x10123, 1), 0x5Au);
    EXPECT_EQ(ram.pageTable()[4], nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, RAMView, ::testing::ValuesIn(viewCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RAMViewBlocking, BlockedPageStaysOutOfDirectWrites)
{
    std::vector<std::uint8_t> held(kPage, 0);
    ARMSimulatorRAM ram;
    ram.mapExternalPage(7, held.data());
    EXPECT_EQ(directPage(ram, 0x70000), held.data());
    ram.blockDirectWrites(7, true);
    EXPECT_EQ(directPage(ram, 0x70000), nullptr);
    EXPECT_EQ(directPage(ram, 0x7F000), nullptr);
    // A watch that ends leaves the page blocked.
    ram.watch(0x70000, 2);
    ram.noteWritten(0x70000, 2);
    EXPECT_EQ(directPage(ram, 0x70000), nullptr);
    ram.blockDirectWrites(7, false);
    EXPECT_EQ(directPage(ram, 0x70000), held.data());
    // A watched grain stays out when unblocked, until its watch ends; the others come back.
    ram.watch(0x70000, 2);
    ram.blockDirectWrites(7, true);
    ram.blockDirectWrites(7, false);
    EXPECT_EQ(directPage(ram, 0x70000), nullptr);
    EXPECT_EQ(directPage(ram, 0x71000), held.data());
    ram.noteWritten(0x70001, 1);
    EXPECT_EQ(directPage(ram, 0x70000), held.data());
}

// clear drops every page: afterwards no write reaches a dropped page directly, memory reads 0,
// and what is written then is held in new pages.
TEST(RAMClear, NoWriteReachesADroppedPage)
{
    ARMSimulatorRAM ram;
    ram.write(0x10000, 0x11111111u, 4);
    ram.write(0x2F000, 0x22222222u, 4);
    ram.watch(0x10100, 4);
    const std::uint64_t before = ram.codeGeneration();
    ram.clear();
    EXPECT_NE(ram.codeGeneration(), before);
    for (const std::uint32_t address : {0x10000u, 0x10100u, 0x2F000u}) {
        EXPECT_EQ(directPage(ram, address), nullptr) << std::hex << address;
        EXPECT_EQ(ram.pageTable()[address >> ARMSimulatorRAM::kPageBits], nullptr) << std::hex << address;
        EXPECT_EQ(ram.read(address, 4), 0u) << std::hex << address;
    }
    ram.write(0x2F000, 0x33333333u, 4);
    EXPECT_EQ(ram.read(0x2F000, 4), 0x33333333u);
    EXPECT_EQ(ram.read(0x10000, 4), 0u);
    EXPECT_EQ(directPage(ram, 0x2F000), ram.pageTable()[2]);
}

} // namespace
