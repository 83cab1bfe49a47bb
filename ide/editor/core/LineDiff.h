// A line diff of two texts: the stretches of lines where they differ (hunks), found as a
// shortest edit script over the lines between their common head and tail, and the place a line
// of the first text has in the second. A reloaded document maps its line marks, its caret and
// its view through it.
#pragma once

#include <QStringList>

#include <vector>

namespace linediff {

// Lines [oldStart, oldStart + oldCount) of the old text became [newStart, newStart + newCount)
// of the new one (0-based); the lines between two hunks are the same in both.
struct Hunk
{
    int oldStart = 0;
    int oldCount = 0;
    int newStart = 0;
    int newCount = 0;
    bool operator==(const Hunk &) const = default;
};

// The hunks that turn `before` into `after`, in order and apart from each other, with as few
// lines deleted and inserted as possible. Past `maxEdits` deleted and inserted lines the
// differing middle is one hunk (two texts with nothing in common cost that much anyway).
std::vector<Hunk> diff(const QStringList &before, const QStringList &after, int maxEdits = 2000);

// Where the old text's line (0-based) is in the new one: a kept line's new place; a line of a
// hunk keeps its place in the hunk as far as the hunk has new lines (an edited line), and
// otherwise goes to the hunk's last new line (or, without any, the line after the hunk).
int mapLine(const std::vector<Hunk> &hunks, int oldLine);

} // namespace linediff
