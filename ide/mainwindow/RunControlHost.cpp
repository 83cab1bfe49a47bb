// The run control's host over the main window: its run state and debug commands, the session's
// start, the target's run, step and halt operations, the caret's editor (the current source, else
// a disassembly with the focus) and the window's messages. The start-up installs it as the part
// "run control host"; the scope removes it.
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/WindowServices.h"

#include "foundation/ServiceScope.h"
#include "ide/debugviews/DebugStop.h"
#include "ide/debugviews/RunControl.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/targetviews/DisassemblyCodeEdit.h"
#include "ui/docking/commands/Actions.h"

#include <QApplication>

namespace {

struct MainWindowRunControl : ide::debugviews::RunControlHost
{
    static OmbrelWindow *w() { return ombrelWindow; }

    // The editor of Run To Cursor and Set Next Statement: the current code editor, else a
    // disassembly editor with the focus.
    static CodeEdit *caretEditor()
    {
        if (!w())
            return nullptr;
        if (CodeEdit *edit = w()->currentCodeEditor(0))
            return edit;
        return qobject_cast<DisassemblyCodeEdit *>(QApplication::focusWidget());
    }

    int state() const override
    {
        if (!w())
            return Idle;
        const int state = int(w()->state());
        return state == ::Unset ? Idle : state;
    }
    bool commandEnabled(const char *name) const override
    {
        OmbrelAction *command = ::actions ? ::actions->command(QString::fromLatin1(name)) : nullptr;
        return command && command->isEnabled();
    }
    SymbolicDebuggerInterface *debugger() const override { return w() ? w()->sessionDebugger() : nullptr; }
    bool byInstruction() const override { return w() && w()->assemblyDebugging(); }
    void startActive(int flags) override
    {
        if (w())
            w()->startActiveSession(flags);
    }
    void restartToMain() override
    {
        if (w())
            w()->debugRestartToMain();
    }
    void showRunning() override
    {
        if (w())
            w()->setState(::Running);
    }
    void showStopped() override
    {
        if (w())
            w()->setState(::Stopped);
    }
    void go() override
    {
        if (w())
            w()->debugGo();
    }
    void step(bool into, bool byInstruction) override
    {
        if (w())
            w()->debugStep(into, byInstruction);
    }
    void stepOut(Frame *caller) override
    {
        if (w())
            w()->debugStepOut(caller);
    }
    void halt() override
    {
        if (w())
            w()->debugBreak();
    }
    void endAutoStep() override
    {
        if (w())
            w()->debuggerStop().endAutoStep();
    }
    bool breakAtCaret() override
    {
        CodeEdit *edit = caretEditor();
        if (auto *source = qobject_cast<OmbrelCodeEdit *>(edit))
            return source->setTemporaryBreakpointAtCaret();
        if (auto *disassembly = qobject_cast<DisassemblyCodeEdit *>(edit))
            return disassembly->setTemporaryBreakpointAtCaret();
        return false;
    }
    bool executionToCaret() override
    {
        CodeEdit *edit = caretEditor();
        if (auto *source = qobject_cast<OmbrelCodeEdit *>(edit))
            return source->setExecutionToCaret();
        if (auto *disassembly = qobject_cast<DisassemblyCodeEdit *>(edit))
            return disassembly->setExecutionToCaret();
        return false;
    }
    void selectCall(int index) override
    {
        if (w())
            w()->setCall(index);
    }
    void displayError(const QString &text) override
    {
        if (w())
            w()->displayError(text);
    }
    void showFailure(const QString &text) override
    {
        if (w())
            w()->showFailure(text);
    }
} mainWindowRunControl;

} // namespace

namespace mainwindow {

void installRunControlHost(ServiceScope &scope)
{
    ide::debugviews::setRunControlHost(&mainWindowRunControl);
    scope.takeOutAtEnd(&mainWindowRunControl, ide::debugviews::runControlHost, ide::debugviews::setRunControlHost);
}

} // namespace mainwindow
