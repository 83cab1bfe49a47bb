/*
 * Backs a sparse 4 GiB memory with a page table, a finer table of directly writable grains and one
 * watch bitmap per page. A write whose grain entry is null falls to the slow path, which allocates
 * the page, ends the watches it hits and advances the generation. The grain table is derived from
 * pages, blocks and watches, so a change to one of those must be followed by an update of the
 * grain entries.
 */
#include "arm/isa/sim/ARMSimulatorRAM.h"

#include <algorithm>
#include <cstdlib>
#include <new>

// The table comes from calloc, so it has to go back through free; delete[] on it would be
// undefined.
void ARMSimulatorRAM::FreeGrains::operator()(std::uint8_t **table) const
{
    std::free(table);
}

namespace {
// Zero-initialised and never written: they stay in untouched memory of the host, and a lookup
// maps no more than the zero page under the entry it reads.
std::uint8_t *gNoPages[std::size_t(1) << (32 - ARMSimulatorRAM::kPageBits)];
std::uint8_t *gNoWriteGrains[std::size_t(1) << (32 - ARMSimulatorRAM::kWriteGrainBits)];
} // namespace

ARMSimulatorRAM::PageTable ARMSimulatorRAM::noPages() { return gNoPages; }

ARMSimulatorRAM::WriteTable ARMSimulatorRAM::noWriteGrains() { return gNoWriteGrains; }

ARMSimulatorRAM::ARMSimulatorRAM()
    : m_pages(std::size_t(1) << (32 - kPageBits), nullptr),
      // calloc: the host hands out large zeroed blocks untouched, so that the 8 MiB table
      // costs only the grains of pages that exist.
      m_writeGrains(static_cast<std::uint8_t **>(
          std::calloc(std::size_t(1) << (32 - kWriteGrainBits), sizeof(std::uint8_t *)))),
      m_watches(m_pages.size()),
      m_writeBlocked(m_pages.size(), false)
{
    if (!m_writeGrains)
        throw std::bad_alloc();
}

// Entries hold the start of the page, not of the grain, because storeTo adds the full 16-bit page
// offset. Page 3 owns entries 48 to 63.
void ARMSimulatorRAM::refreshWritePage(unsigned index)
{
    std::uint8_t **grains = m_writeGrains.get() + std::size_t(index) * kGrainsPerPage;
    std::uint8_t *const page = m_writeBlocked[index] ? nullptr : m_pages[index];
    const WatchBits *bits = m_watches[index].get();
    for (unsigned g = 0; g < kGrainsPerPage; ++g)
        grains[g] = bits && bits->grainWatched(g) ? nullptr : page;
}

ARMSimulatorRAM::~ARMSimulatorRAM() = default;

std::uint8_t *ARMSimulatorRAM::allocatePage(unsigned index)
{
    // The trailing () zeroes the page, so bytes beside the first write still read as 0. Growth of
    // m_storage moves only the owning pointers, so the raw pointers in both tables stay valid.
    m_storage.emplace_back(new std::uint8_t[kPageSize]());
    m_pages[index] = m_storage.back().get();
    refreshWritePage(index);
    return m_pages[index];
}

// Reached when the grain entry is null: page not allocated, blocked, or grain watched. A block
// does not stop the write here; the page is returned all the same. The watches end before the
// caller stores its bytes.
std::uint8_t *ARMSimulatorRAM::writablePageSlow(std::uint32_t address, unsigned size)
{
    const unsigned index = address >> kPageBits;
    std::uint8_t *page = m_pages[index] ? m_pages[index] : allocatePage(index);
    if (unwatch(index, address & (kPageSize - 1), size))
        ++m_codeGeneration;
    return page;
}

bool ARMSimulatorRAM::unwatch(unsigned index, unsigned offset, unsigned size)
{
    std::unique_ptr<WatchBits> &bits = m_watches[index];
    if (!bits)
        return false;
    bool hit = false;
    // The range is inclusive, so size must be at least 1. Offset 0x1FE with size 4 covers chunks 1
    // and 2.
    for (unsigned c = offset >> kWatchChunkBits; c <= (offset + size - 1) >> kWatchChunkBits; ++c) {
        std::uint64_t &word = bits->words[c / 64];
        const std::uint64_t bit = std::uint64_t(1) << (c % 64);
        hit |= (word & bit) != 0;
        word &= ~bit;
    }
    // An empty bitmap is dropped so that the null test in noteWritten lets later writes to this
    // page pass quickly.
    if (std::all_of(std::begin(bits->words), std::end(bits->words), [](std::uint64_t w) { return !w; }))
        bits.reset();
    if (hit)
        refreshWritePage(index); // grains whose last watch ended take direct writes again
    return hit;
}

void ARMSimulatorRAM::noteWrittenSlow(std::uint32_t address, std::uint32_t length)
{
    bool hit = false;
    std::uint64_t at = address;
    const std::uint64_t end = std::uint64_t(address) + length;
    // The 64-bit cursor lets a range run past 4 GiB and still end. Address 0x1FFF0 with length
    // 0x20 is split into 16 bytes in page 1 and 16 in page 2.
    while (at < end) {
        const std::uint32_t a = std::uint32_t(at); // wraps at 4 GiB
        const unsigned offset = a & (kPageSize - 1);
        const unsigned size = unsigned(std::min<std::uint64_t>(end - at, kPageSize - offset));
        hit |= unwatch(a >> kPageBits, offset, size);
        at += size;
    }
    if (hit)
        ++m_codeGeneration;
}

void ARMSimulatorRAM::forgetWatches()
{
    for (unsigned index = 0; index < m_watches.size(); ++index)
        if (m_watches[index]) {
            m_watches[index].reset();
            refreshWritePage(index);
        }
    // Advances even if nothing was watched.
    ++m_codeGeneration;
}

// The bytes are not added to m_storage, so this object does not free them. Existing watches of the
// page stay in force.
void ARMSimulatorRAM::mapExternalPage(unsigned index, std::uint8_t *bytes)
{
    m_pages[index] = bytes;
    refreshWritePage(index);
}

// The flag may be set before the page is mapped, and clear() leaves it in place.
void ARMSimulatorRAM::blockDirectWrites(unsigned index, bool blocked)
{
    m_writeBlocked[index] = blocked;
    refreshWritePage(index);
}

void ARMSimulatorRAM::watch(std::uint32_t address, unsigned size)
{
    // Comparing the distance instead of an end address keeps the loop right across the 4 GiB wrap:
    // from 0xFFFFFFF0 with size 0x20 it visits the last chunk, then chunk 0.
    for (std::uint32_t at = address; at - address < size;) {
        const unsigned index = at >> kPageBits;
        std::unique_ptr<WatchBits> &bits = m_watches[index];
        if (!bits)
            bits = std::make_unique<WatchBits>();
        const unsigned c = (at & (kPageSize - 1)) >> kWatchChunkBits;
        bits->words[c / 64] |= std::uint64_t(1) << (c % 64);
        m_writeGrains[at >> kWriteGrainBits] = nullptr;
        at = (at | ((1u << kWatchChunkBits) - 1)) + 1; // the next chunk
    }
}

std::uint32_t ARMSimulatorRAM::readSplit(std::uint32_t address, unsigned size) const
{
    std::uint32_t value = 0;
    // Byte i lands in bits 8*i and up: 0x34 at 0xFFFF and 0x12 at 0x10000 give 0x1234.
    for (unsigned i = 0; i < size; ++i)
        value |= std::uint32_t(readByte(address + i)) << (8 * i);
    return value;
}

void ARMSimulatorRAM::writeSplit(std::uint32_t address, std::uint32_t value, unsigned size)
{
    for (unsigned i = 0; i < size; ++i)
        writeByte(address + i, std::uint8_t(value >> (8 * i)));
}

void ARMSimulatorRAM::load(std::uint32_t address, const void *data, std::size_t size)
{
    const auto *bytes = static_cast<const std::uint8_t *>(data);
    // Going through writeByte gives loaded code the same allocation, wrap and watch handling as a
    // store.
    for (std::size_t i = 0; i < size; ++i)
        writeByte(std::uint32_t(address + i), bytes[i]);
}

void ARMSimulatorRAM::clear()
{
    // Only the grains of pages that exist can be non-null.
    for (std::size_t index = 0; index < m_pages.size(); ++index)
        if (m_pages[index])
            std::fill_n(m_writeGrains.get() + index * kGrainsPerPage, kGrainsPerPage, nullptr);
    // Has to follow the loop above, which uses these pointers to find the grains to reset.
    std::fill(m_pages.begin(), m_pages.end(), nullptr);
    for (auto &bits : m_watches)
        bits.reset();
    m_storage.clear();
    ++m_codeGeneration;
}
