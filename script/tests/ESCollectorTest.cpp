// The collector: what nothing reaches is reclaimed while a script runs, and what the roots
// reach (registers, the stack, host slots, plain pointers in C++ locals) stays intact.
#include "ESAssemblerSupport.h"

#include "script/ESString.h"

#include <gtest/gtest.h>

using namespace estest;

namespace {

class Collector : public ::testing::Test
{
protected:
    ESContext *c() { return holder.context; }
    ESValue run(const char *source)
    {
        const ESCompletion done = c()->eval(QString::fromLatin1(source));
        EXPECT_EQ(done.type, ESCompletion::Normal) << showError(c(), done.value).toStdString();
        return done.value;
    }
    ContextHolder holder;
};

} // namespace

TEST_F(Collector, GarbageIsReclaimedWhileTheScriptRuns)
{
    // Each round makes a list of 1000 objects and drops it; texts are built and dropped too.
    const ESValue done = run("var total = 0, keep = [];"
                             "for (var r = 0; r < 200; r++) {"
                             "  var list = null; for (var i = 0; i < 1000; i++) list = {v: i, next: list, t: 'n' + i};"
                             "  for (var p = list; p; p = p.next) total += p.v;"
                             "  if (r % 50 == 0) keep.push(list);"
                             "}"
                             "var s = ''; for (i = 0; i < 100000; i++) s += 'x';"
                             "var kept = 0; for (i = 0; i < keep.length; i++) for (p = keep[i]; p; p = p.next) kept++;"
                             "[total, kept, s.length].join(' ')");
    EXPECT_EQ(c()->toString(done), QStringLiteral("99900000 4000 100000"));
    EXPECT_GT(c()->collectionCount(), 0);
    // 200,000 objects and 300,000 texts were made; the four kept lists and what the collector
    // has not yet seen remain.
    EXPECT_GT(c()->objectCount(), 200000);
    EXPECT_LT(c()->liveObjectCount(), 60000);
    EXPECT_LT(c()->liveTextCount(), 60000u);
}

TEST_F(Collector, RootsSurviveAndTheRestGoes)
{
    ESValue held = run("({name: 'held', list: [1, 2, 'three' + 3]})");
    c()->addRoot(&held);
    ESObject *local = c()->newArray(0, nullptr); // only this local points at it
    c()->putElement(local, 0, c()->mktext(QStringLiteral("in a local")));
    const int before = c()->liveObjectCount();
    run("for (var i = 0; i < 50000; i++) ({garbage: i});");
    c()->collect();
    EXPECT_LT(c()->liveObjectCount(), before + 1000);
    ESObject *list = c()->get(held.object, ESStringPool::intern(QStringLiteral("list"))).object;
    EXPECT_EQ(c()->toString(ESContext::getElement(list, 2)), QStringLiteral("three3"));
    ASSERT_TRUE(local->allocated);
    EXPECT_EQ(c()->toString(ESContext::getElement(local, 0)), QStringLiteral("in a local"));

    // Once the host lets go, the object is reclaimed.
    c()->removeRoot(&held);
    held = ESValue();
    const int withHeld = c()->liveObjectCount();
    c()->collect();
    EXPECT_LT(c()->liveObjectCount(), withHeld);
}

TEST_F(Collector, FreedCellsAreReusedAndNoCollectionHolds)
{
    c()->setCollectionInterval(10);
    {
        const ESContext::NoCollection hold(c());
        const int collections = c()->collectionCount();
        for (int i = 0; i < 100; ++i)
            c()->mkobj(c()->objectPrototype, c()->objectClass);
        EXPECT_EQ(c()->collectionCount(), collections);
    }
    run("for (var i = 0; i < 20000; i++) ({n: i});");
    // Collected every ten allocations, so the chunks do not grow with the work.
    EXPECT_LT(c()->chunkCount(), 40);
    c()->setCollectionInterval(0);
}

// Appending to a built text fills its buffer in place; the texts sharing a buffer keep their
// own contents whatever is appended to which; a text past the limit is a RangeError that a
// script catches.
TEST_F(Collector, AppendsShareBuffersAndStringsHaveALimit)
{
    const ESValue shared = run("var a = 'x' + 1, b = a + 'y', c = a + 'z', d = b + '1', e = c + '2', f = '' + d;"
                               "var g = f + 'F', h = d + 'D', parts = [], s = '';"
                               "for (var i = 0; i < 30; i++) { s += i; if (i % 10 == 0) parts.push(s); }"
                               "[a, b, c, d, e, f, g, h, parts.join('|'), parts[1] + '!', s.length].join(' ')");
    EXPECT_EQ(c()->toString(shared), QStringLiteral("x1 x1y x1z x1y1 x1z2 x1y1 x1y1F x1y1D "
                                                    "0|012345678910|01234567891011121314151617181920 "
                                                    "012345678910! 50"));
    const ESValue appended = run("var t = ''; for (var k = 0; k < 100000; k++) t += 'x'; t.length");
    EXPECT_EQ(appended.number, 100000);
    EXPECT_LT(c()->liveTextCount(), 20000u);

    const ESValue limited = run("var big = 'ab', n = 0, out;"
                                "try { for (n = 0; n < 40; n++) big = big + big; out = 'no limit'; }"
                                "catch (e) { out = e.name + ' after ' + n + ': ' + e.message; } out");
    EXPECT_EQ(c()->toString(limited),
              QStringLiteral("RangeError after 26: line 1: string too long: 268435456 characters, at most 134217728"));
    const ESValue joined = run("var w = [big, big, 'more'], sparse = [], out = [];"
                               "sparse[100000000] = 1; sparse.length = 4294967295;"
                               "try { w.join(''); out.push('no limit'); } catch (e) { out.push(e.name); }"
                               "try { sparse.join('--'); out.push('no limit'); } catch (e) { out.push(e.name); }"
                               "out.join(' ')");
    EXPECT_EQ(c()->toString(joined), QStringLiteral("RangeError RangeError"));
}

// The results of string methods, joins and concatenations are texts of the context: calling
// methods on them adds nothing to the process-wide pool.
TEST_F(Collector, StringResultsStayOutOfThePool)
{
    const std::int32_t before = ESStringPool::size();
    const ESValue done = run("var base = 'the quick brown fox', n = 0;"
                             "for (var i = 0; i < 20000; i++) {"
                             "  var t = base.concat(' ', i).substring(2, 12 + i % 7).toUpperCase();"
                             "  n += t.length + [t, i].join('/').split('/')[1].length + (t + i).charAt(1).length;"
                             "}"
                             "n");
    EXPECT_EQ(done.number, 368887); // as node computes it
    // Only the script's own names and literals.
    EXPECT_LT(ESStringPool::size() - before, 30);
}

TEST_F(Collector, CollectionsGrowApartWithTheSlotsTheyMark)
{
    // One array of 100,000 elements is live while 400,000 texts are made and dropped: a
    // collection marks every element, so collections must come no more often than once per
    // about that many allocations (else the work grows with the square of the live data).
    run("var big = []; for (var i = 0; i < 100000; i++) big[i] = i;");
    const int before = c()->collectionCount();
    const ESValue done = run("var t; for (var i = 0; i < 400000; i++) t = 'x' + i; t + ' ' + big.length");
    EXPECT_EQ(c()->toString(done), QStringLiteral("x399999 100000"));
    const int collections = c()->collectionCount() - before;
    EXPECT_GT(collections, 0);
    EXPECT_LE(collections, 12);
}

TEST_F(Collector, ObjectsHeavyWithElementsAreCollectedThoughFew)
{
    // 3,000 throw-away objects are too few to reach the allocation threshold by themselves, but
    // their 300,000 far (sparse) and 300,000 dense elements are memory that must be reclaimed.
    const int before = c()->collectionCount();
    const ESValue done = run("var sum = 0;"
                             "for (var r = 0; r < 3000; r++) {"
                             "  var o = {}, a = [];"
                             "  for (var i = 0; i < 100; i++) { o[r * 100 + i] = 1; a[i] = i; }"
                             "  sum += o[r * 100 + 50] + a[99];"
                             "}"
                             "sum");
    EXPECT_EQ(c()->toString(done), QStringLiteral("300000"));
    EXPECT_GE(c()->collectionCount() - before, 3);
    EXPECT_LT(c()->liveObjectCount(), 3000);
}
