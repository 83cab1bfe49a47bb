#include "ide/navigation/gui/NavigationMainWindow.h"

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
