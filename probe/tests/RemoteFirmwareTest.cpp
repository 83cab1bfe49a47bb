// The remote driver against the emulated remote firmware of every version that changes the
// protocol (1.9, 2.1, 2.5, 2.8, 2.10, 2.13, 2.14), over an in-process link: the emulated
// firmware runs each request through the agent's pin-level defaults into an emulated ARM7TDMI
// or a Cortex-M3 behind a JTAG-DP / SW-DP. Every firmware gives the same results; the requests
// the host chooses follow the version rules, and it never sends a request the firmware lacks.
#include "probe/armd/armd_remote.h"

#include "foundation/HException.h"
#include "tests/emulated/AdiDap.h"
#include "tests/emulated/BitBangProbe.h"
#include "tests/emulated/EmbeddedIceTarget.h"
#include "tests/emulated/RemoteFirmware.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <set>
#include <string>

namespace {

// Runs the same debug operations through a host driver whose requests are executed by an emulated
// firmware on an emulated core. A rig owns the core, the probe and the inner driver table; a Host
// wraps that table in a firmware of a chosen version and opens the remote driver on it. The
// parameterized tests compare results with the core's own state, then look at the set of request
// codes to see which protocol path was taken. The rig must be declared before the Host, which
// points into it and closes the driver on destruction. The last test replays recorded requests
// without a host driver.
struct Version {
    unsigned major, minor;
};
const Version kVersions[] = {{1, 9}, {2, 1}, {2, 5}, {2, 8}, {2, 10}, {2, 13}, {2, 14}};

// The comparison is strict, so the named version itself does not count: after({2, 1}, 2, 1) is
// false and !after(v, 2, 9) includes 2.9. Minor numbers compare as integers, which puts 2.10 after
// 2.9.
bool after(Version v, unsigned m, unsigned n) { return v.major > m || (v.major == m && v.minor > n); }

// The host side: the remote driver on a link to the firmware, opened.
struct Host {
    RemoteFirmware firmware;
    _armd_t a;
    explicit Host(_armd_t *inner, Version v, u32 flags) : firmware(inner)
    {
        // The version has to be set before open, because the driver picks its requests by the
        // version the firmware reports.
        firmware.m_major = v.major;
        firmware.m_minor = v.minor;
        std::memset(&a, 0, sizeof a);
        ARMD_initRemoteDriver(&a);
        // Host does not delete the link itself; the destructor expects close to leave a.link null.
        a.link = new RemoteFirmwareLink(&firmware);
        _armd_params_t p{flags, 0, 0, 0, 0};
        char text[64];
        EXPECT_EQ(a.open(&a, nullptr, &p, text), 1);
        EXPECT_STREQ(text, "emulated remote firmware");
    }
    // The body runs before the members are destroyed, so the firmware still exists while close
    // talks to it.
    ~Host()
    {
        EXPECT_EQ(a.close(&a), 1);
        EXPECT_EQ(a.link, nullptr);
    }
    // A set drops order and repetition, which suits questions of whether a code was used at all.
    std::set<int> sent() const
    {
        const std::vector<int> c = firmware.codes();
        return std::set<int>(c.begin(), c.end());
    }
};

// Members are initialized in declaration order and each emulated part takes the address of the one
// before it, so the order of these fields matters.
struct Arm7Rig {
    ARMSimulatorRAM ram;
    EmbeddedIceTarget core{EmbeddedIceTarget::ARM7, &ram};
    JtagChain chain{{&core}};
    BitBangProbe probe{&chain};
    _armd_t inner;
    Arm7Rig()
    {
        std::memset(&inner, 0, sizeof inner);
        probe.install(&inner);
        core.registers().setRegister(ARMRegisters::cpsr, 0xD3);
        core.registers().setRegister(ARMRegisters::r15, 0x8000);
        // The core is halted before a test begins, so the first enterDebugState finds the PC and
        // CPSR set just above.
        core.halt();
        inner.trst(&inner);
        inner.runTestIdle(&inner);
    }
};

struct CortexMRig {
    ARMSimulatorRAM ram;
    CortexMSystem system{&ram};
    SwjDpTarget swj{&system};
    BitBangProbe probe{&swj};
    _armd_t inner;
    CortexMRig()
    {
        std::memset(&inner, 0, sizeof inner);
        probe.install(&inner);
        // A minimal vector table: the initial stack pointer, then the reset address 0x100 with bit
        // 0 set for Thumb state. Table and code must be written before the reset that reads them.
        ram.write(0x0, 0x20001000, 4);
        ram.write(0x4, 0x101, 4);
        // The branch sits at 0x104 and goes back to the add at 0x102, so the core keeps running
        // until a test halts it.
        const u16 code[] = {0x2000, 0x3001, 0xE7FD}; // movs r0,#0; adds r0,#1; b .-2
        ram.load(0x100, code, sizeof code);
        system.resetAndRun();
    }
};

class RemoteFirmwareVersions : public testing::TestWithParam<Version>
{
};

std::string versionName(const testing::TestParamInfo<Version> &info)
{
    // Test names may hold letters, digits and underscores but no dot, so 2.10 becomes v2_10.
    return "v" + std::to_string(info.param.major) + "_" + std::to_string(info.param.minor);
}

TEST_P(RemoteFirmwareVersions, ClassicCoreGivesTheSameResultsOnEveryFirmware)
{
    const Version v = GetParam();
    Arm7Rig rig;
    Host host(&rig.inner, v, 0);
    _armd_t &a = host.a;
    u32 major = 0, minor = 0;
    EXPECT_STREQ(a.getInterfaceVersion(&a, &major, &minor), "DravoConnect emulated");
    EXPECT_EQ(major, v.major);
    EXPECT_EQ(minor, v.minor);

    // IDCODE through a 32-bit data scan.
    a.shiftInIR(&a, 0xE);
    EXPECT_EQ(a.shiftOutDR32(&a), rig.core.m_idcode);
    a.runTestIdle(&a);

    // Halted core: its registers, then memory in every width.
    u32 regs[ARMD_REGISTER_ARRAY_WORDS] = {};
    ASSERT_EQ(a.enterDebugState(&a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
    EXPECT_EQ(regs[ARMD_REG_PC], 0x8000u);
    EXPECT_EQ(regs[ARMD_REG_CPSR] & 0x1F, 0x13u);

    std::vector<u8> block(256);
    std::iota(block.begin(), block.end(), 0);
    a.wordAlignedPokeBytes(&a, 0x1000, 256, block.data(), 0);
    // The emulated memory is read directly, so a write error cannot be hidden by a matching read
    // error in the driver. Bytes 0, 1, 2, 3 form the little-endian word 0x03020100.
    EXPECT_EQ(rig.ram.read(0x1000, 4), 0x03020100u);
    EXPECT_EQ(a.wordAlignedVerifyBytes(&a, 0x1000, 256, block.data(), 0), 1);
    // One changed byte in the middle of the block must be enough to make the verify return 0.
    block[100] ^= 0xFF;
    EXPECT_EQ(a.wordAlignedVerifyBytes(&a, 0x1000, 256, block.data(), 0), 0);
    std::vector<u8> back(256);
    a.wordAlignedPeekBytes(&a, 0x1000, 256, back.data(), 1);
    EXPECT_EQ(back[0], 3) << "big-endian: each word reversed";
    const u32 words[3] = {0xCAFEBABE, 0x12345678, 0xA5A5A5A5};
    a.pokeWords(&a, 0x2000, 3, words);
    u32 gotWords[3] = {};
    a.peekWords(&a, 0x2000, 3, gotWords);
    EXPECT_EQ(std::vector<u32>(gotWords, gotWords + 3), std::vector<u32>(words, words + 3));
    const u16 halves[2] = {0x1234, 0xFEDC};
    // The address is halfword aligned but not word aligned, so the two values land in different
    // words, at 0x3002 and 0x3004.
    a.pokeHalfWords(&a, 0x3002, 2, halves);
    EXPECT_EQ(rig.ram.read(0x3002, 2), 0x1234u);
    u16 gotHalves[2] = {};
    a.peekHalfWords(&a, 0x3002, 2, gotHalves);
    EXPECT_EQ(gotHalves[1], 0xFEDC);
    const u8 bytes[3] = {0x11, 0x22, 0x33};
    a.pokeBytes(&a, 0x4001, 3, bytes);
    u8 gotBytes[3] = {};
    a.peekBytes(&a, 0x4001, 3, gotBytes);
    EXPECT_EQ(gotBytes[2], 0x33);
    EXPECT_EQ(rig.ram.readByte(0x4003), 0x33);

    // EmbeddedICE registers, directly and as scan chain 2 through the debug-register entries.
    a.setICEBreakerRegister(&a, 8, 0x00ABCDE0);
    EXPECT_EQ(a.getICEBreakerRegister(&a, 8), 0x00ABCDE0u);
    u32 viaChain = 0;
    // Reads back through scan chain 2 the register that was just written by the direct call, so
    // both routes must reach the same register.
    a.getARMDIDebugRegister(&a, 8, 5, 2, &viaChain, 1);
    EXPECT_EQ(viaChain, 0x00ABCDE0u);
    const u32 mask = 0xFFFFFFFF;
    a.setARMDIDebugRegister(&a, 9, 5, 2, &mask, 1);
    EXPECT_EQ(rig.core.iceRegister(9), 0xFFFFFFFFu);
    EXPECT_EQ(a.commReadReady(&a), 0);

    // Leave debug state with a changed register and come back: the core kept it.
    regs[4] = 0x44444444;
    ASSERT_EQ(a.exitDebugState(&a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
    // The core is stopped directly, not through the driver, so that the second enterDebugState has
    // a halted core to read.
    rig.core.halt();
    u32 again[ARMD_REGISTER_ARRAY_WORDS] = {};
    ASSERT_EQ(a.enterDebugState(&a, again, ARMD_DEBUG_STATE_FIND_OUT), 1);
    EXPECT_EQ(again[4], 0x44444444u);
    EXPECT_TRUE(rig.core.m_faults.empty()) << rig.core.m_faults.front();

    // The version rules, as the requests on the wire show them.
    const std::set<int> sent = host.sent();
    auto used = [&](int code) { return sent.count(code) == 1; };
    // The message calls front() on a list that is empty when the check passes; that is fine
    // because the macro evaluates the streamed part only on failure.
    EXPECT_TRUE(host.firmware.m_unknown.empty()) << "a request the firmware lacks: " << host.firmware.m_unknown.front();
    // Comparing for equality checks absence as well as use. The first three rules select exactly
    // one scan request per version: 2.1 uses 64, 2.5 uses 81 and 2.10 uses 88.
    EXPECT_EQ(used(64), !after(v, 2, 1)) << "shiftInOutDR up to 2.1";
    EXPECT_EQ(used(81), after(v, 2, 1) && !after(v, 2, 9)) << "shiftInOut from 2.2 to 2.9";
    EXPECT_EQ(used(88), after(v, 2, 9)) << "shiftInOut2 after 2.9";
    EXPECT_EQ(used(82), after(v, 2, 4)) << "runTestIdle after 2.4";
    EXPECT_EQ(used(79), after(v, 2, 1)) << "getARMDIDebugRegister after 2.1";
    EXPECT_EQ(used(78), after(v, 2, 1)) << "setARMDIDebugRegister after 2.1";
    EXPECT_TRUE(used(41) && used(42) && used(49) && used(50) && used(51) && used(36));
}

TEST_P(RemoteFirmwareVersions, CortexMGivesTheSameResultsOnEveryFirmware)
{
    const Version v = GetParam();
    CortexMRig rig;
    Host host(&rig.inner, v, 0);
    _armd_t &a = host.a;
    // No listed version lies between 1.99 and 2.0, so after(v, 1, 99) means 2.0 or later: 1.9
    // gives 0 and 2.1 gives 1.
    EXPECT_EQ(a.debugInterfaceSupported(&a, ARMD_DEBUG_INTERFACE_ADIV5), after(v, 1, 99) ? 1 : 0);

    a.ADIv5_resetDP(&a);
    a.ADIv5_setAPnotDP(&a, 0);
    ASSERT_EQ(a.ADIv5_setRegister(&a, 0x4, 0x50000000), 1);
    u32 status = 0;
    ASSERT_EQ(a.ADIv5_getRegister(&a, 0x4, 1, &status), 1);
    // The write requested power with bits 28 and 30; the target acknowledges in bits 29 and 31, so
    // all four read as set.
    EXPECT_EQ(status & 0xF0000000u, 0xF0000000u);
    ASSERT_EQ(a.ADIv5_setRegister(&a, 0x8, 0), 1);
    a.ADIv5_setAPnotDP(&a, 1);

    // The upper half, 0xA05F, is the key without which the core ignores the write; the low bits
    // enable debug and request the halt.
    u32 halt = 0xA05F0003;
    ASSERT_EQ(a.ADIv5_pokeWords(&a, CortexMSystem::DHCSR, 1, &halt), 1);
    EXPECT_TRUE(rig.system.halted());
    u32 cpuid = 0;
    ASSERT_EQ(a.ADIv5_peekWords(&a, CortexMSystem::CPUID, 1, &cpuid), 1);
    EXPECT_EQ(cpuid, 0x412FC230u);

    // 300 words are 1200 bytes, so the block crosses the 1 KiB boundary at 0x20000400, past which
    // the port's address auto-increment is not guaranteed to carry. Word 299, changed below, lies
    // beyond that boundary.
    std::vector<u32> block(300);
    std::iota(block.begin(), block.end(), 0x1000);
    ASSERT_EQ(a.ADIv5_pokeWords(&a, 0x20000000, 300, block.data()), 300);
    EXPECT_EQ(a.ADIv5_verifyWords(&a, 0x20000000, 300, block.data()), 1);
    block[299] = 0;
    EXPECT_EQ(a.ADIv5_verifyWords(&a, 0x20000000, 300, block.data()), 0);
    const u8 bytes[3] = {0xA1, 0xB2, 0xC3};
    // Three bytes from an odd address exercise byte lanes 1 to 3 of one word.
    ASSERT_EQ(a.ADIv5_pokeBytes(&a, 0x20001001, 3, bytes), 3);
    u8 gotBytes[3] = {};
    ASSERT_EQ(a.ADIv5_peekBytes(&a, 0x20001001, 3, gotBytes), 3);
    EXPECT_EQ(gotBytes[2], 0xC3);
    EXPECT_EQ(rig.ram.readByte(0x20001003), 0xC3);

    u32 pc = 0;
    ASSERT_EQ(a.ADIv5_getCoreRegister(&a, 15, &pc), 1);
    EXPECT_EQ(pc, rig.system.registers().getRegister(ARMRegisters::r15));
    ASSERT_EQ(a.ADIv5_setCoreRegister(&a, 3, 0x3333), 1);
    EXPECT_EQ(rig.system.simulator().getRegister(3, true), 0x3333u);
    u32 regs[ARMD_CM_REGISTER_ARRAY_WORDS] = {};
    ASSERT_EQ(a.ADIv5_enterDebugState(&a, regs), 1);
    EXPECT_EQ(regs[3], 0x3333u);
    EXPECT_EQ(regs[15], pc);

    // The memory access port's CSW and TAR as a pair of AP registers read in one call.
    u32 two[2] = {};
    ASSERT_EQ(a.ADIv5_setRegister(&a, 0x4, 0x20000000), 1);
    // Register 0xC is the data register, and the address register was just set to the start of the
    // block. Two reads of it return successive memory words, 0x1000 and 0x1001, the first two
    // values of the block.
    EXPECT_EQ(a.ADIv5_getRegister2(&a, 0xC, 2, two), 2);
    EXPECT_EQ(two[0], 0x1000u);
    EXPECT_EQ(two[1], 0x1001u);

    const std::set<int> sent = host.sent();
    auto used = [&](int code) { return sent.count(code) == 1; };
    EXPECT_TRUE(host.firmware.m_unknown.empty()) << "a request the firmware lacks: " << host.firmware.m_unknown.front();
    EXPECT_EQ(used(77), after(v, 1, 99)) << "debugInterfaceSupported from 2.0";
    EXPECT_EQ(used(93), after(v, 2, 12)) << "ADIv5_verifyWords after 2.12";
    EXPECT_EQ(used(92), after(v, 2, 12));
    EXPECT_EQ(used(91), after(v, 2, 12));
    EXPECT_EQ(used(95), after(v, 2, 13)) << "ADIv5_getCoreRegister after 2.13";
    EXPECT_EQ(used(96), after(v, 2, 13));
    EXPECT_EQ(used(97), after(v, 2, 13));
    // Request 28 is the counterpart of 91 to 93: a version uses either the instruction register
    // route or the direct requests.
    EXPECT_EQ(used(28), !after(v, 2, 12)) << "the ports through the instruction register up to 2.12";
}

TEST_P(RemoteFirmwareVersions, SerialWireDebugAfter2_12)
{
    const Version v = GetParam();
    CortexMRig rig;
    Host host(&rig.inner, v, ARMD_FLAG_SWD);
    _armd_t &a = host.a;
    // Older firmware must be refused on the host side, by an exception and without a request for
    // SWD being sent.
    if (!after(v, 2, 12)) {
        try {
            a.ADIv5_enableSWD(&a, 1);
            ADD_FAILURE() << "no exception";
        } catch (const HException &e) {
            EXPECT_STREQ(e.what(), "SWD not supported");
        }
        EXPECT_TRUE(host.firmware.m_requests.size() <= 2u) << "nothing but open and the version";
        return;
    }
    ASSERT_EQ(a.ADIv5_enableSWD(&a, 1), 1);
    EXPECT_TRUE(rig.swj.swdMode());
    a.ADIv5_resetDP(&a);
    a.ADIv5_setAPnotDP(&a, 0);
    u32 idcode = 0;
    // The identification register can be read before debug power is requested, so this tests the
    // wire link by itself.
    ASSERT_EQ(a.ADIv5_getRegister(&a, 0x0, 0, &idcode), 1);
    EXPECT_NE(idcode, 0u);
    ASSERT_EQ(a.ADIv5_setRegister(&a, 0x4, 0x50000000), 1);
    ASSERT_EQ(a.ADIv5_setRegister(&a, 0x8, 0), 1);
    a.ADIv5_setAPnotDP(&a, 1);
    u32 cpuid = 0;
    ASSERT_EQ(a.ADIv5_peekWords(&a, CortexMSystem::CPUID, 1, &cpuid), 1);
    EXPECT_EQ(cpuid, 0x412FC230u);
    EXPECT_EQ(rig.swj.protocolErrors(), 0u);
    EXPECT_TRUE(host.firmware.m_unknown.empty());
}

INSTANTIATE_TEST_SUITE_P(Firmware, RemoteFirmwareVersions, testing::ValuesIn(kVersions), versionName);

TEST(RemoteFirmware, RequestsFedByteByByteGiveTheSameReplies)
{
    // A recorded session, replayed into two fresh firmwares: whole and a byte at a time.
    std::vector<std::vector<std::uint8_t>> writes;
    {
        Arm7Rig rig;
        Host host(&rig.inner, {2, 14}, 0);
        auto *link = static_cast<RemoteFirmwareLink *>(host.a.link);
        u32 regs[ARMD_REGISTER_ARRAY_WORDS];
        host.a.enterDebugState(&host.a, regs, ARMD_DEBUG_STATE_FIND_OUT);
        u8 b[64];
        host.a.wordAlignedPeekBytes(&host.a, 0, 64, b, 0);
        host.a.shiftInIR(&host.a, 0xE);
        host.a.shiftOutDR32(&host.a);
        // The writes are copied while the Host is alive, because close clears a.link. Whatever
        // close sends is therefore not part of the recording.
        writes = link->m_writes;
    }
    std::vector<std::uint8_t> replies[2];
    for (int byteWise = 0; byteWise < 2; ++byteWise) {
        // Each pass gets a new rig, since the replayed requests change the core's state and would
        // otherwise affect the second set of replies.
        Arm7Rig rig;
        RemoteFirmware firmware(&rig.inner);
        for (const auto &w : writes) {
            // Feeding single bytes makes the firmware keep an incomplete request between calls;
            // the replies must not depend on how the stream is cut.
            if (byteWise)
                for (std::uint8_t b : w)
                    firmware.feed(&b, 1);
            else
                firmware.feed(w.data(), int(w.size()));
        }
        replies[byteWise].resize(size_t(firmware.pending()));
        firmware.take(replies[byteWise].data(), int(replies[byteWise].size()));
        EXPECT_TRUE(firmware.m_unknown.empty());
    }
    // Two empty replies would also compare equal, so this makes sure the replay produced
    // something.
    EXPECT_FALSE(replies[0].empty());
    EXPECT_EQ(replies[0], replies[1]);
}

} // namespace
