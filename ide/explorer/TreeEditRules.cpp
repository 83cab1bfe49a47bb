/*
 * Decides how paths are stored in a project tree, which name a pasted item gets and whether one
 * path lies below another. Absolute paths are tried against the macros first and fall back to a
 * path relative to the project directory; relative ones are kept as given. The functions hold no
 * state: macro values and names in use come from the caller's callbacks.
 */
#include "ide/explorer/TreeEditRules.h"

#include "foundation/Path.h"

#include <QDir>
#include <QFileInfo>

namespace TreeEditRules {

// List order decides, not the closest match: the first macro whose directory holds the path wins.
// With SDK as /opt/sdk, /opt/sdk/inc becomes $(SDK)/inc.
std::optional<QString> macroRelativeDirectory(const QString &directory, const QStringList &macroNames,
                                              const MacroLookup &lookup)
{
    for (const QString &name : macroNames) {
        const QString value = lookup ? lookup(name) : QString();
        if (value.isEmpty())
            continue;
        QString relative;
        if (!Path::relativeDirPath(value, directory, relative))
            continue;
        // A result that climbs out of the macro's directory is passed over, and the next macro is
        // tried.
        if (relative.startsWith(QLatin1String("..")))
            continue;
        const QString macro = QStringLiteral("$(") + name + QLatin1Char(')');
        return relative.isEmpty() ? macro : macro + QLatin1Char('/') + relative;
    }
    return std::nullopt;
}

QString storedFileName(const QString &path, const QStringList &macroNames, const MacroLookup &lookup,
                       const QString &projectDirectory)
{
    if (QDir::isRelativePath(path))
        return path;
    const QFileInfo info(path);
    if (std::optional<QString> dir = macroRelativeDirectory(QDir::cleanPath(info.absolutePath()), macroNames, lookup))
        return *dir + QLatin1Char('/') + info.fileName();
    return Path::relativeFilePath(projectDirectory, path);
}

std::optional<QString> dynamicFolderDirectory(const QString &directory, const QStringList &macroNames,
                                              const MacroLookup &lookup, const QString &projectDirectory)
{
    if (QDir::isRelativePath(directory))
        return directory;
    const QString clean = QDir::cleanPath(directory);
    if (std::optional<QString> dir = macroRelativeDirectory(clean, macroNames, lookup))
        return dir;
    if (projectDirectory.isEmpty())
        return std::nullopt;
    QString relative;
    if (!Path::relativeDirPath(projectDirectory, clean, relative))
        return std::nullopt;
    // The project directory itself is stored as "." because an empty string would name no
    // directory.
    return relative.isEmpty() ? QStringLiteral(".") : relative;
}

QString pasteName(const QString &name, const std::function<bool(const QString &)> &used)
{
    if (!used(name))
        return name;
    // The first copy has no number; counting starts at 2, so a.c gives "Copy of a.c", then "Copy
    // (2) a.c".
    QString candidate = QStringLiteral("Copy of ") + name;
    // Bounded: each step tries a new number, and a tree holds far fewer names than this.
    for (int n = 2; used(candidate) && n < 1000000; ++n)
        candidate = QStringLiteral("Copy (%1) ").arg(n) + name;
    return candidate;
}

bool childFilePath(const QStringList &parent, const QStringList &child, QStringList &rest)
{
    // Cleared first, so rest is empty after a false result; it is also empty when both paths are
    // equal, which returns true.
    rest.clear();
    if (parent.size() > child.size())
        return false;
    for (qsizetype i = 0; i < parent.size(); ++i)
        if (parent.at(i) != child.at(i))
            return false;
    rest = child.mid(parent.size());
    return true;
}

QStringList pathParts(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace TreeEditRules
