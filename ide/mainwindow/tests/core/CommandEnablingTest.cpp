/*
 * Checks the rules that turn plain facts into the enabled state of the main window's commands, and
 * the texts and indicators that depend on the same state. Most tests walk a table: each row fills
 * a RunFacts, TargetFacts or FocusFacts, hands it to a function of the enabling namespace and
 * compares the answer with the expected names. The helpers at the top supply a run state and a
 * target with everything available, from which single rows take something away. The answers are
 * plain values, so no window is created.
 */
#include "ide/mainwindow/core/CommandEnabling.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <ostream>

using namespace enabling;

namespace {

QSet<QString> names(std::initializer_list<const char *> list)
{
    QSet<QString> out;
    for (const char *n : list)
        out.insert(QString::fromLatin1(n));
    return out;
}

// Every command of the answer is enabled exactly when the expectation names it, and the
// expectation names no command the answer lacks.
void expectEnabledSet(const CommandStates &states, const QSet<QString> &expected, const std::string &label)
{
    // Collecting the names met in the answer allows the second check: an expected name that is
    // misspelled, or that the answer no longer holds, would otherwise pass unnoticed.
    QSet<QString> seen;
    for (const CommandState &s : states) {
        seen.insert(s.name);
        EXPECT_EQ(s.enabled, expected.contains(s.name)) << label << ": " << s.name.toStdString();
    }
    for (const QString &name : expected)
        EXPECT_TRUE(seen.contains(name)) << label << ": no command " << name.toStdString();
}

// A connected target with each of these abilities; rows that test one missing ability switch off
// just that one. The facts not set here, such as connecting and canAutoConnect, keep their
// defaults.
TargetFacts fullTarget()
{
    TargetFacts t;
    t.connected = t.canDebug = t.canAttach = t.canExecute = t.canLoad = t.canAccessMemory = t.canVerify = true;
    t.interfaceExists = true;
    return t;
}

// Not connected, but the remembered target can be connected when debugging starts.
TargetFacts autoConnectTarget()
{
    TargetFacts t = fullTarget();
    t.connected = false;
    t.canAutoConnect = true;
    return t;
}

// A selected index of -1 means no call is selected. startConnecting and programRunning have no
// parameter and keep their defaults; the rows that need them set them on the returned value.
RunFacts run(RunState state, bool solution, bool autoStep = false, int calls = 0, int selected = -1,
             bool activeLoadable = true, bool selectedLoadable = true)
{
    RunFacts r;
    r.state = state;
    r.solution = solution;
    r.autoStep = autoStep;
    r.calls = calls;
    r.selectedCall = selected;
    r.activeLoadable = activeLoadable;
    r.selectedLoadable = selectedLoadable;
    return r;
}

// Enabled in every running and stopped row of the table below, even while auto-stepping.
const QSet<QString> dataCommands = names({"DebugSetToZero", "DebugSetToOne", "DebugIncrement", "DebugDecrement",
                                          "DebugInvert", "DebugNegate"});
// Like the data commands these need a debug session, but they drop out while auto-stepping.
const QSet<QString> liveInspection = names({"DebugLoadSymbols", "DebugUnLoadSymbols", "DebugLocate", "DebugQuickWatch"});
// The start commands for the active project. They hang on activeLoadable, and their counterparts
// for the selection on selectedLoadable, so the two groups can differ within one row.
const QSet<QString> activeDebug = names({"BuildAndDebug", "DebugDownloadActive", "Debug.StartActive",
                                         "DebugStepIntoActive", "DebugResetActive", "BuildAndRun",
                                         "DebugExecuteActive", "DebugAttachActive", "Debug.RunToMain"});
const QSet<QString> selectedDebug = names({"DebugStart", "DebugStepIntoSelected", "DebugReset", "DebugAttach",
                                           "DebugExecute"});
// Debug.RunToMain is also in activeDebug: it is offered both for starting from idle and for going
// on from a stop.
const QSet<QString> stoppedOnly = names({"Debug.Continue", "Debug.SwitchDebugMode", "Debug.RunToCursor",
                                         "DebugRestart", "Debug.SetNextStatement", "Debug.RunToMain"});

} // namespace

// Each row: the run state with its debugger facts, the target, and every debug command that
// must be enabled (all the others disabled).
TEST(CommandEnabling, DebugCommandsFollowStateSolutionTargetAndCallStack)
{
    struct Case {
        const char *label;
        // In the stopped rows the call count and the selected call decide the stepping and frame
        // commands. The plain running row carries 5 and 2 as well, and must enable none of the
        // frame commands from them.
        RunFacts run;
        // The run state outranks the target: while building or unset even a full target leaves
        // only DebugLocateMemory, which needs the connection and memory access but no session.
        TargetFacts target;
        // TargetDisconnect is not listed in the rows; the loop adds it from the target's connected
        // flag before comparing.
        QSet<QString> enabled;
    };
    // The frame index counts outwards: with three calls, index 1 allows both directions, while
    // index 2 is the outermost and loses Debug.FrameUp. Debug.StepOut asks for more than one call
    // whatever is selected, so it stays enabled at index 2 and goes with a single call. Without
    // any frames, stepping into, stepping over and showing the next statement go as well.
    const Case cases[] = {
        {"idle without a solution", run(Idle, false), fullTarget(), names({"DebugLocateMemory"})},
        {"idle with a connected target", run(Idle, true), fullTarget(),
         activeDebug + selectedDebug + names({"DebugVerifyActive", "DebugVerify", "Debug.Go", "Debug.StepInto",
                                              "Debug.StepOver", "DebugLocateMemory"})},
        // Verifying needs a connection; the rest may connect on the way.
        {"idle with an auto-connect target", run(Idle, true, false, 0, -1, true, false), autoConnectTarget(),
         activeDebug + names({"Debug.Go", "Debug.StepInto", "Debug.StepOver"})},
        {"idle, nothing loadable", run(Idle, true, false, 0, -1, false, false), fullTarget(),
         names({"Debug.Go", "Debug.StepInto", "Debug.StepOver", "DebugLocateMemory"})},
        {"idle, target cannot load", run(Idle, true),
         [] { TargetFacts t = fullTarget(); t.canLoad = false; return t; }(),
         names({"DebugAttachActive", "DebugAttach", "DebugVerifyActive", "DebugVerify", "DebugLocateMemory"})},
        // No target at all: starting says so and offers the simulator.
        {"idle without any target", run(Idle, true), TargetFacts{}, names({"Debug.StartActive", "Debug.Go", "Debug.RunToMain"})},
        {"idle without any target, nothing loadable", run(Idle, true, false, 0, -1, false, false), TargetFacts{}, {}},
        // A start waits for its target's connect: no other start, and Stop Debugging cancels it.
        {"idle, a start waiting for its connect", [] { RunFacts r = run(Idle, true); r.startConnecting = true; return r; }(),
         autoConnectTarget(), names({"Debug.Stop"})},
        {"idle, a start waiting for its connect, no facts yet",
         [] { RunFacts r = run(Idle, true); r.startConnecting = true; return r; }(), TargetFacts{}, names({"Debug.Stop"})},
        // A run without the debugger holds the target until the program stops: no start, and
        // Stop Debugging ends it.
        {"idle, a program run without the debugger", [] { RunFacts r = run(Idle, true); r.programRunning = true; return r; }(),
         fullTarget(), names({"Debug.Stop", "DebugLocateMemory"})},
        {"building", run(Building, true), fullTarget(), names({"DebugLocateMemory"})},
        {"unset", run(Unset, true), fullTarget(), names({"DebugLocateMemory"})},
        {"running", run(Running, true, false, 5, 2), fullTarget(),
         names({"Debug.Stop", "Debug.Break", "DebugLocateMemory"}) + liveInspection + dataCommands},
        {"stopped in the middle frame of three", run(Stopped, true, false, 3, 1), fullTarget(),
         names({"Debug.Go", "Debug.Stop", "Debug.AutoStep", "Debug.StepInto", "Debug.StepOver", "Debug.StepOut",
                "Debug.ShowNextStatement", "Debug.FrameUp", "Debug.FrameDown", "DebugLocateMemory"}) +
             stoppedOnly + liveInspection + dataCommands},
        {"stopped in the outermost frame", run(Stopped, true, false, 3, 2), fullTarget(),
         names({"Debug.Go", "Debug.Stop", "Debug.AutoStep", "Debug.StepInto", "Debug.StepOver", "Debug.StepOut",
                "Debug.ShowNextStatement", "Debug.FrameDown", "DebugLocateMemory"}) +
             stoppedOnly + liveInspection + dataCommands},
        {"stopped with one frame, none selected", run(Stopped, true, false, 1, -1), fullTarget(),
         names({"Debug.Go", "Debug.Stop", "Debug.AutoStep", "Debug.StepInto", "Debug.StepOver",
                "Debug.ShowNextStatement", "DebugLocateMemory"}) +
             stoppedOnly + liveInspection + dataCommands},
        {"stopped without frames", run(Stopped, true, false, 0, -1), fullTarget(),
         names({"Debug.Go", "Debug.Stop", "Debug.AutoStep", "DebugLocateMemory"}) + stoppedOnly + liveInspection +
             dataCommands},
        {"stopped while auto-stepping", run(Stopped, true, true, 3, 1), fullTarget(),
         names({"Debug.Stop", "Debug.Break", "Debug.AutoStep", "DebugLocateMemory"}) + dataCommands},
        {"running while auto-stepping", run(Running, true, true, 3, 1), fullTarget(),
         names({"Debug.Stop", "Debug.Break", "DebugLocateMemory"}) + dataCommands},
        // Memory access follows the target alone.
        {"stopped, target without memory access", run(Stopped, false, false, 2, 0),
         [] { TargetFacts t = fullTarget(); t.canAccessMemory = false; return t; }(),
         names({"Debug.Go", "Debug.Stop", "Debug.AutoStep", "Debug.StepInto", "Debug.StepOver", "Debug.StepOut",
                "Debug.ShowNextStatement", "Debug.FrameUp"}) +
             stoppedOnly + liveInspection + dataCommands},
    };
    // The target's Disconnect follows the connection alone (the next test).
    for (const Case &c : cases)
        expectEnabledSet(debugCommands(c.run, c.target),
                         c.enabled + (c.target.connected ? names({"TargetDisconnect"}) : QSet<QString>()), c.label);
}

// The target's Disconnect (Debug > Target) is enabled while a target is connected, or while its
// connect is under way (it cancels that), in every run state; with neither it is disabled.
TEST(CommandEnabling, TheTargetsDisconnectFollowsItsConnectionAndItsConnectUnderWay)
{
    struct Case {
        const char *label;
        bool connected, connecting;
        bool enabled;
    };
    const Case cases[] = {
        {"connected", true, false, true},
        {"connecting", false, true, true},
        {"remembered only", false, false, false},
    };
    // Runs each row through all five run states, with and without a start waiting for its connect,
    // so 30 combinations must agree with the connection alone.
    for (const Case &c : cases)
        for (RunState state : {Idle, Building, Running, Stopped, Unset})
            for (bool startConnecting : {false, true}) {
                // This target could be connected automatically, which makes the "remembered only"
                // row meaningful: being able to connect is not enough to enable Disconnect.
                TargetFacts target = autoConnectTarget();
                target.connected = c.connected;
                target.connecting = c.connecting;
                RunFacts facts = run(state, true);
                facts.startConnecting = startConnecting;
                const CommandStates states = debugCommands(facts, target);
                const auto found = std::find_if(states.begin(), states.end(),
                                                [](const CommandState &s) { return s.name == u"TargetDisconnect"; });
                // Must be an ASSERT, since the next line dereferences the iterator and end() does
                // not point to a state.
                ASSERT_NE(found, states.end());
                EXPECT_EQ(found->enabled, c.enabled) << c.label << " in state " << int(state);
            }
}

// The frame count and selection are only read while stopped: a stale selection while running
// or idle enables no frame command.
TEST(CommandEnabling, CallStackIsReadOnlyWhileStopped)
{
    for (RunState state : {Idle, Building, Running, Unset}) {
        // Four calls with index 1 selected is a middle frame, the situation that enables all four
        // of these commands in a stopped session; here only the state keeps them off.
        const CommandStates states = debugCommands(run(state, true, false, 4, 1), fullTarget());
        for (const CommandState &s : states)
            if (s.name == QLatin1String("Debug.FrameUp") || s.name == QLatin1String("Debug.FrameDown") ||
                s.name == QLatin1String("Debug.StepOut") || s.name == QLatin1String("Debug.ShowNextStatement")) {
                EXPECT_FALSE(s.enabled) << int(state) << " " << s.name.toStdString();
            }
    }
}

TEST(CommandEnabling, BuildAndBreakpointCommandsFollowStateAndSolution)
{
    // The breakpoint commands the answer must contain, written out by name because their number
    // enters the size check below.
    const QStringList breakpoints{
        "BreakpointDelete", "BreakpointDeleteAll", "BreakpointDisableAll", "BreakpointEnableAll", "BreakpointToggle",
        "BreakpointToggleEnable", "BreakpointGoToNext", "BreakpointGoToPrev", "BreakpointNewSourceCodeBreakpoint",
        "BreakpointNewFunctionBreakpoint", "BreakpointNewDataBreakpoint", "BreakpointNewGroup",
        "BreakpointDisableGroup", "BreakpointEnableGroup", "SetExpressionBreakpoint"};
    const QStringList views{"ViewProjectDependencies", "ViewProjectConfigurations", "ViewBatchBuildConfigurations"};
    struct Case {
        RunState state;
        bool solution;
        bool cancel, build, breakpoint;
    };
    // Three separate rules meet here: cancel needs a solution and a running build, the build
    // commands and views need a solution and no running build, and the breakpoint commands need
    // only the solution.
    const Case cases[] = {
        {Idle, true, false, true, true},      {Building, true, true, false, true},
        {Running, true, false, true, true},   {Stopped, true, false, true, true},
        {Unset, true, false, true, true},     {Idle, false, false, false, false},
        // A solution still loading: no cancel yet.
        {Building, false, false, false, false}, {Running, false, false, false, false},
        {Stopped, false, false, false, false}, {Unset, false, false, false, false},
    };
    for (const Case &c : cases) {
        const CommandStates states = runStateCommands(run(c.state, c.solution));
        // Keyed by name for the lookups below. A repeated name would collapse in here, which is
        // why the size check further down counts the original list.
        QHash<QString, bool> byName;
        for (const CommandState &s : states)
            byName.insert(s.name, s.enabled);
        const std::string label = std::to_string(int(c.state)) + (c.solution ? " with solution" : " without");
        // The fallback passed to value() is the opposite of what is expected, so a command missing
        // from the answer fails instead of passing as disabled. The two loops below do the same.
        EXPECT_EQ(byName.value("BuildCancelBuild", !c.cancel), c.cancel) << label;
        for (const QString &name : buildCommands() + views)
            EXPECT_EQ(byName.value(name, !c.build), c.build) << label << " " << name.toStdString();
        for (const QString &name : breakpoints)
            EXPECT_EQ(byName.value(name, !c.breakpoint), c.breakpoint) << label << " " << name.toStdString();
        // This one must be absent from the answer, not just disabled.
        EXPECT_FALSE(byName.contains("BreakpointDeleteGroup"));
        // One cancel command, 3 views, 28 build commands and 15 breakpoint commands make 47; an
        // entry too many, or one listed twice, shows up here.
        EXPECT_EQ(states.size(), 1 + views.size() + 28 + breakpoints.size()) << label;
    }
    EXPECT_EQ(buildCommands().size(), 28);
    // The first, fifteenth and last names pin the order, which is that of the build block's own
    // command table: BuildCompile is the first command after the seven each for solution and
    // project.
    EXPECT_EQ(buildCommands().first(), "BuildBuildSolution");
    EXPECT_EQ(buildCommands().at(14), "BuildCompile");
    EXPECT_EQ(buildCommands().last(), "ExportBuildSelectionOnly");
}

TEST(CommandEnabling, InterruptCommandsNeedAStoppedTargetThatCanReachThem)
{
    struct Case {
        const char *label;
        RunState state;
        bool autoStep;
        bool interfaceExists;
        // Raising an interrupt depends on bit 0x80: 0x80 and 0x180 both contain it, 0x7f does not.
        unsigned capabilities;
        bool canAccess, interruptsOn;
        bool raise, enables;
        // The command shown as switched on, or empty when the interrupt state does not apply. It
        // is independent of enabling: the row without access names one although both commands are
        // disabled.
        const char *switchedOn;
    };
    // The two groups have different needs. Raising wants the interface and its capability bit in a
    // session, and works while running or auto-stepping too. Switching interrupts on or off wants
    // a real stop and access to the enables, but not the interface, as the row without one shows.
    const Case cases[] = {
        {"stopped, all", Stopped, false, true, 0x80, true, true, true, true, "DebugEnableInterrupts"},
        {"stopped, interrupts off", Stopped, false, true, 0x80, true, false, true, true, "DebugDisableInterrupts"},
        {"stopped, no access", Stopped, false, true, 0x180, false, true, true, false, "DebugEnableInterrupts"},
        {"stopped, no raise bit", Stopped, false, true, 0x7f, true, true, false, true, "DebugEnableInterrupts"},
        {"running", Running, false, true, 0x80, true, true, true, false, ""},
        {"auto-stepping", Stopped, true, true, 0x80, true, true, true, false, ""},
        {"no interface", Stopped, false, false, 0x80, true, false, false, true, "DebugDisableInterrupts"},
        {"idle", Idle, false, true, 0x80, true, true, false, false, ""},
    };
    for (const Case &c : cases) {
        RunFacts r = run(c.state, true, c.autoStep);
        // Starts from empty facts rather than fullTarget(), so connected and the other abilities
        // stay at their defaults and only the four facts set here can decide the answer.
        TargetFacts t;
        t.interfaceExists = c.interfaceExists;
        t.capabilities = c.capabilities;
        t.canAccessInterruptsEnables = c.canAccess;
        t.interruptsEnabled = c.interruptsOn;
        const InterruptCommands out = interruptCommands(r, t);
        QSet<QString> expected;
        if (c.raise)
            expected.insert("DebugRaiseInterruptDropdown");
        // The enable and disable commands share one enabled state; which of them is current is
        // told only by switchedOn.
        if (c.enables)
            expected += names({"DebugEnableInterrupts", "DebugDisableInterrupts"});
        expectEnabledSet(out.enabled, expected, c.label);
        EXPECT_EQ(out.switchedOn, QString::fromLatin1(c.switchedOn)) << c.label;
    }
}

TEST(CommandEnabling, CaptionNamesSolutionBrandingAndState)
{
    const QString branding = QStringLiteral("DravoOmbrel for ARM");
    struct Case {
        const char *solution; // null: none
        RunState state;
        bool autoStep;
        const char *caption;
    };
    // Auto-stepping replaces both Running and Stopped with Stepping but has no effect on an idle
    // caption. Building is shown even without a solution, as happens while one is still loading.
    const Case cases[] = {
        {nullptr, Idle, false, "DravoOmbrel for ARM"},
        {nullptr, Unset, false, "DravoOmbrel for ARM"},
        {"a", Idle, false, "a - DravoOmbrel for ARM"},
        {"a", Building, false, "a - DravoOmbrel for ARM (Building)"},
        {nullptr, Building, false, "DravoOmbrel for ARM (Building)"},
        {"a", Running, false, "a - DravoOmbrel for ARM (Running)"},
        {"a", Stopped, false, "a - DravoOmbrel for ARM (Stopped)"},
        {"a", Running, true, "a - DravoOmbrel for ARM (Stepping)"},
        {"a", Stopped, true, "a - DravoOmbrel for ARM (Stepping)"},
        {"a", Idle, true, "a - DravoOmbrel for ARM"},
        {"", Idle, false, " - DravoOmbrel for ARM"},
    };
    // A null pointer becomes a null QString, meaning no solution, while "" stays an empty but
    // non-null name. caption must tell them apart: the empty name still gets its " - " in front of
    // the branding.
    for (const Case &c : cases)
        EXPECT_EQ(caption(c.solution ? QString::fromLatin1(c.solution) : QString(), branding, c.state, c.autoStep),
                  QString::fromLatin1(c.caption));
}

TEST(CommandEnabling, TargetIndicatorAndBuildFieldFollowTheState)
{
    using L = TargetIndicator::Led;
    struct Case {
        RunState state;
        bool autoStep, connected;
        // Unchanged asks for the lamp to be left as it is: while building, and while stopped
        // between automatic steps, where switching to red would interrupt the green of the running
        // state.
        L led;
        const char *tip; // null: unchanged
        bool blink, immediate;
    };
    // The connection matters only in the idle and unset rows, where it picks yellow over white;
    // running is green even in the row without a connection. Only running sets the blink phase,
    // and only running and stopped ask for an immediate update.
    const Case cases[] = {
        {Running, false, true, L::Green, "Running", true, true},
        {Running, true, false, L::Green, "Running", true, true},
        {Stopped, false, true, L::Red, "Stopped", false, true},
        {Stopped, true, true, L::Unchanged, "Stopped", false, true},
        {Building, false, true, L::Unchanged, nullptr, false, false},
        {Idle, false, false, L::White, "Idle", false, false},
        {Idle, false, true, L::Yellow, "Idle", false, false},
        {Unset, false, false, L::White, "Idle", false, false},
        {Unset, false, true, L::Yellow, "Idle", false, false},
    };
    for (const Case &c : cases) {
        const TargetIndicator t = targetIndicator(c.state, c.autoStep, c.connected);
        const std::string label = std::to_string(int(c.state)) + (c.autoStep ? " stepping" : "") +
                                  (c.connected ? " connected" : "");
        EXPECT_EQ(t.led, c.led) << label;
        EXPECT_EQ(t.toolTip, c.tip ? QString::fromLatin1(c.tip) : QString()) << label;
        // QString's comparison treats null and empty as equal, so the line above cannot tell
        // "leave the tip alone" from an empty tip; this check does.
        EXPECT_EQ(t.toolTip.isNull(), c.tip == nullptr) << label;
        EXPECT_EQ(t.blinkPhaseOne, c.blink) << label;
        EXPECT_EQ(t.immediateUpdate, c.immediate) << label;
    }
    // Idle and unset show the success text when the build flag is set and all three counts are
    // zero. Building suppresses it even then, and a single one in the last count is enough to do
    // so.
    EXPECT_TRUE(showsBuiltOk(Idle, true, 0, 0, 0));
    EXPECT_TRUE(showsBuiltOk(Unset, true, 0, 0, 0));
    EXPECT_FALSE(showsBuiltOk(Building, true, 0, 0, 0));
    EXPECT_FALSE(showsBuiltOk(Idle, true, 0, 0, 1));
    EXPECT_FALSE(showsBuiltOk(Stopped, true, 2, 0, 0));
    // Nothing built yet, or a build that failed with no diagnostic: no "Built OK".
    EXPECT_FALSE(showsBuiltOk(Idle, false, 0, 0, 0));
    EXPECT_FALSE(showsBuiltOk(Unset, false, 0, 0, 0));
}

// The focus chain: the first object that declares the slot decides, by its property when it
// declares one; an editor decides by its own answers instead.
TEST(CommandEnabling, FocusChainAndEditorBindCommands)
{
    // The objects below stand for focused widgets by what they declare: slot signatures, and
    // properties that can veto a slot. The lists are ordered from the focused object outwards, so
    // the same object can give another answer when it stands behind a different one.
    FocusObject explorer;
    explorer.slotSignatures = {"del()", "rename()", "selectAll()"};
    explorer.properties = {{"canDelete", false}, {"canRename", true}};
    FocusObject lineEdit;
    lineEdit.slotSignatures = {"cut()", "copy()", "paste()", "selectAll()", "undo()"};
    FocusObject dock;
    dock.slotSignatures = {"del()", "nextDifference()"};
    dock.properties = {{"canDelete", true}};
    FocusObject remover;
    remover.slotSignatures = {"del()", "remove()"};
    remover.properties = {{"canDelete", true}};
    // Copying keeps the slots identical, so only the changed canDelete accounts for the different
    // result. Placed before the dock it also shows that a refusal ends the search: the dock's true
    // is not reached.
    FocusObject removerEmpty = remover;
    removerEmpty.properties = {{"canDelete", false}};

    struct Case {
        const char *label;
        QList<FocusObject> chain;
        bool editor;
        // The command numbers for which the editor answers that they are available; any number not
        // in the set counts as unavailable.
        QSet<int> available;
        bool codeEditor;
        QSet<QString> enabledAmong;
    };
    // The answer holds more commands than the rows describe, so only these are compared.
    // EditPasteAll and EditFind appear in no row's expectation and must therefore stay disabled
    // wherever the answer lists them.
    const QSet<QString> watched = names({"EditCut", "EditCopy", "EditPaste", "EditPasteAll", "EditCutLines",
                                         "EditDelete", "EditRemove", "EditRename", "EditSelectAll", "EditUndo",
                                         "EditGoToLine", "CompareNextDifference", "EditFind", "EditExpandTemplate",
                                         "EditCamelcase", "EditSplitcase"});
    // The code editor row keeps the line edit in its chain on purpose: copy(), paste() and undo()
    // are declared there, yet EditCopy, EditPaste and EditUndo must be off because the editor's
    // own answers replace the chain's. EditGoToLine is expected only with a code editor.
    const Case cases[] = {
        // The explorer declares del() with canDelete false: the dock's true does not count.
        {"explorer inside a dock", {explorer, dock}, false, {}, false,
         names({"EditRename", "EditSelectAll", "CompareNextDifference"})},
        // Remove goes where remove() is: a window with only del() takes Delete, not Remove.
        {"dock alone", {dock}, false, {}, false, names({"EditDelete", "CompareNextDifference"})},
        {"removing explorer", {remover}, false, {}, false, names({"EditDelete", "EditRemove"})},
        {"explorer without anything to delete", {removerEmpty, dock}, false, {}, false,
         names({"CompareNextDifference"})},
        // undo() without the property canUndo declared: enabled.
        {"line edit", {lineEdit}, false, {}, false,
         names({"EditCut", "EditCopy", "EditPaste", "EditSelectAll", "EditUndo"})},
        {"nothing focused", {}, false, {}, false, {}},
        // With an editor its isAvailable answers decide the editor-bound commands; the
        // camel and split case commands ask the upper and lower case numbers.
        {"code editor", {lineEdit}, true, {11, 13, 111, 86}, true,
         names({"EditCut", "EditCutLines", "EditExpandTemplate", "EditCamelcase", "EditSelectAll", "EditGoToLine"})},
        {"editor that is no code editor", {}, true, {17, 87}, false, names({"EditCopy", "EditSplitcase"})},
    };
    for (const Case &c : cases) {
        FocusFacts f;
        f.chain = c.chain;
        f.editor = c.editor;
        f.editorAvailable = c.available;
        f.codeEditor = c.codeEditor;
        const CommandStates states = focusCommands(f);
        for (const CommandState &s : states)
            if (watched.contains(s.name)) {
                EXPECT_EQ(s.enabled, c.enabledAmong.contains(s.name)) << c.label << ": " << s.name.toStdString();
            }
    }
}

TEST(CommandEnabling, FileAndProjectCommandsFollowSolutionSelectionAndGroups)
{
    struct Case {
        const char *label;
        bool solution, selected, active, newFolder, groupShows, clipboard, undoEditor, canUndo, canRedo, canEdit;
        QSet<QString> enabled;
    };
    // Limits the comparison to the commands these flags decide; whatever else the answer contains
    // is passed over.
    const QSet<QString> watched =
        names({"ProjectAddNewProject", "FileCloseSolution", "ViewProperties", "ProjectAddExistingItem",
               "ProjectAddLinkToSolution", "ProjectAddNewFileToSelection", "ProjectAddExistingFileToSelection",
               "ProjectNewFolder", "ProjectAddNewFile", "FileClose", "EditPasteAsNewDocument", "EditUndoMultiple",
               "EditRedoMultiple", "EditInsertFile"});
    const QSet<QString> solutionOnly = names({"ProjectAddNewProject", "FileCloseSolution", "ViewProperties",
                                              "ProjectAddExistingItem", "ProjectAddLinkToSolution"});
    // The first row sets the selection, the active project, the new folder and the undo flags, yet
    // expects nothing: without a solution or an editor they carry no weight. The later rows add
    // one condition at a time, and the last repeats the undo flags without the editor they belong
    // to.
    const Case cases[] = {
        {"nothing", false, true, true, true, false, false, false, true, true, true, {}},
        {"solution only", true, false, false, false, false, false, false, false, false, false, solutionOnly},
        {"solution with selection", true, true, false, false, false, false, false, false, false, false,
         solutionOnly + names({"ProjectAddNewFileToSelection", "ProjectAddExistingFileToSelection"})},
        {"solution with active project and folder", true, false, true, true, false, false, false, false, false, false,
         solutionOnly + names({"ProjectAddNewFile", "ProjectNewFolder"})},
        {"group, clipboard and undoable editor", false, false, false, false, true, true, true, true, false, false,
         names({"FileClose", "EditPasteAsNewDocument", "EditUndoMultiple"})},
        {"redo only", false, false, false, false, false, false, true, false, true, false, names({"EditRedoMultiple"})},
        {"undo flags without an editor", false, false, false, false, false, false, false, true, true, false, {}},
    };
    for (const Case &c : cases) {
        FocusFacts f;
        f.solution = c.solution;
        f.selectedElement = c.selected;
        f.activeProjectElement = c.active;
        f.newFolderAvailable = c.newFolder;
        f.groupShowsWidget = c.groupShows;
        f.clipboardHasText = c.clipboard;
        f.undoEditor = c.undoEditor;
        f.undoEditorCanUndo = c.canUndo;
        f.undoEditorCanRedo = c.canRedo;
        f.codeEditorCanEdit = c.canEdit;
        for (const CommandState &s : focusCommands(f))
            if (watched.contains(s.name)) {
                EXPECT_EQ(s.enabled, c.enabled.contains(s.name)) << c.label << ": " << s.name.toStdString();
            }
    }
    // Checked outside the table because EditInsertFile needs a code editor as well as permission
    // to edit, and the rows have no column for the editor. The first row's canEdit on its own
    // leaves the command disabled.
    FocusFacts editable;
    editable.codeEditor = true;
    editable.codeEditorCanEdit = true;
    for (const CommandState &s : focusCommands(editable))
        if (s.name == QLatin1String("EditInsertFile")) {
            EXPECT_TRUE(s.enabled);
        }
}

// Commands of the current document, the solution and their bookmarks: with neither a
// solution nor a document all are disabled; the project explorer's two are left to it once a
// solution is open.
TEST(CommandEnabling, DocumentSolutionAndBookmarkCommandsNeedSomethingToActOn)
{
    struct Case {
        const char *label;
        bool solution, documents, codeEditor, favoritePlace;
        QSet<QString> enabled;
        // Commands the answer must not mention at all, so that their state is decided elsewhere;
        // that is different from being listed as disabled.
        QSet<QString> leftAlone;
    };
    // These act on the text in front and follow the code editor alone: they are off in the row
    // where a document is open but a tool window has the focus.
    const QSet<QString> editorOnes = names({"BookmarkSet1", "BookmarkSet5", "BookmarkSet9", "BookmarkClear",
                                            "FileCopyFullPath", "EditFindInDocument"});
    // For these either an open solution or an open document is enough, whether or not an editor
    // has the focus.
    const QSet<QString> anyOnes = names({"BookmarkGoTo1", "BookmarkGoTo9", "BookmarkDelete", "FileSaveAll"});
    const QSet<QString> watched = editorOnes + anyOnes +
                                  names({"EditFindInProject", "EditFindInSolution", "AddToFavorites",
                                         "ProjectSetActiveProject", "ToolDisassemble"});
    // Finding in the project or solution is enabled only in the row that has both a solution and
    // its file in front; a solution alone does not do it.
    const Case cases[] = {
        {"no solution and no document", false, false, false, false, {}, {}},
        {"a document without a solution", false, true, true, true, editorOnes + anyOnes + names({"AddToFavorites"}),
         {}},
        {"a solution, no document", true, false, false, false, anyOnes,
         names({"ProjectSetActiveProject", "ToolDisassemble"})},
        {"a solution and its file in front", true, true, true, true,
         editorOnes + anyOnes + names({"EditFindInProject", "EditFindInSolution", "AddToFavorites"}),
         names({"ProjectSetActiveProject", "ToolDisassemble"})},
        {"a document behind a tool window that has the focus", false, true, false, false, anyOnes, {}},
    };
    for (const Case &c : cases) {
        FocusFacts f;
        f.solution = c.solution;
        f.documents = c.documents;
        f.codeEditor = c.codeEditor;
        // A code editor is an editor too, so one column sets both facts and they cannot contradict
        // each other.
        f.editor = c.codeEditor;
        f.favoritePlace = c.favoritePlace;
        QSet<QString> seen;
        for (const CommandState &s : focusCommands(f))
            if (watched.contains(s.name)) {
                seen.insert(s.name);
                EXPECT_EQ(s.enabled, c.enabled.contains(s.name)) << c.label << ": " << s.name.toStdString();
            }
        // Tests presence in both directions: a watched command missing from the answer fails
        // unless the row leaves it alone, and one that should be left alone fails if it appears.
        // Without this a dropped command would go unnoticed, as the loop above sees only what is
        // there.
        for (const QString &name : watched)
            EXPECT_EQ(seen.contains(name), !c.leftAlone.contains(name)) << c.label << ": " << name.toStdString();
    }
}

// Clear Clipboard follows what the clipboard holds; Start Recording needs a source editor and
// is left to the recorder while a recording runs.
TEST(CommandEnabling, ClipboardAndRecordingNeedSomethingToActOn)
{
    struct Case {
        const char *label;
        bool clipboardHasText, codeEditor, macroIdle;
        std::optional<bool> clear, record; // nullopt: not decided here
    };
    // Clearing follows the clipboard in every row, also while recording. In the last row the
    // recording command must be missing from the answer, which the empty optional expresses.
    const Case cases[] = {
        {"nothing open, empty clipboard", false, false, true, false, false},
        {"nothing open, text on the clipboard", true, false, true, true, false},
        {"a source editor, empty clipboard", false, true, true, false, true},
        {"a source editor while recording", true, true, false, true, std::nullopt},
    };
    for (const Case &c : cases) {
        FocusFacts f;
        f.clipboardHasText = c.clipboardHasText;
        f.codeEditor = c.codeEditor;
        f.editor = c.codeEditor;
        f.macroIdle = c.macroIdle;
        // Both start empty on each row, so a command the answer does not contain stays nullopt and
        // is told apart from one that is present but disabled.
        std::optional<bool> clear, record;
        for (const CommandState &s : focusCommands(f)) {
            if (s.name == u"EditClearClipboard")
                clear = s.enabled;
            if (s.name == u"MacroStartRecording")
                record = s.enabled;
        }
        EXPECT_EQ(clear, c.clear) << c.label;
        EXPECT_EQ(record, c.record) << c.label;
    }
}

TEST(CommandEnabling, StatusTexts)
{
    // The caret text gets two blanks in front and one behind.
    EXPECT_EQ(caretText(QStringLiteral("Ln 3, Col 7")), QStringLiteral("  Ln 3, Col 7 "));
    // The plural is used for one line as well; a count of zero gives a null string, so nothing is
    // shown.
    EXPECT_EQ(linesStatus(1), QStringLiteral("1 lines"));
    EXPECT_EQ(linesStatus(120), QStringLiteral("120 lines"));
    EXPECT_TRUE(linesStatus(0).isNull());
    // The first argument decides whether there is any text; when it is true, the second chooses
    // between "R/O" and "R+W".
    EXPECT_EQ(readOnlyText(false, true), QString());
    EXPECT_EQ(readOnlyText(true, true), QStringLiteral("R/O"));
    EXPECT_EQ(readOnlyText(true, false), QStringLiteral("R+W"));
    EXPECT_EQ(insertModeText(true), QStringLiteral("OVR"));
    EXPECT_EQ(insertModeText(false), QStringLiteral("INS"));
    // The menu text differs from the tool tip by the ampersand, which Qt turns into the keyboard
    // mnemonic. With nothing to undo, given as nullopt, the mnemonic stays on the word Undo:
    // "Can't &Undo". The redo texts follow the same pattern.
    EXPECT_EQ(undoTexts(QStringLiteral("Typing")).toolTip, QStringLiteral("Undo Typing"));
    EXPECT_EQ(undoTexts(QStringLiteral("Typing")).menuText, QStringLiteral("&Undo Typing"));
    EXPECT_EQ(undoTexts(std::nullopt).toolTip, QStringLiteral("Can't undo"));
    EXPECT_EQ(undoTexts(std::nullopt).menuText, QStringLiteral("Can't &Undo"));
    EXPECT_EQ(redoTexts(QStringLiteral("Paste")).toolTip, QStringLiteral("Redo Paste"));
    EXPECT_EQ(redoTexts(QStringLiteral("Paste")).menuText, QStringLiteral("&Redo Paste"));
    EXPECT_EQ(redoTexts(std::nullopt).toolTip, QStringLiteral("Can't redo"));
    EXPECT_EQ(redoTexts(std::nullopt).menuText, QStringLiteral("Can't &Redo"));
}

TEST(CommandEnabling, WindowMenuListsEditorsUpToTheSetting)
{
    struct Case {
        int editors, current, maxItems;
        int visible;
        bool placeholder;
    };
    // The visible number is the smallest of the editors, the setting plus one, and twenty: 12
    // editors with setting 9 show 10, 3 with setting 1 show 2, and 30 with setting 40 show 20.
    const Case cases[] = {
        {12, 3, 9, 10, false}, {0, -1, 9, 0, true}, {3, 0, 1, 2, false},
        {30, 25, 9, 10, false}, {1, 0, 9, 1, false},
        // A setting above the entries' number never fills more than the twenty entries.
        {30, 0, 40, 20, false},
    };
    for (const Case &c : cases) {
        QStringList paths;
        for (int i = 0; i < c.editors; ++i)
            paths << QStringLiteral("/tmp/f%1.c").arg(i);
        const WindowMenu menu = windowMenu(paths, c.current, c.maxItems);
        // The menu has a fixed number of entries and hides those it does not need, so the size is
        // the same for no editors as for thirty. The ASSERT also protects the indexing below.
        ASSERT_EQ(menu.entries.size(), windowMenuEntryCount);
        int visible = 0;
        for (int i = 0; i < windowMenuEntryCount; ++i) {
            const WindowMenuEntry &e = menu.entries.at(i);
            visible += e.visible;
            // The visible entries must form an unbroken run from the first one, not just add up to
            // the right number.
            EXPECT_EQ(e.visible, i < c.visible) << c.editors << " editors, entry " << i;
            // A current editor beyond the visible entries marks none: with 30 editors, editor 25
            // current and 10 entries shown, every entry is off.
            EXPECT_EQ(e.on, e.visible && i == c.current) << c.editors << " editors, entry " << i;
            if (e.visible) {
                EXPECT_EQ(e.toolTip, QStringLiteral("Activates the window containing /tmp/f%1.c.").arg(i));
            }
        }
        EXPECT_EQ(visible, c.visible);
        EXPECT_EQ(menu.noOpenEditorsVisible, c.placeholder);
    }
}
