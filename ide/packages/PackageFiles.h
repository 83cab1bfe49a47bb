// File helpers of the package code: paths that stay inside a directory, CRC-32 of files, and
// writing a file through a temporary in the same directory.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace PackageFiles {

// base + "/" + relative, cleaned, or an empty text when the relative path is absolute, empty,
// holds a NUL or backslash, or climbs out of base (".." past its start).
QString pathInside(const QString &base, const QString &relative);
// Whether path (cleaned) lies inside directory (cleaned), or is the directory itself.
bool isInside(const QString &directory, const QString &path);

// CRC-32/BZIP2 of the file's whole content, read in pieces; 0 with *ok false when the file
// cannot be read.
uint32_t fileCrc32(const QString &path, bool *ok = nullptr);

// Writes the bytes to a temporary file beside path, gives it the time (seconds since 1970 UTC)
// and the permissions of a new file under the creation mask (0666 less the mask; read-only:
// 0444 less the mask), then renames it over path. On failure the
// file at path (if any) is left as it was and the temporary is removed; false then.
bool replaceFile(const QString &path, const QByteArray &bytes, bool readOnly, qint32 mtime);

} // namespace PackageFiles
