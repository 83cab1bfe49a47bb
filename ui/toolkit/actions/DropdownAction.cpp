/*
 * Hands one popup menu to the tool buttons made for an action. addedTo() records each button, and
 * setMenu() and enabledStateChanged() later walk that record to pass changes on. Buttons and menu
 * are held by guarded pointers, so either may be destroyed elsewhere first.
 */
#include "ui/toolkit/actions/DropdownAction.h"

#include <QToolButton>

namespace {

void giveMenu(QToolButton *button, QMenu *menu, int popupDelay)
{
    button->setMenu(menu);
    // The delay is only compared with zero: 0 gives the arrow, while 1 and 600 both give the same
    // held-down mode.
    button->setPopupMode(popupDelay == 0 ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
}

} // namespace

DropdownAction::DropdownAction(const QString &text, const QIcon &iconSet, const QString &menuText,
                               QKeySequence accel, QObject *parent, QMenu *menu, const char *name, bool toggle,
                               int popupDelay)
    : OmbrelAction(text, iconSet, menuText, accel, parent, name, toggle)
    , m_popupDelay(popupDelay)
    , m_menu(menu)
{
}

DropdownAction::DropdownAction(QObject *parent, QMenu *menu, const char *name, bool toggle, bool clickOpensMenu,
                               int popupDelay)
    : OmbrelAction(parent, name, toggle)
    , m_clickOpensMenu(clickOpensMenu)
    , m_popupDelay(popupDelay)
    , m_menu(menu)
{
}

void DropdownAction::prune()
{
    // A destroyed button leaves a null entry behind; dropping these keeps the list from growing as
    // containers are rebuilt.
    m_toolButtons.removeIf([](const QPointer<QToolButton> &b) { return b.isNull(); });
}

QList<QToolButton *> DropdownAction::toolButtons() const
{
    QList<QToolButton *> live;
    for (const QPointer<QToolButton> &button : m_toolButtons)
        if (button)
            live.append(button);
    return live;
}

void DropdownAction::setMenu(QMenu *menu)
{
    m_menu = menu;
    prune();
    for (const QPointer<QToolButton> &button : std::as_const(m_toolButtons))
        if (button)
            giveMenu(button, menu, m_popupDelay);
}

bool DropdownAction::addTo(QWidget *container)
{
    if (auto *popup = qobject_cast<QMenu *>(container)) {
        QAction *entry = popup->addAction(menuText());
        // Without a menu the entry stays a plain item. Text and menu are read once, here.
        if (m_menu)
            entry->setMenu(m_menu.data());
        return true;
    }
    return OmbrelAction::addTo(container);
}

void DropdownAction::addedTo(QWidget *actionWidget, QWidget *)
{
    auto *button = qobject_cast<QToolButton *>(actionWidget);
    if (!button)
        return;
    // The button gets the current menu even when that is null; a later setMenu() reaches it
    // through the record.
    giveMenu(button, m_menu, m_popupDelay);
    prune();
    m_toolButtons.append(button);
    if (m_clickOpensMenu) {
        QPointer<QToolButton> guard(button);
        connect(button, &QToolButton::clicked, this, [guard] {
            // The menu is looked up at click time, so a replaced menu opens correctly and a click
            // without one does nothing.
            if (guard && guard->menu())
                guard->showMenu();
        });
    }
}

void DropdownAction::enabledStateChanged()
{
    prune();
    for (const QPointer<QToolButton> &button : std::as_const(m_toolButtons))
        if (button)
            button->setEnabled(isEnabled());
}
