// The hardware target's connection and identification through a debug interface, its
// properties and project settings, reset and attach, its script methods, and the trace read out
// of the emulated ETB and decoded.
#include "arm/target/tests/ARMTargetTestSupport.h"
#include "arm/target/tests/HardwareTargetSupport.h"
#include "arm/target/tests/TraceTestSupport.h"
#include "foundation/HException.h"
#include "foundation/QTxHost.h"
#include "tests/common/TestUtil.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using H = ARMHardwareTargetInterface;

// An installation whose device list names one ARM7TDMI.
class DeviceList
{
public:
    // The application path is global to the process, so the old directory is saved before the
    // change and put back by the destructor. An object of this class has to stay alive for as long
    // as the test connects.
    DeviceList() : previous(QTx::applicationDirectory())
    {
        QDir(dir.path()).mkpath("bin");
        QDir(dir.path()).mkpath("targets");
        // The code equals the default idcode of FakeDebugInterfacePlan, so a target with an
        // untouched plan is identified as "ARM7TDMI (0x3F0F0F0F)". A plan with another code finds
        // no entry here.
        dravo::test::writeFile(dir.filePath("targets/devices.xml"),
                               "<?xml version=\"1.0\"?>\n<devices>\n"
                               "  <device idcode=\"0x3f0f0f0f\" type=\"ARM7\">ARM7TDMI</device>\n</devices>\n");
        // The argument is the path of a program, not a directory. The file need not exist: what
        // counts is that targets lies beside bin, where the device list is looked up.
        QTx::setApplicationPath(QFile::encodeName(dir.filePath("bin/dravoombrel")).constData(), 1);
    }
    ~DeviceList()
    {
        // The saved value is a directory, so a program name is appended to make a program path
        // again. An empty one is skipped, since it would turn into a program in the root
        // directory.
        if (!previous.isEmpty())
            QTx::setApplicationPath(QFile::encodeName(previous + "/dravoombrel").constData(), 1);
    }

private:
    QTemporaryDir dir;
    QString previous;
};

TEST(HardwareTarget, DebugInterfaceTypeFromItsText)
{
    // The match is exact: "arm9tdi" in lower case and "ADIv5 " with a trailing blank are both
    // unknown. Unknown and empty texts give ARM7TDI instead of an error, so a misspelt setting
    // looks just like the default.
    const struct
    {
        const char *text;
        H::DebugInterfaceType type;
    } cases[] = {
        {"ARM7DI", H::ARM7DI},   {"ARM7TDI", H::ARM7TDI},           {"ARM9TDI", H::ARM9TDI},
        {"XScale", H::XScale},   {"XScale7BitIR", H::XScale7BitIR}, {"ADIv5", H::ADIv5},
        {"ARM11", H::ARM11},     {"Feroceon", H::Feroceon},         {"arm9tdi", H::ARM7TDI},
        {"", H::ARM7TDI},        {"ADIv5 ", H::ARM7TDI},
    };
    for (const auto &c : cases)
        EXPECT_EQ(H::debugInterfaceTypeFromString(c.text), c.type) << c.text;
}

// A project that keeps the default debug interface type (ARM7TDI names no choice) gets the one
// its core has, and is told so; a type the project names stands.
TEST(HardwareTarget, DebugInterfaceTypeFromTheCore)
{
    // A null message means that the default or the named type stands without a word. The
    // ARM926EJ-S row names ARM7TDI and is still changed, because that text counts as no choice.
    // With the core "None" the architecture decides, and the message then names v7EM in place of a
    // core. Cortex-A8 and XScale keep ARM7TDI silently.
    const struct
    {
        const char *core, *architecture, *named;
        H::DebugInterfaceType type;
        const char *message;
    } cases[] = {
        {"ARM7TDMI", "v4T", "", H::ARM7TDI, nullptr},
        {"ARM920T", "v4T", "", H::ARM9TDI, "Using the ARM9TDI debug interface of the ARM920T"},
        {"ARM926EJ-S", "v5TE", "ARM7TDI", H::ARM9TDI, "Using the ARM9TDI debug interface of the ARM926EJ-S"},
        {"ARM946E-S", "v5TE", "", H::ARM9TDI, "Using the ARM9TDI debug interface of the ARM946E-S"},
        {"ARM1136J-S", "v6", "", H::ARM11, "Using the ARM11 debug interface of the ARM1136J-S"},
        {"Cortex-M3", "v7M", "", H::ADIv5, "Using the ADIv5 debug interface of the Cortex-M3"},
        {"None", "v7EM", "", H::ADIv5, "Using the ADIv5 debug interface of the v7EM"},
        {"ARM920T", "v4T", "XScale", H::XScale, nullptr},
        {"Cortex-A8", "v7A", "", H::ARM7TDI, nullptr},
        {"XScale", "v5TE", "", H::ARM7TDI, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.core);
        ARMProject project;
        project.set("arm_core_type", c.core);
        project.set("arm_architecture", c.architecture);
        // An empty name leaves the property unset, which tests the project's default instead of an
        // explicitly empty text.
        if (*c.named)
            project.set("arm_target_debug_interface_type", c.named);
        RecordingHost host;
        FakeProbeTarget target(&host);
        target.syncSettingsWithProject(project.project(), "Debug");
        EXPECT_EQ(target.debugInterfaceType(), c.type);
        // Comparing the whole list also catches a message given twice, or one given where the row
        // expects silence.
        EXPECT_EQ(host.linesStartingWith("message Using"),
                  c.message ? QStringList{QStringLiteral("message ") + c.message} : QStringList{});
    }
}

TEST(HardwareTarget, PropertiesBeforeTheBasesOnes)
{
    RecordingHost host;
    FakeProbeTarget target(&host);
    PropertyValueList list;
    target.getProperties(list);
    QStringList names;
    for (PropertyValue *v : list)
        names << v->propertyClass()->saveName();
    // An assertion that ends the test, because the rows further down index the list directly.
    ASSERT_GE(names.size(), 4);
    EXPECT_EQ(names.mid(0, 4), (QStringList{"loaderTimeout", "loaderEraseAllTimeout", "stopTimeout",
                                            "restrictMemoryAccesses"}));
    EXPECT_FALSE(names.contains("hasDravoTrace"));
    // The same target is asked again with the flag turned on: tif must then come first, ahead of
    // loaderTimeout.
    target.tif = true;
    PropertyValueList withTif;
    target.getProperties(withTif);
    EXPECT_EQ(withTif.first()->propertyClass()->saveName(), "tif");

    struct Row
    {
        PropertyValue *value;
        const char *group, *display, *defaultText;
        int minimum, maximum;
    };
    const Row rows[] = {
        {list[0], "Loader", "Loader Timeout", "10000", 0, 100000},
        {list[1], "Loader", "Erase All Timeout", "60000", 0, 100000},
        {list[2], "Target", "Processor Stop Timeout", "500", 0, 50000},
    };
    for (const Row &r : rows) {
        const PropertyClass *c = r.value->propertyClass();
        EXPECT_EQ(c->group(), r.group);
        EXPECT_EQ(c->shortDescription(), r.display);
        EXPECT_EQ(c->defaultValue(), r.defaultText);
        EXPECT_EQ(c->suffix(), "ms");
        EXPECT_EQ(c->type(), PropertyClass::IntegerRange);
    }
    EXPECT_EQ(target.loaderTimeout(), 10000);
    EXPECT_EQ(target.loaderEraseAllTimeout(), 60000);
    EXPECT_EQ(target.stopTimeout(), 500);
    // The getter must follow the setter and not go on answering the property's default of 500.
    target.setStopTimeout(750);
    EXPECT_EQ(target.stopTimeout(), 750);
    EXPECT_EQ(target.targetInterfaceType(), "jtag");
    EXPECT_FALSE(target.usingSWD());
    // Without a project the interface starts as JTAG. Changing the property must show both in
    // usingSWD and in the text of targetInterfaceType.
    target.tifProperty()->setValue(QStringLiteral("SWD"));
    EXPECT_TRUE(target.usingSWD());
    EXPECT_EQ(target.targetInterfaceType(), "swd");
    EXPECT_EQ(target.capabilities(), 0xA97Fu);
    EXPECT_EQ(target.getTargetInterfaceMaxScanChainBits(), 8192u);
}

TEST(HardwareTarget, ConnectIdentifiesTheDevice)
{
    // Needed for the first case only, but in place for all of them: it shows that a name from the
    // debug interface wins over the list, whose code the "named" plan also carries.
    DeviceList devices;
    struct Case
    {
        const char *name;
        FakeDebugInterfacePlan plan;
        bool identify;
        const char *deviceId;
        const char *error;
    };
    // Each plan differs from the default in one field, so a failing case points at that field.
    FakeDebugInterfacePlan named;
    named.deviceName = "Cortex-M3 r2p0";
    FakeDebugInterfacePlan unknown;
    unknown.idcode = 0x0BA00477;
    FakeDebugInterfacePlan zero;
    zero.idcode = 0;
    FakeDebugInterfacePlan ones;
    ones.idcode = 0xFFFFFFFF;
    FakeDebugInterfacePlan none;
    none.make = false;
    FakeDebugInterfacePlan failing;
    failing.connectThrows = "probe lost";
    // A code of all zeros or all ones is what a data line stuck low or high reads as, hence the
    // message about connections and power. The same code 0 passes when identify is false, because
    // no code is then requested. For 0x0BA00477 the text must keep eight digits, not shorten to
    // 0xBA00477.
    const Case cases[] = {
        {"the device list names it", FakeDebugInterfacePlan(), true, "ARM7TDMI (0x3F0F0F0F)", nullptr},
        {"the debug interface names it", named, true, "Cortex-M3 r2p0", nullptr},
        {"nobody names it: leading zeros kept", unknown, true, "Device ID: 0x0BA00477", nullptr},
        {"code 0", zero, true, "", "Cannot identify target, please check JTAG connections and target power"},
        {"code 0xFFFFFFFF", ones, true, "", "Cannot identify target, please check JTAG connections and target power"},
        {"no identification asked: no check", zero, false, "", nullptr},
        {"no debug interface", none, true, "", "No ARM debug interface"},
        {"the interface's connect fails", failing, true, "", "probe lost"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        FakeProbeTarget target(&host);
        target.plan = c.plan;
        // A failed connect must leave the target as if it had not been tried: not connected, no
        // interface pointer, and a live count of 0. In the case without an interface the count is
        // 0 because none was made.
        if (c.error) {
            try {
                target.connect(QString(), c.identify);
                ADD_FAILURE() << "connected";
            } catch (const HException &e) {
                EXPECT_EQ(e.message(), c.error);
            }
            EXPECT_FALSE(target.isConnected());
            EXPECT_EQ(target.getDebugInterface(), nullptr);
            EXPECT_EQ(target.liveInterfaces, 0) << "the interface is deleted again";
        } else {
            EXPECT_TRUE(target.connect(QString(), c.identify));
            EXPECT_TRUE(target.isConnected());
            EXPECT_NE(target.getDebugInterface(), nullptr);
            EXPECT_TRUE(target.events.contains(c.identify ? "debug connect with a code" : "debug connect"));
        }
        // Checked after success and failure alike; a failed connect has to leave the id empty.
        EXPECT_EQ(target.deviceId(), c.deviceId);
    }
}

TEST(HardwareTarget, AConnectScriptThatNamesTheDeviceSuppressesIdentification)
{
    ARMProject project;
    project.set("target_connect_script", "Identify();");
    RecordingHost host;
    FakeProbeTarget target(&host);
    target.syncSettingsWithProject(project.project(), "Debug");
    // The callback plays the script engine: it sets the device id in the middle of connect, as the
    // project's script would. It uses contains because the host may receive more than the bare
    // text of the property.
    host.runScript = [&](const QString &source) {
        if (source.contains("Identify();"))
            target.setDeviceId("LPC2106");
        return true;
    };
    target.plan.idcode = 0; // would fail an identification
    ASSERT_TRUE(target.connect(QString(), true));
    EXPECT_EQ(target.deviceId(), "LPC2106");
    // The interface is still connected, but with a null code pointer, although the caller asked
    // for identification. The id set by the script has to stand.
    EXPECT_TRUE(target.events.contains("debug connect"));
    EXPECT_FALSE(target.events.contains("debug connect with a code"));
}

TEST(HardwareTarget, DisconnectTwice)
{
    ARMProject project;
    project.set("target_disconnect_script", "Bye();");
    RecordingHost host;
    FakeProbeTarget target(&host);
    target.syncSettingsWithProject(project.project(), "Debug");
    ASSERT_TRUE(target.connect(QString(), true));
    // Drops what connect recorded, so that the exact comparison below sees the events of
    // disconnect alone.
    host.lines.clear();
    target.events.clear();
    target.disconnect();
    // The interface is told to disconnect before it is deleted; the reverse order would call into
    // a dead object.
    EXPECT_EQ(target.events, (QStringList{"debug disconnect", "debug deleted"}));
    EXPECT_EQ(host.linesStartingWith("script").size(), 1);
    EXPECT_FALSE(target.isConnected());
    host.lines.clear();
    target.events.clear();
    // A second call must be harmless: no script run again and no call to an interface that is
    // gone.
    target.disconnect();
    EXPECT_TRUE(target.events.isEmpty());
    EXPECT_TRUE(host.linesStartingWith("script").isEmpty());
    EXPECT_FALSE(target.isConnected());
}

TEST(HardwareTarget, SettingsFromTheProject)
{
    ARMProject project;
    // Nearly every property gets a value that differs from its neighbours, so a setting read into
    // the wrong member shows. The four pads, for instance, come out as 4, 0, 1 and 2.
    project.set("arm_target_debug_interface_type", "ADIv5");
    project.set("arm_target_interface_type", "Default");
    project.set("arm_target_stop_cpu_using_dbgrq", "Yes");
    project.set("arm_linker_jtag_pad_post_ir", "4");
    project.set("arm_linker_jtag_pad_pre_ir", "x");
    project.set("arm_linker_jtag_pad_post_dr", "1");
    project.set("arm_linker_jtag_pad_pre_dr", "2");
    project.set("arm_target_read_only_software_breakpoints", "Permanent");
    project.set("arm_target_read_write_software_breakpoints", "Disabled");
    project.set("arm_target_use_debug_handler", "No");
    project.set("arm_target_monitor_mode_debug", "Yes");
    project.set("arm_target_coprocessor_execute_address", "0x40000000");
    project.set("arm_target_trace_interface_type", "ETM+ETB");
    project.set("target_TAP_reset_script", "TAPReset();");
    project.set("target_trace_initialize_script", "TraceInit();");
    project.set("arm_target_do_not_use_bkpt", "Yes");
    RecordingHost host;
    FakeProbeTarget target(&host);
    // Set to SWD first, so that the effect of "Default" can be seen: with ADIv5 the choice
    // survives, and with ARM9TDI further down it is forced back to JTAG.
    target.tifProperty()->setValue(QStringLiteral("SWD"));
    target.syncSettingsWithProject(project.project(), "Debug");
    EXPECT_EQ(target.debugInterfaceType(), H::ADIv5);
    EXPECT_TRUE(target.usingSWD()) << "Default keeps the choice for ADIv5";
    EXPECT_TRUE(target.stopsCPUUsingDBGRQ());
    EXPECT_EQ(target.jtagPadPostIR(), 4u);
    EXPECT_EQ(target.jtagPadPreIR(), 0u) << "not a number";
    EXPECT_EQ(target.jtagPadPostDR(), 1u);
    EXPECT_EQ(target.jtagPadPreDR(), 2u);
    // The modes are numbers, not yes or no: "Permanent" is 1 and "Disabled" is 0, while "No" for
    // the debug handler is 1. Do not test them as booleans.
    EXPECT_EQ(target.readOnlySoftwareBreakpointMode(), 1);
    EXPECT_EQ(target.readWriteSoftwareBreakpointMode(), 0);
    EXPECT_EQ(target.useDebugHandlerMode(), 1);
    EXPECT_TRUE(target.monitorModeDebugEnabled());
    EXPECT_FALSE(target.monitorModeMemoryEnabled());
    EXPECT_EQ(target.coprocessorExecuteAddressText(), "0x40000000");
    EXPECT_TRUE(target.hasTraceInterface());
    EXPECT_TRUE(target.hasETB());
    EXPECT_TRUE(target.doNotUseBkptInstruction());
    EXPECT_FALSE(target.events.contains("selectDevice 4 0 1 2")) << "not connected: no probe to tell";

    // With another debug interface type Default forces JTAG; connected, the pads reach the probe.
    project.set("arm_target_debug_interface_type", "ARM9TDI");
    // The project asks for ETM+ETB, so the emulated ETM must describe itself before the connection
    // is made. In 0x41000240 bits 11 to 8 are 2, meaning ETMv3, and bits 7 to 4 are 4, which makes
    // it version 3.4.
    target.etm.values[1] = 0x80000000 | 2;
    target.etm.values[121] = 0x41000240;
    ASSERT_TRUE(target.connect(QString(), false));
    // The first sync ran without a probe, so it is repeated now that there is one to take the
    // pads.
    target.syncSettingsWithProject(project.project(), "Debug");
    EXPECT_FALSE(target.usingSWD());
    // The order is post-IR 4, pre-IR 0, post-DR 1, pre-DR 2; swapping any two of them would change
    // the text.
    EXPECT_TRUE(target.events.contains("selectDevice 4 0 1 2"));
    EXPECT_EQ(target.getVectorCatchSupport(), 0u);

    // The TAP reset runs the project's script instead of TRST and Run-Test/Idle.
    host.lines.clear();
    // Cleared so that the empty list proves that neither trst nor runTestIdle ran beside the
    // script.
    target.events.clear();
    target.resetTAP();
    EXPECT_EQ(host.linesStartingWith("script"), QStringList{"script \nTAPReset();"});
    EXPECT_TRUE(target.events.isEmpty());
    project.set("target_TAP_reset_script", "");
    // This sync carries the emptied script to the target; after it resetTAP falls back to the
    // built-in sequence.
    target.syncSettingsWithProject(project.project(), "Debug");
    target.events.clear();
    target.resetTAP();
    EXPECT_EQ(target.events, (QStringList{"trst", "runTestIdle"}));
}

TEST(HardwareTarget, VectorCatchSupportAndAdaptiveClocking)
{
    RecordingHost host;
    FakeProbeTarget target(&host);
    struct Case
    {
        H::DebugInterfaceType type;
        const char *core;
        int support;
    };
    // Three answers are told apart: -1, 0 and 1. For ADIv5 the core decides: 1 for Cortex-M3 and
    // Cortex-M0, 0 for Cortex-A8, and -1 for an ARM7TDMI.
    const Case cases[] = {
        {H::ARM7TDI, "ARM7TDMI", -1}, {H::ARM7DI, "ARM7TDMI", -1}, {H::Feroceon, "ARM926EJ-S", -1},
        {H::ARM9TDI, "ARM920T", 0},   {H::XScale, "XScale", 0},    {H::ARM11, "ARM1136J-S", 0},
        {H::ADIv5, "Cortex-M3", 1},   {H::ADIv5, "Cortex-M0", 1},  {H::ADIv5, "Cortex-A8", 0},
        {H::ADIv5, "ARM7TDMI", -1},
    };
    for (const Case &c : cases) {
        ARMProject project;
        project.set("arm_core_type", c.core);
        target.syncSettingsWithProject(project.project(), "Debug");
        // Must come after the sync, which picks a type from the core by itself and would overwrite
        // this one. It also allows pairs that a sync would not choose, such as ADIv5 with an
        // ARM7TDMI.
        target.setDebugInterfaceType(c.type);
        EXPECT_EQ(target.vectorCatchSupport(), c.support) << c.core;
    }
    // The first entry names std::pair to fix the list's element type; the others convert to it.
    // The Cortex-M1 and Cortex-M0 rows show that the answer goes by the individual core, not by
    // the family.
    for (auto [core, adaptive] : {std::pair{"ARM920T", false}, {"Cortex-M3", false}, {"Cortex-M1", false},
                                  {"ARM7TDMI-S", true}, {"Cortex-M0", true}}) {
        ARMProject project;
        project.set("arm_core_type", core);
        target.syncSettingsWithProject(project.project(), "Debug");
        EXPECT_EQ(target.coreSupportsAdaptiveClocking(), adaptive) << core;
    }
    EXPECT_TRUE(target.supportsDeviceType(TargetJTAGInterface::ARM7));
    EXPECT_TRUE(target.supportsDeviceType(TargetJTAGInterface::XSCALE2));
    // The list of supported types has gaps: Feroceon is refused as a device type although it
    // exists as a debug interface type.
    EXPECT_FALSE(target.supportsDeviceType(TargetJTAGInterface::ARM10));
    EXPECT_FALSE(target.supportsDeviceType(TargetJTAGInterface::Feroceon));
    EXPECT_FALSE(target.supportsDeviceType(TargetJTAGInterface::AVR));
}

TEST(HardwareTarget, ResetAndAttach)
{
    ARMProject project;
    project.set("arm_target_trace_interface_type", "ETM");
    project.set("target_trace_initialize_script", "TraceInit();");
    project.set("target_reset_script", "Reset();");
    RecordingHost host;
    FakeProbeTarget target(&host);
    // Registers 1 and 121 are filled in before connect, so that the trace initialisation during
    // reset finds an ETM to work with.
    target.etm.values[1] = 0x80000000 | 2;
    target.etm.values[121] = 0x41000240;
    target.syncSettingsWithProject(project.project(), "Debug");
    ASSERT_TRUE(target.connect(QString(), false));

    // Stopped: reset, script, reset2, trace initialisation; the core stays stopped.
    target.events.clear();
    host.lines.clear();
    // The first argument asks for a stopped core, so no "debug go" may follow reset2.
    target.reset(true, false);
    EXPECT_EQ(target.events, (QStringList{"debug reset", "debug reset2"}));
    EXPECT_TRUE(target.isStopped());
    EXPECT_EQ(host.linesStartingWith("message Executing trace initialization script"),
              QStringList{"message Executing trace initialization script TraceInit();"});
    // Index 0 is the base register set. A reset that left its own set pushed would leave later
    // register accesses on the wrong one.
    EXPECT_EQ(target.registerSetIndex(), 0);

    // Running.
    target.events.clear();
    target.reset(false, false);
    EXPECT_EQ(target.events.last(), "debug go");
    EXPECT_FALSE(target.isStopped());

    // A failing reset script fails the reset, with the script's message where the host gives
    // one: no reset2, no trace initialisation, the register set popped, and a core that the
    // script did not stop is not reported stopped.
    target.reset(false, false);
    // The core was left running by the reset just before, so isStopped being false afterwards
    // shows that the failed reset did not claim a stop.
    for (bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "the host throws the script's error" : "the host answers false");
        host.scriptResult = false;
        host.runScript = [throws](const QString &) -> bool {
            if (throws)
                throw HException("line 2: not a function object");
            // Answering false carries no reason, so the target must supply its own message; a
            // thrown HException must arrive with its text unchanged.
            return false;
        };
        target.events.clear();
        host.lines.clear();
        try {
            target.reset(true, false);
            ADD_FAILURE() << "the reset succeeded";
        } catch (const HException &e) {
            EXPECT_EQ(e.message(), throws ? QStringLiteral("line 2: not a function object")
                                          : QStringLiteral("The reset script did not run: the core is not stopped"));
        }
        // The script runs between reset and reset2, so a failure there leaves the first event as
        // the only one.
        EXPECT_EQ(target.events, QStringList{"debug reset"});
        EXPECT_TRUE(host.linesStartingWith("message Executing trace").isEmpty());
        // The host must also hear of the failure last, so that its progress display does not end
        // on the step before.
        EXPECT_EQ(host.lines.last(), throws ? QStringLiteral("fail line 2: not a function object")
                                            : QStringLiteral("fail The script failed"));
        EXPECT_EQ(target.registerSetIndex(), 0);
        EXPECT_FALSE(target.isStopped());
    }
    // Puts the host back to succeeding, as the connection, reset and attach that follow use the
    // same host.
    host.runScript = nullptr;
    host.scriptResult = true;

    // A failing reset of the debug interface passes on with the register set popped.
    target.disconnect();
    // The live interface has its own copy of the old plan, so the change takes effect only through
    // the disconnect above and the connect below.
    target.plan.resetThrows = "reset failed";
    ASSERT_TRUE(target.connect(QString(), false));
    EXPECT_THROW(target.reset(true, false), HException);
    EXPECT_EQ(target.registerSetIndex(), 0);

    // Attach: the interface's attach, the trace initialisation, the ETM started.
    target.events.clear();
    // Emptied so that the last write examined below comes from attach and not from an earlier
    // reset.
    target.etm.writes.clear();
    EXPECT_TRUE(target.attach());
    EXPECT_EQ(target.events.first(), "debug attach");
    // Stops the test if nothing was written, since back() on an empty vector is undefined.
    ASSERT_FALSE(target.etm.writes.empty());
    EXPECT_EQ(target.etm.writes.back().first, 0u) << "startETM ends with the control register";
    EXPECT_EQ(target.capabilities(), target.ARMTargetInterface::capabilities() | 0x400u) << "the interface attaches";
}

TEST(HardwareTarget, ScriptMethods)
{
    ARMProject project;
    RecordingHost host;
    FakeProbeTarget target(&host);
    target.syncSettingsWithProject(project.project(), "Debug");
    ASSERT_TRUE(target.connect(QString(), false));
    struct Case
    {
        const char *script;
        const char *result;
        QStringList events;
    };
    // The MCR row checks the decoding of the opcode. In 0xEE010F10 bits 11 to 8 give p15, bits 23
    // to 21 give 0, bits 19 to 16 give c1, bits 3 to 0 give c0 and bits 7 to 5 give 0. Results are
    // compared as text in decimal: 1057951503 is the plan's code 0x3F0F0F0F.
    const Case cases[] = {
        {"TargetInterface.beginDebugAccess(); TargetInterface.endDebugAccess(1); TargetInterface.endDebugAccess(0)",
         "undefined", {"beginDebugAccess", "endDebugAccess 1", "endDebugAccess 0"}},
        // mcr p15, 0, r0, c1, c0, 0 and mrc p15, 0, r0, c0, c0, 0.
        {"TargetInterface.executeMCR(0xEE010F10, 0x5078)", "undefined", {"debug MCR p15 0 c1 c0 0 5078"}},
        {"TargetInterface.executeMRC(0xEE100F10)", "1090949733", {"debug MRC p15 0 c0 c0 0"}},
        {"TargetInterface.setMaximumJTAGFrequency(1000000)",
         "HException cannot set maximum JTAG frequency using this target interface", {}},
        // The debug interface's own rows come first.
        {"TargetInterface.idcode()", "1057951503", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        target.events.clear();
        // An exception thrown by the method comes back as text starting with "HException", so a
        // refusal can stand in the table beside ordinary results.
        EXPECT_EQ(runTargetScript(target, QString::fromLatin1(c.script)), QLatin1String(c.result));
        EXPECT_EQ(target.events, c.events);
    }
    // The same script call now succeeds, which shows that the method reaches the virtual function
    // and that the refusal came from the base class.
    target.overridesFrequency = true;
    target.events.clear();
    EXPECT_EQ(runTargetScript(target, "TargetInterface.setMaximumJTAGFrequency(4000000)"), "undefined");
    EXPECT_EQ(target.events, QStringList{"frequency 4000000"});
}

// Tracepoints reach the ETM through the target; the trace of a program run, captured in the
// emulated ETB, comes back as the executed addresses.
TEST(HardwareTarget, TracepointsAndTheTraceOfAProgramRun)
{
    TraceProgram program;
    ASSERT_TRUE(program.ok());
    ARMProject project;
    project.set("arm_core_type", "Cortex-M3");
    project.set("arm_architecture", "v7M");
    project.set("arm_target_debug_interface_type", "ADIv5");
    project.set("arm_target_trace_interface_type", "ETM+ETB");
    // The host is given the program's image because ETM packets do not carry each address; the
    // instructions between branches have to be worked out from the code.
    ImageHost host(TraceProgram::kBase, program.image);
    FakeProbeTarget target(&host);
    // A CoreSight ETMv3.4 with 4 comparator pairs, trace ID 0x10.
    target.etm.values[1] = 0x80000000 | 4;
    target.etm.values[121] = 0x4114F240;
    // Must equal the ID of the chunks put into the ETB below, or the target would find no trace of
    // its own in the frames.
    target.etm.values[128] = 0x10;
    target.syncSettingsWithProject(project.project(), "Debug");
    ASSERT_TRUE(target.connect(QString(), false));
    EXPECT_TRUE(target.etmIsV3());
    EXPECT_TRUE(target.hasTracepoints());
    // Four pairs give eight single comparators, numbers 0 to 7, and four ranges, numbers 8 to 11:
    // twelve in all. Number 8 is therefore the first range.
    EXPECT_EQ(target.getNumTracepoints(), 12);
    EXPECT_STREQ(target.getTracepointName(8), "Address range comparator 1");

    ARMTracepoint *t = target.addTracepoint(program.symbols["classify"], 0x30, 0, 0xFFFFFFFF, 0, 0x4 | 0x40000);
    // The tracepoint is checked in the ETM after this call: register 16 holds the start address of
    // the range and the low bit of register 9 selects that range.
    target.startTrace();
    EXPECT_EQ(target.etm.values[16], program.symbols["classify"]);
    EXPECT_EQ(target.etm.values[9] & 1, 1u) << "TraceEnable on the range of pair 0";
    EXPECT_EQ(target.etb.m_control, 1u) << "the ETB armed";
    // The run decoded below is placed in the ETB by the test itself, so this tracepoint has no
    // influence on its addresses.
    target.removeTracepoint(t);

    // Nothing captured: no trace.
    EXPECT_TRUE(target.getTrace().empty());

    // The recorder returns both the packets and the addresses that were executed. Only the packets
    // go to the target; the addresses serve as the independent expectation.
    const RecordedTrace run = recordCortexMTrace(program.image, TraceProgram::kBase, program.entry(), 0x20001000,
                                                 program.stop(), 5000, false);
    QList<QPair<unsigned, QByteArray>> chunks{{0x10, run.packets}};
    target.etb.capture(formatterFrames(chunks));
    // Stops the capture before the buffer is read, and must leave the ETB's control register at 0.
    target.stopTrace();
    EXPECT_EQ(target.etb.m_control, 0u);
    const std::vector<unsigned> trace = target.getTrace();
    EXPECT_EQ(trace, run.addresses);
    // The decoded addresses are also kept in the target, where they must match what getTrace
    // returned.
    EXPECT_EQ(target.lastTraceAddresses(), run.addresses);

    // A buffer too small for the run wraps: the trace is the end of the run, from the first
    // alignment in what the buffer kept (synchronisation every 100 instructions).
    const RecordedTrace longer = recordCortexMTrace(program.image, TraceProgram::kBase, program.entry(), 0x20001000,
                                                    program.stop(), 20000, false, 100);
    // Pieces of 29 bytes alternate with one byte under the foreign ID 0x7D. As 29 does not fit
    // evenly into the formatter's 16-byte frames, the changes of ID fall at varying places, and
    // the target has to drop the foreign bytes without losing its own.
    QList<QPair<unsigned, QByteArray>> pieces;
    for (int k = 0; k < longer.packets.size(); k += 29) {
        pieces.append({0x10, longer.packets.mid(k, 29)});
        pieces.append({0x7D, QByteArray(1, '\x33')});
    }
    // Replacing the whole unit halves its size and discards the earlier capture. The assertion on
    // m_full makes sure that the run really did overflow it.
    target.etb = EmulatedEtb(128);
    target.etb.capture(formatterFrames(pieces));
    ASSERT_TRUE(target.etb.m_full);
    const std::vector<unsigned> tail = target.getTrace();
    // The lower bound keeps a tiny or empty tail from matching trivially. The upper bound proves
    // that the start was lost, and also keeps the iterator arithmetic below inside the vector.
    ASSERT_GT(tail.size(), 50u);
    ASSERT_LT(tail.size(), longer.addresses.size());
    EXPECT_EQ(tail, std::vector<unsigned>(longer.addresses.end() - long(tail.size()), longer.addresses.end()));
}

// The trace board captures nothing in this system: with one and no ETB the trace is empty.
TEST(HardwareTarget, TheTraceBoardGivesNoTrace)
{
    ARMProject project;
    project.set("arm_target_trace_interface_type", "ETM");
    RecordingHost host;
    FakeProbeTarget target(&host);
    target.etm.values[1] = 0x80000000 | 2;
    target.etm.values[121] = 0x41000240; // v3.4
    // Set before connect, as the board object exists only while connected: the pointer is non-null
    // after connect and null again after disconnect.
    target.hasDravoTraceProperty()->setValue(true);
    target.syncSettingsWithProject(project.project(), "Debug");
    ASSERT_TRUE(target.connect(QString(), false));
    ASSERT_NE(target.getDravoTrace(), nullptr);
    target.startTrace();
    target.stopTrace();
    EXPECT_TRUE(target.getTrace().empty());
    target.disconnect();
    EXPECT_EQ(target.getDravoTrace(), nullptr);
    // With no interface left, reset must refuse by exception instead of going on with a null
    // pointer.
    EXPECT_THROW(target.reset(true, false), HException) << "not connected";
}

} // namespace
