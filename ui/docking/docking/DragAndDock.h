// Drag and dock: a window dragged out of its group by the heading, a tab or document button or
// any free part of the group travels in a translucent floating group; dropped on a group it
// becomes that group's active window, dropped over no group (or with Control held) it founds a
// heads-up display. The target is marked by a "Dock Here" label over its heading.
#pragma once

#include "ui/docking/docking/WindowGroup.h"

#include <QLabel>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QToolButton>

class DragAndDock : public WindowGroupDragHandler
{
public:
    // The one machine, installed as the window groups' drag handler by install().
    static DragAndDock &instance();
    static void install();

    bool mousePress(WindowGroup *group, QMouseEvent *event) override;
    bool mouseMove(WindowGroup *group, QMouseEvent *event) override;
    bool mouseRelease(WindowGroup *group, QMouseEvent *event) override;
    bool key(WindowGroup *group, QKeyEvent *event) override;
    bool moving() const override { return m_moving; }
    bool dragInProgress() const override { return m_floatingGroup != nullptr; }
    void deleteOnRelease(QToolButton *button) override;

    // The visible group under the global point, heads-up displays' groups first; null for none.
    static WindowGroup *dropGroup(const QPoint &globalPoint);
    void createDropHighlight();
    static void showDockSites();

    WindowGroup *dragger() const { return m_dragger; }
    WindowGroup *floatingGroup() const { return m_floatingGroup; }
    WindowGroup *targetGroup() const { return m_targetGroup; }
    QLabel *targetHighlight() const { return m_targetHighlight; }

private:
    void deleteHighlight();

    QPointer<WindowGroup> m_dragger;
    QPoint m_clickPoint;
    QPoint m_originPoint;
    bool m_moving = false;
    QPointer<WindowGroup> m_floatingGroup;
    QPointer<WindowGroup> m_targetGroup;
    QPointer<QLabel> m_targetHighlight;
    QList<QPointer<QToolButton>> m_deleteOnRelease;
};
