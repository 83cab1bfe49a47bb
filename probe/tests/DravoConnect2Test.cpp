// The first adapter's driver over the emulated libusb: the bytes of its command packets, the
// splitting of long transfers, byte order, the counted debug-channel results and the failure
// paths; then, with the emulated firmware running the commands against an emulated ARM7TDMI
// at pin level, halting the core and reading its registers and memory through the driver.
#include "probe/drivers/armd_dravoconnect2_usb.h"

#include "foundation/HException.h"
#include "probe/usb/USBDevice.h"
#include "tests/emulated/BitBangProbe.h"
#include "tests/emulated/DravoConnect2Firmware.h"
#include "tests/emulated/EmbeddedIceTarget.h"
#include "tests/emulated/fakeusb/FakeUsb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct DC2 : ::testing::Test {
    DravoConnect2Firmware firmware; // records only: no target behind it
    FakeUsbDevice *device = nullptr;
    _armd_t a;
    USBDevice usb{0x131E, 2, "DC2-0001", ""};
    char identification[8] = {};

    void SetUp() override
    {
        FakeUsb::clear();
        FakeUsbDevice d;
        d.vendorId = 0x131E;
        d.productId = 2;
        d.serial = "DC2-0001";
        d.function = &firmware;
        device = &FakeUsb::attach(d);
        firmware.m_device = device;
        std::memset(&a, 0, sizeof a);
        ARMD_initDravoConnect2USBDriver(&a);
        _armd_params_t p{0x12345678, 0, 0, 0, 0};
        ASSERT_EQ(a.open(&a, &usb, &p, identification), 1);
        firmware.m_packets.clear();
        firmware.m_dataPhases.clear();
    }
    void TearDown() override
    {
        if (a.link)
            a.close(&a);
        EXPECT_EQ(FakeUsb::openHandles(), 0);
        FakeUsb::clear();
    }
    Bytes packet(size_t i, int from, int to) const
    {
        const Bytes &p = firmware.m_packets.at(i);
        return Bytes(p.begin() + from, p.begin() + to);
    }
};

TEST(DC2Open, OpenSendsInformationFlagsAndTargetState)
{
    FakeUsb::clear();
    DravoConnect2Firmware fw;
    FakeUsbDevice d;
    d.vendorId = 0x131E;
    d.productId = 2;
    d.function = &fw;
    d.serialIndex = 0;
    FakeUsb::attach(d);
    fw.m_applicationInfo[1] = 3;
    fw.m_applicationInfo[2] = 14;
    _armd_t a;
    std::memset(&a, 0, sizeof a);
    ARMD_initDravoConnect2USBDriver(&a);
    _armd_params_t p{0x80000042, 1, 2, 3, 4};
    USBDevice usb{0x131E, 2, "", ""};
    char id[8];
    ASSERT_EQ(a.open(&a, &usb, &p, id), 1);
    ASSERT_EQ(fw.m_packets.size(), 3u);
    EXPECT_EQ(fw.m_packets[0][0], 0x84);
    EXPECT_EQ(Bytes(fw.m_packets[1].begin(), fw.m_packets[1].begin() + 8),
              (Bytes{1, 0, 0, 0, 0x80, 0, 0, 0x42}));
    EXPECT_EQ(Bytes(fw.m_packets[2].begin(), fw.m_packets[2].begin() + 7), (Bytes{0, 0, 0, 0, 1, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(id, id + 8), (Bytes{0, 2, 0, 3, 0, 14, 0, 0}));
    u32 major = 0, minor = 0;
    EXPECT_STREQ(a.getInterfaceVersion(&a, &major, &minor), "");
    EXPECT_EQ(major, 3u);
    EXPECT_EQ(minor, 14u);
    EXPECT_EQ(a.params.irBitsBefore, 2u);
    EXPECT_EQ(a.close(&a), 1);
    EXPECT_EQ(fw.m_targetState.back(), 0) << "close clears both indicators";
    EXPECT_EQ(a.link, nullptr);

    // An adapter that does not answer the information request: the link is freed again.
    fw.m_truncateNextReply = 4;
    EXPECT_THROW(a.open(&a, &usb, &p, nullptr), HException);
    EXPECT_EQ(a.link, nullptr);
    EXPECT_EQ(FakeUsb::openHandles(), 0);
    FakeUsb::clear();
}

TEST_F(DC2, PinAndScanPackets)
{
    a.multiCycleTCK(&a, 300);
    a.cycleTCK(&a);
    a.setTMS(&a, 5);
    a.setNSRST(&a, 0);
    a.scan(&a, 2);
    a.shiftInIR(&a, 0xC);
    a.setTargetState(&a, 2);
    a.setTargetState(&a, 1);
    a.executeInstructionIn(&a, 0xE1A00000, 0x101);
    a.executeFullSpeedInstruction(&a, 0xE8BD0001, 7);
    a.setICEBreakerRegister(&a, 8, 0xA1B2C3D4);
    const Bytes expected[] = {
        {5, 0x01, 0x2C}, {5, 0x00, 0x01},
        {3, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {3, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0xFF},
        {6, 0, 0, 2}, {7, 0, 0, 0xC},
        {0, 0, 0, 1, 0, 0xFF, 0xFF},
        {11, 0, 0, 0x01, 0xE1, 0xA0, 0x00, 0x00}, {12, 0, 0, 1, 0xE8, 0xBD, 0x00, 0x01},
        {9, 0, 0, 8, 0xA1, 0xB2, 0xC3, 0xD4},
    };
    ASSERT_EQ(firmware.m_packets.size(), std::size(expected)) << "state 2 sends nothing";
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(packet(i, 0, int(expected[i].size())), expected[i]) << i;
    EXPECT_TRUE(firmware.m_dataPhases.empty());
}

TEST_F(DC2, SampleLevelsReadsThreeValues)
{
    unsigned short l[3] = {};
    ARMDDravoConnect_sampleLevels(&a, &l[0], &l[1], &l[2]);
    EXPECT_EQ((std::vector<int>{l[0], l[1], l[2]}), (std::vector<int>{0x1234, 0x0F0F, 0x00A5}));
    EXPECT_EQ(packet(0, 0, 6), (Bytes{37, 0, 0, 0, 0, 0}));
}

TEST_F(DC2, RegisterAndXScalePackets)
{
    const u32 values[3] = {0x01020304, 0x05060708, 0x090A0B0C};
    a.setRegisterWords(&a, 0x1D, 0x1C005, 3, values);
    a.XScale_setSELSCSR(&a, 1, 0, 0xC0DEC0DE);
    a.XScale_shiftInIR(&a, 0x09);
    std::vector<u32> lines(8 * 70);
    std::iota(lines.begin(), lines.end(), 0);
    a.XScale_loadMiniICache(&a, 0x00001000, lines.data(), 70);
    std::vector<u32> words(5000, 0xA5A5A5A5);
    a.XScale_commWriteWordsHighSpeed(&a, 5000, words.data());
    const Bytes expected[] = {
        {17, 0, 0, 0x1D, 3, 0, 0xC0, 0x05, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
        {32, 0, 0, 1, 0, 0, 0, 0, 0xC0, 0xDE, 0xC0, 0xDE},
        {31, 0, 0, 0x09},
        {33, 0, 64, 0, 0x00, 0x00, 0x10, 0x00},
        {33, 0, 6, 0, 0x00, 0x00, 0x18, 0x00}, // 64 lines of 32 bytes further on
        {36, 0x10, 0x00, 0},
        {36, 0x03, 0x88, 1}, // the last command of the call
    };
    ASSERT_EQ(firmware.m_packets.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(packet(i, 0, int(expected[i].size())), expected[i]) << i;
    EXPECT_EQ(firmware.m_dataPhases[0].size(), 64u * 32u);
    EXPECT_EQ(firmware.m_dataPhases[1].size(), 6u * 32u);
    EXPECT_EQ(Bytes(firmware.m_dataPhases[1].begin(), firmware.m_dataPhases[1].begin() + 4),
              (Bytes{0, 0, 2, 0})) << "word 512 starts line 64";
}

TEST_F(DC2, LongPokesAreSplitAndPadded)
{
    std::vector<u8> data(40000);
    std::iota(data.begin(), data.end(), 0);
    a.pokeBytes(&a, 0x10000000, 40000, data.data());
    ASSERT_EQ(firmware.m_packets.size(), 3u);
    const Bytes heads[] = {{25, 0x40, 0x00, 0, 0x10, 0x00, 0x00, 0x00},
                           {25, 0x40, 0x00, 0, 0x10, 0x00, 0x40, 0x00},
                           {25, 0x1C, 0x40, 0, 0x10, 0x00, 0x80, 0x00}};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(packet(i, 0, 8), heads[i]) << i;
    EXPECT_EQ(device->writes.back().size(), 7232u) << "already a multiple of 64";
    EXPECT_EQ(firmware.m_dataPhases[2][0], u8(32768 & 0xFF));

    firmware.m_packets.clear();
    a.pokeBytes(&a, 0x20, 100, data.data());
    EXPECT_EQ(device->writes.back().size(), 128u);

    // Word-aligned with the byte-order flag 0: whole words only, each reversed.
    const u8 ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    a.wordAlignedPokeBytes(&a, 0x40, 10, ten, 0);
    EXPECT_EQ(firmware.m_packets.back()[2], 8);
    EXPECT_EQ(Bytes(device->writes.back().begin(), device->writes.back().begin() + 8),
              (Bytes{4, 3, 2, 1, 8, 7, 6, 5}));
    a.wordAlignedPokeBytes(&a, 0x40, 8, ten, 1);
    EXPECT_EQ(Bytes(device->writes.back().begin(), device->writes.back().begin() + 8),
              (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    const u16 halves[2] = {0x1234, 0xABCD};
    a.pokeHalfWords(&a, 0x50, 2, halves);
    EXPECT_EQ(Bytes(device->writes.back().begin(), device->writes.back().begin() + 4), (Bytes{0x12, 0x34, 0xAB, 0xCD}));
}

// A firmware whose debug channel reports fewer words than asked.
class ShortChannel : public UsbFunction
{
public:
    std::vector<Bytes> packets;
    Bytes pending;
    int notRead = 3, written = 10;
    int expectData = 0;
    int bulkOut(int, const unsigned char *d, int n) override
    {
        if (expectData > 0) {
            expectData = 0;
            const u8 r[64] = {0, 0, 0, u8(written)};
            pending.insert(pending.end(), r, r + 64);
            return n;
        }
        packets.emplace_back(d, d + n);
        const int count = d[1] << 8 | d[2];
        if (d[0] == 0x84)
            pending.resize(pending.size() + 64, 0);
        if (d[0] == 28)
            expectData = 1;
        if (d[0] == 30) {
            Bytes r(size_t((4 * count + 63) / 64 * 64 + 64), 0);
            for (int i = 0; i < count; ++i)
                r[size_t(4 * i + 3)] = u8(i + 1);
            r[size_t((4 * count + 63) / 64 * 64 + 1)] = u8(notRead);
            pending.insert(pending.end(), r.begin(), r.end());
        }
        return n;
    }
    int bulkIn(int, unsigned char *b, int max, int) override
    {
        if (pending.empty())
            return -110;
        const int n = std::min<int>(max, int(pending.size()));
        std::copy(pending.begin(), pending.begin() + n, b);
        pending.erase(pending.begin(), pending.begin() + n);
        return n;
    }
};

TEST(DC2Channel, CountedTransfersStopAtTheFirstShortCommand)
{
    FakeUsb::clear();
    ShortChannel fw;
    FakeUsbDevice d;
    d.vendorId = 0x131E;
    d.productId = 2;
    d.serialIndex = 0;
    d.function = &fw;
    FakeUsb::attach(d);
    _armd_t a;
    std::memset(&a, 0, sizeof a);
    ARMD_initDravoConnect2USBDriver(&a);
    _armd_params_t p{};
    USBDevice usb{0x131E, 2, "", ""};
    ASSERT_EQ(a.open(&a, &usb, &p, nullptr), 1);

    u32 words[5000];
    std::memset(words, 0xEE, sizeof words);
    EXPECT_EQ(a.commReadWords(&a, 10, words), 7);
    for (u32 i = 0; i < 7; ++i)
        EXPECT_EQ(words[i], i + 1);
    EXPECT_EQ(words[7], 0xEEEEEEEEu) << "only the words read are stored";

    fw.packets.clear();
    fw.notRead = 1;
    EXPECT_EQ(a.commReadWords(&a, 5000, words), 4095) << "the first command came up short";
    EXPECT_EQ(fw.packets.size(), 1u);
    fw.notRead = 0;
    fw.packets.clear();
    EXPECT_EQ(a.commReadWords(&a, 5000, words), 5000);
    EXPECT_EQ(fw.packets.size(), 2u);
    EXPECT_EQ(Bytes(fw.packets[1].begin(), fw.packets[1].begin() + 3), (Bytes{30, 0x03, 0x88}));

    fw.written = 6;
    EXPECT_EQ(a.commWriteWords(&a, 10, words), 6);
    EXPECT_EQ(a.commWriteWordsNoSync(&a, 3, words), 3);
    a.close(&a);
    FakeUsb::clear();
}

TEST_F(DC2, ShortRepliesAndLinkFailures)
{
    // A reply that never comes (this firmware has no target to answer for): the read's time-out
    // passes, and the adapter has stopped answering.
    firmware.m_truncateNextReply = 3;
    try {
        a.getICEBreakerRegister(&a, 1);
        ADD_FAILURE();
    } catch (const HException &e) {
        EXPECT_STREQ(e.what(), "The probe stopped answering");
    }
    // The adapter vanishes: entries throw the link's error, close still frees the link.
    device->reenumerate(2, 1);
    EXPECT_THROW(a.setTDI(&a, 1), HException);
    EXPECT_EQ(a.close(&a), 1);
    EXPECT_EQ(a.link, nullptr);
    FakeUsb::clear();
}

// The emulated firmware over an ARM7TDMI: the agent inside drives the core's pins.
struct Target {
    ARMSimulatorRAM ram;
    EmbeddedIceTarget core{EmbeddedIceTarget::ARM7, &ram};
    JtagChain chain{{&core}};
    BitBangProbe probe{&chain};
    _armd_t inner;
    DravoConnect2Firmware firmware{&inner};
    Target()
    {
        std::memset(&inner, 0, sizeof inner);
        probe.install(&inner);
        _armd_params_t p{};
        inner.setParams(&inner, &p);
        const u32 program[] = {0xE3A00001, 0xE2800001, 0xEAFFFFFD};
        ram.load(0x8000, program, sizeof program);
        for (u32 i = 0; i < 64; ++i)
            ram.writeByte(0x9000 + i, u8(0x40 + i));
        ARMRegisters &r = core.registers();
        for (unsigned i = 0; i < 15; ++i)
            r.setRegister(ARMRegisters::Register(i), 0x1000 * (i + 1) + i);
        r.setRegister(ARMRegisters::cpsr, 0x600000D3);
        r.setRegister(ARMRegisters::r15, 0x8000);
        core.resume();
        inner.trst(&inner);
        inner.runTestIdle(&inner);
    }
};

TEST(DC2Target, HaltsTheCoreAndReadsItsRegistersAndMemory)
{
    FakeUsb::clear();
    Target t;
    FakeUsbDevice d;
    d.vendorId = 0x131E;
    d.productId = 2;
    d.serial = "T1";
    d.function = &t.firmware;
    t.firmware.m_device = &FakeUsb::attach(d);
    _armd_t a;
    std::memset(&a, 0, sizeof a);
    ARMD_initDravoConnect2USBDriver(&a);
    _armd_params_t p{};
    USBDevice usb{0x131E, 2, "T1", ""};
    ASSERT_EQ(a.open(&a, &usb, &p, nullptr), 1);

    // DBGRQ through the adapter, wait for DBGACK.
    a.setICEBreakerRegister(&a, 0, 0x2);
    int polls = 0;
    while (!(a.getICEBreakerRegister(&a, 1) & 1) && ++polls < 100) {
    }
    a.setICEBreakerRegister(&a, 0, 0x0);
    ASSERT_TRUE(t.core.inDebugState());
    const u32 haltAddress = t.core.haltAddress();
    const u32 r5 = t.core.registers().getRegister(ARMRegisters::Register(5));

    // The generic debug-state entry runs on the adapter's instruction and data commands.
    u32 regs[ARMD_REGISTER_ARRAY_WORDS] = {};
    ASSERT_EQ(a.enterDebugState(&a, regs, ARMD_DEBUG_STATE_ARM), 1);
    EXPECT_EQ(regs[ARMD_REG_PC], haltAddress);
    EXPECT_EQ(regs[5], r5);
    EXPECT_EQ(regs[ARMD_REG_CPSR], 0x600000D3u);

    u32 words[3];
    a.peekWords(&a, 0x8000, 3, words);
    EXPECT_EQ(words[0], 0xE3A00001u);
    EXPECT_EQ(words[2], 0xEAFFFFFDu);
    u8 bytes[64];
    a.peekBytes(&a, 0x9000, 64, bytes);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(bytes[i], 0x40 + i);
    const u32 poked[2] = {0x11223344, 0x55667788};
    a.pokeWords(&a, 0x9100, 2, poked);
    EXPECT_EQ(t.ram.read(0x9104, 4), 0x55667788u);

    // Through the adapter and straight through the pin-level defaults, the memory entries
    // give the same bytes, in both byte orders.
    for (int order : {0, 1}) {
        u8 viaAdapter[24], direct[24];
        a.wordAlignedPeekBytes(&a, 0x9000, 24, viaAdapter, order);
        t.inner.wordAlignedPeekBytes(&t.inner, 0x9000, 24, direct, order);
        EXPECT_EQ(Bytes(viaAdapter, viaAdapter + 24), Bytes(direct, direct + 24)) << order;
        EXPECT_EQ(a.wordAlignedVerifyBytes(&a, 0x9000, 24, direct, order), 1) << order;
        u8 wrong[24];
        std::memcpy(wrong, direct, 24);
        wrong[13] ^= 0x80;
        EXPECT_EQ(a.wordAlignedVerifyBytes(&a, 0x9000, 24, wrong, order), 0) << order;
        const u8 fresh[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        a.wordAlignedPokeBytes(&a, 0x9200 + u32(16 * order), 8, fresh, order);
        t.inner.wordAlignedPeekBytes(&t.inner, 0x9200 + u32(16 * order), 8, direct, order);
        EXPECT_EQ(Bytes(direct, direct + 8), Bytes(fresh, fresh + 8)) << order;
    }
    u16 halves[5], directHalves[5];
    a.peekHalfWords(&a, 0x9002, 5, halves);
    t.inner.peekHalfWords(&t.inner, 0x9002, 5, directHalves);
    EXPECT_EQ(std::vector<u16>(halves, halves + 5), std::vector<u16>(directHalves, directHalves + 5));
    const u16 newHalves[3] = {0xBEEF, 0x1234, 0x8001};
    a.pokeHalfWords(&a, 0x9302, 3, newHalves);
    EXPECT_EQ(t.ram.read(0x9304, 2), 0x1234u);
    u32 regs2[3];
    a.getRegisterWords(&a, 0, 0x7, 3, regs2); // r0-r2
    EXPECT_EQ(regs2[1], t.core.registers().getRegister(ARMRegisters::Register(1)));
    EXPECT_TRUE(t.core.m_faults.empty());
    EXPECT_TRUE(t.firmware.m_unknown.empty());

    // The same session's commands fed again to a fresh firmware a byte at a time reach the
    // same packets and data phases.
    DravoConnect2Firmware replay;
    for (const auto &w : t.firmware.m_device->writes)
        for (u8 b : w)
            replay.feed(&b, 1);
    EXPECT_EQ(replay.m_packets, t.firmware.m_packets);
    EXPECT_EQ(replay.m_dataPhases, t.firmware.m_dataPhases);

    a.close(&a);
    EXPECT_EQ(FakeUsb::openHandles(), 0);
    FakeUsb::clear();
}

} // namespace
