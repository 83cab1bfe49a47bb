// The registers windows' group catalogue: the processor's register groups from the
// installation's cpu_registers.xml (conditional on project properties), the memory map's
// register groups merged by name, their natural order (UART2 before UART10), the families the
// groups popup gathers, the popup's columns, and the rows each group adds to the register list.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class MemoryMap;
class MemoryMapElement;
class QXMLDocument;
class XMLElement;

// One bit field of a register row.
struct RegisterFieldInfo
{
    QByteArray name;
    QByteArray description;
    unsigned offset = 0;
    unsigned width = 0;
    QList<QPair<QByteArray, unsigned>> values; // named values: name, value
};

// One register row: a debugger register (number) or a memory-mapped one (address).
struct RegisterInfo
{
    QByteArray name;
    QByteArray description;
    unsigned number = 0;
    bool isRegister = false;
    unsigned size = 0; // bytes; 0 stands for the debugger's word size
    int access = 0;    // 0 read/write, 1 read-only, 2 write-only, 3 none
    bool floating = false;
    QList<RegisterFieldInfo> fields;
};

// What a group adds to the register list, in order: a group row to make current (isGroup) or
// a register row after the current group's last register.
struct RegisterRowStep
{
    bool isGroup = false;
    QByteArray group;
    RegisterInfo reg;
};

namespace RegisterGroups {

// The text without its trailing decimal digits.
QString removeTrailingDigits(const QString &text);
// Sorts names in place: equal stems by their trailing numbers (an empty number counts 0),
// different stems in plain string order; equal names keep their order.
void naturalOrder(QStringList &names);
// Splits naturally ordered names into the popup's families (same stem with digits, same
// prefix before the last "_" when there are two, same prefix before the first "_", or a run
// of names that step their last character: PIOA, PIOB, PIOC).
QList<QStringList> findGroups(const QStringList &ordered);

// The groups popup's layout: columns of switches, each column a list of entries, a null
// string standing for a horizontal separator between two families. A column holds at most
// maxPerColumn switches; a family that would overflow the open column starts a new one.
constexpr int maxPerColumn = 18;
QList<QStringList> popupColumns(const QStringList &xmlGroups, const QList<QStringList> &families);

} // namespace RegisterGroups

class RegisterCatalogue
{
public:
    struct Services
    {
        // The debugger's number for a register name.
        std::function<unsigned(const QString &name)> registerNumber;
        // The session project's effective setting of the build property with that save name in
        // the session configuration; nullopt when no build property has that name.
        std::function<std::optional<QString>(const QString &saveName)> projectSetting;
    };

    RegisterCatalogue();
    ~RegisterCatalogue();
    RegisterCatalogue(const RegisterCatalogue &) = delete;
    RegisterCatalogue &operator=(const RegisterCatalogue &) = delete;

    void setServices(Services services) { m_services = std::move(services); }
    void clear();

    // Reads the processor register description: each applying child of the root under its
    // "name" (a later one replaces an earlier one). With defaults set, "default_visible" and
    // "default_open" of "Yes" append the name to visible and open. A file that does not load
    // adds nothing; false then.
    bool loadCpuRegisters(const QString &path, bool defaults, QStringList &visible, QStringList &open);
    // Collects the map's register groups (through Root, MemorySegment and Processor elements),
    // merging equal names in the order met; the first element of a name brings its defaults.
    void addMemoryMap(std::shared_ptr<MemoryMap> map, bool defaults, QStringList &visible, QStringList &open);

    QStringList xmlGroupNames() const { return m_xmlGroups.keys(); }
    QStringList memoryMapGroupNames() const;
    bool hasXmlGroup(const QString &name) const { return m_xmlGroups.contains(name); }
    bool hasMemoryMapGroup(const QString &name) const;

    // The rows of a group; empty for an unknown name.
    QList<RegisterRowStep> xmlRows(const QString &name) const;
    QList<RegisterRowStep> memoryMapRows(const QString &name) const;

    // Whether a cpu_registers.xml element applies: no "property", a property that names no
    // build property, or a project setting equal to one of the comma-separated "value" entries.
    bool includeElement(const XMLElement *element) const;

private:
    void checkDefaults(const XMLElement *element, bool defaults, QStringList &visible, QStringList &open) const;
    void collect(const MemoryMapElement *element, bool defaults, QStringList &visible, QStringList &open);
    void addXml(const XMLElement *element, QList<RegisterRowStep> &out) const;
    void addMemoryMap(const MemoryMapElement *element, QList<RegisterRowStep> &out) const;

    Services m_services;
    std::unique_ptr<QXMLDocument> m_document;
    QMap<QString, const XMLElement *> m_xmlGroups;
    QList<QPair<QString, QList<const MemoryMapElement *>>> m_memoryMapGroups;
    std::shared_ptr<MemoryMap> m_memoryMap;
};
