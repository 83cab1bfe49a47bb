#include "foundation/CachedFile.h"

#include "foundation/ConsultedFiles.h"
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

// Opens the file for a fresh read and returns its key, taken before reading so that a change
// made while reading shows at the next call. Throws when the file cannot be opened.
CachedFileInfo openForReading(QFile &file, const Path &path, const QString &tag)
{
    file.setFileName(path.osPathQString());
    if (!file.open(QIODevice::ReadOnly))
        throw HException(QStringLiteral("Cannot open ") + path.osPathQString());
    CachedFileInfo key;
    key.setFile(path, tag);
    return key;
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
    ConsultedFiles::note(p.osPathQString());
    if (isFile(p, t))
        return contents;
    QFile file;
    const CachedFileInfo key = openForReading(file, p, t);
    QTextStream stream(&file);
    contents = stream.readAll();
    static_cast<CachedFileInfo &>(*this) = key;
    return contents;
}

QByteArray CachedBinaryFile::read(const Path &p, const QString &t)
{
    ConsultedFiles::note(p.osPathQString());
    if (isFile(p, t))
        return bytes;
    QFile file;
    const CachedFileInfo key = openForReading(file, p, t);
    bytes = file.readAll();
    static_cast<CachedFileInfo &>(*this) = key;
    return bytes;
}
