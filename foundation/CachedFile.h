// File contents kept in memory and read again only when the file changed.
#pragma once

#include "foundation/Path.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The key of a cache: the file, its last-modified time and size when read, and a caller's tag
// (an encoding or variant name) that must match as well.
class CachedFileInfo
{
public:
    void setFile(const Path &path, const QString &tag);
    // True when path, current modification time and size, and tag equal the stored ones.
    bool isFile(const Path &path, const QString &tag) const;

    Path path;
    QDateTime modified;
    qint64 size = -1;
    QString tag;
};

class CachedTextFile : public CachedFileInfo
{
public:
    // The file's text (UTF-8), from the cache while the key holds. Throws HException
    // "Cannot open <path>" when the file cannot be read; the cache then keeps what it had.
    QString read(const Path &path, const QString &tag);

    QString contents;
};

class CachedBinaryFile : public CachedFileInfo
{
public:
    // As CachedTextFile::read, for the bytes as they are.
    QByteArray read(const Path &path, const QString &tag);

    QByteArray bytes;
};
