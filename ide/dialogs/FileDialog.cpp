/*
 * Runs a modal file dialog with the stored filters and start directory, and feeds an accepted
 * choice back into both for the next run. The shorter overloads forward to the full
 * getFileNames(), which either executes the dialog or hands it to the runner.
 */
#include "ide/dialogs/FileDialog.h"

#include "foundation/Path.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QWidget>

namespace {

// One runner is shared by all FileDialog objects and is created on first use; an empty one means
// exec().
FileDialog::Runner &runner()
{
    static FileDialog::Runner r;
    return r;
}

} // namespace

FileDialog::FileDialog(QWidget *parent, const char *name)
    : QObject(parent), m_parent(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

void FileDialog::setRunner(Runner r)
{
    runner() = std::move(r);
}

void FileDialog::setInitialDirectory(const QString &directory)
{
    m_initialDirectory = Path(directory).osPathQString();
}

QStringList FileDialog::getFileNames(bool mustExist, bool multiple, bool anyName, const QString &dir,
                                     const QString &fileName, const QString &caption, const QString &okText)
{
    // A directory passed in wins for this run; otherwise the remembered one is used.
    const QString start = dir.isEmpty() ? m_initialDirectory : dir;
    QFileDialog dialog(m_parent.data(), caption, start, m_filters.filterText());
    dialog.setModal(true);
    // The toolkit's own dialog: its buttons can be relabelled and tests can answer it.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    const QString preselect = m_filters.preselection(fileName);
    if (!preselect.isEmpty())
        dialog.selectNameFilter(preselect);
    if (mustExist && !anyName)
        dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    else
        dialog.setFileMode(QFileDialog::AnyFile);
    if (!okText.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, okText);

    QStringList result;
    if (runner()) {
        result = runner()(dialog);
    } else if (dialog.exec() == QDialog::Accepted) {
        result = dialog.selectedFiles();
    }
    // Returning before the state is touched keeps the directory and filter as they were after a
    // cancel.
    if (result.isEmpty())
        return result;
    // A runner may return several names, so a single choice is cut to the first here.
    if (!multiple)
        result = QStringList{result.first()};
    // Only the first name updates the state: "/src/a.cpp" makes "/src" the next start directory,
    // even if that run began in a directory passed by the caller.
    const QString first = result.first();
    if (!first.isEmpty()) {
        setInitialDirectory(QFileInfo(first).absolutePath());
        m_filters.noteAccepted(first);
    }
    return result;
}

QStringList FileDialog::getFileNames(bool mustExist, bool anyName, const QString &dir, const QString &fileName,
                                     const QString &caption, const QString &okText)
{
    return getFileNames(mustExist, true, anyName, dir, fileName, caption, okText);
}

QString FileDialog::getFileName(bool mustExist, bool anyName, const QString &dir, const QString &fileName,
                                const QString &caption, const QString &okText)
{
    const QStringList names = getFileNames(mustExist, false, anyName, dir, fileName, caption, okText);
    return names.isEmpty() ? QString() : names.first();
}
