// The editors' view of the debugger: whether a debugging is in progress, where a line can
// break and whether the debugger holds a breakpoint there, line addresses, run to the caret
// and moving the execution point, all through the debug views' host, and the watches an
// editor adds to (or removes from) the active watch window. The main window installs one with
// OmbrelCodeEdit::setDebugServices.
#pragma once

#include "ide/editor/OmbrelCodeEditServices.h"

class DebugViewsHost;

class EditorDebugServices : public CodeEditDebugServices
{
public:
    // host: the main window's services (null: the installed one).
    explicit EditorDebugServices(DebugViewsHost *host = nullptr) : m_host(host) {}

    bool debugging() const override;
    bool canBreakAt(const Path &file, int line, bool *hasBreakpoint, bool *visible) override;
    int lineAddress(const Path &file, int line) override;
    bool setTemporaryBreakpoint(const Path &file, int line) override;
    bool setNextStatement(const Path &file, int line) override;
    void locateMemory(const QString &address, const QString &size) override;
    // The expression (blank: nothing) added to the active watch window, which is shown (the
    // keyboard stays where it is) so the user sees the new row; removed from it likewise.
    void addWatch(const QString &file, int line, const QString &expression) override;
    void removeWatch(const QString &file, int line, const QString &expression) override;

private:
    DebugViewsHost *host() const;
    DebugViewsHost *m_host;
};
