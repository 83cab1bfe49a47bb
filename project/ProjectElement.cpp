/*
 * Implements the tree of solutions, projects, folders, files and configurations, each node with
 * string attributes and an intrusive list of children it owns. Properties live as attributes on
 * configuration children, which getProperty finds by name. During a transaction attribute edits
 * wait in an overlay, while child edits take effect at once and are logged so that rollback can
 * reverse them. Attribute edits outside a transaction, and those being committed, receive change
 * times that up-to-date checks compare. File locations are worked out on demand from the enclosing
 * project and solution, and then kept.
 */
#include "project/ProjectElement.h"

#include "foundation/MacroSystem.h"
#include "foundation/XMLDocument.h"
#include "project/PropertyInheritanceInformation.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

const QString nameKey = QStringLiteral("Name");
const QString fileNameKey = QStringLiteral("file_name");

ProjectElement::Clock &changeClock()
{
    static ProjectElement::Clock c;
    return c;
}

qsizetype liveElements = 0;

// Attribute names repeat throughout a tree (a few dozen property names): elements copied from
// XML share one string per name rather than each holding its own copy. The table stops growing
// at a bound, so that files full of distinct names cannot make it grow without end.
QString sharedAttributeName(const char *name)
{
    if (!name)
        return QString();
    thread_local QHash<QByteArray, QString> names;
    // This wraps the caller's bytes without copying, which is enough for the lookup. The insertion
    // below makes a QByteArray with its own copy, since a stored key must outlive the caller's
    // buffer.
    const QByteArray bytes = QByteArray::fromRawData(name, qsizetype(std::strlen(name)));
    const auto found = names.constFind(bytes);
    if (found != names.cend())
        return *found;
    const QString text = QString::fromLatin1(bytes);
    if (names.size() < 4096)
        names.insert(QByteArray(name), text);
    return text;
}

} // namespace

qsizetype ProjectElement::instances()
{
    return liveElements;
}

const Path &ProjectElement::noPath()
{
    static const Path empty;
    return empty;
}

// An empty function brings back the system time, because now() tests the clock before calling it.
void ProjectElement::setClock(Clock c)
{
    changeClock() = std::move(c);
}

QDateTime ProjectElement::now()
{
    return changeClock() ? changeClock()() : QDateTime::currentDateTime();
}

ProjectElement::ProjectElement(const QString &tag)
{
    static const QString tags[] = {QStringLiteral("solution"), QStringLiteral("configuration"),
                                   QStringLiteral("project"), QStringLiteral("folder"),
                                   QStringLiteral("file")};
    // The position in the table becomes the kind, so the order of the tags must match the kind
    // numbering and the table in tagNameBytes: "folder" is at index 3. A tag that is not listed
    // becomes Unknown.
    const auto *found = std::find(std::begin(tags), std::end(tags), tag);
    m_kind = found == std::end(tags) ? Unknown : int(found - std::begin(tags));
    ++liveElements;
}

ProjectElement::ProjectElement(Kind kind) : m_kind(kind)
{
    ++liveElements;
}

// Copies only the kind and the stored attributes. The copy starts without parent, children,
// pending edits or change times, so it can be linked into another tree.
ProjectElement::ProjectElement(const ProjectElement &other)
    : m_kind(other.m_kind), m_attributes(other.m_attributes)
{
    ++liveElements;
}

ProjectElement::~ProjectElement()
{
    --liveElements;
    // Keeps the count to elements that hold at least one change time; recordChange and
    // clearChangeTimes adjust it in the same way.
    if (!m_changeTimes.isEmpty())
        --s_elementsWithChangeTimes;
    // Children removed during a transaction that never ended are owned by nobody else.
    std::set<ProjectElement *> orphans;
    // The orphans are gathered while the child list is still intact, because isLinked walks it.
    // The set matters when a child was removed, added and removed again: it has two records but
    // must be deleted once.
    for (const ChildChange &c : m_childChanges)
        if (!c.added && c.child->m_parent == this && !isLinked(c.child))
            orphans.insert(c.child);
    ProjectElement *child = m_firstChild;
    while (child) {
        ProjectElement *next = child->m_nextSibling;
        delete child;
        child = next;
    }
    for (ProjectElement *orphan : orphans)
        delete orphan;
}

const char *ProjectElement::tagNameBytes(int kind)
{
    static const char *const tags[] = {"solution", "configuration", "project", "folder", "file"};
    return kind >= 0 && kind < int(std::size(tags)) ? tags[kind] : nullptr;
}

ProjectElement::Kind ProjectElement::kindOfTag(const char *tag)
{
    if (!tag)
        return Unknown;
    // A solution file holds mostly one tag: the first letter passes over the others at once.
    for (int kind = Solution; kind <= File; ++kind) {
        const char *name = tagNameBytes(kind);
        if (tag[0] == name[0] && std::strcmp(tag, name) == 0)
            return Kind(kind);
    }
    return Unknown;
}

QString ProjectElement::getTagName(int kind)
{
    switch (kind) {
    case Solution: return QStringLiteral("solution");
    case Configuration: return QStringLiteral("configuration");
    case Project: return QStringLiteral("project");
    case Folder: return QStringLiteral("folder");
    case File: return QStringLiteral("file");
    default: return QString();
    }
}

// In a transaction the overlay answers first: a removed name reads as a null string, a pending
// value hides the stored one, and anything else falls through to the stored attributes. A null
// result does not prove that the attribute is absent from the stored ones.
QString ProjectElement::attribute(const QString &name) const
{
    if (m_inTransaction) {
        if (m_removed.count(name))
            return QString();
        const auto pending = m_pending.constFind(name);
        if (pending != m_pending.cend())
            return *pending;
    }
    return m_attributes.value(name);
}

bool ProjectElement::hasAttribute(const QString &name) const
{
    if (m_inTransaction) {
        if (m_removed.count(name))
            return false;
        if (m_pending.contains(name))
            return true;
    }
    return m_attributes.contains(name);
}

QStringList ProjectElement::attributes() const
{
    return m_attributes.keys();
}

// Lists the names as hasAttribute sees them, whereas attributes() gives the stored names only.
// With a and c stored, c removed and b pending, the result is a, b.
QStringList ProjectElement::visibleAttributes() const
{
    if (!m_inTransaction)
        return m_attributes.keys();
    QStringList names;
    // Names with a pending value are left out here because the second loop adds them; otherwise a
    // changed attribute would be listed twice.
    for (auto it = m_attributes.cbegin(); it != m_attributes.cend(); ++it)
        if (!m_removed.count(it.key()) && !m_pending.contains(it.key()))
            names.append(it.key());
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        names.append(it.key());
    std::sort(names.begin(), names.end());
    return names;
}

void ProjectElement::recordChange(const QString &name)
{
    m_modified = true;
    // Must be tested before the insertion below: only the first change time makes the element
    // count.
    if (m_changeTimes.isEmpty())
        ++s_elementsWithChangeTimes;
    m_changeTimes.insert(name, now());
}

void ProjectElement::clearChangeTimes()
{
    if (!m_changeTimes.isEmpty())
        --s_elementsWithChangeTimes;
    m_changeTimes.clear();
}

void ProjectElement::setAttribute(const QString &name, const QString &value, bool)
{
    if (m_inTransaction) {
        // setAttribute and removeAttribute keep a name in at most one of the two overlay sets, so
        // the last edit wins and commit can apply the sets one after the other without conflict.
        m_removed.erase(name);
        m_pending.insert(name, value);
        return;
    }
    m_attributes.insert(name, value);
    recordChange(name);
}

void ProjectElement::removeAttribute(const QString &name)
{
    if (m_inTransaction) {
        m_removed.insert(name);
        m_pending.remove(name);
        return;
    }
    m_attributes.remove(name);
    recordChange(name);
}

// Stores the attributes directly, without change times or the modified mark, so loading does not
// count as an edit. Attributes the XML element does not mention are left as they were.
void ProjectElement::setAttributesFrom(const XMLElement *element)
{
    if (!element)
        return;
    for (const XMLAttribute &a : element->getAttributeList())
        m_attributes.insert(sharedAttributeName(a.name), QString::fromLatin1(a.value));
}

void ProjectElement::getAttributesFrom(XMLElement *element) const
{
    if (!element)
        return;
    for (auto it = m_attributes.cbegin(); it != m_attributes.cend(); ++it) {
        // Latin-1 mirrors setAttributesFrom: each byte read became one character, and here each
        // such character becomes the same byte again. Pending edits are not written.
        const QByteArray name = it.key().toLatin1();
        const QByteArray value = it.value().toLatin1();
        element->setAttribute(XMLNode::mkString(name.constData(), std::size_t(name.size())),
                              XMLNode::mkString(value.constData(), std::size_t(value.size())));
    }
}

QString ProjectElement::getName()
{
    const QString name = attribute(nameKey);
    if (!name.isEmpty())
        return name;
    if (hasAttribute(fileNameKey)) {
        checkDoFileStuff();
        return path().fileName();
    }
    return QStringLiteral("<NULL>");
}

void ProjectElement::setFileName(const QString &name, bool)
{
    m_attributes.insert(fileNameKey, name);
    // Makes the next checkDoFileStuff work out the location again from the new name.
    m_locationResolved = false;
}

// Marks the location as resolved, so checkDoFileStuff leaves the given path alone until
// setFileName clears the mark.
void ProjectElement::setPath(const Path &path)
{
    m_path = path;
    m_fileInfoPath = path.osPathQString();
    m_fileInfoPending = true;
    m_locationResolved = true;
}

// Resolves the location once, taking the enclosing elements first: a file asks its project, and a
// project asks its solution. With the solution in /w and the project_directory "app", the project
// gets /w/app, and its file "src/a.c" gets /w/app/src/a.c. A project ends up with a directory
// only; the code after the first branch deals with names.
void ProjectElement::checkDoFileStuff()
{
    if (m_locationResolved)
        return;
    if (m_kind == Project) {
        QString directory;
        getProperty(QStringLiteral("Common"), QStringLiteral("project_directory"), directory);
        ProjectElement *solution = m_parent;
        while (solution && !solution->isSolution())
            solution = solution->m_parent;
        QString solutionDirectory;
        if (solution) {
            // The solution's path must be known before its directory is read, and it may not have
            // been asked for yet.
            solution->checkDoFileStuff();
            solutionDirectory = solution->path().dirPath(true);
        }
        if (directory.isEmpty())
            m_directory = solutionDirectory;
        else if (QDir::isRelativePath(directory))
            m_directory = solutionDirectory + QLatin1Char('/') + directory;
        else
            m_directory = directory;
        m_locationResolved = true;
        return;
    }
    if (m_kind == File) {
        ProjectElement *project = m_parent;
        while (project && !project->isProject())
            project = project->m_parent;
        if (project) {
            project->checkDoFileStuff();
            m_directory = project->m_directory;
        }
    }
    // A name without the macro character expands to itself.
    const QString name = attribute(fileNameKey);
    const QString expanded = name.contains(QLatin1Char(macroTable().macroCharacter))
        ? macroTable().replaceMacros({}, name, true, true)
        : name;
    QString full;
    // Three cases, cheapest first: a plain relative name is joined to the directory, a clean
    // absolute name is taken as it is, and the rest goes through QFileInfo. A leading colon marks
    // a Qt resource path, which must not be joined to a directory.
    if (!expanded.isEmpty() && !expanded.startsWith(QLatin1Char('/')) && !expanded.startsWith(QLatin1Char(':'))) {
        // A relative host name, which QFileInfo keeps as it is written.
        m_expandedFileName = expanded;
        full.reserve(m_directory.size() + 1 + expanded.size());
        full.append(m_directory).append(QLatin1Char('/')).append(expanded);
    } else if (Path::isCleanAbsolute(expanded)) {
        m_expandedFileName = expanded;
        full = m_expandedFileName;
    } else {
        QFileInfo &info = fileInfo();
        info.setFile(expanded);
        if (info.isRelative()) {
            m_expandedFileName = info.filePath();
            full = m_directory + QLatin1Char('/') + m_expandedFileName;
        } else {
            m_expandedFileName = info.absoluteFilePath();
            full = m_expandedFileName;
        }
    }
    if (!m_path)
        m_path.emplace();
    m_path->setPath(full);
    // Most builds never ask for it: the file information follows on first use.
    m_fileInfoPath = full;
    m_fileInfoPending = true;
    // A clean absolute name's directory is the text before its last separator: a view, no copy.
    QString otherDirectory;
    // The view points into full or otherDirectory, so both have to stay alive and unchanged until
    // the comparisons below are done.
    QStringView fileDirectory;
    if (Path::isCleanAbsolute(full)) {
        const qsizetype slash = full.lastIndexOf(QLatin1Char('/'));
        // For /a.c the separator is at 0 and the text before it would be empty, so the root is
        // named explicitly.
        fileDirectory = slash == 0 ? QStringView(u"/") : QStringView(full).left(slash);
    } else {
        otherDirectory = Path::absoluteDirectoryOf(full);
        fileDirectory = otherDirectory;
    }
    m_inProjectDirectory = fileDirectory == m_directory;
    m_underProjectDirectory = fileDirectory.startsWith(m_directory);
    m_locationResolved = true;
}

bool ProjectElement::isLinked(const ProjectElement *child) const
{
    for (const ProjectElement *c = m_firstChild; c; c = c->m_nextSibling)
        if (c == child)
            return true;
    return false;
}

// Links the child behind the predecessor, or first when that is null. It keeps the last child, the
// configuration map and the folder list in step but logs nothing, so rollbackTree can use it too.
// The predecessor must be linked here; insertChildAfter checks that.
void ProjectElement::insertAfter(ProjectElement *predecessor, ProjectElement *child)
{
    child->m_parent = this;
    if (!predecessor) {
        child->m_nextSibling = m_firstChild;
        m_firstChild = child;
    } else {
        child->m_nextSibling = predecessor->m_nextSibling;
        predecessor->m_nextSibling = child;
    }
    if (!child->m_nextSibling)
        m_lastChild = child;
    if (child->isConfiguration())
        m_configurations.insert(child->getName(), child);
    if (child->isFolder()) {
        // The folder list follows sibling order. The new folder may stand anywhere among the
        // others, so the list is built anew; appendChild can simply add at the end.
        m_folders.clear();
        for (ProjectElement *c = m_firstChild; c; c = c->m_nextSibling)
            if (c->isFolder())
                m_folders.push_back(c);
    }
    m_modified = true;
}

void ProjectElement::appendChild(ProjectElement *child)
{
    child->m_nextSibling = nullptr;
    child->m_parent = this;
    if (m_lastChild)
        m_lastChild->m_nextSibling = child;
    else
        m_firstChild = child;
    m_lastChild = child;
    if (child->isConfiguration())
        m_configurations.insert(child->getName(), child);
    if (child->isFolder())
        m_folders.push_back(child);
    m_modified = true;
    if (m_inTransaction)
        m_childChanges.push_back({child, nullptr, true});
}

void ProjectElement::insertChildAfter(ProjectElement *predecessor, ProjectElement *child)
{
    // An unknown predecessor means the child goes last. appendChild logs the change itself, so
    // returning here avoids a second record.
    if (predecessor && !isLinked(predecessor)) {
        appendChild(child);
        return;
    }
    insertAfter(predecessor, child);
    if (m_inTransaction)
        m_childChanges.push_back({child, nullptr, true});
}

// Unlinks the child without freeing it. Its m_parent is left pointing here on purpose: commit,
// rollback and the destructor read it to tell a child that was merely removed from one that was
// linked in elsewhere.
void ProjectElement::removeChild(ProjectElement *child)
{
    bool linked = false;
    ProjectElement *before = nullptr;
    for (ProjectElement *c = m_firstChild; c; before = c, c = c->m_nextSibling) {
        if (c != child)
            continue;
        if (before)
            before->m_nextSibling = c->m_nextSibling;
        else
            m_firstChild = c->m_nextSibling;
        if (m_lastChild == c)
            m_lastChild = before;
        linked = true;
        break;
    }
    if (child->isConfiguration())
        m_configurations.remove(child->getName());
    if (linked && child->isFolder())
        m_folders.erase(std::find(m_folders.begin(), m_folders.end(), child));
    m_modified = true;
    // Only a child that was linked can be put back; its predecessor places it again.
    if (m_inTransaction && linked) {
        m_childChanges.push_back({child, before, false});
        // Only the first removal sets this, so a child moved several times within one transaction
        // still remembers the parent it started from.
        if (!child->m_takenFrom)
            child->m_takenFrom = this;
    }
}

// Takes the child out without a log record or the modified mark. rollbackTree uses it to fetch a
// moved child back from the parent it is under at that moment.
void ProjectElement::unlinkQuietly(ProjectElement *child)
{
    ProjectElement *before = nullptr;
    for (ProjectElement *c = m_firstChild; c; before = c, c = c->m_nextSibling) {
        if (c != child)
            continue;
        (before ? before->m_nextSibling : m_firstChild) = c->m_nextSibling;
        if (m_lastChild == c)
            m_lastChild = before;
        // Another configuration may hold the same name in the map by now; its entry must survive,
        // so the map is changed only if it names this child.
        if (child->isConfiguration() && m_configurations.value(child->getName()) == child)
            m_configurations.remove(child->getName());
        if (child->isFolder())
            m_folders.erase(std::find(m_folders.begin(), m_folders.end(), child));
        return;
    }
}

void ProjectElement::removeAndDeleteAllChildren()
{
    // The children go now, whatever the transaction: forget what it recorded of them.
    m_childChanges.erase(std::remove_if(m_childChanges.begin(), m_childChanges.end(),
                                        [this](const ChildChange &c) { return isLinked(c.child); }),
                         m_childChanges.end());
    ProjectElement *child = m_firstChild;
    m_firstChild = m_lastChild = nullptr;
    m_configurations.clear();
    m_folders.clear();
    while (child) {
        ProjectElement *next = child->m_nextSibling;
        delete child;
        child = next;
    }
}

int ProjectElement::numProjectElements() const
{
    int n = 0;
    for (const ProjectElement *c = m_firstChild; c; c = c->m_nextSibling)
        if (!c->isConfiguration())
            ++n;
    return n;
}

// Opens the transaction on this element and everything below it, with empty overlays.
void ProjectElement::startTransaction()
{
    m_pending.clear();
    m_removed.clear();
    m_inTransaction = true;
    for (ProjectElement *c = m_firstChild; c; c = c->m_nextSibling)
        c->startTransaction();
}

void ProjectElement::commitTransaction()
{
    std::vector<ProjectElement *> unlinked;
    commitTree(unlinked);
    freeUnlinked(unlinked);
}

void ProjectElement::rollbackTransaction()
{
    std::vector<ProjectElement *> unlinked;
    rollbackTree(unlinked);
    freeUnlinked(unlinked);
}

void ProjectElement::freeUnlinked(std::vector<ProjectElement *> &unlinked)
{
    // One element can have been collected more than once, for example after being removed twice in
    // the same transaction. Without this step it would be deleted twice.
    std::sort(unlinked.begin(), unlinked.end());
    unlinked.erase(std::unique(unlinked.begin(), unlinked.end()), unlinked.end());
    // Decide for all before freeing any: a child the transaction moved elsewhere stays.
    std::vector<ProjectElement *> orphans;
    for (ProjectElement *e : unlinked)
        if (!(e->m_parent && e->m_parent->isLinked(e)))
            orphans.push_back(e);
    for (ProjectElement *e : orphans) {
        // The element is referenced by nothing now; unhook it from the parent it remembers so
        // that the parent's destructor does not free it again.
        e->m_parent = nullptr;
        delete e;
    }
}

void ProjectElement::commitTree(std::vector<ProjectElement *> &unlinked)
{
    // Must be cleared first: setAttribute and removeAttribute below would otherwise put the edits
    // back into the overlay. Going through them also gives each committed name a change time, even
    // if its value is the same as before.
    m_inTransaction = false;
    const QMap<QString, QString> pending = std::exchange(m_pending, {});
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        setAttribute(it.key(), it.value(), false);
    const std::set<QString> removed = std::exchange(m_removed, {});
    for (const QString &name : removed)
        removeAttribute(name);
    // Children removed in the transaction are freed once the whole tree is committed, unless
    // they were linked in again somewhere.
    const std::vector<ChildChange> changes = std::exchange(m_childChanges, {});
    for (const ChildChange &c : changes)
        if (!c.added) {
            c.child->m_takenFrom = nullptr;
            // A child that was moved has another parent by now, and one that was put back is
            // linked here; neither is collected.
            if (c.child->m_parent == this && !isLinked(c.child))
                unlinked.push_back(c.child);
        }
    for (ProjectElement *c = m_firstChild; c; c = c->m_nextSibling)
        c->commitTree(unlinked);
}

void ProjectElement::rollbackTree(std::vector<ProjectElement *> &unlinked)
{
    m_inTransaction = false;
    m_pending.clear();
    m_removed.clear();
    // Undo the child changes newest first, so that every removed child finds the predecessor
    // it had and the list comes back in its old order. Added children are freed once the
    // whole tree is rolled back, unless a rollback elsewhere took them back.
    const std::vector<ChildChange> changes = std::exchange(m_childChanges, {});
    // Take A, B, C with B removed (predecessor A) and then A removed (no predecessor). Newest
    // first, A returns to the front and B goes behind it: A, B, C. Oldest first, B would not find
    // A, would go to the end, and the list would become A, C, B.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        ProjectElement *child = it->child;
        if (it->added) {
            // The transaction flag is already off, so this removal is not logged.
            if (isLinked(child))
                removeChild(child);
            // A child with m_takenFrom set came from an element that will take it back, so it must
            // not be freed. If that element was rolled back first, m_parent no longer points here
            // and the second test spares the child.
            if (!child->m_takenFrom && child->m_parent == this)
                unlinked.push_back(child);
        } else if (!isLinked(child) && (child->m_parent == this || child->m_takenFrom == this)) {
            // The child was moved and its new parent has not been rolled back yet. It must leave
            // that list before it is linked here, because it has only one sibling pointer.
            if (child->m_parent && child->m_parent != this)
                child->m_parent->unlinkQuietly(child);
            ProjectElement *predecessor = it->predecessor;
            if (predecessor && !isLinked(predecessor))
                predecessor = m_lastChild;
            insertAfter(predecessor, child);
            child->m_takenFrom = nullptr;
        }
    }
    for (ProjectElement *c = m_firstChild; c; c = c->m_nextSibling)
        c->rollbackTree(unlinked);
}

// Reads the log of the running transaction, in the order of the edits. A child added and then
// removed again is still listed here, and in removedChildren as well.
QList<ProjectElement *> ProjectElement::addedChildren() const
{
    QList<ProjectElement *> list;
    for (const ChildChange &c : m_childChanges)
        if (c.added)
            list.append(c.child);
    return list;
}

QList<ProjectElement *> ProjectElement::removedChildren() const
{
    QList<ProjectElement *> list;
    for (const ChildChange &c : m_childChanges)
        if (!c.added)
            list.append(c.child);
    return list;
}

// Without changeTimesToo the change times remain, so propertyHasChanged still reports edits made
// before this call.
void ProjectElement::clearModifiedTree(bool changeTimesToo)
{
    m_modified = false;
    if (changeTimesToo)
        clearChangeTimes();
    for (ProjectElement *c = m_firstChild; c; c = c->m_nextSibling)
        c->clearModifiedTree(changeTimesToo);
}

bool ProjectElement::hasModifiedProperty(const QString &name, QDateTime &when) const
{
    const auto it = m_changeTimes.constFind(name);
    if (it == m_changeTimes.cend())
        return false;
    when = *it;
    return true;
}

// The result says whether this element settles the question, and changed gives the answer. It is
// false, leaving the caller to look further, when the configuration does not exist or no change is
// recorded for the property.
bool ProjectElement::propertyHasChanged(const QString &configuration, const QString &name,
                                        const QDateTime &reference, bool &changed) const
{
    const ProjectElement *child = m_configurations.value(configuration);
    if (!child)
        return false;
    QDateTime when;
    if (!child->hasModifiedProperty(name, when))
        return false;
    changed = when > reference;
    // An older change settles the question only if the property is still set. After an older
    // removal nothing is left here to decide by, while a removal later than the reference does
    // count as a change.
    return changed || child->hasAttribute(name);
}

// Adds this element's own value to what the caller has gathered so far: a value of "a" and an own
// value of "b" give "a;b". Callers that want just this value must pass an empty string. On false,
// value and info are untouched.
bool ProjectElement::getProperty(const QString &configuration, const QString &saveName,
                                 QString &value, PropertyInheritanceInformation *info) const
{
    const ProjectElement *child = m_configurations.value(configuration);
    if (!child)
        return false;
    QString own;
    // The test is on the configuration child, since the attribute and its overlay belong to that
    // child.
    if (child->m_inTransaction) {
        if (!child->hasAttribute(saveName))
            return false;
        own = child->attribute(saveName);
    } else {
        // Outside a transaction the committed attributes answer both questions in one lookup.
        const auto found = child->m_attributes.constFind(saveName);
        if (found == child->m_attributes.cend())
            return false;
        own = *found;
    }
    if (info)
        info->append({own, configuration, const_cast<ProjectElement *>(this)});
    if (!value.isEmpty())
        value += QLatin1Char(';') + own;
    else
        value = own.isNull() ? QStringLiteral("") : own; // found, even when empty: never null
    return true;
}

// Rebuilds the map from the configurations' attributes, so it reflects the moment of the call.
// "Release;;Base" becomes the two names Release and Base; a configuration without the attribute
// gets no entry.
void ProjectElement::updateInheritenceMap()
{
    m_inheritance.clear();
    static const QString key = QStringLiteral("inherited_configurations");
    for (auto it = m_configurations.cbegin(); it != m_configurations.cend(); ++it)
        if (it.value()->hasAttribute(key))
            m_inheritance.insert(it.key(), it.value()->attribute(key).split(QLatin1Char(';'), Qt::SkipEmptyParts));
}
