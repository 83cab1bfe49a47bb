// What the IDE editor asks of the rest of the IDE: the debugger and the main window's debug
// state, source control and the main window's file and browser services.
// Each has a harmless default (nothing is debugged, nothing under source control, nothing
// opened); the IDE installs its own through OmbrelCodeEdit's setters.
// Lines given to these services count from 1.
#pragma once

#include "foundation/Bookmark.h"
#include "foundation/Path.h"

#include <QString>
#include <QStringList>

class BuildLog;
class ProjectElement;
class QWidget;

class CodeEditDebugServices
{
public:
    virtual ~CodeEditDebugServices() = default;
    // A debugging is in progress (the main window shows "Running" or "Stopped").
    virtual bool debugging() const { return false; }
    // Whether the debugger can break at the line; hasBreakpoint and visible tell whether it holds
    // a breakpoint there and whether that breakpoint is visible.
    virtual bool canBreakAt(const Path &, int, bool *hasBreakpoint, bool *visible)
    {
        *hasBreakpoint = *visible = false;
        return false;
    }
    // The line's code address; -1 when it has none.
    virtual int lineAddress(const Path &, int) { return -1; }
    // A temporary breakpoint at the line; false when the debugger refused it.
    virtual bool setTemporaryBreakpoint(const Path &, int) { return false; }
    virtual bool setNextStatement(const Path &, int) { return false; }
    // The active watch window's entries, and the active memory window.
    virtual void addWatch(const QString &, int, const QString &) {}
    virtual void removeWatch(const QString &, int, const QString &) {}
    virtual void locateMemory(const QString & /*address*/, const QString & /*size*/) {}
    // The modal quick-watch dialog for the expression.
    virtual void quickWatch(QWidget *, const QString &, int, const QString &) {}
};

class CodeEditSourceControl
{
public:
    virtual ~CodeEditSourceControl() = default;
    // Called before the first change of a file that exists on disk: checks the file out when the
    // project window's selected element is that file, it is under source control, the provider
    // can check out and it is not checked out already. inhibitDialog skips the confirmation.
    virtual void checkOutOnEdit(const Path &, bool /*inhibitDialog*/) {}
    // A source-control system is configured and active.
    virtual bool active() const { return false; }
    // The active provider can check files out (and undo a check-out).
    virtual bool supportsCheckOut() const { return false; }
    // Refreshes the file data of the project window's selected element and tells whether its
    // path is the file.
    virtual bool selectedElementIs(const Path &) { return false; }
};

class CodeEditWindowServices
{
public:
    virtual ~CodeEditWindowServices() = default;
    virtual void openFile(const Path &) {}
    virtual void runScript(const QString & /*fileName*/, const QString & /*text*/) {}
    virtual void showURL(const QString &) {}
    // The modal comparison of two texts.
    virtual void compareTexts(QWidget *, const QString & /*caption*/, const QString & /*leftTitle*/,
                              const QStringList & /*left*/, const QString & /*rightTitle*/, const QStringList & /*right*/)
    {
    }
    // A bookmark the bookmarks window holds for a file: its line (from 0), fill and digit (1 to 9
    // for a numbered bookmark, 0 for a plain one).
    struct LineBookmark
    {
        int line = 0;
        int fill = 0;
        int digit = 0;
    };
    virtual QList<LineBookmark> bookmarks(const QString &) { return {}; }
    virtual void setBookmark(const QString &, int, int, int) {}
    virtual void clearBookmark(const QString &, int) {}

    // Records the current place as a snap-back point, then opens the bookmark's file at its
    // line and column; a text is looked for on that line (empty: the line and column).
    virtual void goToBookmarkWithSnapback(const Bookmark &, const QString & /*text*/) {}
    // Shows the bookmark's title in the status bar by its level and opens its place.
    virtual void locateBookmark(const Bookmark &) {}
    // The main window's state: 2 while the target runs, 3 while it is stopped, else not
    // debugging.
    virtual int windowState() const { return 0; }
    // The active build configuration's name.
    virtual QString buildConfiguration() const { return QString(); }
    // The project element selected in the project window, when a solution is open; else null.
    virtual ProjectElement *selectedElement() const { return nullptr; }
    // Adds a log to the main window's build logs under the name.
    virtual void addBuildLog(BuildLog *, const QString & /*name*/) {}
    // The 0-based lines where the functions of the file, as stored on disk, stand (the source
    // navigation's C parser); none without it.
    virtual QList<int> functionLines(const Path &) { return {}; }
};
