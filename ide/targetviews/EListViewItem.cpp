/*
 * Orders rows by count or address: the sort operator asks compare about the view's sort column and
 * takes a negative answer as less.
 */
#include "ide/targetviews/EListViewItem.h"

#include <QTreeWidget>

namespace {

template <typename T>
int threeWay(T a, T b)
{
    // Compared, not subtracted: for the unsigned 0 and 0xFFFFFFFF this gives -1, while 0 -
    // 0xFFFFFFFF wraps to 1.
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

EListViewItem::EListViewItem(QTreeWidget *parent, const QStringList &texts, std::int32_t count,
                             std::uint32_t address)
    : OmbrelListViewItem(parent, texts), m_count(count), m_address(address)
{
}

EListViewItem::~EListViewItem() = default;

int EListViewItem::compare(const QTreeWidgetItem *other, int column, bool) const
{
    const auto *row = dynamic_cast<const EListViewItem *>(other);
    if (!row)
        return 0;
    if (column == 0 || column == 2)
        return threeWay(m_count, row->m_count);
    return threeWay(m_address, row->m_address);
}

int EListViewItem::compare(const OmbrelListViewItem *other, int column, bool ascending) const
{
    // The cast picks the other overload; without it this one would call itself without end.
    return compare(static_cast<const QTreeWidgetItem *>(other), column, ascending);
}

bool EListViewItem::operator<(const QTreeWidgetItem &other) const
{
    const QTreeWidget *view = treeWidget();
    return compare(&other, view ? view->sortColumn() : 0, true) < 0;
}
