/*
 * Compares two lists of lines and returns the ranges that differ. diff runs the steps in a fixed
 * order, each building on members the previous one filled: every line gets a key, the common head
 * and tail are cut off, the rest is sorted into classes of equal keys, and stone finds a longest
 * common subsequence over them. unravel writes the result to matchOf, check drops pairs whose
 * texts differ after all, and output turns the gaps into entries. Line numbers count from 1, and 0
 * in matchOf means no partner.
 */
#include "ide/toolwindows/core/Diff.h"

#include <algorithm>

namespace {

// The whitespace of the verification step: ASCII blanks only.
bool isSquishSpace(QChar c)
{
    const ushort u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r';
}

} // namespace

int Diff::readline(DFile &file, QString &text)
{
    if (file.position >= file.lines.size())
        return -1;
    text = file.lines.at(file.position++);
    return int(text.size());
}

// Sums the code units, each shifted by a position-dependent amount, and folds the sum to 16 bits
// plus carry. In mode 1 a blank run adds 7 to the next shift, so "a b" (shift 14 for b) differs
// from "ab" (shift 7); other nonzero modes ignore blanks.
int32_t Diff::hashOf(const QString &text) const
{
    uint32_t sum = 1;
    unsigned shift = 0;
    int spaces = 0;
    for (const QChar c : text) {
        const uint32_t u = c.unicode();
        if (whitespaceMode != 0 && c.isSpace()) {
            ++spaces;
            continue;
        }
        if (whitespaceMode == 1 && spaces != 0) {
            shift += 7;
            spaces = 0;
        }
        sum += u << (shift % 16);
        shift = (shift % 16) + 7;
    }
    const int32_t s = int32_t(sum);
    const int32_t t = int32_t(sum & 0xffff) + (s >> 16);
    const int32_t hash = int32_t(int16_t(uint16_t(t & 0xffff))) + (t >> 16);
    // 0 marks the end of a list and the sentinel of the class table.
    return hash == 0 ? 1 : hash;
}

// Must skip blanks exactly as squishspace does, so that lines which check finds equal also share a
// key. In mode 1 "a  b" and "a b" both mix a, blank, b with length 3, and trailing blanks add
// nothing. Different lines may still collide, which is why check compares the texts.
int64_t Diff::classKeyOf(const QString &text) const
{
    // Each code unit (and each blank that mode 1 keeps of a whitespace run) is mixed into
    // the state by a multiply and a rotation; the length closes it.
    uint64_t h = 0x9E3779B97F4A7C15ull;
    auto mix = [&h](uint32_t u) {
        h = (h ^ u) * 0xFF51AFD7ED558CCDull;
        h = (h << 29) | (h >> 35);
    };
    qsizetype length = 0;
    if (whitespaceMode == 0) {
        for (const QChar c : text)
            mix(c.unicode());
        length = text.size();
    } else {
        int spaces = 0;
        for (const QChar c : text) {
            if (isSquishSpace(c)) {
                ++spaces;
                continue;
            }
            if (spaces != 0 && whitespaceMode == 1) {
                mix(' ');
                ++length;
            }
            spaces = 0;
            mix(c.unicode());
            ++length;
        }
    }
    h ^= uint64_t(length);
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    const int64_t key = int64_t(h);
    // 0 marks the end of a list and the sentinel of the class table.
    return key == 0 ? 1 : key;
}

int64_t Diff::readhash(DFile &file)
{
    if (file.position >= file.lines.size())
        return 0;
    return classKeyOf(file.lines.at(file.position++));
}

void Diff::prepare(int side)
{
    DFile &file = files[side];
    std::vector<line> &table = lines[side];
    // Lines take slots 1 to n; the two extra slots are the unused slot 0 and room for the sentinel
    // that equiv writes behind the last line.
    table.assign(size_t(file.lines.size()) + 2, line{});
    const int32_t n = int32_t(file.lines.size());
    for (int32_t i = 1; i <= n; ++i)
        table[size_t(i)].hash = readhash(file);
    lineCount[side] = n;
}

void Diff::prune()
{
    const int n = lineCount[0];
    const int m = lineCount[1];
    int p = 0;
    while (p < n && p < m && lines[0][size_t(p + 1)].hash == lines[1][size_t(p + 1)].hash)
        ++p;
    int s = 0;
    // Stopping at n - p and m - p keeps the tail from overlapping the head: for "a a" against "a"
    // as lines, p is 1 and s stays 0.
    while (s < n - p && s < m - p && lines[0][size_t(n - s)].hash == lines[1][size_t(m - s)].hash)
        ++s;
    prefixLength = p;
    suffixLength = s;
    for (int side = 0; side < 2; ++side) {
        // The views point into the tables, so a table must not be resized or freed while its view
        // is in use.
        trimmed[side] = lines[side].data() + p;
        trimmedCount[side] = lineCount[side] - p - s;
        for (int i = 0; i <= trimmedCount[side]; ++i)
            trimmed[side][i].index = i;
    }
}

// Ties go by line number, so each class lists its lines in ascending order, as stone needs.
void Diff::sort(line *view, int count)
{
    std::sort(view + 1, view + 1 + count, [](const line &a, const line &b) {
        return a.hash != b.hash ? a.hash < b.hash : a.index < b.index;
    });
}

void Diff::equiv(line *a, int n, line *b, int m, std::vector<int32_t> &members)
{
    int i = 1;
    int j = 1;
    while (i <= n && j <= m) {
        if (a[i].hash < b[j].hash)
            a[i++].hash = 0;
        else if (a[i].hash == b[j].hash)
            a[i++].hash = j;
        else
            ++j;
    }
    while (i <= n)
        a[i++].hash = 0;
    // Keys are never 0, so this stops the run loop below at the last line.
    b[m + 1].hash = 0;
    members.assign(size_t(m) + 2, 0);
    j = 0;
    while (++j <= m) {
        members[size_t(j)] = -b[j].index;
        while (b[j + 1].hash == b[j].hash) {
            ++j;
            members[size_t(j)] = b[j].index;
        }
    }
    // A closing negative value ends the last class for the loop in stone.
    members[size_t(j)] = -1;
}

void Diff::unsort(line *a, int n, std::vector<int32_t> &classes)
{
    classes.assign(size_t(n) + 2, 0);
    for (int i = 1; i <= n; ++i)
        classes[size_t(a[i].index)] = int32_t(a[i].hash);
}

// Returns an index rather than a pointer, since the vector may move its elements as it grows.
int Diff::newcand(int32_t x, int32_t y, int32_t predecessor)
{
    candidates.push_back(Candidate{x, y, predecessor});
    return int(candidates.size()) - 1;
}

// Finds the chain length l that y can end: the end of chain l - 1 is below y and that of chain l
// is not. With ends 0, 3, 7, 9 and y = 5 the result is 2; a y beyond the last end gives k + 1.
int Diff::search(int k, int32_t y) const
{
    if (candidates[size_t(thresholds[size_t(k)])].y < y)
        return k + 1;
    int lo = 0;
    int hi = k + 1;
    for (;;) {
        const int l = (lo + hi) / 2;
        if (l <= lo)
            return l + 1;
        const int32_t t = candidates[size_t(thresholds[size_t(l)])].y;
        if (t > y)
            hi = l;
        else if (t < y)
            lo = l;
        else
            return l;
    }
}

// thresholds[l] holds the candidate that ends a chain of length l at the smallest right line found
// so far. Each left line tries its partners in ascending order and can lower these ends or add one
// longer chain. The return value is the greatest length.
int Diff::stone(const std::vector<int32_t> &classes, int n, const std::vector<int32_t> &members)
{
    int k = 0;
    thresholds[0] = newcand(0, 0, 0);
    // The last position of the class run that holds each position of the member table.
    std::vector<int32_t> runEnd(members.size(), 0);
    for (int j = int(members.size()) - 2, end = j; j >= 1; --j) {
        if (j < int(members.size()) - 1 && members[size_t(j + 1)] <= 0)
            end = j;
        runEnd[size_t(j)] = end;
    }
    for (int i = 1; i <= n; ++i) {
        int p = classes[size_t(i)];
        if (p == 0)
            continue;
        int32_t y = -members[size_t(p)];
        int oldLength = 0;
        int oldCandidate = thresholds[0];
        do {
            // continue jumps to the loop condition, which still moves on to the next member.
            if (y <= candidates[size_t(oldCandidate)].y)
                continue;
            const int l = search(k, y);
            // Otherwise oldCandidate is the end of chain l - 1 from before this left line replaced
            // it; taking the new one would use line i twice in a chain.
            if (l != oldLength + 1)
                oldCandidate = thresholds[size_t(l - 1)];
            if (l <= k) {
                const int32_t ty = candidates[size_t(thresholds[size_t(l)])].y;
                if (ty <= y) {
                    // y is the end of chain l, so nothing changes for it. While the members
                    // that follow and the chain ends that follow both go on in steps of one,
                    // they coincide too: skip the whole run (the same result, but a file of
                    // equal lines no longer costs a step per pair of lines).
                    int lo = 0;
                    // Both sequences rise strictly, so once one leaves the steps of one it never
                    // returns, and bisection finds the last match. Members 4, 5, 6, 9 against ends
                    // 4, 5, 6, 7 give lo = 2.
                    int hi = std::min(runEnd[size_t(p)] - p, k - l);
                    auto coincide = [&](int d) {
                        const int32_t member = members[size_t(p + d)];
                        return member - y == d
                            && candidates[size_t(thresholds[size_t(l + d)])].y - y == d;
                    };
                    while (lo < hi) {
                        const int mid = (lo + hi + 1) / 2;
                        if (coincide(mid))
                            lo = mid;
                        else
                            hi = mid - 1;
                    }
                    p += lo;
                    continue;
                }
                const int t = thresholds[size_t(l)];
                thresholds[size_t(l)] = newcand(i, y, oldCandidate);
                oldCandidate = t;
                oldLength = l;
            } else {
                // Later members have a larger y but the same left line, so they cannot lengthen
                // the chain again.
                thresholds[size_t(l)] = newcand(i, y, oldCandidate);
                ++k;
                break;
            }
        } while ((y = members[size_t(++p)]) > 0);
    }
    return k;
}

// Tail lines shift by m - n, and the chain, followed back to its root with y 0, is moved from
// trimmed to full numbering: with a prefix of 2, candidate (1, 3) sets matchOf[3] to 5.
void Diff::unravel(int candidate)
{
    const int n = lineCount[0];
    const int m = lineCount[1];
    for (int i = 0; i <= n; ++i) {
        if (i <= prefixLength)
            matchOf[size_t(i)] = i;
        else if (i > n - suffixLength)
            matchOf[size_t(i)] = m - n + i;
        else
            matchOf[size_t(i)] = 0;
    }
    for (int q = candidate; candidates[size_t(q)].y != 0; q = candidates[size_t(q)].predecessor)
        matchOf[size_t(candidates[size_t(q)].x + prefixLength)] = candidates[size_t(q)].y + prefixLength;
}

int Diff::squishspace(QString &text) const
{
    QString result;
    result.reserve(text.size());
    int spaces = 0;
    for (const QChar c : std::as_const(text)) {
        if (isSquishSpace(c)) {
            ++spaces;
            continue;
        }
        if (spaces != 0 && whitespaceMode == 1)
            result += QLatin1Char(' ');
        spaces = 0;
        result += c;
    }
    text = result;
    return int(text.size());
}

// Partners rise with i, so one forward pass over the right lines is enough. The positions are
// rewound first because prepare read both files to the end.
void Diff::check()
{
    files[0].position = 0;
    files[1].position = 0;
    const int n = lineCount[0];
    QString a;
    QString b;
    int rightRead = 0;
    for (int i = 1; i <= n; ++i) {
        readline(files[0], a);
        const int j = matchOf[size_t(i)];
        if (j == 0)
            continue;
        while (rightRead < j) {
            readline(files[1], b);
            ++rightRead;
        }
        QString x = a;
        QString y = b;
        if (whitespaceMode != 0) {
            squishspace(x);
            squishspace(y);
        }
        if (x != y)
            matchOf[size_t(i)] = 0;
    }
}

void Diff::change(int a, int b, int e, int f)
{
    if (a > b && e > f)
        return;
    DiffEntry entry;
    entry.leftStart = a <= b ? a : b;
    entry.leftEnd = b;
    entry.rightStart = e <= f ? e : f;
    entry.rightEnd = f;
    entry.kind = a > b ? DiffEntry::Inserted : e > f ? DiffEntry::Deleted : DiffEntry::Changed;
    changes.append(entry);
}

// The borders J[0] = 0 and J[n + 1] = m + 1 let gaps at either end be handled like the others.
// Storing j1 in J[i1] makes the next matched line look consecutive, so the scan resumes there.
// After a final match both ranges are empty and change drops them.
void Diff::output()
{
    const int n = lineCount[0];
    const int m = lineCount[1];
    std::vector<int32_t> &J = matchOf;
    J[0] = 0;
    J[size_t(n) + 1] = m + 1;
    if (outputOrder != 'e') {
        int i0 = 1;
        while (i0 <= n) {
            while (i0 <= n && J[size_t(i0)] == J[size_t(i0 - 1)] + 1)
                ++i0;
            const int j0 = J[size_t(i0 - 1)] + 1;
            int i1 = i0 - 1;
            while (i1 < n && J[size_t(i1 + 1)] == 0)
                ++i1;
            const int j1 = J[size_t(i1 + 1)] - 1;
            J[size_t(i1)] = j1;
            change(i0, i1, j0, j1);
            i0 = i1 + 1;
        }
    } else {
        // Going from the last line to the first lists later changes first, so applying them in
        // turn leaves the earlier line numbers valid.
        int i0 = n;
        while (i0 >= 1) {
            while (i0 >= 1 && J[size_t(i0)] == J[size_t(i0 + 1)] - 1 && J[size_t(i0)] != 0)
                --i0;
            const int j0 = J[size_t(i0 + 1)] - 1;
            int i1 = i0 + 1;
            while (i1 > 1 && J[size_t(i1 - 1)] == 0)
                --i1;
            const int j1 = J[size_t(i1 - 1)] + 1;
            J[size_t(i1)] = j1;
            change(i1, i0, j1, j0);
            i0 = i1 - 1;
        }
    }
    // Neither loop runs for an empty left side, so the whole right side is reported here.
    if (n == 0)
        change(1, 0, 1, m);
}

QList<DiffEntry> Diff::diff(const QStringList &left, const QStringList &right)
{
    changes.clear();
    if (left == right)
        return {};
    files[0] = DFile{left, 0};
    files[1] = DFile{right, 0};
    prepare(0);
    prepare(1);
    candidates.clear();
    prune();
    sort(trimmed[0], trimmedCount[0]);
    sort(trimmed[1], trimmedCount[1]);
    std::vector<int32_t> members;
    std::vector<int32_t> classes;
    equiv(trimmed[0], trimmedCount[0], trimmed[1], trimmedCount[1], members);
    // members now holds what is needed of the right table; the left one must last until unsort has
    // read it.
    lines[1] = {};
    unsort(trimmed[0], trimmedCount[0], classes);
    lines[0] = {};
    trimmed[0] = trimmed[1] = nullptr;
    thresholds.assign(size_t(trimmedCount[0]) + 2, 0);
    const int k = stone(classes, trimmedCount[0], members);
    members = {};
    classes = {};
    matchOf.assign(size_t(lineCount[0]) + 2, 0);
    unravel(thresholds[size_t(k)]);
    candidates = {};
    thresholds = {};
    check();
    output();
    matchOf = {};
    files[0].lines.clear();
    files[1].lines.clear();
    return changes;
}
