/*
 * Serves fetches through the owner's two virtual reads when the inline paths in the header do not
 * apply. A failed read is only recorded beside its entry and reported when that unit is handed
 * out, so a failed prefetch matters only if execution gets there.
 */
#include "arm/isa/sim/ARMPrefetchSimulator.h"

#include "arm/isa/sim/InstructionSetSimulatorInterfaces.h"

bool ARMPrefetchSimulator::read(bool word, unsigned address, std::uint32_t &unit)
{
    if (word)
        return executeFetchWord(address, unit);
    std::uint16_t half = 0;
    const bool ok = executeFetchShort(address, half);
    unit = half;
    return ok;
}

bool ARMPrefetchSimulator::fetchThroughReads(bool word, unsigned address, std::uint32_t &unit)
{
    const unsigned size = word ? 4 : 2;
    if (address != m_nextAddress) {
        // After a jump to 0x100 in halfwords the entries hold 0x100, 0x102 and 0x104; entry 0 is
        // handed out and entry 1 is read again at 0x102.
        for (unsigned i = 0; i < 3; ++i)
            m_fetchOk[i] = read(word, address + i * size, m_fetched[i]);
        m_index = 0;
        m_nextAddress = address;
    }
    unit = m_fetched[m_index];
    const bool ok = m_fetchOk[m_index];
    m_index = (m_index + 1) % 3;
    m_nextAddress = address + size;
    // The next unit is read again now, before the instruction just handed out executes.
    m_fetchOk[m_index] = read(word, m_nextAddress, m_fetched[m_index]);
    return ok;
}

std::uint32_t ARMPrefetchSimulator::failedDirectFetch(bool word, unsigned address)
{
    const unsigned size = word ? 4 : 2;
    m_nextAddress = address + size;
    // The buffer moves on before the throw, with m_index unchanged as in fetchDirect, so a later
    // fetch at the following address continues in sequence.
    m_fetched[m_index] = m_directFetch->read(m_nextAddress, size);
    m_fetchOk[m_index] = true;
    throw MemoryError();
}
