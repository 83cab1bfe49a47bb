/*
 * Holds the fixed table of history stores and hands it out as a read-only view.
 */
#include "ide/mainwindow/core/HistoryStores.h"

namespace history {

namespace {
const StoreRow stores[] = {
    {"fileHistory", "Environment/File History", 0},
    {"projectHistory", "Environment/Project History", 0},
    {"browserHistory", "Environment/Browser/History", 1},
    {"favoritesHistory", "Environment/Browser/Favorites", 1},
    {"favoritesAutoAddedHistory", "Environment/Browser/Favorites Auto Added", 1},
    {"packageHistory", "", 1},
    {"taskHistory", "Environment/Task History", 1},
    {"rssHistory", "Environment/RSS History", 1},
    {"waypointHistory", "", 1},
    {"protocolHistory", "", 0},
};
} // namespace

std::span<const StoreRow> mainWindowStores()
{
    // The span points into an array of static storage, so callers may keep it; its length follows
    // the table when rows are added.
    return stores;
}

} // namespace history
