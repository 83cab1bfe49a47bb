#include "foundation/Compress.h"

#include "foundation/Cipher.h"
#include "foundation/Path.h"
#include "foundation/QTxFiles.h"

#include <QByteArray>
#include <QFile>

#include <zlib.h>

#include <cstring>

namespace {

constexpr char kMagic[8] = {'\x7A', '\xF4', '\x31', '\xB2', '\x01', '\x00', '\x00', '\x00'};

bool writeWhole(const Path &destination, const QByteArray &head, const QByteArray &body, QString *error = nullptr)
{
    QTx::SafeSaveFile out(destination.osPathQString());
    if (out.open() && out.write(head) && out.write(body) && out.commit())
        return true;
    out.cancel();
    if (error)
        *error = out.errorString();
    return false;
}

// Inflates one zlib stream into exactly the declared number of bytes at most. Empty on damaged
// or truncated data and on data that expands beyond the declared length.
QByteArray inflateBounded(const char *data, qsizetype size, quint32 declared)
{
    QByteArray out(qsizetype(declared), Qt::Uninitialized);
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK)
        return QByteArray();
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = declared;
    const char *p = data;
    qsizetype left = size;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (zs.avail_in == 0 && left > 0) {
            const uInt step = uInt(qMin<qsizetype>(left, 1 << 30));
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(p));
            zs.avail_in = step;
            p += step;
            left -= step;
        }
        rc = inflate(&zs, Z_NO_FLUSH);
        // Output space used up before the stream's end: there is more data than declared.
        if (rc == Z_OK && zs.avail_out == 0)
            rc = Z_BUF_ERROR;
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && left == 0)
            break; // truncated input
    }
    const uLong produced = zs.total_out;
    inflateEnd(&zs);
    if (rc != Z_STREAM_END || produced == 0)
        return QByteArray();
    out.truncate(qsizetype(produced));
    return out;
}

} // namespace

bool QTx::compressFile(const Path &source, const Path &destination, QString *error)
{
    if (error)
        error->clear();
    QFile in(source.osPathQString());
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = in.size();
    if (size <= 0 || size > qint64(kMaxUncompressedLength))
        return false;
    const QByteArray data = in.read(size);
    in.close();
    if (data.size() != size)
        return false;
    const QByteArray packed = qCompress(data);
    if (packed.isEmpty())
        return false;
    return writeWhole(destination, QByteArray(kMagic, sizeof kMagic), packed, error);
}

bool QTx::decompressFile(const Path &source, const Path &destination)
{
    QFile in(source.osPathQString());
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = in.size();
    if (size < 9)
        return false;
    const QByteArray head = in.read(sizeof kMagic);
    if (head != QByteArray::fromRawData(kMagic, sizeof kMagic))
        return false;
    const QByteArray rest = in.read(size - qint64(sizeof kMagic));
    in.close();
    if (rest.size() != size - qint64(sizeof kMagic) || rest.size() < 4)
        return false;

    const quint32 declared = fetch_be_4byte(reinterpret_cast<const unsigned char *>(rest.constData()));
    if (declared == 0 || declared > kMaxUncompressedLength)
        return false;
    const QByteArray data = inflateBounded(rest.constData() + 4, rest.size() - 4, declared);
    if (data.isEmpty())
        return false;
    return writeWhole(destination, QByteArray(), data);
}

bool QTx::isCompressedFile(const Path &path)
{
    QFile in(path.osPathQString());
    if (!in.open(QIODevice::ReadOnly))
        return false;
    return in.read(sizeof kMagic) == QByteArray::fromRawData(kMagic, sizeof kMagic);
}
