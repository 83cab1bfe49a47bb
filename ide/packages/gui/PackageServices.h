// What the running IDE gives the package library: the package system with its download queue,
// the settings it works by (package source, checking for packages, proxy, transfer time-out,
// size bound, download history), the message boxes and file dialogs through which an install
// asks the user, the "&Downloads" window under View > Tool Windows, and the "&Network Log" pane
// while network debugging is on. The start-up calls installPackageServices once, after the main
// window and its menus exist and before the package directory is set.
#pragma once

#include <QString>

#include <functional>

class BuildLog;
class DownloadsWindow;
class PackageSystemUserInterface;
class QWidget;

// The download limits of the catalogue's Internet Options, read by key from the product
// settings: the seconds a request may go without data ("Environment/Internet/Transfer Timeout",
// default 60) and the most megabytes a download may have when the package list names no size
// ("Environment/Internet/Max Download Size", default 1024; 0: any size).
inline const QString transferTimeoutSetting = QStringLiteral("Environment/Internet/Transfer Timeout");
inline const QString maxDownloadSizeSetting = QStringLiteral("Environment/Internet/Max Download Size");

// What the package library asks of the main window besides parenting its dialogs (the start-up
// passes the window's own members): a log pane put into the output window under its caption, a
// note on the status line (an install's outcome), and the packages page shown in its browser.
struct PackageWindowCalls
{
    std::function<void(BuildLog *, const QString &)> addBuildLog;
    std::function<void(const QString &)> showNote;
    std::function<void()> viewPackages;
};
void installPackageServices(QWidget *mainWindow, PackageWindowCalls calls);
// Undoes installPackageServices' reach of the main window (the package system and its windows
// stay): the package commands then open nothing.
void withdrawPackageServices();

// The downloads window made by installPackageServices; null before.
DownloadsWindow *downloadsWindow();

// Applies the internet and package settings to the package system and its queue again (the
// install does it once, and again whenever one of them changes).
void applyPackageSettings();

// The message-box user interface of installs (also for tests that drive it on a display).
PackageSystemUserInterface *packageUserInterface(QWidget *mainWindow);
