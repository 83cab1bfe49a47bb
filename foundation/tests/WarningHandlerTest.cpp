// The test main fails a test on a Qt warning it does not expect; WarningCapture expects them.
#include "tests/common/TestUtil.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QThread>

using dravo::test::WarningCapture;

TEST(TestWarnings, UnexpectedWarningFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(qWarning("settings file is damaged"), "unexpected Qt warning: settings file is damaged");
    EXPECT_NONFATAL_FAILURE(qCritical("cannot write"), "unexpected Qt critical message: cannot write");
}

TEST(TestWarnings, CapturedWarningsAreCollectedNotFailed)
{
    WarningCapture outer;
    qWarning("first");
    {
        WarningCapture inner;
        qWarning("second");
        EXPECT_EQ(inner.messages(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    }
    // A warning from another thread reaches the capture too.
    std::unique_ptr<QThread> thread(QThread::create([] { qWarning("from a thread"); }));
    thread->start();
    thread->wait();
    EXPECT_EQ(outer.take(), (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("from a thread")}));
    EXPECT_TRUE(outer.messages().isEmpty());
}
