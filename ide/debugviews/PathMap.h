// The map from source paths named by debug information to local files: exact mappings, and
// root mappings that carry a whole tree over to another place, learnt from the exact ones.
#pragma once

#include "foundation/Path.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

class PathMap
{
public:
    using Components = QStringList;
    using Root = QPair<Components, Components>; // (from-root, to-root)

    // True with the mapped path when the path is an exact source; roots are not consulted.
    bool find(const Path &path, Path &out) const;
    // The local path that the root mapping sharing the most leading components with the path
    // gives (the earlier one on a tie); a null string when no root shares a first component.
    QString findLikely(const Path &path) const;
    // Maps from to to (replacing an earlier mapping of from); with matchRoots, also learns the
    // root mapping of the two paths' differing heads unless a root of that head exists.
    void add(const Path &from, const Path &to, bool matchRoots);
    // Removes the exact mapping of the path, or else the root mapping whose from-root is the
    // path's component list.
    void remove(const Path &path);
    // Empties the exact mappings; the roots stay.
    void clear() { m_map.clear(); }
    // Empties both.
    void clearAll()
    {
        m_map.clear();
        m_roots.clear();
    }

    // Source and target (host form) of each exact mapping, in source order.
    QStringList mapToStringList() const;
    // Empties the exact mappings, then adds each consecutive pair with root matching; an odd
    // last entry is ignored.
    void setMapFromStringList(const QStringList &list);

    // The exact mappings by canonical source text, with the sources and targets as given.
    struct Entry {
        Path from;
        Path to;
    };
    const QMap<QString, Entry> &map() const { return m_map; }
    const QList<Root> &roots() const { return m_roots; }

    // The canonical text made absolute and clean, split at "/" with empty parts dropped.
    static Components components(const Path &path);
    // The text of a component list: "/" before every component ("/" for none), so that it
    // reads as the absolute path it was split from.
    static QString pathText(const Components &components);

private:
    QMap<QString, Entry> m_map;
    QList<Root> m_roots;
};
