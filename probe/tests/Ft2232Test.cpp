// The FT2232 driver over the emulated libusb and an emulated MPSSE engine that drives the
// emulated targets at pin level: the MPSSE command bytes of the Part's cases, the queue and
// collect passes, the clock settings, JTAG to an ARM7TDMI and to a Cortex-M3 through the
// shift-in/out remote layer, and Serial Wire Debug (switch, line check, acknowledged and fast
// transfers, the abort after 100 WAITs). Results are compared with the emulated targets.
#include "probe/drivers/armd_ftd2xx.h"

#include "foundation/HException.h"
#include "probe/armd/armd_shiftinout_remote.h"
#include "tests/emulated/AdiDap.h"
#include "tests/emulated/EmbeddedIceTarget.h"
#include "tests/emulated/MpsseEngine.h"
#include "tests/emulated/fakeusb/FakeUsb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Olimex-like pins: nTRST on line 8, nSRST on line 9 (inverted), LED on line 11.
armd_ftd2xx_pins_t pins()
{
    armd_ftd2xx_pins_t p{};
    p.outputValue = 0x0308;
    p.outputDirection = 0x0B1B;
    p.trstMask = 0x0100;
    p.srstMask = 0x0200;
    p.srstXORMask = 0x0200;
    p.connectedLedMask = 0x0800;
    return p;
}

// Joins the driver to one emulated chip for the length of a test. The reference a points into this
// object's own f, so a copy of the fixture would still drive the original; build it in place. The
// peer passed in must outlive the fixture, so declare the target first.
struct Ft2232 {
    MpsseEngine chip;
    FakeUsbDevice *device;
    _armd_ftd2xx_t f;
    _armd_t &a = f.armd;

    Ft2232(PinPeer *peer, u32 flags, bool highSpeed = false, armd_ftd2xx_pins_t p = pins())
        : chip(peer, highSpeed ? 512 : 64)
    {
        // The bus is emptied first so that the ids match this device and no leftover from an
        // earlier fixture.
        FakeUsb::clear();
        FakeUsbDevice d;
        d.vendorId = 0x0403;
        d.productId = 0x6010;
        d.bcdDevice = highSpeed ? 0x0700 : 0x0500;
        d.serial = "FT-1";
        const std::uint16_t size = highSpeed ? 512 : 64;
        d.interfaces = {{{0x81, size}, {0x02, size}}, {{0x83, size}, {0x04, size}}};
        d.function = &chip;
        device = &FakeUsb::attach(d);
        // Zeroing comes before the driver's init, which fills the structure; the reverse order
        // would wipe the function pointers that the tests call.
        std::memset(&f, 0, sizeof f);
        _armd_params_t params{flags, 0, 0, 0, 0};
        ARMD_initFtd2xxDriver(&f, &params, 0x0403, 0x6010, "", p, 0);
        // EXPECT is used because gtest's ASSERT macros return from the function and cannot be used
        // in a constructor or destructor.
        EXPECT_EQ(a.open(&a, nullptr, &params, nullptr), 1);
        a.flush(&a); // open leaves the clock commands queued
    }
    ~Ft2232()
    {
        // A driver that never opened has no link, and close is skipped for it. The handle count is
        // checked after the close and before the bus is cleared, so a leaked handle shows up here.
        // The clear also runs while chip, which the device points to, is still alive.
        if (a.link) {
            EXPECT_EQ(a.close(&a), 1);
        }
        EXPECT_EQ(FakeUsb::openHandles(), 0);
        FakeUsb::clear();
    }
    // The command bytes that reached the chip since the last call.
    Bytes sent()
    {
        // Joining the writes makes the comparisons independent of how the driver splits its
        // transfers. Commands still queued in the driver are not seen, so tests flush before they
        // call this, and call it once beforehand to drop the bytes that open sent.
        Bytes all;
        for (const auto &w : chip.m_written[0])
            all.insert(all.end(), w.begin(), w.end());
        chip.m_written[0].clear();
        return all;
    }
};

// The members depend on their order: core takes the address of ram, and chain the address of core.
// The status value 0xD3 means supervisor mode in ARM state with IRQ and FIQ masked, and 0x2000 is
// the address that the debug entry must report as PC.
struct Arm7 {
    ARMSimulatorRAM ram;
    EmbeddedIceTarget core{EmbeddedIceTarget::ARM7, &ram};
    JtagChain chain{{&core}};
    Arm7()
    {
        core.registers().setRegister(ARMRegisters::cpsr, 0xD3);
        core.registers().setRegister(ARMRegisters::r15, 0x2000);
        core.halt();
    }
};

struct CortexM {
    ARMSimulatorRAM ram;
    CortexMSystem system{&ram};
    SwjDpTarget swj{&system};
    CortexM()
    {
        // The vector table and the program must be in memory before the reset, which loads the
        // stack pointer from address 0 and the entry from address 4. Entry 0x101 is address 0x100
        // with the Thumb bit set.
        ram.write(0x0, 0x20001000, 4);
        ram.write(0x4, 0x101, 4);
        // MOVS r0,#0, then ADDS r0,#1, then a branch back to the ADDS: an endless loop, so the
        // core is still running when a test asks it to halt.
        const u16 code[] = {0x2000, 0x3001, 0xE7FD};
        ram.load(0x100, code, sizeof code);
        system.resetAndRun();
    }
};

TEST(Ft2232, OpenProgramsTheChip)
{
    struct Row {
        u32 divider;
        bool highSpeed, adaptive;
        int divisor;
    };
    // Dividers 0 and 1 both program divisor 0, and divider 10 programs 9, one less than asked for.
    // With adaptive clocking the divisor stays 0 although the divider is 10.
    for (const Row &r : {Row{0, false, false, 0}, Row{1, false, false, 0}, Row{10, false, false, 9},
                         Row{10, true, false, 9}, Row{10, true, true, 0}}) {
        SCOPED_TRACE(testing::Message() << "divider " << r.divider << (r.highSpeed ? " high-speed" : ""));
        Arm7 t;
        // The divider travels in the flags from bit 8 upwards, so 10 becomes 0xA00.
        Ft2232 ft(&t.chain, (r.divider << 8) | (r.adaptive ? u32(ARMD_FLAG_ADAPTIVE_CLOCKING) : 0u), r.highSpeed);
        EXPECT_EQ(ft.chip.m_divisor, r.divisor);
        EXPECT_EQ(ft.chip.m_divideBy5Off, r.highSpeed);
        EXPECT_EQ(ft.chip.m_adaptive, r.adaptive);
        EXPECT_EQ(ft.chip.m_bitMode[1], 0x020B) << "MPSSE with lines 0, 1 and 3 out";
        EXPECT_EQ(ft.chip.m_levels & 0x0800, 0x0800) << "connected LED on";
        EXPECT_EQ(ft.chip.m_directions, 0x0B1B);
        EXPECT_TRUE(ft.chip.m_unknown.empty());
        // This delay is a global and not part of the driver structure, so it has the value of the
        // fixture set up last.
        EXPECT_EQ(armd_adiv5_fast_delay_cycles, r.highSpeed ? 48 : 16);
        u32 major = 0, minor = 0;
        EXPECT_STREQ(ft.a.getInterfaceVersion(&ft.a, &major, &minor), "");
        EXPECT_EQ(major, 1u);
        EXPECT_EQ(ARMD_ftd2xxGetSerialNumber(&ft.a), "FT-1");
    }
}

TEST(Ft2232, CommandBytesOfThePrimitives)
{
    Arm7 t;
    for (bool highSpeed : {true, false}) {
        Ft2232 ft(&t.chain, 0, highSpeed);
        ft.sent();
        // Command 0x86 sets the divisor, low byte first, and TCK is the base clock divided by 2 *
        // (1 + divisor). For 1 MHz that is 60 / (2 * 30) with 0x1D on a high-speed chip and 12 /
        // (2 * 6) with 0x05 on a full-speed one. A frequency of 0 selects the largest divisor,
        // 0xFFFF.
        ft.a.setMaximumJTAGFrequency(&ft.a, 1000000);
        ft.a.setMaximumJTAGFrequency(&ft.a, 0);
        ft.a.flush(&ft.a);
        EXPECT_EQ(ft.sent(), highSpeed ? (Bytes{0x86, 0x1D, 0x00, 0x86, 0xFF, 0xFF})
                                       : (Bytes{0x86, 0x05, 0x00, 0x86, 0xFF, 0xFF}));
    }
    Ft2232 ft(&t.chain, 0);
    _armd_t &a = ft.a;
    ft.sent();
    // The two setters put no bytes of their own in the queue. Their levels appear in the next
    // clock command: data byte 0x7F holds seven TMS bits of 1 and, in bit 7, the TDI level 0.
    a.setTMS(&a, 1);
    a.setTDI(&a, 0);
    a.multiCycleTCK(&a, 10);
    a.multiRunTestIdle(&a, 20);
    a.trst(&a);
    a.runTestIdle(&a);
    a.flush(&a);
    // Command 0x4B clocks TMS, and its length byte is the clock count minus one. Ten cycles go out
    // as 7 + 3, twenty idle cycles as 8 + 8 + 4, the reset as six clocks with TMS high, and the
    // last step as one clock with TMS low.
    EXPECT_EQ(ft.sent(), (Bytes{0x4B, 0x06, 0x7F, 0x4B, 0x02, 0x7F, 0x4B, 0x07, 0x00, 0x4B, 0x07, 0x00,
                                0x4B, 0x03, 0x00, 0x4B, 0x05, 0xFF, 0x4B, 0x00, 0x00}));

    // A 9-bit data scan with in and out and no padding: two read bytes.
    const u8 in[2] = {0xA5, 0x80};
    // Filled with ones so that cleared padding bits can be told from bits never written.
    u8 out[2] = {0xFF, 0xFF};
    a.shiftInOut2(&a, 9, 1, in, out, 0);
    // TMS 1, 0, 0 walks from Run-Test/Idle to Shift-DR, and 0x39 exchanges the first eight bits as
    // one byte. The ninth bit goes with the clock that leaves Shift-DR: 0x83 has TMS 1, 1 in its
    // low bits and the data bit in bit 7. A partial last byte is left-aligned, so the ninth bit is
    // bit 7 of in[1].
    EXPECT_EQ(ft.sent(), (Bytes{0x4B, 0x02, 0x01, 0x39, 0x00, 0x00, 0xA5, 0x6B, 0x01, 0x83}));
    EXPECT_EQ(out[1] & 0x7F, 0) << "the bits after the ninth are cleared";

    // The passes: a collect pass sends nothing, a queue pass reads nothing.
    a.state |= ARMD_STATE_COLLECT_PASS;
    a.trst(&a);
    a.shiftInOut2(&a, 8, 1, in, nullptr, 0);
    a.flush(&a);
    a.state &= ~u32(ARMD_STATE_COLLECT_PASS);
    EXPECT_TRUE(ft.sent().empty());
    a.cycleTCK(&a);
    const int tdo = a.getTDO(&a);
    const int reads = ft.device->bulkReads;
    a.state |= ARMD_STATE_QUEUE_PASS;
    // TDI is turned to the opposite level and clocked so that a fresh sample would have a chance
    // to differ from the kept one.
    a.setTDI(&a, tdo ? 0 : 1);
    a.cycleTCK(&a);
    a.getRTCK(&a);
    a.state &= ~u32(ARMD_STATE_QUEUE_PASS);
    EXPECT_EQ(ft.device->bulkReads, reads);
    EXPECT_EQ(a.getTDO(&a), tdo) << "the sample is kept";
}

TEST(Ft2232, RunningLedChangesOnlyTheLinesThatDiffer)
{
    Arm7 t;
    // Running LED on line 9, inverted: state 0 drives it low once, then nothing changes.
    armd_ftd2xx_pins_t p = pins();
    p.runningLedMask = 0x0200;
    p.runningLedXORMask = 0x0200;
    p.srstMask = 0;
    Ft2232 led(&t.chain, 0, false, p);
    led.sent();
    const int writes = led.device->bulkWrites;
    led.a.setTargetState(&led.a, 0);
    EXPECT_EQ(led.sent(), (Bytes{0x82, 0x09, 0x0B}));
    led.a.setTargetState(&led.a, 0);
    EXPECT_TRUE(led.sent().empty());
    EXPECT_EQ(led.device->bulkWrites, writes + 1) << "flushed both times; the second had nothing";

}

TEST(Ft2232, ClassicCoreOverJtag)
{
    for (u32 flags : {0u, u32(ARMD_FLAG_FAST_MEMORY)}) {
        SCOPED_TRACE(flags);
        Arm7 t;
        // The factor 29 is odd, so any 256 consecutive bytes hold every byte value once, and a
        // lost or swapped byte shows.
        for (u32 i = 0; i < 1024; ++i)
            t.ram.writeByte(0x8000 + i, u8(i * 29 + 1));
        Ft2232 ft(&t.chain, flags);
        _armd_t &a = ft.a;
        a.trst(&a);
        a.runTestIdle(&a);
        // Instruction 0xE is IDCODE on an ARM7TDMI, so the data scan that follows returns the
        // identification word.
        a.shiftInIR(&a, 0xE);
        EXPECT_EQ(a.shiftOutDR32(&a), t.core.m_idcode);
        u32 regs[ARMD_REGISTER_ARRAY_WORDS] = {};
        ASSERT_EQ(a.enterDebugState(&a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
        EXPECT_EQ(regs[ARMD_REG_PC], 0x2000u);
        std::vector<u8> got(1024);
        a.wordAlignedPeekBytes(&a, 0x8000, 1024, got.data(), 0);
        for (u32 i = 0; i < 1024; ++i)
            ASSERT_EQ(got[i], t.ram.readByte(0x8000 + i)) << i;
        std::vector<u8> block(256);
        std::iota(block.begin(), block.end(), 0);
        a.wordAlignedPokeBytes(&a, 0x9000, 256, block.data(), 0);
        EXPECT_EQ(a.wordAlignedVerifyBytes(&a, 0x9000, 256, block.data(), 0), 1);
        // Read straight from the emulated memory, so a write and a verify that were wrong in the
        // same way could not hide each other. Bytes FC, FD, FE, FF at 0x90FC form 0xFFFEFDFC in
        // little-endian order.
        EXPECT_EQ(t.ram.read(0x90FC, 4), 0xFFFEFDFCu);
        // The value makes a round trip: leaving debug state writes it to the core, the core is
        // halted again from the emulator's side, and the second entry has to read it back.
        regs[3] = 0x33;
        ASSERT_EQ(a.exitDebugState(&a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
        a.flush(&a); // the restart is still in the command queue
        t.core.halt();
        ASSERT_EQ(a.enterDebugState(&a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
        EXPECT_EQ(regs[3], 0x33u);
        // gtest evaluates the streamed text only on failure, so front() is not called on an empty
        // list.
        EXPECT_TRUE(t.core.m_faults.empty()) << t.core.m_faults.front();
        EXPECT_TRUE(ft.chip.m_unknown.empty());
    }
}

// Brings the debug port up and halts the core, leaving the access port selected. A failed ASSERT
// returns from this function alone, so a caller that must not go on has to look at
// HasFatalFailure.
void connect(_armd_t &a, bool swd)
{
    if (swd) {
        ASSERT_EQ(a.ADIv5_enableSWD(&a, 1), 1);
    }
    a.ADIv5_resetDP(&a);
    a.ADIv5_setAPnotDP(&a, 0);
    // Order matters. 0x50000000 in CTRL/STAT requests debug and system power, which accesses
    // through an access port need; then SELECT 0 picks port 0, bank 0.
    ASSERT_EQ(a.ADIv5_setRegister(&a, 0x4, 0x50000000), 1);
    ASSERT_EQ(a.ADIv5_setRegister(&a, 0x8, 0), 1);
    a.ADIv5_setAPnotDP(&a, 1);
    // DHCSR ignores writes without the key 0xA05F in the upper half; the low bits are C_DEBUGEN
    // and C_HALT.
    u32 halt = 0xA05F0003;
    ASSERT_EQ(a.ADIv5_pokeWords(&a, CortexMSystem::DHCSR, 1, &halt), 1);
}

TEST(Ft2232, CortexMOverJtagAndSwd)
{
    for (bool swd : {false, true}) {
        for (bool highSpeed : {false, true}) {
            SCOPED_TRACE(testing::Message() << (swd ? "SWD" : "JTAG") << (highSpeed ? " high-speed" : ""));
            CortexM t;
            t.ram.load(0x20000000, std::vector<u8>(4096, 0x3C).data(), 4096);
            Ft2232 ft(&t.swj, ARMD_FLAG_FAST_MEMORY | (swd ? u32(ARMD_FLAG_SWD) : 0u), highSpeed);
            _armd_t &a = ft.a;
            connect(a, swd);
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
            EXPECT_EQ(t.swj.swdMode(), swd);
            EXPECT_TRUE(t.system.halted());
            u32 cpuid = 0;
            ASSERT_EQ(a.ADIv5_peekWords(&a, CortexMSystem::CPUID, 1, &cpuid), 1);
            EXPECT_EQ(cpuid, 0x412FC230u);

            // The product wraps modulo 2^32. The multiplier is odd, so the 256 words all differ
            // and a repeated or skipped word is noticed.
            std::vector<u32> words(256);
            for (u32 i = 0; i < 256; ++i)
                words[i] = i * 0x9E3779B9u;
            ASSERT_EQ(a.ADIv5_pokeWords(&a, 0x20000000, 256, words.data()), 256);
            std::vector<u32> back(256);
            const int reads = ft.device->bulkReads, writes = ft.device->bulkWrites;
            ASSERT_EQ(a.ADIv5_peekWords(&a, 0x20000000, 256, back.data()), 256);
            EXPECT_EQ(back, words);
            // Eight pieces of 32 words: one read each (its write goes first), besides the
            // guard's acknowledged transfers (a read of CTRL/STAT twice and a write, before and
            // after): over JTAG one read per scan, over SWD one for the acknowledge and one for
            // the data of each read.
            const int guard = swd ? 2 * (2 * 2 + 1) : 2 * (2 + 1);
            // The expected totals are 8 + 6 = 14 reads over JTAG and 8 + 10 = 18 over SWD.
            EXPECT_EQ(ft.device->bulkReads - reads, 8 + guard);
            EXPECT_LE(ft.device->bulkWrites - writes, 8 + guard + 1);
            EXPECT_EQ(a.ADIv5_verifyWords(&a, 0x20000000, 256, words.data()), 1);
            // One bit in the last word differs in the host's copy, so a verify that stopped short
            // of the end would wrongly report a match.
            words[255] ^= 0x100;
            EXPECT_EQ(a.ADIv5_verifyWords(&a, 0x20000000, 256, words.data()), 0);

            u32 regs[ARMD_CM_REGISTER_ARRAY_WORDS] = {};
            ASSERT_EQ(a.ADIv5_enterDebugState(&a, regs), 1);
            EXPECT_EQ(regs[15], t.system.registers().getRegister(ARMRegisters::r15));
            EXPECT_EQ(regs[13], t.system.simulator().getRegister(13, true));
            EXPECT_TRUE(ft.chip.m_unknown.empty());
            EXPECT_EQ(t.swj.protocolErrors(), 0u);
            if (swd) {
                EXPECT_EQ(a.ADIv5_enableSWD(&a, 0), 1);
                // The switch sequence may still be queued, so it is flushed before the target's
                // mode is read.
                a.flush(&a);
                EXPECT_FALSE(t.swj.swdMode());
            }
        }
    }
}

TEST(Ft2232, FastVerifyOfDifferentMemoryWithAWaitReportsTheDifference)
{
    // Moving the WAIT along the run lets it hit different transfers of the verify, from the first
    // ones to the last.
    for (int waitAfter = 1; waitAfter <= 40; ++waitAfter) {
        SCOPED_TRACE(waitAfter);
        CortexM t;
        Ft2232 ft(&t.swj, ARMD_FLAG_FAST_MEMORY);
        connect(ft.a, false);
        std::vector<u32> expected(16);
        for (u32 i = 0; i < 16; ++i)
            t.ram.write(0x20000000 + 4 * i, expected[i] = 0x1000 + i, 4);
        expected[15] ^= 1;
        // Armed after connect, so the set-up transfers do not use up the WAIT.
        t.swj.dap().m_waitAfter = waitAfter;
        EXPECT_EQ(ft.a.ADIv5_verifyWords(&ft.a, 0x20000000, 16, expected.data()), 0);
        EXPECT_EQ(t.ram.read(0x2000003C, 4), 0x100Fu);
    }
}

TEST(Ft2232, SwdRequestsParityIdleAndAbort)
{
    CortexM t;
    Ft2232 ft(&t.swj, ARMD_FLAG_SWD);
    _armd_t &a = ft.a;
    connect(a, true);
    ft.sent();
    // Fast transfers: request, five low clocks, data, parity, the idle clocks.
    a.state &= ~u32(ARMD_STATE_AP_SELECTED);
    a.state |= ARMD_STATE_FAST_ADIV5;
    ARMD_shiftInOutRemote_setADIv5FastDelayCycles(&a, 16);
    a.ADIv5_setRegister(&a, 0x8, 1);
    a.flush(&a);
    Bytes s = ft.sent();
    // The request goes out most significant bit first: 0x8D is start, debug port, write, address
    // 8, parity 1, stop, park. The data word 1 follows low byte first, then its parity 1 as the
    // top bit of 0x80, then two zero bytes for 16 idle clocks.
    const Bytes fast16 = {0x13, 0x07, 0x8D, 0x13, 0x04, 0x00, 0x19, 0x03, 0x00, 1, 0, 0, 0,
                          0x13, 0x00, 0x80, 0x19, 0x01, 0x00, 0, 0};
    EXPECT_EQ(Bytes(s.end() - std::ptrdiff_t(fast16.size()), s.end()), fast16);
    ARMD_shiftInOutRemote_setADIv5FastDelayCycles(&a, 48);
    a.ADIv5_setRegister(&a, 0x8, 3);
    a.flush(&a);
    s = ft.sent();
    // Data 3 has two bits set, so its parity is 0. The 48 idle clocks are split into four bytes
    // and two bytes.
    const Bytes fast48 = {0x13, 0x00, 0x00, 0x19, 0x03, 0x00, 0, 0, 0, 0, 0x19, 0x01, 0x00, 0, 0};
    EXPECT_EQ(Bytes(s.end() - std::ptrdiff_t(fast48.size()), s.end()), fast48);
    a.state |= ARMD_STATE_AP_SELECTED;
    u32 v = 0;
    a.ADIv5_getRegister(&a, 0xC, 2, &v);
    a.ADIv5_setRegister(&a, 0x4, 0);
    a.flush(&a);
    s = ft.sent();
    // 0xF9 is start, access port, read, address bits 1 and 1, parity 0, stop, park. In 0xD1 below,
    // the read bit is 0 and the address bits are 1 and 0, which is a write to register 4.
    const Bytes apRead = {0x13, 0x07, 0xF9};
    EXPECT_NE(std::search(s.begin(), s.end(), apRead.begin(), apRead.end()), s.end()) << "AP read of DRW";
    const Bytes apWrite = {0x13, 0x07, 0xD1};
    EXPECT_NE(std::search(s.begin(), s.end(), apWrite.begin(), apWrite.end()), s.end()) << "AP write of TAR";
    a.state &= ~u32(ARMD_STATE_FAST_ADIV5);

    // Mode 1 keeps the second answer; mode 2 stores nothing.
    t.ram.write(0x20000000, 0xCAFEF00D, 4);
    ASSERT_EQ(a.ADIv5_setRegister(&a, 0x4, 0x20000000), 1);
    // Access port reads are posted: an answer carries the result of the read before it, so the
    // word at the new address comes with the second one.
    ASSERT_EQ(a.ADIv5_getRegister(&a, 0xC, 1, &v), 1);
    EXPECT_EQ(v, 0xCAFEF00Du);
    v = 7;
    ASSERT_EQ(a.ADIv5_getRegister(&a, 0xC, 2, &v), 1);
    EXPECT_EQ(v, 7u);

    // 100 WAITs on an access port write: DAPABORT, 0, and the port is selected again.
    t.swj.dap().m_waitAnswers = 1000;
    const unsigned aborts = t.swj.dap().m_aborts;
    EXPECT_EQ(a.ADIv5_setRegister(&a, 0x4, 0), 0);
    a.flush(&a); // the ABORT write's data phase
    EXPECT_EQ(t.swj.dap().m_aborts, aborts + 1);
    EXPECT_TRUE(a.state & ARMD_STATE_AP_SELECTED);
}

TEST(Ft2232, SwdLineCheckFailsWhenTheLineDoesNotFollow)
{
    // No target behind the lines: SWDIO in never follows SWDIO out.
    struct Dead : PinPeer {
        // The peer is declared before the fixture and outlives it. The fixture still expects open
        // to succeed with these dead lines; the fault is reported by the switch to SWD.
        void setTDI(int) override {}
        void setTMS(int) override {}
        void fallingEdge() override {}
        void risingEdge() override {}
        int tdo() override { return 0; }
    } dead;
    Ft2232 ft(&dead, ARMD_FLAG_SWD);
    EXPECT_EQ(ft.a.ADIv5_enableSWD(&ft.a, 1), 0);
}

} // namespace
