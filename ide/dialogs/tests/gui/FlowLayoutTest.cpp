// The flow layout: rows that wrap at the right edge, the height for a width, the item iterator,
// and a cached height that follows changes of the items and of the spacing.
#include "ide/dialogs/FlowLayout.h"

#include <QSpacerItem>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QSpacerItem *box(int w, int h)
{
    return new QSpacerItem(w, h, QSizePolicy::Fixed, QSizePolicy::Fixed);
}

TEST(FlowLayout, PlacesItemsInRowsThatWrapAtTheRightEdge)
{
    struct Case {
        const char *what;
        QList<QSize> items;
        int width;
        QList<QPoint> expected;
        int height;
    };
    const Case cases[] = {
        {"three 40x20 in 100: two share a row, the third wraps", {{40, 20}, {40, 20}, {40, 20}}, 100,
         {{0, 0}, {45, 0}, {0, 25}}, 45},
        {"a first item wider than the rectangle stays on its row", {{150, 10}, {20, 10}}, 100,
         {{0, 0}, {0, 15}}, 25},
        {"the next row starts below the tallest item", {{30, 10}, {30, 30}, {30, 10}, {60, 5}}, 100,
         {{0, 0}, {35, 0}, {0, 35}, {35, 35}}, 45},
        {"an item ending on the last column does not wrap", {{50, 10}, {44, 10}}, 100, {{0, 0}, {55, 0}}, 10},
        {"items of height 0 never wrap", {{80, 0}, {80, 0}}, 100, {{0, 0}, {85, 0}}, 0},
    };
    for (const Case &c : cases) {
        FlowLayout layout(5);
        QList<QSpacerItem *> items;
        for (const QSize &s : c.items) {
            items.append(box(s.width(), s.height()));
            layout.addItem(items.back());
        }
        EXPECT_EQ(layout.heightForWidth(c.width), c.height) << c.what;
        layout.setGeometry(QRect(0, 0, c.width, 200));
        for (int i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i]->geometry().topLeft(), c.expected[i]) << c.what << " item " << i;
        // Placed in a rectangle that starts elsewhere, the margins take no part.
        layout.setGeometry(QRect(7, 9, c.width, 200));
        EXPECT_EQ(items[0]->geometry().topLeft(), QPoint(7, 9)) << c.what;
    }
}

TEST(FlowLayout, EmptyLayoutAndMinimumSize)
{
    FlowLayout empty(5);
    EXPECT_EQ(empty.minimumSize(), QSize(0, 0));
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
    EXPECT_EQ(empty.heightForWidth(123), 0);
    EXPECT_TRUE(empty.hasHeightForWidth());
    EXPECT_EQ(empty.expandingDirections(), Qt::Orientations());

    FlowLayout layout(5);
    layout.addItem(box(40, 10));
    layout.addItem(box(20, 30));
    EXPECT_EQ(layout.minimumSize(), QSize(40, 30));
}

// The height cached for a width was kept across adding and taking items and spacing changes,
// so the same width then gave the old height.
TEST(FlowLayout, TheCachedHeightFollowsItemsAndSpacing)
{
    QWidget host;
    auto *layout = new FlowLayout(&host, 0, 5);
    layout->addItem(box(40, 20));
    layout->addItem(box(40, 20));
    EXPECT_EQ(layout->heightForWidth(100), 20);
    layout->addItem(box(40, 20));
    EXPECT_EQ(layout->heightForWidth(100), 45) << "an added item drops the cache";
    layout->setSpacing(25);
    EXPECT_EQ(layout->heightForWidth(100), 110) << "a spacing change drops the cache";
    delete layout->takeAt(2);
    EXPECT_EQ(layout->heightForWidth(100), 65) << "a taken item drops the cache";
}

TEST(FlowLayout, TheIteratorWalksAndTakesItems)
{
    FlowLayout layout(5);
    QSpacerItem *a = box(1, 1), *b = box(2, 2), *c = box(3, 3);
    layout.addItem(a);
    layout.addItem(b);
    layout.addItem(c);
    FlowLayoutIterator it = layout.iterator();
    EXPECT_EQ(it.count(), 3);
    EXPECT_EQ(it.current(), a);
    EXPECT_EQ(it.next(), b);
    QLayoutItem *taken = it.takeCurrent();
    EXPECT_EQ(taken, b);
    EXPECT_EQ(it.current(), c) << "the position names the following item";
    EXPECT_EQ(layout.count(), 2);
    delete taken; // the caller owns it; the layout no longer holds it
    EXPECT_EQ(it.next(), nullptr);
    EXPECT_EQ(it.takeCurrent(), nullptr);
    EXPECT_EQ(layout.itemAt(0), a);
    EXPECT_EQ(layout.itemAt(1), c);
}

} // namespace
