// Waiting for a condition inside a GoogleTest body. QTest's QTRY_ macros report a timeout to
// QTest's own log and return, which GoogleTest takes for a pass; these fail the test instead.
// The bound only stops a wait that would never end: a condition that holds ends the wait at
// once, however loaded the machine (a window system's events under a full sanitizer run took
// over five seconds).
#pragma once

#include <QTest>

#include <gtest/gtest.h>

inline constexpr int kDravoWaitBoundMs = 120000;

#define DRAVO_WAIT_TRUE(condition)                                                            \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, kDravoWaitBoundMs))             \
        << "waited in vain for: " #condition
#define DRAVO_WAIT_EQ(actual, expected)                                                       \
    ASSERT_TRUE(QTest::qWaitFor([&] { return (actual) == (expected); }, kDravoWaitBoundMs))      \
        << "waited in vain for: " #actual " == " #expected
