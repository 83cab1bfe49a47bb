// The stop's host over the main window: its run state and perspective, the views it holds in
// the order the stop tells them, its call-frame selector and frame commands, the editor that
// shows a frame, auto-step's command and step, and the questions of the sources' lookup. The
// start-up installs it as the part "debug stop host"; the scope removes it.
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/WindowServices.h"

#include "foundation/ServiceScope.h"
#include "ide/debugviews/DebugStop.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/gui/BreakpointWindow.h"
#include "ide/debugviews/gui/CallsWindow.h"
#include "ide/debugviews/gui/SymbolsWindow.h"
#include "ide/debugviews/gui/ThreadsWindow.h"
#include "ide/debugviews/gui/VariableWindows.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/targetviews/DisassemblyCodeEdit.h"
#include "ide/targetviews/DisassemblyWindow.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "ui/toolkit/actions/OmbrelComboAction.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/docking/commands/Actions.h"

namespace {

// Answers the debug stop's requests by passing them to the main window, its views and the global
// command table. The object holds no state: it looks up its target on each call, so it can be
// installed while there is no window, and a view that is missing turns the request into nothing.
// Queries then give a neutral answer, such as a null pointer, an empty path or the idle state. The
// install function at the end puts the single static instance in place.
struct MainWindowDebugStop : ide::debugviews::DebugStopHost
{
    static OmbrelWindow *w() { return ombrelWindow; }
    // Searched for among the window's children at each call and not kept, so no pointer is left
    // behind when the view is destroyed.
    static CallsWindow *calls() { return w() ? w()->findChild<CallsWindow *>() : nullptr; }

    SymbolicDebuggerInterface *debugger() const override { return w() ? w()->sessionDebugger() : nullptr; }
    // With no window the state is Idle, so callers need no case of their own for it.
    int state() const override
    {
        if (!w())
            return Idle;
        // The window's Unset is the moment its state is applied again: none yet.
        const int state = int(w()->state());
        return state == ::Unset ? Idle : state;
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
    void showState() override
    {
        if (!w())
            return;
        // Setting the state to its own value is meant to apply it again, not to change it. The
        // commands and the rest of the interface are refreshed after that, from the state just
        // applied.
        w()->setState(w()->state());
        w()->updateDebugActions();
        w()->updateGUI(nullptr);
    }
    void showDebugPerspective() override
    {
        if (w())
            w()->setPerspective(QStringLiteral("Debug"));
    }

    void markHitBreakpoints() override
    {
        // The store's rows, not a repaint of its window.
        if (BreakpointWindow *window = w() ? w()->breakpointWindow() : nullptr)
            window->store().update();
    }
    void invalidateCalls() override
    {
        if (CallsWindow *window = calls())
            window->invalidate();
    }
    // Moves the calls view alone; the selection shared by the other views is set in selectInViews.
    void selectCall(int index) override
    {
        if (CallsWindow *window = calls())
            window->setCall(index);
    }
    void clearCalls() override
    {
        if (CallsWindow *window = calls())
            window->clear();
    }
    void sameAutos() override
    {
        if (AutosWindow *autos = w() ? w()->autosWindow() : nullptr)
            autos->sameAutos();
    }
    void invalidateThreads() override
    {
        if (ThreadsWindow *threads = w() ? w()->findChild<ThreadsWindow *>() : nullptr)
            threads->invalidate();
    }
    void selectInViews(int state, int call) override
    {
        // The base selection: an installed views' host hands a frame chosen in a view back to
        // the window, which is where this comes from.
        DebugViewsHost *host = debugViewsHostInstance();
        // The state goes in before the call, so the frame is selected in a host that already has
        // the new state.
        host->setState(state);
        // The qualified name runs the base version even when the installed host overrides setCall.
        // Going through the override would send the frame back to the window and start the
        // selection again.
        host->DebugViewsHost::setCall(call);
    }
    void invalidateDisplayWindows() override
    {
        if (w())
            w()->emit_invalidateDisplayWindows();
    }
    // Emitted by the views' host itself, where invalidateDisplayWindows above goes through the
    // main window: they are two separate signals.
    void invalidateViews() override { emit debugViewsHostInstance()->invalidateDisplayWindows(); }
    void refreshStaleDisassembly() override
    {
        DisassemblyWindow *window = w() ? w()->disassemblyWindow() : nullptr;
        if (!window)
            return;
        // A hidden listing is left stale, which saves the work until a later call finds it
        // visible. The listing is computed before locate, so that the position is sought in the
        // new text.
        if (DisassemblyCodeEdit *edit = window->codeEdit(); edit && edit->stale() && edit->isVisible()) {
            edit->computeDisassembly();
            edit->locate();
        }
    }
    void fillFrameSelector(const QStringList &rows) override
    {
        OmbrelComboAction *selector = w() ? w()->callFrameSelector() : nullptr;
        if (!selector)
            return;
        // The old rows are dropped first, so an empty list leaves the selector empty.
        selector->clear();
        for (const QString &row : rows)
            selector->insertItem(row);
    }
    void setFrameSelectorItem(int item) override
    {
        if (OmbrelComboAction *selector = w() ? w()->callFrameSelector() : nullptr)
            selector->setCurrentItem(item);
    }
    void setFrameSelectorStatus(const QString &text) override
    {
        if (w() && w()->callFrameSelector())
            w()->selectorStatus(text);
    }
    void enableFrameCommands(bool up, bool down) override
    {
        // The command table can be missing, and so can either command. They are looked up one by
        // one, so the lack of one does not keep the other from being set.
        if (!::actions)
            return;
        if (OmbrelAction *a = ::actions->command(QStringLiteral("Debug.FrameUp")))
            a->setEnabled(up);
        if (OmbrelAction *a = ::actions->command(QStringLiteral("Debug.FrameDown")))
            a->setEnabled(down);
    }
    void clearExecutionLines() override
    {
        if (w())
            w()->clearExecutionLine();
    }
    QWidget *disassemblyAt(unsigned address) override
    {
        return w() ? w()->getDisassemblyCodeEdit(address, true) : nullptr;
    }
    QWidget *sourceAt(const QString &executable, const Path &recorded, int line, Path &shownFile) override
    {
        OmbrelCodeEdit *source = w() ? w()->getDebugSourceEdit(executable, recorded, line, true) : nullptr;
        // Set on both ways out: the path of the editor that was opened, which need not be the
        // recorded one, or an empty path when there is no editor.
        shownFile = source ? source->filePath() : Path();
        return source;
    }
    void bringForward(QWidget *editor) override
    {
        // Accepts null, so the result of disassemblyAt or sourceAt can be passed on without a
        // test.
        if (w() && editor)
            w()->bringForward(editor);
    }
    void invalidateSymbols() override
    {
        if (auto *symbols = w() ? w()->findChild<SymbolsWindow *>() : nullptr)
            symbols->invalidate();
    }

    bool autoStepCommandOn() const override
    {
        OmbrelAction *command = ::actions ? ::actions->command(QStringLiteral("Debug.AutoStep")) : nullptr;
        // A missing command counts as on, so auto-step does not depend on the command having been
        // created.
        return !command || command->isChecked();
    }
    void uncheckAutoStep() override
    {
        if (w())
            w()->setCommandChecked("Debug.AutoStep", false);
    }
    bool byInstruction() const override { return w() && w()->assemblyDebugging(); }
    void stepInto(bool byInstruction) override
    {
        if (w())
            w()->debugStep(true, byInstruction);
    }
    void showError(const QString &text) override
    {
        if (w())
            w()->showError(text);
    }

    Path solutionFile(const Path &recorded) const override { return w() ? w()->solutionFileOf(recorded) : Path(); }
    QString expandMacros(const QString &entry) const override
    {
        // Without a window the entry comes back unexpanded and not empty, so a search entry that
        // has no macros still works.
        return w() ? w()->expandDebugSearchEntry(entry) : entry;
    }
    QStringList globalSearchPath() const override
    {
        // Both the settings object and this one setting may be missing; the search path is then
        // empty.
        if (environment && environment->debuggerSourcePath)
            return environment->debuggerSourcePath->toStringList(false);
        return QStringList();
    }
    Path chooseSourceFile(const Path &recorded) override { return w() ? w()->chooseDebugSource(recorded) : Path(); }
    bool askIgnoreSource(const Path &recorded, bool &askNoMore) override
    {
        // Cleared before the window is asked, so the caller reads a defined value even when there
        // is no window and the question is not put.
        askNoMore = false;
        return w() && w()->askIgnoreDebugSource(recorded, askNoMore);
    }
} mainWindowDebugStop;

} // namespace

namespace mainwindow {

void installDebugStopHost(ServiceScope &scope)
{
    ide::debugviews::setDebugStopHost(&mainWindowDebugStop);
    // The scope gets the object with the getter and setter of its slot. It does not own the
    // object, which has static storage and must not be deleted.
    scope.takeOutAtEnd(&mainWindowDebugStop, ide::debugviews::debugStopHost, ide::debugviews::setDebugStopHost);
}

} // namespace mainwindow
