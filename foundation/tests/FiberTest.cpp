// The fiber: work that suspends goes on where it stopped at the next resume, with its stack
// intact; resume is refused while it runs and after it ended; what it throws is kept.
#include "foundation/Fiber.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

int depth(int n, std::vector<int> &trace)
{
    // Deep frames on the fiber's stack survive each suspension.
    if (n == 0) {
        // At the bottom of the recursion -1 marks the moment before the suspension and -2 the
        // moment after it.
        trace.push_back(-1);
        Fiber::suspend();
        trace.push_back(-2);
        return 0;
    }
    // volatile makes the value be stored in the frame and read back from it, so a stack damaged
    // during the suspension shows in the sum.
    volatile int frame[64];
    frame[0] = n;
    // The addition comes after the call returns, so every frame must still be there when the
    // recursion unwinds.
    const int below = depth(n - 1, trace);
    return below + frame[0];
}

TEST(Fiber, SuspendAndResumeKeepTheWorksStack)
{
    std::vector<int> trace;
    int result = -1;
    Fiber fiber([&] {
        trace.push_back(1);
        EXPECT_EQ(Fiber::current() != nullptr, true);
        Fiber::suspend();
        trace.push_back(2);
        result = depth(200, trace);
        trace.push_back(3);
    });
    EXPECT_EQ(Fiber::current(), nullptr);
    EXPECT_FALSE(Fiber::suspend()) << "outside a fiber there is nothing to suspend";
    ASSERT_TRUE(fiber.resume());
    EXPECT_EQ(trace, (std::vector<int>{1}));
    EXPECT_TRUE(fiber.suspended());
    EXPECT_EQ(Fiber::current(), nullptr);
    ASSERT_TRUE(fiber.resume());
    // The second resume runs from the first suspension down through 200 nested frames and stops at
    // the suspension inside depth.
    EXPECT_EQ(trace, (std::vector<int>{1, 2, -1}));
    ASSERT_TRUE(fiber.resume());
    EXPECT_TRUE(fiber.finished());
    EXPECT_EQ(trace, (std::vector<int>{1, 2, -1, -2, 3}));
    // Each level adds its own n and the bottom adds 0: 1 + 2 + ... + 200 = 20100.
    EXPECT_EQ(result, 200 * 201 / 2);
    EXPECT_FALSE(fiber.resume()) << "an ended fiber does not run again";
    EXPECT_FALSE(fiber.failure());
}

TEST(Fiber, ResumeWhileRunningIsRefusedAndNestedFibersReturnToTheirCaller)
{
    // The work refers to its own fiber through this pointer, which must be set before the first
    // resume because the work dereferences it at once.
    Fiber *self = nullptr;
    bool refused = false;
    std::vector<std::string> trace;
    Fiber inner([&] {
        trace.push_back("inner");
        Fiber::suspend();
        trace.push_back("inner again");
    });
    Fiber outer([&] {
        refused = !self->resume();
        inner.resume();
        trace.push_back("outer after inner");
        // After inner suspends, the current fiber is outer again, not none, although inner was the
        // last to run.
        EXPECT_EQ(Fiber::current(), self);
        Fiber::suspend();
        inner.resume();
        trace.push_back("outer end");
    });
    self = &outer;
    outer.resume();
    EXPECT_TRUE(refused);
    EXPECT_EQ(trace, (std::vector<std::string>{"inner", "outer after inner"}));
    outer.resume();
    EXPECT_TRUE(outer.finished());
    EXPECT_TRUE(inner.finished());
    EXPECT_EQ(trace.back(), "outer end");
}

TEST(Fiber, AnExceptionEndsTheWorkAndIsKept)
{
    Fiber fiber([] {
        Fiber::suspend();
        throw std::runtime_error("step failed");
    });
    // The first resume stops at the suspension and the second reaches the throw, which ends the
    // work without leaving resume().
    fiber.resume();
    fiber.resume();
    ASSERT_TRUE(fiber.finished());
    // Rethrowing a null exception pointer is undefined, so the test must stop here if nothing was
    // kept.
    ASSERT_TRUE(fiber.failure());
    try {
        std::rethrow_exception(fiber.failure());
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "step failed");
    }
}

} // namespace
