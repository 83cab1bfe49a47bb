// The list box: keyboard moves, popup width, titles and separators.
#include "ui/toolkit/widgets/OmbrelListBox.h"

#include "WidgetSupport.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

using namespace dravo::test;
using G = OmbrelLinearGradient;

namespace {

// Adds "item 0" to "item n-1" after whatever the list already holds.
void fill(OmbrelListBox &list, int n)
{
    for (int i = 0; i < n; ++i)
        list.addItem(QStringLiteral("item %1").arg(i));
}

TEST(ListBox, CursorMovesWithAndWithoutWrap)
{
    struct Case {
        const char *name;
        int start;  // -1: no current item
        // A lambda without captures converts to a plain function pointer, so each case can carry
        // its own move.
        void (*move)(OmbrelListBox &);
        int expected;
    };
    const Case cases[] = {
        {"up wraps from 0", 0, [](OmbrelListBox &l) { l.cursorUp(true); }, 4},
        {"up stays at 0", 0, [](OmbrelListBox &l) { l.cursorUp(false); }, 0},
        {"up from 3", 3, [](OmbrelListBox &l) { l.cursorUp(false); }, 2},
        {"down wraps from last", 4, [](OmbrelListBox &l) { l.cursorDown(true); }, 0},
        {"down stays at last", 4, [](OmbrelListBox &l) { l.cursorDown(false); }, 4},
        {"down from none", -1, [](OmbrelListBox &l) { l.cursorDown(false); }, 0},
        {"home", 3, [](OmbrelListBox &l) { l.home(); }, 0},
        {"end", 1, [](OmbrelListBox &l) { l.end(); }, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OmbrelListBox list;
        fill(list, 5);
        list.setCurrentRow(c.start);
        c.move(list);
        EXPECT_EQ(list.currentRow(), c.expected);
        // The move has to select the row as well as make it current.
        EXPECT_TRUE(list.item(c.expected)->isSelected());
    }
    OmbrelListBox none;
    fill(none, 5);
    // With no current row yet, the list counts as being at its start.
    EXPECT_TRUE(none.atHome());
    none.setCurrentRow(4);
    EXPECT_TRUE(none.atEnd());
    EXPECT_FALSE(none.atHome());
}

TEST(ListBox, PagesByTheVisibleRows)
{
    OmbrelListBox list;
    fill(list, 40);
    const int row = list.sizeHintForRow(0);
    // Ten rows plus the frame at top and bottom, so that the viewport holds exactly ten.
    list.resize(150, row * 10 + 2 * list.frameWidth());
    list.show();
    // The row numbers below rest on a page of ten, so the test stops here if the layout gives
    // another.
    ASSERT_EQ(list.numItemsVisible(), 10);
    list.setCurrentRow(3);
    list.setTopItem(0);
    // Ten up from row 3 would be negative; the move stops at 0.
    list.pageUp();
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_EQ(list.topItem(), 0);
    list.pageDown();
    EXPECT_EQ(list.currentRow(), 10);
    EXPECT_EQ(list.topItem(), 10);
    list.setCurrentRow(35);
    // Ten down from 35 would be 45; the move stops at the last row, 39.
    list.pageDown();
    EXPECT_EQ(list.currentRow(), 39);
    // The top row stops where the last page starts (Qt keeps the view filled).
    EXPECT_EQ(list.topItem(), 30);
}

TEST(ListBox, PopupWidensToItsWidestItem)
{
    struct Case {
        int parentWidth; // 0: no parent
        bool popup;
    };
    // The two popup cases try a narrow and a wide parent against the same items; the last case
    // shows that an ordinary list is left alone.
    for (const Case &c : {Case{100, true}, Case{400, true}, Case{100, false}}) {
        SCOPED_TRACE(testing::Message() << c.parentWidth << c.popup);
        QWidget parent;
        parent.resize(c.parentWidth, 300);
        // Declared after its parent, the list is destroyed first, so the parent never deletes a
        // stack object.
        OmbrelListBox list(c.popup, &parent);
        list.addItem(QStringLiteral("short"));
        list.addItem(QStringLiteral("a considerably longer entry of the list"));
        list.resize(50, 200);
        const int widest = std::max(list.itemWidth(list.item(0)), list.itemWidth(list.item(1)));
        parent.show();
        list.show();
        // The scroll bar adds to the width only when it is shown; the 20 pixels are added either
        // way.
        const int extra = list.verticalScrollBar()->isVisibleTo(&list) ? list.verticalScrollBar()->width() + 20 : 20;
        if (c.popup) {
            EXPECT_EQ(list.minimumWidth(), std::max(widest + extra, c.parentWidth));
            EXPECT_EQ(list.minimumSizeHint(), QSize(1, 1));
        } else {
            EXPECT_EQ(list.minimumWidth(), 0);
        }
    }
}

TEST(ListBox, TitlesAndSeparatorsAreNeverSelected)
{
    OmbrelListBox list;
    // The constructor puts the item into the list, so the rows are: title 0, "first" 1, separator
    // 2, "second" 3.
    new ListBoxTitle(&list, QStringLiteral("Recent"));
    list.addItem(QStringLiteral("first"));
    new ListBoxSeparator(&list);
    list.addItem(QStringLiteral("second"));
    list.resize(200, 150);
    list.show();
    for (int row : {0, 2}) {
        // visualItemRect is in viewport coordinates, so the click goes to the viewport, not to the
        // list.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.visualItemRect(list.item(row)).center());
        EXPECT_FALSE(list.item(row)->isSelected()) << row;
    }
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.visualItemRect(list.item(1)).center());
    EXPECT_TRUE(list.item(1)->isSelected());
    // The title is 20 pixels wider than a text item of the same text.
    OmbrelListBox other;
    other.addItem(QStringLiteral("Recent"));
    EXPECT_EQ(list.itemWidth(list.item(0)), other.itemWidth(other.item(0)) + 20);

    // Painting: the title band is gradient 47 with top and bottom lines, the separator a Mid
    // line at half its height.
    QPalette pal = list.palette();
    // A colour unlikely to occur elsewhere, so that a match can only be the separator.
    pal.setColor(QPalette::Mid, QColor(7, 8, 9));
    list.setPalette(pal);
    // Grabbing the viewport alone keeps the item rectangles usable as image positions, without the
    // frame's offset.
    const QImage image = list.viewport()->grab().toImage();
    const QRect title = list.visualItemRect(list.item(0));
    const G steel(int(G::FillPaleSteel) | int(G::BorderTop) | int(G::BorderBottom));
    EXPECT_EQ(QColor(image.pixel(5, title.top())), QColor(158, 182, 206));
    EXPECT_EQ(QColor(image.pixel(5, title.bottom())), QColor(158, 182, 206));
    // The row just under the top line shows the gradient itself, one pixel down the title's
    // height.
    EXPECT_EQ(QColor(image.pixel(3, title.top() + 1)),
              steel.colorAtFraction(1.0f / float(title.height())));
    const QRect separator = list.visualItemRect(list.item(2));
    // A count equal to the viewport's width means that the line has no margin at either end.
    EXPECT_EQ(countColour(image, QColor(7, 8, 9), QRect(0, separator.top() + separator.height() / 2, image.width(), 1)),
              list.viewport()->width());
}

} // namespace
