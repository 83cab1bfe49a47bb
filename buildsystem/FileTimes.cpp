// File times and the up-to-date rule.
#include "buildsystem/BuildSystem.h"

#include "buildsystem/Builder.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString resolve(const QString &directory, const QString &name)
{
    return QDir::isAbsolutePath(name) ? name : QDir(directory).filePath(name);
}

} // namespace

bool BuildSystem::exists(const QString &directory, const QString &name, QString &path, FileTime &time,
                         Builder *builder, bool quiet)
{
    path = resolve(directory, name);
    if (FileTime::ofFile(path, time))
        return true;
    if (!quiet)
        builder->message(name + QStringLiteral(" does not exist."));
    return false;
}

bool BuildSystem::upToDate(const QString &directory, const QString &target, const FileTime &targetTime,
                           const QStringList &dependencies, Builder *builder, bool quiet)
{
    for (const QString &dependency : dependencies) {
        const QString path = resolve(directory, dependency);
        FileTime time;
        if (!FileTime::ofFile(path, time)) {
            if (!quiet)
                builder->message(dependency + QStringLiteral(" does not exist."));
            return false;
        }
        // Always read afresh: a step earlier in this build may have rewritten the file.
        const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        m_fileTimes.insert(key, time);
        if (m_fileTimes.value(key) > targetTime) {
            if (!quiet)
                builder->message(dependency + QStringLiteral(" is newer than ") + target + QLatin1Char('.'));
            return false;
        }
    }
    return true;
}

bool BuildSystem::exists(const QString &directory, const QString &name, QString &path, QDateTime &time,
                         Builder *builder, bool quiet)
{
    FileTime t;
    if (!exists(directory, name, path, t, builder, quiet))
        return false;
    time = t.toDateTime();
    return true;
}

bool BuildSystem::upToDate(const QString &directory, const QString &target, const QDateTime &targetTime,
                           const QStringList &dependencies, Builder *builder, bool quiet)
{
    return upToDate(directory, target, FileTime::fromDateTime(targetTime), dependencies, builder, quiet);
}
