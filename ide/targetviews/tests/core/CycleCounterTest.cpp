#include "ide/targetviews/core/CycleCounter.h"

#include <gtest/gtest.h>

namespace {

// Reset, pause after n cycles, m cycles paused, start, k more: n + k, from any start count,
// also across the wrap of the 32-bit count.
TEST(CycleCounter, PausedCyclesAreLeftOut)
{
    struct Case {
        uint32_t start, n, m, k;
    };
    const Case cases[] = {
        {0, 100, 50, 7},
        {1000, 0, 0, 0},
        {0xFFFFFF00u, 0x80, 0x100, 0x40},   // wraps while counting
        {0xFFFFFFF0u, 0x8, 0x10, 0x1000},   // wraps while paused
        {12345, 0x7FFFFFFFu, 3, 0x7FFFFFFFu}, // close to 2^32 in all
    };
    for (const Case &c : cases) {
        CycleCounter counter;
        uint32_t target = c.start;
        counter.reset(target);
        EXPECT_EQ(counter.displayed(target), 0u);
        target += c.n;
        counter.pause(target);
        EXPECT_FALSE(counter.running());
        target += c.m;
        EXPECT_EQ(counter.displayed(target), c.n) << "held while paused";
        counter.start(target);
        target += c.k;
        EXPECT_EQ(counter.displayed(target), uint32_t(c.n + c.k)) << c.start;
    }
}

TEST(CycleCounter, ClearCountsFromTheAbsoluteCount)
{
    CycleCounter counter;
    counter.reset(500);
    counter.pause(700);
    counter.clear();
    EXPECT_TRUE(counter.running());
    EXPECT_EQ(counter.displayed(900), 900u);
    // A start while counting changes nothing.
    counter.start(950);
    EXPECT_EQ(counter.displayed(1000), 1000u);
}

TEST(CycleCounter, IndicatorText)
{
    struct Case {
        unsigned capabilities;
        uint32_t count;
        const char *text; // null: nothing shown
    };
    const Case cases[] = {
        {0x200, 1234567, " 1,234,567 Cycles "},
        {0x1000, 1234567, " 1,234,567 Instructions "},
        {0x1200, 999, " 999 Cycles "},
        {0x200, 0, " 0 Cycles "},
        {0x200, 4294967295u, " 4,294,967,295 Cycles "},
        {0x80, 5, nullptr},
    };
    for (const Case &c : cases) {
        const QString text = CycleCounter::text(c.capabilities, c.count);
        if (c.text)
            EXPECT_EQ(text, QString::fromLatin1(c.text));
        else
            EXPECT_TRUE(text.isNull());
    }
}

} // namespace
