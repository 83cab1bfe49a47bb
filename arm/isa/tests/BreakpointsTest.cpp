// The breakpoint set: ranged hit tests, ignore counts, texts and the stop analysis.
#include "arm/isa/ARMBreakpoints.h"

#include <gtest/gtest.h>

namespace {

// A concrete breakpoint that records what the set asked of it.
struct Probe : ARMRangedBreakpoint {
    // The flags go last to the base. As the tests below use them, 4 arms the hit test, 1 inverts
    // the range, 2 marks a temporary breakpoint and 1u << 6 a permanent one.
    Probe(unsigned address, unsigned size, unsigned flags, int count = 0, int *deleted = nullptr)
        : ARMRangedBreakpoint(address, size, 0, 0xFFFFFFFF, count, flags), m_deleted(deleted)
    {
    }
    // Counts deletions outside the object, so a test can still check them once its pointer
    // dangles; the counter must outlive the probe.
    ~Probe() override
    {
        if (m_deleted)
            ++*m_deleted;
    }
    void clear() override { ++cleared; }
    void set() override { ++planted; }
    bool requireSingleStep(unsigned address) override { return address == m_address; }
    int cleared = 0, planted = 0;
    int *m_deleted;
};

TEST(ARMBreakpoints, RangedHitTest)
{
    // Size 4 at 0x1000 covers 0x1000 to 0x1003, so 0x1004 misses with flags 4 and hits with 5.
    // Without the 4, neither side of the range hits.
    const struct {
        unsigned flags, address;
        bool hit;
    } rows[] = {
        {4, 0x0FFF, false}, {4, 0x1000, true}, {4, 0x1003, true}, {4, 0x1004, false},
        {5, 0x1000, false}, {5, 0x0FFF, true}, {5, 0x1004, true}, {0, 0x1000, false},
        {1, 0x2000, false},
    };
    for (const auto &row : rows) {
        Probe b(0x1000, 4, row.flags);
        bool counted = false;
        EXPECT_EQ(b.hasHit(row.address, counted), row.hit) << row.flags << " " << row.address;
        EXPECT_FALSE(counted);
    }
    // Address plus size wraps to 0 here, so a range check against a 32-bit exclusive end would
    // reject 0xFFFFFFFF.
    Probe top(0xFFFFFFFC, 4, 4);
    EXPECT_TRUE(top.isInRange(0xFFFFFFFF));
    EXPECT_FALSE(top.isInRange(0));
}

TEST(ARMBreakpoints, IgnoreCountReloads)
{
    // A count of 2 swallows two hits, reporting each through counted, and lets the third stop; the
    // count then reloads for the next three.
    Probe b(0x1000, 2, 4, 2);
    const bool expected[] = {false, false, true, false, false, true};
    for (bool e : expected) {
        bool counted = false;
        EXPECT_EQ(b.hasHit(0x1000, counted), e);
        EXPECT_EQ(counted, !e);
    }
    EXPECT_EQ(b.getCount(), 2);
}

TEST(ARMBreakpoints, Texts)
{
    EXPECT_EQ(Probe(0x20, 1, 0).getDescription(), "0x00000020");
    // The end shown is inclusive: 0x20 + 8 - 1 = 0x27.
    EXPECT_EQ(Probe(0x20, 8, 0).getDescription(), "0x00000020-0x00000027");
    EXPECT_EQ(Probe(0x1A2B, 1, 0).getAddress(), "0x1a2b");
    ARMRangedBreakpoint *d = new Probe(0, 0, 0);
    EXPECT_EQ(d->m_address, 0u);
    delete d;
    EXPECT_TRUE(Probe(0, 1, 1u << 6).isPermanent());
    EXPECT_TRUE(Probe(0, 1, 0).isVisible());
}

TEST(ARMBreakpoints, StopAnalysisAndRemoval)
{
    int deleted = 0;
    ARMBreakpoints set;
    auto *user = new Probe(0x1000, 2, 4, 0, &deleted);
    auto *step = new Probe(0x2000, 2, 4 | 2, 0, &deleted);
    auto *other = new Probe(0x3000, 2, 4, 0, &deleted);
    // Same address, size and flags as user but never added: remove must go by identity, not by
    // value.
    Probe stranger(0x1000, 2, 4);
    EXPECT_TRUE(set.add(user));
    // Adding a member again succeeds without a second entry, hence three below.
    EXPECT_TRUE(set.add(user));
    set.add(step);
    set.add(other);
    EXPECT_EQ(set.breakpoints().size(), 3u);
    EXPECT_FALSE(set.remove(&stranger));
    EXPECT_EQ(set.breakpoints().size(), 3u);

    bool counted = false;
    // Only the temporary breakpoint hit: a breakpoint stop with nothing matched.
    EXPECT_TRUE(set.hasHit(0x2000, counted));
    EXPECT_TRUE(set.matchedBreakpoints().empty());
    EXPECT_TRUE(set.hasHit(0x1001, counted));
    EXPECT_EQ(set.matchedBreakpoints(), ARMBreakpoints::Set{user});
    EXPECT_FALSE(set.hasHit(0x5000, counted));

    // Temporary breakpoints are found only when the second argument is true.
    EXPECT_EQ(set.isSet(0x2000, false), nullptr);
    EXPECT_EQ(set.isSet(0x2000, true), step);
    EXPECT_EQ(set.requireSingleStep(0x3000), other);
    set.set();
    EXPECT_EQ(user->planted + step->planted + other->planted, 3);

    // Remove the temporary ones (cleared from the target first), then all.
    set.hasHit(0x1000, counted);
    // This deletes step, so its pointer must not be used from here on; user stays matched from the
    // hit just before.
    set.clearAndRemoveBreakpoints(true);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(set.breakpoints().size(), 2u);
    EXPECT_EQ(set.matchedBreakpoints().size(), 1u);
    // Removing one breakpoint drops it from the matched set too but does not delete it: the caller
    // owns it again, hence the delete below.
    EXPECT_TRUE(set.remove(user));
    EXPECT_TRUE(set.matchedBreakpoints().empty());
    delete user;
    // With false the rest go too, temporary or not: other is the third deletion, after step and
    // user.
    set.removeBreakpoints(false);
    EXPECT_EQ(deleted, 3);
    EXPECT_TRUE(set.breakpoints().empty());
}

} // namespace
