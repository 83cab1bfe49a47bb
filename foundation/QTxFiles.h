// Host file and directory services: directory chains, copies with times and permissions,
// removal, permission bits, temporary files, comparison and path texts. Every function is
// synchronous and reports failure by its result (false, -1, null or an empty text); none throws.
// Paths reach the operating system in the locale's 8-bit encoding.
#pragma once

#include <sys/types.h>

#include <QDateTime>
#include <QDir>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace QTx {

// Directories.

// Creates the directory and every missing ancestor; true when it exists afterwards.
bool makeDir(const QDir &dir);
bool makeDir(const QString &path);
// The directory above the argument's absolute path; the root for a directory directly below
// the root (and for the root itself), never the process's current directory.
QDir parentDir(const QDir &dir);
// Removes an empty directory.
bool removeDir(const QString &path);
// Changes the process's current directory.
bool changeDir(const QString &path);
// The sum of the sizes of every entry below the directory (hidden ones too), counting each
// subdirectory's own entry size and its contents. Symbolic links count their own size and are
// not followed. The flag has no effect.
qint64 dirSize(const QString &path, bool unused = false);
// Appends the absolute path of every file below the directory whose last extension is exactly
// `extension` (no dot, case-sensitive). Symbolic links to directories are not descended.
void findFiles(const QString &path, const QString &extension, QStringList &files);
// Copies the tree below `source` into the existing directory `destination`, without entries
// whose names begin with '.'. False at the first failure, leaving what was copied.
bool copyDir(const QString &source, const QString &destination);

// Files.

bool removeFile(const QString &path);
// Copies one file with its access and modification times and its permission bits less the
// file-creation mask. A destination that is a directory receives the source's file name.
// The bytes go to a temporary file beside the target that is renamed over it only when the
// whole copy succeeded, so a failure never leaves a partial or freshly dated target.
// With replaceName the destination name gets the new file whatever it is now (see
// SafeSaveFile::setReplaceName). *error (when given) names the file and the reason of a failure.
bool copyFile(const QString &source, const QString &destination, bool makeDirectories, bool replaceName = false,
              QString *error = nullptr);
// While one lives, files this thread writes through SafeSaveFile (and so copyFile) are renamed
// into place without a flush each; when it ends, the file system holding `folder` is flushed
// once. For copying thousands of files (an installation) at the speed of a plain copy.
class DeferredFileSync
{
public:
    explicit DeferredFileSync(const QString &folder);
    ~DeferredFileSync();
    DeferredFileSync(const DeferredFileSync &) = delete;
    DeferredFileSync &operator=(const DeferredFileSync &) = delete;
    static bool active();

private:
    QString m_folder;
};
// The process's file-creation mask (umask), read without changing it where the system allows.
mode_t fileCreationMask();
// Gives the destination the source's times and permission bits less the file-creation mask.
bool copyFileModeAndTime(const QString &source, const QString &destination);
// Sets or clears the owner-write bit, keeping the others.
bool setWriteable(const QString &path, bool writeable);
// Creates or truncates the file (mode 0600), writes the bytes, sets both times to `modified`
// (seconds since 1970 UTC) and, with readOnly, clears the owner-write bit. False when the file
// cannot be created or written.
bool createFile(const QString &path, qint64 size, const char *bytes, bool readOnly, qint32 modified);
// The same file made without touching the one there until it is whole: the bytes go to a unique
// temporary beside path (mode 0600, or 0400 with readOnly; both times `modified`), synced and
// closed, which then replaces whatever has the name (a read-only file, a link). On failure
// the file there is left as it was, no temporary remains and *error (when given) names the
// file and the reason.
bool replaceWithFile(const QString &path, const QByteArray &bytes, bool readOnly, qint32 modified,
                     QString *error = nullptr);
// Not supported on this host: always false.
bool setFileTimes(const QString &path, const QDateTime &created, const QDateTime &modified,
                  const QDateTime &read);
// The modification time broken down as UTC and read back as local time; 0 when unreadable.
quint32 getUTCModificationTime(const QString &path);
// Creates a new empty file named "<directory>/tmpXXXXXX" exclusively (mode 0600) and returns
// its name; the caller overwrites it. An empty directory means the temporary directory.
// Returns an empty text when no file can be created.
QString getTemporaryFilename(const QString &directory);
FILE *fopen(const QString &path, const char *mode);
// open(2) with the encoded path; -1 on failure.
int open(const QString &path, int flags, int mode = 0666);
// True when both files exist, have the same size and the same bytes.
bool filesMatch(const QString &a, const QString &b);

// Writes a whole file so that a failure never leaves a half-written file where a complete one
// stood, for every writer of the system (sources, solutions, sessions, settings, load files,
// copies, indexes). The bytes go to a unique temporary beside the file that replaces it
// (rename) only when every write, the flush of what is buffered, the sync and the close
// succeeded; the replacement keeps the old file's permission bits. On any failure the old file
// is left byte for byte as it was and no temporary remains.
//  - A symbolic link is written through to the file it names (unless setReplaceName).
//  - A file with more than one link keeps its links (unless setReplaceName): the new bytes are
//    first written and synced under a temporary, then copied into the file; when that copy
//    fails the old bytes are put back.
//  - So does another user's file (writable through its group), whose owner a replacement could
//    not keep, and a file in a directory that takes no temporary (its new bytes are then
//    gathered in memory).
//  - A device or a FIFO is written into: a rename would turn it into a plain file.
//  - A present file the process may not write is refused (unless setReplaceName).
// Every failure is remembered with the file and the system's reason: errorString().
class SafeSaveFile
{
public:
    explicit SafeSaveFile(const QString &path);
    // Without a successful commit a temporary is removed and the file left as it was.
    ~SafeSaveFile();
    SafeSaveFile(const SafeSaveFile &) = delete;
    SafeSaveFile &operator=(const SafeSaveFile &) = delete;

    // Before open: a file to get a copy of the present file's bytes (itself replaced whole,
    // never a second name of the file) just before the file is replaced.
    void setBackupPath(const QString &path) { m_backupPath = path; }
    // Before open: the name itself gets the new file, whatever it is now: a symbolic link is
    // replaced by the file (the file it named is left alone), a second link is parted from the
    // others (which keep the old bytes) and a read-only file is replaced (as a copy or a build
    // step replaces its output). Nothing is removed before the new file is complete.
    void setReplaceName(bool replace) { m_replaceName = replace; }
    // Before commit: whether commit waits for the bytes to reach the disk before the file is
    // replaced (the default). A file made from others, which can simply be made again, may
    // leave that to the system, as compilers and linkers leave their outputs; it still
    // replaces the old file only once wholly written.
    void setSyncOnCommit(bool sync) { m_sync = sync; }

    bool open();
    // Small writes are gathered and go out together; commit writes the rest.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Writes out what is gathered (before the descriptor is used directly).
    bool flush() { return m_fd >= 0 ? flushBuffer() : fail(EBADF); }
    // While open: whether what was written can be read back (a regular file opened for
    // reading too; not a device written into).
    bool canReadBack() const;
    // Reads back size bytes written at offset; false when they cannot all be read.
    bool readBack(qint64 offset, char *data, qint64 size);
    // Drops everything written so far: the next write starts the file again.
    bool restart();
    // Ends the writing; false when anything failed (the file is then as it was; a device as
    // far as the writes went).
    bool commit();
    void cancel();

    // The descriptor written to (-1 when not open), e.g. for a copy's times and mode; a file
    // written into is the target itself.
    int handle() const { return m_fd; }
    bool writesInPlace() const { return m_inPlace || (m_copyInto && m_writing.isEmpty()); }
    // The file that is written: the path given, or the file its symbolic link names.
    const QString &targetPath() const { return m_target; }
    // After a failure: "Could not save "FILE": REASON". Empty while nothing failed.
    const QString &errorString() const { return m_error; }
    // The system's error number of the first failure, 0 while nothing failed.
    int error() const { return m_errno; }

private:
    bool fail(int err, const QString &path = QString());
    bool flushBuffer();
    bool copyInto(const QByteArray &temporary);

    QString m_path;
    QString m_target;
    QString m_backupPath;
    QString m_writing; // the temporary being written, empty in place
    QString m_error;
    QByteArray m_buffer;
    int m_fd = -1;
    int m_errno = 0;
    bool m_inPlace = false;   // a device or FIFO, written into
    bool m_copyInto = false;  // a file with other links or another owner: copied into once complete
    bool m_failed = false;
    bool m_sync = true;
    bool m_replaceName = false;
};

// Saves the bytes as the whole file through SafeSaveFile; false with *error (when given) set to
// the file and the reason.
bool saveFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Keeps a copy of a file that could not be read whole, under a name beside it that no save
// ever writes ("NAME.damaged-YYYYMMDD-HHMMSS", numbered when taken). Returns the copy's path,
// empty when no copy could be made.
QString keepDamagedCopy(const QString &path);
// Moves a file too large to read or copy to the same kind of name, in one step that never
// replaces a file of that name. Returns the new path, empty when the file could not be moved
// (it is then where it was).
QString moveDamagedAside(const QString &path);

// Memory for a whole file's bytes, on a page boundary. A large block has all its pages made in
// one call before the bytes are read into it, instead of one fault per page as reading fills it.
class ReadBuffer
{
public:
    // Throws std::bad_alloc when there is no memory for it.
    explicit ReadBuffer(size_t size);
    ~ReadBuffer();
    ReadBuffer(const ReadBuffer &) = delete;
    ReadBuffer &operator=(const ReadBuffer &) = delete;

    uint8_t *data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    uint8_t *m_data = nullptr;
    size_t m_size = 0;
};

// Path texts.

// Backslashes become '/', then one trailing '/' is removed.
void formatPath(QString &path);
// The absolute, cleaned path when `absolute` is set, else the text, then formatPath.
QString simplifyPath(const QString &path, bool absolute);
// Names are case-sensitive on this host: the text unchanged.
QString correctPathCapitalisation(const QString &path);

} // namespace QTx
