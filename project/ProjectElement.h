// A node of the solution tree: solution, configuration, project, folder or file.
#pragma once

#include "foundation/Path.h"

#include <QDateTime>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class ProjectItem;
class PropertyInheritanceInformation;
class XMLElement;

// Every setting of the project model is an attribute of some element. A property's value for
// a configuration is the attribute, named by the property's save name, of the element's child
// of kind configuration that bears the configuration's name.
//
// Attribute changes made inside a transaction are kept aside until commit; changes of children
// take effect at once and are undone by a rollback. No operation reports an error: absent
// attributes read as null strings, absent configuration children as null.
class ProjectElement
{
public:
    // Append only: the codes are the element kinds of the solution model.
    enum Kind { Solution = 0, Configuration = 1, Project = 2, Folder = 3, File = 4, Unknown = -1 };

    // The source of change times, with millisecond resolution. Tests install their own.
    using Clock = std::function<QDateTime()>;
    static void setClock(Clock clock);
    static QDateTime now();

    // The tag fixes the kind for life ("solution", "configuration", "project", "folder",
    // "file", compared exactly); any other tag gives the kind Unknown.
    explicit ProjectElement(const QString &tag);
    explicit ProjectElement(Kind kind);
    // A copy of the other element's kind and committed attributes only.
    explicit ProjectElement(const ProjectElement &other);
    ProjectElement &operator=(const ProjectElement &) = delete;
    // Deletes every child with its subtree. The element is not unlinked from its parent.
    ~ProjectElement();
    // The number of elements alive in the process (for leak checks).
    static qsizetype instances();

    int kind() const { return m_kind; }
    bool isSolution() const { return m_kind == Solution; }
    bool isConfiguration() const { return m_kind == Configuration; }
    bool isProject() const { return m_kind == Project; }
    bool isFolder() const { return m_kind == Folder; }
    bool isFile() const { return m_kind == File; }
    // The tag of a kind code; a null string for a code outside 0..4.
    static QString getTagName(int kind);
    // The kind of a tag given as bytes (compared exactly, as above); null gives Unknown.
    static Kind kindOfTag(const char *tag);
    // The tag of a kind code as a static zero-terminated string; null for a code outside 0..4.
    static const char *tagNameBytes(int kind);
    QString getTagName() const { return getTagName(m_kind); }

    // Attributes, as seen by the open transaction.
    QString attribute(const QString &name) const;
    bool hasAttribute(const QString &name) const;
    // The committed attribute names in ascending order.
    QStringList attributes() const;
    const QMap<QString, QString> &committedAttributes() const { return m_attributes; }
    // The names present in the transaction view, in ascending order.
    QStringList visibleAttributes() const;
    // flag is accepted for the callers' sake; nothing depends on it.
    void setAttribute(const QString &name, const QString &value, bool flag = false);
    void removeAttribute(const QString &name);
    // Copies the XML element's attributes (Latin-1) into the committed attributes: no modified
    // flag, no change time, no transaction.
    void setAttributesFrom(const XMLElement *element);
    // Sets every committed attribute, in ascending name order, on the XML element (Latin-1).
    void getAttributesFrom(XMLElement *element) const;

    // "Name" when non-empty, else the bare file name of "file_name", else "<NULL>".
    QString getName();
    void setName(const QString &name, bool flag = false) { setAttribute(QStringLiteral("Name"), name, flag); }
    // The committed "file_name"; a null string when there is none.
    QString getFileName() const { return m_attributes.value(QStringLiteral("file_name")); }
    // Stores "file_name" directly (no modified flag, no change time) and drops the cached
    // location.
    void setFileName(const QString &name, bool flag = false);
    // Sets the path to an absolute path and marks the location resolved.
    void setPath(const Path &path);
    // Resolves and caches the element's location on disk; see the accessors below.
    void checkDoFileStuff();
    bool locationResolved() const { return m_locationResolved; }
    const Path &path() const { return m_path ? *m_path : noPath(); }
    // The file information of the resolved location (made on first use).
    QFileInfo &fileInfo()
    {
        if (!m_fileInfo)
            m_fileInfo.emplace();
        if (m_fileInfoPending) {
            m_fileInfo->setFile(m_fileInfoPath);
            m_fileInfoPath = QString();
            m_fileInfoPending = false;
        }
        return *m_fileInfo;
    }
    const QString &directory() const { return m_directory; }
    const QString &expandedFileName() const { return m_expandedFileName; }
    bool inProjectDirectory() const { return m_inProjectDirectory; }
    bool underProjectDirectory() const { return m_underProjectDirectory; }

    // Children: a singly linked list in insertion order.
    ProjectElement *parent() const { return m_parent; }
    ProjectElement *nextSibling() const { return m_nextSibling; }
    ProjectElement *firstChild() const { return m_firstChild; }
    ProjectElement *lastChild() const { return m_lastChild; }
    void appendChild(ProjectElement *child);
    // Links the child right after predecessor (first when null; appended when predecessor is
    // not a child), so that an element taken out can go back to its own place.
    void insertChildAfter(ProjectElement *predecessor, ProjectElement *child);
    // Unlinks the child (it is not deleted; its own parent and next-sibling stay as they were).
    void removeChild(ProjectElement *child);
    void removeAndDeleteAllChildren();
    // The children of kind folder, in sibling order.
    const std::vector<ProjectElement *> &folderChildren() const { return m_folders; }
    ProjectElement *getConfigurationElement(const QString &name) const { return m_configurations.value(name); }
    const QMap<QString, ProjectElement *> &configurationTable() const { return m_configurations; }
    int numConfigurationElements() const { return int(m_configurations.size()); }
    int numProjectElements() const;

    // Transactions over this element and its whole subtree. A rollback puts every removed child
    // back where it was and deletes the children added; a commit frees the children removed.
    void startTransaction();
    void commitTransaction();
    void rollbackTransaction();
    bool inTransaction() const { return m_inTransaction; }
    // The children appended, respectively removed, during the open transaction, in that order.
    QList<ProjectElement *> addedChildren() const;
    QList<ProjectElement *> removedChildren() const;

    bool modified() const { return m_modified; }
    void setModified(bool on) { m_modified = on; }
    // Clears the modified flag and the change times of this element and its whole subtree.
    void clearModifiedTree(bool changeTimesToo);
    // True, with the time, when this element has a change time for the name.
    bool hasModifiedProperty(const QString &name, QDateTime &when) const;
    void clearChangeTimes();
    // Whether any element alive has a change time: when none has, no property changed since
    // the solution was loaded or saved.
    static bool anyChangeTimes() { return s_elementsWithChangeTimes != 0; }
    // For the configuration child named configuration: whether the attribute changed after
    // the reference time (changed) and whether there is anything to compare (the result).
    bool propertyHasChanged(const QString &configuration, const QString &name,
                            const QDateTime &reference, bool &changed) const;

    // The element's own value for one configuration: true when its configuration child of
    // that name has the attribute; the value is joined to a non-empty value with ";".
    bool getProperty(const QString &configuration, const QString &saveName, QString &value,
                     PropertyInheritanceInformation *info = nullptr) const;
    // This element's own inheritance table (solution elements only carry entries).
    QStringList getInheritedConfigurations(const QString &configuration) const
    {
        return m_inheritance.value(configuration);
    }
    const QMap<QString, QStringList> &inheritanceTable() const { return m_inheritance; }
    void updateInheritenceMap();

    // Cached by the project systems.
    const QString &fileType() const { return m_fileType; }
    void setFileType(const QString &type) { m_fileType = type; }
    bool imported() const { return m_imported; }
    void setImported(bool on) { m_imported = on; }
    QMap<QString, ProjectElement *> &projectTable() { return m_projects; }
    const QDateTime &loadTime() const { return m_loadTime; }
    void setLoadTime(const QDateTime &time) { m_loadTime = time; }
    ProjectItem *item() const { return m_item; }
    void setItem(ProjectItem *item) { m_item = item; }

private:
    struct ChildChange {
        ProjectElement *child;
        ProjectElement *predecessor; // the child before it when it was removed; null: first
        bool added;
    };
    bool isLinked(const ProjectElement *child) const;
    void insertAfter(ProjectElement *predecessor, ProjectElement *child);
    // Unlinks a child without recording anything (a rollback moving it back).
    void unlinkQuietly(ProjectElement *child);
    // The two ends of a transaction over the subtree; children that may have to go are
    // collected and freed by the caller once the whole tree is done, when nothing links them.
    void commitTree(std::vector<ProjectElement *> &unlinked);
    void rollbackTree(std::vector<ProjectElement *> &unlinked);
    static void freeUnlinked(std::vector<ProjectElement *> &unlinked);
    void recordChange(const QString &name);
    static const Path &noPath();

    ProjectElement *m_parent = nullptr;
    ProjectElement *m_nextSibling = nullptr;
    ProjectElement *m_firstChild = nullptr;
    ProjectElement *m_lastChild = nullptr;
    std::vector<ProjectElement *> m_folders;
    QMap<QString, ProjectElement *> m_configurations;
    // The kind and the flags side by side: a loaded tree holds one element per file.
    int m_kind;
    bool m_modified = false;
    bool m_inTransaction = false;
    bool m_locationResolved = false;
    // While pending, m_fileInfoPath is what m_fileInfo is to be set to when next asked for.
    bool m_fileInfoPending = false;
    bool m_inProjectDirectory = false;
    bool m_underProjectDirectory = false;
    bool m_imported = false;
    QMap<QString, QString> m_attributes;
    QMap<QString, QDateTime> m_changeTimes;
    // The elements alive whose m_changeTimes is not empty.
    static inline qsizetype s_elementsWithChangeTimes = 0;
    QMap<QString, QString> m_pending;
    std::set<QString> m_removed;
    std::vector<ChildChange> m_childChanges;
    // The element this one was first removed from in the open transaction: a rollback puts it
    // back there even when it was moved elsewhere meanwhile.
    ProjectElement *m_takenFrom = nullptr;
    // Made when the location is set or resolved; until then path() is the shared empty path.
    std::optional<Path> m_path;
    // Made on first use: most elements of a loaded tree never need one.
    std::optional<QFileInfo> m_fileInfo;
    QString m_fileInfoPath;
    QString m_directory;
    QString m_expandedFileName;
    QString m_fileType;
    QMap<QString, ProjectElement *> m_projects;
    QMap<QString, QStringList> m_inheritance;
    QDateTime m_loadTime;
    ProjectItem *m_item = nullptr;
};
