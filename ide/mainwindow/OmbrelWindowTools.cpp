// The main window's commands of the auxiliary tools: the file comparison document and binary
// files opened in the hex editor.
#include "ide/mainwindow/OmbrelWindow.h"

#include "foundation/Path.h"
#include "foundation/Release.h"
#include "foundation/images/ImageGetters.h"
#include "ide/dialogs/FileDialog.h"
#include "ide/editor/CodeEdit.h"
#include "ide/toolwindows/BinaryEdit.h"
#include "ide/toolwindows/DiffDocument.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QFileInfo>

namespace {

// The absolute path of a document's file, empty for a window that is no file's editor.
QString pathOf(QWidget *window)
{
    Path file;
    if (auto *binary = qobject_cast<BinaryEdit *>(window))
        file = binary->fileName();
    else if (auto *code = qobject_cast<CodeEdit *>(window))
        file = code->filePath();
    else
        return QString();
    return QFileInfo(file.osPathQString()).absoluteFilePath();
}

} // namespace

void OmbrelWindow::toolDiffClicked()
{
    auto *document = new DiffDocument(this, nullptr, Qt::Window);
    document->setAttribute(Qt::WA_DeleteOnClose);
    document->setWindowIcon(*getFileDiffIconPixmap());
    document->setWindowTitle(QStringLiteral("File Comparison"));
    connect(document, &DiffDocument::message, this, &OmbrelWindow::showMessage);
    connect(document, &DiffDocument::note, this, &OmbrelWindow::showNote);
    addWindow(document);
    focusWindow(document);
}

QWidget *OmbrelWindow::openBinaryFile(const Path &path)
{
    const QString wanted = QFileInfo(path.osPathQString()).absoluteFilePath();
    for (QWidget *window : documentWindows()) {
        if (pathOf(window) != wanted)
            continue;
        if (qobject_cast<BinaryEdit *>(window)) {
            focusWindow(window);
            return window;
        }
        OmbrelMessageBox::popup(OmbrelMessageBox::Warning, this, QString::fromLatin1(Get_OMBREL_BRANDING()),
                                QStringLiteral("Cannot open ") + QFileInfo(wanted).fileName(),
                                QStringLiteral("The file is open in another type of editor.  Files can only be opened as\n"
                                               "one type at a time. Close the existing editor and try again."),
                                OmbrelDialog::Ok);
        return nullptr;
    }
    auto *editor = new BinaryEdit(this, nullptr, Qt::Window, Path());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    if (!editor->load(path)) {
        delete editor;
        return nullptr;
    }
    editor->setWindowIcon(*getGenericBinaryDocumentPixmap());
    editor->setWindowTitle(QFileInfo(wanted).fileName());
    addWindow(editor);
    focusWindow(editor);
    return editor;
}

void OmbrelWindow::fileOpenBinaryFileClicked()
{
    FileDialog dialog(this);
    dialog.setInitialDirectory(fileDialogInitialDirectory());
    for (const QString &file : dialog.getFileNames(true, true, false, QString(), QString(),
                                                   QStringLiteral("Open As Binary"), QStringLiteral("&Open")))
        openBinaryFile(Path(file));
}
