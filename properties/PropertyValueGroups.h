// Property value groups: project properties whose value names one entry of a group file;
// choosing an entry sets a bundle of other project properties and can add preprocessor
// definitions to the build.
//
// A group file, after XMLPP2 preprocessing (no macros are predefined):
//   <anyRoot>
//     <group name="save name" page="options page" group="heading" short="shown name"
//            long="help text" default="entry name">
//       <groupEntry name="entry name">
//         <property name="save name" value="text" configuration="optional"/>
//         <cdefine name="symbol" value="text" configuration="optional"/>
//       </groupEntry>
//     </group>
//   </anyRoot>
// Children are visited in document order up to the first node that is not an element;
// children of other names are skipped. Attribute texts are the document's UTF-8 bytes.
#pragma once

#include "properties/PropertyClass.h"

#include "foundation/XMLPP2.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// A handle on one "groupEntry" element of a loaded group file, or on none. Copied by value;
// it owns nothing and is valid while its file lives. An empty handle answers empty results.
class PropertyValueGroupEntry
{
public:
    PropertyValueGroupEntry() = default;
    explicit PropertyValueGroupEntry(const XMLElement *element) : m_element(element) {}

    bool isNull() const { return !m_element; }
    const XMLElement *element() const { return m_element; }

    // The "value" of the first child element named tag whose "name" equals name (the null text
    // when it has no "value"). When that child has a "configuration", it is stored into
    // configuration; otherwise, and when there is no such child, configuration is left alone.
    QString getTaggedValue(const QString &tag, const QString &name, QString &configuration) const;
    // The "name" of every child element named tag, in document order, duplicates kept.
    QStringList getTaggedNames(const QString &tag) const;
    // Whether the entry has a "cdefine" child.
    bool hasDefines() const;

    struct TaggedValue {
        QString name;
        QString value;         // null when the child has no "value"
        QString configuration; // null when the child has no "configuration"
        bool hasConfiguration = false;
    };
    // Every child element named tag, in document order.
    QList<TaggedValue> getTaggedValues(const QString &tag) const;

private:
    const XMLElement *m_element = nullptr;
};

// The enumeration property of one "group" element: its choices are the entry names in
// document order, its page "General" when the element names none. It refers to the element,
// which belongs to the file's document, so it must not outlive its file.
class PropertyValueGroupClass : public PropertyClass
{
public:
    // A null element gives a class with no choices whose entries are all empty handles.
    explicit PropertyValueGroupClass(const XMLElement *groupElement);
    ~PropertyValueGroupClass() override;

    const XMLElement *element() const { return m_element; }
    // The first entry whose "name" equals name (case included), or an empty handle.
    PropertyValueGroupEntry getGroupEntry(const QString &name) const;

private:
    const XMLElement *m_element;
};

// One group file: its preprocessed document, the group classes made from it (owned) and the
// modification time seen when it was loaded.
class PropertyValueGroupFile : public XMLPP2
{
public:
    explicit PropertyValueGroupFile(const QString &fileName);
    ~PropertyValueGroupFile() override;

    // Reads and preprocesses the file and makes one class per "group" child of the root. False
    // when the file cannot be read or parsed or has no root element; the reason, with the file
    // name, goes to warning().
    bool load();
    // Whether the file's present modification time is the one recorded by load().
    bool isUpToDate() const;
    // The first group class whose "name" equals name, or null.
    PropertyValueGroupClass *getGroupClass(const QString &name) const;

    QString fileName() const { return m_fileName; }
    QDateTime modificationTime() const { return m_modificationTime; }
    const QList<PropertyValueGroupClass *> &groupClasses() const { return m_classList; }

    // Problems in the file: written to qWarning after the file name, nothing else.
    void warning(const QString &message) override;

private:
    QString m_fileName;
    QDateTime m_modificationTime;
    QList<PropertyValueGroupClass *> m_classList;
};

// The process's registry of group files. A file is loaded once per modification time; a file
// that changed on disk is loaded again into a new object and the old one is retired, not
// destroyed, so that classes and values made from it stay valid until the registry goes.
class PropertyValueGroups
{
public:
    PropertyValueGroups();
    ~PropertyValueGroups();
    PropertyValueGroups(const PropertyValueGroups &) = delete;
    PropertyValueGroups &operator=(const PropertyValueGroups &) = delete;

    // Makes the named file current, loading it when it is new or changed. "None" means no
    // group file. A file that cannot be loaded leaves no current file (the reason goes to
    // qWarning).
    void setGroupFile(const QString &fileName);
    // The current file's group class of that name, or null (always null with no current file).
    PropertyValueGroupClass *getGroupClass(const QString &name) const;

    PropertyValueGroupFile *currentFile() const { return m_currentFile; }
    int loadedFileCount() const { return int(m_loaded.size()); }
    int retiredFileCount() const { return int(m_retired.size()); }

private:
    std::vector<std::unique_ptr<PropertyValueGroupFile>> m_loaded;
    std::vector<std::unique_ptr<PropertyValueGroupFile>> m_retired;
    PropertyValueGroupFile *m_currentFile = nullptr;
};

// The process's registry; made by the project system, null until then.
extern PropertyValueGroups *propertyValueGroups;
