// Compressed files: any bytes expand or fail cleanly, and any bytes that compress expand back
// to themselves.
#include "foundation/Compress.h"
#include "foundation/Path.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    const QString input = fuzz::writeScratch("input", data, size);
    // The result is ignored because arbitrary bytes may well be refused; this call only has to
    // return.
    QTx::decompressFile(Path(input), Path(fuzz::scratchPath("expanded")));

    const QString packed = fuzz::scratchPath("packed");
    const QString unpacked = fuzz::scratchPath("unpacked");
    // Both names are reused for every input, so old results are removed first; otherwise a file
    // left by an earlier input could stand in for one not written now.
    QFile::remove(packed);
    QFile::remove(unpacked);
    // A refusal to compress ends the input without a failure; the checks below bind only once
    // compression reports success.
    if (!QTx::compressFile(Path(input), Path(packed)))
        return 0;
    fuzz::check(QTx::isCompressedFile(Path(packed)), "a compressed file is not recognised");
    fuzz::check(QTx::decompressFile(Path(packed), Path(unpacked)), "a compressed file does not expand");
    fuzz::check(contents(unpacked) == QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)),
                "a compressed file expands to other bytes");
    return 0;
}
