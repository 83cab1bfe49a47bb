#include "ui/docking/docking/DockingServices.h"

#include "foundation/Seams.h"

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

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("dockingWindowServices", "main window services", "no perspectives, no dock window list",
           [] { return dockingWindowServices != nullptr; });
