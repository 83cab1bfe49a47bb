/*
 * Works out which devices sit on a JTAG chain and offers the raw scan operations to scripts.
 * probeJTAGDevices resets the chain, measures it with detectScanChainLength, reads the IDCODEs and
 * then splits the captured instruction bits among the devices, with identifyDevice looking each
 * code up in the XML device list. The scans share one internal buffer, which a scan overwrites
 * with the bits that came out, so results must be unpacked before the next fill or scan. Scripts
 * reach the same operations through jtagMethods, which installScriptObjectMethods registers and
 * call dispatches.
 */
#include "target/TargetJTAGInterface.h"

#include "foundation/QTxHost.h"
#include "script/ESClass.h"
#include "script/ESContext.h"
#include "script/ESHostCall.h"
#include "script/ESObject.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

struct FamilyRow
{
    TargetJTAGInterface::DeviceType type;
    const char *text;
    int irLength; // -1: none comes with the family
};

// A length of -1 makes probeJTAGDevices infer it from the captured bits, unless the device's own
// list entry gives an irlen.
constexpr FamilyRow families[] = {
    {TargetJTAGInterface::AVR, "AVR", -1},        {TargetJTAGInterface::AVRX, "AVRX", -1},
    {TargetJTAGInterface::ARM7, "ARM7", 4},       {TargetJTAGInterface::ARM9, "ARM9", 4},
    {TargetJTAGInterface::ARM10, "ARM10", -1},    {TargetJTAGInterface::ARM11, "ARM11", 5},
    {TargetJTAGInterface::ADIv5, "ADIv5", 4},     {TargetJTAGInterface::XSCALE, "XSCALE", -1},
    {TargetJTAGInterface::XSCALE2, "XSCALE2", -1}, {TargetJTAGInterface::Feroceon, "Feroceon", -1},
};

// The device list as the identification reads it: the device and manufacturer elements in
// document order, with their attribute texts and the text of their first child (empty when
// that child is no text). A missing or not well-formed file gives empty lists.
struct DeviceEntry
{
    QString idcode, mask, type, irlen, name;
    bool hasIrlen = false;
};
struct ManufacturerEntry
{
    QString code, name;
};
struct DeviceList
{
    QList<DeviceEntry> devices;
    QList<ManufacturerEntry> manufacturers;
};

DeviceList readDeviceList()
{
    DeviceList list;
    QFile file(TargetJTAGInterface::deviceListPath());
    if (!file.open(QIODevice::ReadOnly))
        return list;
    QXmlStreamReader xml(&file);
    // The element whose first child is still to come: 1 device, 2 manufacturer.
    int pending = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (pending)
                pending = 0; // the first child is an element: no name
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QLatin1String("device")) {
                DeviceEntry e;
                e.idcode = a.value(QLatin1String("idcode")).toString();
                e.mask = a.value(QLatin1String("mask")).toString();
                e.type = a.value(QLatin1String("type")).toString();
                e.hasIrlen = a.hasAttribute(QLatin1String("irlen"));
                e.irlen = a.value(QLatin1String("irlen")).toString();
                list.devices.append(e);
                pending = 1;
            } else if (xml.name() == QLatin1String("manufacturer")) {
                list.manufacturers.append({a.value(QLatin1String("code")).toString(), QString()});
                pending = 2;
            }
        } else if (token == QXmlStreamReader::Characters) {
            // Only the token right after the start tag can give the name, as pending is then
            // cleared: text, a child element and more text keeps the first text. last() is the
            // right entry because pending is set straight after the append.
            if (pending == 1)
                list.devices.last().name = xml.text().toString();
            else if (pending == 2)
                list.manufacturers.last().name = xml.text().toString();
            pending = 0;
        } else if (token != QXmlStreamReader::StartDocument && token != QXmlStreamReader::DTD) {
            // An end tag or a comment uses up the first-child place too, so an empty device
            // element keeps an empty name and findDevice passes it over.
            pending = 0;
        }
    }
    // A parse error also ends the loop, with the entries read so far still in list. They are
    // dropped, so a truncated file gives no partial table.
    if (xml.hasError())
        return DeviceList();
    return list;
}

// On failure value is 0, which is also a valid number, so callers must test the result first.
bool hexValue(const QString &text, unsigned &value)
{
    bool ok = false;
    value = text.toUInt(&ok, 16);
    return ok;
}

// The first device entry that matches idcode, or null.
const DeviceEntry *findDevice(const DeviceList &list, unsigned idcode)
{
    // The result points into list, so the caller keeps its DeviceList alive while using it.
    for (const DeviceEntry &e : list.devices) {
        // Without a mask all 32 bits must match; a mask or idcode that is not hexadecimal rules
        // the entry out.
        unsigned mask = 0xffffffffu, id = 0;
        if (!e.mask.isEmpty() && !hexValue(e.mask, mask))
            continue;
        if (!hexValue(e.idcode, id))
            continue;
        // Only the probed code is masked: with mask 0fffffff, 0x4ba00477 becomes 0x0ba00477 and
        // matches an entry with idcode 0ba00477. An entry with bits set outside its own mask can
        // never match.
        if ((idcode & mask) == id && !e.name.isEmpty())
            return &e;
    }
    return nullptr;
}

} // namespace

QString TargetJTAGInterface::deviceListPath()
{
    return QTx::rootDirectory() + QStringLiteral("/targets/devices.xml");
}

TargetJTAGInterface::DeviceType TargetJTAGInterface::deviceTypeFromText(const QString &text)
{
    for (const FamilyRow &f : families)
        if (text == QLatin1String(f.text))
            return f.type;
    return Unrecognised;
}

// Gives -1 both for a type without a row and for a family without a fixed length.
int TargetJTAGInterface::familyIRLength(DeviceType type)
{
    for (const FamilyRow &f : families)
        if (f.type == type)
            return f.irLength;
    return -1;
}

bool TargetJTAGInterface::canJTAG()
{
    return true;
}

void TargetJTAGInterface::resetTAP()
{
    trst();
    runTestIdle();
}

unsigned TargetJTAGInterface::getTargetInterfaceMaxScanChainBits()
{
    return 8192;
}

void TargetJTAGInterface::cycleTCK(int n)
{
    for (int i = 0; i < n; ++i)
        cycleTCK();
}

void TargetJTAGInterface::trst()
{
    // Five clocks with TMS high reach Test-Logic-Reset from any TAP state; the sixth stays there.
    setTMS(1);
    cycleTCK(6);
}

void TargetJTAGInterface::runTestIdle()
{
    // One clock with TMS low moves from Test-Logic-Reset to Run-Test/Idle, so this must follow
    // trst() in resetTAP.
    setTMS(0);
    cycleTCK();
}

void TargetJTAGInterface::claimTAP() {}

void TargetJTAGInterface::releaseTAP() {}

// Flushes the chain with zeros for half the buffer, then sends ones and counts how many bits late
// the first one comes out. With the 8192-bit limit it can measure up to 4095 bits. A result of 0
// means either no delay at all or that no one came back.
unsigned TargetJTAGInterface::detectScanChainLength(bool ir)
{
    const unsigned half = std::min(getTargetInterfaceMaxScanChainBits(), 8192u) / 2;
    // Without this, half - 1 would wrap round to the largest unsigned value.
    if (half == 0)
        return 0;
    fillScanChain(false, 0, half - 1);
    fillScanChain(true, half, 2 * half - 1);
    // An IR scan leaves ones in every instruction register, which is the BYPASS instruction, so a
    // DR scan made next sees one bit per device.
    if (ir)
        scanIR(2 * half, 1);
    else
        scanDR(2 * half, 1);
    // With half 4096 and a chain of 3 bits, output bits 4096 to 4098 are still zeros and bit 4099
    // is the first one, so the result is 3.
    for (unsigned i = 0; i < half; ++i)
        if (unpackScanChain(half + i, half + i))
            return i;
    return 0;
}

// Reads the device list anew on each call. type, irLength and manufacturer are set even when no
// entry matches, but name is then left as the caller had it.
bool TargetJTAGInterface::identifyDevice(unsigned idcode, DeviceType &type, QString &name,
                                         QString &manufacturer, int &irLength)
{
    type = Unrecognised;
    irLength = -1;
    // Bits 1 to 11 of an IDCODE hold the manufacturer code: 0x4ba00477 gives 0x23b. That hex text
    // stands as the manufacturer unless the list has a row for the code.
    const unsigned jedec = (idcode >> 1) & 0x7ff;
    manufacturer = QString::asprintf("0x%03x", jedec);
    const DeviceList list = readDeviceList();
    bool found = false;
    if (const DeviceEntry *e = findDevice(list, idcode)) {
        found = true;
        name = e->name;
        type = deviceTypeFromText(e->type);
        irLength = familyIRLength(type);
        bool ok = false;
        const int len = e->irlen.toInt(&ok, 10);
        // The entry's own irlen overrides the family's length, but only when it reads as a decimal
        // number.
        if (e->hasIrlen && ok)
            irLength = len;
    }
    for (const ManufacturerEntry &m : list.manufacturers) {
        unsigned code = 0;
        if (hexValue(m.code, code) && code == jedec) {
            manufacturer = m.name;
            break;
        }
    }
    return found;
}

// Compares the type texts themselves, not DeviceType values, so a type outside the families table
// can match as well. message is set only on failure.
bool TargetJTAGInterface::checkDevice(unsigned idcode, const QString &expectedType, QString &message)
{
    const DeviceList list = readDeviceList();
    if (const DeviceEntry *e = findDevice(list, idcode)) {
        if (e->type == expectedType)
            return true;
        message = QStringLiteral("Expected %1 found %2 IDCODE 0x%3")
                      .arg(expectedType, e->type, QString::asprintf("%08x", idcode));
        return false;
    }
    message = QStringLiteral("Expected %1 found IDCODE 0x%2").arg(expectedType, QString::asprintf("%08x", idcode));
    return false;
}

unsigned TargetJTAGInterface::probeJTAGDevices(QList<DeviceData> &devices, unsigned &totalIRLength)
{
    devices.clear();
    claimTAP();
    resetTAP();
    totalIRLength = detectScanChainLength(true);
    // Counts devices, not register bits: the IR scan just before has put each device in BYPASS, so
    // the order of these two calls matters.
    unsigned count = detectScanChainLength(false);
    releaseTAP();
    if (count == 0)
        return 0;
    // 256 devices of 32 bits each fill exactly 8192 bits.
    count = std::min(count, 256u);

    // After a reset every device has its IDCODE register (or BYPASS) between TDI and TDO.
    claimTAP();
    // The length scans left the devices in BYPASS; a new reset is what selects the IDCODE
    // registers again.
    resetTAP();
    fillScanChain(false, 0, 32 * count - 1);
    scanDR(32 * count, 1);
    releaseTAP();
    unsigned p = 0;
    for (unsigned k = 0; k < count; ++k) {
        DeviceData d;
        // An IDCODE starts with a one and BYPASS captures a zero, so the first bit tells how far
        // to step. IDCODE, BYPASS, IDCODE start at bits 0, 32 and 33.
        if (unpackScanChain(p, p)) {
            d.idcode = unpackScanChain(p, p + 31);
            p += 32;
        } else {
            p += 1;
        }
        devices.append(d);
    }

    claimTAP();
    resetTAP();
    // Run again for what it leaves in the buffer: the DR scan replaced the earlier bits, and the
    // loop below needs the captured instruction bits from bit 0 on.
    totalIRLength = detectScanChainLength(true);
    releaseTAP();

    // Each instruction register captures a one in its first bit out (IEEE 1149.1).
    unsigned q = 0;
    for (unsigned k = 0; k < count; ++k) {
        DeviceData &d = devices[k];
        identifyDevice(d.idcode, d.type, d.name, d.manufacturer, d.irLength);
        if (d.irLength < 0) {
            d.irLengthInferred = true;
            // No further device marks the end of the last one, so it takes all the bits that
            // remain.
            if (k == count - 1) {
                d.irLength = int(totalIRLength) - int(q);
            } else {
                // The next one is taken as the start of the following device. With captured bits
                // 1, 0, 0, 0, 1 from q on, j stops at q + 4 and the length is 4.
                unsigned j = q + 1;
                while (j < totalIRLength && !unpackScanChain(j, j))
                    ++j;
                d.irLength = int(j - q);
            }
        }
        d.irCapture = 0;
        // irCapture keeps at most 32 bits, first bit out lowest, and bits past the measured chain
        // stay zero.
        for (int i = 0; i < d.irLength && i < 32; ++i)
            if (q + unsigned(i) < totalIRLength && unpackScanChain(q + i, q + i))
                d.irCapture |= 1u << i;
        // Device 0 is the first to come out. The data counts allow one BYPASS bit for each other
        // device. With instruction lengths 4, 5 and 4, device 1 gets 1 and 1 data bits, and 4 and
        // 4 instruction bits.
        d.drBitsAfter = int(k);
        d.drBitsBefore = int(count - k - 1);
        d.irBitsAfter = int(q);
        d.irBitsBefore = int(totalIRLength) - d.irLength - int(q);
        // The last length can be negative when listed lengths exceed the measured total; max keeps
        // it from wrapping the unsigned q.
        q += unsigned(std::max(d.irLength, 0));
    }
    return count;
}

namespace {

// A JTAG script method: its name, help name, argument count, dispatch id, help text and what
// it does. Methods without a result leave args[0] as it is.
struct ScriptMethod
{
    const char *name;
    const char *helpName;
    int argumentCount;
    // Ids need not follow table order: cycleTCK has 9 but stands between 5 and 6. They must stay
    // unique, since call finds the row by id.
    int id;
    const char *help;
    // The lambdas capture nothing, so they convert to plain function pointers and the table can be
    // constexpr.
    void (*run)(TargetJTAGInterface &jtag, const ESHostCall &call);
};

using J = TargetJTAGInterface;
using C = ESHostCall;

// Install order; the dispatch ids are those the target's own methods start after (10).
constexpr ScriptMethod jtagMethods[] = {
    {"selectDevice", "TargetJTAGInterface.prototype.selectDevice", 4, 0,
     "<b>TargetInterface.selectDevice(irPre, irPost, drPre, drPost)</b> sets the instruction and data "
     "register (number of devices) pre and post bits.",
     [](J &jtag, const C &c) { jtag.selectDevice(c.u32(0), c.u32(1), c.u32(2), c.u32(3)); }},
    {"packScanChain", "TargetJTAGInterface.prototype.packScanChain", 3, 1,
     "<b>TargetInterface.packScanChain(data, lsb, msb)</b> packs data from lsb (least significant bit) to "
     "msb (most significant bit) into internal buffer.",
     [](J &jtag, const C &c) { jtag.packScanChain(c.u32(0), c.u32(1), c.u32(2)); }},
    {"unpackScanChain", "TargetJTAGInterface.prototype.unpackScanChain", 2, 2,
     "<b>TargetInterface.unpackScanChain(lsb, msb)</b> unpacks data from lsb (least significant bit) to "
     "msb (most significant bit) from internal buffer and returns the result.",
     [](J &jtag, const C &c) { c.result() = ESValue::fromNumber(double(jtag.unpackScanChain(c.u32(0), c.u32(1)))); }},
    {"fillScanChain", "TargetJTAGInterface.prototype.fillScanChain", 3, 3,
     "<b>TargetInterface.fillScanChain(bool, lsb, msb)</b> sets bits from lsb (least significant bit) to "
     "msb (most significant bit) in internal buffer to bool value.",
     [](J &jtag, const C &c) { jtag.fillScanChain(c.boolean(0), c.u32(1), c.u32(2)); }},
    {"scanIR", "TargetJTAGInterface.prototype.scanIR", 2, 4,
     "<b>TargetInterface.scanIR(length, count)</b> scans length bits from the internal buffer into the "
     "instruction register and puts the result into the internal buffer (count specifies the number of "
     "times the function is done).",
     [](J &jtag, const C &c) { jtag.scanIR(c.u32(0), c.u32(1)); }},
    {"scanDR", "TargetJTAGInterface.prototype.scanDR", 2, 5,
     "<b>TargetInterface.scanDR(length, count)</b> scans length bits from the internal buffer into the "
     "data register and puts the result into the internal buffer (count specifies the number of times "
     "the function is done).",
     [](J &jtag, const C &c) { jtag.scanDR(c.u32(0), c.u32(1)); }},
    {"cycleTCK", "TargetJTAGInterface.prototype.cycleTCK", 1, 9,
     "<b>TargetInterface.cycleTCK(n)</b> provide n TCK clock cycles.",
     [](J &jtag, const C &c) { jtag.cycleTCK(int(c.u32(0))); }},
    {"setTMS", "TargetJTAGInterface.prototype.setTMS", 1, 6,
     "<b>TargetInterface.setTMS(v)</b> clear/set TMS signal.",
     [](J &jtag, const C &c) { jtag.setTMS(c.u32(0)); }},
    {"setTDI", "TargetJTAGInterface.prototype.setTDI", 1, 7,
     "<b>TargetInterface.setTDI(v)</b> clear/set TDI signal.",
     [](J &jtag, const C &c) { jtag.setTDI(c.u32(0)); }},
    {"getTDO", "TargetJTAGInterface.prototype.getTDO", 0, 8,
     "<b>TargetInterface.getTDO()</b> return the TDO signal.",
     [](J &jtag, const C &c) { c.result() = ESValue::fromNumber(double(jtag.getTDO())); }},
};

} // namespace

void TargetJTAGInterface::installScriptObjectMethods(ESContext *context, ESClass *esClass, ESObject *object)
{
    for (const ScriptMethod &m : jtagMethods)
        biinst(context, object, Builtin(m.name, m.helpName, m.argumentCount, false, m.id, m.help),
               context->functionPrototype, esClass);
}

void TargetJTAGInterface::call(ESContext *context, ESObject *, ESObject *function, int argc, ESValue *args)
{
    // An id without a row here does nothing and leaves args untouched.
    if (const ScriptMethod *m = findHostMethod(jtagMethods, function->builtinId))
        m->run(*this, ESHostCall{context, argc, args});
}
