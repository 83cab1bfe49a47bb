/*
 * Copies a single file or a whole folder tree to a destination, behind one interface chosen by
 * what the path points to. dir() lists the members, size() adds up their bytes and extract()
 * copies them through copyMember, emitting progress signals on the way. Failures to create a
 * folder or copy a file leave extract() as an InstallException.
 */
#include "setup/core/Archive.h"

#include "foundation/QTxFiles.h"
#include "setup/core/InstallApplication.h"
#include "setup/core/InstallException.h"

#include <QFileInfo>

// Returns a new object for the caller to keep, or null when the path does not exist.
Archive *Archive::create(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return nullptr;
    if (info.isDir())
        return new FileSystemArchive(path);
    return new SingleFileArchive(path);
}

void Archive::extract(const QStringList &, const QDir &)
{
    emit extractingArchive(m_path);
}

// Returns the member's size even when checkFileWrite declines the copy, so progress still counts
// skipped files.
qint64 Archive::copyMember(const QString &source, const QString &destination)
{
    const QFileInfo from(source);
    const qint64 size = from.size();
    if (!InstallApplication::checkFileWrite(from.lastModified(), quint64(size), destination))
        return size;
    // Members come folder by folder: a folder made for the last one needs no second look.
    const QString folder = QFileInfo(destination).absolutePath();
    if (folder != m_lastFolder) {
        if (!QTx::makeDir(folder))
            throw InstallException(QStringLiteral("Cannot create folder ") + folder);
        // Remembered only after makeDir succeeds. Members a/x and a/y need one call; a return to a
        // after b/z makes another.
        m_lastFolder = folder;
    }
    if (!QTx::copyFile(source, destination, false))
        throw InstallException(QStringLiteral("Cannot copy file ") + source + QStringLiteral(" to ") + folder);
    return size;
}

QStringList SingleFileArchive::dir()
{
    return {QFileInfo(m_path).fileName()};
}

// The member list is ignored, as the file itself is the only member.
qint64 SingleFileArchive::size(const QStringList &)
{
    return QFileInfo(m_path).size();
}

void SingleFileArchive::extract(const QStringList &, const QDir &directory)
{
    emit extractingArchive(m_path);
    const QFileInfo info(m_path);
    const QString destination = directory.absolutePath() + QLatin1Char('/') + info.fileName();
    emit extractingFile(m_path);
    emit extractedFile(copyMember(m_path, destination));
}

QStringList FileSystemArchive::getFiles(const QString &path)
{
    const QFileInfo info(path);
    // A link is returned as an entry and never followed, so a link to a parent folder cannot cause
    // endless recursion.
    if (!info.isDir() || info.isSymLink())
        return {path};
    QStringList result;
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries)
        result += getFiles(entry.absoluteFilePath());
    return result;
}

QStringList FileSystemArchive::dir()
{
    const QString root = QFileInfo(m_path).absoluteFilePath();
    QStringList members;
    const QStringList files = getFiles(root);
    // Cuts the root and its slash: with root /src/kit (8 characters), /src/kit/bin/run becomes
    // bin/run. Entries that are not files, such as links to folders, are dropped.
    for (const QString &file : files)
        if (QFileInfo(file).isFile())
            members << file.mid(root.size() + 1);
    return members;
}

qint64 FileSystemArchive::size(const QStringList &members)
{
    qint64 total = 0;
    for (const QString &member : members) {
        const QFileInfo info(m_path + QLatin1Char('/') + member);
        // Members that are missing or not files add nothing.
        if (info.isFile())
            total += info.size();
    }
    return total;
}

void FileSystemArchive::extract(const QStringList &members, const QDir &directory)
{
    // One flush for the whole tree when it is done, not one per file.
    QTx::DeferredFileSync sync(directory.absolutePath());
    emit extractingArchive(m_path);
    qint64 total = 0;
    for (const QString &member : members) {
        // Checked before the name is joined to either path. A throw here leaves the members before
        // it already copied.
        if (!isSafeMemberName(member))
            throw InstallException(QStringLiteral("Unsafe member name ") + member);
        const QString source = m_path + QLatin1Char('/') + member;
        const QString destination = directory.absolutePath() + QLatin1Char('/') + member;
        emit extractingFile(member);
        total += copyMember(source, destination);
        // Reports the running total, not the member's own size: files of 100 and 50 bytes give
        // 100, then 150.
        emit extractedFile(total);
    }
}

// Whole parts are compared, so a..b passes while ../b fails. A doubled or trailing slash yields an
// empty part and is refused as well.
bool isSafeMemberName(const QString &member)
{
    if (member.isEmpty() || member.startsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = member.split(QLatin1Char('/'));
    for (const QString &part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}
