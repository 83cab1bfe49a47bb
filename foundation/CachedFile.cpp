#include "foundation/CachedFile.h"

#include "foundation/HException.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The modification time and size of a file read afresh; an invalid time when it is missing.
void currentState(const Path &path, QDateTime &modified, qint64 &size)
{
    const QFileInfo fi(path.osPathQString());
    modified = fi.lastModified();
    size = fi.exists() ? fi.size() : -1;
}

} // namespace

void CachedFileInfo::setFile(const Path &p, const QString &t)
{
    path = p;
    currentState(p, modified, size);
    tag = t;
}

bool CachedFileInfo::isFile(const Path &p, const QString &t) const
{
    if (p != path || t != tag)
        return false;
    QDateTime now;
    qint64 nowSize;
    currentState(p, now, nowSize);
    return now.isValid() && now == modified && nowSize == size;
}

QString CachedTextFile::read(const Path &p, const QString &t)
{
    if (isFile(p, t))
        return contents;
    QFile file(p.osPathQString());
    if (!file.open(QIODevice::ReadOnly))
        throw HException(QStringLiteral("Cannot open ") + p.osPathQString());
    // The key is taken before reading, so a change made while reading shows at the next call.
    CachedFileInfo key;
    key.setFile(p, t);
    QTextStream stream(&file);
    contents = stream.readAll();
    static_cast<CachedFileInfo &>(*this) = key;
    return contents;
}

QByteArray CachedBinaryFile::read(const Path &p, const QString &t)
{
    if (isFile(p, t))
        return bytes;
    QFile file(p.osPathQString());
    if (!file.open(QIODevice::ReadOnly))
        throw HException(QStringLiteral("Cannot open ") + p.osPathQString());
    CachedFileInfo key;
    key.setFile(p, t);
    bytes = file.readAll();
    static_cast<CachedFileInfo &>(*this) = key;
    return bytes;
}
