/*
 * Decompresses the package into a temporary file, reads the member table from it, then handles the
 * members one at a time in table order. Each name has to pass the path checks before anything on
 * disk is compared or written, and the time of an existing file then decides between keeping,
 * asking and replacing. A refused member is noted and the loop goes on, while a read or write
 * error or a Cancel ends it at once, leaving earlier members in place. The result's lists are
 * filled along the way, so they are valid on those early returns too.
 */
#include "ide/explorer/PackagedSolution.h"

#include "foundation/Archive2.h"
#include "foundation/Compress.h"
#include "foundation/Path.h"
#include "foundation/QTxFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <memory>

namespace PackagedSolution {

namespace {

struct FileCloser
{
    void operator()(std::FILE *f) const
    {
        if (f)
            std::fclose(f);
    }
};

// Whether the path, taken from `root` down, stays inside root through real directories: an
// existing component that is a symbolic link could point anywhere.
bool staysInside(const QString &root, const QString &target)
{
    // The caller has already checked that target begins with root and a slash; the + 1 skips that
    // slash.
    const QString relative = target.mid(root.size() + 1);
    QString at = root;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        at += QLatin1Char('/') + part;
        // The link test comes before exists(), which follows links and would report a dangling one
        // as missing. The last component is tested as well, so a target that is itself a link is
        // refused.
        const QFileInfo info(at);
        if (info.isSymLink())
            return false;
        // Nothing can exist below a missing component, so there are no more links to find.
        if (!info.exists())
            break;
    }
    return true;
}

// Writes the bytes beside the destination (synced) and renames them over it, so that a failure
// leaves the old file (or none) rather than a part of the new one.
bool writeMember(const QString &destination, const QByteArray &bytes, bool readOnly, qint32 mtime, QString *why)
{
    Path::ensureDirExists(destination);
    return QTx::replaceWithFile(destination, bytes, readOnly, mtime, why);
}

} // namespace

Result unpack(const QString &package, const QString &directory,
              const std::function<Answer(const QString &destination)> &newer)
{
    Result result;
    const QString quoted = QLatin1Char('\'') + package + QLatin1Char('\'');
    QTemporaryFile temporary(QDir::temp().filePath(QStringLiteral("dravo-unpack-XXXXXX")));
    if (!temporary.open()) {
        result.error = QStringLiteral("cannot create a temporary file in ") + QDir::tempPath();
        return result;
    }
    if (!QTx::decompressFile(Path(package), Path(temporary.fileName()))) {
        result.error = quoted + QStringLiteral(": not a packaged solution");
        return result;
    }
    // Declared before the archive, so it is destroyed after it. The archive only borrows the
    // stream, and its pointer is cleared on every way out from here on.
    std::unique_ptr<std::FILE, FileCloser> stream(std::fopen(QFile::encodeName(temporary.fileName()).constData(), "rb"));
    Archive2 archive;
    // Every name is read; each is checked below before it becomes a path.
    if (!stream || archive.open(stream.get(), temporary.fileName(), Archive2::Names::Any) != 0) {
        archive.file = nullptr;
        result.error = quoted + QStringLiteral(": damaged member table");
        return result;
    }

    QDir().mkpath(directory);
    const QString root = QDir::cleanPath(QFileInfo(directory).absoluteFilePath());
    // Empty when the directory does not exist, for example because mkpath failed; no member is
    // written then.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    for (const ArchiveChunk2 &m : std::as_const(archive.members)) {
        const QString name = QFile::decodeName(m.name);
        const QString quotedName = QLatin1Char('\'') + name + QLatin1Char('\'');
        // The backslash is tested separately because isAbsolutePath() does not count it as a root
        // on every platform.
        if (name.isEmpty() || QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('\\'))) {
            result.refused << quotedName + QStringLiteral(": an absolute name, not unpacked");
            continue;
        }
        const QString clean = QDir::cleanPath(name);
        // Cleaning resolves inner dots before the test: "a/../b.c" becomes "b.c" and is accepted,
        // "a/../../b.c" becomes "../b.c" and is refused.
        const QString target = QDir::cleanPath(root + QLatin1Char('/') + clean);
        if (clean == QLatin1String(".") || clean == QLatin1String("..") || clean.startsWith(QLatin1String("../"))
            || !target.startsWith(root + QLatin1Char('/')) || canonicalRoot.isEmpty() || !staysInside(root, target)) {
            result.refused << quotedName + QStringLiteral(": would be written outside ") + root
                    + QStringLiteral(", not unpacked");
            continue;
        }
        const QFileInfo info(target);
        if (info.isDir()) {
            result.refused << quotedName + QStringLiteral(": ") + target + QStringLiteral(" is a directory, not unpacked");
            continue;
        }
        if (info.exists()) {
            // With a member time of 1000, a file dated 1000 is kept, one dated 1001 is asked
            // about, and one dated 999 is replaced without a question. Whole seconds are compared,
            // as the member's time has no finer part.
            const qint64 there = info.lastModified().toSecsSinceEpoch();
            if (there == m.mtime) {
                result.kept << target;
                continue;
            }
            if (there > m.mtime) {
                const Answer answer = newer ? newer(target) : Answer::No;
                if (answer == Answer::Cancel) {
                    result.cancelled = true;
                    archive.file = nullptr;
                    return result;
                }
                if (answer == Answer::No) {
                    result.kept << target;
                    continue;
                }
            }
        }
        // Left uninitialized because the read below must fill all of it; a short read returns
        // before the bytes are used.
        QByteArray bytes(m.size, Qt::Uninitialized);
        if (std::fseek(stream.get(), m.offset, SEEK_SET) != 0
            || std::fread(bytes.data(), 1, size_t(m.size), stream.get()) != size_t(m.size)) {
            archive.file = nullptr;
            result.error = quoted + QStringLiteral(": cannot read member ") + quotedName;
            return result;
        }
        QString why;
        if (!writeMember(target, bytes, m.readOnly, m.mtime, &why)) {
            archive.file = nullptr;
            result.error = QStringLiteral("cannot write ") + target + QStringLiteral(": ") + why;
            return result;
        }
        result.written << target;
    }
    // The stream belongs to the unique_ptr.
    archive.file = nullptr;
    // Reached only when the loop ran through, so refused or kept members do not clear it.
    result.ok = true;
    return result;
}

QStringList solutionFilesIn(const QString &directory)
{
    // The QDir::Files filter leaves out directories whose names happen to match. The entries are
    // bare file names without the directory.
    return QDir(directory).entryList({QStringLiteral("*.wzp")}, QDir::Files, QDir::Name);
}

} // namespace PackagedSolution
