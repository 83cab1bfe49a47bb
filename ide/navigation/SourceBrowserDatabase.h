// Symbol containers (classes, structs, namespaces and the file level) and the database that the
// source browser, the outline and the documentation tools fill from C and C++ sources.
#pragma once

#include "ide/navigation/SourceBrowserObject.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMultiHash>
#include <QRegularExpression>
#include <QString>

// Ownership: the lists of macros, variables and methods and the namespace table own their
// entries. Classes, structs, typedefs and enumerations are listed in several tables at once (a
// nested class in its enclosing class and at the file level); each such entry counts the tables
// that list it and is freed when the last one lets it go, so nothing leaks on a re-parse, a
// removal or the end of the database.
class SourceBrowserContainer : public SourceBrowserObject
{
public:
    SourceBrowserContainer() = default;
    ~SourceBrowserContainer() override;

    // For mode 0 the name; otherwise the members as a C typedef of a struct.
    QString asString(int mode) const override;

    // Files the entry by its kind, replacing an older variable, typedef, namespace or macro of
    // the same name; classes and structs of one name stay side by side (the newest found first).
    void addObject(SourceBrowserObject *object);
    void addBaseClass(SourceBrowserBaseClass *base); // takes it over
    void addFriend(const QString &friendName);

    const QList<SourceBrowserBaseClass *> &bases() const { return baseList; }
    const QList<QByteArray> &friends() const { return friendList; }

    // New lists that do not own their entries.
    QList<SourceBrowserVariable *> variablesList() const { return variableList; }
    QList<SourceBrowserMethod *> methodList() const { return methodEntries; }
    QList<SourceBrowserContainer *> scopeList() const { return scopeTable.values(); }
    QList<SourceBrowserContainer *> classList() const { return classTable.values(); }
    QList<SourceBrowserContainer *> structList() const { return structTable.values(); }
    QList<SourceBrowserVariable *> typedefList() const { return typedefTable.values(); }
    QList<SourceBrowserMacro *> macroList() const { return macroTable.values(); }

    SourceBrowserVariable *findVariable(const QString &variableName) const;
    void removeVariable(const QString &variableName);
    QList<SourceBrowserMethod *> findMethods(const QString &methodName) const;
    SourceBrowserMethod *findMethodWithArgs(const QString &signature) const;
    SourceBrowserMethod *getMethod(const SourceBrowserObject *object) const;
    // Removes (and frees) the method registered under the entry's mode-0 rendering.
    void removeMethod(const SourceBrowserObject *object);

    SourceBrowserContainer *findClass(const QString &key) const { return classTable.value(key); }
    bool hasClass(const QString &key) const { return classTable.contains(key); }
    void removeClass(const QString &key);
    SourceBrowserContainer *getStructByName(const QString &key) const { return structTable.value(key); }
    void removeStruct(const QString &key);
    SourceBrowserContainer *findScope(const QString &key) const { return scopeTable.value(key); }
    SourceBrowserVariable *findTypedef(const QString &key) const { return typedefTable.value(key); }
    SourceBrowserMacro *findMacro(const QString &key) const { return macroTable.value(key); }

    bool hasParent(const QString &baseName) const;
    bool hasVirtual() const;

    // Every entry reachable from here (this one included) whose name holds a match; an entry
    // reachable along two ways is listed twice.
    QList<SourceBrowserObject *> findMatching(const QRegularExpression &expression);
    static void iterateAndMatch(SourceBrowserObject *object, const QRegularExpression &expression,
                                QList<SourceBrowserObject *> &out);

    // Forgets what came from the file: entries declared and defined there go; an entry that is
    // declared in one file and defined in another keeps the other place.
    void removeReferences(const QString &file);
    void clear();
    void clearDeclaration();

private:
    friend class SourceBrowserDatabase;

    static void link(SourceBrowserObject *object) { ++object->links; }
    static void unlink(SourceBrowserObject *object);
    void removeMethodEntry(SourceBrowserMethod *method);
    void unindexMethod(SourceBrowserMethod *method);
    void removeVariableEntry(SourceBrowserVariable *variable);
    template <typename T>
    static void unlinkAll(QMultiHash<QString, T *> &table);

    QMultiHash<QString, SourceBrowserMacro *> macroTable;
    QList<SourceBrowserVariable *> variableList;
    QMultiHash<QString, SourceBrowserVariable *> typedefTable;
    QList<SourceBrowserMethod *> methodEntries;
    QMultiHash<QString, SourceBrowserMethod *> methodsBySignature;
    // The methods by name, so that matching a declaration does not walk every method of the
    // file level; `methodOrder` keeps each method's place in `methodEntries`.
    QMultiHash<QString, SourceBrowserMethod *> methodsByName;
    QHash<const SourceBrowserMethod *, quint64> methodOrder;
    quint64 nextMethodOrder = 0;
    QMultiHash<QString, SourceBrowserContainer *> structTable;
    QMultiHash<QString, SourceBrowserContainer *> classTable;
    QMultiHash<QString, SourceBrowserContainer *> scopeTable;
    QList<SourceBrowserBaseClass *> baseList;
    QList<QByteArray> friendList;
};

// Line counts of one parsed file.
struct Metrics
{
    qint32 lines = 0;
    qint32 blankLines = 0;
    qint32 commentLines = 0;
    qint32 preprocessorLines = 0;
};

class SourceBrowserDatabase
{
public:
    SourceBrowserDatabase() = default;
    SourceBrowserDatabase(const SourceBrowserDatabase &) = delete;
    SourceBrowserDatabase &operator=(const SourceBrowserDatabase &) = delete;
    ~SourceBrowserDatabase() { metrics.clear(); }

    void addObject(SourceBrowserObject *object) { root.addObject(object); }
    void removeClass(const QString &key) { root.removeClass(key); }
    bool hasClass(const QString &key) const { return root.hasClass(key); }
    SourceBrowserContainer *findClass(const QString &key) const { return root.findClass(key); }
    SourceBrowserContainer *findScope(const QString &key) const { return root.findScope(key); }
    QList<SourceBrowserMethod *> findMethods(const QString &key) const { return root.findMethods(key); }
    SourceBrowserVariable *findVariable(const QString &key) const { return root.findVariable(key); }
    SourceBrowserVariable *findTypedef(const QString &key) const { return root.findTypedef(key); }
    SourceBrowserMacro *findMacro(const QString &key) const { return root.findMacro(key); }
    void clear() { root.clear(); }

    // The root's classes and structs that lie at the top level.
    QList<SourceBrowserContainer *> classList() const;
    QList<SourceBrowserContainer *> structList() const;

    // Line counts by the file's canonical path; any form of the path reaches the same record.
    void setMetrics(const QString &path, const Metrics &record);
    bool getMetrics(const QString &path, Metrics &out) const;

    // The path must be canonical (the parser passes the one it parses).
    void removeReferences(const QString &file);

    SourceBrowserContainer root;
    QMap<QString, Metrics> metrics;
};
