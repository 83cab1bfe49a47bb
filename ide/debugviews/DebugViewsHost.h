// What the debug views need of the IDE's main window: the debug state, the selected frame,
// the debugger, the editors and the status bar, and the signals that drive the views' refresh.
// The main window installs its own host (debugViewsHost); until then, and in tests, this base
// class keeps the state in plain members so that a view can be driven by hand.
#pragma once

#include "foundation/Path.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class Frame;
class ProjectElement;
class PropertyValueList;
class QWidget;
class SymbolicDebuggerInterface;

// Signals carry the project as an opaque handle.
Q_DECLARE_OPAQUE_POINTER(ProjectElement *)

class DebugViewsHost : public QObject
{
    Q_OBJECT

public:
    // The main window's state: 0 idle, 1 busy, 2 debugging with the program running, 3
    // debugging with the program stopped.
    enum State { Idle = 0, Busy = 1, Running = 2, Stopped = 3 };

    DebugViewsHost();
    ~DebugViewsHost() override;

    virtual SymbolicDebuggerInterface *debugger() const { return m_debugger; }
    void setDebugger(SymbolicDebuggerInterface *debugger) { m_debugger = debugger; }
    virtual int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    virtual bool targetIsConnected() const { return m_connected; }
    void setTargetConnected(bool on) { m_connected = on; }

    // The frame selected in the call stack (the innermost after a stop), or null; its index.
    virtual Frame *selectedFrame() const;
    virtual int selectedCall() const { return m_selectedCall; }
    // Selects a frame: while stopped with frames the call stack is told (callSelected) and the
    // display windows are invalidated; otherwise the call stack is cleared.
    virtual void setCall(int index);

    virtual void focusWindow(QWidget *) {}
    virtual void showWindow(QWidget *) {}
    virtual void showError(const QString &text) { m_lastError = text; }
    QString lastError() const { return m_lastError; }

    // The text of the line under the caret of the current code editor (with the fall-back to
    // the front-most editor), or a null text without one; the keywords and control words of
    // that editor's language (empty without a parser).
    virtual QString currentEditorLine() const { return m_editorLine; }
    virtual QStringList currentEditorKeywords() const { return m_keywords; }
    void setCurrentEditorLine(const QString &line, const QStringList &keywords = {})
    {
        m_editorLine = line;
        m_keywords = keywords;
    }

    virtual void locateTextEditor(const Path &file, int column, int line);
    // The call stack's breakpoint toggle and state (the breakpoint store's): 0 can set, 1 none,
    // 2 enabled, 3 disabled, 4 invalid.
    virtual void toggleBreakpoint(const Path &file, int line);
    virtual int breakpointState(const Path &file, int line) const;
    // A new text editor named from the title ("%1" becomes a running number) holding the lines.
    virtual void createNewTextEditor(const QString &title, const QStringList &lines);
    // The active memory window shows the range.
    virtual void locateMemory(const QString &address, const QString &size);
    // The properties window shows the read-only pairs (display name, value) under the key.
    virtual void showProperties(const QString &key, const QString &title,
                                const QList<QPair<QString, QString>> &values);
    virtual void focusProperties(const QString &key);
    // The properties window shows the editable values under the key (and keeps the list until
    // it shows something else); clearProperties empties what the key shows.
    virtual void setProperties(const QString &key, const QString &title, std::unique_ptr<PropertyValueList> list);
    virtual void clearProperties(const QString &key);
    // The list the base host was last given for the key (null when none or cleared).
    PropertyValueList *shownProperties(const QString &key) const;
    // The disassembly window shows the address.
    virtual void locateDisassembly(unsigned address);
    // The threads, trace and execution-count windows moved the debugger to another frame or
    // thread: every other view follows (the main window's updateDebugState).
    virtual void updateDebugState();
    // The expression the debugger evaluates for a thread's thread-local storage base (the
    // threads window's script answers it per thread; otherwise the setting's text).
    virtual void setThreadLocalStorageExpression(const QString &expression);
    // A text editor on the file (the main window's openTextFile).
    virtual void openTextFile(const Path &file);

    // A change a view makes to the stopped target (a memory or register write, a value
    // assigned). Over a probe the window works it out on its own thread from what the target's
    // worker read (the reads it needs first, when they are not read yet) and hands its writes
    // to the worker, so that a slow or silent probe keeps the window answering; the views are
    // shown again once they are made (what was read before is forgotten). Here, and for the
    // simulator, it is made at once. failed, if given, runs on the window's thread with the
    // failure's text (without it an HException of the change passes on here, and is shown in
    // the status bar over the worker); a probe lost meanwhile is told by the window instead.
    virtual void changeTarget(std::function<void()> change, std::function<void(const QString &)> failed = {});
    // The change made at once, its failure given to failed (if given; else it passes on).
    static void changeAtOnce(const std::function<void()> &change, const std::function<void(const QString &)> &failed);
    // An operation on the target that evaluates nothing (a breakpoint taken out of the core):
    // over a probe it runs on the target's worker in turn; here at once.
    virtual void runOnTarget(std::function<void()> op) { op(); }
    // A read or write of the target that a view makes beside the debugger (a debug unit's
    // registers over the probe): over a probe op runs on the target's worker in turn, and done
    // follows on the window's thread with the text of op's failure (empty when it succeeded,
    // or when the session is ending meanwhile), unless context has gone by then, the probe was
    // lost (which the window tells once) or the target is being disconnected (op may then not
    // have run). op must touch nothing of the window's. Here both run at once.
    virtual void accessTarget(QObject *context, std::function<void()> op, std::function<void(const QString &)> done);
    // op and done at once, op's HException given to done.
    static void accessAtOnce(QObject *context, const std::function<void()> &op,
                             const std::function<void(const QString &)> &done);
    // Whether a change or other target operation is still out on the target's worker (the
    // debugger is the worker's until then); fn runs once none is (at once here).
    virtual bool targetBusy() const { return false; }
    // Whether the target's transfers are made by its worker (a target over a probe), busy or
    // not: what a view asks of the target then goes there (false here).
    virtual bool targetOnWorker() const { return false; }
    virtual void whenTargetIdle(QObject *context, std::function<void()> fn);
    // A view that updates by itself while the program runs begins a look at the running
    // target. Over a probe what the views read before is forgotten, the reads the view then
    // asks for are made by one operation of the target worker and runningReadsDone is
    // signalled once they are in; false while the previous look is still out (the view waits
    // for its next period). Here every read is made at once.
    virtual bool beginRunningReads() { return true; }

    // What the base host records of the calls above, for tests.
    struct Record {
        QString what;
        QStringList arguments;
    };
    QList<Record> records;

Q_SIGNALS:
    void onConnect();
    void onDisconnect();
    void startingDebugger(ProjectElement *project, const QString &configuration);
    void stoppingDebugger();
    void startingExecution();
    void invalidateDisplayWindows();
    // An editor's lines moved (for the watch windows; the breakpoint store hears editors itself).
    void fileLinesChanged(const Path &file, int line, int delta);
    // setCall while stopped with frames: the call stack marks the row; -1: it is cleared.
    void callSelected(int index);
    // The reads of a look at the running target are in (see beginRunningReads).
    void runningReadsDone();

private:
    SymbolicDebuggerInterface *m_debugger = nullptr;
    int m_state = Idle;
    bool m_connected = false;
    int m_selectedCall = -1;
    QString m_lastError;
    QString m_editorLine;
    QStringList m_keywords;
    std::map<QString, std::unique_ptr<PropertyValueList>> m_properties;
};

// The host of the running program; a default one is made on first use.
DebugViewsHost *debugViewsHostInstance();
// Installs a host (not owned; null goes back to the default one).
void setDebugViewsHost(DebugViewsHost *host);
