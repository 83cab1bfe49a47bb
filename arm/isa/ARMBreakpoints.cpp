#include "arm/isa/ARMBreakpoints.h"

#include <cstdio>
#include <vector>

ARMBreakpoint::ARMBreakpoint() : ARMBreakpoint(0, 0) {}

ARMBreakpoint::ARMBreakpoint(int count, unsigned flags)
    : m_count(count), m_countReload(count), m_flags(flags)
{
    visible = true;
}

void ARMBreakpoint::setCount(int count)
{
    m_count = count;
    m_countReload = count;
}

void ARMBreakpoint::setTemporary(bool temporary)
{
    m_flags = temporary ? m_flags | Temporary : m_flags & ~std::uint32_t(Temporary);
}

bool ARMBreakpoint::doCount(bool hit, bool &counted)
{
    if (!hit || m_countReload == 0)
        return hit;
    if (m_count == 0) {
        m_count = m_countReload;
        return true;
    }
    --m_count;
    counted = true;
    return false;
}

ARMRangedBreakpoint::ARMRangedBreakpoint()
    : ARMRangedBreakpoint(0xFFFFFFFFu, 0, 0, 0xFFFFFFFFu, 0, 0)
{
}

ARMRangedBreakpoint::ARMRangedBreakpoint(unsigned address, unsigned size, unsigned dataValue,
                                         unsigned dataMask, int count, unsigned flags)
    : ARMBreakpoint(count, flags),
      m_address(address),
      m_size(size),
      m_dataValue(dataValue),
      m_dataMask(dataMask)
{
}

QString ARMRangedBreakpoint::getDescription()
{
    if (m_size > 1)
        return QString::asprintf("0x%08x-0x%08x", m_address, m_address + m_size - 1);
    return QString::asprintf("0x%08x", m_address);
}

QString ARMRangedBreakpoint::getAddress() { return QString::asprintf("0x%x", m_address); }

bool ARMRangedBreakpoint::isInRange(unsigned address)
{
    // Unsigned: a range ending at 4 GiB is held as address - m_address < m_size.
    return address >= m_address && address - m_address < m_size;
}

bool ARMRangedBreakpoint::hasHit(unsigned address, bool &counted)
{
    bool hit = false;
    if (m_flags & MatchStopAddress)
        hit = isInRange(address) != isInverted();
    return doCount(hit, counted);
}

void ARMRangedBreakpoint::dump()
{
    std::printf("[0x%llx] - %s 0x%x-0x%x\n",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)),
                qPrintable(getDescription()), m_address, m_address + m_size - 1);
}

ARMBreakpoints::~ARMBreakpoints()
{
    m_breakpoints.clear();
    m_matchedBreakpoints.clear();
}

bool ARMBreakpoints::add(ARMBreakpoint *breakpoint)
{
    m_breakpoints.insert(breakpoint);
    return true;
}

bool ARMBreakpoints::remove(ARMBreakpoint *breakpoint)
{
    if (!m_breakpoints.erase(breakpoint))
        return false;
    m_matchedBreakpoints.erase(breakpoint);
    return true;
}

ARMBreakpoint *ARMBreakpoints::isSet(unsigned address, bool includeTemporary)
{
    for (ARMBreakpoint *b : m_breakpoints)
        if ((includeTemporary || !b->isTemporary()) && b->isInRange(address))
            return b;
    return nullptr;
}

ARMBreakpoint *ARMBreakpoints::requireSingleStep(unsigned address)
{
    for (ARMBreakpoint *b : m_breakpoints)
        if (b->requireSingleStep(address))
            return b;
    return nullptr;
}

void ARMBreakpoints::set()
{
    for (ARMBreakpoint *b : m_breakpoints)
        b->set();
}

bool ARMBreakpoints::hasHit(unsigned address, bool &counted)
{
    m_matchedBreakpoints.clear();
    bool result = false;
    for (auto it = m_breakpoints.rbegin(); it != m_breakpoints.rend(); ++it) {
        if ((*it)->hasHit(address, counted)) {
            result = true;
            if (!(*it)->isTemporary())
                m_matchedBreakpoints.insert(*it);
        }
    }
    return result;
}

void ARMBreakpoints::removeBreakpoints(bool temporaryOnly)
{
    std::vector<ARMBreakpoint *> doomed;
    for (ARMBreakpoint *b : m_breakpoints)
        if (!temporaryOnly || (b->isTemporary() && !b->heldUntilHit))
            doomed.push_back(b);
    for (ARMBreakpoint *b : doomed) {
        m_breakpoints.erase(b);
        m_matchedBreakpoints.erase(b);
        delete b;
    }
}

void ARMBreakpoints::clearAndRemoveBreakpoints(bool temporaryOnly)
{
    for (ARMBreakpoint *b : m_breakpoints)
        if (!temporaryOnly || (b->isTemporary() && !b->heldUntilHit))
            b->clear();
    removeBreakpoints(temporaryOnly);
}
