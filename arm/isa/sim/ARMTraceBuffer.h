// The trace of executed instructions, oldest first: appended at the end and dropped from the
// front. The storage is a vector with a moving start that is compacted once the dropped part
// outweighs the live part, so both ends cost a few instructions.
#pragma once

#include <QList>

#include <cstdint>
#include <vector>

class ARMTraceBuffer
{
public:
    qsizetype size() const { return qsizetype(m_data.size() - m_begin); }
    bool isEmpty() const { return m_data.size() == m_begin; }
    std::uint32_t at(qsizetype i) const { return m_data[m_begin + std::size_t(i)]; }
    std::uint32_t first() const { return m_data[m_begin]; }
    std::uint32_t last() const { return m_data.back(); }
    const std::uint32_t *begin() const { return m_data.data() + m_begin; }
    const std::uint32_t *end() const { return m_data.data() + m_data.size(); }

    void append(std::uint32_t value) { m_data.push_back(value); }
    void removeFirst()
    {
        ++m_begin;
        if (m_begin >= kCompactAfter && m_begin * 2 >= m_data.size())
            compact();
    }
    void clear()
    {
        m_data.clear();
        m_begin = 0;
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
    static constexpr std::size_t kCompactAfter = 1024;
    void compact()
    {
        m_data.erase(m_data.begin(), m_data.begin() + std::ptrdiff_t(m_begin));
        m_begin = 0;
    }

    std::vector<std::uint32_t> m_data;
    std::size_t m_begin = 0;
};
