// Minimal document, window and solution operations used by navigation and browsing.
#include "ide/mainwindow/OmbrelWindow.h"

#include "foundation/HException.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "project/ProjectSystem.h"
#include "project/SolutionFile.h"
#include "ui/toolkit/actions/WindowAction.h"

#include <QFileInfo>

// Opens files and solutions for navigation, reporting failure by a null pointer or false.
// openFile() goes through openTextFile(), which reuses an open editor or loads a new one and gives
// it the focus either way. A solution is loaded by the project system directly, and its errors are
// shown to the user.
CodeEdit *OmbrelWindow::openTextFile(const Path &path, Edit::ModState, const QString &, const QPixmap &)
{
    const QString file = path.osPathQString();
    if (!QFileInfo(file).isFile())
        return nullptr;
    CodeEdit *edit = findOpenFile(path, CodeEdit::TextKind);
    if (!edit) {
        auto *source = new OmbrelCodeEdit(nullptr, nullptr, Qt::WindowFlags(), OmbrelCodeEdit::Text);
        // Only an editor that has loaded is titled and added; before that nobody else owns it.
        if (!source->load(path)) {
            delete source;
            return nullptr;
        }
        source->setWindowTitle(QFileInfo(file).fileName());
        addWindow(source);
        edit = source;
    }
    focusWindow(edit);
    return edit;
}

Edit *OmbrelWindow::openFile(const Path &path, Edit::ModState state)
{
    return openTextFile(path, state, QString(), QPixmap());
}

void OmbrelWindow::showWindow(QWidget *window)
{
    // Without a window manager the window is shown directly, and a null one is ignored.
    if (windowManagement)
        windowManagement->showWindow(window);
    else if (window)
        window->show();
}

bool OmbrelWindow::openSolution(const QString &fileName)
{
    if (!projectSystem)
        return false;
    try {
        projectSystem->loadSolution(QFileInfo(fileName).absoluteFilePath());
    } catch (const SolutionLoadError &e) {
        showError(e.text());
        return false;
    } catch (const HException &e) {
        showError(e.message());
        return false;
    }
    return projectSystem->haveSolution();
}
