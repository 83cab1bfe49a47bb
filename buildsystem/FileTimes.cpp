// File times and the up-to-date rule.
#include "buildsystem/BuildSystem.h"

#include "buildsystem/Builder.h"
#include "foundation/Path.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString resolve(const QString &directory, const QString &name)
{
    // Dependency files list absolute names: those need no file engine.
    if (name.startsWith(QLatin1Char('/')))
        return name;
    // What QDir(directory).filePath(name) gives for a plain relative name and a directory
    // without a separator at its end; anything else (a resource name, an empty text, ".")
    // takes that way.
    if (!name.isEmpty() && !name.startsWith(QLatin1Char(':')) && !directory.isEmpty()
        && !directory.endsWith(QLatin1Char('/')))
        return directory + QLatin1Char('/') + name;
    return QDir::isAbsolutePath(name) ? name : QDir(directory).filePath(name);
}

// The key of a file's time: its absolute, clean path.
QString fileTimeKey(const QString &path)
{
    return Path::isCleanAbsolute(path) ? path : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

const QMap<QString, FileTime> &BuildSystem::fileTimes() const
{
    for (const auto &[path, time] : std::as_const(m_fileTimesRead))
        m_fileTimes.insert(fileTimeKey(path), time);
    m_fileTimesRead.clear();
    return m_fileTimes;
}

BuildSystem::Examined &BuildSystem::examine(const QString &path)
{
    if (!m_cachingFileTimes)
        m_examined.clear();
    auto known = m_examined.find(path);
    if (known == m_examined.end()) {
        Examined e;
        FileTime::ofFile(path, e.time);
        known = m_examined.insert(path, e);
    }
    return *known;
}

bool BuildSystem::exists(const QString &directory, const QString &name, QString &path, FileTime &time,
                         Builder *builder, bool quiet)
{
    path = resolve(directory, name);
    if (const Examined &e = examine(path); !e.time.isNull()) {
        time = e.time;
        return true;
    }
    if (!quiet)
        builder->message(name + QStringLiteral(" does not exist."));
    return false;
}

bool BuildSystem::upToDate(const QString &directory, const QString &target, const FileTime &targetTime,
                           const QStringList &dependencies, Builder *builder, bool quiet)
{
    for (const QString &dependency : dependencies) {
        const QString path = resolve(directory, dependency);
        Examined &e = examine(path);
        if (e.time.isNull()) {
            if (!quiet)
                builder->message(dependency + QStringLiteral(" does not exist."));
            return false;
        }
        if (!e.inFileTimes) {
            m_fileTimesRead.append({path, e.time});
            e.inFileTimes = true;
        }
        if (e.time > targetTime) {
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
