#include "ide/navigation/gui/NavigationMainWindow.h"

#include "foundation/Seams.h"

#include <QCoreApplication>

namespace {

NavigationMainWindow defaultWindow;
NavigationMainWindow *installedWindow = nullptr;

} // namespace

NavigationMainWindow *navigationMainWindow()
{
    return installedWindow ? installedWindow : &defaultWindow;
}

void setNavigationMainWindow(NavigationMainWindow *window)
{
    installedWindow = window;
}

void NavigationMainWindow::processEventsBusy()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("setNavigationMainWindow", "main window services", "the navigator opens nothing",
           [] { return seams::derived(navigationMainWindow()); });
