#include "arm/target/ARMUSBDravoConnectTargetInterface.h"

#include "arm/target/ARMDebugInterface.h"
#include "foundation/HException.h"
#include "probe/drivers/armd_dravoconnect_drivers.h"
#include "probe/usb/USBDevice.h"
#include "properties/PropertyClass.h"

#include <cstring>

namespace {

static_assert(ARMUSBDravoConnectTargetInterface::adapterVendorId == ARMD_DRAVOCONNECT_VENDOR_ID);

// Capability bits of the first generation's firmware information record (byte 6).
enum AncientCapability : unsigned {
    CapARM7 = 0x01,
    CapARM9 = 0x02,
    CapXScale = 0x04,
    CapVariableRateClock = 0x08,
    CapClockDivision = 0x10,
};

// The firmware kind of the ARM firmware (bytes 0 and 1 of the record, high byte first).
constexpr unsigned kArmFirmware = 2;
constexpr unsigned kRtckTimeoutMs = 10;
// The connection text of the later generations: at most 63 characters and a zero.
constexpr int kInformationBytes = 64;

bool isAdapterProduct(unsigned productId)
{
    using T = ARMUSBDravoConnectTargetInterface;
    return productId == T::Ancient || productId == T::Classic || productId == T::Lite || productId == T::Pro;
}

QString modelName(unsigned productId)
{
    using T = ARMUSBDravoConnectTargetInterface;
    switch (productId) {
    case T::Ancient: return QStringLiteral("DravoConnect Ancient");
    case T::Classic: return QStringLiteral("DravoConnect Classic");
    case T::Lite: return QStringLiteral("DravoConnect Lite");
    default: return QStringLiteral("DravoConnect Pro");
    }
}

} // namespace

ARMUSBDravoConnectTargetInterface::ARMUSBDravoConnectTargetInterface(TargetInterfaceHelperFunctions *callbacks)
    : BrevaneARMTargetInterface("USB DravoConnect for ARM", callbacks)
{
    const auto readOnly = [](const char *name, const char *shortText, const char *help, const char *defaultValue) {
        auto *c = new PropertyClass(QString::fromLatin1(name), PropertyClass::String, QString(),
                                    QStringLiteral("Interface"), QString::fromLatin1(shortText),
                                    QString::fromLatin1(help), QString::fromLatin1(defaultValue));
        c->setReadOnly(true);
        return c;
    };
    connectedSerialNumberClass = readOnly("connectedSerialNumber", "Serial Number",
                                          "The serial number of the currently connected DravoConnect.", "");
    connectedSerialNumberValue = new TargetInterfacePropertyValue(this, connectedSerialNumberClass);
    interfaceInformationClass = readOnly("interfaceInformation", "Information", "Interface connection information.", "");
    interfaceInformationValue = new TargetInterfacePropertyValue(this, interfaceInformationClass);
    modelInformationClass = readOnly("modelInformation", "Model", "DravoConnect Model.", "");
    modelInformationValue = new TargetInterfacePropertyValue(this, modelInformationClass);
    adaptiveClockingClass = new PropertyClass(
        QStringLiteral("adaptiveClocking"), PropertyClass::Enumeration,
        QStringList{QStringLiteral("No"), QStringLiteral("Yes"), QStringLiteral("Auto")}, QString(),
        QStringLiteral("JTAG"), QStringLiteral("Adaptive Clocking"),
        QStringLiteral("Specifies whether JTAG adaptive clocking should be used."), QStringLiteral("Auto"));
    adaptiveClockingValue = new TargetInterfacePropertyValue(this, adaptiveClockingClass);
    targetVoltageClass = readOnly("target_voltage", "Target Voltage", "The target's JTAG referece voltage.",
                                  "Not Available");
    targetVoltageValue = new TargetInterfacePropertyValue(this, targetVoltageClass);
}

ARMUSBDravoConnectTargetInterface::~ARMUSBDravoConnectTargetInterface()
{
    delete modelInformationValue;
    delete modelInformationClass;
    delete interfaceInformationValue;
    delete interfaceInformationClass;
    delete targetVoltageValue;
    delete targetVoltageClass;
    delete adaptiveClockingValue;
    delete adaptiveClockingClass;
    delete connectedSerialNumberValue;
    delete connectedSerialNumberClass;
}

PropertyValue *ARMUSBDravoConnectTargetInterface::connectedSerialNumberProperty() const
{
    return connectedSerialNumberValue;
}
PropertyValue *ARMUSBDravoConnectTargetInterface::adaptiveClockingProperty() const { return adaptiveClockingValue; }
PropertyValue *ARMUSBDravoConnectTargetInterface::targetVoltageProperty() const { return targetVoltageValue; }
PropertyValue *ARMUSBDravoConnectTargetInterface::interfaceInformationProperty() const
{
    return interfaceInformationValue;
}
PropertyValue *ARMUSBDravoConnectTargetInterface::modelInformationProperty() const { return modelInformationValue; }

QString ARMUSBDravoConnectTargetInterface::adaptiveClocking() const { return adaptiveClockingValue->propertyValue(); }

// ---- target layer ------------------------------------------------------------------------------

QStringList ARMUSBDravoConnectTargetInterface::listConnections()
{
    QStringList serials;
    for (const USBDevice &d : USBDeviceList::enumerateDevices().findById(adapterVendorId, -1))
        if (isAdapterProduct(d.productId))
            serials << QString::fromStdString(d.serialNumber);
    return serials;
}

bool ARMUSBDravoConnectTargetInterface::hasBeenExternallyDisconnected()
{
    if (!isConnected() || probeLost())
        return true;
    if (agent.getConnectionState && agent.getConnectionState(&agent) == -2)
        return true;
    return debugInterface && debugInterface->hasBeenExternallyDisconnected();
}

QString ARMUSBDravoConnectTargetInterface::getObjectPixmap(bool) const
{
    return isConnected() ? QStringLiteral("TargetUSBSelected") : QStringLiteral("TargetUSB");
}

void ARMUSBDravoConnectTargetInterface::getProperties(PropertyValueList &list)
{
    if (isConnected()) {
        list.appendUnique(connectedSerialNumberValue);
        list.appendUnique(interfaceInformationValue);
        list.appendUnique(modelInformationValue);
        list.appendUnique(targetVoltageValue);
    }
    list.appendUnique(adaptiveClockingValue);
    BrevaneARMTargetInterface::getProperties(list);
}

std::uint64_t ARMUSBDravoConnectTargetInterface::serialNumber() const
{
    const QString text = connectedSerialNumberValue->toString();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const unsigned value = text.toUInt(&ok, 16);
    return ok ? std::uint64_t(value) : 0;
}

// ---- parameters --------------------------------------------------------------------------------

void ARMUSBDravoConnectTargetInterface::getArmdParams(_armd_params_t *params)
{
    BrevaneARMTargetInterface::getArmdParams(params);
    const QString mode = adaptiveClocking();
    if (mode == QLatin1String("Yes") ||
        (mode == QLatin1String("Auto") && coreSupportsAdaptiveClocking() && hasRTCK))
        params->flags |= ARMD_FLAG_ADAPTIVE_CLOCKING;
}

int ARMUSBDravoConnectTargetInterface::debugInterfaceCode(DebugInterfaceType type)
{
    switch (type) {
    case ARM7DI: return ARMD_DEBUG_INTERFACE_ARM7DI;
    case ARM7TDI: return ARMD_DEBUG_INTERFACE_ARM7TDI;
    case ARM9TDI: return ARMD_DEBUG_INTERFACE_ARM9TDI;
    case XScale: return ARMD_DEBUG_INTERFACE_XSCALE;
    case XScale7BitIR: return ARMD_DEBUG_INTERFACE_XSCALE_7BIT_IR;
    case ADIv5: return ARMD_DEBUG_INTERFACE_ADIV5;
    // The adapters' firmware asks ARM11 cores by the code of the first family.
    case ARM11: return ARMD_DEBUG_INTERFACE_ARM7DI;
    case Feroceon: return ARMD_DEBUG_INTERFACE_FEROCEON;
    }
    return 0;
}

QString ARMUSBDravoConnectTargetInterface::ancientInformation(unsigned capabilities)
{
    QStringList parts;
    parts << ((capabilities & CapVariableRateClock) ? QStringLiteral("Variable Rate Clock")
                                                    : QStringLiteral("Maximum Rate Clock"));
    if (capabilities & CapARM7)
        parts << QStringLiteral("ARM7");
    if (capabilities & CapARM9)
        parts << QStringLiteral("ARM9");
    if (capabilities & CapXScale)
        parts << QStringLiteral("XScale");
    return parts.join(QStringLiteral(", "));
}

QString ARMUSBDravoConnectTargetInterface::voltageText(int millivolts)
{
    if (millivolts < 0)
        return QStringLiteral("Not Available");
    return QString::asprintf("%d.%03d V", millivolts / 1000, millivolts % 1000);
}

// ---- connection --------------------------------------------------------------------------------

void ARMUSBDravoConnectTargetInterface::throwRtckError()
{
    throwARMDError(QStringLiteral("The RTCK signal is not responding, disable \"Adaptive Clocking\" mode."));
}

void ARMUSBDravoConnectTargetInterface::closeAdapter()
{
    if (!adapterOpen)
        return;
    adapterOpen = false;
    // Closing happens on the way out of a failed check or a disconnect: an adapter that no
    // longer answers must not hide the error being passed on or keep the target connected.
    try {
        if (agent.close)
            agent.close(&agent);
    } catch (const HException &) {
    }
}

ARMDebugInterface *ARMUSBDravoConnectTargetInterface::createDebugInterface(const QString &connection,
                                                                           DebugInterfaceType type,
                                                                           ARM::ARMCoreType coreType)
{
    // A connect while the adapter is still open (no disconnect between) reopens it.
    closeAdapter();
    USBDeviceList devices = USBDeviceList::enumerateDevices().findById(adapterVendorId, -1);
    if (devices.empty())
        throw HException("No USB DravoConnects are attached");
    if (!connection.isEmpty()) {
        devices = devices.findBySerial(connection.toStdString());
        if (devices.empty())
            throw HException(QStringLiteral("No USB DravoConnects are attached that have the serial number \"%1\"")
                                 .arg(connection));
    }
    _armd_params_t params{};
    getArmdParams(&params);
    QString information;
    QString firstFailure;
    const USBDevice *opened = nullptr;
    for (const USBDevice &device : devices) {
        if (isAdapterProduct(device.productId) && openAdapter(device, params, information, firstFailure)) {
            opened = &device;
            break;
        }
    }
    if (!opened) {
        if (firstFailure.isEmpty())
            throw HException("Cannot open target interface");
        throw HException(QStringLiteral("Cannot open target interface: ") + firstFailure);
    }
    interfaceInformationValue->setValue(information);
    connectedSerialNumberValue->setValue(QString::fromStdString(opened->serialNumber));
    if (opened->productId == Pro) {
        const int millivolts = agent.getOperatingVoltage ? agent.getOperatingVoltage(&agent) : -1;
        targetVoltageValue->setValue(voltageText(millivolts));
    }
    try {
        return BrevaneARMTargetInterface::createDebugInterface(connection, type, coreType);
    } catch (...) {
        closeAdapter();
        throw;
    }
}

bool ARMUSBDravoConnectTargetInterface::openAdapter(const USBDevice &device, _armd_params_t &params,
                                                    QString &information, QString &firstFailure)
{
    const ARMDDravoConnectDriver *driver = ARMD_findDravoConnectDriver(device.productId);
    if (!driver)
        return false;
    const QString mode = adaptiveClocking();
    const bool ancient = device.productId == Ancient;
    const bool pro = device.productId == Pro;
    if (ancient)
        modelInformationValue->setValue(modelName(device.productId));
    try {
        driver->init(&agent, device);
    } catch (const HException &e) {
        throw HException(QStringLiteral("Cannot open target interface: ") + e.message());
    }
    nameProbeLink(static_cast<HDataLink *>(agent.link), modelName(device.productId));
    if (!ancient)
        modelInformationValue->setValue(modelName(device.productId));

    // Classic and Lite find out about adaptive clocking themselves when the core can use it.
    const bool autodetect = !ancient && !pro && mode == QLatin1String("Auto") && coreSupportsAdaptiveClocking();
    _armd_params_t openParams = params;
    if (autodetect)
        openParams.flags |= ARMD_FLAG_ADAPTIVE_CLOCKING;
    unsigned char record[8] = {};
    char text[kInformationBytes] = {};
    int answer = 0;
    try {
        answer = ancient ? agent.open(&agent, const_cast<USBDevice *>(&device), &openParams, reinterpret_cast<char *>(record))
                         : agent.open(&agent, nullptr, &openParams, text);
    } catch (const HException &e) {
        // An adapter that cannot be reached is passed over like one whose open refuses.
        if (firstFailure.isEmpty())
            firstFailure = e.message();
        return false;
    }
    if (answer == 0)
        return false;
    adapterOpen = true;
    // The first model makes its link in open.
    nameProbeLink(static_cast<HDataLink *>(agent.link), modelName(device.productId));
    try {
        if (ancient) {
            ancientChecks(record, openParams, information);
        } else {
            if (autodetect) {
                hasRTCK = targetHasRTCK(kRtckTimeoutMs);
                if (!hasRTCK) {
                    openParams.flags &= ~u32(ARMD_FLAG_ADAPTIVE_CLOCKING);
                    if (!agent.setParams || agent.setParams(&agent, &openParams) == 0)
                        throw HException("This DravoConnect cannot autodetect adaptive clocking");
                }
            }
            commonChecks(pro);
            text[kInformationBytes - 1] = 0;
            information = QString::fromLatin1(text);
        }
    } catch (...) {
        closeAdapter();
        throw;
    }
    params = openParams;
    return true;
}

void ARMUSBDravoConnectTargetInterface::ancientChecks(const unsigned char *record, const _armd_params_t &params,
                                                      QString &information)
{
    const unsigned kind = unsigned(record[0]) << 8 | record[1];
    const unsigned capabilities = record[6];
    if (kind != kArmFirmware)
        throw HException("DravoConnect not running ARM version of firmware");
    if ((params.flags & ARMD_FLAG_ADAPTIVE_CLOCKING) && !(capabilities & CapVariableRateClock))
        throw HException(
            "Adaptive JTAG clocking mode is not available with the installed DravoConnect firmware.");
    if (adaptiveClocking() != QLatin1String("No") && !targetHasRTCK(kRtckTimeoutMs))
        throwRtckError();
    if (((params.flags & ARMD_FLAG_JTAG_DIVIDER_MASK) >> 8) > 1 && !(capabilities & CapClockDivision))
        throw HException("JTAG clock division mode is not available with the installed DravoConnect firmware");
    if (params.irBitsAfter || params.irBitsBefore || params.drBitsAfter || params.drBitsBefore)
        throw HException("JTAG daisy-chaining is not supported with this target interface");
    switch (debugInterfaceType()) {
    case ARM7DI: case ARM7TDI:
        if (!(capabilities & CapARM7))
            throw HException("ARM7 support is not available with the installed DravoConnect firmware.");
        break;
    case ARM9TDI:
        if (!(capabilities & CapARM9))
            throw HException("ARM9 support is not available with the installed DravoConnect firmware.");
        break;
    case XScale: case XScale7BitIR:
        if (!(capabilities & CapXScale))
            throw HException("XScale support is not available with the installed DravoConnect firmware.");
        break;
    default:
        break;
    }
    information = ancientInformation(capabilities);
}

void ARMUSBDravoConnectTargetInterface::commonChecks(bool pro)
{
    const int code = debugInterfaceCode(debugInterfaceType());
    if (!agent.debugInterfaceSupported ||
        agent.debugInterfaceSupported(&agent, armd_debug_interface_t(code)) == 0)
        throw HException("The selected DravoConnect does not support this debug interface");
    const QString mode = adaptiveClocking();
    const bool wantsRtck = pro ? mode != QLatin1String("No") : mode == QLatin1String("Yes");
    if (wantsRtck && !targetHasRTCK(kRtckTimeoutMs))
        throwRtckError();
}

void ARMUSBDravoConnectTargetInterface::disconnectDebugInterface()
{
    BrevaneARMTargetInterface::disconnectDebugInterface();
    closeAdapter();
    connectedSerialNumberValue->setValue(QString());
    interfaceInformationValue->setValue(QString());
    targetVoltageValue->setValue(QStringLiteral("Not Available"));
}
