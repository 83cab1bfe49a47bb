// What the dock windows, window groups and splitters ask of the main window. The main window
// installs its implementation in dockingWindowServices at start-up; until then (and in tests
// without one) the answers are the harmless ones given beside each operation.
#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

class OmbrelDockWindow;
class QWidget;

class DockingWindowServices
{
public:
    virtual ~DockingWindowServices() = default;

    // The main window: parent of the dock windows and of their commands. Default: none.
    virtual QWidget *mainWindow() const = 0;
    // The perspective shown now ("Standard", "Debug", ...). Default "Standard".
    virtual QString activePerspective() const = 0;
    // Makes the perspective the active one; the switch itself is switchPerspective's.
    virtual void setActivePerspective(const QString &perspective) = 0;
    // True once the main window has made its dock windows; a switch before then moves none.
    virtual bool hasDockWindowList() const = 0;
    // Every dock window made at start-up, in creation order.
    virtual QList<OmbrelDockWindow *> dockWindowList() const = 0;

    // Editors: document windows (code, binary, difference, browser ...). Default: none is.
    virtual bool isEditor(const QWidget *widget) const = 0;
    // The editor's file in the operating system's form (empty for an untitled one).
    virtual QString editorFileName(const QWidget *editor) const = 0;
    virtual bool isEditorModified(const QWidget *editor) const = 0;
    // Closes the editor the way its own close command does (it may ask to save).
    virtual void closeEditor(QWidget *editor) = 0;
    // The name of the context strip the group shows for its visible widget ("DiffStrip",
    // "HTMLStrip", "DebugStrip", "StandardStrip"), empty for none. It follows the main
    // window's working state (0 idle, 1 building, 2 and 3 debugging).
    virtual QString contextStripName(const QWidget *widget) const = 0;
    // Refreshes the enabled state of the commands for the widget that has the focus.
    virtual void updateGUI(QWidget *widget) = 0;

    // The splash screen's status line and its fade-in picture; nothing when there is none.
    virtual void splashMessage(const QString &text) = 0;
    virtual void splashPixmap(const QPixmap &pixmap) = 0;
};

extern DockingWindowServices *dockingWindowServices;

namespace docking {
QWidget *mainWindow();
QString activePerspective();
QList<OmbrelDockWindow *> dockWindowList();
bool hasDockWindowList();
bool isEditor(const QWidget *widget);
QString editorFileName(const QWidget *editor);
} // namespace docking
