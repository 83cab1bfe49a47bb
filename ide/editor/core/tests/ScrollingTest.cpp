// Scrolling the caret into view: without and with the scroll margins, centring, the fence of
// an update batch, the horizontal rule, pages and the wheel-free scroll commands.
#include "ide/editor/core/tests/ModelSupport.h"

#include <gtest/gtest.h>

namespace {

// The last line has no line break after it, so n lines have the indexes 0 to n - 1.
QString numberedLines(int n)
{
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    return lines.join(QLatin1Char('\n'));
}

// The margins are static in CodeEditCore and would carry over into later tests. The enabled flag
// is put back to its value at construction, the two sizes to a fixed 5.
struct MarginsGuard {
    bool enabled = CodeEditCore::marginsEnabled();
    ~MarginsGuard()
    {
        CodeEditCore::setMarginsEnabled(enabled);
        CodeEditCore::setTopMargin(5);
        CodeEditCore::setBottomMargin(5);
    }
};

TEST(Scrolling, TestCaretVisibleByTheRules)
{
    MarginsGuard guard;
    struct Case {
        const char *name;
        bool margins;
        int line;
        bool centre;
        int expectTop;
        bool expectResult;
    } cases[] = {
        {"in view", false, 110, false, 100, false},
        {"below, no centring", false, 134, false, 105, true},
        {"below, centring but not far", false, 134, true, 105, true},
        {"far below, centring: middle of the caret line", false, 140, true, 140 - 15, true},
        {"above", false, 90, false, 90, true},
        {"far above, centring", false, 50, true, 50 - 15, true},
        {"margins: below the bottom fence", true, 126, false, 102, true},
        {"margins: inside the top fence", true, 103, false, 98, true},
        {"margins: in view", true, 110, false, 100, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CodeEditCore::setMarginsEnabled(c.margins);
        RecordingModel e{numberedLines(1000)};
        e.setWindowSize(30, 80);
        e.setTopLine(100);
        // scrollMiddle works on the caret line: place it without scrolling.
        e.beginUpdate(CodeEditCore::KeepView);
        e.setCaret({c.line, 0}, false);
        // Sets the top line again after the caret was placed, so that every row starts from 100.
        e.setTopLine(100);
        e.endUpdate();
        ASSERT_EQ(e.topLine(), 100);
        // With true as the last argument the call only reports whether it would scroll; the next
        // call, with false, gives the same answer and does scroll.
        EXPECT_EQ(e.testCaretVisible({c.line, 0}, c.centre, true), c.expectResult);
        EXPECT_EQ(e.topLine(), 100);
        EXPECT_EQ(e.testCaretVisible({c.line, 0}, c.centre, false), c.expectResult);
        EXPECT_EQ(e.topLine(), c.expectTop);
    }
}

TEST(Scrolling, FenceKeepsFiveLinesBelowTheCaret)
{
    MarginsGuard guard;
    CodeEditCore::setMarginsEnabled(true);
    RecordingModel e{numberedLines(200)};
    e.setWindowSize(20, 80);
    e.setCaret({10, 0}, false);
    ASSERT_EQ(e.topLine(), 0);
    for (int i = 0; i < 9; ++i)
        e.lineDown();
    EXPECT_EQ(e.caret().line, 19);
    EXPECT_EQ(e.topLine() + 20 - 1 - e.caret().line, 5);
}

TEST(Scrolling, SetTopLineClampsAndDoesNothingWhenUnchanged)
{
    RecordingModel e{numberedLines(50)};
    e.setWindowSize(20, 80);
    e.resetCounts();
    e.setTopLine(0);
    EXPECT_EQ(e.repaints + e.finished, 0);
    e.setTopLine(500);
    EXPECT_EQ(e.topLine(), 49);
    EXPECT_EQ(e.finished, 0);
    e.setTopLine(-4);
    EXPECT_EQ(e.topLine(), 0);
    e.scrollWindow(3);
    EXPECT_EQ(e.topLine(), 3);
    e.scrollDown();
    EXPECT_EQ(e.topLine(), 2);
    e.setCaret({30, 0}, false);
    e.scrollTop();
    EXPECT_EQ(e.topLine(), 30);
    e.scrollMiddle();
    EXPECT_EQ(e.topLine(), 20);
    e.scrollBottom();
    EXPECT_EQ(e.topLine(), 11);
}

TEST(Scrolling, ACaretRightOfTheWindowScrollsTenColumnsMore)
{
    RecordingModel e{QString(200, QLatin1Char('x'))};
    e.setWindowSize(20, 40);
    // Column 45 is past a window of 40 columns, and ten more are added, giving 15.
    e.setCaret({0, 45}, false);
    EXPECT_EQ(e.leftColumn(), 45 - 40 + 10);
    e.setCaret({0, 2}, false);
    EXPECT_EQ(e.leftColumn(), 0);
}

TEST(Scrolling, PagesMoveTheCaretAndTheWindow)
{
    RecordingModel e{numberedLines(10)};
    e.setWindowSize(30, 80);
    e.setCaret({9, 0}, false);
    e.pageDown();
    EXPECT_EQ(e.caret().line, 9);
    // Without virtual space the caret stops at the last line, 9; with it, the page may run past
    // the end of the text.
    e.settings().virtualSpace = true;
    e.pageDown();
    EXPECT_EQ(e.caret().line, 38);

    RecordingModel f{numberedLines(200)};
    f.setWindowSize(30, 80);
    f.setCaret({5, 3}, false);
    f.pageDown();
    EXPECT_EQ(f.caret(), CodeBufferPosition(35, 3));
    EXPECT_EQ(f.topLine(), 30);
    f.pageUpExtend();
    EXPECT_EQ(f.caret(), CodeBufferPosition(5, 3));
    EXPECT_EQ(f.topLine(), 0);
    // The first end is where the caret stood before extending, so the selection runs backwards.
    EXPECT_EQ(f.selection(), CodeEditSelection({35, 3}, {5, 3}));
    f.setTopLine(50);
    f.bottomOfWindow();
    EXPECT_EQ(f.caret().line, 50 + 30 - 2);
    // An argument beyond the window's height is capped: the last whole line.
    f.setArgument(100);
    f.topOfWindow();
    EXPECT_EQ(f.caret().line, 50 + 30 - 1);
}

// At the start of the text charLeft has nowhere to go and must not notify.
TEST(Scrolling, CaretMotionSignalsOnlyWhenItMoves)
{
    RecordingModel e{QStringLiteral("abc\ndef")};
    e.resetCounts();
    e.charLeft();
    EXPECT_EQ(e.finished, 0);
    e.charRight();
    EXPECT_EQ(e.finished, 1);
}

} // namespace
