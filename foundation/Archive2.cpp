/*
 * Turns a list of files into a single archive and reads such an archive's table back. Both
 * directions share the `members` list: addMember fills it for write, and open refills it from the
 * stream with the archive itself as each member's source. A member holds a path and an offset
 * instead of bytes, so its source must still exist when write runs. The return codes tell failures
 * apart, and write alone fills errorText. `file` holds the stream handed to open until close,
 * remove, write or another open ends it.
 */
#include "foundation/Archive2.h"

#include "foundation/QTxFiles.h"

#include <QFile>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace {

constexpr int kHeaderSize = 8;
constexpr int kCopyBlock = 1024;

// Negative values survive the round trip through the unsigned type: -1 is stored as FF FF FF FF,
// and the casts to int32_t in open make it -1 again. `p` needs no alignment but must have four
// bytes of room.
void putLe32(unsigned char *p, uint32_t v)
{
    qToLittleEndian<quint32>(v, p);
}

uint32_t getLe32(const unsigned char *p)
{
    return qFromLittleEndian<quint32>(p);
}

// A member name may be used as a path below the installation directory only when it is
// relative and never climbs out; with leading parents allowed, ".." may open the name.
bool safeName(const QByteArray &name, Archive2::Names names)
{
    // Splitting "/a" gives an empty first component, which the loop below would accept, so
    // absolute names are refused here.
    if (name.startsWith('/'))
        return false;
    // Stays true only while every component so far was "..". With LeadingParents "../../a" passes,
    // but "../a/../b" fails at its second "..", because "a" has cleared the flag. With Inside it
    // starts false, so the first ".." fails. Whole components are compared, so "..a" is an
    // ordinary name.
    bool leading = names == Archive2::Names::LeadingParents;
    const QList<QByteArray> components = name.split('/');
    for (qsizetype i = 0; i < components.size(); ++i) {
        if (components[i] != "..") {
            leading = false;
            continue;
        }
        // A name that is nothing but parents names no file.
        if (!leading || i + 1 == components.size())
            return false;
    }
    return true;
}

} // namespace

bool Archive2::isSafeName(const QByteArray &name)
{
    return safeName(name, Names::Inside);
}

void Archive2::setError(const char *format, const QString &name)
{
    // `format` must hold exactly one %s. A long name is cut to fit errorText, which still ends in
    // a zero.
    std::snprintf(errorText, sizeof errorText, format, QFile::encodeName(name).constData());
}

bool Archive2::addMember(const QString &sourcePath, const QString &name, int32_t offset,
                         int32_t size, bool readOnly, int32_t mtime)
{
    // Encoding comes first, so the length limit counts encoded bytes and not characters.
    return addMember(sourcePath, QFile::encodeName(name), offset, size, readOnly, mtime);
}

bool Archive2::addMember(const QString &sourcePath, const QByteArray &name, int32_t offset,
                         int32_t size, bool readOnly, int32_t mtime)
{
    // A name with a zero byte would be cut when read back; one of 1,024 bytes or more leaves
    // no room for the terminator. Neither is stored rather than stored as another name.
    if (name.size() >= ArchiveChunk2::kNameField || name.contains('\0'))
        return false;
    ArchiveChunk2 member;
    member.name = name;
    member.offset = offset;
    member.size = size;
    member.readOnly = readOnly;
    member.mtime = mtime;
    member.sourcePath = sourcePath;
    members.append(member);
    // write puts `count` in the header but loops over `members`, so the two must agree. Code that
    // changes the list directly has to update `count` as well.
    count = int32_t(members.size());
    return true;
}

// The pointer leads into `members`: adding a member or opening another archive can leave it
// dangling.
const ArchiveChunk2 *Archive2::findMember(const QByteArray &name) const
{
    for (const ArchiveChunk2 &member : members) {
        if (member.name == name)
            return &member;
    }
    return nullptr;
}

const ArchiveChunk2 *Archive2::findMember(const QString &name) const
{
    return findMember(QFile::encodeName(name));
}

// Goes over the members twice in the same order, first for the table and then for the data, so the
// bytes land where the records say. A member's own `offset` is only the place to read from in its
// source; the offset stored in the file is computed here.
int Archive2::write(const QString &archiveName)
{
    static const char readError[] = "FATAL: read error on %s.\n";

    close();
    fileName = archiveName;
    // The archive replaces an older file of its name only once every byte is on the disk: a
    // failure leaves that file as it was and no part of the new one.
    QTx::SafeSaveFile out(archiveName);
    const auto writeFailed = [&] {
        out.cancel();
        const QString reason = out.errorString();
        // The archive's name is already in the message, so only the part of the reason after its
        // first quote, colon and space is added.
        std::snprintf(errorText, sizeof errorText, "FATAL: write error on %s%s%s.\n",
                      QFile::encodeName(fileName).constData(), reason.isEmpty() ? "" : ": ",
                      reason.isEmpty() ? "" : qPrintable(reason.section(QStringLiteral("\": "), 1)));
        return 3;
    };
    if (!out.open())
        return writeFailed();

    unsigned char header[kHeaderSize];
    putLe32(header, magic);
    putLe32(header + 4, uint32_t(count));
    if (!out.write(reinterpret_cast<const char *>(header), sizeof header))
        return writeFailed();

    // Offsets are signed 32-bit numbers in the file: an archive whose data would reach beyond
    // them cannot be written correctly.
    int64_t dataOffset = kHeaderSize + int64_t(ArchiveChunk2::kRecordSize) * members.size();
    for (const ArchiveChunk2 &member : members) {
        if (member.size < 0 || dataOffset + member.size > std::numeric_limits<int32_t>::max()) {
            out.cancel();
            setError("FATAL: write error on %s.\n", fileName);
            return 3;
        }
        // The zeros end and pad the name and fill the three bytes after the read-only flag, so no
        // stack contents reach the file. addMember's length limit keeps the copy within the name
        // field.
        unsigned char record[ArchiveChunk2::kRecordSize] = {};
        std::memcpy(record, member.name.constData(), size_t(member.name.size()));
        putLe32(record + 1024, uint32_t(dataOffset));
        putLe32(record + 1028, uint32_t(member.size));
        record[1032] = member.readOnly ? 1 : 0;
        putLe32(record + 1036, uint32_t(member.mtime));
        if (!out.write(reinterpret_cast<const char *>(record), sizeof record))
            return writeFailed();
        dataOffset += member.size;
    }

    for (const ArchiveChunk2 &member : members) {
        FILE *source = std::fopen(QFile::encodeName(member.sourcePath).constData(), "rb");
        if (!source) {
            out.cancel();
            setError(readError, member.sourcePath);
            return 3;
        }
        // Seeking past the end of a file usually succeeds, so a source that is too short shows up
        // at the read below.
        if (std::fseek(source, member.offset, SEEK_SET) != 0) {
            std::fclose(source);
            out.cancel();
            setError(readError, member.sourcePath);
            return 3;
        }
        char block[kCopyBlock];
        // A member of 2500 bytes is copied in blocks of 1024, 1024 and 452; an empty one skips the
        // loop, though its source must still open.
        for (int32_t left = member.size; left > 0;) {
            const size_t n = size_t(qMin<int32_t>(left, kCopyBlock));
            // The table already promises `size` bytes, so a short read has to fail the whole
            // archive: later members would otherwise start at the wrong offsets.
            if (std::fread(block, 1, n, source) != n) {
                std::fclose(source);
                out.cancel();
                setError(readError, member.sourcePath);
                return 3;
            }
            if (!out.write(block, qint64(n))) {
                std::fclose(source);
                return writeFailed();
            }
            left -= int32_t(n);
        }
        std::fclose(source);
    }
    if (!out.commit())
        return writeFailed();
    return 0;
}

int Archive2::leadingParents(const QByteArray &name)
{
    // Only the opening run counts: "../../a/../b" gives 2.
    int count = 0;
    for (const QByteArray &component : name.split('/')) {
        if (component != "..")
            break;
        ++count;
    }
    return count;
}

int Archive2::open(FILE *stream, const QString &archiveName, bool anyName)
{
    return open(stream, archiveName, anyName ? Names::Any : Names::Inside);
}

int Archive2::open(FILE *stream, const QString &archiveName, Names names)
{
    // The same stream may be passed again to reread its table, so it must not be closed here. Once
    // stored in `file`, the stream belongs to this object even when 1 or 2 is returned.
    if (file && file != stream)
        close();
    fileName = archiveName;
    members.clear();
    count = 0;
    file = stream;
    if (!stream)
        return 0;

    if (std::fseek(stream, 0, SEEK_END) != 0)
        return 1;
    const int64_t fileSize = std::ftell(stream);
    if (fileSize < 0 || std::fseek(stream, 0, SEEK_SET) != 0)
        return 1;

    unsigned char header[kHeaderSize];
    if (std::fread(header, 1, sizeof header, stream) != sizeof header)
        return 1;
    magic = getLe32(header);
    const int32_t declared = int32_t(getLe32(header + 4));
    if (magic != kMagic || declared < 0)
        return 1;

    // Member data lies after the header and the whole table, inside the file.
    const int64_t dataStart = kHeaderSize + int64_t(ArchiveChunk2::kRecordSize) * declared;
    for (int32_t i = 0; i < declared; ++i) {
        unsigned char record[ArchiveChunk2::kRecordSize];
        if (std::fread(record, 1, sizeof record, stream) != sizeof record)
            return 2;
        const void *zero = std::memchr(record, 0, ArchiveChunk2::kNameField);
        if (!zero)
            return 2;
        const QByteArray name(reinterpret_cast<const char *>(record),
                              static_cast<const unsigned char *>(zero) - record);
        const int32_t offset = int32_t(getLe32(record + 1024));
        const int32_t size = int32_t(getLe32(record + 1028));
        // The end is added up in 64 bits because two large 32-bit values would overflow. Comparing
        // with dataStart also refuses negative offsets.
        if (size < 0 || offset < dataStart || int64_t(offset) + size > fileSize
            || (names != Names::Any && !safeName(name, names)))
            return 2;
        // Cannot be refused: the zero found above bounds the name's length and the name holds no
        // other. `count` grows with each accepted record, so after a 2 it tells how many were
        // kept, not how many were declared.
        addMember(archiveName, name, offset, size, record[1032] != 0, int32_t(getLe32(record + 1036)));
    }
    return 0;
}

void Archive2::close()
{
    if (file) {
        // Clearing the pointer lets close be called repeatedly without closing the stream twice.
        std::fclose(file);
        file = nullptr;
    }
}

void Archive2::remove()
{
    // Windows does not delete a file that is still open this way, so closing comes first. The
    // member list is left as it was.
    close();
    if (!fileName.isEmpty())
        QFile::remove(fileName);
    fileName.clear();
}
