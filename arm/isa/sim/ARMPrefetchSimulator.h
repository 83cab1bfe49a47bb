// The three-entry instruction prefetch buffer that the core simulators mix in. In sequential
// execution the unit at X is read while the instruction before X is fetched, so a store that
// overwrites the very next instruction is not seen by it; any jump refills the buffer.
#pragma once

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
    bool fetch(bool word, unsigned address, std::uint32_t &unit);
    // The same, throwing MemoryError when the read failed.
    std::uint32_t fetchShort(unsigned address);
    std::uint32_t fetchWord(unsigned address);
    // Invalidates the buffer.
    void clear() { m_nextAddress = 0xFFFFFFFFu; }

    std::uint32_t m_fetched[3] = {};
    bool m_fetchOk[3] = {};
    std::uint32_t m_index = 0;
    std::uint32_t m_nextAddress;

protected:
    ~ARMPrefetchSimulator() = default;

private:
    bool read(bool word, unsigned address, std::uint32_t &unit);
};
