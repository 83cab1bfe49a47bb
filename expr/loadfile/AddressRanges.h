// Closed 32-bit address ranges with an access type, and ordered sets of them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// A range of target addresses, both ends included, so a range can reach 0xFFFFFFFF.
class AddressRange
{
public:
    enum Type { readwrite = 0, readonly = 1, writeonly = 2, noaccess = 3 };

    // The ends may be given in either order.
    AddressRange(uint32_t a, uint32_t b, Type type = readwrite);

    uint32_t start() const { return m_start; }
    uint32_t end() const { return m_end; }
    Type type() const { return m_type; }
    // end - start + 1 modulo 2^32: the whole address space gives 0.
    uint32_t length() const { return m_end - m_start + 1; }

    bool contains(uint32_t address) const { return address >= m_start && address <= m_end; }
    bool contains(uint32_t a, uint32_t b) const { return contains(a) && contains(b); }
    // True when the two ranges share at least one address.
    bool occludedBy(const AddressRange &other) const;
    bool occludedBy(uint32_t start, uint32_t end) const;

    // Prints "0x%08X - 0x%08X : <type>" and a line end to standard output.
    void dump() const;

private:
    friend class AddressRanges;
    uint32_t m_start;
    uint32_t m_end;
    Type m_type;
};

// Orders ranges by start address.
struct AddressRangeLess
{
    bool operator()(const AddressRange &a, const AddressRange &b) const { return a.start() < b.start(); }
    bool operator()(const AddressRange &a, uint32_t address) const { return a.start() < address; }
};

// An ordered set of owned ranges, sorted by ascending start; ranges with equal starts are in
// the reverse order of insertion. Ranges may overlap unless they were added with merging.
class AddressRanges
{
public:
    AddressRanges() = default;
    AddressRanges(const AddressRanges &) = delete;
    AddressRanges &operator=(const AddressRanges &) = delete;
    ~AddressRanges() = default;

    // Adds a range (ends in either order). With merge set, overlapping and adjacent ranges of
    // the same type are absorbed into the new one first.
    void add(uint32_t start, uint32_t end, AddressRange::Type type, bool merge);
    void add(uint32_t start, uint32_t end, bool merge) { add(start, end, AddressRange::readwrite, merge); }

    // Deletes the range at the position; returns the position of the range after it.
    int remove(int position);

    // The first range in sorted order that contains the address (or both ends), or null.
    const AddressRange *find(uint32_t address) const;
    const AddressRange *find(uint32_t start, uint32_t end) const;

    // Every range of this set lies inside one single range of other.
    bool isSubsetOf(const AddressRanges &other) const;
    // Some range of the set shares an address with start..end (ends in either order).
    bool isOccludedBy(uint32_t start, uint32_t end) const;
    // Some range of this set shares an address with some range of other; types are ignored.
    bool isOccludedBy(const AddressRanges &other) const;

    int count() const { return int(m_ranges.size()); }
    const AddressRange &at(int i) const { return *m_ranges[size_t(i)]; }

    // 0 when empty; with span the extent from the first start to the last range's end, else
    // the sum of the lengths (overlaps counted twice). Both modulo 2^32.
    uint32_t length(bool span) const;

    void clear() { m_ranges.clear(); }
    void dump() const;

private:
    void insertSorted(std::unique_ptr<AddressRange> range);

    std::vector<std::unique_ptr<AddressRange>> m_ranges;
};
