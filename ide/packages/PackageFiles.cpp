/*
 * Checks relative paths, computes file checksums and replaces a group of files as one unit.
 * stage() writes each file under a temporary name in the destination's own folder, so commit() has
 * only renames left to do; makeFolders() must therefore come first where that folder is missing.
 * The entries are the shared state: commit() marks each as set aside and placed, and rollback()
 * reads those marks to undo exactly the steps taken. Failures pass through fail(), which keeps the
 * first reason.
 */
#include "ide/packages/PackageFiles.h"

#include "foundation/QTxFiles.h"

#include "expr/loadfile/Crc32.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PackageFiles {

QString pathInside(const QString &base, const QString &relative)
{
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')) || relative.contains(QLatin1Char('\\'))
        || relative.contains(QChar(0)))
        return QString();
    // Counts how far below base the path stands after each piece, from the text alone.
    int depth = 0;
    for (const QString &piece : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String(".."))
            --depth;
        else if (piece != QLatin1String("."))
            ++depth;
        // Checked after every piece, not only at the end: "../a/b" would finish at depth 1
        // although it had already left base.
        if (depth < 0)
            return QString();
    }
    // A path such as "a/.." names base itself, not something inside it.
    if (depth == 0)
        return QString();
    return QDir::cleanPath(base + QLatin1Char('/') + relative);
}

bool isInside(const QString &directory, const QString &path)
{
    const QString d = QDir::cleanPath(directory);
    const QString p = QDir::cleanPath(path);
    if (p == d)
        return true;
    // The added slash keeps "/opt/app2" from counting as inside "/opt/app". The root already ends
    // in one, and a second would match nothing.
    return p.startsWith(d == QLatin1String("/") ? d : d + QLatin1Char('/'));
}

uint32_t fileCrc32(const QString &path, bool *ok)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return 0;
    }
    // The register starts with all bits set and is complemented at the end; carrying it from piece
    // to piece gives the same result as one pass over the whole file.
    uint32_t reg = 0xFFFFFFFFu;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    bool any = false;
    for (;;) {
        const qint64 n = f.read(buffer.data(), buffer.size());
        if (n < 0) {
            if (ok)
                *ok = false;
            return 0;
        }
        if (n == 0)
            break;
        any = true;
        reg = crc32Update(reg, buffer.constData(), uint64_t(n));
    }
    if (ok)
        *ok = true;
    // calc_crc32 of an empty buffer is 0, not the complemented initial register.
    return any ? ~reg : 0;
}

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// A name beside path that is not there yet: path + suffix + six random letters and digits.
QString freeName(const QString &path, const char *suffix)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (;;) {
        QString name = path + QLatin1String(suffix);
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(36)]);
        struct stat st;
        // lstat() does not follow links, so a dangling link counts as a taken name. The name can
        // still be taken after this test, which is why the callers retry on EEXIST.
        if (::lstat(encoded(name).constData(), &st) != 0 && errno == ENOENT)
            return name;
    }
}

// write() may take only part of the data or be interrupted by a signal, so the loop goes on from
// where it stopped.
bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so one is supplied for the caller's message.
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

StagedFiles::~StagedFiles()
{
    if (!m_committed)
        rollback();
}

// Always returns false, so callers can return its result directly. Later errors do not replace the
// first, and an err of 0 is reported as an I/O error.
bool StagedFiles::fail(const QString &path, int err)
{
    if (m_error.isEmpty())
        m_error = QStringLiteral("'%1': %2").arg(path, QString::fromLocal8Bit(std::strerror(err ? err : EIO)));
    return false;
}

bool StagedFiles::makeFolders(const QString &folder)
{
    QStringList missing;
    // Climbs until a folder exists, putting each missing one in front, so parents are made before
    // children: with "/a" present, "/a/b/c" yields "/a/b", then "/a/b/c".
    for (QString dir = QDir::cleanPath(folder); !dir.isEmpty() && !QFileInfo::exists(dir);) {
        missing.prepend(dir);
        const QString up = QFileInfo(dir).path();
        if (up == dir)
            break;
        dir = up;
    }
    for (const QString &dir : std::as_const(missing)) {
        if (::mkdir(encoded(dir).constData(), 0777) != 0 && errno != EEXIST)
            return fail(dir, errno);
        m_madeFolders.append(dir);
    }
    return true;
}

bool StagedFiles::stage(const QString &path, const QByteArray &bytes, int mode, qint64 mtime, bool record)
{
    // A folder of that name is no file to replace.
    struct stat present;
    if (::lstat(encoded(path).constData(), &present) == 0 && S_ISDIR(present.st_mode))
        return fail(path, EISDIR);
    QString temporary;
    QByteArray name;
    int fd = -1;
    // Made new (a name another program took meanwhile is passed over).
    do {
        temporary = freeName(path, ".install-");
        name = encoded(temporary);
        // O_EXCL guarantees a new file, and it stays private to the owner until fchmod() below
        // sets the final bits.
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EEXIST);
    if (fd < 0)
        return fail(path, errno);
    if (mode < 0) {
        struct stat st;
        // A regular file already there passes on its permission bits. Otherwise a mask of 022
        // gives 0644.
        mode = ::stat(encoded(path).constData(), &st) == 0 && S_ISREG(st.st_mode) ? int(st.st_mode & 07777)
                                                                                 : int(0666 & ~QTx::fileCreationMask());
    }
    // fchmod() sets the exact bits; a mode given to open() would be reduced by the process mask.
    bool ok = writeAll(fd, bytes.constData(), size_t(bytes.size())) && ::fchmod(fd, mode_t(mode)) == 0;
    // Set after the writing, which would itself change the modification time.
    if (ok && mtime >= 0) {
        const struct timespec times[2] = {{time_t(mtime), 0}, {time_t(mtime), 0}};
        ok = ::futimens(fd, times) == 0;
    }
    // While a deferred sync is active the per-file fsync() is left out here.
    if (ok && !QTx::DeferredFileSync::active())
        ok = ::fsync(fd) == 0;
    // Saved now because close() can overwrite errno. An error from close() itself counts only when
    // nothing failed before it.
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(name.constData());
        return fail(path, err);
    }
    // One entry per path: staging again drops the older temporary and takes over its entry, so
    // commit() handles each destination once.
    for (Entry &e : m_entries)
        if (e.path == path) {
            ::unlink(encoded(e.temporary).constData());
            e.temporary = temporary;
            e.record = record;
            e.bytes = record ? bytes : QByteArray();
            return true;
        }
    m_entries.push_back({path, temporary, QString(), false, record, record ? bytes : QByteArray()});
    return true;
}

// The pointer leads into m_entries, so it is good only until the next stage(), commit() or
// rollback().
const QByteArray *StagedFiles::staged(const QString &path) const
{
    for (const Entry &e : m_entries)
        if (e.record && e.path == path)
            return &e.bytes;
    return nullptr;
}

bool StagedFiles::commit()
{
    // The files first, then the records that name them.
    std::vector<Entry *> order;
    // The pointers stay valid because m_entries does not change size until the loop over them is
    // done.
    for (Entry &e : m_entries)
        if (!e.record)
            order.push_back(&e);
    for (Entry &e : m_entries)
        if (e.record)
            order.push_back(&e);
    for (Entry *e : order) {
        const QByteArray path = encoded(e->path);
        struct stat st;
        if (::lstat(path.constData(), &st) == 0) {
            // Never over a name that is there: a file another program made meanwhile stays.
            QString aside;
            int r;
            do {
                aside = freeName(e->path, ".replaced-");
                r = ::renameat2(AT_FDCWD, path.constData(), AT_FDCWD, encoded(aside).constData(), RENAME_NOREPLACE);
                // (A file system without the flag: the name was free a moment ago.)
                if (r != 0 && (errno == EINVAL || errno == ENOSYS))
                    r = ::rename(path.constData(), encoded(aside).constData());
            } while (r != 0 && errno == EEXIST);
            if (r != 0) {
                fail(e->path, errno);
                rollback();
                return false;
            }
            // Noted only after the rename succeeded, so rollback() never tries to restore a file
            // that was not moved.
            e->aside = aside;
        }
        if (::rename(encoded(e->temporary).constData(), path.constData()) != 0) {
            fail(e->path, errno);
            rollback();
            return false;
        }
        e->placed = true;
    }
    // Every file is in place now. Removing the old copies is mere tidying, and a failure there
    // does not undo the result.
    m_committed = true;
    for (const Entry &e : m_entries)
        if (!e.aside.isEmpty())
            ::unlink(encoded(e.aside).constData());
    m_entries.clear();
    m_madeFolders.clear();
    return true;
}

void StagedFiles::rollback()
{
    // Back in the reverse order of the commit: each destination gets its old file again (or
    // none), then the staged files and the folders go.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        const QByteArray path = encoded(it->path);
        // A new file with no predecessor is removed; where there was one, the rename below puts
        // the old file over it in a single step.
        if (it->placed) {
            if (it->aside.isEmpty())
                ::unlink(path.constData());
            it->placed = false;
        }
        if (!it->aside.isEmpty()) {
            ::rename(encoded(it->aside).constData(), path.constData());
            it->aside.clear();
        }
        ::unlink(encoded(it->temporary).constData());
    }
    // Emptying the lists makes a second call harmless, as when the destructor runs after a failed
    // commit().
    m_entries.clear();
    // Innermost folders go first, and rmdir() removes only empty ones, so a folder holding
    // anything else stays.
    for (auto it = m_madeFolders.crbegin(); it != m_madeFolders.crend(); ++it)
        ::rmdir(encoded(*it).constData());
    m_madeFolders.clear();
}

} // namespace PackageFiles
