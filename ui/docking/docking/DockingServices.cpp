#include "ui/docking/docking/DockingServices.h"

DockingWindowServices *dockingWindowServices = nullptr;

namespace docking {

QWidget *mainWindow()
{
    return dockingWindowServices ? dockingWindowServices->mainWindow() : nullptr;
}

QString activePerspective()
{
    return dockingWindowServices ? dockingWindowServices->activePerspective() : QStringLiteral("Standard");
}

QList<OmbrelDockWindow *> dockWindowList()
{
    return dockingWindowServices ? dockingWindowServices->dockWindowList() : QList<OmbrelDockWindow *>();
}

bool hasDockWindowList()
{
    return dockingWindowServices && dockingWindowServices->hasDockWindowList();
}

bool isEditor(const QWidget *widget)
{
    return widget && dockingWindowServices && dockingWindowServices->isEditor(widget);
}

QString editorFileName(const QWidget *editor)
{
    return dockingWindowServices ? dockingWindowServices->editorFileName(editor) : QString();
}

} // namespace docking
