// The links the IDE ships in the user's favourites: its getting-started page, the maker's
// support pages, resellers, forums, microcontroller vendors and industry news. Each is offered
// once in the life of the user's settings: the auto-added store remembers what was offered, so
// a built-in link the user deleted does not come back.
#pragma once

#include <QString>

#include <functional>
#include <span>

class HistoryManager;

namespace ide::history {

struct CannedFavorite
{
    const char *title;
    // A web address; "@installation" stands for the getting-started page in the installation,
    // "@redirect:<key>" for the redirect location of a support key.
    const char *location;
    const char *folder;
    int rating;
    bool pinned;
};

// The 54 built-in favourites in the order they are offered.
std::span<const CannedFavorite> cannedFavorites();

// The placeholder address of a support key's redirect.
QString redirectURL(const QString &key);

// The location a row names, with the installation directory (backslashes turned into slashes)
// for the getting-started page.
QString cannedFavoriteLocation(const CannedFavorite &row, const QString &installationDir);

// Offers one favourite: nothing when the auto-added store already holds the location with the
// title; otherwise it is added to the auto-added store and then to the favourites.
void addCannedFavorite(HistoryManager &autoAdded, HistoryManager &favorites, const QString &title,
                       const QString &location, const QString &folder, int rating, bool pinned,
                       const QString &internalTags);
// Offers every built-in favourite in table order.
void addCannedFavorites(HistoryManager &autoAdded, HistoryManager &favorites, const QString &installationDir);

} // namespace ide::history
