#include "expr/FileMappings.h"

#include <algorithm>

void FileMappings::add(int lineNumber, unsigned address, unsigned length)
{
    // Listings add thousands of lines: grow in large steps.
    m_byAddress.append({address, length, unsigned(lineNumber)});
    if (m_byAddress.size() == m_byAddress.capacity())
        m_byAddress.reserve(m_byAddress.size() + 1024);
    m_byLine.append({unsigned(lineNumber), address, length});
    if (m_byLine.size() == m_byLine.capacity())
        m_byLine.reserve(m_byLine.size() + 100);
}

void FileMappings::create()
{
    std::sort(m_byAddress.begin(), m_byAddress.end(), AddressLineNumberLT);
    std::sort(m_byLine.begin(), m_byLine.end(), LineNumberAddressLengthLT);
}

bool FileMappings::PCToLineNumber(unsigned pc, unsigned &lineNumber) const
{
    const auto it = std::lower_bound(m_byAddress.cbegin(), m_byAddress.cend(), pc,
                                     AddressLineNumberLTAddress);
    // The first entry at or above pc covers pc only when it starts there (and has bytes).
    if (it == m_byAddress.cend() || pc - it->address >= it->length)
        return false;
    lineNumber = it->lineNumber;
    return true;
}

bool FileMappings::lineNumberToPC(unsigned lineNumber, unsigned &address, unsigned &length) const
{
    const auto it = std::lower_bound(m_byLine.cbegin(), m_byLine.cend(), lineNumber,
                                     LineNumberAddressLengthLTLineNumber);
    if (it == m_byLine.cend() || it->lineNumber != lineNumber)
        return false;
    address = it->address;
    length = it->length;
    return true;
}
