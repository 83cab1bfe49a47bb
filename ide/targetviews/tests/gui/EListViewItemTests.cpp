/*
 * Builds tree rows that carry a signed count and an unsigned address beside their texts, and
 * checks how they are ordered. One test sorts a whole view by column and direction and reads the
 * row letters back; the other calls compare directly. Columns 0 and 2 go by the count, the other
 * columns tried go by the address, and the column texts must have no influence.
 */
#include "ide/targetviews/EListViewItem.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

namespace {

// Rows whose text order differs from their number order, so a sort by text would show up.
struct Row { const char *text; std::int32_t count; std::uint32_t address; };
// Addresses 0x80000000 and 0xFFFFFFFC would be negative as 32-bit signed numbers: a signed sort
// gives a, c, d, b instead of the expected d, b, a, c. Likewise the count -1 would sort last if it
// were read as unsigned.
const Row rows[] = {
    {"a", 10, 0x80000000u},
    {"b", -1, 0x00000010u},
    {"c", 2, 0xFFFFFFFCu},
    {"d", 2, 0x00000008u},
};

QStringList order(const QTreeWidget &view)
{
    QStringList texts;
    for (int i = 0; i < view.topLevelItemCount(); ++i)
        texts << view.topLevelItem(i)->text(0).left(1);
    return texts;
}

TEST(EListViewItem, CountColumnsSortSignedAndOtherColumnsByUnsignedAddress)
{
    struct Case { int column; Qt::SortOrder direction; QStringList expected; };
    const Case cases[] = {
        {0, Qt::AscendingOrder, {"b", "c", "d", "a"}},
        {2, Qt::AscendingOrder, {"b", "c", "d", "a"}},
        {0, Qt::DescendingOrder, {"a", "c", "d", "b"}},
        {1, Qt::AscendingOrder, {"d", "b", "a", "c"}},
        {3, Qt::AscendingOrder, {"d", "b", "a", "c"}},
        {1, Qt::DescendingOrder, {"c", "a", "b", "d"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        QTreeWidget view;
        view.setColumnCount(4);
        for (const Row &r : rows)
            new EListViewItem(&view, {QString::fromLatin1(r.text) + QStringLiteral(" row"), QStringLiteral("z"),
                                      QStringLiteral("y"), QStringLiteral("x")},
                              r.count, r.address);
        view.sortItems(c.column, c.direction);
        // Equal counts keep no particular order between themselves: compare as a set there.
        QStringList got = order(view);
        if (c.column == 0 || c.column == 2) {
            // The size is asserted first because the next lines index rows 1 and 2.
            ASSERT_EQ(got.size(), 4);
            if (got[1] == QStringLiteral("d"))
                got.swapItemsAt(1, 2);
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST(EListViewItem, CompareIgnoresTheDirectionAndAnswersThreeWays)
{
    QTreeWidget view;
    auto *low = new EListViewItem(&view, {QStringLiteral("low")}, -5, 1);
    auto *high = new EListViewItem(&view, {QStringLiteral("high")}, 7, 0xF0000000u);
    auto *plain = new QTreeWidgetItem(&view, {QStringLiteral("plain")});
    for (bool ascending : {true, false}) {
        EXPECT_EQ(low->compare(high, 0, ascending), -1);
        EXPECT_EQ(high->compare(low, 2, ascending), 1);
        EXPECT_EQ(low->compare(low, 0, ascending), 0);
        EXPECT_EQ(high->compare(low, 1, ascending), 1);
        // Column 5 does not exist in this view, yet the answer still comes from the addresses, 1
        // against 0xF0000000.
        EXPECT_EQ(low->compare(high, 5, ascending), -1);
        EXPECT_EQ(low->compare(plain, 0, ascending), 0);
    }
}

} // namespace
