// The collector: what nothing reaches is reclaimed while a script runs, and what the roots
// reach (registers, the stack, host slots, plain pointers in C++ locals) stays intact.
#include "ESAssemblerSupport.h"

#include "script/ESString.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

using namespace estest;

#if defined(__SANITIZE_ADDRESS__)
#define ES_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ES_TEST_ASAN 1
#endif
#endif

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

// The built-ins a new context makes are its own and all live: no collection runs for them (one
// would cost a script that allocates little the collector's pages for nothing), and the first
// collection's budget starts after them.
TEST_F(Collector, TheSetUpIsNotCollected)
{
    EXPECT_EQ(c()->collectionCount(), 0);
    run("var a = [], o = {n: 'x' + 1}; for (var i = 0; i < 20; i++) a.push({i: i});");
    EXPECT_EQ(c()->collectionCount(), 0);
}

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
// methods on them adds nothing to the process-wide pool (but the 128 one-character strings of
// ASCII).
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

    // One-character results of ASCII characters are the pool's, one string each; the others
    // are texts.
    const std::int32_t beforeCharacters = ESStringPool::size();
    const ESValue characters = run("var w = 'a\\u00e9\\u4e2d', u, n = 0;"
                                   "for (var i = 0; i < 20000; i++) {"
                                   "  u = String.fromCharCode(i % 128) + w.charAt(i % 3) + String.fromCharCode(128 + i % 5000);"
                                   "  n += u.length;"
                                   "}"
                                   "n");
    EXPECT_EQ(characters.number, 60000);
    EXPECT_LE(ESStringPool::size() - beforeCharacters, 128 + 10);
}

TEST_F(Collector, CollectionsGrowApartWithTheDataTheyMark)
{
    // One array is live while 400,000 texts are made and dropped: a collection marks every
    // element, so collections must come the less often the more is live (else the work grows
    // with the square of the live data). Four times the elements: at most a third of the
    // collections.
    int collections[2] = {};
    const int sizes[2] = {100000, 400000};
    for (int k = 0; k < 2; ++k) {
        run(qPrintable(QStringLiteral("var big = []; for (var i = 0; i < %1; i++) big[i] = i;").arg(sizes[k])));
        const int before = c()->collectionCount();
        const ESValue done = run("var t; for (var i = 0; i < 400000; i++) t = 'x' + i; t + ' ' + big.length");
        EXPECT_EQ(c()->toString(done), QStringLiteral("x399999 %1").arg(sizes[k]));
        collections[k] = c()->collectionCount() - before;
    }
    EXPECT_GT(collections[1], 0);
    EXPECT_LE(collections[0], 24);
    EXPECT_LE(collections[1] * 3, collections[0] + 1) << collections[0] << " and " << collections[1];
}

// A small heap is collected before its garbage outgrows what it keeps: lists of 2,000 nodes
// built and dropped leave the chunks well below twice the largest list (as many bytes of garbage
// as live data let them reach 4,200 objects), while what is kept through every collection (a
// list that grows by a node a round, the nodes' texts) stays intact. A script that keeps nothing
// still does not collect at every few allocations.
TEST_F(Collector, ASmallHeapStaysCloseToWhatItKeeps)
{
    const int before = c()->collectionCount();
    const ESValue done = run("function Node(v, next) { this.v = v; this.next = next; }"
                             "var kept = null, total = 0;"
                             "for (var r = 0; r < 100; r++) {"
                             "  kept = {v: r, t: 'k' + r, next: kept};"
                             "  var list = null;"
                             "  for (var i = 0; i < 2000; i++) list = new Node(i, list);"
                             "  for (var p = list; p; p = p.next) total += p.v;"
                             "}"
                             "var s = '', n = 0; for (p = kept; p; p = p.next) { s += p.t; n += p.v; }"
                             "[total, n, s.length, s.slice(0, 8)].join(' ')");
    EXPECT_EQ(c()->toString(done), QStringLiteral("199900000 4950 290 k99k98k9"));
    const int collections = c()->collectionCount() - before;
    EXPECT_GT(collections, 100);
#ifdef ES_TEST_ASAN
    // The sanitizer's frames of returned calls are scanned as stack too, and may still hold a
    // dropped list or two.
    const int chunkBound = 3 * 3400;
#else
    const int chunkBound = 3400;
#endif
    EXPECT_LT(c()->chunkCount() * 64, chunkBound) << c()->chunkCount() << " chunks";

    const int beforeEmpty = c()->collectionCount();
    run("kept = list = p = null; var o; for (var i = 0; i < 100000; i++) o = {n: i};");
    // 100,000 objects of a property, about 17 MB: a collection every 16 KB is about a thousand.
    EXPECT_LT(c()->collectionCount() - beforeEmpty, 2000);
}

// Appending one character at a time: the collections are paced by the bytes allocated since
// the last one (a character and a cell per append), not by the length of each new text, so
// their number grows no faster than the appends.
TEST_F(Collector, AppendsCollectInProportionToWhatTheyAllocate)
{
    int collections[2] = {};
    const int counts[2] = {400000, 1600000};
    for (int k = 0; k < 2; ++k) {
        const int before = c()->collectionCount();
        const ESValue done = run(qPrintable(
            QStringLiteral("var s = ''; for (var i = 0; i < %1; i++) s += 'x'; s.length + ' ' + s.charAt(%2)")
                .arg(counts[k])
                .arg(counts[k] - 1)));
        EXPECT_EQ(c()->toString(done), QStringLiteral("%1 x").arg(counts[k]));
        collections[k] = c()->collectionCount() - before;
    }
    // Counting the whole new text made 18,507 collections of 400,000 appends; counting what
    // each allocates, about a thousand (a collection every 16 KB while the text is short).
    EXPECT_GT(collections[0], 0);
    EXPECT_LT(collections[0], 2000);
    EXPECT_LE(collections[1] * 2, collections[0] * 9) << collections[0] << " and " << collections[1];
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

// Collections at every allocation while strings are built: what only a closure's scope, the
// value stack in the middle of an expression, a try handler, a built-in's work or a text that
// shares its buffer with others reaches must survive (a cell freed too early is handed out
// again at once, and its new contents show). Each script's result is node's.
TEST_F(Collector, WhatOnlyClosuresStacksAndSharedTextsReachSurvivesEveryCollection)
{
    DRAVO_REQUIRE_TOOL("node");
    static const char *const scripts[] = {
        // prefixes of a string being built, kept by closures with an object each
        "var keep = [], s = '';"
        "for (var i = 0; i < 300; i++) {"
        "  s += String.fromCharCode(97 + i % 26);"
        "  if (i % 37 == 0) keep.push((function (t, o) { return function () { return t.length + ':' + t.slice(-3) + ':' + o.n; }; })(s, {n: i}));"
        "}"
        "var out = []; for (var k = 0; k < keep.length; k++) out.push(keep[k]()); out.join('|') + '#' + s.length",
        // texts that branch from one buffer and grow apart
        "var base = ''; for (var i = 0; i < 200; i++) base += i % 10;"
        "var a = base + 'A', b = base + 'B', parts = [];"
        "for (var j = 0; j < 60; j++) { a += j; b += '-'; if (j % 15 == 0) parts.push(a, b, base + j); }"
        "[base.length, a.slice(-12), b.slice(-5), parts.join(',').length, parts[4].slice(198), parts[5].slice(198),"
        " base.slice(190)].join(' ')",
        // the left operand waits on the value stack while the right one allocates
        "function noisy(n) { var junk = []; for (var i = 0; i < n; i++) junk.push({i: i, t: 'j' + i}); return junk[n - 1].t; }"
        "var s = 'start'; for (var k = 1; k < 40; k++) s += '/' + noisy(k) + (s.length % 7);"
        "s.length + ' ' + s.slice(0, 30) + ' ' + s.slice(-20)",
        // lists that only closures' scopes reach, walked after much garbage
        "function make(m) { var list = null; for (var i = 0; i < m; i++) list = {v: i, t: 'n' + i, next: list};"
        "  return function () { var n = 0, s = ''; for (var p = list; p; p = p.next) { n += p.v; s += p.t; }"
        "    return n + ':' + s.length + ':' + s.slice(0, 9); }; }"
        "var fns = []; for (var k = 1; k < 6; k++) fns.push(make(k * 20));"
        "for (var g = 0; g < 500; g++) ({g: g, s: 'junk' + g});"
        "var out = []; for (k = 0; k < fns.length; k++) out.push(fns[k]()); out.join(' ')",
        // built texts thrown through finally blocks
        "var log = '';"
        "function thrower(k) { var s = ''; for (var i = 0; i < k; i++) s += i; throw {msg: s, n: k}; }"
        "for (var k = 0; k < 30; k++) { try { try { thrower(k); } finally { log += '.'; } }"
        "  catch (e) { log += e.msg.length + ',' + e.n + ';'; } }"
        "log",
        // a sort whose comparator allocates
        "var a = []; for (var i = 0; i < 60; i++) a.push('k' + ((i * 37) % 60));"
        "a.sort(function (x, y) { var t = {x: x + '!', y: y + '!'}; return t.x < t.y ? -1 : t.x > t.y ? 1 : 0; });"
        "a.join(',')",
        // arguments objects and with scopes
        "function f() { var s = ''; for (var i = 0; i < arguments.length; i++) s += arguments[i] + [i, i].join('');"
        "  return s; }"
        "var r = '', o = {p: 'P'}; with (o) { for (var i = 0; i < 20; i++) r += f(p, i, 'z' + i); }"
        "r.length + ' ' + r.slice(-25)",
        // stores past the end of arrays (holes, then appends into the room made for them) and
        // of a plain object (far keys in its map)
        "var out = [];"
        "for (var r = 1; r < 12; r++) { var b = []; b[r * 100] = 'e' + r;"
        "  for (var i = 1; i < 40; i++) b[r * 100 + i] = 'f' + i;"
        "  out.push(b.length, b[r * 100 + 39], b[r * 100 - 1] == undefined, typeof b[r * 50], b[r * 100]); }"
        "var s = []; s[5000] = 's'; s[3] = 't'; s[4] = [7, 8, 'u' + 9];"
        "out.push(s.length, s[5000], s[3], s.join('').length, s[4].join(''), [1, 2, 3].concat(['x' + 1]).join());"
        "var q = {}; for (var j = 0; j < 30; j++) q[200 + j * 3] = 'q' + j; q[5] = 'low'; q[70] = 'mid';"
        "var ks = []; for (var k in q) ks.push(k + '=' + q[k]);"
        "out.push(ks.length, ks.slice(0, 4).join('/'), ks[31], q[203], q[204] == undefined);"
        "out.join(',')",
        // one-character strings from charAt and fromCharCode, kept and used as keys
        "var chars = [], keys = {}, text = 'h\\u00e9llo, w\\u00f6rld!';"
        "for (var i = 0; i < 300; i++) { var ch = text.charAt(i % text.length);"
        "  chars.push(ch, String.fromCharCode(32 + i % 100, 97), String.fromCharCode(i % 2 ? 955 : 65 + i % 26));"
        "  keys[ch] = (keys[ch] || 0) + 1; }"
        "var ks = []; for (var k in keys) ks.push(k + keys[k]);"
        "chars.join('').length + ' ' + chars.slice(0, 12).join('') + ' ' + ks.sort().join('|') + ' ' + (chars[0] + chars[3] == 'h\\u00e9')",
    };
    c()->setCollectionInterval(1);
    for (const char *script : scripts) {
        const int before = c()->collectionCount();
        const QString ours = c()->toString(run(script));
        EXPECT_GT(c()->collectionCount() - before, 100) << script;
        const dravo::test::ToolResult node = dravo::test::runTool(
            QStringLiteral("node"),
            {QStringLiteral("-e"), QStringLiteral("process.stdout.write(String(require('vm').runInThisContext("
                                                  "require('fs').readFileSync(0, 'utf8'))))")},
            QByteArray(script));
        ASSERT_EQ(node.exitCode, 0) << node.err.toStdString();
        EXPECT_EQ(ours, QString::fromUtf8(node.out)) << script;
    }
    c()->setCollectionInterval(0);
}

// A host building texts holds them and an object only in its locals (the machine stack) while
// every allocation collects.
TEST_F(Collector, TextsAndObjectsInHostLocalsSurviveAppends)
{
    c()->setCollectionInterval(1);
    const int before = c()->collectionCount();
    ESValue prefixes[6];
    ESObject *holder = c()->newArray(0, nullptr);
    ESValue s = c()->mktext(QStringLiteral("p"));
    QString expected = QStringLiteral("p");
    QString expectedPrefixes[6];
    for (int i = 0; i < 600; ++i) {
        s = c()->concatenate(s, ESValue::fromNumber(i % 10));
        expected += QString::number(i % 10);
        if (i % 100 == 0) {
            prefixes[i / 100] = s;
            expectedPrefixes[i / 100] = expected;
        }
        // A branch from a prefix: it shares the prefix's buffer while the prefix is its tip.
        c()->putElement(holder, std::uint32_t(i), c()->concatenate(prefixes[i / 100], ESValue::fromNumber(i)));
    }
    EXPECT_GT(c()->collectionCount() - before, 1000);
    ASSERT_TRUE(holder->allocated);
    EXPECT_EQ(c()->toString(s), expected);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(c()->toString(prefixes[k]), expectedPrefixes[k]) << k;
    for (int i = 0; i < 600; ++i) {
        ASSERT_EQ(c()->toString(ESContext::getElement(holder, std::uint32_t(i))),
                  expectedPrefixes[i / 100] + QString::number(i))
            << i;
    }
    c()->setCollectionInterval(0);
}
