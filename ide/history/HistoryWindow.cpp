/*
 * Shows one bookmark store as a list and turns clicks, menu choices and drops on that list into
 * calls on the store or on historyServices. Changes in the store come back through its changed
 * signal, which starts a single-shot timer whose timeout refills the list. The window's own
 * rating, pinning and single removals refill at once instead. The record in m_current ties the
 * parts together: a refill selects it again, and the calls for neighbouring records and waypoints
 * start from it. Rows are cast to HyperlinkListViewItem only after their type has been checked, so
 * rows of the flat presentation are passed over.
 */
#include "ide/history/HistoryWindow.h"

#include "ide/history/HistoryListView.h"
#include "ide/history/HistoryRows.h"
#include "ide/history/HistoryServices.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/history/core/Waypoints.h"

#include "foundation/Release.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

// The store is borrowed: the window keeps a plain pointer and does not delete it, so the store has
// to outlive the window. The grouped parameters are set before groupView() runs at the end,
// because that call reads them.
HistoryWindow::HistoryWindow(HistoryManager *store, const QString &title, const QPixmap &icon, const char *windowName,
                             QWidget *parent, const char *name, Qt::WindowFlags flags)
    : OmbrelDockWindow(title, icon, QString::fromLatin1(windowName), parent, QString::fromLatin1(name), flags)
    , m_store(store)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(400);

    const QString key = QStringLiteral("Windows/") + captionOf(title) + QStringLiteral("/Autoconfirm Delete");
    m_deleteClass = std::make_unique<PropertyClass>(key, PropertyClass::Boolean);
    m_deleteClass->setDefault(QStringLiteral("Yes"));
    // The value is built on a raw pointer to m_deleteClass. The header declares the class before
    // the value, so the value is destroyed first; swapping the two members would leave it pointing
    // at a destroyed class.
    m_deleteConfirmation = std::make_unique<EnvironmentPropertyValue>(m_deleteClass.get(), EnvironmentPropertyValue::ProductScope);

    WidgetStrip *strip = toolbar();
    auto *flat = new OmbrelToolButton(strip, "flat view");
    flat->setText(QStringLiteral("Flat View"));
    flat->setAutoRaise(true);
    connect(flat, &QToolButton::clicked, this, &HistoryWindow::flatView);
    strip->addWidget(flat, 0, 0);
    auto *grouped = new OmbrelToolButton(strip, "group view");
    grouped->setText(QStringLiteral("Group View"));
    grouped->setAutoRaise(true);
    connect(grouped, &QToolButton::clicked, this, &HistoryWindow::groupView);
    strip->addWidget(grouped, 0, 0);
    strip->hide();

    m_listView = new HistoryListView(store, this);
    m_listView->setAllColumnsShowFocus(true);
    m_listView->setItemMargin(1);
    m_listView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_listView->header()->setSectionsClickable(true);
    m_listView->populate();

    connect(m_listView, &HistoryListView::returnPressed, this, &HistoryWindow::linkClicked);
    connect(m_listView, &HistoryListView::pressed, this, &HistoryWindow::itemPressed);
    connect(m_listView, &QTreeWidget::itemClicked, this, &HistoryWindow::itemClicked);
    connect(m_listView, &QWidget::customContextMenuRequested, this, &HistoryWindow::contextMenuRequested);
    connect(m_listView, &HistoryListView::dropped, this, &HistoryWindow::dropped);
    connect(m_listView->header(), &QHeaderView::sectionClicked, this, &HistoryWindow::headerClicked);
    connect(store, &HistoryManager::changed, this, &HistoryWindow::historyChanged);

    m_tip = new RSSTip(m_listView->viewport());
    frameLayout()->addWidget(m_listView, 100);
    connect(&m_timer, &QTimer::timeout, this, &HistoryWindow::updateHistory);

    // Placeholder fields give the list something to show from the start. A caller that sets its
    // own parameters must call groupView() again to see them.
    setGroupedViewParameters({Bookmark::NoField}, {Bookmark::NoField},
                             BookmarkSorter(Bookmark::NoField, Bookmark::Title, Bookmark::NoField));
    groupView();
}

// Defined here because the header only forward-declares the types held by the two unique_ptr
// members, and deleting them needs the complete types.
HistoryWindow::~HistoryWindow() = default;

void HistoryWindow::setGroupedViewParameters(const QList<Bookmark::Field> &columns,
                                             const QList<Bookmark::Field> &groupingChoices, const BookmarkSorter &sorter)
{
    m_columnFields = columns;
    // An empty choice list becomes one NoField entry, since headerClicked() takes first() from it
    // without checking.
    m_groupingChoices = groupingChoices.isEmpty() ? QList<Bookmark::Field>{Bookmark::NoField} : groupingChoices;
    m_groupedSorter = sorter;
}

void HistoryWindow::setFlatViewParameters(const BookmarkSorter &sorter)
{
    m_flatSorter = sorter;
}

void HistoryWindow::setEmptyMessage(const QString &text)
{
    m_listView->setEmptyMessage(text);
}

QString HistoryWindow::dockSite(const QString &) const
{
    // The perspective argument is ignored, so the answer is the same site for each of them.
    return QStringLiteral("DockLeftMiddle");
}

void HistoryWindow::flatView()
{
    m_listView->newsView(m_flatSorter);
}

void HistoryWindow::groupView()
{
    m_listView->groupedView(m_groupedSorter, m_columnFields);
}

void HistoryWindow::historyChanged()
{
    // Starting a running timer restarts it, so a burst of changes costs one refill. Changes at 0,
    // 100 and 300 ms lead to a single refill at about 700 ms.
    m_timer.start(400);
}

void HistoryWindow::updateHistory()
{
    // Drops a pending timeout when the call comes from refresh(), so the same change does not
    // refill the list twice.
    m_timer.stop();
    m_listView->populate();
    selectBookmark(m_current);
}

void HistoryWindow::refresh()
{
    updateHistory();
}

void HistoryWindow::selectBookmark(const Bookmark &record)
{
    // Set before the search, so the record stays current even when no row shows it, and a later
    // refill can still find it. The argument may be m_current itself, as it is when
    // updateHistory() calls.
    m_current = record;
    for (QTreeWidgetItemIterator it(m_listView); *it; ++it) {
        if ((*it)->type() != HyperlinkListViewItem::Type)
            continue;
        auto *row = static_cast<HyperlinkListViewItem *>(*it);
        // Rows are matched by uuid, so a record whose other fields have changed since is still
        // found.
        if (row->record().uuid() == record.uuid()) {
            m_listView->setCurrentItem(row);
            row->setSelected(true);
            m_listView->scrollToItem(row);
            // Takes the row's copy, which may be newer than the one passed in. When the argument
            // is m_current this overwrites it too, so the loop has to end here.
            m_current = row->record();
            return;
        }
    }
}

Bookmark HistoryWindow::bookmarkBelow() const
{
    // Neighbours come from the store and not from the rows on screen. m_current does not move, so
    // a caller that wants to step further must select the result first.
    return m_store->bookmarkAfter(m_current);
}

Bookmark HistoryWindow::bookmarkAbove() const
{
    return m_store->bookmarkBefore(m_current);
}

Bookmark HistoryWindow::snappointBelow() const
{
    return m_store->snapAfter(m_current);
}

Bookmark HistoryWindow::snappointAbove() const
{
    return m_store->snapBefore(m_current);
}

void HistoryWindow::replaceWaypoint(const Bookmark &position)
{
    // The returned record becomes the current one, so the next position is recorded relative to
    // it. The selection in the list is left as it is.
    m_current = recordWaypoint(*m_store, m_current, position);
}

void HistoryWindow::linkClicked(QTreeWidgetItem *row)
{
    if (!row || row->type() != HyperlinkListViewItem::Type)
        return;
    // A copy, because the row may be gone by the time the record is selected below if the list is
    // refilled meanwhile.
    const Bookmark record = static_cast<HyperlinkListViewItem *>(row)->record();
    const bool updates = m_store->updatesEnabled();
    m_store->setUpdatesEnabled(false);
    if (historyServices)
        historyServices->locateBookmark(record);
    selectBookmark(record);
    // Puts back the earlier state instead of plain true, so a caller that had already switched
    // updates off keeps them off.
    m_store->setUpdatesEnabled(updates);
}

void HistoryWindow::openBookmark()
{
    linkClicked(m_listView->currentItem());
}

void HistoryWindow::itemClicked(QTreeWidgetItem *row, int column)
{
    // Only the first column follows links; columns 1 and 2 are handled on the press, in
    // itemPressed().
    if (!row || row->type() != HyperlinkListViewItem::Type || column != 0)
        return;
    // A row without a url is a group heading: a click opens or closes it if it has children and
    // does nothing otherwise.
    if (!static_cast<HyperlinkListViewItem *>(row)->record().url().isEmpty())
        linkClicked(row);
    else if (row->childCount())
        row->setExpanded(!row->isExpanded());
}

void HistoryWindow::itemPressed(QTreeWidgetItem *row, const QPoint &globalPos, int column)
{
    if (!row || row->type() != HyperlinkListViewItem::Type)
        return;
    const Bookmark record = static_cast<HyperlinkListViewItem *>(row)->record();
    if (record.url().isEmpty())
        return;
    if (column == 1) {
        m_current = record;
        // Five stars of 16 pixels from the left edge of the rating cell.
        const QHeaderView *header = m_listView->header();
        // Subtracting the section's viewport position makes x relative to the rating cell, also
        // when the list is scrolled sideways or the columns have been moved.
        const int x = header->mapFromGlobal(globalPos).x() - header->sectionViewportPosition(1);
        // Whole 16-pixel steps count: x from 0 to 15 gives 0, x = 40 gives 2, and 80 or more gives
        // 5. The test for x < 0 keeps the rating from going negative.
        const int rating = x < 0 ? 0 : std::min(5, x / 16);
        setRating(rating);
        refresh();
    } else if (column == 2) {
        m_current = record;
        m_store->setPinned(record, !m_store->isPinned(record));
        refresh();
    }
}

void HistoryWindow::setRating(int rating)
{
    // Works on the first selected row and not on m_current; with nothing selected, or with a flat
    // row, it does nothing.
    const QList<QTreeWidgetItem *> selected = m_listView->selectedItems();
    QTreeWidgetItem *row = selected.isEmpty() ? nullptr : selected.first();
    if (!row || row->type() != HyperlinkListViewItem::Type)
        return;
    const Bookmark &record = static_cast<HyperlinkListViewItem *>(row)->record();
    if (record.isNull())
        return;
    m_store->setRating(record, rating);
}

void HistoryWindow::editBookmark()
{
    QTreeWidgetItem *row = m_listView->currentItem();
    if (!row || row->type() != HyperlinkListViewItem::Type)
        return;
    // Copied because the list can be refilled while the dialog is open, which may do away with the
    // row.
    const Bookmark record = static_cast<HyperlinkListViewItem *>(row)->record();
    if (historyServices)
        historyServices->editBookmark(m_store, record, this);
}

void HistoryWindow::headerClicked(int section)
{
    Bookmark::Field field;
    if (section != 0) {
        field = m_listView->columnField(section);
    } else {
        // Clicking the first column steps through the grouping choices and wraps round. With
        // choices A, B, C, sorting by B moves on to C and sorting by C goes back to A; a field
        // outside the list gives -1 and starts at A.
        const qsizetype at = m_groupingChoices.indexOf(m_listView->sorter().primary());
        field = (at < 0 || at + 1 >= m_groupingChoices.size()) ? m_groupingChoices.first() : m_groupingChoices.at(at + 1);
    }
    m_listView->setSorter(BookmarkSorter(field, Bookmark::Title, Bookmark::NoField));
    m_timer.stop();
    selectBookmark(m_current);
}

QMenu *HistoryWindow::makeContextMenu(QTreeWidgetItem *row)
{
    // The menu's actions carry no row: their slots read currentItem() when triggered, so the
    // clicked row must be made current first.
    if (row)
        m_listView->setCurrentItem(row);
    auto *menu = new OmbrelPopupMenu(this);
    // Stays null for empty space and for flat rows, which then get only the two entries that act
    // on the whole store. The pointer leads into the row and is used only while the menu is built.
    const Bookmark *record = row && row->type() == HyperlinkListViewItem::Type
                                 ? &static_cast<HyperlinkListViewItem *>(row)->record()
                                 : nullptr;
    if (record && !record->url().isEmpty()) {
        connect(menu->addAction(QStringLiteral("&Open")), &QAction::triggered, this, &HistoryWindow::openBookmark);
        connect(menu->addAction(QStringLiteral("&Edit...")), &QAction::triggered, this, &HistoryWindow::editBookmark);
        auto *openWith = new OmbrelPopupMenu(menu);
        openWith->setTitle(QStringLiteral("Open Wit&h"));
        if (guiBuilder)
            guiBuilder->populateOpenWith(openWith, *record);
        openWith->removeAccelerators();
        menu->addMenu(openWith);
        connect(menu->addAction(QStringLiteral("&Remove")), &QAction::triggered, this, &HistoryWindow::removeBookmark);
    } else if (record) {
        connect(menu->addAction(QStringLiteral("&Open Group")), &QAction::triggered, this, &HistoryWindow::openBookmark);
        connect(menu->addAction(QStringLiteral("&Remove Group")), &QAction::triggered, this,
                &HistoryWindow::removeBookmark);
    }
    if (!menu->actions().isEmpty())
        menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Remove &All")), &QAction::triggered, this, &HistoryWindow::removeAllBookmarks);
    connect(menu->addAction(QStringLiteral("Remove &Unpinned")), &QAction::triggered, this,
            &HistoryWindow::removeUnpinnedBookmarks);
    return menu;
}

void HistoryWindow::contextMenuRequested(const QPoint &pos)
{
    QMenu *menu = makeContextMenu(m_listView->itemAt(pos));
    menu->exec(m_listView->viewport()->mapToGlobal(pos));
    // The menu is a child of the window, so without this each request would leave one more menu
    // alive until the window closes.
    menu->deleteLater();
}

void HistoryWindow::dropped(QDropEvent *event)
{
    m_listView->paste(event->mimeData());
}

void HistoryWindow::removeBookmark()
{
    QTreeWidgetItem *row = m_listView->currentItem();
    if (!row || row->type() != HyperlinkListViewItem::Type)
        return;
    m_store->remove(static_cast<HyperlinkListViewItem *>(row)->record());
    // Refills now instead of leaving the removed row on screen for the timer's 400 ms.
    refresh();
}

bool HistoryWindow::askRemoval(const QString &heading, const QString &what)
{
    const int answer = OmbrelMessageBox::popup(
        OmbrelMessageBox::Icon(2), this, QString::fromLatin1(Get_OMBREL_BRANDING()), heading,
        QStringLiteral("Are you sure you wish to delete ") + what + QStringLiteral(" from the ") + caption()
            + QStringLiteral(" list?"),
        0x1001, 0x302, 0, m_deleteConfirmation.get());
    // Any answer other than 1 counts as a refusal, so closing the question some other way deletes
    // nothing.
    return answer == 1;
}

void HistoryWindow::removeAllBookmarks()
{
    if (m_store->isEmpty())
        return;
    if (!askRemoval(QStringLiteral("Delete all bookmarks"), QStringLiteral("all bookmarks")))
        return;
    m_store->clear();
    refresh();
}

void HistoryWindow::removeUnpinnedBookmarks()
{
    if (m_store->history(Bookmark::Pin, 9999).isEmpty())
        return;
    if (!askRemoval(QStringLiteral("Delete unpinned bookmarks"), QStringLiteral("all unpinned bookmarks")))
        return;
    for (const Bookmark &b : m_store->history(Bookmark::Pin, 9999)) {
        // The list fetched holds pinned records as well, so each one's pin is checked before it is
        // removed.
        if (!b.pinned())
            m_store->remove(b);
    }
}
