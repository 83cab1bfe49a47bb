// The ICDI plug-in with qemu's own gdbstub as the probe's server: an emulated ICDI adapter
// forwards the plug-in's packets to qemu-system-arm (mps2-an385, Cortex-M3) stopped at reset
// with the test program loaded. What the plug-in reads and writes is compared with what qemu
// holds, read over the stub directly, and with the program's bytes and vector table.
#include "plugins/adapters/tests/AdapterTestSupport.h"

#include "tests/emulated/QemuGdbstub.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The members are destroyed in reverse order: the plug-in goes before the firmware and qemu that
// serve it, and the directory with qemu's ELF file goes last.
class IcdiOnQemu : public ::testing::Test
{
protected:
    // The ELF file must exist before qemu starts, and qemu must answer before the plug-in
    // connects, since connecting already asks the stub for its packet size. A failed assertion
    // here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        FakeUsb::clear();
        ASSERT_TRUE(dir.isValid());
        program = buildCortexMProgram(dir.filePath("program.elf"));
        ASSERT_FALSE(program.image.isEmpty());
        ASSERT_TRUE(qemu.start({"-kernel", dir.filePath("program.elf")})) << qemu.error();
        device = &attachAdapter(0x1CBE, 0x00FD, &firmware, {{{0x81, 64}}, {{0x82, 64}}, {{0x83, 64}, {0x03, 64}}});
        ASSERT_TRUE(plugin->connect(nullptr, ARMGenericDebugInterface::JTAG)) << plugin->getLastError();
    }
    void TearDown() override
    {
        plugin->disconnect();
        FakeUsb::clear();
    }
    // Asks qemu past the plug-in, by qemu's own register number. The reply is low byte first:
    // "78563412" gives 0x12345678. A reply of another length fails the test and returns 0.
    std::uint32_t stubRegister(unsigned qemuNumber)
    {
        char p[16];
        std::snprintf(p, sizeof p, "p%x", qemuNumber);
        const std::string hex = qemu.query(p);
        EXPECT_EQ(hex.size(), 8u) << qemu.error();
        std::uint32_t v = 0;
        for (int i = 0; i < 4 && hex.size() == 8; ++i)
            v |= std::uint32_t(std::strtoul(hex.substr(std::size_t(2 * i), 2).c_str(), nullptr, 16)) << (8 * i);
        return v;
    }
    // Reads memory past the plug-in too, two hex digits a byte; a reply of the wrong length is
    // reported along with its text.
    std::vector<unsigned char> stubMemory(std::uint32_t address, unsigned count)
    {
        char p[32];
        std::snprintf(p, sizeof p, "m%x,%x", address, count);
        const std::string hex = qemu.query(p);
        EXPECT_EQ(hex.size(), 2u * count) << hex;
        std::vector<unsigned char> bytes;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back((unsigned char)std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
        return bytes;
    }
    // The casts to unsigned char matter: where char is signed, a byte such as 0x80 would be
    // extended to 0xFFFFFF80 and spoil the upper bytes of the word.
    static std::uint32_t word(const QByteArray &image, int offset)
    {
        return std::uint32_t((unsigned char)image[offset]) | std::uint32_t((unsigned char)image[offset + 1]) << 8
               | std::uint32_t((unsigned char)image[offset + 2]) << 16
               | std::uint32_t((unsigned char)image[offset + 3]) << 24;
    }

    QTemporaryDir dir;
    CortexMProgram program;
    QemuGdbstub qemu;
    IcdiFirmware firmware{&qemu};
    FakeUsbDevice *device = nullptr;
    LoadedPlugin plugin{"dravoicdi"};
};

TEST_F(IcdiOnQemu, ThePacketSizeIsTheStubsOwn)
{
    ASSERT_EQ(qemu.stubFeatures.rfind("PacketSize=", 0), 0u) << qemu.stubFeatures;
    // 11 is the length of "PacketSize=", and strtoul stops at the first character that is no hex
    // digit.
    const unsigned size = unsigned(std::strtoul(qemu.stubFeatures.c_str() + 11, nullptr, 16));
    std::vector<unsigned char> bytes(size);
    const std::size_t from = firmware.payloads.size();
    // Asking for as many bytes as the packet size is more than one reply can hold, so the first
    // request shows the plug-in's largest read. A size of 0x1000 would give (4096 - 6) / 2 = 2045,
    // "m20000000,7fd".
    ASSERT_TRUE(plugin->readBytes(0x20000000u, size, bytes.data(), false)) << plugin->getLastError();
    char first[32];
    std::snprintf(first, sizeof first, "m20000000,%x", (size - 6) / 2);
    ASSERT_GT(firmware.payloads.size(), from);
    EXPECT_EQ(firmware.payloads[from], first);
    EXPECT_EQ(firmware.badChecksums, 0u);
}

TEST_F(IcdiOnQemu, MemoryMatchesWhatQemuHolds)
{
    // The loaded program, read through the plug-in, is the image gcc built.
    std::vector<unsigned char> code(std::size_t(program.image.size()));
    ASSERT_TRUE(plugin->readBytes(0, unsigned(code.size()), code.data(), false)) << plugin->getLastError();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(code.data()), int(code.size())), program.image);
    // Every byte value, the escaped ones included, lands in qemu's memory as written.
    std::vector<unsigned char> data(700);
    // 11 is odd, so 256 steps in a row give every byte value; the first is 0x7D, the escape
    // character itself.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = (unsigned char)(i * 11 + 0x7D);
    ASSERT_TRUE(plugin->writeBytes(0x20000101u, unsigned(data.size()), data.data(), false)) << plugin->getLastError();
    EXPECT_EQ(stubMemory(0x20000101u, unsigned(data.size())), data);
    std::vector<unsigned char> back(data.size());
    ASSERT_TRUE(plugin->readBytes(0x20000101u, unsigned(back.size()), back.data(), true));
    EXPECT_EQ(back, data);
    // The bytes of 0x0102 differ, so it shows the order: 0x02 goes to the lower address.
    std::uint16_t halves[4] = {0x2323, 0x2424, 0x7D7D, 0x0102};
    ASSERT_TRUE(plugin->writeHalfWords(0x20000800u, 4, halves));
    const std::vector<unsigned char> expected = {0x23, 0x23, 0x24, 0x24, 0x7D, 0x7D, 0x02, 0x01};
    EXPECT_EQ(stubMemory(0x20000800u, 8), expected);
}

TEST_F(IcdiOnQemu, RegistersMatchTheResetStateAndRoundTrip)
{
    std::uint32_t regs[20] = {};
    ASSERT_TRUE(plugin->enterDebugState(regs)) << plugin->getLastError();
    // The architecture's reset: the stack pointer and PC from the vector table.
    EXPECT_EQ(regs[13], word(program.image, 0));
    // Bit 0 of the reset vector selects Thumb state and is not part of the PC; it appears as bit
    // 24 of xPSR, checked below.
    EXPECT_EQ(regs[15], word(program.image, 4) & ~1u);
    EXPECT_EQ(regs[ARMGenericDebugInterface::MSP], regs[13]);
    for (unsigned n = 0; n <= 15; ++n)
        EXPECT_EQ(regs[n], stubRegister(n)) << "r" << n;
    // xPSR is entry 16 in the plug-in's block but register 25 for qemu's stub.
    EXPECT_EQ(regs[16], stubRegister(25)) << "xPSR";
    EXPECT_TRUE(regs[16] & 0x01000000u) << "Thumb state";
    // Each register gets its own value, so swapped registers would show: r0 is 0x03030380 and r12
    // is 0x0F0F0F8C.
    for (unsigned n = 0; n <= 12; ++n)
        regs[n] = 0x01010101u * (n + 3) + 0x7D;
    regs[14] = 0xFFFFFFF9u;
    ASSERT_TRUE(plugin->exitDebugState(regs, false)) << plugin->getLastError();
    for (unsigned n = 0; n <= 14; ++n)
        EXPECT_EQ(stubRegister(n), regs[n]) << "r" << n;
    std::uint32_t back[20] = {};
    ASSERT_TRUE(plugin->enterDebugState(back));
    // This range also covers the stack pointer, PC and xPSR, which were written back unchanged, so
    // it holds only while qemu's core has stayed where it was.
    for (unsigned n = 0; n <= 16; ++n)
        EXPECT_EQ(back[n], regs[n]) << n;
}

} // namespace
