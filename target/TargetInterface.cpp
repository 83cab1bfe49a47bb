/*
 * Holds a target's own settings, its project binding, its connection choice, its load nesting
 * count and the memory access made for the window's thread. Settings live as pairs of a property
 * class and a value, listed by getProperties; saving and loading both walk such a list, so a
 * setting that is not listed is neither written nor restored. Project lookups give null or empty
 * results until syncSettingsWithProject has bound an element and a configuration. loadBegin and
 * loadEnd must pair, since the sets of erased ranges are cleared only at the outermost level.
 */
#include "target/TargetInterface.h"

#include "buildsystem/BuildSystem.h"
#include "project/MemoryMap.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "target/TargetMemoryInterface.h"
#include "foundation/HException.h"

#include <QDomElement>

#include <algorithm>
#include <vector>

TargetInterfacePropertyValue::TargetInterfacePropertyValue(TargetInterface *, PropertyClass *propertyClass)
    : PropertyValue(propertyClass)
{
}

// Setting an empty text returns the value to its default, so an empty text cannot override a
// non-empty default.
QString TargetInterfacePropertyValue::propertyValue() const
{
    return value.isEmpty() ? propertyClass()->defaultValue() : value;
}

TargetInterface::TargetInterface(int capabilities, const char *displayName,
                                 TargetInterfaceHelperFunctions *callbacks)
    : ESClass("TargetInterface")
    , name(QString::fromUtf8(displayName))
    , capabilityBits(unsigned(capabilities))
    , hostCallbacks(callbacks)
{
    deviceIdClass = new PropertyClass(QStringLiteral("device_id"), PropertyClass::String, QString(),
                                      QStringLiteral("Target"), QStringLiteral("Device Type"),
                                      QStringLiteral("The detected type of the currently connected target device."));
    // Read-only keeps the detected type out of saveProperties; setDeviceId still changes it,
    // because it writes to the value directly.
    deviceIdClass->setReadOnly(true);
    deviceIdValue = new TargetInterfacePropertyValue(this, deviceIdClass);
    loaderEraseAllClass = new PropertyClass(
        QStringLiteral("loaderEraseAll"), PropertyClass::Boolean, QString(), QStringLiteral("Loader"),
        QStringLiteral("Erase All"),
        QStringLiteral("If set to <b>Yes</b>, all of the FLASH memory on the target will be erased prior to "
                       "downloading the application. This can be used to speed up download of large programs "
                       "as it generally quicker to erase a whole device rather than individual segments. If "
                       "set to <b>No</b>, only the areas of FLASH containing the program being downloaded "
                       "will be erased."));
    loaderEraseAllValue = new TargetInterfacePropertyValue(this, loaderEraseAllClass);
    noLoadSectionsClass = new PropertyClass(QStringLiteral("noLoadSections"), PropertyClass::StringList, QString(),
                                            QStringLiteral("Loader"), QStringLiteral("No Load Sections"),
                                            QStringLiteral("Names of (loadable) sections not to load."));
    noLoadSectionsValue = new TargetInterfacePropertyValue(this, noLoadSectionsClass);
    connectionClass = new PropertyClass(QStringLiteral("Connection"), PropertyClass::String, QString(),
                                        QStringLiteral("Target"), QStringLiteral("Connection"),
                                        QStringLiteral("The connection to use."), QStringLiteral(""));
    connectionValue = new TargetInterfacePropertyValue(this, connectionClass);
}

TargetInterface::~TargetInterface()
{
    // Each value refers to its class, so it is deleted before the class.
    delete connectionValue;
    delete connectionClass;
    delete noLoadSectionsValue;
    delete noLoadSectionsClass;
    delete loaderEraseAllValue;
    delete loaderEraseAllClass;
    delete deviceIdValue;
    delete deviceIdClass;
}

// ---- Properties ------------------------------------------------------------------------------

void TargetInterface::getProperties(PropertyValueList &list)
{
    if (isConnected())
        list.appendUnique(deviceIdValue);
    // Erase All is a choice between two ways of erasing, so both bits must be present: 0x100 alone
    // masks to 0x100, not 0x900, and the setting stays hidden.
    const unsigned both = CapabilityEraseRange | CapabilityEraseAll;
    if ((capabilities() & both) == both)
        list.appendUnique(loaderEraseAllValue);
    list.appendUnique(noLoadSectionsValue);
    if (canListAndSelectConnections()) {
        // Set on each listing rather than in the constructor, where a virtual call would not reach
        // a subclass's connectionHelpDescription.
        connectionClass->setLongDescription(QString::fromUtf8(connectionHelpDescription()));
        list.appendUnique(connectionValue);
    }
}

void TargetInterface::saveProperties(QDomElement &element)
{
    PropertyValueList list;
    // Goes through getPropertiesToSave, so a subclass can save a different set from the one it
    // shows.
    getPropertiesToSave(list);
    for (PropertyValue *value : std::as_const(list)) {
        const PropertyClass *c = value->propertyClass();
        if (c->readOnly())
            continue;
        const QString text = value->toString();
        if (text != c->defaultValue())
            element.setAttribute(c->saveName(), text);
    }
}

bool TargetInterface::loadProperties(QDomElement &element)
{
    PropertyValueList list;
    getProperties(list);
    for (PropertyValue *value : std::as_const(list)) {
        const QString saveName = value->propertyClass()->saveName();
        // A missing attribute leaves the current value alone; it does not reset it to the default.
        if (element.hasAttribute(saveName))
            value->setValue(element.attribute(saveName));
    }
    return true;
}

// ---- Connection ------------------------------------------------------------------------------

void TargetInterface::selectConnection(const QString &connection)
{
    // Stored without a check against the list; getSelectedConnection makes that check at each use.
    connectionValue->setValue(connection);
}

QString TargetInterface::getSelectedConnection()
{
    if (!canListAndSelectConnections())
        return QString();
    const QStringList connections = listConnections();
    if (connections.isEmpty())
        return QString();
    const QString stored = connectionValue->toString();
    // With A and B listed and C stored, the answer is A. The stored C is kept, so it is chosen
    // again once it is listed.
    return connections.contains(stored) ? stored : connections.first();
}

bool TargetInterface::reconnect()
{
    if (!isConnected())
        return false;
    disconnect();
    // The selection is worked out after the disconnect, so listConnections runs with the
    // connection closed.
    return connect(getSelectedConnection(), true);
}

// ---- Run control and identity ----------------------------------------------------------------

bool TargetInterface::debugBegin()
{
    // Set before the script runs, so that isDebugging() is already true for whatever the script
    // calls.
    debugging = true;
    return executeDebugBeginScript();
}

void TargetInterface::debugEnd()
{
    executeDebugEndScript();
    debugging = false;
}

// Changes only the given bits, which may be several at once: switching 0x900 off in 0x904 leaves
// 0x4.
void TargetInterface::setCapability(unsigned bits, bool on)
{
    if (on)
        capabilityBits |= bits;
    else
        capabilityBits &= ~bits;
}

bool TargetInterface::loaderEraseAll() const
{
    return loaderEraseAllValue->toBool();
}

QString TargetInterface::getObjectPixmap(bool) const
{
    return isConnected() ? QStringLiteral("GenericChipSelected") : QStringLiteral("GenericChip");
}

QString TargetInterface::addressString(unsigned address)
{
    // Pads to eight lower-case digits without a prefix: 0x8000 gives "00008000".
    return QStringLiteral("%1").arg(address, 8, 16, QLatin1Char('0'));
}

void TargetInterface::syncSettingsWithProject(ProjectElement *element, const QString &configurationName)
{
    // The element is not owned and must outlive the binding; passing null unbinds it.
    projectElement = element;
    configuration = configurationName;
}

// ---- Load bracket ----------------------------------------------------------------------------

void TargetInterface::loadBegin()
{
    // The count rises before loadBeginInitial runs, so a loadBegin nested inside that hook does
    // not clear the sets again.
    if (loadNesting++ == 0) {
        erasedCodeRanges.clear();
        erasedEERanges.clear();
        loadBeginInitial();
    }
}

void TargetInterface::loadEnd()
{
    // The destructor lowers the count after loadEndFinal, which therefore still sees level 1, and
    // also when it throws. From level 2 the count just drops to 1. An unmatched call would leave
    // -1, and the next loadBegin would then not count as outermost.
    struct Decrement {
        int &count;
        ~Decrement() { --count; }
    } decrement{loadNesting};
    if (loadNesting == 1)
        loadEndFinal();
}

// ---- Project binding -------------------------------------------------------------------------

QString TargetInterface::propertyValue(const PropertyClass *property, bool expanded) const
{
    if (!projectElement || configuration.isEmpty() || !property)
        return QString();
    if (expanded)
        return buildSystem ? buildSystem->settingForExpanded(projectElement, property, configuration) : QString();
    return projectSystem ? projectSystem->settingFor(projectElement, property, configuration, nullptr) : QString();
}

QString TargetInterface::targetPropertyValue() const
{
    if (!projectElement)
        return QString();
    QString value;
    projectElement->getProperty(QStringLiteral("Common"), QStringLiteral("Target"), value, nullptr);
    return value;
}

QString TargetInterface::memoryMapFile()
{
    QString fileName;
    if (!projectElement || configuration.isEmpty() || !buildSystem)
        return fileName;
    buildSystem->useMemoryMapFileForLink(projectElement, configuration, fileName);
    return fileName;
}

std::shared_ptr<MemoryMap> TargetInterface::memoryMap(QString &fileName)
{
    if (!projectElement || configuration.isEmpty() || !buildSystem)
        return nullptr;
    // fileName is an output: untouched when nothing is bound, otherwise handed to the build system
    // to fill and then used to fetch the map.
    if (!buildSystem->useMemoryMapFileForLink(projectElement, configuration, fileName))
        return nullptr;
    return buildSystem->getMemoryMapFileForLink(projectElement, configuration, fileName);
}

void TargetInterface::addMemoryMapSegments(const MemoryMap &map, AddressRanges &ranges)
{
    const MemoryMapElementList segments = map.getSegments(false);
    for (const MemoryMapElement *segment : segments) {
        // A zero size has no last address: at address 0 the subtraction below would wrap and the
        // clamp would turn it into the whole 32-bit space.
        if (!segment->hasAddress() || !segment->hasSize() || segment->size() == 0)
            continue;
        // The end is inclusive and computed in 64 bits: 0x20000000 with size 0x10000 ends at
        // 0x2000FFFF. A segment at 0xFFFFF000 with size 0x2000 would reach 0x100000FFF and is cut
        // to 0xFFFFFFFF instead of wrapping to a low address.
        const std::uint64_t last = std::uint64_t(segment->address()) + segment->size() - 1;
        ranges.add(segment->address(), unsigned(std::min<std::uint64_t>(last, 0xFFFFFFFFu)), false);
    }
}

void TargetInterface::readForWindow(const TargetReadCache::Read &read)
{
    TargetMemoryInterface *memory = dataMemory();
    if (!memory) {
        // Failures are stored rather than thrown, because the window's thread learns the outcome
        // from the cache.
        m_windowReads.storeFailure(read, QStringLiteral("The target has no data memory"));
        return;
    }
    // count is in elements, not bytes: 16 elements of size 4 need 64 bytes.
    std::vector<unsigned char> bytes(std::size_t(read.count) * read.elementSize);
    try {
        // The element size selects the access width asked of the memory, not just the layout of
        // the result.
        switch (read.elementSize) {
        case 2:
            memory->peekMultUint16(read.address, read.count, reinterpret_cast<unsigned short *>(bytes.data()));
            break;
        case 4:
            memory->peekMultUint32(read.address, read.count, reinterpret_cast<unsigned *>(bytes.data()));
            break;
        default:
            memory->peekBytes(read.address, read.count, bytes.data());
            break;
        }
    } catch (const HException &e) {
        m_windowReads.storeFailure(read, e.message());
        return;
    }
    m_windowReads.store(read, bytes.data());
}

void TargetInterface::writeForWindow(const TargetReadCache::Write &write)
{
    TargetMemoryInterface *memory = dataMemory();
    // Unlike a read, a write has no failure record here, so the exception is what tells the caller
    // that nothing was written.
    if (!memory)
        throw HException("The target has no data memory");
    // count follows the kind: halfwords for Halves, words for Words, bytes for Download and the
    // default. Word ignores count and data and takes its value from write.word.
    switch (write.kind) {
    case TargetReadCache::Write::Download:
        memory->downloadBytes(write.address, write.count, write.data.data());
        break;
    case TargetReadCache::Write::Halves:
        memory->pokeMultUint16(write.address, write.count, reinterpret_cast<const unsigned short *>(write.data.data()));
        break;
    case TargetReadCache::Write::Words:
        memory->pokeMultUint32(write.address, write.count, reinterpret_cast<const unsigned *>(write.data.data()));
        break;
    case TargetReadCache::Write::Word:
        memory->pokeWord(write.address, write.word);
        break;
    default:
        memory->pokeBytes(write.address, write.count, write.data.data());
        break;
    }
}
