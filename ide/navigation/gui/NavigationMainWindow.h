// What the source navigation views ask of the IDE's main window: going to a symbol's place,
// opening a file, the active project and its file types, the output window, and processing
// events during long work. The main window installs its own; the default answers none and
// does nothing.
#pragma once

#include <QString>

class Bookmark;
class BuildLog;
class FileTypes;
class ProjectElement;
class QWidget;

class NavigationMainWindow
{
public:
    virtual ~NavigationMainWindow() = default;
    // Records a waypoint, opens the record's file at its line and column and hands `text` (a
    // symbol's name) to the editor.
    virtual void goToBookmarkWithSnapback(const Bookmark &, const QString &) {}
    // Opens the file according to its file type, with the edit state (Edit::ModState); a file
    // open already comes to the front as it is.
    virtual void openFile(const QString &, int /*state*/) {}
    // Runs the full project-open dialog modally at the place (a Where::Place value).
    virtual void runProjectOpenDialog(QWidget *, int) {}
    // Opens the record's file as a text document at its line and column, handing the context
    // text to the editor's go-to-line; nothing when the file cannot be opened.
    virtual void goToBookmark(const Bookmark &, const QString &) {}

    // The active project (none by default) and the name of the active build configuration.
    virtual ProjectElement *activeProjectElement() const { return nullptr; }
    virtual QString buildConfiguration() const { return {}; }
    // The main window's table of file types; null when there is none.
    virtual FileTypes *fileTypes() const { return nullptr; }
    // Adds the log as a page with that title to the output window.
    virtual void addBuildLog(BuildLog *, const QString &) {}
    // Handles pending events in the middle of long work while user input is kept out (the
    // application's busy mode). The default processes everything but user input, which waits
    // until the work is over.
    virtual void processEventsBusy();
};

// The installed main window services; never null.
NavigationMainWindow *navigationMainWindow();
// Installs services (null restores the default); the caller keeps ownership.
void setNavigationMainWindow(NavigationMainWindow *window);
