// Chain measurement, the chain probe and device identification on a simulated chain, against
// the device identities of the openocd target scripts; and the JTAG script methods.
#include "target/SimulatedJTAGTarget.h"
#include "target/tests/JTAGTestSupport.h"

#include "script/ESClass.h"
#include "script/ESContext.h"
#include "script/ESObject.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

using Device = SimulatedJTAGTarget::Device;

namespace {

// The default capture of 0x1 follows the JTAG standard, where the two lowest captured instruction
// bits are 01. An idcode of 0 describes a device without an IDCODE register.
Device device(unsigned irLength, std::uint32_t idcode, std::uint32_t irCapture = 0x1)
{
    Device d;
    d.irLength = irLength;
    d.idcode = idcode;
    d.irCapture = irCapture;
    return d;
}

// Reads the real list from the source tree, so the names and manufacturers expected by the tests
// that use it must change together with that file.
QByteArray installedDeviceList()
{
    return dravo::test::readFile(dravo::test::sourcePath(QStringLiteral("target/data/targets/devices.xml")));
}

} // namespace

// The instruction path is as long as the sum of the registers, for example 8 + 4 + 5 = 17 for
// three devices, while the data path in BYPASS gives one bit for each device.
TEST(TargetJTAG, ChainLengthOfIRAndDRPaths)
{
    struct Case
    {
        const char *name;
        QList<Device> chain;
        unsigned irBits;
        unsigned devices;
    } cases[] = {
        {"one 4-bit device", {device(4, 0x3f0f0f0f)}, 4, 1},
        {"three devices", {device(8, 0x04570041), device(4, 0x25966041), device(5, 0x1457f041)}, 17, 3},
        {"a device without IDCODE", {device(3, 0, 0x5), device(4, 0x3ba00477)}, 7, 2},
        {"thirty-two bit register", {device(32, 0x4ba00477)}, 32, 1},
        {"no device", {}, 0, 0},
    };
    for (const Case &c : cases) {
        SimulatedJTAGTarget chain(c.chain);
        chain.resetTAP();
        // This scan must come first: the device count below relies on the ones it leaves in the
        // instruction registers.
        EXPECT_EQ(chain.detectScanChainLength(true), c.irBits) << c.name;
        // Every instruction register now holds all ones: one BYPASS bit per device.
        EXPECT_EQ(chain.detectScanChainLength(false), c.devices) << c.name;
        // Drops the cycles of the reset and of the two scans above, so that the totals below
        // describe a single data scan.
        chain.clearCycles();
        chain.detectScanChainLength(false);
        // 8192 bits shifted: half zeros, then half ones, plus the moves in and out.
        int shifted = 0, ones = 0;
        for (const SimulatedJTAGTarget::Cycle &cycle : chain.cycles()) {
            shifted += 1;
            ones += cycle.tdi;
        }
        // Half of the 8192 data bits already make 4096, so the cycles that move in and out of the
        // shift state must keep TDI low.
        EXPECT_EQ(ones, 4096) << c.name;
        // 8196 cycles in all, whatever the chain holds: even the empty chain is scanned at full
        // length.
        EXPECT_EQ(shifted, 3 + 8192 + 1) << c.name;
    }
}

TEST(TargetJTAG, ProbeReadsIdcodesBypassBitsAndInstructionRegisters)
{
    // Nearest TDO first: a device without IDCODE sits between two that have one.
    // Its instruction register's length is worked out from the captured bits, which end where the
    // next device's first captured one begins.
    SimulatedJTAGTarget chain({device(8, 0x04570041), device(3, 0, 0x1), device(5, 0x1457f041, 0x11)});
    // The list supplies the names and the two known register lengths, so it has to be in place
    // before the probe runs.
    DeviceListRoot root(installedDeviceList());
    QList<TargetJTAGInterface::DeviceData> devices;
    unsigned totalIR = 0;
    ASSERT_EQ(chain.probeJTAGDevices(devices, totalIR), 3u);
    // 8 + 3 + 5 bits; the inferred length of the middle device counts like the known ones.
    EXPECT_EQ(totalIR, 16u);
    ASSERT_EQ(devices.size(), 3);
    // The probe must give back whatever claim it takes on the interface, or the depth would stay
    // above zero.
    EXPECT_EQ(chain.claimDepth(), 0);

    struct Expected
    {
        std::uint32_t idcode;
        const char *name;
        const char *manufacturer;
        int irLength;
        // True when the length was worked out from the captured bits. The middle device's first
        // captured one is at bit 8 and the next device's at bit 11, which gives 3.
        bool inferred;
        std::uint32_t irCapture;
        // "Before" counts the bits of devices nearer TDI and "after" those nearer TDO. For the
        // middle device that is 5 and 8, and 5 + 3 + 8 is the total of 16. With each device in
        // BYPASS the data path has one bit apiece, hence 1 and 1.
        int irBefore, irAfter, drBefore, drAfter;
    } expected[] = {
        {0x04570041, "STR912 flash", "STMicroelectronics", 8, false, 0x1, 8, 0, 2, 0},
        {0, "", "0x000", 3, true, 0x1, 5, 8, 1, 1},
        {0x1457f041, "STR912 boundary scan", "STMicroelectronics", 5, false, 0x11, 0, 11, 0, 2},
    };
    for (int k = 0; k < 3; ++k) {
        const TargetJTAGInterface::DeviceData &d = devices[k];
        const Expected &e = expected[k];
        EXPECT_EQ(d.idcode, e.idcode) << k;
        EXPECT_EQ(d.name, QString::fromUtf8(e.name)) << k;
        EXPECT_EQ(d.manufacturer, QString::fromUtf8(e.manufacturer)) << k;
        // Having a name does not imply having a family: both STR912 entries are found in the list
        // and still report Unrecognised.
        EXPECT_EQ(d.type, TargetJTAGInterface::Unrecognised) << k;
        EXPECT_EQ(d.irLength, e.irLength) << k;
        EXPECT_EQ(d.irLengthInferred, e.inferred) << k;
        EXPECT_EQ(d.irCapture, e.irCapture) << k;
        EXPECT_EQ(d.irBitsBefore, e.irBefore) << k;
        EXPECT_EQ(d.irBitsAfter, e.irAfter) << k;
        EXPECT_EQ(d.drBitsBefore, e.drBefore) << k;
        EXPECT_EQ(d.drBitsAfter, e.drAfter) << k;
    }
    // The probe ends with every instruction register in BYPASS.
    EXPECT_EQ(chain.instruction(0), 0xffu);
    // BYPASS is all ones in the register's own width, so 8, 3 and 5 bits give 0xff, 0x7 and 0x1f.
    EXPECT_EQ(chain.instruction(1), 0x7u);
    EXPECT_EQ(chain.instruction(2), 0x1fu);
}

// The limit applies to the returned count and to the list, but not to the measured instruction
// length.
TEST(TargetJTAG, ProbeCountsAtMost256Devices)
{
    QList<Device> many(300, device(2, 0));
    SimulatedJTAGTarget chain(many);
    DeviceListRoot root(QByteArray{});
    QList<TargetJTAGInterface::DeviceData> devices;
    unsigned totalIR = 0;
    EXPECT_EQ(chain.probeJTAGDevices(devices, totalIR), 256u);
    EXPECT_EQ(devices.size(), 256);
    // All 300 registers of 2 bits are included, also those of the 44 devices that are not
    // reported.
    EXPECT_EQ(totalIR, 600u);
}

// The device list's entries agree with the TAP declarations of openocd's target scripts, and a
// simulated chain of each of those devices is identified with its family and IR length.
TEST(TargetJTAG, IdentifiesTheDevicesOfOpenocdTargetScripts)
{
    struct Case
    {
        const char *script;
        const char *tap;
        TargetJTAGInterface::DeviceType family;
        const char *name;
        const char *manufacturer;
    } cases[] = {
        {"at91sam7x256.cfg", "cpu", TargetJTAGInterface::ARM7, "ARM7TDMI", "0x787"},
        {"stm32f1x.cfg", "cpu", TargetJTAGInterface::ADIv5, "ARM Cortex-M3 SWJ-DP", "ARM Ltd."},
        {"stm32f4x.cfg", "cpu", TargetJTAGInterface::ADIv5, "ARM Cortex-M4 SWJ-DP", "ARM Ltd."},
        {"imx31.cfg", "cpu", TargetJTAGInterface::ARM11, "ARM1136JF-S", "Freescale"},
        {"str912.cfg", "cpu", TargetJTAGInterface::ARM9, "ARM966E-S", "STMicroelectronics"},
        {"str912.cfg", "flash", TargetJTAGInterface::Unrecognised, "STR912 flash", "STMicroelectronics"},
        {"at91sam9.cfg", "cpu", TargetJTAGInterface::ARM9, "ARM926EJ-S", "Atmel"},
    };
    DeviceListRoot root(installedDeviceList());
    for (const Case &c : cases) {
        // The IDCODE and the register length come from the script, so the simulated device is
        // independent of the device list that has to recognise it.
        const std::optional<OpenocdTap> tap = readOpenocdTap(QString::fromUtf8(c.script), QString::fromUtf8(c.tap));
        // Must stop the test here, because the optional is dereferenced on the next line.
        ASSERT_TRUE(tap) << c.script << " " << c.tap;
        SimulatedJTAGTarget chain({device(tap->irLength, tap->idcode)});
        QList<TargetJTAGInterface::DeviceData> devices;
        unsigned totalIR = 0;
        ASSERT_EQ(chain.probeJTAGDevices(devices, totalIR), 1u) << c.script;
        const TargetJTAGInterface::DeviceData &d = devices[0];
        EXPECT_EQ(d.idcode, tap->idcode) << c.script;
        EXPECT_EQ(d.type, c.family) << c.script;
        EXPECT_EQ(d.irLength, int(tap->irLength)) << c.script;
        // The length has to come from identifying the device; a length inferred from captured bits
        // could agree by chance.
        EXPECT_FALSE(d.irLengthInferred) << c.script;
        EXPECT_EQ(d.name, QString::fromUtf8(c.name)) << c.script;
        EXPECT_EQ(d.manufacturer, QString::fromUtf8(c.manufacturer)) << c.script;
    }
}

// An entry matches when the masked IDCODE equals the entry's own, unmasked idcode, and the first
// match wins. 0x3ba00477 also fits the masked second entry but takes "Exact". The entry 0x10000001
// with mask 0x0fffffff cannot match, since the masked value has its top digit cleared.
TEST(TargetJTAG, DeviceListMatchingRules)
{
    const QByteArray list = R"(<?xml version="1.0"?>
<list><group>
  <device idcode="0x3ba00477">Exact</device>
  <device idcode="0x0ba00477" mask="0x0fffffff" type="ADIv5">Any version</device>
  <device idcode="0x10000001" mask="0x0fffffff" type="ARM7">Never</device>
  <device idcode="zz" type="ARM7">Bad idcode</device>
  <device idcode="0x00000003" mask="qq" type="ARM7">Bad mask</device>
  <device idcode="0x00000005" type="ARM7"></device>
  <device idcode="0x00000007" type="ARM7"><b/>Element first</device>
  <device idcode="0x00000009" type="ARM9" irlen="5">ARM9 with irlen</device>
  <device idcode="0x0000000b" type="ARM9">ARM9</device>
  <device idcode="0x0000000d" type="ARM10">ARM10</device>
  <device idcode="0x0000000f" type="arm9" irlen="x">Lower case</device>
</group>
<manufacturer code="zz">Broken</manufacturer>
<manufacturer code="0x23b">First</manufacturer>
<manufacturer code="23B">Second</manufacturer>
</list>)";
    struct Case
    {
        // The manufacturer code is bits 1 to 11: 0x3ba00477 ends in 0x477, and shifted right by
        // one that is 0x23b, listed as "First". A code without an entry is shown as three hex
        // digits, so 0x00000003 gives "0x001".
        unsigned idcode;
        // False for entries with an unreadable idcode or mask, and for those whose content does
        // not start with text. The manufacturer is still filled in then.
        bool found;
        // Family names are case-sensitive: "arm9" is found by its idcode but stays Unrecognised.
        TargetJTAGInterface::DeviceType type;
        const char *name;
        // An irlen attribute goes before the family's usual length, so ARM9 gives 4 alone and 5
        // with irlen="5". It is -1 when neither gives a length, as for ARM10 or for the unreadable
        // "x".
        int irLength;
        const char *manufacturer;
    } cases[] = {
        {0x3ba00477, true, TargetJTAGInterface::Unrecognised, "Exact", -1, "First"},
        {0x4ba00477, true, TargetJTAGInterface::ADIv5, "Any version", 4, "First"},
        {0x10000001, false, TargetJTAGInterface::Unrecognised, "", -1, "0x000"},
        {0x00000003, false, TargetJTAGInterface::Unrecognised, "", -1, "0x001"},
        {0x00000005, false, TargetJTAGInterface::Unrecognised, "", -1, "0x002"},
        {0x00000007, false, TargetJTAGInterface::Unrecognised, "", -1, "0x003"},
        {0x00000009, true, TargetJTAGInterface::ARM9, "ARM9 with irlen", 5, "0x004"},
        {0x0000000b, true, TargetJTAGInterface::ARM9, "ARM9", 4, "0x005"},
        {0x0000000d, true, TargetJTAGInterface::ARM10, "ARM10", -1, "0x006"},
        {0x0000000f, true, TargetJTAGInterface::Unrecognised, "Lower case", -1, "0x007"},
        {0x00000477, false, TargetJTAGInterface::Unrecognised, "", -1, "First"},
    };
    DeviceListRoot root(list);
    // Identification works from the list and the given number, so the chain can be empty.
    SimulatedJTAGTarget chain({});
    for (const Case &c : cases) {
        // AVR here and 99 below are values no row expects, so a row passes only if the call
        // overwrites its outputs, also when nothing is found.
        TargetJTAGInterface::DeviceType type = TargetJTAGInterface::AVR;
        QString name, manufacturer;
        int irLength = 99;
        EXPECT_EQ(chain.identifyDevice(c.idcode, type, name, manufacturer, irLength), c.found) << c.idcode;
        EXPECT_EQ(type, c.type) << c.idcode;
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.idcode;
        EXPECT_EQ(irLength, c.irLength) << c.idcode;
        EXPECT_EQ(manufacturer, QString::fromUtf8(c.manufacturer)) << c.idcode;
    }
}

TEST(TargetJTAG, MissingOrBrokenDeviceListIdentifiesNothing)
{
    // The second list lacks its closing tag. Its one device element would match the IDCODE, but a
    // document that does not parse is dropped as a whole.
    for (const QByteArray &list : {QByteArray(), QByteArray("<devices><device idcode=\"0x3ba00477\">A</device>")}) {
        DeviceListRoot root(list);
        SimulatedJTAGTarget chain({});
        TargetJTAGInterface::DeviceType type = TargetJTAGInterface::AVR;
        QString name, manufacturer;
        int irLength = 0;
        EXPECT_FALSE(chain.identifyDevice(0x3ba00477, type, name, manufacturer, irLength));
        EXPECT_EQ(type, TargetJTAGInterface::Unrecognised);
        EXPECT_EQ(irLength, -1);
        // The code is computed from the IDCODE itself, so it is available even when no list gives
        // it a name.
        EXPECT_EQ(manufacturer, QStringLiteral("0x23b"));
        QString message;
        EXPECT_FALSE(chain.checkDevice(0x3ba00477, QStringLiteral("ADIv5"), message));
        // With no family recognised, the text goes straight from "found" to the IDCODE.
        EXPECT_EQ(message, QStringLiteral("Expected ADIv5 found IDCODE 0x3ba00477"));
    }
}

// The family check returns its reason as a string of its own (no caller buffer to overrun).
TEST(TargetJTAG, CheckDeviceMessages)
{
    DeviceListRoot root(installedDeviceList());
    SimulatedJTAGTarget chain({});
    struct Case
    {
        unsigned idcode;
        const char *expected;
        bool result;
        // Empty on a match. Otherwise it names the expected family, the found family if there is
        // one, and the IDCODE in hex.
        const char *message;
    } cases[] = {
        {0x3ba00477, "ADIv5", true, ""},
        {0x3f0f0f0f, "ARM9", false, "Expected ARM9 found ARM7 IDCODE 0x3f0f0f0f"},
        {0x12345679, "ARM7", false, "Expected ARM7 found IDCODE 0x12345679"},
        {0x3f0f0f0f, "ARM7 with a very long family name that no fixed buffer of the caller would hold "
                     "because it goes on and on well past any size a caller would guess for it",
         false, "Expected ARM7 with a very long family name that no fixed buffer of the caller would hold because "
                "it goes on and on well past any size a caller would guess for it found ARM7 IDCODE 0x3f0f0f0f"},
    };
    for (const Case &c : cases) {
        QString message;
        EXPECT_EQ(chain.checkDevice(c.idcode, QString::fromUtf8(c.expected), message), c.result) << c.idcode;
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.idcode;
    }
}

namespace {

// A host class like a target's: its own methods would start at id 10 and every other id goes
// to the JTAG side.
class JTAGHostClass : public ESClass
{
public:
    // Scripts reach the methods under the class name given here. The target is held by reference
    // and must outlive this object.
    explicit JTAGHostClass(SimulatedJTAGTarget &target) : ESClass("TargetInterface"), m_target(target) {}
    ESObject *installScriptObject(ESContext *context) override
    {
        // The base class creates the object first; the JTAG methods are then added to it.
        ESObject *object = ESClass::installScriptObject(context);
        m_target.installScriptObjectMethods(context, this, object);
        return object;
    }
    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override
    {
        // The two sides order their parameters differently: the function comes before thisObject
        // here and after it in the target's call.
        m_target.call(context, thisObject, function, argc, args);
    }

private:
    SimulatedJTAGTarget &m_target;
};

} // namespace

TEST(TargetJTAG, ScriptMethodsDriveTheChain)
{
    Device d = device(4, 0x3ba00477);
    // Instruction 8 selects a twelve-bit data register, which the scans below write and read.
    d.dataRegisters.insert(0x8, 12);
    SimulatedJTAGTarget chain({d});
    JTAGHostClass hostClass(chain);
    ESContext *context = mkexec();
    hostClass.installScriptObject(context);
    // The rows share one context and one chain, so the scan buffer, the TAP state and the register
    // contents carry over. They must run in this order.
    struct Case
    {
        const char *script;
        // The value of the script's last expression, converted to text; 1000342647 is 0x3ba00477
        // in decimal.
        const char *expected;
    } cases[] = {
        {"typeof TargetInterface.scanDR", "function"},
        // The reset selects IDCODE: a 32-bit DR scan reads it bit 0 first.
        {"TargetInterface.setTMS(1); TargetInterface.cycleTCK(5); TargetInterface.setTMS(0); "
         "TargetInterface.cycleTCK(1); TargetInterface.scanDR(32, 1); TargetInterface.unpackScanChain(0, 31)",
         "1000342647"},
        {"TargetInterface.unpackScanChain(7, 0)", "238"}, // 0x77 read downwards: 0b11101110
        // Instruction 8, then twelve bits in and out of its register.
        {"TargetInterface.setTMS(0); TargetInterface.cycleTCK(1); TargetInterface.packScanChain(8, 0, 3); "
         "TargetInterface.scanIR(4, 1); TargetInterface.setTMS(0); TargetInterface.cycleTCK(1); "
         "TargetInterface.fillScanChain(1, 0, 11); TargetInterface.fillScanChain(0, 8, 9); "
         "TargetInterface.packScanChain(0xc, 0, 3); TargetInterface.scanDR(12, 2); "
         "TargetInterface.unpackScanChain(0, 11)", "3324"}, // 0xcfc
        {"TargetInterface.getTDO()", "0"},
        {"TargetInterface.setTMS(0); TargetInterface.cycleTCK(1); TargetInterface.setTMS(1); "
         "TargetInterface.cycleTCK(1); TargetInterface.setTMS(0); TargetInterface.cycleTCK(2); "
         "TargetInterface.getTDO()", "0"}, // Shift-DR: bit 0 of 0xcfc
        {"TargetInterface.setTDI(1); TargetInterface.cycleTCK(1); TargetInterface.getTDO()", "0"},
        {"TargetInterface.cycleTCK(1); TargetInterface.getTDO()", "1"},
    };
    // The value 0xcfc is built in steps: ones in bits 0 to 11 give 0xfff, zeros in bits 8 and 9
    // give 0xcff, and 0xc in the low four bits gives 0xcfc. The last three rows then clock out its
    // bits 0, 1 and 2, which are 0, 0 and 1.
    for (const Case &c : cases) {
        const ESCompletion completion = context->eval(QString::fromUtf8(c.script));
        // Checked apart from the value, so that a script that throws is reported as such.
        EXPECT_EQ(completion.type, ESCompletion::Normal) << c.script;
        EXPECT_EQ(context->toString(completion.value), QString::fromUtf8(c.expected)) << c.script;
    }
    // The data scans after instruction 8 must leave the instruction register as it was.
    EXPECT_EQ(chain.instruction(0), 0x8u);
    delete context;
}
