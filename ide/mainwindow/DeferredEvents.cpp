/*
 * Carries out work put off to the event loop, if its target still exists: a delivered event is
 * matched to its class and then activated.
 */
#include "ide/mainwindow/DeferredEvents.h"

#include "ui/toolkit/actions/OmbrelAction.h"

DeferredAction::DeferredAction(QAction *command) : QEvent(QEvent::User), m_command(command) {}

void DeferredAction::activate()
{
    if (!m_command)
        return;
    // Emitting activated directly leaves the checked state alone, where trigger would toggle a
    // checkable command.
    if (auto *ombrel = qobject_cast<OmbrelAction *>(m_command.data()))
        emit ombrel->activated();
    else
        m_command->trigger();
}

DeferredFocusEvent::DeferredFocusEvent(QWidget *widget) : QEvent(QEvent::User), m_widget(widget) {}

void DeferredFocusEvent::activate()
{
    if (m_widget)
        m_widget->setFocus();
}

bool deliverDeferredEvent(QEvent *event)
{
    if (event->type() != QEvent::User)
        return false;
    // Other events may also have the type QEvent::User, so the class is tested as well.
    if (auto *action = dynamic_cast<DeferredAction *>(event)) {
        action->activate();
        return true;
    }
    if (auto *focus = dynamic_cast<DeferredFocusEvent *>(event)) {
        focus->activate();
        return true;
    }
    return false;
}
