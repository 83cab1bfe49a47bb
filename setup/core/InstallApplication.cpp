/*
 * Settles the installer's mode from the program name, the first option and a recorded destination,
 * then passes later mode changes on to the item tree. The overwrite answers and the shutdown
 * request are static, and each new application object resets them. checkFileWrite settles the
 * existing file first and its read-only state second, each with its own remembered answer. Cancel
 * in either question and a noted shutdown leave by exception, not by a return value.
 */
#include "setup/core/InstallApplication.h"

#include "setup/core/InstallConfigurationItem.h"
#include "setup/core/InstallException.h"
#include "setup/core/InstallPrompts.h"
#include "setup/core/InstallSettingItems.h"
#include "setup/core/InstallStandardLists.h"

#include <QFileInfo>

InstallApplication *InstallApplication::sm_currentInstance = nullptr;
int InstallApplication::sm_fileOverwriteExistingFileMode = 0;
int InstallApplication::sm_fileOverwriteReadonlyFileMode = 0;
bool InstallApplication::sm_shutdownRequested = false;

// The flag stays set after the throw, so each later call throws again until a new
// InstallApplication clears it.
void InstallApplication::checkShutdown()
{
    if (sm_shutdownRequested)
        throw InstallShutdownException();
}

InstallApplication::InstallApplication(const QStringList &arguments, InstallConfigurationList *list,
                                       bool administratorRequired)
    : m_list(list), m_administratorRequired(administratorRequired)
{
    resetOverwriteModes();
    sm_shutdownRequested = false;
    setMode(Typical);
    if (!arguments.isEmpty() && QFileInfo(arguments.first()).fileName().contains(QLatin1String("uninstall"), Qt::CaseInsensitive))
        setMode(Remove);
    bool noUpgrade = false;
    // An option outranks the program name: an uninstall program started with -repair ends in
    // Repair. Arguments after this one are not read, and an unknown option leaves the mode as it
    // is.
    if (arguments.size() > 1) {
        const QString &option = arguments.at(1);
        if (option == QLatin1String("-modify"))
            setMode(Modify);
        else if (option == QLatin1String("-remove"))
            setMode(Remove);
        else if (option == QLatin1String("-repair"))
            setMode(Repair);
        else if (option == QLatin1String("-no-upgrade"))
            noUpgrade = true;
    }
    if (m_mode == Typical && !noUpgrade) {
        if (auto *standard = qobject_cast<InstallStandardInstallerConfigurationList *>(m_list)) {
            const QString destination = standard->settingKey()->get(QStringLiteral("DestDir"), QString());
            if (!destination.isEmpty() && QFileInfo::exists(destination))
                setMode(Upgrade);
        }
    }
    // Connected only after the mode is settled, so the changes above announce nothing to the
    // items; later ones run checkWillInstall from the list down.
    if (m_list)
        connect(this, &InstallApplication::modeChanged, m_list, &InstallConfigurationItem::checkWillInstall);
    sm_currentInstance = this;
}

InstallApplication::~InstallApplication()
{
    // An older object destroyed after a newer one was made must not clear the newer one's entry.
    if (sm_currentInstance == this)
        sm_currentInstance = nullptr;
}

void InstallApplication::setMode(InstallApplication::Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged(mode);
}

void InstallApplication::resetOverwriteModes()
{
    sm_fileOverwriteExistingFileMode = 0;
    sm_fileOverwriteReadonlyFileMode = 0;
}

bool InstallApplication::checkFileWrite(const QDateTime &sourceTime, quint64 sourceSize, const QString &destination)
{
    const QFileInfo info(destination);
    if (!info.exists())
        return true;
    if (!checkFileOverwriteExistingFile(sourceTime, sourceSize, destination))
        return false;
    // A fresh QFileInfo, since info was filled before the question and the file may have changed
    // while that was open.
    if (QFileInfo(destination).isWritable())
        return true;
    return checkFileOverwriteReadonlyFile(destination);
}

bool InstallApplication::checkFileOverwriteExistingFile(const QDateTime &sourceTime, quint64 sourceSize,
                                                        const QString &destination)
{
    if (sm_fileOverwriteExistingFileMode == 2)
        return false;
    const QFileInfo info(destination);
    // Times compare to the second: copies keep their source's time, which file systems store
    // at different precisions.
    const qint64 destinationTime = info.lastModified().toSecsSinceEpoch();
    const qint64 time = sourceTime.toSecsSinceEpoch();
    // Tested before the replace-all mode, so an identical file is left alone even after Yes to
    // All. Times of 100.7 s and 100.2 s both count as 100; with equal sizes the copy is skipped.
    if (destinationTime == time && quint64(info.size()) == sourceSize)
        return false;
    if (sm_fileOverwriteExistingFileMode == 1)
        return true;
    const QString prefix = QStringLiteral("Do you want to overwrite \"") + destination + QLatin1Char('"');
    QString caption, text;
    // No is preset unless the source is newer. A source time of 100 against a destination time of
    // 200 keeps No; 200 against 100 presets Yes.
    int defaultButton = InstallNo;
    if (destinationTime == time) {
        caption = info.fileName() + QStringLiteral(" already exists");
        text = prefix + QLatin1Char('?');
    } else if (time < destinationTime) {
        caption = QStringLiteral("Newer version of ") + info.fileName() + QStringLiteral(" already exists");
        text = prefix + QStringLiteral(" with older file?");
    } else {
        caption = QStringLiteral("Older version of ") + info.fileName() + QStringLiteral(" already exists");
        text = prefix + QStringLiteral(" with newer file?");
        defaultButton = InstallYes;
    }
    switch (installAsk(caption, text, InstallYes | InstallYesToAll | InstallNo | InstallNoToAll | InstallCancel, defaultButton)) {
    case InstallYes:
        return true;
    case InstallYesToAll:
        sm_fileOverwriteExistingFileMode = 1;
        return true;
    case InstallNoToAll:
        sm_fileOverwriteExistingFileMode = 2;
        return false;
    case InstallCancel:
        throw InstallUserCancelException();
    // No, or any other answer, refuses this file alone; the mode stays 0 and the next file asks
    // again.
    default:
        return false;
    }
}

bool InstallApplication::checkFileOverwriteReadonlyFile(const QString &destination)
{
    if (sm_fileOverwriteReadonlyFileMode == 2)
        return false;
    const QString fileName = QFileInfo(destination).fileName();
    // Mode 1 skips the question but still needs the loop below, which makes the file writable.
    if (sm_fileOverwriteReadonlyFileMode == 0) {
        switch (installAsk(fileName + QStringLiteral(" is a read only file"),
                           QStringLiteral("Do you want to overwrite read only file \"") + destination + QStringLiteral("\"?"),
                           InstallYes | InstallYesToAll | InstallNo | InstallNoToAll | InstallCancel, InstallNo)) {
        case InstallNo:
            return false;
        case InstallNoToAll:
            sm_fileOverwriteReadonlyFileMode = 2;
            return false;
        case InstallCancel:
            throw InstallUserCancelException();
        case InstallYesToAll:
            sm_fileOverwriteReadonlyFileMode = 1;
            break;
        default:
            break;
        }
    }
    for (;;) {
        // The owner's write bit is added to the permissions already there; a new look at the file
        // tells whether that worked.
        QFile::setPermissions(destination, QFile::permissions(destination) | QFile::WriteOwner);
        if (QFileInfo(destination).isWritable())
            return true;
        // Without anyone to answer, asking again would never end: the file is skipped.
        if (!installPrompter())
            return false;
        // The question is whether to skip, so Yes refuses the file and No goes round the loop for
        // another attempt.
        switch (installAsk(QStringLiteral("Cannot make ") + fileName + QStringLiteral(" writable"),
                           QStringLiteral("Do you want to skip over installation of ") + destination + QLatin1Char('?'),
                           InstallYes | InstallNo | InstallCancel, InstallYes)) {
        case InstallYes:
            return false;
        case InstallCancel:
            throw InstallUserCancelException();
        default:
            break;
        }
    }
}
