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
