#include "project/DynamicFolderScan.h"

#include "foundation/ConsultedFiles.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

// Wildcard patterns ("*", "?") matched against the whole text, case-sensitively.
QList<QRegularExpression> wildcards(const QStringList &patterns)
{
    QList<QRegularExpression> list;
    for (const QString &p : patterns)
        list.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(
            p)));
    return list;
}

bool matchesAny(const QList<QRegularExpression> &patterns, const QString &text)
{
    return std::any_of(patterns.cbegin(), patterns.cend(),
                       [&](const QRegularExpression &re) { return re.match(text).hasMatch(); });
}

// Ascending order of name ignoring case: letters folded to upper case, ties in plain order
// (the order of "LC_ALL=C sort -f").
void sortIgnoringCase(QStringList &names)
{
    // Fold each name once, not at every comparison.
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(size_t(names.size()));
    for (const QString &n : std::as_const(names))
        keyed.emplace_back(n.toUpper(), n);
    std::sort(keyed.begin(), keyed.end());
    for (qsizetype i = 0; i < names.size(); ++i)
        names[i] = keyed[size_t(i)].second;
}

} // namespace

DynamicFolderScan::DynamicFolderScan(ProjectSystem &projects, ProjectElement *folder, const QStringList &patterns,
                                     bool recurse)
    : m_projects(projects), m_folder(folder), m_patterns(patterns), m_recurse(recurse)
{
}

void DynamicFolderScan::populate(const QString &directory, const QString &relative)
{
    // One set of the names already present serves the whole walk, so adding n files costs
    // n lookups instead of n scans of the children.
    m_names.clear();
    m_visited.clear();
    for (ProjectElement *c = m_folder->firstChild(); c; c = c->nextSibling())
        if (c->isFile())
            m_names.insert(c->getFileName());
    walk(directory, relative);
}

void DynamicFolderScan::walk(const QString &directory, const QString &relative)
{
    const QDir dir(directory);
    // Its times change with every name added, removed or renamed in it; its canonical path
    // reads every link on the way.
    ConsultedFiles::note(directory);
    ConsultedFiles::noteLinks(QDir::isAbsolutePath(directory) ? directory : dir.absolutePath());
    // A symbolic link back up the tree leads to a directory already walked: skip it.
    const QString canonical = dir.canonicalPath();
    if (canonical.isEmpty() || m_visited.contains(canonical))
        return;
    m_visited.insert(canonical);

    const QList<QRegularExpression> matchers = wildcards(m_patterns);
    QStringList files = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const QString &name) { return !matchesAny(matchers, name); }),
                files.end());
    sortIgnoringCase(files);
    for (const QString &name : std::as_const(files)) {
        const QString fileName = relative + QLatin1Char('/') + name;
        if (m_names.contains(fileName))
            continue;
        m_names.insert(fileName);
        m_projects.addFile(m_folder, fileName, false);
    }
    if (!m_recurse)
        return;
    QStringList subdirectories = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    sortIgnoringCase(subdirectories);
    for (const QString &name : std::as_const(subdirectories))
        walk(directory + QLatin1Char('/') + name, relative + QLatin1Char('/') + name);
}
