/*
 * Describes the history tool windows as roster rows, each with a function that makes the window
 * and, for most, one that sets it up afterwards. The setup functions choose columns, grouping and
 * order, and add the menus that belong to the window's store. The stores come first: createStores
 * makes them and records them by name, and store() answers from that record later. Both that
 * record and the remembered waypoint window use guarded pointers, so they answer null once the
 * object has gone. The install function registers the rows, the news feeds and the news refresh
 * with the start-up's scope.
 */
#include "ide/history/HistoryPart.h"

#include "foundation/Bookmark.h"
#include "foundation/Seams.h"
#include "foundation/ServiceScope.h"
#include "foundation/images/ImageGetters.h"
#include "ide/history/BookmarksWindow.h"
#include "ide/history/ErrorsWindow.h"
#include "ide/history/FindWindow.h"
#include "ide/history/HistoryMenu.h"
#include "ide/history/HistoryWindow.h"
#include "ide/history/NewsFeeds.h"
#include "ide/history/RSSWindow.h"
#include "ide/history/core/BookmarkPresenter.h"
#include "ide/history/core/CannedFavorites.h"
#include "ide/history/core/HistoryManager.h"
#include "ui/docking/docking/DockWindowRoster.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/toolkit/actions/OmbrelAction.h"

#include <QPointer>

namespace ide::history {

namespace {

using roster::standardChars;

// A history window over the store named after its command ("FileHistoryWindow" shows
// "fileHistory"; see kHistoryStores).
struct HistoryWindowStore
{
    const char *commandName;
    const char *store;
};
// The first name must equal the command name of a row in kRows that is made by history(), and the
// second must be a name the roster context knows as a store. A new history window needs an entry
// here as well as its row.
constexpr HistoryWindowStore kHistoryStores[] = {
    {"FileHistoryWindow", "fileHistory"},       {"ProjectHistoryWindow", "projectHistory"},
    {"FavoritesWindow", "favoritesHistory"},    {"WaypointsWindow", "waypointHistory"},
    {"BrowserHistoryWindow", "browserHistory"}, {"TasksWindow", "taskHistory"},
};

HistoryManager *storeOf(const RosterRow &row, RosterContext &c)
{
    // The names are compared as text, since equal literals need not share one address.
    for (const HistoryWindowStore &s : kHistoryStores)
        if (qstrcmp(s.commandName, row.commandName) == 0)
            return c.store(s.store);
    // A command without an entry gives null, which history() passes on to the window as its store.
    return nullptr;
}

OmbrelDockWindow *history(const RosterRow &row, RosterContext &c)
{
    return new HistoryWindow(storeOf(row, c), QString::fromUtf8(row.caption), roster::image(row), row.commandName,
                             c.mainWindow, row.helpAnchor);
}

// The history menus over a store, each ending with the command that shows the store's window.
void historyMenus(OmbrelDockWindow *window, RosterContext &c)
{
    // The cast is not checked, so this may run only for rows whose window is a HistoryWindow.
    const auto *w = static_cast<HistoryWindow *>(window);
    for (const HistoryMenuDefinition &m : historyMenuDefinitions) {
        HistoryManager *store = c.store(m.store);
        // Picks the definitions over this window's own store. The file history window thus gets
        // two menus, recent and most visited, while the favorites window gets one. The null test
        // keeps a missing store from matching a window that has none.
        if (!store || store != w->store())
            continue;
        // The menu owns neither its sorter nor its presenter, so the context keeps both alive for
        // it.
        BookmarkSorter *sorter =
            c.keep(std::make_shared<BookmarkSorter>(m.sortField, Bookmark::NoField, Bookmark::NoField));
        BookmarkPresenter *presenter = c.keep(std::make_shared<BookmarkPresenter>(m.groupField, m.presentation));
        // The main window is the menu's parent and owns it, and the menu registers itself with the
        // GUI builder under its object name, so the pointer is not needed here.
        new HistoryMenu(store, sorter, presenter, c.mainWindow, m.objectName, 20, window->showAction());
    }
}

// Shared setup for the windows with a grouped list. The columns, the groupings to cycle through
// and the first order are set before groupView switches the window to that presentation.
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
    // The built-in favorites need both stores and are added before the view is grouped below. If
    // either store is missing they are skipped and the window is still set up.
    if (HistoryManager *autoAdded = c.store("favoritesAutoAddedHistory"))
        if (HistoryManager *favs = c.store("favoritesHistory"))
            addCannedFavorites(*autoAdded, *favs, c.installationDir);
    grouped(w, {B::Title, B::Rating, B::Pin}, {B::Category, B::Site, B::NoField},
            BookmarkSorter(B::Category, B::Title, B::NoField), "No favorites");
    historyMenus(window, c);
}

// A static inside the function is created on first use, so a call made while other static objects
// are being set up still finds a valid map. The stores belong to the parent given to createStores,
// and an entry turns null when its store is destroyed.
std::map<std::string, QPointer<HistoryManager>> &madeStores()
{
    static std::map<std::string, QPointer<HistoryManager>> stores;
    return stores;
}

QPointer<HistoryWindow> &waypointList()
{
    static QPointer<HistoryWindow> window;
    return window;
}

void waypoints(OmbrelDockWindow *window, RosterContext &)
{
    using B = Bookmark;
    auto *w = static_cast<HistoryWindow *>(window);
    // Remembered for waypointWindow(), which answers null again once the window is destroyed.
    waypointList() = w;
    // Waypoints never survive a restart.
    if (w->store())
        w->store()->clear();
    // The primary field is empty and the order is by sequence, so there are no group fields to
    // take an icon from: linkPixmap in HistoryRows.cpp shows the SnapPoint icon in the first
    // column for this very order. No menus are made, as no menu definition names the waypoint
    // store.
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
    // Set for this window alone among the setup functions here.
    window->setAcceptDrops(true);
    grouped(static_cast<HistoryWindow *>(window), {B::Title, B::Category, B::Importance},
            {B::Importance, B::Category, B::NoField}, BookmarkSorter(B::Importance, B::Published, B::NoField), "No tasks");
    historyMenus(window, c);
}

void errors(OmbrelDockWindow *window, RosterContext &)
{
    // This row makes its window with standardChars and not with history(), so the cast relies on
    // ErrorsWindow being a HistoryWindow.
    static_cast<HistoryWindow *>(window)->setEmptyMessage(QStringLiteral("No issues"));
}

// The fourth text of a row is the command name, which kHistoryStores is searched for. The last two
// entries are the function that makes the window and the one that sets it up, which may be null.
constexpr RosterRow kRows[] = {
    {"RSSWindow", "Latest &News", getRSSPixmap, "LatestNewsWindow", "$ide_latest_news_window", nullptr,
     standardChars<RSSWindow>, roster::followLinks},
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
    {"BookmarksWindow", "Boo&kmarks", getViewBookmarksPixmap, "BookmarksWindow", "$ide_bookmarks_window", "Bookmarks",
     standardChars<BookmarksWindow>, nullptr},
    {"ErrorsWindow", "Error List", getSmallErrorIconPixmap, "ErrorsWindow", "$ide_errors_window", nullptr,
     standardChars<ErrorsWindow>, errors},
    {"FindWindow", "Find And Replace", getEditFindPixmap, "FindWindow", "$ide_find_window", nullptr,
     standardChars<FindWindow>, nullptr},
};

} // namespace

std::map<std::string, HistoryManager *> createStores(QObject *parent)
{
    std::map<std::string, HistoryManager *> stores;
    for (const HistoryStoreDefinition &d : historyStoreDefinitions) {
        // A definition without a key gives the manager an empty string. The parent owns the store.
        auto *store = new HistoryManager(d.key ? QString::fromLatin1(d.key) : QString(), d.model, d.ageing, parent);
        store->setObjectName(QString::fromLatin1(d.name));
        stores[d.name] = store;
        // A second call replaces the entries by name, while the earlier stores live on under their
        // own parent. The returned map holds plain pointers, which do not turn null when a store
        // is destroyed; store() does answer null then.
        madeStores()[d.name] = store;
    }
    return stores;
}

HistoryManager *store(const char *name)
{
    const auto found = madeStores().find(name);
    // Null has two causes here: the name was never recorded, or its store has since been
    // destroyed. The name itself must not be null, because a std::string is built from it for the
    // search.
    return found == madeStores().end() ? nullptr : found->second.data();
}

void setStore(const char *name, HistoryManager *store)
{
    madeStores()[name] = store;
}

HistoryWindow *waypointWindow()
{
    return waypointList();
}

void setWaypointWindow(HistoryWindow *window)
{
    waypointList() = window;
}

void install(ServiceScope &scope)
{
    roster::install(scope, kRows);
    // The news, and the news window's Refresh, which reads the feeds again.
    auto *news = new NewsFeeds();
    // The feeds object has no parent, so the scope's end is what deletes it.
    scope.atEnd([news] { delete news; });
    // The hook asks newsFeeds() on each refresh instead of holding the pointer made above, and
    // does nothing when there are no feeds.
    scope.hook(RSSWindow::updateFeeds, [] {
        if (NewsFeeds *feeds = newsFeeds())
            feeds->updateFeeds();
    });
}

} // namespace ide::history

// The stores, made by the start-up's step before the main window, for its wiring report.
DRAVO_SEAM("ide::history::store", "history stores",
           "nothing is recorded in the file, project, browser, waypoint, favourites and news histories: the "
           "start page lists no recent projects and the history windows stay empty",
           [] { return ide::history::store("fileHistory") != nullptr && ide::history::store("rssHistory") != nullptr; });
