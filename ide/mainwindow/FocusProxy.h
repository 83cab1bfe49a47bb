// A command forwarder that names no receiver: when it fires it calls its slot on the common
// proxy target when one is set, else on the focus widget or the nearest parent whose class
// (or a base) declares the slot, else on the main window's current editor when that declares
// it; otherwise nothing happens. So one command acts on whichever editor, view or dock window
// the user works in.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class FocusProxy : public QObject
{
    Q_OBJECT

public:
    // slot: a normalised signature such as "paste()"; it takes no arguments.
    FocusProxy(QObject *parent, const char *slot);

    const QByteArray &slot() const { return m_slot; }
    // The object the slot would be called on now, or null.
    QObject *target() const;

    // The widget whose context menu triggered the current command (null when none).
    static void setProxyWidget(QWidget *widget);
    static QWidget *proxyWidget();
    // Where the walk ends: the main window's (ombrelWindow's) current code editor, null when
    // there is none; a test gives its own with setCurrentEditorSource (empty: the window's).
    static void setCurrentEditorSource(std::function<QObject *()> source);
    static QObject *currentEditor();

    // The first object from the widget up its parents whose class or bases declare the slot.
    static QObject *findSlot(QObject *start, const QByteArray &slot);
    // The object a command of the slot would reach from `start` (instead of the focus widget):
    // start or a parent, else the current editor; null when none declares it.
    static QObject *targetFrom(QObject *start, const char *slot);

public slots:
    void activated();

private:
    QByteArray m_slot;
};
