/*
 * Describes the debug views' dock windows as a constant table and hands it to the roster through
 * the start-up scope. Each row carries its texts, its image getter, a function that makes the
 * window and, for some, a further function that works on a window already made. The makers of the
 * watch windows also fill the shared watchWindows slots, from which the active watch window is
 * then chosen.
 */
#include "ide/debugviews/gui/DebugViewsPart.h"

#include "foundation/images/ImageGetters.h"
#include "ide/debugviews/gui/BreakpointWindow.h"
#include "ide/debugviews/gui/CallsWindow.h"
#include "ide/debugviews/gui/DebugImmediateWindow.h"
#include "ide/debugviews/gui/SymbolsWindow.h"
#include "ide/debugviews/gui/ThreadsWindow.h"
#include "ide/debugviews/gui/TraceWindows.h"
#include "ide/debugviews/gui/VariableWindows.h"
#include "ide/debugviews/gui/WatchWindow.h"
#include "ui/docking/docking/DockWindowRoster.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"

namespace ide::debugviews {

namespace {

using roster::standard;

// The windows that fix their own caption, image, command and anchor.
OmbrelDockWindow *breakpoints(const RosterRow &, RosterContext &c) { return new BreakpointWindow(c.mainWindow); }
OmbrelDockWindow *threads(const RosterRow &, RosterContext &c) { return new ThreadsWindow(c.mainWindow); }
OmbrelDockWindow *trace(const RosterRow &, RosterContext &c) { return new TraceWindow(c.mainWindow); }
OmbrelDockWindow *executionCounts(const RosterRow &, RosterContext &c) { return new ExecutionCountWindow(c.mainWindow); }

// The slot is a template argument because the table holds plain function pointers, which cannot
// carry an index of their own. Each of the four rows therefore names its own instance, watch<0> to
// watch<3>, and no two may use the same slot.
template <int Index>
OmbrelDockWindow *watch(const RosterRow &row, RosterContext &c)
{
    auto *w = static_cast<WatchWindow *>(standard<WatchWindow>(row, c));
    watchWindows[Index] = w;
    return w;
}

// New watches go to the first watch window until the user picks another.
void firstWatchActive(OmbrelDockWindow *, RosterContext &)
{
    // The function hangs on the row of Watch 4 but reads slot 0, so Watch 1 has to be made before
    // Watch 4. Reordering the watch rows could leave no active window, and then the commands that
    // add a watch do nothing.
    activeWatchWindow = watchWindows[0];
}

// The GUI definition reaches the trace window under its own name.
void traceRegistration(OmbrelDockWindow *window, RosterContext &)
{
    // The builder is optional; without one the window is simply not registered.
    if (guiBuilder)
        guiBuilder->registerObject(window, QStringLiteral("ExecutionTraceWindow"));
}

// The four watch rows share class and anchor and are told apart by their captions, window names
// and makers. Rows using standard<> have their windows made from the row, while breakpoints,
// threads, trace and executionCounts ignore the row and build from the main window alone.
constexpr RosterRow kRows[] = {
    {"SymbolsWindow", "S&ymbol Browser", getViewSymbolsPixmap, "SymbolBrowserWindow", "$ide_symbols_window", nullptr,
     standard<SymbolsWindow>, nullptr},
    {"BreakpointWindow", "&Breakpoints", getDebugBreakpointsPixmap, "BreakpointsWindow", "$ide_breakpoint_window",
     "Breakpoints", breakpoints, nullptr},
    {"DebugImmediateWindow", "&Immediate", getDebugImmediatePixmap, "DebugImmediateWindow", "$ide_immediate_window",
     nullptr, standard<DebugImmediateWindow>, nullptr},
    {"LocalsWindow", "&Locals", getDebugLocalsPixmap, "LocalsWindow", "$ide_locals_window", nullptr,
     standard<LocalsWindow>, nullptr},
    {"GlobalsWindow", "&Globals", getDebugGlobalsPixmap, "GlobalsWindow", "$ide_globals_window", nullptr,
     standard<GlobalsWindow>, nullptr},
    {"AutosWindow", "&Autos", getDebugAutosPixmap, "AutosWindow", "$ide_autos_window", nullptr, standard<AutosWindow>,
     nullptr},
    {"WatchWindow", "Watch &1", getDebugWatch1Pixmap, "Watch1Window", "$ide_watch_window", "Watch1", watch<0>, nullptr},
    {"WatchWindow", "Watch &2", getDebugWatch2Pixmap, "Watch2Window", "$ide_watch_window", "Watch2", watch<1>, nullptr},
    {"WatchWindow", "Watch &3", getDebugWatch3Pixmap, "Watch3Window", "$ide_watch_window", "Watch3", watch<2>, nullptr},
    {"WatchWindow", "Watch &4", getDebugWatch4Pixmap, "Watch4Window", "$ide_watch_window", "Watch4", watch<3>,
     firstWatchActive},
    {"ThreadsWindow", "T&hreads", getDebugThreadsPixmap, "ThreadsWindow", "$ide_threads_window", nullptr, threads,
     nullptr},
    {"CallsWindow", "&Call Stack", getDebugCallStackPixmap, "CallsWindow", "$ide_calls_window", nullptr,
     standard<CallsWindow>, nullptr},
    {"TraceWindow", "Execution &Trace", getDebugTracePixmap, "ExecutionTraceWindow", "$ide_trace_window", "TraceWindow",
     trace, traceRegistration},
    {"ExecutionCountWindow", "E&xecution Counts", getDebugCountsPixmap, "ExecutionCountsWindow",
     "$ide_execution_count_window", "ExecutionCountWindow", executionCounts, nullptr},
};

} // namespace

void install(ServiceScope &scope)
{
    // The table has static storage, so pointers into it stay valid after this call.
    roster::install(scope, kRows);
}

} // namespace ide::debugviews
