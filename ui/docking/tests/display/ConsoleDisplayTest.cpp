// The console's completion pop-up on a display: shown when the candidates share no more than
// the typed word, its entry chosen with the keyboard, popped down by Escape, Alt with an arrow
// or a click outside; and a picture of it.
#include "ui/docking/output/ConsoleWidget.h"

#include "tests/common/TestUtil.h"
#include "ui/docking/tests/RenderSupport.h"
#include "ui/docking/tests/WordSource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <functional>

namespace {

using dravo::test::WordSource;

// The tests type into a shown console and look at the list box it offers after Tab, with the
// candidates coming from a word source. When the candidates share a longer beginning than the
// typed word, Tab extends the word; when they share no more, the list pops up. Key presses need an
// active window, so the setup waits for activation before it starts the input. The source is
// declared before the console, which holds a pointer to it and is therefore destroyed first.
class ConsoleDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        console.resize(400, 160);
        console.show();
        console.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&console));
        console.startInput(QStringLiteral("> "));
    }
    // Types the word and presses Tab; the pop-up, when one came up.
    OmbrelListBox *tabAfter(const QString &word)
    {
        QTest::keyClicks(&console, word);
        QTest::keyClick(&console, Qt::Key_Tab);
        // Lets pending events run, so that the list's state is settled before it is read.
        QApplication::processEvents();
        OmbrelListBox *list = console.completionList();
        // The list can exist while hidden, so its visibility is checked as well; null means that
        // no list is up.
        return list && list->isVisible() ? list : nullptr;
    }

    WordSource source;
    ConsoleWidget console{nullptr, &source};
};

TEST_F(ConsoleDisplayTest, SecondTabShowsTheCandidatesAndReturnTakesOne)
{
    source.words = {QStringLiteral("DUP"), QStringLiteral("DUP2")};
    // DUP and DUP2 share "DUP", which is longer than "DU", so the first Tab only completes the
    // word. The second Tab finds nothing to add and brings up the list.
    EXPECT_EQ(tabAfter(QStringLiteral("DU")), nullptr);
    EXPECT_EQ(console.inputString(), QStringLiteral("DUP"));
    QTest::keyClick(&console, Qt::Key_Tab);
    QApplication::processEvents();
    OmbrelListBox *list = console.completionList();
    ASSERT_TRUE(list && list->isVisible());
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("DUP"));
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(list->hasFocus() || QApplication::focusWidget() == list);
    // Near the caret: its top-left corner is the caret's screen point.
    EXPECT_EQ(list->pos(), console.mapToGlobal(console.caretPoint()));
    EXPECT_TRUE(dravo::test::saveRender(list, QStringLiteral("console-completion")));
    // Down moves from row 0 to row 1, and Return puts that entry, DUP2, into the input with a
    // space after it.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(console.inputString(), QStringLiteral("DUP2 "));
}

TEST_F(ConsoleDisplayTest, LowerCaseWordKeepsItsCaseWhenTheListPopsUp)
{
    // The source compares in upper case, so "dup" matches DUP, DUP2 and DUPX but not SWAP. Their
    // shared "DUP" adds nothing to the typed word, so the list comes at the first Tab and the
    // input is not rewritten in capitals.
    OmbrelListBox *list = tabAfter(QStringLiteral("dup"));
    ASSERT_TRUE(list);
    EXPECT_EQ(console.inputString(), QStringLiteral("dup"));
    EXPECT_EQ(list->count(), 3);
}

TEST_F(ConsoleDisplayTest, EscapeAltArrowsAndOutsideClicksPopTheListDown)
{
    struct Case {
        const char *name;
        std::function<void(OmbrelListBox *)> act;
    };
    const Case cases[] = {
        {"Escape", [](OmbrelListBox *l) { QTest::keyClick(l, Qt::Key_Escape); }},
        {"Alt+Down", [](OmbrelListBox *l) { QTest::keyClick(l, Qt::Key_Down, Qt::AltModifier); }},
        {"Alt+Up", [](OmbrelListBox *l) { QTest::keyClick(l, Qt::Key_Up, Qt::AltModifier); }},
        {"click outside", [](OmbrelListBox *l) {
             // A pop-up also receives the clicks made outside it, so the click goes to the list's
             // own viewport, at a point 40 pixels past its right and bottom edges.
             QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(l->width() + 40, l->height() + 40));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OmbrelListBox *list = tabAfter(QStringLiteral("DUP"));
        ASSERT_TRUE(list);
        c.act(list);
        QApplication::processEvents();
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(console.inputString(), QStringLiteral("DUP"));
        // Takes the three letters out again; otherwise the next case would type its word behind
        // the old one and get "DUPDUP".
        QTest::keyClick(&console, Qt::Key_Home);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&console, Qt::Key_Delete);
    }
}

TEST_F(ConsoleDisplayTest, ReleaseInsideTheListChoosesTheEntryUnderThePointer)
{
    OmbrelListBox *list = tabAfter(QStringLiteral("DUP"));
    ASSERT_TRUE(list);
    // The rectangle is in viewport coordinates, so the press and release must go to the viewport
    // and not to the list itself. Row 1 is DUP2.
    const QRect second = list->visualItemRect(list->item(1));
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    QApplication::processEvents();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(console.inputString(), QStringLiteral("DUP2 "));
}

} // namespace
