// Waiting for a condition inside a GoogleTest body. QTest's QTRY_ macros report a timeout to
// QTest's own log and return, which GoogleTest takes for a pass; these fail the test instead.
#pragma once

#include <QTest>

#include <gtest/gtest.h>

#define DRAVO_WAIT_TRUE(condition)                                                            \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 5000))                      \
        << "waited in vain for: " #condition
#define DRAVO_WAIT_EQ(actual, expected)                                                       \
    ASSERT_TRUE(QTest::qWaitFor([&] { return (actual) == (expected); }, 5000))               \
        << "waited in vain for: " #actual " == " #expected
