// The XScale entries, pin-level defaults and shift-in/out driver alike, against the emulated
// XScale debug TAP: SELDCSR, the mini instruction cache loader and the two channel registers.
#include "probe/armd/armd.h"

#include "tests/emulated/BitBangProbe.h"
#include "tests/emulated/XScaleTap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Rig {
    XScaleTap tap;
    JtagChain chain;
    BitBangProbe probe;
    _armd_t a;
    Rig(bool shiftInOut, bool sevenBits) : tap(sevenBits ? 7 : 5), chain({&tap}), probe(&chain)
    {
        std::memset(&a, 0, sizeof a);
        if (shiftInOut)
            probe.installShiftInOut(&a);
        else
            probe.install(&a);
        _armd_params_t p{};
        p.flags = sevenBits ? u32(ARMD_FLAG_XSCALE_7BIT_IR) : 0u;
        a.setParams(&a, &p);
        a.trst(&a);
        a.runTestIdle(&a);
    }
};

class XScale : public testing::TestWithParam<std::tuple<bool, bool>>
{
};

TEST_P(XScale, RegistersAndChannel)
{
    Rig rig(std::get<0>(GetParam()), std::get<1>(GetParam()));
    _armd_t &a = rig.a;
    a.XScale_setSELSCSR(&a, 1, 0, 0x8000001C);
    EXPECT_EQ(rig.tap.instruction(), 0x09u);
    EXPECT_EQ(rig.tap.m_dcsr, 0x8000001Cu);
    ASSERT_FALSE(rig.tap.m_updates.empty());
    EXPECT_EQ(rig.tap.m_updates.back().bits[1], 1);
    EXPECT_EQ(rig.tap.m_updates.back().bits[2], 0);
    EXPECT_EQ(rig.tap.state(), TapState::RunTestIdle);

    // One cache line: a 33-bit command scan and eight 33-bit word scans; a word with seven
    // one bits has parity 1.
    rig.tap.m_updates.clear();
    u32 line[8] = {0x7F, 1, 2, 3, 0, 0xFFFFFFFF, 0x80000000, 0x12345678};
    a.XScale_loadMiniICache(&a, 0x0000FFE0, line, 1);
    ASSERT_EQ(rig.tap.m_updates.size(), 9u);
    EXPECT_EQ(rig.tap.m_updates[0].field(0, 6), 3u);
    EXPECT_EQ(rig.tap.m_updates[0].field(6, 27), 0x0000FFE0u >> 5);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(rig.tap.m_updates[std::size_t(1 + k)].bits.size(), 33u);
        EXPECT_EQ(rig.tap.m_updates[std::size_t(1 + k)].field(0, 32), line[k]);
        EXPECT_EQ(rig.tap.m_updates[std::size_t(1 + k)].bits[32], __builtin_parity(line[k]));
    }

    // Reading words the handler has, then an empty register ends the read.
    rig.tap.m_toHost = {0xA1, 0xB2};
    u32 got[3] = {};
    EXPECT_EQ(a.XScale_commReadWords(&a, 3, got), 2);
    EXPECT_EQ(got[0], 0xA1u);
    EXPECT_EQ(got[1], 0xB2u);

    // Writing; the high-speed form flags every word but the last.
    const u32 words[2] = {0x11111111, 0x22222222};
    EXPECT_EQ(a.XScale_commWriteWords(&a, 2, words), 2);
    EXPECT_EQ(rig.tap.m_fromHost, (std::vector<u32>{0x11111111, 0x22222222}));
    rig.tap.m_fromHost.clear();
    rig.tap.m_moreFlags.clear();
    a.XScale_commWriteWordsHighSpeed(&a, 2, words);
    EXPECT_EQ(rig.tap.m_fromHost, (std::vector<u32>{0x11111111, 0x22222222}));
    EXPECT_EQ(rig.tap.m_moreFlags, (std::vector<int>{1, 0}));
    // A busy handler: one scan and nothing written.
    rig.tap.m_busy = true;
    rig.tap.m_updates.clear();
    EXPECT_EQ(a.XScale_commWriteWords(&a, 1, words), 0);
    EXPECT_EQ(rig.tap.m_updates.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Drivers, XScale,
                         testing::Combine(testing::Bool(), testing::Bool()),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param) ? "ShiftInOut" : "Pins")
                                    + (std::get<1>(info.param) ? "_IR7" : "_IR5");
                         });

} // namespace
