// What the source navigation views ask of the IDE's main window: going to a symbol's place
// and opening a file. The main window installs its own; the default does nothing.
#pragma once

#include <QString>

class Bookmark;
class QWidget;

class NavigationMainWindow
{
public:
    virtual ~NavigationMainWindow() = default;
    // Records a waypoint, opens the record's file at its line and column and hands `text` (a
    // symbol's name) to the editor.
    virtual void goToBookmarkWithSnapback(const Bookmark &, const QString &) {}
    // Opens the file according to its file type.
    virtual void openFile(const QString &, int) {}
    // Runs the full project-open dialog modally at the place (a Where::Place value).
    virtual void runProjectOpenDialog(QWidget *, int) {}
};

// The installed main window services; never null.
NavigationMainWindow *navigationMainWindow();
// Installs services (null restores the default); the caller keeps ownership.
void setNavigationMainWindow(NavigationMainWindow *window);
