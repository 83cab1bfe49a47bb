// The generic plug-in target and its two debug interfaces. A recording plug-in shows what the
// target asks of a plug-in and how it copes with a plug-in that is missing, refuses or fails;
// the product's ST-LINK plug-in against its emulated adapter and the emulated Cortex-M3 runs a
// program built with arm-none-eabi-gcc, downloaded through the target, to main and to its end,
// with the core's registers compared with the emulated core's own.
#include "ARMTargetTestSupport.h"

#include "arm/target/ARMGenericTargetInterface.h"
#include "arm/target/GenericARMDebugInterfaces.h"
#include "arm/target/tests/plugin/RecordingAdapter.h"
#include "foundation/HException.h"
#include "tests/emulated/CortexMDapAccess.h"
#include "tests/emulated/StLinkFirmware.h"
#include "tests/emulated/fakeusb/FakeUsb.h"

#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <map>

namespace {

const QString kRecording = QStringLiteral(DRAVO_TEST_PLUGIN_DIR "/libarmrecordingadapter.so");
const QString kStLink = QStringLiteral(DRAVO_PLUGIN_DIR "/libdravostlink.so");

// Keeps the recording plug-in loaded for the whole test, so that its control block outlives
// the target's own loads and unloads.
class RecordingPlugin
{
public:
    // The handle taken here adds a reference to the library. A later load of the same path by the
    // target shares this image, so the test and the plug-in see one control block. Assigning a
    // default block clears whatever an earlier test left if the library stayed mapped.
    RecordingPlugin()
    {
        handle = dlopen(kRecording.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        // A constructor cannot hold gtest's fatal assertions, since they return from the function,
        // so failures here are non-fatal. The tests therefore assert that control is set right
        // after they declare the plug-in.
        EXPECT_NE(handle, nullptr) << dlerror();
        if (handle) {
            auto f = reinterpret_cast<RecordingAdapterControlFunction>(dlsym(handle, "RecordingAdapterControlBlock"));
            EXPECT_NE(f, nullptr);
            if (f) {
                control = f();
                *control = RecordingAdapterControl();
            }
        }
    }
    // Drops just this object's reference. The tests declare the RecordingPlugin before their
    // Session, so the target is destroyed first and the control block is still there while it
    // shuts down.
    ~RecordingPlugin()
    {
        if (handle)
            dlclose(handle);
    }
    // The calls since the last take, and forget them.
    std::vector<std::string> take()
    {
        // Swapping with an empty vector returns the recorded calls and leaves the record empty in
        // one step. control must not be null here.
        std::vector<std::string> r;
        std::swap(r, control->calls);
        return r;
    }
    void *handle = nullptr;
    RecordingAdapterControl *control = nullptr;
};

// The value bound to the class of that save name among the target's offered properties.
PropertyValue *offered(ARMGenericTargetInterface &target, const QString &saveName)
{
    // The result outlives this local list, so the list serves just as a set of pointers. The
    // answer is null when no class carries the save name, which callers check before they use it.
    PropertyValueList list;
    target.getProperties(list);
    for (PropertyValue *v : list)
        if (v->propertyClass() && v->propertyClass()->saveName() == saveName)
            return v;
    return nullptr;
}

// Titles keep the order in which the target lists its properties, because some tests compare
// positions and not just presence. With toSave the list comes from getPropertiesToSave, which may
// hold entries the offered list hides.
QStringList offeredTitles(ARMGenericTargetInterface &target, bool toSave = false)
{
    PropertyValueList list;
    if (toSave)
        target.getPropertiesToSave(list);
    else
        target.getProperties(list);
    QStringList titles;
    for (PropertyValue *v : list)
        titles << v->propertyClass()->shortDescription();
    return titles;
}

// One target with the project and host it works with. The target is declared last because it is
// built with the host's address, and so it is also destroyed before the host and the project.
struct Session
{
    explicit Session(const char *core = "ARM7TDMI", const char *type = "ARM7TDI", const char *architecture = "v4T")
    {
        project.set("arm_core_type", QLatin1String(core));
        project.set("arm_architecture", QLatin1String(architecture));
        project.set("arm_target_debug_interface_type", QLatin1String(type));
    }
    // Setting the library file value is what makes the target load the plug-in; there is no
    // separate open call. Success shows in isOpen(), and a failure shows in the host's lines, not
    // as an exception.
    void open(const QString &path = kRecording) { target.dllFileValue()->setValue(path); }
    // Hands the project's core, architecture and debug interface type to the target. Tests that
    // depend on these or on the interface type property call it after open().
    void sync() { target.syncSettingsWithProject(project.project(), "Debug"); }
    ARMProject project;
    RecordingHost host;
    ARMGenericTargetInterface target{&host};
};

} // namespace

// ---- loading the library ---------------------------------------------------------------------

TEST(GenericTarget, OpeningAPluginReportsEveryFailureAsAMessageAndKeepsThePath)
{
    RecordingPlugin plugin;
    ASSERT_TRUE(plugin.control);
    QTemporaryDir dir;
    const QString notALibrary = dir.filePath("plain.so");
    {
        QFile f(notALibrary);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not an ELF file");
    }
    // A genuine shared library that loads but has no allocate function, so this case gets past
    // loading and fails at the symbol lookup.
    const QString withoutExport = QStringLiteral(DRAVO_TEST_PLUGIN_DIR "/libarmsimdoorbell.so");
    struct Case
    {
        const char *what;
        QString path;
        bool allocateNull;
        QString message; // the start of the one message
        bool open;
    } cases[] = {
        {"no such file", dir.filePath("missing.so"), false, "Cannot access " + dir.filePath("missing.so"), false},
        {"not a library", notALibrary, false, "Cannot load " + notALibrary + ":", false},
        {"no allocate export", withoutExport, false, "Cannot find AllocateARMGenericDebugInterface in " + withoutExport,
         false},
        {"allocate makes nothing", kRecording, true, "AllocateARMGenericDebugInterface in " + kRecording, false},
        {"a plug-in", kRecording, false, QString(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The flag has to be set before the library is opened below, since allocation happens
        // during the open. Each case gets a new Session, so no failure carries over to the next.
        plugin.control->allocateNull = c.allocateNull;
        plugin.control->calls.clear();
        Session s;
        s.open(c.path);
        EXPECT_EQ(s.target.isOpen(), c.open);
        EXPECT_EQ(s.target.dllFileValue()->propertyValue(), c.path);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(s.host.lines.isEmpty()) << s.host.lines.join('\n').toStdString();
            // Opening makes exactly one call to the plug-in, init. Comparing the whole list also
            // catches a second initialisation or an early connect.
            EXPECT_EQ(plugin.take(), std::vector<std::string>{"init"});
        } else {
            ASSERT_EQ(s.host.lines.size(), 1);
            // Just the start is compared, because the messages continue with details such as the
            // loader's own error text.
            EXPECT_TRUE(s.host.lines[0].startsWith("message " + c.message)) << s.host.lines[0].toStdString();
            // A null object is never initialised.
            EXPECT_TRUE(plugin.take().empty());
            // After a failed open the target offers the same list as one that never had a library,
            // with the path still there to be changed.
            EXPECT_EQ(offeredTitles(s.target), (QStringList{"Generic DLL File", "Applicable Host OS"}));
        }
    }
    plugin.control->allocateNull = false;
}

TEST(GenericTarget, ThePluginsPropertiesReplaceTheLibraryPathAndAreReleasedWithIt)
{
    RecordingPlugin plugin;
    ASSERT_TRUE(plugin.control);
    {
        // The Session lives in an inner block so that its target is gone before the allocation and
        // release counts are compared at the end of the test.
        Session s;
        EXPECT_EQ(offeredTitles(s.target), (QStringList{"Generic DLL File", "Applicable Host OS"}));
        s.open();
        ASSERT_TRUE(s.target.isOpen());
        s.sync();
        // Settings first (declaration order), then the hardware target's own; the status
        // properties only while connected.
        const QStringList open = offeredTitles(s.target);
        // Three settings come from the plug-in and at least one more must follow from the hardware
        // target. The assertion also guards the slice taken next.
        ASSERT_GE(open.size(), 4);
        EXPECT_EQ(open.mid(0, 3), (QStringList{"Speed", "Retries", "Script"}));
        EXPECT_FALSE(open.contains("Generic DLL File"));
        EXPECT_FALSE(open.contains("Firmware"));
        EXPECT_TRUE(open.contains("Target Interface Type")) << "the plug-in can choose JTAG or SWD";
        // The library path is hidden from the offered list while a plug-in is open, yet it must
        // lead the saved list: without it a saved definition could not reopen the plug-in that its
        // other settings belong to.
        EXPECT_EQ(offeredTitles(s.target, true).first(), "Generic DLL File");

        PropertyValue *speed = offered(s.target, "speed");
        ASSERT_TRUE(speed);
        EXPECT_EQ(speed->propertyClass()->enumerates(), (QStringList{"Slow", "Fast"}));
        speed->setValue(QStringLiteral("Slow"));
        PropertyValue *retries = offered(s.target, "retries");
        ASSERT_TRUE(retries);
        EXPECT_EQ(retries->propertyClass()->minimum(), 0);
        EXPECT_EQ(retries->propertyClass()->maximum(), 10);
        EXPECT_EQ(retries->propertyClass()->suffix(), "times");

        ASSERT_TRUE(s.target.connect(QString(), false));
        // The plug-in notes the speed it sees at the moment of connecting, so this shows that the
        // value set above had reached it by then and was not merely stored in the target.
        EXPECT_EQ(plugin.control->speedAtConnect, "Slow");
        const QStringList connected = offeredTitles(s.target);
        EXPECT_TRUE(connected.contains("Firmware"));
        EXPECT_TRUE(connected.contains("Voltage"));
        // Status values are read-only and never saved.
        PropertyValueList save;
        // The loop accepts two outcomes: the status values may be absent from the saved list, or
        // present but read-only and without a save name, which leaves no attribute to write them
        // under.
        s.target.getPropertiesToSave(save);
        for (PropertyValue *v : save)
            if (v->propertyClass()->shortDescription() == "Firmware" || v->propertyClass()->shortDescription() == "Voltage")
                EXPECT_TRUE(v->readOnly() && v->propertyClass()->saveName().isEmpty());
        s.target.disconnect();
        EXPECT_FALSE(offeredTitles(s.target).contains("Firmware"));
    }
    // One allocation for the whole session means that syncing, connecting and disconnecting reuse
    // the same plug-in object. The equal release count shows it is handed back to the plug-in
    // once.
    EXPECT_EQ(plugin.control->allocations, 1);
    EXPECT_EQ(plugin.control->releases, 1);
}

TEST(GenericTarget, ASavedDefinitionOpensTheLibraryAndSetsThePluginsSettings)
{
    RecordingPlugin plugin;
    ASSERT_TRUE(plugin.control);
    struct Case
    {
        const char *what;
        QString hosts;
        bool applies;
    } cases[] = {
        {"no host list", QString(), true},
        {"this host among others", "Windows;Linux", true},
        {"other hosts only", "Windows;Darwin", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        QDomDocument doc;
        QDomElement e = doc.createElement("ARMGenericTargetInterface");
        // One element carries both the library path and the plug-in's own setting. The speed
        // property exists only once the plug-in is open, so the load has to open the library
        // before it can apply the speed.
        e.setAttribute("DLLFileName", kRecording);
        e.setAttribute("speed", "Slow");
        // An attribute that matches no property must be passed over: loadProperties still returns
        // true and the other settings still arrive.
        e.setAttribute("nosuchproperty", "x");
        if (!c.hosts.isNull())
            e.setAttribute("host", c.hosts);
        // The host list is separated by semicolons, and a definition without one applies
        // everywhere. When this host is not listed, the load returns false and the library is not
        // opened at all.
        EXPECT_EQ(s.target.loadProperties(e), c.applies);
        EXPECT_EQ(s.target.isOpen(), c.applies);
        if (c.applies) {
            PropertyValue *speed = offered(s.target, "speed");
            ASSERT_TRUE(speed);
            EXPECT_EQ(speed->toString(), "Slow");
        }
    }
}

// ---- pass-throughs, connection and JTAG --------------------------------------------------------

TEST(GenericTarget, WithoutAPluginThePassThroughsAnswerNothingAndConnectRefuses)
{
    Session s;
    EXPECT_FALSE(s.target.canJTAG());
    EXPECT_FALSE(s.target.hasTIF());
    EXPECT_FALSE(s.target.canListAndSelectConnections());
    EXPECT_STREQ(s.target.connectionHelpDescription(), "");
    EXPECT_TRUE(s.target.listConnections().isEmpty());
    EXPECT_TRUE(s.target.targetInterfaceImplementation().isEmpty());
    EXPECT_EQ(s.target.getObjectPixmap(false), "GenericChip");
    // These calls return nothing, so the check is simply that they come back without a plug-in to
    // forward to.
    s.target.setMaximumJTAGFrequency(1000000);
    s.target.trst();
    s.target.cycleTCK();
    s.target.scanIR(8, 1);
    s.target.startTrace2();
    // 77 is a marker value. Without a plug-in the trace call returns null and must leave the
    // caller's count as it was, so callers have to test the pointer and not the count.
    unsigned count = 77;
    EXPECT_EQ(s.target.getETMv3Trace(count), nullptr);
    EXPECT_EQ(count, 77u);
    try {
        s.target.connect(QString(), false);
        ADD_FAILURE() << "connect without a plug-in";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "Generic .dll is not open.");
    }
    EXPECT_TRUE(s.host.lines.isEmpty()) << "no transcript group";
}

TEST(GenericTarget, ConnectPassesTheNameAndInterfaceTypeAndEndsItsGroupOnFailure)
{
    RecordingPlugin plugin;
    ASSERT_TRUE(plugin.control);
    struct Case
    {
        const char *what;
        QString connection, tif;
        bool fails;
        // The expected record is the connection name followed by the interface type, 0 for JTAG
        // and 1 for SWD. An empty name reaches the plug-in as a null pointer, recorded as (null).
        std::string call;
    } cases[] = {
        {"empty name, JTAG", QString(), "JTAG", false, "connect (null) 0"},
        {"a name, SWD", "EMU-B", "SWD", false, "connect EMU-B 1"},
        {"the plug-in refuses", "EMU-A", "JTAG", true, "connect EMU-A 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Set for every case, false included, so that the refusing case cannot affect another one.
        plugin.control->connectFails = c.fails;
        Session s;
        s.open();
        s.sync();
        ASSERT_TRUE(offered(s.target, "tif"));
        offered(s.target, "tif")->setValue(c.tif);
        EXPECT_EQ(s.target.listConnections(), (QStringList{"EMU-A", "EMU-B"}));
        EXPECT_STREQ(s.target.connectionHelpDescription(), "The emulated adapter's serial number.");
        // Opening and listing connections have already made calls. Dropping them makes the connect
        // call the first entry checked below.
        plugin.take();
        bool threw = false;
        try {
            s.target.connect(c.connection, false);
        } catch (const HException &e) {
            threw = true;
            EXPECT_EQ(e.message(), "emulated adapter failure");
        }
        EXPECT_EQ(threw, c.fails);
        const std::vector<std::string> calls = plugin.take();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0], c.call);
        ASSERT_GE(s.host.lines.size(), 2);
        // The transcript group opens under the plug-in's name and must be closed on both paths. If
        // the exception skipped the end line, later output would stay inside this group.
        EXPECT_EQ(s.host.lines.first(), "begin/0 Recording Adapter Log");
        EXPECT_TRUE(s.host.lines.last().startsWith("end ")) << s.host.lines.last().toStdString();
        EXPECT_TRUE(s.host.lines.contains("message connected to the recording adapter"));
        // A refused connect leaves the target disconnected, although the plug-in stays open and
        // has already printed its message. The icon follows the same state.
        EXPECT_EQ(s.target.isConnected(), !c.fails);
        EXPECT_EQ(s.target.getObjectPixmap(false), c.fails ? "TargetUSB" : "TargetUSBSelected");
        if (s.target.isConnected())
            s.target.disconnect();
    }
    plugin.control->connectFails = false;
}

TEST(GenericTarget, ScanBitsAndLengthsOutsideTheBuffersAreRefused)
{
    RecordingPlugin plugin;
    ASSERT_TRUE(plugin.control);
    Session s;
    s.open();
    ASSERT_TRUE(s.target.canJTAG());
    // The buffer holds 8192 bits, so valid bit positions run from 0 to 8191, and a scan may be at
    // most 8192 bits long.
    EXPECT_EQ(s.target.getTargetInterfaceMaxScanChainBits(), 8192u);
    const auto refused = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const HException &) {
            return true;
        }
        return false;
    };
    ARMGenericTargetInterface &t = s.target;
    // The pack, fill and unpack calls take a first and a last position, both included. Scan calls
    // take a length and a count whose product must fit: 4097 times 2 is 8194, two bits too many.
    // 0x10000 times 0x10000 is 2 to the power 32, which wraps to 0 in 32 bits, so a plain
    // multiplication would let it through.
    struct Case
    {
        const char *what;
        std::function<void()> call;
        bool refused;
    } cases[] = {
        {"pack at the end", [&] { t.packScanChain(0xF, 8188, 8191); }, false},
        {"pack past the end", [&] { t.packScanChain(0xF, 8190, 8193); }, true},
        {"pack far past the end", [&] { t.packScanChain(1, 1u << 20, 1u << 20); }, true},
        {"pack reversed", [&] { t.packScanChain(1, 9, 3); }, true},
        {"fill past the end", [&] { t.fillScanChain(true, 0, 8192); }, true},
        {"fill all", [&] { t.fillScanChain(true, 0, 8191); }, false},
        {"unpack past the end", [&] { t.unpackScanChain(9000, 9003); }, true},
        {"scan the whole buffer", [&] { t.scanDR(8192, 1); }, false},
        {"scan past the buffer", [&] { t.scanIR(8193, 1); }, true},
        {"length times count past it", [&] { t.scanDR(4097, 2); }, true},
        {"overflowing product", [&] { t.scanDR(0x10000, 0x10000); }, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(refused(c.call), c.refused) << c.what;

    // One scan per call whatever the count, through the chain values of selectDevice; the
    // recording plug-in's chain is a one-bit bypass register.
    t.selectDevice(1, 2, 3, 4);
    // Clears the low 64 bits first, since the cases above left other bits in the buffer. Only the
    // pattern packed next is then set in the range that gets scanned and read back.
    t.fillScanChain(false, 0, 63);
    t.packScanChain(0xA5, 0, 7);
    plugin.take();
    t.scanIR(8, 3);
    t.scanDR(9, 1);
    // The first number is 1 for an instruction scan and 0 for a data scan. The instruction scan
    // carries the first two chain values, 1 and 2, and the data scan the last two, 3 and 4; the
    // length comes last.
    EXPECT_EQ(plugin.take(), (std::vector<std::string>{"scanJTAG 1 1 2 8", "scanJTAG 0 3 4 9"}));
    // The bypass register delays the data by one bit, so nine bits are scanned to get the
    // eight-bit pattern back whole: 0xA5 returns as 0x14A.
    EXPECT_EQ(t.unpackScanChain(0, 8), 0xA5u << 1);
}

TEST(GenericTarget, SingleClocksAndTheResetSequencesReachThePlugin)
{
    RecordingPlugin plugin;
    ASSERT_TRUE(plugin.control);
    Session s;
    s.open();
    plugin.take();
    s.target.trst();
    // Setting TMS or TDI makes no plug-in call of its own. The levels are held until cycleTCK
    // sends them with one clock, and the 5 given here arrives as 1.
    s.target.setTMS(5);
    s.target.setTDI(0);
    // Must be set before the clock, because getTDO answers with what the last cycle brought back.
    plugin.control->tdoBits = 1;
    s.target.cycleTCK();
    EXPECT_EQ(s.target.getTDO(), 1u);
    s.target.setMaximumJTAGFrequency(2000000);
    EXPECT_EQ(plugin.take(),
              (std::vector<std::string>{"cycleJTAG 0 3f 7", "cycleJTAG 0 1 1", "setMaximumJTAGFrequency 2000000"}));
}

TEST(GenericTarget, TraceGoesThroughThePluginOnlyWhenItCanTrace)
{
    RecordingPlugin plugin;
    ASSERT_TRUE(plugin.control);
    Session s;
    s.open();
    for (bool canTrace : {false, true}) {
        // The flag changes while the same plug-in stays open, so the target has to ask about
        // tracing at each call and cannot remember the answer from opening.
        plugin.control->canTrace = canTrace;
        plugin.take();
        s.target.startTrace2();
        unsigned count = 99;
        unsigned char *data = s.target.getETMv3Trace(count);
        EXPECT_EQ(data != nullptr, canTrace);
        EXPECT_EQ(count, canTrace ? 4u : 99u);
        if (data)
            EXPECT_EQ(data[3], 4);
        // When the plug-in cannot trace, data is null here, and the release must not be passed on
        // to it.
        s.target.releaseETMv3Trace(data);
        s.target.stopTrace2();
        EXPECT_EQ(plugin.take(), canTrace ? (std::vector<std::string>{"startTraceCapture", "getTraceData",
                                                                        "releaseTraceData", "stopTraceCapture"})
                                          : std::vector<std::string>{});
    }
}

// ---- the debug interfaces ---------------------------------------------------------------------

TEST(GenericTarget, TheDebugInterfaceFollowsTheTypeAndCore)
{
    RecordingPlugin plugin;
    ASSERT_TRUE(plugin.control);
    struct Case
    {
        const char *type, *core, *architecture;
        int kind; // 0 none, 1 EmbeddedICE, 2 Cortex-M
        // The debug interface type and the core decide together: ADIv5 gives a Cortex-M interface
        // for a Cortex-M3 but none for a Cortex-A8. Codes are not unique to a core; ARM7TDMI-S and
        // Cortex-R4F are both announced as 1.
        int code; // the core code announced to selectDevice
    } cases[] = {
        {"ARM7TDI", "ARM7TDMI", "v4T", 1, 0},      {"ARM7DI", "ARM7TDMI-S", "v4T", 1, 1},
        {"ARM9TDI", "ARM926EJ-S", "v5TE", 1, 7},   {"ARM9TDI", "ARM920T", "v4T", 1, 3},
        {"ADIv5", "Cortex-M3", "v7M", 2, 102},     {"ADIv5", "Cortex-M0", "v6M", 2, 100},
        {"ADIv5", "Cortex-A8", "v7A", 0, 9},       {"ARM11", "ARM1136J-S", "v6", 0, 1},
        {"ARM7TDI", "Cortex-R4F", "v7R", 1, 1},    {"ARM7TDI", "Cortex-R4", "v7R", 1, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.core);
        Session s(c.core, c.type, c.architecture);
        s.open();
        s.sync();
        EXPECT_EQ(int(GenericAdapter::coreCode(s.target.coreType())), c.code);
        // The caller owns the interface that createDebugInterface returns. It is null or of
        // neither generic class when kind is 0, and both casts below then give null.
        std::unique_ptr<ARMDebugInterface> di(
            s.target.createDebugInterface(QString(), s.target.debugInterfaceType(), s.target.coreType()));
        EXPECT_EQ(dynamic_cast<GenericARMDIDebugInterface *>(di.get()) != nullptr, c.kind == 1);
        EXPECT_EQ(dynamic_cast<GenericARMv7MDebugInterface *>(di.get()) != nullptr, c.kind == 2);
        if (c.kind == 0) {
            try {
                // An open plug-in is not enough to connect. Without a matching debug interface the
                // call throws, and the target must not be left marked as connected.
                s.target.connect(QString(), false);
                ADD_FAILURE() << "connected without a debug interface";
            } catch (const HException &e) {
                EXPECT_EQ(e.message(), "No ARM debug interface");
            }
            EXPECT_FALSE(s.target.isConnected());
        }
    }
}

TEST(GenericTarget, EmbeddedIceOperationsBecomePluginCalls)
{
    RecordingPlugin plugin;
    ASSERT_TRUE(plugin.control);
    Session s("ARM7TDMI", "ARM7TDI");
    s.open();
    s.sync();
    // The padding of the chain reaches selectDevice in the order after-IR, before-IR, after-DR, before-DR.
    s.target.selectDevice(4, 5, 1, 2);
    // The core reports debug state, so that the bracketed accesses find it halted.
    plugin.control->debugRegisters[1] = 0x9;
    ASSERT_TRUE(s.target.connect(QString(), false));
    auto *connected = dynamic_cast<GenericARMDIDebugInterface *>(s.target.getDebugInterface());
    ASSERT_NE(connected, nullptr);
    GenericARMDIDebugInterface &di = *connected;
    unsigned long id = 0;
    // Discards the calls made by the target's own connect, so that the record starts with the
    // direct connect below.
    plugin.take();
    di.connect(&id);
    EXPECT_EQ(id, 0x3F0F0F0Fu);
    EXPECT_EQ(di.idcode(), 0x3F0F0F0Fu);
    std::vector<std::string> calls = plugin.take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "selectDevice 0 1 0 0 0 0");
    // A null pointer skips selectDevice and keeps the code.
    plugin.control->idcode = 0x12345678;
    di.connect(nullptr);
    EXPECT_EQ(di.idcode(), 0x3F0F0F0Fu);
    // rfind with position 0 tests whether the call starts with the word. No call recorded since
    // the null connect may be a selectDevice.
    for (const std::string &call : plugin.take())
        EXPECT_NE(call.rfind("selectDevice", 0), 0u) << call;

    // The communications channel: ready is bit 1 of register 4; a write keeps its timeout.
    for (auto [value, ready] : {std::pair{0x2u, true}, {0x1u, false}, {0xFFFFFFFDu, false}, {0x3u, true}}) {
        // The values isolate bit 1: 0xFFFFFFFD has every other bit set and still means not ready,
        // while 3 is ready although bit 0 is set too.
        plugin.control->debugRegisters[4] = value;
        EXPECT_EQ(di.commReadReady(), ready) << value;
    }
    const unsigned long words[2] = {7, 8};
    plugin.take();
    // Both words go out in a single plug-in call to register 5, with the count 2 and the timeout
    // 1234 unchanged.
    di.commWriteWords(2, words, 1234, true);
    EXPECT_EQ(plugin.take(), std::vector<std::string>{"writeDebugRegister 5 2 1234"});
    // ETM and ETB registers at 0x1000 + n and 0x2000 + n.
    di.setETMRegister(8, 0x55);
    EXPECT_EQ(plugin.control->debugRegisters[0x1008], 0x55u);
    plugin.control->debugRegisters[0x2001] = 0x99;
    EXPECT_EQ(di.getETBRegister(1), 0x99u);
    // The three JTAG sequences.
    plugin.take();
    // The recorded numbers are the TDI bits, the TMS bits and the clock count. trst sends 0x3f
    // over seven clocks, six ones and a zero; the interface reset sends 0x1f over six, five ones
    // and a zero. Five clocks with TMS high bring any JTAG TAP to its reset state.
    di.trst();
    di.resetDebugInterface2();
    di.runTestIdle();
    EXPECT_EQ(plugin.take(), (std::vector<std::string>{"cycleJTAG 0 3f 7", "cycleJTAG 0 1f 6", "cycleJTAG 0 0 1"}));
    // Peeks and pokes ask for exact byte accesses, downloads and uploads for any width.
    unsigned char b[4] = {1, 2, 3, 4};
    di.pokeBytesDirect(0x100, 4, b);
    di.downloadBytesDirect(0x200, 4, b);
    di.uploadBytesDirect(0x200, 4, b);
    calls = plugin.take();
    // The transfers are looked up in the record and not compared as a full list, so other calls
    // made around them do not matter. The last number is the access width: 1 demands bytes, 0
    // leaves the choice to the plug-in.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "writeBytes 100 4 1"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "writeBytes 200 4 0"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "readBytes 200 4 0"), calls.end());
    // Coprocessor 15 answers by result, without throwing.
    plugin.control->cpRegisters[15u << 24 | 1u << 16] = 0x78;
    unsigned long cp = 0;
    // The recording plug-in keys coprocessor registers by the coprocessor number from bit 24 and
    // the first register number from bit 16, so register 1 of coprocessor 15 is found at
    // 0x0F010000.
    EXPECT_TRUE(di.peekCP15(1, 0, 0, 0, &cp));
    EXPECT_EQ(cp, 0x78u);
}

TEST(GenericTarget, AFailedMemoryCallEndsItsDebugAccessBracket)
{
    RecordingPlugin plugin;
    ASSERT_TRUE(plugin.control);
    Session s("ARM7TDMI", "ARM7TDI");
    s.open();
    s.sync();
    // The bracket needs the connected debug interface and a core in debug state.
    plugin.control->debugRegisters[1] = 0x9;
    ASSERT_TRUE(s.target.connect(QString(), false));
    auto *connected = dynamic_cast<GenericARMDIDebugInterface *>(s.target.getDebugInterface());
    ASSERT_NE(connected, nullptr);
    GenericARMDIDebugInterface &di = *connected;
    // Switched on after connecting, so that the failure hits the memory calls under test and not
    // the connect.
    plugin.control->memoryFails = true;
    unsigned char b[8] = {};
    const unsigned short h[2] = {1, 2};
    const unsigned w[2] = {1, 2};
    const std::function<void()> calls[] = {
        [&] { di.pokeBytesDirect(0, 8, b); },        [&] { di.peekBytesDirect(0, 8, b); },
        [&] { di.downloadBytesDirect(0, 8, b); },    [&] { di.uploadBytesDirect(0, 8, b); },
        [&] { di.pokeMultUint16Direct(0, 2, h); },   [&] { di.pokeMultUint32Direct(0, 2, w); },
    };
    for (const auto &call : calls) {
        // The nesting is read anew for each call, so a bracket left open is reported against the
        // call that caused it. Such a leftover would make the target believe a debug access is
        // still in progress.
        const int before = s.target.debugAccessNesting();
        try {
            call();
            ADD_FAILURE() << "a failed plug-in call passed";
        } catch (const HException &e) {
            // The plug-in's own error text has to survive the unwinding of the bracket unchanged.
            EXPECT_EQ(e.message(), "emulated adapter failure");
        }
        EXPECT_EQ(s.target.debugAccessNesting(), before);
    }
}

TEST(GenericTarget, CortexMInstructionsAndDebugRegistersThroughThePlugin)
{
    RecordingPlugin plugin;
    ASSERT_TRUE(plugin.control);
    Session s("Cortex-M3", "ADIv5", "v7M");
    s.open();
    s.sync();
    // Built directly on the open plug-in without connecting the target, so the records below hold
    // just the calls of the operation being tested.
    GenericARMv7MDebugInterface di(&s.target, s.target.plugin());
    plugin.control->cpRegisters[10u << 24 | 2u << 16 | 0] = 0x11111111;
    plugin.control->cpRegisters[10u << 24 | 2u << 16 | 4] = 0x22222222;
    struct Case
    {
        const char *what;
        // Bit 20 gives the direction: 0xEC510B12 reads the double register and 0xEC410B13 writes
        // one. Bit 8 separates the double form from the single-precision 0xEC510A12, which is
        // refused.
        unsigned long instruction;
        bool ok;
        std::vector<std::string> calls;
    } cases[] = {
        // VMOV r0, r1, d2
        {"D2 to two core registers", 0xEC510B12, true, {"readCPRegister 10 2 0 0 0", "readCPRegister 10 2 0 0 4"}},
        // VMOV d3, r0, r1
        {"two core registers to D3", 0xEC410B13, true,
         {"writeCPRegister 10 3 0 0 0 aaaa", "writeCPRegister 10 3 0 0 4 bbbb"}},
        {"a data-processing instruction", 0xE0810002, false, {}},
        {"a single-precision move", 0xEC510A12, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        plugin.take();
        // These serve as input and output. The write case sends them as the low half at offset 0
        // and the high half at offset 4; the read case overwrites them. They are set again for
        // each case.
        unsigned long first = 0xAAAA, second = 0xBBBB;
        // An instruction that cannot be expressed as coprocessor register calls returns false and
        // must not touch the plug-in, hence the empty call lists.
        EXPECT_EQ(di.executeInstruction(c.instruction, 2, 2, &first, &second), c.ok);
        EXPECT_EQ(plugin.take(), c.calls);
        if (c.instruction == 0xEC510B12) {
            EXPECT_EQ(first, 0x11111111u);
            EXPECT_EQ(second, 0x22222222u);
        }
    }
    // The ROM table address from MEM-AP register 0xF8, 0 when the plug-in cannot read it.
    EXPECT_EQ(di.getROMBaseAddress(), 0u);
    plugin.control->debugRegisters[0xF8] = 0xE00FF003;
    // The register value is returned whole, with its low bits 0x003 still in place, so a caller
    // that wants a plain address has to mask them.
    EXPECT_EQ(di.getROMBaseAddress(), 0xE00FF003u);
    unsigned v = 0;
    EXPECT_TRUE(di.setDebugRegister2(0x20, 0x5));
    EXPECT_TRUE(di.getDebugRegister2(0x20, v));
    EXPECT_EQ(v, 5u);
    // Reset through the plug-in when it can, then halt through it.
    plugin.control->canReset = true;
    plugin.take();
    // The argument 20 is passed on to the plug-in's reset unchanged. The halt has to follow the
    // reset, so the order of the two records matters.
    di.resetAndStop(20);
    EXPECT_EQ(plugin.take(), (std::vector<std::string>{"resetTarget 20", "enterDebugState"}));
    EXPECT_TRUE(di.isStopped());
}

// ---- the product's ST-LINK plug-in on the emulated Cortex-M3 -----------------------------------

namespace {

// What the test needs from the build: the raw image to download and the symbol addresses to stop
// at and read from. ok stays false if a tool fails, the image cannot be opened or a needed symbol
// is absent.
struct BuiltProgram
{
    QByteArray image;
    std::map<std::string, unsigned> symbols;
    bool ok = false;
};

// Runs a tool and waits up to a minute. A tool that is missing, hangs, crashes or returns a
// non-zero code is recorded as a test failure together with its error output, and false lets the
// caller stop.
bool run(const QString &tool, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << (tool + " " + args.join(' ') + ": " + p.readAllStandardError()).toStdString();
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

BuiltProgram buildCortexM3Program()
{
    BuiltProgram b;
    // The directory and its files vanish when this function returns, so the image and symbols are
    // copied into the result before that.
    QTemporaryDir dir;
    const QString elf = dir.filePath("p.elf"), bin = dir.filePath("p.bin");
    const QString data = QStringLiteral(DRAVO_SOURCE_DIR "/probe/tests/data/");
    QByteArray nm;
    // The steps run in order and the first failure skips the rest. The image keeps just the .text
    // section, so the vector table that the test later reads at address 0 has to be inside it.
    if (!run("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-O1", "-nostdlib", "-nostartfiles", "-ffreestanding",
                                   "-T", data + "program.ld", "-o", elf, data + "program.c"})
        || !run("arm-none-eabi-objcopy", {"-O", "binary", "-j", ".text", elf, bin})
        || !run("arm-none-eabi-nm", {elf}, &nm))
        return b;
    for (const QByteArray &line : nm.split('\n')) {
        // A defined symbol is printed by nm as address, type and name, which gives three fields.
        // Undefined symbols have blanks in place of the address, split differently and are
        // skipped.
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 3)
            b.symbols[f[2].toStdString()] = f[0].toUInt(nullptr, 16);
    }
    QFile f(bin);
    b.ok = f.open(QIODevice::ReadOnly) && b.symbols.count("main") && b.symbols.count("done")
           && b.symbols.count("result");
    b.image = f.readAll();
    return b;
}

// Computes on the host what the program should have stored. fibonacci(0) is 0 and fibonacci(3)
// goes through the pairs 0,1 then 1,1 then 1,2 then 2,3 and returns 2.
unsigned fibonacci(unsigned n)
{
    unsigned a = 0, b = 1;
    while (n--) {
        const unsigned t = a + b;
        a = b;
        b = t;
    }
    return a;
}

} // namespace

TEST(GenericTarget, TheStLinkPluginDownloadsAndRunsAProgramToMainOnTheEmulatedCortexM3)
{
    const BuiltProgram program = buildCortexM3Program();
    ASSERT_TRUE(program.ok);
    // The emulated bus is shared by all tests in the process, so it is emptied before the adapter
    // is attached and again at the end.
    FakeUsb::clear();
    ARMSimulatorRAM ram;
    // The layers are joined by pointers: the memory sits behind the debug port, which the adapter
    // firmware drives, which answers for the USB device. All are declared before the Session so
    // that they outlive the target that uses them.
    CortexMDapAccess dap(&ram);
    StLinkFirmware firmware(&dap);
    FakeUsbDevice device;
    device.vendorId = 0x0483;
    device.productId = 0x3748;
    device.serial = "EMU0001";
    device.function = &firmware;
    FakeUsb::attach(device);
    dap.system().resetAndRun(); // an empty core, running

    Session s("Cortex-M3", "ADIv5", "v7M");
    s.open(kStLink);
    ASSERT_TRUE(s.target.isOpen()) << s.host.lines.join('\n').toStdString();
    s.sync();
    ASSERT_TRUE(offered(s.target, "tif"));
    // The interface type has to be chosen before connecting, because it is passed to the plug-in
    // with the connect call.
    offered(s.target, "tif")->setValue(QStringLiteral("SWD"));
    ASSERT_TRUE(s.target.connect(QString(), true)) << s.host.lines.join('\n').toStdString();
    EXPECT_TRUE(s.target.targetInterfaceImplementation().contains("st-link", Qt::CaseInsensitive))
        << s.target.targetInterfaceImplementation().toStdString();
    EXPECT_TRUE(offeredTitles(s.target).contains("Firmware Version"));
    s.target.stop();

    // Download through the target; the emulated memory and a read back through the target
    // both equal the image objcopy made.
    const auto *bytes = reinterpret_cast<const unsigned char *>(program.image.constData());
    s.target.downloadBytes(0, unsigned(program.image.size()), bytes);
    QByteArray inRam(program.image.size(), 0);
    for (int i = 0; i < inRam.size(); ++i) {
        std::uint32_t v = 0;
        // Reads the emulated memory directly, around the plug-in and adapter. Otherwise matching
        // errors in download and upload could cancel out in the read back.
        dap.system().read(std::uint32_t(i), 1, v);
        inRam[i] = char(v);
    }
    EXPECT_EQ(inRam, program.image);
    QByteArray readBack(program.image.size(), 0);
    s.target.uploadBytes(0, unsigned(readBack.size()), reinterpret_cast<unsigned char *>(readBack.data()));
    EXPECT_EQ(readBack, program.image);

    // Start at the reset vector with the vector table's stack.
    const unsigned sp = s.target.peekUint32(0), entry = s.target.peekUint32(4);
    ARMRegisters &r = *s.target.registers2();
    // Bit 24 of the status register is the Thumb bit. A Cortex-M core faults if it executes with
    // this bit clear, so it is set before the first run.
    r.setRegister(ARMRegisters::cpsr, 0x01000000);
    // The stack pointer is written both as the main stack's register and as r13, so the two views
    // agree before the core starts.
    r.setRegister(ARMRegisters::sp_main, sp);
    r.setRegister(ARMRegisters::r13, sp);
    // Bit 0 of the reset vector marks Thumb code and is not part of the address. The symbol
    // addresses are masked in the same way before they are used or compared.
    r.setPC(entry & ~1u);
    s.target.debugBegin();
    const auto runTo = [&](const char *symbol) {
        // at() throws for an unknown symbol, but the build already made sure that main and done
        // exist. The breakpoint covers two bytes, the size of the smallest Thumb instruction.
        ARMBreakpoint *b = s.target.addBreakpoint(program.symbols.at(symbol) & ~1u, 2, 0, 0xFFFFFFFFu, 0,
                                                  ARMTargetInterface::BreakExecution, true);
        EXPECT_NE(b, nullptr);
        s.target.go();
        bool stopped = false, comm = false;
        // The number of polls is limited, so a core that never reaches the symbol fails the test
        // and does not hang it.
        for (int i = 0; i < 20000 && !stopped; ++i)
            s.target.poll(stopped, comm);
        EXPECT_TRUE(stopped) << "the core did not stop at " << symbol;
        // A null breakpoint was reported above by a non-fatal check, so execution gets this far
        // and has to guard the removal.
        if (b)
            s.target.removeBreakpoint(b);
    };
    runTo("main");
    EXPECT_EQ(r.getPC(), program.symbols.at("main") & ~1u);
    // Compares r0 to r15 as fetched through the adapter with the emulated core's own values, so a
    // register that is swapped or out of date on the way shows up by number.
    for (unsigned n = 0; n < 16; ++n)
        EXPECT_EQ(r.getRegister(ARMRegisters::Register(n)), dap.system().registers().getRegister(ARMRegisters::Register(n)))
            << "r" << n;
    // Continues from main, where the first run stopped. By the time done is reached, the results
    // must have been written.
    runTo("done");
    EXPECT_EQ(r.getPC(), program.symbols.at("done") & ~1u);
    // The program leaves eight consecutive words at result, four bytes apart. They must be the
    // Fibonacci numbers 10 to 17, from 55 up to 1597.
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(s.target.peekUint32(program.symbols.at("result") + 4 * i), fibonacci(i + 10)) << i;
    // Closes the bracket opened by debugBegin before the first run, and has to come before the
    // disconnect.
    s.target.debugEnd();
    s.target.disconnect();
    EXPECT_FALSE(s.target.isConnected());
    FakeUsb::clear();
}
