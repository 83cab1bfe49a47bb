#include "ide/targetviews/core/MemoryFileCommands.h"

#include "expr/loadfile/CodeBuffer.h"
#include "expr/loadfile/LoadFile.h"
#include "expr/loadfile/LoadFileReaders.h"
#include "foundation/HException.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <vector>

namespace MemoryFileCommands {

const std::array<Format, 5> &formats()
{
    static const std::array<Format, 5> table{{
        {"Binary File", "bin"},
        {"Motorola S-Record File", "srec"},
        {"Intel Hex File (.hex)", "hex"},
        {"TI Hex File (.txt)", "txt"},
        {"Hex File (.lst)", "lst"},
    }};
    return table;
}

QString saveFileName(const QString &chosen, const char *extension)
{
    const QString ext = QString::fromLatin1(extension);
    if (chosen.isEmpty() || chosen == QLatin1Char('.') + ext)
        return QString();
    const qsizetype slash = chosen.lastIndexOf(QLatin1Char('/'));
    const QString namePart = chosen.mid(slash + 1);
    if (namePart.isEmpty())
        return QString(); // a directory, not a file
    if (!namePart.contains(QLatin1Char('.')))
        return chosen + QLatin1Char('.') + ext;
    return chosen;
}

bool readOnly(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.exists() && !info.isWritable();
}

namespace {

bool report(const Progress &progress, quint64 done, quint64 total)
{
    return !progress || progress(done, total);
}

std::unique_ptr<LoadFileInterface> reader(const QString &fileName, const QString &ext)
{
    if (ext == QLatin1String("bin"))
        return std::make_unique<BinaryLoadFile>(fileName);
    if (ext == QLatin1String("srec"))
        return std::make_unique<SRecordLoadFile>(fileName);
    if (ext == QLatin1String("hex"))
        return std::make_unique<IntelHexLoadFile>(fileName);
    if (ext == QLatin1String("txt"))
        return std::make_unique<TIHexLoadFile>(fileName);
    if (ext == QLatin1String("lst"))
        return std::make_unique<HexLoadFile>(fileName);
    return nullptr;
}

} // namespace

void save(MemoryAccess &memory, const QString &fileName, const char *extension, unsigned start, unsigned size,
          const Progress &progress)
{
    const QString cannot = QStringLiteral("Cannot open %1 for writing").arg(fileName);
    std::unique_ptr<CodeBuffer> out;
    try {
        out = CodeBuffer::make(QString::fromLatin1(extension), fileName);
    } catch (const HException &) {
        throw HException(cannot);
    }
    if (!out)
        throw HException(QStringLiteral("unknown load file type %1").arg(QString::fromLatin1(extension)));
    out->setAddress(start);
    std::vector<unsigned char> piece(std::min(size, pieceSize));
    quint64 done = 0;
    if (!report(progress, 0, size))
        throw HException("Save cancelled");
    while (done < size) {
        const unsigned n = unsigned(std::min<quint64>(pieceSize, size - done));
        memory.read(start + unsigned(done), n, piece.data());
        out->addBytes(piece.data(), n);
        done += n;
        if (!report(progress, done, size))
            throw HException("Save cancelled"); // the writer is abandoned: the file stays as it was
    }
    try {
        out->endRecord(0);
    } catch (const HException &) {
        throw HException(cannot);
    }
}

quint64 load(MemoryAccess &memory, const QString &fileName, const char *extension, unsigned start,
             const Progress &progress)
{
    const QString ext = QString::fromLatin1(extension);
    std::unique_ptr<LoadFileInterface> file = reader(fileName, ext);
    if (!file)
        throw HException(QStringLiteral("unknown load file type %1").arg(ext));
    if (!file->hasLoadAddress())
        file->setLoadAddress(start);
    const LoadFileSections &sections = file->loadFileSections();
    quint64 total = 0;
    for (const LoadFileSectionInterface *s : sections.sections())
        total += s->length();
    quint64 done = 0;
    if (!report(progress, 0, total))
        throw HException("Load cancelled");
    for (const LoadFileSectionInterface *s : sections.sections()) {
        const uint8_t *bytes = s->data(false);
        for (unsigned offset = 0; offset < s->length();) {
            const unsigned n = std::min(pieceSize, s->length() - offset);
            memory.write(s->address() + offset, n, bytes + offset);
            offset += n;
            done += n;
            if (!report(progress, done, total))
                throw HException("Load cancelled");
        }
    }
    return done;
}

QByteArray read(MemoryAccess &memory, unsigned start, unsigned size, const Progress &progress)
{
    if (size > 0x10000000u)
        throw HException("Range too large to export");
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    unsigned char *p = reinterpret_cast<unsigned char *>(bytes.data());
    quint64 done = 0;
    if (!report(progress, 0, size))
        throw HException("Export cancelled");
    while (done < size) {
        const unsigned n = unsigned(std::min<quint64>(pieceSize, size - done));
        memory.read(start + unsigned(done), n, p + done);
        done += n;
        if (!report(progress, done, size))
            throw HException("Export cancelled");
    }
    return bytes;
}

} // namespace MemoryFileCommands
