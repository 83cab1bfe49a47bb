// The history's part of the IDE, installed by the start-up through its scope before the tool
// windows are made: the rows of the news, recent files and projects, favourites, waypoints,
// browser history, tasks, bookmarks, error list and find windows, with the history menus over
// their stores and the built-in favourites; the news feeds (NewsFeeds.h) and the news window's
// refresh. The stores themselves are made by the start-up before the main window
// (createStores), before any of these windows.
#pragma once

#include <map>
#include <string>

class HistoryManager;
class HistoryWindow;
class QObject;
class ServiceScope;

namespace ide::history {

void install(ServiceScope &scope);

// Makes every history store of historyStoreDefinitions as a child of the parent, by global
// name ("fileHistory", ...), which store() then answers.
std::map<std::string, HistoryManager *> createStores(QObject *parent);

// The store of that global name that createStores made (or setStore gave), null when there is
// none or it has gone: the main window's navigation, browsing and news read them here.
HistoryManager *store(const char *name);
void setStore(const char *name, HistoryManager *store);
// The waypoint list's window once the roster has made it (or setWaypointWindow gave one), null.
HistoryWindow *waypointWindow();
void setWaypointWindow(HistoryWindow *window);

} // namespace ide::history
