#include "arm/target/ARMGenericTargetInterface.h"

#include "arm/target/GenericARMDebugInterfaces.h"
#include "foundation/HException.h"
#include "foundation/MacroSystem.h"
#include "foundation/QTxHost.h"
#include "probe/armd/armd.h"
#include "properties/PropertyClass.h"
#include "target/TargetInterfaceHelperFunctions.h"

#include <QDomElement>
#include <QFileInfo>
#include <QSysInfo>

#include <cstdint>

namespace {

QString text(const char *s) { return s ? QString::fromLatin1(s) : QString(); }

// Ends the transcript group on every path out of connect.
struct Group
{
    TargetInterfaceHelperFunctions *host;
    QString title;
    ~Group()
    {
        if (host)
            host->endGroup(title);
    }
};

} // namespace

ARMGenericTargetInterfaceDLLPropertyValue::ARMGenericTargetInterfaceDLLPropertyValue(ARMGenericTargetInterface *owner,
                                                                                     PropertyClass *propertyClass)
    : PropertyValue(propertyClass), owner(owner)
{
}

void ARMGenericTargetInterfaceDLLPropertyValue::setPropertyValue(const QString &value)
{
    text = value;
    owner->open(value);
}

ARMGenericTargetInterface::ARMGenericTargetInterface(TargetInterfaceHelperFunctions *callbacks)
    : ARMHardwareTargetInterface("", "", "Generic", callbacks)
{
    dllClass = new PropertyClass(QStringLiteral("DLLFileName"), PropertyClass::FileName, QString(),
                                 QStringLiteral("Generic"), QStringLiteral("Generic DLL File"),
                                 QStringLiteral("The file path of the .dll to use."), QString());
    dllValue = new ARMGenericTargetInterfaceDLLPropertyValue(this, dllClass);
    hostClass = new PropertyClass(QStringLiteral("host"), PropertyClass::StringList, QString(),
                                  QStringLiteral("Generic"), QStringLiteral("Applicable Host OS"),
                                  QStringLiteral("The names of host OS that are supported."), QString());
    hostValue = new TargetInterfacePropertyValue(this, hostClass);
}

ARMGenericTargetInterface::~ARMGenericTargetInterface()
{
    // A target dropped while connected takes its debug interface with it.
    delete debugInterface;
    debugInterface = nullptr;
    close();
    delete dllValue;
    delete dllClass;
    delete hostValue;
    delete hostClass;
}

PropertyValue *ARMGenericTargetInterface::dllFileValue() const { return dllValue; }

bool ARMGenericTargetInterface::hostApplies(const QString &hosts)
{
    const QStringList names = hosts.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.isEmpty())
        return true;
    const QStringList ours = {QSysInfo::kernelType(), QSysInfo::productType(), QStringLiteral("Linux"),
                              QStringLiteral("Unix")};
    for (const QString &name : names)
        for (const QString &own : ours)
            if (name.trimmed().compare(own, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

void ARMGenericTargetInterface::open(const QString &path)
{
    TargetInterfaceHelperFunctions *host = callbacks();
    const QString expanded = macroSystem ? macroSystem->replaceMacros(MacroSystem::MacroMap(), path, false, true) : path;
    if (!QFileInfo::exists(expanded)) {
        host->message(QStringLiteral("Cannot access ") + expanded);
        return;
    }
    void *handle = QTx::loadDLL(expanded.toLocal8Bit().constData());
    if (!handle) {
        const char *why = QTx::getloadDLLerror();
        host->message(why && *why ? QStringLiteral("Cannot load ") + expanded + QStringLiteral(":") + text(why)
                                  : QStringLiteral("Cannot load ") + expanded);
        return;
    }
    auto allocate = reinterpret_cast<AllocateARMGenericDebugInterfaceFunction>(
        QTx::getDLLAddress(handle, DRAVO_ADAPTER_ALLOCATE_EXPORT));
    ARMGenericDebugInterface *object = allocate ? allocate() : nullptr;
    if (!object) {
        host->message(allocate ? QStringLiteral("AllocateARMGenericDebugInterface in ") + expanded
                                     + QStringLiteral(" made no debug interface")
                               : QStringLiteral("Cannot find AllocateARMGenericDebugInterface in ") + expanded);
        QTx::unloadDLL(handle);
        return;
    }
    library = handle;
    m_plugin = object;
    open_ = true;
    m_plugin->init(this);
}

void ARMGenericTargetInterface::close()
{
    if (!open_)
        return;
    auto release = reinterpret_cast<ReleaseARMGenericDebugInterfaceFunction>(
        QTx::getDLLAddress(library, DRAVO_ADAPTER_RELEASE_EXPORT));
    if (release)
        release(m_plugin);
    QTx::unloadDLL(library);
    library = nullptr;
    m_plugin = nullptr;
    for (QList<ARMGenericDebugInterfaceProperty *> *list : {&settings, &statuses}) {
        for (ARMGenericDebugInterfaceProperty *p : *list) {
            delete p->propertyValue;
            delete p->propertyClass;
            delete p;
        }
        list->clear();
    }
    open_ = false;
}

// ---- call-backs ------------------------------------------------------------------------------

ARMGenericDebugInterfaceProperty *ARMGenericTargetInterface::add(PropertyClass *propertyClass, bool status)
{
    auto *p = new ARMGenericDebugInterfaceProperty;
    p->propertyClass = propertyClass;
    p->propertyValue = new TargetInterfacePropertyValue(this, propertyClass);
    if (status)
        p->propertyValue->setReadOnly(true);
    (status ? statuses : settings).append(p);
    return p;
}

ARMGenericDebugInterfaceProperty *ARMGenericTargetInterface::addEnumerationProperty(
    const char *name, const char *choices, const char *group, const char *shortDescription,
    const char *longDescription, const char *defaultValue)
{
    const QStringList list = text(choices).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return add(new PropertyClass(text(name), PropertyClass::Enumeration, list, QString(), text(group),
                                 text(shortDescription), text(longDescription), text(defaultValue)),
               false);
}

ARMGenericDebugInterfaceProperty *ARMGenericTargetInterface::addFilenameProperty(const char *name, const char *group,
                                                                                const char *shortDescription,
                                                                                const char *longDescription,
                                                                                const char *defaultValue)
{
    return add(new PropertyClass(text(name), PropertyClass::FileName, QString(), text(group), text(shortDescription),
                                 text(longDescription), text(defaultValue)),
               false);
}

ARMGenericDebugInterfaceProperty *ARMGenericTargetInterface::addIntegerRangeProperty(
    const char *name, std::int32_t minimum, std::int32_t maximum, const char *suffix, const char *specialValueText,
    const char *group, const char *shortDescription, const char *longDescription, std::int32_t defaultValue)
{
    auto *c = new PropertyClass(text(name), PropertyClass::IntegerRange, minimum, maximum, QString(), text(group),
                                text(shortDescription), text(longDescription), defaultValue);
    if (suffix)
        c->setSuffix(text(suffix));
    if (specialValueText)
        c->setSpecialValueText(text(specialValueText));
    return add(c, false);
}

ARMGenericDebugInterfaceProperty *ARMGenericTargetInterface::addStatusProperty(const char *group,
                                                                              const char *shortDescription,
                                                                              const char *longDescription)
{
    auto *c = new PropertyClass(QString(), PropertyClass::String, QString(), text(group), text(shortDescription),
                                text(longDescription), QString());
    c->setReadOnly(true);
    return add(c, true);
}

ARMGenericDebugInterfaceProperty *ARMGenericTargetInterface::addIntegerStatusProperty(
    const char *suffix, const char *specialValueText, const char *group, const char *shortDescription,
    const char *longDescription)
{
    auto *c = new PropertyClass(QString(), PropertyClass::IntegerRange, INT32_MIN, INT32_MAX, QString(), text(group),
                                text(shortDescription), text(longDescription), 0);
    c->setReadOnly(true);
    if (suffix)
        c->setSuffix(text(suffix));
    if (specialValueText)
        c->setSpecialValueText(text(specialValueText));
    return add(c, true);
}

const char *ARMGenericTargetInterface::getPropertyValue(ARMGenericDebugInterfaceProperty *property)
{
    if (!property || !property->propertyValue)
        return "";
    property->text = property->propertyValue->toString().toLatin1();
    return property->text.constData();
}

std::int32_t ARMGenericTargetInterface::getIntegerPropertyValue(ARMGenericDebugInterfaceProperty *property)
{
    return property && property->propertyValue ? property->propertyValue->toInt() : 0;
}

void ARMGenericTargetInterface::setPropertyValue(ARMGenericDebugInterfaceProperty *property, const char *value)
{
    if (property && property->propertyValue)
        property->propertyValue->setValue(text(value));
}

void ARMGenericTargetInterface::setIntegerPropertyValue(ARMGenericDebugInterfaceProperty *property,
                                                        std::int32_t value)
{
    if (property && property->propertyValue)
        property->propertyValue->setValue(int(value));
}

void ARMGenericTargetInterface::outputMessage(const char *message)
{
    callbacks()->message(QString::fromLatin1(message ? message : ""));
}

// ---- properties ------------------------------------------------------------------------------

void ARMGenericTargetInterface::getProperties(PropertyValueList &list)
{
    if (!open_) {
        list.appendUnique(dllValue);
        list.appendUnique(hostValue);
        return;
    }
    for (ARMGenericDebugInterfaceProperty *p : std::as_const(settings))
        list.appendUnique(p->propertyValue);
    if (isConnected())
        for (ARMGenericDebugInterfaceProperty *p : std::as_const(statuses))
            list.appendUnique(p->propertyValue);
    ARMHardwareTargetInterface::getProperties(list);
}

void ARMGenericTargetInterface::getPropertiesToSave(PropertyValueList &list)
{
    list.appendUnique(dllValue);
    getProperties(list);
}

bool ARMGenericTargetInterface::loadProperties(QDomElement &element)
{
    if (element.hasAttribute(QStringLiteral("host")) && !hostApplies(element.attribute(QStringLiteral("host"))))
        return false;
    if (element.hasAttribute(QStringLiteral("host")))
        hostValue->setValue(element.attribute(QStringLiteral("host")));
    if (element.hasAttribute(QStringLiteral("DLLFileName")))
        dllValue->setValue(element.attribute(QStringLiteral("DLLFileName")));
    PropertyValueList list(true);
    getProperties(list);
    for (PropertyValue *value : std::as_const(list)) {
        PropertyClass *c = value->propertyClass();
        if (!c || c == dllClass || c->saveName().isEmpty() || !element.hasAttribute(c->saveName()))
            continue;
        value->setValue(element.attribute(c->saveName()));
    }
    list.clear(); // the values are the target's own
    return true;
}

// ---- connection ------------------------------------------------------------------------------

bool ARMGenericTargetInterface::canListAndSelectConnections()
{
    return open_ && m_plugin->canListConnections();
}

const char *ARMGenericTargetInterface::connectionHelpDescription()
{
    const char *help = open_ ? m_plugin->connectionHelpDescription() : nullptr;
    return help ? help : "";
}

QStringList ARMGenericTargetInterface::listConnections()
{
    QStringList names;
    if (!open_)
        return names;
    // A plug-in that never ends its list is cut off rather than looping for ever.
    for (int i = 0; i < 4096; ++i) {
        const char *name = m_plugin->getConnection(i);
        if (!name)
            break;
        names << QString::fromLatin1(name);
    }
    return names;
}

bool ARMGenericTargetInterface::connect(const QString &connection, bool flag)
{
    if (!open_)
        throw HException("Generic .dll is not open.");
    const char *implementationText = m_plugin->implementation();
    Group group{callbacks(), text(implementationText) + QStringLiteral(" Log")};
    group.host->beginGroup(group.title, 0);
    const QByteArray name = connection.toLatin1();
    const auto type = usingSWD() ? ARMGenericDebugInterface::SWD : ARMGenericDebugInterface::JTAG;
    if (!m_plugin->connect(connection.isEmpty() ? nullptr : name.constData(), type))
        GenericAdapter::fail(m_plugin);
    return ARMHardwareTargetInterface::connect(connection, flag);
}

void ARMGenericTargetInterface::disconnect()
{
    ARMHardwareTargetInterface::disconnect();
    if (open_)
        m_plugin->disconnect();
}

QString ARMGenericTargetInterface::getObjectPixmap(bool selected) const
{
    if (open_ && m_plugin->showUSBPixmap())
        return isConnected() ? QStringLiteral("TargetUSBSelected") : QStringLiteral("TargetUSB");
    return TargetInterface::getObjectPixmap(selected);
}

QString ARMGenericTargetInterface::targetInterfaceImplementation()
{
    return open_ ? text(m_plugin->implementation()) : QString();
}

ARMDebugInterface *ARMGenericTargetInterface::createDebugInterface(const QString &, DebugInterfaceType type,
                                                                   ARM::ARMCoreType core)
{
    if (!open_)
        return nullptr;
    if (type == ARM7DI || type == ARM7TDI || type == ARM9TDI)
        return new GenericARMDIDebugInterface(this, m_plugin);
    if (type == ADIv5
        && (core == ARM::CortexM0 || core == ARM::CortexM1 || core == ARM::CortexM3 || core == ARM::CortexM4))
        return new GenericARMv7MDebugInterface(this, m_plugin);
    return nullptr;
}

void ARMGenericTargetInterface::setMaximumJTAGFrequency(unsigned hz)
{
    if (open_ && m_plugin->canSetMaximumJTAGFrequency())
        m_plugin->setMaximumJTAGFrequency(hz);
}

bool ARMGenericTargetInterface::hasTIF() { return open_ && m_plugin->canSpecifyTargetInterfaceType(); }

// ---- trace -----------------------------------------------------------------------------------

void ARMGenericTargetInterface::startTrace2()
{
    if (open_ && m_plugin->canTrace())
        m_plugin->startTraceCapture();
}

void ARMGenericTargetInterface::stopTrace2()
{
    if (open_ && m_plugin->canTrace())
        m_plugin->stopTraceCapture();
}

ARMETMTraceEntry *ARMGenericTargetInterface::getETMv1Trace(ETMV1PortSize, unsigned &count)
{
    return reinterpret_cast<ARMETMTraceEntry *>(getETMv3Trace(count));
}

void ARMGenericTargetInterface::releaseETMv1Trace(ARMETMTraceEntry *data)
{
    releaseETMv3Trace(reinterpret_cast<unsigned char *>(data));
}

unsigned char *ARMGenericTargetInterface::getETMv3Trace(unsigned &count)
{
    if (!open_ || !m_plugin->canTrace())
        return nullptr;
    count = 0;
    unsigned char *data = nullptr;
    if (!m_plugin->getTraceData(&data, &count)) {
        count = 0;
        return nullptr;
    }
    return data;
}

void ARMGenericTargetInterface::releaseETMv3Trace(unsigned char *data)
{
    if (open_ && data && m_plugin->canTrace())
        m_plugin->releaseTraceData(data);
}

// ---- JTAG ------------------------------------------------------------------------------------

bool ARMGenericTargetInterface::canJTAG() { return open_ && m_plugin->canJTAG(); }

void ARMGenericTargetInterface::trst()
{
    if (open_)
        GenericAdapter::cycleTMS(m_plugin, 0x3F, 7);
}

void ARMGenericTargetInterface::selectDevice(unsigned irBitsAfter, unsigned irBitsBefore, unsigned drBitsAfter,
                                             unsigned drBitsBefore)
{
    chain[0] = irBitsAfter;
    chain[1] = irBitsBefore;
    chain[2] = drBitsAfter;
    chain[3] = drBitsBefore;
}

void ARMGenericTargetInterface::checkBits(unsigned lsb, unsigned msb) const
{
    if (lsb > msb || msb >= kScanBits)
        throw HException(QStringLiteral("scan chain bits %1 to %2 are outside the %3-bit buffer")
                             .arg(lsb).arg(msb).arg(kScanBits));
}

void ARMGenericTargetInterface::checkScan(unsigned length, unsigned count) const
{
    if (std::uint64_t(length) * std::max(count, 1u) > kScanBits)
        throw HException(QStringLiteral("%1 scans of %2 bits do not fit the %3-bit scan buffer")
                             .arg(count).arg(length).arg(kScanBits));
}

void ARMGenericTargetInterface::packScanChain(unsigned data, unsigned lsb, unsigned msb)
{
    checkBits(lsb, msb);
    ARMD_packScanChain(scanIn, data, int(lsb), int(msb));
}

unsigned ARMGenericTargetInterface::unpackScanChain(unsigned lsb, unsigned msb)
{
    checkBits(lsb, msb);
    return ARMD_unpackScanChain(scanOut, lsb, msb);
}

void ARMGenericTargetInterface::fillScanChain(bool value, unsigned lsb, unsigned msb)
{
    if (lsb > msb || msb >= kScanBits)
        throw HException(QStringLiteral("scan chain bits %1 to %2 are outside the %3-bit buffer")
                             .arg(lsb).arg(msb).arg(kScanBits));
    ARMD_fillScanChain(scanIn, value ? 1 : 0, lsb, msb);
}

void ARMGenericTargetInterface::scanIR(unsigned length, unsigned count)
{
    checkScan(length, count);
    if (!open_)
        return;
    if (!m_plugin->scanJTAG(true, chain[0], chain[1], length, scanIn, scanOut))
        GenericAdapter::fail(m_plugin);
}

void ARMGenericTargetInterface::scanDR(unsigned length, unsigned count)
{
    checkScan(length, count);
    if (!open_)
        return;
    if (!m_plugin->scanJTAG(false, chain[2], chain[3], length, scanIn, scanOut))
        GenericAdapter::fail(m_plugin);
}

void ARMGenericTargetInterface::cycleTCK()
{
    if (!open_)
        return;
    const unsigned char tdi[1] = {static_cast<unsigned char>(tdiLevel)};
    const unsigned char tms[1] = {static_cast<unsigned char>(tmsLevel)};
    unsigned char tdo[1] = {0};
    if (!m_plugin->cycleJTAG(tdi, tms, tdo, 1))
        GenericAdapter::fail(m_plugin);
    tdoLevel = tdo[0] & 1;
}
