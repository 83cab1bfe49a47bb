// A memory-simulation plug-in for the simulator target's tests whose interrupt line is raised
// by a write: plain RAM regions, and a doorbell word outside them. A write to the doorbell
// raises its request, which the next poll answers once. It forecasts its requests (none until
// the doorbell is written) and lets the target store into its RAM itself, so that a run goes
// through the core's own loop and only the doorbell write can bring a poll forward.
//
// Items: "RAM <start> <size>" (up to 4), "BELL <address> <request>", "FORECAST <0 or 1>".
#include "arm/target/ARMSimulatorMemoryInterface.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class DoorbellMemory final : public ARMSimulatorMemoryInterface
{
public:
    // Fails on an unknown item, a fifth RAM or a list without any RAM. Only the regions start
    // afresh; a bell or forecast setting from an earlier call stays until an item replaces it.
    bool initialise(bool littleEndian, int count, const char **items) override
    {
        if (!littleEndian)
            return false;
        m_regions.clear();
        for (int i = 0; i < count; ++i) {
            char kind[16] = {};
            unsigned long a = 0, b = 0;
            // %li takes decimal and 0x-prefixed numbers alike, and the width of 15 leaves room for
            // the terminator in kind.
            const int fields = std::sscanf(items[i], "%15s %li %li", kind, &a, &b);
            // The one item with a single number, so it is handled before three fields are
            // demanded.
            if (fields == 2 && std::strcmp(kind, "FORECAST") == 0) {
                m_forecast = a != 0;
                continue;
            }
            if (fields != 3)
                return false;
            if (std::strcmp(kind, "RAM") == 0 && m_regions.size() < 4)
                m_regions.push_back({std::uint32_t(a), std::vector<std::uint8_t>(b, 0)});
            else if (std::strcmp(kind, "BELL") == 0) {
                m_bell = std::uint32_t(a);
                m_request = std::uint32_t(b);
            } else
                return false;
        }
        return !m_regions.empty();
    }
    // Drops a request not yet polled; RAM contents and configuration stay.
    void reset() override { m_raised = 0; }
    // Erased memory reads as 0. A range that does not fit inside one region is left alone without
    // a report.
    void erase(std::uint32_t address, std::uint32_t length) override
    {
        if (std::uint8_t *p = at(address, length))
            std::memset(p, 0, length);
    }
    void eraseAll() override
    {
        for (Region &r : m_regions)
            std::fill(r.bytes.begin(), r.bytes.end(), 0);
    }
    bool pokeByte(std::uint32_t address, std::uint8_t value) override { return store(address, &value, 1); }
    bool pokeShort(std::uint32_t address, std::uint16_t value) override { return store(address, &value, 2); }
    bool pokeWord(std::uint32_t address, std::uint32_t value) override { return store(address, &value, 4); }
    bool peekByte(std::uint32_t address, std::uint8_t *value) override { return load(address, value, 1); }
    bool peekShort(std::uint32_t address, std::uint16_t *value) override { return load(address, value, 2); }
    bool peekWord(std::uint32_t address, std::uint32_t *value) override { return load(address, value, 4); }
    bool pokeBytes(std::uint32_t address, std::uint32_t length, const std::uint8_t *bytes) override
    {
        return store(address, bytes, length);
    }
    bool peekBytes(std::uint32_t address, std::uint32_t length, std::uint8_t *bytes) override
    {
        return load(address, bytes, length);
    }
    // Reading the request clears it, so one write to the bell is answered by one poll; 0 means no
    // request.
    std::uint32_t pollForInterrupt(std::uint32_t) override
    {
        const std::uint32_t request = m_raised;
        m_raised = 0;
        return request;
    }

    // Without forecasts ("FORECAST 0") every instruction polls, as with a plug-in that does not
    // export them.
    std::uint32_t nextInterrupt(std::uint32_t cycleCount) const
    {
        // The current count asks for a poll at once; the largest count means nothing is foreseen.
        return m_raised || !m_forecast ? cycleCount : 0xFFFFFFFFu;
    }
    // Hands out the region's live storage, which holds until initialise() rebuilds the regions or
    // the object is deleted. The bell is not looked at here, so it has to lie outside the RAM, or
    // stores made directly into that storage would pass it by.
    bool plainRegion(std::uint32_t address, std::uint32_t *start, std::uint32_t *size, const std::uint8_t **bytes)
    {
        for (Region &r : m_regions)
            if (address - r.start < r.bytes.size()) {
                *start = r.start;
                *size = std::uint32_t(r.bytes.size());
                *bytes = r.bytes.data();
                return true;
            }
        return false;
    }

private:
    struct Region
    {
        std::uint32_t start;
        std::vector<std::uint8_t> bytes;
    };
    // The unsigned subtraction wraps for an address below the start, so one comparison checks both
    // ends. The length is then held against what is left: in a region of 0x1000 bytes, offset
    // 0xFFE leaves 2, so a word there gives null. A range across two regions fails too.
    std::uint8_t *at(std::uint32_t address, std::uint32_t length)
    {
        for (Region &r : m_regions)
            if (address - r.start < r.bytes.size() && length <= r.bytes.size() - (address - r.start))
                return r.bytes.data() + (address - r.start);
        return nullptr;
    }
    bool store(std::uint32_t address, const void *value, std::uint32_t length)
    {
        // The bell comes before RAM. A write that starts in any of its four bytes rings it,
        // whatever the value; one that starts below it does not. An empty write never rings.
        if (length != 0 && address - m_bell < 4) {
            m_raised = m_request;
            return true;
        }
        std::uint8_t *p = at(address, length);
        if (!p)
            return false;
        // Copies in the host's byte order, which agrees with the little-endian target initialise()
        // insists on when the host is little-endian as well.
        std::memcpy(p, value, length);
        return true;
    }
    bool load(std::uint32_t address, void *value, std::uint32_t length)
    {
        // The bell reads as zeros, and reading it leaves a raised request pending.
        if (length != 0 && address - m_bell < 4) {
            std::memset(value, 0, length);
            return true;
        }
        const std::uint8_t *p = at(address, length);
        if (!p)
            return false;
        std::memcpy(value, p, length);
        return true;
    }

    std::vector<Region> m_regions;
    // Without a BELL item the word at this default address still accepts writes, but raises
    // request 0, which is none.
    std::uint32_t m_bell = 0xFFFFFFF0u, m_request = 0, m_raised = 0;
    bool m_forecast = true;
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) ARMSimulatorMemoryInterface *AllocateARMSimulatorMemoryInterface()
{
    return new DoorbellMemory;
}

// The cast relies on the pointer having come from the allocate function above, as it does in the
// functions below.
__attribute__((visibility("default"))) void ReleaseARMSimulatorMemoryInterface(ARMSimulatorMemoryInterface *memory)
{
    delete static_cast<DoorbellMemory *>(memory);
}

__attribute__((visibility("default"))) bool PlainARMSimulatorMemory(ARMSimulatorMemoryInterface *memory,
                                                                    std::uint32_t address, std::uint32_t *start,
                                                                    std::uint32_t *size, const std::uint8_t **bytes)
{
    return static_cast<DoorbellMemory *>(memory)->plainRegion(address, start, size, bytes);
}

// Allows the target to store through the pointer plainRegion() gave, without calling the poke
// functions.
__attribute__((visibility("default"))) bool DirectARMSimulatorMemoryWrites(ARMSimulatorMemoryInterface *)
{
    return true;
}

// Lets the target skip polls until the returned cycle count; a ring changes the answer, so it has
// to be asked again after a write to the bell.
__attribute__((visibility("default"))) std::uint32_t NextARMSimulatorInterrupt(ARMSimulatorMemoryInterface *memory,
                                                                               std::uint32_t cycleCount)
{
    return static_cast<DoorbellMemory *>(memory)->nextInterrupt(cycleCount);
}
}
