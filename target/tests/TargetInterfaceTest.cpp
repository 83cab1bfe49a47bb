// The target base: its own properties and their saved form, connection selection, the load
// bracket, capabilities and the small defaults.
#include "TargetTestSupport.h"

#include <QDomDocument>

#include <gtest/gtest.h>

namespace {

// Keeps the order in which getProperties appends the values, so the comparisons below check the
// sequence as well as the names.
QStringList saveNames(TargetInterface &target)
{
    PropertyValueList list;
    target.getProperties(list);
    QStringList names;
    for (PropertyValue *v : std::as_const(list))
        names.append(v->propertyClass()->saveName());
    return names;
}

// Saves into a fresh element of a throwaway document and flattens its attributes into text such as
// "Connection=x loaderEraseAll=Yes". A target that writes nothing gives an empty string.
QString savedAttributes(TargetInterface &target)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("T"));
    document.appendChild(element);
    target.saveProperties(element);
    QStringList pairs;
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        pairs.append(attributes.item(i).nodeName() + "=" + attributes.item(i).nodeValue());
    // The attribute map promises no order, so sorting makes the text stable. The comparison is
    // case-sensitive, which puts "Connection" before "loaderEraseAll".
    pairs.sort();
    return pairs.join(QLatin1Char(' '));
}

// A target that lists connections.
class ListingTarget : public MemoryTarget
{
public:
    using MemoryTarget::MemoryTarget;
    bool canListAndSelectConnections() override { return true; }
    QStringList listConnections() override { return connections; }
    const char *connectionHelpDescription() override { return "Pick one of the probes."; }
    // Assigned directly by the tests after construction; until then the target lists nothing.
    QStringList connections;
};

// Bit 0x100 is erase range and bit 0x800 is erase all. 0x14F holds the first without the second,
// so loaderEraseAll stays out of the list, while 0x900 holds both.
TEST(TargetInterfaceBase, PropertiesListedBySituation)
{
    RecordingHost host;
    ByteMemory memory(16);
    struct Case {
        const char *name;
        int capabilities;
        bool connected;
        QStringList expected;
    };
    const Case cases[] = {
        {"loader capabilities, unconnected", 0x14F, false, {"noLoadSections"}},
        {"connected: the device type first", 0x14F, true, {"device_id", "noLoadSections"}},
        {"erase all without erase range: no erase-all property", 0x800, false, {"noLoadSections"}},
        {"erase range and erase all", 0x900, false, {"loaderEraseAll", "noLoadSections"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MemoryTarget target(&memory, &memory, &host, c.capabilities);
        target.connected = c.connected;
        EXPECT_EQ(saveNames(target), c.expected);
    }
    // Even a "Yes" does not list loaderEraseAll without both capabilities.
    MemoryTarget target(&memory, &memory, &host, 0x800);
    // The setter stores the value whatever the capabilities are; they decide the listing, not the
    // flag.
    target.setLoaderEraseAll(true);
    EXPECT_TRUE(target.loaderEraseAll());
    EXPECT_EQ(saveNames(target), QStringList{"noLoadSections"});
}

TEST(TargetInterfaceBase, SavedFormAndLoading)
{
    RecordingHost host;
    ByteMemory memory(16);
    // 0x900 has both erase bits, without which loaderEraseAll would be missing from the saved text
    // below.
    ListingTarget target(&memory, &memory, &host, 0x900);
    target.connections = {"usb0", "usb1"};
    EXPECT_EQ(savedAttributes(target), "") << "a fresh target writes no attribute";
    target.selectConnection("x");
    EXPECT_EQ(savedAttributes(target), "Connection=x");
    target.setLoaderEraseAll(true);
    target.connected = true;
    target.setDeviceId("LPC2148");
    EXPECT_EQ(savedAttributes(target), "Connection=x loaderEraseAll=Yes") << "device_id is read-only";

    // The long description of Connection comes from the target when listed.
    PropertyValueList list;
    target.getProperties(list);
    // Connection is appended after the other properties, so last() picks it.
    EXPECT_EQ(list.last()->propertyClass()->longDescription(), "Pick one of the probes.");

    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("MemoryTarget"));
    // "X" differs from the id set above, so the checks can tell whether the attribute was applied.
    element.setAttribute("device_id", "X");
    element.setAttribute("noLoadSections", "a;b");
    element.setAttribute("unknown", "y");
    target.connected = false;
    // An attribute that matches no listed property is skipped and does not make the load fail.
    // Here that holds for "unknown" and, while unconnected, for device_id too.
    EXPECT_TRUE(target.loadProperties(element));
    EXPECT_EQ(target.deviceId(), "LPC2148") << "device_id is not listed while unconnected";
    target.connected = true;
    // The same element now sets the id: being read-only keeps device_id out of the saved form but
    // does not stop it from being loaded.
    EXPECT_TRUE(target.loadProperties(element));
    EXPECT_EQ(target.deviceId(), "X");
    // The element had no Connection or loaderEraseAll attribute, and a missing attribute leaves
    // the current value alone.
    EXPECT_EQ(savedAttributes(target), "Connection=x loaderEraseAll=Yes noLoadSections=a;b");
}

TEST(TargetInterfaceBase, SelectedConnection)
{
    RecordingHost host;
    ByteMemory memory(16);
    struct Case {
        const char *name;
        QStringList listed;
        QString stored;
        QString expected;
    };
    const Case cases[] = {
        {"stored and listed", {"a", "b"}, "b", "b"},
        {"stored but not listed: the first", {"a", "b"}, "c", "a"},
        {"nothing listed: null", {}, "a", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListingTarget target(&memory, &memory, &host);
        target.connections = c.listed;
        target.selectConnection(c.stored);
        EXPECT_EQ(target.getSelectedConnection(), c.expected);
        // A null and an empty QString compare equal, so the line above cannot tell them apart;
        // nullness needs its own check.
        EXPECT_EQ(target.getSelectedConnection().isNull(), c.expected.isNull());
    }
    // Without the listing overrides the stored name is not reported, even though one was selected.
    MemoryTarget plain(&memory, &memory, &host);
    plain.selectConnection("a");
    EXPECT_TRUE(plain.getSelectedConnection().isNull());
}

TEST(TargetInterfaceBase, NestedLoadBracket)
{
    RecordingHost host;
    ByteMemory memory(16);
    MemoryTarget target(&memory, &memory, &host);
    target.loadBegin();
    target.erasedCodeRangeSet().add(0, 9, true);
    target.loadBegin();
    EXPECT_EQ(target.erasedCodeRangeSet().count(), 1) << "an inner loadBegin keeps the erased ranges";
    target.loadEnd();
    target.loadEnd();
    // Two begins and two ends give one event of each kind: the hooks run at the outermost level,
    // not for the inner pair.
    EXPECT_EQ(target.events, (QStringList{"loadBeginInitial", "loadEndFinal"}));
    EXPECT_EQ(target.loadNestingLevel(), 0);
    target.loadBegin();
    EXPECT_EQ(target.erasedCodeRangeSet().count(), 0) << "the next outer loadBegin clears them";

    // A failing loadEndFinal still closes the level.
    target.throwAtLoadEnd = true;
    // If the exception left the level at 1, the next loadBegin would count as an inner one and
    // keep stale erased ranges.
    EXPECT_THROW(target.loadEnd(), HException);
    EXPECT_EQ(target.loadNestingLevel(), 0);
}

TEST(TargetInterfaceBase, DefaultsAndSmallMembers)
{
    RecordingHost host;
    ByteMemory memory(16);
    MemoryTarget target(&memory, &memory, &host, 0x14F);
    // Addresses are padded to eight lower-case hex digits.
    EXPECT_EQ(target.addressString(0x1F), "0000001f");
    EXPECT_EQ(target.addressString(0xFFFFFFFF), "ffffffff");
    EXPECT_EQ(target.capabilities(), 0x14Fu);
    // The first argument is a mask, so one call can switch several capabilities.
    target.setCapability(TargetInterface::CapabilityEraseAll | TargetInterface::CapabilityLockAll, true);
    target.setCapability(TargetInterface::CapabilityLoad, false);
    // Plain arithmetic works because 0x14F has 0x800 and 0x4000 clear and 0x4 set; the result is
    // 0x494B.
    EXPECT_EQ(target.capabilities(), 0x14Fu + 0x800 + 0x4000 - 0x4);
    EXPECT_EQ(target.getObjectPixmap(true), "GenericChip");
    EXPECT_FALSE(target.getObjectBold());
    target.connect(QString(), true);
    // The connection decides the picture, not the argument: true gave the plain name before
    // connecting, and false gives the selected one now.
    EXPECT_EQ(target.getObjectPixmap(false), "GenericChipSelected");
    EXPECT_TRUE(target.reconnect());
    EXPECT_EQ(target.getSelectedMemoryInterface(), &memory);
    EXPECT_EQ(target.eeMemory(), nullptr);
    EXPECT_EQ(target.registers(), nullptr);
    EXPECT_TRUE(target.propertyValue(nullptr, false).isNull()) << "no project bound";
    EXPECT_TRUE(target.targetPropertyValue().isNull());
    EXPECT_TRUE(target.memoryMapFile().isNull());
    EXPECT_TRUE(target.targetScript().isNull());
    EXPECT_TRUE(target.executeResetScript(true)) << "nothing to run";
    // A reset with no script to run must not print anything on the host either.
    EXPECT_TRUE(host.lines.isEmpty());
    EXPECT_TRUE(target.debugBegin());
    EXPECT_TRUE(target.isDebugging());
    target.debugEnd();
    EXPECT_FALSE(target.isDebugging());

    int calls = 0;
    // A lambda without captures converts to a plain function pointer but cannot reach the local
    // calls; a static pointer can be used without being captured.
    static int *counter;
    counter = &calls;
    target.setProgressing([] { ++*counter; });
    target.progressing();
    target.progressing();
    EXPECT_EQ(calls, 2);
}

} // namespace
