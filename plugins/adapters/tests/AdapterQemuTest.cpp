// The ST-LINK/V2 and OSJTAG plug-ins with qemu as the target model: their emulated adapters
// turn the plug-ins' commands into memory and register operations on qemu's gdbstub
// (qemu-system-arm, mps2-an385, Cortex-M3, stopped at reset with the test program loaded).
// What the plug-ins read and write is compared with what qemu holds, read over the stub
// directly, and with the program's bytes and vector table.
#include "plugins/adapters/tests/AdapterTestSupport.h"

#include "tests/emulated/OsjtagFirmware.h"
#include "tests/emulated/QemuGdbstub.h"
#include "tests/emulated/StLinkFirmware.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// library is the name without its lib prefix and .so suffix. The ids must be those the plug-in
// searches for, or its connect finds no device.
struct AdapterCase {
    const char *library;
    unsigned vendorId, productId;
};

// GoogleTest finds this by argument lookup and prints the library name instead of the struct's raw
// bytes.
void PrintTo(const AdapterCase &c, std::ostream *os) { *os << c.library; }

class AdapterOnQemu : public ::testing::TestWithParam<AdapterCase>
{
protected:
    // The order matters: qemu needs the built program, and the emulated adapter has to be on the
    // fake bus before the plug-in's connect enumerates it.
    void SetUp() override
    {
        FakeUsb::clear();
        ASSERT_TRUE(dir.isValid());
        program = buildCortexMProgram(dir.filePath("program.elf"));
        ASSERT_FALSE(program.image.isEmpty());
        ASSERT_TRUE(qemu.start({"-kernel", dir.filePath("program.elf")})) << qemu.error();
        // Any other library name gets the OSJTAG firmware, so a further adapter needs a branch
        // here as well as an entry in adapters.
        if (std::string(GetParam().library) == "dravostlink")
            firmware = std::make_unique<StLinkFirmware>(&side);
        else
            firmware = std::make_unique<OsjtagFirmware>(&side);
        attachAdapter(GetParam().vendorId, GetParam().productId, firmware.get());
        plugin = std::make_unique<LoadedPlugin>(GetParam().library);
        ASSERT_TRUE((*plugin)->connect(nullptr, ARMGenericDebugInterface::SWD)) << (*plugin)->getLastError();
    }
    void TearDown() override
    {
        // SetUp may have stopped at a failed assertion, and GoogleTest still runs TearDown, so
        // plugin can be null. Disconnecting comes before the library is unloaded and while the
        // emulated device is still attached.
        if (plugin)
            (*plugin)->disconnect();
        plugin.reset();
        FakeUsb::clear();
    }
    ARMGenericDebugInterface *p() { return plugin->get(); }
    // Asks with gdb's p packet, whose number is in hex. The reply lists the bytes in target order,
    // low byte first: 04000020 is 0x20000004. A reply of another size records a failure and gives
    // 0.
    std::uint32_t stubRegister(unsigned qemuNumber)
    {
        char q[16];
        std::snprintf(q, sizeof q, "p%x", qemuNumber);
        const std::string hex = qemu.query(q);
        EXPECT_EQ(hex.size(), 8u) << qemu.error();
        std::uint32_t v = 0;
        for (int i = 0; i < 4 && hex.size() == 8; ++i)
            v |= std::uint32_t(std::strtoul(hex.substr(std::size_t(2 * i), 2).c_str(), nullptr, 16)) << (8 * i);
        return v;
    }
    // Decodes two hex digits per byte. An error reply or a short one yields fewer bytes than asked
    // for, so comparing with the expected vector fails on size.
    std::vector<unsigned char> stubMemory(std::uint32_t address, unsigned count)
    {
        char q[32];
        std::snprintf(q, sizeof q, "m%x,%x", address, count);
        const std::string hex = qemu.query(q);
        std::vector<unsigned char> bytes;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back((unsigned char)std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
        return bytes;
    }
    static std::uint32_t word(const QByteArray &image, int offset)
    {
        return std::uint32_t((unsigned char)image[offset]) | std::uint32_t((unsigned char)image[offset + 1]) << 8
               | std::uint32_t((unsigned char)image[offset + 2]) << 16
               | std::uint32_t((unsigned char)image[offset + 3]) << 24;
    }

    // Members are destroyed in reverse order: plugin and firmware go first, then the side they
    // work through, then qemu and the directory with its program.
    QTemporaryDir dir;
    CortexMProgram program;
    QemuGdbstub qemu;
    QemuTargetSide side{&qemu};
    std::unique_ptr<BulkReplyPipe> firmware;
    std::unique_ptr<LoadedPlugin> plugin;
};

TEST_P(AdapterOnQemu, MemoryMatchesWhatQemuHolds)
{
    std::vector<unsigned char> code(std::size_t(program.image.size()));
    ASSERT_TRUE(p()->readBytes(0, unsigned(code.size()), code.data(), false)) << p()->getLastError();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(code.data()), int(code.size())), program.image);
    // Offsets 0, 1 and 3 cover an aligned start and two unaligned ones, and 150 bytes need more
    // than one transfer.
    for (unsigned offset : {0u, 1u, 3u}) {
        SCOPED_TRACE(offset);
        std::vector<unsigned char> data(150);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = (unsigned char)(i * 29 + offset);
        const std::uint32_t at = 0x20000200u + offset;
        ASSERT_TRUE(p()->writeBytes(at, unsigned(data.size()), data.data(), false)) << p()->getLastError();
        EXPECT_EQ(stubMemory(at, unsigned(data.size())), data);
        std::vector<unsigned char> back(data.size());
        // Written with word access allowed but read back bytewise, so the two paths check each
        // other.
        ASSERT_TRUE(p()->readBytes(at, unsigned(back.size()), back.data(), true)) << p()->getLastError();
        EXPECT_EQ(back, data);
    }
    const std::uint16_t halves[3] = {0xA1B2, 0xC3D4, 0x0102};
    ASSERT_TRUE(p()->writeHalfWords(0x20000400u, 3, halves));
    // Taken from the stub to show the order in the target: 0xA1B2 must lie there as B2 A1.
    EXPECT_EQ(stubMemory(0x20000400u, 6), (std::vector<unsigned char>{0xB2, 0xA1, 0xD4, 0xC3, 0x02, 0x01}));
}

TEST_P(AdapterOnQemu, RegistersMatchTheResetStateAndRoundTrip)
{
    std::uint32_t regs[20] = {};
    ASSERT_TRUE(p()->enterDebugState(regs)) << p()->getLastError();
    // A Cortex-M loads its stack pointer from word 0 of the vector table and its PC from word 1,
    // whose lowest bit marks Thumb code and is not part of the PC.
    EXPECT_EQ(regs[13], word(program.image, 0));
    EXPECT_EQ(regs[15], word(program.image, 4) & ~1u);
    for (unsigned n = 0; n <= 15; ++n)
        EXPECT_EQ(regs[n], stubRegister(n)) << "r" << n;
    // The plug-in's block keeps xPSR at index 16, while the stub numbers it 25.
    EXPECT_EQ(regs[16], stubRegister(25)) << "xPSR";
    // Gives each register a value of its own, from 0x0202027F for r0 to 0x1A1A1A97 for r12, so
    // that swapped registers are noticed. The stack pointer and PC keep their reset values.
    for (unsigned n = 0; n <= 12; ++n)
        regs[n] = 0x02020202u * (n + 1) + 0x7D;
    regs[14] = 0xFFFFFFF9u;
    ASSERT_TRUE(p()->exitDebugState(regs, false)) << p()->getLastError();
    for (unsigned n = 0; n <= 14; ++n)
        EXPECT_EQ(stubRegister(n), regs[n]) << "r" << n;
    std::uint32_t back[20] = {};
    ASSERT_TRUE(p()->enterDebugState(back));
    // Goes one further than the stub check, to the PC and xPSR: they too are expected unchanged
    // after the resume.
    for (unsigned n = 0; n <= 16; ++n)
        EXPECT_EQ(back[n], regs[n]) << n;
}

const AdapterCase adapters[] = {{"dravostlink", 0x0483, 0x3748}, {"dravoosjtag", 0x15A2, 0x0058}};

// The library name becomes the test's suffix; GoogleTest accepts only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Adapters, AdapterOnQemu, ::testing::ValuesIn(adapters),
                         [](const ::testing::TestParamInfo<AdapterCase> &info) {
                             return std::string(info.param.library);
                         });

} // namespace
