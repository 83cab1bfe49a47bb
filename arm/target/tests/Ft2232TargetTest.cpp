// The FT2232 adapter targets over the emulated libusb, with the MPSSE engine in front of the
// emulated SWJ-DP and Cortex-M3 system: the adapters' properties and their listing, the
// reset-line rewiring from the open-drain choices, the parameter record, the messages for a
// missing device, and a connect over SWD and JTAG that finds the device by its second product
// id, identifies "Cortex-M3 r2p0", stops at an FPB breakpoint, steps and closes the driver.
#include "ARMTargetTestSupport.h"

#include "arm/isa/sim/ARMSimulatorRAM.h"
#include "arm/target/BrevaneARMv7MDebugInterface.h"
#include "arm/target/FT2232AdapterTargets.h"
#include "foundation/HException.h"
#include "tests/emulated/AdiDap.h"
#include "tests/emulated/MpsseEngine.h"
#include "tests/emulated/fakeusb/FakeUsb.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QString messageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const HException &e) {
        return e.message();
    }
    return QString();
}

QStringList saveNames(const PropertyValueList &list)
{
    QStringList names;
    for (PropertyValue *v : list)
        names << v->propertyClass()->saveName();
    return names;
}

int hex(FTD2xxARMTargetInterface &t, const char *name) { return t.property(name)->toInt(); }

// An FT2232H-class chip (two channels, 512-byte packets) with the emulated Cortex-M3 behind
// channel A.
struct Ft2232Board {
    ARMSimulatorRAM ram;
    CortexMSystem system{&ram};
    SwjDpTarget swj{&system};
    MpsseEngine chip{&swj, 512};
    FakeUsbDevice *device = nullptr;

    Ft2232Board(unsigned short vendorId, unsigned short productId, const char *serial)
    {
        ram.write(0x0, 0x20001000, 4);
        ram.write(0x4, 0x101, 4);
        const u16 loop[] = {0x2000, 0x3001, 0x3001, 0xE7FC}; // movs r0,#0; adds; adds; b .-4
        ram.load(0x100, loop, sizeof loop);
        system.resetAndRun();
        FakeUsbDevice d;
        d.vendorId = vendorId;
        d.productId = productId;
        d.bcdDevice = 0x0700;
        d.serial = serial;
        d.interfaces = {{{0x81, 512}, {0x02, 512}}, {{0x83, 512}, {0x04, 512}}};
        d.function = &chip;
        device = &FakeUsb::attach(d);
    }
};

struct Ft2232Rig {
    ARMProject project;
    RecordingHost host;
    std::unique_ptr<FTD2xxARMTargetInterface> target;

    explicit Ft2232Rig(const char *classname, const char *port = "SWD")
    {
        FakeUsb::clear();
        project.set("arm_architecture", QStringLiteral("v7M"));
        project.set("arm_core_type", QStringLiteral("Cortex-M3"));
        project.set("arm_target_debug_interface_type", QStringLiteral("ADIv5"));
        project.set("arm_target_interface_type", QLatin1String(port));
        target.reset(createFT2232Target(classname, &host));
        EXPECT_NE(target, nullptr) << classname;
        if (target)
            target->syncSettingsWithProject(project.project(), "Debug");
    }
    ~Ft2232Rig()
    {
        if (target && target->isConnected())
            target->disconnect();
        target.reset();
        EXPECT_EQ(FakeUsb::openHandles(), 0);
        FakeUsb::clear();
    }
};

} // namespace

TEST(Ft2232Target, AdaptersAndTheirProperties)
{
    struct Case {
        const char *classname, *name, *vid, *pids;
        unsigned outputValue, outputDirection, trst, srst, srstXor, connectedLed, runningLed, runningLedXor;
        QStringList optional; // listed after adaptiveClocking
    };
    const Case cases[] = {
        {"GenericFT2232TargetInterface", "Generic FT2232 Device", "0x0403", "0x6001;0x6010;0x6011;0x6014", 0x0C08,
         0x0F1B, 0x0400, 0x0200, 0, 0, 0, 0, {"channel"}},
        {"XverveSignalyzerHTargetInterface", "Xverve Signalyzer H", "0x0403", "0xBCA2", 0x0008, 0x1F0B, 0, 0, 0, 0,
         0, 0, {"channel", "srstOpenDrain", "trstOpenDrain"}},
        {"AmontecJTAGkeyTargetInterface", "Amontec JTAGkey", "0x0403", "0xCFF8", 0x0C08, 0x0F1B, 0, 0, 0, 0x1000,
         0x2000, 0, {"srstOpenDrain", "trstOpenDrain"}},
        {"OlimexARMUSBOCDTargetInterface", "Olimex ARM-USB-OCD", "0x15BA", "0x0003;0x002B", 0x0408, 0x0F1B, 0x0400,
         0x0200, 0x0200, 0, 0x0800, 0x0800, {"trstOpenDrain"}},
        {"OlimexARMUSBTinyTargetInterface", "Olimex ARM-USB-TINY", "0x15BA", "0x0004;0x002A", 0x0408, 0x0F1B,
         0x0400, 0x0200, 0x0200, 0, 0x0800, 0x0800, {"trstOpenDrain"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.classname);
        Ft2232Rig rig(c.classname);
        FTD2xxARMTargetInterface &t = *rig.target;
        EXPECT_EQ(t.targetName(), QLatin1String(c.name));
        EXPECT_EQ(t.property("usbVid")->propertyValue(), QLatin1String(c.vid));
        EXPECT_EQ(t.property("usbPid")->propertyValue(), QLatin1String(c.pids));
        EXPECT_EQ(hex(t, "outputValue"), int(c.outputValue));
        EXPECT_EQ(hex(t, "outputDirection"), int(c.outputDirection));
        EXPECT_EQ(hex(t, "outputValue2"), 0);
        EXPECT_EQ(hex(t, "trstMask"), int(c.trst));
        EXPECT_EQ(hex(t, "srstMask"), int(c.srst));
        EXPECT_EQ(hex(t, "srstXORMask"), int(c.srstXor));
        EXPECT_EQ(hex(t, "connectedLedMask"), int(c.connectedLed));
        EXPECT_EQ(hex(t, "runningLedMask"), int(c.runningLed));
        EXPECT_EQ(hex(t, "runningLedXORMask"), int(c.runningLedXor));
        EXPECT_TRUE(t.fastMemoryAccessesEnabled()) << "FT2232 adapters default to fast accesses";
        EXPECT_FALSE(t.canListAndSelectConnections());
        EXPECT_TRUE(t.hasTIF());
        EXPECT_EQ(t.optimumPokeBytesFragment(), 10240u);
        EXPECT_EQ(t.optimumDownloadBytesFragment(), 102400u);
        EXPECT_EQ(t.optimumVerifyBytesFragment(), 102400u);
        EXPECT_EQ(t.optimumEraseBytesFragment(), 10240u);
        EXPECT_EQ(t.getObjectPixmap(false), QStringLiteral("TargetUSB"));
        for (const char *absent : {"channel", "srstOpenDrain", "trstOpenDrain"})
            EXPECT_EQ(t.property(absent) != nullptr, c.optional.contains(QLatin1String(absent))) << absent;
        PropertyValueList list;
        t.getProperties(list);
        QStringList names = saveNames(list);
        const bool generic = std::strcmp(c.classname, "GenericFT2232TargetInterface") == 0;
        if (generic) {
            EXPECT_EQ(names.mid(0, 17),
                      (QStringList{"usbVid", "usbPid", "outputValue", "outputDirection", "outputValue2", "trstMask",
                                   "trstXORMask", "srstMask", "srstXORMask", "swdEnableMask", "swdEnableXORMask",
                                   "swdDirectionMask", "swdDirectionXORMask", "connectedLedMask",
                                   "connectedLedXORMask", "runningLedMask", "runningLedXORMask"}));
            names = names.mid(17);
        } else {
            EXPECT_FALSE(names.contains("usbVid"));
            EXPECT_FALSE(names.contains("outputValue"));
        }
        EXPECT_EQ(names.mid(0, 2 + int(c.optional.size())),
                  QStringList({"connectToSerialNumber", "adaptiveClocking"}) + c.optional);
        EXPECT_FALSE(names.contains("connectedSerialNumber")) << "not connected";
    }
}

TEST(Ft2232Target, ResetLinesFollowTheOpenDrainChoices)
{
    struct Case {
        const char *classname;
        const char *trstOpenDrain, *srstOpenDrain; // null: the default
        unsigned outputValue, trstMask, srstMask;
    };
    const Case cases[] = {
        {"AmontecJTAGkeyTargetInterface", nullptr, nullptr, 0x0908, 0x0100, 0x0800},
        {"AmontecJTAGkeyTargetInterface", "Yes", "No", 0x0608, 0x0400, 0x0200},
        {"XverveSignalyzerHTargetInterface", nullptr, nullptr, 0x1208, 0x0200, 0x1000},
        {"XverveSignalyzerHTargetInterface", "Yes", "No", 0x0C08, 0x0400, 0x0800},
        {"OlimexARMUSBOCDTargetInterface", "Yes", nullptr, 0x0408, 0x0400, 0x0200},
        {"OlimexARMUSBOCDTargetInterface", "No", nullptr, 0x0108, 0x0100, 0x0200},
        {"OlimexARMUSBTinyTargetInterface", nullptr, nullptr, 0x0108, 0x0100, 0x0200},
        {"GenericFT2232TargetInterface", nullptr, nullptr, 0x0C08, 0x0400, 0x0200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(c.classname), QLatin1String(c.trstOpenDrain),
                                                    QLatin1String(c.srstOpenDrain)).toStdString());
        Ft2232Rig rig(c.classname);
        FTD2xxARMTargetInterface &t = *rig.target;
        if (c.trstOpenDrain)
            t.property("trstOpenDrain")->setValue(QLatin1String(c.trstOpenDrain));
        if (c.srstOpenDrain)
            t.property("srstOpenDrain")->setValue(QLatin1String(c.srstOpenDrain));
        for (int round = 0; round < 2; ++round) { // the rewrite is idempotent
            t.preConnect();
            EXPECT_EQ(hex(t, "outputValue"), int(c.outputValue)) << round;
            EXPECT_EQ(hex(t, "trstMask"), int(c.trstMask));
            EXPECT_EQ(hex(t, "srstMask"), int(c.srstMask));
        }
    }
}

TEST(Ft2232Target, ParametersAndMissingDevices)
{
    // One project world at a time: each rig in its own scope.
    {
        Ft2232Rig rig("GenericFT2232TargetInterface");
        FTD2xxARMTargetInterface &t = *rig.target;
        for (const char *mode : {"No", "Auto", "Yes"}) {
            t.property("adaptiveClocking")->setValue(QLatin1String(mode));
            _armd_params_t p{};
            t.getArmdParams(&p);
            EXPECT_EQ((p.flags & 0x40) != 0, std::strcmp(mode, "Yes") == 0) << mode;
        }
        const QString missing =
            QStringLiteral("No USB devices with a VID of 0x0403 and a PID of 0x6001/0x6010/0x6011/0x6014 attached");
        EXPECT_EQ(messageOf([&] { t.connect(QString(), true); }), missing);
        EXPECT_FALSE(t.isConnected());
        // A device of another product id is not one of them.
        Ft2232Board other(0x0403, 0x6015, "X-1");
        EXPECT_EQ(messageOf([&] { t.connect(QString(), true); }), missing);
    }
    {
        Ft2232Rig amontec("AmontecJTAGkeyTargetInterface");
        EXPECT_EQ(messageOf([&] { amontec.target->connect(QString(), true); }),
                  QStringLiteral("No Amontec JTAGkey devices are attached"));
        EXPECT_EQ(hex(*amontec.target, "outputValue"), 0x0C08) << "nothing changed before a device was found";
    }
}

class Ft2232Connect : public testing::TestWithParam<const char *>
{
};

TEST_P(Ft2232Connect, GenericFt2232ReachesTheCortexM3)
{
    Ft2232Rig rig("GenericFT2232TargetInterface", GetParam());
    Ft2232Board board(0x0403, 0x6010, "FT-42"); // the second of the product ids
    FTD2xxARMTargetInterface &t = *rig.target;
    ASSERT_TRUE(t.connect(QString(), true)) << rig.host.lines.join('\n').toStdString();
    EXPECT_TRUE(t.driverIsOpen());
    EXPECT_EQ(t.property("connectedSerialNumber")->toString(), QStringLiteral("FT-42"));
    EXPECT_EQ(t.interfaceVersionProperty()->toString(), QStringLiteral("1.0"));
    PropertyValueList list;
    t.getProperties(list);
    EXPECT_TRUE(saveNames(list).contains("connectedSerialNumber"));
    auto *di = dynamic_cast<BrevaneARMv7MDebugInterface *>(t.getDebugInterface());
    ASSERT_NE(di, nullptr);
    EXPECT_STREQ(di->deviceName(), "Cortex-M3 r2p0");
    EXPECT_TRUE(board.chip.m_unknown.empty());
    EXPECT_EQ(board.swj.swdMode(), std::strcmp(GetParam(), "SWD") == 0);

    t.stop();
    ASSERT_TRUE(board.system.halted());
    std::unique_ptr<ARMRangedBreakpoint> bp(di->createBreakpoint(0x104, 1, 0, 0xFFFFFFFF, 0, 0x4));
    bp->set();
    di->go();
    bool stopped = false;
    for (int i = 0; i < 2000 && !stopped; ++i) {
        bool comm = false;
        t.poll(stopped, comm);
    }
    ASSERT_TRUE(stopped);
    EXPECT_EQ(t.registers2()->getPC(), 0x104u);
    bp->clear();
    bp.reset();
    di->step();
    EXPECT_EQ(t.registers2()->getPC(), 0x106u);
    EXPECT_EQ(board.system.registers().getPC(), 0x106u);
    // Memory through the adapter.
    const unsigned char bytes[] = {9, 8, 7, 6, 5};
    t.pokeBytes(0x20000101, sizeof bytes, bytes);
    EXPECT_EQ(board.ram.read(0x20000104, 1), 6u);
    t.disconnect();
    EXPECT_FALSE(t.driverIsOpen());
}

INSTANTIATE_TEST_SUITE_P(Ports, Ft2232Connect, testing::Values("SWD", "JTAG"),
                         [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

TEST(Ft2232Target, TheSerialNumberChoosesAmongDevicesOfTheFirstProductId)
{
    Ft2232Rig rig("GenericFT2232TargetInterface");
    Ft2232Board first(0x0403, 0x6010, "FT-A");
    Ft2232Board second(0x0403, 0x6010, "FT-B");
    FTD2xxARMTargetInterface &t = *rig.target;
    t.property("connectToSerialNumber")->setValue(QStringLiteral("FT-B"));
    ASSERT_TRUE(t.connect(QString(), true));
    EXPECT_EQ(t.property("connectedSerialNumber")->toString(), QStringLiteral("FT-B"));
    EXPECT_TRUE(first.chip.m_commands.empty()) << "the other adapter is left alone";
    t.disconnect();
    EXPECT_EQ(t.property("connectedSerialNumber")->toString(), QStringLiteral("FT-B")) << "kept, not listed";
}
