/*
 * Runs a window drag as a small state machine fed by the window groups' mouse and key events. A
 * press only records where it happened; the first move beyond the drag distance puts the window
 * into a new translucent floating group, and later moves shift that group and mark the target. The
 * release docks the window in the group under the cursor or in a new heads-up display. Points are
 * kept in global coordinates, and a live m_floatingGroup is what tells a running drag from a mere
 * press.
 */
#include "ui/docking/docking/DragAndDock.h"

#include "ui/docking/docking/DockingServices.h"
#include "ui/docking/docking/HUD.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

DragAndDock &DragAndDock::instance()
{
    static DragAndDock machine;
    return machine;
}

void DragAndDock::install()
{
    WindowGroup::setDragHandler(&instance());
}

void DragAndDock::deleteOnRelease(QToolButton *button)
{
    m_deleteOnRelease.append(button);
}

void DragAndDock::deleteHighlight()
{
    if (m_targetHighlight)
        m_targetHighlight->deleteLater();
    m_targetHighlight = nullptr;
}

bool DragAndDock::mousePress(WindowGroup *group, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return m_moving;
    const QPoint global = event->globalPosition().toPoint();
    const QPoint local = group->mapFromGlobal(global);
    // A press on the outermost pixel of the group (its border) never starts a drag.
    if (local.x() < 1 || local.y() < 1 || local.x() >= group->width() - 1 || local.y() >= group->height() - 1) {
        // In a group 200 pixels wide, x from 1 to 198 can start a drag, while 0 and 199 count as
        // border.
        m_dragger = nullptr;
        return false;
    }
    m_clickPoint = global;
    m_dragger = group;
    // Later positions are this origin plus the cursor's travel since the click, which keeps the
    // grabbed spot under the cursor: origin (100, 100), click (150, 110) and cursor (170, 140)
    // give (120, 130).
    m_originPoint = group->mapToGlobal(QPoint(0, 0));
    return true;
}

bool DragAndDock::mouseMove(WindowGroup *, QMouseEvent *event)
{
    if (!m_dragger)
        return false;
    const QPoint cursor = event->globalPosition().toPoint();
    if (!m_floatingGroup) {
        // Horizontal and vertical travel are added: with a drag distance of 10, a move by 6 and 4
        // is still a click, one by 6 and 5 starts the drag.
        if ((m_clickPoint - cursor).manhattanLength() <= QApplication::startDragDistance())
            return false;
        QWidget *dragged = m_dragger->topWidget();
        if (!dragged)
            return false;
        // Set before the window changes groups, so that moving() already answers true during the
        // docking below.
        m_moving = true;
        const QPoint position = m_originPoint + (cursor - m_clickPoint);
        auto *floating = new WindowGroup(docking::mainWindow(), QStringLiteral("Floating"), dragged->windowTitle(),
                                         Qt::Dialog | Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
        floating->setAttribute(Qt::WA_DeleteOnClose);
        floating->setGeometry(QRect(position, m_dragger->size()));
        floating->dockWidget(dragged, 2);
        floating->setWindowOpacity(0.8);
        m_floatingGroup = floating;
        // From here on the floating group is the dragger, because it takes the grabs below and
        // mouseRelease gives them back through m_dragger.
        m_dragger = floating;
        // Comes after the docking, as the display the window was taken from may now host nothing.
        HUD::garbageCollect();
        showDockSites();
        floating->show();
        floating->raise();
        // The grabs follow show() because a widget must be visible to grab the mouse.
        floating->grabKeyboard();
        floating->grabMouse(Qt::SizeAllCursor);
        return true;
    }
    m_floatingGroup->move(m_originPoint + (cursor - m_clickPoint));
    WindowGroup *target = (event->modifiers() & Qt::ControlModifier) ? nullptr : dropGroup(cursor);
    if (target) {
        // The label is rebuilt only when the target changes. The old one has to go first, since
        // createDropHighlight just overwrites the pointer.
        if (target != m_targetGroup) {
            deleteHighlight();
            m_targetGroup = target;
            createDropHighlight();
        }
    } else {
        deleteHighlight();
        m_targetGroup = nullptr;
    }
    return false;
}

bool DragAndDock::mouseRelease(WindowGroup *, QMouseEvent *event)
{
    if (m_dragger) {
        m_dragger->releaseKeyboard();
        m_dragger->releaseMouse();
    }
    if (event->button() == Qt::LeftButton && m_moving) {
        m_moving = false;
        if (WindowGroup *floating = m_floatingGroup) {
            // Buttons handed to deleteOnRelease live until the drag ends; the guarded pointers
            // skip those destroyed in the meantime.
            for (const QPointer<QToolButton> &button : std::as_const(m_deleteOnRelease))
                if (button)
                    button->deleteLater();
            m_deleteOnRelease.clear();
            const QPoint cursor = event->globalPosition().toPoint();
            floating->move(m_originPoint + (cursor - m_clickPoint));
            // Looked up again instead of using m_targetGroup, since the cursor may have moved
            // after the last move event.
            WindowGroup *target = dropGroup(cursor);
            floating->setWindowOpacity(1.0);
            QWidget *dragged = floating->topWidget();
            if (!target || (event->modifiers() & Qt::ControlModifier)) {
                // The new display starts hidden, receives the window and takes over the floating
                // group's place before it is shown.
                HUD *hud = createHUD();
                if (dragged)
                    hud->windowGroup()->dockWidget(dragged, 2);
                hud->setGeometry(floating->geometry());
                hud->show();
            } else if (dragged) {
                target->dockWidget(dragged, 2);
            }
            // Runs once the window has its new home; earlier, a new display would still be empty
            // and could be discarded.
            HUD::garbageCollect();
            floating->deleteLater();
            m_floatingGroup = nullptr;
            // The floating group may still be listed, as deleteLater destroys it only after
            // control returns to the event loop.
            for (WindowGroup *group : WindowGroup::groupList())
                if (group != floating)
                    group->setAppearance();
            m_targetGroup = nullptr;
            deleteHighlight();
        }
    }
    m_dragger = nullptr;
    return true;
}

bool DragAndDock::key(WindowGroup *, QKeyEvent *event)
{
    if (!m_floatingGroup)
        return false;
    // Control switches docking off and on without waiting for a mouse move, so the target is found
    // from the current cursor position when the key comes up.
    if (event->key() == Qt::Key_Control) {
        if (event->type() == QEvent::KeyPress) {
            deleteHighlight();
            m_targetGroup = nullptr;
        } else if (event->type() == QEvent::KeyRelease) {
            m_targetGroup = dropGroup(QCursor::pos());
            createDropHighlight();
        }
    }
    return event->type() == QEvent::KeyPress;
}

WindowGroup *DragAndDock::dropGroup(const QPoint &globalPoint)
{
    QWidget *main = docking::mainWindow();
    const WindowGroup *floating = instance().m_floatingGroup;
    for (int pass = 0; pass < 2; ++pass) {
        for (WindowGroup *group : WindowGroup::groupList()) {
            // The floating group travels under the cursor and would otherwise be found as its own
            // target.
            if (group == floating || !group->isVisible())
                continue;
            const bool inMain = group->window() == main;
            // Pass 0 skips groups inside the main window and pass 1 skips the others, so a display
            // lying over the main window wins at a point they share.
            if ((pass == 0) == inMain)
                continue;
            if (group->rect().contains(group->mapFromGlobal(globalPoint)))
                return group;
        }
    }
    return nullptr;
}

void DragAndDock::createDropHighlight()
{
    if (!m_targetGroup)
        return;
    auto *label = new QLabel(QStringLiteral("Dock Here"), nullptr,
                             Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    label->setObjectName(QStringLiteral("dock-here-label"));
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_DeleteOnClose);
    // Without a heading the label is a strip 20 pixels high across the group's width.
    const QSize size = m_targetGroup->heading() ? m_targetGroup->heading()->size() : QSize(m_targetGroup->width(), 20);
    label->setGeometry(QRect(m_targetGroup->mapToGlobal(QPoint(1, 1)), size));
    label->show();
    m_targetHighlight = label;
}

void DragAndDock::showDockSites()
{
    for (WindowGroup *group : WindowGroup::groupList()) {
        for (QWidget *w = group; w; w = w->parentWidget()) {
            // Shows the group and its ancestors but stops below a display, which would otherwise
            // appear in a perspective where it is recorded as hidden.
            if (qobject_cast<HUD *>(w))
                break;
            w->show();
        }
    }
}
