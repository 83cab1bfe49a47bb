/*
 * Maps recorded source paths to files on this machine, by exact entries and by pairs of roots
 * learned from them. Adding an entry can derive a root pair, which findLikely then uses to guess
 * where neighbouring files are.
 */
#include "ide/debugviews/PathMap.h"

#include <QDir>

PathMap::Components PathMap::components(const Path &path)
{
    const QString text = path.canonicalPathQString();
    if (text.isEmpty())
        return {};
    // A relative path is resolved against the current directory, so its components depend on that
    // directory.
    const QString clean = QDir::cleanPath(QDir::current().absoluteFilePath(text));
    return clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString PathMap::pathText(const Components &components)
{
    if (components.isEmpty())
        return QStringLiteral("/");
    return QLatin1Char('/') + components.join(QLatin1Char('/'));
}

bool PathMap::find(const Path &path, Path &out) const
{
    const auto it = m_map.constFind(path.canonicalPathQString());
    if (it == m_map.constEnd())
        return false;
    out = it->to;
    return true;
}

QString PathMap::findLikely(const Path &path) const
{
    const Components parts = components(path);
    int best = 0;
    const Root *winner = nullptr;
    for (const Root &root : m_roots) {
        int n = 0;
        while (n < parts.size() && n < root.first.size() && parts[n] == root.first[n])
            ++n;
        // The longest common beginning wins, even if it covers only part of a root; on a tie the
        // earlier root stays.
        if (n > best) {
            best = n;
            winner = &root;
        }
    }
    if (!winner)
        return QString();
    // The text is a guess; whether the file exists is not checked here.
    return pathText(winner->second + parts.mid(best));
}

void PathMap::add(const Path &from, const Path &to, bool matchRoots)
{
    m_map.insert(from.canonicalPathQString(), Entry{from, to});
    if (!matchRoots)
        return;
    const Components fromParts = components(from);
    const Components toParts = components(to);
    Components fromHead = fromParts;
    Components toHead = toParts;
    // Strips the common tail: /build/a/src/x.c and /home/me/src/x.c leave /build/a and /home/me,
    // so /build/a/lib/y.c is later guessed as /home/me/lib/y.c.
    while (!fromHead.isEmpty() && !toHead.isEmpty() && fromHead.last() == toHead.last()) {
        fromHead.removeLast();
        toHead.removeLast();
    }
    // No root is learned when the file names differ or when one path is wholly a tail of the
    // other, as with equal paths.
    if (fromHead.isEmpty() || toHead.isEmpty() || fromHead.size() == fromParts.size() ||
        toHead.size() == toParts.size())
        return;
    // The first root learned for a beginning is kept.
    for (const Root &root : std::as_const(m_roots))
        if (root.first == fromHead)
            return;
    m_roots.append({fromHead, toHead});
}

void PathMap::remove(const Path &path)
{
    // A path without an exact entry is taken as a root's recorded side.
    if (m_map.remove(path.canonicalPathQString()) > 0)
        return;
    const Components parts = components(path);
    for (int i = 0; i < m_roots.size(); ++i) {
        if (m_roots[i].first == parts) {
            m_roots.removeAt(i);
            return;
        }
    }
}

QStringList PathMap::mapToStringList() const
{
    QStringList list;
    for (const Entry &e : m_map) {
        list.append(e.from.osPathQString());
        list.append(e.to.osPathQString());
    }
    return list;
}

void PathMap::setMapFromStringList(const QStringList &list)
{
    m_map.clear();
    // Entries are read in pairs; an unpaired last one is ignored.
    for (int i = 0; i + 1 < list.size(); i += 2)
        add(Path(list[i]), Path(list[i + 1]), true);
}
