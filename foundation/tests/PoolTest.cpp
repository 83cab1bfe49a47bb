// The arena allocator: rounding, block sizes, reuse of released blocks and the current pool.
#include "foundation/Pool.h"

#include "foundation/XMLDocument.h"

#include "tests/common/Sanitizers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Small : PoolObject
{
    int value = 0;
};

char *bytes(void *p)
{
    return static_cast<char *>(p);
}

} // namespace

TEST(Pool, RoundingAndBlockSizes)
{
    struct Case
    {
        uint32_t size;
        uint32_t consumed;     // bytes taken from a fresh block
        uint32_t blockSize;
    };
    const Case cases[] = {
        {0, 0, 8192}, {1, 8, 8192}, {8, 8, 8192}, {9, 16, 8192}, {8192, 8192, 8192},
        {8193, 8200, 8200}, {10000, 10000, 10000}, {10001, 10008, 10008},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        // Fresh blocks only: an allocation first takes a block from the heap or the released list,
        // where a bigger block may be reused, so the block size is at least the expected one.
        Pool pool;
        void *p = pool.allocate(c.size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(pool.usedBytes(), c.consumed);
        EXPECT_GE(pool.capacityBytes(), c.blockSize);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    }

    Pool pool;
    void *a = pool.allocate(0);
    void *b = pool.allocate(0);
    EXPECT_EQ(a, b) << "a zero-size allocation consumes nothing";
    char *nine = bytes(pool.allocate(9));
    char *one = bytes(pool.allocate(1));
    EXPECT_EQ(nine + 16, one);
}

TEST(Pool, FillsBlocksThenTakesNewOnes)
{
    // Drain the released list's small blocks into a holder so the pool below gets exact blocks.
    Pool holder;
    while (Pool::releasedBlockCount())
        holder.allocate(Pool::BlockSize);

    Pool pool;
    char *first = bytes(pool.allocate(8));
    for (int i = 1; i < 1024; ++i)
        EXPECT_EQ(bytes(pool.allocate(8)), first + 8 * i);
    EXPECT_EQ(pool.blockCount(), 1u);
    EXPECT_EQ(pool.usedBytes(), 8192u);
    char *next = bytes(pool.allocate(8));
    EXPECT_EQ(pool.blockCount(), 2u);
    EXPECT_EQ(pool.capacityBytes(), 8192u);
    EXPECT_TRUE(next < first || next >= first + 8192) << "the 1,025th allocation is in a new block";

    // A large request gets its own block; later small ones come from that block, not the old one.
    pool.allocate(20000);
    EXPECT_EQ(pool.capacityBytes(), 20000u);
    EXPECT_EQ(pool.blockCount(), 3u);
}

TEST(Pool, ReleasedBlocksAreReusedFirstFit)
{
    Pool holder;
    while (Pool::releasedBlockCount())
        holder.allocate(Pool::BlockSize);

    const void *big;
    const void *small;
    {
        Pool a;
        std::memset(a.allocate(100), 0x11, 100);
        small = a.headBlockData();
        a.allocate(30000);
        big = a.headBlockData();
        a.clear();
        EXPECT_EQ(a.blockCount(), 0u);
        EXPECT_EQ(a.usedBytes(), 0u);
        EXPECT_EQ(Pool::releasedBlockCount(), 2u);
        // Usable again after clear().
        EXPECT_NE(a.allocate(8), nullptr);
        EXPECT_EQ(Pool::releasedBlockCount(), 1u);
    }
    EXPECT_EQ(Pool::releasedBlockCount(), 2u);

    // The most recently released block of sufficient size comes first: the 8,192-byte block of
    // the destroyed pool (released last), filled with 0xFE. All of it is taken, so that every
    // byte read is handed out (the rest of a block is poisoned in sanitizer builds).
    Pool b;
    const unsigned char *p = static_cast<const unsigned char *>(b.allocate(Pool::BlockSize));
    EXPECT_EQ(static_cast<const void *>(p), small);
    for (int i = 0; i < 8192; ++i)
        ASSERT_EQ(p[i], Pool::ReleasedFill) << i;

    // A request above 8,192 bytes skips the small block and takes the big one with its full size.
    Pool c;
    c.allocate(9000);
    EXPECT_EQ(c.headBlockData(), big);
    EXPECT_EQ(c.capacityBytes(), 30000u);
    c.allocate(8);
    EXPECT_EQ(c.blockCount(), 1u) << "small requests are served from the larger reused block";
    EXPECT_EQ(c.usedBytes(), 9008u);
}

// Freeing the released blocks empties the list and leaves the pools in use as they are: a
// pool holding blocks keeps them, a cleared one takes a new block, and released blocks after
// that are taken again first as before.
TEST(Pool, FreedReleasedBlocksLeaveThePoolsWorking)
{
    Pool holding;
    char *kept = static_cast<char *>(holding.allocate(16));
    std::memset(kept, 0x5A, 16);
    {
        Pool a;
        a.allocate(100);
        a.allocate(30000);
    }
    ASSERT_GE(Pool::releasedBlockCount(), 2u);
    Pool::freeReleasedBlocks();
    EXPECT_EQ(Pool::releasedBlockCount(), 0u);
    Pool::freeReleasedBlocks();
    EXPECT_EQ(Pool::releasedBlockCount(), 0u) << "an empty list stays empty";
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(kept[i], 0x5A) << "a block in use is not freed";
    EXPECT_EQ(holding.blockCount(), 1u);

    Pool fresh;
    char *p = static_cast<char *>(fresh.allocate(Pool::BlockSize));
    std::memset(p, 1, Pool::BlockSize);
    EXPECT_EQ(fresh.blockCount(), 1u);
    EXPECT_EQ(fresh.capacityBytes(), Pool::BlockSize);
    const void *block = fresh.headBlockData();
    fresh.clear();
    EXPECT_EQ(Pool::releasedBlockCount(), 1u);
    Pool again;
    EXPECT_EQ(again.allocate(8), block) << "released after the freeing: taken again first";
}

#ifdef DRAVO_ASAN
// Storage that a pool does not hand out is poisoned: reading a node of a destroyed document,
// storage of a cleared pool, or the bytes after an allocation is reported where it happens.
TEST(PoolDeathTest, UnallocatedStorageIsPoisoned)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            const XMLElement *root;
            {
                XMLDocument document;
                ASSERT_TRUE(document.loadFromString("<root a=\"1\"/>"));
                root = document.rootElement();
            }
            std::printf("%s\n", root->tagName());
        },
        // The undefined-behaviour check of the virtual call may see the released fill first.
        "use-after-poison|invalid vptr");
    EXPECT_DEATH(
        {
            Pool pool;
            volatile char *p = bytes(pool.allocate(24));
            pool.clear();
            p[0] = 1;
        },
        "use-after-poison");
    EXPECT_DEATH(
        {
            Pool pool;
            volatile char *p = bytes(pool.allocate(20));
            p[19] = 1;
            p[20] = 1;
        },
        "use-after-poison");
}
#endif

TEST(Pool, OversizedRequestsFailWithoutDamage)
{
    Pool pool;
    pool.allocate(24);
    const uint32_t capacity = pool.capacityBytes();
    // Rounding up would wrap to 0 and hand out storage of no size.
    EXPECT_THROW(pool.allocate(UINT32_MAX - 3), std::bad_alloc);
    EXPECT_THROW(pool.allocate(UINT32_MAX), std::bad_alloc);
    EXPECT_EQ(pool.usedBytes(), 24u);
    EXPECT_EQ(pool.capacityBytes(), capacity);
    EXPECT_THROW(Pool_allocator<uint64_t>().allocate(std::size_t(1) << 62), std::bad_alloc);
}

TEST(Pool, CurrentPoolServesPoolObjects)
{
    Pool *before = Pool::setCurrentPool(nullptr);

    // No current pool: a default pool is made current and keeps serving.
    auto *first = new Small;
    Pool *defaultPool = Pool::currentPool();
    ASSERT_NE(defaultPool, nullptr);
    auto *second = new Small;
    EXPECT_EQ(bytes(second), bytes(first) + 8);

    Pool mine;
    EXPECT_EQ(Pool::setCurrentPool(&mine), defaultPool);
    auto *inMine = new Small;
    EXPECT_EQ(static_cast<const void *>(inMine), mine.headBlockData());
    delete inMine; // runs the destructor, frees nothing
    EXPECT_EQ(mine.usedBytes(), 8u);

    // Containers with the pool allocator draw from the current pool.
    {
        std::vector<int, Pool_allocator<int>> v;
        for (int i = 0; i < 100; ++i)
            v.push_back(i);
        EXPECT_EQ(v[99], 99);
    }
    EXPECT_GT(mine.usedBytes(), 400u);

    EXPECT_EQ(Pool::setCurrentPool(defaultPool), &mine);
    auto *third = new Small;
    EXPECT_EQ(bytes(third), bytes(second) + 8) << "putting the previous pool back restores it";

    {
        Pool temporary;
        Pool::setCurrentPool(&temporary);
    }
    EXPECT_EQ(Pool::currentPool(), nullptr) << "a destroyed pool does not stay current";
    Pool::setCurrentPool(before);
}
