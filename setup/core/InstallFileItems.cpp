/*
 * Copies, extracts and deletes the product's files, expanding the macros of a destination each
 * time it is used. Failures and the user's Cancel leave the items as exceptions. The uninstall
 * methods note the folder of each file while they delete, and prune those folders once the loop is
 * over, since a folder can only be empty by then. An archive item works from its member list,
 * which comes either from setFiles() or from opening the archive.
 */
#include "setup/core/InstallFileItems.h"

#include "foundation/QTxFiles.h"
#include "setup/core/Archive.h"
#include "setup/core/InstallApplication.h"
#include "setup/core/InstallException.h"
#include "setup/core/InstallMacros.h"
#include "setup/core/InstallPrompts.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

namespace {

// False as well when there is no application object, and keepOnRemove then has no effect.
bool isRemoveMode()
{
    InstallApplication *application = InstallApplication::current();
    return application && application->mode() == InstallApplication::Remove;
}

InstallConfigurationItem::InstalledState stateOf(int found, int total)
{
    // Tested before the zero case, so an item without files (0 of 0) counts as fully installed; 1
    // of 3 is partial.
    if (found == total)
        return InstallConfigurationItem::fullyInstalled;
    return found == 0 ? InstallConfigurationItem::notInstalled : InstallConfigurationItem::partiallyInstalled;
}

} // namespace

// Keeps the list sorted by falling path length. A subfolder's path is longer than its parent's, so
// it is pruned first. With "/a/b" in the list, "/a/b/c" goes in front of it and "/a/x", of equal
// length, behind it. A duplicate is met before any shorter entry, so the early return catches it.
void InstallFolderList::add(const QString &folder)
{
    for (qsizetype i = 0; i < m_folders.size(); ++i) {
        const QString &entry = m_folders.at(i);
        if (entry == folder)
            return;
        if (entry.size() < folder.size()) {
            m_folders.insert(i, folder);
            return;
        }
    }
    m_folders.append(folder);
}

void InstallFolderList::prune(bool climbFromExisting) const
{
    for (const QString &recorded : m_folders) {
        QDir dir(recorded);
        // Without climbing, a folder that is gone fails the next loop's test and its parents are
        // left alone.
        if (climbFromExisting)
            while (!dir.exists() && !dir.isRoot())
                dir = QTx::parentDir(dir);
        while (dir.exists() && !dir.isRoot() && dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty()) {
            // A folder that cannot be removed ends the climb; going on would try the same one for
            // ever.
            if (!QTx::removeDir(dir.absolutePath()))
                break;
            dir = QTx::parentDir(dir);
        }
    }
}

void installRemoveFile(const QString &path)
{
    for (;;) {
        // Looked up afresh on each pass, so a file that has vanished while the question was open
        // ends the loop. The link test is needed because isFile() follows links and is false for a
        // dangling one.
        const QFileInfo info(path);
        if (!(info.isFile() || info.isSymLink()) || QTx::removeFile(path))
            return;
        const int answer = installAsk(
            QStringLiteral("Cannot remove ") + info.fileName(),
            QStringLiteral("The file ") + path +
                QStringLiteral(" cannot be removed, please check that it is not in use.<p>Click Retry to remove file, "
                               "Ignore to skip the file or Cancel to terminate installation."),
            InstallRetry | InstallIgnore | InstallCancel, InstallRetry);
        if (answer == InstallCancel)
            throw InstallUserCancelException();
        // Ignore and 0 (box closed, or no prompter) both leave the file in place and let the
        // removal go on.
        if (answer != InstallRetry)
            return;
    }
}

InstallFilesConfigurationItem::InstallFilesConfigurationItem(const InstallFiles *table, InstallConfigurationItem *parent,
                                                             const QString &name, const QString &description,
                                                             InstallationLevel level, bool visible, OsType osTypes)
    : InstallConfigurationItem(parent, name, description, level, visible, osTypes), m_table(table)
{
    // A null table gives a count of 0, which turns the loops over the records into no-ops.
    while (m_table && m_table[m_count].source)
        ++m_count;
}

void InstallFilesConfigurationItem::installItem()
{
    setTotalSteps(m_count);
    for (int i = 0; i < m_count; ++i) {
        // Emitted before the skips below, so that records which copy nothing still advance the
        // progress.
        emit progress(i);
        const InstallFiles &record = m_table[i];
        if (record.flags & InstallFiles::uninstallOnly)
            continue;
        // May ask the user for a missing file, and throws when that is given up.
        const QString source = findInstallationFile(QString::fromLocal8Bit(record.source));
        const QString destination = InstallMacros::expand(QString::fromLocal8Bit(record.destination));
        const QFileInfo from(source);
        // The source's date and size are handed over for the decision about the destination; a
        // refusal skips this record, not the whole item.
        if (!InstallApplication::checkFileWrite(from.lastModified(), quint64(from.size()), destination))
            continue;
        const QString folder = QFileInfo(destination).absolutePath();
        if (!QTx::makeDir(folder))
            throw InstallException(QStringLiteral("Cannot create folder ") + folder);
        if (!QTx::copyFile(source, destination, false))
            throw InstallException(QStringLiteral("Cannot copy file ") + source + QStringLiteral(" to ") + destination);
    }
}

void InstallFilesConfigurationItem::uninstallItem()
{
    setTotalSteps(m_count);
    InstallFolderList folders;
    const bool removing = isRemoveMode();
    for (int i = 0; i < m_count; ++i) {
        emit progress(i);
        const InstallFiles &record = m_table[i];
        // Skipped before its folder is noted, so a kept file does not put its folder up for
        // pruning. In other modes the file is deleted like the rest.
        if (removing && (record.flags & InstallFiles::keepOnRemove))
            continue;
        const QString destination = InstallMacros::expand(QString::fromLocal8Bit(record.destination));
        folders.add(QFileInfo(destination).absolutePath());
        installRemoveFile(destination);
    }
    folders.prune(false);
}

// Goes by existence alone; a file with another date or size still counts as found.
void InstallFilesConfigurationItem::installedItem()
{
    int found = 0;
    for (int i = 0; i < m_count; ++i)
        if (QFileInfo::exists(InstallMacros::expand(QString::fromLocal8Bit(m_table[i].destination))))
            ++found;
    setInstalledState(stateOf(found, m_count));
}

InstallFileRemovalConfigurationItem::InstallFileRemovalConfigurationItem(InstallConfigurationItem *parent,
                                                                         const QString &name,
                                                                         const QString &description,
                                                                         InstallationLevel level, bool visible)
    : InstallConfigurationItem(parent, name, description, level, visible, allOsTypes)
{
}

void InstallFileRemovalConfigurationItem::uninstallItem()
{
    emit progress(0);
    setTotalSteps(int(m_paths.size()));
    InstallFolderList folders;
    int k = 0;
    for (const QString &text : std::as_const(m_paths)) {
        const QString path = InstallMacros::expand(text);
        // Noted even when the file is absent, so that folders left empty are still cleared.
        folders.add(QFileInfo(path).absolutePath());
        if (QFileInfo(path).isFile())
            installRemoveFile(path);
        emit progress(++k);
    }
    // The listed files may be gone together with their folder, so pruning starts at the nearest
    // ancestor that exists. With "/p/log/old" gone and "/p/log" empty, "/p/log" is removed, then
    // "/p" if that leaves it empty.
    folders.prune(true);
}

InstallArchiveConfigurationItem::InstallArchiveConfigurationItem(const QString &source, const QString &filter,
                                                                 const QString &destination,
                                                                 InstallConfigurationItem *parent, const QString &name,
                                                                 const QString &description, InstallationLevel level,
                                                                 bool visible, OsType osTypes, int actions)
    : InstallConfigurationItem(parent, name, description, level, visible, osTypes), m_source(source), m_filter(filter),
      m_destination(destination), m_actions(actions)
{
}

void InstallArchiveConfigurationItem::setFiles(const QStringList &files)
{
    m_files.clear();
    for (const QString &member : files)
        if (isSafeMemberName(member))
            m_files << member;
    // Set for an empty list too: a known list without members must not make installedItem() open
    // the archive.
    m_filesKnown = true;
}

// The caller owns the returned archive. Opening it also replaces m_files with the members that
// pass the filter.
Archive *InstallArchiveConfigurationItem::openArchive()
{
    const QString path = findInstallationFile(m_source);
    Archive *archive = Archive::create(path);
    if (!archive)
        throw InstallException(QStringLiteral("Cannot open archive ") + path);
    const QRegularExpression filter(m_filter);
    QStringList members;
    const QStringList all = archive->dir();
    // The pattern may match anywhere in the name unless it is anchored: "^bin/" takes "bin/tool"
    // but not "lib/bin/tool", while "bin/" takes both.
    for (const QString &member : all)
        if (m_filter.isEmpty() || filter.match(member).hasMatch())
            members << member;
    setFiles(members);
    return archive;
}

void InstallArchiveConfigurationItem::installItem()
{
    if (!(m_actions & extractMembers))
        return;
    // Has to come before size() and extract(), which use the member list it fills.
    std::unique_ptr<Archive> archive(openArchive());
    emit progress(0);
    const qint64 total = archive->size(m_files);
    // The progress signals carry int steps: a total past 2 GiB is counted in KiB.
    const int shift = total > qint64(INT32_MAX) ? 10 : 0;
    // Total and progress must use the same shift. 3 GiB is 3221225472 bytes, too many for an int,
    // and becomes 3145728 steps.
    setTotalSteps(int(total >> shift));
    connect(archive.get(), &Archive::extractedFile, this, [this, shift](qint64 bytes) { emit progress(int(bytes >> shift)); });
    connect(archive.get(), &Archive::extractingFile, this, [this](const QString &file) { emit progress(file); });
    archive->extract(m_files, QDir(InstallMacros::expand(m_destination)));
}

// Works from the member list alone, so the archive need not be at hand; with no list filled in,
// nothing is deleted.
void InstallArchiveConfigurationItem::uninstallItem()
{
    if (!(m_actions & removeMembers))
        return;
    emit progress(0);
    setTotalSteps(int(m_files.size()));
    const QString base = InstallMacros::expand(m_destination);
    InstallFolderList folders;
    int k = 0;
    for (const QString &member : std::as_const(m_files)) {
        const QString path = base + QLatin1Char('/') + member;
        folders.add(QFileInfo(path).absolutePath());
        if (QFileInfo(path).isFile())
            installRemoveFile(path);
        emit progress(++k);
    }
    folders.prune(false);
}

void InstallArchiveConfigurationItem::installedItem()
{
    // Opened just for its member list and discarded. This can prompt for the archive, and throws
    // if it is not located or cannot be opened.
    if (!m_filesKnown)
        delete openArchive();
    const QString base = InstallMacros::expand(m_destination);
    int found = 0;
    for (const QString &member : std::as_const(m_files))
        if (QFileInfo::exists(base + QLatin1Char('/') + member))
            ++found;
    setInstalledState(stateOf(found, int(m_files.size())));
}
