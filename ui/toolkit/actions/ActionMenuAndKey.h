// What the IDE's two command families (OmbrelAction, FluentAction) share: the menu-text
// template with its %1 run-time argument, and the secondary key, a shortcut of the action's own
// on the nearest widget above it or, for an action without one, on the family's key window
// once that window is known.
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

#include <functional>

class ActionMenuAndKey;

// The window that carries the secondary keys of one family's actions without a widget above
// them, and the actions waiting for it.
class SecondaryKeyWindow
{
public:
    // Null forgets the window; a window makes the shortcuts of the actions waiting for one.
    void set(QWidget *window);
    QWidget *window() const { return m_window; }

private:
    friend class ActionMenuAndKey;
    QPointer<QWidget> m_window;
    QList<ActionMenuAndKey *> m_waiting;
};

class ActionMenuAndKey
{
public:
    // fire runs when the secondary key is pressed.
    ActionMenuAndKey(QAction *action, SecondaryKeyWindow &keyWindow, std::function<void()> fire);
    ~ActionMenuAndKey();
    ActionMenuAndKey(const ActionMenuAndKey &) = delete;
    ActionMenuAndKey &operator=(const ActionMenuAndKey &) = delete;

    // The template with %1 replaced by " argument" (nothing for an empty argument).
    static QString realMenuText(const QString &menuTemplate, const QString &argument);

    // A template given at construction: the menu shows it without argument.
    void initMenuText(const QString &menuTemplate);
    // A new template: filled with the current argument, the action's text changed only when the
    // filled text differs.
    void setMenuText(const QString &text);
    void setArgument(const QString &argument);
    const QString &menuTemplate() const { return m_menuTemplate; }
    const QString &argument() const { return m_argument; }

    // An empty key matches no key press, but still makes a shortcut.
    void setSecondaryAccel(QKeySequence key);
    QKeySequence secondaryAccel() const { return m_key; }
    // Null while the key has no widget to live on.
    QShortcut *secondaryShortcut() const { return m_shortcut; }

private:
    friend class SecondaryKeyWindow;
    void makeShortcut();
    QWidget *host() const;

    QAction *m_action;
    SecondaryKeyWindow &m_keyWindow;
    std::function<void()> m_fire;
    QString m_menuTemplate;
    QString m_argument;
    QKeySequence m_key;
    QPointer<QShortcut> m_shortcut;
};
