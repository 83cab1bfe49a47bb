#include "ui/toolkit/actions/WindowAction.h"

#include "foundation/Seams.h"

WindowManagement *windowManagement = nullptr;

WindowAction::WindowAction(QObject *parent, QWidget *window, const char *name)
    : QAction(parent)
    , m_window(window)
{
    setObjectName(QString::fromUtf8(name));
}

void WindowAction::show()
{
    if (windowManagement)
        windowManagement->showWindow(m_window);
}

void WindowAction::focus()
{
    if (windowManagement)
        windowManagement->focusWindow(m_window);
}

void WindowAction::hide()
{
    if (windowManagement)
        windowManagement->hideWindow(m_window);
}

void WindowAction::toggle()
{
    if (windowManagement)
        windowManagement->toggleWindow(m_window);
}

void WindowAction::toggle(bool on)
{
    if (on)
        show();
    else
        hide();
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("windowManagement", "main window services", "tool windows cannot be shown from commands",
           [] { return windowManagement != nullptr; });
