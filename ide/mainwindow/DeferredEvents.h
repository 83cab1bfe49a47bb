// Two custom events that let work be done later from the event loop: a deferred command
// activation and a deferred focus change. Both have the type QEvent::User (1000) and are posted
// to the application object, which hands them to deliverDeferredEvent.
#pragma once

#include <QAction>
#include <QEvent>
#include <QPointer>
#include <QWidget>

class DeferredAction : public QEvent
{
public:
    explicit DeferredAction(QAction *command);
    // Emits the command's activated() (an OmbrelAction's), else triggers it; nothing when the
    // command has gone.
    void activate();
    QAction *command() const { return m_command; }

private:
    QPointer<QAction> m_command;
};

class DeferredFocusEvent : public QEvent
{
public:
    explicit DeferredFocusEvent(QWidget *widget);
    // Gives the widget the keyboard focus if it still exists.
    void activate();
    QWidget *widget() const { return m_widget; }

private:
    QPointer<QWidget> m_widget;
};

// Performs a delivered event of type 1000 of either class; false for any other event.
bool deliverDeferredEvent(QEvent *event);
