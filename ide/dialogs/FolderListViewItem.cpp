/*
 * Chooses the folder icon from the row's expansion at the moment it is asked for. data() answers
 * the decoration role of column 0 with choice(), so a row expanded by the view itself shows the
 * right icon without a call to refresh().
 */
#include "ide/dialogs/FolderListViewItem.h"

#include "foundation/images/ImageGetters.h"

namespace {
QStringList columns(const QString &text)
{
    // Eight columns, with the text in the first and the others empty.
    return {text, QString(), QString(), QString(), QString(), QString(), QString(), QString()};
}
} // namespace

FolderListViewItem::FolderListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const QString &text)
    : OmbrelListViewItem(parent, after, columns(text))
{
    refresh();
}

FolderListViewItem::FolderListViewItem(QTreeWidgetItem *parent, const QString &text)
    : OmbrelListViewItem(parent, columns(text))
{
    refresh();
}

FolderListViewItem::FolderListViewItem(QTreeWidget *view, QTreeWidgetItem *after, const QString &text)
    : OmbrelListViewItem(view, after, columns(text))
{
    refresh();
}

FolderListViewItem::FolderListViewItem(QTreeWidget *view, const QString &text)
    : OmbrelListViewItem(view, columns(text))
{
    refresh();
}

// Each state falls back separately: a row with just m_open set shows its own picture while
// expanded and the generic closed folder while collapsed.
QPixmap FolderListViewItem::choice() const
{
    if (isExpanded())
        return m_open ? *m_open : *getGenericOpenFolderPixmap();
    return m_closed ? *m_closed : *getGenericClosedFolderPixmap();
}

void FolderListViewItem::setOpen(bool open)
{
    if (open == isExpanded())
        return;
    setExpanded(open);
    refresh();
}

void FolderListViewItem::refresh()
{
    setPixmap(0, choice());
}

void FolderListViewItem::setOpenPixmap(const QPixmap &pixmap)
{
    m_open = pixmap;
    refresh();
}

void FolderListViewItem::setClosedPixmap(const QPixmap &pixmap)
{
    m_closed = pixmap;
    refresh();
}

QVariant FolderListViewItem::data(int column, int role) const
{
    if (column == 0 && role == Qt::DecorationRole)
        return choice();
    return OmbrelListViewItem::data(column, role);
}
