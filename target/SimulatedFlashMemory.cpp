#include "target/SimulatedFlashMemory.h"

#include "foundation/HException.h"

#include <algorithm>
#include <cstring>

SimulatedFlashMemory::SimulatedFlashMemory(unsigned base, unsigned size, unsigned sector, Endian::EndianType order)
    : TargetMemoryInterface(order, 4, true)
    , sectorSize(std::max(sector, 1u))
    , m_base(base)
    , m_bytes(size, erasedValue)
    , m_locked((size + sectorSize - 1) / sectorSize, false)
{
    if (size > 0)
        m_addressRanges.add(base, base + (size - 1), false);
}

void SimulatedFlashMemory::check(unsigned address, unsigned length) const
{
    if (address < m_base || std::uint64_t(address) - m_base + length > m_bytes.size())
        throw HException(QString::asprintf("address 0x%08x is outside the flash",
                                           address < m_base ? address : std::max(address, unsigned(m_base + m_bytes.size()))));
}

std::pair<unsigned, unsigned> SimulatedFlashMemory::sectors(unsigned address, unsigned length) const
{
    return {sectorOf(address), sectorOf(address + (length - 1))};
}

void SimulatedFlashMemory::checkUnlocked(unsigned first, unsigned last) const
{
    for (unsigned s = first; s <= last; ++s)
        if (m_locked[s])
            throw HException(QString::asprintf("flash sector at 0x%08x is locked", m_base + s * sectorSize));
}

namespace {

// Whether n bytes are all erased, compared a block at a time.
bool allErased(const unsigned char *p, unsigned n)
{
    static const std::vector<unsigned char> erased(4096, SimulatedFlashMemory::erasedValue);
    while (n > 0) {
        const unsigned piece = std::min(n, unsigned(erased.size()));
        if (std::memcmp(p, erased.data(), piece) != 0)
            return false;
        p += piece;
        n -= piece;
    }
    return true;
}

} // namespace

void SimulatedFlashMemory::pokeBytes(unsigned address, unsigned length, const unsigned char *data)
{
    if (length == 0)
        return;
    check(address, length);
    const auto [first, last] = sectors(address, length);
    checkUnlocked(first, last);
    unsigned char *flash = m_bytes.data() + (address - m_base);
    if (!allErased(flash, length)) {
        for (unsigned i = 0; i < length; ++i)
            if (data[i] != erasedValue && flash[i] != erasedValue)
                throw HException(QString::asprintf("flash at 0x%08x is not erased", address + i));
    }
    // Sector by sector: programming an erased byte with 0xFF leaves it as it is, so a piece is
    // copied whole, and the counter costs one set insertion per sector touched.
    for (unsigned done = 0; done < length;) {
        const unsigned sector = sectorOf(address + done);
        const unsigned sectorEnd = (sector + 1) * sectorSize - (address - m_base);
        const unsigned piece = std::min(length, sectorEnd) - done;
        if (!allErased(data + done, piece)) {
            for (unsigned i = done; i < done + piece; ++i)
                flash[i] &= data[i];
            programmedSectors.insert(sector);
        }
        done += piece;
    }
}

void SimulatedFlashMemory::peekBytes(unsigned address, unsigned length, unsigned char *data)
{
    if (length == 0)
        return;
    check(address, length);
    std::memcpy(data, m_bytes.data() + (address - m_base), length);
}

bool SimulatedFlashMemory::verifyBytes(unsigned address, unsigned length, const unsigned char *data)
{
    if (length == 0)
        return true;
    check(address, length);
    return std::memcmp(m_bytes.data() + (address - m_base), data, length) == 0;
}

void SimulatedFlashMemory::eraseBytes(unsigned address, unsigned length, unsigned *erasedStart,
                                      unsigned *erasedLength)
{
    ++eraseRequests;
    unsigned start = address, count = 0;
    if (length > 0) {
        check(address, length);
        const auto [first, last] = sectors(address, length);
        checkUnlocked(first, last);
        start = m_base + first * sectorSize;
        count = (last - first + 1) * sectorSize;
        std::fill_n(m_bytes.begin() + (start - m_base), count, erasedValue);
        sectorsErased += last - first + 1;
    }
    if (erasedStart)
        *erasedStart = start;
    if (erasedLength)
        *erasedLength = count;
}

void SimulatedFlashMemory::eraseAll()
{
    ++eraseRequests;
    if (m_bytes.empty())
        return;
    checkUnlocked(0, sectorCount() - 1);
    std::fill(m_bytes.begin(), m_bytes.end(), erasedValue);
    sectorsErased += sectorCount();
}

bool SimulatedFlashMemory::blankCheckAll()
{
    return std::all_of(m_bytes.begin(), m_bytes.end(), [](unsigned char b) { return b == erasedValue; });
}

void SimulatedFlashMemory::lockBytes(unsigned address, unsigned length)
{
    if (length == 0)
        return;
    check(address, length);
    const auto [first, last] = sectors(address, length);
    for (unsigned s = first; s <= last; ++s)
        m_locked[s] = true;
}

void SimulatedFlashMemory::lockAll()
{
    std::fill(m_locked.begin(), m_locked.end(), true);
}

void SimulatedFlashMemory::unlockBytes(unsigned address, unsigned length)
{
    if (length == 0)
        return;
    check(address, length);
    const auto [first, last] = sectors(address, length);
    for (unsigned s = first; s <= last; ++s)
        m_locked[s] = false;
}

void SimulatedFlashMemory::unlockAll()
{
    std::fill(m_locked.begin(), m_locked.end(), false);
}

QByteArray SimulatedFlashMemory::contents(unsigned address, unsigned length) const
{
    if (length == 0)
        return QByteArray();
    check(address, length);
    return QByteArray(reinterpret_cast<const char *>(m_bytes.data() + (address - m_base)), int(length));
}

void SimulatedFlashMemory::resetCounters()
{
    eraseRequests = 0;
    sectorsErased = 0;
    programmedSectors.clear();
}
