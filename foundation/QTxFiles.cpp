#include "foundation/QTxFiles.h"

#include "foundation/ConsultedFiles.h"
#include "foundation/Path.h"
#include "foundation/QTxHost.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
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

bool copyFile(const QString &source, const QString &destination, bool makeDirectories)
{
    const QString from = Path::toOsPath(source);
    const QString to = Path::toOsPath(destination);
    const QByteArray fromName = encoded(from);
    struct stat st;
    if (::stat(fromName.constData(), &st) != 0)
        return false;
    if (makeDirectories)
        makeDir(QFileInfo(to).path());

    QString target = to;
    struct stat dst;
    if (::stat(encoded(to).constData(), &dst) == 0 && S_ISDIR(dst.st_mode))
        target = to + QLatin1Char('/') + QFileInfo(from).fileName();

    const int in = ::open(fromName.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    if (::fstat(in, &st) != 0) {
        ::close(in);
        return false;
    }

    // The copy is written aside and renamed over the target only when complete (or, for a
    // device, a FIFO or a linked file, written into it).
    SafeSaveFile out(target);
    if (!out.open()) {
        ::close(in);
        return false;
    }
    bool ok = true;
    static constexpr size_t chunk = 0x20000;
    QByteArray buffer(qsizetype(chunk), Qt::Uninitialized);
    for (;;) {
        const ssize_t n = readSome(in, buffer.data(), chunk);
        if (n == 0)
            break;
        if (n < 0 || !out.write(buffer.constData(), n)) {
            ok = false;
            break;
        }
    }
    ::close(in);
    if (ok && !out.writesInPlace()) {
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ok = ::fchmod(out.handle(), (st.st_mode & 07777) & ~creationMask()) == 0
            && ::futimens(out.handle(), times) == 0;
    }
    if (!ok) {
        out.cancel();
        return false;
    }
    return out.commit();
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

bool SafeSaveFile::open()
{
    ConsultedFiles::unsure();
    if (m_fd >= 0 || m_path.isEmpty())
        return false;
    m_failed = false;
    m_target = m_path;
    struct stat link;
    bool exists = ::lstat(encoded(m_target).constData(), &link) == 0;
    if (exists && S_ISLNK(link.st_mode)) {
        // Written through: the link stays and the file it names gets the bytes.
        const QFileInfo info(m_target);
        const QString resolved = info.canonicalFilePath();
        m_target = resolved.isEmpty() ? info.symLinkTarget() : resolved;
        exists = ::lstat(encoded(m_target).constData(), &link) == 0;
    }
    const QByteArray target = encoded(m_target);
    if (exists && !S_ISDIR(link.st_mode) && ::access(target.constData(), W_OK) != 0)
        return false;
    m_inPlace = exists && (!S_ISREG(link.st_mode) || link.st_nlink != 1);
    if (!m_inPlace) {
        const QFileInfo info(m_target);
        QByteArray temporary = m_temporaryPath.isEmpty()
            // (The name is cut so that a long one still leaves room for the temporary's.)
            ? encoded(info.path() + QStringLiteral("/.") + info.fileName().left(100) + QStringLiteral(".save-XXXXXX"))
            : encoded(m_temporaryPath);
        if (m_temporaryPath.isEmpty()) {
            m_fd = ::mkostemp(temporary.data(), O_CLOEXEC);
            // mkostemp makes the file 0600; a new file gets what the creation mask allows.
            if (m_fd >= 0 && ::fchmod(m_fd, exists ? (link.st_mode & 07777) : (0666 & ~creationMask())) != 0) {
                ::close(m_fd);
                ::unlink(temporary.constData());
                m_fd = -1;
                return false;
            }
        } else {
            m_fd = ::open(temporary.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (m_fd >= 0 && exists)
                ::fchmod(m_fd, link.st_mode & 07777);
        }
        if (m_fd >= 0) {
            m_writing = QFile::decodeName(temporary);
            return true;
        }
        // No temporary beside a present file that may be written: write it in place.
        if (!exists || (errno != EACCES && errno != EPERM && errno != EROFS))
            return false;
        m_inPlace = true;
    }
    m_fd = ::open(target.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    return m_fd >= 0;
}

bool SafeSaveFile::write(const char *data, qint64 size)
{
    if (m_fd < 0 || size < 0) {
        m_failed = true;
        return false;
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
        if (!writeAll(m_fd, data, size_t(n))) {
            m_failed = true;
            return false;
        }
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
    return m_fd >= 0 && (::fcntl(m_fd, F_GETFL) & O_ACCMODE) == O_RDWR && ::fstat(m_fd, &st) == 0
        && S_ISREG(st.st_mode);
}

bool SafeSaveFile::readBack(qint64 offset, char *data, qint64 size)
{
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
    if (m_fd < 0 || ::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0) {
        m_failed = true;
        return false;
    }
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

bool SafeSaveFile::commit()
{
    if (m_fd < 0)
        return false;
    bool ok = !m_failed;
    if (ok && !m_inPlace && m_sync && t_deferredSyncs == 0 && ::fsync(m_fd) != 0)
        ok = false;
    if (::close(m_fd) != 0)
        ok = false;
    m_fd = -1;
    if (m_inPlace)
        return ok;
    const QByteArray temporary = encoded(m_writing);
    m_writing.clear();
    if (ok && !m_backupPath.isEmpty() && QFileInfo::exists(m_target)) {
        const QByteArray backup = encoded(m_backupPath);
        ::unlink(backup.constData());
        if (::link(encoded(m_target).constData(), backup.constData()) != 0)
            QFile::copy(m_target, m_backupPath);
    }
    if (ok)
        ok = ::rename(temporary.constData(), encoded(m_target).constData()) == 0;
    if (!ok)
        ::unlink(temporary.constData());
    return ok;
}

void SafeSaveFile::cancel()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_writing.isEmpty()) {
        ::unlink(encoded(m_writing).constData());
        m_writing.clear();
    }
}

} // namespace QTx
