#include "ide/navigation/gui/NavigationMainWindow.h"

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
