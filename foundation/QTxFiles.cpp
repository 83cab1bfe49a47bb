#include "foundation/QTxFiles.h"

#include "foundation/ConsultedFiles.h"
#include "foundation/Path.h"
#include "foundation/QTxHost.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Open DeferredFileSync scopes of this thread.
thread_local int t_deferredSyncs = 0;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

QByteArray osEncoded(const QString &path)
{
    return QFile::encodeName(Path::toOsPath(path));
}

// The process's file-creation mask, read without changing it where the system allows.
mode_t creationMask()
{
    if (FILE *f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned mask = 0;
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                std::fclose(f);
                return mode_t(mask);
            }
        }
        std::fclose(f);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Writes all of the bytes, resuming after interrupted or partial writes.
bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

ssize_t readSome(int fd, char *data, size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd, data, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// Reads until the buffer is full or the file ends; -1 on a read error.
ssize_t readFull(int fd, char *data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = readSome(fd, data + done, size - done);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += size_t(n);
    }
    return ssize_t(done);
}

qint64 dirSizeOf(const QByteArray &dir)
{
    DIR *d = ::opendir(dir.constData());
    if (!d)
        return 0;
    qint64 total = 0;
    while (dirent *e = ::readdir(d)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
            continue;
        const QByteArray entry = dir + '/' + e->d_name;
        struct stat st;
        if (::lstat(entry.constData(), &st) != 0)
            continue;
        total += st.st_size;
        if (S_ISDIR(st.st_mode))
            total += dirSizeOf(entry);
    }
    ::closedir(d);
    return total;
}

} // namespace

namespace QTx {

bool makeDir(const QDir &dir)
{
    if (dir.exists())
        return true;
    if (dir.isRoot())
        return false;
    const QString absolute = dir.absolutePath();
    const QString parent = absolute.left(absolute.lastIndexOf(QLatin1Char('/')));
    if (!parent.isEmpty() && parent != absolute && !QFileInfo(parent).exists())
        makeDir(QDir(parent));
    // Another process may have made it meanwhile: what counts is that it exists now.
    return ::mkdir(encoded(absolute).constData(), 0777) == 0 || QFileInfo(absolute).isDir();
}

bool makeDir(const QString &path)
{
    return makeDir(QDir(path));
}

QDir parentDir(const QDir &dir)
{
    const QString absolute = dir.absolutePath();
    const QString parent = absolute.left(absolute.lastIndexOf(QLatin1Char('/')));
    // A directory directly below the root (and the root itself) has the root as parent.
    return QDir(parent.isEmpty() ? QStringLiteral("/") : parent);
}

bool removeDir(const QString &path)
{
    return ::rmdir(osEncoded(path).constData()) == 0;
}

bool changeDir(const QString &path)
{
    return ::chdir(encoded(path).constData()) == 0;
}

qint64 dirSize(const QString &path, bool)
{
    return dirSizeOf(encoded(path));
}

void findFiles(const QString &path, const QString &extension, QStringList &files)
{
    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &fi : entries) {
        const QString full = path + QLatin1Char('/') + fi.fileName();
        if (fi.isDir()) {
            if (!fi.isSymLink())
                findFiles(full, extension, files);
        } else if (fi.isFile()) {
            const QString name = fi.fileName();
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            if (dot >= 0 && QStringView(name).mid(dot + 1) == extension)
                files.append(QFileInfo(full).absoluteFilePath());
        }
    }
}

bool copyDir(const QString &source, const QString &destination)
{
    const QFileInfo src(source);
    const QFileInfo dst(destination);
    if (!src.isDir() || !dst.isDir())
        return false;
    // The default listing: files and directories by name ignoring case, no hidden entries.
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &fi : entries) {
        if (fi.isDir()) {
            const QString target = destination + QLatin1Char('/') + fi.fileName();
            const QFileInfo t(target);
            if (t.exists() && !t.isDir())
                return false;
            if (!t.exists()) {
                ::mkdir(encoded(target).constData(), 0777);
                if (!QFileInfo(target).isDir())
                    return false;
            }
            if (!copyDir(fi.absoluteFilePath(), QFileInfo(target).absoluteFilePath()))
                return false;
        } else if (fi.isFile()) {
            if (!copyFile(fi.absoluteFilePath(), destination, false))
                return false;
        }
    }
    return true;
}

bool removeFile(const QString &path)
{
    return ::unlink(osEncoded(path).constData()) == 0;
}

bool copyFile(const QString &source, const QString &destination, bool makeDirectories, bool replaceName,
              QString *error)
{
    auto failed = [&](const QString &path) {
        if (error)
            *error = QStringLiteral("Could not copy to \"%1\": %2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(errno ? errno : EIO)));
        return false;
    };
    const QString from = Path::toOsPath(source);
    const QString to = Path::toOsPath(destination);
    const QByteArray fromName = encoded(from);
    struct stat st;
    if (::stat(fromName.constData(), &st) != 0)
        return failed(from);
    if (makeDirectories)
        makeDir(QFileInfo(to).path());

    QString target = to;
    struct stat dst;
    if (::stat(encoded(to).constData(), &dst) == 0 && S_ISDIR(dst.st_mode))
        target = to + QLatin1Char('/') + QFileInfo(from).fileName();

    const int in = ::open(fromName.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failed(from);
    if (::fstat(in, &st) != 0) {
        failed(from);
        ::close(in);
        return false;
    }

    // The copy is written aside and renamed over the target only when complete (or, for a
    // device, a FIFO or a linked file, written into it).
    SafeSaveFile out(target);
    out.setReplaceName(replaceName);
    auto outFailed = [&] {
        if (error)
            *error = out.errorString();
        return false;
    };
    if (!out.open()) {
        ::close(in);
        return outFailed();
    }
    bool ok = true;
    static constexpr size_t chunk = 0x20000;
    QByteArray buffer(qsizetype(chunk), Qt::Uninitialized);
    bool readFailed = false;
    for (;;) {
        const ssize_t n = readSome(in, buffer.data(), chunk);
        if (n == 0)
            break;
        if (n < 0) {
            failed(from);
            readFailed = true;
            ok = false;
            break;
        }
        if (!out.write(buffer.constData(), n)) {
            ok = false;
            break;
        }
    }
    ::close(in);
    if (ok && !out.writesInPlace()) {
        ok = out.flush();
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ok = ok && ::fchmod(out.handle(), (st.st_mode & 07777) & ~creationMask()) == 0
            && ::futimens(out.handle(), times) == 0;
    }
    if (!ok) {
        if (!readFailed && error)
            *error = out.errorString().isEmpty() ? QStringLiteral("Could not copy to \"%1\": %2")
                                                       .arg(target, QString::fromLocal8Bit(std::strerror(errno)))
                                                 : out.errorString();
        out.cancel();
        return false;
    }
    return out.commit() || outFailed();
}

mode_t fileCreationMask()
{
    return creationMask();
}

bool copyFileModeAndTime(const QString &source, const QString &destination)
{
    const int in = ::open(encoded(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st;
    const bool statOk = ::fstat(in, &st) == 0;
    ::close(in);
    if (!statOk)
        return false;
    const QByteArray to = encoded(destination);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    const bool timesOk = ::utimensat(AT_FDCWD, to.constData(), times, 0) == 0;
    const bool modeOk = ::chmod(to.constData(), (st.st_mode & 07777) & ~creationMask()) == 0;
    return timesOk && modeOk;
}

bool setWriteable(const QString &path, bool writeable)
{
    const QByteArray name = encoded(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return false;
    mode_t mode = st.st_mode & 07777;
    mode = writeable ? (mode | S_IWUSR) : (mode & ~mode_t(S_IWUSR));
    return ::chmod(name.constData(), mode) == 0;
}

bool createFile(const QString &path, qint64 size, const char *bytes, bool readOnly, qint32 modified)
{
    if (size < 0 || (size > 0 && !bytes))
        return false;
    const int fd = ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes, size_t(size));
    ok = ::fchmod(fd, readOnly ? 0400 : 0600) == 0 && ok;
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    ok = ::futimens(fd, times) == 0 && ok;
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

bool replaceWithFile(const QString &path, const QByteArray &bytes, bool readOnly, qint32 modified, QString *error)
{
    SafeSaveFile out(path);
    out.setReplaceName(true);
    // (The bytes all out before the times are set: a later write would change them.)
    bool ok = out.open() && out.write(bytes) && out.flush();
    if (ok && !out.writesInPlace()) {
        const timespec times[2] = {{modified, 0}, {modified, 0}};
        if (::fchmod(out.handle(), readOnly ? 0400 : 0600) != 0 || ::futimens(out.handle(), times) != 0) {
            const int err = errno;
            out.cancel();
            if (error)
                *error = QStringLiteral("Could not save \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(err)));
            return false;
        }
    }
    ok = ok && out.commit();
    if (!ok && error)
        *error = out.errorString();
    return ok;
}

bool setFileTimes(const QString &, const QDateTime &, const QDateTime &, const QDateTime &)
{
    return false;
}

quint32 getUTCModificationTime(const QString &path)
{
    struct stat st;
    if (::stat(encoded(path).constData(), &st) != 0)
        return 0;
    const time_t t = st.st_mtime;
    std::tm broken{};
    if (!::gmtime_r(&t, &broken))
        return 0;
    broken.tm_isdst = -1;
    return quint32(std::mktime(&broken));
}

QString getTemporaryFilename(const QString &directory)
{
    const QString dir = directory.isEmpty() ? tmpDir() : directory;
    QByteArray name = encoded(dir + QStringLiteral("/tmpXXXXXX"));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC); // exclusive creation, mode 0600
    if (fd < 0)
        return QString();
    ::close(fd);
    return QFile::decodeName(name);
}

FILE *fopen(const QString &path, const char *mode)
{
    return std::fopen(encoded(path).constData(), mode);
}

int open(const QString &path, int flags, int mode)
{
    return ::open(encoded(path).constData(), flags, mode);
}

bool filesMatch(const QString &a, const QString &b)
{
    const QByteArray nameA = encoded(a);
    const QByteArray nameB = encoded(b);
    struct stat sa, sb;
    if (::stat(nameA.constData(), &sa) != 0 || ::stat(nameB.constData(), &sb) != 0 || sa.st_size != sb.st_size)
        return false;
    const int fa = ::open(nameA.constData(), O_RDONLY | O_CLOEXEC);
    if (fa < 0)
        return false;
    const int fb = ::open(nameB.constData(), O_RDONLY | O_CLOEXEC);
    if (fb < 0) {
        ::close(fa);
        return false;
    }
    static constexpr size_t block = 0x10000;
    QByteArray bufA(qsizetype(block), Qt::Uninitialized);
    QByteArray bufB(qsizetype(block), Qt::Uninitialized);
    bool same = true;
    for (;;) {
        const ssize_t na = readFull(fa, bufA.data(), block);
        const ssize_t nb = readFull(fb, bufB.data(), block);
        if (na < 0 || na != nb || std::memcmp(bufA.constData(), bufB.constData(), size_t(na)) != 0) {
            same = false;
            break;
        }
        if (na == 0)
            break;
    }
    ::close(fa);
    ::close(fb);
    return same;
}

void formatPath(QString &path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
}

QString simplifyPath(const QString &path, bool absolute)
{
    QString result = absolute ? QDir::cleanPath(QDir::current().absoluteFilePath(path)) : path;
    formatPath(result);
    return result;
}

QString correctPathCapitalisation(const QString &path)
{
    return path;
}

ReadBuffer::ReadBuffer(size_t size) : m_size(size)
{
    // On a page boundary, so that reading copies from the page cache page by page, aligned;
    // memory handed back and taken again keeps its pages.
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const size_t rounded = (std::max<size_t>(size, 1) + page - 1) / page * page;
    m_data = static_cast<uint8_t *>(std::aligned_alloc(page, rounded));
    if (!m_data)
        throw std::bad_alloc();
#ifdef MADV_POPULATE_WRITE
    // New memory gets all its pages at once, not one fault per page as the reading fills it. A
    // hint: a kernel without it makes the pages as they are touched.
    if (size >= (size_t(1) << 20))
        ::madvise(m_data, rounded, MADV_POPULATE_WRITE);
#endif
}

ReadBuffer::~ReadBuffer()
{
    std::free(m_data);
}

SafeSaveFile::SafeSaveFile(const QString &path) : m_path(path), m_target(path) {}

SafeSaveFile::~SafeSaveFile()
{
    cancel();
}

namespace {

// Gathered writes go out in pieces of this size.
constexpr qsizetype saveBufferSize = 64 << 10;

} // namespace

bool SafeSaveFile::fail(int err, const QString &path)
{
    if (!m_failed || m_error.isEmpty()) {
        m_errno = err ? err : EIO;
        m_error = QStringLiteral("Could not save \"%1\": %2")
                      .arg(path.isEmpty() ? m_path : path, QString::fromLocal8Bit(std::strerror(m_errno)));
    }
    m_failed = true;
    return false;
}

bool SafeSaveFile::open()
{
    ConsultedFiles::wrote();
    if (m_fd >= 0 || m_path.isEmpty())
        return fail(EINVAL);
    m_failed = false;
    m_error.clear();
    m_errno = 0;
    m_buffer.clear();
    m_target = m_path;
    struct stat link;
    bool exists = ::lstat(encoded(m_target).constData(), &link) == 0;
    if (exists && S_ISLNK(link.st_mode) && !m_replaceName) {
        // Written through: the link stays and the file it names gets the bytes.
        const QFileInfo info(m_target);
        const QString resolved = info.canonicalFilePath();
        m_target = resolved.isEmpty() ? info.symLinkTarget() : resolved;
        exists = ::lstat(encoded(m_target).constData(), &link) == 0;
    }
    const QByteArray target = encoded(m_target);
    if (exists && S_ISDIR(link.st_mode))
        return fail(EISDIR);
    if (exists && !m_replaceName && !S_ISLNK(link.st_mode) && ::access(target.constData(), W_OK) != 0)
        return fail(errno);
    const bool regular = !exists || S_ISREG(link.st_mode) || S_ISLNK(link.st_mode);
    m_inPlace = !regular;
    m_copyInto = regular && exists && !m_replaceName && S_ISREG(link.st_mode) && link.st_nlink > 1;
    if (m_inPlace) {
        m_fd = ::open(target.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        return m_fd >= 0 || fail(errno);
    }
    const QFileInfo info(m_target);
    // (The name is cut so that a long one still leaves room for the temporary's.)
    QByteArray temporary =
        encoded(info.path() + QStringLiteral("/.") + info.fileName().left(100) + QStringLiteral(".save-XXXXXX"));
    m_fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (m_fd < 0) {
        // A directory that takes no temporary: a present file that may be written gets the
        // bytes copied into it at commit, gathered in memory until then.
        const int err = errno;
        if (!exists || m_replaceName || (err != EACCES && err != EPERM && err != EROFS))
            return fail(err);
        m_fd = ::open(target.constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return fail(errno);
        m_copyInto = true;
        return true;
    }
    m_writing = QFile::decodeName(temporary);
    // mkostemp makes the file 0600; a new file gets what the creation mask allows.
    const mode_t mode = exists && S_ISREG(link.st_mode) ? (link.st_mode & 07777) : (0666 & ~creationMask());
    if (::fchmod(m_fd, mode) != 0) {
        const int err = errno;
        cancel();
        return fail(err);
    }
    if (exists && S_ISREG(link.st_mode) && !m_replaceName && !m_copyInto) {
        // The replacement keeps the file's owner and group. Only the superuser can give a file
        // to another user: someone else's file (writable through its group), or one whose group
        // its owner cannot set, gets the complete new bytes copied into it instead.
        const bool root = ::geteuid() == 0;
        if (root ? ::fchown(m_fd, link.st_uid, link.st_gid) != 0
                 : link.st_uid != ::geteuid()
                    || (link.st_gid != ::getegid() && ::fchown(m_fd, uid_t(-1), link.st_gid) != 0))
            m_copyInto = true;
    }
    return true;
}

bool SafeSaveFile::flushBuffer()
{
    if (m_copyInto && m_writing.isEmpty())
        return !m_failed; // gathered for commit
    if (m_buffer.isEmpty())
        return !m_failed;
    const bool ok = writeAll(m_fd, m_buffer.constData(), size_t(m_buffer.size()));
    const int err = errno;
    m_buffer.clear();
    return ok ? !m_failed : fail(err);
}

bool SafeSaveFile::write(const char *data, qint64 size)
{
    if (m_fd < 0 || size < 0)
        return fail(EBADF);
    if (m_failed)
        return false;
    if (m_copyInto && m_writing.isEmpty()) {
        m_buffer.append(data, qsizetype(size));
        return true;
    }
    if (m_buffer.size() + size <= saveBufferSize) {
        if (m_buffer.capacity() < saveBufferSize)
            m_buffer.reserve(saveBufferSize);
        m_buffer.append(data, qsizetype(size));
        return true;
    }
    if (!flushBuffer())
        return false;
    if (size < saveBufferSize) {
        m_buffer.append(data, qsizetype(size));
        return true;
    }
    // Large blocks go out a megabyte at a time, each one's write-back started at once, so the
    // disk works while the rest is copied and commit's fsync waits for the last piece only.
    // The early write-back is a hint: its failure changes nothing.
    off_t at = -1;
#ifdef SYNC_FILE_RANGE_WRITE
    if (!m_inPlace && m_sync && t_deferredSyncs == 0 && size >= (256 << 10))
        at = ::lseek(m_fd, 0, SEEK_CUR);
#endif
    const qint64 piece = at >= 0 ? qint64(1) << 20 : size;
    do {
        const qint64 n = std::min(size, piece);
        if (!writeAll(m_fd, data, size_t(n)))
            return fail(errno);
#ifdef SYNC_FILE_RANGE_WRITE
        if (at >= 0) {
            ::sync_file_range(m_fd, at, n, SYNC_FILE_RANGE_WRITE);
            at += n;
        }
#endif
        data += n;
        size -= n;
    } while (size > 0);
    return true;
}

bool SafeSaveFile::canReadBack() const
{
    struct stat st;
    return m_fd >= 0 && !m_inPlace && !m_writing.isEmpty() && ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool SafeSaveFile::readBack(qint64 offset, char *data, qint64 size)
{
    if (m_fd < 0 || !flushBuffer())
        return false;
    while (size > 0) {
        const ssize_t n = ::pread(m_fd, data, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        offset += n;
        size -= n;
    }
    return true;
}

bool SafeSaveFile::restart()
{
    m_buffer.clear();
    if (m_fd < 0 || ::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0)
        return fail(m_fd < 0 ? EBADF : errno);
    return true;
}

DeferredFileSync::DeferredFileSync(const QString &folder) : m_folder(folder)
{
    ++t_deferredSyncs;
}

DeferredFileSync::~DeferredFileSync()
{
    --t_deferredSyncs;
    QString dir = m_folder;
    while (!dir.isEmpty() && !QFileInfo(dir).isDir())
        dir = QFileInfo(dir).path() == dir ? QString() : QFileInfo(dir).path();
    const int fd = dir.isEmpty() ? -1 : ::open(encoded(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    } else {
        ::sync();
    }
}

bool DeferredFileSync::active()
{
    return t_deferredSyncs > 0;
}

namespace {

bool readWholeFile(int fd, QByteArray &bytes)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    bytes.resize(qsizetype(st.st_size));
    const ssize_t n = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
    if (n != ssize_t(bytes.size()))
        return false;
    char extra;
    return ::pread(fd, &extra, 1, off_t(bytes.size())) == 0;
}

bool pwriteAll(int fd, const char *data, size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
        at += n;
    }
    return true;
}

} // namespace

// The complete new bytes stand synced in the temporary (or, where none could be made, in
// memory): they are copied into the file over its old bytes, which are put back when the copy
// fails. The temporary goes first, so the room it held is there for the copy; the old bytes'
// own room is never given up before the new ones are all in.
bool SafeSaveFile::copyInto(const QByteArray &temporary)
{
    const QByteArray target = encoded(m_target);
    QByteArray bytes;
    int err = 0;
    if (temporary.isEmpty()) {
        bytes = std::exchange(m_buffer, QByteArray());
    } else {
        const int in = ::open(temporary.constData(), O_RDONLY | O_CLOEXEC);
        const bool readNew = in >= 0 && readWholeFile(in, bytes);
        err = errno;
        if (in >= 0)
            ::close(in);
        if (!readNew)
            return fail(err);
    }
    const int fd = ::open(target.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    QByteArray old;
    if (!readWholeFile(fd, old)) {
        err = errno;
        ::close(fd);
        return fail(err);
    }
    ::unlink(temporary.constData());
    bool ok = pwriteAll(fd, bytes.constData(), size_t(bytes.size()), 0)
        && ::ftruncate(fd, off_t(bytes.size())) == 0 && (!m_sync || ::fsync(fd) == 0);
    err = errno;
    if (!ok) {
        // Back to the old bytes, in the room they had.
        if (pwriteAll(fd, old.constData(), size_t(old.size()), 0))
            ::ftruncate(fd, off_t(old.size()));
        ::fsync(fd);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
        // The close told of a failure after the new bytes went in: the old ones go back.
        const int again = ::open(target.constData(), O_RDWR | O_CLOEXEC);
        if (again >= 0) {
            if (pwriteAll(again, old.constData(), size_t(old.size()), 0))
                ::ftruncate(again, off_t(old.size()));
            ::fsync(again);
            ::close(again);
        }
    }
    return ok || fail(err);
}

bool SafeSaveFile::commit()
{
    if (m_fd < 0)
        return fail(EBADF);
    bool ok = flushBuffer();
    if (ok && !m_inPlace && !m_writing.isEmpty() && m_sync && t_deferredSyncs == 0 && ::fsync(m_fd) != 0)
        ok = fail(errno);
    if (::close(m_fd) != 0 && ok)
        ok = fail(errno);
    m_fd = -1;
    if (m_inPlace)
        return ok;
    const QByteArray temporary = encoded(m_writing);
    m_writing.clear();
    // The backup there before is kept under a second name of its own until the file is
    // replaced: a replacement that fails puts it back, so that the backup never changes
    // without the file.
    QByteArray keptBackup;
    bool backupWasThere = false;
    if (ok && !m_backupPath.isEmpty() && QFileInfo::exists(m_target)) {
        const QByteArray backup = encoded(m_backupPath);
        struct stat st;
        backupWasThere = ::lstat(backup.constData(), &st) == 0;
        if (backupWasThere && S_ISREG(st.st_mode)) {
            for (int attempt = 0; attempt < 100 && keptBackup.isEmpty(); ++attempt) {
                const QByteArray name = backup + ".keep-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(attempt);
                if (::link(backup.constData(), name.constData()) == 0)
                    keptBackup = name;
                else if (errno != EEXIST)
                    break;
            }
        }
    }
    if (ok && !m_backupPath.isEmpty() && QFileInfo::exists(m_target)) {
        // (A copy taken before the file changes, whatever way it changes.)
        // A copy of its own, never a second name of the live file: a later save writes the
        // live file alone.
        QFile present(m_target);
        QByteArray old;
        if (!present.open(QIODevice::ReadOnly) || (old = present.readAll(), present.error() != QFile::NoError))
            ok = fail(EIO, m_target);
        else {
            SafeSaveFile backup(m_backupPath);
            backup.setReplaceName(true);
            backup.setSyncOnCommit(m_sync);
            if (!backup.open() || !backup.write(old) || !backup.commit()) {
                m_errno = backup.error();
                m_error = backup.errorString();
                m_failed = true;
                ok = false;
            }
        }
    }
    const bool backupMade = ok && !m_backupPath.isEmpty() && QFileInfo::exists(m_target);
    if (ok && m_copyInto) {
        ok = copyInto(temporary);
    } else if (ok && ::rename(temporary.constData(), encoded(m_target).constData()) != 0) {
        ok = fail(errno);
    }
    if (!temporary.isEmpty())
        ::unlink(temporary.constData());
    if (!ok && backupMade) {
        // The file was not replaced: neither is its backup.
        if (!keptBackup.isEmpty())
            ::rename(keptBackup.constData(), encoded(m_backupPath).constData());
        else if (!backupWasThere)
            ::unlink(encoded(m_backupPath).constData());
    } else if (!keptBackup.isEmpty()) {
        ::unlink(keptBackup.constData());
    }
    return ok;
}

void SafeSaveFile::cancel()
{
    m_buffer.clear();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_writing.isEmpty()) {
        ::unlink(encoded(m_writing).constData());
        m_writing.clear();
    }
}

bool saveFile(const QString &path, const QByteArray &bytes, QString *error)
{
    SafeSaveFile file(path);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

namespace {

// "PATH.damaged-YYYYMMDD-HHMMSS", then the same with "-2", "-3"... when taken.
QString damagedName(const QString &path, int n)
{
    const QString stem =
        path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return n == 1 ? stem : stem + QStringLiteral("-%1").arg(n);
}

} // namespace

QString keepDamagedCopy(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = in.readAll();
    if (in.error() != QFile::NoError)
        return QString();
    in.close();
    for (int n = 1; n < 1000; ++n) {
        const QString name = damagedName(path, n);
        // Made exclusively: a copy kept earlier, or by another program now, is never replaced.
        const int fd = ::open(encoded(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return QString();
        }
        const bool ok = writeAll(fd, bytes.constData(), size_t(bytes.size())) && ::fsync(fd) == 0;
        if (::close(fd) != 0 || !ok) {
            ::unlink(encoded(name).constData());
            return QString();
        }
        return name;
    }
    return QString();
}

QString moveDamagedAside(const QString &path)
{
    const QByteArray from = encoded(path);
    for (int n = 1; n < 1000; ++n) {
        const QString name = damagedName(path, n);
        const QByteArray to = encoded(name);
        // Never over a name that exists: a copy kept earlier, or by another program now, stays.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return name;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return QString();
        // A file system without an exclusive rename: a second name made exclusively, then the
        // first one removed.
        if (::link(from.constData(), to.constData()) != 0) {
            if (errno == EEXIST)
                continue;
            return QString();
        }
        if (::unlink(from.constData()) != 0) {
            ::unlink(to.constData());
            return QString();
        }
        return name;
    }
    return QString();
}

} // namespace QTx
