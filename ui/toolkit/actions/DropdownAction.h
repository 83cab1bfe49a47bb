// An action that carries a popup menu: its tool buttons get the menu (held down, or on a click
// when made so), and in a popup menu it becomes a submenu entry.
#pragma once

#include "ui/toolkit/actions/OmbrelAction.h"

#include <QMenu>

class DropdownAction : public OmbrelAction
{
    Q_OBJECT

public:
    // Texts from the arguments; a click does not open the menu.
    DropdownAction(const QString &text, const QIcon &iconSet, const QString &menuText, QKeySequence accel,
                   QObject *parent, QMenu *menu, const char *name = nullptr, bool toggle = false,
                   int popupDelay = 0);
    // Texts from the catalogue by the name.
    DropdownAction(QObject *parent, QMenu *menu, const char *name = nullptr, bool toggle = false,
                   bool clickOpensMenu = false, int popupDelay = 0);

    QMenu *menu() const { return m_menu; }
    // Gives the menu to every live tool button; submenu entries made earlier keep the old one.
    void setMenu(QMenu *menu);
    bool clickOpensMenu() const { return m_clickOpensMenu; }
    // 0: the menu opens from an arrow beside the button; more: it opens when the button is
    // held down.
    int popupDelay() const { return m_popupDelay; }
    // The live tool buttons made for the action, in order of making.
    QList<QToolButton *> toolButtons() const;

    // A popup menu gets a submenu entry with the menu text (not tied to the action); any
    // other container as for OmbrelAction.
    bool addTo(QWidget *container) override;
    void addedTo(QWidget *actionWidget, QWidget *container) override;

protected:
    // Qt's tool-bar buttons follow by themselves; the recorded buttons are set here. No
    // enableChanged() and no refresh of the other places.
    void enabledStateChanged() override;

private:
    void prune();

    bool m_clickOpensMenu = false;
    int m_popupDelay = 0;
    QPointer<QMenu> m_menu;
    QList<QPointer<QToolButton>> m_toolButtons;
};
