// What the three adapter plug-ins do alike, driven through their C exports: names and fixed
// answers, unsupported operations that answer without probe traffic, release without a
// connection, the ROM table answer, a missing probe, and the USB layer's exception reaching
// the host unchanged.
#include "plugins/adapters/tests/AdapterTestSupport.h"

#include "foundation/HException.h"
#include "tests/emulated/IcdiFirmware.h"
#include "tests/emulated/OsjtagFirmware.h"
#include "tests/emulated/StLinkFirmware.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include <cstring>

namespace {

struct PluginCase {
    const char *library, *implementation;
    unsigned vendorId, productId;
    bool canSpecifyType, canReset;
    std::uint32_t romTable;
    const char *notFoundError; // what getLastError says after connect finds no probe
};

const PluginCase plugins[] = {
    {"dravostlink", "st-link", 0x0483, 0x3748, true, true, 0xE00FF003u, "ST-LINK/V2 device not found\n"},
    {"dravoosjtag", "dravoosjtag", 0x15A2, 0x0058, false, false, 0xE00FF003u, "Dravoosjtag device not found\n"},
    {"dravoicdi", "Stellaris-ICDI", 0x1CBE, 0x00FD, false, false, 0xE00FF000u, "Stellaris ICDI device not found\n"},
};

void PrintTo(const PluginCase &c, std::ostream *os) { *os << c.library; }

// A device function that fails every transfer the way libusb reports an I/O error.
class BrokenPipe : public UsbFunction
{
public:
    int bulkOut(int, const unsigned char *, int) override { return -5; }
    int bulkIn(int, unsigned char *, int, int) override { return -5; }
};

class PluginContract : public ::testing::TestWithParam<PluginCase>
{
protected:
    void SetUp() override { FakeUsb::clear(); }
    void TearDown() override { FakeUsb::clear(); }
};

TEST_P(PluginContract, FixedAnswersAndUnsupportedOperationsTouchNoProbe)
{
    const PluginCase &c = GetParam();
    LoadedPlugin p(c.library);
    ASSERT_NE(p.get(), nullptr);
    EXPECT_STREQ(p->implementation(), c.implementation);
    EXPECT_TRUE(p->showUSBPixmap());
    EXPECT_FALSE(p->canListConnections());
    EXPECT_EQ(p->connectionHelpDescription(), nullptr);
    EXPECT_EQ(p->getConnection(0), nullptr);
    EXPECT_EQ(p->canSpecifyTargetInterfaceType(), c.canSpecifyType);
    EXPECT_EQ(p->canResetTarget(), c.canReset);
    EXPECT_NE(p->getLastError(), nullptr);
    EXPECT_FALSE(p->canSetMaximumJTAGFrequency());
    EXPECT_FALSE(p->setMaximumJTAGFrequency(1000000));
    EXPECT_FALSE(p->canJTAG());
    unsigned char in[4] = {}, out[4] = {};
    EXPECT_FALSE(p->scanJTAG(true, 0, 0, 4, in, out));
    EXPECT_FALSE(p->canTrace());
    EXPECT_FALSE(p->startTraceCapture());
    EXPECT_FALSE(p->stopTraceCapture());
    unsigned char *data = nullptr;
    unsigned length = 7;
    EXPECT_FALSE(p->getTraceData(&data, &length));
    EXPECT_FALSE(p->releaseTraceData(nullptr));
    std::uint32_t base = 0;
    unsigned status = 0;
    EXPECT_TRUE(p->readDebugRegister(0xF8, 1, &base, 0, &status));
    EXPECT_EQ(base, c.romTable);
    EXPECT_FALSE(p->readDebugRegister(0x10, 1, &base, 0, &status));
    // None of this enumerated or opened anything.
    EXPECT_EQ(FakeUsb::enumerations(), 0);
    // disconnect without a link does nothing.
    p->disconnect();
    EXPECT_EQ(FakeUsb::openHandles(), 0);
}

TEST_P(PluginContract, NoProbeAttachedFailsTheConnection)
{
    const PluginCase &c = GetParam();
    LoadedPlugin p(c.library);
    // An adapter of another kind does not count.
    FakeUsbDevice other;
    other.vendorId = 0x1234;
    other.productId = 0x5678;
    FakeUsb::attach(other);
    EXPECT_FALSE(p->connect(nullptr, ARMGenericDebugInterface::SWD));
    EXPECT_STREQ(p->getLastError(), c.notFoundError);
    EXPECT_EQ(FakeUsb::openHandles(), 0);
}

TEST_P(PluginContract, UsbErrorsReachTheHostAsTheLinksException)
{
    const PluginCase &c = GetParam();
    BrokenPipe broken;
    attachAdapter(c.vendorId, c.productId, &broken);
    LoadedPlugin p(c.library);
    try {
        p->connect("", ARMGenericDebugInterface::JTAG);
        ADD_FAILURE() << "no exception";
    } catch (const HException &e) {
        EXPECT_STREQ(e.what(), "write operation failed");
    }
    p->disconnect();
    EXPECT_EQ(FakeUsb::openHandles(), 0);
}

INSTANTIATE_TEST_SUITE_P(Plugins, PluginContract, ::testing::ValuesIn(plugins),
                         [](const ::testing::TestParamInfo<PluginCase> &info) {
                             return std::string(info.param.library);
                         });

// Each plug-in carries its own USB layer and leaves libusb to the process that loads it.
TEST(PluginLibraries, ExportTwoFunctionsAndNeedNoLibusb)
{
    for (const PluginCase &c : plugins) {
        SCOPED_TRACE(c.library);
        QProcess readelf;
        const QString path = QString(DRAVO_PLUGIN_DIR "/lib") + c.library + ".so";
        readelf.start("readelf", {"--dyn-syms", "-d", "-W", path});
        ASSERT_TRUE(readelf.waitForFinished(30000));
        const QString out = QString::fromUtf8(readelf.readAllStandardOutput());
        ASSERT_FALSE(out.isEmpty());
        EXPECT_FALSE(out.contains("libusb")) << "links libusb itself";
        EXPECT_TRUE(out.contains(QRegularExpression("FUNC +GLOBAL +DEFAULT +\\d+ AllocateARMGenericDebugInterface")));
        EXPECT_TRUE(out.contains(QRegularExpression("FUNC +GLOBAL +DEFAULT +\\d+ ReleaseARMGenericDebugInterface")));
        EXPECT_TRUE(out.contains(QRegularExpression("UND usb_bulk_read"))) << "libusb is not taken from the host";
        // The copies of the USB layer stay inside the library.
        EXPECT_FALSE(out.contains(QRegularExpression("DEFAULT +\\d+ _ZN13USBDeviceList")));
    }
}

} // namespace
