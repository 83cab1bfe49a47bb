#include "ide/history/core/Waypoints.h"

#include "ide/history/core/HistoryManager.h"

Bookmark recordWaypoint(HistoryManager &store, const Bookmark &current, const Bookmark &position)
{
    if (!store.updatesEnabled())
        return current;
    if (current.pinned()) {
        // Still on the remembered line (the editor takes the keyboard back after the command
        // that remembered it): nothing new to record, or going back would land on the same line.
        if (position.url() == current.url() && position.line() == current.line())
            return current;
        if (position.url() == current.url() && current.sequence() != store.lastSequence()) {
            // The snap point moves to the new line and keeps its place in the chain.
            Bookmark moved = current;
            moved.setLine(position.line());
            moved.setField(Bookmark::Title, position.title());
            store.newBookmark(moved);
            return current;
        }
        const Bookmark next = store.bookmarkAfter(current);
        if (!next.url().isEmpty() && next.url() != position.url())
            store.removeBookmarksFrom(next);
    } else if (!current.url().isEmpty()) {
        store.removeBookmarksFrom(current);
    }
    store.newBookmark(position);
    return position;
}
