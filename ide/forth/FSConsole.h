// The IDE's interactive Forth console: one Forth context for the life of the IDE, every entered
// line passed to the text interpreter, what Forth prints shown in the log, words completed from
// the dictionary, and the IDE's own words (the editor, the debugger, help, the browser).
#pragma once

#include "forth/ForthCode.h"
#include "ide/forth/ScriptEngine.h"
#include "ui/docking/output/ConsoleWidget.h"

#include <functional>
#include <memory>

class QContextMenuEvent;

// The dictionary entry of a host function: running it runs the wrapper with its engine.
class Unwrapper : public PCFA
{
public:
    Unwrapper(MethodWrapper *wrapper, ScriptEngine *engine) : wrapper(wrapper), engine(engine) { op = FastOp::none; }
    void execute(FSContext *) override { wrapper->execute(engine); }

    std::unique_ptr<MethodWrapper> wrapper;
    ScriptEngine *engine;
};

class FSConsole : public ConsoleWidget,
                  public RazazOrodozMessageInterface,
                  public ScriptEngine,
                  public AutocompleteInterface
{
    Q_OBJECT

public:
    explicit FSConsole(QWidget *parent = nullptr, const char *name = nullptr, unsigned flags = 0);
    ~FSConsole() override;

    FSContext *context() const { return m_context.get(); }
    // Runs a Forth source file in the console's context; a file that cannot be opened is
    // passed over silently (the start-up script is optional). False when the run was stopped
    // (stop(), or the stop check) before the file's end.
    bool load(const QString &path);
    // Asked with the stop requests while a line or file runs (an operation's cancel: Escape,
    // the status bar's Stop); true ends the run as stop() does. Empty: none.
    void setStopCheck(std::function<bool()> check) { m_stopCheck = std::move(check); }
    // Evaluates a text without showing anything: empty on success, else the error text.
    QString oneLiner(const QString &text);
    // True while a line or the start-up script runs.
    bool running() const { return m_running; }
    // Asks the running line to end: it stops with -28 "user interrupt" at its next check.
    void stop() { m_stopRequested = true; }

    // RazazOrodozMessageInterface
    void output(const QString &text) override;
    void message(const QString &text) override;
    void message(const FSCoordinate &where, const QString &text) override;
    // ScriptEngine
    void provideMethod(const QString &name, MethodWrapper *wrapper) override;
    void returnValue(const QString &text) override;
    void returnValue(int value) override;
    QString fetchStringArgument() override;
    int fetchIntegerArgument() override;
    void scriptOutput(const QString &text) override;
    // AutocompleteInterface: the words of the list on top of the search order that begin with
    // the prefix (ignoring case), sorted, each once, in their own case.
    QStringList match(const QString &prefix) override;

    // The context menu as it would be shown (the caller owns it).
    OmbrelPopupMenu *buildContextMenu();

protected Q_SLOTS:
    void process(const QString &line);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Runs the interpreter over the source with the stop check installed.
    void run(Source *source);

    std::unique_ptr<FSContext> m_context;
    bool m_running = false;
    bool m_stopRequested = false;
    bool m_stopped = false; // the last run ended by a stop request
    std::function<bool()> m_stopCheck;
};
