// What the IDE editor asks of the rest of the IDE: the debugger and the main window's debug
// state, source control and the main window's file and browser services.
// Each has a harmless default (nothing is debugged, nothing under source control, nothing
// opened); the IDE installs its own through OmbrelCodeEdit's setters.
// Lines given to these services count from 1.
#pragma once

#include "foundation/Path.h"

#include <QString>
#include <QStringList>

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
    // The bookmarks the bookmarks window holds for a file: line (from 0) and fill.
    virtual QList<QPair<int, int>> bookmarks(const QString &) { return {}; }
    virtual void setBookmark(const QString &, int, int, int) {}
    virtual void clearBookmark(const QString &, int) {}
};
