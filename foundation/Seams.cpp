/*
 * Two process-wide tables lie behind these functions: declarations, added by Declare's
 * constructor, and connections, grouped by seam name.
 */
#include "foundation/Seams.h"

#include <QHash>
#include <QObject>
#include <QList>

#include <algorithm>
#include <cstring>

namespace seams {

namespace {

std::vector<Declaration> &declared()
{
    // Created on first call, because Declare objects in other source files may be constructed
    // before this file's own statics.
    static std::vector<Declaration> list;
    return list;
}

QHash<QByteArray, QList<QMetaObject::Connection>> &connections()
{
    static QHash<QByteArray, QList<QMetaObject::Connection>> made;
    return made;
}

} // namespace

void connected(const char *name, const QMetaObject::Connection &connection)
{
    // A failed connect is not recorded, so it cannot make isConnected() true.
    if (connection)
        connections()[QByteArray(name)].append(connection);
}

bool isConnected(const char *name)
{
    const auto found = connections().constFind(QByteArray(name));
    if (found == connections().constEnd())
        return false;
    // A connection whose sender or receiver has gone is no longer connected.
    return std::any_of(found->begin(), found->end(), [](const QMetaObject::Connection &c) { return bool(c); });
}

void disconnect(const char *name)
{
    // take() removes the name's whole entry, so connections made later start a new list.
    for (const QMetaObject::Connection &c : connections().take(QByteArray(name)))
        QObject::disconnect(c);
}

Declare::Declare(const Declaration &declaration)
{
    declared().push_back(declaration);
}

std::vector<Declaration> all()
{
    // Sorting a copy keeps the registration order intact; strcmp needs non-null names.
    std::vector<Declaration> list = declared();
    std::sort(list.begin(), list.end(),
              [](const Declaration &a, const Declaration &b) { return std::strcmp(a.name, b.name) < 0; });
    return list;
}

} // namespace seams
