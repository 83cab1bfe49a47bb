// A hash index into an array its owner keeps: the string pool's texts, a property table's names.
#pragma once

#include "script/ESMemory.h"

#include <cstdint>
#include <memory>

// Open addressing with linear probing. A slot holds only a key's 32-bit hash and the key's
// position in the owner's array (8 bytes, at most three quarters of the slots in use); the
// owner tells whether the key at a position is the one sought, and is asked only when the hashes
// agree. Removing an entry shifts the rest of its probe run back, so no tombstones pile up.
class ESPositionIndex
{
public:
    static constexpr std::int32_t None = -1;

    ESPositionIndex() = default;
    ESPositionIndex(const ESPositionIndex &) = delete;
    ESPositionIndex &operator=(const ESPositionIndex &) = delete;

    std::size_t size() const { return m_count; }
    std::size_t bytes() const { return m_slots ? (m_mask + 1) * sizeof(Slot) : 0; }

    // The position whose key has this hash and satisfies matches(position), or None.
    template<typename Matches>
    std::int32_t find(std::uint32_t hash, Matches &&matches) const
    {
        if (!m_count)
            return None;
        for (std::size_t at = home(hash);; at = (at + 1) & m_mask) {
            const Slot &s = m_slots[at];
            if (s.position == None)
                return None;
            if (s.hash == hash && matches(s.position))
                return s.position;
        }
    }
    // Makes room for n more entries, so that inserting them allocates nothing. Throws
    // std::bad_alloc while memory is short, leaving the index as it was.
    void reserve(std::size_t n)
    {
        const std::size_t wanted = m_count + n;
        std::size_t capacity = m_slots ? m_mask + 1 : 0;
        if (wanted * 4 <= capacity * 3)
            return;
        ESMemory::checkBeforeGrowth();
        if (!capacity)
            capacity = 16;
        while (wanted * 4 > capacity * 3)
            capacity *= 2;
        rehash(capacity);
    }
    // Adds an entry whose key is not in the index yet (after reserve).
    void insert(std::uint32_t hash, std::int32_t position)
    {
        std::size_t at = home(hash);
        while (m_slots[at].position != None)
            at = (at + 1) & m_mask;
        m_slots[at] = Slot{hash, position};
        ++m_count;
    }
    // Removes the entry for this position, if there.
    void remove(std::uint32_t hash, std::int32_t position)
    {
        if (!m_count)
            return;
        std::size_t freed = home(hash);
        for (;; freed = (freed + 1) & m_mask) {
            if (m_slots[freed].position == None)
                return;
            if (m_slots[freed].position == position)
                break;
        }
        // Every later entry of the run whose home is not between the freed slot and its own
        // place moves into the freed slot.
        for (std::size_t at = (freed + 1) & m_mask; m_slots[at].position != None; at = (at + 1) & m_mask) {
            if (((at - home(m_slots[at].hash)) & m_mask) >= ((at - freed) & m_mask)) {
                m_slots[freed] = m_slots[at];
                freed = at;
            }
        }
        m_slots[freed].position = None;
        --m_count;
    }
    // The entry for position from now stands for position to.
    void renumber(std::uint32_t hash, std::int32_t from, std::int32_t to)
    {
        for (std::size_t at = home(hash); m_count && m_slots[at].position != None; at = (at + 1) & m_mask) {
            if (m_slots[at].position == from) {
                m_slots[at].position = to;
                return;
            }
        }
    }
    // Forgets every entry but keeps the slots: filling it again up to the old size allocates
    // nothing.
    void clear()
    {
        for (std::size_t at = 0; m_slots && at <= m_mask; ++at)
            m_slots[at].position = None;
        m_count = 0;
    }

private:
    struct Slot
    {
        std::uint32_t hash;
        std::int32_t position;
    };
    std::size_t home(std::uint32_t hash) const
    {
        // Fibonacci hashing spreads hashes that differ only in their high or low bits.
        return std::size_t((std::uint64_t(hash) * 0x9E3779B97F4A7C15ull) >> m_shift);
    }
    void rehash(std::size_t capacity)
    {
        std::unique_ptr<Slot[]> bigger(new Slot[capacity]);
        for (std::size_t at = 0; at < capacity; ++at)
            bigger[at].position = None;
        std::unique_ptr<Slot[]> old = std::move(m_slots);
        const std::size_t oldCount = old ? m_mask + 1 : 0;
        m_slots = std::move(bigger);
        m_mask = capacity - 1;
        m_shift = 64;
        for (std::size_t s = capacity; s > 1; s >>= 1)
            --m_shift;
        m_count = 0;
        for (std::size_t i = 0; i < oldCount; ++i) {
            if (old[i].position != None)
                insert(old[i].hash, old[i].position);
        }
    }
    std::unique_ptr<Slot[]> m_slots;
    std::size_t m_mask = 0;
    std::uint32_t m_count = 0;
    std::uint32_t m_shift = 64;
};
