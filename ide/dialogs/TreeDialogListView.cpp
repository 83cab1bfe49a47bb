/*
 * Turns slash-separated paths into tree rows and back, keeps the row icons in step with the rows'
 * state, and defines a widget stack that paints its frame. addPage and setCurrentPage walk a path
 * through find, which creates what is missing, so the row of one step is the parent for the next.
 * setIcons recomputes the icons of the whole tree; it runs on selection, expansion and collapse,
 * and the path methods call it themselves because adding a row emits none of those signals.
 */
#include "ide/dialogs/TreeDialogListView.h"

#include "foundation/images/ImageGetters.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <QStyle>
#include <QTreeWidgetItemIterator>

OmbrelWidgetStack::OmbrelWidgetStack(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QStackedWidget(parent)
{
    // The QStackedWidget constructor takes no window flags, so they are added here to the ones
    // already set.
    setWindowFlags(windowFlags() | flags);
    if (name)
        setObjectName(QString::fromLatin1(name));
}

OmbrelWidgetStack::~OmbrelWidgetStack() = default;

void OmbrelWidgetStack::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
}

TreeDialogListView::TreeDialogListView(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : OmbrelListView(parent, name, flags, 0)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    setRootIsDecorated(true);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &TreeDialogListView::setIcons);
    connect(this, &QTreeWidget::itemExpanded, this, &TreeDialogListView::setIcons);
    connect(this, &QTreeWidget::itemCollapsed, this, &TreeDialogListView::setIcons);
}

QTreeWidgetItem *TreeDialogListView::find(QTreeWidgetItem *parent, const QString &name)
{
    const int count = parent ? parent->childCount() : topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *row = parent ? parent->child(i) : topLevelItem(i);
        if (row->text(0) == name)
            return row;
    }
    if (parent)
        return new OmbrelListViewItem(parent, parent->childCount() ? parent->child(parent->childCount() - 1) : nullptr,
                                      {name});
    return new OmbrelListViewItem(this, count ? topLevelItem(count - 1) : nullptr, {name});
}

QTreeWidgetItem *TreeDialogListView::addPage(const QString &path)
{
    // A null row stands for the top level, where the walk starts. Empty parts are skipped, so
    // "/a//b/" gives a top-level row "a" with a child "b".
    QTreeWidgetItem *row = nullptr;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        row = find(row, part);
    setIcons();
    return row;
}

void TreeDialogListView::setCurrentPage(const QString &path)
{
    show();
    QTreeWidgetItem *row = nullptr;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        row = find(row, part);
    if (row) {
        // Opens each ancestor from the nearest up; the row itself keeps its state.
        for (QTreeWidgetItem *p = row->parent(); p; p = p->parent())
            p->setExpanded(true);
        setCurrentItem(row);
        // A leaf's radio icon depends on being selected, not on being current, and whether
        // setCurrentItem also selects depends on the selection mode.
        row->setSelected(true);
        scrollToItem(row);
        setIcons();
    }
}

QString TreeDialogListView::currentPage() const
{
    QStringList parts;
    // Climbs to the top level and prepends each name, so row "c" under "b" under "a" gives
    // "a/b/c".
    for (QTreeWidgetItem *row = currentItem(); row; row = row->parent())
        parts.prepend(row->text(0));
    return parts.join(QLatin1Char('/'));
}

QString TreeDialogListView::path(QTreeWidgetItem *row) const
{
    QStringList parts;
    for (; row; row = row->parent())
        parts.prepend(row->text(0).trimmed());
    return parts.join(QLatin1Char('/'));
}

void TreeDialogListView::setIcons()
{
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        QTreeWidgetItem *row = *it;
        OmbrelListViewItem *item = OmbrelListViewItem::fromItem(row);
        QPixmap image;
        // Having children is what makes a row a folder. After addPage("a") the row "a" has a radio
        // button; after addPage("a/b") it has a folder icon and "b" the radio button.
        if (row->childCount()) {
            image = row->isExpanded() ? *getGenericOpenFolderPixmap() : *getGenericClosedFolderPixmap();
            if (item)
                item->setBold(m_boldFolders);
        } else {
            image = row->isSelected() ? *getMenuRadioButtonSelectedPixmap() : *getMenuRadioButtonUnselectedPixmap();
        }
        // Rows that are not OmbrelListViewItem rows get a plain Qt icon and are never set bold.
        if (item)
            item->setPixmap(0, image);
        else
            row->setIcon(0, QIcon(image));
    }
}
