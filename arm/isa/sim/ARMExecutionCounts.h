// How often each instruction executed, keyed by its address (+1 for a Thumb instruction). A
// table of flat pages of counters, found through a hash of page numbers with the last page
// remembered, so that counting an instruction in a loop is one compare and one increment.
// A key that never executed is absent; every present key has a count of at least 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

class ARMExecutionCounts
{
public:
    ARMExecutionCounts() = default;
    ARMExecutionCounts(const ARMExecutionCounts &) = delete;
    ARMExecutionCounts &operator=(const ARMExecutionCounts &) = delete;

    [[gnu::always_inline]] void increment(std::uint32_t key)
    {
        const std::uint32_t page = key >> kPageBits;
        if (page != m_lastPage)
            selectPage(page);
        ++m_last[key & (kPageSize - 1)];
    }
    // For a run loop that keeps the page in a local: the counters of key's page (indexed by
    // key & (kPageSize - 1)), valid until clear.
    std::uint32_t *page(std::uint32_t key)
    {
        const std::uint32_t number = key >> kPageBits;
        if (number != m_lastPage)
            selectPage(number);
        return m_last;
    }
    static constexpr unsigned kPageBits = 12;
    static constexpr std::uint32_t kPageSize = 1u << kPageBits;

    // A run loop's hold on one page of counters, kept in locals: add counts key (times times),
    // moving to key's page when key lies outside the one held. hold must come before the first
    // add.
    struct Window {
        std::uint32_t base = 0;
        std::uint32_t *page = nullptr;
        void hold(ARMExecutionCounts &counts, std::uint32_t key)
        {
            page = counts.page(key);
            base = key & ~(kPageSize - 1);
        }
        [[gnu::always_inline]] void add(ARMExecutionCounts &counts, std::uint32_t key,
                                        std::uint32_t times = 1)
        {
            std::uint32_t offset = key - base;
            if (offset >= kPageSize) [[unlikely]] {
                hold(counts, key);
                offset = key - base;
            }
            page[offset] += times;
        }
    };

    // Counts kept elsewhere until something reads these (a core's whole block runs): addTo adds
    // them to these counts, before every read; drop forgets them, as the counts are cleared.
    class Deferred
    {
    public:
        virtual void addTo(ARMExecutionCounts &counts) = 0;
        virtual void drop() = 0;

    protected:
        ~Deferred() = default;
    };
    // The counts kept elsewhere (null for none); their owner detaches them before they go.
    void setDeferred(Deferred *deferred) { m_deferred = deferred; }

    // The count of key; throws std::out_of_range when it never executed.
    std::uint32_t at(std::uint32_t key) const;
    // 1 when key executed, else 0.
    std::size_t count(std::uint32_t key) const { return value(key) ? 1 : 0; }
    // The count of key, 0 when it never executed.
    std::uint32_t value(std::uint32_t key) const;
    // The number of keys that executed.
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // Every executed key with its count, in ascending key order.
    std::map<std::uint32_t, std::uint32_t> toMap() const;
    void clear();

private:
    static constexpr std::uint32_t kNoPage = 0xFFFFFFFFu; // page numbers have 20 bits

    // The deferred counts added, for a read: what the counts hold as read is the same.
    void settle() const
    {
        if (m_deferred) [[unlikely]]
            m_deferred->addTo(const_cast<ARMExecutionCounts &>(*this));
    }

    void selectPage(std::uint32_t page);

    std::unordered_map<std::uint32_t, std::unique_ptr<std::uint32_t[]>> m_pages;
    std::uint32_t m_lastPage = kNoPage;
    std::uint32_t *m_last = nullptr;
    Deferred *m_deferred = nullptr;
};
