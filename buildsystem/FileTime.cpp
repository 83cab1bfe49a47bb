/*
 * Turns a file's stat result or a QDateTime into one count of nanoseconds since 1970, and back
 * into a UTC date; both ways of reading a file build the count alike, so their times compare
 * directly.
 */
#include "buildsystem/FileTime.h"

#include "buildsystem/DirectoryHandles.h"

#include "foundation/ConsultedFiles.h"
#include "foundation/Path.h"

#include <sys/stat.h>

FileTime FileTime::fromDateTime(const QDateTime &time)
{
    FileTime t;
    // An invalid date gives a null time, which counts as 0 when compared.
    if (time.isValid()) {
        t.m_ns = time.toMSecsSinceEpoch() * 1000000;
        t.m_valid = true;
    }
    return t;
}

bool FileTime::ofFile(const QString &path, FileTime &time)
{
    struct stat info;
    const QByteArray encoded = Path::encodedName(path);
    const bool found = ::stat(encoded.constData(), &info) == 0;
    ConsultedFiles::note(encoded.constData(), found ? &info : nullptr);
    // On failure time keeps what it held, so callers must go by the result.
    if (!found)
        return false;
    time.m_ns = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    time.m_valid = true;
    return true;
}

bool FileTime::ofFile(const QString &path, FileTime &time, DirectoryHandles &directories)
{
    struct stat info;
    if (!directories.status(path, info))
        return false;
    time.m_ns = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    time.m_valid = true;
    return true;
}

QDateTime FileTime::toDateTime() const
{
    if (!m_valid)
        return QDateTime();
    // Floor division, so that times before 1970 are cut towards the past as well.
    int64_t ms = m_ns / 1000000;
    // Division truncates towards zero: -1500000 ns gives -1, remainder -500000, so one step down
    // makes it -2 ms.
    if (m_ns % 1000000 < 0)
        --ms;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}
