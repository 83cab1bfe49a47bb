// The prefetch buffer reading a plain region itself hands out what it hands out through its two
// reads: the same units with the same success, in both byte orders and unit sizes, over
// sequential runs, jumps, stores into the code just ahead, and units at and across the
// region's ends and beyond memory.
#include "arm/isa/sim/ARMPrefetchSimulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t kBase = 0x20000000u;
constexpr std::uint32_t kMemory = 0x100; // bytes at kBase; outside, reads fail

class Buffer final : public ARMPrefetchSimulator
{
public:
    Buffer(const std::vector<std::uint8_t> &memory, bool big, std::uint32_t readable)
        : bytes(memory), bigEndian(big), limit(readable)
    {
    }

    bool executeFetchWord(unsigned address, std::uint32_t &word) override
    {
        ++reads;
        if (address - kBase > limit - 4)
            return false;
        word = compose(address, 4);
        return true;
    }
    bool executeFetchShort(unsigned address, std::uint16_t &halfword) override
    {
        ++reads;
        if (address - kBase > limit - 2)
            return false;
        halfword = std::uint16_t(compose(address, 2));
        return true;
    }
    std::uint32_t compose(unsigned address, unsigned size) const
    {
        std::uint32_t v = 0;
        for (unsigned i = 0; i < size; ++i)
            v |= std::uint32_t(bytes[address - kBase + (bigEndian ? size - 1 - i : i)]) << (8 * i);
        return v;
    }

    const std::vector<std::uint8_t> &bytes;
    bool bigEndian;
    std::uint32_t limit; // bytes from kBase that the reads serve
    int reads = 0;
};

struct Outcome {
    bool ok;
    std::uint32_t unit;
    bool operator==(const Outcome &) const = default;
};

// fetch, or the throwing form, as the core simulators use both.
Outcome take(Buffer &b, bool word, unsigned address, bool throwing)
{
    if (!throwing) {
        std::uint32_t unit = 0;
        const bool ok = b.fetch(word, address, unit);
        return {ok, ok ? unit : 0};
    }
    try {
        return {true, word ? b.fetchWord(address) : b.fetchShort(address)};
    } catch (const MemoryError &) {
        return {false, 0};
    }
}

} // namespace

TEST(PrefetchBuffer, PlainRegionHandsOutWhatTheReadsWould)
{
    struct Case {
        bool word;
        bool big;
        std::uint32_t plainStart; // offset in memory
        std::uint32_t plainSize;
        std::uint32_t readable; // the owner's reads fail from kBase + readable on
    };
    const Case cases[] = {
        {false, false, 0, kMemory, kMemory}, {false, true, 0, kMemory, kMemory},
        {true, false, 0, kMemory, kMemory},  {true, true, 0, kMemory, kMemory},
        {false, false, 0x40, 0x42, kMemory}, {true, true, 0x40, 0x46, kMemory},
        {false, true, 0x10, 0x21, 0x31},     {true, false, 0x0C, 0x76, 0x82},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "word " << c.word << " big " << c.big << " plain +0x" << std::hex
                                        << c.plainStart << " size 0x" << c.plainSize);
        std::mt19937 random(1234);
        std::vector<std::uint8_t> memory(kMemory);
        for (std::uint8_t &byte : memory)
            byte = std::uint8_t(random());
        Buffer reads(memory, c.big, c.readable), plain(memory, c.big, c.readable);
        plain.enablePlainFetch(memory.data() + c.plainStart, kBase + c.plainStart, c.plainSize, c.big);
        const unsigned size = c.word ? 4 : 2;
        unsigned address = kBase;
        for (int i = 0; i < 20000; ++i) {
            const unsigned choice = random() % 100;
            if (choice < 12) {
                // A jump anywhere in memory, at its very ends or just outside it.
                const unsigned spots[] = {kBase, kBase + kMemory - size, kBase + kMemory, kBase - size,
                                          kBase + c.plainStart + c.plainSize - size,
                                          kBase + c.plainStart + c.plainSize - 2, kBase + c.plainStart};
                address = random() % 2 ? kBase + (random() % kMemory) : spots[random() % 7];
                address &= ~(size - 1);
            } else if (choice < 22) {
                // A store just ahead of the unit handed out last (the very next one is already
                // read; the ones after it are not).
                const unsigned at = address - kBase + (random() % 12);
                if (at < kMemory)
                    memory[at] = std::uint8_t(random());
            }
            const bool throwing = random() % 2;
            const Outcome expected = take(reads, c.word, address, throwing);
            const Outcome got = take(plain, c.word, address, throwing);
            ASSERT_EQ(got, expected) << "fetch " << i << " at 0x" << std::hex << address;
            address += size;
        }
        // A run and a jump inside the region read nothing through the owner.
        const int before = plain.reads;
        for (unsigned a = kBase + c.plainStart; a + 2 * size <= kBase + c.plainStart + c.plainSize; a += size)
            take(plain, c.word, a, false);
        take(plain, c.word, kBase + c.plainStart, true);
        EXPECT_EQ(plain.reads, before);
    }
}
