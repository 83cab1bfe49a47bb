// The main window's layout between runs: splitter sizes per perspective, the window's normal
// geometry, state and tool-bar arrangement, mirroring and resetting the layout, and the check
// for files changed outside the IDE each time the window becomes active.
#include "ide/mainwindow/OmbrelWindow.h"

#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/docking/docking/OmbrelSplitter.h"
#include "ui/docking/docking/WindowGroup.h"
#include "ui/toolkit/actions/OmbrelAction.h"

#include <QEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QTimer>

namespace {

// Full screen is judged by the command's check mark, not by the window's state. Without a command
// table the answer is false.
bool fullScreenOn()
{
    OmbrelAction *a = ::actions ? ::actions->command(QStringLiteral("ViewFullScreen")) : nullptr;
    return a && a->isChecked();
}

} // namespace

void OmbrelWindow::saveSplitters()
{
    // Sizes are stored under the perspective's name, so before a perspective is set there is
    // nothing to store them under.
    if (m_perspective.isEmpty())
        return;
    for (OmbrelSplitter *s : findChildren<OmbrelSplitter *>())
        s->saveState(m_perspective);
}

void OmbrelWindow::restoreSplitters()
{
    for (OmbrelSplitter *s : findChildren<OmbrelSplitter *>())
        s->loadState(m_perspective);
}

void OmbrelWindow::windowResetLayout()
{
    WindowGroup::resetWindows(m_perspective);
}

void OmbrelWindow::reverseLayout()
{
    // The whole arrangement is noted before anything moves, because docking one window changes the
    // groups, the tabs and the front windows that the later ones would be read from.
    struct Placed {
        OmbrelDockWindow *dock;
        WindowGroup *group;
        bool front;
        bool tabbed;
    };
    QList<Placed> placed;
    for (OmbrelDockWindow *d : findChildren<OmbrelDockWindow *>()) {
        WindowGroup *g = WindowGroup::hostOf(d);
        // When no host is recorded, the nearest group among the window's parents is taken. If
        // there is none either, the window is left out of the mirroring.
        for (QObject *o = d; !g && o; o = o->parent())
            g = qobject_cast<WindowGroup *>(o);
        placed.append({d, g, g && g->topWidget() == d, g && g->widgetIndex(d) >= 0});
    }
    for (const Placed &p : std::as_const(placed)) {
        if (!p.group)
            continue;
        // Only one of the two replacements runs, so a name changed from Left to Right is not
        // changed back. A name with neither word stays the same, and the window is docked again in
        // its own group.
        QString name = p.group->objectName();
        if (name.contains(QLatin1String("Left")))
            name.replace(QLatin1String("Left"), QLatin1String("Right"));
        else if (name.contains(QLatin1String("Right")))
            name.replace(QLatin1String("Right"), QLatin1String("Left"));
        for (WindowGroup *g : WindowGroup::groupList())
            if (g->objectName() == name)
                g->dockWidget(p.dock, p.tabbed ? 1 : 0);
    }
    // Front windows are raised in a second pass, once all are docked, since a window docked later
    // could cover one raised earlier.
    for (const Placed &p : std::as_const(placed))
        if (p.front)
            showWindow(p.dock, false);
}

void OmbrelWindow::saveSettings()
{
    if (!environment)
        return;
    // The state from Qt is binary, so it is stored as Base64 text.
    if (environment->mainWindowToolbarState)
        environment->mainWindowToolbarState->setValue(QString::fromLatin1(saveState().toBase64()));
    // The normal geometry is stored even while the window is maximized or full screen, so that
    // there is an ordinary size to return to. An invalid one, never recorded, does not overwrite
    // the stored value.
    if (environment->mainWindowGeometry && m_normalGeometry.isValid())
        environment->mainWindowGeometry->setValue(m_normalGeometry);
    // Full screen is tested first, so a window that is both full screen and maximized is stored as
    // "Fulled".
    if (environment->mainWindowState)
        environment->mainWindowState->setValue(fullScreenOn() ? QStringLiteral("Fulled")
                                               : isMaximized() ? QStringLiteral("Maximized")
                                                               : QStringLiteral("Normal"));
    environment->saveSettings();
}

void OmbrelWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The window manager has made the window maximized or full screen: its size now holds what
    // the layout needs.
    if (m_minimumHeld && (isMaximized() || isFullScreen()) && event->size() != m_normalGeometry.size())
        QTimer::singleShot(0, this, &OmbrelWindow::releaseMinimum);
    // Sizes taken while minimized, maximized or full screen are not recorded. The test for the
    // command table comes first because fullScreenOn would answer false without it, whatever the
    // window shows.
    if (::actions && !isMinimized() && !isMaximized() && !fullScreenOn())
        m_normalGeometry = geometry();
}

void OmbrelWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // Moving follows the same rule as resizing, so the stored position stays that of the ordinary
    // window.
    if (::actions && !isMinimized() && !isMaximized() && !fullScreenOn())
        m_normalGeometry = geometry();
}
