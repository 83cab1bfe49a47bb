#include "ide/packages/PackageFiles.h"

#include "foundation/QTxFiles.h"

#include "expr/loadfile/Crc32.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <utime.h>

namespace PackageFiles {

QString pathInside(const QString &base, const QString &relative)
{
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')) || relative.contains(QLatin1Char('\\'))
        || relative.contains(QChar(0)))
        return QString();
    int depth = 0;
    for (const QString &piece : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String(".."))
            --depth;
        else if (piece != QLatin1String("."))
            ++depth;
        if (depth < 0)
            return QString();
    }
    if (depth == 0)
        return QString();
    return QDir::cleanPath(base + QLatin1Char('/') + relative);
}

bool isInside(const QString &directory, const QString &path)
{
    const QString d = QDir::cleanPath(directory);
    const QString p = QDir::cleanPath(path);
    if (p == d)
        return true;
    return p.startsWith(d == QLatin1String("/") ? d : d + QLatin1Char('/'));
}

uint32_t fileCrc32(const QString &path, bool *ok)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return 0;
    }
    uint32_t reg = 0xFFFFFFFFu;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    bool any = false;
    for (;;) {
        const qint64 n = f.read(buffer.data(), buffer.size());
        if (n < 0) {
            if (ok)
                *ok = false;
            return 0;
        }
        if (n == 0)
            break;
        any = true;
        reg = crc32Update(reg, buffer.constData(), uint64_t(n));
    }
    if (ok)
        *ok = true;
    // calc_crc32 of an empty buffer is 0, not the complemented initial register.
    return any ? ~reg : 0;
}

bool replaceFile(const QString &path, const QByteArray &bytes, bool readOnly, qint32 mtime)
{
    const QFileInfo info(path);
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.kemXXXXXX"));
    if (!temp.open())
        return false;
    if (temp.write(bytes) != bytes.size() || !temp.flush())
        return false;
    const QByteArray tempName = QFile::encodeName(temp.fileName());
    // The archive says only whether a member is read-only: the file gets the permissions a new
    // file of that kind has under the creation mask (the temporary was made private).
    if (::fchmod(temp.handle(), (readOnly ? 0444 : 0666) & ~QTx::fileCreationMask()) != 0)
        return false;
    struct utimbuf times;
    times.actime = mtime;
    times.modtime = mtime;
    if (::utime(tempName.constData(), &times) != 0)
        return false;
    temp.close();
    if (::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    temp.setAutoRemove(false);
    return true;
}

} // namespace PackageFiles
