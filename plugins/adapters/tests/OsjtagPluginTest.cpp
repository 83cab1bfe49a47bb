// The OSJTAG plug-in against an emulated OSJTAG adapter on the emulated libusb, with the
// emulated Cortex-M3 behind it: packets byte for byte, their 64-byte limit, the firmware
// property, failed exchanges reported as failures, and a program run to main and to its end.
#include "plugins/adapters/tests/AdapterTestSupport.h"

#include "plugins/adapters/osjtag/OsjtagPackets.h"
#include "tests/emulated/OsjtagFirmware.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace {

class OsjtagPlugin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeUsb::clear();
        device = &attachAdapter(0x15A2, 0x0058, &firmware);
    }
    void TearDown() override
    {
        plugin->disconnect();
        FakeUsb::clear();
    }
    bool connect() { return plugin->connect("", ARMGenericDebugInterface::SWD); }

    EmulatedTarget system;
    OsjtagFirmware firmware{&system.target};
    FakeUsbDevice *device = nullptr;
    LoadedPlugin plugin{"dravoosjtag"};
};

TEST(OsjtagPacketSize, FollowsTheHeaderAndTheAccessWidth)
{
    struct Case {
        unsigned header, width, remaining, expected;
    };
    const Case cases[] = {
        {11, 8, 200, 53}, {11, 16, 200, 52}, {11, 32, 200, 52}, {2, 8, 200, 62}, {2, 16, 200, 62},
        {2, 32, 200, 60}, {11, 32, 52, 52},  {11, 8, 53, 53},   {11, 8, 52, 52}, {2, 32, 28, 28},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OsjtagPackets::packet_data_size(c.header, c.width, c.remaining), c.expected)
            << c.header << "/" << c.width << "/" << c.remaining;
}

TEST_F(OsjtagPlugin, ConnectReadsTheVersionAndStartsTheProbe)
{
    ASSERT_EQ(plugin.helpers.properties.size(), 1u);
    EXPECT_EQ(plugin.helpers.properties[0]->group, "Kinetis Dravoosjtag");
    EXPECT_EQ(plugin.helpers.properties[0]->title, "Firmware Version");
    EXPECT_EQ(plugin.helpers.properties[0]->description, "The Firmware version of the Kinetis Dravoosjtag.");
    firmware.versionReply = {0x50, 0xAA, 0xBB, 3, 14, 0xCC, 0xDD, 200, 0xEE, 0xEF, 0xF0, 0xF1};
    ASSERT_TRUE(connect()) << plugin->getLastError();
    EXPECT_EQ(plugin.helpers.value("Firmware Version"), "3 Build:14.200");
    ASSERT_EQ(device->writes.size(), 2u);
    EXPECT_EQ(device->writes[0], (std::vector<unsigned char>{0x50}));
    EXPECT_EQ(device->writes[1], (std::vector<unsigned char>{0x11}));
    EXPECT_TRUE(firmware.started);
    EXPECT_EQ(plugin->selectDevice(ARMGenericDebugInterface::CortexM4, true, 0, 0, 0, 0), 0x0BA00000u);
    EXPECT_EQ(device->writes.size(), 2u);
}

TEST_F(OsjtagPlugin, PacketsNeverPassSixtyFourBytes)
{
    ASSERT_TRUE(connect());
    // 200 bytes read with width 32: a header for 52, continuations for 60, 60 and 28.
    std::size_t from = device->writes.size();
    std::vector<std::uint32_t> words(50);
    ASSERT_TRUE(plugin->readWords(0x20000000u, 50, words.data()));
    ASSERT_EQ(device->writes.size() - from, 4u);
    const auto &header = device->writes[from];
    ASSERT_EQ(header.size(), 11u);
    EXPECT_EQ(header[0], 0x30);
    EXPECT_EQ(header[1], 0);
    EXPECT_EQ(le32At(header, 2), 0x20000000u);
    EXPECT_EQ(header[6], 32);
    EXPECT_EQ(le32At(header, 7), 52u);
    EXPECT_EQ(device->writes[from + 1], (std::vector<unsigned char>{0x32, 60}));
    EXPECT_EQ(device->writes[from + 2], (std::vector<unsigned char>{0x32, 60}));
    EXPECT_EQ(device->writes[from + 3], (std::vector<unsigned char>{0x32, 28}));
    // 53 bytes written with width 8: one packet of 64; 54: that and a continuation of one byte.
    std::vector<unsigned char> data(54, 0x5C);
    from = device->writes.size();
    ASSERT_TRUE(plugin->writeBytes(0x20000100u, 53, data.data(), true));
    ASSERT_EQ(device->writes.size() - from, 1u);
    EXPECT_EQ(device->writes[from].size(), 64u);
    from = device->writes.size();
    ASSERT_TRUE(plugin->writeBytes(0x20000100u, 54, data.data(), true));
    ASSERT_EQ(device->writes.size() - from, 2u);
    EXPECT_EQ(device->writes[from].size(), 64u);
    EXPECT_EQ(device->writes[from + 1], (std::vector<unsigned char>{0x33, 1, 0x5C}));
    for (const auto &w : device->writes)
        EXPECT_LE(w.size(), 64u);
}

TEST_F(OsjtagPlugin, MemoryRoundTripsThroughTheEmulatedCore)
{
    ASSERT_TRUE(connect());
    const std::uint32_t base = 0x20000400u;
    for (unsigned offset : {0u, 1u, 3u}) {
        for (unsigned count : {1u, 2u, 5u, 53u, 54u, 257u}) {
            SCOPED_TRACE(std::to_string(offset) + "+" + std::to_string(count));
            std::vector<unsigned char> data(count), back(count, 0);
            for (unsigned i = 0; i < count; ++i)
                data[i] = (unsigned char)(i * 13 + offset + count);
            ASSERT_TRUE(plugin->writeBytes(base + offset, count, data.data(), false)) << plugin->getLastError();
            for (unsigned i = 0; i < count; ++i)
                ASSERT_EQ(system.ram.read(base + offset + i, 1), data[i]) << i;
            ASSERT_TRUE(plugin->readBytes(base + offset, count, back.data(), true));
            EXPECT_EQ(back, data);
        }
    }
    const std::uint16_t halves[5] = {1, 0x8000, 0xFFFF, 0x1234, 0xA5A5};
    std::uint16_t back[5] = {};
    ASSERT_TRUE(plugin->writeHalfWords(0x20000902u, 5, halves));
    ASSERT_TRUE(plugin->readHalfWords(0x20000902u, 5, back));
    EXPECT_EQ(std::vector<std::uint16_t>(back, back + 5), std::vector<std::uint16_t>(halves, halves + 5));
}

// A failed exchange is a failed operation, with the exchange's own text.
TEST_F(OsjtagPlugin, FailedExchangesAreReportedAsFailures)
{
    ASSERT_TRUE(connect());
    std::uint32_t regs[20] = {};
    std::vector<unsigned char> data(8, 1);
    struct Case {
        const char *name;
        std::set<int> OsjtagFirmware::*fault;
        int command;
        std::function<bool()> operation;
        const char *error;
    };
    const Case cases[] = {
        {"write echo", &OsjtagFirmware::wrongEcho, 0x31,
         [&] { return plugin->writeBytes(0x20000000u, 8, data.data(), false); },
         "Dravoosjtag command error expected response 0x31 got 0xce"},
        {"read short", &OsjtagFirmware::shortReply, 0x30,
         [&] { return plugin->readBytes(0x20000000u, 8, data.data(), false); },
         "Dravoosjtag read error tried to read 10 bytes sent 9"},
        {"register read", &OsjtagFirmware::wrongEcho, 0x30, [&] { return plugin->enterDebugState(regs); },
         "Dravoosjtag command error expected response 0x30 got 0xcf"},
        {"register write", &OsjtagFirmware::shortReply, 0x31, [&] { return plugin->exitDebugState(regs, false); },
         "Dravoosjtag read error tried to read 2 bytes sent 1"},
        {"run", &OsjtagFirmware::wrongEcho, 0x21, [&] { return plugin->exitDebugState(regs, false); },
         "Dravoosjtag command error expected response 0x21 got 0xde"},
        {"debug register", &OsjtagFirmware::wrongEcho, 0x30,
         [&] { return plugin->readDebugRegister(0x01000000u, 1, regs, 0, nullptr); },
         "Dravoosjtag command error expected response 0x30 got 0xcf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        (firmware.*c.fault).insert(c.command);
        EXPECT_FALSE(c.operation());
        EXPECT_STREQ(plugin->getLastError(), c.error);
        (firmware.*c.fault).clear();
        firmware.drop();
        EXPECT_TRUE(c.operation()) << plugin->getLastError();
    }
}

TEST_F(OsjtagPlugin, ConnectFailsWhenTheProbeDoesNotStart)
{
    firmware.wrongEcho.insert(0x11);
    EXPECT_FALSE(connect());
    EXPECT_STREQ(plugin->getLastError(), "Dravoosjtag command error expected response 0x11 got 0xee");
    plugin->disconnect();
    firmware.wrongEcho.clear();
    firmware.shortReply.insert(0x50);
    firmware.versionReply.resize(12);
    EXPECT_FALSE(connect());
    EXPECT_STREQ(plugin->getLastError(), "Dravoosjtag read error tried to read 12 bytes sent 11");
    // The error text outlives the connection.
    plugin->disconnect();
    EXPECT_STREQ(plugin->getLastError(), "Dravoosjtag read error tried to read 12 bytes sent 11");
}

TEST_F(OsjtagPlugin, DebugRegistersAndUnsupportedOperations)
{
    ASSERT_TRUE(connect());
    std::uint32_t values[3] = {};
    std::size_t from = device->writes.size();
    ASSERT_TRUE(plugin->readDebugRegister(0x01000000u, 3, values, 0, nullptr));
    ASSERT_EQ(device->writes.size() - from, 3u);
    for (std::size_t i = from; i < device->writes.size(); ++i) {
        EXPECT_EQ(device->writes[i][1], 1) << "core register kind";
        EXPECT_EQ(le32At(device->writes[i], 2), 1000u);
    }
    EXPECT_EQ(values[2], firmware.register1000);
    const std::uint32_t out[2] = {7, 9};
    ASSERT_TRUE(plugin->writeDebugRegister(0x01000004u, 2, out, 0, nullptr));
    EXPECT_EQ(firmware.register1001Writes, (std::vector<std::uint32_t>{7, 9}));
    EXPECT_FALSE(plugin->writeDebugRegister(0x01000000u, 1, out, 0, nullptr));
    from = device->writes.size();
    const unsigned char tms = 0x1F;
    unsigned char tdo = 0;
    EXPECT_FALSE(plugin->resetTarget(0));
    EXPECT_FALSE(plugin->setNSRST(false));
    EXPECT_FALSE(plugin->cycleJTAG(&tms, &tms, &tdo, 6));
    EXPECT_EQ(device->writes.size(), from);
}

TEST_F(OsjtagPlugin, ExitWritesTheStackPointerInUse)
{
    ASSERT_TRUE(connect());
    const std::uint32_t halt = 0xA05F0003u;
    ASSERT_TRUE(plugin->writeWords(0xE000EDF0u, 1, &halt));
    for (bool processStack : {false, true}) {
        SCOPED_TRACE(processStack);
        std::uint32_t regs[20] = {};
        ASSERT_TRUE(plugin->enterDebugState(regs));
        regs[13] = 0x20000F00u;
        regs[17] = 0x20000E00u;
        regs[18] = 0x20000D00u;
        regs[19] = processStack ? 0x02000000u : 0;
        const std::size_t from = device->writes.size();
        ASSERT_TRUE(plugin->exitDebugState(regs, false)) << plugin->getLastError();
        std::map<std::uint32_t, std::uint32_t> written;
        std::vector<std::uint32_t> order;
        for (std::size_t i = from; i < device->writes.size(); ++i) {
            const auto &w = device->writes[i];
            if (w.size() == 15 && w[0] == 0x31 && w[1] == 1) {
                written[le32At(w, 2)] = le32At(w, 11);
                order.push_back(le32At(w, 2));
            }
        }
        EXPECT_EQ(order, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19}));
        EXPECT_EQ(written[17], processStack ? 0x20000E00u : 0x20000F00u);
        EXPECT_EQ(written[18], processStack ? 0x20000F00u : 0x20000D00u);
        EXPECT_EQ(device->writes.back(), (std::vector<unsigned char>{0x21}));
        ASSERT_TRUE(plugin->writeWords(0xE000EDF0u, 1, &halt));
    }
}

TEST_F(OsjtagPlugin, FloatingPointRegistersNeedCoprocessorAccess)
{
    ASSERT_TRUE(connect());
    std::uint32_t value = 0;
    EXPECT_FALSE(plugin->readCPRegister(10, 1, 0, 0, 0, &value)); // CPACR grants nothing
    EXPECT_FALSE(plugin->readCPRegister(11, 1, 0, 0, 0, &value));
    const std::uint32_t full = 0x00F00000u;
    ASSERT_TRUE(plugin->writeWords(0xE000ED88u, 1, &full));
    struct Case {
        unsigned crn, opc1, opc2, reg;
    };
    for (const Case &c : {Case{1, 7, 0, 33}, Case{0, 0, 0, 64}, Case{0, 0, 4, 65}, Case{5, 0, 4, 75}}) {
        const std::size_t from = device->writes.size();
        ASSERT_TRUE(plugin->readCPRegister(10, c.crn, 0, c.opc1, c.opc2, &value));
        EXPECT_EQ(le32At(device->writes.back(), 2), c.reg) << c.crn << "/" << c.opc1 << "/" << c.opc2;
        EXPECT_EQ(device->writes.size() - from, 2u); // the CPACR read, then the register
    }
    EXPECT_FALSE(plugin->readCPRegister(10, 1, 0, 3, 0, &value));
}

TEST_F(OsjtagPlugin, ProgramRunsToMainAndToItsEnd)
{
    const CortexMProgram program = buildCortexMProgram();
    ASSERT_FALSE(program.image.isEmpty());
    system.load(program.image);
    ASSERT_TRUE(connect());
    runProgramToMainAndDone(plugin.get(), program, system);
}

} // namespace
