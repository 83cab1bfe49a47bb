// The Stellaris ICDI plug-in against an emulated ICDI adapter (a remote-protocol server on the
// emulated libusb) with the emulated Cortex-M3 behind it: the debug interface and its pipes,
// packet framing, escapes and checksums, packet sizes, error replies and replies that never
// end, and a program run to main and to its end.
#include "plugins/adapters/tests/AdapterTestSupport.h"

#include "plugins/adapters/icdi/RspPackets.h"
#include "tests/emulated/IcdiFirmware.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Only the third entry, interface 2, has the pipes 0x83 and 0x03. The others differ in their
// endpoints, so traffic on a wrong interface shows up in firmware.endpoints.
const std::vector<std::vector<FakeUsbEndpoint>> compositeInterfaces = {
    {{0x81, 64}, {0x01, 64}}, {{0x82, 16}}, {{0x83, 64}, {0x03, 64}}};

// The members are declared in the order they depend on each other: backend and firmware point at
// the target, and the plug-in talks to the firmware. Destruction runs backwards, so the plug-in is
// unloaded while the emulation behind it still exists.
class IcdiPlugin : public ::testing::Test
{
protected:
    // The emulated USB state is shared by all tests of the process, so it is emptied before this
    // test's adapter is attached.
    void SetUp() override
    {
        FakeUsb::clear();
        device = &attachAdapter(0x1CBE, 0x00FD, &firmware, compositeInterfaces);
    }
    // LoadedPlugin does not disconnect on destruction, so it is done here, before the emulated bus
    // is cleared. It also runs after tests that have disconnected already or never connected, and
    // has to be harmless then.
    void TearDown() override
    {
        plugin->disconnect();
        FakeUsb::clear();
    }
    bool connect() { return plugin->connect(nullptr, ARMGenericDebugInterface::SWD); }
    // The payloads received since index from, by their first letter.
    std::vector<std::string> payloadsFrom(std::size_t from, char kind) const
    {
        std::vector<std::string> r;
        for (std::size_t i = from; i < firmware.payloads.size(); ++i)
            if (!firmware.payloads[i].empty() && firmware.payloads[i][0] == kind)
                r.push_back(firmware.payloads[i]);
        return r;
    }

    EmulatedTarget system;
    CortexMRspBackend backend{&system.target};
    IcdiFirmware firmware{&backend, &system.target};
    FakeUsbDevice *device = nullptr;
    LoadedPlugin plugin{"dravoicdi"};
};

TEST(IcdiFraming, ChecksumsEscapesAndDigits)
{
    // The characters add up to 1079, and 1079 modulo 256 is 55, or 0x37.
    EXPECT_EQ(RspPackets::framePacket("qSupported"), "$qSupported#37");
    EXPECT_EQ(RspPackets::framePacket("m20000000,4"), IcdiFirmware::frame("m20000000,4"));
    const unsigned char data[] = {0x7D, 0x23, 0x24, 0x2A, 0x00, 0xFF};
    const std::string escaped = RspPackets::escapeBinary(data, 6);
    // The length is given because the string contains a zero byte. 0x7D, 0x23 and 0x24 take two
    // bytes each (0x23 becomes 0x7D 0x03), while 0x2A, 0x00 and 0xFF go as they are: nine bytes in
    // all.
    EXPECT_EQ(escaped, std::string("}]}\x03}\x04*\x00\xff", 9));
    // 0x7D goes as 0x7D 0x5D, and both count in the checksum.
    const std::string framed = RspPackets::framePacket("X0,1:" + RspPackets::escapeBinary(data, 1));
    // Summed by hand, apart from both framing functions: 287 for "X0,1:" plus 125 and 93 is 505,
    // so the digits are "f9".
    unsigned sum = 0;
    for (char c : std::string("X0,1:"))
        sum += (unsigned char)c;
    sum += 0x7D + 0x5D;
    char tail[4];
    std::snprintf(tail, sizeof tail, "%02x", sum & 0xFF);
    EXPECT_EQ(framed.substr(framed.size() - 2), tail);
    struct Digit {
        char c;
        int value;
    };
    // Characters that are no hex digits give 0, the same as '0', so a caller cannot tell bad input
    // from the result.
    for (const Digit &d : {Digit{'0', 0}, Digit{'9', 9}, Digit{'A', 10}, Digit{'F', 15}, Digit{'a', 10},
                           Digit{'f', 15}, Digit{'g', 0}, Digit{'z', 0}})
        EXPECT_EQ(RspPackets::getIntFromChar(d.c), d.value) << d.c;
    EXPECT_EQ(RspPackets::getIntFromCharPair("7d"), 0x7D);
}

TEST_F(IcdiPlugin, ConnectClaimsInterfaceTwoAndReadsThePacketSize)
{
    ASSERT_TRUE(connect()) << plugin->getLastError();
    EXPECT_STREQ(plugin->getLastError(), "no error");
    EXPECT_EQ(device->claimed, (std::vector<int>{2}));
    EXPECT_EQ(device->configuration, -1) << "no configuration is selected";
    ASSERT_FALSE(device->writes.empty());
    EXPECT_EQ(std::string(device->writes[0].begin(), device->writes[0].end()), "$qSupported#37");
    // 0x400: reads of 509 bytes, writes of 500.
    std::vector<unsigned char> data(1100, 0x11);
    // A read reply needs two digits a byte and six bytes of framing: (1024 - 6) / 2 = 509. So 1100
    // bytes go as 509, 509 and 82 (0x52), each address moved on by 0x1fd.
    std::size_t from = firmware.payloads.size();
    ASSERT_TRUE(plugin->readBytes(0x20000000u, 1100, data.data(), false));
    EXPECT_EQ(payloadsFrom(from, 'm'), (std::vector<std::string>{"m20000000,1fd", "m200001fd,1fd", "m200003fa,52"}));
    from = firmware.payloads.size();
    ASSERT_TRUE(plugin->writeBytes(0x20000000u, 1100, data.data(), false));
    // 1100 bytes go as 500, 500 and 100 (0x64). Even if all 500 were escaped, 1000 bytes would
    // leave 24 for the header and checksum. Only the header is compared, up to the ':' before the
    // binary data.
    const auto writes = payloadsFrom(from, 'X');
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].substr(0, writes[0].find(':')), "X20000000,1f4");
    EXPECT_EQ(writes[1].substr(0, writes[1].find(':')), "X200001f4,1f4");
    EXPECT_EQ(writes[2].substr(0, writes[2].find(':')), "X200003e8,64");
    EXPECT_EQ(firmware.endpoints, (std::set<int>{0x83, 0x03}));
    EXPECT_EQ(firmware.badChecksums, 0u);
    // Each memory read reply is acknowledged.
    EXPECT_EQ(firmware.acknowledgements, 3u);
}

TEST_F(IcdiPlugin, WithoutInterfaceTwoTheDefaultPipesServe)
{
    // The composite adapter from SetUp is replaced, so device must be set again. The new one has a
    // single interface with endpoints 0x85 and 0x06, yet the traffic is expected on 0x81 and 0x02:
    // the fallback pipes are fixed, not taken from the descriptor.
    FakeUsb::clear();
    device = &attachAdapter(0x1CBE, 0x00FD, &firmware, {{{0x85, 64}, {0x06, 64}}});
    ASSERT_TRUE(connect());
    EXPECT_TRUE(device->claimed.empty());
    EXPECT_EQ(firmware.endpoints, (std::set<int>{0x81, 0x02}));
}

TEST_F(IcdiPlugin, PacketSizeReplies)
{
    struct Case {
        const char *reply;
        bool ok;
        const char *error;
    };
    // The name has to open the reply, so the third case fails although it holds a valid size. 0x1A
    // (26) is the smallest size accepted and 0x19 the first refused; nine hex digits do not fit in
    // 32 bits.
    const Case cases[] = {
        {"PacketSize=400;qXfer:memory-map:read+", true, "no error"},
        {"PacketSize=1A", true, "no error"},
        {"qXfer:memory-map:read+;PacketSize=400", false, "no packet size in the probe's reply"},
        {"", false, "no packet size in the probe's reply"},
        {"PacketSize=;", false, "bad packet size"},
        {"PacketSize=19", false, "bad packet size"},
        {"PacketSize=fffffffff", false, "bad packet size"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        // Each case needs a fresh connect, since the size is asked for while connecting. The
        // successful cases also show that the last error is set back to "no error".
        plugin->disconnect();
        backend.packetSizeReply = c.reply;
        EXPECT_EQ(connect(), c.ok);
        EXPECT_STREQ(plugin->getLastError(), c.error);
    }
}

TEST_F(IcdiPlugin, MemoryRoundTripsEveryByteValue)
{
    ASSERT_TRUE(connect());
    std::vector<unsigned char> data(256 * 3), back(data.size(), 0);
    // 7 is odd, so i * 7 runs through all 256 byte values in every 256 steps. The 768 bytes also
    // exceed one packet in both directions.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = (unsigned char)(i * 7);
    ASSERT_TRUE(plugin->writeBytes(0x20000003u, unsigned(data.size()), data.data(), false));
    // The memory is checked directly first: an escaping mistake made alike in writing and reading
    // would cancel out in a round trip.
    for (std::size_t i = 0; i < data.size(); ++i)
        ASSERT_EQ(system.ram.read(0x20000003u + std::uint32_t(i), 1), data[i]) << i;
    ASSERT_TRUE(plugin->readBytes(0x20000003u, unsigned(data.size()), back.data(), true));
    EXPECT_EQ(back, data);
    EXPECT_EQ(firmware.badChecksums, 0u);
    // Words made of bytes that need escapes, and a zero. The read-back array starts as ones, so
    // the zero has to come from the target.
    const std::uint32_t words[3] = {0x7D7D7D7Du, 0x23242526u, 0};
    std::uint32_t wordsBack[3] = {1, 1, 1};
    ASSERT_TRUE(plugin->writeWords(0x20000800u, 3, words));
    ASSERT_TRUE(plugin->readWords(0x20000800u, 3, wordsBack));
    EXPECT_EQ(std::vector<std::uint32_t>(wordsBack, wordsBack + 3), std::vector<std::uint32_t>(words, words + 3));
}

TEST_F(IcdiPlugin, AnErrorReplyFailsTheReadAndLeavesTheBuffer)
{
    ASSERT_TRUE(connect());
    // The 0xCC filling shows that a failed read has stored nothing in the caller's buffer.
    std::vector<unsigned char> buffer(16, 0xCC);
    firmware.errorReplies.insert('m');
    EXPECT_FALSE(plugin->readBytes(0x20000000u, 16, buffer.data(), false));
    EXPECT_STREQ(plugin->getLastError(), "memory read error E01");
    EXPECT_EQ(buffer, std::vector<unsigned char>(16, 0xCC));
    firmware.errorReplies = {'X'};
    EXPECT_FALSE(plugin->writeBytes(0x20000000u, 16, buffer.data(), false));
    EXPECT_STREQ(plugin->getLastError(), "probe error E01");
    // A bus error on the target is the probe's error reply too.
    firmware.errorReplies.clear();
    EXPECT_FALSE(plugin->readBytes(0x40000000u, 4, buffer.data(), false));
    EXPECT_STREQ(plugin->getLastError(), "memory read error E01");
}

TEST_F(IcdiPlugin, RepliesStayInStepWithTheirPackets)
{
    ASSERT_TRUE(connect());
    // An error reply is longer than the reads that wait for "+$OK#": its checksum is still
    // taken, so the next reply starts clean.
    unsigned char byte = 0x11;
    firmware.errorReplies = {'X'};
    EXPECT_FALSE(plugin->writeBytes(0x20000000u, 1, &byte, true));
    // A byte left in the pipe would be taken for the start of the next reply, and each later
    // answer would then belong to the wrong packet.
    EXPECT_EQ(firmware.pending(), 0u);
    firmware.errorReplies.clear();
    // Data in upper-case digits that begins with 'E' is data, not an error reply.
    firmware.rawReplyOnce = "+" + IcdiFirmware::frame("E5");
    // "E5" is exactly the two digits due for one byte, where an error reply such as "E01" has
    // three characters.
    ASSERT_TRUE(plugin->readBytes(0x20000000u, 1, &byte, true)) << plugin->getLastError();
    EXPECT_EQ(byte, 0xE5);
    EXPECT_EQ(firmware.pending(), 0u);
}

TEST_F(IcdiPlugin, RepliesThatNeverEndAreMissing)
{
    ASSERT_TRUE(connect());
    // Replies come without their '#', and an idle pipe answers at once with zero bytes, so the
    // number of reads alone ends the wait. readSizes is cleared so that it counts this one
    // request.
    firmware.repliesWithoutHash = true;
    firmware.zeroLengthWhenIdle = true;
    firmware.readSizes.clear();
    std::uint32_t value = 0;
    EXPECT_FALSE(plugin->readCPRegister(10, 0, 0, 0, 0, &value));
    EXPECT_STREQ(plugin->getLastError(), "no reply");
    // Eleven reads wait for the '#', one more drains the pipe.
    EXPECT_EQ(firmware.readSizes.size(), 12u);
    std::uint32_t regs[20] = {};
    EXPECT_FALSE(plugin->enterDebugState(regs));
    EXPECT_STREQ(plugin->getLastError(), "no reply");
}

// A peer that streams without end cannot write past the packet buffer: no read asks for more
// than the room that is left in it.
TEST_F(IcdiPlugin, AnOverlongReplyNeverPassesThePacketBuffer)
{
    // 0x40 is 64 bytes, so a read can carry (64 - 6) / 2 = 29 bytes: the 29 asked for below make a
    // single packet.
    backend.packetSizeReply = "PacketSize=40";
    ASSERT_TRUE(connect());
    for (char kind : {'m', 'p', 'P'}) {
        SCOPED_TRACE(kind);
        // What the previous round left unread would otherwise precede this round's reply.
        firmware.drop();
        // All are valid hex digits and no '#' follows, so only the length can make the plug-in
        // stop.
        firmware.rawReplyOnce = "+$" + std::string(4000, 'a');
        firmware.readSizes.clear();
        std::uint32_t value = 0;
        bool ok = true;
        if (kind == 'm') {
            unsigned char bytes[29];
            ok = plugin->readBytes(0x20000000u, 29, bytes, false);
        } else if (kind == 'p') {
            std::uint32_t regs[20];
            ok = plugin->enterDebugState(regs);
        } else {
            ok = plugin->writeCPRegister(10, 0, 0, 0, 0, value); // CPACR read first: an m packet
        }
        EXPECT_FALSE(ok);
        EXPECT_STREQ(plugin->getLastError(), "reply longer than the packet size");
        // The sizes asked for are added up, not the bytes received: together they must stay within
        // the 64 bytes of the packet.
        const int asked = std::accumulate(firmware.readSizes.begin(), firmware.readSizes.end(), 0);
        EXPECT_LE(asked, 0x40);
    }
}

TEST_F(IcdiPlugin, RegisterRepliesAreChecked)
{
    ASSERT_TRUE(connect());
    // The debug key with C_HALT and C_DEBUGEN, written to DHCSR: core registers can be read only
    // while the core is halted.
    const std::uint32_t halt = 0xA05F0003u;
    ASSERT_TRUE(plugin->writeWords(0xE000EDF0u, 1, &halt));
    struct Case {
        const char *reply, *error;
    };
    // In order: an error reply, eight characters that are not all hex digits, four digits where a
    // register takes eight, and a reply without '$'.
    const Case cases[] = {
        {"+$E05#aa", "register read error E05"},
        {"+$1234zz78#00", "bad register reply"},
        {"+$1234#00", "short register reply"},
        {"+#00", "no reply"},
    };
    std::uint32_t regs[20] = {};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        firmware.drop();
        firmware.rawReplyOnce = c.reply;
        const std::size_t from = firmware.payloads.size();
        EXPECT_FALSE(plugin->enterDebugState(regs));
        EXPECT_STREQ(plugin->getLastError(), c.error);
        EXPECT_EQ(payloadsFrom(from, 'p').size(), 1u) << "the block read stops at the first failure";
    }
    // A value in upper-case digits that begins with 'E' is a value.
    firmware.drop();
    // Registers travel low byte first, so the digits "E1000000" are the value 0xE1. Only the first
    // register gets this reply; the rest come from the emulated core.
    firmware.rawReplyOnce = "+" + IcdiFirmware::frame("E1000000");
    ASSERT_TRUE(plugin->enterDebugState(regs)) << plugin->getLastError();
    EXPECT_EQ(regs[0], 0xE1u);
    firmware.drop();
    // The register numbers: 0-18 for the block's first nineteen entries, 20 for the last.
    std::size_t from = firmware.payloads.size();
    ASSERT_TRUE(plugin->enterDebugState(regs));
    std::vector<std::string> expected;
    // The numbers are sent in hexadecimal: 10 is "pa" and 18 is "p12". 19 is left out and 20 is
    // "p14".
    for (unsigned n = 0; n <= 18; ++n) {
        char b[8];
        std::snprintf(b, sizeof b, "p%x", n);
        expected.push_back(b);
    }
    expected.push_back("p14");
    EXPECT_EQ(payloadsFrom(from, 'p'), expected);
    regs[1] = 0x12345678u;
    from = firmware.payloads.size();
    ASSERT_TRUE(plugin->exitDebugState(regs, true));
    const auto writes = payloadsFrom(from, 'P');
    ASSERT_EQ(writes.size(), 20u);
    EXPECT_EQ(writes[1], "P1=78563412");
    EXPECT_EQ(writes[19].substr(0, 4), "P14=");
    // Then DHCSR, with C_STEP.
    const auto resume = payloadsFrom(from, 'X');
    ASSERT_EQ(resume.size(), 1u);
    // The length is given because of the zero byte: 12 characters of header and 4 of data. The
    // bytes are 0xA05F0005 low byte first, with C_DEBUGEN and C_STEP set and C_HALT clear.
    EXPECT_EQ(resume[0], std::string("Xe000edf0,4:\x05\x00\x5f\xa0", 16));
}

TEST_F(IcdiPlugin, ProgramRunsToMainAndToItsEnd)
{
    const CortexMProgram program = buildCortexMProgram();
    ASSERT_FALSE(program.image.isEmpty());
    // The image is in place and the core reset before connecting, because the adapter's traffic is
    // what clocks the core.
    system.load(program.image);
    ASSERT_TRUE(connect());
    runProgramToMainAndDone(plugin.get(), program, system);
}

TEST_F(IcdiPlugin, DisconnectReleasesTheInterfaceAndTheLink)
{
    ASSERT_TRUE(connect());
    plugin->disconnect();
    EXPECT_EQ(device->released, (std::vector<int>{2}));
    EXPECT_EQ(FakeUsb::openHandles(), 0);
    // After the disconnect a read has to fail with an error instead of using the closed handle.
    unsigned char b[4];
    EXPECT_FALSE(plugin->readBytes(0, 4, b, false));
    EXPECT_STREQ(plugin->getLastError(), "not connected");
}

} // namespace
