/*
 * Connects the generic ARM target to a probe driver through one zero-initialised agent handle.
 * Property values feed getArmdParams, which turns pads, options and the clock divider into the
 * agent's parameter record, and createDebugInterface hands the same handle to the layer that
 * drives the core. Script-level scans work in three steps over shared buffers: packScanChain and
 * fillScanChain write the outgoing bits, scanIR or scanDR exchanges them, and unpackScanChain
 * reads the bits that came back. Loss of the probe is judged from the driver's link, and only
 * while the agent still uses the link that nameProbeLink recorded.
 */
#include "arm/target/BrevaneARMTargetInterface.h"

#include "arm/target/BrevaneARM11DebugInterface.h"
#include "arm/target/BrevaneARMDIDebugInterface.h"
#include "arm/target/BrevaneARMv7ARDebugInterface.h"
#include "arm/target/BrevaneARMv7MDebugInterface.h"
#include "arm/target/BrevaneARMXScaleDebugInterface.h"
#include "foundation/HException.h"
#include "probe/usb/USBDevice.h"
#include "properties/PropertyClass.h"

#include <QElapsedTimer>

#include <cstring>

namespace {

// The capacity in bits of each of the two 1024-byte scan buffers, so the last usable bit is 8191.
// The range checks below rely on it; change it together with the array sizes in the header.
constexpr unsigned kScanBits = 8 * 1024;

} // namespace

BrevaneARMTargetInterface::BrevaneARMTargetInterface(const char *name, TargetInterfaceHelperFunctions *callbacks)
    : ARMHardwareTargetInterface("", "", name, callbacks)
{
    // Clearing the larger union member also clears the agent handle and the driver fields behind
    // it. Its function pointers start as null, which is what the tests in connect, selectDevice
    // and setMaximumJTAGFrequency look for until a driver is installed.
    std::memset(&agentStorage, 0, sizeof agentStorage);
    std::memset(tdiBuffer, 0, sizeof tdiBuffer);
    std::memset(tdoBuffer, 0, sizeof tdoBuffer);
    // The range starts at 1 because the divider is used as a divisor for the transfer fragment
    // sizes, and ends at 255 because getArmdParams packs it into eight bits.
    jtagDividerClass = new PropertyClass(QStringLiteral("jtagDivider"), PropertyClass::IntegerRange, 1, 255, QString(),
                                         QStringLiteral("JTAG"), QStringLiteral("JTAG Clock Divider"),
                                         QStringLiteral("The amount to divide the JTAG clock frequency."), 1);
    jtagDividerValue = new TargetInterfacePropertyValue(this, jtagDividerClass);
    fastMemoryClass = new PropertyClass(
        QStringLiteral("fastMemoryAccessesEnabled"), PropertyClass::Boolean, QString(), QStringLiteral("Target"),
        QStringLiteral("Fast Memory Accesses"),
        QStringLiteral(
            "Specifies whether fast memory accesses should be used for ARM7, ARM9 and Cortex-M3 targets. With this "
            "option set to <b>Yes</b> the target interface will not wait for a memory access to complete before "
            "moving onto the next - this means it relies on the JTAG interface being slower than the memory "
            "interface. If your target is running slowly, or has slow memory you may experience problems reading "
            "from or writing to memory with this option enabled in which case you should set this option to "
            "<b>No</b>. The default setting of this property on this target interface is <b>Yes</b>, this is "
            "because the implementation of slow memory accesses is considerably slower than fast accesses on this "
            "target interface - if you experience problems reading from or writing to memory you may find you "
            "achieve better performance by reducing the JTAG clock frequency using the <b>JTAG Clock Divider</b> "
            "property rather than disabling this option."));
    fastMemoryValue = new TargetInterfacePropertyValue(this, fastMemoryClass);
    memoryTimeoutClass = new PropertyClass(QStringLiteral("memoryAccessTimeout"), PropertyClass::IntegerRange, 0,
                                           50000, QString(), QStringLiteral("Target"),
                                           QStringLiteral("Memory Access Timeout"),
                                           QStringLiteral("The timeout period for memory accesses in milliseconds."),
                                           1000);
    memoryTimeoutClass->setSuffix(QStringLiteral("ms"));
    memoryTimeoutValue = new TargetInterfacePropertyValue(this, memoryTimeoutClass);
    interfaceVersionClass = new PropertyClass(QStringLiteral("interfaceVersion"), PropertyClass::String, QString(),
                                              QStringLiteral("Interface"), QStringLiteral("Version"),
                                              QStringLiteral("The target interface version number."));
    // The user can't edit the version; connect and disconnect set it.
    interfaceVersionClass->setReadOnly(true);
    interfaceVersionValue = new TargetInterfacePropertyValue(this, interfaceVersionClass);
}

BrevaneARMTargetInterface::~BrevaneARMTargetInterface()
{
    // Goes in reverse order of construction, so a value is gone before the property class it was
    // made with.
    delete interfaceVersionValue;
    delete interfaceVersionClass;
    delete memoryTimeoutValue;
    delete memoryTimeoutClass;
    delete fastMemoryValue;
    delete fastMemoryClass;
    delete jtagDividerValue;
    delete jtagDividerClass;
}

PropertyValue *BrevaneARMTargetInterface::jtagDividerProperty() const { return jtagDividerValue; }
PropertyValue *BrevaneARMTargetInterface::fastMemoryAccessesProperty() const { return fastMemoryValue; }
PropertyValue *BrevaneARMTargetInterface::memoryAccessTimeoutProperty() const { return memoryTimeoutValue; }
PropertyValue *BrevaneARMTargetInterface::interfaceVersionProperty() const { return interfaceVersionValue; }

int BrevaneARMTargetInterface::jtagDivider() const { return jtagDividerValue->toInt(); }

// The divider as a number that can be divided by: anything below 1 counts as 1. With a divider of
// 4 the poke fragment in the header becomes 64512 / 4 = 16128 bytes, so a slower clock gets
// smaller fragments.
unsigned BrevaneARMTargetInterface::divider() const
{
    const int d = jtagDivider();
    return d < 1 ? 1u : unsigned(d);
}

bool BrevaneARMTargetInterface::fastMemoryAccessesEnabled() const { return fastMemoryValue->toBool(); }

void BrevaneARMTargetInterface::getProperties(PropertyValueList &list)
{
    list.appendUnique(jtagDividerValue);
    list.appendUnique(fastMemoryValue);
    list.appendUnique(memoryTimeoutValue);
    // The version has text only between connect and disconnect, so it is listed only while
    // connected.
    if (isConnected())
        list.appendUnique(interfaceVersionValue);
    ARMHardwareTargetInterface::getProperties(list);
}

// Builds the record afresh from the current properties and pad counts at each call, so a changed
// setting takes effect the next time the record is handed to the agent. It is virtual, and
// selectDevice calls it too, so bits added by a subclass survive a change of device.
void BrevaneARMTargetInterface::getArmdParams(_armd_params_t *p)
{
    p->irBitsAfter = jtagPadPostIR();
    p->irBitsBefore = jtagPadPreIR();
    p->drBitsAfter = jtagPadPostDR();
    p->drBitsBefore = jtagPadPreDR();
    u32 flags = 0;
    const DebugInterfaceType type = debugInterfaceType();
    // A Feroceon carries the ARM9 flag as well as its own, so agent code that tests only for ARM9
    // also covers it.
    if (type == Feroceon)
        flags |= ARMD_FLAG_FEROCEON | ARMD_FLAG_ARM9;
    else if (type == ARM9TDI)
        flags |= ARMD_FLAG_ARM9;
    if (fastMemoryAccessesEnabled())
        flags |= ARMD_FLAG_FAST_MEMORY;
    // ARM7DI is the one type here without the Thumb flag; the XScale, ARM11 and ADIv5 types get it
    // too.
    if (type != ARM7DI)
        flags |= ARMD_FLAG_THUMB;
    if (type == XScale7BitIR)
        flags |= ARMD_FLAG_XSCALE_7BIT_IR;
    if (usingSWD())
        flags |= ARMD_FLAG_SWD;
    // The divider occupies bits 8 to 15 of the flags: a divider of 3 adds 0x300. The mask keeps a
    // larger value from spilling into the bits above.
    flags |= (u32(jtagDivider()) & 0xFF) << 8;
    p->flags = flags;
}

// The core type matters only for ADIv5, where the same transport reaches both Cortex-M and
// Cortex-A/R cores; the other types are decided by the interface type alone. The new object is
// returned without being kept here, and a combination that has no layer gives null, which the
// caller has to expect.
ARMDebugInterface *BrevaneARMTargetInterface::createDebugInterface(const QString &, DebugInterfaceType type,
                                                                   ARM::ARMCoreType coreType)
{
    switch (type) {
    case ARM7DI: case ARM7TDI: case ARM9TDI: case Feroceon:
        return new BrevaneARMDIDebugInterface(this, agent);
    case ADIv5:
        switch (coreType) {
        case ARM::CortexM0: case ARM::CortexM1: case ARM::CortexM3: case ARM::CortexM4:
            return new BrevaneARMv7MDebugInterface(this, agent);
        case ARM::CortexR4: case ARM::CortexR4F: case ARM::CortexA8: case ARM::CortexA9:
            return new BrevaneARMv7ARDebugInterface(this, agent);
        default:
            return nullptr;
        }
    case XScale: case XScale7BitIR:
        return new BrevaneARMXScaleDebugInterface(this, agent);
    case ARM11:
        return new BrevaneARM11DebugInterface(this, agent);
    default:
        return nullptr;
    }
}

bool BrevaneARMTargetInterface::connect(const QString &connection, bool identify)
{
    // The base class connects first, so that the version is asked of an agent that has been set
    // up. The version is stored whatever the result, and the result is passed on unchanged.
    const bool ok = ARMHardwareTargetInterface::connect(connection, identify);
    u32 major = 0, minor = 0;
    // A driver without this entry leaves both numbers at 0 and the text null, which gives "0.0".
    // With 1, 4 and the text "abc" the property reads "1.4 - abc".
    const char *text = agent.getInterfaceVersion ? agent.getInterfaceVersion(&agent, &major, &minor) : nullptr;
    QString version = QStringLiteral("%1.%2").arg(major).arg(minor);
    if (text && *text)
        version += QStringLiteral(" - ") + QString::fromUtf8(text);
    interfaceVersionValue->setValue(version);
    return ok;
}

HDataLink *BrevaneARMTargetInterface::probeLink() const
{
    // Only the link of the probe's own driver, while it is the agent's: the drivers free theirs
    // when they close.
    return probeLinkNamed && agent.link == probeLinkNamed ? probeLinkNamed : nullptr;
}

// Without a recorded link that the agent still uses, nothing can be said about the probe, so it
// does not count as lost. With one, any peer state other than Present is a loss.
bool BrevaneARMTargetInterface::probeLost()
{
    const HDataLink *link = probeLink();
    return link && link->peer() != HDataLink::Peer::Present;
}

bool BrevaneARMTargetInterface::hasBeenExternallyDisconnected()
{
    return probeLost() || ARMHardwareTargetInterface::hasBeenExternallyDisconnected();
}

// Gives text only for a lost probe. The string is empty when the base class alone reported the
// disconnection, so an empty reason does not mean that the target is still connected.
QString BrevaneARMTargetInterface::externalDisconnectionReason()
{
    return probeLost() ? probeLossText(probeLink(), QString()) : QString();
}

// Does nothing when there is no current probe link, so it may be called before a driver is
// installed or after it has closed.
void BrevaneARMTargetInterface::cancelTransfers()
{
    if (HDataLink *link = probeLink())
        link->cancelTransfers();
}

void BrevaneARMTargetInterface::abandonSilentWaits()
{
    if (HDataLink *link = probeLink())
        link->abandonSilentWait();
}

// Keeps the pointer without taking ownership. Passing null forgets the link, after which probeLink
// returns null and the loss checks fall back to the base class.
void BrevaneARMTargetInterface::nameProbeLink(HDataLink *link, const QString &name)
{
    probeLinkNamed = link;
    if (link)
        link->setPeerName(name);
}

void BrevaneARMTargetInterface::disconnect()
{
    interfaceVersionValue->setValue(QString());
    ARMHardwareTargetInterface::disconnect();
}

void BrevaneARMTargetInterface::setMaximumJTAGFrequency(unsigned hz)
{
    // A driver without the entry and one that answers 0 are treated alike: both are a refusal.
    if (!agent.setMaximumJTAGFrequency || agent.setMaximumJTAGFrequency(&agent, hz) == 0)
        throw HException("cannot set maximum JTAG frequency using this target interface");
}

void BrevaneARMTargetInterface::selectDevice(unsigned irBitsAfter, unsigned irBitsBefore, unsigned drBitsAfter,
                                             unsigned drBitsBefore)
{
    // Starts from the full record so that flags and divider stay as configured, then replaces only
    // the four pad counts in this local copy. The stored pads are untouched, and the next plain
    // getArmdParams brings them back.
    _armd_params_t p{};
    getArmdParams(&p);
    p.irBitsAfter = irBitsAfter;
    p.irBitsBefore = irBitsBefore;
    p.drBitsAfter = drBitsAfter;
    p.drBitsBefore = drBitsBefore;
    if (agent.setParams)
        agent.setParams(&agent, &p);
}

// Places value in the outgoing buffer at bits first to last, both inclusive. Checking the order
// and then the upper end is enough to bound both positions: 8184 to 8191 passes, 8185 to 8192
// throws.
void BrevaneARMTargetInterface::packScanChain(unsigned value, unsigned first, unsigned last)
{
    if (first > last || last >= kScanBits)
        throw HException(QStringLiteral("scan chain bits %1 to %2 are outside the %3-bit buffer")
                             .arg(first).arg(last).arg(kScanBits));
    ARMD_packScanChain(tdiBuffer, value, int(first), int(last));
}

// Reads the incoming buffer, not the one packScanChain writes, so the result is what the latest
// scan returned.
unsigned BrevaneARMTargetInterface::unpackScanChain(unsigned first, unsigned last)
{
    if (first > last || last >= kScanBits)
        throw HException(QStringLiteral("scan chain bits %1 to %2 are outside the %3-bit buffer")
                             .arg(first).arg(last).arg(kScanBits));
    return ARMD_unpackScanChain(tdoBuffer, first, last);
}

void BrevaneARMTargetInterface::fillScanChain(bool bit, unsigned first, unsigned last)
{
    if (first > last || last >= kScanBits)
        throw HException(QStringLiteral("scan chain bits %1 to %2 are outside the %3-bit buffer")
                             .arg(first).arg(last).arg(kScanBits));
    ARMD_fillScanChain(tdiBuffer, bit ? 1 : 0, first, last);
}

// Exchanges count scans of length bits each, taken from the start of the outgoing buffer. The
// final argument tells the agent which register path to use: 1 here for the instruction register,
// 0 in scanDR for the data register.
void BrevaneARMTargetInterface::scanIR(unsigned length, unsigned count)
{
    // The product is formed in 64 bits, because 65536 scans of 65536 bits would wrap to 0 in 32
    // bits and pass the check.
    if (std::uint64_t(length) * count > kScanBits)
        throw HException(QStringLiteral("%1 scans of %2 bits do not fit the %3-bit scan buffer")
                             .arg(count).arg(length).arg(kScanBits));
    agent.shiftInOut(&agent, int(length), int(count), tdiBuffer, tdoBuffer, 1);
}

void BrevaneARMTargetInterface::scanDR(unsigned length, unsigned count)
{
    if (std::uint64_t(length) * count > kScanBits)
        throw HException(QStringLiteral("%1 scans of %2 bits do not fit the %3-bit scan buffer")
                             .arg(count).arg(length).arg(kScanBits));
    agent.shiftInOut(&agent, int(length), int(count), tdiBuffer, tdoBuffer, 0);
}

// Drives TCK low and then high by hand and waits for RTCK to follow each level. The timer starts
// again for the second edge, so the call can take about twice timeoutMs. TMS is left high, and TCK
// stays at the last level driven.
bool BrevaneARMTargetInterface::targetHasRTCK(unsigned timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    agent.setTMS(&agent, 1);
    agent.setTCK(&agent, 0);
    while (agent.getRTCK(&agent) != 0)
        if (timer.elapsed() > qint64(timeoutMs))
            return false;
    timer.restart();
    agent.setTCK(&agent, 1);
    while (agent.getRTCK(&agent) == 0)
        if (timer.elapsed() > qint64(timeoutMs))
            return false;
    return true;
}

// Copies the agent's text before clearing the pointer, so a later failure that sets no text of its
// own is not reported with this one.
void BrevaneARMTargetInterface::throwARMDError(const QString &message)
{
    if (agent.errorText) {
        const QString text = QString::fromLocal8Bit(agent.errorText);
        agent.errorText = nullptr;
        throw HException(message + QStringLiteral(": ") + text);
    }
    throw HException(message);
}
