// What the main window asks of the systems beside it, as typed hosts: the makers it calls while
// it is built (its dialogs, the filters of its file dialog, the update icons of its status bar),
// the explorer's project elements and the package system its commands read, and the
// application's input blocking while a long operation of the window processes events. Each is a
// class whose default answers nothing; the parts table's rows install the program's own
// (`main window makers` before the window is made, `main window peer hooks` once the tool
// windows exist, the start-up's `input blocking` before the window shows), and a test installs
// its own. Each is a seam: one left out is a line of the wiring report.
#pragma once

class OmbrelWindow;
class ProjectElement;
class QObject;
class QString;
class QWidget;

namespace mainwindow {

class WindowMakers
{
public:
    virtual ~WindowMakers() = default;
    // The status-bar icons announcing a newer release and package updates, children of the
    // status bar; null: no icon.
    virtual QWidget *makeReleaseUpdateIcon(QWidget *statusBar);
    virtual QWidget *makePackageUpdateIcon(QWidget *statusBar);
    // Makes the window's file dialog and find-in-files dialog, parented to it; then each filter
    // group is handed to addFileDialogFilter: the wildcards joined by ";", the description, and
    // whether it is the default (the first group only).
    virtual void createDialogs(OmbrelWindow *window);
    virtual void addFileDialogFilter(const QString &patterns, const QString &description, bool isDefault);
};

class WindowPeers
{
public:
    virtual ~WindowPeers() = default;
    // The explorer's active project and its selected element; null when there is none.
    virtual ProjectElement *activeProjectElement();
    virtual ProjectElement *selectedElement();
    // Installs a package file under its name (a later start's file, a file opened by its type).
    virtual void installPackageFile(const QString &path, const QString &name);
};

class InputBlocking
{
public:
    virtual ~InputBlocking() = default;
    // Sets the application's flag that drops input while a long operation processes events
    // (only Escape and the cancel button, when given, get through); returns the old flag.
    virtual bool setInputBlocked(bool blocked, QObject *cancelButton) = 0;
};

// The installed host, else one that makes and answers nothing.
WindowMakers *windowMakers();
void setWindowMakers(WindowMakers *makers);
WindowPeers *windowPeers();
void setWindowPeers(WindowPeers *peers);
// The installed blocking, else null: the window then drops the input itself.
InputBlocking *inputBlocking();
void setInputBlocking(InputBlocking *blocking);

} // namespace mainwindow
