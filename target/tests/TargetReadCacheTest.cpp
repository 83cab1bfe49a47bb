// What the window's thread reads of a target a worker owns: only what the worker read for it,
// by address, element size and count; a read not made yet is remembered once and told as
// "reading..."; a failure the worker met is the window's failure; a moved core forgets all.
#include "target/TargetReadCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <thread>
#include <vector>

namespace {

using Read = TargetReadCache::Read;

// The text a look-up throws, or "" when it found the bytes.
QString lookUp(TargetReadCache &cache, const Read &read, std::vector<unsigned char> &out)
{
    out.assign(std::size_t(read.count) * read.elementSize, 0);
    try {
        cache.lookup(read, out.data());
    } catch (const TargetReadPending &e) {
        return QStringLiteral("pending: ") + e.message();
    } catch (const HException &e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(TargetReadCache, AReadIsWantedOnceUntilTheWorkerMadeItThenServedByItsSizeAndPlace)
{
    TargetReadCache cache;
    int told = 0;
    cache.setWanted([&] { ++told; });
    std::vector<unsigned char> out;

    // Two views asking the same word and one a byte range: each read is wanted once, the
    // window told once (for the first).
    EXPECT_EQ(lookUp(cache, {0x2000, 4, 1}, out), QStringLiteral("pending: reading..."));
    EXPECT_EQ(lookUp(cache, {0x2000, 4, 1}, out), QStringLiteral("pending: reading..."));
    EXPECT_EQ(lookUp(cache, {0x3000, 1, 16}, out), QStringLiteral("pending: reading..."));
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(cache.hasWanted());
    const std::vector<Read> wanted = cache.takeWanted();
    ASSERT_EQ(wanted.size(), 2u);
    EXPECT_TRUE((wanted[0] == Read{0x2000, 4, 1}));
    EXPECT_TRUE((wanted[1] == Read{0x3000, 1, 16}));
    EXPECT_FALSE(cache.hasWanted());

    const unsigned word = 0x11223344;
    cache.store({0x2000, 4, 1}, reinterpret_cast<const unsigned char *>(&word));
    unsigned char bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(0xA0 + i);
    cache.store({0x3000, 1, 16}, bytes);

    struct Case {
        Read read;
        QString thrown; // "" : served
        std::vector<unsigned char> expected;
    };
    const std::vector<Case> cases = {
        {{0x2000, 4, 1}, {}, {0x44, 0x33, 0x22, 0x11}},
        // Inside a byte read, at any byte.
        {{0x3005, 1, 3}, {}, {0xA5, 0xA6, 0xA7}},
        {{0x3000, 1, 16}, {}, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD,
                               0xAE, 0xAF}},
        // Past its end, or the same bytes by another access size (a device register read as
        // a word is another access): not read yet.
        {{0x300E, 1, 4}, QStringLiteral("pending: reading..."), {}},
        {{0x3000, 4, 1}, QStringLiteral("pending: reading..."), {}},
        {{0x2000, 1, 4}, QStringLiteral("pending: reading..."), {}},
        // A part of a word read is not a whole element of it.
        {{0x2002, 2, 1}, QStringLiteral("pending: reading..."), {}},
    };
    told = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.read.address);
        EXPECT_EQ(lookUp(cache, c.read, out), c.thrown);
        if (c.thrown.isEmpty())
            EXPECT_EQ(out, c.expected);
    }
    EXPECT_EQ(told, 1);
    EXPECT_EQ(cache.takeWanted().size(), 4u);

    // A failure the worker met is what the window is told, read after read.
    cache.storeFailure({0x9000, 4, 1}, QStringLiteral("Memory read failed at 0x9000"));
    EXPECT_EQ(lookUp(cache, {0x9000, 4, 1}, out), QStringLiteral("Memory read failed at 0x9000"));
    EXPECT_EQ(lookUp(cache, {0x9000, 4, 1}, out), QStringLiteral("Memory read failed at 0x9000"));
    EXPECT_FALSE(cache.hasWanted());

    // The core moved: nothing read holds.
    cache.clear();
    EXPECT_EQ(lookUp(cache, {0x2000, 4, 1}, out), QStringLiteral("pending: reading..."));
    EXPECT_EQ(lookUp(cache, {0x9000, 4, 1}, out), QStringLiteral("pending: reading..."));
}

TEST(TargetReadCache, OnlyThreadsOtherThanTheOwningWorkerReadThroughItAndADirectScopeReadsAround)
{
    TargetReadCache cache;
    // No owner: every thread reads the target itself.
    EXPECT_FALSE(cache.throughCache());

    // The owner stays alive through the checks (a thread that ended may lend its id to the
    // next one).
    bool workerThrough = true;
    std::promise<void> owned, checked;
    std::thread worker([&] {
        cache.setOwner(std::this_thread::get_id());
        workerThrough = cache.throughCache();
        owned.set_value();
        checked.get_future().wait();
    });
    owned.get_future().wait();
    EXPECT_FALSE(workerThrough);
    EXPECT_TRUE(cache.throughCache());
    bool otherThrough = false;
    std::thread other([&] { otherThrough = cache.throughCache(); });
    other.join();
    EXPECT_TRUE(otherThrough);
    {
        TargetReadCache::DirectReads direct;
        EXPECT_FALSE(cache.throughCache());
        {
            TargetReadCache::DirectReads nested;
            EXPECT_FALSE(cache.throughCache());
        }
        EXPECT_FALSE(cache.throughCache());
        // Only on its own thread.
        bool elsewhere = false;
        std::thread third([&] { elsewhere = cache.throughCache(); });
        third.join();
        EXPECT_TRUE(elsewhere);
    }
    EXPECT_TRUE(cache.throughCache());
    checked.set_value();
    worker.join();

    // A new owner forgets what the old one read and what was wanted of it.
    const unsigned word = 7;
    cache.store({0x10, 4, 1}, reinterpret_cast<const unsigned char *>(&word));
    std::vector<unsigned char> out;
    EXPECT_EQ(lookUp(cache, {0x20, 4, 1}, out), QStringLiteral("pending: reading..."));
    cache.setOwner(std::thread::id());
    EXPECT_FALSE(cache.throughCache());
    EXPECT_FALSE(cache.hasWanted());
    EXPECT_EQ(lookUp(cache, {0x10, 4, 1}, out), QStringLiteral("pending: reading..."));
}

TEST(TargetReadCache, WritesAreKeptOnlyInsideAScopeForThatCacheOnThatThreadInOrder)
{
    TargetReadCache a, b;
    const auto write = [](unsigned address, unsigned char value) {
        TargetReadCache::Write w;
        w.address = address;
        w.count = 1;
        w.data = {value};
        return w;
    };
    EXPECT_FALSE(a.keepingWrites()) << "no scope: writes go to the target";
    a.keepWrite(write(1, 1)); // dropped: nobody keeps them
    std::vector<TargetReadCache::Write> outer, inner;
    {
        TargetReadCache::Writes keptA(a);
        EXPECT_TRUE(a.keepingWrites());
        EXPECT_FALSE(b.keepingWrites()) << "another target's writes are not this scope's";
        EXPECT_FALSE(std::async(std::launch::async, [&] { return a.keepingWrites(); }).get())
            << "another thread (the worker) writes to the target";
        a.keepWrite(write(0x10, 1));
        {
            TargetReadCache::Writes keptB(b);
            EXPECT_TRUE(b.keepingWrites());
            EXPECT_FALSE(a.keepingWrites()) << "the inner scope is for the other target";
            b.keepWrite(write(0x20, 2));
            inner = keptB.take();
        }
        EXPECT_TRUE(a.keepingWrites()) << "the outer scope again";
        a.keepWrite(write(0x11, 3));
        outer = keptA.take();
    }
    EXPECT_FALSE(a.keepingWrites());
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].address, 0x20u);
    ASSERT_EQ(outer.size(), 2u);
    EXPECT_EQ(outer[0].address, 0x10u);
    EXPECT_EQ(outer[1].address, 0x11u);
    EXPECT_EQ(outer[1].data, std::vector<unsigned char>{3});
}
