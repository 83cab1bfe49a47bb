/*
 * Stores the symbol tree: a container files its members in lists and hash tables, and the database
 * answers for whole files through its root container. Ownership comes in two kinds. Classes,
 * structures, typedefs and enumerations are counted by links, one for each table that files them,
 * while methods, variables, macros and namespaces belong to the one container that holds them and
 * are deleted with it. Methods sit in one list and three indexes that must change together. Before
 * a file is parsed again, removeReferences withdraws what came from it, keeping entries that still
 * have a place in another file.
 */
#include "ide/navigation/SourceBrowserDatabase.h"

#include "foundation/Path.h"

#include <algorithm>

SourceBrowserContainer::~SourceBrowserContainer()
{
    // clear() leaves typedefs and base classes in place, so they are released here separately.
    clear();
    unlinkAll(typedefTable);
    qDeleteAll(baseList);
}

// Gives up one link and deletes the object when none is left, so the caller must take the pointer
// out of its table first and must not use it afterwards. A class filed in two tables has two
// links: the first unlink leaves it alive, the second deletes it.
void SourceBrowserContainer::unlink(SourceBrowserObject *object)
{
    if (--object->links <= 0)
        delete object;
}

// Empties the table before releasing anything, so that a destructor run by unlink cannot meet a
// freed pointer in it. Entries sharing a key are all in the copied list, and each gives up its own
// link.
template <typename T>
void SourceBrowserContainer::unlinkAll(QMultiHash<QString, T *> &table)
{
    const QList<T *> entries = table.values();
    table.clear();
    for (T *entry : entries)
        unlink(entry);
}

// Mode 0 gives the bare name; other modes spell out a C structure. With two variables that render
// as "int x" and "int y" and the name Point, the lines are "typedef struct {", "  int x;", "  int
// y;" and "} Point".
QString SourceBrowserContainer::asString(int mode) const
{
    if (mode == 0)
        return name;
    QString text = QStringLiteral("typedef struct {\n");
    for (const SourceBrowserVariable *variable : variableList)
        text += QLatin1String("  ") + variable->asString(0) + QLatin1String(";\n");
    return text + QLatin1String("} ") + name;
}

// Files the object by its phylum and takes it over, or takes a link on it for the counted kinds.
// What happens to an earlier entry of the same name depends on the kind: classes, structures and
// methods pile up side by side, while variables, typedefs, enumerations, namespaces and macros are
// replaced.
void SourceBrowserContainer::addObject(SourceBrowserObject *object)
{
    const QString ownPath = path();
    // A container with an empty path leaves the scope path as it was, so filing a nested class
    // there too does not wipe the scope it got from its real owner.
    if (!ownPath.isEmpty())
        object->scopePath = ownPath;
    switch (object->phylum) {
    case ClassPhylum:
        classTable.insert(object->name, static_cast<SourceBrowserContainer *>(object));
        link(object);
        break;
    case StructPhylum:
        structTable.insert(object->name, static_cast<SourceBrowserContainer *>(object));
        link(object);
        break;
    case MethodPhylum: {
        auto *method = static_cast<SourceBrowserMethod *>(object);
        // Equal names and signatures are allowed. The running number records the order of arrival,
        // which the hash tables do not keep, for findMethods and getMethod to use.
        methodEntries.append(method);
        methodsBySignature.insert(method->asString(0), method);
        methodsByName.insert(method->name, method);
        methodOrder.insert(method, nextMethodOrder++);
        break;
    }
    case VariablePhylum:
        // The newest variable wins: the older one is deleted, so pointers to it go stale, and the
        // new one goes to the end of the list.
        removeVariable(object->name);
        variableList.append(static_cast<SourceBrowserVariable *>(object));
        break;
    case TypedefPhylum:
    case EnumPhylum: {
        const auto found = typedefTable.find(object->name);
        if (found != typedefTable.end()) {
            SourceBrowserVariable *older = found.value();
            typedefTable.erase(found);
            // When the same object is filed again, its old link is dropped by hand. With a single
            // link, unlink would bring the count to 0 and delete the object that is about to be
            // inserted; here it goes from 1 to 0 and link() below restores it.
            if (older != object)
                unlink(older);
            else
                --object->links;
        }
        typedefTable.insert(object->name, static_cast<SourceBrowserVariable *>(object));
        link(object);
        break;
    }
    case NamespacePhylum: {
        const auto found = scopeTable.find(object->name);
        if (found != scopeTable.end()) {
            SourceBrowserContainer *older = found.value();
            scopeTable.erase(found);
            // Namespaces are not counted, so the replaced one goes at once with everything it
            // holds. Filing the same object again only renews its table entry.
            if (older != object)
                delete older;
        }
        scopeTable.insert(object->name, static_cast<SourceBrowserContainer *>(object));
        break;
    }
    case MacroPhylum: {
        const auto found = macroTable.find(object->name);
        if (found != macroTable.end()) {
            SourceBrowserMacro *older = found.value();
            macroTable.erase(found);
            if (older != object)
                delete older;
        }
        macroTable.insert(object->name, static_cast<SourceBrowserMacro *>(object));
        break;
    }
    default:
        break;
    }
    // Set for every phylum, even one that no table takes. An object filed in several containers
    // keeps the last of them as its parent.
    object->parent = this;
}

void SourceBrowserContainer::addBaseClass(SourceBrowserBaseClass *base)
{
    baseList.append(base);
}

void SourceBrowserContainer::addFriend(const QString &friendName)
{
    friendList.append(friendName.toLocal8Bit());
}

SourceBrowserVariable *SourceBrowserContainer::findVariable(const QString &variableName) const
{
    for (SourceBrowserVariable *variable : variableList) {
        if (variable->name == variableName)
            return variable;
    }
    return nullptr;
}

void SourceBrowserContainer::removeVariable(const QString &variableName)
{
    if (SourceBrowserVariable *variable = findVariable(variableName))
        removeVariableEntry(variable);
}

void SourceBrowserContainer::removeVariableEntry(SourceBrowserVariable *variable)
{
    variableList.removeOne(variable);
    delete variable;
}

QList<SourceBrowserMethod *> SourceBrowserContainer::findMethods(const QString &methodName) const
{
    // The hash gives equal keys in no useful order, so the matches are sorted back into the order
    // in which they were added.
    QList<SourceBrowserMethod *> found = methodsByName.values(methodName);
    std::sort(found.begin(), found.end(), [this](const SourceBrowserMethod *a, const SourceBrowserMethod *b) {
        return methodOrder.value(a) < methodOrder.value(b);
    });
    return found;
}

// The signature must be spelled as the method's asString(0) gives it. If several methods share it,
// the one added last is returned; if none does, null.
SourceBrowserMethod *SourceBrowserContainer::findMethodWithArgs(const QString &signature) const
{
    return methodsBySignature.value(signature);
}

// The first equal method in list order: equal methods share their name.
SourceBrowserMethod *SourceBrowserContainer::getMethod(const SourceBrowserObject *object) const
{
    SourceBrowserMethod *first = nullptr;
    quint64 firstOrder = 0;
    for (auto it = methodsByName.constFind(object->name); it != methodsByName.cend() && it.key() == object->name; ++it) {
        SourceBrowserMethod *method = it.value();
        const quint64 order = methodOrder.value(method);
        // The cheap order test comes first, so isEqual runs only for a method that would replace
        // the best match so far.
        if ((!first || order < firstOrder) && method->isEqual(object)) {
            first = method;
            firstOrder = order;
        }
    }
    return first;
}

// Takes the method out of the name and order indexes only; the callers handle the signature index,
// the list and the deletion. It looks under the current name, so the method must still be alive
// and bear the name it was added with.
void SourceBrowserContainer::unindexMethod(SourceBrowserMethod *method)
{
    for (auto it = methodsByName.find(method->name); it != methodsByName.end() && it.key() == method->name; ++it) {
        if (it.value() == method) {
            methodsByName.erase(it);
            break;
        }
    }
    methodOrder.remove(method);
}

// Removes one method whose rendering equals that of the object, the last added if there are
// several. The object itself is only a pattern and need not be in this container.
void SourceBrowserContainer::removeMethod(const SourceBrowserObject *object)
{
    const auto found = methodsBySignature.find(object->asString(0));
    if (found == methodsBySignature.end())
        return;
    SourceBrowserMethod *method = found.value();
    methodsBySignature.erase(found);
    unindexMethod(method);
    methodEntries.removeOne(method);
    delete method;
}

// Takes out exactly this method, whichever other method shares its rendering.
void SourceBrowserContainer::removeMethodEntry(SourceBrowserMethod *method)
{
    // The search compares pointers through the whole table instead of looking up the rendering, so
    // it also works if the method would render differently now than when it was added.
    for (auto it = methodsBySignature.begin(); it != methodsBySignature.end(); ++it) {
        if (it.value() == method) {
            methodsBySignature.erase(it);
            break;
        }
    }
    unindexMethod(method);
    methodEntries.removeOne(method);
    delete method;
}

// Drops one entry for the key, the last added if there are several. The class lives on if another
// table still holds a link to it; an unknown key does nothing.
void SourceBrowserContainer::removeClass(const QString &key)
{
    const auto found = classTable.find(key);
    if (found == classTable.end())
        return;
    SourceBrowserContainer *entry = found.value();
    classTable.erase(found);
    unlink(entry);
}

void SourceBrowserContainer::removeStruct(const QString &key)
{
    const auto found = structTable.find(key);
    if (found == structTable.end())
        return;
    SourceBrowserContainer *entry = found.value();
    structTable.erase(found);
    unlink(entry);
}

// Looks at the direct bases only and compares names as they are written; bases of bases are not
// followed.
bool SourceBrowserContainer::hasParent(const QString &baseName) const
{
    for (const SourceBrowserBaseClass *base : baseList) {
        if (base->name() == baseName)
            return true;
    }
    return false;
}

bool SourceBrowserContainer::hasVirtual() const
{
    for (const SourceBrowserMethod *method : methodEntries) {
        if (method->isVirtual())
            return true;
    }
    return false;
}

QList<SourceBrowserObject *> SourceBrowserContainer::findMatching(const QRegularExpression &expression)
{
    QList<SourceBrowserObject *> out;
    iterateAndMatch(this, expression, out);
    return out;
}

// Walks depth first from the object, which is itself tested, and appends matches to the list
// without clearing it. No record of visited objects is kept, so one filed in two containers on the
// way is listed twice.
void SourceBrowserContainer::iterateAndMatch(SourceBrowserObject *object,
                                             const QRegularExpression &expression,
                                             QList<SourceBrowserObject *> &out)
{
    // Explicit work list: nesting is bounded by the parser, but a walk must not depend on it.
    QList<SourceBrowserObject *> pending{object};
    while (!pending.isEmpty()) {
        SourceBrowserObject *entry = pending.takeLast();
        // An empty pattern takes everything. Otherwise a hit anywhere in the name is enough:
        // "List" also matches "MyListView", unless the pattern is anchored.
        if (expression.pattern().isEmpty() || expression.match(entry->name).hasMatch())
            out.append(entry);
        // Only containers have children; other entries end their branch here.
        auto *container = dynamic_cast<SourceBrowserContainer *>(entry);
        if (!container)
            continue;
        // Pushed in reverse so that the walk visits methods, structs, classes, scopes,
        // variables and typedefs in that order.
        QList<SourceBrowserObject *> children;
        for (SourceBrowserMethod *m : std::as_const(container->methodEntries))
            children.append(m);
        for (SourceBrowserContainer *s : container->structTable)
            children.append(s);
        for (SourceBrowserContainer *c : container->classTable)
            children.append(c);
        for (SourceBrowserContainer *n : container->scopeTable)
            children.append(n);
        for (SourceBrowserVariable *v : std::as_const(container->variableList))
            children.append(v);
        for (SourceBrowserVariable *t : container->typedefTable)
            children.append(t);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.append(*it);
    }
}

namespace {

enum class Fate { Keep, Remove };

// What a re-parse of `file` leaves of an entry: the place in that file is cleared when the
// entry lives on through its other place, or the entry goes.
Fate forget(SourceBrowserObject *entry, const QString &file)
{
    // For a method declared in a.h and defined in a.cpp, forgetting a.h clears the declaration and
    // keeps the entry. Forgetting a.cpp afterwards finds no declaration left and removes it. If
    // both places are in the same file, the entry goes at once.
    if (entry->declarationFile == file) {
        if (!entry->definitionFile.isNull() && entry->definitionFile != entry->declarationFile) {
            entry->declarationFile = QString();
            entry->declarationLine = -1;
            entry->declarationEndLine = -1;
            return Fate::Keep;
        }
        return Fate::Remove;
    }
    if (entry->definitionFile == file) {
        // The test is for a null string, which is what clearing a place leaves behind.
        if (!entry->declarationFile.isNull()) {
            entry->definitionFile = QString();
            entry->definitionLine = -1;
            entry->definitionEndLine = -1;
            return Fate::Keep;
        }
        return Fate::Remove;
    }
    return Fate::Keep;
}

// Takes out this very entry, not another of the same name. False means the table does not hold it
// under its name; callers then leave its link alone, since no table entry was given up.
template <typename T>
bool eraseEntry(QMultiHash<QString, T *> &table, T *entry)
{
    for (auto it = table.find(entry->name); it != table.end() && it.key() == entry->name; ++it) {
        if (it.value() == entry) {
            table.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace

// Applies forget to the members and then clears this container's own place in the file. It does
// not go down into members that are kept; the database does that for the classes in its root.
void SourceBrowserContainer::removeReferences(const QString &file)
{
    for (SourceBrowserMethod *method : methodList()) {
        if (forget(method, file) == Fate::Remove)
            removeMethodEntry(method);
    }
    for (SourceBrowserVariable *variable : variablesList()) {
        if (forget(variable, file) == Fate::Remove)
            removeVariableEntry(variable);
    }
    // values() gives a copy, so erasing from the table inside the loop does not disturb the
    // iteration.
    for (SourceBrowserContainer *entry : structTable.values()) {
        if (forget(entry, file) == Fate::Remove && eraseEntry(structTable, entry))
            unlink(entry);
    }
    for (SourceBrowserContainer *entry : classTable.values()) {
        if (forget(entry, file) == Fate::Remove && eraseEntry(classTable, entry))
            unlink(entry);
    }
    for (SourceBrowserContainer *entry : scopeTable.values()) {
        if (forget(entry, file) == Fate::Remove && eraseEntry(scopeTable, entry))
            delete entry;
    }

    // The container itself is never deleted here; whoever files it decides that.
    if (declarationFile == file) {
        clearDeclaration();
    } else if (definitionFile == file) {
        definitionFile = QString();
        definitionLine = -1;
        definitionEndLine = -1;
    }
}

// Empties the container for reuse but keeps its typedefs, base classes, friends and file places.
// The method indexes are emptied before the methods are deleted, as they hold the same pointers.
void SourceBrowserContainer::clear()
{
    qDeleteAll(macroTable);
    macroTable.clear();
    qDeleteAll(variableList);
    variableList.clear();
    methodsBySignature.clear();
    methodsByName.clear();
    methodOrder.clear();
    qDeleteAll(methodEntries);
    methodEntries.clear();
    unlinkAll(structTable);
    unlinkAll(classTable);
    const QList<SourceBrowserContainer *> scopes = scopeTable.values();
    scopeTable.clear();
    qDeleteAll(scopes);
}

// Drops what belongs to the declaration: variables, structures, bases and friends, whichever file
// they came from. Methods and nested classes stay, because they may have places of their own in
// other files.
void SourceBrowserContainer::clearDeclaration()
{
    qDeleteAll(variableList);
    variableList.clear();
    unlinkAll(structTable);
    qDeleteAll(baseList);
    baseList.clear();
    friendList.clear();
    declarationFile = QString();
    declarationLine = -1;
    declarationEndLine = -1;
}

QList<SourceBrowserContainer *> SourceBrowserDatabase::classList() const
{
    QList<SourceBrowserContainer *> list;
    // The root table can also hold classes that belong to a scope; only those without a scope path
    // are listed.
    for (SourceBrowserContainer *entry : root.classTable) {
        if (entry->scopePath.isEmpty())
            list.append(entry);
    }
    return list;
}

QList<SourceBrowserContainer *> SourceBrowserDatabase::structList() const
{
    QList<SourceBrowserContainer *> list;
    for (SourceBrowserContainer *entry : root.structTable) {
        if (entry->scopePath.isEmpty())
            list.append(entry);
    }
    return list;
}

void SourceBrowserDatabase::setMetrics(const QString &path, const Metrics &record)
{
    // Keyed by canonical path, so different spellings of one file share a record and a later call
    // replaces the earlier one.
    metrics.insert(Path(path).canonicalPathQString(), record);
}

// Leaves the output untouched and returns false when the file has no record.
bool SourceBrowserDatabase::getMetrics(const QString &path, Metrics &out) const
{
    const auto found = metrics.constFind(Path(path).canonicalPathQString());
    if (found == metrics.constEnd())
        return false;
    out = found.value();
    return true;
}

// Works in two passes, and the order matters. Classes that live on are first cleaned from within,
// while their file places still show that the file concerns them. The walk over the root would
// clear those places, and the members from the file would then be missed.
void SourceBrowserDatabase::removeReferences(const QString &file)
{
    metrics.remove(file);
    for (SourceBrowserContainer *entry : root.classTable.values()) {
        const bool declaredHere = entry->declarationFile == file;
        const bool definedHere = !declaredHere && entry->definitionFile == file;
        if (!declaredHere && !definedHere)
            continue;
        // The class survives if its other place lies in a different file. Declared in a.h and
        // defined in a.cpp, it outlives the removal of either one, but not of both.
        const bool livesOn = declaredHere ? (!entry->definitionFile.isEmpty() &&
                                             entry->definitionFile != entry->declarationFile)
                                          : !entry->declarationFile.isEmpty();
        if (livesOn) {
            entry->removeReferences(file);
        } else if (entry->path() == entry->name && eraseEntry(root.classTable, entry)) {
            // A nested class (whose path is not its key here) is left to the walk below.
            SourceBrowserContainer::unlink(entry);
        }
    }
    // Handles the remaining root members. Classes cleaned above no longer name the file, so this
    // pass keeps them.
    root.removeReferences(file);
}
