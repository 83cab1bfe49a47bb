// The reference memory simulation of the ARM simulator target: RAM and ROM regions named by the
// parameter items, and an optional periodic interrupt request.
//
// Items (one per ';'-separated part of the project's parameter; names in any case, numbers in
// C notation: 0x hexadecimal, a leading 0 octal, else decimal):
//   RAM <start> <size>         read-write memory, zero at initialisation
//   ROM <start> <size>         memory that is erased to 0xFF (at initialisation, by erase and
//                              eraseAll); written by downloads and by loaders
//   IRQ <period> [<request>]   pollForInterrupt answers request (default 1) once each time the
//                              core's cycle count reaches the next multiple of period
// Regions may not overlap nor pass 0xFFFFFFFF; each is at most 256 MiB, all together 512 MiB,
// and there are at most 32. An access that does not lie wholly inside one region fails.
#include "arm/target/ARMSimulatorMemoryInterface.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kMaxRegionSize = 0x10000000u;
constexpr std::uint64_t kMaxTotalSize = 0x20000000u;
constexpr std::size_t kMaxRegions = 32;

struct Region
{
    std::uint32_t start;
    std::uint32_t size;
    bool rom;
    std::vector<std::uint8_t> bytes;
};

// A whole item word as an unsigned 32-bit number; false for anything else.
bool parseNumber(const std::string &text, std::uint64_t &value)
{
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return false;
    errno = 0;
    char *end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || end == text.c_str() || *end != '\0' || v > 0xFFFFFFFFull)
        return false;
    value = v;
    return true;
}

std::vector<std::string> words(const char *item)
{
    std::vector<std::string> out;
    std::string current;
    for (const char *p = item; *p; ++p) {
        if (std::isspace(static_cast<unsigned char>(*p))) {
            if (!current.empty())
                out.push_back(current);
            current.clear();
        } else {
            current += char(std::toupper(static_cast<unsigned char>(*p)));
        }
    }
    if (!current.empty())
        out.push_back(current);
    return out;
}

class ArmSimMemory final : public ARMSimulatorMemoryInterface
{
public:
    bool initialise(bool littleEndian, int count, const char **items) override
    {
        m_little = littleEndian;
        m_regions.clear();
        m_last = nullptr;
        m_period = 0;
        m_request = 1;
        if (count < 0 || (count > 0 && !items))
            return false;
        std::uint64_t total = 0;
        try {
            for (int i = 0; i < count; ++i) {
                if (!items[i])
                    return false;
                const std::vector<std::string> w = words(items[i]);
                if (w.empty())
                    continue;
                std::uint64_t a = 0, b = 0;
                if (w[0] == "RAM" || w[0] == "ROM") {
                    if (w.size() != 3 || !parseNumber(w[1], a) || !parseNumber(w[2], b) || b == 0
                        || b > kMaxRegionSize || a + b > 0x100000000ull || m_regions.size() >= kMaxRegions)
                        return false;
                    total += b;
                    if (total > kMaxTotalSize)
                        return false;
                    for (const Region &r : m_regions)
                        if (a < std::uint64_t(r.start) + r.size && r.start < a + b)
                            return false;
                    const bool rom = w[0] == "ROM";
                    m_regions.push_back(Region{std::uint32_t(a), std::uint32_t(b), rom,
                                               std::vector<std::uint8_t>(b, rom ? 0xFF : 0x00)});
                } else if (w[0] == "IRQ") {
                    if (w.size() < 2 || w.size() > 3 || !parseNumber(w[1], a) || a == 0)
                        return false;
                    if (w.size() == 3 && (!parseNumber(w[2], b) || b == 0))
                        return false;
                    m_period = std::uint32_t(a);
                    m_request = w.size() == 3 ? std::uint32_t(b) : 1u;
                } else {
                    return false;
                }
            }
        } catch (const std::bad_alloc &) {
            m_regions.clear();
            return false;
        }
        reset();
        return !m_regions.empty();
    }

    void reset() override { m_next = m_period; }

    void erase(std::uint32_t address, std::uint32_t length) override
    {
        const std::uint64_t end = std::uint64_t(address) + length;
        for (Region &r : m_regions) {
            if (!r.rom)
                continue;
            const std::uint64_t from = std::max<std::uint64_t>(address, r.start);
            const std::uint64_t to = std::min<std::uint64_t>(end, std::uint64_t(r.start) + r.size);
            if (from < to)
                std::fill(r.bytes.begin() + std::ptrdiff_t(from - r.start),
                          r.bytes.begin() + std::ptrdiff_t(to - r.start), 0xFF);
        }
    }

    void eraseAll() override
    {
        for (Region &r : m_regions)
            if (r.rom)
                std::fill(r.bytes.begin(), r.bytes.end(), 0xFF);
    }

    bool pokeByte(std::uint32_t address, std::uint8_t value) override
    {
        std::uint8_t *p = at(address, 1);
        if (!p)
            return false;
        *p = value;
        return true;
    }
    bool pokeShort(std::uint32_t address, std::uint16_t value) override { return put(address, value, 2); }
    bool pokeWord(std::uint32_t address, std::uint32_t value) override { return put(address, value, 4); }

    bool peekByte(std::uint32_t address, std::uint8_t *value) override
    {
        const std::uint8_t *p = at(address, 1);
        if (!p)
            return false;
        *value = *p;
        return true;
    }
    bool peekShort(std::uint32_t address, std::uint16_t *value) override
    {
        std::uint32_t v;
        if (!get(address, v, 2))
            return false;
        *value = std::uint16_t(v);
        return true;
    }
    bool peekWord(std::uint32_t address, std::uint32_t *value) override { return get(address, *value, 4); }

    bool pokeBytes(std::uint32_t address, std::uint32_t length, const std::uint8_t *bytes) override
    {
        if (length == 0)
            return true;
        std::uint8_t *p = at(address, length);
        if (!p)
            return false;
        std::memcpy(p, bytes, length);
        return true;
    }
    bool peekBytes(std::uint32_t address, std::uint32_t length, std::uint8_t *bytes) override
    {
        if (length == 0)
            return true;
        const std::uint8_t *p = at(address, length);
        if (!p)
            return false;
        std::memcpy(bytes, p, length);
        return true;
    }

    std::uint32_t pollForInterrupt(std::uint32_t cycleCount) override
    {
        if (m_period == 0 || cycleCount < m_next)
            return 0;
        // The next request comes at the next multiple of the period after this count.
        m_next = cycleCount - cycleCount % m_period + m_period;
        return m_request;
    }

    // No request comes before the next multiple of the period.
    std::uint32_t nextInterrupt() const { return m_period == 0 ? 0xFFFFFFFFu : m_next; }

    // Every region is plain memory: what the peeks read, changed only by the pokes and erases.
    bool plainRegion(std::uint32_t address, std::uint32_t *start, std::uint32_t *size,
                     const std::uint8_t **bytes)
    {
        for (const Region &r : m_regions)
            if (address - r.start < r.size) {
                *start = r.start;
                *size = r.size;
                *bytes = r.bytes.data();
                return true;
            }
        return false;
    }

private:
    // The bytes of [address, address + length) when one region holds them all, else null.
    std::uint8_t *at(std::uint32_t address, std::uint32_t length)
    {
        Region *r = m_last;
        if (!r || address - r->start >= r->size) {
            r = nullptr;
            for (Region &candidate : m_regions)
                if (address - candidate.start < candidate.size) {
                    r = &candidate;
                    break;
                }
            if (!r)
                return nullptr;
            m_last = r;
        }
        const std::uint32_t offset = address - r->start;
        if (length > r->size - offset)
            return nullptr;
        return r->bytes.data() + offset;
    }
    bool put(std::uint32_t address, std::uint32_t value, unsigned size)
    {
        std::uint8_t *p = at(address, size);
        if (!p)
            return false;
        for (unsigned i = 0; i < size; ++i)
            p[m_little ? i : size - 1 - i] = std::uint8_t(value >> (8 * i));
        return true;
    }
    bool get(std::uint32_t address, std::uint32_t &value, unsigned size)
    {
        const std::uint8_t *p = at(address, size);
        if (!p)
            return false;
        std::uint32_t v = 0;
        for (unsigned i = 0; i < size; ++i)
            v |= std::uint32_t(p[m_little ? i : size - 1 - i]) << (8 * i);
        value = v;
        return true;
    }

    bool m_little = true;
    std::vector<Region> m_regions;
    Region *m_last = nullptr;
    std::uint32_t m_period = 0;
    std::uint32_t m_request = 1;
    std::uint32_t m_next = 0;
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) ARMSimulatorMemoryInterface *AllocateARMSimulatorMemoryInterface()
{
    return new (std::nothrow) ArmSimMemory;
}

__attribute__((visibility("default"))) void ReleaseARMSimulatorMemoryInterface(ARMSimulatorMemoryInterface *memory)
{
    delete static_cast<ArmSimMemory *>(memory);
}

__attribute__((visibility("default"))) bool PlainARMSimulatorMemory(ARMSimulatorMemoryInterface *memory,
                                                                    std::uint32_t address, std::uint32_t *start,
                                                                    std::uint32_t *size, const std::uint8_t **bytes)
{
    return memory && start && size && bytes
           && static_cast<ArmSimMemory *>(memory)->plainRegion(address, start, size, bytes);
}

// A poke only stores its bytes; requests follow the cycle count alone.
__attribute__((visibility("default"))) bool DirectARMSimulatorMemoryWrites(ARMSimulatorMemoryInterface *memory)
{
    return memory != nullptr;
}

__attribute__((visibility("default"))) std::uint32_t NextARMSimulatorInterrupt(ARMSimulatorMemoryInterface *memory,
                                                                               std::uint32_t)
{
    return memory ? static_cast<ArmSimMemory *>(memory)->nextInterrupt() : 0;
}

}
