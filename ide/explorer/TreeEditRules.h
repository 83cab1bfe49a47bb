// The rules of the project explorer's editing commands that need no tree and no widget: how an
// absolute path is stored (through a global macro or relative to the project), how a pasted
// element is named when its name is taken, and the path-prefix test used to fetch missing
// project files from source control.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace TreeEditRules {

// The value of a global macro by name; null when there is none.
using MacroLookup = std::function<QString(const QString &name)>;

// "$(N)" or "$(N)/R" for the first macro N in `macroNames` whose value is a directory that
// `directory` (absolute) lies in or below; nullopt when none fits.
std::optional<QString> macroRelativeDirectory(const QString &directory, const QStringList &macroNames,
                                              const MacroLookup &lookup);

// The name a file added to a project is stored under: a relative path as given; an absolute
// one through the first fitting macro ("$(N)/R/name", "$(N)/name"), else relative to the
// project directory.
QString storedFileName(const QString &path, const QStringList &macroNames, const MacroLookup &lookup,
                       const QString &projectDirectory);

// The directory a dynamic folder stores: a relative one as typed; an absolute one through the
// first fitting macro, else relative to the project directory; nullopt when neither works.
std::optional<QString> dynamicFolderDirectory(const QString &directory, const QStringList &macroNames,
                                              const MacroLookup &lookup, const QString &projectDirectory);

// A free name for a pasted element: the name itself when unused, else "Copy of <name>", then
// "Copy (2) <name>", "Copy (3) <name>", ... `used` tells whether a name is taken.
QString pasteName(const QString &name, const std::function<bool(const QString &)> &used);

// True when the parent's parts are the first parts of the child (case-sensitive, part by
// part); `rest` is cleared and then receives the child's remaining parts.
bool childFilePath(const QStringList &parent, const QStringList &child, QStringList &rest);

// The parts of a path split at "/" with empty parts dropped.
QStringList pathParts(const QString &path);

} // namespace TreeEditRules
