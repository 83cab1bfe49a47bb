/*
 * Judges a destination folder first by its text and then by what is on the disk; the first test
 * that fails supplies the message. A separate query tells whether the folder already holds
 * anything.
 */
#include "setup/core/InstallDestination.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Folders of the system itself; a folder below them (/usr/share/dravoworks_for_arm_2.2, the
// default) is fine.
const char *const kSystemFolders[] = {
    "/",         "/bin",          "/boot",     "/dev",       "/etc",       "/home",      "/lib",
    "/lib32",    "/lib64",        "/libx32",   "/media",     "/mnt",       "/opt",       "/proc",
    "/root",     "/run",          "/sbin",     "/srv",       "/sys",       "/tmp",       "/usr",
    "/usr/bin",  "/usr/include",  "/usr/lib",  "/usr/lib32", "/usr/lib64", "/usr/local", "/usr/local/bin",
    "/usr/local/lib", "/usr/local/share", "/usr/sbin", "/usr/share", "/usr/src", "/var",      "/var/lib",
};

} // namespace

QString installDestinationProblem(const QString &destination)
{
    const QString text = destination.trimmed();
    if (text.isEmpty())
        return QStringLiteral("No destination folder is given");
    if (!QDir::isAbsolutePath(text))
        return QStringLiteral("The destination folder ") + text + QStringLiteral(" is not an absolute path");
    // Folds the spellings of one folder together before the comparisons: "/usr/", "/usr/." and
    // "/opt/../usr" all become "/usr" and match the table.
    const QString clean = QDir::cleanPath(text);
    for (const char *folder : kSystemFolders)
        if (clean == QLatin1String(folder))
            return QStringLiteral("The destination folder ") + clean + QStringLiteral(" is a system folder");
    if (clean == QDir::homePath())
        return QStringLiteral("The destination folder ") + clean + QStringLiteral(" is a home folder");
    // A path that does not exist yet passes; only an existing entry that is no folder is refused.
    const QFileInfo info(clean);
    if (info.exists() && !info.isDir())
        return QStringLiteral("The destination ") + clean + QStringLiteral(" is a file");
    return QString();
}

bool installDestinationInUse(const QString &destination)
{
    const QDir dir(QDir::cleanPath(destination));
    // Hidden and System make a folder that holds just dot files or dangling links count as in use.
    return dir.exists() && !dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty();
}
