// The shift-in/out driver's scans: which bit streams it hands to shiftInOut (the end-to-end
// behaviour over the emulated cores is covered with the EmbeddedICE and ADIv5 tests).
#include "probe/armd/armd.h"

#include "tests/emulated/BitBangProbe.h"
#include "tests/emulated/EmbeddedIceTarget.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Rig {
    ARMSimulatorRAM ram;
    EmbeddedIceTarget target;
    std::vector<BypassDevice> before;
    JtagChain chain;
    BitBangProbe probe;
    _armd_t a;
    Rig(EmbeddedIceTarget::Kind kind, u32 drBefore)
        : target(kind, &ram), before(drBefore, BypassDevice(1)), chain(devices()), probe(&chain)
    {
        std::memset(&a, 0, sizeof a);
        probe.installShiftInOut(&a);
        _armd_params_t p{};
        p.flags = kind == EmbeddedIceTarget::ARM9 ? u32(ARMD_FLAG_ARM9) : 0u;
        p.irBitsBefore = drBefore;
        p.drBitsBefore = drBefore;
        a.setParams(&a, &p);
        a.trst(&a);
        a.runTestIdle(&a);
        target.halt();
        a.scan(&a, 1);
        a.shiftInIR(&a, 0xC);
        probe.clearTrace();
        probe.m_recording = true;
    }
    std::vector<TapDevice *> devices()
    {
        std::vector<TapDevice *> d{&target};
        for (BypassDevice &b : before)
            d.push_back(&b);
        return d;
    }
};

TEST(ShiftInOut, ScansHandedToShiftInOut)
{
    {
        Rig rig(EmbeddedIceTarget::ARM7, 0);
        const u32 status = rig.a.getICEBreakerRegister(&rig.a, 1);
        EXPECT_EQ(status & 0x9, 0x9u); // DBGACK and nMREQ of the halted core
        // scan (2): SCAN_N and the 4-bit select; INTEST; then one 76-bit call of two scans.
        ASSERT_EQ(rig.probe.m_shifts.size(), 4u);
        EXPECT_EQ(rig.probe.m_shifts[3].bits, 38);
        EXPECT_EQ(rig.probe.m_shifts[3].count, 2);
        EXPECT_EQ(rig.probe.m_shifts[3].ir, 0);
    }
    {
        // executeDataOut on an ARM9: 33 zero bits, so the instruction field receives 0.
        Rig rig(EmbeddedIceTarget::ARM9, 0);
        rig.a.executeDataOut(&rig.a);
        ASSERT_EQ(rig.probe.m_shifts.size(), 1u);
        EXPECT_EQ(rig.probe.m_shifts[0].bits, 33);
        EXPECT_EQ(rig.probe.m_tdi.substr(3, 33), std::string(33, '0'));
    }
    {
        // The pump with drBitsBefore 2: 33 bits with next at positions 1 to 32.
        Rig rig(EmbeddedIceTarget::ARM9, 2);
        rig.a.ARM9_executeDataInPump(&rig.a, 0x80000001u);
        ASSERT_EQ(rig.probe.m_shifts.size(), 1u);
        EXPECT_EQ(rig.probe.m_shifts[0].bits, 33);
        const std::string shifted = rig.probe.m_tdi.substr(3, 33);
        EXPECT_EQ(shifted, "0" "1" + std::string(30, '0') + "1");
    }
}

} // namespace
