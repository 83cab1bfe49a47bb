/*
 * Keeps the hosts the main window calls for its dialogs, project elements and input blocking, each
 * behind a getter and a setter. The getters read the installed pointer on every call, so a newly
 * set host takes effect at the next call. The seam entries at the end let the wiring report test
 * whether each was installed.
 */
#include "ide/mainwindow/WindowPeers.h"

#include "foundation/Seams.h"

#include <QApplication>

namespace mainwindow {

QWidget *WindowMakers::makeReleaseUpdateIcon(QWidget *)
{
    return nullptr;
}

QWidget *WindowMakers::makePackageUpdateIcon(QWidget *)
{
    return nullptr;
}

void WindowMakers::createDialogs(OmbrelWindow *) {}

void WindowMakers::addFileDialogFilter(const QString &, const QString &, bool) {}

ProjectElement *WindowPeers::activeProjectElement()
{
    return nullptr;
}

ProjectElement *WindowPeers::selectedElement()
{
    return nullptr;
}

void WindowPeers::installPackageFile(const QString &, const QString &) {}

namespace {

// These stand in while nothing is installed, so windowMakers() and windowPeers() never return
// null.
WindowMakers noMakers;
WindowMakers *installedMakers = nullptr;
WindowPeers noPeers;
WindowPeers *installedPeers = nullptr;
InputBlocking *installedBlocking = nullptr;

} // namespace

WindowMakers *windowMakers()
{
    return installedMakers ? installedMakers : &noMakers;
}

// Passing null brings the default back. The pointer is only stored: the former host is not
// deleted, and the new one must outlive its use here.
void setWindowMakers(WindowMakers *makers)
{
    installedMakers = makers;
}

WindowPeers *windowPeers()
{
    return installedPeers ? installedPeers : &noPeers;
}

void setWindowPeers(WindowPeers *peers)
{
    installedPeers = peers;
}

InputBlocking *inputBlocking()
{
    return installedBlocking;
}

void setInputBlocking(InputBlocking *blocking)
{
    installedBlocking = blocking;
}

} // namespace mainwindow

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("setWindowMakers", "main window makers",
           "the main window has no file dialog with the file types' filters, no find-in-files dialog and no "
           "update icons",
           [] { return seams::derived(mainwindow::windowMakers()); });
DRAVO_SEAM("setWindowPeers", "main window peer hooks",
           "the build, debug and load commands see no active project or selection, and a package file opened "
           "or handed over by a later start is not installed",
           [] { return seams::derived(mainwindow::windowPeers()); });
// Also counts as filled when the application object is of another class than OmbrelApplication.
DRAVO_SEAM("setInputBlocking", "input blocking", "input is dropped by the window itself",
           [] { return mainwindow::inputBlocking() != nullptr || !qApp->inherits("OmbrelApplication"); });
