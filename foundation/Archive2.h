// The member archive inside packages and packaged solutions. All numbers are 32-bit
// little-endian:
//   0                  magic 0x4152C3C8 (bytes C8 C3 52 41)
//   4                  member count N, signed
//   8                  N member records of 1040 bytes each, in member order
//   8 + 1040 * N       the members' bytes, back to back in table order
// A member record:
//   0     1024  name: a relative path with '/' separators, zero-filled to the end of the field
//   1024  4     offset of the member's data from the start of the archive file, signed
//   1028  4     size in bytes, signed
//   1032  4     read-only flag in the first byte (1 = install without owner write permission)
//   1036  4     modification time in seconds since 1970-01-01 00:00 UTC, signed
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>

// One member: the on-disk record plus the file its bytes are read from. For a member read from
// an archive, `sourcePath` is the archive itself and `offset` the offset inside it.
struct ArchiveChunk2
{
    static constexpr int kNameField = 1024;
    static constexpr int kRecordSize = 1040;

    QByteArray name; // without the terminating zero; at most kNameField - 1 bytes
    int32_t offset = 0;
    int32_t size = 0;
    bool readOnly = false;
    int32_t mtime = 0;
    QString sourcePath;
};

class Archive2
{
public:
    static constexpr uint32_t kMagic = 0x4152C3C8;

    Archive2() = default;
    // Frees the member table; the archive file is not closed (owners call close first).
    ~Archive2() = default;
    Archive2(const Archive2 &) = delete;
    Archive2 &operator=(const Archive2 &) = delete;

    // Appends a member whose bytes are `size` bytes at `offset` in `sourcePath`. The name is
    // taken in the locale's 8-bit encoding; false (nothing added) when it does not fit the
    // name field with its terminator. Duplicate names are not checked.
    bool addMember(const QString &sourcePath, const QString &name, int32_t offset, int32_t size,
                   bool readOnly, int32_t mtime);
    bool addMember(const QString &sourcePath, const QByteArray &name, int32_t offset,
                   int32_t size, bool readOnly, int32_t mtime);

    // The first member whose name equals the given bytes, or null.
    const ArchiveChunk2 *findMember(const QByteArray &name) const;
    const ArchiveChunk2 *findMember(const QString &name) const;

    // An archive file still open from an earlier write or open is closed first by both.
    //
    // Writes the archive to the named file through the safe save (a temporary beside it,
    // renamed over it once complete and synced); `file` stays closed. 0 on success, 3 on a
    // failure with the message in errorText ("FATAL: write error on <archive>: <reason>.\n" or
    // "FATAL: read error on <member source>.\n"); an older file of the name is then left as it
    // was and no temporary remains.
    int write(const QString &archiveName);

    // Which member names open() accepts: Inside, names that never climb out of the directory
    // they are installed in; LeadingParents as well names whose ".." components all come
    // first ("../up/up.c"), as packaged solutions name the files above the solution's
    // directory (whoever writes such members out keeps them inside its destination); Any,
    // every name (the caller checks each before using it as a path).
    enum class Names { Inside, LeadingParents, Any };

    // Reads the header and member table from an open stream and keeps it in `file`. A null
    // stream is an empty archive (0). 1: short header, wrong magic or negative count. 2: the
    // table is shorter than the count, or a record is unsafe to use: a size below 0, data
    // outside the file or inside the header and table, a name without a terminating zero, or
    // (unless anyName is set) an absolute name or a ".." component. The members before the
    // failing record stay. A caller that sets anyName (to list a packaged solution, whose
    // members may lie above its directory) must check every name before using it as a path.
    int open(FILE *stream, const QString &archiveName, bool anyName = false);
    // The same with the names that `names` accepts: Inside as without anyName, LeadingParents
    // also names whose ".." components all come first, Any as with anyName.
    int open(FILE *stream, const QString &archiveName, Names names);
    // True when the name may be used as a path below a directory: relative, and no ".."
    // component.
    static bool isSafeName(const QByteArray &name);

    // The number of ".." components a name opens with.
    static int leadingParents(const QByteArray &name);

    // Closes `file` when it is open.
    void close();
    // Closes `file`, deletes the archive file from disk and empties fileName.
    void remove();

    QList<ArchiveChunk2> members;
    uint32_t magic = kMagic;
    int32_t count = 0;
    QString fileName;
    FILE *file = nullptr;
    char errorText[1024] = {};

private:
    void setError(const char *format, const QString &name);
};
