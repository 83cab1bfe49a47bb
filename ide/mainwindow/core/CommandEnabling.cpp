/*
 * Turns snapshots of the run state, the target and the keyboard focus into lists of command names
 * with an enabled flag, and into the caption, status and menu texts that go with them. RunFacts
 * and TargetFacts drive the build, debug and interrupt commands. FocusFacts drive the editing,
 * file and project commands, mostly through binding tables that editorEnables() resolves against
 * the current editor or, failing that, the focus chain. No function remembers an earlier call, so
 * the caller has to ask again when a fact changes. A command absent from a list has no verdict,
 * which is different from being disabled.
 */
#include "ide/mainwindow/core/CommandEnabling.h"

#include "foundation/TextUtils.h"

namespace enabling {

namespace {

// Appends without looking for an earlier entry of the same name, so a command added twice would
// carry two verdicts in one list.
void add(CommandStates &out, const char *name, bool enabled)
{
    out.append(CommandState{QString::fromLatin1(name), enabled});
}

// Gives one verdict to a whole group. A command that needs a condition of its own has to leave the
// group and get its own add().
void addAll(CommandStates &out, std::initializer_list<const char *> names, bool enabled)
{
    for (const char *name : names)
        add(out, name, enabled);
}

} // namespace

const QStringList &buildCommands()
{
    // Built once, on the first call, and shared by later callers through the reference. The names
    // stand in the same order as the table in BuildCommands.cpp, and since positions serve as
    // indices, a new name in the middle shifts those after it.
    static const QStringList names{
        QStringLiteral("BuildBuildSolution"),        QStringLiteral("BuildRebuildSolution"),
        QStringLiteral("BuildCleanSolution"),        QStringLiteral("BuildBatchBuildSolution"),
        QStringLiteral("BuildBatchRebuildSolution"), QStringLiteral("BuildBatchCleanSolution"),
        QStringLiteral("ExportBatchBuildSolution"),  QStringLiteral("BuildBuildProject"),
        QStringLiteral("BuildRebuildProject"),       QStringLiteral("BuildCleanProject"),
        QStringLiteral("BuildBatchBuildProject"),    QStringLiteral("BuildBatchRebuildProject"),
        QStringLiteral("BuildBatchCleanProject"),    QStringLiteral("ExportBatchBuildProject"),
        QStringLiteral("BuildCompile"),              QStringLiteral("BuildLink"),
        QStringLiteral("BuildBuildSelection"),       QStringLiteral("BuildRebuildSelection"),
        QStringLiteral("BuildCleanSelection"),       QStringLiteral("ExportBuildSelection"),
        QStringLiteral("BatchBuildBuildSelection"),  QStringLiteral("BatchBuildRebuildSelection"),
        QStringLiteral("BatchBuildCleanSelection"),  QStringLiteral("BatchExportBuildSelection"),
        QStringLiteral("BuildBuildSelectionOnly"),   QStringLiteral("BuildRebuildSelectionOnly"),
        QStringLiteral("BuildCleanSelectionOnly"),   QStringLiteral("ExportBuildSelectionOnly"),
    };
    return names;
}

// Without a solution every command listed here comes out disabled. With one, cancelling and
// building exclude each other, while the breakpoint commands stay enabled in any state, a build
// included.
CommandStates runStateCommands(const RunFacts &run)
{
    CommandStates out;
    const bool building = run.state == Building;
    add(out, "BuildCancelBuild", run.solution && building);
    // Only Building blocks a new build. Running and Stopped do not, so the build commands remain
    // enabled during a debug session.
    const bool canBuild = run.solution && !building;
    addAll(out, {"ViewProjectDependencies", "ViewProjectConfigurations", "ViewBatchBuildConfigurations"}, canBuild);
    for (const QString &name : buildCommands())
        out.append(CommandState{name, canBuild});
    // "BreakpointDeleteGroup" follows the breakpoint window's own selection, not the state.
    addAll(out,
           {"BreakpointDelete", "BreakpointDeleteAll", "BreakpointDisableAll", "BreakpointEnableAll",
            "BreakpointToggle", "BreakpointToggleEnable", "BreakpointGoToNext", "BreakpointGoToPrev",
            "BreakpointNewSourceCodeBreakpoint", "BreakpointNewFunctionBreakpoint", "BreakpointNewDataBreakpoint",
            "BreakpointNewGroup", "BreakpointDisableGroup", "BreakpointEnableGroup", "SetExpressionBreakpoint"},
           run.solution);
    return out;
}

// Works in two steps: first the conditions for starting, verifying, attaching and controlling a
// session are derived from the facts, then each command combines them with its own needs. Commands
// for the active project add activeLoadable, those for the explorer's selection add
// selectedLoadable.
CommandStates debugCommands(const RunFacts &run, const TargetFacts &target)
{
    const bool stoppedState = run.state == Stopped;
    // The frame facts are meaningful only while Stopped, so outside it they are replaced by 0 and
    // a leftover count cannot enable a stepping command.
    const int calls = stoppedState ? run.calls : 0;
    const int selected = stoppedState ? run.selectedCall : 0;
    // A start waiting for its target's connect is under way: no other starts, and Stop
    // Debugging cancels it.
    // A program run without the debugger that holds the target is under way as well, and Stop
    // Debugging ends it.
    const bool idle = run.state == Idle && !run.startConnecting && !run.programRunning;
    // A target that can be connected on demand counts as reachable, so starting, executing and
    // attaching do not need a connection beforehand.
    const bool reachable = target.connected || target.canAutoConnect;
    const bool canDebug = run.solution && idle && reachable && target.canLoad && target.canDebug;
    // Without any target the start commands still come: they say what is missing and offer
    // the simulator.
    const bool startWithoutTarget = run.solution && idle && !reachable;
    const bool canExecute = run.solution && idle && reachable && target.canLoad && target.canExecute;
    // Verifying asks for an existing connection: a target that could merely be connected
    // automatically is not enough. Unlike canDebug and canExecute it does not ask for canLoad, and
    // neither does canAttach.
    const bool canVerify = run.solution && idle && target.connected && target.canVerify;
    const bool canAttach = run.solution && idle && reachable && target.canAttach;
    // Auto-stepping passes through Stopped between steps. This condition leaves those moments out,
    // so commands that need a program at rest do not switch on and off at each step; live below
    // keeps them in.
    const bool stopped = stoppedState && !run.autoStep;
    const bool live = run.state == Running || stoppedState;

    CommandStates out;
    addAll(out, {"BuildAndDebug", "DebugDownloadActive", "DebugStepIntoActive", "DebugResetActive"},
           canDebug && run.activeLoadable);
    // Kept apart from the group above because it also accepts the start without a target, which
    // the download, step-into and reset commands do not.
    add(out, "Debug.StartActive", (canDebug || startWithoutTarget) && run.activeLoadable);
    addAll(out, {"BuildAndRun", "DebugExecuteActive"}, canExecute && run.activeLoadable);
    add(out, "DebugAttachActive", canAttach && run.activeLoadable);
    add(out, "DebugVerifyActive", canVerify && run.activeLoadable);
    addAll(out, {"DebugStart", "DebugStepIntoSelected", "DebugReset"}, canDebug && run.selectedLoadable);
    add(out, "DebugAttach", canAttach && run.selectedLoadable);
    add(out, "DebugExecute", canExecute && run.selectedLoadable);
    add(out, "DebugVerify", canVerify && run.selectedLoadable);
    // There are three ways in: a target ready for debugging, a start without a target that has a
    // loadable active project, or a stopped session to resume.
    add(out, "Debug.Go", canDebug || (startWithoutTarget && run.activeLoadable) || stopped);
    // Idle it starts a session that stops in main; stopped it runs the program again from its
    // start to main.
    add(out, "Debug.RunToMain", ((canDebug || startWithoutTarget) && run.activeLoadable) || stopped);
    // live includes auto-stepping, so a stepping session can be stopped. The Idle part covers a
    // start or a plain run that has not put the state into Running.
    add(out, "Debug.Stop", live || (run.state == Idle && (run.startConnecting || run.programRunning)));
    // Disconnecting a target also cancels its connect under way.
    add(out, "TargetDisconnect", target.connected || target.connecting);
    // Auto-stepping counts as running here. In the Stopped state exactly one of Debug.Break and
    // Debug.Continue is therefore enabled, depending on autoStep.
    add(out, "Debug.Break", run.state == Running || (stoppedState && run.autoStep));
    // Uses stoppedState and not stopped, so the command stays enabled while auto-stepping is on.
    add(out, "Debug.AutoStep", stoppedState);
    addAll(out, {"Debug.Continue", "Debug.SwitchDebugMode", "Debug.RunToCursor", "DebugRestart", "Debug.SetNextStatement"},
           stopped);
    // Enabled from idle through canDebug, where there are no frames yet. In a stopped session at
    // least one frame is needed.
    addAll(out, {"Debug.StepInto", "Debug.StepOver"}, canDebug || (stopped && calls != 0));
    // Stepping out needs a caller to return to: two frames enable it, a single one does not.
    add(out, "Debug.StepOut", stopped && calls > 1);
    add(out, "Debug.ShowNextStatement", stopped && calls != 0);
    // The test for -1 is needed because -1 + 1 is 0 and would pass as below calls. With 3 calls,
    // selection 0 can go up but not down, selection 1 both ways, and selection 2 only down because
    // 3 < 3 fails.
    add(out, "Debug.FrameUp", stopped && selected != -1 && selected + 1 < calls);
    add(out, "Debug.FrameDown", stopped && selected != -1 && selected > 0);
    // Allowed while the program runs freely as well as when it is stopped, but not during
    // auto-stepping.
    addAll(out, {"DebugLoadSymbols", "DebugUnLoadSymbols", "DebugLocate", "DebugQuickWatch"}, live && !run.autoStep);
    // Depends on the target alone: neither a solution nor a debug session is needed.
    add(out, "DebugLocateMemory", target.connected && target.canAccessMemory);
    // Uses live without the auto-step test, so these stay enabled through Running, Stopped and
    // auto-stepping alike.
    addAll(out, {"DebugSetToZero", "DebugSetToOne", "DebugIncrement", "DebugDecrement", "DebugInvert", "DebugNegate"},
           live);
    return out;
}

// Raising an interrupt is possible in a running or a stopped session. Switching interrupts on or
// off needs a program at rest, so auto-stepping disables that pair.
InterruptCommands interruptCommands(const RunFacts &run, const TargetFacts &target)
{
    // Bit 0x80 of the capabilities: the target can raise a selected interrupt source.
    constexpr unsigned raiseInterruptCapability = 0x80;
    InterruptCommands out;
    const bool live = run.state == Running || run.state == Stopped;
    // The mask tests one bit and ignores the others: capabilities of 0x81 pass, 0x7F do not.
    add(out.enabled, "DebugRaiseInterruptDropdown",
        live && target.interfaceExists && (target.capabilities & raiseInterruptCapability) != 0);
    const bool stopped = run.state == Stopped && !run.autoStep;
    addAll(out.enabled, {"DebugEnableInterrupts", "DebugDisableInterrupts"},
           stopped && target.canAccessInterruptsEnables);
    // The flag is reported only at rest. In other states switchedOn stays null, and the pair keeps
    // the mark it had.
    if (stopped)
        out.switchedOn = target.interruptsEnabled ? QStringLiteral("DebugEnableInterrupts")
                                                  : QStringLiteral("DebugDisableInterrupts");
    return out;
}

QString caption(const QString &solutionName, const QString &branding, RunState state, bool autoStep)
{
    // The test is for a null name, not an empty one, so a caller without a solution has to pass a
    // default-constructed QString to get the branding alone.
    QString text = solutionName.isNull() ? branding : solutionName + QStringLiteral(" - ") + branding;
    // Comes before the switch because it replaces both the Running and the Stopped suffix. A
    // solution "Demo" with branding "IDE", stopped while auto-stepping, gives "Demo - IDE
    // (Stepping)". In Building or Idle, autoStep has no effect.
    if ((state == Running || state == Stopped) && autoStep)
        return text + QStringLiteral(" (Stepping)");
    // The states without a suffix are listed instead of falling under a default label, so a
    // compiler that checks enum switches can point out a state added later.
    switch (state) {
    case Building:
        return text + QStringLiteral(" (Building)");
    case Running:
        return text + QStringLiteral(" (Running)");
    case Stopped:
        return text + QStringLiteral(" (Stopped)");
    case Idle:
    case Unset:
        break;
    }
    return text;
}

TargetIndicator targetIndicator(RunState state, bool autoStep, bool connected)
{
    // Starts as "change nothing": LED unchanged and a null tool tip. Each state then sets only
    // what it wants shown.
    TargetIndicator out;
    switch (state) {
    case Running:
        out.led = TargetIndicator::Green;
        out.toolTip = QStringLiteral("Running");
        out.blinkPhaseOne = true;
        out.immediateUpdate = true;
        break;
    case Stopped:
        // Auto-stepping passes through Stopped at every step: the LED is not made to flicker.
        out.led = autoStep ? TargetIndicator::Unchanged : TargetIndicator::Red;
        // Set during auto-stepping too; only the LED colour is held back.
        out.toolTip = QStringLiteral("Stopped");
        out.immediateUpdate = true;
        break;
    // The LED and the tool tip keep what the previous state showed, since a build says nothing new
    // about the target.
    case Building:
        out.immediateUpdate = false;
        break;
    case Idle:
    case Unset:
        // The connection shows in the colour only while idle: yellow with a target, white without.
        // Running and Stopped ignore connected.
        out.led = connected ? TargetIndicator::Yellow : TargetIndicator::White;
        out.toolTip = QStringLiteral("Idle");
        out.immediateUpdate = false;
        break;
    }
    return out;
}

// A single note is enough to withhold the text: 0 errors, 0 warnings and 1 note sum to 1. Adding
// the counts works because none of them is expected to be negative.
bool showsBuiltOk(RunState state, bool builtOk, int errors, int warnings, int notes)
{
    return state != Building && builtOk && errors + warnings + notes == 0;
}

const QStringList &focusProperties()
{
    // Has to name each property used by the binding tables and by focusCommands(). chainEnables()
    // treats a missing property as enabled, so a name left out here would leave its command
    // enabled whatever the widget says.
    static const QStringList names{QStringLiteral("canDelete"), QStringLiteral("canRename"), QStringLiteral("canUndo"),
                                   QStringLiteral("canRedo"),   QStringLiteral("isSaved"),   QStringLiteral("canCheckSyntax")};
    return names;
}

// The search stops at the first object that has the slot, even if that object refuses. When the
// focus widget declares "del()" with canDelete false and its parent has canDelete true, the answer
// is false.
bool chainEnables(const QList<FocusObject> &chain, const QString &slot, const QString &property)
{
    for (const FocusObject &object : chain) {
        // Signatures are compared as plain strings, so the slot has to be written in normalised
        // form with its parentheses, as in "cut()".
        if (!object.slotSignatures.contains(slot))
            continue;
        if (property.isNull())
            return true;
        const auto it = object.properties.constFind(property);
        // A declared property decides by its value; an undeclared one means the object sets no
        // condition on the slot.
        return it == object.properties.cend() || it.value();
    }
    return false;
}

bool editorEnables(const FocusFacts &focus, int command, const QString &slot, const QString &property)
{
    // A current editor has the last word. If it does not offer the command, the chain is not
    // tried, even when a focused widget has a matching slot.
    if (focus.editor)
        return focus.editorAvailable.contains(command);
    // A null slot marks a command that only an editor can carry out, so it ends up disabled when
    // no editor is current.
    if (!slot.isNull())
        return chainEnables(focus.chain, slot, property);
    return false;
}

namespace {

// One row ties a command to its two possible receivers: an editor, asked by number, or a widget in
// the focus chain, asked by slot and optional property. The property matters only together with a
// slot.
struct EditorBinding
{
    const char *command;
    // Looked up in FocusFacts::editorAvailable. Numbers need not be unique, and rows sharing one
    // get the same answer from an editor.
    int editCommand;
    const char *slot;     // null: none
    const char *property; // null: none
};

// Bound in this order by the focus-driven refresh; the numbers are the editor interface's.
const EditorBinding clipboardBindings[] = {
    {"EditCut", 11, "cut()", nullptr},
    {"EditCopy", 17, "copy()", nullptr},
    {"EditPaste", 30, "paste()", nullptr},
    {"EditPasteAll", 34, "pasteAll()", nullptr},
    {"EditCutAppend", 12, nullptr, nullptr},
    {"EditCopyAppend", 18, nullptr, nullptr},
    {"EditCutLines", 13, nullptr, nullptr},
    {"EditCutLinesAppend", 14, nullptr, nullptr},
    {"EditCopyLines", 19, nullptr, nullptr},
    {"EditCopyLinesAppend", 20, nullptr, nullptr},
    {"EditCutMarked", 15, nullptr, nullptr},
    {"EditCutMarkedAppend", 16, nullptr, nullptr},
    {"EditCopyMarked", 21, nullptr, nullptr},
    {"EditCopyMarkedAppend", 22, nullptr, nullptr},
};

// Rows without a slot are disabled whenever no editor is current. The undo-all and redo-all rows
// reuse canUndo and canRedo: without an editor, EditUndoAll needs a widget that declares
// "undoAll()" and does not report canUndo as false.
const EditorBinding editingBindings[] = {
    {"EditMatchDelimiter", 101, nullptr, nullptr},
    {"EditTabify", 84, nullptr, nullptr},
    {"EditUntabify", 85, nullptr, nullptr},
    {"EditUppercase", 86, nullptr, nullptr},
    {"EditLowercase", 87, nullptr, nullptr},
    {"EditSwitchcase", 88, nullptr, nullptr},
    // The case conversions to camel and split case share the upper and lower case values.
    {"EditCamelcase", 86, nullptr, nullptr},
    {"EditSplitcase", 87, nullptr, nullptr},
    {"EditAlignLeft", 89, nullptr, nullptr},
    {"EditAlignRight", 90, nullptr, nullptr},
    {"EditCenter", 91, nullptr, nullptr},
    {"EditComment", 67, nullptr, nullptr},
    {"EditUncomment", 68, nullptr, nullptr},
    {"EditSortAscending", 69, nullptr, nullptr},
    {"EditSortDescending", 70, nullptr, nullptr},
    {"EditTransposeWords", 110, nullptr, nullptr},
    {"EditTransposeLines", 109, nullptr, nullptr},
    {"EditIndent", 82, nullptr, nullptr},
    {"EditOutdent", 83, nullptr, nullptr},
    {"EditUndo", 39, "undo()", "canUndo"},
    {"EditRedo", 40, "redo()", "canRedo"},
    {"EditUndoAll", 41, "undoAll()", "canUndo"},
    {"EditRedoAll", 42, "redoAll()", "canRedo"},
    {"EditDeleteTrailingWhitespace", 113, nullptr, nullptr},
    {"EditFind", 23, "find()", nullptr},
    {"EditFindNextSelected", 25, "findNextSelected()", nullptr},
    {"EditFindNext", 24, "findNext()", nullptr},
    {"EditFindPrev", 26, "findPrev()", nullptr},
    {"EditReplace", 27, "replace()", nullptr},
    {"EditFindNextFunction", 28, "findNextFunction()", nullptr},
    {"EditFindPrevFunction", 29, "findPrevFunction()", nullptr},
    {"FileSave", 2, "save()", nullptr},
    {"FileSaveAndClose", 5, "saveAndClose()", nullptr},
    {"FilePrint", 6, "print()", nullptr},
    {"FileSaveAs", 3, "saveAs()", nullptr},
    {"FileSaveCopyAs", 4, "saveCopyAs()", nullptr},
    {"BookmarkToggle", 94, "bookmarkToggle()", nullptr},
    {"EditToggleVisibleWhitespace", 112, "viewWhitespace()", nullptr},
    {"EditToggleReadOnly", 118, "toggleReadOnly()", "isSaved"},
    {"ToolCheckSyntax", 119, "checkSyntax()", "canCheckSyntax"},
};

// Turns a null pointer into a null QString, which editorEnables() and chainEnables() recognise by
// isNull() as "none given". An empty string would be taken for a real slot or property name.
QString text(const char *s)
{
    return s ? QString::fromLatin1(s) : QString();
}

// Evaluates one row and appends its verdict, so the order of a table is also the order of the
// results.
void bind(CommandStates &out, const FocusFacts &focus, const EditorBinding &b)
{
    add(out, b.command, editorEnables(focus, b.editCommand, text(b.slot), text(b.property)));
}

} // namespace

// The list varies with the facts: MacroStartRecording is left out while a macro is recorded, and
// ProjectSetActiveProject and ToolDisassemble appear only without a solution. The receiver has to
// leave commands that are not listed as they are, because others decide about them.
CommandStates focusCommands(const FocusFacts &focus)
{
    CommandStates out;
    for (const EditorBinding &b : clipboardBindings)
        bind(out, focus, b);
    // Inserting needs a code editor that also accepts changes; being current is not enough.
    add(out, "EditInsertFile", focus.codeEditor && focus.codeEditorCanEdit);
    // With neither slot nor property, only a current editor that offers the command can enable it.
    add(out, "EditExpandTemplate", editorEnables(focus, 111, QString(), QString()));
    // These go straight to the focus chain and skip the editor, so a current editor neither
    // enables nor blocks them. They carry no property, so declaring the slot is sufficient.
    const std::pair<const char *, const char *> comparisons[] = {
        {"CompareNextDifference", "nextDifference()"}, {"ComparePreviousDifference", "prevDifference()"},
        {"CompareSideBySide", "viewSideBySide()"},     {"CompareAboveAndBelow", "viewAboveAndBelow()"},
        {"CompareRedo", "recompare()"},                {"CompareSwapFiles", "swapFiles()"},
    };
    for (const auto &[command, slot] : comparisons)
        add(out, command, chainEnables(focus.chain, text(slot), QString()));
    add(out, "EditDelete", chainEnables(focus.chain, QStringLiteral("del()"), QStringLiteral("canDelete")));
    // Remove goes to the first window up the chain with remove() (the Project Explorer's items):
    // enabled by that window's canDelete, so that where nothing takes it (an editor, whose
    // selection Delete removes) it shows disabled instead of doing nothing.
    add(out, "EditRemove", chainEnables(focus.chain, QStringLiteral("remove()"), QStringLiteral("canDelete")));
    // A code editor enables this by itself, and the chain is consulted only without one. No
    // property is asked for, so any widget in the chain with "selectAll()" will do.
    add(out, "EditSelectAll", focus.codeEditor || chainEnables(focus.chain, QStringLiteral("selectAll()"), QString()));
    add(out, "EditRename", chainEnables(focus.chain, QStringLiteral("rename()"), QStringLiteral("canRename")));
    add(out, "EditGoToLine", focus.codeEditor);
    for (const EditorBinding &b : editingBindings)
        bind(out, focus, b);
    // Both clipboard commands follow the clipboard's text alone, whether or not an editor is open.
    add(out, "EditPasteAsNewDocument", focus.clipboardHasText);
    add(out, "EditClearClipboard", focus.clipboardHasText);
    // A recording records the keys of a source editor; while one runs the recorder's own
    // commands decide.
    if (focus.macroIdle)
        add(out, "MacroStartRecording", focus.codeEditor);
    add(out, "FileClose", focus.groupShowsWidget);
    addAll(out, {"ProjectAddNewProject", "FileCloseSolution", "ViewProperties", "ProjectAddExistingItem", "ProjectAddLinkToSolution"},
           focus.solution);
    // Both facts are required: a selected element without an open solution does not enable these.
    addAll(out, {"ProjectAddNewFileToSelection", "ProjectAddExistingFileToSelection"},
           focus.solution && focus.selectedElement);
    add(out, "ProjectNewFolder", focus.solution && focus.newFolderAvailable);
    add(out, "ProjectAddNewFile", focus.solution && focus.activeProjectElement);
    // Commands that act on the current document, the solution or the bookmarks of either:
    // with neither a solution nor a document they have nothing to act on.
    const bool anything = focus.solution || focus.documents;
    addAll(out, {"BookmarkSet1", "BookmarkSet2", "BookmarkSet3", "BookmarkSet4", "BookmarkSet5", "BookmarkSet6",
                 "BookmarkSet7", "BookmarkSet8", "BookmarkSet9", "BookmarkClear", "FileCopyFullPath",
                 "EditFindInDocument"},
           focus.codeEditor);
    // Searching the project or solution starts from a code editor and needs something to search,
    // hence both conditions.
    addAll(out, {"EditFindInProject", "EditFindInSolution"}, focus.codeEditor && focus.solution);
    addAll(out, {"BookmarkGoTo1", "BookmarkGoTo2", "BookmarkGoTo3", "BookmarkGoTo4", "BookmarkGoTo5",
                 "BookmarkGoTo6", "BookmarkGoTo7", "BookmarkGoTo8", "BookmarkGoTo9", "BookmarkDelete", "FileSaveAll"},
           anything);
    add(out, "AddToFavorites", focus.favoritePlace);
    // A location is remembered from a source editor.
    add(out, "Waypoint.SnapPoint", focus.codeEditor);
    // The project explorer enables these by its selection once a solution is open.
    if (!focus.solution)
        addAll(out, {"ProjectSetActiveProject", "ToolDisassemble"}, false);
    // These two follow the code editor of the focused window group, not the bindings that decide
    // EditUndo and EditRedo, so the answers can differ. The undoEditor test keeps the other flags
    // from counting when there is no such editor.
    add(out, "EditUndoMultiple", focus.undoEditor && focus.undoEditorCanUndo);
    add(out, "EditRedoMultiple", focus.undoEditor && focus.undoEditorCanRedo);
    return out;
}

QString caretText(const QString &statusNote)
{
    // The padding is added even to an empty note, which gives three spaces.
    return QStringLiteral("  ") + statusNote + QLatin1Char(' ');
}

QString linesStatus(int lineCount)
{
    // A count of 0 or less gives a null string, so the field shows no number when there is nothing
    // to count.
    return lineCount >= 1 ? QStringLiteral("%1 lines").arg(lineCount) : QString();
}

QString readOnlyText(bool editor, bool readOnly)
{
    // Tested first, because readOnly has no meaning when there is no editor.
    if (!editor)
        return QString();
    return readOnly ? QStringLiteral("R/O") : QStringLiteral("R+W");
}

QString insertModeText(bool overwrite)
{
    return overwrite ? QStringLiteral("OVR") : QStringLiteral("INS");
}

UndoTexts undoTexts(const std::optional<QString> &firstDescription)
{
    // Only a missing description means that nothing can be undone; one that is present but empty
    // still gives the enabled wording. In the second text of each pair the ampersand marks the
    // menu's shortcut letter. A description "Typing" gives "Undo Typing" and "&Undo Typing".
    if (!firstDescription)
        return {QStringLiteral("Can't undo"), QStringLiteral("Can't &Undo")};
    return {QStringLiteral("Undo ") + *firstDescription, QStringLiteral("&Undo ") + *firstDescription};
}

UndoTexts redoTexts(const std::optional<QString> &firstDescription)
{
    // Follows the same rule as undoTexts(), with the description of the first transaction to redo.
    if (!firstDescription)
        return {QStringLiteral("Can't redo"), QStringLiteral("Can't &Redo")};
    return {QStringLiteral("Redo ") + *firstDescription, QStringLiteral("&Redo ") + *firstDescription};
}

WindowMenu windowMenu(const QStringList &editorPaths, int currentIndex, int maxItems)
{
    WindowMenu menu;
    // The new entries are default-constructed and so hidden. The loop only has to fill those it
    // uses, and the rest need no clearing.
    menu.entries.resize(windowMenuEntryCount);
    int index = 0;
    // The limit is inclusive: maxItems of 3 fills entries 0 to 3, four in all. With 30 editors and
    // maxItems of 40, the third condition stops after entry 19 and keeps the index inside the
    // list.
    for (int i = 0; i < editorPaths.size() && index <= maxItems && index < windowMenuEntryCount; ++i) {
        const QString &path = editorPaths.at(i);
        // The reference stays valid because the list is not resized inside the loop.
        WindowMenuEntry &entry = menu.entries[index];
        entry.menuText = numberedMenuText(index, abbreviateFileName(path, AbbrevFormat(1), 40));
        entry.toolTip = QStringLiteral("Activates the window containing ") +
                        abbreviateFileName(path, AbbrevFormat(0), 40) + QLatin1Char('.');
        entry.visible = true;
        // An index of -1 matches no entry. If the current editor lies beyond the filled entries,
        // none is marked either.
        entry.on = i == currentIndex;
        ++index;
    }
    // True when no entry was filled, which is the case with no editors and also with a negative
    // maxItems.
    menu.noOpenEditorsVisible = index == 0;
    return menu;
}

} // namespace enabling
