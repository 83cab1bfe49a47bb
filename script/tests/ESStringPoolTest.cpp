#include "script/ESContext.h"
#include "script/ESString.h"
#include "script/ESValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

TEST(ESStringPool, InternsOnceAndIndexesByPosition)
{
    ESString *a = ESStringPool::intern(QStringLiteral("pool-test-name"));
    ESString *b = ESStringPool::intern(QStringLiteral("pool-test-name"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(ESStringPool::get(a->index), a);
    EXPECT_EQ(a->text, QStringLiteral("pool-test-name"));

    // Case matters, and the empty text is a string of its own.
    EXPECT_NE(ESStringPool::intern(QStringLiteral("a")), ESStringPool::intern(QStringLiteral("A")));
    ESString *empty = ESStringPool::intern(QString());
    EXPECT_EQ(empty, ESStringPool::intern(QStringLiteral("")));
    EXPECT_TRUE(empty->text.isEmpty());
    EXPECT_NE(empty, ESStringPool::intern(QStringLiteral(" ")));

    // A new text takes the next index.
    const std::int32_t before = ESStringPool::size();
    ESString *fresh = ESStringPool::intern(QStringLiteral("pool-test-fresh-%1").arg(before));
    EXPECT_EQ(fresh->index, before);
    EXPECT_EQ(ESStringPool::size(), before + 1);
}

// Many texts, some differing only in their last character or in case: each is interned once,
// and each later intern of an equal text (built anew) finds it.
TEST(ESStringPool, ManyTextsEachInternedOnce)
{
    std::vector<ESString *> made;
    const std::int32_t before = ESStringPool::size();
    for (int i = 0; i < 40000; ++i)
        made.push_back(ESStringPool::intern(QStringLiteral("many-%1%2").arg(i).arg(i % 2 ? QStringLiteral("x") : QStringLiteral("X"))));
    EXPECT_EQ(ESStringPool::size() - before, 40000);
    for (int i = 0; i < 40000; ++i) {
        const QString text = QStringLiteral("many-%1%2").arg(i).arg(i % 2 ? QStringLiteral("x") : QStringLiteral("X"));
        ASSERT_EQ(ESStringPool::intern(text), made[std::size_t(i)]) << text.toStdString();
        ASSERT_EQ(made[std::size_t(i)]->text, text);
    }
    EXPECT_EQ(ESStringPool::size() - before, 40000);
    EXPECT_EQ(ESStringPool::existingNumber(987654321u), nullptr);
    ESString *big = ESStringPool::intern(QStringLiteral("987654321"));
    EXPECT_EQ(ESStringPool::existingNumber(987654321u), big);
}

// The window's scripts and a target worker's intern at the same time: every text is one string
// whichever thread made it, each thread's strings keep their texts, and the count is the
// texts'. Two scripts run whole in two contexts on two threads meanwhile.
TEST(ESStringPool, ThreadsInterningAtOnceShareOneStringPerText)
{
    constexpr int kThreads = 4;
    constexpr int kTexts = 20000;
    const std::int32_t before = ESStringPool::size();
    std::vector<std::vector<ESString *>> made(kThreads);
    std::vector<QString> results(2);
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t, &made] {
                // Every thread interns the same texts, each in its own order, with number and
                // character names between them.
                for (int i = 0; i < kTexts; ++i) {
                    const int k = t % 2 ? kTexts - 1 - i : i;
                    made[std::size_t(t)].push_back(ESStringPool::intern(QStringLiteral("threaded-%1").arg(k)));
                    ESStringPool::number(std::uint32_t(1000000 + k));
                    ESStringPool::character(char16_t('a' + k % 26));
                }
            });
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([t, &results] {
                ESContext context;
                mkexec(nullptr, &context);
                const ESCompletion done = context.eval(
                    QStringLiteral("var o = {}; for (var i = 0; i < 3000; i++) o['k' + i + '_%1'] = i; o.k2999_%1").arg(t));
                results[std::size_t(t)] = context.toString(done.value);
            });
        for (std::thread &thread : threads)
            thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        for (int i = 0; i < kTexts; ++i) {
            const int k = t % 2 ? kTexts - 1 - i : i;
            ESString *s = made[std::size_t(t)][std::size_t(i)];
            ASSERT_EQ(s->text, QStringLiteral("threaded-%1").arg(k));
            ASSERT_EQ(s, made[0][std::size_t(k)]);
            ASSERT_EQ(ESStringPool::get(s->index), s);
        }
    }
    EXPECT_EQ(results, (std::vector<QString>{QStringLiteral("2999"), QStringLiteral("2999")}));
    // Interned again here, every text is the string the threads got, and the pool holds no
    // second copy of any of them (it does not grow).
    const std::int32_t after = ESStringPool::size();
    EXPECT_GE(after - before, 2 * kTexts);
    for (int k = 0; k < kTexts; ++k) {
        ASSERT_EQ(ESStringPool::intern(QStringLiteral("threaded-%1").arg(k)), made[0][std::size_t(k)]);
        ASSERT_EQ(ESStringPool::number(std::uint32_t(1000000 + k)), ESStringPool::intern(QString::number(1000000 + k)));
    }
    EXPECT_EQ(ESStringPool::size(), after);
    EXPECT_EQ(ESStringPool::intern(QStringLiteral("1000000"))->index, ESStringPool::number(1000000u)->index);
}

TEST(ESStringPool, NumberNamesShareThePrebuiltTable)
{
    // The pool is made on first use, and "0" to "99" take the first hundred indexes before
    // whatever text that first use interns.
    EXPECT_GE(ESStringPool::intern(QStringLiteral("first-use-name"))->index, 100);
    EXPECT_EQ(ESStringPool::intern(QStringLiteral("42"))->index, 42);
    EXPECT_EQ(ESStringPool::get(99)->text, QStringLiteral("99"));
    EXPECT_EQ(ESStringPool::number(std::uint32_t(7)), ESStringPool::intern(QStringLiteral("7")));
    EXPECT_EQ(ESStringPool::number(std::int32_t(7)), g_numstr[7]);
    ASSERT_NE(g_numstr[99], nullptr);
    EXPECT_EQ(g_numstr[99]->text, QStringLiteral("99"));
    EXPECT_EQ(ESStringPool::number(std::uint32_t(100))->text, QStringLiteral("100"));
    EXPECT_EQ(ESStringPool::number(std::uint32_t(100)), ESStringPool::intern(QStringLiteral("100")));
    EXPECT_EQ(ESStringPool::number(std::int32_t(-1))->text, QStringLiteral("-1"));
    EXPECT_EQ(ESStringPool::number(std::uint32_t(4294967295u))->text, QStringLiteral("4294967295"));
}

TEST(ESValue, ConstantsAndBooleans)
{
    EXPECT_EQ(g_undefined.kind, ESValue::Undefined);
    EXPECT_EQ(g_null.kind, ESValue::Null);
    EXPECT_EQ(g_undefined.number, 0.0);
    EXPECT_EQ(g_null.number, 0.0);
    const ESValue t = ESContext::boolean(true);
    EXPECT_EQ(t.kind, ESValue::Boolean);
    EXPECT_EQ(t.number, 1.0);
    EXPECT_EQ(ESContext::boolean(false).number, 0.0);
    EXPECT_TRUE(std::isnan(NaN));
    EXPECT_TRUE(std::isinf(Infinity) && Infinity > 0);
    EXPECT_EQ(sizeof(ESValue), 16u);
}
