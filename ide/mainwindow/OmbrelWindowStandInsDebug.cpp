// Stand-ins for operations of other areas of the main window that the debug commands use.
#include "ide/mainwindow/OmbrelWindow.h"

#include <QFileDialog>

namespace {
TargetInterface *standInTarget = nullptr;
}

void OmbrelWindow::displayError(const QString &text)
{
    showError(text);
}

QString OmbrelWindow::selectFile(const QString &directory, const QString &fileName, const QString &caption,
                                 const QString &)
{
    return QFileDialog::getOpenFileName(this, caption, directory.isEmpty() ? fileName : directory + '/' + fileName);
}

TargetInterface *DravoOmbrelWindow::targetInterface() const
{
    return standInTarget;
}

void DravoOmbrelWindow::setTargetInterface(TargetInterface *target)
{
    standInTarget = target;
}
