// The hardware target's connection, identification, settings, reset and attach, and the trace
// parts it shares with every probe family.
#include "arm/target/ARMHardwareTargetInterface.h"

#include "arm/target/ARMDIDebugInterface.h"
#include "arm/target/ARMDebugInterface.h"
#include "arm/target/MyARMETMDecoder.h"
#include "buildsystem/BuildSystem.h"
#include "foundation/HException.h"
#include "toolchain/ARMBuildSystem.h"

#include <memory>

namespace {

const char *const kDebugInterfaceTypeNames[] = {"ARM7DI",  "ARM7TDI", "ARM9TDI", "XScale",
                                                "XScale7BitIR", "ADIv5", "ARM11", "Feroceon"};

QString projectValue(const TargetInterface &target, const char *saveName, bool expanded = false)
{
    return target.propertyValue(BuildSystem::findPropertyClass(QString::fromLatin1(saveName)), expanded);
}

// A JTAG pad bit count: an unsigned decimal number, 0 when the text is not one.
unsigned padCount(const QString &text)
{
    bool ok = false;
    const unsigned value = text.toUInt(&ok, 10);
    return ok ? value : 0;
}

int softwareBreakpointMode(const QString &text)
{
    if (text == QLatin1String("Permanent"))
        return 1;
    if (text == QLatin1String("Dynamic"))
        return 2;
    return 0;
}

} // namespace

ARMHardwareTargetInterface::DebugInterfaceType ARMHardwareTargetInterface::debugInterfaceTypeFromString(
    const QString &text)
{
    for (int i = 0; i < int(sizeof kDebugInterfaceTypeNames / sizeof kDebugInterfaceTypeNames[0]); ++i)
        if (text == QLatin1String(kDebugInterfaceTypeNames[i]))
            return DebugInterfaceType(i);
    return ARM7TDI;
}

ARMHardwareTargetInterface::DebugInterfaceType ARMHardwareTargetInterface::debugInterfaceTypeForCore(
    const QString &core, const QString &architecture)
{
    // A Cortex-M core has no EmbeddedICE: its debug interface is the ADIv5 debug port whatever
    // else the project says. An ARM9 core's scan chain 1 is the ARM9TDI one (67 bits, not the
    // ARM7's 33), an ARM11 core has the ARM11 debug registers. The other cores keep the type
    // the project names (a debug-adapter plug-in drives a Cortex-R through its EmbeddedICE
    // calls).
    if (core.startsWith(QLatin1String("Cortex-M")))
        return ADIv5;
    if (core.startsWith(QLatin1String("ARM9")))
        return ARM9TDI;
    if (core.startsWith(QLatin1String("ARM11")))
        return ARM11;
    if ((core.isEmpty() || core == QLatin1String("None"))
        && (architecture == QLatin1String("v6M") || architecture == QLatin1String("v7M")
            || architecture == QLatin1String("v7EM")))
        return ADIv5;
    return ARM7TDI;
}

ARMHardwareTargetInterface::ARMHardwareTargetInterface(const char *name, const char *description,
                                                       const char *shortName,
                                                       TargetInterfaceHelperFunctions *callbacks)
    : ARMHardwareTargetInterface(name, description, 0xA97F, shortName, callbacks)
{
}

ARMHardwareTargetInterface::ARMHardwareTargetInterface(const char *name, const char *description, int capabilities,
                                                       const char *shortName,
                                                       TargetInterfaceHelperFunctions *callbacks)
    : ARMTargetInterface(name, description, capabilities, shortName, callbacks)
{
    makeProperties();
}

void ARMHardwareTargetInterface::makeProperties()
{
    loaderTimeoutClass = new PropertyClass(QStringLiteral("loaderTimeout"), PropertyClass::IntegerRange, 0, 100000,
                                           QString(), QStringLiteral("Loader"), QStringLiteral("Loader Timeout"),
                                           QStringLiteral("The timeout period for loader operations in milliseconds."),
                                           10000);
    loaderTimeoutClass->setSuffix(QStringLiteral("ms"));
    loaderTimeoutValue = new TargetInterfacePropertyValue(this, loaderTimeoutClass);
    loaderEraseAllTimeoutClass = new PropertyClass(
        QStringLiteral("loaderEraseAllTimeout"), PropertyClass::IntegerRange, 0, 100000, QString(),
        QStringLiteral("Loader"), QStringLiteral("Erase All Timeout"),
        QStringLiteral("The timeout period for an erase all operation in milliseconds."), 60000);
    loaderEraseAllTimeoutClass->setSuffix(QStringLiteral("ms"));
    loaderEraseAllTimeoutValue = new TargetInterfacePropertyValue(this, loaderEraseAllTimeoutClass);
    stopTimeoutClass = new PropertyClass(QStringLiteral("stopTimeout"), PropertyClass::IntegerRange, 0, 50000,
                                         QString(), QStringLiteral("Target"), QStringLiteral("Processor Stop Timeout"),
                                         QStringLiteral("The timeout period for stopping the processor in milliseconds."),
                                         500);
    stopTimeoutClass->setSuffix(QStringLiteral("ms"));
    stopTimeoutValue = new TargetInterfacePropertyValue(this, stopTimeoutClass);
    tifClass = new PropertyClass(QStringLiteral("tif"), PropertyClass::Enumeration,
                                 QStringList{QStringLiteral("JTAG"), QStringLiteral("SWD")}, QString(),
                                 QStringLiteral("JTAG"), QStringLiteral("Target Interface Type"),
                                 QStringLiteral("The target interface type."), QStringLiteral("JTAG"));
    tifValue = new TargetInterfacePropertyValue(this, tifClass);
    hasDravoTraceClass = new PropertyClass(QStringLiteral("hasDravoTrace"), PropertyClass::Boolean, QString(),
                                           QStringLiteral("Trace"), QStringLiteral("DravoTrace"),
                                           QStringLiteral("A DravoTrace board is available"));
    hasDravoTraceValue = new TargetInterfacePropertyValue(this, hasDravoTraceClass);
}

ARMHardwareTargetInterface::~ARMHardwareTargetInterface()
{
    delete hasDravoTraceValue;
    delete hasDravoTraceClass;
    delete tifValue;
    delete tifClass;
    delete stopTimeoutValue;
    delete stopTimeoutClass;
    delete loaderEraseAllTimeoutValue;
    delete loaderEraseAllTimeoutClass;
    delete loaderTimeoutValue;
    delete loaderTimeoutClass;
}

// ---- properties and accessors -----------------------------------------------------------------

void ARMHardwareTargetInterface::getProperties(PropertyValueList &list)
{
    if (hasTIF())
        list.appendUnique(tifValue);
    list.appendUnique(loaderTimeoutValue);
    list.appendUnique(loaderEraseAllTimeoutValue);
    list.appendUnique(stopTimeoutValue);
    ARMTargetInterface::getProperties(list);
}

int ARMHardwareTargetInterface::loaderTimeout() { return loaderTimeoutValue->toInt(); }
void ARMHardwareTargetInterface::setLoaderTimeout(int ms) { loaderTimeoutValue->setValue(ms); }
int ARMHardwareTargetInterface::loaderEraseAllTimeout() { return loaderEraseAllTimeoutValue->toInt(); }
void ARMHardwareTargetInterface::setLoaderEraseAllTimeout(int ms) { loaderEraseAllTimeoutValue->setValue(ms); }
int ARMHardwareTargetInterface::stopTimeout() const { return stopTimeoutValue->toInt(); }
void ARMHardwareTargetInterface::setStopTimeout(int ms) { stopTimeoutValue->setValue(ms); }
PropertyValue *ARMHardwareTargetInterface::tifProperty() const { return tifValue; }
PropertyValue *ARMHardwareTargetInterface::hasDravoTraceProperty() const { return hasDravoTraceValue; }

QString ARMHardwareTargetInterface::targetInterfaceType()
{
    return tifValue->toString().toLower();
}

bool ARMHardwareTargetInterface::usingSWD() const
{
    return tifValue->toString() == QLatin1String("SWD");
}

bool ARMHardwareTargetInterface::endianProperty() const
{
    return endian() == Endian::Big;
}

void ARMHardwareTargetInterface::setEndianProperty(int p)
{
    setEndian(p == 0 ? Endian::Little : Endian::Big);
}

bool ARMHardwareTargetInterface::supportsDeviceType(DeviceType type)
{
    switch (type) {
    case DeviceType::ARM7: case DeviceType::ARM9: case DeviceType::ARM11: case DeviceType::ADIv5:
    case DeviceType::XSCALE: case DeviceType::XSCALE2:
        return true;
    default:
        return false;
    }
}

bool ARMHardwareTargetInterface::coreSupportsAdaptiveClocking() const
{
    switch (coreType()) {
    case ARM::ARM920T: case ARM::CortexM1: case ARM::CortexM3: case ARM::XScale:
        return false;
    default:
        return true;
    }
}

int ARMHardwareTargetInterface::vectorCatchSupport() const
{
    switch (m_debugInterfaceType) {
    case ARM7DI: case ARM7TDI: case Feroceon:
        return -1;
    case ARM9TDI: case XScale: case XScale7BitIR: case ARM11:
        return 0;
    case ADIv5:
        switch (coreType()) {
        case ARM::CortexM0: case ARM::CortexM1: case ARM::CortexM3: case ARM::CortexM4:
            return 1;
        case ARM::CortexR4: case ARM::CortexR4F: case ARM::CortexA8: case ARM::CortexA9:
            return 0;
        default:
            return -1;
        }
    }
    return -1;
}

unsigned ARMHardwareTargetInterface::capabilities() const
{
    unsigned bits = ARMTargetInterface::capabilities();
    if (debugInterface) {
        if (debugInterface->canAttach())
            bits |= CapabilityAttach;
        if (debugInterface->canCycleCount())
            bits |= CapabilityCycleCount;
    }
    return bits;
}

bool ARMHardwareTargetInterface::canBeExternallyDisconnected() const
{
    return debugInterface && debugInterface->canBeExternallyDisconnected();
}

bool ARMHardwareTargetInterface::hasBeenExternallyDisconnected()
{
    return debugInterface && debugInterface->hasBeenExternallyDisconnected();
}

unsigned ARMHardwareTargetInterface::cycleCount() const
{
    return debugInterface ? debugInterface->cycleCount() : 0;
}

void ARMHardwareTargetInterface::preGetRegister(unsigned reg)
{
    if (debugInterface)
        debugInterface->preGetRegister(reg);
}

void ARMHardwareTargetInterface::postSetRegister(unsigned reg)
{
    if (debugInterface)
        debugInterface->postSetRegister(reg);
}

bool ARMHardwareTargetInterface::debugBegin()
{
    const bool ok = TargetInterface::debugBegin();
    if (debugInterface)
        debugInterface->debugBegin();
    return ok;
}

void ARMHardwareTargetInterface::debugEnd()
{
    if (debugInterface)
        debugInterface->debugEnd();
    TargetInterface::debugEnd();
}

void ARMHardwareTargetInterface::setMaximumJTAGFrequency(unsigned)
{
    throw HException("cannot set maximum JTAG frequency using this target interface");
}

// ---- connection ---------------------------------------------------------------------------------

bool ARMHardwareTargetInterface::connect(const QString &connection, bool identify)
{
    // A connect without a disconnect first must not leave the old interface behind.
    if (debugInterface)
        disconnect();
    debugAccessCount = 0;
    try {
        debugInterface = createDebugInterface(connection, m_debugInterfaceType, coreType());
        if (!debugInterface)
            throw HException("No ARM debug interface");
        connectDebugInterface(connection, identify);
        dravoTrace = nullptr;
        if (dravoTracePresent)
            dravoTrace = new DravoTrace(this);
    } catch (...) {
        disconnect();
        throw;
    }
    vectorCatch = 0;
    setConnected(true);
    if (identify)
        setPartName();
    return true;
}

void ARMHardwareTargetInterface::connectDebugInterface(const QString &, bool identify)
{
    setDeviceId(QString());
    executeConnectScript();
    const bool identifyNow = identify && deviceId().isEmpty();
    unsigned long code = 0;
    debugInterface->connect(identifyNow ? &code : nullptr);
    if (identifyNow) {
        const unsigned idcode = unsigned(code);
        if (code == 0 || idcode == 0xFFFFFFFF)
            throw HException("Cannot identify target, please check JTAG connections and target power");
        const QString digits = QStringLiteral("%1").arg(idcode, 8, 16, QLatin1Char('0')).toUpper();
        const char *own = debugInterface->deviceName();
        QString name;
        if (own && *own) {
            name = QString::fromUtf8(own);
        } else {
            DeviceType type = Unrecognised;
            QString manufacturer;
            int irLength = -1;
            identifyDevice(idcode, type, name, manufacturer, irLength);
            if (!name.isEmpty())
                name += QStringLiteral(" (0x") + digits + QLatin1Char(')');
            else
                name = QStringLiteral("Device ID: 0x") + digits;
        }
        setDeviceId(name);
    }
    if (traceInterfacePresent)
        powerETM(true);
}

void ARMHardwareTargetInterface::disconnectDebugInterface()
{
    if (!debugInterface)
        return;
    // A probe that is gone takes no part: neither the disconnect script nor the interface's own
    // disconnect would reach it (and one that stopped answering would keep the user waiting).
    const bool lost = probeLost();
    if (!lost)
        executeDisconnectScript();
    // Breakpoints reach the hardware through the interface: they cannot outlive it. The
    // hardware goes with the connection, so they are deleted without being cleared.
    breakpoints.removeBreakpoints(false);
    delete softwareBreakpointUnit;
    softwareBreakpointUnit = nullptr;
    softwareBreakpointUnitUsers = 0;
    // The interface goes even when its disconnect fails: a new connect makes a new one.
    std::unique_ptr<ARMDebugInterface> owned(debugInterface);
    debugInterface = nullptr;
    if (!lost)
        owned->disconnect();
}

void ARMHardwareTargetInterface::disconnect()
{
    m_windowReads.clear();
    disconnectDebugInterface();
    setConnected(false);
    delete dravoTrace;
    dravoTrace = nullptr;
}

// ---- reset, attach, scripts ------------------------------------------------------------------------

ARMDebugInterface &ARMHardwareTargetInterface::connectedInterface() const
{
    if (!debugInterface)
        throw HException("No ARM debug interface");
    return *debugInterface;
}

namespace {
// nSRST held low, then the wait after its release, when the target resets a core itself.
constexpr unsigned kResetAndStopDelayMs = 10;
constexpr const char *kNeedsResetScript =
    "this target needs a reset script to stop the core after reset (target_reset_script)";
} // namespace

void ARMHardwareTargetInterface::reset(bool stop, bool forLoader)
{
    connectedInterface();
    m_windowReads.clear();
    debugAccessCount = 0;
    registers()->reset();
    pushRegisterSet();
    // An ARM7/ARM9 core runs on after its reset: without a script that stops it, reset it
    // and stop it here, and never report a core that runs as stopped.
    auto *embeddedIce = dynamic_cast<ARMDIDebugInterface *>(debugInterface);
    const bool hasScript = (forLoader && !loaderResetScript().isEmpty()) || !resetScript().isEmpty();
    try {
        debugInterface->reset();
        if (embeddedIce && !hasScript) {
            try {
                embeddedIce->resetAndStop(kResetAndStopDelayMs);
            } catch (const HException &e) {
                // The core did not halt (a failing wire says so itself).
                if (e.message() != QLatin1String("Cannot halt target after reset"))
                    throw;
                throw HException(QStringLiteral("%1: %2").arg(e.message(), QLatin1String(kNeedsResetScript)));
            }
        } else if (!hasScript && debugInterface->resetAndStopCore(kResetAndStopDelayMs)) {
            // A halting-debug core (ARM11, Cortex-A/R): reset by the pin and stopped.
        } else if (!executeResetScript(forLoader)) {
            // The hosts throw with the script's message; a host without a script engine
            // answers false, and a core the script never stopped is not reported stopped.
            throw HException(QStringLiteral("The reset script did not run: the core is not stopped"));
        }
        if (embeddedIce && !(embeddedIce->getDebugRegister(ARMDIDebugInterface::DebugStatus) & 1))
            throw HException(QLatin1String(kNeedsResetScript));
        debugInterface->reset2();
    } catch (...) {
        popRegisterSet();
        throw;
    }
    popRegisterSet();
    executeTargetTraceInitializeScript();
    targetStopped = 1;
    if (!stop) {
        debugInterface->go();
        targetStopped = 0;
    }
}

bool ARMHardwareTargetInterface::attach()
{
    connectedInterface();
    debugAccessCount = 0;
    debugInterface->attach();
    executeTargetTraceInitializeScript();
    startTrace();
    return TargetInterface::attach();
}

void ARMHardwareTargetInterface::resetTAP()
{
    if (!tapResetScript.isEmpty()) {
        callbacks()->executeJavaScript(targetScript() + QLatin1Char('\n') + tapResetScript);
        return;
    }
    trst();
    runTestIdle();
}

void ARMHardwareTargetInterface::executeTargetTraceInitializeScript()
{
    if (!traceInterfacePresent || traceInitializeScript.isEmpty())
        return;
    callbacks()->message(QStringLiteral("Executing trace initialization script ") + traceInitializeScript);
    callbacks()->executeJavaScript(targetScript() + QLatin1Char('\n') + traceInitializeScript);
}

void ARMHardwareTargetInterface::syncSettingsWithProject(ProjectElement *element, const QString &configurationName)
{
    ARMTargetInterface::syncSettingsWithProject(element, configurationName);
    if (!dynamic_cast<ARMBuildSystem *>(buildSystem))
        throw HException("this can't occur");
    const QString type = projectValue(*this, "arm_target_debug_interface_type");
    if (!type.isEmpty())
        m_debugInterfaceType = debugInterfaceTypeFromString(type);
    // The default (ARM7TDI) names no choice: a project that keeps it on a Cortex-M core debugs
    // through the core's debug port.
    if (m_debugInterfaceType == ARM7TDI && (type.isEmpty() || type == QLatin1String("ARM7TDI"))) {
        const QString core = projectValue(*this, "arm_core_type");
        const QString architecture = projectValue(*this, "arm_architecture");
        const DebugInterfaceType fitting = debugInterfaceTypeForCore(core, architecture);
        if (fitting != ARM7TDI) {
            m_debugInterfaceType = fitting;
            callbacks()->message(QStringLiteral("Using the %1 debug interface of the %2")
                                     .arg(QLatin1String(kDebugInterfaceTypeNames[fitting]),
                                          core.isEmpty() || core == QLatin1String("None") ? architecture : core));
        }
    }
    const QString tif = projectValue(*this, "arm_target_interface_type");
    if (tif == QLatin1String("Default")) {
        if (m_debugInterfaceType != ADIv5)
            tifValue->setValue(QStringLiteral("JTAG"));
    } else if (!tif.isEmpty()) {
        tifValue->setValue(tif);
    }
    const auto yes = [&](const char *saveName) { return projectValue(*this, saveName) == QLatin1String("Yes"); };
    stopCPUUsingDBGRQ = yes("arm_target_stop_cpu_using_dbgrq");
    padPostIR = padCount(projectValue(*this, "arm_linker_jtag_pad_post_ir"));
    padPreIR = padCount(projectValue(*this, "arm_linker_jtag_pad_pre_ir"));
    padPostDR = padCount(projectValue(*this, "arm_linker_jtag_pad_post_dr"));
    padPreDR = padCount(projectValue(*this, "arm_linker_jtag_pad_pre_dr"));
    ARMRegisters::m_ARMnotCM3 = ARM::isARMnotCM(architecture());
    if (isConnected())
        selectDevice(padPostIR, padPreIR, padPostDR, padPreDR);
    debugHandlerFilePath = projectValue(*this, "arm_target_debug_handler_file_path", true);
    debugHandlerLoadAddress = projectValue(*this, "arm_target_debug_handler_load_address");
    readOnlyBreakpointMode = softwareBreakpointMode(projectValue(*this, "arm_target_read_only_software_breakpoints"));
    readWriteBreakpointMode =
        softwareBreakpointMode(projectValue(*this, "arm_target_read_write_software_breakpoints"));
    const QString handler = projectValue(*this, "arm_target_use_debug_handler");
    useDebugHandler = handler == QLatin1String("Default") ? 0 : handler == QLatin1String("No") ? 1 : 2;
    monitorModeDebug = yes("arm_target_monitor_mode_debug");
    monitorModeMemory = yes("arm_target_monitor_mode_memory");
    coprocessorExecuteAddress = projectValue(*this, "arm_target_coprocessor_execute_address");
    const QString trace = projectValue(*this, "arm_target_trace_interface_type");
    traceInterfacePresent = trace != QLatin1String("None");
    etbPresent = trace == QLatin1String("ETM+ETB");
    dravoTracePresent = hasDravoTraceValue->toBool();
    tapResetScript = projectValue(*this, "target_TAP_reset_script");
    traceInitializeScript = projectValue(*this, "target_trace_initialize_script");
    doNotUseBkpt = yes("arm_target_do_not_use_bkpt");
}

// ---- trace ----------------------------------------------------------------------------------------

ARMTracepoint *ARMHardwareTargetInterface::addTracepoint(unsigned address, unsigned size, unsigned dataValue,
                                                         unsigned dataMask, int count, unsigned flags)
{
    return ARMETMInterface::addTracepoint(address, size, dataValue, dataMask, count, flags);
}

void ARMHardwareTargetInterface::removeTracepoint(ARMTracepoint *tracepoint)
{
    ARMETMInterface::removeTracepoint(tracepoint);
}

void ARMHardwareTargetInterface::accessETMRegister(bool read, unsigned reg, unsigned &value)
{
    if (read)
        value = connectedInterface().getETMRegister(reg);
    else
        connectedInterface().setETMRegister(reg, value);
}

unsigned ARMHardwareTargetInterface::readETBRegister(unsigned reg)
{
    return connectedInterface().getETBRegister(reg);
}

void ARMHardwareTargetInterface::writeETBRegister(unsigned reg, unsigned value)
{
    connectedInterface().setETBRegister(reg, value);
}

void ARMHardwareTargetInterface::readETBData(unsigned count, unsigned *words)
{
    connectedInterface().getETBData(count, words);
}

void ARMHardwareTargetInterface::startTrace()
{
    if (traceInterfacePresent)
        startETM();
    if (etbPresent)
        startETB(50);
    else if (dravoTrace)
        dravoTrace->start();
    else
        startTrace2();
}

void ARMHardwareTargetInterface::stopTrace()
{
    if (traceInterfacePresent)
        stopETM();
    if (etbPresent)
        stopETB();
    else if (dravoTrace)
        dravoTrace->stop();
    else
        stopTrace2();
}

std::vector<unsigned> ARMHardwareTargetInterface::getTrace()
{
    traceAddresses.clear();
    MyARMETMDecoder decoder(architecture(), coreType(), traceAddresses, callbacks());
    if (!etmIsV3()) {
        unsigned control = 0;
        accessETMRegister(true, ARMETMInterface::Control, control);
        const auto portSize = ETMV1PortSize((control >> 4) & 3);
        unsigned count = 0;
        if (etbPresent) {
            std::unique_ptr<ARMETMTraceEntry[]> entries(ARMETBInterface::getTrace(portSize, count));
            if (entries && count)
                decoder.decodeV1Trace(portSize, entries.get(), count);
        } else {
            ARMETMTraceEntry *entries = getETMv1Trace(portSize, count);
            if (!entries)
                return traceAddresses;
            if (count)
                decoder.decodeV1Trace(portSize, entries, count);
            releaseETMv1Trace(entries);
        }
        return traceAddresses;
    }
    unsigned count = 0;
    unsigned char *bytes = nullptr;
    const bool ownBuffer = etbPresent || dravoTrace;
    // A buffer that wrapped starts in the middle of the trace.
    const bool wrapped = etbPresent && (readETBRegister(ARMETBInterface::Status) & ARMETBInterface::StatusFull);
    decoder.alignmentRequired = wrapped;
    if (etbPresent)
        bytes = ARMETBInterface::getETMv3Trace(count);
    else if (dravoTrace)
        bytes = dravoTrace->getData(count);
    else
        bytes = getETMv3Trace(count);
    if (!bytes)
        return traceAddresses;
    struct Release
    {
        ARMHardwareTargetInterface *target;
        unsigned char *bytes;
        bool own;
        ~Release()
        {
            if (own)
                delete[] bytes;
            else
                target->releaseETMv3Trace(bytes);
        }
    } release{this, bytes, ownBuffer};
    unsigned traceId = 0;
    accessETMRegister(true, ARMETMInterface::CoreSightTraceID, traceId);
    decoder.setStream(bytes, count, etbPresent, traceId);
    decoder.decodeV3Trace();
    return traceAddresses;
}
