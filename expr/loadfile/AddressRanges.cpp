/*
 * Keeps a list of closed address ranges in order of start and answers containment and overlap
 * questions about it. Adding builds the new range, lets it absorb stored ones if merging is asked
 * for, and only then inserts it, so its final start decides its place. Lookups scan from the
 * lowest start, and the tests of one set against another are built on those for a single range.
 */
#include "expr/loadfile/AddressRanges.h"

#include <algorithm>
#include <cstdio>

AddressRange::AddressRange(uint32_t a, uint32_t b, Type type)
    : m_start(std::min(a, b))
    , m_end(std::max(a, b))
    , m_type(type)
{
}

bool AddressRange::occludedBy(uint32_t start, uint32_t end) const
{
    // Either an end of the other range lies in this one, or the other covers it whole: for 10-20,
    // the range 5-25 has both ends outside and only the last test finds it. The ends must come in
    // ascending order.
    return contains(start) || contains(end) || (start <= m_start && end >= m_end);
}

bool AddressRange::occludedBy(const AddressRange &other) const
{
    return occludedBy(other.m_start, other.m_end);
}

void AddressRange::dump() const
{
    std::printf("0x%08X - 0x%08X : ", unsigned(m_start), unsigned(m_end));
    switch (m_type) {
    case readwrite: std::printf("readwrite"); break;
    case readonly: std::printf("readonly"); break;
    case writeonly: std::printf("writeonly"); break;
    case noaccess: std::printf("noaccess"); break;
    }
    std::printf("\n");
}

void AddressRanges::insertSorted(std::unique_ptr<AddressRange> range)
{
    // Before every range with the same or a higher start.
    auto pos = std::find_if(m_ranges.begin(), m_ranges.end(),
                            [&](const auto &r) { return r->start() >= range->start(); });
    m_ranges.insert(pos, std::move(range));
}

void AddressRanges::add(uint32_t start, uint32_t end, AddressRange::Type type, bool merge)
{
    auto n = std::make_unique<AddressRange>(start, end, type);
    if (merge) {
        // Overlaps first, repeated until a pass absorbs nothing, then adjacency the same way.
        for (bool absorbed = true; absorbed;) {
            // Growth can reach a range already passed over: with 0-10 and 5-20 stored, adding
            // 15-30 skips the first, absorbs the second to become 5-30, and takes in the first on
            // the next pass.
            absorbed = false;
            for (size_t i = 0; i < m_ranges.size();) {
                const AddressRange &r = *m_ranges[i];
                if (r.type() == n->type() && r.occludedBy(*n)) {
                    n->m_start = std::min(n->m_start, r.start());
                    n->m_end = std::max(n->m_end, r.end());
                    m_ranges.erase(m_ranges.begin() + long(i));
                    absorbed = true;
                } else {
                    ++i;
                }
            }
        }
        for (bool absorbed = true; absorbed;) {
            absorbed = false;
            for (size_t i = 0; i < m_ranges.size();) {
                const AddressRange &r = *m_ranges[i];
                // The limit checks keep end + 1 and start - 1 from wrapping, which would make
                // 0xFFFFFFFF and 0 look like neighbours.
                if (r.type() == n->type() && n->m_end != 0xFFFFFFFFu && r.start() == n->m_end + 1) {
                    n->m_end = r.end();
                } else if (r.type() == n->type() && n->m_start != 0 && r.end() == n->m_start - 1) {
                    n->m_start = r.start();
                } else {
                    ++i;
                    continue;
                }
                m_ranges.erase(m_ranges.begin() + long(i));
                absorbed = true;
            }
        }
    }
    insertSorted(std::move(n));
}

int AddressRanges::remove(int position)
{
    // The position must exist. Later ranges move down by one, so a loop that removes must not
    // advance as well.
    m_ranges.erase(m_ranges.begin() + position);
    return position;
}

const AddressRange *AddressRanges::find(uint32_t address) const
{
    for (const auto &r : m_ranges)
        if (r->contains(address))
            return r.get();
    return nullptr;
}

const AddressRange *AddressRanges::find(uint32_t start, uint32_t end) const
{
    // One range must hold both ends: 0-9 and 10-19 stored apart do not match 5-15.
    for (const auto &r : m_ranges)
        if (r->contains(start, end))
            return r.get();
    return nullptr;
}

bool AddressRanges::isSubsetOf(const AddressRanges &other) const
{
    // An empty set is a subset of any other, and types are not compared.
    return std::all_of(m_ranges.begin(), m_ranges.end(), [&](const auto &r) {
        return other.find(r->start(), r->end()) != nullptr;
    });
}

bool AddressRanges::isOccludedBy(uint32_t start, uint32_t end) const
{
    const AddressRange probe(start, end);
    return std::any_of(m_ranges.begin(), m_ranges.end(),
                       [&](const auto &r) { return r->occludedBy(probe); });
}

bool AddressRanges::isOccludedBy(const AddressRanges &other) const
{
    return std::any_of(m_ranges.begin(), m_ranges.end(), [&](const auto &r) {
        return other.isOccludedBy(r->start(), r->end());
    });
}

uint32_t AddressRanges::length(bool span) const
{
    if (m_ranges.empty())
        return 0;
    // For 0-9 and 20-29 the span is 30 and the sum below is 20.
    if (span)
        return m_ranges.back()->end() - m_ranges.front()->start() + 1;
    uint32_t sum = 0;
    for (const auto &r : m_ranges)
        sum += r->length();
    return sum;
}

void AddressRanges::dump() const
{
    for (const auto &r : m_ranges)
        r->dump();
}
