// The USB DravoConnect target over the emulated libusb, with the emulated firmwares of the four
// adapter generations in front of an emulated ARM7TDMI at pin level: finding and listing the
// adapters by serial number, the model, information, serial and voltage properties, the
// first generation's firmware checks, adaptive clocking (No, Yes, Auto with RTCK probing), the
// common checks of the later generations, closing the adapter after a failed check, the
// parameter record, serial numbers, fragment sizes, external disconnection, and a connect that
// identifies and halts the core and reads its memory.
#include "ARMTargetTestSupport.h"

#include "arm/target/ARMDebugInterface.h"
#include "arm/target/ARMUSBDravoConnectTargetInterface.h"
#include "arm/target/BrevaneARMDIDebugInterface.h"
#include "foundation/HException.h"
#include "probe/drivers/armd_dravoconnect_drivers.h"
#include "UsbAdapterRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace {

using T = ARMUSBDravoConnectTargetInterface;
using usbrig::Adapter;
using usbrig::g_tckChain;

// Turns a failure into its text, and success into an empty string. Exceptions of other types pass
// through and fail the test.
QString messageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const HException &e) {
        return e.message();
    }
    return QString();
}

// The target with a project of the core and debug interface type, and the adapters on the bus.
struct UsbRig {
    ARMProject project;
    RecordingHost host;
    // Held by pointer because the parts of an Adapter point at each other and must not move when
    // the vector grows. It also keeps the references that attach returns valid.
    std::vector<std::unique_ptr<Adapter>> adapters;
    std::unique_ptr<T> target;

    explicit UsbRig(const char *debugInterfaceType = "ARM7TDI", const char *core = "ARM7TDMI")
    {
        // The emulated bus is shared by the whole test program, so devices left by an earlier test
        // are removed before this one attaches its own.
        FakeUsb::clear();
        project.set("arm_architecture", QStringLiteral("v4T"));
        project.set("arm_core_type", QLatin1String(core));
        project.set("arm_target_debug_interface_type", QLatin1String(debugInterfaceType));
        target = std::make_unique<T>(&host);
        // Brings the project's core and interface type into the target. A test that changes the
        // project afterwards has to call sync again before it opens an adapter.
        sync();
    }
    ~UsbRig()
    {
        // The order matters: the target disconnects and goes while its adapters still exist, then
        // the shared chain pointer is cleared, then the handles are counted. Every test with a rig
        // thereby also checks that no USB handle is left open.
        if (target->isConnected())
            target->disconnect();
        target.reset();
        g_tckChain = nullptr;
        EXPECT_EQ(FakeUsb::openHandles(), 0);
        FakeUsb::clear();
    }
    void sync() { target->syncSettingsWithProject(project.project(), "Debug"); }
    Adapter &attach(unsigned productId, const char *serial, unsigned short vendorId = T::adapterVendorId)
    {
        adapters.push_back(std::make_unique<Adapter>(productId, serial, vendorId));
        // There is one chain pointer for all adapters, and it follows the one attached last. A
        // test that depends on RTCK should therefore attach the adapter in question last.
        g_tckChain = &adapters.back()->chain;
        return *adapters.back();
    }
    // createDebugInterface alone, the interface deleted again; the failure's message or empty.
    QString open(const QString &connection = QString())
    {
        // The interface is deleted when the lambda ends, but the adapter stays open after a
        // success. Callers then check its properties and close it with disconnectDebugInterface.
        return messageOf([&] {
            std::unique_ptr<ARMDebugInterface> di(
                target->createDebugInterface(connection, target->debugInterfaceType(), target->coreType()));
            EXPECT_NE(di, nullptr);
        });
    }
    QString shown(PropertyValue *value) const { return value->propertyValue(); }
};

} // namespace

TEST(UsbDravoConnectTarget, PropertiesAndTheirListing)
{
    UsbRig rig;
    T &t = *rig.target;
    EXPECT_EQ(t.targetName(), QStringLiteral("USB DravoConnect for ARM"));
    EXPECT_TRUE(t.canListAndSelectConnections());
    EXPECT_STREQ(t.connectionHelpDescription(), "The USB serial number of the DravoConnect to use.");
    EXPECT_TRUE(t.canBeExternallyDisconnected());
    EXPECT_TRUE(t.hasTIF());
    EXPECT_EQ(t.getObjectPixmap(false), QStringLiteral("TargetUSB"));
    struct Row {
        PropertyValue *value;
        const char *name, *group, *shortText, *help, *shown;
        bool readOnly;
    };
    // The shown values are those of a target that has never been connected: the read-only
    // properties are empty, except the voltage, which says so in words, and adaptive clocking
    // starts at Auto.
    const Row rows[] = {
        {t.connectedSerialNumberProperty(), "connectedSerialNumber", "Interface", "Serial Number",
         "The serial number of the currently connected DravoConnect.", "", true},
        {t.interfaceInformationProperty(), "interfaceInformation", "Interface", "Information",
         "Interface connection information.", "", true},
        {t.modelInformationProperty(), "modelInformation", "Interface", "Model", "DravoConnect Model.", "", true},
        {t.adaptiveClockingProperty(), "adaptiveClocking", "JTAG", "Adaptive Clocking",
         "Specifies whether JTAG adaptive clocking should be used.", "Auto", false},
        {t.targetVoltageProperty(), "target_voltage", "Interface", "Target Voltage",
         "The target's JTAG referece voltage.", "Not Available", true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const PropertyClass *c = r.value->propertyClass();
        EXPECT_EQ(c->saveName(), QLatin1String(r.name));
        EXPECT_EQ(c->group(), QLatin1String(r.group));
        EXPECT_EQ(c->shortDescription(), QLatin1String(r.shortText));
        EXPECT_EQ(c->longDescription(), QLatin1String(r.help));
        EXPECT_EQ(c->readOnly(), r.readOnly);
        EXPECT_TRUE(c->page().isEmpty());
        EXPECT_EQ(r.value->propertyValue(), QLatin1String(r.shown));
    }
    EXPECT_EQ(t.adaptiveClockingProperty()->propertyClass()->enumerates(),
              (QStringList{"No", "Yes", "Auto"}));

    // Unconnected: only adaptive clocking ahead of the base's list.
    PropertyValueList list;
    t.getProperties(list);
    // Fatal, because first() below must not be called on an empty list.
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.first(), t.adaptiveClockingProperty());
    EXPECT_FALSE(list.contains(t.connectedSerialNumberProperty()));
    EXPECT_FALSE(list.contains(t.targetVoltageProperty()));
    EXPECT_EQ(list.at(1), t.jtagDividerProperty());

    // Connected: the four read-only ones first, in their order.
    rig.attach(T::Pro, "P-1");
    // An empty connection name accepts whichever adapter is found.
    ASSERT_TRUE(t.connect(QString(), true));
    EXPECT_EQ(t.getObjectPixmap(false), QStringLiteral("TargetUSBSelected"));
    PropertyValueList connected;
    t.getProperties(connected);
    // Fatal for the same reason: the checks below index up to 4.
    ASSERT_GE(connected.size(), 5);
    EXPECT_EQ(connected.at(0), t.connectedSerialNumberProperty());
    EXPECT_EQ(connected.at(1), t.interfaceInformationProperty());
    EXPECT_EQ(connected.at(2), t.modelInformationProperty());
    EXPECT_EQ(connected.at(3), t.targetVoltageProperty());
    EXPECT_EQ(connected.at(4), t.adaptiveClockingProperty());
}

TEST(UsbDravoConnectTarget, ListsTheAdaptersOfTheVendorByProduct)
{
    UsbRig rig;
    EXPECT_TRUE(rig.target->listConnections().isEmpty());
    rig.attach(T::Lite, "L-1");
    rig.attach(0x0005, "other-product");
    rig.attach(T::Ancient, "A-1");
    rig.attach(T::Pro, "P-1", 0x0403); // another vendor's device
    rig.attach(T::Classic, "C-1");
    rig.attach(T::Pro, "P-2");
    // The list keeps the bus order. Both the vendor and the product have to match: 0x0005 fails by
    // its product, and the first Pro by its vendor, although its product number is right.
    EXPECT_EQ(rig.target->listConnections(), (QStringList{"L-1", "A-1", "C-1", "P-2"}));
}

TEST(UsbDravoConnectTarget, FindingTheAdapter)
{
    {
        // Each block has a rig of its own, whose destructor empties the bus for the next.
        UsbRig rig;
        EXPECT_EQ(rig.open(), QStringLiteral("No USB DravoConnects are attached"));
        rig.attach(T::Pro, "P-1", 0x0403);
        EXPECT_EQ(rig.open(), QStringLiteral("No USB DravoConnects are attached")) << "another vendor's";
    }
    {
        UsbRig rig;
        rig.attach(T::Pro, "P-1");
        rig.attach(T::Lite, "L-1");
        // The wanted serial number appears in the message, which sets this case apart from an
        // empty bus.
        EXPECT_EQ(rig.open(QStringLiteral("1234")),
                  QStringLiteral("No USB DravoConnects are attached that have the serial number \"1234\""));
        EXPECT_EQ(rig.open(QStringLiteral("L-1")), QString());
        EXPECT_EQ(rig.target->modelInformationProperty()->toString(), QStringLiteral("DravoConnect Lite"));
        EXPECT_EQ(rig.target->connectedSerialNumberProperty()->toString(), QStringLiteral("L-1"));
        rig.target->disconnectDebugInterface();
    }
    {
        // Only products of the vendor that are not adapters: nothing opens.
        UsbRig rig;
        rig.attach(0x0005, "X-1");
        // The device counts as attached because its vendor matches, so the message differs from
        // the one for an empty bus. No driver was tried, hence no reason follows the text.
        EXPECT_EQ(rig.open(), QStringLiteral("Cannot open target interface"));
    }
    {
        // The first adapter in bus order that opens; one whose open fails is passed over.
        UsbRig rig;
        // The adapter is reachable on the bus, but its firmware answers the open request wrongly.
        // This kind of failure lets the search go on to the next adapter.
        rig.attach(T::Pro, "P-1").remote.m_openAck = 0;
        rig.attach(T::Lite, "L-2");
        rig.attach(T::Pro, "P-3");
        EXPECT_EQ(rig.open(), QString());
        EXPECT_EQ(rig.target->connectedSerialNumberProperty()->toString(), QStringLiteral("L-2"));
        EXPECT_EQ(rig.target->interfaceInformationProperty()->toString(), QStringLiteral("emulated L-2"));
        // The search stops at the first success, so the third adapter must not have received a
        // single request.
        EXPECT_TRUE(rig.adapters[2]->remote.m_requests.empty()) << "never opened";
        rig.target->disconnectDebugInterface();
        // None opens: the reason of the first is told.
        rig.adapters[1]->remote.m_openAck = 0;
        rig.adapters[2]->remote.m_openAck = 0;
        // The same target searches again after its disconnect. This time every adapter refuses,
        // and the failure is raised only once the last has been tried.
        EXPECT_EQ(rig.open(), QStringLiteral("Cannot open target interface: unexpected response from open command"));
        EXPECT_FALSE(rig.target->adapterIsOpen());
    }
    {
        // The driver of a later generation cannot reach its device: the search ends there.
        UsbRig rig;
        // Here the USB device itself cannot be opened, unlike the wrong answer above, and that
        // ends the search even though a working adapter follows.
        rig.attach(T::Pro, "P-1").device->openFails = true;
        rig.attach(T::Pro, "P-2");
        const QString message = rig.open();
        // Only the beginning is compared, because the rest is the driver's own reason.
        EXPECT_TRUE(message.startsWith(QLatin1String("Cannot open target interface: "))) << message.toStdString();
        EXPECT_TRUE(rig.adapters[1]->remote.m_requests.empty()) << "never opened";
    }
}

// The first generation's checks, in their order, each closing the adapter again.
TEST(UsbDravoConnectTarget, AncientFirmwareChecks)
{
    struct Case {
        const char *name;
        std::uint16_t kind, capabilities; // the record's words 0 and 3
        const char *type;
        int divider, pad;
        const char *adaptive;
        const char *message; // empty: passes
        const char *information;
    };
    // The capability bits can be read from the rows: 0x0900 lacks 0x0200 and is refused for ARM9,
    // 0x0A00 lacks 0x0100 and is refused for ARM7, and 0x0800 turns the maximum rate clock into a
    // variable one. In the daisy chain row the pad of 3 alone causes the refusal, whatever the
    // firmware offers.
    const Case cases[] = {
        {"ARM9 with 0x0B", 2, 0x0B00, "ARM9TDI", 1, 0, "No", "", "Variable Rate Clock, ARM7, ARM9"},
        {"ARM7 with 0x01", 2, 0x0100, "ARM7TDI", 1, 0, "No", "", "Maximum Rate Clock, ARM7"},
        {"every capability", 2, 0x1F00, "ARM7DI", 4, 0, "No", "", "Variable Rate Clock, ARM7, ARM9, XScale"},
        {"ADIv5 needs none", 2, 0x0000, "ADIv5", 1, 0, "No", "", "Maximum Rate Clock"},
        {"XScale missing", 2, 0x0B00, "XScale", 1, 0, "No",
         "XScale support is not available with the installed DravoConnect firmware.", ""},
        {"ARM9 missing", 2, 0x0900, "ARM9TDI", 1, 0, "No",
         "ARM9 support is not available with the installed DravoConnect firmware.", ""},
        {"ARM7 missing", 2, 0x0A00, "ARM7TDI", 1, 0, "No",
         "ARM7 support is not available with the installed DravoConnect firmware.", ""},
        {"not the ARM firmware", 1, 0x0B00, "ARM7TDI", 1, 0, "No", "DravoConnect not running ARM version of firmware",
         ""},
        {"adaptive clocking", 2, 0x0300, "ARM7TDI", 1, 0, "Yes",
         "Adaptive JTAG clocking mode is not available with the installed DravoConnect firmware.", ""},
        {"clock division", 2, 0x0B00, "ARM7TDI", 2, 0, "No",
         "JTAG clock division mode is not available with the installed DravoConnect firmware", ""},
        {"daisy chain", 2, 0x1B00, "ARM7TDI", 1, 3, "No",
         "JTAG daisy-chaining is not supported with this target interface", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // ADIv5 is paired with a Cortex-M3 core; the other interface types run with the ARM7TDMI.
        UsbRig rig(c.type, std::strcmp(c.type, "ADIv5") == 0 ? "Cortex-M3" : "ARM7TDMI");
        rig.project.set("arm_linker_jtag_pad_pre_dr", QString::number(c.pad));
        // The pad is a project setting and reaches the target only through sync. The divider and
        // the clocking mode are the target's own properties and are set directly below.
        rig.sync();
        Adapter &a = rig.attach(T::Ancient, "A-1");
        // Attaching fills in a capability word of its own, so the case's values have to be written
        // after it and before the open.
        a.ancient.m_applicationInfo[0] = c.kind;
        a.ancient.m_applicationInfo[3] = c.capabilities;
        rig.target->jtagDividerProperty()->setValue(c.divider);
        rig.target->adaptiveClockingProperty()->setValue(QLatin1String(c.adaptive));
        QString message = messageOf([&] {
            std::unique_ptr<ARMDebugInterface> di(
                rig.target->createDebugInterface(QString(), rig.target->debugInterfaceType(), rig.target->coreType()));
        });
        EXPECT_EQ(message, QLatin1String(c.message));
        // The model is known as soon as the adapter is found, so it is shown even when a later
        // check refuses the firmware.
        EXPECT_EQ(rig.target->modelInformationProperty()->toString(), QStringLiteral("DravoConnect Ancient"));
        // A refused adapter must not stay claimed: its handle is closed and its serial number is
        // withdrawn, so that another attempt can start fresh.
        if (*c.message) {
            EXPECT_FALSE(rig.target->adapterIsOpen());
            EXPECT_EQ(FakeUsb::openHandles(), 0) << "closed again";
            EXPECT_TRUE(rig.target->connectedSerialNumberProperty()->toString().isEmpty());
        } else {
            EXPECT_TRUE(rig.target->adapterIsOpen());
            EXPECT_EQ(rig.target->interfaceInformationProperty()->toString(), QLatin1String(c.information));
            EXPECT_EQ(rig.target->connectedSerialNumberProperty()->toString(), QStringLiteral("A-1"));
            // This generation reports no voltage, even while it is open.
            EXPECT_EQ(rig.shown(rig.target->targetVoltageProperty()), QStringLiteral("Not Available"));
            rig.target->disconnectDebugInterface();
            EXPECT_EQ(FakeUsb::openHandles(), 0);
        }
    }
}

// Adaptive clocking on the later generations: the mode, whether the core can use it, and
// whether RTCK follows TCK decide the open's parameters, the probe and the outcome.
TEST(UsbDravoConnectTarget, AdaptiveClockingOnTheLaterGenerations)
{
    const QString rtckMessage =
        QStringLiteral("The RTCK signal is not responding, disable \"Adaptive Clocking\" mode.");
    struct Case {
        unsigned product;
        const char *mode;
        const char *core;
        RtckMode rtck;
        bool openHasAdaptive;  // flag 0x40 in the open's record
        bool paramsAgain;      // a set-parameters request without 0x40 after the open
        bool rtckSeen;
        const char *message;
    };
    // In Auto, a Classic or Lite opens with the adaptive flag when the core can use it, then
    // watches RTCK; if RTCK stays still, the parameters are sent again without the flag and the
    // open succeeds. A Pro in Auto opens without the flag and yet fails when RTCK does not follow.
    // In Yes a dead RTCK is an error, and in No it does not matter. rtckSeen is set only by a
    // successful automatic detection.
    const Case cases[] = {
        {T::Classic, "Auto", "ARM7TDMI", RtckMode::StuckLow, true, true, false, ""},
        {T::Classic, "Auto", "ARM7TDMI", RtckMode::Follows, true, false, true, ""},
        {T::Lite, "Auto", "ARM7TDMI", RtckMode::StuckHigh, true, true, false, ""},
        {T::Lite, "Auto", "ARM920T", RtckMode::Follows, false, false, false, ""},
        {T::Lite, "No", "ARM7TDMI", RtckMode::StuckLow, false, false, false, ""},
        {T::Lite, "Yes", "ARM7TDMI", RtckMode::Follows, true, false, false, ""},
        {T::Classic, "Yes", "ARM7TDMI", RtckMode::StuckLow, true, false, false, "rtck"},
        {T::Pro, "Auto", "ARM7TDMI", RtckMode::Follows, false, false, false, ""},
        {T::Pro, "Auto", "ARM7TDMI", RtckMode::StuckLow, false, false, false, "rtck"},
        {T::Pro, "Yes", "ARM7TDMI", RtckMode::StuckHigh, true, false, false, "rtck"},
        {T::Pro, "No", "ARM7TDMI", RtckMode::StuckLow, false, false, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("product %1, %2, %3, rtck %4")
                         .arg(c.product).arg(c.mode, c.core).arg(int(c.rtck)).toStdString());
        UsbRig rig("ARM7TDI", c.core);
        Adapter &a = rig.attach(c.product, "S-1");
        // Set before the open, since the probing happens during it.
        a.chain.m_rtck = c.rtck;
        rig.target->adaptiveClockingProperty()->setValue(QLatin1String(c.mode));
        const QString message = rig.open();
        // The word rtck in the table stands for the long message above.
        EXPECT_EQ(message, std::strcmp(c.message, "rtck") == 0 ? rtckMessage : QLatin1String(c.message));
        // The open request carries the record the adapter was opened with.
        ASSERT_FALSE(a.remote.m_requests.empty());
        // Code 16 is the open request. It need not be the first one recorded, so it is searched
        // for.
        const auto open = std::find_if(a.remote.m_requests.begin(), a.remote.m_requests.end(),
                                       [](const RemoteFirmware::Request &r) { return r.code == 16; });
        // Fatal, because the iterator is dereferenced next.
        ASSERT_NE(open, a.remote.m_requests.end());
        EXPECT_EQ((open->bytes.at(1) & 0x40) != 0, c.openHasAdaptive);
        // Code 80 sets the parameters. The search begins at the open, so a request sent before it
        // would not count.
        const bool again = std::any_of(open, a.remote.m_requests.end(),
                                       [](const RemoteFirmware::Request &r) { return r.code == 80; });
        EXPECT_EQ(again, c.paramsAgain);
        if (c.paramsAgain) {
            // The firmware's copy shows that the second request really cleared the flag and did
            // not merely arrive.
            EXPECT_EQ(a.remote.m_params[0] & 0x40, 0u);
        }
        EXPECT_EQ(rig.target->rtckSeen(), c.rtckSeen);
        if (*c.message) {
            EXPECT_FALSE(rig.target->adapterIsOpen());
            EXPECT_EQ(FakeUsb::openHandles(), 0);
        } else {
            // The next record follows what was found.
            _armd_params_t p{};
            rig.target->getArmdParams(&p);
            // With Auto on a Classic, a following RTCK puts 0x40 into the next record and a stuck
            // one leaves it out. Yes sets it in any case, without needing a detection.
            EXPECT_EQ((p.flags & 0x40) != 0, std::strcmp(c.mode, "Yes") == 0 || c.rtckSeen);
            rig.target->disconnectDebugInterface();
        }
    }
}

TEST(UsbDravoConnectTarget, CommonChecksAndTheProVoltage)
{
    {
        UsbRig rig("ARM9TDI");
        // ARM9TDI has the code 3, which this list lacks.
        rig.attach(T::Lite, "L-1").remote.m_debugInterfaces = {1, 2, 4};
        EXPECT_EQ(rig.open(), QStringLiteral("The selected DravoConnect does not support this debug interface"));
        EXPECT_FALSE(rig.target->adapterIsOpen());
        EXPECT_EQ(FakeUsb::openHandles(), 0);
        // The rig is used again on purpose: once the firmware offers code 3, the same target
        // opens, so the refusal left nothing behind that blocks it.
        rig.adapters[0]->remote.m_debugInterfaces = {3};
        EXPECT_EQ(rig.open(), QString());
        rig.target->disconnectDebugInterface();
    }
    {
        // The later generations accept daisy chains; the Pro shows the target voltage.
        UsbRig rig;
        rig.project.set("arm_linker_jtag_pad_pre_ir", QStringLiteral("4"));
        rig.sync();
        // Clocking is set to No so that RTCK has no say in this open and only the chain and the
        // voltage are tested.
        rig.target->adaptiveClockingProperty()->setValue(QStringLiteral("No"));
        Adapter &a = rig.attach(T::Pro, "P-9");
        a.remote.m_millivolts = 3300;
        EXPECT_EQ(rig.open(), QString());
        EXPECT_EQ(rig.target->targetVoltageProperty()->toString(), QStringLiteral("3.300 V"));
        EXPECT_EQ(rig.target->modelInformationProperty()->toString(), QStringLiteral("DravoConnect Pro"));
        EXPECT_EQ(rig.target->interfaceInformationProperty()->toString(), QStringLiteral("emulated P-9"));
        // Closing withdraws what belongs to the connection, namely voltage, serial number and
        // information. The model of the last adapter stays.
        rig.target->disconnectDebugInterface();
        EXPECT_EQ(rig.target->targetVoltageProperty()->toString(), QStringLiteral("Not Available"));
        EXPECT_TRUE(rig.target->connectedSerialNumberProperty()->toString().isEmpty());
        EXPECT_TRUE(rig.target->interfaceInformationProperty()->toString().isEmpty());
        EXPECT_EQ(rig.target->modelInformationProperty()->toString(), QStringLiteral("DravoConnect Pro"));
        EXPECT_FALSE(rig.target->adapterIsOpen());
    }
    struct Voltage {
        int millivolts;
        const char *text;
    };
    // Whole volts, then the remaining millivolts padded to three digits, so 42 gives 0.042 and not
    // 0.42. Zero is a genuine reading, whereas -1 means there is none.
    for (const Voltage &v : {Voltage{3300, "3.300 V"}, Voltage{-1, "Not Available"}, Voltage{0, "0.000 V"},
                             Voltage{1805, "1.805 V"}, Voltage{65535, "65.535 V"}, Voltage{42, "0.042 V"}})
        EXPECT_EQ(T::voltageText(v.millivolts), QLatin1String(v.text)) << v.millivolts;
}

TEST(UsbDravoConnectTarget, CodesParametersSerialNumbersAndFragments)
{
    using H = ARMHardwareTargetInterface;
    // The adapter's numbering is its own and is not unique: ARM11 shares the code 1 with ARM7DI.
    const std::pair<H::DebugInterfaceType, int> codes[] = {
        {H::ARM7DI, 1}, {H::ARM7TDI, 2}, {H::ARM9TDI, 3}, {H::XScale, 4},
        {H::XScale7BitIR, 5}, {H::ADIv5, 6}, {H::ARM11, 1}, {H::Feroceon, 7},
    };
    for (const auto &[type, code] : codes)
        EXPECT_EQ(T::debugInterfaceCode(type), code) << type;

    struct Params {
        const char *mode;
        const char *core;
        bool rtckSeen;
        bool adaptive;
    };
    const Params params[] = {
        {"No", "ARM7TDMI", true, false},      {"Yes", "ARM7TDMI", false, true}, {"Yes", "Cortex-M3", false, true},
        {"Auto", "ARM7TDMI", false, false},   {"Auto", "ARM7TDMI", true, true}, {"Auto", "ARM920T", true, false},
    };
    for (const Params &p : params) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(p.mode, p.core).arg(p.rtckSeen).toStdString());
        UsbRig rig("ARM7TDI", p.core);
        // The flag cannot be set from outside, so an adapter is opened once in Auto to let the
        // target detect RTCK itself.
        if (p.rtckSeen) {
            // RTCK seen by a Classic's automatic detection.
            rig.attach(T::Classic, "C-1");
            rig.target->adaptiveClockingProperty()->setValue(QStringLiteral("Auto"));
            EXPECT_EQ(rig.open(), QString());
            // The detection must outlast the disconnect: the row with Auto, ARM7TDMI and true
            // expects the flag in a record made while nothing is open.
            rig.target->disconnectDebugInterface();
        }
        // Comes after the detection, which needed Auto. In the first row the mode No then
        // overrides an RTCK that was seen.
        rig.target->adaptiveClockingProperty()->setValue(QLatin1String(p.mode));
        _armd_params_t record{};
        rig.target->getArmdParams(&record);
        EXPECT_EQ((record.flags & 0x40) != 0, p.adaptive);
        // An ARM9 core that keeps the default debug interface type gets its own (ARM9TDI) and
        // with it the agent's ARM9 flag.
        const unsigned arm9 = QLatin1String(p.core).startsWith(QLatin1String("ARM9")) ? unsigned(ARMD_FLAG_ARM9) : 0u;
        // The adaptive flag is masked out because it was checked on its own just before.
        EXPECT_EQ(record.flags & ~0x40u, 0x110u | arm9) << "the base's bits";
    }

    UsbRig rig;
    T &t = *rig.target;
    struct Serial {
        const char *text;
        std::uint64_t value;
    };
    // The text is read as hexadecimal in either case, so 00A1 is 161. Text that is empty, not
    // hexadecimal or wider than 32 bits gives 0; FFFFFFFF is the largest that still fits.
    for (const Serial &s : {Serial{"00A1", 161}, Serial{"ZZ", 0}, Serial{"", 0}, Serial{"FFFFFFFF", 0xFFFFFFFFu},
                            Serial{"100000000", 0}, Serial{"1a2B", 0x1A2B}}) {
        t.connectedSerialNumberProperty()->setValue(QLatin1String(s.text));
        EXPECT_EQ(t.serialNumber(), s.value) << s.text;
    }
    // A slower clock shrinks the download and erase fragments but not the poke fragment. The
    // division drops the remainder: at 255 they are 252 and 514 bytes.
    for (int divider : {1, 4, 255}) {
        t.jtagDividerProperty()->setValue(divider);
        EXPECT_EQ(t.optimumPokeBytesFragment(), 8192u);
        EXPECT_EQ(t.optimumDownloadBytesFragment(), 64512u / unsigned(divider));
        EXPECT_EQ(t.optimumEraseBytesFragment(), 131072u / unsigned(divider));
    }
}

// A connect through a Pro: the core is identified and halted, memory is written and read
// back, the adapter's connection state tells an external disconnection.
TEST(UsbDravoConnectTarget, ConnectsThroughAProToTheCore)
{
    UsbRig rig;
    Adapter &a = rig.attach(T::Pro, "PRO-1");
    T &t = *rig.target;
    // A target without a connection also answers true, so callers should combine this with
    // isConnected.
    EXPECT_TRUE(t.hasBeenExternallyDisconnected()) << "not connected";
    ASSERT_TRUE(t.connect(QStringLiteral("PRO-1"), true));
    EXPECT_EQ(dynamic_cast<BrevaneARMDIDebugInterface *>(t.getDebugInterface()) != nullptr, true);
    EXPECT_EQ(t.deviceId().isEmpty(), false);
    EXPECT_FALSE(t.hasBeenExternallyDisconnected());
    EXPECT_EQ(t.serialNumber(), 0u) << "PRO-1 is not a hexadecimal number";
    t.stop();
    EXPECT_TRUE(t.isStopped());
    // Asks the emulated core directly, so the halt is confirmed on the hardware side and not only
    // in the target's own state.
    EXPECT_TRUE(a.core.inDebugState());
    // Eleven bytes from a word boundary are two words and three single bytes, so the transfer also
    // has to handle an incomplete word.
    const unsigned char bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    t.pokeBytes(0x1000, sizeof bytes, bytes);
    unsigned char back[sizeof bytes] = {};
    t.peekBytes(0x1000, sizeof back, back);
    EXPECT_TRUE(std::equal(std::begin(bytes), std::end(bytes), back));
    // Looks into the RAM past the target. A write and a read that mix up the bytes in the same way
    // would agree with each other but not with this.
    std::uint8_t inRam[sizeof bytes] = {};
    for (unsigned i = 0; i < sizeof bytes; ++i)
        inRam[i] = a.ram.readByte(0x1000 + i);
    EXPECT_TRUE(std::equal(std::begin(bytes), std::end(bytes), inRam));
    // The adapter still answers here but reports a state that means the target is gone; a negative
    // value is enough for the target to call itself disconnected from outside.
    a.remote.m_connectionState = -2;
    EXPECT_TRUE(t.hasBeenExternallyDisconnected());
    // Restored so that the disconnect below runs as an ordinary one.
    a.remote.m_connectionState = 1;
    t.disconnect();
    EXPECT_FALSE(t.adapterIsOpen());
    EXPECT_EQ(FakeUsb::openHandles(), 0);
    EXPECT_TRUE(t.hasBeenExternallyDisconnected());
}

// The Pro unplugged during a session: the next operation fails with the adapter's loss in the
// user's words, the target reports itself disconnected from outside for that reason, and its
// disconnect sends the lost adapter nothing and leaves the target disconnected; plugged in
// again, it connects as before.
TEST(UsbDravoConnectTarget, AnUnpluggedAdapterIsALostConnection)
{
    UsbRig rig;
    Adapter &a = rig.attach(T::Pro, "PRO-1");
    T &t = *rig.target;
    bool unplugged = false;
    // The device asks this on use, so changing the local variable pulls or returns the plug in the
    // middle of a session.
    a.device->offBus = [&] { return unplugged; };
    ASSERT_TRUE(t.connect(QStringLiteral("PRO-1"), true));
    t.stop();
    EXPECT_FALSE(t.hasBeenExternallyDisconnected());
    EXPECT_EQ(t.externalDisconnectionReason(), QString());
    unplugged = true;
    unsigned char back[4] = {};
    // Written out instead of using messageOf, so that a read that succeeds is reported as a
    // failure of its own.
    try {
        t.peekBytes(0x1000, sizeof back, back);
        ADD_FAILURE() << "the read reached an unplugged adapter";
    } catch (const HException &e) {
        // The failing operation may put its own words in front, so only the end is compared.
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("The probe DravoConnect Pro was disconnected")))
            << e.message().toStdString();
    }
    EXPECT_TRUE(t.hasBeenExternallyDisconnected());
    EXPECT_EQ(t.externalDisconnectionReason(), QStringLiteral("The probe DravoConnect Pro was disconnected"));
    // Taken after the failed read, so that any later transfer can only come from the disconnect.
    const int writes = a.device->bulkWrites, reads = a.device->bulkReads;
    EXPECT_NO_THROW(t.disconnect());
    EXPECT_FALSE(t.isConnected());
    EXPECT_EQ(a.device->bulkWrites, writes);
    EXPECT_EQ(a.device->bulkReads, reads);
    // The handle is given back even though the device can no longer be reached.
    EXPECT_EQ(FakeUsb::openHandles(), 0);
    unplugged = false;
    // The same target object connects again, which shows that the loss is not remembered beyond
    // the disconnect.
    ASSERT_TRUE(t.connect(QStringLiteral("PRO-1"), true));
    EXPECT_FALSE(t.hasBeenExternallyDisconnected());
    t.disconnect();
    // The function refers to a local variable that is destroyed before the rig, so it is removed
    // while that variable still exists.
    a.device->offBus = nullptr;
}

// Target scripts' scan operations stay inside the 8192-bit scan buffers and the adapter's own
// limit: an older firmware shifts at most 512 bits at a time.
TEST(UsbDravoConnectTarget, ScriptScansStayInsideTheBuffersAndTheAdaptersLimit)
{
    UsbRig rig;
    Adapter &a = rig.attach(T::Lite, "L-1");
    // The version is set before the connect; with 2.5 the target reports the limit of 512 bits
    // checked below.
    a.remote.m_major = 2;
    a.remote.m_minor = 5;
    T &t = *rig.target;
    ASSERT_TRUE(t.connect(QString(), true));
    EXPECT_EQ(t.getTargetInterfaceMaxScanChainBits(), 512u);
    struct Case {
        const char *name;
        std::function<void()> call;
    };
    // Valid bits are 0 to 8191, so a fill up to 8192 is one too many. 4096 bits three times are
    // 12288 and exceed the buffer, while 600 fit it but not the adapter's 512. 0x10000 times
    // 0x10000 is 0 in 32 bits, so a check on the plain product would let it pass.
    const Case cases[] = {
        {"pack past the end", [&] { t.packScanChain(1, 8190, 8200); }},
        {"pack reversed", [&] { t.packScanChain(1, 9, 8); }},
        {"fill past the end", [&] { t.fillScanChain(true, 0, 8192); }},
        {"unpack past the end", [&] { t.unpackScanChain(8000, 9000); }},
        {"IR scans over the buffer", [&] { t.scanIR(4096, 3); }},
        {"DR scans over the adapter's limit", [&] { t.scanDR(600, 1); }},
        {"DR scans whose product wraps", [&] { t.scanDR(0x10000, 0x10000); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the record before the call, so that anything found afterwards was sent by this
        // case.
        a.remote.clearRecord();
        EXPECT_FALSE(messageOf(c.call).isEmpty());
        EXPECT_TRUE(a.remote.m_requests.empty()) << "nothing sent";
    }
    // Within the limits the scan reaches the core: its IDCODE.
    t.trst();
    // The reset and this step bring the TAP controller to a known state, from which the scans
    // below start.
    t.runTestIdle();
    // Clears the 32 bits first, so that nothing from earlier use of the buffer is shifted along
    // with the instruction.
    t.fillScanChain(false, 0, 31);
    // 0xE is the ARM7TDMI's IDCODE instruction, four bits wide. The data scan that follows then
    // shifts out the 32-bit identification, and it lands in the same buffer positions 0 to 31.
    t.packScanChain(0xE, 0, 3);
    t.scanIR(4, 1);
    t.scanDR(32, 1);
    EXPECT_EQ(t.unpackScanChain(0, 31), a.core.m_idcode);
}
