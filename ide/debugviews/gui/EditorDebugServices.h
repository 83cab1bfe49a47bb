// The editors' view of the debugger: whether a debugging is in progress, where a line can
// break and whether the debugger holds a breakpoint there, line addresses, run to the caret
// and moving the execution point, all through the debug views' host. The main window
// installs one with OmbrelCodeEdit::setDebugServices.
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

private:
    DebugViewsHost *host() const;
    DebugViewsHost *m_host;
};
