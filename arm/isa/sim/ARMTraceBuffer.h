// The trace of executed instructions, oldest first: appended at the end and dropped from the
// front. A ring whose entries are stored twice, at i and at i + capacity, so that the live
// entries are always one contiguous run and both ends cost a few instructions.
#pragma once

#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class ARMTraceBuffer
{
public:
    qsizetype size() const { return qsizetype(m_size); }
    bool isEmpty() const { return m_size == 0; }
    std::uint32_t at(qsizetype i) const { return begin()[i]; }
    std::uint32_t first() const { return *begin(); }
    std::uint32_t last() const { return end()[-1]; }
    const std::uint32_t *begin() const { return m_data.data() + m_start; }
    const std::uint32_t *end() const { return begin() + m_size; }

    [[gnu::always_inline]] void append(std::uint32_t value)
    {
        if (m_size == m_capacity)
            grow();
        const std::size_t at = (m_start + m_size) & (m_capacity - 1);
        m_data[at] = value;
        m_data[at + m_capacity] = value;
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
            m_data[at + m_capacity] = value;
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
    // copied in (twice, as every entry is kept) and the start moved once. Runs are short (a
    // block's instructions): the copy is a loop of its own, not a call.
    [[gnu::always_inline]] void recordRun(const std::uint32_t *values, std::size_t n,
                                          std::size_t depth)
    {
        if (m_size == depth && depth != 0) [[likely]] {
            const std::size_t mask = m_capacity - 1;
            std::uint32_t *const data = m_data.data();
            std::size_t at = (m_start + m_size) & mask;
            if (at + n <= m_capacity) [[likely]] {
                copyShort(data + at, data + at + m_capacity, values, n);
            } else {
                for (std::size_t i = 0; i < n; ++i) {
                    data[at] = values[i];
                    data[at + m_capacity] = values[i];
                    at = (at + 1) & mask;
                }
            }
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
    // Two copies of n values (n small); kept a loop, which the compiler would otherwise make two
    // library calls whose start-up costs more than the copies.
#if defined(__GNUC__) && !defined(__clang__)
    [[gnu::always_inline, gnu::optimize("no-tree-loop-distribute-patterns")]]
#else
    [[gnu::always_inline]]
#endif
    static void copyShort(std::uint32_t *first, std::uint32_t *second, const std::uint32_t *values, std::size_t n)
    {
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            std::uint32_t v[4];
            std::memcpy(v, values + i, sizeof v);
            std::memcpy(first + i, v, sizeof v);
            std::memcpy(second + i, v, sizeof v);
        }
        for (; i < n; ++i)
            first[i] = second[i] = values[i];
    }

    void grow()
    {
        const std::size_t capacity = m_capacity ? 2 * m_capacity : 64;
        std::vector<std::uint32_t> data(2 * capacity);
        for (std::size_t i = 0; i < m_size; ++i)
            data[i] = data[i + capacity] = begin()[i];
        m_data.swap(data);
        m_capacity = capacity;
        m_start = 0;
    }

    std::vector<std::uint32_t> m_data; // 2 x capacity
    std::size_t m_capacity = 0;        // a power of two
    std::size_t m_start = 0;
    std::size_t m_size = 0;
};
