#include "ide/startup/DockWindowRoster.h"

#include "ide/startup/core/CannedFavorites.h"

#include "foundation/images/ImageGetters.h"
#include "ide/editor/ClipboardRingWindow.h"
#include "ide/explorer/gui/PropertiesWindow.h"
#include "ide/forth/FSConsole.h"
#include "ide/forth/ScriptWindow.h"
#include "ide/history/BookmarksWindow.h"
#include "ide/history/ErrorsWindow.h"
#include "ide/history/FindWindow.h"
#include "ide/history/RSSWindow.h"
#include "ide/history/HistoryMenu.h"
#include "ide/history/HistoryWindow.h"
#include "ide/history/core/BookmarkPresenter.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/navigation/gui/OutlineWindow.h"
#include "ide/navigation/gui/SourceBrowserWindow.h"
#include "project/SessionManager.h"
#include "project/SessionObject.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/docking/docking/WindowsWindow.h"
#include "ui/docking/output/OutputWindow.h"
#include "foundation/ServiceScope.h"


FSConsole *razazOrodozConsole = nullptr;

namespace startup {

namespace {


using roster::global;
using roster::standard;
using roster::standardChars;

// A history window over the store named after its command ("FileHistoryWindow" shows
// "fileHistory"; see kHistoryStores).
struct HistoryWindowStore
{
    const char *commandName;
    const char *store;
};
constexpr HistoryWindowStore kHistoryStores[] = {
    {"FileHistoryWindow", "fileHistory"},       {"ProjectHistoryWindow", "projectHistory"},
    {"FavoritesWindow", "favoritesHistory"},    {"WaypointsWindow", "waypointHistory"},
    {"BrowserHistoryWindow", "browserHistory"}, {"TasksWindow", "taskHistory"},
};

HistoryManager *storeOf(const RosterRow &row, RosterContext &c)
{
    for (const HistoryWindowStore &s : kHistoryStores)
        if (qstrcmp(s.commandName, row.commandName) == 0)
            return c.store(s.store);
    return nullptr;
}

OmbrelDockWindow *history(const RosterRow &row, RosterContext &c)
{
    return new HistoryWindow(storeOf(row, c), QString::fromUtf8(row.caption), roster::image(row), row.commandName,
                             c.mainWindow, row.helpAnchor);
}

// Its command name and help anchor come in the other order.
OmbrelDockWindow *properties(const RosterRow &row, RosterContext &c)
{
    return new PropertiesWindow(QString::fromUtf8(row.caption), roster::image(row), QString::fromLatin1(row.helpAnchor),
                                c.mainWindow, QString::fromLatin1(row.commandName));
}

// ---- Extra work after a row ------------------------------------------------------------

// The history menus over a store, each ending with the command that shows the store's window.
void historyMenus(OmbrelDockWindow *window, RosterContext &c)
{
    const auto *w = static_cast<HistoryWindow *>(window);
    for (const HistoryMenuDefinition &m : historyMenuDefinitions) {
        HistoryManager *store = c.store(m.store);
        if (!store || store != w->store())
            continue;
        BookmarkSorter *sorter =
            c.keep(std::make_shared<BookmarkSorter>(m.sortField, Bookmark::NoField, Bookmark::NoField));
        BookmarkPresenter *presenter = c.keep(std::make_shared<BookmarkPresenter>(m.groupField, m.presentation));
        new HistoryMenu(store, sorter, presenter, c.mainWindow, m.objectName, 20, window->showAction());
    }
}

void grouped(HistoryWindow *w, QList<Bookmark::Field> columns, QList<Bookmark::Field> cycle, BookmarkSorter sort,
             const char *empty)
{
    w->setGroupedViewParameters(columns, cycle, sort);
    w->setEmptyMessage(QString::fromLatin1(empty));
    w->groupView();
}

void recentFiles(OmbrelDockWindow *window, RosterContext &c)
{
    using B = Bookmark;
    grouped(static_cast<HistoryWindow *>(window), {B::File}, {B::LastVisited, B::Site, B::FileTypeGroup, B::NoField},
            BookmarkSorter(B::LastVisited, B::File, B::NoField), "No history");
    historyMenus(window, c);
}

void recentProjects(OmbrelDockWindow *window, RosterContext &c)
{
    using B = Bookmark;
    grouped(static_cast<HistoryWindow *>(window), {B::Title, B::Pin}, {B::LastVisited, B::Site, B::NoField},
            BookmarkSorter(B::LastVisited, B::File, B::NoField), "No history");
    historyMenus(window, c);
}

void favorites(OmbrelDockWindow *window, RosterContext &c)
{
    using B = Bookmark;
    auto *w = static_cast<HistoryWindow *>(window);
    w->setEmptyMessage(QStringLiteral("No favorites"));
    if (HistoryManager *autoAdded = c.store("favoritesAutoAddedHistory"))
        if (HistoryManager *favs = c.store("favoritesHistory"))
            addCannedFavorites(*autoAdded, *favs, c.installationDir);
    grouped(w, {B::Title, B::Rating, B::Pin}, {B::Category, B::Site, B::NoField},
            BookmarkSorter(B::Category, B::Title, B::NoField), "No favorites");
    historyMenus(window, c);
}

void waypoints(OmbrelDockWindow *window, RosterContext &)
{
    using B = Bookmark;
    auto *w = static_cast<HistoryWindow *>(window);
    // Waypoints never survive a restart.
    if (w->store())
        w->store()->clear();
    grouped(w, {B::Title, B::File, B::Line}, {B::NoField}, BookmarkSorter(B::NoField, B::Sequence, B::NoField),
            "No waypoints");
}

void browserHistory(OmbrelDockWindow *window, RosterContext &c)
{
    static_cast<HistoryWindow *>(window)->setEmptyMessage(QStringLiteral("No history"));
    historyMenus(window, c);
}

void tasks(OmbrelDockWindow *window, RosterContext &c)
{
    using B = Bookmark;
    window->setAcceptDrops(true);
    grouped(static_cast<HistoryWindow *>(window), {B::Title, B::Category, B::Importance},
            {B::Importance, B::Category, B::NoField}, BookmarkSorter(B::Importance, B::Published, B::NoField), "No tasks");
    historyMenus(window, c);
}

void errors(OmbrelDockWindow *window, RosterContext &)
{
    static_cast<HistoryWindow *>(window)->setEmptyMessage(QStringLiteral("No issues"));
}

// The Forth console is a page of the script console.
void scriptPages(OmbrelDockWindow *window, RosterContext &)
{
    if (auto *script = qobject_cast<ScriptWindow *>(window)) {
        razazOrodozConsole = new FSConsole(script);
        script->addWidget(QStringLiteral("RazazOrodoz"), razazOrodozConsole);
    }
}

// A window whose links go where every link of the IDE goes.
void followLinks(OmbrelDockWindow *window, RosterContext &c)
{
    if (c.mainWindow && c.mainWindow->metaObject()->indexOfSlot("linkClicked(QString)") >= 0)
        QObject::connect(window, SIGNAL(linkClicked(QString)), c.mainWindow, SLOT(linkClicked(QString)));
}

constexpr RosterRow kRoster[] = {
    {"RSSWindow", "Latest &News", getRSSPixmap, "LatestNewsWindow", "$ide_latest_news_window", nullptr,
     global<RSSWindow, &latestNewsWindow, standardChars<RSSWindow>>, followLinks},
    {"HistoryWindow", "Recent Files", getFileOpenPixmap, "FileHistoryWindow", "$ide_history_window", nullptr, history,
     recentFiles},
    {"HistoryWindow", "Recent Projects", getFileOpenProjectPixmap, "ProjectHistoryWindow", "$ide_history_window",
     nullptr, history, recentProjects},
    {"HistoryWindow", "Favorites", getViewFavoritesPixmap, "FavoritesWindow", "$ide_favorites_window", nullptr, history,
     favorites},
    {"HistoryWindow", "Waypoints", getSnapBackPixmap, "WaypointsWindow", "$ide_waypoint_window", nullptr, history,
     waypoints},
    {"HistoryWindow", "Browser History", getHistoryIconPixmap, "BrowserHistoryWindow", "$ide_history_window", nullptr,
     history, browserHistory},
    {"HistoryWindow", "Tasks", getViewTasksPixmap, "TasksWindow", "$ide_tasks_window", nullptr, history, tasks},
    {"PropertiesWindow", "Properties &Window", getViewPropertyPagesPixmap, "PropertiesWindow", "$ide_properties_window",
     nullptr, global<PropertiesWindow, &propertiesWindow, properties>, nullptr},
    {"BookmarksWindow", "Boo&kmarks", getViewBookmarksPixmap, "BookmarksWindow", "$ide_bookmarks_window", "Bookmarks",
     global<BookmarksWindow, &bookmarksWindow, standardChars<BookmarksWindow>>, nullptr},
    {"ErrorsWindow", "Error List", getSmallErrorIconPixmap, "ErrorsWindow", "$ide_errors_window", nullptr,
     global<ErrorsWindow, &errorsWindow, standardChars<ErrorsWindow>>, errors},
    {"ClipboardRingWindow", "Clipboard &Ring", getViewClipboardRingPixmap, "ClipboardRingWindow", "$ide_clipboard_ring",
     nullptr, global<ClipboardRingWindow, &clipboardRingWindow, standard<ClipboardRingWindow>>, nullptr},
    {"WindowsWindow", "&Windows", getWindowWindowsPixmap, "WindowsWindow", "$ide_windows_window", nullptr,
     global<WindowsWindow, &windowsWindow, standard<WindowsWindow>>, nullptr},
    {"OutputWindow", "&Output", getViewOutputPixmap, "OutputWindow", "$ide_output_window", nullptr,
     global<OutputWindow, &outputWindow, standardChars<OutputWindow>>, nullptr},
    {"FindWindow", "Find And Replace", getEditFindPixmap, "FindWindow", "$ide_find_window", nullptr,
     global<FindWindow, &findWindow, standardChars<FindWindow>>, nullptr},
    {"ScriptWindow", "&Script Console", getViewJavaScriptConsolePixmap, "ScriptWindow", "$ide_script_console_window",
     nullptr, standard<ScriptWindow>, scriptPages},
    {"OutlineWindow", "Code O&utline", getSourceBrowserMacroIconPixmap, "OutlineWindow", "$ide_outline_window", nullptr,
     global<OutlineWindow, &outlineWindow, standard<OutlineWindow>>, nullptr},
    {"SourceBrowserWindow", "Source &Navigator", getViewSourceBrowserPixmap, "SourceNavigatorWindow",
     "$ide_source_navigator", nullptr, global<SourceBrowserWindow, &sourceBrowserWindow, standard<SourceBrowserWindow>>, nullptr},
};

} // namespace

void installRosterRows(ServiceScope &scope)
{
    roster::install(scope, kRoster);
}

namespace {

// The rows' command names in creation order. "PackageSystem" is a step (the package system,
// which the start page reads, is made right after the tasks window).
constexpr const char *kCreationOrder[] = {
    "MemoryUsageWindow",  "LatestNewsWindow",       "FileHistoryWindow",   "ProjectHistoryWindow",
    "FavoritesWindow",    "WaypointsWindow",        "BrowserHistoryWindow", "TasksWindow",
    "PackageSystem",
    "CalcpadWindow",      "PropertiesWindow",       "TerminalEmulatorWindow", "DiskExplorerWindow",
    "BookmarksWindow",    "ErrorsWindow",           "ClipboardRingWindow", "WindowsWindow",
    "OutputWindow",       "FindWindow",             "ScriptWindow",        "SymbolBrowserWindow",
    "BreakpointsWindow",  "OutlineWindow",          "DebugImmediateWindow", "LocalsWindow",
    "GlobalsWindow",      "AutosWindow",            "Watch1Window",        "Watch2Window",
    "Watch3Window",       "Watch4Window",           "Registers1Window",    "Registers2Window",
    "Registers3Window",   "Registers4Window",       "ThreadsWindow",       "CallsWindow",
    "Memory1Window",      "Memory2Window",          "Memory3Window",       "Memory4Window",
    "ICEWindow",          "ETMWindow",              "DisassemblyWindow",   "ExecutionTraceWindow",
    "Dashboard",          "ExecutionCountsWindow",  "SourceNavigatorWindow",
};

bool placed(const RosterRow *row)
{
    for (const char *name : kCreationOrder)
        if (qstrcmp(name, row->commandName) == 0)
            return true;
    return false;
}

} // namespace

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
            if (row.after)
                row.after(nullptr, c);
            continue;
        }
        if (c.status)
            c.status(OmbrelDockWindow::captionOf(QString::fromUtf8(row.caption)));
        OmbrelDockWindow *window = row.make(row, c);
        c.windows.insert(QString::fromLatin1(row.commandName), window);
        c.order << window;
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
    for (const RosterRow *row : roster::installedRows())
        if (!placed(row))
            lines << QStringLiteral("roster %1: not in the creation order").arg(QLatin1String(row->commandName));
    return lines;
}

} // namespace startup
