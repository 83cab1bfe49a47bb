/*
 * Checks the debugger's tip texts, where the hovered word is escaped but table rows pass through
 * as markup, and the selector, whose items run in the opposite order to the stack frames.
 */
#include "ide/mainwindow/core/DebugTips.h"

#include <gtest/gtest.h>

namespace {

TEST(DebugTips, WordIsEscapedInTheRichText)
{
    EXPECT_EQ(debugtips::dataTip(QStringLiteral("count"), QStringLiteral("5")), QStringLiteral("  count = 5  "));
    EXPECT_EQ(debugtips::dataTip(QStringLiteral("a<b>&c"), QStringLiteral("1")), QStringLiteral("  a&lt;b&gt;&amp;c = 1  "));
    const QString tip = debugtips::extendedDataTip(QStringLiteral("x<i>"), QStringLiteral("<tr><td>5</td></tr>"));
    EXPECT_TRUE(tip.contains(QStringLiteral("<u>x&lt;i&gt;</u>")));
    EXPECT_FALSE(tip.contains(QStringLiteral("x<i>")));
    EXPECT_TRUE(tip.endsWith(QStringLiteral("<tr><td>5</td></tr></table>")));
}

TEST(DebugTips, SelectorListsTheOutermostFrameFirst)
{
    EXPECT_EQ(debugtips::frameOfItem(5, 0), 4);
    EXPECT_EQ(debugtips::frameOfItem(5, 4), 0);
    // Every one of the five frames must survive the trip to its item and back, which the two end
    // cases alone would not show.
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(debugtips::frameOfItem(5, debugtips::itemOfFrame(5, frame)), frame);
    EXPECT_EQ(debugtips::unknownFunction(QStringLiteral("0x00000100")), QStringLiteral("Unknown function at 0x00000100"));
}

} // namespace
