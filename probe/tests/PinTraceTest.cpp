// The agent's default pin sequences, recorded clock by clock (TMS and TDI as each clock saw
// them) and compared with golden traces written from the TAP walks they must make; the
// emulated TAP chain then confirms what the target received.
#include "probe/armd/armd.h"

#include "tests/emulated/AdiDap.h"
#include "tests/emulated/BitBangProbe.h"
#include "tests/emulated/EmbeddedIceTarget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Bench {
    ARMSimulatorRAM ram;
    EmbeddedIceTarget target{EmbeddedIceTarget::ARM7, &ram};
    std::vector<BypassDevice *> owned;
    JtagChain chain;
    BitBangProbe probe;
    _armd_t a;
    Bench(u32 flags, std::vector<TapDevice *> devices, _armd_params_t p = {})
        : chain(devices.empty() ? std::vector<TapDevice *>{&target} : devices), probe(&chain)
    {
        std::memset(&a, 0, sizeof a);
        probe.install(&a);
        p.flags = flags;
        a.setParams(&a, &p);
        a.trst(&a);
        a.runTestIdle(&a);
        probe.clearTrace();
        probe.m_recording = true;
    }
};

std::string repeat(char c, int n) { return std::string(std::size_t(n), c); }

TEST(PinTrace, InstructionLoads)
{
    struct Case {
        const char *name;
        u8 instruction;
        u32 irAfter, irBefore;
        std::string tms, tdi; // '.' where TDI does not matter
    };
    const Case cases[] = {
        // Lone TAP: INTEST clocks only its two set bits, RESTART two bits 1 then 0.
        {"INTEST lone", 0xC, 0, 0, "1100011", "....11."},
        {"RESTART lone", 0x4, 0, 0, "1100011", "....10."},
        {"SCAN_N lone", 0x2, 0, 0, "11000011", "....100."},
        // With bypass bits all four bits are clocked: 3 ones, 0011, 5 ones (the last with TMS
        // high), then Update.
        {"INTEST 3+5", 0xC, 3, 5, "1100" + repeat('0', 11) + "11", "...." "111" "0011" "11111" "."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BypassDevice after(3), before(5);
        ARMSimulatorRAM ram;
        EmbeddedIceTarget target(EmbeddedIceTarget::ARM7, &ram);
        std::vector<TapDevice *> devices;
        if (c.irAfter)
            devices.push_back(&after);
        devices.push_back(&target);
        if (c.irBefore)
            devices.push_back(&before);
        _armd_params_t p{};
        p.irBitsAfter = c.irAfter;
        p.irBitsBefore = c.irBefore;
        p.drBitsAfter = c.irAfter ? 1 : 0;
        p.drBitsBefore = c.irBefore ? 1 : 0;
        Bench b(0, devices, p);
        b.a.shiftInIR(&b.a, c.instruction);
        EXPECT_EQ(b.probe.m_tms, c.tms);
        ASSERT_EQ(b.probe.m_tdi.size(), c.tdi.size());
        for (std::size_t i = 0; i < c.tdi.size(); ++i) {
            if (c.tdi[i] != '.') {
                EXPECT_EQ(b.probe.m_tdi[i], c.tdi[i]) << "clock " << i;
            }
        }
        // The target holds the instruction; the bypassed devices hold BYPASS.
        EXPECT_EQ(target.instruction(), c.instruction);
        EXPECT_EQ(target.state(), TapState::UpdateIR);
        if (c.irAfter) {
            EXPECT_EQ(after.instruction(), 0x7u);
        }
        if (c.irBefore) {
            EXPECT_EQ(before.instruction(), 0x1Fu);
        }
    }
}

TEST(PinTrace, ScanChainSelectClocksFourOrFiveBitsAndTheBypassBits)
{
    for (const bool arm9 : {false, true}) {
        for (const u32 before : {0u, 2u}) {
            SCOPED_TRACE(std::string(arm9 ? "ARM9" : "ARM7") + " before " + std::to_string(before));
            ARMSimulatorRAM ram;
            EmbeddedIceTarget target(arm9 ? EmbeddedIceTarget::ARM9 : EmbeddedIceTarget::ARM7, &ram);
            BypassDevice b1(2), b2(2);
            std::vector<TapDevice *> devices{&target};
            if (before) {
                devices.push_back(&b1);
                devices.push_back(&b2);
            }
            _armd_params_t p{};
            p.irBitsBefore = before * 2;
            p.drBitsBefore = before;
            Bench b(arm9 ? u32(ARMD_FLAG_ARM9) : 0u, devices, p);
            b.a.scan(&b.a, 2);
            // After the SCAN_N load: Select-DR, Capture-DR, Shift-DR, then m - 1 chain bits,
            // the bypass clocks, Exit1-DR (shifting the last bit), Update-DR.
            const std::size_t irPart = before ? 4 + 4 + 2 * before + 1 : 8;
            const std::string dr = b.probe.m_tms.substr(irPart);
            const int m = arm9 ? 5 : 4;
            EXPECT_EQ(dr, "100" + repeat('0', m - 1 + int(before)) + "11");
            const std::string bits = b.probe.m_tdi.substr(irPart + 3, std::size_t(m - 1));
            EXPECT_EQ(bits, arm9 ? "0100" : "010");
            EXPECT_EQ(target.instruction(), 0x2u);
        }
    }
}

TEST(PinTrace, ShiftOutDR32DiscardsTheLeadingBypassBits)
{
    ARMSimulatorRAM ram;
    EmbeddedIceTarget target(EmbeddedIceTarget::ARM7, &ram);
    target.m_idcode = 0x1F0F0F0F;
    BypassDevice a1(4), a2(4);
    _armd_params_t p{};
    p.irBitsAfter = 8;
    p.drBitsAfter = 2;
    Bench b(0, {&a1, &a2, &target}, p);
    b.a.shiftInIR(&b.a, 0xE);
    EXPECT_EQ(b.a.shiftOutDR32(&b.a), 0x1F0F0F0Fu);
}

TEST(PinTrace, BitStreamScans)
{
    ARMSimulatorRAM ram;
    EmbeddedIceTarget target(EmbeddedIceTarget::ARM7, &ram);
    BypassDevice after(4), before(4);
    _armd_params_t p{};
    p.irBitsAfter = 4;
    p.irBitsBefore = 4;
    p.drBitsAfter = 1;
    p.drBitsBefore = 1;
    Bench b(0, {&after, &target, &before}, p);
    b.a.shiftInIR(&b.a, 0xE);
    b.probe.clearTrace();
    // No in buffer: no trailing bypass bits; no out buffer: no leading ones.
    u8 out[8];
    b.a.shiftInOutDR(&b.a, 32, 1, nullptr, out);
    EXPECT_EQ(b.probe.m_tms, "100" + repeat('0', 1 + 31) + "11");
    EXPECT_EQ(ARMD_unpackScanChain(out, 0, 31), target.m_idcode);
    b.probe.clearTrace();
    const u8 in[2] = {0xFF, 0x80};
    b.a.shiftInOutDR(&b.a, 9, 1, in, nullptr);
    EXPECT_EQ(b.probe.m_tms, "100" + repeat('0', 9) + "11");
    // A 9-bit scan fills bit 7 of out byte 1 and leaves its other bits 0.
    b.probe.clearTrace();
    u8 out9[2] = {0xFF, 0xFF};
    b.a.shiftInOutDR(&b.a, 9, 1, nullptr, out9); // IDCODE bits 1..9 after the first nine
    EXPECT_EQ(out9[1] & 0x7F, 0);
    EXPECT_EQ(out9[1] >> 7, int((target.m_idcode >> 8) & 1));
    // Two instruction scans in one call continue the cursor; Pause and Run-Test/Idle flags.
    b.probe.clearTrace();
    u8 irs[2] = {};
    ARMD_packScanChain(irs, 0xC, 0, 3);
    ARMD_packScanChain(irs, 0x2, 4, 7);
    b.a.shiftInOut2(&b.a, 4, 2, irs, nullptr, 1 | 2);
    EXPECT_EQ(target.state(), TapState::PauseIR);
    b.a.setTMS(&b.a, 1);
    b.a.cycleTCK(&b.a); // Exit2-IR
    b.a.cycleTCK(&b.a); // Update-IR
    EXPECT_EQ(target.instruction(), 0x2u);
    b.a.shiftInOut2(&b.a, 4, 1, irs, nullptr, 1 | 4);
    EXPECT_EQ(target.state(), TapState::RunTestIdle);
    EXPECT_EQ(target.instruction(), 0xCu);
    // A count of 0 shifts nothing.
    b.probe.clearTrace();
    b.a.shiftInOut2(&b.a, 4, 0, irs, nullptr, 1);
    EXPECT_TRUE(b.probe.m_tms.empty());
}

TEST(PinTrace, DefaultPinEntries)
{
    Bench b(0, {});
    b.a.trst(&b.a);
    EXPECT_EQ(b.probe.m_tms, "111111");
    b.probe.clearTrace();
    b.a.multiRunTestIdle(&b.a, 3);
    EXPECT_EQ(b.probe.m_tms, "000");
    // multiRunTestIdle uses the default runTestIdle, not a replaced entry.
    b.a.runTestIdle = [](_armd_t *) {};
    b.probe.clearTrace();
    b.a.multiRunTestIdle(&b.a, 2);
    EXPECT_EQ(b.probe.m_tms, "00");
}

TEST(PinTrace, ReturnClockModes)
{
    Bench b(0, {});
    b.chain.m_rtck = RtckMode::Follows;
    b.chain.fallingEdge();
    EXPECT_EQ(b.a.getRTCK(&b.a), 0);
    b.chain.risingEdge();
    EXPECT_EQ(b.a.getRTCK(&b.a), 1);
    b.chain.m_rtck = RtckMode::StuckLow;
    EXPECT_EQ(b.a.getRTCK(&b.a), 0);
    b.chain.m_rtck = RtckMode::StuckHigh;
    b.chain.fallingEdge();
    EXPECT_EQ(b.a.getRTCK(&b.a), 1);
}

TEST(PinTrace, SwitchingBetweenJTAGAndSWD)
{
    ARMSimulatorRAM ram;
    CortexMSystem system(&ram);
    SwjDpTarget swj(&system);
    BitBangProbe probe(&swj);
    _armd_t a;
    std::memset(&a, 0, sizeof a);
    probe.install(&a);
    _armd_params_t p{};
    p.flags = ARMD_FLAG_SWD;
    a.setParams(&a, &p);
    probe.m_recording = true;
    ASSERT_EQ(a.ADIv5_enableSWD(&a, 1), 1);
    std::string select;
    for (int i = 0; i < 16; ++i)
        select += char('0' + ((0xE79E >> i) & 1)); // least significant bit first
    EXPECT_EQ(probe.m_tms, repeat('1', 50) + select + repeat('1', 50));
    EXPECT_EQ(probe.m_ntrst, std::vector<int>{0});
    EXPECT_EQ(probe.m_reads, "01010101"); // the line check reads SWDIO back
    EXPECT_TRUE(swj.swdMode());

    // A DP IDCODE read request: start, DP, read, A2 0, A3 0, parity 1, stop, park.
    probe.clearTrace();
    a.ADIv5_resetDP(&a);
    EXPECT_EQ(probe.m_tdi.substr(0, 72), repeat('1', 64) + repeat('0', 8));
    EXPECT_EQ(probe.m_tdi.substr(72, 8), "10100101");
    // 8 request clocks, 3 acknowledge clocks, 32 data, parity, two turnaround clocks.
    EXPECT_EQ(probe.m_tms.size(), 72u + 8 + 3 + 32 + 1 + 2);
    EXPECT_EQ(probe.m_reads.substr(0, 3), "100"); // OK

    probe.clearTrace();
    ASSERT_EQ(a.ADIv5_enableSWD(&a, 0), 1);
    std::string back;
    for (int i = 0; i < 16; ++i)
        back += char('0' + ((0xE73C >> i) & 1));
    EXPECT_EQ(probe.m_tms, repeat('1', 50) + back + repeat('1', 5));
    EXPECT_FALSE(swj.swdMode());
    a.params.flags = 0;
    a.runTestIdle(&a); // out of Test-Logic-Reset
    a.shiftInIR(&a, 0xE);
    EXPECT_EQ(a.shiftOutDR32(&a), 0x4BA00477u);
}

// Entry calls of the ARM9 multi-register load, recorded through the table.
std::string g_calls;
void (*g_prime)(_armd_t *, u32, u32);
void (*g_pump)(_armd_t *, u32);
void (*g_rti)(_armd_t *);
void (*g_dataIn)(_armd_t *, u32);

TEST(PinTrace, ARM9RegisterLoadPrimesAndPumps)
{
    for (const u32 before : {0u, 4u}) {
        SCOPED_TRACE(before);
        ARMSimulatorRAM ram;
        EmbeddedIceTarget target(EmbeddedIceTarget::ARM9, &ram);
        std::vector<BypassDevice> devs(before, BypassDevice(1));
        std::vector<TapDevice *> chain{&target};
        for (BypassDevice &d : devs)
            chain.push_back(&d);
        _armd_params_t p{};
        p.irBitsBefore = before;
        p.drBitsBefore = before;
        Bench b(ARMD_FLAG_ARM9, chain, p);
        target.halt();
        b.a.scan(&b.a, 1);
        b.a.shiftInIR(&b.a, 0xC);
        g_calls.clear();
        g_prime = b.a.ARM9_executeDataInPrime;
        g_pump = b.a.ARM9_executeDataInPump;
        g_rti = b.a.runTestIdle;
        g_dataIn = b.a.executeDataIn;
        b.a.ARM9_executeDataInPrime = [](_armd_t *a, u32 d, u32 n) {
            g_calls += "prime(" + std::to_string(d) + "," + std::to_string(n) + ") ";
            g_prime(a, d, n);
        };
        b.a.ARM9_executeDataInPump = [](_armd_t *a, u32 n) {
            g_calls += "pump(" + std::to_string(n) + ") ";
            g_pump(a, n);
        };
        b.a.runTestIdle = [](_armd_t *a) {
            g_calls += "rti ";
            g_rti(a);
        };
        b.a.executeDataIn = [](_armd_t *a, u32 d) {
            g_calls += "in(" + std::to_string(d) + ") ";
            g_dataIn(a, d);
        };
        const u32 values[4] = {5, 5, 5, 5};
        b.a.setRegisterWords(&b.a, 0, 0x1E, 4, values);
        if (before == 0)
            EXPECT_EQ(g_calls, "rti prime(5,5) rti rti pump(1925) ");
        else
            EXPECT_EQ(g_calls, "rti in(5) rti rti rti rti ");
        EXPECT_EQ(target.registers().getRegister(ARMRegisters::r1), 5u);
        EXPECT_EQ(target.registers().getRegister(ARMRegisters::r4), 5u);
        EXPECT_TRUE(target.m_faults.empty()) << target.m_faults.front();
    }
}

} // namespace
