// The scan-chain buffer functions and the defaults of the agent table.
#include "probe/armd/armd.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ScanChainBuffer, PackAndUnpackBothDirections)
{
    u8 b[4] = {};
    ARMD_packScanChain(b, 0xB, 0, 3);
    EXPECT_EQ(b[0], 0xD0); // positions 0, 1 and 3 are the masks 0x80, 0x40 and 0x10
    EXPECT_EQ(ARMD_unpackScanChain(b, 0, 3), 0xBu);
    EXPECT_EQ(ARMD_unpackScanChain(b, 3, 0), 0xDu);

    u8 d[4] = {};
    ARMD_packScanChain(d, 0x9, 10, 7); // value bit 0 to position 10, bit 3 to position 7
    EXPECT_EQ(d[1] & 0x20, 0x20);      // position 10
    EXPECT_EQ(d[0] & 0x01, 0x01);      // position 7
    EXPECT_EQ(ARMD_unpackScanChain(d, 10, 7), 0x9u);

    // Every position is set or cleared; others keep their values; beyond 32 bits zeros.
    u8 e[8];
    std::memset(e, 0xFF, sizeof e);
    ARMD_packScanChain(e, 0, 4, 11);
    EXPECT_EQ(e[0], 0xF0);
    EXPECT_EQ(e[1], 0x0F);
    u8 f[8];
    std::memset(f, 0xFF, sizeof f);
    ARMD_packScanChain(f, 0xFFFFFFFFu, 0, 39);
    EXPECT_EQ(f[4], 0x00);
}

TEST(ScanChainBuffer, CopyAndFill)
{
    const u8 src[3] = {0xA5, 0x3C, 0xF0};
    u8 dst[3] = {0x00, 0x00, 0x0F};
    ARMD_copyScanChain(dst, 0, src, 0, 20);
    EXPECT_EQ(dst[0], 0xA5);
    EXPECT_EQ(dst[1], 0x3C);
    EXPECT_EQ(dst[2], 0xFF); // four copied bits 1111, the other four unchanged 1111
    u8 g[2] = {0x00, 0x00};
    ARMD_copyScanChain(g, 3, src, 0, 8); // unaligned
    EXPECT_EQ(ARMD_unpackScanChain(g, 3, 10), ARMD_unpackScanChain(src, 0, 7));

    u8 h[2] = {0x00, 0x00};
    ARMD_fillScanChain(h, 1, 5, 4);
    EXPECT_EQ(h[0], 0x00);
    ARMD_fillScanChain(h, 1, 6, 9);
    EXPECT_EQ(h[0], 0x03);
    EXPECT_EQ(h[1], 0xC0);
}

namespace {
int voltage(_armd_t *) { return 3300; }
} // namespace

TEST(AgentTable, DefaultsAndInit)
{
    _armd_t a;
    std::memset(&a, 0, sizeof a);
    a.getOperatingVoltage = voltage;
    a.errorText = "old";
    a.state = 7;
    ARMD_init(&a);
    EXPECT_EQ(a.errorText, nullptr);
    EXPECT_EQ(a.getOperatingVoltage, &voltage); // kept
    EXPECT_EQ(a.state, 7u);
    u32 major = 11, minor = 12;
    EXPECT_STREQ(a.getInterfaceVersion(&a, &major, &minor), "");
    EXPECT_EQ(major, 11u);
    EXPECT_EQ(minor, 12u);
    EXPECT_EQ(a.maxShiftInOutBits(&a), 8192);
    EXPECT_EQ(a.open(&a, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(a.state, 0u);
    EXPECT_EQ(a.debugInterfaceSupported(&a, ARMD_DEBUG_INTERFACE_ADIV5), 0);
    // The layout: 89 entries, then the data fields.
    EXPECT_EQ(offsetof(_armd_t, errorText), 89 * sizeof(void *));
    EXPECT_EQ(sizeof(_armd_params_t), 20u);
}
