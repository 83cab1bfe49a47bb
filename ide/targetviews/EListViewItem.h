// A sortable row of the execution-count window: columns 0 and 2 sort by the execution count,
// every other column by the instruction's address.
#pragma once

#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <cstdint>

class EListViewItem : public OmbrelListViewItem
{
public:
    EListViewItem(QTreeWidget *parent, const QStringList &texts, std::int32_t count, std::uint32_t address);
    ~EListViewItem() override;

    std::int32_t count() const { return m_count; }
    std::uint32_t address() const { return m_address; }

    // -1, 0 or 1 as this row's value is smaller than, equal to or greater than the other's:
    // counts compare as signed numbers, addresses as unsigned ones. The direction of the sort
    // is the view's business, so `ascending` is not used. A row of another kind compares equal.
    int compare(const QTreeWidgetItem *other, int column, bool ascending) const;
    // The list view's comparison of two rows: the same three-way answer.
    int compare(const OmbrelListViewItem *other, int column, bool ascending) const override;

    // The view's sort order, through compare on its sort column.
    bool operator<(const QTreeWidgetItem &other) const override;

private:
    std::int32_t m_count;
    std::uint32_t m_address;
};
