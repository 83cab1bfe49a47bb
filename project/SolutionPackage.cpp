// Packaged solutions (.wzr): the solution's files in an archive inside a compressed file.
#include "foundation/Archive2.h"
#include "foundation/Compress.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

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
    if (!QTx::compressFile(Path(temporaryName), Path(destination))) {
        result.error = QStringLiteral("cannot write ") + destination;
        return result;
    }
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
