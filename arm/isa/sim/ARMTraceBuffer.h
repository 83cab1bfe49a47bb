// The trace of executed instructions, oldest first: appended at the end and dropped from the
// front. A ring of capacity entries in a store of twice that: an entry is written once, at its
// place in the first half, and a reader that wants the live entries as one contiguous run
// (begin, end, mid) first has the wrapped part copied to the second half, so that recording
// costs one store an instruction and both ends a few instructions.
//
// A run loop that records the same short runs over and over (the entries of a loop's block)
// can hand them over by reference (recordRunLater): the buffer keeps a short log of the runs,
// one more repeat of the last one costing one compare and one increment, and writes the newest
// depth entries of the log into the ring the next time anything reads or writes it, or when the
// owner of the runs' values is about to change them (settle).
#pragma once

#include <QList>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

class ARMTraceBuffer
{
public:
    qsizetype size() const
    {
        settle();
        return qsizetype(m_size);
    }
    bool isEmpty() const { return size() == 0; }
    std::uint32_t at(qsizetype i) const
    {
        settle();
        return m_data[(m_start + std::size_t(i)) & (m_capacity - 1)];
    }
    std::uint32_t first() const { return at(0); }
    std::uint32_t last() const { return at(size() - 1); }
    const std::uint32_t *begin() const
    {
        settle();
        if (!m_contiguous)
            makeContiguous();
        return m_data.data() + m_start;
    }
    const std::uint32_t *end() const { return begin() + m_size; }

    [[gnu::always_inline]] void append(std::uint32_t value)
    {
        if (m_logged != 0) [[unlikely]]
            settle();
        if (m_size == m_capacity)
            grow();
        const std::size_t at = (m_start + m_size) & (m_capacity - 1);
        m_data[at] = value;
        m_contiguous = false;
        ++m_size;
    }
    void removeFirst()
    {
        settle();
        m_start = (m_start + 1) & (m_capacity - 1);
        --m_size;
    }
    // Appends value, first dropping the oldest entries so that at most depth remain.
    [[gnu::always_inline]] void record(std::uint32_t value, std::size_t depth)
    {
        if (m_logged != 0) [[unlikely]]
            settle();
        recordNow(value, depth);
    }
    // record(values[i], depth) for i = 0 .. n - 1 in turn: a run of instructions traced at
    // once. Once the trace holds depth entries every value replaces the oldest, so the run is
    // copied in and the start moved once. Runs are short (a
    // block's instructions): the copy is a loop of its own, not a call.
    [[gnu::always_inline]] void recordRun(const std::uint32_t *values, std::size_t n,
                                          std::size_t depth)
    {
        if (m_logged != 0) [[unlikely]]
            settle();
        recordRunNow(values, n, depth);
    }
    // recordRun(values, n, depth) with values read later, repeats times in a row: they must
    // stay as they are until settle() (which the buffer's own reads and writes call first).
    // n > 0, repeats > 0.
    [[gnu::always_inline]] void recordRunLater(const std::uint32_t *values, std::uint32_t n,
                                               std::size_t depth, std::uint64_t repeats = 1)
    {
        // The log as a ring (a depth of at most its length): each run one more entry of it, the
        // oldest replaced; not merged with the one before, which would cost as much.
        if (depth == m_logDepthInRing) [[likely]] {
            LoggedRun &run = m_log[m_logged++ & (kLogLength - 1)];
            run.values = values;
            run.n = n;
            run.repeats = repeats;
            return;
        }
        if (m_logged != 0) [[likely]] {
            LoggedRun &newest = m_log[(m_logged - 1) & (kLogLength - 1)];
            if (newest.values == values && newest.n == n && depth == m_logDepth) [[likely]] {
                newest.repeats += repeats;
                return;
            }
            if (depth != m_logDepth || (m_logged >= kLogLength && depth > kLogLength))
                settle();
        }
        m_log[m_logged++ & (kLogLength - 1)] = LoggedRun{values, n, 0, repeats};
        setLogDepth(depth);
    }
    // record(value, depth) kept in the log of runs beside recordRunLater's: a loop's
    // instruction recorded again costs one compare and one increment.
    [[gnu::always_inline]] void recordLater(std::uint32_t value, std::size_t depth)
    {
        if (m_logged != 0) [[likely]] {
            LoggedRun &newest = m_log[(m_logged - 1) & (kLogLength - 1)];
            if (!newest.values && newest.single == value && depth == m_logDepth) {
                ++newest.repeats;
                return;
            }
            if (depth != m_logDepth || (m_logged >= kLogLength && depth > kLogLength))
                settle();
        }
        m_log[m_logged++ & (kLogLength - 1)] = LoggedRun{nullptr, 1, value, 1};
        setLogDepth(depth);
    }
    // The depth the log's runs are recorded for, and where it is at most the log's length (its
    // runs then a ring of it) the same in m_logDepthInRing, else a depth no trace has.
    void setLogDepth(std::size_t depth) const
    {
        m_logDepth = depth;
        m_logDepthInRing = depth <= kLogLength ? depth : ~std::size_t(0);
    }
    // The runs recorded by reference written into the ring (only the newest depth entries of
    // them can remain), so that their values may change.
    void settle() const
    {
        if (m_logged != 0) [[unlikely]]
            settleLog();
    }
    void clear()
    {
        m_logged = 0;
        m_start = 0;
        m_size = 0;
    }
    // The entries from pos on (len of them, all when negative), oldest first.
    QList<std::uint32_t> mid(qsizetype pos, qsizetype len = -1) const
    {
        const qsizetype n = size();
        pos = pos < 0 ? 0 : (pos > n ? n : pos);
        const qsizetype count = len < 0 || pos + len > n ? n - pos : len;
        return QList<std::uint32_t>(begin() + pos, begin() + pos + count);
    }
    QList<std::uint32_t> toList() const { return mid(0); }

private:
    [[gnu::always_inline]] void recordRunNow(const std::uint32_t *values, std::size_t n,
                                             std::size_t depth) const
    {
        if (m_size == depth && depth != 0) [[likely]] {
            const std::size_t mask = m_capacity - 1;
            std::uint32_t *const data = m_data.data();
            std::size_t at = (m_start + m_size) & mask;
            if (at + n <= m_capacity) [[likely]] {
                copyShort(data + at, values, n);
            } else {
                for (std::size_t i = 0; i < n; ++i) {
                    data[at] = values[i];
                    at = (at + 1) & mask;
                }
            }
            m_contiguous = false;
            m_start = (m_start + n) & mask;
            return;
        }
        for (std::size_t i = 0; i < n; ++i)
            recordNow(values[i], depth);
    }
    // record without the log's look (the log is empty).
    [[gnu::always_inline]] void recordNow(std::uint32_t value, std::size_t depth) const
    {
        if (m_size == depth && depth != 0) [[likely]] { // full: the newest replaces the oldest
            const std::size_t at = (m_start + m_size) & (m_capacity - 1);
            m_data[at] = value;
            m_contiguous = false;
            m_start = (m_start + 1) & (m_capacity - 1);
            return;
        }
        if (m_size >= depth) {
            if (depth == 0) {
                m_start = 0;
                m_size = 0;
                return;
            }
            const std::size_t drop = m_size - depth + 1;
            m_start = (m_start + drop) & (m_capacity - 1);
            m_size -= drop;
        }
        if (m_size == m_capacity)
            grow();
        m_data[(m_start + m_size) & (m_capacity - 1)] = value;
        m_contiguous = false;
        ++m_size;
    }
    // The log's runs in order, the part of them older than the newest depth entries skipped
    // (whole repeats, then the start of a run). Past kLogLength runs (only for a depth of at
    // most kLogLength) the newest kLogLength are kept, in a ring: they hold at least depth
    // entries, one a run at least, so the runs they replaced would all be skipped.
    [[gnu::noinline]] void settleLog() const
    {
        const std::size_t logged = m_logged, depth = m_logDepth;
        m_logged = 0;
        if (depth == 0) {
            m_start = 0;
            m_size = 0;
            return;
        }
        const std::size_t oldest = logged > kLogLength ? logged - kLogLength : 0;
        std::size_t first = logged;
        std::uint64_t need = depth, skip = 0;
        while (first > oldest && need > 0) {
            const LoggedRun &run = m_log[--first & (kLogLength - 1)];
            const std::uint64_t covers = std::uint64_t(run.n) * run.repeats;
            if (covers >= need) {
                skip = covers - need;
                need = 0;
            } else {
                need -= covers;
            }
        }
        for (std::size_t i = first; i < logged; ++i) {
            const LoggedRun &run = m_log[i & (kLogLength - 1)];
            std::uint64_t repeats = run.repeats;
            if (!run.values) {
                // One value: repeats beyond depth would only replace one another.
                for (repeats = std::min<std::uint64_t>(repeats - (i == first ? skip : 0), depth);
                     repeats != 0; --repeats)
                    recordNow(run.single, depth);
                continue;
            }
            if (i == first && skip != 0) {
                repeats -= skip / run.n;
                const std::uint32_t part = std::uint32_t(skip % run.n);
                if (part != 0) {
                    recordRunNow(run.values + part, run.n - part, depth);
                    --repeats;
                }
            }
            for (; repeats != 0; --repeats)
                recordRunNow(run.values, run.n, depth);
        }
    }

    // A copy of n values (n small); kept a loop, which the compiler would otherwise make a
    // library call whose start-up costs more than the copy.
#if defined(__GNUC__) && !defined(__clang__)
    [[gnu::always_inline, gnu::optimize("no-tree-loop-distribute-patterns")]]
#else
    [[gnu::always_inline]]
#endif
    static void copyShort(std::uint32_t *to, const std::uint32_t *values, std::size_t n)
    {
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            std::uint32_t v[4];
            std::memcpy(v, values + i, sizeof v);
            std::memcpy(to + i, v, sizeof v);
        }
        for (; i < n; ++i)
            to[i] = values[i];
    }

    // The live entries that wrap past the first half's end, copied after it.
    void makeContiguous() const
    {
        if (m_start + m_size > m_capacity)
            std::memcpy(m_data.data() + m_capacity, m_data.data(),
                        (m_start + m_size - m_capacity) * sizeof(std::uint32_t));
        m_contiguous = true;
    }

    void grow() const
    {
        const std::size_t capacity = m_capacity ? 2 * m_capacity : 64;
        std::vector<std::uint32_t> data(2 * capacity);
        const std::uint32_t *const live = begin();
        std::copy(live, live + m_size, data.begin());
        m_data.swap(data);
        m_capacity = capacity;
        m_start = 0;
        m_contiguous = true; // none wrap
    }

    // The runs recorded by reference, oldest first, each with the times it ran in a row; a
    // run without values is the one value single (recordLater).
    struct LoggedRun {
        const std::uint32_t *values;
        std::uint32_t n;
        std::uint32_t single;
        std::uint64_t repeats;
    };
    // Long enough that a full log holds many times the usual depth of entries, of which only
    // the newest depth are written when it is settled; a power of two (the log's ring).
    static constexpr std::size_t kLogLength = 512;
    static_assert((kLogLength & (kLogLength - 1)) == 0);

    // The ring is written where the log is settled, also by a reader (a const call): every
    // member is mutable, the entries as read staying the same.
    // 2 x capacity: the entries, and after them the wrapped ones again while m_contiguous.
    mutable std::vector<std::uint32_t> m_data;
    mutable bool m_contiguous = true;
    mutable std::size_t m_capacity = 0;        // a power of two
    mutable std::size_t m_start = 0;
    mutable std::size_t m_size = 0;
    mutable std::size_t m_logged = 0;          // runs in m_log
    mutable std::size_t m_logDepth = 0;        // the depth they were recorded for
    mutable std::size_t m_logDepthInRing = 0;  // (setLogDepth)
    mutable LoggedRun m_log[kLogLength];
};
