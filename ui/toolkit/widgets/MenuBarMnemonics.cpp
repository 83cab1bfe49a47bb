/*
 * Watches key events through the application and, for Alt with a letter or digit, clears equal
 * button shortcuts in its window before Qt resolves the key. The event itself is never consumed,
 * so the menu bar still receives it.
 */
#include "ui/toolkit/widgets/MenuBarMnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>

MenuBarMnemonicGuard::MenuBarMnemonicGuard(QMainWindow *window) : QObject(window), m_window(window)
{
    // On the application: the focus widget gets the key first, wherever it sits in the window.
    qApp->installEventFilter(this);
}

int MenuBarMnemonicGuard::yieldToMenuBar(QMainWindow *window, const QKeySequence &key)
{
    // menuWidget() returns what is there, while menuBar() would create a bar in a window that has
    // none.
    auto *bar = qobject_cast<QMenuBar *>(window->menuWidget());
    if (!bar || key.isEmpty())
        return 0;
    bool owned = false;
    for (QAction *title : bar->actions())
        if (title->menu() && title->isVisible() && title->isEnabled() && QKeySequence::mnemonic(title->text()) == key) {
            owned = true;
            break;
        }
    if (!owned)
        return 0;
    int released = 0;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        if (button->window() == window && button->shortcut() == key) {
            button->setShortcut(QKeySequence());
            ++released;
        }
    return released;
}

bool MenuBarMnemonicGuard::eventFilter(QObject *watched, QEvent *event)
{
    // The key on its way to the focus widget, before the shortcut map looks it up.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == m_window) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        // Masking drops flags such as the keypad's, so the test asks for Alt alone: Alt+P passes,
        // Alt+Shift+P does not.
        const Qt::KeyboardModifiers modifiers =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const int k = key->key();
        if (modifiers == Qt::AltModifier && ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)))
            yieldToMenuBar(m_window, QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(k))));
    }
    return QObject::eventFilter(watched, event);
}
