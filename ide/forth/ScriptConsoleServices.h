// What the script consoles need of the main window: the code editor in front, the debug state,
// the debugger, the external browser, the focus and the IDE's script objects. The main window
// installs its own; the default has no editor, debugs nothing and opens nothing.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class CodeEdit;
class ESClass;
class ESContext;
class QWidget;
class SymbolicDebuggerInterface;

class ScriptConsoleServices
{
public:
    virtual ~ScriptConsoleServices() = default;
    // The editor the editing words act on: the focused one, else that of the document in front.
    virtual CodeEdit *currentCodeEditor() { return nullptr; }
    // The main window's run state: 2 running under the debugger, 3 stopped in it.
    virtual int state() const { return 0; }
    // The debugger of the connected target, null when there is none.
    virtual SymbolicDebuggerInterface *debugger() { return nullptr; }
    virtual void externalBrowserShowURL(const QString &) {}
    // Shows the window holding the widget and gives the widget the keyboard focus.
    virtual void focusWindow(QWidget *);
    // The IDE's script objects for a new console context; the classes made go into classes,
    // which must outlive the context. The default installs the standard host objects.
    virtual void installScriptObjects(ESContext *context, std::vector<std::unique_ptr<ESClass>> &classes);
};

// Never null: the main window replaces it at its start and puts the default back at its end.
ScriptConsoleServices *scriptConsoleServices();
void setScriptConsoleServices(ScriptConsoleServices *services);
