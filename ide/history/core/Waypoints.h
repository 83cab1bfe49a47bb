// The waypoint chain of the editing position: the last, unpinned waypoint follows the editor;
// pinned ones (snap points) stay behind, and moving back to one and editing elsewhere cuts the
// waypoints recorded after it.
#pragma once

#include "foundation/Bookmark.h"

class HistoryManager;

// Records position in the store's chain, `current` being the current waypoint (a null record
// before the first). Returns the new current waypoint: position itself, or current unchanged
// when the store's updates are off, when a snap point moved to the position's line, or when
// the position is on the snap point's own line (nothing is recorded then).
Bookmark recordWaypoint(HistoryManager &store, const Bookmark &current, const Bookmark &position);
