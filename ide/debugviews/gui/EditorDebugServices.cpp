/*
 * Answers the editors' questions about the debugger and carries out their requests by passing them
 * to the host's current debugger or to the active watch window. The debugger is fetched anew for
 * each request, as it exists only at times, and without one the answers are "no" or -1. Lines
 * count from 1.
 */
#include "ide/debugviews/gui/EditorDebugServices.h"

#include "debugger/symdbgif.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/gui/WatchWindow.h"
#include "ide/editor/core/BreakpointMarks.h"
#include "ui/toolkit/actions/WindowAction.h"
#include "target/DebuggerBreakpoint.h"

DebugViewsHost *EditorDebugServices::host() const
{
    // The installed host is looked up at each call, so this object may be made before that host
    // is.
    return m_host ? m_host : debugViewsHostInstance();
}

bool EditorDebugServices::debugging() const
{
    const int state = host()->state();
    return host()->debugger() && (state == DebugViewsHost::Running || state == DebugViewsHost::Stopped);
}

bool EditorDebugServices::canBreakAt(const Path &file, int line, bool *hasBreakpoint, bool *visible)
{
    *hasBreakpoint = *visible = false;
    SymbolicDebuggerInterface *d = host()->debugger();
    if (!d || line < 1)
        return false;
    DebuggerBreakpoint *existing = nullptr;
    const bool can = d->canBreakAt(QString(), file, line, existing);
    // The store marks its own rows; another breakpoint of the debugger's is marked on the line
    // its address maps to, not on every line whose code starts there.
    BreakpointMarks *marks = breakpointMarks();
    Path mapped;
    if (existing && ((marks && marks->ownsBreakpoint(existing)) || d->breakpointLine(existing, mapped) != line ||
                     !(mapped == file)))
        existing = nullptr;
    if (existing) {
        *hasBreakpoint = true;
        *visible = existing->isVisible();
    }
    // Whether the line can break is reported independently of any breakpoint dropped above.
    return can;
}

int EditorDebugServices::lineAddress(const Path &file, int line)
{
    SymbolicDebuggerInterface *d = host()->debugger();
    if (!d || line < 1)
        return -1;
    const unsigned address = d->getLineAddress(QString(), file, line);
    // The editor takes the address as an int; the debugger's 0xFFFFFFFF is its "no code".
    return address == 0xFFFFFFFFu ? -1 : int(address);
}

bool EditorDebugServices::setTemporaryBreakpoint(const Path &file, int line)
{
    SymbolicDebuggerInterface *d = host()->debugger();
    // The debugger returns the breakpoint it made; null means that none was set.
    return d && d->setBreakpoint(QString(), file, line, 0, true, true, QString(), QString()) != nullptr;
}

bool EditorDebugServices::setNextStatement(const Path &file, int line)
{
    SymbolicDebuggerInterface *d = host()->debugger();
    // The execution point is moved only while the program is stopped, and in the frame selected in
    // the debug views.
    return d && host()->state() == DebugViewsHost::Stopped && d->setNextStatement(host()->selectedFrame(), file, line);
}

void EditorDebugServices::locateMemory(const QString &address, const QString &size)
{
    host()->locateMemory(address, size);
}

void EditorDebugServices::addWatch(const QString &file, int line, const QString &expression)
{
    const QString text = expression.trimmed();
    // Blank text or a missing watch window makes the request do nothing.
    if (text.isEmpty() || !activeWatchWindow)
        return;
    activeWatchWindow->addWatch(Path(file), line, text, text);
    if (windowManagement)
        windowManagement->showWindow(activeWatchWindow);
}

void EditorDebugServices::removeWatch(const QString &file, int line, const QString &expression)
{
    const QString text = expression.trimmed();
    if (text.isEmpty() || !activeWatchWindow)
        return;
    activeWatchWindow->removeWatch(Path(file), line, text);
    // The window is shown after a removal too, so the user sees the changed list.
    if (windowManagement)
        windowManagement->showWindow(activeWatchWindow);
}
