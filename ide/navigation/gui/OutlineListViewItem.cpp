/*
 * Builds outline rows under a view or under a parent row, both with the same click rendition, and
 * offers column 0's text as the default name to navigate by.
 */
#include "ide/navigation/gui/OutlineListViewItem.h"

OutlineListViewItem::OutlineListViewItem(QTreeWidget *view, QTreeWidgetItem *after, int line)
    : OmbrelListViewItem(view, after), m_line(line)
{
    setRendition(SelectOnClick);
}

OutlineListViewItem::OutlineListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, int line)
    : OmbrelListViewItem(parent, after), m_line(line)
{
    setRendition(SelectOnClick);
}

QString OutlineListViewItem::context() const
{
    return text(0);
}
