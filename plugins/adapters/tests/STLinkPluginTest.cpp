// The ST-LINK/V2 plug-in against an emulated ST-LINK/V2 on the emulated libusb, with the
// emulated Cortex-M3 behind it: the command blocks byte for byte, the firmware and mode rules,
// status codes, transfer splitting, reset, and a program built with arm-none-eabi-gcc run to
// main and on to its end.
#include "plugins/adapters/tests/AdapterTestSupport.h"

#include "tests/emulated/StLinkFirmware.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

class STLinkPlugin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeUsb::clear();
        device = &attachAdapter(0x0483, 0x3748, &firmware);
    }
    void TearDown() override
    {
        plugin->disconnect();
        FakeUsb::clear();
    }
    bool connect(ARMGenericDebugInterface::TargetInterfaceType type = ARMGenericDebugInterface::SWD)
    {
        return plugin->connect(nullptr, type);
    }
    // The 16-byte command blocks sent since the connection, as their first bytes.
    std::vector<std::vector<unsigned char>> blocksFrom(std::size_t first) const
    {
        std::vector<std::vector<unsigned char>> r;
        for (std::size_t i = first; i < device->writes.size(); ++i)
            if (device->writes[i].size() == 16)
                r.push_back(device->writes[i]);
        return r;
    }

    EmulatedTarget system;
    StLinkFirmware firmware{&system.target};
    FakeUsbDevice *device = nullptr;
    LoadedPlugin plugin{"dravostlink"};
};

TEST_F(STLinkPlugin, InitDeclaresTheTwoStatusProperties)
{
    ASSERT_EQ(plugin.helpers.properties.size(), 2u);
    EXPECT_EQ(plugin.helpers.properties[0]->group, "ST-LINK");
    EXPECT_EQ(plugin.helpers.properties[0]->title, "Firmware Version");
    EXPECT_EQ(plugin.helpers.properties[0]->description, "The Main, JTAG and SWIM firmware versions.");
    EXPECT_EQ(plugin.helpers.properties[1]->group, "Target");
    EXPECT_EQ(plugin.helpers.properties[1]->title, "Voltage");
    EXPECT_EQ(plugin.helpers.properties[1]->description, "The target reference voltage.");
}

TEST_F(STLinkPlugin, FirmwareVersionsDecideTheConnectionAndTheVoltage)
{
    struct Case {
        unsigned stlink, jtag;
        bool accepted;
        const char *message;
        const char *error;
    };
    const Case cases[] = {
        {1, 10, false,
         "The detected STM32 firmware version (V1.J10) is too old for the PC software (V1.J11 min expected): use "
         "ST-LinkUpgrade.exe",
         "DEV_FIRMWARE_TOO_OLD_FOR_API2"},
        {1, 11, true, nullptr, "DEV_NO_ERR"},
        {2, 12, true,
         "The detected STM32 firmware version (V1.J12) is compatible with PC software but is not the most recent one",
         "DEV_NO_ERR"},
        {2, 13, true, nullptr, "DEV_NO_ERR"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.stlink) + ".J" + std::to_string(c.jtag));
        plugin->disconnect();
        plugin.helpers.messages.clear();
        for (auto &p : plugin.helpers.properties)
            p->value.clear();
        firmware.stlinkVersion = c.stlink;
        firmware.jtagVersion = c.jtag;
        firmware.swimVersion = 7;
        EXPECT_EQ(connect(), c.accepted);
        EXPECT_STREQ(plugin->getLastError(), c.error);
        if (c.message) {
            ASSERT_EQ(plugin.helpers.messages.size(), 1u);
            EXPECT_EQ(plugin.helpers.messages[0], c.message);
        } else {
            EXPECT_TRUE(plugin.helpers.messages.empty());
        }
        if (!c.accepted) {
            EXPECT_EQ(plugin.helpers.value("Firmware Version"), "");
            // The refused connection keeps its link until disconnect.
            EXPECT_EQ(FakeUsb::openHandles(), 1);
            plugin->disconnect();
            EXPECT_EQ(FakeUsb::openHandles(), 0);
            continue;
        }
        EXPECT_EQ(plugin.helpers.value("Firmware Version"),
                  "V" + std::to_string(c.stlink) + ".J" + std::to_string(c.jtag) + ".S7");
        char voltage[64];
        std::snprintf(voltage, sizeof voltage, "%f V", 2.0 * firmware.voltageW1 * 1.2 / firmware.voltageW0);
        EXPECT_EQ(plugin.helpers.value("Voltage"), c.jtag > 12 ? std::string(voltage) : std::string("N/A"));
    }
}

TEST_F(STLinkPlugin, AFailedVoltageReadingLeavesThePropertyAsItWas)
{
    firmware.shortReply[0xF7] = 3;
    ASSERT_TRUE(connect()) << plugin->getLastError();
    EXPECT_EQ(plugin.helpers.value("Voltage"), "");
    EXPECT_EQ(plugin.helpers.value("Firmware Version"), "V2.J17.S4");
    // The same probe with a zero reference word shows 0 volts rather than dividing by it.
    plugin->disconnect();
    firmware.voltageW0 = 0;
    ASSERT_TRUE(connect());
    char zero[32];
    std::snprintf(zero, sizeof zero, "%f V", 0.0);
    EXPECT_EQ(plugin.helpers.value("Voltage"), zero);
}

TEST_F(STLinkPlugin, ModeZeroGetsTheDfuExitBeforeDebugModeIsEntered)
{
    for (int mode = 0; mode <= 3; ++mode) {
        SCOPED_TRACE(mode);
        plugin->disconnect();
        firmware.mode = mode;
        const std::size_t from = device->writes.size();
        ASSERT_TRUE(connect(ARMGenericDebugInterface::SWD));
        std::vector<std::vector<unsigned char>> expected = {{0xF1, 0x80}, {0xF5}};
        if (mode == 0)
            expected.push_back({0xF3, 0x07});
        expected.push_back({0xF7}); // the voltage of a V2.J17 probe
        expected.push_back({0xF2, 0x30, 0xA3});
        const auto blocks = blocksFrom(from);
        ASSERT_EQ(blocks.size(), expected.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            std::vector<unsigned char> want(16, 0);
            std::copy(expected[i].begin(), expected[i].end(), want.begin());
            EXPECT_EQ(blocks[i], want) << "block " << i;
        }
    }
    plugin->disconnect();
    ASSERT_TRUE(connect(ARMGenericDebugInterface::JTAG));
    EXPECT_FALSE(firmware.swd);
    EXPECT_EQ(firmware.commands.back(), (std::vector<unsigned char>{0xF2, 0x30, 0x00}));
}

TEST_F(STLinkPlugin, StatusWordsMapToTheirCodes)
{
    struct Case {
        unsigned status;
        bool ok;
        const char *text;
    };
    const Case cases[] = {{0x80, true, "DEV_NO_ERR"},         {5, false, "DEV_NO_DEVICE"},
                          {9, false, "DEV_NO_DEVICE"},        {4, false, "DEV_UNKNOWN_MCU_TARGET"},
                          {0x0D, false, "DEV_TARGET_CMD_ERR"}, {0x33, false, "DEV_TARGET_CMD_ERR"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        plugin->disconnect();
        firmware.statusOverride[0x30] = c.status;
        EXPECT_EQ(connect(), c.ok);
        EXPECT_STREQ(plugin->getLastError(), c.text);
    }
    // A short reply is a communication failure.
    plugin->disconnect();
    firmware.statusOverride.clear();
    firmware.shortReply[0xF1] = 1;
    EXPECT_FALSE(connect());
    EXPECT_STREQ(plugin->getLastError(), "DEV_USB_COMM_ERR");
}

TEST_F(STLinkPlugin, WriteRegisterStatus0x0DCountsAsSuccess)
{
    ASSERT_TRUE(connect());
    std::uint32_t regs[20] = {};
    system.target.system().simulator().registers(); // the core is halted below
    const std::uint32_t halt = 0xA05F0003u;
    ASSERT_TRUE(plugin->writeWords(0xE000EDF0u, 1, &halt));
    ASSERT_TRUE(plugin->enterDebugState(regs));
    firmware.statusOverride[0x34] = 0x0D;
    EXPECT_TRUE(plugin->exitDebugState(regs, false)) << plugin->getLastError();
    firmware.statusOverride[0x34] = 0x33;
    EXPECT_FALSE(plugin->exitDebugState(regs, false));
    EXPECT_STREQ(plugin->getLastError(), "DEV_TARGET_CMD_ERR");
}

TEST_F(STLinkPlugin, TransfersAreSplitAtWordAndBlockBoundaries)
{
    ASSERT_TRUE(connect());
    struct Expected {
        unsigned char op;
        std::uint32_t address;
        unsigned length;
    };
    auto memoryBlocks = [&](std::size_t from) {
        std::vector<Expected> r;
        for (const auto &b : blocksFrom(from))
            if (b[0] == 0xF2 && (b[1] == 0x07 || b[1] == 0x08 || b[1] == 0x0C || b[1] == 0x0D))
                r.push_back({b[1], le32At(b, 2), unsigned(b[6] | b[7] << 8)});
        return r;
    };
    auto check = [](const std::vector<Expected> &got, const std::vector<Expected> &want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].op, want[i].op) << i;
            EXPECT_EQ(got[i].address, want[i].address) << i;
            EXPECT_EQ(got[i].length, want[i].length) << i;
        }
    };
    // Four words from 8 below a 4 KiB boundary: two writes of 8 bytes.
    std::size_t from = device->writes.size();
    const std::uint32_t words[4] = {1, 2, 3, 4};
    ASSERT_TRUE(plugin->writeWords(0x20000FF8u, 4, words));
    check(memoryBlocks(from), {{0x08, 0x20000FF8u, 8}, {0x08, 0x20001000u, 8}});
    // Nine bytes from 4n + 1: three bytes, a word, two bytes.
    from = device->writes.size();
    unsigned char bytes[9];
    ASSERT_TRUE(plugin->readBytes(0x20000101u, 9, bytes, false));
    check(memoryBlocks(from), {{0x0C, 0x20000101u, 3}, {0x07, 0x20000104u, 4}, {0x0C, 0x20000108u, 2}});
    // With byte access, pieces of 64.
    from = device->writes.size();
    std::vector<unsigned char> many(130);
    ASSERT_TRUE(plugin->readBytes(0x20000000u, 130, many.data(), true));
    check(memoryBlocks(from), {{0x0C, 0x20000000u, 64}, {0x0C, 0x20000040u, 64}, {0x0C, 0x20000080u, 2}});
    // A one-byte read says length 1 and reads two bytes; a one-byte write sends two.
    system.ram.write(0x20000200u, 0x5A, 1);
    from = device->writes.size();
    firmware.readSizes.clear();
    unsigned char one = 0;
    ASSERT_TRUE(plugin->readBytes(0x20000200u, 1, &one, true));
    EXPECT_EQ(one, 0x5A);
    check(memoryBlocks(from), {{0x0C, 0x20000200u, 1}});
    ASSERT_GE(firmware.readSizes.size(), 1u);
    EXPECT_EQ(firmware.readSizes[0], 2);
    from = device->writes.size();
    const unsigned char poke = 0xA7;
    ASSERT_TRUE(plugin->writeBytes(0x20000201u, 1, &poke, true));
    ASSERT_GT(device->writes.size(), from + 1);
    EXPECT_EQ(device->writes[from + 1].size(), 2u);
    EXPECT_EQ(system.ram.read(0x20000201u, 1), 0xA7u);
}

TEST_F(STLinkPlugin, MemoryRoundTripsThroughTheEmulatedCore)
{
    ASSERT_TRUE(connect());
    const std::uint32_t base = 0x20000400u;
    for (unsigned offset : {0u, 1u, 2u, 3u}) {
        for (unsigned count : {1u, 3u, 4u, 7u, 64u, 301u}) {
            SCOPED_TRACE(std::to_string(offset) + "+" + std::to_string(count));
            std::vector<unsigned char> data(count), back(count, 0);
            for (unsigned i = 0; i < count; ++i)
                data[i] = (unsigned char)(i * 37 + offset + count);
            ASSERT_TRUE(plugin->writeBytes(base + offset, count, data.data(), false)) << plugin->getLastError();
            for (unsigned i = 0; i < count; ++i)
                ASSERT_EQ(system.ram.read(base + offset + i, 1), data[i]) << i;
            ASSERT_TRUE(plugin->readBytes(base + offset, count, back.data(), offset & 1));
            EXPECT_EQ(back, data);
        }
    }
    const std::uint16_t halves[3] = {0x1234, 0xBEEF, 0x0F0F};
    std::uint16_t halvesBack[3] = {};
    ASSERT_TRUE(plugin->writeHalfWords(0x20000802u, 3, halves));
    ASSERT_TRUE(plugin->readHalfWords(0x20000802u, 3, halvesBack));
    EXPECT_EQ(std::memcmp(halves, halvesBack, sizeof halves), 0);
    // A bus error ends the transfer with the probe's failure status.
    std::uint32_t word = 0;
    EXPECT_FALSE(plugin->readWords(0x40000000u, 1, &word));
    EXPECT_STREQ(plugin->getLastError(), "DEV_TARGET_CMD_ERR");
}

TEST_F(STLinkPlugin, EnterDebugStateChecksTheStatusWord)
{
    ASSERT_TRUE(connect());
    std::uint32_t regs[20] = {};
    firmware.statusOverride[0x3A] = 0x14;
    EXPECT_FALSE(plugin->enterDebugState(regs));
    EXPECT_STREQ(plugin->getLastError(), "DEV_TARGET_CMD_ERR");
}

TEST_F(STLinkPlugin, ResetLeavesTheCoreStoppedAtItsResetVector)
{
    system.ram.write(0, 0x20001000u, 4);
    system.ram.write(4, 0x00000101u, 4);
    system.ram.write(0x100, 0xE7FEu, 2); // b .
    system.target.system().resetAndRun();
    ASSERT_TRUE(connect());
    ASSERT_TRUE(plugin->canResetTarget());
    const std::size_t resetsBefore = firmware.resets;
    ASSERT_TRUE(plugin->resetTarget(100)) << plugin->getLastError();
    EXPECT_EQ(firmware.resets, resetsBefore + 1);
    std::uint32_t dhcsr = 0, demcr = 7;
    ASSERT_TRUE(plugin->readWords(0xE000EDF0u, 1, &dhcsr));
    EXPECT_TRUE(dhcsr & 0x20000) << "not halted";
    ASSERT_TRUE(plugin->readWords(0xE000EDFCu, 1, &demcr));
    EXPECT_EQ(demcr, 0u) << "the vector catch was not restored";
    std::uint32_t regs[20] = {};
    ASSERT_TRUE(plugin->enterDebugState(regs));
    EXPECT_EQ(regs[15], 0x100u);
    EXPECT_EQ(regs[ARMGenericDebugInterface::MSP], 0x20001000u);
    // A failing reset command is reported.
    firmware.statusOverride[0x32] = 0x14;
    EXPECT_FALSE(plugin->resetTarget(100));
    EXPECT_STREQ(plugin->getLastError(), "DEV_TARGET_CMD_ERR");
}

TEST_F(STLinkPlugin, ResetLineAndTapResetPatterns)
{
    ASSERT_TRUE(connect());
    ASSERT_TRUE(plugin->setNSRST(false)); // asserted: line low
    EXPECT_EQ(firmware.nrstLevel, 0);
    EXPECT_EQ(firmware.commands.back(), (std::vector<unsigned char>{0xF2, 0x3C, 0x00}));
    ASSERT_TRUE(plugin->setNSRST(true));
    EXPECT_EQ(firmware.nrstLevel, 1);
    const unsigned char tms1F = 0x1F, tms0 = 0;
    unsigned char tdo = 0;
    const std::size_t resets = firmware.resets, writes = device->writes.size();
    EXPECT_FALSE(plugin->cycleJTAG(&tms0, &tms0, &tdo, 1));
    EXPECT_EQ(device->writes.size(), writes);
    EXPECT_TRUE(plugin->cycleJTAG(&tms0, &tms1F, &tdo, 6));
    EXPECT_EQ(firmware.resets, resets + 1);
    EXPECT_EQ(plugin->selectDevice(ARMGenericDebugInterface::CortexM3, true, 0, 0, 0, 0), 0x2BA01477u);
}

TEST_F(STLinkPlugin, DisconnectSendsTheExitAndReleasesTheLink)
{
    ASSERT_TRUE(connect());
    EXPECT_EQ(FakeUsb::openHandles(), 1);
    plugin->disconnect();
    EXPECT_EQ(firmware.commands.back(), (std::vector<unsigned char>{0xF2, 0x21, 0x00}));
    EXPECT_EQ(FakeUsb::openHandles(), 0);
}

TEST_F(STLinkPlugin, ProgramRunsToMainAndToItsEnd)
{
    const CortexMProgram program = buildCortexMProgram();
    ASSERT_FALSE(program.image.isEmpty());
    system.load(program.image);
    ASSERT_TRUE(connect());
    runProgramToMainAndDone(plugin.get(), program, system);
}

TEST_F(STLinkPlugin, RegistersRoundTripWhileTheCoreWaits)
{
    const CortexMProgram program = buildCortexMProgram();
    ASSERT_FALSE(program.image.isEmpty());
    system.load(program.image);
    ASSERT_TRUE(connect());
    runProgramToMainAndDone(plugin.get(), program, system);
    // Halted in done's endless loop, which touches no register: what goes out comes back.
    std::uint32_t regs[20] = {};
    ASSERT_TRUE(plugin->enterDebugState(regs));
    for (unsigned n = 0; n <= 12; ++n)
        regs[n] = 0x11111111u * (n + 1);
    regs[14] = 0xFFFFFFF9u;
    std::uint32_t clearComparator = 0;
    ASSERT_TRUE(plugin->writeWords(0xE0002008u, 1, &clearComparator));
    ASSERT_TRUE(plugin->exitDebugState(regs, false));
    const std::uint32_t halt = 0xA05F0003u;
    ASSERT_TRUE(plugin->writeWords(0xE000EDF0u, 1, &halt));
    std::uint32_t back[20] = {};
    ASSERT_TRUE(plugin->enterDebugState(back));
    for (unsigned n = 0; n <= 14; ++n)
        EXPECT_EQ(back[n], regs[n]) << "r" << n;
    EXPECT_EQ(back[15] & ~1u, program.symbols.at("done") & ~1u);
    for (unsigned n = 0; n <= 12; ++n)
        EXPECT_EQ(system.target.system().simulator().getRegister(n, true), regs[n]) << "r" << n;
}

} // namespace
