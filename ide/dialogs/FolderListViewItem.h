// A list-view row for a folder or category: its icon is an open folder while the row is
// expanded and a closed one while it is collapsed (the row's own pictures when set).
#pragma once

#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <QPixmap>

#include <optional>

class FolderListViewItem : public OmbrelListViewItem
{
public:
    FolderListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const QString &text);
    FolderListViewItem(QTreeWidgetItem *parent, const QString &text);
    FolderListViewItem(QTreeWidget *view, QTreeWidgetItem *after, const QString &text);
    FolderListViewItem(QTreeWidget *view, const QString &text);

    // Nothing when the row is already in that state; otherwise opens or closes it and chooses
    // the icon again.
    void setOpen(bool open);
    // Chooses the icon again for the current state.
    void refresh();
    void setOpenPixmap(const QPixmap &pixmap);
    void setClosedPixmap(const QPixmap &pixmap);

    // The icon of column 0 follows the expansion, however the row was expanded.
    QVariant data(int column, int role) const override;

private:
    QPixmap choice() const;

    std::optional<QPixmap> m_open;
    std::optional<QPixmap> m_closed;
};
