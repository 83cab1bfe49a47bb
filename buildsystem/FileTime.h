// A file's modification time at the resolution the file system keeps (nanoseconds), so that
// two files written within one second, or one millisecond, still compare as the file system
// sees them.
#pragma once

#include <QDateTime>
#include <QString>

#include <compare>
#include <cstdint>

class DirectoryHandles;

class FileTime
{
public:
    FileTime() = default;
    // A time given as a date and time (millisecond resolution).
    static FileTime fromDateTime(const QDateTime &time);
    // The modification time of the file at path (symbolic links followed); false when it has
    // none because it does not exist or cannot be examined.
    static bool ofFile(const QString &path, FileTime &time);
    // The same through handles on the directories looked at before.
    static bool ofFile(const QString &path, FileTime &time, DirectoryHandles &directories);

    // Nanoseconds since 1970-01-01 00:00 UTC.
    int64_t nanoseconds() const { return m_ns; }
    // As a date and time, cut to milliseconds.
    QDateTime toDateTime() const;
    bool isNull() const { return !m_valid; }

    friend bool operator==(const FileTime &a, const FileTime &b) { return a.m_ns == b.m_ns; }
    friend auto operator<=>(const FileTime &a, const FileTime &b) { return a.m_ns <=> b.m_ns; }

private:
    int64_t m_ns = 0;
    bool m_valid = false;
};
