// The package member archive: any bytes open as an archive or fail with a code; an archive
// that opens writes out again, and the copy opens to the same members with the same bytes.
#include "foundation/Archive2.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>

#include <cstdio>

namespace {

// Reads the bytes straight from the file at the member's offset, so the comparison does not depend
// on Archive2 to fetch them.
QByteArray memberBytes(const QString &path, const ArchiveChunk2 &member)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(member.offset))
        return QByteArray();
    return file.read(member.size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    const QString path = fuzz::writeScratch("input.arc", data, size);
    FILE *stream = std::fopen(QFile::encodeName(path).constData(), "rb");
    fuzz::check(stream != nullptr, "cannot open the scratch file");
    Archive2 archive;
    const int result = archive.open(stream, path);
    fuzz::check(result >= 0 && result <= 2, "open gives an unknown result");
    // Results 1 and 2 are proper refusals of the input; the archive is closed on this path too.
    if (result != 0) {
        archive.close();
        return 0;
    }

    const QString copyPath = fuzz::scratchPath("copy.arc");
    // The copy takes over the member records and count while the source archive is still open, and
    // the source is closed only after the write.
    Archive2 copy;
    copy.members = archive.members;
    copy.count = archive.count;
    fuzz::check(copy.write(copyPath) == 0, "an archive that opens does not write again", copy.errorText);
    copy.close();
    archive.close();

    Archive2 again;
    FILE *copyStream = std::fopen(QFile::encodeName(copyPath).constData(), "rb");
    fuzz::check(copyStream != nullptr, "cannot open the copy");
    fuzz::check(again.open(copyStream, copyPath) == 0, "the written archive does not open");
    // Must precede the loop, which indexes both lists by the size of the second.
    fuzz::check(again.members.size() == copy.members.size(), "the written archive has other members");
    for (qsizetype i = 0; i < again.members.size(); ++i) {
        const ArchiveChunk2 &a = copy.members[i];
        const ArchiveChunk2 &b = again.members[i];
        // Offsets are left out of the comparison, since a member may lie elsewhere in the copy.
        fuzz::check(a.name == b.name && a.size == b.size && a.readOnly == b.readOnly && a.mtime == b.mtime,
                    "a written member reads back with another record", a.name);
        // Each record goes with its own file: this relies on write() leaving the offsets in
        // copy.members as they were for the input.
        fuzz::check(memberBytes(path, a) == memberBytes(copyPath, b), "a written member reads back with other bytes",
                    a.name);
    }
    again.close();
    return 0;
}
