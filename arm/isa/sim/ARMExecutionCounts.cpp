/*
 * Counts are held in flat pages found by the high bits of a key. The increment path calls
 * selectPage when the key leaves the remembered page, and a page is made on its first selection.
 * Readers settle deferred counts first, then look only at pages that exist.
 */
#include "arm/isa/sim/ARMExecutionCounts.h"

#include <stdexcept>

void ARMExecutionCounts::selectPage(std::uint32_t page)
{
    std::unique_ptr<std::uint32_t[]> &slots = m_pages[page];
    if (!slots)
        slots = std::make_unique<std::uint32_t[]>(kPageSize); // zeroed
    // The array belongs to the map's unique_ptr, so this pointer survives a rehash and ends only
    // with clear.
    m_last = slots.get();
    m_lastPage = page;
}

std::uint32_t ARMExecutionCounts::value(std::uint32_t key) const
{
    settle();
    const auto found = m_pages.find(key >> kPageBits);
    return found == m_pages.end() ? 0 : found->second[key & (kPageSize - 1)];
}

std::uint32_t ARMExecutionCounts::at(std::uint32_t key) const
{
    const std::uint32_t n = value(key);
    if (n == 0)
        throw std::out_of_range("instruction never executed");
    return n;
}

std::size_t ARMExecutionCounts::size() const
{
    settle();
    std::size_t n = 0;
    for (const auto &[page, slots] : m_pages)
        for (std::uint32_t i = 0; i < kPageSize; ++i)
            n += slots[i] != 0;
    return n;
}

std::map<std::uint32_t, std::uint32_t> ARMExecutionCounts::toMap() const
{
    settle();
    std::map<std::uint32_t, std::uint32_t> result;
    for (const auto &[page, slots] : m_pages)
        for (std::uint32_t i = 0; i < kPageSize; ++i)
            if (slots[i])
                result.emplace(page << kPageBits | i, slots[i]);
    return result;
}

void ARMExecutionCounts::clear()
{
    if (m_deferred)
        m_deferred->drop();
    m_pages.clear();
    // Without this reset the next increment on the same page would write through a freed array.
    m_lastPage = kNoPage;
    m_last = nullptr;
}
