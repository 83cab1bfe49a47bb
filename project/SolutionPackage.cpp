// Packaged solutions (.wzr): the solution's files in an archive inside a compressed file.
#include "foundation/Archive2.h"
#include "foundation/Compress.h"
#include "foundation/Path.h"
#include "foundation/QTxFiles.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>

ProjectSystem::PackageResult ProjectSystem::packageSolution(ProjectElement *solution,
                                                            const QString &destination,
                                                            const QString &extraFile)
{
    PackageResult result;
    Archive2 archive;
    const QString own = solution->path().osPathQString();
    if (!addFileToPackage(own, QFileInfo(own).fileName(), archive))
        result.skipped.append(own);
    ProjectElement *root = solutionElement() ? solutionElement() : solution;
    const QString base = root->path().dirPath(true);
    addToPackage(base, solution->firstChild(), archive, &result.skipped);
    if (!extraFile.isEmpty()) {
        QString relative;
        if (!Path::relativeFilePath(base, QFileInfo(extraFile).absoluteFilePath(), relative))
            result.skipped.append(extraFile);
        else if (!addFileToPackage(extraFile, relative, archive))
            result.skipped.append(extraFile);
    }

    // The archive goes to a file of our own (created exclusively, mode 0600), removed whatever
    // happens, before it is compressed into the destination.
    QTemporaryFile temporary(QDir::temp().filePath(QStringLiteral("dravo-package-XXXXXX")));
    if (!temporary.open()) {
        result.error = QStringLiteral("cannot create a temporary file in ") + QDir::tempPath();
        return result;
    }
    const QString temporaryName = temporary.fileName();
    if (archive.write(temporaryName) != 0) {
        archive.close();
        result.error = QString::fromLocal8Bit(archive.errorText).trimmed();
        return result;
    }
    archive.close();
    QString reason;
    if (!QTx::compressFile(Path(temporaryName), Path(destination), &reason)) {
        result.error = reason.isEmpty() ? QStringLiteral("cannot write ") + destination : reason;
        return result;
    }
    result.ok = true;
    return result;
}

ProjectSystem::UnpackResult ProjectSystem::unpackSolution(const QString &package, const QString &directory)
{
    UnpackResult result;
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
    Archive2 archive;
    FILE *stream = std::fopen(QFile::encodeName(temporary.fileName()).constData(), "rb");
    if (!stream || archive.open(stream, temporary.fileName(), Archive2::Names::LeadingParents) != 0) {
        archive.close();
        result.error = quoted + QStringLiteral(": damaged member table");
        return result;
    }
    const QString root = QDir::cleanPath(QFileInfo(directory).absoluteFilePath());
    int depth = 0;
    for (const ArchiveChunk2 &m : std::as_const(archive.members))
        depth = std::max(depth, Archive2::leadingParents(m.name));
    QString folder = QFileInfo(package).completeBaseName();
    if (folder.isEmpty() || folder == QLatin1String("..") || folder == QLatin1String("."))
        folder = QStringLiteral("solution");
    QString base = root;
    for (int i = 0; i < depth; ++i)
        base += QLatin1Char('/') + folder;

    for (qsizetype i = 0; i < archive.members.size(); ++i) {
        const ArchiveChunk2 &m = archive.members[i];
        const QString target = QDir::cleanPath(base + QLatin1Char('/') + QFile::decodeName(m.name));
        const QFileInfo info(target);
        if (!target.startsWith(root + QLatin1Char('/')) || info.isSymLink()) {
            archive.close();
            result.error = quoted + QStringLiteral(": member '") + QFile::decodeName(m.name)
                + QStringLiteral("' would be written outside ") + root;
            return result;
        }
        if (i == 0)
            result.solutionFile = target;
        if (info.isFile() && info.lastModified().toSecsSinceEpoch() == m.mtime)
            continue;
        QByteArray bytes(m.size, Qt::Uninitialized);
        if (std::fseek(archive.file, m.offset, SEEK_SET) != 0
            || std::fread(bytes.data(), 1, size_t(m.size), archive.file) != size_t(m.size)) {
            archive.close();
            result.error = quoted + QStringLiteral(": cannot read member '") + QFile::decodeName(m.name)
                + QLatin1Char('\'');
            return result;
        }
        Path::ensureDirExists(target);
        // The file there (the user's own, perhaps) is replaced only by a whole new one.
        QString why;
        if (!QTx::replaceWithFile(target, bytes, m.readOnly, m.mtime, &why)) {
            archive.close();
            result.error = QStringLiteral("cannot write ") + target + QStringLiteral(": ") + why;
            return result;
        }
        result.written.append(target);
    }
    archive.close();
    result.ok = true;
    return result;
}

void ProjectSystem::addToPackage(const QString &base, ProjectElement *first, Archive2 &archive,
                                 QStringList *skipped)
{
    for (ProjectElement *e = first; e; e = e->nextSibling()) {
        if (e->isSolution() || e->isFile()) {
            // Files named through a macro belong to an installation, not to the solution.
            if (!e->getFileName().contains(QLatin1Char('$'))) {
                e->checkDoFileStuff();
                const QString file = e->path().osPathQString();
                // Member names may begin with "../" (files beside the solution's directory);
                // whatever unpacks a package must keep every member inside its destination.
                QString relative;
                if (!Path::relativeFilePath(base, file, relative)) {
                    if (skipped)
                        skipped->append(file);
                } else if (!archive.findMember(relative) && !addFileToPackage(file, relative, archive)) {
                    if (skipped)
                        skipped->append(file);
                }
            }
        }
        if (e->isSolution() || e->isProject() || e->isFolder())
            addToPackage(base, e->firstChild(), archive, skipped);
    }
}

bool ProjectSystem::addFileToPackage(const QString &source, const QString &member, Archive2 &archive)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo info(source);
    const qint64 size = file.size();
    file.close();
    if (size > INT32_MAX)
        return false;
    return archive.addMember(source, member, 0, int32_t(size), !(info.permissions() & QFile::WriteOwner),
                             int32_t(info.lastModified().toSecsSinceEpoch()));
}
