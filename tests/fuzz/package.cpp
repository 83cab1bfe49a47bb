// Solution packages as the archive reader takes them: any bytes open or fail, and every member
// of a package that opens names a place inside the directory it is unpacked to.
#include "foundation/Archive2.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    const QString path = fuzz::writeScratch("package.arc", data, size);
    FILE *stream = std::fopen(QFile::encodeName(path).constData(), "rb");
    fuzz::check(stream != nullptr, "cannot open the scratch file");
    Archive2 archive;
    archive.open(stream, path);
    // Whatever the result, the members kept are those an unpacker would write.
    const QString destination = QDir::cleanPath(fuzz::scratchPath("destination"));
    for (const ArchiveChunk2 &member : std::as_const(archive.members)) {
        const QString name = QString::fromLocal8Bit(member.name);
        const QString target = QDir::cleanPath(destination + QLatin1Char('/') + name);
        // A name such as "" or "." is the destination itself, which no member can replace.
        fuzz::check(target == destination || target.startsWith(destination + QLatin1Char('/')),
                    "a member lies outside the destination", "'" + member.name + "'");
    }
    archive.close();
    return 0;
}
