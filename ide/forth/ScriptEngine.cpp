/*
 * Defines the host words that let Forth drive the editor, the debugger, the help commands and the
 * browser. CodeEditScriptFunctions() hands the engine one wrapper object per word, and the engine
 * later calls execute() on it. Wrappers keep no editor or debugger pointer: they ask
 * scriptConsoleServices() or the command table each time, so a word follows whatever is current
 * when it runs. Arguments and results pass through the engine, and a word whose target is absent
 * quietly does nothing.
 */
#include "ide/forth/ScriptEngine.h"

#include "debugger/TextVariableView.h"
#include "debugger/symdbgif.h"
#include "ide/editor/CodeEdit.h"
#include "ide/forth/ScriptConsoleServices.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/actions/OmbrelAction.h"

namespace {

// An editing command of the current code editor, without arguments.
class EditorMethodWrapper : public MethodWrapper
{
public:
    explicit EditorMethodWrapper(void (CodeEdit::*method)()) : m_method(method) {}
    void execute(ScriptEngine *) override
    {
        // Looked up on each run, since the current editor can change or vanish between two uses of
        // the word. Null leaves the word without effect.
        if (CodeEdit *editor = scriptConsoleServices()->currentCodeEditor())
            (editor->*m_method)();
    }

private:
    // Bound once at registration, so one class serves every editing command that takes no
    // arguments and returns nothing.
    void (CodeEdit::*m_method)();
};

// ( str -- ): the text at the caret of the current editor; the string is taken either way.
class EditorInsert : public MethodWrapper
{
public:
    void execute(ScriptEngine *engine) override
    {
        // Fetched before the editor is looked up, so the stack effect is the same with or without
        // an editor.
        const QString text = engine->fetchStringArgument();
        if (CodeEdit *editor = scriptConsoleServices()->currentCodeEditor())
            editor->insertText(text);
    }
};

// ( -- n ): 1 while a program runs or is stopped under the debugger, else 0.
class DebuggingQuery : public MethodWrapper
{
public:
    void execute(ScriptEngine *engine) override
    {
        const int state = scriptConsoleServices()->state();
        // State 3 pushes 1 and state 0 pushes 0; a value is pushed in every case, so a following
        // IF has its operand.
        engine->returnValue(state == 2 || state == 3 ? 1 : 0);
    }
};

// Runs a named command as its menu entry does. The command is looked up when the word runs, so
// that a console made before the command table still reaches it.
class ActionWrapper : public MethodWrapper
{
public:
    explicit ActionWrapper(const char *name) : m_name(QString::fromLatin1(name)) {}
    void execute(ScriptEngine *) override
    {
        // The cast gives null both for an unknown name and for an action of another type, and the
        // word then does nothing.
        if (auto *action = qobject_cast<OmbrelAction *>(Actions::find(m_name)))
            action->activate();
    }

private:
    QString m_name;
};

// The local variables of the innermost frame, one "name=value" per line.
class PrintLocalsWrapper : public MethodWrapper
{
public:
    void execute(ScriptEngine *engine) override
    {
        SymbolicDebuggerInterface *debugger = scriptConsoleServices()->debugger();
        // Without a debugger nothing is printed, not even an empty line.
        if (!debugger)
            return;
        TextVariableView view(10, 100, false, true, true, true, "%g", true, false, true);
        // Frame 0 is the innermost one. When there is none, the view is left unfilled and its text
        // is still sent to the output.
        if (Frame *frame = debugger->getFrame(0))
            debugger->getLocalVariables(frame, &view);
        engine->scriptOutput(view.text);
    }
};

// ( str -- ): the text as a URL in the external browser.
class LaunchBrowserWrapper : public MethodWrapper
{
public:
    void execute(ScriptEngine *engine) override
    {
        // The argument is popped even when the installed services ignore the URL, so the stack
        // stays balanced.
        scriptConsoleServices()->externalBrowserShowURL(engine->fetchStringArgument());
    }
};

// Pairs a Forth word with its method. The exact member pointer type also lets the compiler pick
// the right overload when a name has several.
struct EditorWord {
    const char *name;
    void (CodeEdit::*method)();
};

} // namespace

// Call this once the engine can accept words; FSConsole does so after init_core(). The engine must
// outlive the calls made through the wrappers.
void CodeEditScriptFunctions(ScriptEngine *engine)
{
    auto editorWords = [engine](std::initializer_list<EditorWord> words) {
        // Each word gets its own new wrapper, whose ownership passes to the engine through
        // provideMethod().
        for (const EditorWord &w : words)
            engine->provideMethod(QString::fromLatin1(w.name), new EditorMethodWrapper(w.method));
    };
    // The first string is the Forth word, the second the command name. ActionWrapper copies the
    // latter into a QString, so the list need not outlive this call.
    auto actionWords = [engine](std::initializer_list<std::pair<const char *, const char *>> words) {
        for (const auto &[word, action] : words)
            engine->provideMethod(QString::fromLatin1(word), new ActionWrapper(action));
    };
    editorWords({
        {"EDIT-SCROLL-UP", &CodeEdit::scrollUp},
        {"EDIT-SCROLL-DOWN", &CodeEdit::scrollDown},
        {"EDIT-CHAR-LEFT", &CodeEdit::charLeft},
        {"EDIT-CHAR-LEFT-EXTEND", &CodeEdit::charLeftExtend},
        {"EDIT-CHAR-RIGHT", &CodeEdit::charRight},
        {"EDIT-CHAR-RIGHT-EXTEND", &CodeEdit::charRightExtend},
        {"EDIT-WORD-LEFT", &CodeEdit::wordLeft},
        {"EDIT-WORD-LEFT-EXTEND", &CodeEdit::wordLeftExtend},
        {"EDIT-WORD-RIGHT", &CodeEdit::wordRight},
        {"EDIT-WORD-RIGHT-EXTEND", &CodeEdit::wordRightExtend},
        {"EDIT-LINE-START-TOGGLE", &CodeEdit::lineStartToggle},
        {"EDIT-LINE-START-TOGGLE-EXTEND", &CodeEdit::lineStartToggleExtend},
        {"EDIT-LINE-END", &CodeEdit::lineEnd},
        {"EDIT-LINE-END-EXTEND", &CodeEdit::lineEndExtend},
        {"EDIT-PAGE-UP", &CodeEdit::pageUp},
        {"EDIT-PAGE-UP-EXTEND", &CodeEdit::pageUpExtend},
        {"EDIT-PAGE-DOWN", &CodeEdit::pageDown},
        {"EDIT-PAGE-DOWN-EXTEND", &CodeEdit::pageDownExtend},
        {"EDIT-UNDO", &CodeEdit::undo},
        {"EDIT-REDO", &CodeEdit::redo},
        {"EDIT-UNDO-ALL", &CodeEdit::undoAll},
        {"EDIT-REDO-ALL", &CodeEdit::redoAll},
        {"EDIT-CUT", &CodeEdit::cut},
        {"EDIT-COPY", &CodeEdit::copy},
        {"EDIT-PASTE", &CodeEdit::paste},
    });
    // Registered singly because these two use the data stack, which the plain editor wrapper never
    // touches.
    engine->provideMethod(QStringLiteral("EDIT-INSERT"), new EditorInsert);
    engine->provideMethod(QStringLiteral("DEBUGGING?"), new DebuggingQuery);
    editorWords({
        {"EDIT-FIND-INCREMENTAL", &CodeEdit::findIncremental},
        {"EDIT-FIND-DIALOG", &CodeEdit::findDialog},
    });
    // Command names must match the command table exactly: DEBUG-GO runs whatever
    // Actions::find("Debug.Go") returns at that moment. A misspelt name shows no error here, the
    // word simply has no effect.
    actionWords({
        {"DEBUG-GO", "Debug.Go"},
        {"DEBUG-BREAK", "Debug.Break"},
        {"DEBUG-STOP", "Debug.Stop"},
        {"DEBUG-STEP-OVER", "Debug.StepOver"},
        {"DEBUG-STEP-INTO", "Debug.StepInto"},
        {"DEBUG-STEP-OUT", "Debug.StepOut"},
        {"DEBUG-FRAME-UP", "Debug.FrameUp"},
        {"DEBUG-FRAME-DOWN", "Debug.FrameDown"},
        {"DEBUG-SHOW-NEXT", "Debug.ShowNextStatement"},
        {"HELP-ABOUT", "HelpAbout"},
        {"HELP-HELP", "HelpF1Help"},
        {"HELP-FAQ", "HelpFAQ"},
    });
    // Output goes through scriptOutput(), so under FSConsole::oneLiner(), where the sink is null,
    // this word prints nothing.
    engine->provideMethod(QStringLiteral(".LOCALS"), new PrintLocalsWrapper);
    engine->provideMethod(QStringLiteral("LAUNCH-BROWSER"), new LaunchBrowserWrapper);
}
