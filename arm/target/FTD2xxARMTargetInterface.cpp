/*
 * Turns a table of FT2232 line settings into editable properties and, at connect time, back into
 * the pin record that the driver is opened with. The constructor registers the properties under
 * their save names, and the later steps fetch them again through property(), so the values in
 * force are those set at the moment of connecting. connectDebugInterface finds a USB device, lets
 * the adapter adjust its lines in preConnect, installs and opens the driver in the agent handle,
 * and then hands over to the base class. The driverOpen flag records that the agent was opened,
 * and disconnectDebugInterface relies on it to close the agent once.
 */
#include "arm/target/FTD2xxARMTargetInterface.h"

#include "foundation/HException.h"
#include "probe/armd/armd_shiftinout_remote.h"
#include "probe/drivers/armd_ftd2xx.h"
#include "probe/usb/USBDevice.h"
#include "properties/PropertyClass.h"
#include "script/ESContext.h"
#include "script/ESHostCall.h"

#include <cstring>

namespace {

struct LineRow {
    const char *saveName, *shortText, *help;
};

// The fifteen line properties, in their order; "outputValue2" (the third) has no constructor
// default.
constexpr LineRow kLineRows[] = {
    {"outputValue", "Output Value", "Specifies the initial value of the FT2232 output pins on connection."},
    {"outputDirection", "Output Pins", "Specifies the FT2232 pins that are to be configured for output."},
    {"outputValue2", "Output Value 2", "If non-zero the 2nd initial value of the FT2232 output pins on connection."},
    {"trstMask", "nTRST Mask", "Specifies the FT2232 output pin(s) to use for the nTRST signal."},
    {"trstXORMask", "nTRST Inversion Mask", "Specifies the FT2232 output pin(s) to invert when setting the nTRST signal."},
    {"srstMask", "nSRST Mask", "Specifies the FT2232 output pin(s) to use for the nSRST signal."},
    {"srstXORMask", "nSRST Inversion Mask", "Specifies the FT2232 output pin(s) to invert when setting the nSRST signal."},
    {"swdEnableMask", "SWD Enable Mask", "Specifies the FT2232 output pin(s) to use when enabling serial wire debug."},
    {"swdEnableXORMask", "SWD Enable Inversion Mask",
     "Specifies the FT2232 output pin(s) to invert when enabling serial wire ."},
    {"swdDirectionMask", "SWD Direction Mask",
     "Specifies the FT2232 output pin(s) to use to set serial wire debug to output."},
    {"swdDirectionXORMask", "SWD Direction Inversion Mask",
     "Specifies the FT2232 output pin(s) to invert to set serial wire debug to output."},
    {"connectedLedMask", "Connected LED Mask", "Specifies the FT2232 output pin(s) to use for the 'connected' LED."},
    {"connectedLedXORMask", "Connected LED Inversion Mask",
     "Specifies the FT2232 output pin(s) to invert when setting 'connected' LED."},
    {"runningLedMask", "Running LED Mask", "Specifies the FT2232 output pin(s) to use for the 'running' LED"},
    {"runningLedXORMask", "Running LED Inversion Mask",
     "Specifies the FT2232 output pin(s) to invert when setting the 'running' LED."},
};

// The seventeen values the generic adapter lists, in its order.
constexpr const char *kUsbAndLineNames[] = {
    "usbVid", "usbPid", "outputValue", "outputDirection", "outputValue2", "trstMask", "trstXORMask", "srstMask",
    "srstXORMask", "swdEnableMask", "swdEnableXORMask", "swdDirectionMask", "swdDirectionXORMask",
    "connectedLedMask", "connectedLedXORMask", "runningLedMask", "runningLedXORMask",
};

// Reads an id as hexadecimal with or without the prefix: "0x002B" loses its first two characters
// and gives 43, and "10" gives 16, not ten.
unsigned hexNumber(const QString &text)
{
    bool ok = false;
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits = digits.mid(2);
    const unsigned value = digits.toUInt(&ok, 16);
    // Text that is not a hexadecimal number, including empty text, yields 0 rather than an error,
    // so the device search then runs with an id of 0.
    return ok ? value : 0;
}

} // namespace

// Builds the property set once. The options decide which of the last three exist, while everything
// before them is created on each adapter, so code may use those without a null check.
FTD2xxARMTargetInterface::FTD2xxARMTargetInterface(const char *vendorId, const char *productIds,
                                                   const char *descriptionText, const LineDefaults &lines,
                                                   unsigned options, TargetInterfaceHelperFunctions *callbacks,
                                                   const char *name)
    : BrevaneARMTargetInterface(name, callbacks), description(QString::fromUtf8(descriptionText))
{
    fastMemoryAccessesProperty()->propertyClass()->setDefault(QStringLiteral("Yes"));
    const QString interfaceGroup = QStringLiteral("Interface"), usbGroup = QStringLiteral("FT2232 USB");
    add(new PropertyClass(
        QStringLiteral("connectToSerialNumber"), PropertyClass::String, QString(), interfaceGroup,
        QStringLiteral("Use Serial Number"),
        QStringLiteral("The serial number of the FT2232 device you want to connect to. If multiple FT2232 devices are "
                       "connected to your system, this property allows you to specify which one to use. If no serial "
                       "number is specified, the first available FT2232 device will be used.")));
    // Filled in by connectDebugInterface after the driver has opened. It is read-only because it
    // reports the device in use and does not select one; connectToSerialNumber does that.
    auto *connected = new PropertyClass(QStringLiteral("connectedSerialNumber"), PropertyClass::String, QString(),
                                        interfaceGroup, QStringLiteral("Serial Number"),
                                        QStringLiteral("The serial number of the currently connected FT2232."));
    connected->setReadOnly(true);
    add(connected);
    // The order must match kLineRows, because the loop below pairs the two by index. The literal 0
    // stands at index 2 for outputValue2, which LineDefaults has no field for; leaving it out
    // would shift trstMask and the values after it by one row.
    const unsigned short defaults[] = {lines.outputValue, lines.outputDirection, 0, lines.trstMask,
                                       lines.trstXORMask, lines.srstMask, lines.srstXORMask, lines.swdEnableMask,
                                       lines.swdEnableXORMask, lines.swdDirectionMask, lines.swdDirectionXORMask,
                                       lines.connectedLedMask, lines.connectedLedXORMask, lines.runningLedMask,
                                       lines.runningLedXORMask};
    for (size_t i = 0; i < std::size(kLineRows); ++i)
        add(new PropertyClass(QString::fromLatin1(kLineRows[i].saveName), PropertyClass::IntegerHex, 0, 0xFFFF,
                              QString(), QStringLiteral("FT2232 Pin Configuration"),
                              QString::fromLatin1(kLineRows[i].shortText), QString::fromLatin1(kLineRows[i].help),
                              defaults[i]));
    add(new PropertyClass(QStringLiteral("usbVid"), PropertyClass::String, QString(), usbGroup, QStringLiteral("VID"),
                          QStringLiteral("Specifies the USB vendor ID of the FT2232 device."),
                          QString::fromLatin1(vendorId)));
    // A list, since one adapter can appear under several product ids: "0x0003;0x002B" names two,
    // and connectDebugInterface searches for each of them.
    add(new PropertyClass(QStringLiteral("usbPid"), PropertyClass::StringList, QString(), usbGroup,
                          QStringLiteral("PID"), QStringLiteral("Specifies the USB product ID of the FT2232 device."),
                          QString::fromLatin1(productIds)));
    // Of the three choices only "Yes" sets the agent flag in getArmdParams; the default "Auto"
    // leaves the base's flags as they are.
    add(new PropertyClass(QStringLiteral("adaptiveClocking"), PropertyClass::Enumeration,
                          QStringList{QStringLiteral("No"), QStringLiteral("Yes"), QStringLiteral("Auto")}, QString(),
                          QStringLiteral("JTAG"), QStringLiteral("Adaptive Clocking"),
                          QStringLiteral("Specifies whether JTAG adaptive clocking should be used."),
                          QStringLiteral("Auto")));
    // The options are bits that combine: 5 is SrstOpenDrainOption plus ChannelOption and creates
    // those two properties but not trstOpenDrain. For an absent one property() returns null, which
    // its users have to test.
    if (options & ChannelOption)
        add(new PropertyClass(QStringLiteral("channel"), PropertyClass::Enumeration,
                              QStringList{QStringLiteral("A"), QStringLiteral("B")}, QString(), usbGroup,
                              QStringLiteral("Channel"), QStringLiteral("Specifies the FT2232 channel to use"),
                              QStringLiteral("A")));
    // The two reset lines start differently: nSRST defaults to open-drain (true) and nTRST to
    // push-pull (false).
    if (options & SrstOpenDrainOption)
        add(new PropertyClass(QStringLiteral("srstOpenDrain"), QString(), QStringLiteral("JTAG"),
                              QStringLiteral("nSRST Open Drain"),
                              QStringLiteral("Specifies whether the nSRST signal is open-drain or push-pull."), true));
    if (options & TrstOpenDrainOption)
        add(new PropertyClass(QStringLiteral("trstOpenDrain"), QString(), QStringLiteral("JTAG"),
                              QStringLiteral("nTRST Open Drain"),
                              QStringLiteral("Specifies whether the nTRST signal is open-drain or push-pull."), false));
}

FTD2xxARMTargetInterface::~FTD2xxARMTargetInterface()
{
    // The list owns both halves of a property. The value was constructed with a pointer to its
    // class, so it is deleted first, and the newest property goes before the older ones.
    for (auto it = properties.rbegin(); it != properties.rend(); ++it) {
        delete it->value;
        delete it->propertyClass;
    }
}

// Takes ownership of the class and pairs it with a new value that belongs to this target; the
// destructor frees both.
void FTD2xxARMTargetInterface::add(PropertyClass *propertyClass)
{
    properties.push_back(Property{propertyClass, new TargetInterfacePropertyValue(this, propertyClass)});
}

// A linear search by exact save name. A misspelt name gives null just as an absent option does, so
// a new name used without a check must also be created in the constructor.
PropertyValue *FTD2xxARMTargetInterface::property(const char *saveName) const
{
    const QString name = QString::fromLatin1(saveName);
    for (const Property &p : properties)
        if (p.propertyClass->saveName() == name)
            return p.value;
    return nullptr;
}

// The names in kUsbAndLineNames are all created unconditionally, so the returned list holds no
// null entries. The values stay owned by this target.
QList<PropertyValue *> FTD2xxARMTargetInterface::usbAndLineProperties() const
{
    QList<PropertyValue *> out;
    for (const char *name : kUsbAndLineNames)
        out << property(name);
    return out;
}

QString FTD2xxARMTargetInterface::getObjectPixmap(bool) const
{
    return isConnected() ? QStringLiteral("TargetUSBSelected") : QStringLiteral("TargetUSB");
}

void FTD2xxARMTargetInterface::getProperties(PropertyValueList &list)
{
    list.appendUnique(property("connectToSerialNumber"));
    // The serial number of the connected device has a meaning only during a connection, so it is
    // listed only then.
    if (isConnected())
        list.appendUnique(property("connectedSerialNumber"));
    list.appendUnique(property("adaptiveClocking"));
    // Lists whichever of the optional properties the constructor created, and passes over the
    // others.
    for (const char *optional : {"channel", "srstOpenDrain", "trstOpenDrain"})
        if (PropertyValue *v = property(optional))
            list.appendUnique(v);
    BrevaneARMTargetInterface::getProperties(list);
}

// The base fills the record first and the flag is then added with an OR, so the flags the base has
// set survive.
void FTD2xxARMTargetInterface::getArmdParams(_armd_params_t *params)
{
    BrevaneARMTargetInterface::getArmdParams(params);
    if (property("adaptiveClocking")->propertyValue() == QLatin1String("Yes"))
        params->flags |= ARMD_FLAG_ADAPTIVE_CLOCKING;
}

void FTD2xxARMTargetInterface::flush()
{
    // The handle may have no flush function, for instance before a driver has been installed, and
    // then there is nothing to do.
    if (agent.flush)
        agent.flush(&agent);
}

// Handles a single debug property itself and passes every other script call, including other
// property names, to the base class.
void FTD2xxARMTargetInterface::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc,
                                    ESValue *args)
{
    if (function->builtinId == ScriptSetDebugInterfaceProperty) {
        const ESHostCall c{context, argc, args};
        if (c.has(0) && c.text(0) == QLatin1String("adiv5_fast_delay_cycles")) {
            // A call without the second argument sets the delay to 0.
            ARMD_shiftInOutRemote_setADIv5FastDelayCycles(&agent, c.has(1) ? int(c.u32(1)) : 0);
            c.result() = ESValue();
            return;
        }
    }
    BrevaneARMTargetInterface::call(context, function, thisObject, argc, args);
}

// The order of the steps matters: find the device, adjust the lines, read them, install the
// driver, open it, then let the base connect. An exception at any step ends the connect.
void FTD2xxARMTargetInterface::connectDebugInterface(const QString &connection, bool identify)
{
    const QString vidText = property("usbVid")->propertyValue();
    const unsigned vendorId = hexNumber(vidText);
    _armd_params_t params{};
    // Collected before preConnect runs, so what an adapter changes there reaches the pin record
    // below but not these parameters.
    getArmdParams(&params);
    const QStringList productIds = property("usbPid")->toStringList(false);
    USBDeviceList devices;
    // The matches are gathered in the order of the product ids, so a device with the first listed
    // id comes ahead of one with the second.
    for (const QString &pid : productIds)
        devices += USBDeviceList::enumerateDevices().findById(int(vendorId), int(hexNumber(pid)));
    if (devices.empty()) {
        // An adapter with a description names itself in the error; one without it reports the ids
        // searched for, joined as in "0x0003/0x002B".
        if (!description.isEmpty())
            throw HException(QStringLiteral("No ") + description + QStringLiteral(" devices are attached"));
        throw HException(QStringLiteral("No USB devices with a VID of ") + vidText + QStringLiteral(" and a PID of ") +
                         productIds.join(QLatin1Char('/')) + QStringLiteral(" attached"));
    }
    // Must come before the lines are read below, otherwise the reset wiring chosen by the adapter
    // would not reach the driver.
    preConnect();
    const std::string serial = property("connectToSerialNumber")->propertyValue().toStdString();
    int channel = 0;
    if (PropertyValue *c = property("channel")) {
        const QString text = c->propertyValue();
        // Turns the letter into an index: 'A' gives 0 and 'B' gives 1. An adapter without the
        // channel property, or with empty text, uses 0.
        channel = text.isEmpty() ? 0 : text.at(0).unicode() - 'A';
    }
    // Dereferences without a check, which holds because the constructor creates all the line
    // properties; their maximum of 0xFFFF fits the sixteen bits.
    const auto line = [&](const char *name) { return u16(property(name)->toInt()); };
    armd_ftd2xx_pins_t pins{};
    pins.outputValue = line("outputValue");
    pins.outputDirection = line("outputDirection");
    pins.outputValue2 = line("outputValue2");
    pins.trstMask = line("trstMask");
    pins.trstXORMask = line("trstXORMask");
    pins.srstMask = line("srstMask");
    pins.srstXORMask = line("srstXORMask");
    pins.swdEnableMask = line("swdEnableMask");
    pins.swdEnableXORMask = line("swdEnableXORMask");
    pins.swdDirectionMask = line("swdDirectionMask");
    pins.swdDirectionXORMask = line("swdDirectionXORMask");
    pins.connectedLedMask = line("connectedLedMask");
    pins.connectedLedXORMask = line("connectedLedXORMask");
    pins.runningLedMask = line("runningLedMask");
    pins.runningLedXORMask = line("runningLedXORMask");
    // The ids come from the device that was found, not from the property text, so the driver gets
    // one exact pair even when several product ids were listed.
    ARMD_initFtd2xxDriver(&agentStorage, &params, int(devices.front().vendorId), int(devices.front().productId),
                          serial, pins, channel);
    nameProbeLink(static_cast<HDataLink *>(agent.link), targetName());
    // A return of 0 means failure. driverOpen is still false here, so a later disconnect does not
    // close an agent that never opened.
    if (agent.open(&agent, nullptr, &params, nullptr) == 0)
        throwARMDError(QStringLiteral("Cannot open target interface"));
    property("connectedSerialNumber")->setValue(QString::fromStdString(ARMD_ftd2xxGetSerialNumber(&agent)));
    // Set before the base connects: if that step throws, disconnectDebugInterface still knows that
    // there is an open agent to close.
    driverOpen = true;
    BrevaneARMTargetInterface::connectDebugInterface(connection, identify);
}

void FTD2xxARMTargetInterface::disconnectDebugInterface()
{
    // The base disconnects while the agent is still open; closing comes afterwards.
    BrevaneARMTargetInterface::disconnectDebugInterface();
    if (driverOpen) {
        // Cleared before the close, so a second disconnect finds nothing left to close.
        driverOpen = false;
        if (agent.close)
            agent.close(&agent);
    }
}
