// The trace of executed instructions, oldest first: appended at the end and dropped from the
// front. A ring of capacity entries in a store of twice that: an entry is written once, at its
// place in the first half, and a reader that wants the live entries as one contiguous run
// (begin, end, mid) first has the wrapped part copied to the second half, so that recording
// costs one store an instruction and both ends a few instructions.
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
    qsizetype size() const { return qsizetype(m_size); }
    bool isEmpty() const { return m_size == 0; }
    std::uint32_t at(qsizetype i) const
    {
        return m_data[(m_start + std::size_t(i)) & (m_capacity - 1)];
    }
    std::uint32_t first() const { return at(0); }
    std::uint32_t last() const { return at(size() - 1); }
    const std::uint32_t *begin() const
    {
        if (!m_contiguous)
            makeContiguous();
        return m_data.data() + m_start;
    }
    const std::uint32_t *end() const { return begin() + m_size; }

    [[gnu::always_inline]] void append(std::uint32_t value)
    {
        if (m_size == m_capacity)
            grow();
        const std::size_t at = (m_start + m_size) & (m_capacity - 1);
        m_data[at] = value;
        m_contiguous = false;
        ++m_size;
    }
    void removeFirst()
    {
        m_start = (m_start + 1) & (m_capacity - 1);
        --m_size;
    }
    // Appends value, first dropping the oldest entries so that at most depth remain.
    [[gnu::always_inline]] void record(std::uint32_t value, std::size_t depth)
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
                clear();
                return;
            }
            const std::size_t drop = m_size - depth + 1;
            m_start = (m_start + drop) & (m_capacity - 1);
            m_size -= drop;
        }
        append(value);
    }
    // record(values[i], depth) for i = 0 .. n - 1 in turn: a run of instructions traced at
    // once. Once the trace holds depth entries every value replaces the oldest, so the run is
    // copied in and the start moved once. Runs are short (a
    // block's instructions): the copy is a loop of its own, not a call.
    [[gnu::always_inline]] void recordRun(const std::uint32_t *values, std::size_t n,
                                          std::size_t depth)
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
            record(values[i], depth);
    }
    void clear()
    {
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

    void grow()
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

    // 2 x capacity: the entries, and after them the wrapped ones again while m_contiguous.
    mutable std::vector<std::uint32_t> m_data;
    mutable bool m_contiguous = true;
    std::size_t m_capacity = 0;        // a power of two
    std::size_t m_start = 0;
    std::size_t m_size = 0;
};
