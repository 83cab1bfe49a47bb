/*
 * Fixes the order in which the tool windows are made and makes them from the rows that the parts
 * have installed. A constant list of command names is matched against those rows to give one
 * sequence, which the creation loop walks, recording each window in the context and registering it
 * with the sessions where it applies. The parts must have installed their rows before this runs,
 * since a name without a row is passed over silently. The gap report compares the same list and
 * rows without making anything, so both views rest on one order.
 */
#include "ide/startup/DockWindowRoster.h"

#include "project/SessionManager.h"
#include "project/SessionObject.h"
#include "ui/docking/docking/OmbrelDockWindow.h"

namespace startup {

namespace {

// The rows' command names in creation order, each with the part that installs it.
// "PackageSystem" is a step: the package system, which the start page reads, is made right after
// the tasks window.
constexpr const char *kCreationOrder[] = {
    "MemoryUsageWindow",                                              // target views
    "LatestNewsWindow", "FileHistoryWindow", "ProjectHistoryWindow",  // history
    "FavoritesWindow", "WaypointsWindow", "BrowserHistoryWindow", "TasksWindow",
    "PackageSystem",                                                  // packages
    "CalcpadWindow",                                                  // target views
    "PropertiesWindow",                                               // project explorer
    "TerminalEmulatorWindow", "DiskExplorerWindow",                   // tool windows
    "BookmarksWindow", "ErrorsWindow",                                // history
    "ClipboardRingWindow",                                            // editor
    "WindowsWindow", "OutputWindow",                                  // docking windows
    "FindWindow",                                                     // history
    "ScriptWindow",                                                   // script consoles
    "SymbolBrowserWindow", "BreakpointsWindow",                       // debug views
    "OutlineWindow",                                                  // navigation
    "DebugImmediateWindow", "LocalsWindow", "GlobalsWindow",          // debug views
    "AutosWindow", "Watch1Window", "Watch2Window", "Watch3Window", "Watch4Window",
    "Registers1Window", "Registers2Window", "Registers3Window",       // target views
    "Registers4Window",
    "ThreadsWindow", "CallsWindow",                                   // debug views
    "Memory1Window", "Memory2Window", "Memory3Window", "Memory4Window", // target views
    "ICEWindow", "ETMWindow", "DisassemblyWindow",
    "ExecutionTraceWindow",                                           // debug views
    "Dashboard",                                                      // packages
    "ExecutionCountsWindow",                                          // debug views
    "SourceNavigatorWindow",                                          // navigation
};

// Compares by name, not by row: a second row under a listed name also counts as placed, so
// dockWindowRoster() does not append it.
bool placed(const RosterRow *row)
{
    for (const char *name : kCreationOrder)
        if (qstrcmp(name, row->commandName) == 0)
            return true;
    return false;
}

} // namespace

// The span refers to a constant array that lives as long as the program, so callers may keep it.
// It includes the "PackageSystem" step, which is not a window.
std::span<const char *const> rosterCreationOrder()
{
    return kCreationOrder;
}

std::vector<RosterRow> dockWindowRoster()
{
    std::vector<RosterRow> rows;
    for (const char *name : kCreationOrder)
        if (const RosterRow *row = roster::find(QString::fromLatin1(name)))
            rows.push_back(*row);
    for (const RosterRow *row : roster::installedRows())
        if (!placed(row))
            rows.push_back(*row);
    return rows;
}

void createDockWindows(RosterContext &c)
{
    for (const RosterRow &row : dockWindowRoster()) {
        if (!row.make) {
            // A row without make is a step: its after gets a null window, and nothing is recorded
            // in the context.
            if (row.after)
                row.after(nullptr, c);
            continue;
        }
        if (c.status)
            c.status(OmbrelDockWindow::captionOf(QString::fromUtf8(row.caption)));
        OmbrelDockWindow *window = row.make(row, c);
        roster::setMade(row.commandName, window);
        // The window is recorded before its after runs, so that after can find it and the earlier
        // windows in the context, but none of the later ones.
        c.windows.insert(QString::fromLatin1(row.commandName), window);
        c.order << window;
        // A window that is not a SessionObject is skipped without a message, even if its row has a
        // session name.
        if (row.sessionName && c.sessions)
            if (auto *session = dynamic_cast<SessionObject *>(window))
                c.sessions->registerObject(session, QString::fromLatin1(row.sessionName));
        if (row.after)
            row.after(window, c);
    }
}

QStringList rosterGaps()
{
    QStringList lines;
    for (const char *name : kCreationOrder)
        if (!roster::find(QString::fromLatin1(name)))
            lines << QStringLiteral("roster %1: no part installs this window").arg(QLatin1String(name));
    for (const RosterRow *row : roster::installedRows()) {
        const QString name = QString::fromLatin1(row->commandName);
        // The two checks are independent, so one row can give two lines: a second row under an
        // unlisted name is both out of the order and installed twice.
        if (!placed(row))
            lines << QStringLiteral("roster %1: not in the creation order").arg(name);
        // Only the first row of a name is made.
        if (roster::find(name) != row)
            lines << QStringLiteral("roster %1: installed by two parts").arg(name);
    }
    return lines;
}

} // namespace startup
