// The window commands of one window, forwarded to the main window's window management.
#pragma once

#include <QAction>

class QWidget;

// What the main window offers for showing, hiding and focusing its windows. The main window
// installs itself in windowManagement; while none is installed the window actions do nothing.
class WindowManagement
{
public:
    virtual ~WindowManagement() = default;
    virtual void showWindow(QWidget *window) = 0;
    virtual void hideWindow(QWidget *window) = 0;
    // Hides a visible window, else shows it without focus.
    virtual void toggleWindow(QWidget *window) = 0;
    virtual void focusWindow(QWidget *window) = 0;
};

extern WindowManagement *windowManagement;

// Never placed anywhere; its slots pass its window to the main window. It looks at no
// visibility or on state itself.
class WindowAction : public QAction
{
    Q_OBJECT

public:
    WindowAction(QObject *parent, QWidget *window, const char *name = nullptr);

    QWidget *window() const { return m_window; }

public slots:
    void show();
    void focus();
    void hide();
    void toggle();
    // showWindow for true, hideWindow for false, whatever the window's state.
    void toggle(bool on);

private:
    QWidget *m_window;
};
