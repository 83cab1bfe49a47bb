// The current executable: the active executable project's program file and its reader, kept
// until a build or a change of project invalidates it.
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/WindowPeers.h"

#include "ide/targetviews/MemoryUsageWindow.h"

#include "buildsystem/BuildSystem.h"
#include "debugger/ObjectFileInterface.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "project/ProjectSystem.h"

Path OmbrelWindow::getCurrentExecutablePath()
{
    ProjectElement *project = projectWindow ? projectWindow->getActiveProjectElement()
                                            : mainwindow::windowPeers()->activeProjectElement();
    if (!project || !projectSystem || !::buildSystem)
        return Path();
    const QString type = projectSystem->getProjectType(project);
    if (type != u"Executable" && type != u"Externally Built Executable")
        return Path();
    return Path(::buildSystem->output(project, buildConfiguration(), true));
}

ObjectFileInterface *OmbrelWindow::getCurrentExecutableObjectFileInterface(bool load)
{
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
    m_executableInterface.reset();
    // What shows the executable reads it again: a shown Memory Usage window at once, a hidden
    // one when it is next shown.
    for (MemoryUsageWindow *usage : findChildren<MemoryUsageWindow *>())
        usage->invalidate();
}

ObjectFileInterface *OmbrelWindow::getObjectFileInterface(const Path &, bool)
{
    return nullptr;
}
