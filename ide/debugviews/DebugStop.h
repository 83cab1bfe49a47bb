// A stop of the program under the debugger as the views follow it, apart from the window that
// shows it: the order in which the views are told of a stop and shown it again after the
// target's reads, the selected call frame with its selector's rows and the frame commands'
// ends, auto-step (the next step once a stop has been shown), the editors' data tips evaluated
// in the selected frame, and where the sources the debugger names are found on this machine
// (the session's search paths and file map, the solution, the user's answer).
//
// What the stop asks of the main window (its run state, the views it holds, the editor that
// shows a frame, its commands and questions) is a host the start-up installs
// (setDebugStopHost); until then it answers as a program without a window would: no session,
// so nothing is shown and no source is found but the recorded file.
#pragma once

#include "foundation/Path.h"
#include "ide/debugviews/DebugSourceLookup.h"

#include <QObject>
#include <QString>
#include <QStringList>

class Frame;
class QWidget;
class SymbolicDebuggerInterface;

namespace ide::debugviews {

// What the stop asks of the main window. The defaults are those of a program without one.
class DebugStopHost
{
public:
    // The window's run state in the debug views' numbers (DebugViewsHost::State).
    enum State { Idle = 0, Busy = 1, Running = 2, Stopped = 3 };

    virtual ~DebugStopHost() = default;
    virtual SymbolicDebuggerInterface *debugger() const { return nullptr; }
    virtual int state() const { return Idle; }
    // The run state shown: the program running, stopped (which tells the views of the stop),
    // and the state there is shown again (with the commands' enabling).
    virtual void showRunning() {}
    virtual void showStopped() {}
    virtual void showState() {}
    virtual void showDebugPerspective() {}

    // ---- The views a stop tells, in the order the stop asks -------------------------------
    // The breakpoints the stop hit are marked in the store.
    virtual void markHitBreakpoints() {}
    // The call stack window: read again, its row of a frame selected, emptied.
    virtual void invalidateCalls() {}
    virtual void selectCall(int index) { Q_UNUSED(index); }
    virtual void clearCalls() {}
    virtual void sameAutos() {}
    virtual void invalidateThreads() {}
    // The debug views' host is told the state and the selected frame (-1: none).
    virtual void selectInViews(int state, int call)
    {
        Q_UNUSED(state);
        Q_UNUSED(call);
    }
    // The window's display windows read the selected frame again; and every view that
    // follows the stop (the debug views' host's signal).
    virtual void invalidateDisplayWindows() {}
    virtual void invalidateViews() {}
    // A disassembly in view whose instructions were not read yet is read and placed.
    virtual void refreshStaleDisassembly() {}
    // The call-frame selector: its rows (outermost frame first; none empties it), its current
    // row and its status text.
    virtual void fillFrameSelector(const QStringList &rows) { Q_UNUSED(rows); }
    virtual void setFrameSelectorItem(int item) { Q_UNUSED(item); }
    virtual void setFrameSelectorStatus(const QString &text) { Q_UNUSED(text); }
    virtual void enableFrameCommands(bool up, bool down)
    {
        Q_UNUSED(up);
        Q_UNUSED(down);
    }
    // ---- Where a frame is shown ------------------------------------------------------------
    // Every editor's execution line goes (the sources' and the disassembly's).
    virtual void clearExecutionLines() {}
    // The disassembly editor placed at the address with its execution line (null: none there).
    virtual QWidget *disassemblyAt(unsigned address)
    {
        Q_UNUSED(address);
        return nullptr;
    }
    // The editor of the source the debugger names (its recorded path, from the executable):
    // one open under that name, else the file the sources' lookup finds, opened; with the line
    // as its execution line. shownFile: the editor's own file. Null when no such file is found.
    virtual QWidget *sourceAt(const QString &executable, const Path &recorded, int line, Path &shownFile)
    {
        Q_UNUSED(executable);
        Q_UNUSED(recorded);
        Q_UNUSED(line);
        Q_UNUSED(shownFile);
        return nullptr;
    }
    // The editor comes forward (with the focus, unless the user types in a line edit).
    virtual void bringForward(QWidget *editor) { Q_UNUSED(editor); }
    // The Symbols window reads the debugger's symbol files again.
    virtual void invalidateSymbols() {}

    // ---- Auto-step ---------------------------------------------------------------------------
    // Whether the Auto Step command is checked (true without one), and unchecked.
    virtual bool autoStepCommandOn() const { return true; }
    virtual void uncheckAutoStep() {}
    // Whether steps go by instruction (the disassembly has the focus).
    virtual bool byInstruction() const { return false; }
    // A step into (the run-control operation); it may throw a QString or an HException.
    virtual void stepInto(bool byInstruction) { Q_UNUSED(byInstruction); }
    virtual void showError(const QString &text) { Q_UNUSED(text); }

    // ---- The sources of the program --------------------------------------------------------
    // The open solution's file for a recorded path (empty: none), a search entry with its
    // macros expanded, the global search directories.
    virtual Path solutionFile(const Path &recorded) const
    {
        Q_UNUSED(recorded);
        return Path();
    }
    virtual QString expandMacros(const QString &entry) const { return entry; }
    virtual QStringList globalSearchPath() const { return QStringList(); }
    // The file the user picks for a recorded path (empty: cancelled); after a cancel, whether
    // searches for it are to be ignored, and whether the user asked to be asked no more.
    virtual Path chooseSourceFile(const Path &recorded)
    {
        Q_UNUSED(recorded);
        return Path();
    }
    virtual bool askIgnoreSource(const Path &recorded, bool &askNoMore)
    {
        Q_UNUSED(recorded);
        askNoMore = false;
        return false;
    }
};

// The installed host, else one answering the defaults.
DebugStopHost *debugStopHost();
void setDebugStopHost(DebugStopHost *host);

class DebugStop : public QObject
{
public:
    explicit DebugStop(QObject *parent = nullptr);

    // ---- The stop and its views -------------------------------------------------------------
    // A stop to show: the Debug perspective for a session's first stop, then the run state
    // Stopped (which shows the stop); under auto-step the next step follows once the window
    // has shown it.
    void stopFound();
    // The views are told of the stop in order: the breakpoints hit, the call stack, the autos,
    // the selector's rows, the innermost frame selected (its source shown), the threads.
    void showStop();
    // What the views read at the stop is shown again (after the target's reads or a change):
    // the frames and the selection stay.
    void showStopAgain();

    // ---- The selected frame ---------------------------------------------------------------
    int selectedCall() const { return m_selectedCall; }
    void setSelectedCall(int index) { m_selectedCall = index; }
    // The selected frame while the program runs or is stopped under the debugger; null.
    Frame *selectedFrame() const;
    // Selects frame `index` (0 the innermost) while stopped with frames, which tells the views
    // and shows its source; anything else (-1, no stop, no such frame) clears the selection.
    void setCall(int index);
    // Frame Up and Frame Down: the caller and the callee of the selected frame. At the
    // outermost and the innermost frame the selection stays.
    void frameUp();
    void frameDown();
    // A row of the selector was chosen.
    void selectorItemChosen(int item);
    // The frame's place is shown: every execution line goes, then the frame's disassembly and
    // its source (its line the execution line); the one that comes forward is the disassembly
    // while it has the focus or when the frame names no source, else the source when it is
    // found. A null frame only clears.
    void showFrame(Frame *frame);
    // The selector's rows, outermost frame first: the function with its parameters as the call
    // stack's settings ask, or "Unknown function at ...".
    QStringList frameRows() const;
    void fillFrameSelector();
    // No session: the selector is emptied and says so.
    void clearFrameSelector();

    // ---- Auto-step --------------------------------------------------------------------------
    bool autoStep() const { return m_autoStep; }
    void setAutoStep(bool on) { m_autoStep = on; }
    // The command was checked: the first step.
    void startAutoStep();
    // The next step, or auto-step's end when the command is off or the session is over; a
    // failure of the step is told and ends it.
    void autoStepNext();
    // Break or the session's end: no step follows.
    void endAutoStep();

    // ---- The stop's place and the symbols ----------------------------------------------------
    // Show Next Statement (and a place chosen to locate): the debugger finds its frames again
    // and the stop is shown.
    void locateAgain();
    // Symbols were loaded or unloaded: the Symbols window reads them again, a stopped program's
    // frames are found again in the files the debugger holds now, and the stop is shown.
    void symbolsChanged();
    // The address a load of symbols goes to: the expression evaluated in the selected frame;
    // false when there is none, with the reason (empty without a debugger).
    bool loadAddress(const QString &text, unsigned &address, QString &error) const;
    // Which of the loaded symbol files' names `file` is: the same text, or the same file by
    // another spelling; null when none is.
    static QString loadedName(const QStringList &loaded, const QString &file);
    // Where the stop is shown in a source (the editor's file and its line; an empty file: none),
    // and a file's execution line while the program is stopped (0: none in that file).
    void setExecutionPoint(const Path &file, int line);
    int executionLineIn(const Path &file) const;

    // ---- Data tips --------------------------------------------------------------------------
    // The tip for a word of a source file (line from 1) evaluated in the selected frame: null
    // when no program is under the debugger or the word is no expression there.
    QString dataTip(const Path &file, int line, const QString &word) const;

    // ---- The sources ------------------------------------------------------------------------
    DebugSourceLookup &sourceLookup() { return m_sourceLookup; }
    const DebugSourceLookup &sourceLookup() const { return m_sourceLookup; }
    // The session has ended: auto-step ends, and the lookup asks again for what it was told to
    // ignore.
    void sessionEnded();

private:
    bool debugging() const;

    int m_selectedCall = -1;
    Frame *m_selectedFrame = nullptr;
    int m_selectorRows = 0;
    Path m_executionFile;
    int m_executionLine = 0;
    bool m_autoStep = false;
    DebugSourceLookup m_sourceLookup;
};

} // namespace ide::debugviews
