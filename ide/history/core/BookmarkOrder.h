// The order of records in lists and menus: up to three fields of the field view, each in its
// natural direction (Bookmark::reverseSort puts the largest value first).
#pragma once

#include "foundation/Bookmark.h"

// True when a sorts before b under the sorter: for each key in turn (NoField keys skipped),
// the first field whose values differ decides. Equal on every key gives false.
bool bookmarkLess(const Bookmark &a, const Bookmark &b, const BookmarkSorter &sorter);

// Compares two field values by kind: texts by character codes, numbers as numbers, flags false
// before true, dates by day, times by time of day, date-times chronologically (an invalid one
// first). -1, 0 or 1.
int compareFieldValues(const QVariant &a, const QVariant &b);

// The ascending flag unchanged for a field that sorts descending by default, else inverted.
bool normalizeSorting(Bookmark::Field field, bool ascending);
