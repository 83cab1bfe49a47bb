// Which of the main window's named commands are enabled, which are switched on and which texts
// the caption and the status fields show: pure functions of the run state, the open solution,
// the target and the widget that has the keyboard focus. The main window gathers the facts and
// applies the answers; nothing here touches a widget.
#pragma once

#include "ide/mainwindow/core/RunState.h"
#include "ide/targetviews/core/TargetSession.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace enabling {

struct CommandState
{
    QString name;
    bool enabled = false;
    bool operator==(const CommandState &) const = default;
};
using CommandStates = QList<CommandState>;

// The 28 deferred build commands in the order of the build-command mapper's indices.
const QStringList &buildCommands();

// ---- Run state, solution and target ----------------------------------------------------

struct RunFacts
{
    RunState state = Unset;
    bool autoStep = false;
    bool solution = false;         // a solution is open
    int calls = 0;                 // the debugger's frame count; read only while Stopped
    int selectedCall = -1;         // the selected call index, -1 none
    bool activeLoadable = false;   // the build system can load the active project
    bool selectedLoadable = false; // ... the project explorer's selected element
    bool startConnecting = false;  // a debug start waits for its target's connect
    bool programRunning = false;   // a run without the debugger holds the target until it stops
};

// The target's facts are the target side's (its capability rules make them).
using TargetFacts = targetsession::TargetFacts;

// The build cancel command, the project-configuration views, the 28 build commands and the
// breakpoint commands, as the state is recorded.
CommandStates runStateCommands(const RunFacts &run);

// The debug commands.
CommandStates debugCommands(const RunFacts &run, const TargetFacts &target);

// The target side's interrupt commands: their enabled states, and which of the exclusive pair
// "DebugEnableInterrupts" / "DebugDisableInterrupts" is switched on (none: left alone).
struct InterruptCommands
{
    CommandStates enabled;
    QString switchedOn;
};
InterruptCommands interruptCommands(const RunFacts &run, const TargetFacts &target);

// The window caption: "<solution> - <branding>" or the branding alone (a null solution name
// means none), then " (Building)", " (Running)", " (Stopped)" or, while auto-stepping in
// Running or Stopped, " (Stepping)".
QString caption(const QString &solutionName, const QString &branding, RunState state, bool autoStep);

// The target field of the status bar for a newly recorded state.
struct TargetIndicator
{
    enum Led { Unchanged, Green, Red, Yellow, White };
    Led led = Unchanged;
    QString toolTip;          // null: left unchanged
    bool blinkPhaseOne = false; // entering Running restarts the blink
    bool immediateUpdate = false; // the build log's update mode
};
TargetIndicator targetIndicator(RunState state, bool autoStep, bool connected);

// Whether the build field shows " Built OK " with the green arrow after the state is recorded
// (Building resets the counts instead): only after a build that succeeded, never before any
// build of the solution or after one that failed without a diagnostic.
bool showsBuiltOk(RunState state, bool builtOk, int errors, int warnings, int notes);

// ---- Focus ------------------------------------------------------------------------------

// One object of the focus chain: the slots its class and bases declare (normalised signatures
// such as "cut()") and the Boolean values of the properties they declare.
struct FocusObject
{
    QSet<QString> slotSignatures;
    QHash<QString, bool> properties;
    bool operator==(const FocusObject &) const = default;
};

struct FocusFacts
{
    QList<FocusObject> chain;         // the focus widget first, then its parents
    bool editor = false;              // an editor is current
    QSet<int> editorAvailable;        // the editor commands its isAvailable answers true for
    bool codeEditor = false;          // ... and it is a code editor
    bool codeEditorCanEdit = false;
    bool clipboardHasText = false;
    bool macroIdle = true;            // no keyboard macro is being recorded (or paused)
    bool groupShowsWidget = false;    // the first window group up the focus chain shows a widget
    bool documents = false;           // a document window is open
    bool favoritePlace = false;       // the focused group shows a source file or a help page
    bool solution = false;
    bool selectedElement = false;     // the project explorer has a selected element
    bool activeProjectElement = false;
    bool newFolderAvailable = false;
    bool undoEditor = false;          // the code editor of the focused window group exists
    bool undoEditorCanUndo = false;
    bool undoEditorCanRedo = false;
    bool operator==(const FocusFacts &) const = default;
};

// The properties the rules read of focus-chain objects (the others are never asked).
const QStringList &focusProperties();

// A command bound to the focus chain: the first object declaring the slot decides; disabled
// when none does; enabled when the property is null or undeclared there, else by its value.
bool chainEnables(const QList<FocusObject> &chain, const QString &slot, const QString &property);
// A command bound to the editor when there is one (by its isAvailable answer), else to the
// focus chain when a slot is given, else disabled.
bool editorEnables(const FocusFacts &focus, int command, const QString &slot, const QString &property);

// The editing, file and project commands and the multiple undo and redo buttons
// ("EditUndoMultiple", "EditRedoMultiple") of the focus-driven refresh.
CommandStates focusCommands(const FocusFacts &focus);

// Status texts of the current editor.
QString caretText(const QString &statusNote);                 // "  <note> "
QString linesStatus(int lineCount);                           // "%1 lines", null below 1
QString readOnlyText(bool editor, bool readOnly);             // "", "R/O", "R+W"
QString insertModeText(bool overwrite);                       // "OVR", "INS"
// The undo and redo texts from the first transaction's description (null: cannot).
struct UndoTexts
{
    QString toolTip;
    QString menuText;
};
UndoTexts undoTexts(const std::optional<QString> &firstDescription);
UndoTexts redoTexts(const std::optional<QString> &firstDescription);

// ---- The Window menu's editor entries ------------------------------------------------------

constexpr int windowMenuEntryCount = 20;

struct WindowMenuEntry
{
    QString menuText;
    QString toolTip;
    bool visible = false;
    bool on = false;
};
struct WindowMenu
{
    QList<WindowMenuEntry> entries; // always windowMenuEntryCount
    bool noOpenEditorsVisible = false;
};
// The editors' file paths (operating-system form) in list order, the current editor's index
// (-1 none) and the setting "Environment/Max Window Menu Items": entries 0 up to that value
// are filled (never more than the 20 entries), the rest hidden.
WindowMenu windowMenu(const QStringList &editorPaths, int currentIndex, int maxItems);

} // namespace enabling
