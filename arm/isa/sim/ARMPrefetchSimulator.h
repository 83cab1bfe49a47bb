// The three-entry instruction prefetch buffer that the core simulators mix in. In sequential
// execution the unit at X is read while the instruction before X is fetched, so a store that
// overwrites the very next instruction is not seen by it; any jump refills the buffer.
#pragma once

#include "arm/isa/sim/ARMSimulatorRAM.h"
#include "arm/isa/sim/InstructionSetSimulatorInterfaces.h"

#include <cstddef>
#include <cstdint>

class ARMPrefetchSimulator
{
public:
    ARMPrefetchSimulator() { clear(); }

    // The two reads the owner supplies; true when the read succeeded.
    virtual bool executeFetchWord(unsigned address, std::uint32_t &word) = 0;
    virtual bool executeFetchShort(unsigned address, std::uint16_t &halfword) = 0;

    // Hands out the unit at address (a word or a zero-extended halfword); returns whether its
    // read succeeded.
    bool fetch(bool word, unsigned address, std::uint32_t &unit)
    {
        if (m_directFetch && (address != m_nextAddress || m_fetchOk[m_index])) [[likely]] {
            unit = fetchDirect(word, address);
            return true;
        }
        if (inPlainRegion(word, address)) [[likely]]
            return fetchPlain(word, address, unit);
        return fetchThroughReads(word, address, unit);
    }
    // The same, throwing MemoryError when the read failed.
    [[gnu::always_inline]] std::uint32_t fetchShort(unsigned address)
    {
        return fetchOrThrow(false, address);
    }
    [[gnu::always_inline]] std::uint32_t fetchWord(unsigned address)
    {
        return fetchOrThrow(true, address);
    }
    // Invalidates the buffer.
    void clear() { m_nextAddress = 0xFFFFFFFFu; }

    // For an owner whose two reads are, for now, plain reads of this RAM model that never fail:
    // the buffer then reads it inline instead of through executeFetchWord/executeFetchShort
    // (which would read the same). Null goes back to the two reads. The buffer's contents carry
    // over either way.
    void enableDirectFetch(const ARMSimulatorRAM *ram)
    {
        m_directFetch = ram;
        m_watchedFetch = nullptr;
    }
    // The same over a RAM model that the owner lets the core watch (ARMSimulatorRAM::watch):
    // a core may then run instructions from its decode cache while the bytes they came from
    // are unchanged, giving what the buffer would give.
    void enableDirectFetch(ARMSimulatorRAM *ram)
    {
        m_directFetch = ram;
        m_watchedFetch = ram;
    }
    void enableDirectFetch(std::nullptr_t)
    {
        enableDirectFetch(static_cast<ARMSimulatorRAM *>(nullptr));
    }
    // For an owner whose fetches still go through its reads (or the plain region) but whose
    // code memory is also a watched view (ARMSimulatorRAM::mapExternalPage): a core may run
    // confirmed decode-cache entries where the view holds them. Null ends it.
    void enableWatchedFetch(ARMSimulatorRAM *view)
    {
        m_directFetch = nullptr;
        m_watchedFetch = view;
    }

    // For an owner whose memory holds [start, start + size) as plain bytes that change only
    // through the owner's own writes: reads of units wholly inside are taken from bytes (in the
    // given byte order) instead of through executeFetchWord/executeFetchShort, which would read
    // the same, at the same moments. Units elsewhere still go through the two reads. A null
    // pointer (or size 0) ends it. The bytes must stay valid until then.
    void enablePlainFetch(const std::uint8_t *bytes, std::uint32_t start, std::uint32_t size,
                          bool bigEndian)
    {
        m_plainBytes = size ? bytes : nullptr;
        m_plainStart = start;
        m_plainSize = bytes ? size : 0;
        m_plainBig = bigEndian;
    }
    bool plainFetchCovers(unsigned address) const
    {
        return m_plainBytes && address - m_plainStart < m_plainSize;
    }

    std::uint32_t m_fetched[3] = {};
    bool m_fetchOk[3] = {};
    std::uint32_t m_index = 0;
    std::uint32_t m_nextAddress;

protected:
    ~ARMPrefetchSimulator() = default;

    // fetch over the direct RAM. Only the entry that the next hand-out uses matters to what
    // the buffer gives, so a refill reads the unit handed out now and the one after it, and
    // that entry stays where it is.
    [[gnu::always_inline]] std::uint32_t fetchDirect(bool word, unsigned address)
    {
        const unsigned size = word ? 4 : 2;
        std::uint32_t unit;
        if (address == m_nextAddress) [[likely]] {
            if (!m_fetchOk[m_index]) [[unlikely]]
                return failedDirectFetch(word, address);
            unit = m_fetched[m_index];
        } else {
            unit = readDirect(word, address);
        }
        m_nextAddress = address + size;
        m_fetched[m_index] = readDirect(word, m_nextAddress);
        m_fetchOk[m_index] = true;
        return unit;
    }

    // A halfword at an even address (or a word at an aligned one) never crosses a RAM page.
    [[gnu::always_inline]] std::uint32_t readDirect(bool word, unsigned address) const
    {
        if (word)
            return m_directFetch->read(address, 4);
        if (address & 1) [[unlikely]]
            return m_directFetch->read(address, 2);
        return ARMSimulatorRAM::readAlignedHalfword(m_directFetch->pageTable(), address);
    }

    const ARMSimulatorRAM *m_directFetch = nullptr;
    ARMSimulatorRAM *m_watchedFetch = nullptr; // m_directFetch, when it may be watched

    // The unit at address lies wholly in the plain region.
    [[gnu::always_inline]] bool inPlainRegion(bool word, unsigned address) const
    {
        const unsigned size = word ? 4 : 2;
        return m_plainBytes && address - m_plainStart <= m_plainSize - size
               && m_plainSize >= size;
    }
    [[gnu::always_inline]] std::uint32_t readPlain(bool word, unsigned address) const
    {
        const std::uint8_t *p = m_plainBytes + (address - m_plainStart);
        if (word)
            return m_plainBig ? std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16
                                    | std::uint32_t(p[2]) << 8 | p[3]
                              : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16
                                    | std::uint32_t(p[1]) << 8 | p[0];
        return m_plainBig ? std::uint32_t(p[0]) << 8 | p[1] : std::uint32_t(p[1]) << 8 | p[0];
    }
    // fetchThroughReads where the unit handed out, when it must be read, and the next one lie in
    // the plain region. As in fetchDirect only the entry that the next hand-out uses is kept
    // (the refill's two further reads would be read again before they are handed out).
    [[gnu::always_inline]] bool fetchPlain(bool word, unsigned address, std::uint32_t &unit)
    {
        const unsigned size = word ? 4 : 2;
        const unsigned next = address + size;
        if (!inPlainRegion(word, next)) [[unlikely]]
            return fetchThroughReads(word, address, unit);
        bool ok = true;
        if (address == m_nextAddress) {
            unit = m_fetched[m_index];
            ok = m_fetchOk[m_index];
        } else {
            unit = readPlain(word, address);
        }
        m_nextAddress = next;
        m_fetched[m_index] = readPlain(word, next);
        m_fetchOk[m_index] = true;
        return ok;
    }

    const std::uint8_t *m_plainBytes = nullptr;
    std::uint32_t m_plainStart = 0;
    std::uint32_t m_plainSize = 0;
    bool m_plainBig = false;

private:
    [[gnu::always_inline]] std::uint32_t fetchOrThrow(bool word, unsigned address)
    {
        if (m_directFetch) [[likely]]
            return fetchDirect(word, address);
        std::uint32_t unit = 0;
        if (inPlainRegion(word, address)) [[likely]] {
            if (!fetchPlain(word, address, unit))
                throw MemoryError();
            return unit;
        }
        if (!fetchThroughReads(word, address, unit))
            throw MemoryError();
        return unit;
    }
    bool fetchThroughReads(bool word, unsigned address, std::uint32_t &unit);
    // A unit whose read failed before the reads became direct: handed out as it was.
    std::uint32_t failedDirectFetch(bool word, unsigned address);
    bool read(bool word, unsigned address, std::uint32_t &unit);
};
