/*
 * Gives a QTreeWidget its own look and behaviour: the delegate hands measuring and painting of
 * each cell to its OmbrelListViewItem, while rows of other types fall back to Qt. The view keeps
 * what the rows share, namely fonts with cached heights, the row under the pointer, branch and
 * rule drawing and the badge of an empty list. Changes in bulk go between beginUpdate and
 * endUpdate, which put off sorting and repainting to the end. Stored column widths are applied on
 * resize and written on destruction. The hovered row is held by plain pointer and has to be
 * forgotten before the row is deleted.
 */
#include "ui/toolkit/listview/OmbrelListView.h"

#include "foundation/gui/TextUtilsGui.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/toolkit/listview/AdornedListViewItem.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QItemSelectionModel>
#include <QTreeWidgetItemIterator>

namespace {
// Assigned again by every view's constructor; items read them.
QColor g_rowColor(255, 255, 255);
QColor g_alternateRowColor(240, 240, 240);
} // namespace

// ---- delegate ------------------------------------------------------------------------------

OmbrelListViewDelegate::OmbrelListViewDelegate(OmbrelListView *view)
    : QStyledItemDelegate(view), m_view(view)
{
}

void OmbrelListViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    OmbrelListViewItem *item = OmbrelListViewItem::fromItem(m_view->itemAtIndex(index));
    if (!item) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QPalette palette = option.palette;
    // The item gets only a palette, not the option's state, so disabled, active or inactive is
    // passed on as the palette's current group.
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active)  ? QPalette::Active
                                                                                : QPalette::Inactive;
    palette.setCurrentColorGroup(group);
    const QVariant align = index.data(Qt::TextAlignmentRole);
    const int alignment = align.isValid() ? align.toInt() : int(Qt::AlignLeft);
    painter->save();
    // Items paint in cell coordinates: a cell of 80 x 18 at (120, 36) is drawn from (0, 0) to (79,
    // 17). The clip is set after the translation because it is given in those coordinates, and it
    // is intersected so that it cannot widen the view's own. The painter serves the other cells
    // too, hence save and restore.
    painter->translate(option.rect.topLeft());
    painter->setClipRect(QRect(0, 0, option.rect.width(), option.rect.height()), Qt::IntersectClip);
    painter->setFont(m_view->font());
    item->paintCell(painter, palette, index.column(), option.rect.width(), alignment);
    painter->restore();
}

QSize OmbrelListViewDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    OmbrelListViewItem *item = OmbrelListViewItem::fromItem(m_view->itemAtIndex(index));
    if (!item)
        return QStyledItemDelegate::sizeHint(option, index);
    // A height may have been invalidated, by resizeEvent for a wrapped row, and has to be computed
    // again before height() is read.
    item->ensureHeight();
    return QSize(item->width(m_view->fontMetrics(), m_view, index.column()), item->height());
}

// ---- view ----------------------------------------------------------------------------------

QColor OmbrelListView::rowColor()
{
    return g_rowColor;
}

QColor OmbrelListView::alternateRowColor()
{
    return g_alternateRowColor;
}

OmbrelListView::OmbrelListView(QWidget *parent, const char *name, Qt::WindowFlags flags, int options)
    : QTreeWidget(parent)
{
    if (flags)
        setWindowFlags(flags);
    if (name)
        setObjectName(QString::fromUtf8(name));
    g_rowColor = QColor(255, 255, 255);
    g_alternateRowColor = QColor(240, 240, 240);
    setItemDelegate(new OmbrelListViewDelegate(this));
    setUniformRowHeights(false);
    // Sorting starts on column 0, ascending, as every list of the IDE expects.
    header()->setSortIndicator(0, Qt::AscendingOrder);
    setSortingEnabled(true);

    // A view without a parent has no ancestor to name its key after: it keeps no sizes.
    if (name && *name && (options & PersistHeaders) && parent) {
        m_persistHeaders = true;
        // The key is named after the nearest enclosing dialog, or the topmost ancestor if there is
        // none: a list "results" in a dialog "FindDialog" gets
        // "Environment/FindDialog/Headers/results". The names are read now, so the ancestor must
        // have its object name before the list is created, and renaming either changes where the
        // widths are stored.
        QObject *ancestor = parent;
        while (ancestor->parent() && !ancestor->inherits("QDialog"))
            ancestor = ancestor->parent();
        m_headerKey = QStringLiteral("Environment/%1/Headers/%2").arg(ancestor->objectName(), objectName());
        m_headerClass = std::make_unique<PropertyClass>(m_headerKey, PropertyClass::String, QString(), QString(),
                                                        QString(), QString(), QString());
        m_headerSetting = std::make_unique<EnvironmentPropertyValue>(m_headerClass.get(),
                                                                     EnvironmentPropertyValue::ProductScope);
    }
    if (options & PlainFrame) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
    setContentsMargins(0, 0, 0, 0);
    setIndentation(18);
    setFocusPolicy(Qt::ClickFocus);
    header()->setSectionsMovable(false);
    // Without tracking, itemEntered and viewportEntered come only while a mouse button is held,
    // and hovering would go unnoticed.
    setMouseTracking(true);
    connect(this, &QTreeWidget::itemEntered, this, [this](QTreeWidgetItem *item, int) { hyperlinkOnItem(item); });
    connect(this, &QAbstractItemView::viewportEntered, this, &OmbrelListView::hyperlinkOnViewport);
}

OmbrelListView::~OmbrelListView()
{
    m_hoverItem = nullptr;
    // Has to come before the teardown below, while the header and its sections are still intact.
    saveHeaderSizes();
    // Items go with the base class; they must not reach back into a half-destroyed view. Nor
    // may the selection changes of clearing reach slots of a derived view or of a dialog whose
    // own destructor has already run (a dialog deletes its child views after it).
    blockSignals(true);
    if (QItemSelectionModel *selection = selectionModel())
        selection->blockSignals(true);
    // Deletes the rows while the members of this class still exist. The base version is called
    // because the badge needs no redraw any more.
    QTreeWidget::clear();
}

QSize OmbrelListView::sizeHint() const
{
    QSize size = QTreeWidget::sizeHint();
    // Inside a menu the list asks for only a token height, and for the extra width of a vertical
    // scroll bar so that the bar does not take room from the columns.
    if (parent() && parent()->inherits("QMenu")) {
        size.setHeight(10);
        size.setWidth(size.width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    }
    return size;
}

QSize OmbrelListView::minimumSizeHint() const
{
    return header()->isHidden() ? QSize(40, 15) : QSize(40, 40);
}

// Bold and underline apply to the first column only, unless the text is monospace: bold in column
// 1 gives the view's plain font, bold monospace there gives a bold monospace one.
QFont OmbrelListView::itemFont(int column, bool bold, bool underline, bool monospace) const
{
    if (column > 0 && !monospace)
        return font();
    QFont f = font();
    if (monospace)
        f = monospaceFont(font().pointSize());
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setUnderline(underline);
    return f;
}

int OmbrelListView::itemFontHeight(bool bold, bool underline, bool monospace) const
{
    // The three flags form an index from 0 to 7; bold monospace, for example, is 1 | 4 = 5. A
    // negative entry has not been measured yet, and a font change resets the entries to -1 in
    // event(). Column 0 is asked for because itemFont honours the flags there.
    int &height = m_fontHeights[(bold ? 1 : 0) | (underline ? 2 : 0) | (monospace ? 4 : 0)];
    if (height < 0)
        height = QFontMetrics(itemFont(0, bold, underline, monospace)).height();
    return height;
}

void OmbrelListView::beginUpdate()
{
    // Batches nest, and only the outermost one switches sorting off. Otherwise each inserted or
    // changed row could be moved at once, under the feet of the code that fills the list.
    if (m_updateDepth++ == 0)
        setSortingEnabled(false);
}

void OmbrelListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // During a batch each change only asks for a delayed layout. Many such requests collapse into
    // one, where the base class would update the view for each changed item.
    if (m_updateDepth > 0) {
        scheduleDelayedItemsLayout();
        return;
    }
    QTreeWidget::dataChanged(topLeft, bottomRight, roles);
}

void OmbrelListView::endUpdate()
{
    // Each beginUpdate needs its endUpdate. With two nested batches the depth goes 1, 2, 1, 0 and
    // the list is sorted once, at the last call. If the remembered column is negative, sorting
    // stays off.
    if (--m_updateDepth == 0 && m_sortColumn >= 0)
        sortOn(m_sortColumn, m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void OmbrelListView::setSorting(int column, bool ascending)
{
    // Remembered first in every case, because endUpdate sorts by these two values and so picks up
    // a choice made during a batch.
    m_sortColumn = column;
    m_sortAscending = ascending;
    if (column < 0) {
        setSortingEnabled(false);
        header()->setSortIndicatorShown(false);
        return;
    }
    const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    if (m_updateDepth > 0) {
        // Sorts at once but leaves automatic sorting off until the batch ends.
        sortItems(column, order);
        return;
    }
    sortOn(column, order);
}

void OmbrelListView::sortOn(int column, Qt::SortOrder order)
{
    // Switching sorting on sorts by the header's indicator; sorting first as well would sort
    // every item twice.
    if (isSortingEnabled()) {
        sortByColumn(column, order);
        return;
    }
    // While sorting is off, setting the indicator only records column and order; switching sorting
    // on then sorts by it, once.
    header()->setSortIndicator(column, order);
    setSortingEnabled(true);
}

// Opens or closes the item, the siblings after it and all their descendants. Siblings are handled
// by the loop and children by recursion, so the recursion goes only as deep as the tree. Passing a
// first child therefore covers all children of its parent, and null does nothing.
void OmbrelListView::setOpenRecursive(QTreeWidgetItem *item, bool open)
{
    while (item) {
        item->setExpanded(open);
        if (item->childCount() > 0)
            setOpenRecursive(item->child(0), open);
        // A top-level item has no parent item; its siblings are found under the invisible root.
        QTreeWidgetItem *parentItem = item->parent() ? item->parent() : invisibleRootItem();
        const int index = parentItem->indexOfChild(item);
        item = index + 1 < parentItem->childCount() ? parentItem->child(index + 1) : nullptr;
    }
}

void OmbrelListView::setBranchStyle(int flags)
{
    if (flags == m_branchStyle)
        return;
    m_branchStyle = flags;
    viewport()->update();
    update();
}

void OmbrelListView::setEmptyMessage(const QString &text)
{
    // A null and an empty text compare equal in Qt, so the null state is compared separately.
    if (text == m_emptyMessage && text.isNull() == m_emptyMessage.isNull())
        return;
    m_emptyMessage = text;
    renderEmptyPixmap(OmbrelLinearGradient(0xF21));
    drawEmptyPixmap();
}

// There is no early return here as in the other overload: the same text with another gradient
// still needs a new badge.
void OmbrelListView::setEmptyMessage(const QString &text, const OmbrelLinearGradient &gradient)
{
    m_emptyMessage = text;
    renderEmptyPixmap(gradient);
    drawEmptyPixmap();
}

void OmbrelListView::renderEmptyPixmap(const OmbrelLinearGradient &gradient)
{
    // An empty message leaves a null pixmap, which paintEvent takes as nothing to draw.
    m_emptyPixmap = m_emptyMessage.isEmpty() ? QPixmap() : gradient.statusPixmap(m_emptyMessage, font(), 15, 10);
}

void OmbrelListView::drawEmptyPixmap()
{
    // Qt paints only inside paint events: the badge is drawn by paintEvent.
    if (!m_emptyMessage.isEmpty() && topLevelItemCount() == 0)
        viewport()->update();
}

void OmbrelListView::paintEvent(QPaintEvent *event)
{
    QTreeWidget::paintEvent(event);
    if (m_branchStyle & VerticalRules) {
        // The rules run on below the last row, at the start of every section after the first;
        // over the rows they fall on the cells' own rules.
        QPainter painter(viewport());
        painter.setPen(ruleColor());
        // Goes by position on the screen, not by column number, so that the section left out is
        // the leftmost one. With columns 120, 80 and 200 wide and no scrolling, the rules stand at
        // x = 120 and x = 200.
        for (int visual = 1; visual < header()->count(); ++visual) {
            const int logical = header()->logicalIndex(visual);
            if (header()->isSectionHidden(logical))
                continue;
            const int x = header()->sectionViewportPosition(logical);
            painter.drawLine(x, 0, x, viewport()->height() - 1);
        }
    }
    if (m_emptyMessage.isEmpty() || topLevelItemCount() != 0 || m_emptyPixmap.isNull())
        return;
    // The painter of the rules has ended with its block above; two painters must not be active on
    // the viewport at once.
    QPainter painter(viewport());
    // Wipes what was painted before, the vertical rules included, so the badge stands on a plain
    // background.
    painter.fillRect(viewport()->rect(), viewport()->palette().brush(viewport()->backgroundRole()));
    // Pixmap sizes count device pixels and the viewport logical ones. A badge 400 pixels wide at
    // ratio 2 takes up 200, and in a viewport 500 wide it starts at 150.
    const qreal dpr = m_emptyPixmap.devicePixelRatio();
    const int w = int(m_emptyPixmap.width() / dpr);
    const int h = int(m_emptyPixmap.height() / dpr);
    painter.drawPixmap((viewport()->width() - w) / 2, (viewport()->height() - h) / 2, m_emptyPixmap);
}

bool OmbrelListView::event(QEvent *event)
{
    // Done before the base class handles the change, so that a layout it starts measures the new
    // font.
    if (event->type() == QEvent::FontChange)
        m_fontHeights.fill(-1);
    // The plain one-pixel box is drawn in the Mid colour, without fill.
    if (event->type() == QEvent::Paint && frameShape() == QFrame::Box && frameShadow() == QFrame::Plain) {
        QPainter painter(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Mid));
        const QRect r = frameRect();
        const int lw = lineWidth();
        painter.drawRect(QRect(r.left(), r.top(), r.width(), lw));
        painter.drawRect(QRect(r.left(), r.bottom() - lw + 1, r.width(), lw));
        painter.drawRect(QRect(r.left(), r.top(), lw, r.height()));
        painter.drawRect(QRect(r.right() - lw + 1, r.top(), lw, r.height()));
        // The base class is skipped, or the style would draw its own frame over this one. The rows
        // are not affected, because the viewport gets paint events of its own.
        return true;
    }
    return QTreeWidget::event(event);
}

void OmbrelListView::saveHeaderSizes()
{
    if (!m_headerSetting)
        return;
    QStringList sizes;
    // The last section is left out, since a tree view stretches it to the remaining width by
    // default. Columns of 120, 80 and 200 are stored as "120,80".
    for (int i = 0; i + 1 < header()->count(); ++i)
        sizes << QString::number(header()->sectionSize(i));
    m_headerSetting->setPropertyValue(sizes.join(QLatin1Char(',')));
}

void OmbrelListView::loadHeaderSizes()
{
    if (!m_headerSetting)
        return;
    const QString text = m_headerSetting->propertyValue();
    // Nothing stored yet: the columns keep the widths they have.
    if (text.isEmpty())
        return;
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Parts past the last section are ignored; a part that is not a number gives 0.
    for (int i = 0; i < parts.size() && i < header()->count(); ++i)
        header()->resizeSection(i, parts[i].toInt());
}

// To be called for a row that is going away. The hover functions repaint the previously hovered
// row, and the pointer must not lead them to a deleted one.
void OmbrelListView::forgetHoverItem(const OmbrelListViewItem *item)
{
    if (m_hoverItem == item)
        m_hoverItem = nullptr;
}

void OmbrelListView::clear()
{
    // Cleared before the rows are deleted, so that no pointer to a deleted row remains.
    m_hoverItem = nullptr;
    QTreeWidget::clear();
    drawEmptyPixmap();
}

QRect OmbrelListView::itemRect(const QTreeWidgetItem *item) const
{
    if (!item)
        return {};
    const QModelIndex index = indexFromItem(item, 0);
    QRect r = visualRect(index);
    // Rows under a closed parent have no rectangle, and rows scrolled out of sight are treated
    // alike: the caller gets an empty one.
    if (r.isEmpty() || !r.intersects(viewport()->rect()))
        return {};
    // The whole row: from the left edge of the viewport to the end of the last section.
    r.setLeft(header()->sectionViewportPosition(header()->logicalIndex(0)));
    // The right edge is the last pixel of the last section. With sections of 120 and 80 the row
    // runs from 0 to 199; scrolled right by 30 it runs from -30 to 169.
    r.setRight(header()->sectionViewportPosition(header()->logicalIndex(header()->count() - 1))
               + header()->sectionSize(header()->logicalIndex(header()->count() - 1)) - 1);
    return r;
}

// The view's palette with the group that fits its present state, for drawing such as drawBranches
// that is given no style option to take it from.
QPalette OmbrelListView::currentPalette() const
{
    QPalette p = palette();
    p.setCurrentColorGroup(!isEnabled() ? QPalette::Disabled
                           : isActiveWindow() ? QPalette::Active
                                              : QPalette::Inactive);
    return p;
}

void OmbrelListView::expandAll()
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = topLevelItem(i);
        top->setExpanded(true);
        for (int c = 0; c < top->childCount(); ++c) {
            QTreeWidgetItem *child = top->child(c);
            child->setExpanded(true);
            // One call with the first grandchild is enough, since setOpenRecursive goes on to its
            // siblings and everything below them.
            if (child->childCount() > 0)
                setOpenRecursive(child->child(0), true);
        }
    }
}

// Works on the current row, not on the whole tree: the row and everything below it are closed, and
// without a current row nothing happens. The first top-level row itself stays open, but its
// descendants are closed.
void OmbrelListView::collapseAll()
{
    QTreeWidgetItem *current = currentItem();
    if (!current)
        return;
    if (current != topLevelItem(0))
        current->setExpanded(false);
    for (int c = 0; c < current->childCount(); ++c) {
        QTreeWidgetItem *child = current->child(c);
        child->setExpanded(false);
        if (child->childCount() > 0)
            setOpenRecursive(child->child(0), false);
    }
}

void OmbrelListView::hyperlinkOnItem(QTreeWidgetItem *item)
{
    OmbrelListViewItem *previous = m_hoverItem;
    // Null for a row of another type, which then counts as no hovered row.
    m_hoverItem = OmbrelListViewItem::fromItem(item);
    if (m_hoverItem == previous)
        return;
    // Both rows are repainted after the pointer has changed, so that the new one shows the hover
    // look and the old one loses it. Moves within the same row returned above and cost no repaint.
    if (m_hoverItem)
        m_hoverItem->repaint();
    if (previous)
        previous->repaint();
}

void OmbrelListView::hyperlinkOnViewport()
{
    OmbrelListViewItem *previous = m_hoverItem;
    m_hoverItem = nullptr;
    if (previous)
        previous->repaint();
    // Over the empty area the view goes back to the cursor it inherits.
    unsetCursor();
}

// Moves the editing widgets to the given row; with null they are only removed. The row that had
// them is not remembered, so the whole tree is searched. The given row is cleaned as well, which
// the create functions rely on, and hiding comes first so that a focused editor has handed the
// focus to the view before new widgets are made.
void OmbrelListView::updateAdornments(QTreeWidgetItem *item)
{
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if (auto *adorned = AdornedListViewItem::fromItem(*it))
            adorned->hideAdornments();
    }
    if (auto *adorned = AdornedListViewItem::fromItem(item))
        adorned->showAdornments();
}

bool OmbrelListView::focusNextPrevChild(bool)
{
    // Tab and Shift+Tab never leave a list view.
    setFocus(Qt::TabFocusReason);
    return true;
}

void OmbrelListView::mousePressEvent(QMouseEvent *event)
{
    QTreeWidgetItem *raw = itemAt(event->position().toPoint());
    auto *item = OmbrelListViewItem::fromItem(raw);
    if (!item || item->rendition() == OmbrelListViewItem::Plain) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    if (item->rendition() == OmbrelListViewItem::SelectOnClick) {
        event->accept();
        const int column = header()->logicalIndexAt(event->position().toPoint().x());
        // On rows of this kind the other mouse buttons are consumed without effect: they neither
        // select the row nor make it current.
        if (event->button() != Qt::LeftButton)
            return;
        if (column == 0)
            item->setSelected(true);
        QTreeWidget::mousePressEvent(event);
        // Accepted again, because the base class may have marked the event as ignored and it would
        // then go on to the parent widget.
        event->accept();
        return;
    }
    // Headings open and close on a press in their left margin.
    if (event->position().x() <= 17) {
        // The margin takes x from 0 to 17, which is 18 pixels, the indentation set in the
        // constructor. The base class does not see this press, so toggling a heading leaves the
        // current row and the selection as they were.
        event->accept();
        item->setExpanded(!item->isExpanded());
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void OmbrelListView::leaveEvent(QEvent *event)
{
    // When the pointer leaves the view neither itemEntered nor viewportEntered is emitted, so the
    // hover look has to be removed here.
    OmbrelListViewItem *previous = m_hoverItem;
    m_hoverItem = nullptr;
    if (previous)
        previous->repaint();
    QTreeWidget::leaveEvent(event);
}

void OmbrelListView::resizeEvent(QResizeEvent *event)
{
    QTreeWidget::resizeEvent(event);
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if ((*it)->type() >= OmbrelListViewItem::Type) {
            auto *item = static_cast<OmbrelListViewItem *>(*it);
            // The height of a wrapped row depends on the width available to it; the delegate's
            // sizeHint computes it anew when it is next asked. Other rows keep their height.
            if (item->wordWrapping())
                item->invalidateHeight();
        }
    }
    // Applied here and not in the constructor, because sections can be resized only once the
    // columns have been added.
    loadHeaderSizes();
    // The badge is centred in the viewport, so a new size moves it.
    drawEmptyPixmap();
}

void OmbrelListView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    // The branch area left of the first column: selection and hover backgrounds reach into it,
    // horizontal rules run under it, and expandable rows get a small plus or minus box.
    QTreeWidgetItem *raw = itemFromIndex(index);
    auto *item = OmbrelListViewItem::fromItem(raw);
    painter->save();
    // The selection and hover fills reach into the branch area only when the whole row shows
    // focus; otherwise it keeps the row's background. Selection is tested first and wins over
    // hovering.
    const QPalette pal = currentPalette();
    if (item && item->isSelected() && allColumnsShowFocus())
        item->paintSelected(painter, pal, rect);
    else if (item && item->isHovering() && allColumnsShowFocus())
        OmbrelLinearGradient(int(OmbrelLinearGradient::FillIce) | OmbrelLinearGradient::BorderTop
                             | OmbrelLinearGradient::BorderBottom)
            .drawGradientDown(painter, rect);
    else
        painter->fillRect(rect, item ? item->backgroundColor() : pal.color(QPalette::Base));
    if (m_branchStyle & HorizontalRules) {
        painter->setPen(ruleColor());
        painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    }
    if (raw && (raw->childCount() > 0 || raw->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator)) {
        const int depth = [raw] { int d = 0; for (auto *p = raw->parent(); p; p = p->parent()) ++d; return d; }();
        // The box stands 6 pixels into the row's own indentation step: with steps of 18 it is at 6
        // for a top-level row and at 42 for one two levels down.
        const int x = rect.left() + depth * indentation() + 6;
        // The outline is 9 pixels high. In a row 18 high it starts at 9 - 4 = 5 and ends at 13,
        // with its middle line at 9.
        const int y = rect.top() + rect.height() / 2 - 4;
        painter->setPen(pal.color(QPalette::Dark));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(x, y, 8, 8);
        painter->setPen(pal.color(QPalette::Text));
        // The horizontal stroke alone is the minus of an open row; a closed row gets the vertical
        // one as well, which makes it a plus.
        painter->drawLine(x + 2, y + 4, x + 6, y + 4);
        if (!raw->isExpanded())
            painter->drawLine(x + 4, y + 2, x + 4, y + 6);
    }
    painter->restore();
}
