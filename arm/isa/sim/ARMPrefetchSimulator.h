// The three-entry instruction prefetch buffer that the core simulators mix in. In sequential
// execution the unit at X is read while the instruction before X is fetched, so a store that
// overwrites the very next instruction is not seen by it; any jump refills the buffer.
#pragma once

#include "arm/isa/sim/ARMSimulatorRAM.h"
#include "arm/isa/sim/InstructionSetSimulatorInterfaces.h"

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
    void enableDirectFetch(const ARMSimulatorRAM *ram) { m_directFetch = ram; }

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

private:
    [[gnu::always_inline]] std::uint32_t fetchOrThrow(bool word, unsigned address)
    {
        if (m_directFetch) [[likely]]
            return fetchDirect(word, address);
        std::uint32_t unit = 0;
        if (!fetchThroughReads(word, address, unit))
            throw MemoryError();
        return unit;
    }
    bool fetchThroughReads(bool word, unsigned address, std::uint32_t &unit);
    // A unit whose read failed before the reads became direct: handed out as it was.
    std::uint32_t failedDirectFetch(bool word, unsigned address);
    bool read(bool word, unsigned address, std::uint32_t &unit);
};
