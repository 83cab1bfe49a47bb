#include "ide/editor/core/LineDiff.h"

#include <algorithm>

namespace linediff {

namespace {

// The matched line pairs (old index, new index) of a shortest edit script of a[0, n) and
// b[0, m) (Myers' greedy forward search, each step's furthest reaching paths kept for the walk
// back); false when it takes more than maxEdits edits.
bool matches(const QStringList &a, int aFrom, int n, const QStringList &b, int bFrom, int m, int maxEdits,
             std::vector<std::pair<int, int>> &out)
{
    const int most = std::min(n + m, maxEdits);
    // v[k + offset]: the furthest x on diagonal k; each step's diagonals -d..d are kept.
    const int offset = most + 1;
    std::vector<int> v(size_t(2 * most + 3), 0);
    std::vector<std::vector<int>> trace;
    int found = -1;
    for (int d = 0; d <= most && found < 0; ++d) {
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && v[size_t(offset + k - 1)] < v[size_t(offset + k + 1)]))
                        ? v[size_t(offset + k + 1)]
                        : v[size_t(offset + k - 1)] + 1;
            int y = x - k;
            while (x < n && y < m && a.at(aFrom + x) == b.at(bFrom + y)) {
                ++x;
                ++y;
            }
            v[size_t(offset + k)] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
        trace.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
    }
    if (found < 0)
        return false;
    // Back from the end: the diagonal stretch (matched lines) of each step, then its edit.
    std::vector<std::pair<int, int>> reversed;
    int x = n, y = m;
    for (int d = found; d > 0; --d) {
        const std::vector<int> &previous = trace[size_t(d - 1)];
        const auto at = [&](int k) { return previous[size_t(k + d - 1)]; };
        const int k = x - y;
        const int fromK = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? k + 1 : k - 1;
        const int fromX = at(fromK);
        const int fromY = fromX - fromK;
        // The stretch starts after the step's edit: one right (a deletion) or one down.
        const int startX = fromK == k + 1 ? fromX : fromX + 1;
        const int startY = startX - k;
        while (x > startX && y > startY) {
            --x;
            --y;
            reversed.emplace_back(x, y);
        }
        x = fromX;
        y = fromY;
    }
    while (x > 0 && y > 0) {
        --x;
        --y;
        reversed.emplace_back(x, y);
    }
    for (auto it = reversed.rbegin(); it != reversed.rend(); ++it)
        out.emplace_back(it->first + aFrom, it->second + bFrom);
    return true;
}

} // namespace

std::vector<Hunk> diff(const QStringList &before, const QStringList &after, int maxEdits)
{
    const int n = int(before.size()), m = int(after.size());
    int head = 0;
    while (head < n && head < m && before.at(head) == after.at(head))
        ++head;
    int tail = 0;
    while (tail < n - head && tail < m - head && before.at(n - 1 - tail) == after.at(m - 1 - tail))
        ++tail;
    const int oldMiddle = n - head - tail, newMiddle = m - head - tail;
    std::vector<Hunk> hunks;
    if (oldMiddle == 0 && newMiddle == 0)
        return hunks;
    std::vector<std::pair<int, int>> kept;
    if (oldMiddle > 0 && newMiddle > 0 && !matches(before, head, oldMiddle, after, head, newMiddle, maxEdits, kept))
        kept.clear();
    // The hunks are the gaps between the matched pairs, within the middle.
    int oldAt = head, newAt = head;
    kept.emplace_back(head + oldMiddle, head + newMiddle);
    for (const auto &[oldLine, newLine] : kept) {
        if (oldLine > oldAt || newLine > newAt)
            hunks.push_back({oldAt, oldLine - oldAt, newAt, newLine - newAt});
        oldAt = oldLine + 1;
        newAt = newLine + 1;
    }
    return hunks;
}

int mapLine(const std::vector<Hunk> &hunks, int oldLine)
{
    int shift = 0;
    for (const Hunk &h : hunks) {
        if (oldLine < h.oldStart)
            break;
        if (oldLine < h.oldStart + h.oldCount) {
            const int within = oldLine - h.oldStart;
            if (within < h.newCount)
                return h.newStart + within;
            return h.newCount > 0 ? h.newStart + h.newCount - 1 : h.newStart;
        }
        shift = (h.newStart + h.newCount) - (h.oldStart + h.oldCount);
    }
    return oldLine + shift;
}

} // namespace linediff
