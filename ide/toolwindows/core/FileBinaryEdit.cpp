#include "ide/toolwindows/core/FileBinaryEdit.h"

#include "foundation/CheckedFile.h"
#include "foundation/QTxFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

int g_backupDepth = 0;

} // namespace

FileBinaryEdit::FileBinaryEdit() = default;

FileBinaryEdit::FileBinaryEdit(const Path &path)
    : m_path(path)
{
    const QString os = path.osPathQString();
    if (os.isEmpty())
        return;
    const QFileInfo info(os);
    m_readOnly = !(info.exists() && info.isWritable());
    m_fixedLength = m_readOnly;
    if (!info.exists())
        return;
    QFile file(os);
    if (file.open(QIODevice::ReadOnly)) {
        m_bytes = file.readAll();
        m_loaded = file.error() == QFileDevice::NoError;
    }
}

void FileBinaryEdit::readByte(unsigned position, unsigned char &byte, bool &ok)
{
    ok = position < length();
    byte = ok ? uchar(m_bytes.at(qsizetype(position))) : 0;
}

bool FileBinaryEdit::writeByte(unsigned position, unsigned char byte)
{
    if (m_readOnly || position >= length())
        return false;
    m_bytes[qsizetype(position)] = char(byte);
    m_modified = true;
    return true;
}

bool FileBinaryEdit::insertByte(unsigned position, unsigned char byte)
{
    if (m_fixedLength)
        return false;
    if (position < length()) {
        m_bytes.insert(qsizetype(position), char(byte));
    } else {
        if (!reSize(position + 1))
            return false;
        m_bytes[qsizetype(position)] = char(byte);
    }
    m_modified = true;
    return true;
}

bool FileBinaryEdit::deleteByte(unsigned position)
{
    if (m_fixedLength) {
        // A fixed-length store clears the byte instead.
        if (position >= length())
            return false;
        m_bytes[qsizetype(position)] = 0;
        m_modified = true;
        return true;
    }
    if (m_bytes.isEmpty() || position >= length())
        return false;
    m_bytes.remove(qsizetype(position), 1);
    m_modified = true;
    return true;
}

void FileBinaryEdit::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (readOnly)
        m_fixedLength = true;
}

bool FileBinaryEdit::reSize(unsigned newLength)
{
    if (m_fixedLength)
        return false;
    const qsizetype old = m_bytes.size();
    m_bytes.resize(qsizetype(newLength));
    if (qsizetype(newLength) > old)
        std::fill(m_bytes.begin() + old, m_bytes.end(), '\0');
    m_modified = true;
    return m_bytes.size() == qsizetype(newLength);
}

int FileBinaryEdit::findByte(unsigned char value, unsigned start)
{
    if (start >= length())
        return -1;
    return int(m_bytes.indexOf(char(value), qsizetype(start)));
}

unsigned FileBinaryEdit::findByte(unsigned char value)
{
    return unsigned(m_bytes.count(char(value)));
}

void FileBinaryEdit::setData(QByteArray *data)
{
    if (data && data->constData() != m_bytes.constData())
        m_bytes = *data;
}

void FileBinaryEdit::setBackupFileDepth(int depth)
{
    g_backupDepth = std::max(depth, 0);
}

int FileBinaryEdit::backupFileDepth()
{
    return g_backupDepth;
}

QString FileBinaryEdit::backupName(const QString &file, int k)
{
    return k == 1 ? file + QStringLiteral(".bak") : file + QStringLiteral(".bak.%1").arg(k);
}

// The bytes go to a temporary file in the file's directory, and the copy of the file as it
// stands to a new file beside it; only once both are whole does the copy's name take the place
// of backup 1, after the older backups have moved up one (the oldest going), and the new bytes
// take the file's name. A failure on the way leaves the file and every backup as they were.
bool FileBinaryEdit::writeTo(const QString &os)
{
    m_error.clear();
    const QFileInfo info(os);
    const bool backup = g_backupDepth > 0 && info.exists();
    QTx::SafeSaveFile file(os);
    QString fresh;
    if (backup) {
        // (A name no backup has: the copy is made under it and renamed into place.)
        const QString copy = QTx::getTemporaryFilename(info.absolutePath());
        if (copy.isEmpty() || !QTx::copyFile(os, copy, false, true, &m_error)) {
            if (!copy.isEmpty())
                QFile::remove(copy);
            if (m_error.isEmpty())
                m_error = QStringLiteral("Can't write %1: no backup of it can be made in %2").arg(os, info.absolutePath());
            else
                m_error = QStringLiteral("Can't write %1: its backup cannot be made: %2").arg(os, m_error);
            qWarning("%s", qPrintable(m_error));
            return false;
        }
        fresh = copy;
    }
    // Every write, the sync and the close are checked; on any failure the file stays as it was.
    if (!file.open() || !file.write(m_bytes) || !file.flush()) {
        m_error = QStringLiteral("Can't write %1: %2").arg(os, QString::fromLocal8Bit(std::strerror(file.error())));
        file.cancel();
        if (!fresh.isEmpty())
            QFile::remove(fresh);
        qWarning("%s", qPrintable(m_error));
        return false;
    }
    // The backups move up one, each move undone when a later one fails; the oldest is kept
    // aside until the file is replaced.
    QString oldest;
    QList<int> moved;
    bool freshPlaced = false;
    bool ok = true;
    int err = 0;
    if (backup) {
        const QString last = backupName(os, g_backupDepth);
        if (QFileInfo::exists(last)) {
            oldest = QTx::getTemporaryFilename(info.absolutePath());
            ok = !oldest.isEmpty() && ::rename(QFile::encodeName(last).constData(), QFile::encodeName(oldest).constData()) == 0;
            err = errno;
            if (!ok && !oldest.isEmpty()) {
                QFile::remove(oldest);
                oldest.clear();
            }
        }
        for (int k = g_backupDepth - 1; ok && k >= 1; --k) {
            if (!QFileInfo::exists(backupName(os, k)))
                continue;
            ok = ::rename(QFile::encodeName(backupName(os, k)).constData(), QFile::encodeName(backupName(os, k + 1)).constData()) == 0;
            err = errno;
            if (ok)
                moved << k;
        }
        if (ok) {
            ok = ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(backupName(os, 1)).constData()) == 0;
            err = errno;
            freshPlaced = ok;
        }
    }
    if (ok && !file.commit()) {
        ok = false;
        err = file.error();
    }
    if (!ok) {
        // Back as they were: the copy goes, each backup returns to its place.
        file.cancel();
        QFile::remove(freshPlaced ? backupName(os, 1) : fresh);
        for (qsizetype i = moved.size() - 1; i >= 0; --i)
            ::rename(QFile::encodeName(backupName(os, moved.at(i) + 1)).constData(), QFile::encodeName(backupName(os, moved.at(i))).constData());
        if (!oldest.isEmpty())
            ::rename(QFile::encodeName(oldest).constData(), QFile::encodeName(backupName(os, g_backupDepth)).constData());
        m_error = QStringLiteral("Can't write %1: %2").arg(os, QString::fromLocal8Bit(std::strerror(err ? err : EIO)));
        qWarning("%s", qPrintable(m_error));
        return false;
    }
    if (!oldest.isEmpty())
        QFile::remove(oldest);
    m_modified = false;
    return true;
}

bool FileBinaryEdit::save()
{
    if (m_readOnly)
        return false;
    const QString os = m_path.osPathQString();
    const QFileInfo info(os);
    if (os.isEmpty() || !info.exists() || !info.isWritable())
        return false;
    return writeTo(os);
}

bool FileBinaryEdit::saveAs(const Path &path)
{
    const QString os = path.osPathQString();
    if (os.isEmpty() || !QTx::QCheckedFile::openCheck(os, QIODevice::WriteOnly))
        return false;
    if (!writeTo(os))
        return false;
    m_path = path;
    m_readOnly = false;
    return true;
}
