// Minimal forms of the document, solution and debug-start operations that the build commands
// call, until their own implementations are in place.
#include "ide/mainwindow/OmbrelWindow.h"

#include "buildsystem/BuildSystem.h"
#include "debugger/ObjectFileInterface.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "project/ProjectSystem.h"

// Opens text in code editors and finds the executable that the active project builds. New editors
// are made without a parent and handed to addWindow(), and a path that is already open yields its
// existing editor. The executable's path follows from the active project, its type and the build
// system, and is empty when one of these does not fit. The object-file interface for that path is
// kept until invalidateCurrentExecutable() drops it.
bool OmbrelWindow::saveAll()
{
    return true;
}

void OmbrelWindow::refreshEditors() {}

void OmbrelWindow::showWindow(QWidget *window, bool focus)
{
    if (!window)
        return;
    if (focus)
        focusWindow(window);
    else
        window->show();
}

OmbrelCodeEdit *OmbrelWindow::createNewTextEditor(const QString &pattern)
{
    // One counter for the process: the first editor gets 1, the next 2, and a number is not used
    // again after its editor closes.
    static int untitled = 0;
    auto *editor = new OmbrelCodeEdit(nullptr, nullptr, Qt::WindowFlags(), OmbrelCodeEdit::Text);
    const QString name = pattern.arg(++untitled);
    editor->setFilename(Path(name), false);
    editor->setWindowTitle(name);
    addWindow(editor);
    return editor;
}

CodeEdit *OmbrelWindow::openTextFile(const Path &path, Edit::ModState, const QString &, const QPixmap &)
{
    if (CodeEdit *open = findOpenFile(path, CodeEdit::TextKind))
        return open;
    auto *editor = new OmbrelCodeEdit(nullptr, nullptr, Qt::WindowFlags(), OmbrelCodeEdit::Text);
    // The editor has not been added to the window yet, so a failed load must delete it here.
    if (!editor->load(path)) {
        delete editor;
        return nullptr;
    }
    addWindow(editor);
    return editor;
}

bool OmbrelWindow::checkNotDebugging()
{
    return m_state != Running && m_state != Stopped;
}

bool DravoOmbrelWindow::checkNotDebugging()
{
    return OmbrelWindow::checkNotDebugging();
}

void OmbrelWindow::debugExecute(ProjectElement *, const QString &) {}

void OmbrelWindow::startDebugging(ProjectElement *, const QString &, int) {}

Path OmbrelWindow::getCurrentExecutablePath()
{
    ProjectElement *project = projectWindow ? projectWindow->getActiveProjectElement()
                                            : (MainWindowHooks::activeProjectElement
                                                   ? MainWindowHooks::activeProjectElement()
                                                   : nullptr);
    if (!project || !projectSystem || !::buildSystem)
        return Path();
    const QString type = projectSystem->getProjectType(project);
    if (type != u"Executable" && type != u"Externally Built Executable")
        return Path();
    return Path(::buildSystem->output(project, buildConfiguration(), true));
}

ObjectFileInterface *OmbrelWindow::getCurrentExecutableObjectFileInterface(bool load)
{
    // A kept interface will do unless it was made without loading and loading is now asked for;
    // then it is made again.
    if (m_executableInterface && (m_executableInterfaceLoaded || !load))
        return m_executableInterface.get();
    const Path path = getCurrentExecutablePath();
    if (!path.isEmpty() && path.exists()) {
        m_executableInterface.reset(getObjectFileInterface(path, load));
        m_executableInterfaceLoaded = load;
    }
    return m_executableInterface.get();
}

void OmbrelWindow::invalidateCurrentExecutable()
{
    // The loaded flag may keep its value, since it is read only when the pointer is set.
    m_executableInterface.reset();
}

ObjectFileInterface *OmbrelWindow::getObjectFileInterface(const Path &, bool)
{
    return nullptr;
}
