/*
 * Shows the store's bookmark records as a tree, either grouped under headings with one column per
 * field, or as a flat single-column news list with content rows between the titles. groupedView()
 * and newsView() set the sorter, the presentation and the columns, then populate() rebuilds the
 * rows from the store. Records come in by paste, which stores them and repopulates, while drops
 * are handed on through a signal. Double click, Return and the locate methods all end in
 * openRSSItem(), which passes a copy of the row's record to the installed services. Rows are
 * deleted on each rebuild, so item and record pointers must not be kept across populate().
 */
#include "ide/history/HistoryListView.h"

#include "ide/history/BookmarkDragObject.h"
#include "ide/history/HistoryRows.h"
#include "ide/history/HistoryServices.h"
#include "ide/history/HistoryWindow.h"
#include "ide/history/core/HistoryManager.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QUrl>

HistoryListView::HistoryListView(HistoryManager *store, QWidget *parent, const char *name)
    : OmbrelListView(parent, name, Qt::WindowFlags(), 0)
    , m_store(store)
{
    // The rows keep the order in which populate() inserts them, which is that of the store's
    // sorted history; the headings depend on it.
    setSorting(-1, true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Group headings draw their own disclosure triangle.
    setRootIsDecorated(false);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *row, int) { openRSSItem(row); });
    connect(this, &HistoryListView::returnPressed, this, &HistoryListView::openRSSItem);
}

HistoryListView::~HistoryListView() = default;

// The type() test makes the static casts valid. Headings and content rows carry no record here and
// give null, as does a null row. The pointer is borrowed from the row, so it must not outlive it.
const Bookmark *HistoryListView::recordOf(const QTreeWidgetItem *row)
{
    if (!row)
        return nullptr;
    if (row->type() == HyperlinkListViewItem::Type)
        return &static_cast<const HyperlinkListViewItem *>(row)->record();
    if (row->type() == RSSListViewItem::Type)
        return &static_cast<const RSSListViewItem *>(row)->record();
    return nullptr;
}

void HistoryListView::groupedView(const BookmarkSorter &sorter, const QList<Bookmark::Field> &fields)
{
    m_sorter = sorter;
    m_presentation = Grouped;
    clear();
    header()->show();
    setColumnCount(0);
    // Emptied together with the columns, since addFieldColumn() takes the next column number from
    // the column count and appends the field at the same index.
    m_columnFields.clear();
    for (const Bookmark::Field f : fields)
        addFieldColumn(f);
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    // The value columns (dates, ratings, lines) take the width of their contents.
    for (int c = 1; c < columnCount(); ++c)
        header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    setAllColumnsShowFocus(true);
    populate();
}

void HistoryListView::newsView(const BookmarkSorter &sorter)
{
    m_sorter = sorter;
    m_presentation = Flat;
    clear();
    header()->hide();
    setColumnCount(1);
    headerItem()->setText(0, QStringLiteral("Title"));
    setAllColumnsShowFocus(true);
    header()->setSectionResizeMode(0, QHeaderView::Fixed);
    populate();
    calculateCellDimensions();
}

void HistoryListView::setSorter(const BookmarkSorter &sorter)
{
    if (sorter == m_sorter)
        return;
    // The column set stays as it is; only the title of column 0 follows the new primary field. An
    // equal sorter returns above without a rebuild, which keeps selection and expansion.
    m_sorter = sorter;
    headerItem()->setText(0, Bookmark::fieldTitle(sorter.primary()));
    populate();
}

void HistoryListView::addFieldColumn(Bookmark::Field field)
{
    const int column = columnCount();
    setColumnCount(column + 1);
    // The importance column has an empty title unless it comes first: title then importance gives
    // a titled column 0 and an untitled column 1.
    const bool untitled = field == Bookmark::Importance && column > 0;
    headerItem()->setText(column, untitled ? QString::fromLatin1("") : Bookmark::fieldTitle(field));
    m_columnFields.append(field);
}

Bookmark::Field HistoryListView::columnField(int column) const
{
    if (column < 0 || column >= m_columnFields.size())
        return Bookmark::NoField;
    return m_columnFields.at(column);
}

void HistoryListView::populate()
{
    if (m_presentation == Flat)
        updateNewsView();
    else
        updateBookmarkView();
}

// Starts a heading whenever the group title differs from that of the record before, so it relies
// on the store returning equal titles next to each other: titles A, A, B give two headings, but A,
// B, A would give three. With no primary field the heading stays null and the records become
// top-level rows.
void HistoryListView::updateBookmarkView()
{
    const QList<Bookmark> records = m_store->history(m_sorter, 9999);
    clear();
    if (columnCount() > 0) {
        header()->setStretchLastSection(false);
        header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    beginUpdate();
    QString group;
    OmbrelListViewItem *heading = nullptr;
    QTreeWidgetItem *last = nullptr;
    const bool grouping = m_sorter.primary() != Bookmark::NoField;
    for (const Bookmark &b : records) {
        if (grouping) {
            const QString text = b.groupTitle(m_sorter.primary());
            // The null test gives the first record a heading even if its title is empty and so
            // equals the initial group.
            if (text != group || !heading) {
                group = text;
                heading = new OmbrelListViewItem(this, heading, {text});
                heading->setRendition(OmbrelListViewItem::Banner);
                heading->setExpanded(true);
                // The previous row belongs to the old heading, so the first row under the new one
                // must not be placed after it.
                last = nullptr;
            }
        }
        HyperlinkListViewItem *row = heading ? new HyperlinkListViewItem(heading, last, b)
                                             : new HyperlinkListViewItem(this, last, b);
        // A null record still gets a row, but one that cannot be dragged.
        row->setFlags(b.isNull() ? row->flags() & ~Qt::ItemIsDragEnabled : row->flags() | Qt::ItemIsDragEnabled);
        row->setRendition(OmbrelListViewItem::SelectOnClick);
        last = row;
    }
    endUpdate();
    // Switching sorting off makes the header unclickable; its clicks choose the grouping.
    header()->setSectionsClickable(true);
}

// All rows are top-level siblings here, and each is inserted after the last one: heading, title
// row, then the content row if there is one.
void HistoryListView::updateNewsView()
{
    clear();
    const QList<Bookmark> records = m_store->history(m_sorter, 9999);
    QString group;
    bool first = true;
    QTreeWidgetItem *last = nullptr;
    beginUpdate();
    for (const Bookmark &b : records) {
        if (m_sorter.primary() != Bookmark::NoField) {
            const QString text = b.groupTitle(m_sorter.primary());
            // The flag does the work of a null heading test: an empty title on the first record
            // still opens a group.
            if (first || text != group) {
                group = text;
                auto *heading = new OmbrelListViewItem(this, last, {text, QString(), QString(), QString(), QString(),
                                                                   QString(), QString(), QString()});
                if (const QPixmap *p = b.groupPixmap(m_sorter.primary()))
                    heading->setPixmap(0, *p);
                heading->setRendition(OmbrelListViewItem::Banner);
                last = heading;
            }
        }
        first = false;
        auto *news = new RSSListViewItem(this, last, b);
        news->setFlags(news->flags() | Qt::ItemIsDragEnabled);
        last = news;
        // Simplifying strips surrounding white space first, so an empty paragraph followed by a
        // line break also counts as no content and gets no row of its own.
        const QString content = b.content().simplified();
        if (!content.isEmpty() && content != QLatin1String("<p></p>"))
            last = new RichTextItem(this, last, b);
    }
    endUpdate();
    calculateCellDimensions();
}

// Fits the title and content rows to the viewport. Content rows already at that width are left
// alone, and headings get no cell width. It does nothing in the grouped presentation, so
// resizeEvent() can call it unconditionally.
void HistoryListView::calculateCellDimensions()
{
    if (m_presentation != Flat)
        return;
    const int width = viewport()->width();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = topLevelItem(i);
        if (row->type() == RSSListViewItem::Type)
            static_cast<RSSListViewItem *>(row)->setCellWidth(width);
        else if (row->type() == RichTextItem::Type && static_cast<RichTextItem *>(row)->cellWidth() != width)
            static_cast<RichTextItem *>(row)->setCellWidth(width);
    }
    setColumnWidth(0, width);
}

void HistoryListView::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, so that the width is read after it has handled the resize.
    OmbrelListView::resizeEvent(event);
    calculateCellDimensions();
}

bool HistoryListView::acceptMimeData(const QMimeData *data) const
{
    return data && (BookmarkDragObject::canDecode(data) || data->hasUrls() || data->hasText());
}

// A bookmark takes precedence over plain text, and one that fails to decode leaves the store
// untouched. For text, the first line becomes the title and the whole text the content: "Notes", a
// line break and "buy milk" give the title "Notes" and no URL.
void HistoryListView::paste(const QMimeData *data)
{
    if (!data)
        return;
    Bookmark record;
    if (BookmarkDragObject::canDecode(data)) {
        if (!BookmarkDragObject::decode(data, record))
            return;
    } else if (data->hasText()) {
        const QString text = data->text();
        const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
        record.setField(Bookmark::Title, firstLine);
        record.setField(Bookmark::Content, text);
        // A web address (any scheme but the file scheme) on the first line is the record's URL;
        // a local path or plain text leaves it empty.
        const QUrl url(firstLine.trimmed(), QUrl::StrictMode);
        // A host is required as well as a scheme, so a mail link on the first line sets no URL.
        if (url.isValid() && !url.scheme().isEmpty() && url.scheme() != QLatin1String("file") && !url.host().isEmpty())
            record.setField(Bookmark::Url, firstLine);
    } else {
        return;
    }
    // The record is added before it is given its category, and the rows are rebuilt last so that
    // they show both changes.
    m_store->newBookmark(record);
    m_store->setCategory(record, QStringLiteral("Inbox"));
    populate();
}

void HistoryListView::paste()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (acceptMimeData(data))
        paste(data);
}

// The caller gets a new object, or null if nothing is selected or the selected row has no record.
QMimeData *HistoryListView::dragObject() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    const Bookmark *record = recordOf(selected.isEmpty() ? nullptr : selected.first());
    return record ? new BookmarkDragObject(*record) : nullptr;
}

void HistoryListView::startDrag(Qt::DropActions)
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    const Bookmark *record = recordOf(selected.isEmpty() ? nullptr : selected.first());
    if (!record)
        return;
    QDrag *drag = BookmarkDragObject::makeDrag(this, *record);
    // Only copying is offered, so a drag does not take the record out of this view.
    drag->exec(Qt::CopyAction);
}

void HistoryListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptMimeData(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void HistoryListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptMimeData(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void HistoryListView::dropEvent(QDropEvent *event)
{
    // A drag of one of this view's own rows onto itself adds nothing.
    if (event->source() == this) {
        event->ignore();
        return;
    }
    // The receiver of the signal decides what to do with the data. The base class is not called,
    // so the tree inserts no row by itself.
    emit dropped(event);
    event->acceptProposedAction();
}

void HistoryListView::openRSSItem(QTreeWidgetItem *row)
{
    const Bookmark *record = recordOf(row);
    if (!record)
        return;
    // The record lives in the row, which a rebuild during the call below would delete; the copy
    // stays valid.
    const Bookmark copy = *record;
    // The former state is put back rather than plain true, so updates that were already off stay
    // off.
    const bool updates = m_store->updatesEnabled();
    m_store->setUpdatesEnabled(false);
    if (historyServices)
        historyServices->locateBookmark(copy);
    m_store->setUpdatesEnabled(updates);
}

void HistoryListView::selectRow(QTreeWidgetItem *row)
{
    setCurrentItem(row);
    row->setSelected(true);
    scrollToItem(row);
}

// Descends through expanded rows only: an expanded last heading with three rows gives the third, a
// collapsed one gives the heading itself. An empty view gives null.
QTreeWidgetItem *HistoryListView::lastRow() const
{
    QTreeWidgetItem *row = topLevelItemCount() ? topLevelItem(topLevelItemCount() - 1) : nullptr;
    while (row && row->isExpanded() && row->childCount())
        row = row->child(row->childCount() - 1);
    return row;
}

void HistoryListView::locateNext()
{
    QTreeWidgetItem *start = selectedItems().isEmpty() ? nullptr : selectedItems().first();
    QTreeWidgetItem *row = start;
    if (row)
        row->setExpanded(true);
    // The next selectable row, wrapping to the first; headings and content rows are passed.
    const int limit = 2 * (topLevelItemCount() + 1) + 10000;
    for (int steps = 0; steps < limit; ++steps) {
        QTreeWidgetItem *next = row ? itemBelow(row) : nullptr;
        row = next ? next : (topLevelItemCount() ? topLevelItem(0) : nullptr);
        if (!row || row == start || (row->flags() & Qt::ItemIsSelectable))
            break;
        // itemBelow() sees only visible rows, so a collapsed heading must be opened for the next
        // step to reach its first child.
        row->setExpanded(true);
    }
    if (!row || !(row->flags() & Qt::ItemIsSelectable))
        return;
    selectRow(row);
    openRSSItem(row);
}

void HistoryListView::locatePrevious()
{
    QTreeWidgetItem *start = selectedItems().isEmpty() ? nullptr : selectedItems().first();
    QTreeWidgetItem *row = start;
    const int limit = 2 * (topLevelItemCount() + 1) + 10000;
    for (int steps = 0; steps < limit; ++steps) {
        QTreeWidgetItem *previous = row ? itemAbove(row) : nullptr;
        // From the first row, or with nothing selected, the walk goes on at the bottom of the
        // view.
        row = previous ? previous : lastRow();
        if (!row || row == start || (row->flags() & Qt::ItemIsSelectable))
            break;
    }
    if (!row || !(row->flags() & Qt::ItemIsSelectable))
        return;
    selectRow(row);
    openRSSItem(row);
}

void HistoryListView::keyPressEvent(QKeyEvent *event)
{
    auto *window = qobject_cast<HistoryWindow *>(parentWidget());
    const int key = event->key();
    // The digits are adjacent key codes, so the difference is the rating: key 3 gives 3. Keypad
    // digits count too, but any other modifier, or a parent that is not a history window, leaves
    // the key to the base class.
    if (window && key >= Qt::Key_0 && key <= Qt::Key_5 && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        window->setRating(key - Qt::Key_0);
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && currentItem()) {
        event->accept();
        emit returnPressed(currentItem());
        return;
    }
    OmbrelListView::keyPressEvent(event);
}

void HistoryListView::mousePressEvent(QMouseEvent *event)
{
    // The base class handles the press first, so receivers of the signal find the selection
    // already updated. The item is null for a press on empty space.
    OmbrelListView::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    emit pressed(itemAt(pos), event->globalPosition().toPoint(), header()->logicalIndexAt(pos.x()));
}
