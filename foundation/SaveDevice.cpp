/*
 * Bytes written to the device go straight on to the SafeSaveFile member, and they replace the
 * target only through commit(). cancelWriting(), close() and the destructor drop them, so a writer
 * must call commit() before any close().
 */
#include "foundation/SaveDevice.h"

#include <cerrno>
#include <cstring>

namespace QTx {

SaveDevice::SaveDevice(const QString &path) : m_path(path), m_file(path) {}

SaveDevice::~SaveDevice()
{
    m_file.cancel();
}

bool SaveDevice::open(OpenMode mode)
{
    // ReadWrite carries the ReadOnly bit and fails the first test; Append alone lacks WriteOnly
    // and fails the second.
    if ((mode & ReadOnly) || !(mode & WriteOnly)) {
        setErrorString(QStringLiteral("Could not save \"%1\": it can only be written").arg(m_path));
        return false;
    }
    if (!m_file.open()) {
        setErrorString(m_file.errorString());
        return false;
    }
    // Text mode's line ends stay line feeds: the writers give the bytes they want.
    return QIODevice::open(WriteOnly | Unbuffered);
}

qint64 SaveDevice::writeData(const char *data, qint64 size)
{
    if (!m_file.write(data, size)) {
        setErrorString(m_file.errorString());
        return -1;
    }
    return size;
}

bool SaveDevice::commit()
{
    if (!isOpen())
        return false;
    const bool ok = m_file.commit();
    if (!ok)
        setErrorString(m_file.errorString());
    // The base class's close(), because the override would cancel the file.
    QIODevice::close();
    return ok;
}

void SaveDevice::cancelWriting()
{
    m_file.cancel();
    if (isOpen())
        QIODevice::close();
}

QString SaveDevice::reason() const
{
    // EIO stands in when no error number is set, since strerror(0) would describe success.
    return QString::fromLocal8Bit(std::strerror(m_file.error() ? m_file.error() : EIO));
}

void SaveDevice::close()
{
    // Closing without commit keeps the old file.
    cancelWriting();
}

} // namespace QTx
