// The menu bar's Alt+letter keys belong to the menu bar. A button of the same window whose text
// marks the same letter (a tool-bar button made from a command whose text is "&Paste", a strip
// button "R&eset") takes a mnemonic too, and Qt then finds the key ambiguous: it hands the key
// to one owner after the other, and a button that gets it only takes the keyboard focus, so
// Alt+P from the editor opens no Project menu. Installed on a main window, the guard releases
// every such button mnemonic as the key is pressed, before Qt looks the key up, so the menu
// opens every time (buttons re-take their mnemonic whenever their text is set again).
#pragma once

#include <QKeySequence>
#include <QObject>

class QMainWindow;

class MenuBarMnemonicGuard : public QObject
{
public:
    // Watches the keys for the window's widgets; a child of the window.
    explicit MenuBarMnemonicGuard(QMainWindow *window);

    // Releases the mnemonics of the window's buttons that equal the key when a visible, enabled
    // title of the window's menu bar has that key as its mnemonic; the number released.
    static int yieldToMenuBar(QMainWindow *window, const QKeySequence &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMainWindow *m_window;
};
