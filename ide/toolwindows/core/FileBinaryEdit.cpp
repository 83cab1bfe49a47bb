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

// The bytes go to a temporary file in the file's directory; once they are all on disk the
// backups move up one place, the file becomes backup 1 and the copy takes its name. A failure
// before the last step leaves the file as it was.
bool FileBinaryEdit::writeTo(const QString &os)
{
    m_error.clear();
    const QFileInfo info(os);
    // The older backups move up one; the newest is a copy of the file as it stands, taken
    // just before the file is replaced.
    const bool backup = g_backupDepth > 0 && info.exists();
    if (backup) {
        QFile::remove(backupName(os, g_backupDepth));
        for (int k = g_backupDepth - 1; k >= 1; --k)
            if (QFileInfo::exists(backupName(os, k)))
                QFile::rename(backupName(os, k), backupName(os, k + 1));
    }
    // Every write, the sync and the close are checked; on any failure the file stays as it was.
    QTx::SafeSaveFile file(os);
    if (backup)
        file.setBackupPath(backupName(os, 1));
    if (!file.open() || !file.write(m_bytes) || !file.commit()) {
        m_error = QStringLiteral("Can't write %1: %2").arg(os, QString::fromLocal8Bit(std::strerror(file.error())));
        qWarning("%s", qPrintable(m_error));
        return false;
    }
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
