// The main window's file questions and the File menu's open commands; the register datasheets
// of memory-map files, opened through their file type.
#include "ide/mainwindow/OmbrelWindow.h"

#include "foundation/Path.h"
#include "ide/dialogs/FileDialog.h"
#include "ide/dialogs/FindDialog.h"
#include "project/FileType.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A memory-map file (the XML document type of board and device memory definitions) opens as
// a read-only register datasheet.
class DatasheetFileType : public FileType
{
public:
    explicit DatasheetFileType(FileTypeHandler *handler)
        : FileType(QStringLiteral("Memory Map File"), false, Edit | View, View, true, handler)
    {
    }
    // Editing and viewing do the same thing, so the sheet is read-only whichever of the two is
    // asked for. The project file plays no part.
    bool edit(const Path &path, ProjectFile *) override { return openSheet(path); }
    bool view(const Path &path, ProjectFile *) override { return openSheet(path); }

private:
    static bool openSheet(const Path &path)
    {
        // The leading :: is needed: inside this class plain Edit is the flag inherited from
        // FileType, not the global Edit that holds the open modes. The result is false when there
        // is no main window or no sheet was opened.
        return ombrelWindow &&
               ombrelWindow->openDatasheetFile(path, QString(), true, true, ::Edit::ReadOnlyFile) != nullptr;
    }
};

} // namespace

void OmbrelWindow::registerDocumentFileTypes()
{
    m_fileTypes.add(QStringLiteral("Board_Memory_Definition_File"), new DatasheetFileType(this));
}

// The caller's folder comes first, then the folder of the last successful selection, then the home
// folder. The result is therefore not empty on the first question of a run either.
QString OmbrelWindow::startDirectory(const QString &directory) const
{
    if (!directory.isEmpty())
        return directory;
    if (!m_fileDialogInitialDirectory.isEmpty())
        return m_fileDialogInitialDirectory;
    return QDir::homePath();
}

// When several names come back only the first is kept. A cancelled question gives an empty string,
// since value(0) of an empty list is a default one.
QString OmbrelWindow::selectFile(const QString &directory, const QString &fileName, const QString &caption,
                                 const QString &okText)
{
    const QStringList files = selectFiles(directory, fileName, caption, okText);
    return files.value(0);
}

void OmbrelWindow::setFileDialog(FileDialog *dialog)
{
    m_fileDialog = dialog;
}

FileDialog *OmbrelWindow::fileDialog() const
{
    return m_fileDialog;
}

void OmbrelWindow::setFindFilesDialog(FindFilesDialog *dialog)
{
    m_findFilesDialog = dialog;
}

FindFilesDialog *OmbrelWindow::findFilesDialog() const
{
    return m_findFilesDialog;
}

// An installed dialog answers for itself. The stored filter counts only while there is none.
QString OmbrelWindow::fileDialogDefaultFilter() const
{
    return m_fileDialog ? m_fileDialog->defaultFilter() : m_fileDialogDefaultFilter;
}

// An empty filter replaces the stored text but is not handed to the dialog, which keeps the
// default it has.
void OmbrelWindow::setFileDialogDefaultFilter(const QString &filter)
{
    m_fileDialogDefaultFilter = filter;
    if (m_fileDialog && !filter.isEmpty())
        m_fileDialog->setDefaultFilter(filter);
}

// Cancelling returns an empty list and leaves the remembered folder alone. Choosing
// /work/app/main.c stores /work/app, which startDirectory then offers to the next question that
// names no folder, whichever command asks it.
QStringList OmbrelWindow::selectFiles(const QString &directory, const QString &fileName, const QString &caption,
                                      const QString &okText)
{
    // The window's own dialog keeps its filters and the default one from question to question.
    FileDialog plain(this);
    FileDialog &dialog = m_fileDialog ? *m_fileDialog : plain;
    dialog.setInitialDirectory(startDirectory(directory));
    const QStringList files = dialog.getFileNames(true, true, false, startDirectory(directory), fileName, caption, okText);
    // The next question starts where this one ended.
    if (!files.isEmpty())
        m_fileDialogInitialDirectory = QFileInfo(files.first()).absolutePath();
    return files;
}

// With Control held the command becomes quick open, and no file dialog appears. A cancelled dialog
// gives an empty list, so the loop opens nothing.
void OmbrelWindow::fileOpenFileClicked()
{
    if (m_controlDown) {
        openQuickClicked();
        return;
    }
    for (const QString &file : selectFiles(QString(), QString(), QStringLiteral("Open File"), QString()))
        openFile(Path(file), Edit::Writable);
}

void OmbrelWindow::fileOpenTextFileClicked()
{
    for (const QString &file : selectFiles(QString(), QString(), QStringLiteral("Open As Text"), QString()))
        openTextFile(Path(file), Edit::Writable, QString(), QPixmap());
}

// Like the text command, this forces the kind of editor for each chosen file, where
// fileOpenFileClicked leaves that choice to openFile.
void OmbrelWindow::fileOpenBinaryFileClicked()
{
    for (const QString &file : selectFiles(QString(), QString(), QStringLiteral("Open As Binary"), QString()))
        openBinaryFile(Path(file), Edit::Writable, QPixmap());
}
