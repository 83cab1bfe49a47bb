// Minimal bodies of window operations the target side calls whose full versions belong to the
// debug commands, the documents and the build log.
#include "ide/mainwindow/OmbrelWindow.h"

#include "ui/toolkit/actions/WindowAction.h"

void OmbrelWindow::debugStart(ProjectElement *project, const QString &configuration)
{
    setState(Running);
    emit startingDebugger(project, configuration);
}

void OmbrelWindow::debugStop()
{
    setState(Idle);
    emit stoppingDebugger();
}

void OmbrelWindow::onBreakpoint()
{
    setState(Stopped);
}

bool OmbrelWindow::operationCancelled()
{
    return false;
}

