// A 4 GiB little-endian RAM model: memory exists wherever it has been written (in 64 KiB
// pages allocated on first write) and reads as 0 elsewhere. The reference memory of the
// simulator tools, tests and benchmarks; never faults.
//
// A reader that keeps what it decoded from memory (a simulator running from its decode cache)
// watches those bytes: a write to a watched 256-byte chunk advances codeGeneration() and ends
// the chunk's watch, so that everything decoded in an earlier generation is known to be stale.
// Writes to 4 KiB grains without watched chunks cost nothing more, so that data next to code
// (in its page but not its grain) is written as directly as any other.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

static_assert(std::endian::native == std::endian::little, "the RAM model copies host words");

class ARMSimulatorRAM
{
public:
    static constexpr unsigned kPageBits = 16;
    static constexpr unsigned kPageSize = 1u << kPageBits;

    ARMSimulatorRAM();
    ~ARMSimulatorRAM();
    ARMSimulatorRAM(const ARMSimulatorRAM &) = delete;
    ARMSimulatorRAM &operator=(const ARMSimulatorRAM &) = delete;

    std::uint8_t readByte(std::uint32_t address) const
    {
        const std::uint8_t *page = m_pages[address >> kPageBits];
        return page ? page[address & (kPageSize - 1)] : 0;
    }
    void writeByte(std::uint32_t address, std::uint8_t value)
    {
        writablePage(address, 1)[address & (kPageSize - 1)] = value;
    }
    // Unaligned accesses and accesses across a page end are composed from bytes; the address
    // wraps at 4 GiB. size is 1, 2 or 4.
    std::uint32_t read(std::uint32_t address, unsigned size) const
    {
        const unsigned offset = address & (kPageSize - 1);
        if (offset + size > kPageSize)
            return readSplit(address, size);
        const std::uint8_t *page = m_pages[address >> kPageBits];
        if (!page)
            return 0;
        const std::uint8_t *p = page + offset;
        switch (size) {
        case 1: return *p;
        case 2: {
            std::uint16_t v;
            std::memcpy(&v, p, 2); // the host is little-endian
            return v;
        }
        default: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        }
    }
    // The page table, for a reader that keeps it across many reads (its entries change as pages
    // are allocated; the table itself never moves), and a halfword at an even address through
    // it: such a halfword never crosses a page end.
    using PageTable = std::uint8_t *const *;
    PageTable pageTable() const { return m_pages.data(); }
    static std::uint32_t readAlignedHalfword(PageTable pages, std::uint32_t address)
    {
        const std::uint8_t *page = pages[address >> kPageBits];
        if (!page)
            return 0;
        std::uint16_t v;
        std::memcpy(&v, page + (address & (kPageSize - 2)), 2);
        return v;
    }
    // The pages that writes may reach directly, by 4 KiB grain (entry address >> kWriteGrainBits):
    // the grain's page (as pageTable holds it, so that storeTo applies), or null where the page
    // is unallocated or blocked or the grain has watched chunks (those writes must take write()).
    // Like pageTable, its entries change, it never moves.
    static constexpr unsigned kWriteGrainBits = 12;
    static constexpr unsigned kWriteGrainSize = 1u << kWriteGrainBits;
    using WriteTable = std::uint8_t *const *;
    WriteTable writeTable() const { return m_writeGrains.get(); }
    static std::uint8_t *writePageOf(WriteTable table, std::uint32_t address)
    {
        return table[address >> kWriteGrainBits];
    }
    // A page table and a write table without any page (all their entries null, for ever), for
    // a reader that looks up every access without a test whether it has tables at all.
    static PageTable noPages();
    static WriteTable noWriteGrains();
    // A load or store of Size bytes at a Size-aligned address within the page.
    template <unsigned Size>
    static std::uint32_t loadFrom(const std::uint8_t *page, std::uint32_t address)
    {
        const std::uint8_t *p = page + (address & (kPageSize - Size));
        if constexpr (Size == 1) {
            return *p;
        } else if constexpr (Size == 2) {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        } else {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
    template <unsigned Size>
    static void storeTo(std::uint8_t *page, std::uint32_t address, std::uint32_t value)
    {
        std::uint8_t *p = page + (address & (kPageSize - Size));
        if constexpr (Size == 1) {
            *p = std::uint8_t(value);
        } else if constexpr (Size == 2) {
            const std::uint16_t v = std::uint16_t(value);
            std::memcpy(p, &v, 2);
        } else {
            std::memcpy(p, &value, 4);
        }
    }
    void write(std::uint32_t address, std::uint32_t value, unsigned size)
    {
        const unsigned offset = address & (kPageSize - 1);
        if (offset + size > kPageSize) {
            writeSplit(address, value, size);
            return;
        }
        std::uint8_t *p = writablePage(address, size) + offset;
        switch (size) {
        case 1: *p = std::uint8_t(value); return;
        case 2: {
            const std::uint16_t v = std::uint16_t(value);
            std::memcpy(p, &v, 2);
            return;
        }
        default: std::memcpy(p, &value, 4); return;
        }
    }

    void load(std::uint32_t address, const void *data, std::size_t size);
    // Every page dropped: all memory reads 0 again (and every watch ends).
    void clear();

    // Watches the chunks of [address, address + size) (size below a page) until the next
    // write to each.
    static constexpr unsigned kWatchChunkBits = 8;
    void watch(std::uint32_t address, unsigned size);
    // Advanced by every write to a watched chunk and by clear; starts at 1.
    std::uint64_t codeGeneration() const { return m_codeGeneration; }
    const std::uint64_t *codeGenerationPointer() const { return &m_codeGeneration; }

    // A view of memory that another object holds (a memory plug-in's plain regions): the page
    // reads (and, unless blocked, is written directly) at bytes, which stay valid and owned by
    // the caller until clear. Pages never mapped read as 0 through read() but are null in
    // pageTable(), which a reader of the view takes as "not here". Only the owner writes such
    // memory, past this object: it reports each write through noteWritten (or, when it cannot
    // tell where, forgetWatches), which advances the generation where a watched chunk changed.
    void mapExternalPage(unsigned index, std::uint8_t *bytes);
    void noteWritten(std::uint32_t address, std::uint32_t length)
    {
        if (length == 0)
            return;
        if (length <= kPageSize && !m_watches[address >> kPageBits]
            && !m_watches[(address + length - 1) >> kPageBits]) [[likely]]
            return;
        noteWrittenSlow(address, length);
    }
    void forgetWatches();
    // Keeps a page out of writeTable whatever its watches (writes the owner must see).
    void blockDirectWrites(unsigned index, bool blocked);
    // For a writer that reaches the page table's pages itself (an external page's owner lets
    // it): the aligned write of size bytes (1, 2 or 4) at address made in place and noted (its
    // watched chunks end, the generation advances where one did), as for a direct write whose
    // grain holds watched chunks; false, and nothing written, where the page is not mapped or
    // its direct writes are blocked.
    bool writeNextToWatches(std::uint32_t address, std::uint32_t value, unsigned size)
    {
        const unsigned index = address >> kPageBits;
        std::uint8_t *const page = m_pages[index];
        if (!page || m_writeBlocked[index])
            return false;
        switch (size) {
        case 1: storeTo<1>(page, address, value); break;
        case 2: storeTo<2>(page, address, value); break;
        default: storeTo<4>(page, address, value); break;
        }
        noteWritten(address, size);
        return true;
    }

    // The aligned store of Size bytes at address made in place where its page is mapped and
    // not blocked and its chunk is not watched, so that the watches have nothing to note (true);
    // else false and nothing written. For a writer whose write table leaves out the grain
    // because of watched chunks elsewhere in it: the store is then what writeNextToWatches
    // would make, without its look at the watches of the whole range.
    template <unsigned Size> bool storeOutsideWatches(std::uint32_t address, std::uint32_t value)
    {
        static_assert(Size == 1 || Size == 2 || Size == 4);
        const unsigned index = address >> kPageBits;
        std::uint8_t *const page = m_pages[index];
        if (!page || m_writeBlocked[index] || (address & (Size - 1))) [[unlikely]]
            return false;
        // An aligned store lies within one chunk.
        if (const WatchBits *bits = m_watches[index].get()) {
            const unsigned c = (address & (kPageSize - 1)) >> kWatchChunkBits;
            if ((bits->words[c / 64] >> (c % 64)) & 1) [[unlikely]]
                return false;
        }
        storeTo<Size>(page, address, value);
        return true;
    }

private:
    [[gnu::cold]] std::uint32_t readSplit(std::uint32_t address, unsigned size) const;
    [[gnu::cold]] void writeSplit(std::uint32_t address, std::uint32_t value, unsigned size);
    // The page of a write of size bytes (not across the page end) at address.
    std::uint8_t *writablePage(std::uint32_t address, unsigned size)
    {
        std::uint8_t *page = m_writeGrains[address >> kWriteGrainBits];
        return page ? page : writablePageSlow(address, size);
    }
    [[gnu::cold]] std::uint8_t *writablePageSlow(std::uint32_t address, unsigned size);
    std::uint8_t *allocatePage(unsigned index);
    // Ends the watches of the chunks of [address, address + size) within one page; true when
    // one was watched.
    bool unwatch(unsigned index, unsigned offset, unsigned size);
    [[gnu::cold]] void noteWrittenSlow(std::uint32_t address, std::uint32_t length);
    // The write table's entries of page index, from its page, block and watches.
    void refreshWritePage(unsigned index);

    static constexpr unsigned kChunksPerPage = kPageSize >> kWatchChunkBits;
    static constexpr unsigned kGrainsPerPage = kPageSize >> kWriteGrainBits;
    static constexpr unsigned kChunksPerGrain = kWriteGrainSize >> kWatchChunkBits;
    struct WatchBits {
        std::uint64_t words[kChunksPerPage / 64] = {};
        // Whether grain g (0..kGrainsPerPage - 1) has watched chunks.
        bool grainWatched(unsigned g) const
        {
            static_assert(kChunksPerGrain == 16 && 64 % kChunksPerGrain == 0);
            return (words[g / 4] >> (g % 4 * kChunksPerGrain)) & 0xFFFFu;
        }
    };
    struct FreeGrains {
        void operator()(std::uint8_t **table) const;
    };

    std::vector<std::uint8_t *> m_pages; // 65536 entries
    // By 4 KiB grain (1 << 20 entries): the page of m_pages, null where the grain has watched
    // chunks or its page is blocked; its writes take the slow path. Zeroed memory of the host,
    // touched only where pages exist.
    std::unique_ptr<std::uint8_t *[], FreeGrains> m_writeGrains;
    std::vector<std::unique_ptr<std::uint8_t[]>> m_storage;
    // The watched chunks of a page, null where it has none (allocated on first watch).
    std::vector<std::unique_ptr<WatchBits>> m_watches;
    std::vector<bool> m_writeBlocked; // blockDirectWrites
    std::uint64_t m_codeGeneration = 1;
};
